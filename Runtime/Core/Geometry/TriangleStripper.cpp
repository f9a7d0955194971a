/*
 * Turns an indexed triangle list into one triangle strip that keeps the triangles' winding. Init
 * copies the triangles into a StripAdjacency, whose Link sorts the edge records so that equal
 * edges lie side by side and become neighbour links. Compute starts strips at the triangles with
 * the fewest neighbours; GrowBestStrip tries three directions with Walk, marks the winner in
 * m_Taken and stores its vertices and length in chunked lists. JoinStrips reads both lists back
 * into the single strip that Result points into, so a Result depends on the stripper staying
 * alive.
 */
#include "Runtime/Core/Geometry/TriangleStripper.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint32_t kTriangleMask = 0x3FFFFFFFu;
const size_t kFirstChunkBytes = 4096;

// The position of vertex `value` in the triangle other than `skip`; -1 when none.
int VertexPosition(const StripAdjacency::Triangle& t, uint32_t value, int skip)
{
    for (int i = 0; i < 3; ++i)
    {
        // Skipping a position lets a repeated index match twice: in {5, 5, 7} the first 5 is found
        // at 0 and, with skip 0, the second at 1.
        if (i != skip && t.v[i] == value)
            return i;
    }
    return -1;
}

// The edge position (0 = v0v1, 1 = v0v2, 2 = v1v2) of the two vertex positions.
int EdgeOfPositions(int i, int j)
{
    const int low = std::min(i, j);
    const int high = std::max(i, j);
    return low == 0 ? high - 1 : 2;
}

bool HasDirectedEdge(const StripAdjacency::Triangle& t, uint32_t from, uint32_t to)
{
    for (int i = 0; i < 3; ++i)
    {
        // Directed edges follow the cycle v0, v1, v2, v0: the triangle (4, 5, 6) holds 6 to 4 but
        // not 4 to 6.
        if (t.v[i] == from && t.v[(i + 1) % 3] == to)
            return true;
    }
    return false;
}

// Walks from `start`, entered through (a, b): appends each triangle's third
// vertex and the triangle, and crosses into a neighbour that is free and
// wound like the current triangle (it holds the shared edge reversed).
void Walk(const StripAdjacency& adjacency, uint32_t start, uint32_t a, uint32_t b, std::vector<bool>& taken,
          std::vector<uint32_t>& vertices, std::vector<uint32_t>& triangles)
{
    uint32_t current = start;
    for (;;)
    {
        const StripAdjacency::Triangle& t = adjacency.GetTriangle(current);
        const int ia = VertexPosition(t, a, -1);
        const int ib = ia < 0 ? -1 : VertexPosition(t, b, ia);
        if (ib < 0)
            return;
        // The three positions add up to 3, so with a at 0 and b at 2 the third vertex is at 1.
        const uint32_t c = t.v[3 - ia - ib];
        vertices.push_back(c);
        triangles.push_back(current);
        taken[current] = true;

        // A strip's next triangle reuses its last two vertices, so the only way on is across the
        // edge (b, c).
        const uint32_t link = t.links[EdgeOfPositions(ib, 3 - ia - ib)];
        if (link == StripAdjacency::kNoLink)
            return;
        const uint32_t next = link & kTriangleMask;
        // This also ends a walk that meets its own strip again, or a triangle that is linked to
        // itself.
        if (taken[next])
            return;
        const StripAdjacency::Triangle& n = adjacency.GetTriangle(next);
        const bool opposite = (HasDirectedEdge(t, b, c) && HasDirectedEdge(n, c, b)) ||
                              (HasDirectedEdge(t, c, b) && HasDirectedEdge(n, b, c));
        if (!opposite)
            return;
        a = b;
        b = c;
        current = next;
    }
}
}

// --- RadixSorter ------------------------------------------------------------------------------

RadixSorter::RadixSorter() : m_Capacity(0), m_PreviousCount(0)
{
    memset(m_Histogram, 0, sizeof(m_Histogram));
    memset(m_Offset, 0, sizeof(m_Offset));
}

void RadixSorter::ResetRanks(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        m_Ranks[i] = i;
}

