/*
 * Starts the engine in two stages, brings loaded levels into the running world, and tears the
 * world and the engine down again. InitializeEngine registers classes and modules and creates the
 * message table that InitializeEngineGraphics later builds. A level load registers the queue's
 * objects, wakes them between two rounds of callbacks, then either refreshes the managers or, for
 * an additive load, merges lightmaps into the current ones. ShutdownEngine deletes the objects
 * first and the services around them afterwards.
 */
#include "Runtime/Scene/Player/EngineInitialization.h"
#include "Runtime/Scene/Player/PlayerStartup.h"

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Misc/CursorState.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Threads/HighResolutionClock.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/AsyncReadManager.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Scene/Lifecycle/BatchDelete.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtility.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Core/Services/GIServices.h"
#include "Runtime/Core/Services/GUIServices.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextRenderingServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Scene/Transform/Transform.h"

// ORVIX_BUILD_REVISION: written by the build from the checkout it was configured from.
#include "OrvixBuildRevision.h"

namespace
{
// The pieces are joined at compile time, so ORVIX_BUILD_REVISION must be a string literal.
const char* const kEngineVersionWithRevision = "5.0.0f4 (" ORVIX_BUILD_REVISION ")";
// Hide-flags value 4 (flags-word bit 16): objects kept out of scene teardown.
// Lightmap indices above this are special values that are never offset.
const int kHighestRegularLightmapIndex = 0xFFFD;

bool s_EngineGraphicsInitialized = false;

// Bucket 0 (the level's managers) wakes first; then the table takes one
// manager per slot, made from code where the level brought none.
void SetupManagerTableFromQueue(LoadedObjectQueue& queue)
{
    queue.AwakeBucket(0, kAwakeIntegratedFromFile);
    // The managers are awake by now; emptying the bucket keeps them out of the
    // AwakeAllByInstanceID that follows in both callers.
    queue.ClearBucket(0);
    RebuildManagerTable();
}

// Settings the loaded level overrode are applied again.
void ReapplyManagersAfterLoad()
{
    // Either manager may be missing from the table; its step is then skipped.
    if (GameManager* physics = GetManagerFromContext(kPhysicsManagerIndex))
        physics->OnCreatedOrLoaded(kAwakeDefault);
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(kRunLevelHandOver);
}

// Looks at persistence and hide flags only; callers make sure that the object is a game object.
bool IsSceneGameObject(const Object& object)
{
    return !object.IsPersistent() && (object.GetHideFlags() & kHideFlagDontSave) == 0;
}

// Clears first, so one array can serve several snapshots. Callers look each ID up again, because
// deleting one object can remove others in the list.
void ListAllObjects(dynamic_array<int>& out)
{
    out.clear();
    Object::FindAllDerivedObjects(ClassID_Object, &out, false);
}
}

const char* GetEngineVersionWithRevision()
{
    return kEngineVersionWithRevision;
}

bool InitializeEngine()
{
    SetCurrentThreadAsMainThread();
    StartBatchDeleteThread();

    // Both registrations precede InitializeAllClasses, so whatever they add is known when it runs.
    RegisterAllClasses();
    RegisterModulesOnce();
    Object::InitializeAllClasses();

    if (GetAsyncReadManager() == nullptr)
        CreateAsyncReadManager();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    GetTextureServices().CreateTempRenderTextureManager();

    // Module starts run with the message table, manager class IDs and temporary render texture
    // manager in place, but before the screen and GUI managers exist, so a start callback can't
    // rely on those two.
    RunModuleCallbacks(kModuleStartList, nullptr);
    GetScreenServices().CreateScreenManager();
    GetGUIServices().CreateManagers();
    Object::CallInitializeClassCallbacks();
    return true;
}

bool InitializeEngineGraphics()
{
    // A repeated call succeeds without doing the work or sending the event again.
    if (s_EngineGraphicsInitialized)
        return true;
    PrintConsoleLog("Initialize engine version: %s\n", kEngineVersionWithRevision);
    if (GetJobScheduler() == nullptr)
        // Made only when there is none, so it cannot be refused.
        (void)CreateJobScheduler();
    ShaderServices& shaders = GetShaderServices();
    shaders.SetupDefaultRenderStates();
    Object::CallPostInitializeClassCallbacks();
    // Comes after the class callbacks of both stages, so that handlers registered during them are
    // there when the table is built.
    BuildMessageHandlerTable();
    InitializeBuiltinResources();
    shaders.LoadErrorShader();
    // Without a graphics settings manager only the warm-up is left out; the start still succeeds.
    if (GameManager* graphicsSettings = GetManagerFromContext(kGraphicsSettingsIndex))
        shaders.WarmupAlwaysIncludedShaders(*graphicsSettings);
    // Set before the event, so a callback that asks IsEngineGraphicsInitialized already gets true.
    s_EngineGraphicsInitialized = true;
    RunEngineEventCallbacks(kEngineEventGraphicsInitialized);
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return s_EngineGraphicsInitialized;
}

