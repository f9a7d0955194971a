#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// The engine's hash map for tables that are not spatial grids: open
// addressing with linear probing over one flat power-of-two slot array (at
// least 32 slots), at most half full counting erased slots. Each slot keeps
// its state in a byte of its own, so every key value can be stored; an
// erased slot is marked, never moved, so erasing while walking the slots
// with ForEach is safe. Storage grows on insertion only; ShrinkToFit gives
// room back. Keys compare with ==; Hasher maps a key to 32 bits. One thread
// at a time.
//
// Linear probing over a byte-per-slot state keeps a lookup within one or two
// cache lines at this load; node-based maps (std::unordered_map) chase a
// pointer per entry and allocate per insertion (bench/FlatHashMapBench.cpp).

// Robert Jenkins' 32-bit integer mix: spreads consecutive IDs over the table.
inline uint32_t FlatHashMixInt(uint32_t a)
{
    a = (a + 0x7ED55D16u) + (a << 12);
    a = (a ^ 0xC761C23Cu) ^ (a >> 19);
    a = (a + 0x165667B1u) + (a << 5);
    a = (a + 0xD3A2646Cu) ^ (a << 9);
    a = (a + 0xFD7046C5u) + (a << 3);
    a = (a ^ 0xB55A4F09u) ^ (a >> 16);
    return a;
}

struct FlatHashInt
{
    uint32_t operator()(int32_t key) const { return FlatHashMixInt(static_cast<uint32_t>(key)); }
    uint32_t operator()(uint32_t key) const { return FlatHashMixInt(key); }
    uint32_t operator()(uint64_t key) const
    {
        return FlatHashMixInt(static_cast<uint32_t>(key) ^ FlatHashMixInt(static_cast<uint32_t>(key >> 32)));
    }
};

template<class Key, class Value, class Hasher = FlatHashInt>
class FlatHashMap
{
public:
    enum { kMinSlotCount = 32 };

    explicit FlatHashMap(MemLabelIdentifier label = kMemDynamicArray)
        : m_Slots(label), m_States(label), m_Live(0), m_Erased(0)
    {
    }

    size_t Size() const { return m_Live; }
    bool Empty() const { return m_Live == 0; }
    // 0 until the first insertion or Reserve.
    size_t GetSlotCount() const { return m_Slots.size(); }

    // The value under the key, or null. Never allocates.
    Value* Find(const Key& key)
    {
        const size_t at = FindSlot(key);
        return at != kNoSlot ? &m_Slots[at].value : nullptr;
    }
    const Value* Find(const Key& key) const
    {
        const size_t at = FindSlot(key);
        return at != kNoSlot ? &m_Slots[at].value : nullptr;
    }

    // Stores the value unless the key is present. The slot of the key's
    // value, and true when it was inserted. The pointer stays valid until
    // the next insertion, Reserve, ShrinkToFit or Clear.
    std::pair<Value*, bool> Insert(const Key& key, const Value& value)
    {
        if (Value* found = Find(key))
            return std::make_pair(found, false);
        // Sized for half again the live entries: a table full of erased
        // slots is rebuilt with room to spare, so a churn of short-lived keys
        // rehashes once per many insertions, not once per few.
        if ((m_Live + m_Erased + 1) * 2 > m_Slots.size())
            Rehash(SlotCountFor(m_Live + 1 + m_Live / 2));
        const size_t mask = m_Slots.size() - 1;
        size_t at = Hasher()(key) & mask;
        while (m_States[at] == kUsed)
            at = (at + 1) & mask;
        if (m_States[at] == kErased)
            --m_Erased;
        m_States[at] = kUsed;
        m_Slots[at].key = key;
        m_Slots[at].value = value;
        ++m_Live;
        return std::make_pair(&m_Slots[at].value, true);
    }

    // True when the key was present.
    bool Erase(const Key& key)
    {
        const size_t at = FindSlot(key);
        if (at == kNoSlot)
            return false;
        m_States[at] = kErased;
        m_Slots[at] = Slot();
        --m_Live;
        ++m_Erased;
        return true;
    }

    // Room for `count` entries in all without another rehash.
    void Reserve(size_t count)
    {
        if (SlotCountFor(count) > m_Slots.size())
            Rehash(SlotCountFor(count));
    }

    // The smallest table that holds the entries; drops erased slots.
    void ShrinkToFit()
    {
        if (m_Slots.empty())
            return;
        Rehash(SlotCountFor(m_Live));
    }

    void Clear()
    {
        m_Slots.clear_dealloc();
        m_States.clear_dealloc();
        m_Live = 0;
        m_Erased = 0;
    }

    // Calls visit(key, value) for every entry, in slot order. The visitor may
    // erase entries (any of them) but must not insert.
    template<class Visitor>
    void ForEach(Visitor visit)
    {
        for (size_t at = 0; at < m_Slots.size(); ++at)
        {
            if (m_States[at] == kUsed)
                visit(static_cast<const Key&>(m_Slots[at].key), m_Slots[at].value);
        }
    }
    template<class Visitor>
    void ForEach(Visitor visit) const
    {
        for (size_t at = 0; at < m_Slots.size(); ++at)
        {
            if (m_States[at] == kUsed)
                visit(m_Slots[at].key, m_Slots[at].value);
        }
    }

private:
    enum : uint8_t { kFree = 0, kUsed = 1, kErased = 2 };

    struct Slot
    {
        Key key = Key();
        Value value = Value();
    };

    static constexpr size_t kNoSlot = ~size_t(0);

    // Half the slots at most are taken (erased ones included), so every
    // probe meets a free slot.
    size_t FindSlot(const Key& key) const
    {
        if (m_Live == 0)
            return kNoSlot;
        const size_t mask = m_Slots.size() - 1;
        for (size_t at = Hasher()(key) & mask;; at = (at + 1) & mask)
        {
            if (m_States[at] == kFree)
                return kNoSlot;
            if (m_States[at] == kUsed && m_Slots[at].key == key)
                return at;
        }
    }

    static size_t SlotCountFor(size_t entries)
    {
        size_t count = kMinSlotCount;
        while (count < entries * 2)
            count *= 2;
        return count;
    }

    void Rehash(size_t slotCount)
    {
        dynamic_array<Slot> oldSlots(m_Slots.label());
        dynamic_array<uint8_t> oldStates(m_States.label());
        oldSlots.swap(m_Slots);
        oldStates.swap(m_States);
        m_Slots.resize_initialized(slotCount, Slot());
        m_States.resize_initialized(slotCount, uint8_t(kFree));
        m_Erased = 0;
        const size_t mask = slotCount - 1;
        for (size_t i = 0; i < oldSlots.size(); ++i)
        {
            if (oldStates[i] != kUsed)
                continue;
            size_t at = Hasher()(oldSlots[i].key) & mask;
            while (m_States[at] == kUsed)
                at = (at + 1) & mask;
            m_States[at] = kUsed;
            m_Slots[at] = oldSlots[i];
        }
    }

    dynamic_array<Slot> m_Slots;     // power of two, or empty
    dynamic_array<uint8_t> m_States; // kFree, kUsed or kErased per slot
    size_t m_Live;
    size_t m_Erased;
};
