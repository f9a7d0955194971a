/*
 * Checks that a single Animator update delivers the move message exactly once to a component on
 * the same object, with immediate destruction disallowed while the handler runs and allowed again
 * afterwards. A static initialiser queues the handler's registration ahead of the test body. The
 * handler writes what it observes into the listener, and the test reads those fields once the
 * update has returned.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace animator_move_message_tests
{
// Stands for a script with OnAnimatorMove: takes the message and records
// whether immediate destruction was held off while it ran.
class MoveListener : public Orvix::Component
{
public:
    explicit MoveListener(MemLabelIdentifier label) : Orvix::Component(label) {}
    int GetClassIDVirtual() const override { return ClassID_MonoBehaviour; }
    // The same bit is looked for in the object's supported messages before the update runs.
    uint32_t GetMessageBits() const override { return 0x40; }

    int heard = 0;
    bool destroyImmediateDisallowed = false;
};

void HearAnimatorMove(Object* receiver, int, MessageData&)
{
    // Handlers are registered by class ID, not by C++ type, so this unchecked cast relies on the
    // receiver being a MoveListener.
    MoveListener* listener = static_cast<MoveListener*>(receiver);
    ++listener->heard;
    // Sampled here because the setting is back to its former value by the time Update returns.
    listener->destroyImmediateDisallowed = GetDestroyImmediateDisallowed();
}

// Added before the one table build of the process: building the table again
// later would drop handlers other suites registered.
void RegisterMoveListenerHandlers() { RegisterMessageHandler(ClassID_MonoBehaviour, kOnAnimatorMove, &HearAnimatorMove, 0); }
// push_back yields no value, so the comma expression supplies true to initialise the constant; the
// registration is its side effect.
const bool kMoveHandlersAdded =
    (AnimationTest::MessageHandlerRegistrars().push_back(&RegisterMoveListenerHandlers), true);

TEST(AnimatorMoveMessage, OnAnimatorMoveRunsWithImmediateDestructionHeldOff)
{
    AnimationTest::EnsureAnimationClassesReady();
    AnimatorController* controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
    Object::AssignNewInstanceID(controller);
    // One layer with one state is enough for the Animator to bind; the state is given no motion.
    ControllerDescription d;
    ControllerDescription::Layer layer;
    layer.name = "Base Layer";
    ControllerDescription::State idle;
    idle.name = "Idle";
    layer.states.push_back(idle);
    d.layers.push_back(layer);
    std::map<uint32_t, EngineString> paths;
    std::string error;
    trovel::ControllerConstant* blob = BuildControllerConstant(d, controller->GetBlobAllocator(), paths, error);
    ASSERT_NE(nullptr, blob) << error;
    ASSERT_TRUE(controller->SetControllerConstant(blob, 0));

    Orvix::GameObject* unit = SceneTest::MakeGameObject("unit");
    MoveListener* listener = NewObjectWithLabel<MoveListener>(kMemBaseObject);
    Object::AssignNewInstanceID(listener);
    unit->AddComponentInternal(listener);
    AddComponentsByName(*unit, "Animator", nullptr);
    Animator* animator = static_cast<Animator*>(unit->QueryComponentExactClassID(ClassID_Animator));
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->IsBound());
    // Separates a listener whose message bit never reached the object from an update that failed
    // to send.
    ASSERT_NE(0u, unit->GetSupportedMessages() & 0x40u);

    // Starting from false means that the true recorded by the handler can only have been set
    // during the update.
    SetDestroyImmediateDisallowed(false);
    animator->Update(0.1f);
    EXPECT_EQ(1, listener->heard);
    EXPECT_TRUE(listener->destroyImmediateDisallowed);
    EXPECT_FALSE(GetDestroyImmediateDisallowed()) << "the former setting is restored";

    // The unit goes first because its Animator was given the controller, which is not part of the
    // hierarchy and is deleted separately.
    SceneTest::DeleteHierarchyNow(unit);
    controller->MainThreadCleanup();
    DeleteObject(controller);
}
}
