#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Loading/PreloadData.h"

class LoadedObjectQueue;

// What the load operations hand to layers built above the loading area (the
// scene and player code) or to systems not built yet. The scene layer
// installs the real services; the defaults do nothing.
//
// The three level hand-overs receive the level's objects created and read
// but neither registered nor awoken. They answer true when they took the
// objects (registered them, as the level integration does); false leaves the
// queue untouched, and the operation then deletes the objects, which nothing
// else could reach.
class LevelLoadServices
{
public:
    virtual ~LevelLoadServices() {}

    // Main thread, single-level load (LoadLevelOperation::kLoadSingleLevel).
    virtual bool PlayerLevelWasLoaded(int /*levelIndex*/, const char* /*levelPath*/, LoadedObjectQueue& /*queue*/)
    {
        return false;
    }
    // Main thread, additive load (LoadLevelOperation::kLoadAdditiveLevel).
    virtual bool IntegrateAdditiveLevel(const char* /*levelPath*/, LoadedObjectQueue& /*queue*/, int /*mode*/)
    {
        return false;
    }
    // Main thread, the main data at start-up (LoadLevelOperation::kLoadMainData).
    virtual bool IntegrateMainData(LoadedObjectQueue& /*queue*/) { return false; }

    // Main thread: collects the assets nothing uses any more.
    virtual void CollectUnusedAssets(int /*flag*/) {}

    // Loading thread: extends the preload list with what the named loaded
    // asset bundles hold for the listed objects.
    virtual void CollectDependencyPreloads(const PreloadDependencyArray& /*dependencies*/,
                                           dynamic_array<int>& /*preloadList*/, bool /*scriptsOnly*/, bool /*sort*/)
    {
    }
};

// The scene layer installs its services at engine initialisation; install
// while no load runs.
EngineServiceSlot<LevelLoadServices>& GetLevelLoadServicesSlot();
inline LevelLoadServices& GetLevelLoadServices()
{
    return GetLevelLoadServicesSlot().Get();
}
