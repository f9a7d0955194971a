#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/IncludesGLES.h"

class DataBufferPoolGLES;

// GL buffer objects of the OpenGL ES device: single buffers recycled across
// frames by a pool (so the CPU never writes into a buffer the GPU may still
// read), the device's vertex and index buffers on top of them, vertex
// declarations and uniform buffers.

// Bindings: 0 array static, 1 array dynamic, 2 transform feedback, 3 element
// static, 4 element dynamic, 5 uniform static, 6 uniform dynamic.
enum DataBufferBindingGLES
{
    kDataBufferVertexStatic = 0,
    kDataBufferVertexDynamic = 1,
    kDataBufferTransformFeedback = 2,
    kDataBufferIndexStatic = 3,
    kDataBufferIndexDynamic = 4,
    kDataBufferUniformStatic = 5,
    kDataBufferUniformDynamic = 6,
    kDataBufferBindingCount = 7
};

class DataBufferGLES
{
public:
    DataBufferGLES(DataBufferPoolGLES& pool, size_t size, int binding);

    GLuint GetName() const { return m_Name; }
    size_t GetSize() const { return m_Size; }
    int GetBinding() const { return m_Binding; }
    GLenum GetTarget() const { return m_Target; }
    bool HasStorage() const { return m_StorageAllocated; }
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }
    bool IsInUse() const;

    // Binds the buffer to its target through the call filter and leaves it bound.
    void Bind() const;
    void Allocate(size_t size, const void* data);
    void AllocateIfNeeded(size_t size);
    void Upload(size_t offset, size_t size, const void* data);
    // Null when mapping failed.
    void* MapRange(size_t offset, size_t size, GLbitfield access);
    void FlushRange(size_t offset, size_t size);
    void Unmap();
    void MarkUsed();
    // Forgets the GL name without deleting it (the context is gone).
    void ForgetName() { m_Name = 0; }

private:
    friend class DataBufferPoolGLES;
    DataBufferPoolGLES& m_Pool;
    GLuint m_Name;
    size_t m_Size;
    int m_Binding;
    GLenum m_Target;
    GLenum m_Usage;
    bool m_StorageAllocated;
    uint32_t m_LastUpdateFrame;
    uint32_t m_LastUseFrame;
};

// The process-wide pool of data buffers.
class DataBufferPoolGLES
{
public:
    DataBufferPoolGLES();
    ~DataBufferPoolGLES();

    // The smallest free buffer of the binding not below `size` when it is
    // below twice the size; else a new buffer without storage.
    DataBufferGLES* Acquire(size_t size, int binding);
    // Free at once when the GPU is done with it, else pending.
    void Release(DataBufferGLES* buffer);
    // At frame end: pending buffers the GPU is done with become free; every
    // tenth frame idle buffers are deleted (small ones after about 59 idle
    // frames, buffers of 300,000 bytes and more after 9).
    void AdvanceFrame();
    // After a lost context: every buffer forgets its name and is freed.
    void ReleaseAll();
    // Deletes every buffer (device destruction).
    void DeleteAll();

    uint32_t GetFrame() const { return m_Frame; }
    size_t GetFreeCount() const;
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    void DeleteBuffer(DataBufferGLES* buffer);

    // By size, equal sizes in the order they were freed; vectors, whose
    // storage stays, so the buffers' round trips allocate nothing.
    typedef std::vector<std::pair<size_t, DataBufferGLES*>> FreeList;
    void AddFree(DataBufferGLES* buffer);

    uint32_t m_Frame;
    std::vector<DataBufferGLES*> m_Pending;
    FreeList m_Free[kDataBufferBindingCount];
};
DataBufferPoolGLES& GetDataBufferPoolGLES();

// The device's vertex and index buffers: one implementation, two usage mappers.
class DrawBufferGLES
{
public:
    explicit DrawBufferGLES(bool indexBuffer);
    ~DrawBufferGLES();

