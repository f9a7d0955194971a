// The base device's dynamic batch: meshes, sprites and billboards
// transformed on the CPU into one chunk of the dynamic VBO and drawn once.

#include <cstring>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Threads/HighResolutionClock.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"

namespace
{
enum
{
    kNormalChannelBit = 1 << kShaderChannelNormal,
    kColorChannelBit = 1 << kShaderChannelColor,
    kTexCoord0ChannelBit = 1 << kShaderChannelTexCoord0,
    kTangentChannelBit = 1 << kShaderChannelTangent
};

// Indices a strip batch adds besides the meshes' own: the join of two
// strips and the padding that keeps each strip starting on an even index.
uint32_t ReservedIndexCount(uint32_t indexCount, int topology)
{
    // Two triangles replace a quad, so 8 quad indices reserve 12, and a remainder below 4 reserves
    // nothing. Counts of other topologies pass unchanged, so the room DynamicBatchMesh demands for
    // strip joins has to be in the caller's count already.
    return topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
}
}

uint32_t CopyIndicesRebased(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                            uint32_t newBase, bool strip)
{
    // Unsigned wrap makes a negative shift work: for firstVertex 100 and newBase 40 delta is
    // 65476, and index 105 gives 65581, which is 45 in 16 bits.
    const uint16_t delta = static_cast<uint16_t>(newBase - firstVertex);
    uint32_t written = 0;
    if (strip && newBase != 0 && count > 0)
    {
        // Reads the index just before destination, so a strip with a non-zero base must follow one
        // already written in the same memory. Last index 3 and first new index 4 give 3, 3, 4, 4:
        // triangles with a repeated corner, which cover no pixels.
        destination[0] = destination[-1];
        destination[1] = static_cast<uint16_t>(source[0] + delta);
        written = 2;
    }
    for (uint32_t i = 0; i < count; ++i)
        destination[written + i] = static_cast<uint16_t>(source[i] + delta);
    return written + count;
}

uint32_t BuildBatchChannelLayout(const ChannelLayout& source, uint32_t channelMask, bool addColor, ChannelLayout& out)
{
    memset(&out, 0, sizeof(out));
    uint32_t offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& from = source.channels[channel];
        ChannelInfo& to = out.channels[channel];
        // Positions are taken whatever the mask says. Channels follow each other in enum order
        // without gaps: position, normal, a 4-byte colour and two float texture coordinates land
        // at 0, 12, 24 and 28, for a stride of 36.
        const bool wanted = channel == kShaderChannelVertex || (channelMask & (1u << channel)) != 0;
        if (channel == kShaderChannelColor && addColor && wanted && !from.IsValid())
        {
            to.stream = 0;
            to.offset = static_cast<uint8_t>(offset);
            to.format = kChannelFormatByte;
            to.dimension = 4;
            offset += 4;
            continue;
        }
        if (!wanted || !from.IsValid())
            continue;
        // These three go through float maths in TransformBatchVertices, so their output format and
        // dimension are fixed; the others are copied bytewise and must keep the source's.
        const bool transformed = channel == kShaderChannelVertex || channel == kShaderChannelNormal ||
                                 channel == kShaderChannelTangent;
        to.stream = 0;
        to.offset = static_cast<uint8_t>(offset);
        to.format = transformed ? static_cast<uint8_t>(kChannelFormatFloat) : from.format;
        to.dimension = channel == kShaderChannelVertex || channel == kShaderChannelNormal ? 3
                       : channel == kShaderChannelTangent ? 4 : from.dimension;
        offset += to.dimension * GetVertexChannelFormatSize(to.format);
    }
    return offset;
}

