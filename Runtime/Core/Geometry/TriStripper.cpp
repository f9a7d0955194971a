/*
 * Converts between triangle strips and triangle lists while keeping the winding. One direction
 * expands a strip, dropping degenerate triangles. The other is TriangleStripifier: Init indexes
 * every directed edge, Stripify grows strips greedily over that index and marks triangles as used,
 * and Destroy frees it. TrianglesToSingleStrip runs that sequence and accepts the result only if
 * one strip covers the whole list.
 */
#include "Runtime/Core/Geometry/TriStripper.h"

#include <unordered_map>
#include <vector>

int CountStripTriangles(const uint16_t* strip, int count)
{
    // Windows with a repeated index are skipped: {0, 1, 2, 2, 3, 4} has four windows, but only (0,
    // 1, 2) and (2, 3, 4) count. Writing the bound as i + 2 < count makes counts below three fall
    // through to zero.
    int triangles = 0;
    for (int i = 0; i + 2 < count; i++)
    {
        uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a != b && a != c && b != c)
            triangles++;
    }
    return triangles;
}

template<class IndexT>
static void StripToTriangles(const uint16_t* strip, int count, dynamic_array<IndexT>& triangles)
{
    // Counting first lets the array grow once to its exact size. The degenerate test in the loop
    // below must match the one in CountStripTriangles, or the writes would miss or overrun the
    // reserved space.
    int triangleCount = CountStripTriangles(strip, count);
    if (triangleCount == 0)
        return;
    size_t start = triangles.size();
    triangles.resize_uninitialized(start + 3 * (size_t)triangleCount);
    // Taken after the resize, which may move the storage.
    IndexT* out = triangles.data() + start;
    for (int i = 0; i + 2 < count; i++)
    {
        uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
        // For {0, 1, 2, 3}, position 0 writes (0, 1, 2) and position 1 writes (2, 1, 3), so the
        // shared edge runs in opposite directions and both triangles face the same way.
        if ((i & 1) == 0)
        {
            *out++ = a;
            *out++ = b;
        }
        else
        {
            *out++ = b;
            *out++ = a;
        }
        *out++ = c;
    }
}

void StripToTriangles16(const uint16_t* strip, int count, dynamic_array<uint16_t>& triangles)
{
    StripToTriangles(strip, count, triangles);
}

void StripToTriangles32(const uint16_t* strip, int count, dynamic_array<uint32_t>& triangles)
{
    StripToTriangles(strip, count, triangles);
}

// --- Stripifier -------------------------------------------------------------------------------

struct TriangleStripifier::Adjacency
{
    // Borrowed from the caller of Init, not copied, so the array must stay alive and unchanged
    // until Stripify is done.
    const uint32_t* indices;
    size_t triangleCount;
    // Directed edge (from << 32 | to) -> triangles that contain it in their winding.
    std::unordered_multimap<uint64_t, uint32_t> edges;
    // Set by Stripify and reset only by Init, so each Init supports one full pass.
    std::vector<bool> used;
};

namespace
{
// The direction is part of the key: 1 to 2 and 2 to 1 differ, which is how a lookup finds only
// neighbours with matching winding.
uint64_t StripEdgeKey(uint32_t from, uint32_t to)
{
    return (uint64_t(from) << 32) | to;
}

// The vertex of triangle t that is not on the directed edge (from, to).
uint32_t StripThirdVertex(const uint32_t* tri, uint32_t from, uint32_t to)
{
    for (int k = 0; k < 3; ++k)
    {
        if (tri[k] == from && tri[(k + 1) % 3] == to)
            return tri[(k + 2) % 3];
    }
    // Not reached from ExtendStrip, which passes only triangles found under that very edge.
    return tri[0];
}

// Follows unused neighbours from a started strip; marks what it takes in
// `taken` (local to this attempt) and appends to `strip`.
void ExtendStrip(const uint32_t* indices,
                 const std::unordered_multimap<uint64_t, uint32_t>& edges, const std::vector<bool>& used,
                 std::vector<uint32_t>& taken, std::vector<uint32_t>& strip)
{
    for (;;)
    {
        const size_t n = strip.size();
        const uint32_t p = strip[n - 2];
        const uint32_t q = strip[n - 1];
        // Triangle i of a strip is (v[i], v[i+1], v[i+2]) when i is even and
        // (v[i+1], v[i], v[i+2]) when odd; the next one is number n - 2.
        const bool odd = ((n - 2) & 1) != 0;
        // After (0, 1, 2) the last two vertices are 1 and 2 and the next position is odd, so the
        // edge sought is 2 to 1. Triangle (2, 1, 3) has it and appends 3; the next, even position
        // seeks 2 to 3.
        const uint64_t key = odd ? StripEdgeKey(q, p) : StripEdgeKey(p, q);
        bool found = false;
        auto range = edges.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
        {
            const uint32_t t = it->second;
            // A triangle is refused if an earlier strip used it or this attempt already holds it.
            // Every pass therefore takes a new triangle, so the loop ends.
            bool alreadyTaken = used[t];
            for (size_t k = 0; k < taken.size() && !alreadyTaken; ++k)
                alreadyTaken = taken[k] == t;
            if (alreadyTaken)
                continue;
            taken.push_back(t);
            strip.push_back(odd ? StripThirdVertex(indices + 3 * t, q, p) : StripThirdVertex(indices + 3 * t, p, q));
            found = true;
            break;
        }
        if (!found)
            return;
    }
}
}