void AwakeLoadedObjectsWithHooks(const char* levelPath, LoadedObjectQueue& queue, int mode)
{
    queue.RefuseBrokenLinks(levelPath);
    // The first hooks see the queue before its objects wake. After a main-data or single-level
    // load the managers of bucket 0 are already awake here, since SetupManagerTableFromQueue ran
    // earlier.
    RunLevelAwakeCallbacks(kEngineEventBeforeAwake, levelPath, queue, mode);
    queue.AwakeAllByInstanceID();
    RunLevelAwakeCallbacks(kEngineEventAfterAwake, levelPath, queue, mode);
}

void IntegrateMainData(LoadedObjectQueue& queue)
{
    PlatformInputReset();
    // The old managers go before the queue's objects are registered, so the table is rebuilt
    // without them.
    DestroyLevelManagers();
    queue.RegisterAll();
    SetupManagerTableFromQueue(queue);
    AwakeLoadedObjectsWithHooks("mainData", queue, LoadLevelOperation::kLoadMainData);
    ReapplyManagersAfterLoad();
    GetRenderSettingsServices().ApplyCurrentQualityLevel();
    RunPreRenderUpdates();
    GIServices& gi = GetGIServices();
    if (gi.IsSystemActive())
        gi.NotifyLevelLoaded("mainData");
}

// Unlike IntegrateMainData, this destroys no old managers; DestroyCurrentScene does that when it
// tears down the old world.
void IntegrateLoadedLevel(const char* levelPath, LoadedObjectQueue& queue)
{
    PlatformInputReset();
    queue.RegisterAll();
    SetupManagerTableFromQueue(queue);
    AwakeLoadedObjectsWithHooks(levelPath, queue, LoadLevelOperation::kLoadSingleLevel);
    FinishLevelLoad();
}

void IntegrateAdditiveLevel(const char* levelPath, LoadedObjectQueue& queue, int mode)
{
    // The manager table stays: the level's lightmap and navigation settings
    // live outside it.
    queue.RegisterAll();
    AwakeLoadedObjectsWithHooks(levelPath, queue, mode);
    // Must stay last: it destroys the lightmap settings the level brought, which the awake
    // callbacks may still look up.
    MergeLoadedLightmaps(queue);
}

void FinishLevelLoad()
{
    RunEngineEventCallbacks(kEngineEventAfterLevelLoad);
    // Memory drops between levels rather than during play.
    GetTextureServices().CollectTemporaryRenderTextures(0);
    GetGfxDeviceServices().InvalidateState();
    ClearReportMessageOnce();
    // Runs after the event's callbacks, so managed objects they let go of can be freed in this
    // collection.
    GetScriptingServices().CollectManagedGarbage();
    RunPreRenderUpdates();
    ReapplyManagersAfterLoad();
    GetRenderSettingsServices().ApplyCurrentQualityLevel();
}

// Returns the first match in bucket 0, or null. It relies on that bucket still being filled, which
// holds for additive loads because they skip SetupManagerTableFromQueue.
Object* FindLoadedLightmapSettings(LoadedObjectQueue& queue)
{
    const dynamic_array<LoadedObjectQueue::Record>& managers = queue.GetBucket(0);
    for (size_t i = 0; i < managers.size(); ++i)
    {
        Object* object = DereferenceInstanceID(managers[i].instanceID, kDereferenceMainThread);
        if (object != nullptr && object->IsDerivedFrom(ClassID_LightmapSettings))
            return object;
    }
    return nullptr;
}

