/*
 * Streams short-lived geometry through one vertex and one index buffer whose storage is resized or
 * orphaned while the objects stay the same. GetChunk places a chunk and opens the writes,
 * ReleaseChunk closes them and records where the chunk lies, and DrawChunk turns that record into
 * one draw call. Quads without native device support are rewritten as indexed triangles during
 * ReleaseChunk. The write offsets tell where the next chunk may go, the chunk offsets where the
 * last released one lies.
 */
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"

#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int mode, uint32_t initialVertexBytes, uint32_t initialIndexBytes)
    : m_Device(device), m_Mode(mode), m_VertexBuffer(nullptr), m_IndexBuffer(nullptr), m_VertexWriteOffset(0),
      m_ChunkVertexOffset(0), m_IndexWriteOffset(0), m_ChunkIndexOffset(0), m_Stride(0), m_VertexCount(0),
      m_IndexCount(0), m_Topology(0), m_HasIndices(false), m_QuadIndexStaging(kMemGfxDevice)
{
    m_IndexBuffer = m_Device.CreateIndexBuffer();
    // The result can be ignored here because PlaceChunk checks both capacities again for each
    // chunk.
    EnsureIndexCapacity(initialIndexBytes);
    m_VertexBuffer = m_Device.CreateVertexBuffer();
    EnsureVertexCapacity(initialVertexBytes);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    if (m_IndexBuffer != nullptr)
        m_Device.DeleteIndexBuffer(m_IndexBuffer);
    if (m_VertexBuffer != nullptr)
        m_Device.DeleteVertexBuffer(m_VertexBuffer);
}

// Returns the size to reallocate to, or 0 to keep the storage. Modes 1 and 4 also shrink: 4096
// bytes become 1024 when 1024 are requested. Other modes only grow: 5000 bytes requested over 4096
// give 8192. A request of 0 gives 0 in either case, so a chunk without indices leaves the index
// storage alone.
uint32_t GenericDynamicVBO::ComputeNewSize(uint32_t current, uint32_t request) const
{
    if (m_Mode == 1 || m_Mode == 4)
        return request != current ? request : 0;
    if (current >= request)
        return 0;
    uint32_t size = 1;
    while (size < request)
        size <<= 1;
    return size;
}

bool GenericDynamicVBO::EnsureVertexCapacity(uint32_t bytes)
{
    if (m_VertexBuffer == nullptr)
        return false;
    const uint32_t newSize = ComputeNewSize(static_cast<uint32_t>(m_VertexBuffer->GetBufferSize()), bytes);
    if (newSize != 0)
        m_Device.UpdateVertexBuffer(m_VertexBuffer, m_Mode, 1, newSize, nullptr, 0);
    // The size is read again after the update, so storage that did not reach the request yields
    // false.
    return m_VertexBuffer->GetBufferSize() >= bytes;
}

bool GenericDynamicVBO::EnsureIndexCapacity(uint32_t bytes)
{
    if (m_IndexBuffer == nullptr)
        return false;
    const uint32_t newSize = ComputeNewSize(static_cast<uint32_t>(m_IndexBuffer->GetBufferSize()), bytes);
    if (newSize != 0)
        m_Device.UpdateIndexBuffer(m_IndexBuffer, m_Mode, 1, newSize, nullptr, 0);
    return m_IndexBuffer->GetBufferSize() >= bytes;
}

bool GenericDynamicVBO::PlaceChunk(uint32_t vertexBytes, uint32_t stride, uint32_t indexBytes)
{
    if (!EnsureVertexCapacity(vertexBytes) || !EnsureIndexCapacity(indexBytes))
        return false;
    if (m_Mode != 2)
    {
        m_VertexWriteOffset = 0;
        m_IndexWriteOffset = 0;
        return true;
    }
    // Rounds up to a multiple of the stride because DrawChunk addresses the chunk by whole
    // vertices: offset 100 with stride 24 becomes 120, which is vertex 5.
    if (stride != 0)
        m_VertexWriteOffset = (m_VertexWriteOffset + stride - 1) / stride * stride;
    if (m_VertexWriteOffset + vertexBytes >= m_VertexBuffer->GetBufferSize())
    {
        m_VertexBuffer->Orphan();
        m_VertexWriteOffset = 0;
    }
    // An exact fit starts over too: offset 512 plus 512 bytes in a 1024-byte buffer orphans the
    // storage and writes at 0.
    if (m_IndexWriteOffset + indexBytes >= m_IndexBuffer->GetBufferSize())
    {
        m_IndexBuffer->Orphan();
        m_IndexWriteOffset = 0;
    }
    return true;
}

bool GenericDynamicVBO::NeedsQuadConversion() const
{
    return m_Topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads;
}

bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                                 void** outVertices, uint16_t** outIndices)
{
    if (maxVertices == 0)
        return false;
    m_Stride = stride;
    m_Topology = topology;
    m_HasIndices = maxIndices != 0;
    uint32_t indexBytes = 2 * maxIndices;
    uint16_t* stagedIndices = nullptr;
    // The caller writes quad indices to CPU memory, where ConvertQuads can read them. With
    // indexBytes at 0 no index write is opened here.
    if (m_HasIndices && NeedsQuadConversion())
    {
        m_QuadIndexStaging.resize_uninitialized(maxIndices);
        stagedIndices = m_QuadIndexStaging.data();
        indexBytes = 0;
    }
    const uint32_t vertexBytes = stride * maxVertices;
    if (!PlaceChunk(vertexBytes, stride, indexBytes))
        return false;
    void* vertices = m_Device.BeginVertexBufferWrite(m_VertexBuffer, m_VertexWriteOffset, vertexBytes);
    if (vertices == nullptr)
        return false;
    *outVertices = vertices;
    if (indexBytes != 0)
    {
        void* indices = m_Device.BeginIndexBufferWrite(m_IndexBuffer, m_IndexWriteOffset, indexBytes);
        if (indices == nullptr)
        {
            // The vertex write is already open, so it is closed with 0 bytes used before the call
            // fails.
            m_Device.EndVertexBufferWrite(m_VertexBuffer, 0);
            return false;
        }
        if (outIndices != nullptr)
            *outIndices = static_cast<uint16_t*>(indices);
    }
    else if (outIndices != nullptr)
        *outIndices = stagedIndices;
    return true;
}

void GenericDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
    m_Device.EndVertexBufferWrite(m_VertexBuffer, size_t(m_Stride) * vertexCount);
    // Saved before the write offset advances and before ConvertQuads, whose PlaceChunk call can
    // reset that offset.
    m_ChunkVertexOffset = m_VertexWriteOffset;
    m_VertexWriteOffset += m_Stride * vertexCount;
    if (NeedsQuadConversion())
    {
        ConvertQuads();
        m_QuadIndexStaging.clear_dealloc();
        return;
    }
    if (m_HasIndices)
    {
        m_Device.EndIndexBufferWrite(m_IndexBuffer, 2 * size_t(indexCount));
        m_ChunkIndexOffset = m_IndexWriteOffset;
        m_IndexWriteOffset += 2 * indexCount;
    }
}

// Turns every four entries into two triangles. Without indices the vertices are taken in order: 8
// of them make 2 quads, 24 index bytes and the indices 0 1 2 0 2 3 4 5 6 4 6 7. One to three
// entries left over are dropped.
void GenericDynamicVBO::ConvertQuads()
{
    const bool fromStaging = m_HasIndices && !m_QuadIndexStaging.empty();
    const uint32_t entries = m_HasIndices ? m_IndexCount : m_VertexCount;
    const uint32_t quads = entries / 4;
    if (quads == 0 || !PlaceChunk(0, 0, 12 * quads))
    {
        // Zero counts make DrawChunk skip the chunk.
        m_VertexCount = 0;
        m_IndexCount = 0;
        return;
    }
    uint16_t* out = static_cast<uint16_t*>(m_Device.BeginIndexBufferWrite(m_IndexBuffer, m_IndexWriteOffset, 12 * quads));
    if (out == nullptr)
    {
        m_VertexCount = 0;
        m_IndexCount = 0;
        return;
    }
    for (uint32_t k = 0; k < quads; ++k)
    {
        uint16_t corner[4];
        for (int c = 0; c < 4; ++c)
            corner[c] = fromStaging ? m_QuadIndexStaging[4 * k + c] : static_cast<uint16_t>(4 * k + c);
        out[6 * k + 0] = corner[0];
        out[6 * k + 1] = corner[1];
        out[6 * k + 2] = corner[2];
        out[6 * k + 3] = corner[0];
        out[6 * k + 4] = corner[2];
        out[6 * k + 5] = corner[3];
    }
    m_Topology = kPrimitiveTriangles;
    m_HasIndices = true;
    m_IndexCount = 6 * quads;
    m_Device.EndIndexBufferWrite(m_IndexBuffer, 12 * size_t(quads));
    m_ChunkIndexOffset = m_IndexWriteOffset;
    m_IndexWriteOffset += 12 * quads;
}

void GenericDynamicVBO::DrawChunk(const VertexInputBindings& bindings, VertexDeclaration* declaration)
{
    if ((m_HasIndices && m_IndexCount == 0) || m_VertexCount == 0)
        return;
    VertexStreamSource stream = {m_VertexBuffer, m_Stride};
    // A chunk's own indices start from 0, so its place in the buffer is passed separately: as base
    // vertex with indices, as first vertex without. The stride test avoids dividing by zero.
    const uint32_t vertexBase = m_Stride != 0 ? m_ChunkVertexOffset / m_Stride : 0;
    DrawBuffersRange range;
    if (m_HasIndices)
    {
        range = {m_Topology, m_ChunkIndexOffset, m_IndexCount, vertexBase, 0, m_VertexCount};
        m_Device.DrawBuffers(m_IndexBuffer, &stream, 1, &range, 1, declaration, bindings);
    }
    else
    {
        range = {m_Topology, 0, 0, 0, vertexBase, m_VertexCount};
        m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings);
    }
}