TriangleStripifier::TriangleStripifier() : m_Adjacency(nullptr)
{
}

TriangleStripifier::~TriangleStripifier()
{
    Destroy();
}

bool TriangleStripifier::Init(size_t triangleCount, const uint32_t* indices)
{
    // Drops any earlier adjacency first, so a failed Init leaves nothing for Stripify to work on.
    Destroy();
    if (triangleCount == 0 || indices == nullptr)
        return false;
    m_Adjacency = new Adjacency();
    m_Adjacency->indices = indices;
    m_Adjacency->triangleCount = triangleCount;
    m_Adjacency->used.assign(triangleCount, false);
    // Room for three edges per triangle, which avoids rehashing while filling.
    m_Adjacency->edges.reserve(triangleCount * 3);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t* tri = indices + 3 * t;
        for (int k = 0; k < 3; ++k)
            m_Adjacency->edges.emplace(StripEdgeKey(tri[k], tri[(k + 1) % 3]), static_cast<uint32_t>(t));
    }
    return true;
}

bool TriangleStripifier::Stripify(Result& result)
{
    if (m_Adjacency == nullptr)
        return false;
    result.lengths.clear();
    result.indices.clear();
    Adjacency& adjacency = *m_Adjacency;
    std::vector<uint32_t> best;
    std::vector<uint32_t> bestTaken;
    std::vector<uint32_t> strip;
    std::vector<uint32_t> taken;
    for (size_t start = 0; start < adjacency.triangleCount; ++start)
    {
        if (adjacency.used[start])
            continue;
        const uint32_t* tri = adjacency.indices + 3 * start;
        best.clear();
        for (int rotation = 0; rotation < 3; ++rotation)
        {
            // Rotating the start triangle keeps its winding but changes the edge the strip leaves
            // by.
            strip.assign({tri[rotation], tri[(rotation + 1) % 3], tri[(rotation + 2) % 3]});
            taken.assign(1, static_cast<uint32_t>(start));
            ExtendStrip(adjacency.indices, adjacency.edges, adjacency.used, taken, strip);
            // Strictly longer, so ties keep the earlier rotation. The first rotation has at least
            // three indices against an empty best, so bestTaken is set for every start.
            if (strip.size() > best.size())
            {
                best = strip;
                bestTaken = taken;
            }
        }
        // Only the winning attempt marks its triangles; the losing rotations kept theirs in a
        // local list.
        for (uint32_t t : bestTaken)
            adjacency.used[t] = true;
        result.lengths.push_back(static_cast<uint32_t>(best.size()));
        for (uint32_t index : best)
            result.indices.push_back(index);
    }
    return true;
}

void TriangleStripifier::Destroy()
{
    // Deleting null does nothing, so repeated calls and the destructor after an explicit Destroy
    // are fine.
    delete m_Adjacency;
    m_Adjacency = nullptr;
}

bool TrianglesToSingleStrip(const uint32_t* triangles, size_t indexCount, dynamic_array<uint32_t>& strip)
{
    strip.clear();
    if (indexCount == 0)
        return false;
    TriangleStripifier stripifier;
    TriangleStripifier::Result result;
    // One or two leftover indices are ignored by the division; with fewer than three in total,
    // Init receives zero triangles and fails.
    const bool made = stripifier.Init(indexCount / 3, triangles) && stripifier.Stripify(result);
    // The result holds its own arrays, so the adjacency can go before they are read.
    stripifier.Destroy();
    if (!made || result.GetStripCount() != 1)
        return false;
    strip.assign(result.indices.begin(), result.indices.end());
    return true;
}
