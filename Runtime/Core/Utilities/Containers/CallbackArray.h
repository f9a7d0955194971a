#pragma once

#include <cstring>

// Reports, as an error, that a callback list is full; the callback is not added.
void ReportCallbackListFull(const char* listName, int capacity);
// The module whose start is running, "" outside one: the owner a callback is
// added under, so a test can tell what a module's stop left behind.
const char* GetCallbackOwnerBeingAdded();

// A fixed list of callback slots. Adding takes the first free slot, removing
// frees a slot without moving the others, and a walk calls the slots in
// order, so a callback added after a removal runs in the freed place. Slots
// are read as the walk reaches them: a callback that adds to or removes from
// the list being walked affects only the slots not yet visited, and never
// makes the walk skip one. Adding to a full list is reported and refused.
// Main thread only. Constant-initialised, so usable from any start-up code.
template<class Function, int Capacity>
class CallbackArray
{
public:
    constexpr CallbackArray() : m_Callbacks{}, m_Owners{} {}

    bool Add(Function callback, const char* listName)
    {
        if (callback == nullptr)
            return false;
        for (Function& slot : m_Callbacks)
        {
            if (slot == nullptr)
            {
                slot = callback;
                m_Owners[&slot - m_Callbacks] = GetCallbackOwnerBeingAdded();
                return true;
            }
        }
        ReportCallbackListFull(listName, Capacity);
        return false;
    }

    // Frees every slot holding the callback.
    void Remove(Function callback)
    {
        for (int i = 0; i < Capacity; ++i)
            if (m_Callbacks[i] == callback)
                Free(i);
    }

    void Clear()
    {
        for (int i = 0; i < Capacity; ++i)
            Free(i);
    }

    // Calls every taken slot, in slot order, with the arguments.
    template<class... Args>
    void Run(Args&&... args) const
    {
        for (int i = 0; i < Capacity; ++i)
            if (Function callback = m_Callbacks[i])
                callback(args...);
    }

    // The callback in a slot, null when it is free.
    Function At(int slot) const { return slot >= 0 && slot < Capacity ? m_Callbacks[slot] : nullptr; }

    // The number of taken slots.
    int Size() const
    {
        int taken = 0;
        for (Function slot : m_Callbacks)
            taken += slot != nullptr;
        return taken;
    }
    // The number of taken slots added while `owner`'s start ran ("": outside any).
    int SizeOwnedBy(const char* owner) const
    {
        int taken = 0;
        for (int i = 0; i < Capacity; ++i)
            taken += m_Callbacks[i] != nullptr && std::strcmp(m_Owners[i], owner) == 0;
        return taken;
    }
    static constexpr int GetCapacity() { return Capacity; }

private:
    void Free(int slot)
    {
        m_Callbacks[slot] = nullptr;
        m_Owners[slot] = nullptr;
    }

    Function m_Callbacks[Capacity];
    const char* m_Owners[Capacity]; // set with the callback, never null while it is
};