const uint32_t* RadixSorter::Sort(const uint32_t* keys, uint32_t count, bool signedKeys)
{
    // The buffers only grow; new ones hold no order yet and must start from the identity.
    if (count > m_Capacity)
    {
        m_Ranks.reset(new uint32_t[count]);
        m_Ranks2.reset(new uint32_t[count]);
        m_Capacity = count;
        ResetRanks(count);
    }
    else if (count != m_PreviousCount)
    {
        // The kept order names indices of the previous count; it cannot
        // start a sort of another count.
        ResetRanks(count);
    }
    m_PreviousCount = count;
    if (count == 0)
        return m_Ranks.get();

    // If the kept order already sorts these keys, the passes are skipped. Equal keys count as
    // sorted, so their earlier order stays.
    bool sorted = true;
    for (uint32_t i = 1; i < count && sorted; ++i)
    {
        const uint32_t before = keys[m_Ranks[i - 1]];
        const uint32_t now = keys[m_Ranks[i]];
        sorted = signedKeys ? static_cast<int32_t>(before) <= static_cast<int32_t>(now) : before <= now;
    }
    if (sorted)
        return m_Ranks.get();

    // Byte counts do not depend on the order of the keys, so one sweep fills the histograms of all
    // four passes.
    memset(m_Histogram, 0, sizeof(m_Histogram));
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t key = keys[i];
        for (int b = 0; b < 4; ++b)
            ++m_Histogram[b * 256 + ((key >> (8 * b)) & 0xFF)];
    }
    uint32_t negatives = 0;
    if (signedKeys)
    {
        for (int i = 128; i < 256; ++i)
            negatives += m_Histogram[3 * 256 + i];
    }

    for (int b = 0; b < 4; ++b)
    {
        const uint32_t* counts = m_Histogram + b * 256;
        // If one bucket holds every key it must be the bucket of keys[0], and the pass would move
        // nothing. Keys below 256 therefore need only the first pass.
        if (counts[(keys[0] >> (8 * b)) & 0xFF] == count)
            continue;
        if (signedKeys && b == 3)
        {
            // In the top byte 128 to 255 mean negative. They take the front places in rising
            // order, 0x80 before 0xFF, and the non-negative keys start right after them at
            // `negatives`.
            m_Offset[128] = 0;
            for (int i = 129; i < 256; ++i)
                m_Offset[i] = m_Offset[i - 1] + counts[i - 1];
            m_Offset[0] = negatives;
            for (int i = 1; i < 128; ++i)
                m_Offset[i] = m_Offset[i - 1] + counts[i - 1];
        }
        else
        {
            // Each offset is the number of keys in lower buckets: counts 2, 0, 3 give the offsets
            // 0, 2, 2 and then 5.
            m_Offset[0] = 0;
            for (int i = 1; i < 256; ++i)
                m_Offset[i] = m_Offset[i - 1] + counts[i - 1];
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            // Ranks are read in the order of the previous pass and each bucket fills upwards, so
            // equal bytes keep that order. The later passes rely on this.
            m_Ranks2[m_Offset[(keys[rank] >> (8 * b)) & 0xFF]++] = rank;
        }
        // The output becomes the next pass's input, so the returned pointer may be either of the
        // two buffers.
        m_Ranks.swap(m_Ranks2);
    }
    return m_Ranks.get();
}

// --- ChunkedIntList ---------------------------------------------------------------------------

ChunkedIntList::ChunkedIntList() : m_Count(0) {}

void ChunkedIntList::Store(uint32_t value)
{
    if (m_Chunks.empty() || m_Chunks.back().used + sizeof(uint32_t) > m_Chunks.back().capacity)
    {
        Chunk chunk;
        // Capacities stay multiples of four, so a value is never split between chunks: the first
        // holds 1024 values, the second 2048.
        chunk.capacity = m_Chunks.empty() ? kFirstChunkBytes : m_Chunks.back().capacity * 2;
        chunk.bytes.reset(new uint8_t[chunk.capacity]);
        chunk.used = 0;
        // Growing the vector moves only the owning pointers; the bytes of the older chunks stay
        // where they are.
        m_Chunks.push_back(std::move(chunk));
    }
    Chunk& chunk = m_Chunks.back();
    memcpy(chunk.bytes.get() + chunk.used, &value, sizeof(value));
    chunk.used += sizeof(value);
    ++m_Count;
}

