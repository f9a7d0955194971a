#include "Runtime/Core/Threads/ThreadUtility.h"
#include <atomic>

namespace
{
// Recorded by a static initializer so checks work before the runtime start-up.
// Atomic: the start-up records it again after it has started threads of its
// own (the file reader), which ask for it at once.
std::atomic<ThreadId> g_MainThreadID{pthread_self()};
}

ThreadId GetCurrentThreadID() { return pthread_self(); }
ThreadId GetMainThreadID() { return g_MainThreadID.load(std::memory_order_acquire); }
void SetCurrentThreadAsMainThread() { g_MainThreadID.store(pthread_self(), std::memory_order_release); }
bool CurrentThreadIsMainThread() { return pthread_equal(pthread_self(), GetMainThreadID()) != 0; }
