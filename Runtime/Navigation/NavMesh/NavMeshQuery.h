#pragma once
// Path search and spatial queries over a dtNavMesh. A query object serves one
// thread at a time and keeps all its search state inside itself; it never
// allocates during a search or a query.
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"

class dtNavMesh;

// One visited reference of a search.
struct SearchNode
{
    Vector3f pos;   // point on the portal through which the node was entered
    float cost;     // accumulated from the start
    float total;    // cost + heuristic
    uint32_t flags; // bits 0-29 parent index + 1 (0 = none); kSearchNodeOpen, kSearchNodeClosed
    PolyRef id;
};
static_assert(sizeof(SearchNode) == 32, "a search node is 32 bytes");

enum : uint32_t
{
    kSearchNodeParentMask = 0x3FFFFFFFu,
    kSearchNodeOpen = 0x40000000u,
    kSearchNodeClosed = 0x80000000u
};

// Preallocated nodes found by reference through a small hash; 16-bit indices.
class SearchNodePool
{
public:
    [[nodiscard]] static SearchNodePool* Create(int maxNodes, int hashSize);
    static void Destroy(SearchNodePool* pool);

    void clear();
    SearchNode* lookupNode(PolyRef ref);
    // Inline: the path search acquires a node for every neighbour that passes the filter.
    __attribute__((always_inline)) SearchNode* acquireNode(PolyRef ref)
    {
        const uint32_t bucket = SearchNodeHash(ref) & static_cast<uint32_t>(m_HashSize - 1);
        for (uint16_t i = m_First[bucket]; i != 0xFFFF; i = m_Next[i])
            if (m_Nodes[i].id == ref)
                return &m_Nodes[i];
        return AddNode(ref, bucket);
    }
    SearchNode* NodeAtIndex(uint32_t indexPlusOne) { return indexPlusOne ? &m_Nodes[indexPlusOne - 1] : nullptr; }
    const SearchNode& NodeAt(int index) const { return m_Nodes[index]; }
    uint32_t IndexPlusOne(const SearchNode* node) const { return node ? static_cast<uint32_t>(node - m_Nodes) + 1 : 0; }
    // The path search's heuristic of a node: it depends only on the polygon and the
    // end position, so it is measured once when the node is first reached.
    float& HeuristicOf(const SearchNode* node) { return m_Heuristics[node - m_Nodes]; }
    int NodeCount() const { return m_NodeCount; }
    int MaxNodes() const { return m_MaxNodes; }
    SearchNode* Nodes() const { return m_Nodes; }

private:
    SearchNodePool() {}
    // One multiply: the high bits of the product mix the salt, tile and polygon bits, and the
    // search takes this for every neighbour it reaches.
    static uint32_t SearchNodeHash(PolyRef ref) { return static_cast<uint32_t>((ref * 0x9E3779B97F4A7C15ull) >> 40); }
    // A fresh node in the bucket, null when the pool is full; inline in the search's neighbour loop.
    __attribute__((always_inline)) SearchNode* AddNode(PolyRef ref, uint32_t bucket)
    {
        if (m_NodeCount >= m_MaxNodes)
            return nullptr;
        const uint16_t index = static_cast<uint16_t>(m_NodeCount++);
        SearchNode& node = m_Nodes[index];
        node.pos = Vector3f::zero;
        node.cost = 0.0f;
        node.total = 0.0f;
        m_Heuristics[index] = 0.0f;
        node.flags = 0;
        node.id = ref;
        m_Next[index] = m_First[bucket];
        m_First[bucket] = index;
        return &node;
    }
    SearchNode* m_Nodes;
    uint16_t* m_First; // per bucket, 0xFFFF = empty
    uint16_t* m_Next;  // per node
    float* m_Heuristics; // per node, valid for the current path search only
    int m_MaxNodes;
    int m_HashSize; // power of two
    int m_NodeCount;
};

