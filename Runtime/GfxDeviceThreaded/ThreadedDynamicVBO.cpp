/*
 * Hands out chunk memory, checks what was filled in and draws it, in the order GetChunk,
 * ReleaseChunk, DrawChunk. While the client serializes, a chunk lives in staging arrays and
 * travels to the worker as a command followed by its bytes; otherwise the calls go straight to the
 * real device's buffer. The client must not change mode between the calls for one chunk, because
 * each call tests it anew.
 */
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client), m_VertexStaging(kMemGfxThread), m_IndexStaging(kMemGfxThread), m_VertexCount(0), m_IndexCount(0),
      m_Stride(0), m_RenderMode(0), m_ChunkLocked(false), m_ChunkValid(false)
{
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology, void** outVertices,
                                  uint16_t** outIndices)
{
    if (!m_Client.IsSerializing())
        return GetUnderlyingGfxDevice().AcquireDynamicVBO().GetChunk(stride, maxVertices, maxIndices, topology, outVertices,
                                                                     outIndices);
    m_ChunkLocked = true;
    m_Stride = stride;
    m_RenderMode = topology;
    m_VertexStaging.resize_uninitialized(static_cast<size_t>(stride) * maxVertices);
    *outVertices = m_VertexStaging.data();
    if (maxIndices != 0)
    {
        m_IndexStaging.resize_uninitialized(maxIndices);
        *outIndices = m_IndexStaging.data();
    }
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Client.IsSerializing())
    {
        GetUnderlyingGfxDevice().AcquireDynamicVBO().ReleaseChunk(vertexCount, indexCount);
        return;
    }
    m_ChunkLocked = false;
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
    // With a stride of 24 and 100 vertices asked for, staging holds 2400 bytes: releasing 60 needs
    // 1440 and passes, 101 needs 2424 and fails. Asking for indices and then writing none also
    // makes the chunk invalid.
    const size_t vertexBytes = static_cast<size_t>(vertexCount) * m_Stride;
    // Counts beyond what was asked for would read past the staging memory.
    m_ChunkValid = vertexCount != 0 && !(m_IndexStaging.size() != 0 && indexCount == 0) &&
                   vertexBytes <= m_VertexStaging.size() && indexCount <= m_IndexStaging.size();
    if (m_ChunkValid)
    {
        m_Client.Send<kGfxCmd_DynamicVBOChunk>(GfxCmdDynamicChunk{m_Stride, vertexCount, indexCount, m_RenderMode});
        m_Client.WriteStreamedData(m_VertexStaging.data(), static_cast<uint32_t>(vertexBytes));
        if (indexCount != 0)
            m_Client.WriteStreamedData(m_IndexStaging.data(), indexCount * 2u);
        m_Client.Publish();
    }
    // The pointers from GetChunk end here. Emptying the index staging also matters to the next
    // chunk, whose check takes a non-empty array to mean that indices were asked for.
    m_VertexStaging.clear_dealloc();
    m_IndexStaging.clear_dealloc();
}

void ThreadedDynamicVBO::DrawChunk(const VertexInputBindings& bindings, VertexDeclaration* declaration)
{
    if (!m_Client.IsSerializing())
    {
        GetUnderlyingGfxDevice().AcquireDynamicVBO().DrawChunk(bindings, RealDeclaration(declaration));
        return;
    }
    if (!m_ChunkValid)
        return;
    m_Client.PrepareDraw();
    // The proxy goes into the command, not the real declaration, which the worker may not have
    // created yet.
    m_Client.Send<kGfxCmd_DynamicVBODraw>(GfxCmdDynamicDraw{bindings, declaration});
    m_Client.Publish();
}
