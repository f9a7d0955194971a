#include "Runtime/Core/Startup/EngineRuntime.h"

#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utilities/RuntimeInitialize.h"

void EngineRuntimeStartup()
{
    // The memory manager builds its default allocators only for the main
    // thread, so the thread must be known before its memory is set up.
    SetCurrentThreadAsMainThread();
    GetHeapManager().ThreadInitialize(0);
    // Every subsystem registers here, then their runtime initialisations run.
    RegisterModulesOnce();
    ExecuteRuntimeInitializations();
}

void EngineRuntimeShutdown()
{
    ExecuteRuntimeCleanups();
    GetHeapManager().FrameMaintenance(true);
    GetHeapManager().ThreadCleanup();
}
