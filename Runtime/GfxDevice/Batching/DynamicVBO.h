#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class GfxDevice;
class VertexBuffer;
class IndexBuffer;
class VertexDeclaration;
struct VertexInputBindings;

// The device's buffer for geometry built anew for every draw (immediate
// mode on some devices, dynamic batching, sprites). Callers get a chunk,
// write it, release it with the counts written and draw it, in that order;
// the next GetChunk may reuse the memory of the last chunk.
class DynamicVBO
{
public:
    virtual ~DynamicVBO() {}
    // True when a chunk is open and the pointers hold stride x maxVertices and
    // 2 x maxIndices writable bytes (the index pointer only when indices were
    // asked for). False opens nothing.
    virtual bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                          void** outVertices, uint16_t** outIndices) = 0;
    virtual void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) = 0;
    // Draws the last released chunk; nothing when it holds no vertices.
    virtual void DrawChunk(const VertexInputBindings& bindings, VertexDeclaration* declaration) = 0;
};

// The dynamic buffer of the real devices, over one vertex and one index
// buffer of its device. Mode 1 (OpenGL ES) writes every chunk at the start of
// buffers sized exactly to the last request; mode 2 (Metal) appends chunks
// into buffers grown by powers of two and orphans them when one does not fit.
class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, int mode, uint32_t initialVertexBytes, uint32_t initialIndexBytes);
    ~GenericDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexInputBindings& bindings, VertexDeclaration* declaration) override;

    VertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    IndexBuffer* GetIndexBuffer() const { return m_IndexBuffer; }

private:
    GenericDynamicVBO(const GenericDynamicVBO&) = delete;
    GenericDynamicVBO& operator=(const GenericDynamicVBO&) = delete;

    bool EnsureVertexCapacity(uint32_t bytes);
    bool EnsureIndexCapacity(uint32_t bytes);
    uint32_t ComputeNewSize(uint32_t current, uint32_t request) const;
    bool PlaceChunk(uint32_t vertexBytes, uint32_t stride, uint32_t indexBytes);
    bool NeedsQuadConversion() const;
    void ConvertQuads();

    GfxDevice& m_Device;            // not owned
    int m_Mode;                     // 1 OpenGL ES, 2 Metal; also the buffers' usage
    VertexBuffer* m_VertexBuffer;   // owned; only its storage is replaced
    IndexBuffer* m_IndexBuffer;     // owned
    uint32_t m_VertexWriteOffset;   // bytes
    uint32_t m_ChunkVertexOffset;   // bytes; the last released chunk
    uint32_t m_IndexWriteOffset;    // bytes
    uint32_t m_ChunkIndexOffset;    // bytes
    uint32_t m_Stride;
    uint32_t m_VertexCount;         // of the last released chunk
    uint32_t m_IndexCount;
    int m_Topology;
    bool m_HasIndices;
    dynamic_array<uint16_t> m_QuadIndexStaging; // CPU copy of a quad chunk's indices
};
