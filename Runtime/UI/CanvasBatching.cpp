#include "Runtime/UI/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Memory/Prefetch.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace UI
{
namespace
{
const int kBatchedMeshHideFlags = 61;
// Elements between the one written and the one whose vertices are fetched.
const int kVertexFetchDistance = 6;
const uint32_t kUIVertexChannels = (1u << VertexChannel::Position) | (1u << VertexChannel::Normal) |
                                   (1u << VertexChannel::Color) | (1u << VertexChannel::UV0) |
                                   (1u << VertexChannel::UV1) | (1u << VertexChannel::Tangent);

struct Bounds2
{
    float xMin, yMin, xMax, yMax;
};

Bounds2 ToBounds(const Rectf& r)
{
    Bounds2 b = {r.x, r.y, r.x + r.width, r.y + r.height};
    return b;
}

// Closed rectangles: touching edges overlap.
bool Overlaps(const Bounds2& a, const Bounds2& b)
{
    return !(a.xMax < b.xMin || b.xMax < a.xMin || a.yMax < b.yMin || b.yMax < a.yMin);
}

bool IsDrawn(const UIRenderElement& e)
{
    return e.isNestedCanvas || (e.vertexCount > 0 && e.material != 0);
}

// Depth, material, texture and order, each signed, in that order of weight.
struct PackedSortKey
{
    uint64_t major; // depth, material
    uint64_t minor; // texture, order
    int index;
};

// Two signed values as one unsigned word that compares as the pair does.
inline uint64_t PackSigned(int high, int low)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(high) ^ 0x80000000u) << 32) |
           (static_cast<uint32_t>(low) ^ 0x80000000u);
}

inline bool PackedLess(const PackedSortKey& a, const PackedSortKey& b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    return a.index < b.index;
}

// Canvases list their elements in drawing order, so `order` mostly never
// falls along the list. Then the sorted list is the list split by (depth,
// material, texture), each part in list order: a counting pass in linear
// time instead of a comparison sort. Writes the element indices sorted;
// false, writing nothing, when some order falls.
bool SortRisingOrderByGroup(const PackedSortKey* keys, int count, int* sorted)
{
    for (int i = 1; i < count; ++i)
        if (static_cast<uint32_t>(keys[i].minor) < static_cast<uint32_t>(keys[i - 1].minor))
            return false;

    struct Group
    {
        uint64_t major;
        uint32_t texture;
        int start; // a count until the starts are laid out
    };
    dynamic_array<Group> groups;
    dynamic_array<int> groupOf;
    groupOf.resize_uninitialized(static_cast<size_t>(count));
    dynamic_array<int> table; // open addressing over group numbers, -1 empty
    table.resize_initialized(16, -1);
    auto slotOf = [&table](uint64_t major, uint32_t texture) {
        return static_cast<size_t>((major * 0x9E3779B97F4A7C15ull) ^ (texture * 0xC2B2AE3Du)) >> 7 &
               (table.size() - 1);
    };
    int last = -1;
    for (int i = 0; i < count; ++i)
    {
        const uint64_t major = keys[i].major;
        const uint32_t texture = static_cast<uint32_t>(keys[i].minor >> 32);
        if (last < 0 || groups[last].major != major || groups[last].texture != texture)
        {
            size_t slot = slotOf(major, texture);
            while (table[slot] >= 0 && (groups[table[slot]].major != major || groups[table[slot]].texture != texture))
                slot = (slot + 1) & (table.size() - 1);
            last = table[slot];
            if (last < 0)
            {
                last = static_cast<int>(groups.size());
                table[slot] = last;
                Group group = {major, texture, 0};
                groups.push_back(group);
                if (groups.size() * 2 > table.size())
                {
                    table.resize_initialized(table.size() * 4, -1);
                    std::fill(table.begin(), table.end(), -1);
                    for (size_t g = 0; g < groups.size(); ++g)
                    {
                        size_t at = slotOf(groups[g].major, groups[g].texture);
                        while (table[at] >= 0)
                            at = (at + 1) & (table.size() - 1);
                        table[at] = static_cast<int>(g);
                    }
                }
            }
        }
        ++groups[last].start;
        groupOf[static_cast<size_t>(i)] = last;
    }

    dynamic_array<int> rank;
    rank.resize_uninitialized(groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
        rank[g] = static_cast<int>(g);
    std::sort(rank.begin(), rank.end(), [&groups](int a, int b) {
        return groups[a].major != groups[b].major ? groups[a].major < groups[b].major
                                                  : groups[a].texture < groups[b].texture;
    });
    int start = 0;
    for (size_t r = 0; r < rank.size(); ++r)
    {
        Group& group = groups[rank[r]];
        const int size = group.start;
        group.start = start;
        start += size;
    }
    for (int i = 0; i < count; ++i)
        sorted[groups[groupOf[static_cast<size_t>(i)]].start++] = keys[i].index;
    return true;
}

bool IsLinear() { return GetActiveColorSpace() == kLinearColorSpace; }

ColorRGBAf ToLinearRGB(const ColorRGBAf& c, bool linear)
{
    return linear ? GammaToLinearSpace(c) : c;
}

uint8_t PackChannel(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f));
}

