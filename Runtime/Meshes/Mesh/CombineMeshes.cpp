#include "Runtime/Meshes/Mesh/CombineMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Float4Lanes.h"
#include "Runtime/Core/Memory/Prefetch.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Meshes/Mesh/IndexLanes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Mesh/VertexData.h"

namespace
{
const float kScaleTolerance = 1e-5f;
const float kMinNormalLength = 1e-5f;

bool IsIdentityScaleOffset(const Vector4f& v) { return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f; }

// The mesh that supplies a channel of the instance: its vertex-streams mesh
// when that has the channel, else its own.
const Mesh& ChannelSource(const CombineInstanceRecord& instance, int channel)
{
    if (instance.vertexStreamsMesh != nullptr && instance.vertexStreamsMesh->GetVertexData().HasChannel(channel))
        return *instance.vertexStreamsMesh;
    return *instance.mesh;
}

uint32_t InstanceChannels(const CombineInstanceRecord& instance)
{
    uint32_t channels = instance.mesh->GetChannelMask();
    if (instance.vertexStreamsMesh != nullptr)
        channels |= instance.vertexStreamsMesh->GetChannelMask();
    return channels;
}

int ChannelDimension(const VertexData& data, int channel)
{
    return data.HasChannel(channel) ? data.GetChannel(channel).dimension : 0;
}

int ChannelDimension(const Mesh& mesh, int channel) { return ChannelDimension(mesh.GetVertexData(), channel); }

// A float channel read in place when it is stored as floats, else converted
// into the scratch array; `dimension` components per vertex either way.
struct FloatChannel
{
    const uint8_t* pointer;
    size_t stride;

    const float* At(uint32_t vertex) const { return reinterpret_cast<const float*>(pointer + vertex * stride); }
};

FloatChannel ConvertFloatChannel(const Mesh& mesh, int channel, int dimension, std::vector<float>& scratch);

// A channel stored as floats, where it is: what VertexData::GetChannelIterator gives.
inline FloatChannel StoredFloatChannel(const VertexData& data, int channel)
{
    const ChannelInfo& info = data.GetChannel(channel);
    if (data.GetDataPtr() == nullptr || info.dimension == 0)
        return FloatChannel{nullptr, 1};
    const VertexStream& stream = data.GetStream(info.stream);
    return FloatChannel{data.GetDataPtr() + stream.offset + info.offset, stream.stride};
}

// Inline: it runs for every channel of every instance, and stored floats,
// the usual case, need only the channel's place.
inline FloatChannel ReadFloatChannel(const Mesh& mesh, int channel, int dimension, std::vector<float>& scratch)
{
    const VertexData& data = mesh.GetVertexData();
    const ChannelInfo& info = data.GetChannel(channel);
    if (info.format != VertexComponentFormat::Float32 || info.dimension < dimension)
        return ConvertFloatChannel(mesh, channel, dimension, scratch);
    return StoredFloatChannel(data, channel);
}

FloatChannel ConvertFloatChannel(const Mesh& mesh, int channel, int dimension, std::vector<float>& scratch)
{
    scratch.assign(static_cast<size_t>(mesh.GetVertexCount()) * dimension, 0.0f);
    if (channel == VertexChannel::Position)
        mesh.ExtractVertices(reinterpret_cast<Vector3f*>(scratch.data()));
    else if (channel == VertexChannel::Normal)
        mesh.ExtractNormals(reinterpret_cast<Vector3f*>(scratch.data()));
    else if (channel == VertexChannel::Tangent)
        mesh.ExtractTangents(reinterpret_cast<Vector4f*>(scratch.data()));
    else
        mesh.ExtractUV(channel - VertexChannel::UV0, scratch.data(), dimension);
    return FloatChannel{reinterpret_cast<const uint8_t*>(scratch.data()), dimension * sizeof(float)};
}

// A valid instance with its first vertex in the combined mesh.
struct PlacedInstance
{
    const CombineInstanceRecord* instance;
    uint32_t offset;
    uint32_t count;
    // Where its submesh's triangle list is stored; null for other topologies
    // and without by-products. Found with the counts, so that rebasing reads
    // no mesh object.
    const uint16_t* triangles;
    // Its storage, for the prefetches ahead of the writers.
    const SharedMeshData* shared;
    const uint8_t* vertices;
    uint32_t vertexBytes;
};
typedef std::vector<PlacedInstance> PlacedInstances;

// Fixed sizes let the copies inline; `count` is 2, 3 or 4 in practice.
inline void StoreFloats(uint8_t* out, const float* values, size_t count)
{
    switch (count)
    {
        case 2: memcpy(out, values, 8); break;
        case 3: memcpy(out, values, 12); break;
        case 4: memcpy(out, values, 16); break;
        default: memcpy(out, values, count * sizeof(float)); break;
    }
}

// `count` rows of `dimension` floats from a strided channel into the
// target's; the size is chosen once, outside the loop.
void CopyFloatRows(uint8_t* out, size_t outStride, const FloatChannel& in, uint32_t count, int dimension)
{
    // Strides in locals: the stores could alias `in`, which would be reread each row.
    const uint8_t* read = in.pointer;
    const size_t inStride = in.stride;
    switch (dimension)
    {
        case 2:
            for (uint32_t v = 0; v < count; ++v, out += outStride, read += inStride)
                memcpy(out, read, 8);
            break;
        case 3:
            for (uint32_t v = 0; v < count; ++v, out += outStride, read += inStride)
                memcpy(out, read, 12);
            break;
        case 4:
            for (uint32_t v = 0; v < count; ++v, out += outStride, read += inStride)
                memcpy(out, read, 16);
            break;
        default:
            for (uint32_t v = 0; v < count; ++v, out += outStride, read += inStride)
                memcpy(out, read, dimension * sizeof(float));
            break;
    }
}

inline float Determinant3x3(const Matrix4x4f& m)
{
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > kMinNormalLength ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0, 0, 0);
}

// ComputeScaleClass with the usual case, axes of unit length, decided
// from the squared lengths. Squares within 1.9 tolerances of 1 have roots
// within 0.96 tolerances of 1 after rounding, which ComputeScaleClass
// takes as no scale too; anything else (NaNs included) goes to it.
ScaleClass ClassifyScale(const Matrix4x4f& transform)
{
    const float band = 1.9f * kScaleTolerance;
    const float squares[3] = {SqrMagnitude(transform.GetAxisX()), SqrMagnitude(transform.GetAxisY()),
                              SqrMagnitude(transform.GetAxisZ())};
    bool unit = true;
    for (float square : squares)
        unit = unit && std::fabs(square - 1.0f) <= band;
    return unit ? kNoScale : ComputeScaleClass(transform, kScaleTolerance);
}

// How an instance turns its normals and tangents: the scale class of its
// matrix decides whether they need renormalising. Columns of 3x3 matrices
// in lanes, as Float4TransformDirection takes them.
struct DirectionTransform
{
    ScaleClass scale;
    Float4 columns[3];       // the 3x3 part, divided by the scale when uniform
    Float4 normalColumns[3]; // inverse transpose of the 3x3 part, set only when non-uniform

    const Float4* ForNormals() const { return scale == kNonUniformScale ? normalColumns : columns; }
};

void LoadColumns(const Matrix3x3f& matrix, Float4* columns)
{
    for (int c = 0; c < 3; ++c)
        columns[c] = Float4LoadXYZ(matrix.m_Data + 3 * c);
}

