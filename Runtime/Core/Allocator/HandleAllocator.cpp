/*
 * Issues versioned handles from a slot array whose free slots form a chain inside the array
 * itself. Allocate takes the chain's head or grows the array, and ReleaseSlot puts a slot back or
 * retires it. Free, FreeIndex and FreeAll each confirm that a slot is in use before calling
 * ReleaseSlot, which does not check.
 */
#include "Runtime/Core/Allocator/HandleAllocator.h"

#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"

HandleAllocator::HandleAllocator(MemLabelIdentifier label)
    : m_Slots(label)
    , m_FirstFree(1)
{
    // Occupies slot 0, so the slot count is 1 and equals m_FirstFree: the first Allocate grows the
    // array.
    m_Slots.push_back(kRetiredSlot);
}

HandleAllocator::~HandleAllocator()
{
    m_Slots.clear_dealloc();
    m_FirstFree = -1;
}

HandleAllocator::Handle HandleAllocator::Allocate()
{
    uint32_t index = static_cast<uint32_t>(m_FirstFree);
    if (index == m_Slots.size())
    {
        if (m_Slots.size() >= kMaxSlots)
        {
            // m_FirstFree is left alone, so handles can be issued again once a slot is freed.
            ErrorString("HandleAllocator: no free handle left");
            return 0;
        }
        // The new slot has version 0 and links to the new slot count, so it passes through the
        // common path below. The first handle is 0x01000001.
        m_Slots.push_back(index + 1);
    }
    uint32_t slot = m_Slots[index];
    m_FirstFree = static_cast<int>(slot & kIndexMask);
    uint32_t version = (slot >> kIndexBits) + 1; // at most 255: version-255 slots are retired when freed
    Handle handle = (version << kIndexBits) | index;
    m_Slots[index] = handle;
    return handle;
}

bool HandleAllocator::IsValid(Handle handle) const
{
    uint32_t index = handle & kIndexMask;
    // One comparison covers version and use, since a free slot's low bits never hold its own
    // index.
    return index < m_Slots.size() && m_Slots[index] == handle;
}

void HandleAllocator::ReleaseSlot(uint32_t index)
{
    uint32_t version = m_Slots[index] >> kIndexBits;
    if (version >= kMaxVersion)
    {
        m_Slots[index] = kRetiredSlot;
        return;
    }
    // Freeing 0x01000001 while slot 2 is next stores 0x01000002; the following Allocate issues
    // 0x02000001, and the old handle no longer matches.
    m_Slots[index] = (version << kIndexBits) | static_cast<uint32_t>(m_FirstFree);
    m_FirstFree = static_cast<int>(index);
}

bool HandleAllocator::Free(Handle handle)
{
    if (IsValid(handle))
    {
        ReleaseSlot(handle & kIndexMask);
        return true;
    }
    uint32_t index = handle & kIndexMask;
    // Only selects the message. It recognises the version freed last; once the slot is reissued,
    // or retired, the old handle is reported as not valid.
    bool freedBefore = index != 0 && index < m_Slots.size() && (m_Slots[index] >> kIndexBits) == (handle >> kIndexBits)
                       && (m_Slots[index] & kIndexMask) != index && m_Slots[index] != kRetiredSlot;
    char message[128];
    snprintf(message, sizeof(message), freedBefore ? "HandleAllocator: handle 0x%08X was already freed"
                                                   : "HandleAllocator: handle 0x%08X is not valid",
             static_cast<unsigned>(handle));
    ErrorString(message);
    return false;
}

bool HandleAllocator::FreeIndex(uint32_t index)
{
    if (index != 0 && index < m_Slots.size() && (m_Slots[index] & kIndexMask) == index)
    {
        ReleaseSlot(index);
        return true;
    }
    char message[128];
    snprintf(message, sizeof(message), "HandleAllocator: slot %u holds no handle", static_cast<unsigned>(index));
    ErrorString(message);
    return false;
}

void HandleAllocator::FreeAll()
{
    // Slots are kept rather than cleared, so their versions survive and old handles stay invalid.
    for (uint32_t index = 1; index < m_Slots.size(); ++index)
    {
        if ((m_Slots[index] & kIndexMask) == index)
            ReleaseSlot(index);
    }
}
