#pragma once

// Reports, as an error, that a callback list is full; the callback is not added.
void ReportCallbackListFull(const char* listName, int capacity);

// A fixed list of callbacks, run in the order they were added. Adding to a
// full list is reported and refused, never dropped silently. Removing keeps
// the order of the rest. Callers walk it by index and re-read Size() each
// step, so a callback added while the list runs runs in the same pass.
// Main thread only. Constant-initialised, so usable from any start-up code.
template<class Function, int Capacity>
class CallbackArray
{
public:
    constexpr CallbackArray() : m_Callbacks{}, m_Size(0) {}

    bool Add(Function callback, const char* listName)
    {
        if (callback == nullptr)
            return false;
        if (m_Size == Capacity)
        {
            ReportCallbackListFull(listName, Capacity);
            return false;
        }
        m_Callbacks[m_Size++] = callback;
        return true;
    }

    // Removes every entry equal to the callback.
    void Remove(Function callback)
    {
        int kept = 0;
        for (int i = 0; i < m_Size; ++i)
        {
            if (m_Callbacks[i] != callback)
                m_Callbacks[kept++] = m_Callbacks[i];
        }
        for (int i = kept; i < m_Size; ++i)
            m_Callbacks[i] = nullptr;
        m_Size = kept;
    }

    void Clear()
    {
        for (int i = 0; i < m_Size; ++i)
            m_Callbacks[i] = nullptr;
        m_Size = 0;
    }

    int Size() const { return m_Size; }
    Function operator[](int index) const { return m_Callbacks[index]; }
    static constexpr int GetCapacity() { return Capacity; }

private:
    Function m_Callbacks[Capacity];
    int m_Size;
};
