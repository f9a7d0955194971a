// Global illumination's registration (see Core/Startup/EngineModules.def).
#include "Platform/GIKit/GeoCore.h"
#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Core/Services/GIServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/GI/GIManagerRegistry.h"
#include "Runtime/GI/ScriptMessageQueue.h"
#include "Runtime/Scene/Player/FramePhases.h"

namespace
{
// What the player asks of GI: scene loads and the reset before everything
// is destroyed, while the registry exists.
class GIModuleServices : public GIServices
{
public:
    bool IsSystemActive() override { return HasGIManagerRegistry(); }
    void NotifyLevelLoaded(const char* levelName) override
    {
        // The registry is looked up on each call and not kept, because it comes and goes with
        // StartGIModule and StopGIModule while this object is static.
        if (GIManagerRegistry* registry = GetGIManagerRegistry())
            NotifyGISceneLoaded(*registry, levelName);
    }
    void StopRuntimeManagers() override
    {
        if (GIManagerRegistry* registry = GetGIManagerRegistry())
            ResetGIManagers(*registry);
    }
};

GIModuleServices s_Services;
Geo::AnsiAllocator* s_KitAllocator = nullptr;

// The kit allocator goes in before anything else is created. The services slot is filled last, so
// whoever finds the services there also finds the registry and the runtime already made.
void StartGIModule()
{
    s_KitAllocator = new Geo::AnsiAllocator();
    Geo::SetMemoryAllocator(s_KitAllocator);
    InternGIMetaPassNames();
    CreateGIManagerRegistry();
    CreateGIRuntime();
    CreateGIDebugVisualisation();
    AddCameraEventCallback(kCameraEventAfterRenderLoop, &DrawGIDebugVisualisation);
    GetEnlightenModuleSlot().Install(GetGIRuntime());
    GetGIServicesSlot().Install(&s_Services);
}

// Undoes StartGIModule in reverse. The services go first so that no request arrives during the
// teardown, and the runtime is destroyed only after GetGIRuntime has named it for Uninstall.
void StopGIModule()
{
    GetGIServicesSlot().Uninstall(&s_Services);
    GetEnlightenModuleSlot().Uninstall(GetGIRuntime());
    // Comes before the visualisation is destroyed, so a later camera event cannot call into it.
    RemoveCameraEventCallback(kCameraEventAfterRenderLoop, &DrawGIDebugVisualisation);
    DestroyGIDebugVisualisation();
    DestroyGIRuntime();
    DestroyGIManagerRegistry();
    // The kit lets go of the allocator before the delete, so it never holds a dangling pointer.
    Geo::SetMemoryAllocator(nullptr);
    delete s_KitAllocator;
    s_KitAllocator = nullptr;
}

// The hook stays after the module stopped and then finds no registry.
void UpdateGI()
{
    if (GIManagerRegistry* registry = GetGIManagerRegistry())
        UpdateGIManagers(*registry);
}

void DeliverScriptMessages()
{
    DeliverQueuedScriptMessages(GetScriptMessageQueue());
}

// Only registers callbacks; the GI objects themselves are made in StartGIModule.
void StartGI()
{
    AddRuntimeInitializeAndCleanup(&StartGIModule, &StopGIModule);
    AddFramePhaseCallback(kFramePhaseGlobalIllumination, &UpdateGI);
    AddFramePhaseCallback(kFramePhaseQueuedMessages, &DeliverScriptMessages);
}

// Each removal must name the same function and phase as its counterpart in StartGI.
void StopGI()
{
    RemoveFramePhaseCallback(kFramePhaseQueuedMessages, &DeliverScriptMessages);
    RemoveFramePhaseCallback(kFramePhaseGlobalIllumination, &UpdateGI);
    RemoveRuntimeInitializeAndCleanup(&StartGIModule, &StopGIModule);
}
}

void RegisterEngineModule_GI()
{
    DeclareEngineModule({"GI", &StartGI, &StopGI});
}
