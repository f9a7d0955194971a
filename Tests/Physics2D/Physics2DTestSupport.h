#pragma once
// Shared by the 2D physics suites: engine start-up with the 2D module, a
// time manager and 2D settings in the table, game objects made for a test,
// rigidbodies, fixed steps and a listener for the 2D contact messages.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/Settings/Physics2DSettings.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Physics2D/Colliders/PrimitiveColliders2D.h"
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace Physics2DTest
{
using Orvix::GameObject;

using Orvix::Component;

// One 2D message a listener heard: "<message>:<listener label>[:<other collider's game object>]".
struct HeardMessage2D
{
    std::string text;
    Collision2DView view; // collision messages: the receiver's view
    bool isCollision;
    bool destroyImmediateDisallowed; // as the handler found it
};

inline std::vector<HeardMessage2D>& Heard2D()
{
    static std::vector<HeardMessage2D> heard;
    return heard;
}

inline int CountHeard2D(const std::string& text)
{
    int count = 0;
    for (const HeardMessage2D& m : Heard2D())
        count += m.text == text ? 1 : 0;
    return count;
}

inline const HeardMessage2D* FindHeard2D(const std::string& text)
{
    for (const HeardMessage2D& m : Heard2D())
    {
        if (m.text == text)
            return &m;
    }
    return nullptr;
}

// A component that stands for a script handling the 2D contact messages;
// `onMessage` lets a test act from inside a callback.
class Physics2DListener : public Component
{
public:
    explicit Physics2DListener(MemLabelIdentifier label) : Component(label) {}
    int GetClassIDVirtual() const override { return ClassID_MonoBehaviour; }

    std::string label;
    std::function<void(const std::string& message)> onMessage;
};

// Renderer services that give every game object the same renderer bounds
// (none while `hasRenderer` is off) and every sprite renderer `sprite`.
struct FixedRendererBounds : RendererServices
{
    AABB bounds = AABB(Vector3f::zero, Vector3f::zero);
    bool hasRenderer = true;
    Object* sprite = nullptr;

    bool GetRendererLocalBounds(GameObject&, AABB& out) override
    {
        out = bounds;
        return hasRenderer;
    }
    Object* GetSpriteRendererSprite(Component&) override { return sprite; }
};

// While set, messages are only counted: recording them would allocate.
inline bool& ListenQuietly2D()
{
    static bool quiet = false;
    return quiet;
}
inline int& QuietlyHeardCount2D()
{
    static int count = 0;
    return count;
}

inline void RecordPhysics2DMessage(Object* receiver, int messageID, MessageData& data)
{
    if (ListenQuietly2D())
    {
        ++QuietlyHeardCount2D();
        return;
    }
    Physics2DListener* listener = static_cast<Physics2DListener*>(receiver);
    const std::string name = GetMessageHandlerTable().GetMessageName(messageID);
    HeardMessage2D m;
    m.text = name + ":" + listener->label;
    m.isCollision = false;
    m.view = Collision2DView();
    m.destroyImmediateDisallowed = GetDestroyImmediateDisallowed();
    if (data.type == kMessageParameterCollision2D)
    {
        m.isCollision = true;
        BuildCollision2DView(*static_cast<const ContactRecord2D*>(data.GetRecord()), m.view);
    }
    else if (data.type == ClassID_Collider2D && data.GetObject() != nullptr)
    {
        const Component* other = static_cast<const Component*>(data.GetObject());
        m.text += std::string(":") + (other->GetGameObjectPtr() != nullptr ? other->GetGameObjectPtr()->GetName() : "?");
    }
    Heard2D().push_back(m);
    if (listener->onMessage)
        listener->onMessage(name);
}

// Engine start-up as the player runs it, once per process, with the
// listener's handlers registered.
inline void EnsurePhysics2DReady()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    const MessageDescriptor* messages[] = {&kOnCollisionEnter2D, &kOnCollisionExit2D, &kOnCollisionStay2D,
                                           &kOnTriggerEnter2D,   &kOnTriggerExit2D,   &kOnTriggerStay2D};
    StartEngineWithMessageHandlers(messages, sizeof(messages) / sizeof(messages[0]), &RecordPhysics2DMessage);
}

// The engine started, a time manager (fixed step 0.02) and 2D settings in
// the table; game objects made through it go at the end.
class Physics2DFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePhysics2DReady();
        Heard2D().clear();
        ASSERT_NE(nullptr, GetPhysics2DWorld());
        time = ObjectCast<TimeManager>(CreateManagerFromCode(ClassID_TimeManager));
        ASSERT_NE(nullptr, time);
        SetManagerInContext(kTimeManagerIndex, time);
        settings = ObjectCast<Physics2DSettings>(CreateManagerFromCode(ClassID_Physics2DSettings));
        ASSERT_NE(nullptr, settings);
        SetManagerInContext(kPhysics2DSettingsIndex, settings);
        settings->OnCreatedOrLoaded(kAwakeDefault);
        manager = GetPhysics2DManager();
        ASSERT_NE(nullptr, manager);
    }

    void TearDown() override
    {
        SceneTest::DeleteMadeGameObjects(made);
        SetManagerInContext(kPhysics2DSettingsIndex, nullptr);
        DestroySingleObject(settings);
        SetManagerInContext(kTimeManagerIndex, nullptr);
        DestroySingleObject(time);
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

    BoxCollider2D* AddBox(GameObject& go, const Vector2f& size = Vector2f(1.0f, 1.0f))
    {
        BoxCollider2D* box = Add<BoxCollider2D>(go, ClassID_BoxCollider2D);
        if (box != nullptr)
            box->SetSize(size);
        return box;
    }

    CircleCollider2D* AddCircle(GameObject& go, float radius = 0.5f)
    {
        CircleCollider2D* circle = Add<CircleCollider2D>(go, ClassID_CircleCollider2D);
        if (circle != nullptr)
            circle->SetRadius(radius);
        return circle;
    }

    Rigidbody2D* AddBody(GameObject& go) { return Add<Rigidbody2D>(go, ClassID_Rigidbody2D); }

    Physics2DListener* AddListener(GameObject& go, const char* label)
    {
        Physics2DListener* listener = NewObjectWithLabel<Physics2DListener>(kMemBaseObject);
        Object::AssignNewInstanceID(listener);
        listener->label = label;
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

    // Steps until the text is heard (or the limit); the step count, -1 when never heard.
    int StepUntilHeard(const std::string& text, int limit = 200)
    {
        for (int i = 1; i <= limit; ++i)
        {
            Step(1);
            if (CountHeard2D(text) != 0)
                return i;
        }
        return -1;
    }

    TimeManager* time = nullptr;
    Physics2DSettings* settings = nullptr;
    Physics2DManager* manager = nullptr;
    std::vector<GameObject*> made;
};
}
