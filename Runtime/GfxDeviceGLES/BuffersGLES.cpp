/*
 * Manages GL buffer objects for vertex, index, transform feedback and uniform data, and caches
 * vertex declarations. A draw buffer borrows a data buffer from the shared pool, writes it through
 * a mapping or an upload, and swaps it for another when the GPU may still be reading it. The
 * pool's frame counter drives this: MarkUsed stamps a buffer, and AdvanceFrame moves released ones
 * to the free lists once they are out of use and deletes those left idle. Uniform blocks work
 * apart from the pool: SetData changes a CPU copy, then Flush uploads what changed and binds it.
 */
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"

namespace
{
struct BindingTargetGLES
{
    GLenum target;
    GLenum usage;
};

// Indexed by the binding number, so the rows must keep the order of the binding enum.
const BindingTargetGLES kBindingTargets[kDataBufferBindingCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},          {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STATIC_COPY}, {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW}, {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW}};

// Writes through a mapping: unsynchronised, flushed explicitly, the old
// contents of the written range dropped (of the whole buffer when the
// write covers all of it).
const GLbitfield kMapWriteWholeAccess = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                                        GL_MAP_UNSYNCHRONIZED_BIT; // 0x3A
const GLbitfield kMapWriteRangeAccess = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                                        GL_MAP_UNSYNCHRONIZED_BIT;
}

// --- DataBufferGLES ----------------------------------------------------------------------------

DataBufferGLES::DataBufferGLES(DataBufferPoolGLES& pool, size_t size, int binding)
    : m_Pool(pool), m_Name(0), m_Size(size), m_Binding(binding), m_Target(GL_COPY_WRITE_BUFFER), m_Usage(GL_DYNAMIC_DRAW),
      m_StorageAllocated(false), m_LastUpdateFrame(pool.GetFrame()), m_LastUseFrame(pool.GetFrame() - 2)
{
    // Never drawn from: not in use, and idle from now on.
    if (binding >= 0 && binding < kDataBufferBindingCount)
    {
        m_Target = kBindingTargets[binding].target;
        m_Usage = kBindingTargets[binding].usage;
    }
    else
    {
        PrintConsoleLog("ERROR: Invalid DataBufferGLES binding: %d\n", binding);
        PrintConsoleLog("ERROR: Invalid DataBufferGLES usage: %d\n", binding);
    }
    // Only the name is created here; storage waits for the first upload, mapping or
    // AllocateIfNeeded, so a full first upload can allocate and fill in one call.
    GL().glGenBuffers(1, &m_Name);
}

// Judged by the frame counter, not by a GL fence: a buffer marked in frame 10 counts as in use in
// frames 10 and 11 and is free from 12.
bool DataBufferGLES::IsInUse() const
{
    return m_Pool.GetFrame() - m_LastUseFrame < 2;
}

void DataBufferGLES::Bind() const
{
    GL().glBindBuffer(m_Target, m_Name);
}

void DataBufferGLES::Allocate(size_t size, const void* data)
{
    Bind();
    GL().glBufferData(m_Target, static_cast<GLsizeiptr>(size), data, m_Usage);
    m_Size = size;
    m_LastUpdateFrame = m_Pool.GetFrame();
    m_StorageAllocated = true;
}

void DataBufferGLES::AllocateIfNeeded(size_t size)
{
    if (!m_StorageAllocated || size > m_Size)
        Allocate(size, nullptr);
}

// The range must lie within m_Size, since glBufferSubData cannot grow the storage. Null data only
// makes sure that storage exists.
void DataBufferGLES::Upload(size_t offset, size_t size, const void* data)
{
    if (!m_StorageAllocated && offset == 0 && size == m_Size)
    {
        Allocate(size, data);
        return;
    }
    if (!m_StorageAllocated)
        Allocate(m_Size, nullptr);
    if (data != nullptr)
    {
        Bind();
        GL().glBufferSubData(m_Target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
    }
    m_LastUpdateFrame = m_Pool.GetFrame();
}

// Null when GL fails to map. A successful mapping stays open until Unmap.
void* DataBufferGLES::MapRange(size_t offset, size_t size, GLbitfield access)
{
    if (!m_StorageAllocated)
        Allocate(m_Size, nullptr);
    Bind();
    return GL().glMapBufferRange(m_Target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), access);
}

