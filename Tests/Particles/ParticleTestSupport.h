#pragma once
// Shared by the particle suites: engine start-up with the particles module,
// a time manager at a fixed 0.02 s per frame, job workers, and systems on
// game objects made for a test.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Managers/Interfaces/IParticleSystem.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ColorModules.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/RotationModules.h"
#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/Modules/UVModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace ParticleTest
{
using Orvix::GameObject;

const float kFrame = 0.02f;

// (receiver game object, argument game object) of every OnParticleCollision
// a particle system receives.
inline std::vector<std::pair<Object*, Object*> >& CollisionMessages()
{
    static std::vector<std::pair<Object*, Object*> > s_Messages;
    return s_Messages;
}

// Run after each recorded message, as a script's handler would run; empty
// unless a test sets it.
inline std::function<void()>& CollisionMessageHandler()
{
    static std::function<void()> s_Handler;
    return s_Handler;
}

inline void RecordParticleCollision(Object* receiver, int, MessageData& data)
{
    Orvix::Component* component = ObjectCast<Orvix::Component>(receiver);
    CollisionMessages().push_back(std::make_pair(component != nullptr ? component->GetGameObjectPtr() : nullptr, data.GetObject()));
    if (CollisionMessageHandler())
        CollisionMessageHandler()();
}

// Registered before the one build of the message table: a later build would
// drop the handlers the classes registered.
inline void RegisterParticleTestHandlers()
{
    RegisterMessageHandler(ClassID_ParticleSystem, kOnParticleCollision, RecordParticleCollision, 0);
}

// The tables, then the modules' start (the particles module fills its slot).
inline void EnsureParticlesReady()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    EnsureClassesAndMessagesReady(&RegisterParticleTestHandlers);
    RunModuleCallbacks(kModuleStartList, nullptr);
}

// Gravity for the initial module without the physics module.
class FixedGravityPhysics : public IPhysics
{
public:
    explicit FixedGravityPhysics(const Vector3f& g) : gravity(g) {}
    Vector3f GetGravity() override { return gravity; }
    Vector3f gravity;
};

// The engine started, a time manager whose every frame is 0.02 s (fixed step
// 0.02), two job workers.
class ParticleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureParticlesReady();
        ASSERT_NE(nullptr, GetParticleSystemModuleSlot().GetInstalled());
        ASSERT_TRUE(CreateJobScheduler(2));
        time = ObjectCast<TimeManager>(CreateManagerFromCode(ClassID_TimeManager));
        ASSERT_NE(nullptr, time);
        SetManagerInContext(kTimeManagerIndex, time);
        time->SetFixedDeltaTime(kFrame);
        time->ResetTime(true);
        time->SetCaptureFramerate(50); // after the reset, which clears it
        time->Update();
    }

    void TearDown() override
    {
        CollisionMessageHandler() = nullptr;
        ParticleSystem::SyncJobs();
        SceneTest::DeleteMadeGameObjects(made);
        ParticleSystem::ClearLiveList();
        UninstallService(GetPhysicsModuleSlot());
        SetManagerInContext(kTimeManagerIndex, nullptr);
        DestroySingleObject(time);
        DestroyJobScheduler();
    }

    // A stopped, empty system with a fixed seed and no shape: particles start
    // at the emitter and fly along its +z.
    ParticleSystem* MakeSystem(const char* name, const Vector3f& position = Vector3f::zero)
    {
        GameObject* go = SceneTest::MakePlacedGameObject(made, name, position, nullptr);
        ParticleSystem* system = ObjectCast<ParticleSystem>(AddComponent(*go, ClassID_ParticleSystem, nullptr, nullptr));
        EXPECT_NE(nullptr, system);
        if (system == nullptr)
            return nullptr;
        system->Stop();
        system->Clear(true);
        system->GetMainState().randomSeed = 1234;
        system->GetShapeModule().SetEnabled(false);
        system->GetEmissionModule().rate.SetScalar(0.0f);
        system->GetInitialModule().startLifetime.SetScalar(100.0f);
        system->GetInitialModule().SeedRandom(system->GetMainState());
        system->GetShapeModule().SeedRandom(system->GetMainState());
        return system;
    }

    // One player frame of the particles: jobs start, then finish.
    void Frame()
    {
        time->Update();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // Destroys a made game object at once, as a script's DestroyImmediate does.
    void DestroyMadeNow(GameObject* go)
    {
        made.erase(std::remove(made.begin(), made.end(), go), made.end());
        DestroyObjectWithChecks(go);
    }

    TimeManager* time = nullptr;
    std::vector<GameObject*> made;
};
}
