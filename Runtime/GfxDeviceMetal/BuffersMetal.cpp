#include "Runtime/GfxDeviceMetal/BuffersMetal.h"

#include <cstring>

#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

template <class Base>
void BufferMetalImpl<Base>::Orphan()
{
    if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
        metalBuffer = device->GetMetalDevice()->newBufferWithLength(this->m_BufferSize);
    drawnSinceCreated = false;
}
template class BufferMetalImpl<VertexBuffer>;
template class BufferMetalImpl<IndexBuffer>;

VertexDeclarationMetal* VertexDeclarationCacheMetal::Get(const ChannelLayout& layout)
{
    std::array<uint8_t, sizeof(ChannelLayout)> key;
    std::memcpy(key.data(), &layout, sizeof(layout));
    VertexDeclarationMetal*& declaration = m_Declarations[key];
    if (declaration == nullptr)
        declaration = new VertexDeclarationMetal(layout);
    return declaration;
}

void VertexDeclarationCacheMetal::Clear()
{
    for (auto& entry : m_Declarations)
        delete entry.second;
    m_Declarations.clear();
}

// ---- The device's buffer operations ---------------------------------------------------------

// A Metal buffer is written in place only when its usage allows it and no
// frame that drew from it is still running; otherwise the write goes to a
// new Metal buffer (the running frame keeps the old one alive).
template <class Buffer>
void GfxDeviceMetal::UpdateMetalBuffer(Buffer& buffer, int usage, int mode, const void* data, size_t size)
{
    const bool inFlight = buffer.drawnSinceCreated && !m_Ring.IsFrameCompleted(buffer.lastDrawnFrame);
    const bool reuse = buffer.metalBuffer && buffer.metalBuffer->length() == size && usage == buffer.GetUsage() &&
                       (usage == kGfxBufferUsageDynamic || usage == kGfxBufferUsageStream) && !inFlight;
    if (reuse)
    {
        if (data != nullptr && size > 0)
            std::memcpy(buffer.metalBuffer->contents(), data, size);
    }
    else
    {
        const std::string label = buffer.metalBuffer ? buffer.metalBuffer->label : std::string();
        buffer.metalBuffer = data != nullptr ? m_Device->newBufferWithBytes(data, size) : m_Device->newBufferWithLength(size);
        buffer.metalBuffer->label = label;
        buffer.drawnSinceCreated = false;
    }
    buffer.SetStorage(buffer.metalBuffer->length(), usage, mode);
}

template <class Buffer>
void* GfxDeviceMetal::BeginWrite(Buffer& buffer, size_t offset)
{
    if (!buffer.metalBuffer || offset > buffer.metalBuffer->length())
        return nullptr;
    if (buffer.drawnSinceCreated && !m_Ring.IsFrameCompleted(buffer.lastDrawnFrame))
    {
        MTLBufferRef fresh = m_Device->newBufferWithBytes(buffer.metalBuffer->contents(), buffer.metalBuffer->length());
        fresh->label = buffer.metalBuffer->label;
        buffer.metalBuffer = fresh;
        buffer.drawnSinceCreated = false;
    }
    return static_cast<uint8_t*>(buffer.metalBuffer->contents()) + offset;
}

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    IndexBufferMetal* buffer = new IndexBufferMetal();
    RegisterIndexBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    VertexBufferMetal* buffer = new VertexBufferMetal();
    RegisterVertexBuffer(buffer);
    return buffer;
}

// Uploads are counted per buffer kind: an update that brings data counts its
// size, a write begun counts the whole buffer.
void GfxDeviceMetal::UpdateIndexBuffer(IndexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    UpdateMetalBuffer(*static_cast<IndexBufferMetal*>(buffer), usage, mode, data, size);
    if (data != nullptr)
        GetFrameStats().AddIndexUpload(size);
}

void GfxDeviceMetal::UpdateVertexBuffer(VertexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    UpdateMetalBuffer(*static_cast<VertexBufferMetal*>(buffer), usage, mode, data, size);
    if (data != nullptr)
        GetFrameStats().AddVertexUpload(size);
}

void* GfxDeviceMetal::BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t)
{
    void* written = buffer != nullptr ? BeginWrite(*static_cast<IndexBufferMetal*>(buffer), offset) : nullptr;
    if (written != nullptr)
        GetFrameStats().AddIndexUpload(static_cast<IndexBufferMetal*>(buffer)->metalBuffer->length());
    return written;
}

void* GfxDeviceMetal::BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t)
{
    void* written = buffer != nullptr ? BeginWrite(*static_cast<VertexBufferMetal*>(buffer), offset) : nullptr;
    if (written != nullptr)
        GetFrameStats().AddVertexUpload(static_cast<VertexBufferMetal*>(buffer)->metalBuffer->length());
    return written;
}

void GfxDeviceMetal::DeleteIndexBuffer(IndexBuffer* buffer)
{
    delete static_cast<IndexBufferMetal*>(buffer);
}

void GfxDeviceMetal::DeleteVertexBuffer(VertexBuffer* buffer)
{
    delete static_cast<VertexBufferMetal*>(buffer);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const ChannelLayout& layout)
{
    return m_Declarations.Get(layout);
}

void GfxDeviceMetal::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
    IndexBufferMetal* metal = static_cast<IndexBufferMetal*>(buffer);
    if (metal != nullptr && metal->metalBuffer && name != nullptr)
        metal->metalBuffer->label = name;
}

void GfxDeviceMetal::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
    VertexBufferMetal* metal = static_cast<VertexBufferMetal*>(buffer);
    if (metal != nullptr && metal->metalBuffer && name != nullptr)
        metal->metalBuffer->label = name;
}