void DataBufferGLES::FlushRange(size_t offset, size_t size)
{
    if (!GetGraphicsCaps().gles.hasMapbufferRange)
        return;
    Bind();
    GL().glFlushMappedBufferRange(m_Target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size));
}

void DataBufferGLES::Unmap()
{
    Bind();
    GL().glUnmapBuffer(m_Target);
    m_LastUpdateFrame = m_Pool.GetFrame();
}

void DataBufferGLES::MarkUsed()
{
    m_LastUseFrame = m_Pool.GetFrame();
}

// --- The pool ----------------------------------------------------------------------------------

DataBufferPoolGLES::DataBufferPoolGLES() : m_Frame(0)
{
}

DataBufferPoolGLES::~DataBufferPoolGLES()
{
    ReleaseAll();
}

// Hands out the smallest free buffer of the binding that is large enough but under twice the size,
// otherwise a new one. For 1000 bytes a free buffer of 1500 is taken, one of 2000 is left. A
// reused buffer still has its old contents and its larger size.
DataBufferGLES* DataBufferPoolGLES::Acquire(size_t size, int binding)
{
    if (binding >= 0 && binding < kDataBufferBindingCount)
    {
        FreeList& free = m_Free[binding];
        const FreeList::iterator it = std::lower_bound(
            free.begin(), free.end(), size,
            [](const std::pair<size_t, DataBufferGLES*>& entry, size_t wanted) { return entry.first < wanted; });
        if (it != free.end() && it->first < 2 * size)
        {
            DataBufferGLES* buffer = it->second;
            free.erase(it);
            return buffer;
        }
    }
    return new DataBufferGLES(*this, size, binding);
}

// Takes the buffer back from the caller. One that may still be read waits in m_Pending, as does
// one with an invalid binding, which has no free list and stays there until the pool is emptied.
void DataBufferPoolGLES::Release(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    if (buffer->IsInUse() || buffer->GetBinding() < 0 || buffer->GetBinding() >= kDataBufferBindingCount)
        m_Pending.push_back(buffer);
    else
        AddFree(buffer);
}

void DataBufferPoolGLES::AddFree(DataBufferGLES* buffer)
{
    FreeList& free = m_Free[buffer->GetBinding()];
    const size_t size = buffer->GetSize();
    // The list must stay sorted by size for the binary search in Acquire. Going in after its
    // equals, the buffer is reused later than those of the same size freed before it.
    const FreeList::iterator at = std::upper_bound(
        free.begin(), free.end(), size,
        [](size_t wanted, const std::pair<size_t, DataBufferGLES*>& entry) { return wanted < entry.first; });
    free.insert(at, std::make_pair(size, buffer));
}

void DataBufferPoolGLES::DeleteBuffer(DataBufferGLES* buffer)
{
    if (buffer->m_Name != 0)
        GL().glDeleteBuffers(1, &buffer->m_Name);
    delete buffer;
}

void DataBufferPoolGLES::AdvanceFrame()
{
    ++m_Frame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        const int binding = buffer->GetBinding();
        if (!buffer->IsInUse() && binding >= 0 && binding < kDataBufferBindingCount)
        {
            AddFree(buffer);
            // The last entry fills the gap and is looked at next, so i does not advance; the order
            // of the pending list does not matter.
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
        }
        else
            ++i;
    }
    // The free lists are scanned only every tenth frame, so a buffer can outlive its idle limit by
    // up to nine frames.
    if (m_Frame % 10 != 0)
        return;
    // Idle buffers go, large ones sooner.
    for (int binding = 0; binding < kDataBufferBindingCount; ++binding)
    {
        FreeList& free = m_Free[binding];
        size_t kept = 0;
        for (size_t i = 0; i < free.size(); ++i)
        {
            DataBufferGLES* buffer = free[i].second;
            const uint64_t idle = m_Frame - buffer->GetLastUseFrame();
            // One point per 6000 bytes, at most 50. A buffer under 6000 bytes can go after 59 idle
            // frames, one of 60000 after 49, and one of 300000 or more after 9.
            const uint64_t sizeScore = std::min<uint64_t>(buffer->GetSize() / 6000, 50);
            if (idle + sizeScore >= 59)
                DeleteBuffer(buffer);
            else
                free[kept++] = free[i];
        }
        // Survivors were moved down in their old order, so the list is still sorted.
        free.resize(kept);
    }
}

