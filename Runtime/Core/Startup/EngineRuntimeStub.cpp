// TEMPORARY bootstrap; replaced by the real runtime start-up.
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
void EngineRuntimeStartup() { SetCurrentThreadAsMainThread(); }
void EngineRuntimeShutdown() {}