void EnsureBatchedMeshObject(CanvasBatchedMesh& entry)
{
    if (entry.mesh != nullptr)
        return;
    entry.mesh = Mesh::Create();
    entry.mesh->SetHideFlags(kBatchedMeshHideFlags);
    entry.mesh->SetName("BatchedMesh");
    entry.mesh->SetSubMeshCount(0, false);
}

void ReleaseEntry(CanvasBatchedMesh& entry)
{
    if (entry.mesh != nullptr)
        DestroySingleObject(entry.mesh);
    entry.mesh = nullptr;
    entry.materials.clear();
    for (size_t i = 0; i < entry.propertyBlocks.size(); ++i)
        delete entry.propertyBlocks[i];
    entry.propertyBlocks.clear();
    entry.nestedCanvasAt.clear();
}

// Normal matrix: the upper 3x3 scaled back by the first column's length
// (a uniform scale keeps unit normals; a non-uniform one is not undone).
void ComputeNormalMatrix(const Matrix4x4f& m, float n[9])
{
    const float len = std::sqrt(m.m_Data[0] * m.m_Data[0] + m.m_Data[1] * m.m_Data[1] + m.m_Data[2] * m.m_Data[2]);
    const float inv = len > 1e-6f ? 1.0f / len : 1.0f;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            n[c * 3 + r] = m.m_Data[c * 4 + r] * inv;
}

// Transforms, colours and packs one element's vertices; grows the box.
UIVertex* WriteElementVertices(const UIRenderElement& e, const ColorRGBAf& canvasColor, bool linear, UIVertex* out,
                               MinMaxAABB& box)
{
    Vector3f lo = box.m_Min, hi = box.m_Max;
    ColorRGBAf c = ToLinearRGB(e.color, linear);
    c = ColorRGBAf(canvasColor.r * c.r, canvasColor.g * c.g, canvasColor.b * c.b, canvasColor.a * c.a * e.alpha);
    const Matrix4x4f m = e.matrix;
    float n[9];
    ComputeNormalMatrix(m, n);
    const float* M = m.m_Data;
    for (int v = 0; v < e.vertexCount; ++v)
    {
        const UIVertex& s = e.vertices[v];
        UIVertex& d = out[v];
        const float px = s.position.x, py = s.position.y, pz = s.position.z;
        d.position.x = M[0] * px + M[4] * py + M[8] * pz + M[12];
        d.position.y = M[1] * px + M[5] * py + M[9] * pz + M[13];
        d.position.z = M[2] * px + M[6] * py + M[10] * pz + M[14];
        const float nx = s.normal.x, ny = s.normal.y, nz = s.normal.z;
        d.normal.x = n[0] * nx + n[3] * ny + n[6] * nz;
        d.normal.y = n[1] * nx + n[4] * ny + n[7] * nz;
        d.normal.z = n[2] * nx + n[5] * ny + n[8] * nz;
        float r = s.color.r * (1.0f / 255.0f), g = s.color.g * (1.0f / 255.0f), b = s.color.b * (1.0f / 255.0f);
        if (linear)
        {
            r = GammaToLinearSpace(r);
            g = GammaToLinearSpace(g);
            b = GammaToLinearSpace(b);
        }
        d.color.r = PackChannel(c.r * r);
        d.color.g = PackChannel(c.g * g);
        d.color.b = PackChannel(c.b * b);
        d.color.a = PackChannel(c.a * (s.color.a * (1.0f / 255.0f)));
        d.uv0 = s.uv0;
        d.uv1 = s.uv1;
        const float tx = s.tangent.x, ty = s.tangent.y, tz = s.tangent.z;
        d.tangent.x = n[0] * tx + n[3] * ty + n[6] * tz;
        d.tangent.y = n[1] * tx + n[4] * ty + n[7] * tz;
        d.tangent.z = n[2] * tx + n[5] * ty + n[8] * tz;
        d.tangent.w = s.tangent.w;
        lo.x = std::min(lo.x, d.position.x);
        lo.y = std::min(lo.y, d.position.y);
        lo.z = std::min(lo.z, d.position.z);
        hi.x = std::max(hi.x, d.position.x);
        hi.y = std::max(hi.y, d.position.y);
        hi.z = std::max(hi.z, d.position.z);
    }
    box.m_Min = lo;
    box.m_Max = hi;
    return out + e.vertexCount;
}