// Calls ForgetName before each delete and issues no glDeleteBuffers of its own, unlike DeleteAll.
// Buffers still held by draw buffers are in neither list and are not touched.
void DataBufferPoolGLES::ReleaseAll()
{
    for (DataBufferGLES* buffer : m_Pending)
    {
        buffer->ForgetName();
        delete buffer;
    }
    m_Pending.clear();
    for (int binding = 0; binding < kDataBufferBindingCount; ++binding)
    {
        for (std::pair<size_t, DataBufferGLES*>& entry : m_Free[binding])
        {
            entry.second->ForgetName();
            delete entry.second;
        }
        m_Free[binding].clear();
    }
}

void DataBufferPoolGLES::DeleteAll()
{
    for (DataBufferGLES* buffer : m_Pending)
        DeleteBuffer(buffer);
    m_Pending.clear();
    for (int binding = 0; binding < kDataBufferBindingCount; ++binding)
    {
        for (std::pair<size_t, DataBufferGLES*>& entry : m_Free[binding])
            DeleteBuffer(entry.second);
        m_Free[binding].clear();
    }
}

size_t DataBufferPoolGLES::GetFreeCount() const
{
    size_t count = 0;
    for (int binding = 0; binding < kDataBufferBindingCount; ++binding)
        count += m_Free[binding].size();
    return count;
}

DataBufferPoolGLES& GetDataBufferPoolGLES()
{
    static DataBufferPoolGLES* s_Pool = new DataBufferPoolGLES();
    return *s_Pool;
}

// --- Device buffers --------------------------------------------------------------------------

DrawBufferGLES::DrawBufferGLES(bool indexBuffer)
    : m_IsIndexBuffer(indexBuffer), m_DataBuffer(nullptr),
      m_Binding(indexBuffer ? kDataBufferIndexStatic : kDataBufferVertexStatic), m_Staging(kMemGfxDevice), m_Mapped(false),
      m_WriteOffset(0), m_MappedSize(0)
{
}

DrawBufferGLES::~DrawBufferGLES()
{
    ReleaseDataBuffer();
}

int DrawBufferGLES::BindingForUsage(int usage) const
{
    if (m_IsIndexBuffer)
        return usage == kGfxBufferUsageStatic ? kDataBufferIndexStatic : kDataBufferIndexDynamic;
    switch (usage)
    {
        case kGfxBufferUsageStatic: return kDataBufferVertexStatic;
        case kGfxBufferUsageTransformFeedback: return kDataBufferTransformFeedback;
        default: return kDataBufferVertexDynamic;
    }
}

void DrawBufferGLES::ReleaseDataBuffer()
{
    if (m_DataBuffer != nullptr)
        GetDataBufferPoolGLES().Release(m_DataBuffer);
    m_DataBuffer = nullptr;
}

// The data buffer may change with each call, so callers must use the returned pointer. It may be
// larger than asked, and the old contents are not carried over.
DataBufferGLES* DrawBufferGLES::EnsureDataBuffer(size_t size)
{
    // A buffer the GPU may still read is never written: take another one.
    if (m_DataBuffer != nullptr && (m_DataBuffer->GetSize() < size || m_DataBuffer->IsInUse()))
        ReleaseDataBuffer();
    if (m_DataBuffer == nullptr)
        m_DataBuffer = GetDataBufferPoolGLES().Acquire(size, m_Binding);
    // Transform feedback output is written by the GPU, so the storage must exist even if no data
    // is ever uploaded.
    if (m_Binding == kDataBufferTransformFeedback)
        m_DataBuffer->AllocateIfNeeded(size);
    return m_DataBuffer;
}

