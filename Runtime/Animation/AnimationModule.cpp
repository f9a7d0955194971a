// The animation subsystem's registration (see Core/Startup/EngineModules.def).
// The evaluation kernel keeps no global state; the binding layer keeps the
// property lists it builds, released at cleanup.
#include <cstring>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Animator/AnimatorSkinning.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/GenericBindingCache.h"
#include "Runtime/Animation/Clips/Motion.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/AnimatorOverrideController.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Core/Managers/Interfaces/IAnimation.h"
#include "Runtime/Core/Managers/Interfaces/IAnimationBinding.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Meshes/Renderers/RendererAnimationBinding.h"
#include "Runtime/Meshes/Renderers/SpriteRenderer.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Textures/Texture/Sprite.h"

namespace
{
// The class list is included with a macro that turns each entry into its ClassID constant, so an
// entry Foo becomes ClassID_Foo. The same array serves the recording of the module's classes and
// the removal of their overrides, which keeps the two in step.
const int kAnimationModuleClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/AnimationClasses.def"
#undef ORVIX_MODULE_CLASS
};

void RegisterAnimationClasses(void*)
{
    RecordModuleClasses(kAnimationModuleClasses, sizeof(kAnimationModuleClasses) / sizeof(kAnimationModuleClasses[0]));
}

// Other subsystems register their custom bindings through the module interface.
class AnimationModuleInterface : public IAnimation
{
public:
    // Gives other modules a way to add a binding through the interface, without linking to the
    // animation code. The binding is passed as a raw pointer.
    void RegisterBinding(int classID, int customBindingType, IAnimationBinding* binding) override
    {
        RegisterAnimationBinding(classID, customBindingType, binding);
    }
};
// Static because the module slot is given its address in StartAnimation; StopAnimation uninstalls
// the same address.
AnimationModuleInterface s_AnimationModule;

AnimationStateNetworkProvider s_NetworkProvider;

// Object-reference curves on "m_Sprite" set a sprite renderer's sprite. The
// renderer's class is the Meshes module's, which starts before this one.
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    // The binding works on object references, so the float side reads as zero and ignores writes.
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void BoundValuesChanged(const BoundCurve&) const override {}
    int GetObjectReferenceValue(const BoundCurve& bind) const override
    {
        // The target is cast on each call. If it is not a sprite renderer, the value reads as
        // instance ID 0, meaning no sprite.
        const SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(bind.targetObject);
        return renderer != nullptr ? renderer->GetSprite().GetInstanceID() : 0;
    }
    void SetObjectReferenceValue(const BoundCurve& bind, int instanceID) const override
    {
        // The sprite is set by instance ID through a PPtr, without looking the object up here. A
        // target of another class is left alone.
        if (SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(bind.targetObject))
            renderer->SetSprite(PPtr<Sprite>(instanceID));
    }
    bool GenerateBinding(const char* attribute, bool objectReferenceCurve, BoundCurve& bind) const override
    {
        // Claims an object-reference curve named exactly "m_Sprite". A float curve of that name,
        // or a null attribute, is refused.
        if (!objectReferenceCurve || attribute == nullptr || std::strcmp(attribute, "m_Sprite") != 0)
            return false;
        // The getter and setter need nothing beyond the bound target, so the word is simply
        // cleared.
        bind.valueWord = 0;
        return true;
    }
    int GetValueType(const BoundCurve&) const override { return ClassID_Sprite; }
    int BindValue(Object&, uint32_t, BoundCurve&) const override { return ClassID_Sprite; }
};
SpriteRendererAnimationBinding s_SpriteRendererBinding;

// The animatable-property lists are built from type trees on first use; they go with the engine.
void CleanupAnimationBindings(void*)
{
    ClearAnimatablePropertyCache();
}

// The Animator's manager before the legacy one: both add passes to the same
// animation phases, the Animator's first.
void StartAnimationManagers(void*)
{
    CreateAnimatorManager();
    StartLegacyAnimation();
}

void CleanupAnimationManagers(void*)
{
    // The reverse of the start order: the legacy passes, added last, are taken out before the
    // Animator's manager goes.
    StopLegacyAnimation();
    DestroyAnimatorManager();
}