void MergeLoadedLightmaps(LoadedObjectQueue& queue)
{
    Object* loaded = FindLoadedLightmapSettings(queue);
    if (loaded == nullptr)
        return;
    RenderSettingsServices& lightmaps = GetRenderSettingsServices();
    GameManager* current = GetManagerFromContext(kLightmapSettingsIndex);
    if (current != nullptr && lightmaps.GetLightmapCount(*loaded) > 0)
    {
        const int currentMode = lightmaps.GetLightmapsMode(*current);
        const int loadedMode = lightmaps.GetLightmapsMode(*loaded);
        // Differing modes only cause a warning; the merge goes on and the current mode is the one
        // used.
        if (currentMode != loadedMode)
        {
            WarningString(Format("The loaded level has a different lightmaps mode than the current one. Current: %d. "
                                 "Loaded: %d. Will use: %d.",
                                 currentMode, loadedMode, currentMode)
                              .c_str());
        }
        // Offsets use the count before the merge.
        OffsetLoadedLightmapIndices(queue);
        lightmaps.AppendLightmaps(*current, *loaded);
    }
    // Reached even when there was nothing to merge, so the level's own settings object never stays
    // beside the one in the manager table.
    DestroyObjectWithChecks(loaded);
}

void OffsetLoadedLightmapIndices(LoadedObjectQueue& queue)
{
    GameManager* current = GetManagerFromContext(kLightmapSettingsIndex);
    RenderSettingsServices& lightmaps = GetRenderSettingsServices();
    // The current count is where the appended lightmaps will start. With 3 present, the level's
    // index 0 becomes 3. A second run over the same queue would shift the indices again.
    const int offset = current != nullptr ? lightmaps.GetLightmapCount(*current) : 0;
    const dynamic_array<LoadedObjectQueue::Record>& objects = queue.GetBucket(5);
    if (offset == 0 || objects.empty())
        return;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        Object* object = Object::IDToPointer(objects[i].instanceID);
        if (object == nullptr || !object->IsDerivedFrom(ClassID_Renderer))
            continue;
        int index0 = 0;
        int index1 = 0;
        if (!lightmaps.GetLightmapIndices(*object, index0, index1))
            continue;
        // Each index is tested by itself: with an offset of 3, index 2 becomes 5 while 0xFFFE
        // stays as it is.
        if (index0 <= kHighestRegularLightmapIndex)
            lightmaps.SetLightmapIndex(*object, 0, index0 + offset);
        if (index1 <= kHighestRegularLightmapIndex)
            lightmaps.SetLightmapIndex(*object, 1, index1 + offset);
    }
}

void DestroyCurrentScene()
{
    const uint64_t start = GetHighResolutionTicks();

    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_GameObject, &gameObjects, false);
    // IDs are taken before anything is destroyed, since tearing down one root also removes its
    // children from the world.
    dynamic_array<int> sceneIDs(kMemTempAlloc);
    for (size_t i = 0; i < gameObjects.size(); ++i)
    {
        if (IsSceneGameObject(*gameObjects[i]))
            sceneIDs.push_back(gameObjects[i]->GetInstanceID());
    }

    // Roots first: each hierarchy is torn down once.
    for (size_t i = 0; i < sceneIDs.size(); ++i)
    {
        Object* object = Object::IDToPointer(sceneIDs[i]);
        const Orvix::GameObject* go = ObjectCast<Orvix::GameObject>(object);
        if (go == nullptr)
            continue;
        Transform* transform = go->GetTransformComponent();
        if (transform != nullptr && transform->GetParent() == nullptr)
            DestroyObjectWithChecks(object);
    }
    // Takes what the root pass left: objects without a transform, and scene objects whose parent
    // is persistent or flagged kHideFlagDontSave and so was never listed.
    for (size_t i = 0; i < sceneIDs.size(); ++i)
    {
        if (Object* object = Object::IDToPointer(sceneIDs[i]))
            DestroyObjectWithChecks(object);
    }

    // Managers outlive the game objects, so they can still be reached while those are torn down;
    // the event comes once both are gone.
    DestroyLevelManagers();
    RunEngineEventCallbacks(kEngineEventWorldDestroyed);

    // Nanoseconds to seconds, then to milliseconds for the log: 25,000,000 ns gives 0.025 s and
    // prints as 25 ms. The time includes the event's callbacks.
    const float seconds = static_cast<float>(static_cast<double>(TicksToNanoseconds(GetHighResolutionTicks() - start)) * 1e-9);
    PrintConsoleLog("UnloadTime: %f ms\n", static_cast<double>(seconds * 1000.0f));
}