// Binary min-heap of one pool's nodes ordered by total; equal totals never overtake.
class OpenHeap
{
public:
    // The heap orders nodes of that pool only.
    [[nodiscard]] static OpenHeap* Create(int capacity, const SearchNodePool& pool);
    static void Destroy(OpenHeap* heap);

    void clear() { m_Count = 0; }
    bool empty() const { return m_Count == 0; }
    // Inline: the search pushes every node it reaches or reopens.
    __attribute__((always_inline)) void push(SearchNode* node)
    {
        // The pool never holds more nodes than the heap's capacity.
        if (m_Count >= m_Capacity + 1)
            return;
        ++m_Count;
        SiftUp(m_Count - 1, Entry{node->total, static_cast<uint32_t>(node - m_Nodes)});
    }
    SearchNode* pop();
    // Finds an open node by a linear scan and sifts it up after its total went down.
    void modify(SearchNode* node);

private:
    // The node's total kept beside its pool index: the sifts compare without reaching
    // into the pool, and eight bytes keep a deep heap in few cache lines.
    struct Entry
    {
        float total;
        uint32_t index;
    };
    static_assert(sizeof(Entry) == 8, "a heap entry is a total and a pool index");
    OpenHeap() {}
    void SiftUp(int slot, Entry entry)
    {
        while (slot > 0)
        {
            const int parent = (slot - 1) / 2;
            if (!(entry.total < m_Heap[parent].total))
                break;
            m_Heap[slot] = m_Heap[parent];
            slot = parent;
        }
        m_Heap[slot] = entry;
    }
    void SiftDown(int slot, Entry entry);
    Entry* m_Heap; // capacity + 1
    SearchNode* m_Nodes; // the pool's nodes
    int m_Capacity;
    int m_Count;
};

// The result of dtNavMeshQuery::castRay.
struct RayHit
{
    float t;        // fraction of start-end reached; 1 when the end was reached
    float normalX;  // horizontal normal of the wall that stopped the ray, else 0
    float normalZ;
    float pathCost;
    PolyRef lastPolygon;
    PolyRef nextPolygon;
};

// Flags of straight-path points.
enum : uint8_t
{
    kStraightPathStart = 0x01,
    kStraightPathEnd = 0x02,
    kStraightPathOffMeshConnection = 0x04
};

class dtNavMeshQuery
{
public:
    // Null when memory runs out or init fails.
    [[nodiscard]] static dtNavMeshQuery* Create(const dtNavMesh* mesh, int maxNodes);
    static void Destroy(dtNavMeshQuery* query);

    [[nodiscard]] NavStatus init(const dtNavMesh* mesh, int maxNodes);
    const dtNavMesh* GetNavMesh() const { return m_Mesh; }
    // The main pool's nodes in the order the last path search first reached them
    // (kept until the next search), for tools and tests that follow a search.
    int SearchNodeCount() const { return m_MainPool != nullptr ? m_MainPool->NodeCount() : 0; }
    const SearchNode& SearchNodeAt(int index) const { return m_MainPool->NodeAt(index); }

    // Sliced path search: begin, continue until no longer in progress, end
    // (or end partial), then copy, which also resets the search.
    [[nodiscard]] NavStatus beginPathSearch(PolyRef start, PolyRef end, const Vector3f& startPos,
                                            const Vector3f& endPos, const dtQueryFilter* filter);
    [[nodiscard]] NavStatus continuePathSearch(int maxIter, int* doneIters);
    [[nodiscard]] NavStatus endPathSearch(int& pathCount);
    [[nodiscard]] NavStatus endPathSearchPartial(const PolyRef* existing, int existingSize, int& pathCount);
    [[nodiscard]] NavStatus copySearchPath(PolyRef* path, int& pathCount, int maxPath);

