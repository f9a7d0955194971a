#pragma once
// Shared by the 2D physics suites: engine start-up with the 2D module, a
// time manager and 2D settings in the table, and game objects made for a test.
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PrimitiveColliders2D.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Scene/TimeManager.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace Physics2DTest
{
using Orvix::GameObject;

// Engine start-up as the player runs it, once per process.
inline void EnsurePhysics2DReady()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    RegisterAllClasses();
    Object::InitializeAllClasses();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    RunModuleCallbacks(kModuleStartList, nullptr);
    Object::CallInitializeClassCallbacks();
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}

// The engine started, a time manager (fixed step 0.02) and 2D settings in
// the table; game objects made through it go at the end.
class Physics2DFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePhysics2DReady();
        ASSERT_NE(nullptr, GetPhysics2DWorld());
        time = dynamic_cast<TimeManager*>(CreateManagerFromCode(ClassID_TimeManager));
        ASSERT_NE(nullptr, time);
        SetManagerInContext(kTimeManagerIndex, time);
        settings = dynamic_cast<Physics2DSettings*>(CreateManagerFromCode(ClassID_Physics2DSettings));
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

    TimeManager* time = nullptr;
    Physics2DSettings* settings = nullptr;
    Physics2DManager* manager = nullptr;
    std::vector<GameObject*> made;
};
}
