// The editing and query operations of a mesh: channels, indices, submeshes,
// normals, clearing and skin.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinningKernels.h"

namespace
{
// Builds one message for the array setters that share SetChannel; arrayName is the script-facing
// property name, such as "normals" or "uv2". The text is built in a fixed 256-byte buffer, and
// snprintf cuts off a longer result rather than overrunning it.
void ReportOutOfBounds(const char* arrayName)
{
    char message[256];
    snprintf(message, sizeof(message),
             "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
             arrayName);
    ErrorString(message);
}
}

// Replaces the positions and, when count differs, the size of the whole vertex block. Both
// refusals come before UnshareMeshData, so a rejected call leaves the mesh and its shared record
// as they were. Channels other than position keep their values for the vertices that remain.
bool Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (count > kMeshMaxVertexCount)
    {
        ErrorStringWithContext("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
                               GetInstanceID());
        return false;
    }
    const uint32_t oldCount = static_cast<uint32_t>(GetVertexCount());
    // Shrinking is refused while a stored index still points past the new end. Going from 4
    // vertices to 3 fails if index 3 occurs in any submesh, so a caller who wants a smaller mesh
    // must replace or clear the indices first. Growing needs no such scan.
    if (count < oldCount)
    {
        const std::vector<uint8_t>& indexBytes = m_SharedData->m_IndexBuffer;
        // The index buffer is kept as raw bytes but holds 16-bit indices, hence the division by 2
        // in the loop and the factor 2 wherever firstByte is computed.
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(indexBytes.data());
        for (size_t i = 0; i < indexBytes.size() / 2; ++i)
        {
            if (indices[i] >= count)
            {
                ErrorStringWithContext("Mesh.vertices is too small. The supplied vertex array has less vertices than "
                                       "are referenced by the triangles array.",
                                       GetInstanceID());
                return false;
            }
        }
    }
    SharedMeshData& data = UnshareMeshData();
    const uint32_t positionBit = 1u << VertexChannel::Position;
    if (count != oldCount)
    {
        // The position bit is added to the mask, so a mesh that had no position channel gets one
        // here. InitChannelDefaults then leaves that bit out, because the loop further down writes
        // the position of each vertex anyway.
        ResizeVertices(count, GetChannelMask() | positionBit, 0, kDefaultChannelFormats);
        // Appended vertices always get the channel defaults: the block is
        // not cleared by the resize, and its bytes reach the device and scripts.
        if (count > oldCount)
            data.m_VertexData.InitChannelDefaults(oldCount, count - oldCount, GetChannelMask() & ~positionBit);
    }
    // The copy below moves raw Vector3f values, so the channel must be exactly three 32-bit floats
    // first. The iterator is fetched after this step, since a format change may lay out the block
    // anew and leave older pointers stale.
    const ChannelInfo& info = data.m_VertexData.GetChannel(VertexChannel::Position);
    if (info.format != VertexComponentFormat::Float32 || info.dimension != 3)
        SetChannelFormat(VertexChannel::Position, VertexComponentFormat::Float32, 3);
    const VertexChannelIterator it = data.m_VertexData.GetChannelIterator(VertexChannel::Position);
    for (uint32_t v = 0; v < count; ++v)
        memcpy(it.At(v), &positions[v], sizeof(Vector3f));
    MarkDataChanged(positionBit, false);
    // Bounds are recomputed here only when the count changed. Moving the vertices of a mesh at an
    // unchanged count does not reach this call.
    if (count != oldCount)
        RecalculateBounds();
    return true;
}

