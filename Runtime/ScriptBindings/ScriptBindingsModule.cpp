// The internal-call bindings' registration (see Core/Startup/EngineModules.def).
// Listed last: a binding calls into the areas before it, so every area it
// reaches has registered before its body can run.

#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Mono/Behaviours/CollisionArguments.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Runtime/Physics3D/Controllers/CharacterController.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/UI/UICanvasManager.h"

// Scripts' remote calls (Networking/NetworkRemoteCallBindings.cpp).
NetworkScriptCalls& GetScriptNetworkCalls();
// Frees a dying animation state's script object (Animation/AnimationBindings.cpp).
void ReleaseAnimationStateScript(uint32_t handle);
// Scripts told of a font's rebuilt glyph texture (TextRendering/FontBindings.cpp).
void TellScriptsFontTextureRebuilt(TextRenderingPrivate::Font& font);
// Scripts told that the canvases are about to draw (UI/CanvasBindings.cpp).
void TellScriptsCanvasesWillRender();
// The scripts' arguments of collision messages and controller hits
// (Physics3D/CollisionBindings.cpp, Physics2D/Collider2DBindings.cpp).
ScriptingObjectPtr MakeManagedCollision(const MessageData& data);
ScriptingObjectPtr MakeManagedCollision2D(const MessageData& data);
ScriptingObjectPtr MakeManagedControllerHit(CharacterController& mover, const ControllerHitRecord& record);

namespace
{
void StartScriptBindings()
{
    // Internal calls go to the runtime once it has started (the root domain
    // must exist), so the module hands over the registrar instead of running it.
    GetInternalCallRegistrarHook().Install(&RegisterAllInternalCalls);
    GetNetworkScriptCallsSlot().Install(&GetScriptNetworkCalls());
    GetRemoteCallMethodHook().Install(&RegisterScriptRPCName);
    GetAnimationStateScriptReleaseHook().Install(&ReleaseAnimationStateScript);
    TextRenderingPrivate::GetFontTextureRebuiltHook().Install(&TellScriptsFontTextureRebuilt);
    UI::GetCanvasWillRenderHook().Install(&TellScriptsCanvasesWillRender);
    GetManagedCollisionMakerHook().Install(&MakeManagedCollision);
    GetManagedCollision2DMakerHook().Install(&MakeManagedCollision2D);
    GetControllerHitObjectBuilderHook().Install(&MakeManagedControllerHit);
}

void StopScriptBindings()
{
    GetControllerHitObjectBuilderHook().Uninstall(&MakeManagedControllerHit);
    GetManagedCollision2DMakerHook().Uninstall(&MakeManagedCollision2D);
    GetManagedCollisionMakerHook().Uninstall(&MakeManagedCollision);
    UI::GetCanvasWillRenderHook().Uninstall(&TellScriptsCanvasesWillRender);
    TextRenderingPrivate::GetFontTextureRebuiltHook().Uninstall(&TellScriptsFontTextureRebuilt);
    GetAnimationStateScriptReleaseHook().Uninstall(&ReleaseAnimationStateScript);
    GetRemoteCallMethodHook().Uninstall(&RegisterScriptRPCName);
    GetNetworkScriptCallsSlot().Uninstall(&GetScriptNetworkCalls());
    GetInternalCallRegistrarHook().Uninstall(&RegisterAllInternalCalls);
}
}

void RegisterEngineModule_ScriptBindings()
{
    DeclareEngineModule({"ScriptBindings", &StartScriptBindings, &StopScriptBindings});
}