void DrawBufferGLES::Update(GfxBuffer& owner, int usage, int updateMode, size_t size, const void* data)
{
    (void)updateMode;
    const int binding = BindingForUsage(usage);
    if (binding != m_Binding)
    {
        m_Binding = binding;
        // EnsureDataBuffer compares size and use but not the binding, so a buffer of the old
        // binding has to go first.
        ReleaseDataBuffer();
    }
    (void)owner;
    EnsureDataBuffer(size)->Upload(0, size, data);
}

// Returns memory that already starts at offset, or null when the range does not fit or mapping
// fails. Size 0 means the whole buffer, so it works only with offset 0. With range mapping
// available the memory is GL's and ends with EndWrite; otherwise it is the staging copy.
void* DrawBufferGLES::BeginWrite(GfxBuffer& owner, size_t offset, size_t size)
{
    const size_t bufferSize = owner.GetBufferSize();
    if (size == 0)
        size = bufferSize;
    if (offset + size > bufferSize || size == 0)
        return nullptr;
    if (GetGraphicsCaps().gles.hasMapbufferRange)
    {
        m_Mapped = true;
        m_WriteOffset = offset;
        m_MappedSize = size;
        const GLbitfield access = (offset == 0 && size == bufferSize) ? kMapWriteWholeAccess : kMapWriteRangeAccess;
        // Unsynchronised access relies on EnsureDataBuffer having swapped out a buffer still in
        // use.
        void* memory = EnsureDataBuffer(offset + size)->MapRange(offset, size, access);
        if (memory == nullptr)
            m_Mapped = false;
        return memory;
    }
    if (m_Staging.size() < bufferSize)
        m_Staging.resize_uninitialized(bufferSize);
    m_WriteOffset = offset;
    return m_Staging.data() + offset;
}

void DrawBufferGLES::EndWrite(GfxBuffer& owner, size_t bytesWritten)
{
    if (m_Mapped)
    {
        m_Mapped = false;
        if (m_DataBuffer == nullptr)
            return;
        // The mapping asks for explicit flushes, so the written bytes must be flushed before Unmap
        // or they may never reach the buffer. Offset 0 is the start of the mapped range: 100 bytes
        // written to a mapping at 1024 flush buffer bytes 1024 to 1123.
        m_DataBuffer->FlushRange(0, std::min(bytesWritten, m_MappedSize));
        m_DataBuffer->Unmap();
        return;
    }
    if (m_Staging.empty())
        return;
    EnsureDataBuffer(m_WriteOffset + bytesWritten)->Upload(m_WriteOffset, bytesWritten, m_Staging.data() + m_WriteOffset);
    // Static buffers give up the staging copy after the write; others keep it for the next
    // BeginWrite.
    if (owner.GetUsage() == kGfxBufferUsageStatic)
        m_Staging.clear_dealloc();
}

// Needed for each draw that reads the buffer; without it a later write could overwrite data the
// GPU is still reading.
void DrawBufferGLES::MarkUsed()
{
    if (m_DataBuffer != nullptr)
        m_DataBuffer->MarkUsed();
}

// --- Vertex declarations ----------------------------------------------------------------------

VertexDeclaration* VertexDeclarationCacheGLES::Get(const ChannelLayout& layout)
{
    // Layouts are matched byte for byte, and equal ones share a declaration. The cache owns it, so
    // the pointer holds until Clear.
    std::array<uint8_t, sizeof(ChannelLayout)> key;
    memcpy(key.data(), &layout, sizeof(layout));
    std::map<std::array<uint8_t, sizeof(ChannelLayout)>, VertexDeclarationGLES*>::iterator it = m_Declarations.find(key);
    if (it != m_Declarations.end())
        return it->second;
    VertexDeclarationGLES* declaration = new VertexDeclarationGLES(layout);
    m_Declarations.emplace(key, declaration);
    return declaration;
}