// A caller's buffer must have room for GetCount() values, as the size is not checked here.
const uint32_t* ChunkedIntList::Collapse(uint32_t* buffer)
{
    if (m_Count == 0)
        return nullptr;
    if (buffer == nullptr)
    {
        m_Contiguous.assign(m_Count, 0);
        buffer = m_Contiguous.data();
    }
    uint8_t* out = reinterpret_cast<uint8_t*>(buffer);
    for (const Chunk& chunk : m_Chunks)
    {
        memcpy(out, chunk.bytes.get(), chunk.used);
        out += chunk.used;
    }
    return buffer;
}

// --- StripAdjacency ---------------------------------------------------------------------------

void StripAdjacency::Reserve(size_t triangleCount)
{
    m_Triangles.reserve(triangleCount);
    m_Edges.reserve(triangleCount * 3);
}

void StripAdjacency::AddTriangle(uint32_t v0, uint32_t v1, uint32_t v2)
{
    const uint32_t index = static_cast<uint32_t>(m_Triangles.size());
    m_Triangles.push_back(Triangle{{v0, v1, v2}, {kNoLink, kNoLink, kNoLink}});
    // The ends are stored in ascending order so both triangles at an edge produce the same pair,
    // whichever way they run along it. The three pushes must keep the edge-position order, because
    // Link derives triangle and position from the record's index.
    m_Edges.push_back(Edge{std::min(v0, v1), std::max(v0, v1), index});
    m_Edges.push_back(Edge{std::min(v0, v2), std::max(v0, v2), index});
    m_Edges.push_back(Edge{std::min(v1, v2), std::max(v1, v2), index});
}

bool StripAdjacency::Link()
{
    const uint32_t count = static_cast<uint32_t>(m_Edges.size());
    std::vector<uint32_t> keys(count);
    RadixSorter sorter;
    const uint32_t* order = nullptr;
    // One sorter serves all three rounds, each starting from the order of the last. The result is
    // ordered by larger end, then smaller end, then triangle, which puts equal edges next to each
    // other.
    for (int field = 0; field < 3; ++field)
    {
        for (uint32_t i = 0; i < count; ++i)
            keys[i] = field == 0 ? m_Edges[i].triangle : field == 1 ? m_Edges[i].smaller : m_Edges[i].larger;
        order = sorter.Sort(keys.data(), count, false);
    }
    bool linked = true;
    for (uint32_t run = 0; run < count && linked;)
    {
        const Edge& first = m_Edges[order[run]];
        uint32_t end = run + 1;
        while (end < count && m_Edges[order[end]].smaller == first.smaller && m_Edges[order[end]].larger == first.larger)
            ++end;
        if (end - run == 2)
        {
            // Edge records are three per triangle in edge-position order.
            const uint32_t e0 = order[run];
            const uint32_t e1 = order[run + 1];
            // Record 7 is edge 1 of triangle 2, so it packs to 0x40000002. A position is at most
            // 2, so the top two bits are never both set and no real link equals kNoLink.
            m_Triangles[e0 / 3].links[e0 % 3] = (e1 / 3) | ((e1 % 3) << 30);
            m_Triangles[e1 / 3].links[e1 % 3] = (e0 / 3) | ((e0 % 3) << 30);
        }
        else if (end - run > 2)
        {
            linked = false;
        }
        run = end;
    }
    // Swapping with an empty vector releases the memory, which clear() would keep as capacity.
    std::vector<Edge>().swap(m_Edges);
    return linked;
}

// --- TriangleStripper -------------------------------------------------------------------------

TriangleStripper::TriangleStripper() : m_StripCount(0), m_JoinedLength(0) {}

TriangleStripper::~TriangleStripper() {}

void TriangleStripper::Release()
{
    m_Adjacency.reset();
    m_Taken.clear();
    m_StripCount = 0;
    m_StripLengths.reset();
    m_StripVertices.reset();
    m_JoinedLength = 0;
    m_JoinedVertices.reset();
}