void MakeDirectionTransform(const Matrix4x4f& transform, DirectionTransform& out)
{
    out.scale = ClassifyScale(transform);
    if (out.scale == kNoScale)
    {
        // The usual case: the 3x3 part as it stands, the first three columns.
        for (int c = 0; c < 3; ++c)
            out.columns[c] = Float4LoadXYZ(transform.m_Data + 4 * c);
        return;
    }
    Matrix3x3f matrix(transform);
    if (out.scale == kUniformScale)
    {
        const float s = Magnitude(transform.GetAxisX());
        for (float& value : matrix.m_Data)
            value /= s;
    }
    LoadColumns(matrix, out.columns);
    if (out.scale == kNonUniformScale)
    {
        InvertTransposeMatrix3x3(matrix);
        LoadColumns(matrix, out.normalColumns);
    }
}

// The smallest and largest index read; 0 and 0 for none.
struct IndexRange
{
    uint32_t lowest, highest;
};

// What the combiner gathers beside the vertices while each instance's data
// is in cache. The boxes the bounds come from: of all its vertices and of
// those its triangles use; `exact` stays true while these equal what
// recomputing the bounds from the finished mesh gives. And the triangle
// indices, rebased straight into the target's index data (one submesh, or
// one per instance as `mergeSubMeshes` says): `counts[j]` counted for
// instance j, of which `written[j]` were written, in `ranges[j]` once
// rebased. `inPlace` stays true while each instance wrote what was counted,
// all below its own vertex count: then every index is in range and no
// 16-bit index wrapped.
struct CombineByProducts
{
    bool mergeSubMeshes = false; // set by the caller
    Float4Bounds whole;
    std::vector<Float4Bounds> used; // one per placed instance, apart
    Float4Bounds mergedUsed;        // theirs merged in order, merging
    bool exact = true;
    std::vector<size_t> counts;
    std::vector<size_t> written;
    std::vector<IndexRange> ranges;
    bool inPlace = true;
};

// Lines and points have no triangle form. Apart, such a submesh keeps its
// own topology and indices; merged into the one triangle list it is left
// out, and the caller reports which.
inline bool HasNoTriangleForm(int topology)
{
    return topology == kMeshTopologyLines || topology == kMeshTopologyLineStrip || topology == kMeshTopologyPoints;
}

const SubMesh* CombinedSubMesh(const CombineInstanceRecord& instance)
{
    if (instance.mesh == nullptr || instance.subMeshIndex < 0 ||
        static_cast<size_t>(instance.subMeshIndex) >= instance.mesh->GetSubMeshCount())
        return nullptr;
    return &instance.mesh->GetSubMesh(instance.subMeshIndex);
}

// The topology instance j's submesh of a combined mesh has.
int CombinedTopology(const CombineInstanceRecord& instance, bool mergeSubMeshes)
{
    const SubMesh* sub = CombinedSubMesh(instance);
    return !mergeSubMeshes && sub != nullptr && HasNoTriangleForm(sub->topology) ? sub->topology
                                                                                  : kMeshTopologyTriangles;
}

const char* TopologyName(int topology)
{
    switch (topology)
    {
        case kMeshTopologyLines: return "lines";
        case kMeshTopologyLineStrip: return "a line strip";
        case kMeshTopologyPoints: return "points";
        default: return "triangles";
    }
}

// One error per instance whose lines or points cannot join the merged
// triangle list, naming the instance, its mesh and submesh.
void ReportUnmergeableSubMeshes(const CombineInstanceRecords& instances, const Mesh& target)
{
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const SubMesh* sub = CombinedSubMesh(instances[i]);
        if (sub == nullptr || !HasNoTriangleForm(sub->topology))
            continue;
        char message[512];
        snprintf(message, sizeof(message),
                 "Combining into one submesh of mesh %s: submesh %d of mesh %s (combine instance %zu) holds %s, which "
                 "cannot join a triangle list; its %u indices were left out (its vertices are kept). Combine without "
                 "merging submeshes to keep them in a submesh of their own.",
                 target.GetName(), instances[i].subMeshIndex, instances[i].mesh->GetName(), i,
                 TopologyName(sub->topology), sub->indexCount);
        ErrorStringWithContext(message, target.GetInstanceID());
    }
}

bool HasUnmergeableSubMesh(const CombineInstanceRecords& instances)
{
    for (const CombineInstanceRecord& instance : instances)
    {
        const SubMesh* sub = CombinedSubMesh(instance);
        if (sub != nullptr && HasNoTriangleForm(sub->topology))
            return true;
    }
    return false;
}

size_t AppendRebasedSubMesh(const CombineInstanceRecord& instance, bool useVertexOffsets, bool keepOwnTopology,
                            uint32_t& runningVertexOffset, std::vector<uint32_t>& scratch, uint16_t* out,
                            IndexRange& range);

// The indices an instance adds: its stored triangle list, or its strips and
// quads made triangles, or, kept apart, its lines or points as they are;
// none without a mesh or that submesh.
size_t CombinedIndexCount(const CombineInstanceRecord& instance, bool keepOwnTopology, std::vector<uint32_t>& scratch)
{
    const SubMesh* found = CombinedSubMesh(instance);
    if (found == nullptr)
        return 0;
    const SubMesh& sub = *found;
    if (sub.topology == kMeshTopologyTriangles || (keepOwnTopology && HasNoTriangleForm(sub.topology)))
        return sub.indexCount;
    if (HasNoTriangleForm(sub.topology))
        return 0;
    instance.mesh->GetSubMeshTriangles(instance.subMeshIndex, scratch);
    return scratch.size();
}

// Gives the target the rebased indices: all as one submesh, or instance j's
// `counts[j]`, which follow each other in `indices`, as submesh j.
void SetCombinedIndices(const CombineInstanceRecords& instances, Mesh& target, bool mergeSubMeshes,
                        const uint16_t* indices, const size_t* counts, int extraIndexOptions)
{
    const int options = kMeshIndices16Bit | extraIndexOptions;
    if (mergeSubMeshes)
    {
        size_t total = 0;
        for (size_t j = 0; j < instances.size(); ++j)
            total += counts[j];
        target.SetSubMeshCount(1, extraIndexOptions == 0);
        target.SetIndices(0, indices, static_cast<uint32_t>(total), kMeshTopologyTriangles, options);
        return;
    }
    target.SetSubMeshCount(instances.size(), extraIndexOptions == 0);
    for (size_t j = 0; j < instances.size(); ++j)
    {
        if (instances[j].mesh == nullptr)
            continue;
        target.SetIndices(j, indices, static_cast<uint32_t>(counts[j]), CombinedTopology(instances[j], false), options);
        indices += counts[j];
    }
}

// Sizes the target's submeshes for the counted indices, which the combiner
// then writes in place; returns where they go.
uint16_t* PrepareCombinedIndices(Mesh& target, const CombineByProducts& byProducts)
{
    if (!byProducts.mergeSubMeshes)
        return target.ResizeTriangleLists(byProducts.counts.data(), byProducts.counts.size());
    size_t total = 0;
    for (size_t count : byProducts.counts)
        total += count;
    return target.ResizeTriangleLists(&total, 1);
}

