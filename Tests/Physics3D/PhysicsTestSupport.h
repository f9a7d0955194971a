#pragma once
// Shared by the 3D physics suites: engine start-up with the physics module,
// a time and a physics manager in the table, game objects with colliders and
// bodies, a listener for the physics messages, and fixed steps.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Physics3D/Controllers/CharacterController.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Reports/PhysicsReports.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace PhysicsTest
{
using Orvix::Component;
using Orvix::GameObject;

// One physics message a listener heard: "<message>:<listener label>[:<other collider's game object>]".
struct HeardMessage
{
    std::string text;
    int side; // collision messages: the side the record was sent for
    CollisionView view;
    bool destroyImmediateDisallowed; // as the handler found it
};

inline std::vector<HeardMessage>& Heard()
{
    static std::vector<HeardMessage> heard;
    return heard;
}

inline std::vector<std::string> HeardTexts()
{
    std::vector<std::string> out;
    for (const HeardMessage& m : Heard())
        out.push_back(m.text);
    return out;
}

// A component that stands for a script: it handles the physics messages and
// tells its game object which of them it takes (GetMessageBits).
class PhysicsListener : public Component
{
public:
    explicit PhysicsListener(MemLabelIdentifier label) : Component(label), bits(0), recordsTransformChanges(false), bitsOnTransformChange(0) {}
    int GetClassIDVirtual() const override { return ClassID_MonoBehaviour; }
    uint32_t GetMessageBits() const override { return bits; }

    std::string label;
    uint32_t bits;
    // Every listener takes OnTransformChanged; only these record it.
    bool recordsTransformChanges;
    // Message bits the listener comes to take when it hears OnTransformChanged.
    uint32_t bitsOnTransformChange;
};

// While set, listeners only count what they hear (no recording, so nothing
// allocates on the test's side).
inline bool& ListenQuietly()
{
    static bool quiet = false;
    return quiet;
}
inline int& QuietlyHeardCount()
{
    static int count = 0;
    return count;
}

inline void RecordPhysicsMessage(Object* receiver, int messageID, MessageData& data)
{
    PhysicsListener* listener = static_cast<PhysicsListener*>(receiver);
    if (messageID == kOnTransformChanged.messageID && listener->bitsOnTransformChange != 0 &&
        listener->GetGameObjectPtr() != nullptr)
    {
        listener->bits |= listener->bitsOnTransformChange;
        listener->GetGameObjectPtr()->UpdateMessageBits();
    }
    if (messageID == kOnTransformChanged.messageID && !listener->recordsTransformChanges)
        return;
    if (ListenQuietly())
    {
        ++QuietlyHeardCount();
        return;
    }
    HeardMessage m;
    m.text = std::string(GetMessageHandlerTable().GetMessageName(messageID)) + ":" + listener->label;
    m.side = -1;
    m.destroyImmediateDisallowed = GetDestroyImmediateDisallowed();
    if (const CollisionRecord* record = GetCollisionRecord(data))
    {
        m.side = record->side;
        BuildCollisionView(*record, m.view);
    }
    else if (messageID == kOnControllerColliderHit.messageID && data.GetRecord() != nullptr)
    {
        const Collider* other = static_cast<const ControllerHitRecord*>(data.GetRecord())->collider;
        m.text += std::string(":") + (other->GetGameObjectPtr() != nullptr ? other->GetGameObjectPtr()->GetName() : "?");
    }
    else if (data.type == ClassID_Collider && data.GetObject() != nullptr)
    {
        const Collider* other = static_cast<const Collider*>(data.GetObject());
        m.text += std::string(":") + (other->GetGameObjectPtr() != nullptr ? other->GetGameObjectPtr()->GetName() : "?");
    }
    Heard().push_back(m);
}

// Engine start-up as the player runs it, once per process, with the
// listener's handlers registered.
inline void EnsurePhysicsReady()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    const MessageDescriptor* messages[] = {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay, &kOnTriggerEnter,
                                           &kOnTriggerExit,   &kOnTriggerStay,   &kOnDidVelocityChange, &kOnJointBreak,
                                           &kOnControllerColliderHit, &kOnTransformChanged};
    StartEngineWithMessageHandlers(messages, sizeof(messages) / sizeof(messages[0]), &RecordPhysicsMessage);
}

// The time manager's clock in these suites: moved only by the tests.
inline double& FakeTimeNow()
{
    static double now = 0.0;
    return now;
}
inline double FakeClock() { return FakeTimeNow(); }

// A fixture with the engine started, a time manager (fixed step 0.02) and a
// physics manager in the table; game objects made through it go at the end.
class PhysicsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePhysicsReady();
        Heard().clear();
        ReplaceHook(GetTimeManagerClockHook(), &FakeClock);
        time = ObjectCast<TimeManager>(CreateManagerFromCode(ClassID_TimeManager));
        ASSERT_NE(nullptr, time);
        SetManagerInContext(kTimeManagerIndex, time);
        manager = ObjectCast<PhysicsManager>(CreateManagerFromCode(ClassID_PhysicsManager));
        ASSERT_NE(nullptr, manager);
        SetManagerInContext(kPhysicsManagerIndex, manager);
        manager->OnCreatedOrLoaded(kAwakeDefault);
        ASSERT_NE(nullptr, GetPhysicsScene());
    }

    void TearDown() override
    {
        SceneTest::DeleteMadeGameObjects(made);
        SetManagerInContext(kPhysicsManagerIndex, nullptr);
        DestroySingleObject(manager);
        SetManagerInContext(kTimeManagerIndex, nullptr);
        DestroySingleObject(time);
        ReplaceHook(GetTimeManagerClockHook(), nullptr);
    }

    GameObject* Make(const char* name, const Vector3f& position = Vector3f::zero, Transform* parent = nullptr)
    {
        return SceneTest::MakePlacedGameObject(made, name, position, parent);
    }

    template<class T>
    T* Add(GameObject& go, int classID)
    {
        return dynamic_cast<T*>(AddComponent(go, classID, nullptr, nullptr));
    }

    BoxCollider* AddBox(GameObject& go, const Vector3f& size = Vector3f::one)
    {
        BoxCollider* box = Add<BoxCollider>(go, ClassID_BoxCollider);
        if (box != nullptr)
            box->SetSize(size);
        return box;
    }

    Rigidbody* AddBody(GameObject& go) { return Add<Rigidbody>(go, ClassID_Rigidbody); }

    PhysicsListener* AddListener(GameObject& go, const char* label, uint32_t bits)
    {
        PhysicsListener* listener = NewObjectWithLabel<PhysicsListener>(kMemBaseObject);
        Object::AssignNewInstanceID(listener);
        listener->label = label;
        listener->bits = bits;
        go.AddComponentInternal(listener);
        go.UpdateMessageBits();
        return listener;
    }

    // `count` fixed steps of the manager.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate();
    }

    TimeManager* time = nullptr;
    PhysicsManager* manager = nullptr;
    std::vector<GameObject*> made;
};
}
