/*
 * Gives colliders 32-bit handles that fit in a filter word and turns such a word back into its
 * collider, or null once that collider's handle is freed. A handle joins a 12-bit generation to a
 * 20-bit slot number; freeing bumps the generation, so words with the old handle stop resolving.
 * Freed slots form a list inside the table and are reused before it grows.
 */
#include "Runtime/Physics3D/Colliders/ColliderHandles.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

namespace
{
const uint32_t kHandleSlotBits = 20;
const uint32_t kHandleSlotMask = (1u << kHandleSlotBits) - 1;
const uint32_t kHandleGenerationMask = 0xFFFu;

struct ColliderSlot
{
    Collider* collider;  // null while free
    uint32_t generation; // 1-4095; bumped when the slot is freed
    uint32_t nextFree;   // slot + 1 of the next free slot, 0 for none
};

struct ColliderHandleTable
{
    ColliderHandleTable() : slots(kMemPhysics), firstFree(0) {}

    dynamic_array<ColliderSlot> slots;
    uint32_t firstFree; // slot + 1, 0 for none
};

ColliderHandleTable* s_ColliderHandles = nullptr;

ColliderHandleTable& HandleTable()
{
    // Colliders made before runtime start-up (tests) still get a table.
    if (s_ColliderHandles == nullptr)
        s_ColliderHandles = new ColliderHandleTable();
    return *s_ColliderHandles;
}
}

uint32_t AllocateColliderHandle(Collider& collider)
{
    ColliderHandleTable& table = HandleTable();
    uint32_t slot;
    if (table.firstFree != 0)
    {
        slot = table.firstFree - 1;
        table.firstFree = table.slots[slot].nextFree;
    }
    else
    {
        // Slot + 1 must fit in 20 bits, so the table ends at 1,048,575 slots.
        if (table.slots.size() >= kHandleSlotMask)
        {
            ErrorString("No more colliders can exist at once: the collider handle table is full");
            return 0;
        }
        slot = static_cast<uint32_t>(table.slots.size());
        table.slots.push_back(ColliderSlot{nullptr, 1, 0});
    }
    table.slots[slot].collider = &collider;
    table.slots[slot].nextFree = 0;
    // Slot 4 at generation 2 gives (2 << 20) | 5 = 0x200005. The + 1 leaves zero for "no
    // collider".
    return (table.slots[slot].generation << kHandleSlotBits) | (slot + 1);
}

void FreeColliderHandle(uint32_t handle)
{
    // Zero and outdated handles stop here, so freeing twice cannot link a slot into the list
    // twice.
    if (s_ColliderHandles == nullptr || ColliderFromFilterWord(handle) == nullptr)
        return;
    ColliderHandleTable& table = *s_ColliderHandles;
    const uint32_t slot = (handle & kHandleSlotMask) - 1;
    ColliderSlot& entry = table.slots[slot];
    entry.collider = nullptr;
    entry.generation = (entry.generation & kHandleGenerationMask) + 1;
    // 4095 goes to 4096, which no longer fits in 12 bits, and wraps to 1.
    if (entry.generation > kHandleGenerationMask)
        entry.generation = 1;
    entry.nextFree = table.firstFree;
    table.firstFree = slot + 1;
}

Collider* ColliderFromFilterWord(uint32_t word)
{
    if (s_ColliderHandles == nullptr || word == 0)
        return nullptr;
    // Still slot + 1 here, hence the - 1 at the lookup.
    const uint32_t slot = (word & kHandleSlotMask);
    if (slot == 0 || slot > s_ColliderHandles->slots.size())
        return nullptr;
    const ColliderSlot& entry = s_ColliderHandles->slots[slot - 1];
    return entry.generation == (word >> kHandleSlotBits) ? entry.collider : nullptr;
}

void CreateColliderHandleTable()
{
    HandleTable();
}

void DestroyColliderHandleTable()
{
    // Lookups then give null and frees do nothing until a table exists again.
    delete s_ColliderHandles;
    s_ColliderHandles = nullptr;
}
