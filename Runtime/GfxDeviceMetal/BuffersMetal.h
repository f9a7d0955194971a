#pragma once
#include <map>
#include <array>

#include "Platform/Metal/MTLResources.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

// Vertex and index buffers of the Metal device, each over one Metal buffer in
// shared storage, and vertex declarations: copies of a channel layout that
// pipeline states resolve to Metal vertex descriptors.

template <class Base>
class BufferMetalImpl : public Base
{
public:
    // Replaces the Metal buffer by a new, empty one of the recorded size.
    void Orphan() override;

    MTLBufferRef metalBuffer;
    // Frame number of the newest frame that drew from the Metal buffer; a
    // write while that frame has not completed goes to a new Metal buffer.
    uint32_t lastDrawnFrame = 0;
    bool drawnSinceCreated = false;

    void SetStorage(size_t size, int usage, int mode)
    {
        this->m_BufferSize = size;
        this->m_Usage = usage;
        this->m_UpdateMode = mode;
    }
};
typedef BufferMetalImpl<VertexBuffer> VertexBufferMetal;
typedef BufferMetalImpl<IndexBuffer> IndexBufferMetal;

class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const ChannelLayout& l) : layout(l) {}
    const ChannelLayout layout;
};

// One declaration per distinct layout (compared bytewise), kept until cleared.
class VertexDeclarationCacheMetal
{
public:
    ~VertexDeclarationCacheMetal() { Clear(); }
    VertexDeclarationMetal* Get(const ChannelLayout& layout);
    void Clear();
    size_t Size() const { return m_Declarations.size(); }

private:
    std::map<std::array<uint8_t, sizeof(ChannelLayout)>, VertexDeclarationMetal*> m_Declarations;
};
