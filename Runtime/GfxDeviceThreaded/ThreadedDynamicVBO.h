#pragma once
#include <cstdint>

#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"

class GfxDeviceClient;

// The dynamic buffer of the device client: chunks are written into main-thread
// staging memory and streamed to the worker, which copies them into the real
// device's dynamic buffer. Without serializing, the real buffer is used directly.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology, void** outVertices,
                  uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexInputBindings& bindings, VertexDeclaration* declaration) override;

    bool IsChunkValid() const { return m_ChunkValid; }

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_VertexStaging;
    dynamic_array<uint16_t> m_IndexStaging;
    uint32_t m_VertexCount;
    uint32_t m_IndexCount;
    uint32_t m_Stride;
    int m_RenderMode;
    bool m_ChunkLocked;
    bool m_ChunkValid;
};