    [[nodiscard]] NavStatus portalPoints(PolyRef from, PolyRef to, Vector3f& left, Vector3f& right) const;
    [[nodiscard]] NavStatus nearestPointOnPoly(PolyRef ref, const Vector3f& pos, Vector3f& closest) const;
    [[nodiscard]] NavStatus nearestPointOnPoly(const dtMeshTile* tile, const TilePoly* poly, const Vector3f& pos,
                                               Vector3f& closest) const;
    [[nodiscard]] NavStatus nearestPointOnPolyEdge(PolyRef ref, const Vector3f& pos, Vector3f& closest) const;
    [[nodiscard]] NavStatus polyHeight(PolyRef ref, const Vector3f& pos, float& height) const;
    // The filter's cost factor of a valid reference.
    float traversalCost(PolyRef ref, const dtQueryFilter& filter) const;

    // Spatial queries.
    [[nodiscard]] NavStatus findNearestPoly(const Vector3f& center, const Vector3f& extents,
                                            const dtQueryFilter& filter, PolyRef* nearestRef,
                                            Vector3f* nearestPt) const;
    [[nodiscard]] NavStatus buildStraightPath(const Vector3f& startPos, const Vector3f& endPos, const PolyRef* path,
                                              int pathSize, Vector3f* points, uint8_t* flags, PolyRef* refs, int& count,
                                              int maxPoints) const;
    [[nodiscard]] NavStatus castRay(PolyRef start, const Vector3f& startPos, const Vector3f& endPos,
                                    const dtQueryFilter& filter, RayHit& hit, PolyRef* path, int* pathCount,
                                    int maxPath) const;
    [[nodiscard]] NavStatus slideAlongSurface(PolyRef start, const Vector3f& startPos, const Vector3f& endPos,
                                              const dtQueryFilter& filter, Vector3f& resultPos, PolyRef* visited,
                                              int& visitedCount, int maxVisited);
    [[nodiscard]] NavStatus collectNeighbourhood(PolyRef start, const Vector3f& centerPos, float radius,
                                                 const dtQueryFilter& filter, PolyRef* refs, PolyRef* parents,
                                                 int& count, int maxResult);
    [[nodiscard]] NavStatus wallSegments(PolyRef ref, const dtQueryFilter& filter, float* segments,
                                         PolyRef* segmentRefs, int& count, int maxSegments) const;
    [[nodiscard]] NavStatus distanceToWall(PolyRef start, const Vector3f& centerPos, const dtQueryFilter& filter,
                                           float& hitDist, Vector3f& hitPos, Vector3f& hitNormal, uint32_t* hitFlags);

private:
    dtNavMeshQuery();
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    void ClearSearchState();
    // What one continuePathSearch call reads and changes, held apart from the
    // members: stores into nodes would otherwise make every member re-read.
    struct SearchRun
    {
        const dtNavMesh* mesh;
        SearchNodePool* pool;
        OpenHeap* heap;
        const dtQueryFilter* filter;
        PolyRef endRef;
        Vector3f endPos;
        NavStatus status;
        SearchNode* lastBestNode;
        float lastBestHeuristic;
    };
    // The best node's polygon, resolved once per expansion (tile and poly null for an off-mesh link).
    struct ExpandedPoly
    {
        PolyRef ref;
        const dtMeshTile* tile;
        const TilePoly* poly;
        SearchNode* node;
        float cost;
    };
    void expandNeighbour(SearchRun& run, const PolyLink& link, PolyRef parentRef, const ExpandedPoly& best) const;
    // Reverses the parent chain from node so every node points to its successor; returns the count.
    int ReverseChain(SearchNode* node);

    const dtNavMesh* m_Mesh;
    // The search state.
    NavStatus m_Status;
    SearchNode* m_LastBestNode;
    SearchNode* m_PathHead;
    float m_LastBestHeuristic;
    PolyRef m_StartRef;
    PolyRef m_EndRef;
    Vector3f m_StartPos;
    Vector3f m_EndPos;
    const dtQueryFilter* m_Filter;

    SearchNodePool* m_SmallPool; // 64 nodes, breadth-first queries
    SearchNodePool* m_MainPool;  // maxNodes, path search and distance to wall
    OpenHeap* m_OpenHeap;
};
