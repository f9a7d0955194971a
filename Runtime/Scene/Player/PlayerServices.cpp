#include "Runtime/Scene/Player/PlayerServices.h"
#include "Runtime/Scene/GameObjectUtility.h"

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Misc/CursorState.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Runtime/Scene/Player/EngineEventHooks.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

namespace
{
PlayerGfxDeviceServices s_DefaultGfxDevice;
PlayerScreenServices s_DefaultScreen;
PlayerFrameServices s_DefaultFrame;
PlayerEngineServices s_DefaultEngine;

PlayerGfxDeviceServices* s_GfxDevice = nullptr;
PlayerScreenServices* s_Screen = nullptr;
PlayerFrameServices* s_Frame = nullptr;
PlayerEngineServices* s_Engine = nullptr;

bool s_EngineGraphicsInitialized = false;
}

void PlayerEngineServices::SetDataFolder(const char* path)
{
    ::SetDataFolder(path);
}

bool PlayerEngineServices::InitializeEngine()
{
    // The scheduler comes first: module start callbacks may already schedule work.
    if (GetJobScheduler() == nullptr)
        CreateJobScheduler();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    RegisterModulesOnce(GetModuleEventHooks());
    RunModuleCallbacks(kModuleStartList, nullptr);
    Object::CallInitializeClassCallbacks();
    StartBatchDeleteThread();
    return true;
}

bool PlayerEngineServices::InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return true;
    s_EngineGraphicsInitialized = true;
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
    RunEngineEventCallbacks(kEngineEventGraphicsInitialized);
    return true;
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
    // Without the persistent manager's reference walk only the object itself is known.
    add(object.GetInstanceID(), context);
}

void PlayerEngineServices::RunAfterFirstLevelLoadedMethods()
{
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        ExecuteInitializeOnLoad(*manager);
}

void PlayerEngineServices::CleanupEngine()
{
    Object::CallCleanupClassCallbacks();
    DestroyCursorState();
    RegisterModulesOnce(GetModuleEventHooks());
    RunModuleCallbacks(kModuleCleanupList, nullptr);
    CleanupMessageHandlerTable();
    StopBatchDeleteThread();
    DestroyJobScheduler();
}

void SetPlayerGfxDeviceServices(PlayerGfxDeviceServices* services) { s_GfxDevice = services; }
PlayerGfxDeviceServices& GetPlayerGfxDeviceServices() { return s_GfxDevice ? *s_GfxDevice : s_DefaultGfxDevice; }
void SetPlayerScreenServices(PlayerScreenServices* services) { s_Screen = services; }
PlayerScreenServices& GetPlayerScreenServices() { return s_Screen ? *s_Screen : s_DefaultScreen; }
void SetPlayerFrameServices(PlayerFrameServices* services) { s_Frame = services; }
PlayerFrameServices& GetPlayerFrameServices() { return s_Frame ? *s_Frame : s_DefaultFrame; }
void SetPlayerEngineServices(PlayerEngineServices* services) { s_Engine = services; }
PlayerEngineServices& GetPlayerEngineServices() { return s_Engine ? *s_Engine : s_DefaultEngine; }
