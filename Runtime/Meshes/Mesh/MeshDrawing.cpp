// A mesh's device buffers: lazy upload of its streams and indices, and the
// buffers and declaration a draw hands to the device.
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinningKernels.h"
#include "Runtime/Meshes/Mesh/VertexLayout.h"

namespace
{
// Update flag: the bytes stay readable until the device has copied them
// (the upload's reference to the shared data keeps them alive).
const uint32_t kUpdateDataStaysValid = 1;

// Appends the triangle-list form of every strip and quad submesh behind the
// stored indices and records where it starts.
void ConvertStripsAndQuadsToTriangles(std::vector<uint16_t>& indices, std::vector<SubMesh>& submeshes)
{
    // Taken before anything is appended, so that the clamp below measures against the stored
    // indices and never counts converted ones as source.
    const size_t stored = indices.size();
    for (SubMesh& sub : submeshes)
    {
        if (sub.topology != kMeshTopologyTriangleStrip && sub.topology != kMeshTopologyQuads)
            continue;
        const size_t first = sub.firstByte / 2;
        // Example: 10 stored indices, first 6 and indexCount 8 give 4. A range that starts at or
        // past the end gives 0, and the submesh then gets an empty converted range.
        const size_t count = std::min<size_t>(sub.indexCount, first < stored ? stored - first : 0);
        sub.convertedFirstByte = static_cast<uint32_t>(indices.size() * 2);
        if (sub.topology == kMeshTopologyTriangleStrip && count > 2)
        {
            for (size_t k = 0; k + 2 < count; ++k)
            {
                // Copied by value, since the push_back calls below may reallocate the vector.
                const uint16_t a = indices[first + k], b = indices[first + k + 1], c = indices[first + k + 2];
                // Triangles that repeat an index cover no area and are dropped. k still advances
                // over them, so the odd and even turns of the triangles that follow stay right.
                if (a == b || b == c || a == c)
                    continue;
                // Every second strip triangle runs the other way round, so odd ones swap their
                // first two indices. The strip 0 1 2 3 becomes (0, 1, 2) and (2, 1, 3).
                indices.push_back(k % 2 ? b : a);
                indices.push_back(k % 2 ? a : b);
                indices.push_back(c);
            }
        }
        else if (sub.topology == kMeshTopologyQuads && count > 3)
        {
            // Leftover indices that do not fill a quad are ignored: 6 indices give one quad, two
            // triangles.
            for (size_t q = 0; q + 3 < count; q += 4)
            {
                const uint16_t v0 = indices[first + q], v1 = indices[first + q + 1], v2 = indices[first + q + 2],
                               v3 = indices[first + q + 3];
                const uint16_t pair[6] = {v0, v1, v2, v0, v2, v3};
                indices.insert(indices.end(), pair, pair + 6);
            }
        }
        // Example: 12 stored indices put the first converted range at byte 24. One quad adds 6
        // indices, the data ends at byte 36, and (36 - 24) / 2 = 6.
        sub.convertedIndexCount = static_cast<uint32_t>(indices.size() * 2 - sub.convertedFirstByte) / 2;
    }
}
}