namespace
{
// The channel must be valid in the source, as its stream number indexes both arrays. Widening to
// size_t first keeps vertex times stride from wrapping at 32 bits.
const uint8_t* SourceChannel(const BatchVertexSource& source, int channel, uint32_t vertex)
{
    const ChannelInfo& info = source.layout.channels[channel];
    return source.streams[info.stream] + size_t(vertex) * source.strides[info.stream] + info.offset;
}

Vector3f ReadVector3(const uint8_t* p)
{
    float v[3];
    memcpy(v, p, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

void WriteVector3(uint8_t* p, const Vector3f& v)
{
    const float values[3] = {v.x, v.y, v.z};
    memcpy(p, values, sizeof(values));
}
}

namespace
{

// One run in the kernel's terms.
struct KernelRun
{
    const uint8_t* source;     // the first vertex's position
    size_t sourceStride;
    int normalOffset;          // from the position; -1 for none
    int tangentOffset;
    const uint8_t* copySource; // the first vertex's colour and texture coordinates; null for none
    size_t copyStride;
    size_t copyBytes;
    // Bit 0 here means that a white colour really is to be written, not just that the caller asked
    // for one where it is missing.
    int flags;
};

// A normal (3) or tangent (4) of floats in the position's stream, after it.
bool DirectionFits(const ChannelLayout& source, int channel, int dimension, int& offset)
{
    const ChannelInfo& position = source.channels[kShaderChannelVertex];
    const ChannelInfo& info = source.channels[channel];
    // Requiring the channel to come after the position keeps the offset positive, so -1 stays free
    // to mean none.
    if (!info.IsValid() || info.stream != position.stream || info.format != kChannelFormatFloat ||
        info.dimension != dimension || info.offset <= position.offset)
        return false;
    offset = info.offset - position.offset;
    return true;
}

// Whether the run fits the kernel's packed layout, and how: anything else
// stays with the plain loop.
bool FitKernelRun(const BatchVertexSource& source, uint32_t firstVertex, const ChannelLayout& destination, int flags,
                  KernelRun& run)
{
    // Walks the destination in layout order, with `at` as the offset the next channel must have; a
    // gap or another order ends the fit. The kernel is given no destination offsets or stride, so
    // a layout that differs would be written in the wrong places. After a false answer run is
    // partly filled and must not be used.
    const ChannelInfo* to = destination.channels;
    const ChannelInfo* from = source.layout.channels;
    const ChannelInfo& position = from[kShaderChannelVertex];
    if (!to[kShaderChannelVertex].IsValid() || to[kShaderChannelVertex].offset != 0 || !position.IsValid() ||
        position.format != kChannelFormatFloat || position.dimension != 3)
        return false;
    run.normalOffset = run.tangentOffset = -1;
    run.flags = flags & 2;
    uint32_t at = 12;
    if (to[kShaderChannelNormal].IsValid())
    {
        if (to[kShaderChannelNormal].offset != at || !DirectionFits(source.layout, kShaderChannelNormal, 3, run.normalOffset))
            return false;
        at += 12;
    }
    // Colour and texture coordinates: copied as one block, or a white colour
    // the source lacks written by the kernel ahead of it.
    uint32_t blockStart = at;
    int blockStream = -1;
    int shift = 0; // source offset minus destination offset, the same for the whole block
    for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    {
        if (!to[channel].IsValid())
            continue;
        if (to[channel].offset != at)
            return false;
        if (!from[channel].IsValid())
        {
            // Colour is the first channel of this loop, so the block is still empty here and can
            // simply start after the 4 white bytes.
            if (channel != kShaderChannelColor || (flags & 1) == 0)
                return false;
            run.flags |= 1;
            at += 4;
            blockStart = at;
            continue;
        }
        if (from[channel].format != to[channel].format || from[channel].dimension != to[channel].dimension)
            return false;
        if (blockStream < 0)
        {
            blockStream = from[channel].stream;
            // With texture coordinates at 40 in the source and 24 in the destination the shift is
            // 16. A following set at 32 must then sit at 48 in the same stream, or one copy could
            // not move both.
            shift = int(from[channel].offset) - int(to[channel].offset);
        }
        else if (from[channel].stream != blockStream || int(from[channel].offset) - int(to[channel].offset) != shift)
            return false;
        at += to[channel].dimension * GetVertexChannelFormatSize(to[channel].format);
    }
    run.copyBytes = at - blockStart;
    if (run.copyBytes % 4 != 0)
        return false;
    if (to[kShaderChannelTangent].IsValid() &&
        (to[kShaderChannelTangent].offset != at || !DirectionFits(source.layout, kShaderChannelTangent, 4, run.tangentOffset)))
        return false;
    run.sourceStride = source.strides[position.stream];
    run.source = source.streams[position.stream] + size_t(firstVertex) * run.sourceStride + position.offset;
    run.copySource = nullptr;
    run.copyStride = 0;
    if (run.copyBytes != 0)
    {
        run.copyStride = source.strides[blockStream];
        run.copySource = source.streams[blockStream] + size_t(firstVertex) * run.copyStride + blockStart + shift;
    }
    return run.source != nullptr && (run.copyBytes == 0 || run.copySource != nullptr);
}
}

ORVIX_DEFINE_HOOK_SLOT(BatchVertexKernel, BatchVertexKernel)

BatchVertexKernel GetBatchVertexKernel() { return GetBatchVertexKernelHook().Get(); }

// Tries the kernel first and falls back to a loop over vertices and channels. No stride is passed
// in: the loop takes the furthest channel end as the distance between vertices, so a caller that
// appends meshes must advance by that same amount.
uint32_t TransformBatchVertices(uint8_t* destination, const Matrix4x4f& matrix, const BatchVertexSource& source,
                                uint32_t firstVertex, uint32_t count, const ChannelLayout& destinationLayout, int flags)
{
    KernelRun run;
    BatchVertexKernel kernel = GetBatchVertexKernel();
    if (kernel != nullptr && count != 0 && FitKernelRun(source, firstVertex, destinationLayout, flags, run))
    {
        kernel(destination, matrix, count, run.source, run.normalOffset, run.tangentOffset, run.sourceStride,
               run.copySource, run.copyStride, run.copyBytes, run.flags);
        return count;
    }
    // The channels written, found once per mesh: where each goes in the
    // destination vertex and where its first source vertex is.
    struct ActiveChannel
    {
        int channel;
        uint32_t targetOffset;
        const uint8_t* from; // null: not in the source
        uint32_t sourceStride;
        uint32_t bytes;
    };
    ActiveChannel active[kShaderChannelCount];
    int activeCount = 0;
    uint32_t stride = 0;
    bool rotates = false;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = destinationLayout.channels[channel];
        if (!info.IsValid())
            continue;
        const uint32_t bytes = info.dimension * GetVertexChannelFormatSize(info.format);
        const uint32_t end = info.offset + bytes;
        stride = end > stride ? end : stride;
        const bool inSource = source.layout.channels[channel].IsValid();
        const uint8_t stream = source.layout.channels[channel].stream;
        active[activeCount++] = {channel, info.offset, inSource ? SourceChannel(source, channel, firstVertex) : nullptr,
                                 inSource ? source.strides[stream] : 0u, bytes};
        rotates = rotates || channel == kShaderChannelNormal || channel == kShaderChannelTangent;
    }
    Matrix3x3f rotation;
    Matrix3x3f normalMatrix;
    if (rotates)
    {
        Matrix3x3FromMatrix4x4(matrix, rotation);
        // Under uneven scale normals need their own matrix: with scale (2, 1, 1) a normal (1, 1,
        // 0) becomes (0.5, 1, 0) and stays perpendicular to its surface, where the plain matrix
        // would give (2, 1, 0). Tangents lie in the surface and use the plain one.
        normalMatrix = rotation;
        if (flags & 2)
            InvertTransposeMatrix3x3(normalMatrix);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t* out = destination + size_t(i) * stride;
        for (int a = 0; a < activeCount; ++a)
        {
            const ActiveChannel& channel = active[a];
            uint8_t* target = out + channel.targetOffset;
            const uint8_t* from = channel.from != nullptr ? channel.from + size_t(i) * channel.sourceStride : nullptr;
            switch (channel.channel)
            {
                case kShaderChannelVertex:
                    WriteVector3(target, matrix.MultiplyPoint3(ReadVector3(from)));
                    break;
                case kShaderChannelNormal:
                    WriteVector3(target, normalMatrix.MultiplyVector3(ReadVector3(from)));
                    break;
                case kShaderChannelTangent:
                    WriteVector3(target, rotation.MultiplyVector3(ReadVector3(from)));
                    // The fourth float is no part of the direction, so it bypasses the matrix.
                    memcpy(target + 12, from + 12, 4);
                    break;
                default:
                    // With a layout from BuildBatchChannelLayout and the same colour flag, a null
                    // source here is the added colour.
                    if (channel.channel == kShaderChannelColor && (flags & 1) && from == nullptr)
                        memset(target, 0xFF, 4);
                    else if (from != nullptr)
                        memcpy(target, from, channel.bytes);
                    break;
            }
        }
    }
    return count;
}

// Opens a batch that the append calls share through m_Batch until EndDynamicBatching. The two
// counts are totals for the whole batch, since its chunk is reserved once, here.
void GfxDevice::BeginDynamicBatching(const VertexInputBindings& bindings, uint32_t channelMask, uint32_t stride,
                                     VertexDeclaration* declaration, uint32_t vertexCount, uint32_t indexCount, int topology)
{
    m_Batch.startTicks = static_cast<int64_t>(GetHighResolutionTicks());
    m_Batch.bindings = bindings;
    m_Batch.channelMask = channelMask;
    m_Batch.stride = stride;
    m_Batch.declaration = declaration;
    m_Batch.topology = topology;
    m_Batch.vertexCount = 0;
    m_Batch.indexCount = 0;
    m_Batch.objectCount = 0;
    m_Batch.reservedVertices = vertexCount;
    m_Batch.reservedIndices = ReservedIndexCount(indexCount, topology);
    const int chunkTopology = topology == kPrimitiveQuads ? static_cast<int>(kPrimitiveTriangles) : topology;
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // A failed reservation leaves the batch closed; the append calls and EndDynamicBatching then
    // return at once.
    m_Batch.open = AcquireDynamicVBO().GetChunk(stride, vertexCount, m_Batch.reservedIndices, chunkTopology, &vertices, &indices);
    m_Batch.vertexWrite = m_Batch.open ? static_cast<uint8_t*>(vertices) : nullptr;
    m_Batch.indexWrite = m_Batch.open ? indices : nullptr;
}

// Does no bounds check; DynamicBatchMesh makes sure of the room first. It must run before
// m_Batch.vertexCount grows, because that count is the base of the mesh being added.
void GfxDevice::WriteDynamicBatchIndices(const uint16_t* indices, uint32_t indexCount, uint32_t firstVertex)
{
    uint16_t* out = m_Batch.indexWrite;
    const uint32_t base = m_Batch.vertexCount;
    uint32_t written = 0;
    if (m_Batch.topology == kPrimitiveQuads)
    {
        const uint16_t delta = static_cast<uint16_t>(base - firstVertex);
        // Quad 0, 1, 2, 3 on base 4 becomes 4, 5, 6, 4, 6, 7: two triangles sharing the a-c
        // diagonal. Up to three left-over indices are dropped, in step with the division by 4 in
        // the reservation.
        for (uint32_t q = 0; q + 3 < indexCount; q += 4)
        {
            const uint16_t a = indices[q] + delta, b = indices[q + 1] + delta;
            const uint16_t c = indices[q + 2] + delta, d = indices[q + 3] + delta;
            const uint16_t quad[6] = {a, b, c, a, c, d};
            memcpy(out + written, quad, sizeof(quad));
            written += 6;
        }
    }
    else
    {
        const bool strip = m_Batch.topology == kPrimitiveTriangleStrip;
        // Base 0 for the first mesh holds back the join, as no index precedes it in the chunk.
        written = CopyIndicesRebased(out, indices, indexCount, firstVertex, m_Batch.indexCount == 0 ? 0 : base, strip);
        // A strip of odd length repeats its last index, so the next one starts on an even index.
        if (strip && (indexCount & 1) != 0 && indexCount > 0)
        {
            // Triangles of a strip alternate in winding, so a strip starting on an odd index would
            // face the wrong way. Five indices are padded to 6, the next join adds 2, and the new
            // strip starts at 8.
            out[written] = out[written - 1];
            ++written;
        }
    }
    m_Batch.indexWrite += written;
    m_Batch.indexCount += written;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, int flags)
{
    if (!m_Batch.open)
        return;
    // A strip adds the join and one padding index besides its own.
    const uint32_t indexBudget = m_Batch.topology == kPrimitiveQuads ? indexCount / 4 * 6
                                 : m_Batch.topology == kPrimitiveTriangleStrip ? indexCount + 3 : indexCount;
    // A mesh that does not fit is left out whole and the batch stays open. For a strip of 5 the
    // budget is 8: 2 for the join, 5 of its own, 1 for padding.
    if (m_Batch.vertexCount + vertexCount > m_Batch.reservedVertices || m_Batch.indexCount + indexBudget > m_Batch.reservedIndices)
        return;
    WriteDynamicBatchIndices(indices, indexCount, firstVertex);
    ChannelLayout layout;
    // The layout is rebuilt from this mesh's source, so the meshes of a batch must yield the
    // layout of m_Batch.declaration; vertexWrite below moves by m_Batch.stride, not by the stride
    // this call answers.
    BuildBatchChannelLayout(source.layout, m_Batch.channelMask, (flags & 1) != 0, layout);
    const uint32_t written = TransformBatchVertices(m_Batch.vertexWrite, matrix, source, firstVertex, vertexCount, layout, flags);
    m_Batch.vertexWrite += size_t(written) * m_Batch.stride;
    m_Batch.vertexCount += written;
    m_Batch.objectCount++;
}

void GfxDevice::DynamicBatchSprite(const Matrix4x4f& matrix, const void* vertices, uint32_t vertexCount,
                                   const uint16_t* indices, uint32_t indexCount, uint32_t color)
{
    if (!m_Batch.open || m_Batch.vertexCount + vertexCount > m_Batch.reservedVertices ||
        m_Batch.indexCount + indexCount > m_Batch.reservedIndices)
        return;
    // Source records: position (three floats) and one texture coordinate (two floats).
    // A flat sprite faces along the matrix's -z axis and runs along its x axis:
    // those are the normal and the tangent (w -1), not normalised.
    const uint8_t* in = static_cast<const uint8_t*>(vertices);
    // The writes below follow the channel order of BuildBatchChannelLayout, so sprites match a
    // declaration made that way. With the four optional channels present a vertex takes 12 + 12 +
    // 4 + 8 + 16 = 52 bytes.
    const bool writeNormal = (m_Batch.channelMask & kNormalChannelBit) != 0;
    const bool writeColor = (m_Batch.channelMask & kColorChannelBit) != 0;
    const bool writeUV = (m_Batch.channelMask & kTexCoord0ChannelBit) != 0;
    const bool writeTangent = (m_Batch.channelMask & kTangentChannelBit) != 0;
    const Vector3f axisZ = matrix.GetAxisZ();
    const Vector3f normal(-axisZ.x, -axisZ.y, -axisZ.z);
    const Vector3f axisX = matrix.GetAxisX();
    const float tangent[4] = {axisX.x, axisX.y, axisX.z, -1.0f};
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        uint8_t* out = m_Batch.vertexWrite + size_t(i) * m_Batch.stride;
        const uint8_t* record = in + size_t(i) * 20;
        WriteVector3(out, matrix.MultiplyPoint3(ReadVector3(record)));
        size_t offset = 12;
        if (writeNormal)
        {
            WriteVector3(out + offset, normal);
            offset += 12;
        }
        if (writeColor)
        {
            memcpy(out + offset, &color, 4);
            offset += 4;
        }
        if (writeUV)
        {
            memcpy(out + offset, record + 12, 8);
            offset += 8;
        }
        if (writeTangent)
            memcpy(out + offset, tangent, sizeof(tangent));
    }
    // Sprite indices count from the sprite's own first vertex: after 8 vertices in the batch,
    // index 2 becomes 10. The base has to be read before vertexCount moves on.
    const uint16_t base = static_cast<uint16_t>(m_Batch.vertexCount);
    for (uint32_t i = 0; i < indexCount; ++i)
        m_Batch.indexWrite[i] = static_cast<uint16_t>(indices[i] + base);
    m_Batch.indexWrite += indexCount;
    m_Batch.indexCount += indexCount;
    m_Batch.vertexWrite += size_t(vertexCount) * m_Batch.stride;
    m_Batch.vertexCount += vertexCount;
    m_Batch.objectCount++;
}

