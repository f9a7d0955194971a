#pragma once
#include <atomic>
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"

class PersistentManager;

// Loads a level file, after the assets its preload data names, and hands the
// level's objects to the level loader on the main thread.
//
// The level's objects (all but materials, sprites, textures, meshes and
// animation clips) go to the awake queue unregistered; the hand-over of the
// mode registers and awakes them in one go. Everything else the load read is
// integrated object by object beforehand, like any load.
class LoadLevelOperation : public LoadOperation
{
public:
    enum Mode
    {
        kLoadSingleLevel = 0,   // Application.LoadLevelAsync; an unused-asset unload follows
        kLoadAdditiveLevel = 1, // additive: only lightmap and navigation settings among level managers
        kLoadMainData = 2       // the main data at start-up
    };

    // Creates and queues the operation; a single-level load also queues an
    // UnloadUnusedAssetsOperation (flag 1) behind it. The preload path names
    // the file whose object with local ID 1 is the level's PreloadData (may be
    // empty). Returns the caller's reference.
    static LoadLevelOperation* LoadLevel(const char* levelPath, const char* preloadPath, int levelIndex, int mode,
                                         bool demandsImmediateCompletion);

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow); }
    bool DemandsImmediateCompletion() const override { return m_DemandsImmediateCompletion; }

    // Loading thread: preload data, its assets, the preload file, then the
    // selected objects of the level file; progress 0.9.
    void RunOnLoadingThread() override;
    // Main thread: the hand-over of the mode; progress 1.
    void FinishOnMainThread() override;

    int GetMode() const { return m_Mode; }
    int GetLevelIndex() const { return m_LevelIndex; }
    const EngineString& GetLevelPath() const { return m_LevelPath; }
    const EngineString& GetPreloadPath() const { return m_PreloadPath; }
    // Loading thread until the operation is performed, main thread after.
    const dynamic_array<int32_t>& GetPreloadList() const { return m_PreloadList; }
    const LoadedObjectQueue& GetAwakeQueue() const { return m_AwakeQueue; }

    // Which objects of a level file a load of the mode reads, and which of
    // those go to the awake queue.
    static bool IsLoadedFromLevel(int classID, int mode);
    static bool IsAwakeCandidate(int classID);

protected:
    LoadLevelOperation(const char* levelPath, const char* preloadPath, int levelIndex, int mode,
                       bool demandsImmediateCompletion);
    ~LoadLevelOperation() override;

private:
    void CollectPreloadAssets(PersistentManager& manager);
    void HandOver();
    void ReleaseUnclaimedObjects();

    std::atomic<bool> m_AllowSceneActivation;  // read by the main thread's integration
    dynamic_array<int32_t> m_PreloadList;      // instance IDs read before the level
    int m_LevelIndex;                          // -1 when loaded by path
    EngineString m_LevelPath;                  // the level's serialized file
    EngineString m_PreloadPath;                // holds the PreloadData as local ID 1; may be empty
    int m_Mode;                                // Mode
    bool m_DemandsImmediateCompletion;
    LoadedObjectQueue m_AwakeQueue;            // the level's objects, unregistered until handed over
};