// Without a device there is nothing to delete the buffer through, so the pointer is simply
// dropped. The other release methods do the same.
void Mesh::ReleaseIndexBuffer()
{
    if (m_IndexBuffer != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteIndexBuffer(m_IndexBuffer);
    m_IndexBuffer = nullptr;
}

void Mesh::ReleaseVertexBuffer(int stream)
{
    if (m_VertexBuffers[stream] != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteVertexBuffer(m_VertexBuffers[stream]);
    m_VertexBuffers[stream] = nullptr;
    m_VertexStrides[stream] = 0;
}

void Mesh::ReleaseSkinBuffers()
{
    for (VertexBuffer*& buffer : m_SkinBuffers)
    {
        if (buffer != nullptr && IsGfxDevicePresent())
            GetGfxDevice().DeleteVertexBuffer(buffer);
        buffer = nullptr;
    }
}

// Leaves the dirty flags and the vertex layout alone. UploadIfDirty makes the buffers again only
// once something marks the data dirty.
void Mesh::ReleaseDeviceBuffers()
{
    ReleaseIndexBuffer();
    for (int stream = 0; stream < kVertexStreamCount; ++stream)
        ReleaseVertexBuffer(stream);
    ReleaseSkinBuffers();
}

void Mesh::UploadIfDirty()
{
    // Without a device the flags stay set, so a later call still uploads. UploadMeshData relies on
    // this to tell that nothing was sent.
    if ((!m_VerticesDirty && !m_IndicesDirty) || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    SharedMeshData& data = AcquireSharedMeshData();
    const int usage = m_Dynamic ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
    // Made after an upload, from the data uploaded (GetSkinBuffer).
    ReleaseSkinBuffers();
    if (m_VerticesDirty)
    {
        const VertexData& vertices = data.m_VertexData;
        for (int s = 0; s < kVertexStreamCount; ++s)
        {
            const VertexStream& stream = vertices.GetStream(s);
            // Dirty vertices whose CPU data is gone also land here and lose their device buffer.
            // That is why GetDrawBuffers checks for CPU data before it asks for an upload.
            if (stream.channelMask == 0 || vertices.GetVertexCount() == 0 || vertices.GetDataPtr() == nullptr)
            {
                ReleaseVertexBuffer(s);
                continue;
            }
            if (m_VertexBuffers[s] == nullptr)
                m_VertexBuffers[s] = device.CreateVertexBuffer();
            if (m_VertexBuffers[s] == nullptr)
                continue;
            device.UpdateVertexBuffer(m_VertexBuffers[s], usage, m_UpdateHint, size_t(stream.stride) * vertices.GetVertexCount(),
                                      vertices.GetDataPtr() + stream.offset, kUpdateDataStaysValid);
            device.SetVertexBufferName(m_VertexBuffers[s], GetName());
            m_VertexStrides[s] = stream.stride;
        }
        m_VertexLayout = GetVertexLayoutCache().GetLayout(vertices.GetChannelLayout());
    }
    if (m_IndicesDirty)
    {
        const std::vector<uint8_t>& bytes = data.m_IndexBuffer;
        if (bytes.size() < 2)
            ReleaseIndexBuffer();
        else
        {
            if (m_IndexBuffer == nullptr)
                m_IndexBuffer = device.CreateIndexBuffer();
            bool converts = false;
            // One strip or quad submesh is enough to send the whole index data through the
            // converting path.
            for (const SubMesh& sub : m_SubMeshes)
                converts |= sub.topology == kMeshTopologyTriangleStrip || sub.topology == kMeshTopologyQuads;
            if (m_IndexBuffer != nullptr && converts)
            {
                std::vector<uint16_t> indices(bytes.size() / 2);
                memcpy(indices.data(), bytes.data(), indices.size() * 2);
                // Works on a temporary copy, so the shared data keeps its stored form; only the
                // converted ranges in m_SubMeshes are written. The stored indices stay in front,
                // which keeps every firstByte valid for submeshes drawn as stored.
                ConvertStripsAndQuadsToTriangles(indices, m_SubMeshes);
                // No kUpdateDataStaysValid here: the temporary vector is gone at the end of this
                // block.
                device.UpdateIndexBuffer(m_IndexBuffer, usage, m_UpdateHint, indices.size() * 2, indices.data(), 0);
            }
            else if (m_IndexBuffer != nullptr)
                device.UpdateIndexBuffer(m_IndexBuffer, usage, m_UpdateHint, bytes.size() & ~size_t(1), bytes.data(),
                                         kUpdateDataStaysValid);
            if (m_IndexBuffer != nullptr)
                device.SetIndexBufferName(m_IndexBuffer, GetName());
        }
    }
    m_VerticesDirty = m_IndicesDirty = false;
    // Gives back the reference taken above through the device, because the updates flagged
    // kUpdateDataStaysValid may still have to read these bytes.
    device.ReleaseSharedMeshData(&data);
}

void Mesh::GetDrawBuffers(MeshDrawBuffers& out, uint32_t requestedChannels, Mesh* additionalStreams)
{
    // Cleared first, so the early return below leaves an empty record with no streams and a null
    // declaration.
    memset(&out, 0, sizeof(out));
    // A mesh whose CPU data was freed was uploaded before; one that still
    // has its data (no device when it loaded) uploads now.
    if (m_IsReadable || m_KeepVertices || GetVertexData().GetDataPtr() != nullptr)
        UploadIfDirty();
    if (m_VertexLayout == nullptr)
        return;
    out.indexBuffer = m_IndexBuffer;
    // Ends at the first stream without a buffer, so the streams passed on are numbered from 0
    // without gaps.
    for (int s = 0; s < kVertexStreamCount && m_VertexBuffers[s] != nullptr; ++s)
        out.streams[out.streamCount++] = VertexStreamSource{m_VertexBuffers[s], m_VertexStrides[s]};
    VertexLayout* second = nullptr;
    if (additionalStreams != nullptr && additionalStreams != this)
    {
        if (additionalStreams->m_IsReadable || additionalStreams->m_KeepVertices)
            additionalStreams->UploadIfDirty();
        const int before = out.streamCount;
        for (int s = 0; s < kVertexStreamCount && additionalStreams->m_VertexBuffers[s] != nullptr &&
                        out.streamCount < MeshDrawBuffers::kMaxStreams;
             ++s)
            out.streams[out.streamCount++] =
                VertexStreamSource{additionalStreams->m_VertexBuffers[s], additionalStreams->m_VertexStrides[s]};
        // The second layout joins the declaration only when at least one of its streams was added;
        // otherwise the declaration would describe streams that the draw does not supply.
        if (out.streamCount > before)
            second = additionalStreams->m_VertexLayout;
    }
    // Looks at this mesh's own layout for colours, not at the additional one. The default stream
    // goes last, so the numbers of the streams before it do not shift, and it is left out when no
    // slot is free.
    if (out.streamCount < MeshDrawBuffers::kMaxStreams &&
        NeedsDefaultColorStream(requestedChannels, m_VertexLayout->GetChannels().channels[VertexChannel::Color].dimension != 0))
    {
        const VertexStreamSource white = GetGfxDevice().GetDefaultColorStream(GetVertexCount());
        if (white.buffer != nullptr)
            out.streams[out.streamCount++] = white;
    }
    out.declaration = m_VertexLayout->GetVertexDeclaration(requestedChannels, second);
}

VertexBuffer* Mesh::GetSkinBuffer(int bonesPerVertex)
{
    const void* skin = GetSkinForBoneCount(bonesPerVertex);
    if (skin == nullptr || !IsGfxDevicePresent())
        return nullptr;
    // The upload drops the skin buffers; they are made after it.
    MeshDrawBuffers buffers;
    GetDrawBuffers(buffers, GetChannelMask(), nullptr);
    if (buffers.indexBuffer == nullptr)
        return nullptr;
    // GetSkinForBoneCount has already turned away other counts, so the last case means 1 bone: 4,
    // 2 and 1 map to slots 0, 1 and 2.
    const int slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : 2;
    if (m_SkinBuffers[slot] == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        m_SkinBuffers[slot] = device.CreateVertexBuffer();
        if (m_SkinBuffers[slot] != nullptr)
            device.UpdateVertexBuffer(m_SkinBuffers[slot], kGfxBufferUsageStatic, 0,
                                      static_cast<size_t>(GetVertexCount()) * GetSkinInfluenceSize(bonesPerVertex), skin, 0);
    }
    return m_SkinBuffers[slot];
}

// Returns a changed copy; the stored submesh keeps its topology and range. The vertex range needs
// no change, because the converted triangles use the same vertices. The converted range comes from
// the index upload, so the buffers must be up to date before this is called.
SubMesh Mesh::GetSubMeshForDrawing(size_t submesh, int stripMode) const
{
    SubMesh sub = m_SubMeshes[submesh];
    const bool converted = sub.topology == kMeshTopologyQuads || (stripMode == 1 && sub.topology == kMeshTopologyTriangleStrip);
    if (converted)
    {
        sub.topology = kMeshTopologyTriangles;
        sub.firstByte = sub.convertedFirstByte;
        sub.indexCount = sub.convertedIndexCount;
    }
    return sub;
}

void Mesh::ApplyDeviceVertexFormats()
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    // Read without unsharing, so that a mesh that needs no change makes no copy and keeps its data
    // version.
    VertexData& vertices = m_SharedData->m_VertexData;
    // Data already handed to the device and freed is not laid out again.
    if (vertices.GetDataPtr() == nullptr)
        return;
    ChannelFormat formats[VertexChannel::Count];
    vertices.GetChannelFormats(formats);
    uint32_t marked = 0;
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
    {
        if (!vertices.HasChannel(channel))
            continue;
        const int format = formats[channel].format;
        if ((format == VertexComponentFormat::Float16 && !caps.has16BitFloatVertex) ||
            (format == VertexComponentFormat::SNorm8 && !caps.hasSignedByteVertex))
        {
            // Example: an SNorm8 normal of dimension 4 on a device without signed bytes becomes
            // Float32 with dimension 3, and its bit is set in `marked` so that Resize converts it.
            formats[channel].format = VertexComponentFormat::Float32;
            if (channel == VertexChannel::Normal)
                formats[channel].dimension = 3;
            marked |= 1u << channel;
        }
    }
    uint32_t masks[kVertexStreamCount];
    GetStreamMasksForLayout(masks);
    // The stored masks hold only the channels present; so must the comparison,
    // or every upload lays the same data out again in a new record.
    for (uint32_t& mask : masks)
        mask &= vertices.GetChannelMask();
    uint32_t current[kVertexStreamCount];
    vertices.GetStreamMasks(current);
    // Nothing to convert or move: the data (and its version) stay as they are.
    if (marked == 0 && memcmp(masks, current, sizeof(masks)) == 0)
        return;
    // From here on `data` must be used instead of `vertices`, which may refer to a record that
    // other holders still share.
    SharedMeshData& data = UnshareMeshData();
    data.m_VertexData.Resize(data.m_VertexData.GetVertexCount(), marked, 0, masks, formats);
    // The device copy has the old layout, so the next UploadIfDirty has to send the vertices
    // again.
    m_VerticesDirty = true;
}

void Mesh::UploadMeshData(bool noLongerReadable)
{
    if (noLongerReadable)
        m_IsReadable = false;
    ClearSkinCache();
    // Must come before the upload: it may rewrite the vertices and mark them dirty.
    ApplyDeviceVertexFormats();
    UploadIfDirty();
    // Without a device nothing was uploaded: the data stays for a later upload.
    if (m_IsReadable || !m_SharedData->m_Skin.empty() || m_VerticesDirty || m_IndicesDirty)
        return;
    // Unshared before freeing, so a reader that still holds the old record keeps its vertices and
    // indices. This also changes the data version, so a MeshCollisionViewCache rebuilds its copy.
    SharedMeshData& data = UnshareMeshData();
    if (!m_KeepVertices)
        data.m_VertexData.FreeData();
    if (!m_KeepIndices)
        std::vector<uint8_t>().swap(data.m_IndexBuffer);
}

bool Mesh::GetBatchSource(size_t submesh, BatchVertexSource& out, const uint16_t*& outIndices) const
{
    // Set first, so each failure leaves a null index pointer. `out` is written only once all
    // checks have passed.
    outIndices = nullptr;
    const VertexData& vertices = GetVertexData();
    if (vertices.GetDataPtr() == nullptr || submesh >= m_SubMeshes.size() ||
        m_SubMeshes[submesh].topology == kMeshTopologyQuads)
        return false;
    // Strips pass as stored, not as their converted triangles, so the caller has to heed the
    // submesh's topology.
    outIndices = GetSubMeshIndexPointer(submesh);
    if (outIndices == nullptr)
        return false;
    memset(&out, 0, sizeof(out));
    for (int stream = 0; stream < kVertexStreamCount; ++stream)
    {
        // Filled for all streams, even those without channels; the layout below tells which of
        // them hold data.
        out.streams[stream] = vertices.GetDataPtr() + vertices.GetStream(stream).offset;
        out.strides[stream] = vertices.GetStream(stream).stride;
    }
    out.layout = vertices.GetChannelLayout();
    return true;
}

void Mesh::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    // Before the upload may free the CPU data that cooking reads.
    OnDataLoaded();
    AcquireMeshHandle();
    // A readable mesh passes false and keeps its CPU data. One that is not readable passes true,
    // and may lose it once the upload is done.
    UploadMeshData(!m_IsReadable);
}