void GfxDevice::DynamicBatchBillboards(const void* items, int itemCount, const void* templates, int count, BillboardWriter writer)
{
    if (!m_Batch.open || writer == nullptr)
        return;
    uint32_t vertices = 0;
    uint32_t indices = 0;
    // The writer fills chunk memory directly and reports what it used through vertices and
    // indices. It has to keep to the reserved room itself, because the counts are known here only
    // after it has written.
    const int objects = writer(m_Batch.vertexWrite, m_Batch.indexWrite, m_Batch.vertexCount, items, itemCount, templates,
                               count, vertices, indices);
    m_Batch.vertexWrite += size_t(vertices) * m_Batch.stride;
    m_Batch.indexWrite += indices;
    m_Batch.vertexCount += vertices;
    m_Batch.indexCount += indices;
    m_Batch.objectCount += objects > 0 ? objects : 0;
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    if (!m_Batch.open)
        return;
    // Closing first turns a second call, or a late append, into a no-op.
    m_Batch.open = false;
    DynamicVBO& vbo = AcquireDynamicVBO();
    vbo.ReleaseChunk(m_Batch.vertexCount, m_Batch.indexCount);
    // The vertices went through their own matrices when written, so no object's world matrix may
    // apply again. One transformType sets the winding for the whole batch, hence mirrored and
    // unmirrored objects cannot share one.
    SetWorldMatrixAndWinding(Matrix4x4f(), transformType);
    vbo.DrawChunk(m_Batch.bindings, m_Batch.declaration);
    // Quads were written as triangles.
    const int drawnTopology = m_Batch.topology == kPrimitiveQuads ? static_cast<int>(kPrimitiveTriangles) : m_Batch.topology;
    // Two quads were written as 12 indices and so count as 4 triangles; objectCount tells the
    // statistics how many objects the single draw stood for.
    AddDrawCallStats(GetPrimitiveCount(static_cast<int>(m_Batch.indexCount), drawnTopology),
                     static_cast<int>(m_Batch.vertexCount), static_cast<int>(m_Batch.objectCount));
    m_Stats.AddBatchTicks(static_cast<int64_t>(GetHighResolutionTicks()) - m_Batch.startTicks);
    m_Batch.vertexWrite = nullptr;
    m_Batch.indexWrite = nullptr;
}