// What SetCombinedIndices does with the written indices, from what was
// found while they were written, without reading the meshes again: the
// vertex ranges, and the indices marked changed once per submesh. When a
// triangle list is not in threes (SetIndices refuses it) or `inPlace` is
// false, the written indices go through SetCombinedIndices as before,
// from the state Clear left.
void FinishCombinedIndices(const CombineInstanceRecords& instances, Mesh& target, const CombineByProducts& byProducts)
{
    const bool merge = byProducts.mergeSubMeshes;
    bool inPlace = byProducts.inPlace;
    size_t total = 0;
    for (size_t written : byProducts.written)
    {
        inPlace = inPlace && (merge || written % 3 == 0);
        total += written;
    }
    if (!inPlace || total % 3 != 0)
    {
        std::vector<uint16_t> compact;
        compact.reserve(total);
        const uint16_t* stored = reinterpret_cast<const uint16_t*>(target.GetSharedMeshData().m_IndexBuffer.data());
        for (size_t j = 0; j < instances.size(); ++j)
        {
            compact.insert(compact.end(), stored, stored + byProducts.written[j]);
            stored += byProducts.counts[j];
        }
        target.SetSubMeshCount(0, false);
        target.SetSubMeshCount(1, false);
        SetCombinedIndices(instances, target, merge, compact.data(), byProducts.written.data(), kMeshIndicesNoBounds);
        return;
    }
    uint32_t lowest = UINT32_MAX, highest = 0;
    for (size_t j = 0; j < instances.size(); ++j)
    {
        if (byProducts.written[j] != 0)
        {
            lowest = std::min(lowest, byProducts.ranges[j].lowest);
            highest = std::max(highest, byProducts.ranges[j].highest);
        }
        if (merge)
            continue;
        if (byProducts.written[j] != 0)
            target.SetSubMeshVertexRange(j, lowest, highest - lowest + 1u);
        lowest = UINT32_MAX;
        highest = 0;
        target.MarkDataChanged(0, true);
    }
    if (merge)
    {
        if (total != 0)
            target.SetSubMeshVertexRange(0, lowest, highest - lowest + 1u);
        target.MarkDataChanged(0, true);
    }
}

// Each mesh's storage is an allocation of its own, mostly too short for the
// processor's stream prefetching to pick up before it ends: the combiner
// starts an instance's shared data (its channel layout) on its way to the
// cache first, and later its first vertices and triangles. Their places were
// found in the first pass; the usual path reads no mesh object after it.
void PrefetchInstanceShared(const PlacedInstance& placed) { PrefetchBytes(placed.shared, sizeof(SharedMeshData)); }

void PrefetchInstanceData(const PlacedInstance& placed, size_t indexCount)
{
    const size_t kLimit = 2048;
    PrefetchBytes(placed.vertices, std::min<size_t>(placed.vertexBytes, kLimit));
    if (placed.triangles != nullptr)
        PrefetchBytes(placed.triangles, std::min<size_t>(indexCount * 2u, kLimit));
}

// The checks and the first pass read the instances' meshes one after the
// other: each mesh object is started on its way well ahead, and once it
// has arrived, its shared data and submesh.
void PrefetchRecordMesh(const CombineInstanceRecord& record)
{
    if (record.mesh != nullptr)
        PrefetchBytes(record.mesh, 128);
}

void PrefetchRecordStorage(const CombineInstanceRecord& record)
{
    const Mesh* mesh = record.mesh;
    if (mesh == nullptr)
        return;
    PrefetchBytes(&mesh->GetSharedMeshData(), sizeof(SharedMeshData));
    if (record.subMeshIndex >= 0 && static_cast<size_t>(record.subMeshIndex) < mesh->GetSubMeshCount())
        PrefetchBytes(&mesh->GetSubMesh(record.subMeshIndex), sizeof(SubMesh));
}

// Float4Bounds::Add on a box held in two lanes.
inline void AddToBox(Float4 p, Float4& low, Float4& high)
{
    low = Float4Min(p, low);
    high = Float4Max(p, high);
}

Float4Bounds BoxOf(Float4 low, Float4 high, bool any)
{
    Float4Bounds box;
    box.low = low;
    box.high = high;
    box.any = any;
    return box;
}

// Each writer fills one instance's vertices of one channel of the target.
// Returns the box of what it wrote.
__attribute__((noinline)) Float4Bounds WritePositions(const PlacedInstance& placed, const VertexChannelIterator& out,
                                                      bool useTransforms, std::vector<float>& scratch)
{
    const CombineInstanceRecord& instance = *placed.instance;
    const uint32_t offset = placed.offset, count = placed.count;
    const FloatChannel in = ReadFloatChannel(ChannelSource(instance, VertexChannel::Position), VertexChannel::Position, 3, scratch);
    const Float4 columns[4] = {Float4Load(instance.transform.m_Data), Float4Load(instance.transform.m_Data + 4),
                               Float4Load(instance.transform.m_Data + 8), Float4Load(instance.transform.m_Data + 12)};
    // Strides and box in locals, the box as two lanes: the stores could alias
    // what the references name, which would then be reread and rewritten for
    // every vertex, and a Float4Bounds the compiler keeps in memory.
    uint8_t* write = out.At(offset);
    const uint8_t* read = in.pointer;
    const size_t inStride = in.stride, outStride = out.stride;
    Float4 low = Float4Splat(INFINITY), high = Float4Splat(-INFINITY);
    if (useTransforms)
    {
        for (uint32_t v = 0; v < count; ++v, write += outStride, read += inStride)
        {
            const Float4 p = Float4TransformPoint(columns, read);
            Float4StoreXYZ(write, p);
            AddToBox(p, low, high);
        }
    }
    else
    {
        for (uint32_t v = 0; v < count; ++v, write += outStride, read += inStride)
        {
            const Float4 p = Float4LoadXYZ(read);
            Float4StoreXYZ(write, p);
            AddToBox(p, low, high);
        }
    }
    return BoxOf(low, high, count != 0);
}

// One bit per vertex of a small mesh, looked up: a load and an OR per
// index, where a shift by a register count takes several steps.
struct VertexBits
{
    uint64_t bits[64];
    constexpr VertexBits() : bits()
    {
        for (int i = 0; i < 64; ++i)
            bits[i] = uint64_t(1) << i;
    }
};
constexpr VertexBits kVertexBits;

// Indices offset by `base`, in reverse order for a mirroring transform.
template<class Index>
IndexRange AppendRebased(const Index* in, size_t n, uint32_t base, bool mirrored, uint16_t* out)
{
    if (n == 0)
        return IndexRange{0, 0};
    IndexRange range = {in[0], in[0]};
    for (size_t k = 0; k < n; ++k)
    {
        range.lowest = std::min<uint32_t>(range.lowest, in[k]);
        range.highest = std::max<uint32_t>(range.highest, in[k]);
    }
    if (!mirrored)
        for (size_t k = 0; k < n; ++k)
            out[k] = static_cast<uint16_t>(base + in[k]);
    else
        for (size_t k = 0; k < n; ++k)
            out[k] = static_cast<uint16_t>(base + in[n - 1 - k]);
    return range;
}

