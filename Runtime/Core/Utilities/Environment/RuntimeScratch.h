#pragma once
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"

// The one main-thread scratch record of type T (a frame's working lists, kept
// between frames for their room). The runtime cleanup gives its storage back:
// after the memory manager's shutdown frees are no longer honoured, so a plain
// static would hold its blocks until exit and lose them.
template<class T>
void ReleaseRuntimeScratch();

template<class T>
T& RuntimeScratch()
{
    static T s_Scratch;
    static const bool s_Registered =
        (RegisterRuntimeInitializeAndCleanup(&s_Scratch, nullptr, &ReleaseRuntimeScratch<T>, kRuntimeOrderDefault), true);
    static_cast<void>(s_Registered);
    return s_Scratch;
}

template<class T>
void ReleaseRuntimeScratch()
{
    RuntimeScratch<T>() = T();
}
