// The file systems' registration (see Core/Startup/EngineModules.def).

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/FileSystems/FileSystem.h"

void RegisterEngineModule_FileSystems()
{
    // After the logger, so the registry can report; torn down before it.
    AddRuntimeInitializeAndCleanup(CreateFileSystem, DestroyFileSystem, kRuntimeOrderFileSystem);
}