#if defined(__SSE2__)
// Eight indices into two words of bits, so that the ORs do not all wait
// on each other. (Bytes stored one by one and read back as words would wait
// for the stores instead.)
inline void MarkEight(const uint16_t* in, uint64_t* marks)
{
    marks[0] |= kVertexBits.bits[in[0] & 63];
    marks[1] |= kVertexBits.bits[in[1] & 63];
    marks[0] |= kVertexBits.bits[in[2] & 63];
    marks[1] |= kVertexBits.bits[in[3] & 63];
    marks[0] |= kVertexBits.bits[in[4] & 63];
    marks[1] |= kVertexBits.bits[in[5] & 63];
    marks[0] |= kVertexBits.bits[in[6] & 63];
    marks[1] |= kVertexBits.bits[in[7] & 63];
}

// Stored indices eight at a time; 16-bit lanes wrap as the casts above do.
// The range comes with the same loads.
// With kMark, the vertices named go into `seen` as bits of kVertexBits, a
// load and an OR per index while the indices are in cache; the bits are
// exact when every index is below 64.
template<bool kMark>
IndexRange AppendRebasedMarking(const uint16_t* in, size_t n, uint32_t base, bool mirrored, uint16_t* out, uint64_t* seen)
{
    uint64_t marks[2] = {0, 0};
    if (kMark)
        *seen = 0;
    if (n == 0)
        return IndexRange{0, 0};
    const __m128i offset = _mm_set1_epi16(static_cast<short>(base));
    IndexRangeLanes lanes;
    uint16_t lowest = 0xFFFF, highest = 0;
    size_t k = 0;
    if (!mirrored)
    {
        for (; k + 8 <= n; k += 8)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
            if (kMark)
                MarkEight(in + k, marks);
            lanes.Add(v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_add_epi16(v, offset));
        }
        for (; k < n; ++k)
        {
            if (kMark)
                marks[0] |= kVertexBits.bits[in[k] & 63];
            lowest = std::min(lowest, in[k]);
            highest = std::max(highest, in[k]);
            out[k] = static_cast<uint16_t>(base + in[k]);
        }
    }
    else
    {
        for (; k + 8 <= n; k += 8)
        {
            // in[n - 8 - k .. n - 1 - k], lanes reversed: dwords first, then the halves of each.
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 8 - k));
            if (kMark)
                MarkEight(in + n - 8 - k, marks);
            lanes.Add(v);
            v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
            v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_add_epi16(v, offset));
        }
        for (; k < n; ++k)
        {
            if (kMark)
                marks[0] |= kVertexBits.bits[in[n - 1 - k] & 63];
            lowest = std::min(lowest, in[n - 1 - k]);
            highest = std::max(highest, in[n - 1 - k]);
            out[k] = static_cast<uint16_t>(base + in[n - 1 - k]);
        }
    }
    if (kMark)
        *seen = marks[0] | marks[1];
    uint16_t laneLowest, laneHighest;
    lanes.Fold(laneLowest, laneHighest);
    return IndexRange{std::min(lowest, laneLowest), std::max(highest, laneHighest)};
}

template<>
IndexRange AppendRebased(const uint16_t* in, size_t n, uint32_t base, bool mirrored, uint16_t* out)
{
    return AppendRebasedMarking<false>(in, n, base, mirrored, out, nullptr);
}
#else
template<bool kMark>
IndexRange AppendRebasedMarking(const uint16_t* in, size_t n, uint32_t base, bool mirrored, uint16_t* out, uint64_t* seen)
{
    if (kMark)
    {
        *seen = 0;
        for (size_t k = 0; k < n; ++k)
            *seen |= kVertexBits.bits[in[k] & 63];
    }
    return AppendRebased(in, n, base, mirrored, out);
}
#endif

// The box of the instance's written positions its stored triangle list
// uses; `all` is the box of every one of them, `highest` the largest of
// those indices and `seen` the vertices they name, of a mesh of at most 64
// (both found while they were rebased). Other topologies, and indices past
// the instance's own vertices, which land in another's, are left to the
// recomputation.
void AddUsedPositions(const PlacedInstance& placed, const VertexChannelIterator& positions, Float4Bounds all,
                      uint32_t highest, uint64_t seen, size_t indexCount, CombineByProducts& byProducts, Float4Bounds& box)
{
    if (placed.triangles == nullptr || highest >= placed.count)
    {
        byProducts.exact = false;
        return;
    }
    // Small meshes whose triangles use all their vertices, the usual case,
    // need no gather.
    // The mask is formed only for meshes of at most 64 vertices: a wider
    // shift is undefined.
    if (placed.count <= 64 && seen == (placed.count == 64 ? ~uint64_t(0) : (uint64_t(1) << placed.count) - 1))
    {
        box = all;
        return;
    }
    // Gathered in a local, which the loop keeps in registers.
    Float4Bounds used;
    used.AddPoints(positions.At(placed.offset), positions.stride, placed.triangles, static_cast<uint32_t>(indexCount));
    box = used;
}

// Normals (dimension 3) or tangents (dimension 4, w kept); `transform` is
// used only with useTransforms.
void WriteDirections(const PlacedInstance& placed, const VertexChannelIterator& out, int channel, bool useTransforms,
                     const DirectionTransform& transform, std::vector<float>& scratch)
{
    const bool normals = channel == VertexChannel::Normal;
    const int dimension = normals ? 3 : 4;
    const float fallback[4] = {normals ? 0.0f : 1.0f, normals ? 1.0f : 0.0f, 0.0f, 1.0f};
    const CombineInstanceRecord& instance = *placed.instance;
    const uint32_t offset = placed.offset, count = placed.count;
    const Mesh& source = ChannelSource(instance, channel);
    if (!source.GetVertexData().HasChannel(channel))
    {
        for (uint32_t v = 0; v < count; ++v)
            StoreFloats(out.At(offset + v), fallback, dimension);
        return;
    }
    const FloatChannel in = ReadFloatChannel(source, channel, dimension, scratch);
    if (!useTransforms)
    {
        CopyFloatRows(out.At(offset), out.stride, in, count, dimension);
        return;
    }
    // Columns in locals, kept in registers: the stores could alias the transform.
    const Float4* chosen = normals ? transform.ForNormals() : transform.columns;
    const Float4 columns[3] = {chosen[0], chosen[1], chosen[2]};
    uint8_t* write = out.At(offset);
    const uint8_t* read = in.pointer;
    const size_t inStride = in.stride, outStride = out.stride; // not reread after each store
    if (transform.scale == kNonUniformScale)
    {
        for (uint32_t v = 0; v < count; ++v, write += outStride, read += inStride)
        {
            float turned[4];
            Float4Store(turned, Float4TransformDirection(columns, read));
            const Vector3f unit = NormalizeOrZero(Vector3f(turned[0], turned[1], turned[2]));
            memcpy(write, &unit, 12);
        }
    }
    else
    {
        for (uint32_t v = 0; v < count; ++v, write += outStride, read += inStride)
            Float4StoreXYZ(write, Float4TransformDirection(columns, read));
    }
    // The tangent's w follows the turned direction unchanged.
    if (!normals)
    {
        write = out.At(offset);
        read = in.pointer;
        for (uint32_t v = 0; v < count; ++v, write += outStride, read += inStride)
            memcpy(write + 12, read + 12, 4);
    }
}

