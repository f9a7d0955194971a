#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// Hands out 32-bit handles: version in the top 8 bits, slot index in the low
// 24 bits, so a stale handle is detected instead of dereferenced.
//
// A slot in use holds its own handle. A free slot keeps its last version and
// holds the index of the next free slot; the chain ends at the slot count,
// which means "grow". Slot 0 holds 0x00FFFFFF, so handle 0 is never valid.
//
// Versions run from 1 to 255. A slot whose version-255 handle is freed is
// retired for good rather than wrapped: reissuing version 1 would make every
// stale handle of that slot look valid again. No locking: one thread at a time.
class HandleAllocator
{
public:
    typedef uint32_t Handle;

    enum
    {
        kIndexBits = 24,
        kIndexMask = 0x00FFFFFF,
        kMaxSlots = 0x00FFFFFF,     // indices 0 to 0xFFFFFE; 0xFFFFFF marks a retired slot
        kRetiredSlot = 0x00FFFFFF,  // also the value of reserved slot 0
        kMaxVersion = 0xFF
    };

    explicit HandleAllocator(MemLabelIdentifier label);
    ~HandleAllocator();

    // A new handle; 0 (never valid) when every slot is taken or retired, reported.
    Handle Allocate();
    // The index of a new handle; 0 when none could be made.
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }

    // Frees a valid handle. A handle freed twice or never issued is reported
    // and changes nothing; answers whether the handle was freed.
    bool Free(Handle handle);
    // Frees the handle held by the slot at index; an unused slot is reported.
    bool FreeIndex(uint32_t index);
    // Frees every handle in use, in ascending index order.
    void FreeAll();

    bool IsValid(Handle handle) const;

    size_t GetSlotCount() const { return m_Slots.size(); }
    int GetFirstFreeIndex() const { return m_FirstFree; }

    static uint32_t GetIndex(Handle handle) { return handle & kIndexMask; }
    static uint32_t GetVersion(Handle handle) { return handle >> kIndexBits; }

private:
    HandleAllocator(const HandleAllocator&) = delete;
    HandleAllocator& operator=(const HandleAllocator&) = delete;

    void ReleaseSlot(uint32_t index);

    dynamic_array<uint32_t> m_Slots;
    int m_FirstFree; // -1 after destruction
};