bool BuildPropertyBlock(int textureID, MaterialPropertyBlock*& out)
{
    out = nullptr;
    Texture* texture = ObjectCast<Texture>(Object::IDToPointer(textureID));
    if (texture == nullptr)
        return false;
    static const int mainTex = FastPropertyName::Intern("_MainTex");
    out = new MaterialPropertyBlock();
    out->AddTexture(mainTex, texture->GetDimension(), texture->GetTextureID());
    return true;
}

bool IsFinite(const Bounds2& b)
{
    return std::isfinite(b.xMin) && std::isfinite(b.yMin) && std::isfinite(b.xMax) && std::isfinite(b.yMax);
}

// The drawn elements bucketed by a uniform grid over their rectangles, so an
// element is compared only with elements near it. Elements spanning many
// cells, or with rectangles that are not finite, are compared with everyone.
class DepthGrid
{
public:
    DepthGrid(const Bounds2* rects, const UIElementSortKey* keys, int count)
        : m_Count(count), m_Cols(1), m_Rows(1), m_X0(0.0f), m_Y0(0.0f), m_InvW(0.0f), m_InvH(0.0f)
    {
        float xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY;
        double sumW = 0.0, sumH = 0.0;
        int drawn = 0;
        for (int i = 0; i < count; ++i)
        {
            if (keys[i].depth == -1 || !IsFinite(rects[i]))
                continue;
            xMin = std::min(xMin, rects[i].xMin);
            yMin = std::min(yMin, rects[i].yMin);
            xMax = std::max(xMax, rects[i].xMax);
            yMax = std::max(yMax, rects[i].yMax);
            sumW += std::fabs(rects[i].xMax - rects[i].xMin);
            sumH += std::fabs(rects[i].yMax - rects[i].yMin);
            ++drawn;
        }
        if (drawn > 0)
        {
            // Cells about twice the average element, at most kMaxSide along an axis.
            m_X0 = xMin;
            m_Y0 = yMin;
            m_Cols = Cells(xMax - xMin, 2.0 * sumW / drawn, drawn);
            m_Rows = Cells(yMax - yMin, 2.0 * sumH / drawn, drawn);
            m_InvW = xMax > xMin ? m_Cols / (xMax - xMin) : 0.0f;
            m_InvH = yMax > yMin ? m_Rows / (yMax - yMin) : 0.0f;
        }
        // Two passes: count the entries of each cell, then fill them in element order.
        m_Cells.resize_initialized(static_cast<size_t>(m_Cols * m_Rows + 1), 0);
        m_Span.resize_uninitialized(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            Span& span = m_Span[i];
            span.wide = true;
            if (keys[i].depth == -1)
                continue;
            if (!IsFinite(rects[i]))
            {
                m_Wide.push_back(i);
                continue;
            }
            span.c0 = Column(rects[i].xMin);
            span.c1 = Column(rects[i].xMax);
            span.r0 = Row(rects[i].yMin);
            span.r1 = Row(rects[i].yMax);
            // Inverted rectangles are compared with everyone, as are large ones.
            if (rects[i].xMax < rects[i].xMin || rects[i].yMax < rects[i].yMin ||
                (span.c1 - span.c0 + 1) * (span.r1 - span.r0 + 1) > kMaxCellsPerElement)
            {
                m_Wide.push_back(i);
                continue;
            }
            span.wide = false;
            for (int r = span.r0; r <= span.r1; ++r)
                for (int c = span.c0; c <= span.c1; ++c)
                    ++m_Cells[static_cast<size_t>(r * m_Cols + c + 1)];
        }
        for (size_t c = 1; c < m_Cells.size(); ++c)
            m_Cells[c] += m_Cells[c - 1];
        m_Entries.resize_uninitialized(static_cast<size_t>(m_Cells.back()));
        dynamic_array<int> fill(m_Cells);
        for (int i = 0; i < count; ++i)
        {
            const Span& span = m_Span[i];
            if (span.wide)
                continue;
            for (int r = span.r0; r <= span.r1; ++r)
                for (int c = span.c0; c <= span.c1; ++c)
                    m_Entries[static_cast<size_t>(fill[static_cast<size_t>(r * m_Cols + c)]++)] = i;
        }
    }

    // How many visits ForEachCandidate makes over all elements, at most:
    // near the count when elements lie apart, near its square when they pile up.
    long long CandidateWork() const
    {
        long long work = 0;
        for (int i = 0; i < m_Count; ++i)
        {
            const Span& span = m_Span[i];
            if (span.wide)
            {
                work += i;
                continue;
            }
            work += static_cast<long long>(m_Wide.size());
            for (int r = span.r0; r <= span.r1; ++r)
                for (int c = span.c0; c <= span.c1; ++c)
                    work += m_Cells[static_cast<size_t>(r * m_Cols + c + 1)] - m_Cells[static_cast<size_t>(r * m_Cols + c)];
        }
        return work;
    }