void VertexDeclarationCacheGLES::Clear()
{
    for (auto& entry : m_Declarations)
        delete entry.second;
    m_Declarations.clear();
}

// --- Uniform buffers ---------------------------------------------------------------------------

ConstantBufferSetGLES::ConstantBufferSetGLES()
{
}

ConstantBufferSetGLES::~ConstantBufferSetGLES()
{
    Release();
}

// Registering the same name and size again does nothing. The zeroed copy starts dirty, so the
// first Flush replaces the undefined storage made here even if SetData was never called.
void ConstantBufferSetGLES::Register(int name, int size)
{
    const uint64_t key = MakeKey(name, size);
    for (const Record& record : m_Records)
    {
        if (record.key == key)
            return;
    }
    Record record;
    record.key = key;
    record.size = size > 0 ? size_t(size) : 0;
    record.data = static_cast<uint8_t*>(ORVIX_MALLOC(kMemGfxDevice, record.size));
    memset(record.data, 0, record.size);
    record.name = 0;
    record.binding = -1;
    record.dirty = true;
    GL().glGenBuffers(1, &record.name);
    GL().glBindBuffer(GL_UNIFORM_BUFFER, record.name);
    GL().glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(record.size), nullptr, GL_DYNAMIC_DRAW);
    m_Records.push_back(record);
}

// Gives the record's index for SetData, or -1 when it is not registered. A binding of 0 or more is
// remembered for Flush; a negative one leaves the record as it is. Indices hold until the records
// are cleared, as new ones are only appended.
int ConstantBufferSetGLES::Find(int name, int binding, int size)
{
    const uint64_t key = MakeKey(name, size);
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if (m_Records[i].key != key)
            continue;
        if (binding >= 0)
            m_Records[i].binding = binding;
        return static_cast<int>(i);
    }
    return -1;
}

void ConstantBufferSetGLES::SetData(int index, size_t offset, const void* bytes, size_t length)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Records.size())
        return;
    Record& record = m_Records[index];
    // Subtracting instead of adding keeps a huge length from wrapping: with 64 bytes and offset
    // 48, a length of 32 exceeds the 16 left and is dropped.
    if (offset > record.size || length > record.size - offset)
        return;
    uint8_t* destination = record.data + offset;
    // Writing the same bytes again leaves the dirty flag alone, which saves the upload in Flush.
    if (memcmp(destination, bytes, length) == 0)
        return;
    memcpy(destination, bytes, length);
    record.dirty = true;
}

void ConstantBufferSetGLES::Flush()
{
    GLFunctions& gl = GL();
    for (Record& record : m_Records)
    {
        if (record.dirty)
        {
            gl.glBindBuffer(GL_UNIFORM_BUFFER, record.name);
            gl.glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(record.size), record.data, GL_DYNAMIC_DRAW);
            gl.glBindBuffer(GL_UNIFORM_BUFFER, 0);
        }
        // Bound on every Flush, changed or not; a record without a binding is uploaded but not
        // attached.
        if (record.binding != -1)
            gl.glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(record.binding), record.name);
        record.dirty = false;
    }
}

void ConstantBufferSetGLES::ResetBindings()
{
    for (Record& record : m_Records)
        record.binding = -1;
}

// Drops the records and their CPU copies without any GL call, so the GL names are not deleted as
// they are in Release.
void ConstantBufferSetGLES::ForgetNames()
{
    for (Record& record : m_Records)
    {
        record.name = 0;
        ORVIX_FREE(kMemGfxDevice, record.data);
    }
    m_Records.clear();
}

void ConstantBufferSetGLES::Release()
{
    for (Record& record : m_Records)
    {
        ORVIX_FREE(kMemGfxDevice, record.data);
        // The destructor also comes through here, so the function pointer is tested in case the GL
        // functions are not loaded.
        if (record.name != 0 && GL().glDeleteBuffers != nullptr)
            GL().glDeleteBuffers(1, &record.name);
    }
    m_Records.clear();
}
