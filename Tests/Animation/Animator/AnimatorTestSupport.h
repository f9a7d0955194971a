#pragma once
// Controllers compiled from a description and Animators playing them, for
// the Animator suites.
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"

namespace AnimatorTest
{
// `controller`'s blob and name table from `description`; false (a test
// failure) when the description does not build.
inline bool BuildInto(AnimatorController& controller, const ControllerDescription& description)
{
    std::map<uint32_t, EngineString> paths;
    std::string error;
    trovel::ControllerConstant* blob = BuildControllerConstant(description, controller.GetBlobAllocator(), paths, error);
    EXPECT_NE(nullptr, blob) << error;
    if (blob == nullptr || !controller.SetControllerConstant(blob, 0))
        return false;
    controller.SetTOS(paths);
    return true;
}

// A one-layer description whose only state is "Idle".
inline ControllerDescription SingleStateDescription()
{
    ControllerDescription d;
    ControllerDescription::Layer layer;
    layer.name = "Base Layer";
    ControllerDescription::State idle;
    idle.name = "Idle";
    layer.states.push_back(idle);
    d.layers.push_back(layer);
    return d;
}

// A registered controller built from `description`; null (a test failure) when it does not build.
inline AnimatorController* NewBuiltController(const ControllerDescription& description)
{
    AnimatorController* controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
    Object::AssignNewInstanceID(controller);
    if (BuildInto(*controller, description))
        return controller;
    DeleteObject(controller);
    return nullptr;
}

// A registered one-state controller whose state plays `clip`; null (a test failure) when it does not build.
inline AnimatorController* NewSingleClipController(AnimationClip* clip)
{
    ControllerDescription description = SingleStateDescription();
    description.layers[0].states[0].motion = 0;
    AnimatorController* controller = NewBuiltController(description);
    if (controller == nullptr)
        return nullptr;
    AnimationClipVector clips(kMemAnimation);
    clips.push_back(PPtr<AnimationClip>(clip));
    controller->SetAnimationClips(clips);
    return controller;
}

inline void ReleaseController(AnimatorController* controller)
{
    controller->MainThreadCleanup();
    DeleteObject(controller);
}

// A new Animator on `go` bound to `controller`; null (a test failure) when it does not bind.
inline Animator* AddAnimatorPlaying(Orvix::GameObject& go, RuntimeAnimatorController* controller)
{
    AddComponentsByName(go, "Animator", nullptr);
    Animator* animator = static_cast<Animator*>(go.QueryComponentExactClassID(ClassID_Animator));
    EXPECT_NE(nullptr, animator);
    if (animator == nullptr)
        return nullptr;
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_TRUE(animator->IsBound());
    return animator->IsBound() ? animator : nullptr;
}
}