// Whether an instance's own mesh stores the usual layout as floats:
// positions and normals of three, UV0 of two.
bool HasPositionNormalUVFloats(const PlacedInstance& placed)
{
    if (placed.instance->vertexStreamsMesh != nullptr)
        return false;
    const VertexData& data = placed.shared->m_VertexData;
    const int channels[3] = {VertexChannel::Position, VertexChannel::Normal, VertexChannel::UV0};
    const int dimensions[3] = {3, 3, 2};
    for (int i = 0; i < 3; ++i)
    {
        const ChannelInfo& info = data.GetChannel(channels[i]);
        if (!data.HasChannel(channels[i]) || info.format != VertexComponentFormat::Float32 || info.dimension != dimensions[i])
            return false;
    }
    return data.GetDataPtr() != nullptr;
}

// That layout into a target of exactly it, a whole vertex at a time: one
// pass over each vertex instead of one per channel. The same operations as
// WritePositions, WriteDirections and CopyFloatRows, so the same results.
// Needs transforms without non-uniform scale. Returns the box of the positions.
// Not inlined, like WritePositions: inside the combiner's loop the compiler
// keeps the box on the stack, a store and reload on every vertex's chain.
__attribute__((noinline)) Float4Bounds WritePositionNormalUVFloats(const PlacedInstance& placed,
                                                                   const VertexChannelIterator& positions,
                                                                   const VertexChannelIterator& normals,
                                                                   const VertexChannelIterator& uvs,
                                                                   const DirectionTransform& directions)
{
    const CombineInstanceRecord& instance = *placed.instance;
    const VertexData& data = placed.shared->m_VertexData;
    const FloatChannel inPositions = StoredFloatChannel(data, VertexChannel::Position);
    const FloatChannel inNormals = StoredFloatChannel(data, VertexChannel::Normal);
    const FloatChannel inUVs = StoredFloatChannel(data, VertexChannel::UV0);
    const Float4 point[4] = {Float4Load(instance.transform.m_Data), Float4Load(instance.transform.m_Data + 4),
                             Float4Load(instance.transform.m_Data + 8), Float4Load(instance.transform.m_Data + 12)};
    const Float4 direction[3] = {directions.columns[0], directions.columns[1], directions.columns[2]};
    const uint8_t* readPosition = inPositions.pointer;
    const uint8_t* readNormal = inNormals.pointer;
    const uint8_t* readUV = inUVs.pointer;
    uint8_t* writePosition = positions.At(placed.offset);
    uint8_t* writeNormal = normals.At(placed.offset);
    uint8_t* writeUV = uvs.At(placed.offset);
    // Count, strides and box in locals, as in WritePositions.
    const uint32_t count = placed.count;
    const size_t inStride = inPositions.stride, outStride = positions.stride;
    Float4 low = Float4Splat(INFINITY), high = Float4Splat(-INFINITY);
    if (inNormals.stride != inStride || inUVs.stride != inStride || normals.stride != outStride || uvs.stride != outStride)
    {
        for (uint32_t v = 0; v < count; ++v)
        {
            const Float4 p = Float4TransformPoint(point, inPositions.At(v));
            Float4StoreXYZ(positions.At(placed.offset + v), p);
            AddToBox(p, low, high);
            Float4StoreXYZ(normals.At(placed.offset + v), Float4TransformDirection(direction, inNormals.At(v)));
            memcpy(uvs.At(placed.offset + v), inUVs.At(v), 8);
        }
    }
    else
    {
        // One stride each way: the channels are offsets from the position.
        const ptrdiff_t readN = readNormal - readPosition, readT = readUV - readPosition;
        const ptrdiff_t writeN = writeNormal - writePosition, writeT = writeUV - writePosition;
        for (uint32_t v = 0; v < count; ++v, readPosition += inStride, writePosition += outStride)
        {
            const Float4 p = Float4TransformPoint(point, readPosition);
            Float4StoreXYZ(writePosition, p);
            AddToBox(p, low, high);
            Float4StoreXYZ(writePosition + writeN, Float4TransformDirection(direction, readPosition + readN));
            memcpy(writePosition + writeT, readPosition + readT, 8);
        }
    }
    return BoxOf(low, high, count != 0);
}

void WriteUVs(const PlacedInstance& placed, const VertexChannelIterator& out, int set, int dimension,
              std::vector<float>& scratch)
{
    const int channel = VertexChannel::UV0 + set;
    const CombineInstanceRecord& instance = *placed.instance;
    const uint32_t offset = placed.offset, count = placed.count;
    const Mesh& source = ChannelSource(instance, channel);
    // This set, or the highest lower set the source has.
    int from = set;
    while (from >= 0 && !source.GetVertexData().HasChannel(VertexChannel::UV0 + from))
        --from;
    const int sourceDimension = from >= 0 ? std::min(ChannelDimension(source, VertexChannel::UV0 + from), dimension) : 0;
    FloatChannel in = {nullptr, 0};
    if (from >= 0)
        in = ReadFloatChannel(source, VertexChannel::UV0 + from, sourceDimension, scratch);
    const Vector4f* scaleOffset = nullptr;
    if (dimension == 2 && set == 1 && !IsIdentityScaleOffset(instance.lightmapScaleOffset))
        scaleOffset = &instance.lightmapScaleOffset;
    if (dimension == 2 && set == 2 && !IsIdentityScaleOffset(instance.realtimeLightmapScaleOffset))
        scaleOffset = &instance.realtimeLightmapScaleOffset;
    if (scaleOffset == nullptr && sourceDimension == dimension)
    {
        CopyFloatRows(out.At(offset), out.stride, in, count, dimension);
        return;
    }
    for (uint32_t v = 0; v < count; ++v)
    {
        float values[4] = {0, 0, 0, 0};
        if (sourceDimension > 0)
            memcpy(values, in.At(v), sourceDimension * sizeof(float));
        if (scaleOffset != nullptr)
        {
            values[0] = values[0] * scaleOffset->x + scaleOffset->z;
            values[1] = values[1] * scaleOffset->y + scaleOffset->w;
        }
        StoreFloats(out.At(offset + v), values, dimension);
    }
}

void WriteColors(const PlacedInstance& placed, const VertexChannelIterator& out, std::vector<ColorRGBA32>& colors)
{
    const CombineInstanceRecord& instance = *placed.instance;
    const uint32_t offset = placed.offset, count = placed.count;
    const Mesh& source = ChannelSource(instance, VertexChannel::Color);
    if (source.GetVertexData().HasChannel(VertexChannel::Color))
    {
        colors.resize(count);
        source.ExtractColors32(colors.data());
    }
    else
        colors.assign(count, ColorRGBA32(255, 255, 255, 255));
    for (uint32_t v = 0; v < count; ++v)
        memcpy(out.At(offset + v), &colors[v], 4);
}

