// The UI canvas's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Scene/Player/FramePhases.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UICanvasManager.h"

namespace
{
// The class list is included with ORVIX_MODULE_CLASS defined to join the name to ClassID_, so a
// row for Foo becomes the entry ClassID_Foo. RegisterUIClasses and StopUI share this array: a
// class that StartUI overrides needs a row in the list, or StopUI would not take its override
// back.
const int kUIClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/UIClasses.def"
#undef ORVIX_MODULE_CLASS
};

void RegisterUIClasses(void*)
{
    RecordModuleClasses(kUIClasses, sizeof(kUIClasses) / sizeof(kUIClasses[0]));
}

// Each pass asks for the manager: it lives from the module's start callback
// to its cleanup.
void RunCanvasRects()
{
    // StartUI adds the phase callbacks, while the manager comes with StartUIModule, so a phase can
    // find no manager; the pass then does nothing.
    if (UI::UICanvasManager* manager = UI::GetUICanvasManagerPtr())
        manager->RunRectPass();
}

void RunCanvasPlacement()
{
    if (UI::UICanvasManager* manager = UI::GetUICanvasManagerPtr())
        manager->RunPlacementPass();
}

void RunCanvasWillRender()
{
    if (UI::UICanvasManager* manager = UI::GetUICanvasManagerPtr())
        manager->RunWillRenderPass();
}

void RunWorldCanvases()
{
    if (UI::UICanvasManager* manager = UI::GetUICanvasManagerPtr())
        manager->RunWorldPass();
}

void RunCameraCanvases()
{
    if (UI::UICanvasManager* manager = UI::GetUICanvasManagerPtr())
        manager->RunCameraPass();
}

void RunOverlayCanvases()
{
    if (UI::UICanvasManager* manager = UI::GetUICanvasManagerPtr())
        manager->RunOverlayPass();
}

// Reached through the camera event that StartUIModule hooks, not through a frame phase, and so
// handed the one camera it has to serve.
void RunCanvasesForCamera(Camera& camera)
{
    if (UI::UICanvasManager* manager = UI::GetUICanvasManagerPtr())
        manager->RunCameraHook(camera);
}

void StartUIModule(void*)
{
    UI::CreateUICanvasManager();
    // Taking the callback off before adding it keeps a repeated start from leaving two entries,
    // which would run the canvases twice for one camera.
    RemoveCameraEventCallback(kCameraEventBeforeStandaloneRender, &RunCanvasesForCamera);
    AddCameraEventCallback(kCameraEventBeforeStandaloneRender, &RunCanvasesForCamera);
}

void CleanupUIModule(void*)
{
    // Unhooked before the manager is destroyed, the reverse of the start, so the event has no
    // callback left that looks for it.
    RemoveCameraEventCallback(kCameraEventBeforeStandaloneRender, &RunCanvasesForCamera);
    UI::DestroyUICanvasManager();
}

void StartUI()
{
    OverrideRegisterClassFunction(ClassID_CanvasRenderer, &UI::RegisterClass_CanvasRenderer,
                                  &UI::InitializeClass_CanvasRenderer, nullptr, nullptr);
    OverrideRegisterClassFunction(ClassID_CanvasGroup, &UI::RegisterClass_CanvasGroup, &UI::InitializeClass_CanvasGroup,
                                  nullptr, nullptr);
    // Canvas is the one class of the three that also passes a cleanup function.
    OverrideRegisterClassFunction(ClassID_Canvas, &UI::RegisterClass_Canvas, &UI::InitializeClass_Canvas, nullptr,
                                  &UI::CleanupClass_Canvas);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterUIClasses);
    AddModuleLifetime(&StartUIModule, &CleanupUIModule);
    AddFramePhaseCallback(kFramePhaseCanvasRects, &RunCanvasRects);
    // Four callbacks share this phase. They are added as placement, will-render, world, camera,
    // which puts the scripts' handlers ahead of the two passes that follow; keep that order when
    // adding another.
    AddFramePhaseCallback(kFramePhaseCanvasesBeforeRender, &RunCanvasPlacement);
    AddFramePhaseCallback(kFramePhaseCanvasesBeforeRender, &RunCanvasWillRender);
    AddFramePhaseCallback(kFramePhaseCanvasesBeforeRender, &RunWorldCanvases);
    AddFramePhaseCallback(kFramePhaseCanvasesBeforeRender, &RunCameraCanvases);
    AddFramePhaseCallback(kFramePhaseCanvasOverlay, &RunOverlayCanvases);
}

// The manager goes first: it is the last thing the engine made.
void StopUI()
{
    RemoveModuleLifetime(&StartUIModule, &CleanupUIModule);
    // The phase callbacks come off in the reverse of the order StartUI added them. A new one there
    // needs its matching line here, with the same phase and function.
    RemoveFramePhaseCallback(kFramePhaseCanvasOverlay, &RunOverlayCanvases);
    RemoveFramePhaseCallback(kFramePhaseCanvasesBeforeRender, &RunCameraCanvases);
    RemoveFramePhaseCallback(kFramePhaseCanvasesBeforeRender, &RunWorldCanvases);
    RemoveFramePhaseCallback(kFramePhaseCanvasesBeforeRender, &RunCanvasWillRender);
    RemoveFramePhaseCallback(kFramePhaseCanvasesBeforeRender, &RunCanvasPlacement);
    RemoveFramePhaseCallback(kFramePhaseCanvasRects, &RunCanvasRects);
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterUIClasses);
    RemoveRegisterClassOverrides(kUIClasses, sizeof(kUIClasses) / sizeof(kUIClasses[0]));
}
}

void RegisterEngineModule_UI()
{
    // Hands over the name and the two functions; the registrations themselves are made in StartUI
    // and undone in StopUI.
    DeclareEngineModule({"UI", &StartUI, &StopUI});
}
