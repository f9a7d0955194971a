#include "Runtime/Core/Threads/ThreadUtility.h"

namespace
{
// Recorded by a static initializer so checks work before the runtime start-up.
ThreadId g_MainThreadID = pthread_self();
}

ThreadId GetCurrentThreadID() { return pthread_self(); }
ThreadId GetMainThreadID() { return g_MainThreadID; }
void SetCurrentThreadAsMainThread() { g_MainThreadID = pthread_self(); }
bool CurrentThreadIsMainThread() { return pthread_equal(pthread_self(), g_MainThreadID) != 0; }
