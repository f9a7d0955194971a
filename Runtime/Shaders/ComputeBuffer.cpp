/*
 * Wraps a device buffer and links each live object into one doubly linked list headed by
 * s_FirstBuffer. The constructor links the object and creates the device buffer, and the
 * destructor undoes both. A handle of 0 means there is no device buffer, and the transfers then do
 * nothing.
 */
#include "Runtime/Shaders/ComputeBuffer.h"

#include <algorithm>

#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"

namespace
{
ComputeBuffer* s_FirstBuffer = nullptr;
}

ComputeBuffer::ComputeBuffer(int count, int stride, int type)
    : m_Count(count), m_Stride(stride), m_Type(type), m_Handle(0), m_Previous(nullptr), m_Next(s_FirstBuffer)
{
    // New buffers go to the front, so First returns the newest.
    if (s_FirstBuffer != nullptr)
        s_FirstBuffer->m_Previous = this;
    s_FirstBuffer = this;
    // The object is already linked here, so a buffer made without a device still appears in the
    // walk, with handle 0.
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    m_Handle = device.CreateComputeBufferID();
    // Negative values are raised to 0 first, since the cast to size_t would turn them into huge
    // sizes.
    device.CreateComputeBuffer(m_Handle, static_cast<size_t>(std::max(count, 0)), static_cast<size_t>(std::max(stride, 0)),
                               static_cast<uint32_t>(type));
}

ComputeBuffer::~ComputeBuffer()
{
    if (m_Handle != 0 && IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        // The buffer is destroyed while its ID is still reserved; only then is the ID given back.
        device.DestroyComputeBuffer(m_Handle);
        device.FreeComputeBufferID(m_Handle);
    }
    m_Handle = 0;
    // No predecessor means this object is the head, so the head itself must move on.
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_FirstBuffer = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
}

ComputeBuffer* ComputeBuffer::First()
{
    return s_FirstBuffer;
}

size_t ComputeBuffer::BytesToMove(size_t size) const
{
    if (m_Stride <= 0 || m_Count <= 0)
        return 0;
    // Widening before the multiplication keeps the product from overflowing int.
    const size_t capacity = static_cast<size_t>(m_Count) * static_cast<size_t>(m_Stride);
    const size_t bytes = std::min(capacity, size);
    // Drops a partial last element: 10 elements of 16 bytes and a size of 100 give min(160, 100) =
    // 100, then 100 - 4 = 96.
    return bytes - bytes % static_cast<size_t>(m_Stride);
}

void ComputeBuffer::SetData(const void* source, size_t size)
{
    const size_t bytes = BytesToMove(size);
    if (source == nullptr || bytes == 0 || m_Handle == 0 || !IsGfxDevicePresent())
        return;
    GetGfxDevice().SetComputeBufferData(m_Handle, source, bytes);
}

void ComputeBuffer::GetData(void* destination, size_t size) const
{
    const size_t bytes = BytesToMove(size);
    if (destination == nullptr || bytes == 0 || m_Handle == 0 || !IsGfxDevicePresent())
        return;
    GetGfxDevice().GetComputeBufferData(m_Handle, destination, bytes);
}

void ComputeBuffer::CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, uint32_t offset)
{
    if (source == nullptr || destination == nullptr || source->m_Handle == 0 || destination->m_Handle == 0)
        return;
    // Only the append and counter bits matter here; other bits in the type neither help nor
    // hinder.
    if ((source->m_Type & (kTypeAppend | kTypeCounter)) == 0 || !IsGfxDevicePresent())
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_Handle, destination->m_Handle, offset);
}
