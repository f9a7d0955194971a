// The core's registration (see Core/Startup/EngineModules.def).

#include "Runtime/Core/Allocator/FixedBlockAllocator.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
void StartCore()
{
    // The shared block pools first: later entries may allocate from them.
    AddRuntimeInitializeAndCleanup(CreateSharedPoolList, DestroySharedPoolList);
    AddRuntimeInitializeAndCleanup(InitializeReportedMessages, CleanupReportedMessages);
    AddRuntimeInitializeAndCleanup(CreateEventManager, DestroyEventManager);
    AddRuntimeInitializeAndCleanup(InitializeObjectModule, CleanupObjectModule);
    AddRuntimeInitializeAndCleanup(nullptr, CleanupFileSystemPaths);
    AddRuntimeInitializeAndCleanup(nullptr, CleanupCopyBuffer);
    // Engine cleanup normally destroys the scheduler; this joins the workers
    // at runtime shutdown when it did not.
    AddRuntimeInitializeAndCleanup(nullptr, DestroyJobScheduler, kRuntimeOrderWorkers);
}

// In the order the runtime's shutdown runs the cleanups. An entry without a
// start step is cleaned up here; the others are when their start has run.
// Every module built on the core stops first.
void StopCore()
{
    RemoveRuntimeInitializeAndCleanup(nullptr, DestroyJobScheduler);
    DestroyJobScheduler();
    RemoveRuntimeInitializeAndCleanup(nullptr, CleanupCopyBuffer);
    CleanupCopyBuffer();
    RemoveRuntimeInitializeAndCleanup(nullptr, CleanupFileSystemPaths);
    CleanupFileSystemPaths();
    RemoveRuntimeInitializeAndCleanup(InitializeObjectModule, CleanupObjectModule);
    RemoveRuntimeInitializeAndCleanup(CreateEventManager, DestroyEventManager);
    RemoveRuntimeInitializeAndCleanup(InitializeReportedMessages, CleanupReportedMessages);
    RemoveRuntimeInitializeAndCleanup(CreateSharedPoolList, DestroySharedPoolList);
}
}

void RegisterEngineModule_Core()
{
    DeclareEngineModule({"Core", &StartCore, &StopCore});
}