void StartAnimation()
{
    // Each class gets its registering function. Those with message handlers or other class-wide
    // setup also pass an initializer; Motion, Animation and RuntimeAnimatorController have none
    // here.
    OverrideRegisterClassFunction(ClassID_Motion, &RegisterClass_Motion);
    OverrideRegisterClassFunction(ClassID_Animation, &RegisterClass_Animation);
    OverrideRegisterClassFunction(ClassID_Animator, &RegisterClass_Animator, &InitializeClass_Animator);
    OverrideRegisterClassFunction(ClassID_AnimationClip, &RegisterClass_AnimationClip, &InitializeClass_AnimationClip);
    OverrideRegisterClassFunction(ClassID_RuntimeAnimatorController, &RegisterClass_RuntimeAnimatorController);
    OverrideRegisterClassFunction(ClassID_AnimatorController, &RegisterClass_AnimatorController,
                                  &InitializeClass_AnimatorController);
    OverrideRegisterClassFunction(ClassID_AnimatorOverrideController, &RegisterClass_AnimatorOverrideController,
                                  &InitializeClass_AnimatorOverrideController);
    OverrideRegisterClassFunction(ClassID_Avatar, &RegisterClass_Avatar, &InitializeClass_Avatar);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterAnimationClasses);
    AddModuleCallback(kModuleCleanupList, &CleanupAnimationBindings);
    // The managers are not made here: the pair is handed over as a lifetime, start function with
    // cleanup function.
    AddModuleLifetime(&StartAnimationManagers, &CleanupAnimationManagers);
    // From here on other subsystems reach animation through these slots and hooks. Each Install
    // has an Uninstall with the same pointer in StopAnimation, so a new one needs its counterpart
    // there.
    GetAnimationModuleSlot().Install(&s_AnimationModule);
    GetAnimationStateNetworkProviderSlot().Install(&s_NetworkProvider);
    GetAnimationClipChangedHook().Install(&OnAnimationClipChanged);
    GetSkinnedMeshAnimatorHook().Install(&GetAnimatorSkinningHooks());
    RegisterAnimationBinding(ClassID_SpriteRenderer, kSpriteRendererBinding, &s_SpriteRendererBinding);
    // Two bindings share ClassID_Renderer and are told apart by the custom binding type, so the
    // key is the pair of class and type.
    RegisterAnimationBinding(ClassID_Renderer, kRendererMaterialReferenceBinding, &GetRendererMaterialReferenceBinding());
    RegisterAnimationBinding(ClassID_Renderer, kRendererMaterialPropertyBinding, &GetRendererMaterialPropertyBinding());
}

// The managers go first; the property lists are released here, as the
// cleanup list runs only at engine shutdown.
void StopAnimation()
{
    // Undoes StartAnimation from its end to its beginning. The managers go while the bindings and
    // hooks they may use are still installed.
    RemoveModuleLifetime(&StartAnimationManagers, &CleanupAnimationManagers);
    // Passing null for the same class and type takes the binding out, so no pointer to it stays
    // registered.
    RegisterAnimationBinding(ClassID_Renderer, kRendererMaterialPropertyBinding, nullptr);
    RegisterAnimationBinding(ClassID_Renderer, kRendererMaterialReferenceBinding, nullptr);
    RegisterAnimationBinding(ClassID_SpriteRenderer, kSpriteRendererBinding, nullptr);
    GetSkinnedMeshAnimatorHook().Uninstall(&GetAnimatorSkinningHooks());
    GetAnimationClipChangedHook().Uninstall(&OnAnimationClipChanged);
    GetAnimationStateNetworkProviderSlot().Uninstall(&s_NetworkProvider);
    GetAnimationModuleSlot().Uninstall(&s_AnimationModule);
    // The callback is removed and its work done directly on the next line, so the lists are
    // released now and not a second time through the cleanup list.
    RemoveModuleCallback(kModuleCleanupList, &CleanupAnimationBindings);
    ClearAnimatablePropertyCache();
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterAnimationClasses);
    // Covers the whole class list of the module, not just the classes that StartAnimation
    // overrides.
    RemoveRegisterClassOverrides(kAnimationModuleClasses,
                                 sizeof(kAnimationModuleClasses) / sizeof(kAnimationModuleClasses[0]));
}
}

void RegisterEngineModule_Animation()
{
    // Starts nothing itself: it declares the name and the start and stop functions, which the
    // engine's module handling calls.
    DeclareEngineModule({"Animation", &StartAnimation, &StopAnimation});
}