bool TriangleStripper::Init(uint32_t triangleCount, const uint32_t* indices32, const uint16_t* indices16)
{
    // Released first, so after a failed Init there is no adjacency and Compute returns false.
    Release();
    // A triangle index has to fit the 30 bits of a link. The same limit keeps the edge count
    // within 32 bits: 0x3FFFFFFF triangles have 0xBFFFFFFD edges.
    if (triangleCount > kTriangleMask || (triangleCount > 0 && indices32 == nullptr && indices16 == nullptr))
        return false;
    std::unique_ptr<StripAdjacency> adjacency(new StripAdjacency);
    adjacency->Reserve(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        if (indices16 != nullptr)
            adjacency->AddTriangle(indices16[3 * t], indices16[3 * t + 1], indices16[3 * t + 2]);
        else
            adjacency->AddTriangle(indices32[3 * t], indices32[3 * t + 1], indices32[3 * t + 2]);
    }
    if (!adjacency->Link())
        return false;
    m_Adjacency = std::move(adjacency);
    return true;
}

bool TriangleStripper::Compute(Result& result)
{
    result = Result{0, nullptr, nullptr};
    if (m_Adjacency == nullptr)
        return false;
    const uint32_t count = static_cast<uint32_t>(m_Adjacency->GetTriangleCount());
    // Clearing the marks here lets Compute run again on the same adjacency.
    m_Taken.assign(count, false);
    m_StripCount = 0;
    m_StripLengths.reset(new ChunkedIntList);
    m_StripVertices.reset(new ChunkedIntList);

    std::vector<uint32_t> connections(count);
    for (uint32_t t = 0; t < count; ++t)
    {
        const StripAdjacency::Triangle& triangle = m_Adjacency->GetTriangle(t);
        connections[t] = 0;
        for (uint32_t link : triangle.links)
            connections[t] += link != StripAdjacency::kNoLink ? 1 : 0;
    }
    RadixSorter sorter;
    // Poorly connected triangles go first, since few neighbours could still pick them up later;
    // the well connected ones are easier to reach from other strips.
    const uint32_t* order = sorter.Sort(connections.data(), count, false);
    for (uint32_t i = 0; i < count; ++i)
    {
        // An earlier strip may have run through this triangle already.
        if (m_Taken[order[i]])
            continue;
        GrowBestStrip(order[i]);
        ++m_StripCount;
    }
    JoinStrips();
    result.stripCount = 1;
    result.lengths = &m_JoinedLength;
    // Without triangles this is null and the length is 0, although the strip count is still 1.
    result.vertices = m_JoinedVertices->Collapse();
    return true;
}

