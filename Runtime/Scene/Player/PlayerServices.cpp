/*
 * Answers the player's requests to other subsystems through four replaceable service objects. Each
 * getter returns the installed object, or a static default while none is installed. The defaults
 * defined here forward to the engine's global functions and to the preload, persistent and
 * run-on-load managers. Steps that need a manager look it up at the time of the call and do
 * nothing, or report failure, when it does not exist. CreatePersistentManager therefore has to run
 * before a level can load.
 */
#include "Runtime/Scene/Player/PlayerServices.h"
#include "Runtime/Scene/GarbageCollectSharedAssets.h"

#include "Runtime/Containers/WebStream.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Runtime/Core/Utilities/Word.h"
#include "Runtime/Scene/Player/EngineInitialization.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

namespace
{
PlayerGfxDeviceServices s_DefaultGfxDevice;
PlayerScreenServices s_DefaultScreen;
PlayerFrameServices s_DefaultFrame;
PlayerEngineServices s_DefaultEngine;

// Null means that the matching default above answers. The setters store the pointer alone and
// never delete the object it replaces.
PlayerGfxDeviceServices* s_GfxDevice = nullptr;
PlayerScreenServices* s_Screen = nullptr;
PlayerFrameServices* s_Frame = nullptr;
PlayerEngineServices* s_Engine = nullptr;

}

void PlayerFrameServices::UpdateWebStreams()
{
    WebStream::UpdateAllStreams();
}

void PlayerFrameServices::UpdatePreloading()
{
    // Looked up each frame, so the step is skipped before the preload manager is created and after
    // it is destroyed.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->Tick();
}

// One call makes both managers, but teardown takes separate calls: StopPreloadManagerThread,
// DestroyPreloadManager and DeletePersistentManager. The leading :: here and below selects the
// global function; without it the name would find this method, which would call itself.
void PlayerEngineServices::CreatePersistentManager()
{
    ::CreatePersistentManager();
    CreatePreloadManager();
}

void PlayerEngineServices::SetDataFolder(const char* path)
{
    ::SetDataFolder(path);
}

void PlayerEngineServices::SetPathRemap(const char* path, const char* realPath)
{
    // Without a persistent manager the remap is dropped, not remembered, so it must be set after
    // CreatePersistentManager.
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->SetPathRedirect(path, realPath);
}

void PlayerEngineServices::LoadLevelAndWait(const char* levelPath, const char* sharedAssetsPath, int levelIndex,
                                            int mode, bool /*firstLevel*/)
{
    PreloadManager* preload = GetPreloadManagerPtr();
    // Both managers are required. If either is missing, the error is logged and the caller gets no
    // result that tells it so.
    if (preload == nullptr || GetPersistentManagerPtr() == nullptr)
    {
        ErrorString(Format("Level '%s' cannot be loaded before the engine has started.", levelPath).c_str());
        return;
    }
    LoadLevelOperation* operation = LoadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, levelIndex, mode, true);
    // Draining makes the call synchronous. It covers the whole queue, so loads queued earlier are
    // finished here too.
    preload->DrainAll();
    // Gives up this function's reference, and only after the drain, so the operation stays
    // referenced while it is being waited for.
    operation->Release();
}

void PlayerEngineServices::DestroyCurrentScene()
{
    ::DestroyCurrentScene();
}

void PlayerEngineServices::IntegrateLoadedLevel(const char* levelName, LoadedObjectQueue* loadedObjects)
{
    // The global function takes a reference, so a null queue has to be stopped here; nothing is
    // integrated then.
    if (loadedObjects != nullptr)
        ::IntegrateLoadedLevel(levelName, *loadedObjects);
}

bool PlayerEngineServices::IsStreamLoaded(const char* path)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    // Without a manager no stream can be loaded, so the answer is false.
    return manager != nullptr && manager->IsFileKeptLoaded(path);
}

void PlayerEngineServices::StopPreloadManagerThread()
{
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->Stop();
}

void PlayerEngineServices::DestroyPreloadManager()
{
    ::DestroyPreloadManager();
}

void PlayerEngineServices::DeletePersistentManager()
{
    ::DestroyPersistentManager();
}

bool PlayerEngineServices::InitializeEngine()
{
    return ::InitializeEngine();
}

bool PlayerEngineServices::InitializeEngineGraphics()
{
    return ::InitializeEngineGraphics();
}

EngineString PlayerEngineServices::PreloadGlobalManagers(const char* fileName)
{
    return ::PreloadGlobalManagers(fileName);
}

EngineString PlayerEngineServices::PlayerLoadGlobalManagers(const char* fileName)
{
    return ::PlayerLoadGlobalManagers(fileName);
}

void PlayerEngineServices::CollectReferencedObjects(Object& object, void (*add)(int instanceID, void* context),
                                                    void* context)
{
    // The IDs are gathered completely before the first callback, so add never runs in the middle
    // of the reference walk. Three collected IDs give three calls, in list order, each with the
    // caller's context passed through untouched.
    dynamic_array<int> collected(kMemTempAlloc);
    CollectObjectAndAllReferences(object, collected);
    for (size_t i = 0; i < collected.size(); ++i)
        add(collected[i], context);
}

void PlayerEngineServices::RunAfterFirstLevelLoadedMethods()
{
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        ExecuteInitializeOnLoad(*manager);
}

void PlayerEngineServices::CleanupEngine()
{
    ::ShutdownEngine();
}

void SetPlayerGfxDeviceServices(PlayerGfxDeviceServices* services) { s_GfxDevice = services; }
// The choice is made on every call. A reference kept from an earlier call still names the old
// object after a setter has run, so fetch it again instead of storing it.
PlayerGfxDeviceServices& GetPlayerGfxDeviceServices() { return s_GfxDevice ? *s_GfxDevice : s_DefaultGfxDevice; }
void SetPlayerScreenServices(PlayerScreenServices* services) { s_Screen = services; }
PlayerScreenServices& GetPlayerScreenServices() { return s_Screen ? *s_Screen : s_DefaultScreen; }
void SetPlayerFrameServices(PlayerFrameServices* services) { s_Frame = services; }
PlayerFrameServices& GetPlayerFrameServices() { return s_Frame ? *s_Frame : s_DefaultFrame; }
void SetPlayerEngineServices(PlayerEngineServices* services) { s_Engine = services; }
PlayerEngineServices& GetPlayerEngineServices() { return s_Engine ? *s_Engine : s_DefaultEngine; }
