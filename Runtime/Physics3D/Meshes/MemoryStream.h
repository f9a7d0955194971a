#pragma once
#include <cstdint>
#include "Platform/PhysicsKit/PxCooking.h"

// The engine's in-memory kit stream: cooked mesh bytes written by cooking
// and read back to make the mesh. Made over given bytes it reads those (not
// owned); made without, it owns a block of the given size and grows as it
// is written (by 4096 bytes, or by twice the write when that is larger).
// Reads never go past the bytes written (or given).
class MemoryStream : public physx::PxOutputStream, public physx::PxInputStream
{
public:
    MemoryStream(const void* data, uint32_t size);
    ~MemoryStream() override;

    physx::PxU32 write(const void* src, physx::PxU32 count) override;
    physx::PxU32 read(void* dest, physx::PxU32 count) override;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetWritePosition() const { return m_WritePosition; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    uint32_t GetCapacity() const { return m_Capacity; }
    bool OwnsData() const { return m_OwnsData; }

private:
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    bool m_OwnsData;
    uint32_t m_ReadPosition;
    uint32_t m_WritePosition; // bytes written (all the bytes, for a stream over given data)
    uint32_t m_Capacity;
    uint8_t* m_Data;
};