    void Update(GfxBuffer& owner, int usage, int updateMode, size_t size, const void* data);
    void* BeginWrite(GfxBuffer& owner, size_t offset, size_t size);
    void EndWrite(GfxBuffer& owner, size_t bytesWritten);
    void MarkUsed();
    DataBufferGLES* GetDataBuffer() const { return m_DataBuffer; }
    GLuint GetName() const { return m_DataBuffer != nullptr ? m_DataBuffer->GetName() : 0; }
    // Forgets the data buffer (lost context; the pool frees it).
    void ForgetDataBuffer() { m_DataBuffer = nullptr; }

private:
    int BindingForUsage(int usage) const;
    DataBufferGLES* EnsureDataBuffer(size_t size);
    void ReleaseDataBuffer();

    bool m_IsIndexBuffer;
    DataBufferGLES* m_DataBuffer;
    int m_Binding;
    dynamic_array<uint8_t> m_Staging; // writes without buffer mapping
    bool m_Mapped;
    size_t m_WriteOffset;
    size_t m_MappedSize;
};

class VertexBufferGLES : public VertexBuffer
{
public:
    VertexBufferGLES() : m_Buffer(false) {}
    DrawBufferGLES& GetDrawBuffer() { return m_Buffer; }
    void SetSize(size_t size, int usage, int mode) { m_BufferSize = size; m_Usage = usage; m_UpdateMode = mode; }

private:
    DrawBufferGLES m_Buffer;
};

class IndexBufferGLES : public IndexBuffer
{
public:
    IndexBufferGLES() : m_Buffer(true) {}
    DrawBufferGLES& GetDrawBuffer() { return m_Buffer; }
    void SetSize(size_t size, int usage, int mode) { m_BufferSize = size; m_Usage = usage; m_UpdateMode = mode; }

private:
    DrawBufferGLES m_Buffer;
};

// A vertex declaration: a copy of the channel layout it was made for.
class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const ChannelLayout& layout) : m_Layout(layout) {}
    const ChannelLayout& GetLayout() const { return m_Layout; }

private:
    ChannelLayout m_Layout;
};

// One declaration per distinct layout (compared byte by byte), kept until
// the device goes.
class VertexDeclarationCacheGLES
{
public:
    ~VertexDeclarationCacheGLES() { Clear(); }
    VertexDeclaration* Get(const ChannelLayout& layout);
    void Clear();
    size_t GetCount() const { return m_Declarations.size(); }

private:
    std::map<std::array<uint8_t, sizeof(ChannelLayout)>, VertexDeclarationGLES*> m_Declarations;
};

// The device's uniform buffers, one per (name, size). The key holds the
// name in its low 32 bits and the size in its high 32 bits, so no two
// (name, size) pairs share a key, whatever their range.
class ConstantBufferSetGLES
{
public:
    ConstantBufferSetGLES();
    ~ConstantBufferSetGLES();

    static uint64_t MakeKey(int name, int size) { return uint64_t(uint32_t(name)) | (uint64_t(uint32_t(size)) << 32); }
    void Register(int name, int size);
    // The index of the buffer, or -1; a binding of 0 or more is stored in it.
    int Find(int name, int binding, int size);
    // Copies the bytes and marks the buffer dirty unless they are already there.
    void SetData(int index, size_t offset, const void* bytes, size_t length);
    // Sends dirty buffers and binds every buffer with a binding point.
    void Flush();
    void ResetBindings();
    // Forgets the GL names without deleting them (lost context).
    void ForgetNames();
    void Release();
    size_t GetCount() const { return m_Records.size(); }
    bool IsDirty(int index) const { return m_Records[index].dirty; }
    int GetBinding(int index) const { return m_Records[index].binding; }

private:
    struct Record
    {
        uint64_t key;
        uint8_t* data;   // CPU copy of the contents
        size_t size;
        GLuint name;
        int binding;     // -1: none
        bool dirty;
    };
    std::vector<Record> m_Records;
};
