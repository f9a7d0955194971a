#pragma once
// Counts the calls made through entries of the GL function table (or the
// call filter's pass-through entries) while a GLCallCounting is alive; both
// tables are put back when it goes.
#include <type_traits>

#include "Runtime/GfxDeviceGLES/GLFunctions.h"

template<auto Member, class Entry>
struct CountedGLEntry;

template<auto Member, class R, class... Args>
struct CountedGLEntry<Member, R (*)(Args...)>
{
    static inline R (*real)(Args...) = nullptr;
    static inline int count = 0;
    static R Call(Args... args)
    {
        ++count;
        return real(args...);
    }
};

class GLCallCounting
{
public:
    GLCallCounting() : m_Table(GL()), m_Filter(GetGLCallFilter()) {}
    ~GLCallCounting()
    {
        GL() = m_Table;
        GLCallFilterState& filter = GetGLCallFilter();
        filter.realBindBuffer = m_Filter.realBindBuffer;
        filter.realVertexAttribPointer = m_Filter.realVertexAttribPointer;
        filter.realDeleteBuffers = m_Filter.realDeleteBuffers;
        filter.realBindVertexArray = m_Filter.realBindVertexArray;
        filter.realDisableVertexAttribArray = m_Filter.realDisableVertexAttribArray;
        filter.realEnableVertexAttribArray = m_Filter.realEnableVertexAttribArray;
        filter.realBindBufferBase = m_Filter.realBindBufferBase;
    }

    // The counter of the entry, from zero: Count<&GLFunctions::glClear>(GL()).
    template<auto Member, class Table>
    static int& Count(Table& table)
    {
        typedef std::remove_reference_t<decltype(table.*Member)> Entry;
        typedef CountedGLEntry<Member, Entry> Counted;
        if (table.*Member != &Counted::Call)
        {
            Counted::real = table.*Member;
            table.*Member = &Counted::Call;
        }
        Counted::count = 0;
        return Counted::count;
    }

private:
    GLFunctions m_Table;
    GLCallFilterState m_Filter;
};