    // Calls visit(j) for every element j that may overlap element i: at
    // least all of them, some more than once.
    template<class Visit>
    void ForEachCandidate(int i, Visit& visit) const
    {
        const Span& span = m_Span[i];
        if (span.wide)
        {
            for (int j = 0; j < i; ++j)
                visit(j);
            return;
        }
        for (size_t w = 0; w < m_Wide.size() && m_Wide[w] < i; ++w)
            visit(m_Wide[w]);
        for (int r = span.r0; r <= span.r1; ++r)
            for (int c = span.c0; c <= span.c1; ++c)
            {
                const size_t cell = static_cast<size_t>(r * m_Cols + c);
                for (int k = m_Cells[cell]; k < m_Cells[cell + 1] && m_Entries[static_cast<size_t>(k)] < i; ++k)
                    visit(m_Entries[static_cast<size_t>(k)]);
            }
    }

private:
    enum
    {
        kMaxSide = 256,
        kMaxCellsPerElement = 64
    };
    struct Span
    {
        int c0, c1, r0, r1;
        bool wide;
    };

    int Column(float x) const { return Clamp(static_cast<int>(std::floor((x - m_X0) * m_InvW)), m_Cols); }
    int Row(float y) const { return Clamp(static_cast<int>(std::floor((y - m_Y0) * m_InvH)), m_Rows); }
    static int Clamp(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }
    static int Cells(double extent, double cell, int drawn)
    {
        const double limit = std::min(static_cast<double>(kMaxSide), static_cast<double>(drawn));
        if (!(extent > 0.0) || !(cell > 0.0))
            return 1;
        return static_cast<int>(std::max(1.0, std::min(limit, std::ceil(extent / cell))));
    }

    int m_Count;
    int m_Cols, m_Rows;
    float m_X0, m_Y0, m_InvW, m_InvH;
    dynamic_array<int> m_Cells; // start of each cell's entries, and the end
    dynamic_array<int> m_Entries;
    dynamic_array<Span> m_Span;
    dynamic_array<int> m_Wide;
};

// The highest depths among a set of elements: the highest with its batch
// key, and the highest among elements of any other key. That is all an
// element needs from the elements it overlaps: it goes one above the best of
// another key, or level with the best of its own.
struct DepthSummary
{
    int top;         // -1 for an empty set
    int otherTop;    // best depth among keys other than topKey; -1 for none
    uint64_t topKey;
};

inline uint64_t BatchKey(const UIRenderElement& e)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(e.material)) << 32) | static_cast<uint32_t>(e.texture);
}

inline DepthSummary EmptySummary()
{
    DepthSummary s = {-1, -1, 0};
    return s;
}

inline DepthSummary Merge(DepthSummary a, const DepthSummary& b)
{
    if (b.top > a.top)
    {
        DepthSummary r = {b.top, std::max(b.otherTop, a.topKey != b.topKey ? a.top : a.otherTop), b.topKey};
        return r;
    }
    a.otherTop = std::max(a.otherTop, b.topKey != a.topKey ? b.top : b.otherTop);
    return a;
}

// Whether two summaries say the same of their sets: the key of the top
// matters only when no other key reaches it.
inline bool SameSummary(const DepthSummary& a, const DepthSummary& b)
{
    return a.top == b.top && a.otherTop == b.otherTop && (a.top < 0 || a.top == a.otherTop || a.topKey == b.topKey);
}

// The depth of an element of `key` over everything in `s`.
inline int DepthOver(const DepthSummary& s, uint64_t key)
{
    if (s.top < 0)
        return 0;
    return s.topKey != key ? s.top + 1 : std::max(s.top, s.otherTop + 1);
}

