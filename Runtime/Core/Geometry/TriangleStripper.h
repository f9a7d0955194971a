#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The terrain's strip builder: links a triangle list through its shared
// edges, grows long strips greedily from the least connected triangles,
// keeps every triangle's winding and joins all strips into one through
// degenerate triangles. Its three helpers are its own.

// Stable radix sort of 32-bit keys into an index order. The order of one
// sort is the starting order of the next one of the same count, so sorting
// by several keys from the least significant key up sorts by all of them.
class RadixSorter
{
public:
    RadixSorter();
    // Indices 0..count-1 ordered by ascending key; valid until the next sort.
    const uint32_t* Sort(const uint32_t* keys, uint32_t count, bool signedKeys);

private:
    void ResetRanks(uint32_t count);

    uint32_t m_Histogram[4 * 256];
    uint32_t m_Offset[256];
    uint32_t m_Capacity;
    uint32_t m_PreviousCount;
    std::unique_ptr<uint32_t[]> m_Ranks;
    std::unique_ptr<uint32_t[]> m_Ranks2;
};

// Appends 32-bit values to chunks (4096 bytes first, each next one twice
// the one before) without moving what was stored.
class ChunkedIntList
{
public:
    ChunkedIntList();
    void Store(uint32_t value);
    size_t GetCount() const { return m_Count; }
    // Copies every value in order into `buffer`, or without one into a
    // contiguous copy the list owns (replacing the previous copy); null when empty.
    const uint32_t* Collapse(uint32_t* buffer = nullptr);

private:
    struct Chunk
    {
        std::unique_ptr<uint8_t[]> bytes;
        size_t used;
        size_t capacity;
    };
    std::vector<Chunk> m_Chunks;
    std::vector<uint32_t> m_Contiguous;
    size_t m_Count;
};

// Triangles and their neighbours across each edge.
class StripAdjacency
{
public:
    // Neighbour triangle in the low 30 bits, the shared edge's position
    // within the neighbour in the top 2; kNoLink without a neighbour.
    static const uint32_t kNoLink = 0xFFFFFFFFu;
    // Edge positions: 0 = (v0, v1), 1 = (v0, v2), 2 = (v1, v2).
    struct Triangle
    {
        uint32_t v[3];
        uint32_t links[3];
    };

    void Reserve(size_t triangleCount);
    void AddTriangle(uint32_t v0, uint32_t v1, uint32_t v2);
    // Links the triangles that share an edge; false when an edge is shared
    // by more than two triangles. Frees the edge records.
    [[nodiscard]] bool Link();

    size_t GetTriangleCount() const { return m_Triangles.size(); }
    const Triangle& GetTriangle(size_t index) const { return m_Triangles[index]; }

private:
    struct Edge
    {
        uint32_t smaller;
        uint32_t larger;
        uint32_t triangle;
    };
    std::vector<Triangle> m_Triangles;
    std::vector<Edge> m_Edges; // three per triangle, in edge-position order
};

class TriangleStripper
{
public:
    struct Result
    {
        uint32_t stripCount;      // 1 after joining
        const uint32_t* lengths;  // the joined strip's length
        const uint32_t* vertices; // its vertex indices
    };

    TriangleStripper();
    ~TriangleStripper();
    // Three indices a triangle, from `indices16` when given, else from
    // `indices32`. False when an edge is shared by more than two triangles.
    [[nodiscard]] bool Init(uint32_t triangleCount, const uint32_t* indices32, const uint16_t* indices16);
    // False without a successful Init. `result` stays valid until the next Init.
    bool Compute(Result& result);

private:
    TriangleStripper(const TriangleStripper&) = delete;
    TriangleStripper& operator=(const TriangleStripper&) = delete;

    void Release();
    uint32_t GrowBestStrip(uint32_t start);
    void JoinStrips();

    std::unique_ptr<StripAdjacency> m_Adjacency;
    std::vector<bool> m_Taken;
    uint32_t m_StripCount;
    std::unique_ptr<ChunkedIntList> m_StripLengths;
    std::unique_ptr<ChunkedIntList> m_StripVertices;
    uint32_t m_JoinedLength;
    std::unique_ptr<ChunkedIntList> m_JoinedVertices;
};

// The terrain's entry: the joined strip of a 32-bit triangle list of
// `indexCount` indices; false (and `strip` empty) for an empty list or one
// that cannot be stripped.
[[nodiscard]] bool BuildJoinedTriangleStrip(const uint32_t* triangles, size_t indexCount, std::vector<uint32_t>& strip);