void WriteSkin(const CombineInstanceRecords& instances, Mesh& target, uint32_t vertexTotal, uint32_t bindPoseTotal)
{
    SharedMeshData& data = target.UnshareMeshData();
    target.ClearSkinCache();
    data.m_Skin.assign(vertexTotal, BoneInfluence());
    data.m_BindPose.assign(bindPoseTotal, Matrix4x4f());
    std::vector<uint32_t>& hashes = target.GetBoneNameHashes();
    hashes.assign(bindPoseTotal, 0);
    uint32_t vertexOffset = 0;
    uint32_t bindPoseOffset = 0;
    for (const CombineInstanceRecord& instance : instances)
    {
        if (!IsValidCombineInstance(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        const SharedMeshData& source = mesh.GetSharedMeshData();
        const uint32_t count = static_cast<uint32_t>(mesh.GetVertexCount());
        const uint32_t poses = static_cast<uint32_t>(source.m_BindPose.size());
        if (source.m_Skin.size() == count)
        {
            for (uint32_t v = 0; v < count; ++v)
            {
                BoneInfluence influence = source.m_Skin[v];
                for (int32_t& bone : influence.boneIndex)
                    bone += static_cast<int32_t>(bindPoseOffset);
                data.m_Skin[vertexOffset + v] = influence;
            }
        }
        std::copy(source.m_BindPose.begin(), source.m_BindPose.end(), data.m_BindPose.begin() + bindPoseOffset);
        if (mesh.GetBoneNameHashes().size() == poses)
            std::copy(mesh.GetBoneNameHashes().begin(), mesh.GetBoneNameHashes().end(), hashes.begin() + bindPoseOffset);
        vertexOffset += count;
        bindPoseOffset += poses;
    }
    if (!instances.empty() && instances[0].mesh != nullptr)
        target.SetRootBoneNameHash(instances[0].mesh->GetRootBoneNameHash());
}

void LogWithName(const char* format, const char* name, bool error, int context)
{
    char message[512];
    snprintf(message, sizeof(message), format, name);
    if (error)
        ErrorStringWithContext(message, context);
    else
        WarningStringWithContext(message, context);
}

bool CombineVertices(const CombineInstanceRecords& instances, const char* name, Mesh& target, bool useTransforms,
                     CombineByProducts* byProducts);

enum InstanceCheck
{
    kKeepInstance,
    kSkipInstance,  // logged, unless its mesh is empty
    kRefuseCombine, // logged; the target stays as it was
};

// What IsValidCombineInstance asks beyond the mesh and submesh: vertex data,
// and a vertex-streams mesh of the same vertex count if any.
inline bool HasCombinableVertexData(const CombineInstanceRecord& instance, const VertexData& data)
{
    return data.GetDataPtr() != nullptr &&
           (instance.vertexStreamsMesh == nullptr ||
            instance.vertexStreamsMesh->GetVertexCount() == static_cast<int>(data.GetVertexCount()));
}

// Whether CombineMeshes takes instance i into the target.
InstanceCheck CheckCombineInstance(const CombineInstanceRecord& instance, size_t i, const Mesh& target)
{
    const Mesh* mesh = instance.mesh;
    char message[512];
    if (mesh == nullptr)
    {
        snprintf(message, sizeof(message), "Combine mesh instance %zu is null.", i);
        WarningStringWithContext(message, target.GetInstanceID());
        return kSkipInstance;
    }
    if (mesh == &target)
    {
        LogWithName("Cannot combine into a mesh that is also in the CombineInstances input: %s", target.GetName(), true,
                    target.GetInstanceID());
        return kRefuseCombine;
    }
    if (instance.subMeshIndex < 0 || static_cast<size_t>(instance.subMeshIndex) >= mesh->GetSubMeshCount())
    {
        snprintf(message, sizeof(message), "Submesh index %d is invalid for mesh %s.", instance.subMeshIndex,
                 mesh->GetName());
        WarningStringWithContext(message, target.GetInstanceID());
        return kSkipInstance;
    }
    if (!mesh->GetIsReadable())
    {
        LogWithName("Cannot combine mesh that does not allow access: %s", mesh->GetName(), false, target.GetInstanceID());
        return kSkipInstance;
    }
    // IsValidCombineInstance, on the vertex data looked up once.
    const VertexData& data = mesh->GetVertexData();
    if (data.GetVertexCount() == 0)
        return kSkipInstance;
    if (!HasCombinableVertexData(instance, data))
    {
        LogWithName("Cannot combine mesh: %s", mesh->GetName(), false, target.GetInstanceID());
        return kSkipInstance;
    }
    return kKeepInstance;
}
}

bool IsValidCombineInstance(const CombineInstanceRecord& instance)
{
    const Mesh* mesh = instance.mesh;
    if (mesh == nullptr)
        return false;
    if (instance.subMeshIndex < 0 || static_cast<size_t>(instance.subMeshIndex) >= mesh->GetSubMeshCount())
        return false;
    return HasCombinableVertexData(instance, mesh->GetVertexData());
}

bool CombineMeshes(const CombineInstanceRecords& instances, Mesh& target, bool mergeSubMeshes, bool useMatrices)
{
    if (!target.GetIsReadable())
    {
        LogWithName("Cannot combine into mesh that does not allow access: %s", target.GetName(), true,
                    target.GetInstanceID());
        return false;
    }
    // The input is copied only once an instance is skipped.
    CombineInstanceRecords kept;
    bool skipped = false;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        if (i + 8 < instances.size())
            PrefetchRecordMesh(instances[i + 8]);
        if (i + 4 < instances.size())
            PrefetchRecordStorage(instances[i + 4]);
        const InstanceCheck check = CheckCombineInstance(instances[i], i, target);
        if (check == kRefuseCombine)
            return false;
        if (check == kSkipInstance && !skipped)
        {
            kept.assign(instances.begin(), instances.begin() + static_cast<std::ptrdiff_t>(i));
            skipped = true;
        }
        else if (check == kKeepInstance && skipped)
            kept.push_back(instances[i]);
    }
    const CombineInstanceRecords& valid = skipped ? kept : instances;
    // The name is copied: clearing and renaming the target must not read it.
    const std::string name = target.GetName();
    if (HasUnmergeableSubMesh(valid))
    {
        // Rare: the separate steps, which keep lines and points in their
        // own submeshes apart or report them merged; the single pass below
        // writes triangle lists only.
        if (!CombineMeshVertices(valid, name.c_str(), target, useMatrices))
            return false;
        CombineMeshIndices(valid, target, mergeSubMeshes, false);
        target.RecalculateBounds();
        target.ApplyDeviceVertexFormats();
        return true;
    }
    CombineByProducts byProducts;
    byProducts.mergeSubMeshes = mergeSubMeshes;
    if (!CombineVertices(valid, name.c_str(), target, useMatrices, &byProducts))
        return false;
    // The bounds of every submesh are set with the mesh's just after.
    FinishCombinedIndices(valid, target, byProducts);
    if (!byProducts.exact || (!mergeSubMeshes && byProducts.used.size() != valid.size()))
        target.RecalculateBounds();
    else if (mergeSubMeshes)
    {
        // Cannot refuse: a merged target has its one submesh.
        (void)target.SetSubMeshBounds(0, byProducts.mergedUsed.Box());
        target.SetBounds(byProducts.whole.Box());
    }
    else
    {
        for (size_t j = 0; j < byProducts.used.size(); ++j)
            // Cannot refuse: the target was given one submesh per used entry.
            (void)target.SetSubMeshBounds(j, byProducts.used[j].Box());
        target.SetBounds(byProducts.whole.Box());
    }
    target.ApplyDeviceVertexFormats();
    return true;
}

