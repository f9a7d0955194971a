/*
 * Deletes every object of a process at once and checks that no game object goes while its Animator
 * still exists. A lambda run in a child process builds one clip, one controller and sixteen units
 * playing it, then calls DestroyAllObjects. OnGameObjectDestroyed hears of the units' deletion,
 * looks up the Animator by its ID and counts those still alive. The lambda's return value reaches
 * the parent as the exit code.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Player/EngineInitialization.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Animator/AnimatorTestSupport.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace animator_teardown_tests
{
// A game object kept out of the scene passes (as one loaded from a bundle is)
// and the ID of the Animator it carries.
struct Unit
{
    Orvix::GameObject* go;
    int animatorID;
};

// Counted in the child; the parent learns of it through exit code 20.
int s_GameObjectsFreedBeforeTheirAnimator = 0;

void OnGameObjectDestroyed(void* userData, Object*, int eventKind)
{
    const Unit* unit = static_cast<const Unit*>(userData);
    // The lookup goes by ID because a pointer to a deleted Animator could not be tested. Null
    // means that the Animator went first, which is the order wanted.
    if (eventKind == kEventObjectDestroyed && Object::IDToPointer(unit->animatorID) != nullptr)
        ++s_GameObjectsFreedBeforeTheirAnimator;
}

// Whole-process teardown deletes every object: run it in a child. Several
// units give the deletion order every chance to put a game object between
// the clip (or controller) and its Animator.
TEST(AnimatorTeardown, DestroyAllObjectsFreesNoGameObjectWhileItsAnimatorIsListening)
{
    const ChildResult child = RunInChild([]() {
        AnimationTest::EnsureAnimationClassesReady();
        AnimationClip* clip = NewObjectWithLabel<AnimationClip>(kMemAnimation);
        Object::AssignNewInstanceID(clip);
        AnimatorController* controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
        Object::AssignNewInstanceID(controller);
        ControllerDescription description;
        ControllerDescription::Layer layer;
        layer.name = "Base";
        ControllerDescription::State state;
        state.name = "Idle";
        state.motion = 0;
        layer.states.push_back(state);
        description.layers.push_back(layer);
        AnimationClipVector clips(kMemAnimation);
        clips.push_back(PPtr<AnimationClip>(clip));
        controller->SetAnimationClips(clips);
        if (!AnimatorTest::BuildInto(*controller, description))
            return 10;

        // Sized once: the events below keep the address of each Unit, which growth would move. The
        // vector must also outlive DestroyAllObjects, whose callbacks read it.
        std::vector<Unit> units(16);
        for (Unit& unit : units)
        {
            unit.go = SceneTest::MakeGameObject("unit");
            Animator* animator = AnimatorTest::AddAnimatorPlaying(*unit.go, controller);
            if (animator == nullptr)
                return 11;
            unit.animatorID = animator->GetInstanceID();
            unit.go->SetPersistent(true);
            GetEventManager().AddEvent(unit.go, &OnGameObjectDestroyed, &unit);
        }
        // Unless the controller has its sixteen users and a dependency of its own, the teardown
        // would prove nothing.
        if (controller->GetUserList().size() != units.size() || controller->GetDependencyList().empty())
            return 12;

        DestroyAllObjects();
        if (Object::GetLoadedObjectCount() != 0)
            return 13;
        return s_GameObjectsFreedBeforeTheirAnimator == 0 ? 0 : 20;
    });
    // A child ended by a signal has no exit code worth reading, so this is checked first.
    ASSERT_FALSE(child.signalled);
    EXPECT_EQ(0, child.exitCode) << "20: a game object was freed while its Animator still heard its controller";
}
}