// A balanced k-d tree over the drawn, finite, upright rectangles, split by
// their centres. Every node keeps the least and greatest of each edge (xMin,
// yMin, xMax, yMax) over its subtree and the summary of the subtree's
// elements inserted so far. A query takes whole subtrees whose rectangles all
// overlap it and drops those of which none does or whose summary cannot raise
// the answer, so a pile of overlapping elements costs a logarithmic walk per
// element, not a pass over all earlier ones.
class OverlapTree
{
public:
    OverlapTree(const Bounds2* rects, const int* members, int count) : m_Rects(rects), m_Size(count)
    {
        m_Box.resize_uninitialized(static_cast<size_t>(count));
        m_Element.resize_uninitialized(static_cast<size_t>(count));
        m_All.resize_initialized(static_cast<size_t>(count), EmptySummary());
        m_Own.resize_initialized(static_cast<size_t>(count), EmptySummary());
        dynamic_array<Item> items;
        items.resize_uninitialized(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
        {
            const Bounds2& b = rects[members[k]];
            // Twice the centre: splitting by place keeps subtrees compact, so a
            // small query drops most of them by their bounds.
            Item item = {{b.xMin + b.xMax, b.yMin + b.yMax}, members[k]};
            items[static_cast<size_t>(k)] = item;
        }
        if (count > 0)
            Build(items.data(), 0, count, 0, 0);
    }

    // Node of each element, -1 for elements outside the tree.
    void NodesOf(int elementCount, dynamic_array<int>& nodes) const
    {
        nodes.resize_initialized(static_cast<size_t>(elementCount), -1);
        for (int n = 0; n < m_Size; ++n)
            nodes[static_cast<size_t>(m_Element[n])] = n;
    }

    void Insert(int node, int depth, uint64_t key)
    {
        const DepthSummary one = {depth, -1, key};
        m_Own[node] = one;
        // Where a subtree's summary stays the same, so do its ancestors'.
        for (int n = node;; n = (n - 1) / 2)
        {
            const DepthSummary merged = Merge(m_All[n], one);
            if (SameSummary(merged, m_All[n]))
                break;
            m_All[n] = merged;
            if (n == 0)
                break;
        }
    }

    void Query(const Bounds2& q, uint64_t key, DepthSummary& s) const
    {
        if (m_Size > 0)
            Visit(0, q, key, s);
    }

private:
    // The least and greatest of each edge (xMin, yMin, xMax, yMax) over a subtree.
    struct Box
    {
        float lo[4], hi[4];
    };
    struct Item
    {
        float centre[2];
        int element;
    };

    static float Coord(const Bounds2& b, int axis)
    {
        return axis == 0 ? b.xMin : axis == 1 ? b.yMin : axis == 2 ? b.xMax : b.yMax;
    }

    // Nodes in heap order (children of n at 2n + 1 and 2n + 2), the tree
    // complete but for its last level: parents are found by arithmetic and
    // the top levels share cache lines.
    static int LeftSubtreeSize(int size)
    {
        if (size <= 1)
            return 0;
        int full = 1; // 2^h for the deepest full level h
        while (full * 2 <= size + 1)
            full *= 2;
        const int half = full / 2;
        const int last = size - (full - 1); // nodes on the partial level
        return (half - 1) + std::min(last, half);
    }

    // Node `node` takes items [lo, hi); the split alternates between x and y.
    void Build(Item* items, int lo, int hi, int node, int axis)
    {
        const int split = lo + LeftSubtreeSize(hi - lo);
        std::nth_element(items + lo, items + split, items + hi,
                         [axis](const Item& a, const Item& b) { return a.centre[axis] < b.centre[axis]; });
        m_Element[node] = items[split].element;
        if (split > lo)
            Build(items, lo, split, 2 * node + 1, axis ^ 1);
        if (hi > split + 1)
            Build(items, split + 1, hi, 2 * node + 2, axis ^ 1);
        Box& box = m_Box[node];
        const Bounds2& own = m_Rects[items[split].element];
        for (int k = 0; k < 4; ++k)
            box.lo[k] = box.hi[k] = Coord(own, k);
        for (int child = 2 * node + 1; child <= 2 * node + 2; ++child)
        {
            if (child >= m_Size)
                continue;
            for (int k = 0; k < 4; ++k)
            {
                box.lo[k] = std::min(box.lo[k], m_Box[child].lo[k]);
                box.hi[k] = std::max(box.hi[k], m_Box[child].hi[k]);
            }
        }
    }

    void Visit(int node, const Bounds2& q, uint64_t key, DepthSummary& s) const
    {
        const DepthSummary& all = m_All[node];
        if (all.top < 0)
            return;
        const Box& box = m_Box[node];
        if (box.lo[0] > q.xMax || box.hi[2] < q.xMin || box.lo[1] > q.yMax || box.hi[3] < q.yMin)
            return;
        const DepthSummary with = Merge(s, all);
        if (DepthOver(with, key) <= DepthOver(s, key))
            return;
        if (box.hi[0] <= q.xMax && box.lo[2] >= q.xMin && box.hi[1] <= q.yMax && box.lo[3] >= q.yMin)
        {
            s = with;
            return;
        }
        if (m_Own[node].top >= 0 && Overlaps(m_Rects[m_Element[node]], q))
            s = Merge(s, m_Own[node]);
        if (2 * node + 1 < m_Size)
            Visit(2 * node + 1, q, key, s);
        if (2 * node + 2 < m_Size)
            Visit(2 * node + 2, q, key, s);
    }

    const Bounds2* m_Rects;
    int m_Size;
    dynamic_array<Box> m_Box;
    dynamic_array<int> m_Element;
    dynamic_array<DepthSummary> m_All; // over the subtree's inserted elements
    dynamic_array<DepthSummary> m_Own;
};

}