namespace
{
// Each instance placed after the last, and what the combined mesh needs
// of them all: the vertex total, channels, UV dimensions and skinning.
void PlaceCombineInstances(const CombineInstanceRecords& instances, CombineByProducts* byProducts,
                           PlacedInstances& placed, std::vector<uint32_t>& triangleScratch, uint64_t& total,
                           uint32_t& channels, int uvDimensions[4], bool& skinned, uint32_t& bindPoseTotal)
{
    for (size_t i = 0; i < instances.size(); ++i)
    {
        if (i + 8 < instances.size())
            PrefetchRecordMesh(instances[i + 8]);
        if (i + 4 < instances.size())
            PrefetchRecordStorage(instances[i + 4]);
        const CombineInstanceRecord& instance = instances[i];
        // With by-products the caller has checked every instance.
        if (byProducts == nullptr && !IsValidCombineInstance(instance))
            continue;
        const uint16_t* triangles = nullptr;
        if (byProducts != nullptr)
        {
            // CombinedIndexCount, without the checks the caller made.
            const SubMesh& sub = instance.mesh->GetSubMesh(instance.subMeshIndex);
            if (sub.topology == kMeshTopologyTriangles)
            {
                byProducts->counts.push_back(sub.indexCount);
                triangles = instance.mesh->GetSubMeshIndexPointer(instance.subMeshIndex);
            }
            else
                byProducts->counts.push_back(CombinedIndexCount(instance, false, triangleScratch));
        }
        // The mesh's own vertex data looked up once: it supplies every channel
        // unless a vertex-streams mesh has it.
        const VertexData& vertices = instance.mesh->GetVertexData();
        const uint32_t count = vertices.GetVertexCount();
        // Offsets past the 16-bit range are never used: the total is refused below.
        placed.push_back(PlacedInstance{&instance, static_cast<uint32_t>(total), count, triangles,
                                        &instance.mesh->GetSharedMeshData(), vertices.GetDataPtr(), vertices.GetDataSize()});
        total += count;
        uint32_t set = InstanceChannels(instance);
        int dimensions[4];
        for (int i = 0; i < 4; ++i)
            dimensions[i] = instance.vertexStreamsMesh == nullptr
                                ? ChannelDimension(vertices, VertexChannel::UV0 + i)
                                : ChannelDimension(ChannelSource(instance, VertexChannel::UV0 + i), VertexChannel::UV0 + i);
        // Lightmap coordinates are generated from UV0 where the instance has
        // a scale-offset but no set of its own.
        const uint32_t uv0 = 1u << VertexChannel::UV0;
        if (set & uv0)
        {
            if ((set & (1u << VertexChannel::UV1)) == 0 && !IsIdentityScaleOffset(instance.lightmapScaleOffset))
            {
                set |= 1u << VertexChannel::UV1;
                dimensions[1] = dimensions[0];
            }
            if ((set & (1u << VertexChannel::UV2)) == 0 && !IsIdentityScaleOffset(instance.realtimeLightmapScaleOffset))
            {
                set |= 1u << VertexChannel::UV2;
                dimensions[2] = dimensions[0];
            }
        }
        for (int i = 0; i < 4; ++i)
            uvDimensions[i] = std::max(uvDimensions[i], dimensions[i]);
        const SharedMeshData& data = instance.mesh->GetSharedMeshData();
        if (!data.m_Skin.empty() && !data.m_BindPose.empty())
            skinned = true;
        bindPoseTotal += static_cast<uint32_t>(data.m_BindPose.size());
        channels |= set;
    }
}

// An instance's indices appended after the last one's, rebased to its
// vertices, and what the by-products keep of them.
void AppendInstanceIndices(const PlacedInstance& instance, size_t j, const Float4Bounds& box,
                           const VertexChannelIterator& positions, uint16_t*& indices, uint32_t& runningOffset,
                           std::vector<uint32_t>& triangleScratch, CombineByProducts* byProducts)
{
    byProducts->whole.Merge(box);
    // Never more than counted is written.
    IndexRange range = {0, 0};
    uint64_t seen = 0;
    size_t written;
    if (instance.triangles != nullptr)
    {
        // AppendRebasedSubMesh on what the first pass found.
        written = byProducts->counts[j];
        const bool mirrored = Determinant3x3(instance.instance->transform) < 0.0f;
        range = instance.count <= 64
                    ? AppendRebasedMarking<true>(instance.triangles, written, runningOffset, mirrored, indices, &seen)
                    : AppendRebased(instance.triangles, written, runningOffset, mirrored, indices);
        runningOffset += instance.count;
    }
    else
        written = AppendRebasedSubMesh(*instance.instance, false, false, runningOffset, triangleScratch, indices, range);
    indices += byProducts->counts[j];
    byProducts->written[j] = written;
    byProducts->inPlace = byProducts->inPlace && written == byProducts->counts[j] &&
                          (written == 0 || range.highest < instance.count);
    byProducts->ranges[j] = IndexRange{instance.offset + range.lowest, instance.offset + range.highest};
    if (byProducts->exact)
    {
        Float4Bounds used;
        AddUsedPositions(instance, positions, box, range.highest, seen, written, *byProducts, used);
        if (byProducts->mergeSubMeshes)
            byProducts->mergedUsed.Merge(used);
        else
            byProducts->used[j] = used;
    }
}

// CombineMeshVertices, filling `byProducts` when given: then every instance
// must be valid.
bool CombineVertices(const CombineInstanceRecords& instances, const char* name, Mesh& target, bool useTransforms,
                     CombineByProducts* byProducts)
{
    uint64_t total = 0;
    uint32_t channels = 1u << VertexChannel::Position;
    ChannelFormat formats[VertexChannel::Count];
    memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    int uvDimensions[4] = {0, 0, 0, 0};
    bool skinned = false;
    uint32_t bindPoseTotal = 0;
    PlacedInstances placed;
    placed.reserve(instances.size());
    std::vector<uint32_t> triangleScratch;
    if (byProducts != nullptr)
        byProducts->counts.reserve(instances.size());
    PlaceCombineInstances(instances, byProducts, placed, triangleScratch, total, channels, uvDimensions, skinned,
                          bindPoseTotal);
    if (total > kMaxCombinedVertexCount)
    {
        char message[256];
        snprintf(message, sizeof(message),
                 "Cannot combine meshes into %s: %llu vertices are more than 16-bit indices can address (%u).", name,
                 static_cast<unsigned long long>(total), kMaxCombinedVertexCount);
        ErrorStringWithContext(message, target.GetInstanceID());
        return false;
    }
    for (int i = 0; i < 4; ++i)
    {
        const int raised = std::max(static_cast<int>(formats[VertexChannel::UV0 + i].dimension), uvDimensions[i]);
        const int before = i > 0 ? formats[VertexChannel::UV0 + i - 1].dimension : 0;
        formats[VertexChannel::UV0 + i].dimension = static_cast<uint8_t>(std::max(raised, before));
    }

    const uint32_t vertexCount = static_cast<uint32_t>(total);
    target.Clear(false);
    if (skinned)
        target.UnshareMeshData().m_Skin.assign(vertexCount, BoneInfluence());
    target.SetVertexCountAndChannelFormats(vertexCount, channels, channels, formats);
    target.SetName(name);
    if (skinned)
        WriteSkin(instances, target, vertexCount, bindPoseTotal);

    uint16_t* indices = nullptr;
    if (byProducts != nullptr)
    {
        if (!byProducts->mergeSubMeshes)
            byProducts->used.assign(placed.size(), Float4Bounds());
        byProducts->written.assign(placed.size(), 0);
        byProducts->ranges.assign(placed.size(), IndexRange{0, 0});
        indices = PrepareCombinedIndices(target, *byProducts);
    }

    // Instance by instance, every channel of it together: its part of the
    // interleaved vertices stays in cache while each channel is written.
    const bool hasNormals = (channels & (1u << VertexChannel::Normal)) != 0;
    const bool hasTangents = (channels & (1u << VertexChannel::Tangent)) != 0;
    const bool hasColors = (channels & (1u << VertexChannel::Color)) != 0;
    const VertexChannelIterator positions = target.GetChannelIterator(VertexChannel::Position, VertexComponentFormat::Float32, 3);
    VertexChannelIterator normals = {}, tangents = {}, colors = {}, uvs[4] = {};
    if (hasNormals)
        normals = target.GetChannelIterator(VertexChannel::Normal, VertexComponentFormat::Float32, 3);
    if (hasTangents)
        tangents = target.GetChannelIterator(VertexChannel::Tangent, VertexComponentFormat::Float32, 4);
    if (hasColors)
        colors = target.GetChannelIterator(VertexChannel::Color, VertexComponentFormat::UNorm8, 4);
    for (int i = 0; i < 4; ++i)
        if (channels & (1u << (VertexChannel::UV0 + i)))
            uvs[i] = target.GetChannelIterator(VertexChannel::UV0 + i, VertexComponentFormat::Float32,
                                               formats[VertexChannel::UV0 + i].dimension);
    std::vector<float> scratch;
    std::vector<ColorRGBA32> colorScratch;
    uint32_t runningOffset = 0;
    // Positions, normals and UV0 as floats and nothing else, the usual static batch.
    const uint32_t usualChannels =
        (1u << VertexChannel::Position) | (1u << VertexChannel::Normal) | (1u << VertexChannel::UV0);
    const bool usualLayout = useTransforms && channels == usualChannels && formats[VertexChannel::UV0].dimension == 2;
    for (size_t j = 0; j < placed.size(); ++j)
    {
        const PlacedInstance& instance = placed[j];
        if (j + 4 < placed.size())
            PrefetchInstanceShared(placed[j + 4]);
        if (j + 2 < placed.size())
            PrefetchInstanceData(placed[j + 2], byProducts != nullptr ? byProducts->counts[j + 2] : 0);
        DirectionTransform directions;
        directions.scale = kNoScale;
        if (useTransforms && (hasNormals || hasTangents))
            MakeDirectionTransform(instance.instance->transform, directions);
        const bool together = usualLayout && directions.scale != kNonUniformScale &&
                              HasPositionNormalUVFloats(instance);
        const Float4Bounds box = together ? WritePositionNormalUVFloats(instance, positions, normals, uvs[0], directions)
                                          : WritePositions(instance, positions, useTransforms, scratch);
        if (byProducts != nullptr)
            AppendInstanceIndices(instance, j, box, positions, indices, runningOffset, triangleScratch, byProducts);
        if (together)
            continue;
        if (hasNormals)
            WriteDirections(instance, normals, VertexChannel::Normal, useTransforms, directions, scratch);
        if (hasTangents)
            WriteDirections(instance, tangents, VertexChannel::Tangent, useTransforms, directions, scratch);
        for (int i = 0; i < 4; ++i)
            if (channels & (1u << (VertexChannel::UV0 + i)))
                WriteUVs(instance, uvs[i], i, formats[VertexChannel::UV0 + i].dimension, scratch);
        if (hasColors)
            WriteColors(instance, colors, colorScratch);
    }
    target.MarkDataChanged(channels, false);
    return true;
}
}

