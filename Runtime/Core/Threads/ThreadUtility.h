#pragma once
#include <pthread.h>

typedef pthread_t ThreadId;

// The main thread is the one that loaded the program until the runtime
// start-up records the thread that runs it.
ThreadId GetCurrentThreadID();
ThreadId GetMainThreadID();
void SetCurrentThreadAsMainThread();
bool CurrentThreadIsMainThread();
