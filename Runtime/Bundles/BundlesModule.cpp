// The asset bundles' registration (see Core/Startup/EngineModules.def).

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/AssetBundle/AssetBundleManifest.h"
#include "Runtime/Bundles/Open/AssetBundleOpening.h"
#include "Runtime/Bundles/Cache/CachingManager.h"
#include "Runtime/Bundles/Web/DiskCacheFileStream.h"
#include "Runtime/Bundles/Loading/LoadedAssetBundleRegistry.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"

namespace
{
const int kBundlesClasses[] = {ClassID_AssetBundle, ClassID_AssetBundleManifest};

void StartBundles()
{
    OverrideRegisterClassFunction(ClassID_AssetBundle, &RegisterClass_AssetBundle);
    OverrideRegisterClassFunction(ClassID_AssetBundleManifest, &RegisterClass_AssetBundleManifest);
    AddRuntimeInitializeAndCleanup(&LoadedAssetBundleRegistry::CreateTable, &LoadedAssetBundleRegistry::DestroyTable);
    AddRuntimeInitializeAndCleanup(InstallCachedBundleOpener, RemoveCachedBundleOpener);
    AddRuntimeInitializeAndCleanup(InstallDiskCacheFileStreamFactory, RemoveDiskCacheFileStreamFactory);
    // The index readers are joined before the process tears down, while the
    // file system still serves them.
    AddRuntimeInitializeAndCleanup(nullptr, DestroyCachingManager, kRuntimeOrderCaching);
}

// The caching manager is made on first use, so the stop destroys it itself.
void StopBundles()
{
    RemoveRuntimeInitializeAndCleanup(nullptr, DestroyCachingManager);
    DestroyCachingManager();
    RemoveRuntimeInitializeAndCleanup(InstallDiskCacheFileStreamFactory, RemoveDiskCacheFileStreamFactory);
    RemoveRuntimeInitializeAndCleanup(InstallCachedBundleOpener, RemoveCachedBundleOpener);
    RemoveRuntimeInitializeAndCleanup(&LoadedAssetBundleRegistry::CreateTable, &LoadedAssetBundleRegistry::DestroyTable);
    RemoveRegisterClassOverrides(kBundlesClasses, sizeof(kBundlesClasses) / sizeof(kBundlesClasses[0]));
}
}

void RegisterEngineModule_Bundles()
{
    DeclareEngineModule({"Bundles", &StartBundles, &StopBundles});
}
