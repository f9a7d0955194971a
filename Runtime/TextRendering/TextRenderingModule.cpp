// The text rendering's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Scene/Player/FramePhases.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Runtime/TextRendering/GUILayer.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/GUITexture.h"
#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/TextRendering/TextRenderingService.h"
#include "Runtime/TextRendering/TextRenderingServicesImpl.h"

namespace
{
// The module's classes (the legacy GUI classes it builds are core classes,
// registered below in place of their stand-ins).
const int kTextRenderingClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/TextRenderingClasses.def"
#undef ORVIX_MODULE_CLASS
};

// The font engine (the FreeType library) and the GUI element registry, from
// engine start to cleanup, or from this module's start to its stop while the
// engine runs.
void StartTextRenderingManagers(void*)
{
    TextRenderingPrivate::InitializeFontEngine();
    TextRenderingPrivate::CreateGUIElementRegistry();
}

void CleanupTextRenderingManagers(void*)
{
    TextRenderingPrivate::DestroyGUIElementRegistry();
    TextRenderingPrivate::CleanupFontEngine();
}

void CollectTextMeshes()
{
    TextRenderingPrivate::CollectUnusedTextMeshes();
}

// The one place the text-mesh cache is flushed by the engine: a loaded level
// starts from an empty cache; shutdown drops what is left.
void FlushTextMeshes()
{
    TextRenderingPrivate::FlushTextMeshCache();
}

void FlushTextMeshesAtCleanup(void*)
{
    TextRenderingPrivate::FlushTextMeshCache();
}

// The engine's teardown: the cached text meshes go while the objects they
// would otherwise outlive still exist.
class TextRenderingModuleServices : public TextRenderingServices
{
public:
    void ReleaseTextRenderingData() override { FlushTextMeshes(); }
};

TextRenderingModuleServices s_Services;

// The legacy GUI classes, core classes this module builds.
const int kLegacyGUIClasses[] = {ClassID_GUIElement, ClassID_GUILayer, ClassID_GUITexture};

void RegisterTextRenderingClasses(void*)
{
    RecordModuleClasses(kTextRenderingClasses, sizeof(kTextRenderingClasses) / sizeof(kTextRenderingClasses[0]));
}

// The measuring service goes with the engine; only a new start puts it back.
void UninstallTextMeasuring(void*)
{
    GetTextRenderingModuleSlot().Uninstall(&TextRenderingPrivate::GetTextRenderingService());
}

void StartTextRendering()
{
    OverrideRegisterClassFunction(ClassID_Font, &TextRenderingPrivate::RegisterClass_Font);
    OverrideRegisterClassFunction(ClassID_GUIText, &TextRenderingPrivate::RegisterClass_GUIText);
    OverrideRegisterClassFunction(ClassID_TextMesh, &TextRenderingPrivate::RegisterClass_TextMesh,
                                  &TextRenderingPrivate::InitializeClass_TextMesh, nullptr, nullptr);
    // The legacy GUI classes are core classes whose stand-ins this module replaces.
    OverrideRegisterClassFunction(ClassID_GUIElement, &TextRenderingPrivate::RegisterClass_GUIElement);
    OverrideRegisterClassFunction(ClassID_GUILayer, &TextRenderingPrivate::RegisterClass_GUILayer, nullptr, nullptr,
                                  &TextRenderingPrivate::CleanupClass_GUILayer);
    OverrideRegisterClassFunction(ClassID_GUITexture, &TextRenderingPrivate::RegisterClass_GUITexture);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterTextRenderingClasses);
    AddModuleCallback(kModuleCleanupList, &FlushTextMeshesAtCleanup);
    AddModuleCallback(kModuleCleanupList, &UninstallTextMeasuring);
    AddModuleLifetime(&StartTextRenderingManagers, &CleanupTextRenderingManagers);
    GetTextRenderingModuleSlot().Install(&TextRenderingPrivate::GetTextRenderingService());
    GetTextRenderingServicesSlot().Install(&s_Services);
    AddFramePhaseCallback(kFramePhaseTextRendering, &CollectTextMeshes);
    AddEngineEventCallback(kEngineEventLevelLoaded, &FlushTextMeshes);
    AddGfxDeviceHook(kGfxDeviceHooksRebuild, &TextRenderingPrivate::RebuildAllDynamicFontTextures);
    AddGfxDeviceHook(kGfxDeviceHooksFlush, &FlushTextMeshes);
    AddCameraEventCallback(kCameraEventAfterImageFilters, &TextRenderingPrivate::RenderCameraGUILayer);
}

// The cleanups have no start step, so the stop runs them itself.
void StopTextRendering()
{
    RemoveCameraEventCallback(kCameraEventAfterImageFilters, &TextRenderingPrivate::RenderCameraGUILayer);
    RemoveGfxDeviceHook(kGfxDeviceHooksFlush, &FlushTextMeshes);
    RemoveGfxDeviceHook(kGfxDeviceHooksRebuild, &TextRenderingPrivate::RebuildAllDynamicFontTextures);
    RemoveEngineEventCallback(kEngineEventLevelLoaded, &FlushTextMeshes);
    RemoveFramePhaseCallback(kFramePhaseTextRendering, &CollectTextMeshes);
    GetTextRenderingServicesSlot().Uninstall(&s_Services);
    RemoveModuleLifetime(&StartTextRenderingManagers, &CleanupTextRenderingManagers);
    RemoveModuleCallback(kModuleCleanupList, &UninstallTextMeasuring);
    UninstallTextMeasuring(nullptr);
    RemoveModuleCallback(kModuleCleanupList, &FlushTextMeshesAtCleanup);
    FlushTextMeshes();
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterTextRenderingClasses);
    RemoveRegisterClassOverrides(kLegacyGUIClasses, sizeof(kLegacyGUIClasses) / sizeof(kLegacyGUIClasses[0]));
    RemoveRegisterClassOverrides(kTextRenderingClasses, sizeof(kTextRenderingClasses) / sizeof(kTextRenderingClasses[0]));
}
}

TextRenderingServices& GetTextRenderingModuleServices()
{
    return s_Services;
}

void RegisterEngineModule_TextRendering()
{
    DeclareEngineModule({"TextRendering", &StartTextRendering, &StopTextRendering});
}