UIRenderElement::UIRenderElement()
    : material(0), texture(0), order(0), matrix(), bounds(), rect(), color(1.0f, 1.0f, 1.0f, 1.0f),
      alpha(1.0f), vertices(nullptr), vertexCount(0), stencilState(kStencilPlain), isNestedCanvas(false)
{
}

ColorRGBA32 PackUIColor(const ColorRGBAf& c)
{
    return ColorRGBA32(PackChannel(c.r), PackChannel(c.g), PackChannel(c.b), PackChannel(c.a));
}

namespace
{
enum
{
    kGridVisitsPerElement = 48
};

// Every earlier drawn element whose rectangle overlaps raises the depth.
void DepthsByGrid(const UIRenderElement* elements, int count, const Bounds2* rects, const DepthGrid& grid,
                  UIElementSortKey* keys)
{
    dynamic_array<int> seen; // the last element that visited each element
    seen.resize_initialized(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i)
    {
        if (keys[i].depth == -1)
            continue;
        const Bounds2& r = rects[i];
        const UIRenderElement& e = elements[i];
        int depth = 0;
        auto visit = [&](int j) {
            if (j >= i || seen[j] == i || keys[j].depth == -1)
                return;
            seen[j] = i;
            if (!Overlaps(rects[j], r))
                return;
            const bool sameBatch = elements[j].material == e.material && elements[j].texture == e.texture;
            depth = std::max(depth, sameBatch ? keys[j].depth : keys[j].depth + 1);
        };
        grid.ForEachCandidate(i, visit);
        keys[i].depth = depth;
    }
}

// The same through the overlap tree; rectangles that are not finite or are
// inverted break its bounds, so those few are compared one by one.
void DepthsByTree(const UIRenderElement* elements, int count, const Bounds2* rects, UIElementSortKey* keys)
{
    dynamic_array<int> treeMembers, odd;
    for (int i = 0; i < count; ++i)
    {
        if (keys[i].depth == -1)
            continue;
        const Bounds2& r = rects[i];
        if (IsFinite(r) && r.xMin <= r.xMax && r.yMin <= r.yMax)
            treeMembers.push_back(i);
        else
            odd.push_back(i);
    }
    OverlapTree tree(rects, treeMembers.data(), static_cast<int>(treeMembers.size()));
    dynamic_array<int> nodeOf;
    tree.NodesOf(count, nodeOf);
    size_t oddBefore = 0; // odd elements before i
    for (int i = 0; i < count; ++i)
    {
        if (keys[i].depth == -1)
            continue;
        const Bounds2& r = rects[i];
        const uint64_t key = BatchKey(elements[i]);
        DepthSummary s = EmptySummary();
        const int node = nodeOf[static_cast<size_t>(i)];
        if (node >= 0)
        {
            tree.Query(r, key, s);
            for (size_t k = 0; k < oddBefore; ++k)
            {
                const int j = odd[k];
                if (Overlaps(rects[j], r))
                    s = Merge(s, DepthSummary{keys[j].depth, -1, BatchKey(elements[j])});
            }
        }
        else
        {
            for (int j = 0; j < i; ++j)
                if (keys[j].depth != -1 && Overlaps(rects[j], r))
                    s = Merge(s, DepthSummary{keys[j].depth, -1, BatchKey(elements[j])});
            ++oddBefore;
        }
        keys[i].depth = DepthOver(s, key);
        if (node >= 0)
            tree.Insert(node, keys[i].depth, key);
    }
}
}

void ComputeElementDepths(const UIRenderElement* elements, int count, UIElementSortKey* keys)
{
    if (count <= 0)
        return;
    dynamic_array<Bounds2> rects;
    rects.resize_uninitialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const UIRenderElement& e = elements[i];
        UIElementSortKey& key = keys[i];
        key.index = i;
        key.order = e.order;
        key.material = e.material;
        key.texture = e.texture;
        key.depth = IsDrawn(e) ? 0 : -1;
        rects[i] = ToBounds(e.rect);
    }
    // Elements that lie apart are compared with their grid neighbours; when
    // that would come near comparing every pair, a tree over the rectangles
    // takes the piles in logarithmic steps. Both give the same depths.
    DepthGrid grid(rects.data(), keys, count);
    if (grid.CandidateWork() <= static_cast<long long>(kGridVisitsPerElement) * count)
        DepthsByGrid(elements, count, rects.data(), grid, keys);
    else
        DepthsByTree(elements, count, rects.data(), keys);
}

