// The containers' registration (see Core/Startup/EngineModules.def).

#include "Runtime/Containers/AssetBundleFileSystem.h"
#include "Runtime/Containers/CompressedFileStream.h"
#include "Runtime/Containers/WebStream.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"

namespace
{
void StartContainers()
{
    // Made on first use; unmounts itself while the file-system registry still exists.
    AddRuntimeInitializeAndCleanup(nullptr, DestroyAssetBundleFileSystem, kRuntimeOrderArchives);
    // Released after the web streams that borrow it are shut down.
    AddRuntimeInitializeAndCleanup(nullptr, ReleaseSharedDictionary, kRuntimeOrderDecoders);
    // Before the file systems go, so aborted streams can still delete their files.
    AddRuntimeInitializeAndCleanup(nullptr, ShutdownWebStreams, kRuntimeOrderStreams);
}

// Each of these is made on first use, with no start step: the stop runs the
// cleanups itself, in the order the runtime's shutdown runs them.
void StopContainers()
{
    RemoveRuntimeInitializeAndCleanup(nullptr, ShutdownWebStreams);
    ShutdownWebStreams();
    RemoveRuntimeInitializeAndCleanup(nullptr, ReleaseSharedDictionary);
    ReleaseSharedDictionary();
    RemoveRuntimeInitializeAndCleanup(nullptr, DestroyAssetBundleFileSystem);
    DestroyAssetBundleFileSystem();
}
}

void RegisterEngineModule_Containers()
{
    DeclareEngineModule({"Containers", &StartContainers, &StopContainers});
}
