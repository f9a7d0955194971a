#pragma once
#include "Runtime/Core/Utilities/Containers/IntrusiveList.h"

// The bodies of a physics world by the depth of their transform in the
// hierarchy: poses are written back list 0 first, so a parent body's
// transform is in place before its children's bodies are written.
template<class T>
class DepthOrderedLists
{
public:
    enum
    {
        kCount = 64
    };

    // Depths past the last list go into it; negative ones into the first.
    void Add(int depth, IntrusiveListNode<T>& node) { m_Lists[ClampDepth(depth)].PushBack(node); }
    static int ClampDepth(int depth) { return depth < 0 ? 0 : (depth >= kCount ? kCount - 1 : depth); }
    IntrusiveList<T>& List(int depth) { return m_Lists[ClampDepth(depth)]; }
    template<class F>
    void ForEach(F f)
    {
        for (IntrusiveList<T>& list : m_Lists)
            list.ForEach(f);
    }
    void Clear()
    {
        for (IntrusiveList<T>& list : m_Lists)
            list.Clear();
    }

private:
    IntrusiveList<T> m_Lists[kCount];
};