int SortAndFilterElements(const UIRenderElement* elements, int count, UIRenderElement* out)
{
    if (count <= 0)
        return 0;
    dynamic_array<UIElementSortKey> keys;
    keys.resize_uninitialized(static_cast<size_t>(count));
    ComputeElementDepths(elements, count, keys.data());
    // Only drawn elements are sorted, each as two words, so that most
    // comparisons are two integer compares; equal keys keep list order.
    dynamic_array<PackedSortKey> packed;
    packed.resize_uninitialized(static_cast<size_t>(count));
    int drawn = 0;
    for (int i = 0; i < count; ++i)
    {
        const UIElementSortKey& key = keys[i];
        if (key.depth == -1)
            continue;
        PackedSortKey& p = packed[static_cast<size_t>(drawn++)];
        p.major = PackSigned(key.depth, key.material);
        p.minor = PackSigned(key.texture, key.order);
        p.index = key.index;
    }
    dynamic_array<int> order;
    order.resize_uninitialized(static_cast<size_t>(drawn));
    if (!SortRisingOrderByGroup(packed.data(), drawn, order.data()))
    {
        std::sort(packed.begin(), packed.begin() + drawn,
                  [](const PackedSortKey& a, const PackedSortKey& b) { return PackedLess(a, b); });
        for (int i = 0; i < drawn; ++i)
            order[static_cast<size_t>(i)] = packed[static_cast<size_t>(i)].index;
    }
    for (int i = 0; i < drawn; ++i)
        out[i] = elements[order[static_cast<size_t>(i)]];
    return drawn;
}

void CollectBatchRuns(const UIRenderElement* first, const UIRenderElement* end, dynamic_array<UIBatch>& batches)
{
    batches.clear();
    while (first < end)
    {
        UIBatch batch;
        batch.first = first;
        if (first->isNestedCanvas)
        {
            batch.vertexCount = 0;
            batch.count = 1;
            batch.drawable = false;
            batches.push_back(batch);
            ++first;
            continue;
        }
        const UIRenderElement* last = first + 1;
        int vertices = first->vertexCount;
        while (last < end && !last->isNestedCanvas && last->material == first->material && last->texture == first->texture)
        {
            vertices += last->vertexCount;
            ++last;
        }
        batch.vertexCount = vertices;
        batch.count = static_cast<int>(last - first);
        batch.drawable = true;
        batches.push_back(batch);
        first = last;
    }
}

