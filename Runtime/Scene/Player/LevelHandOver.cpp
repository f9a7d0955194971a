/*
 * Adapts the loader's LevelLoadServices interface to the player's global functions: each override
 * passes its arguments on, and the three level hand-overs then answer true unconditionally. One
 * static object without data of its own serves every caller, so callers share the returned
 * reference and do not own it.
 */
#include "Runtime/Scene/Player/LevelHandOver.h"

#include "Runtime/Bundles/Loading/LoadedAssetBundleRegistry.h"
#include "Runtime/Loading/LevelLoadServices.h"
#include "Runtime/Scene/Lifecycle/GarbageCollectSharedAssets.h"
#include "Runtime/Scene/Player/EngineInitialization.h"
#include "Runtime/Scene/Player/PlayerStartup.h"

namespace
{
class PlayerLevelLoadServices : public LevelLoadServices
{
public:
    bool PlayerLevelWasLoaded(int levelIndex, const char* levelPath, LoadedObjectQueue& queue) override
    {
        ::PlayerLevelWasLoaded(levelIndex, EngineString(levelPath), &queue);
        return true;
    }
    bool IntegrateAdditiveLevel(const char* levelPath, LoadedObjectQueue& queue, int mode) override
    {
        ::IntegrateAdditiveLevel(levelPath, queue, mode);
        return true;
    }
    bool IntegrateMainData(LoadedObjectQueue& queue) override
    {
        ::IntegrateMainData(queue);
        return true;
    }
    // The leading :: picks the global function; without it the member would call itself without
    // end.
    void CollectUnusedAssets(int flag) override { ::CollectUnusedAssets(flag); }
    void CollectDependencyPreloads(const PreloadDependencyArray& dependencies, dynamic_array<int>& preloadList,
                                   bool scriptsOnly, bool sort) override
    {
        LoadedAssetBundleRegistry::CollectDependencyPreloads(dependencies.data(), dependencies.size(), preloadList,
                                                             scriptsOnly, sort);
    }
};

PlayerLevelLoadServices s_PlayerLevelLoadServices;
}

LevelLoadServices& GetPlayerLevelLoadServices()
{
    return s_PlayerLevelLoadServices;
}