bool CombineMeshVertices(const CombineInstanceRecords& instances, const char* name, Mesh& target, bool useTransforms)
{
    return CombineVertices(instances, name, target, useTransforms, nullptr);
}

size_t AppendCombinedSubMeshIndices(const CombineInstanceRecord& instance, bool useVertexOffsets,
                                    uint32_t& runningVertexOffset, std::vector<uint32_t>& scratch, uint16_t* out,
                                    uint32_t* largestIndex)
{
    IndexRange range = {0, 0};
    const size_t written =
        AppendRebasedSubMesh(instance, useVertexOffsets, false, runningVertexOffset, scratch, out, range);
    if (largestIndex != nullptr)
        *largestIndex = range.highest;
    return written;
}

namespace
{
// AppendCombinedSubMeshIndices, with the range of the indices it read.
size_t AppendRebasedSubMesh(const CombineInstanceRecord& instance, bool useVertexOffsets, bool keepOwnTopology,
                            uint32_t& runningVertexOffset, std::vector<uint32_t>& scratch, uint16_t* out,
                            IndexRange& range)
{
    const Mesh& mesh = *instance.mesh;
    if (instance.subMeshIndex < 0 || static_cast<size_t>(instance.subMeshIndex) >= mesh.GetSubMeshCount())
        return 0;
    const uint32_t base = useVertexOffsets ? static_cast<uint32_t>(instance.vertexOffset) : runningVertexOffset;
    runningVertexOffset += static_cast<uint32_t>(mesh.GetVertexCount());
    const bool mirrored = Determinant3x3(instance.transform) < 0.0f;
    // A triangle list is read where it is stored; other topologies are
    // turned into one first.
    const SubMesh& sub = mesh.GetSubMesh(instance.subMeshIndex);
    const uint16_t* stored = mesh.GetSubMeshIndexPointer(instance.subMeshIndex);
    if (sub.topology == kMeshTopologyTriangles && stored != nullptr)
    {
        const size_t n = sub.indexCount;
        range = AppendRebased(stored, n, base, mirrored, out);
        return n;
    }
    if (HasNoTriangleForm(sub.topology))
    {
        // Lines and points have no winding for a mirror to turn.
        if (!keepOwnTopology || stored == nullptr)
            return 0;
        range = AppendRebased(stored, sub.indexCount, base, false, out);
        return sub.indexCount;
    }
    mesh.GetSubMeshTriangles(instance.subMeshIndex, scratch);
    range = AppendRebased(scratch.data(), scratch.size(), base, mirrored, out);
    return scratch.size();
}
}

void CombineMeshIndices(const CombineInstanceRecords& instances, Mesh& target, bool mergeSubMeshes, bool useVertexOffsets,
                        int extraIndexOptions)
{
    if (mergeSubMeshes)
        ReportUnmergeableSubMeshes(instances, target);
    const bool keepOwnTopology = !mergeSubMeshes;
    std::vector<uint32_t> scratch;
    std::vector<size_t> counts(instances.size());
    size_t total = 0;
    for (size_t j = 0; j < instances.size(); ++j)
    {
        counts[j] = CombinedIndexCount(instances[j], keepOwnTopology, scratch);
        total += counts[j];
    }
    // Left uninitialised: only what is written is handed on. The counts
    // become what was written, never more than counted.
    const std::unique_ptr<uint16_t[]> indices(new uint16_t[total]);
    uint32_t runningOffset = 0;
    size_t written = 0;
    IndexRange unused = {0, 0};
    for (size_t j = 0; j < instances.size(); ++j)
    {
        counts[j] = instances[j].mesh == nullptr ? 0
                                                 : AppendRebasedSubMesh(instances[j], useVertexOffsets, keepOwnTopology,
                                                                        runningOffset, scratch, indices.get() + written,
                                                                        unused);
        written += counts[j];
    }
    SetCombinedIndices(instances, target, mergeSubMeshes, indices.get(), counts.data(), extraIndexOptions);
}
