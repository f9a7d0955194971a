// The file systems' registration (see Core/Startup/EngineModules.def).

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/FileSystems/FileSystem.h"

namespace
{
void StartFileSystems()
{
    // After the logger, so the registry can report; torn down before it.
    AddRuntimeInitializeAndCleanup(CreateFileSystem, DestroyFileSystem, kRuntimeOrderFileSystem);
}

// Deletes the registry and its own handlers. The modules whose handlers mount
// on it (the archives) stop first and take their mounts down; once started
// again, their handlers mount on the new registry when next used.
void StopFileSystems()
{
    RemoveRuntimeInitializeAndCleanup(CreateFileSystem, DestroyFileSystem);
}
}

void RegisterEngineModule_FileSystems()
{
    DeclareEngineModule({"FileSystems", &StartFileSystems, &StopFileSystems});
}