void BuildBatchedMesh(const UIBatch* batches, int batchCount, CanvasBatchedMesh& entry, float canvasAlpha)
{
    EnsureBatchedMeshObject(entry);
    Mesh& mesh = *entry.mesh;
    long long total = 0;
    for (int j = 0; j < batchCount; ++j)
        total += batches[j].vertexCount;

    if (total > kMaxCanvasMeshVertices)
    {
        char message[96];
        snprintf(message, sizeof(message), "Canvas element contains more than %d vertices. This is not supported",
                 static_cast<int>(kMaxCanvasMeshVertices));
        ErrorString(message);
    }
    else
    {
        const bool linear = IsLinear();
        mesh.SetVertexCountAndChannels(static_cast<uint32_t>(total), kUIVertexChannels);
        mesh.SetSubMeshCount(static_cast<size_t>(batchCount), false);

        // The canvas alpha wraps in 8 bits if not clamped first: 1.5 would pack as 127.
        const float clampedAlpha = std::min(std::max(canvasAlpha, 0.0f), 1.0f);
        const int a8 = static_cast<int>(clampedAlpha * 255.0f + 0.5f) & 0xFF;
        const ColorRGBAf canvasColor(1.0f, 1.0f, 1.0f, a8 / 255.0f);

        UIVertex* base = nullptr;
        if (total > 0)
        {
            VertexData& data = mesh.UnshareMeshData().m_VertexData;
            base = reinterpret_cast<UIVertex*>(data.GetDataPtr() + data.GetStream(0).offset);
        }
        UIVertex* out = base;
        MinMaxAABB meshBox;
        dynamic_array<uint16_t> indices;
        // The batches lie one after another in the sorted elements; each
        // element's vertices are a separate array of its renderer, cold once
        // the canvas outgrows the cache, so they are asked for a few
        // elements ahead.
        const UIRenderElement* const sortedEnd =
            batchCount > 0 ? batches[batchCount - 1].first + batches[batchCount - 1].count : nullptr;
        for (int j = 0; j < batchCount; ++j)
        {
            const UIBatch& batch = batches[j];
            if (!batch.drawable)
                continue;
            MinMaxAABB box;
            const int firstVertex = static_cast<int>(out - base);
            for (int k = 0; k < batch.count; ++k)
            {
                const UIRenderElement& e = batch.first[k];
                if (sortedEnd - &e > kVertexFetchDistance)
                {
                    const UIRenderElement& ahead = (&e)[kVertexFetchDistance];
                    if (ahead.vertices != nullptr)
                        PrefetchBytes(ahead.vertices, static_cast<size_t>(ahead.vertexCount) * sizeof(UIVertex));
                }
                if (e.vertices != nullptr && e.vertexCount > 0)
                    out = WriteElementVertices(e, canvasColor, linear, out, box);
            }
            if (box.IsValid())
            {
                meshBox.Encapsulate(box.m_Min);
                meshBox.Encapsulate(box.m_Max);
            }
            // Six indices per whole quad of this batch's vertices.
            const int quads = (static_cast<int>(out - base) - firstVertex) / 4;
            indices.resize_uninitialized(static_cast<size_t>(quads) * 6);
            for (int q = 0; q < quads; ++q)
            {
                const uint16_t v = static_cast<uint16_t>(firstVertex + q * 4);
                uint16_t* idx = &indices[static_cast<size_t>(q) * 6];
                idx[0] = v;
                idx[1] = static_cast<uint16_t>(v + 1);
                idx[2] = static_cast<uint16_t>(v + 2);
                idx[3] = static_cast<uint16_t>(v + 2);
                idx[4] = static_cast<uint16_t>(v + 3);
                idx[5] = v;
            }
            mesh.SetIndices(static_cast<size_t>(j), indices.data(), static_cast<uint32_t>(indices.size()),
                            kMeshTopologyTriangles, kMeshIndices16Bit | kMeshIndicesNoBounds);
            // NoBounds keeps the vertex range only; the box of the written
            // positions is the submesh's, as every written vertex is indexed.
            // Cannot refuse: submesh j was just given its indices.
            (void)mesh.SetSubMeshBounds(static_cast<size_t>(j), box.IsValid() ? AABB(box) : AABB());
        }
        mesh.SetBounds(meshBox.IsValid() ? AABB(meshBox) : AABB());
        mesh.MarkDataChanged(kUIVertexChannels, true);
    }

    entry.materials.resize_initialized(static_cast<size_t>(batchCount), 0);
    entry.propertyBlocks.resize_initialized(static_cast<size_t>(batchCount), nullptr);
    entry.nestedCanvasAt.resize_initialized(static_cast<size_t>(batchCount), false);
    for (int j = 0; j < batchCount; ++j)
    {
        const UIBatch& batch = batches[j];
        entry.nestedCanvasAt[j] = !batch.drawable;
        if (!batch.drawable)
            continue;
        entry.materials[j] = batch.first->material;
        BuildPropertyBlock(batch.first->texture, entry.propertyBlocks[j]);
    }
}

void ReleaseBatchedMeshes(CanvasBatchedMeshMap& meshes)
{
    for (CanvasBatchedMeshMap::iterator it = meshes.begin(); it != meshes.end(); ++it)
        ReleaseEntry(it->second);
}

void DestroyBatchedMeshes(CanvasBatchedMeshMap& meshes)
{
    ReleaseBatchedMeshes(meshes);
    meshes.clear();
}

int CountCanvasBatches(const CanvasBatchedMeshMap& meshes)
{
    int n = 0;
    for (CanvasBatchedMeshMap::const_iterator it = meshes.begin(); it != meshes.end(); ++it)
        n += static_cast<int>(it->second.materials.size());
    return n;
}

void BuildCanvasBatches(const UIRenderElement* elements, int count, float canvasAlpha, CanvasBatchedMeshMap& meshes)
{
    ReleaseBatchedMeshes(meshes);
    dynamic_array<UIRenderElement> sorted;
    sorted.resize_uninitialized(static_cast<size_t>(std::max(count, 0)));
    const int drawn = SortAndFilterElements(elements, count, sorted.data());
    dynamic_array<UIBatch> batches;
    CollectBatchRuns(sorted.data(), sorted.data() + drawn, batches);

    EnsureBatchedMeshObject(meshes[0]);
    const int batchCount = static_cast<int>(batches.size());
    int meshIndex = 0;
    int start = 0;
    long long sum = 0;
    for (int i = 0; i < batchCount; ++i)
    {
        sum += batches[i].vertexCount;
        if (sum > kMaxCanvasMeshVertices)
        {
            BuildBatchedMesh(batches.data() + start, i - start, meshes[meshIndex], canvasAlpha);
            ++meshIndex;
            EnsureBatchedMeshObject(meshes[meshIndex]);
            sum = batches[i].vertexCount;
            start = i;
        }
    }
    if (batchCount > 0)
        BuildBatchedMesh(batches.data() + start, batchCount - start, meshes[meshIndex], canvasAlpha);
}
}