// Creates or re-formats the channel as Float32 x dimension and copies the
// values; null or zero count removes it. Counts must match the vertices.
// A change sets vertices dirty and tells the users.
void Mesh::SetChannel(int channel, int dimension, const void* values, uint32_t count, const char* arrayName)
{
    SharedMeshData& data = UnshareMeshData();
    uint32_t masks[kVertexStreamCount];
    GetStreamMasksForLayout(masks);
    if (values == nullptr || count == 0)
    {
        // The channel's bit goes in the removal mask of Resize while the vertex count stays the
        // same, so the other channels survive. This branch comes before the count check, which is
        // why passing zero values removes the channel instead of reporting a size mismatch.
        data.m_VertexData.Resize(data.m_VertexData.GetVertexCount(), 0, 1u << channel, masks, kDefaultChannelFormats);
        MarkDataChanged(1u << channel, false);
        return;
    }
    if (count != static_cast<uint32_t>(GetVertexCount()))
    {
        ReportOutOfBounds(arrayName);
        return;
    }
    const ChannelInfo& info = data.m_VertexData.GetChannel(channel);
    const int format = channel == VertexChannel::Color && dimension == 0 ? VertexComponentFormat::UNorm8
                                                                         : VertexComponentFormat::Float32;
    const int wantedDimension = dimension == 0 ? 4 : dimension;
    // The stored channel is rebuilt only when it is missing or has another shape. Writing Vector2f
    // values to a UV set that holds 3 floats reformats it to 2, while repeating a call with the
    // same shape reuses the layout.
    if (!data.m_VertexData.HasChannel(channel) || info.format != format || info.dimension != wantedDimension)
        SetChannelFormat(channel, format, wantedDimension);
    const VertexChannelIterator it = data.m_VertexData.GetChannelIterator(channel);
    // Bytes per vertex in the source array, which is also its stride: a float normal takes 4 * 3 =
    // 12 bytes, so vertex 5 is read from byte 60. The destination stride belongs to the iterator
    // and may be larger where channels are interleaved.
    const size_t size = static_cast<size_t>(GetVertexFormatSize(format)) * wantedDimension;
    const uint8_t* source = static_cast<const uint8_t*>(values);
    for (uint32_t v = 0; v < count; ++v)
        memcpy(it.At(v), source + v * size, size);
    MarkDataChanged(1u << channel, false);
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetChannel(VertexChannel::Normal, 3, normals, count, "normals");
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetChannel(VertexChannel::Tangent, 4, tangents, count, "tangents");
}

void Mesh::SetUV(int set, const Vector2f* uvs, uint32_t count)
{
    SetUVWithDimension(set, reinterpret_cast<const float*>(uvs), 2, count);
}

// Sets run from 0 to 3 and dimensions from 1 to 4; anything else is ignored without a message.
// Dimension 0 has to be stopped here because SetChannel would turn it into 4 and read more floats
// than the caller supplied.
void Mesh::SetUVWithDimension(int set, const float* values, int dimension, uint32_t count)
{
    if (set < 0 || set > 3 || dimension <= 0 || dimension > 4)
        return;
    const int channel = VertexChannel::UV0 + set;
    SetChannel(channel, dimension, values, count, set == 1 ? "uv2" : "uv");
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    // Dimension 0 asks SetChannel for the byte form.
    SetChannel(VertexChannel::Color, 0, colors, count, "colors");
}

void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    SetChannel(VertexChannel::Color, 4, colors, count, "colors");
}

// Reads one channel into a tightly packed array with conversion; a channel
// the mesh lacks reads as zeros.
void Mesh::ExtractChannel(int channel, ChannelFormat format, void* out) const
{
    const uint32_t count = static_cast<uint32_t>(GetVertexCount());
    // Clearing comes first so that the early return for a missing channel still leaves defined
    // output. The caller's buffer must hold vertex count * component size * dimension bytes, for
    // example 12 bytes per vertex for three floats.
    memset(out, 0, static_cast<size_t>(count) * GetVertexFormatSize(format.format) * format.dimension);
    const VertexData& data = m_SharedData->m_VertexData;
    if (!data.HasChannel(channel))
        return;
    // The caller's array is wrapped as a VertexData with a single channel, so the ordinary channel
    // copy does the conversion from the stored format to the requested one and no separate
    // unpacking code is needed.
    VertexData external;
    external.InitExternalChannel(out, count, channel, format);
    data.CopyChannelsTo(count, 1u << channel, external);
}

void Mesh::ExtractVertices(Vector3f* out) const
{
    ExtractChannel(VertexChannel::Position, ChannelFormat{VertexComponentFormat::Float32, 3}, out);
}

void Mesh::ExtractNormals(Vector3f* out) const
{
    ExtractChannel(VertexChannel::Normal, ChannelFormat{VertexComponentFormat::Float32, 3}, out);
}

void Mesh::ExtractTangents(Vector4f* out) const
{
    ExtractChannel(VertexChannel::Tangent, ChannelFormat{VertexComponentFormat::Float32, 4}, out);
}

void Mesh::ExtractColors(ColorRGBAf* out) const
{
    ExtractChannel(VertexChannel::Color, ChannelFormat{VertexComponentFormat::Float32, 4}, out);
}

void Mesh::ExtractColors32(ColorRGBA32* out) const
{
    ExtractChannel(VertexChannel::Color, ChannelFormat{VertexComponentFormat::UNorm8, 4}, out);
}

// With a set or dimension out of range, out is left untouched, unlike a valid set that the mesh
// lacks, which is filled with zeros.
void Mesh::ExtractUV(int set, float* out, int dimension) const
{
    if (set < 0 || set > 3 || dimension <= 0 || dimension > 4)
        return;
    ExtractChannel(VertexChannel::UV0 + set, ChannelFormat{VertexComponentFormat::Float32, static_cast<uint8_t>(dimension)},
                   out);
}