uint32_t TriangleStripper::GrowBestStrip(uint32_t start)
{
    const StripAdjacency::Triangle& first = m_Adjacency->GetTriangle(start);
    // The three edges in winding order; each choice makes the strip leave the start triangle
    // across a different pair of edges.
    const uint32_t entries[3][2] = {{first.v[0], first.v[1]}, {first.v[2], first.v[0]}, {first.v[1], first.v[2]}};
    std::vector<uint32_t> bestVertices;
    std::vector<uint32_t> bestTriangles;
    size_t bestForward = 0;
    for (const auto& entry : entries)
    {
        // Each trial marks its own copy, so a losing strip leaves nothing behind in m_Taken.
        std::vector<bool> taken = m_Taken;
        std::vector<uint32_t> vertices{entry[0], entry[1]};
        std::vector<uint32_t> triangles;
        // The walk always takes the start triangle, so at least three vertices follow.
        Walk(*m_Adjacency, start, entry[0], entry[1], taken, vertices, triangles);
        const size_t forward = vertices.size();
        std::reverse(vertices.begin(), vertices.end());
        std::reverse(triangles.begin(), triangles.end());
        // The last three places hold c, b, a of the start triangle: walk
        // again from it into the triangles behind its first edge.
        const uint32_t c = vertices[forward - 3];
        const uint32_t b = vertices[forward - 2];
        // With forward 5, a b c d e has become e d c b a. Cutting to 2 leaves e d, c b is put
        // back, and the walk appends a again and continues behind it. The start triangle is popped
        // for the same reason: the walk adds it anew.
        vertices.resize(forward - 3);
        triangles.pop_back();
        vertices.push_back(c);
        vertices.push_back(b);
        Walk(*m_Adjacency, start, c, b, taken, vertices, triangles);
        // On a tie the earlier entry stays.
        if (vertices.size() > bestVertices.size())
        {
            bestVertices.swap(vertices);
            bestTriangles.swap(triangles);
            bestForward = forward;
        }
    }
    for (uint32_t t : bestTriangles)
        m_Taken[t] = true;

    // The start triangle sits at position forward - 3 reversed: an odd
    // position restores its winding; otherwise the strip is turned.
    const size_t length = bestVertices.size();
    if (bestForward % 2 == 1)
    {
        if (length == 3 || length == 4)
        {
            // Swapping the middle two turns one or two triangles at no extra vertex: c b a z
            // becomes c a b z, and c a b is the same cycle as a b c.
            std::swap(bestVertices[1], bestVertices[2]);
        }
        else
        {
            // Reversal turns the triangles but moves the start triangle to position length -
            // forward. For length 5 and forward 5 that is 0, which is right; for length 6 it is 1,
            // so doubling the first vertex shifts it to 2.
            std::reverse(bestVertices.begin(), bestVertices.end());
            if ((length - bestForward) % 2 == 1)
                bestVertices.insert(bestVertices.begin(), bestVertices.front());
        }
    }
    for (uint32_t v : bestVertices)
        m_StripVertices->Store(v);
    m_StripLengths->Store(static_cast<uint32_t>(bestVertices.size()));
    return static_cast<uint32_t>(bestVertices.size() - 2);
}

void TriangleStripper::JoinStrips()
{
    m_JoinedVertices.reset(new ChunkedIntList);
    m_JoinedLength = 0;
    const uint32_t* lengths = m_StripLengths->Collapse();
    const uint32_t* vertices = m_StripVertices->Collapse();
    size_t at = 0;
    uint32_t previousLast = 0;
    for (uint32_t s = 0; s < m_StripCount; ++s)
    {
        const uint32_t* strip = vertices + at;
        uint32_t length = lengths[s];
        at += length;
        uint32_t from = 0;
        if (s > 0)
        {
            const bool odd = (m_JoinedLength % 2) == 1;
            // Between ... y z and p q ... this gives y z z p p q, whose four triangles all repeat
            // a vertex and cover no area.
            m_JoinedVertices->Store(previousLast);
            m_JoinedVertices->Store(strip[0]);
            m_JoinedLength += 2;
            // A strip must begin at an even position to keep its winding. After 5 vertices the two
            // links make 7, so one more is needed.
            if (odd)
            {
                if (length > 1 && strip[0] == strip[1])
                {
                    // A strip that begins with a doubled vertex drops one copy instead; its
                    // remaining vertices keep their parity.
                    from = 1;
                }
                else
                {
                    m_JoinedVertices->Store(strip[0]);
                    ++m_JoinedLength;
                }
            }
        }
        for (uint32_t i = from; i < length; ++i)
            m_JoinedVertices->Store(strip[i]);
        m_JoinedLength += length - from;
        // Stored strips have at least three vertices, so length - 1 cannot wrap.
        previousLast = strip[length - 1];
    }
}

bool BuildJoinedTriangleStrip(const uint32_t* triangles, size_t indexCount, std::vector<uint32_t>& strip)
{
    strip.clear();
    // An incomplete last triangle is ignored: 8 indices count as 2 triangles.
    if (triangles == nullptr || indexCount < 3 || indexCount / 3 > 0x3FFFFFFFu)
        return false;
    TriangleStripper stripper;
    TriangleStripper::Result result;
    if (!stripper.Init(static_cast<uint32_t>(indexCount / 3), triangles, nullptr) || !stripper.Compute(result) ||
        result.stripCount != 1 || result.vertices == nullptr)
        return false;
    // Copied because the result lives in the local stripper.
    strip.assign(result.vertices, result.vertices + result.lengths[0]);
    return true;
}