void DestroyAllObjects()
{
    GIServices& gi = GetGIServices();
    if (gi.IsSystemActive())
        gi.StopRuntimeManagers();

    dynamic_array<int> ids(kMemTempAlloc);
    ListAllObjects(ids);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        Object* object = Object::IDToPointer(ids[i]);
        if (object != nullptr && object->IsDerivedFrom(ClassID_GameObject) && IsSceneGameObject(*object))
            DestroyObjectWithChecks(object);
    }
    // A fresh list for the second round, which also takes game objects flagged kHideFlagDontSave.
    // Persistent ones are left for the deletions under the lock.
    ListAllObjects(ids);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        Object* object = Object::IDToPointer(ids[i]);
        if (object != nullptr && object->IsDerivedFrom(ClassID_GameObject) && !object->IsPersistent())
            DestroyObjectWithChecks(object);
    }

    // No script hears of the deletions from here on. The loading lock comes
    // first, as everywhere else: the managers are detached from the
    // persistent manager below while the registry is held.
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager != nullptr)
        persistentManager->Lock();
    LockObjectRegistry();
    GetTextRenderingServices().ReleaseTextRenderingData();
    GetTextureServices().ReleaseAllTempRenderTextures();
    GetShaderServices().ForgetTempTextures();

    // Objects kept from level loads go one step after the others; managers last.
    // Game objects wait for all of those, as in the hierarchy teardown: a
    // component still alive would be reached through its freed game object
    // (a clip deleted later notifies its controller's animators that way).
    for (int pass = 0; pass < 3; ++pass)
    {
        // Pass 0 deletes unflagged objects other than game objects, pass 1 the flagged ones, pass
        // 2 the game objects. Listing anew for each pass picks up objects made during the one
        // before.
        ListAllObjects(ids);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            Object* object = Object::IDToPointer(ids[i]);
            if (object == nullptr || object->IsDerivedFrom(ClassID_GameManager))
                continue;
            if (pass == 0 && (object->GetHideFlags() & kHideFlagDontSave) != 0)
                continue;
            if (pass < 2 && object->IsDerivedFrom(ClassID_GameObject))
                continue;
            DeleteObject(object);
        }
    }

    // Counts down to 1, so slot 0 outlasts the other managers.
    for (int index = kNavMeshSettingsIndex; index >= 1; --index)
    {
        GameManager* manager = GetManagerFromContext(index);
        if (manager == nullptr)
            continue;
        // Detaching needs the instance ID, so it has to happen while the manager is still alive.
        if (persistentManager != nullptr)
            persistentManager->DetachObject(manager->GetInstanceID(), false);
        // The slot is emptied before the deletion, so a lookup made while the manager is being
        // deleted finds null.
        SetManagerInContext(index, nullptr);
        DeleteObject(manager);
    }

    // The player settings (slot 0) and anything made meanwhile; the slot is
    // emptied so later teardown never reaches a deleted manager.
    SetManagerInContext(kPlayerSettingsIndex, nullptr);
    ListAllObjects(ids);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (Object* object = Object::IDToPointer(ids[i]))
            DeleteObject(object);
    }

    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_Material, &materials, false);
    for (size_t i = 0; i < materials.size(); ++i)
        GetShaderServices().ReleaseMaterialPropertyData(*materials[i]);

    GetGfxDeviceServices().StopScreenshotThread();
    // Locks are released in the reverse order of taking them, with the same null test so that Lock
    // and Unlock stay paired.
    UnlockObjectRegistry();
    if (persistentManager != nullptr)
        persistentManager->Unlock();
}

void ShutdownEngine()
{
    // Rendering is finished before the first object is deleted, as a frame in progress could still
    // use it.
    GetGfxDeviceServices().FinishRendering();
    DestroyAllObjects();

    Object::CallCleanupClassCallbacks();
    DestroyCursorState();
    // The cleanup list needs the modules registered, even if shutdown is reached without
    // InitializeEngine.
    RegisterModulesOnce();
    RunModuleCallbacks(kModuleCleanupList, nullptr);

    GetRenderSettingsServices().ReleaseCullingDeviceObjects();
    GetShaderServices().TeardownShaderState();
    GetTextureServices().DestroyTempRenderTextureManager();
    GetGUIServices().DestroyManagers();
    // Stopped only after the objects are gone, since deleting them may still hand work to this
    // thread.
    StopBatchDeleteThread();
    DestroyJobScheduler();
    CleanupMessageHandlerTable();
    GetScreenServices().DestroyScreenManager();
}