// Grows or shrinks one submesh's slice of the common index buffer and shifts the slices after it.
// It relies on the submeshes lying in order with no gaps. The new contents are not written here:
// SetIndices does that, and until then the slice holds leftover indices and zeros.
void Mesh::ReplaceSubMeshIndexData(size_t submesh, uint32_t count, int topology)
{
    std::vector<uint8_t>& indices = m_SharedData->m_IndexBuffer;
    SubMesh& sub = m_SubMeshes[submesh];
    // Change in bytes, signed, computed in 64 bits so that shrinking does not wrap. Going from 6
    // indices to 3 gives -6, and the erase drops 6 bytes from the front of the slice; going from 3
    // to 6 gives +6 and inserts 6 zero bytes at its end.
    const int64_t delta = 2 * (static_cast<int64_t>(count) - sub.indexCount);
    if (delta <= 0)
        indices.erase(indices.begin() + sub.firstByte, indices.begin() + sub.firstByte - delta);
    else
        indices.insert(indices.begin() + sub.firstByte + 2 * sub.indexCount, static_cast<size_t>(delta), 0);
    sub.indexCount = count;
    sub.topology = topology;
    // Each following start is derived from the slice before it, so the loop must run upwards and
    // after indexCount has been updated.
    for (size_t i = submesh + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + 2 * m_SubMeshes[i - 1].indexCount;
}

// Derives the vertex span that the submesh's indices touch. Indices 5, 9, 7 give firstVertex 5 and
// vertexCount 5, counting the unused vertices in between. An empty submesh gets 0 and 0, since
// GetIndexRange has no lowest or highest to return for it.
void Mesh::UpdateSubMeshVertexRange(size_t submesh)
{
    SubMesh& sub = m_SubMeshes[submesh];
    const uint16_t* indices = GetSubMeshIndexPointer(submesh);
    if (indices == nullptr || sub.indexCount == 0)
    {
        sub.firstVertex = sub.vertexCount = 0;
        return;
    }
    uint32_t lowest, highest;
    GetIndexRange(indices, sub.indexCount, lowest, highest);
    sub.firstVertex = lowest;
    sub.vertexCount = highest - lowest + 1u;
}

// Replaces one submesh's indices. The checks run before the index buffer is touched, so a refused
// call keeps the old indices. With kMeshIndicesDontCopy the input is neither read nor checked: the
// slice is only resized, and the caller is responsible for what it holds. A null pointer with
// count 0 is valid and empties the submesh.
bool Mesh::SetIndices(size_t submesh, const void* indices, uint32_t count, int topology, int options)
{
    UnshareMeshData();
    if (indices == nullptr && count != 0 && (options & kMeshIndicesDontCopy) == 0)
    {
        ErrorStringWithContext("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (submesh >= m_SubMeshes.size())
    {
        ErrorStringWithContext("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    // A code outside the table would be stored and later drawn and counted
    // as nothing, the indices kept but never shown.
    if (topology < kMeshTopologyTriangles || topology > kMeshTopologyPoints)
    {
        char message[160];
        snprintf(message, sizeof(message),
                 "Failed setting indices. Unknown mesh topology %d (known: 0 triangles to 5 points); the submesh is "
                 "left as it was.",
                 topology);
        ErrorStringWithContext(message, GetInstanceID());
        return false;
    }
    // Only plain triangle lists are held to a multiple; strips, quads, lines and points take any
    // count. AppendSubMeshTriangles leaves out an incomplete quad at the end.
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        ErrorStringWithContext("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                               GetInstanceID());
        return false;
    }
    const bool shorts = (options & kMeshIndices16Bit) != 0;
    const uint32_t vertexCount = static_cast<uint32_t>(GetVertexCount());
    // The range of 16-bit input, found while checking it, is the submesh's
    // vertex range as well.
    uint32_t lowest = 0, largest = 0;
    const bool rangeKnown = shorts && (options & kMeshIndicesDontCopy) == 0 && count != 0;
    if ((options & kMeshIndicesDontCopy) == 0 && count != 0)
    {
        // The largest index decides; one pass over the input.
        if (shorts)
            GetIndexRange(static_cast<const uint16_t*>(indices), count, lowest, largest);
        else
            largest = *std::max_element(static_cast<const uint32_t*>(indices), static_cast<const uint32_t*>(indices) + count);
        // The test is made on the full 32-bit value, before the narrowing below. Without it, index
        // 65537 would be stored as 1 and quietly point at the wrong vertex.
        if (largest >= vertexCount)
        {
            char message[192];
            snprintf(message, sizeof(message),
                     "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, "
                     "VertexCount: %d",
                     static_cast<int>(count), static_cast<int>(vertexCount));
            ErrorStringWithContext(message, GetInstanceID());
            return false;
        }
    }
    // From here on the call succeeds. This step may reallocate the index buffer, so the write
    // pointer below has to be taken after it, using the submesh's own firstByte.
    ReplaceSubMeshIndexData(submesh, count, topology);
    if ((options & kMeshIndicesDontCopy) == 0 && count != 0)
    {
        uint16_t* out = reinterpret_cast<uint16_t*>(m_SharedData->m_IndexBuffer.data() + m_SubMeshes[submesh].firstByte);
        if (shorts)
            memcpy(out, indices, count * sizeof(uint16_t));
        else
            for (uint32_t i = 0; i < count; ++i)
                out[i] = static_cast<uint16_t>(static_cast<const uint32_t*>(indices)[i]);
    }
    SubMesh& sub = m_SubMeshes[submesh];
    // Takes the whole vertex range and the mesh's present bounds instead of scanning the indices.
    // This is cheaper, but it is only as tight as m_LocalAABB is at this moment.
    if (options & kMeshIndicesWholeMeshRange)
    {
        sub.firstVertex = 0;
        sub.vertexCount = vertexCount;
        sub.localAABB = m_LocalAABB;
    }
    else
    {
        if (rangeKnown)
        {
            sub.firstVertex = lowest;
            // Both ends are included, hence the + 1: lowest 10 and largest 12 give 3 vertices. The
            // values come from the check above, which saves a second pass over the indices.
            sub.vertexCount = largest - lowest + 1u;
        }
        else
            UpdateSubMeshVertexRange(submesh);
        // Bounds depend on the new indices, so they are computed after the copy and the range, and
        // the listeners are told last, once the values are in place.
        if ((options & kMeshIndicesNoBounds) == 0)
        {
            RecalculateSubMeshBounds(submesh);
            NotifyBoundsListeners();
        }
    }
    MarkDataChanged(0, true);
    return true;
}

bool Mesh::SetIndicesFromInts(size_t submesh, const uint32_t* indices, uint32_t count, int topology)
{
    return SetIndices(submesh, indices, count, topology, kMeshIndicesMarkCollisionStale);
}

// The 16-bit flag must match the pointer type. SetIndices takes a void pointer and has no other
// way to know how wide the elements are.
bool Mesh::SetIndicesFromShorts(size_t submesh, const uint16_t* indices, uint32_t count, int topology)
{
    return SetIndices(submesh, indices, count, topology, kMeshIndicesMarkCollisionStale | kMeshIndices16Bit);
}

// Lays out all submeshes at once and returns the zeroed buffer for the caller to fill. Counts {3,
// 6} give starts at bytes 0 and 6 and a buffer of 18 bytes. Previous submeshes are discarded, and
// vertex ranges stay at their defaults until set, for instance through SetSubMeshVertexRange. The
// result is null when there are no indices, and it is valid only until the index buffer is next
// resized.
uint16_t* Mesh::ResizeTriangleLists(const size_t* indexCounts, size_t count)
{
    std::vector<uint8_t>& indices = UnshareMeshData().m_IndexBuffer;
    m_SubMeshes.assign(count, SubMesh());
    size_t total = 0;
    for (size_t i = 0; i < count; ++i)
    {
        m_SubMeshes[i].firstByte = static_cast<uint32_t>(2 * total);
        m_SubMeshes[i].indexCount = static_cast<uint32_t>(indexCounts[i]);
        total += indexCounts[i];
    }
    indices.assign(2 * total, 0);
    return total != 0 ? reinterpret_cast<uint16_t*>(indices.data()) : nullptr;
}

void Mesh::SetSubMeshVertexRange(size_t submesh, uint32_t firstVertex, uint32_t vertexCount)
{
    m_SubMeshes[submesh].firstVertex = firstVertex;
    m_SubMeshes[submesh].vertexCount = vertexCount;
}

void Mesh::SetSubMeshCount(size_t count, bool recalculateBounds)
{
    std::vector<uint8_t>& indices = UnshareMeshData().m_IndexBuffer;
    if (count == 0)
    {
        indices.clear();
        m_SubMeshes.clear();
        return;
    }
    if (count < m_SubMeshes.size())
    {
        // The first dropped submesh starts where the last kept one ends, so its firstByte is the
        // new buffer size. With starts 0, 6 and 18, shrinking to 2 keeps 18 bytes. The min
        // prevents this from ever growing the buffer.
        indices.resize(std::min<size_t>(indices.size(), m_SubMeshes[count].firstByte));
        m_SubMeshes.resize(count);
        return;
    }
    if (count == m_SubMeshes.size())
        return;
    while (m_SubMeshes.size() < count)
    {
        SubMesh sub;
        // New submeshes are empty and start at the end of the buffer, which keeps the ordered,
        // gapless layout that ReplaceSubMeshIndexData needs when they are filled later.
        sub.firstByte = static_cast<uint32_t>(indices.size());
        m_SubMeshes.push_back(sub);
    }
    if (recalculateBounds)
        RecalculateBounds();
}

// Adds to the list without clearing it, which lets GetTriangles join the submeshes. Strips and
// quads are converted to separate triangles. A line or point submesh reports an error and adds
// nothing, while GetTriangles carries on with the next one.
void Mesh::AppendSubMeshTriangles(size_t submesh, std::vector<uint32_t>& triangles) const
{
    if (submesh >= m_SubMeshes.size())
    {
        ErrorStringWithContext("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const SubMesh& sub = m_SubMeshes[submesh];
    if (sub.topology == kMeshTopologyLines || sub.topology == kMeshTopologyLineStrip || sub.topology == kMeshTopologyPoints)
    {
        ErrorStringWithContext("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
        return;
    }
    const uint16_t* indices = GetSubMeshIndexPointer(submesh);
    if (indices == nullptr)
        return;
    const uint32_t n = sub.indexCount;
    if (sub.topology == kMeshTopologyTriangles)
        triangles.insert(triangles.end(), indices, indices + n);
    else if (sub.topology == kMeshTopologyTriangleStrip)
    {
        // Every second strip triangle has its first two corners swapped to keep one winding: 0, 1,
        // 2, 3 becomes (0, 1, 2) and (2, 1, 3). Triangles with a repeated corner are skipped, but
        // k still counts them, so the parity of the later ones stays right. The form k + 2 < n
        // avoids unsigned wrap for short strips.
        for (uint32_t k = 0; k + 2 < n; ++k)
        {
            const uint32_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
            if (a == b || b == c || a == c)
                continue;
            const uint32_t triangle[3] = {k % 2 ? b : a, k % 2 ? a : b, c};
            triangles.insert(triangles.end(), triangle, triangle + 3);
        }
    }
    else if (sub.topology == kMeshTopologyQuads)
    {
        // Each quad is split along its first-to-third diagonal: 0, 1, 2, 3 gives (0, 1, 2) and (0,
        // 2, 3). One to three leftover indices at the end are ignored.
        for (uint32_t q = 0; q + 3 < n; q += 4)
        {
            const uint32_t pair[6] = {indices[q], indices[q + 1], indices[q + 2], indices[q], indices[q + 2], indices[q + 3]};
            triangles.insert(triangles.end(), pair, pair + 6);
        }
    }
}

void Mesh::GetTriangles(std::vector<uint32_t>& triangles) const
{
    triangles.clear();
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
        AppendSubMeshTriangles(i, triangles);
}

void Mesh::GetSubMeshTriangles(size_t submesh, std::vector<uint32_t>& triangles) const
{
    triangles.clear();
    AppendSubMeshTriangles(submesh, triangles);
}

// Returns the indices as stored, with no conversion to triangles, so any topology is accepted and
// the caller has to read them according to it.
void Mesh::GetIndices(size_t submesh, std::vector<uint32_t>& indices) const
{
    indices.clear();
    if (submesh >= m_SubMeshes.size())
    {
        ErrorStringWithContext("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const uint16_t* stored = GetSubMeshIndexPointer(submesh);
    if (stored != nullptr)
        indices.assign(stored, stored + m_SubMeshes[submesh].indexCount);
}

// The number counts through the converted triangles of all submeshes in order, so a quad takes two
// numbers. The full list is rebuilt on each call; a loop over many triangles should call
// GetTriangles once instead. On false, indices is not written.
bool Mesh::GetTriangle(uint32_t triangle, uint32_t* indices) const
{
    std::vector<uint32_t> all;
    GetTriangles(all);
    if (triangle >= all.size() / 3)
        return false;
    std::copy(all.begin() + 3 * triangle, all.begin() + 3 * triangle + 3, indices);
    return true;
}

void Mesh::RecalculateNormals()
{
    const uint32_t count = static_cast<uint32_t>(GetVertexCount());
    if (count != 0)
    {
        SharedMeshData& data = UnshareMeshData();
        const uint32_t both = (1u << VertexChannel::Position) | (1u << VertexChannel::Normal);
        uint32_t masks[kVertexStreamCount];
        GetStreamMasksForLayout(masks);
        ChannelFormat formats[VertexChannel::Count];
        data.m_VertexData.GetChannelFormats(formats);
        formats[VertexChannel::Position] = kDefaultChannelFormats[VertexChannel::Position];
        formats[VertexChannel::Normal] = kDefaultChannelFormats[VertexChannel::Normal];
        // Adds whichever of the two channels is missing and brings both to their default formats,
        // while the other channels keep theirs. It must come before the iterator is taken, because
        // the results are written as raw Vector3f values.
        data.m_VertexData.Resize(count, both, 0, masks, formats);

        std::vector<uint32_t> triangles;
        GetTriangles(triangles);
        std::vector<Vector3f> positions(count), normals(count, Vector3f(0, 0, 0));
        ExtractVertices(positions.data());
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
            if (i0 >= count || i1 >= count || i2 >= count)
                continue;
            // The cross product is left unnormalised on purpose of weighting: its length is twice
            // the triangle's area, so large faces pull a shared vertex's normal more than small
            // ones. A degenerate triangle adds zero.
            const Vector3f n = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
            normals[i0] += n;
            normals[i1] += n;
            normals[i2] += n;
        }
        const VertexChannelIterator out = data.m_VertexData.GetChannelIterator(VertexChannel::Normal);
        for (uint32_t v = 0; v < count; ++v)
        {
            const float length = Magnitude(normals[v]);
            // A vertex that no triangle uses, or whose face normals cancel out, has length 0 and
            // gets a zero normal instead of a division by zero.
            const Vector3f n = length > 0.0f ? normals[v] * (1.0f / length) : Vector3f(0, 0, 0);
            memcpy(out.At(v), &n, sizeof(n));
        }
    }
    m_VerticesDirty = true;
    NotifyObjectUsers(kOnDidModifyMesh);
}

// Leaves one empty submesh rather than none. With keepVertexLayout the channels, formats and
// streams survive at zero vertices, so refilling the mesh gives the same layout; otherwise the
// vertex data is swapped for an empty one and its memory goes with the temporary.
void Mesh::Clear(bool keepVertexLayout)
{
    SharedMeshData& data = UnshareMeshData();
    // Read before the data is dropped: the final MarkDataChanged has to name the channels that
    // existed, and without the layout the mask could no longer tell.
    const uint32_t channels = GetChannelMask();
    m_SubMeshes.assign(1, SubMesh());
    m_Shapes.Clear();
    data.m_IndexBuffer.clear();
    if (data.m_VertexData.GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            ChannelFormat formats[VertexChannel::Count];
            uint32_t masks[kVertexStreamCount];
            data.m_VertexData.GetChannelFormats(formats);
            data.m_VertexData.GetStreamMasks(masks);
            data.m_VertexData.Resize(0, 0, 0, masks, formats);
        }
        else
        {
            VertexData empty;
            data.m_VertexData.Swap(empty);
        }
        m_VerticesDirty = true;
    }
    data.m_Skin.clear();
    ClearSkinCache();
    MarkDataChanged(channels, true);
}

namespace
{
// Colour and the four texture-coordinate sets: copied unchanged by a transformed copy.
const uint32_t kCopiedUnchangedChannelsMask = 0x7C;
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // Read first: the source may be this mesh.
    const SharedMeshData& from = *source.m_SharedData;
    const uint32_t count = from.m_VertexData.GetVertexCount();
    const uint32_t channels = from.m_VertexData.GetChannelMask();
    const uint32_t positionBit = 1u << VertexChannel::Position, normalBit = 1u << VertexChannel::Normal,
                   tangentBit = 1u << VertexChannel::Tangent;
    // The arrays stay empty when the source lacks the channel, and the later loops then do nothing
    // for it. They also hold the input apart from the destination, which may be the very same
    // block.
    std::vector<Vector3f> positions((channels & positionBit) ? count : 0);
    std::vector<Vector3f> normals((channels & normalBit) ? count : 0);
    std::vector<Vector4f> tangents((channels & tangentBit) ? count : 0);
    if (!positions.empty())
        source.ExtractVertices(positions.data());
    if (!normals.empty())
        source.ExtractNormals(normals.data());
    if (!tangents.empty())
        source.ExtractTangents(tangents.data());

    SharedMeshData& data = UnshareMeshData();
    // True when the destination has its own record, either because the source is another mesh or
    // because unsharing just split this one off. Otherwise layout, indices, skin and untransformed
    // channels are already in place, and only positions, normals and tangents need rewriting.
    const bool otherRecord = &data != &from;
    if (otherRecord)
    {
        ChannelFormat formats[VertexChannel::Count];
        uint32_t masks[kVertexStreamCount];
        from.m_VertexData.GetChannelFormats(formats);
        from.m_VertexData.GetStreamMasks(masks);
        data.m_VertexData.Resize(count, channels, kAllVertexChannelsMask & ~channels, masks, formats);
        // A source whose CPU data was freed reads as zeros, so its copy is
        // zeros too, not what this mesh's channels held before.
        if (from.m_VertexData.GetDataPtr() == nullptr && data.m_VertexData.GetDataPtr() != nullptr)
            memset(data.m_VertexData.GetDataPtr(), 0, data.m_VertexData.GetDataSize());
        else
            from.m_VertexData.CopyChannelsTo(count, channels & kCopiedUnchangedChannelsMask, data.m_VertexData);
    }

    for (Vector3f& p : positions)
        p = matrix.MultiplyPoint3(p);
    Matrix3x3f linear(matrix);
    Matrix3x3f normalMatrix(matrix);
    // Normals need the inverse transpose to stay perpendicular under uneven scale. Scaling x by 2
    // turns the surface direction (1, -1, 0) into (2, -1, 0); the normal (1, 1, 0) becomes (0.5,
    // 1, 0), and their dot product is still 0. Tangents lie in the surface, so they use the plain
    // matrix, and their w is carried over unchanged.
    InvertTransposeMatrix3x3(normalMatrix);
    for (Vector3f& n : normals)
        n = NormalizeSafe(normalMatrix.MultiplyVector3(n));
    for (Vector4f& t : tangents)
    {
        const Vector3f direction = NormalizeSafe(linear.MultiplyVector3(Vector3f(t.x, t.y, t.z)));
        t = Vector4f(direction.x, direction.y, direction.z, t.w);
    }
    // Written through the conversion of the channel's own format.
    const struct
    {
        int channel;
        void* values;
        uint8_t dimension;
    } transformed[3] = {{VertexChannel::Position, positions.data(), 3},
                        {VertexChannel::Normal, normals.data(), 3},
                        {VertexChannel::Tangent, tangents.data(), 4}};
    for (const auto& t : transformed)
    {
        if ((channels & (1u << t.channel)) == 0 || count == 0)
            continue;
        VertexData external;
        external.InitExternalChannel(t.values, count, t.channel, ChannelFormat{VertexComponentFormat::Float32, t.dimension});
        external.CopyChannelsTo(count, 1u << t.channel, data.m_VertexData);
    }

    if (otherRecord)
    {
        data.m_IndexBuffer = from.m_IndexBuffer;
        data.m_Skin = from.m_Skin;
    }
    if (&source != this)
        m_SubMeshes = source.m_SubMeshes;
    m_LocalAABB = source.m_LocalAABB;
    // Before the users hear of the change: what they may ask for is rebuilt.
    ClearSkinCache();
    MarkDataChanged(channels, true);
}

// The count must equal the vertex count, or be 0 to remove the skin. Cached bone data is dropped
// first because it was derived from the old influences, and the device formats are reapplied last
// because they depend on whether the mesh now has a skin.
bool Mesh::SetBoneWeights(const BoneInfluence* influences, uint32_t count)
{
    SharedMeshData& data = UnshareMeshData();
    ClearSkinCache();
    if (count != 0)
    {
        if (count != static_cast<uint32_t>(GetVertexCount()))
        {
            ErrorStringWithContext("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                                   "Mesh.vertices array.",
                                   GetInstanceID());
            return false;
        }
        data.m_Skin.assign(influences, influences + count);
        NotifyObjectUsers(kOnDidModifyMesh);
    }
    else
        data.m_Skin.clear();
    // A skinned mesh keeps the channels that skinning rewrites in stream 0.
    ApplyDeviceVertexFormats();
    m_VerticesDirty = true;
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* poses, uint32_t count)
{
    UnshareMeshData().m_BindPose.assign(poses, poses + count);
    // The bone boxes are in the bind poses' spaces.
    m_CachedBonesBounds.clear();
}

void Mesh::SetBlendShapeData(const BlendShapeData& shapes)
{
    m_Shapes = shapes;
    // The bone boxes hold the shape deltas.
    m_CachedBonesBounds.clear();
}

void Mesh::ClearSkinCache()
{
    m_CachedBonesBounds.clear();
    // Minus 1 makes ValidateBoneIndices scan the influences again at its next call.
    m_MaxBoneIndex = -1;
    ReleaseSkinBuffers();
    // A record someone else still holds keeps the forms it may be reading;
    // they follow its own skin, which no edit changes.
    if (m_SharedData->GetRefCount() == 1)
    {
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        // GetSkinForBoneCount sees the empty vectors and rebuilds them when asked.
        std::vector<BoneInfluence2>().swap(m_SharedData->m_Skin2);
        std::vector<int32_t>().swap(m_SharedData->m_Skin1);
    }
}

// m_MaxBoneIndex caches the scan: -1 means not scanned or no skin, -2 means a negative index was
// found, and other values are the largest index. The bind pose count is compared afresh on each
// call, so SetBindposes need not reset the cache. With 3 poses, 2 passes and 3 fails; an unskinned
// mesh passes.
bool Mesh::ValidateBoneIndices()
{
    const SharedMeshData& data = *m_SharedData;
    if (m_MaxBoneIndex == -1)
    {
        int largest = -1;
        for (size_t v = 0; v < data.m_Skin.size() && largest != -2; ++v)
        {
            for (int k = 0; k < 4 && largest != -2; ++k)
            {
                // All four indices are checked, even those with zero weight, because a consumer
                // may look up the bone before it looks at the weight.
                const int index = data.m_Skin[v].boneIndex[k];
                largest = index < 0 ? -2 : std::max(largest, index);
            }
        }
        m_MaxBoneIndex = largest;
    }
    return m_MaxBoneIndex != -2 && m_MaxBoneIndex < static_cast<int>(data.m_BindPose.size());
}

// Returns influences for 4, 2 or 1 bones per vertex, with a different element type for each, so
// the caller must cast to match. The reduced forms are built on first use and kept in the shared
// record. The pointer lasts until the skin changes or the cache is cleared; no skin or another
// bone count gives null.
const void* Mesh::GetSkinForBoneCount(int bonesPerVertex)
{
    SharedMeshData& data = *m_SharedData;
    if (data.m_Skin.empty())
        return nullptr;
    const int count = static_cast<int>(data.m_Skin.size());
    switch (bonesPerVertex)
    {
    case 4: return data.m_Skin.data();
    case 2:
        if (data.m_Skin2.empty())
        {
            data.m_Skin2.resize(count);
            // Two and one bones per vertex are both built, so these cannot be refused.
            (void)BuildSkinInfluences(data.m_Skin.data(), count, count, 2, data.m_Skin2.data());
        }
        return data.m_Skin2.data();
    case 1:
        if (data.m_Skin1.empty())
        {
            data.m_Skin1.resize(count);
            (void)BuildSkinInfluences(data.m_Skin.data(), count, count, 1, data.m_Skin1.data());
        }
        return data.m_Skin1.data();
    default: return nullptr;
    }
}

const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const SharedMeshData& data = *m_SharedData;
    // Equal sizes mean the boxes are up to date, so code that changes their inputs has to clear
    // the vector, as SetBindposes, SetBlendShapeData and ClearSkinCache do. A mesh without bind
    // poses also returns here, with an empty list.
    if (m_CachedBonesBounds.size() == data.m_BindPose.size())
        return m_CachedBonesBounds;
    m_CachedBonesBounds.clear();
    // This check must come first, since the loops below index the poses and boxes by boneIndex
    // without testing it. On failure the list stays empty, so callers must not assume one box per
    // bone.
    if (!ValidateBoneIndices())
    {
        ErrorStringWithContext("Bone influences index is not within the number of bones.", GetInstanceID());
        return m_CachedBonesBounds;
    }
    m_CachedBonesBounds.resize(data.m_BindPose.size());
    std::vector<Vector3f> positions(GetVertexCount());
    ExtractVertices(positions.data());
    // Every vertex spans the box from its position to each blend-shape delta
    // that names it, so the bounds hold whatever the shape weights are.
    std::vector<Vector3f> low(positions);
    std::vector<Vector3f> high(positions);
    for (const BlendShapeVertex& shaped : m_Shapes.vertices)
    {
        if (shaped.index >= positions.size())
            continue;
        const Vector3f moved = positions[shaped.index] + shaped.vertex;
        low[shaped.index] = Min(low[shaped.index], moved);
        high[shaped.index] = Max(high[shaped.index], moved);
    }
    // Positions and influences can differ in number, so only vertices that have both are visited.
    const size_t reached = std::min(positions.size(), data.m_Skin.size());
    for (size_t v = 0; v < reached; ++v)
    {
        const BoneInfluence& influence = data.m_Skin[v];
        for (int k = 0; k < 4; ++k)
        {
            // Written as a negated comparison so that a NaN weight is skipped along with zero and
            // negative ones. A bone that no vertex is weighted to keeps its box as constructed.
            if (!(influence.weight[k] > 0.0f))
                continue;
            const Matrix4x4f& pose = data.m_BindPose[influence.boneIndex[k]];
            MinMaxAABB& box = m_CachedBonesBounds[influence.boneIndex[k]];
            box.Encapsulate(pose.MultiplyPoint3(low[v]));
            box.Encapsulate(pose.MultiplyPoint3(high[v]));
        }
    }
    return m_CachedBonesBounds;
}
