/*
 * Buffers cooked mesh bytes, appending at one position and reading from another, so written data
 * can be read back without rewinding. Growing moves the bytes to a new block, after which a
 * pointer taken from GetData no longer holds.
 */
#include "Runtime/Physics3D/Meshes/MemoryStream.h"

#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
const uint32_t kMemoryStreamGrowth = 4096;

uint8_t* AllocateStreamBlock(uint32_t size)
{
    // An empty stream still gets a block of one byte.
    return static_cast<uint8_t*>(MallocInternal(size != 0 ? size : 1, 16, kMemPhysics, 0, __FILE__, __LINE__));
}
}

MemoryStream::MemoryStream(const void* data, uint32_t size)
    : m_OwnsData(data == nullptr), m_ReadPosition(0), m_WritePosition(data != nullptr ? size : 0), m_Capacity(size),
      m_Data(data != nullptr ? static_cast<uint8_t*>(const_cast<void*>(data)) : AllocateStreamBlock(size))
{
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsData)
        FreeWithLabel(m_Data, kMemPhysics);
}

physx::PxU32 MemoryStream::write(const void* src, physx::PxU32 count)
{
    if (count == 0)
        return 0;
    const uint64_t end = static_cast<uint64_t>(m_WritePosition) + count;
    // A write that would exactly fill the block grows it too. Given bytes start out full, so the
    // first non-empty write moves them to an owned block and the caller's memory is never written.
    if (end >= m_Capacity)
    {
        // Computed in 64 bits so the limit test sees no wrap-around. With capacity 100, writing 50
        // bytes gives 4196 and writing 5000 gives 10100.
        const uint64_t grown = static_cast<uint64_t>(m_Capacity) + (count <= kMemoryStreamGrowth ? kMemoryStreamGrowth : 2ull * count);
        if (grown > 0xFFFFFFFFull)
        {
            ErrorString("A memory stream cannot grow beyond 4 GB");
            return 0;
        }
        uint8_t* block = AllocateStreamBlock(static_cast<uint32_t>(grown));
        if (block == nullptr)
            return 0;
        if (m_WritePosition != 0)
            memcpy(block, m_Data, m_WritePosition);
        if (m_OwnsData)
            FreeWithLabel(m_Data, kMemPhysics);
        m_Data = block;
        m_OwnsData = true;
        m_Capacity = static_cast<uint32_t>(grown);
    }
    memcpy(m_Data + m_WritePosition, src, count);
    m_WritePosition += count;
    return count;
}

physx::PxU32 MemoryStream::read(void* dest, physx::PxU32 count)
{
    // Only bytes that were written: the rest of the block holds nothing.
    const uint32_t available = m_WritePosition > m_ReadPosition ? m_WritePosition - m_ReadPosition : 0;
    const uint32_t n = count < available ? count : available;
    if (n != 0)
        memcpy(dest, m_Data + m_ReadPosition, n);
    m_ReadPosition += n;
    return n;
}
