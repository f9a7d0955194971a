/*
 * Runs fixed particle scenes frame by frame and compares, at set checkpoints, each system's
 * particle count and a hash of its raw state with recorded constants. A fixture method builds and
 * starts the first scene, handing back the systems in the column order of the expected tables,
 * plus two objects that the frame loop changes as it runs; the second test sets up its own four
 * systems. Both install a fixed gravity before making any system. State carries over between
 * frames, so a difference in an early step can show at every later checkpoint.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include "Tests/Particles/ParticleTestSupport.h"

namespace particle_frame_record_tests
{
using namespace ParticleTest;

// FNV-1a over the bytes of every particle and the system's bounds: one
// changed bit of any of them changes the value.
uint64_t SystemDigest(ParticleSystem& system)
{
    const int count = system.GetParticleCount();
    std::vector<ParticleSystemParticle> particles(static_cast<size_t>(count));
    if (count > 0)
        system.GetParticles(particles.data(), count);
    uint64_t h = 1469598103934665603ull;
    // Each call continues from the h the previous one left, so the order of the mix calls is part
    // of the digest. Working on bytes rather than floats also tells 0.0f from -0.0f, which compare
    // equal but differ in the sign bit.
    auto mix = [&h](const void* data, size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    mix(particles.data(), particles.size() * sizeof(ParticleSystemParticle));
    const MinMaxAABB& bounds = system.GetRuntimeState().bounds;
    mix(&bounds.m_Min, sizeof(bounds.m_Min));
    mix(&bounds.m_Max, sizeof(bounds.m_Max));
    return h;
}

class ParticleFrameRecordTest : public ParticleFixture
{
protected:
    // Systems that between them take the frame's every path: deaths,
    // shapes, spin, size and force modules, world space under a moving
    // emitter, plane collisions sending messages, birth sub-emitters,
    // one system switched off on the way, and enough particles that the
    // updates run as jobs.
    std::vector<ParticleSystem*> MakeScene(Transform*& moving, GameObject*& switchedOff)
    {
        std::vector<ParticleSystem*> systems;
        ParticleSystem* fountain = MakeSystem("Fountain", Vector3f(1.0f, 2.0f, 3.0f));
        fountain->GetEmissionModule().rate.SetScalar(300.0f);
        fountain->GetInitialModule().startLifetime.SetScalar(0.35f);
        fountain->GetInitialModule().startSpeed.SetScalar(3.0f);
        fountain->GetInitialModule().gravityModifier = 1.0f;
        fountain->GetShapeModule().SetEnabled(true);
        fountain->GetRotationModule().SetEnabled(true);
        fountain->GetRotationModule().curve.SetScalar(2.0f);
        fountain->GetSizeModule().SetEnabled(true);
        // World space: particles already emitted stay behind when the test moves this emitter, so
        // the emitter's position at each birth shows in the digest.
        fountain->GetMainState().moveWithTransform = false;
        moving = fountain->GetTransformPtr();
        systems.push_back(fountain);

        ParticleSystem* pushed = MakeSystem("Pushed");
        // 2500 per second over 12 frames of 0.02 s is 600 births, in line with the 599 expected at
        // the first checkpoint. This is by far the largest system of the scene.
        pushed->GetEmissionModule().rate.SetScalar(2500.0f);
        pushed->GetInitialModule().startLifetime.SetScalar(0.5f);
        pushed->GetInitialModule().startSpeed.SetScalar(1.5f);
        pushed->GetShapeModule().SetEnabled(true);
        pushed->GetVelocityModule().SetEnabled(true);
        pushed->GetVelocityModule().y.SetScalar(0.75f);
        pushed->GetForceModule().SetEnabled(true);
        pushed->GetForceModule().x.SetScalar(-2.0f);
        pushed->GetClampVelocityModule().SetEnabled(true);
        // Lower than the start speed of 1.5, so the clamp has work to do from the start instead of
        // waiting for the force to build up speed.
        pushed->GetClampVelocityModule().magnitude.SetScalar(1.25f);
        systems.push_back(pushed);

        ParticleSystem* floor = MakeSystem("Floor", Vector3f(0.0f, 1.0f, 0.0f));
        floor->GetEmissionModule().rate.SetScalar(120.0f);
        floor->GetInitialModule().startSpeed.SetScalar(2.0f);
        // Doubles the test's gravity of -9.5 to -19, so a particle dropped from rest at height 1
        // needs about 0.32 s, or 16 frames, to reach height 0. The 40-frame checkpoint is late
        // enough for collisions to count.
        floor->GetInitialModule().gravityModifier = 2.0f;
        floor->GetShapeModule().SetEnabled(true);
        floor->GetMainState().moveWithTransform = false;
        CollisionModule& collision = floor->GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = CollisionModule::kCollisionPlanes;
        collision.collisionMessages = true;
        GameObject* plane = SceneTest::MakePlacedGameObject(made, "Plane", Vector3f::zero, nullptr);
        collision.planes[0] = PPtr<Transform>(&plane->GetTransform());
        systems.push_back(floor);

        ParticleSystem* target = MakeSystem("Sparks");
        target->GetEmissionModule().rate.SetScalar(20.0f);
        target->GetInitialModule().startLifetime.SetScalar(0.3f);
        target->GetInitialModule().startSpeed.SetScalar(1.0f);
        // The rocket is created after its target, which must exist before subEmitterBirth can
        // refer to it, but goes into the list ahead of it. The expected tables follow the list,
        // not the order of creation.
        ParticleSystem* parent = MakeSystem("Rocket", Vector3f(-2.0f, 0.0f, 0.0f));
        parent->GetEmissionModule().rate.SetScalar(10.0f);
        parent->GetInitialModule().startSpeed.SetScalar(4.0f);
        parent->GetSubModule().SetEnabled(true);
        parent->GetSubModule().subEmitterBirth = PPtr<ParticleSystem>(target);
        systems.push_back(parent);
        systems.push_back(target);

        ParticleSystem* off = MakeSystem("SwitchedOff", Vector3f(0.0f, 0.0f, 5.0f));
        off->GetEmissionModule().rate.SetScalar(50.0f);
        switchedOff = off->GetGameObjectPtr();
        systems.push_back(off);

        for (ParticleSystem* system : systems)
            system->Play();
        return systems;
    }
};

// The frame's results, bit for bit, as this code gave them when they were
// recorded: a change to how the frame walks its systems must leave every
// particle where it was.
TEST_F(ParticleFrameRecordTest, FramesGiveTheRecordedParticles)
{
    FixedGravityPhysics physics(Vector3f(0.0f, -9.5f, 0.0f));
    GetPhysicsModuleSlot().Install(&physics);
    Transform* moving = nullptr;
    GameObject* switchedOff = nullptr;
    const std::vector<ParticleSystem*> systems = MakeScene(moving, switchedOff);
    // The tables below have six columns indexed by position in systems, so a longer list would
    // read past their end. The fatal check stops the test before that.
    ASSERT_EQ(6u, systems.size());
    const char* names[6] = {"fountain", "pushed", "floor", "rocket", "sparks", "switched off"};
    // Rows are checkpoints, columns follow names. The sparks' own rate could keep up about 6
    // particles (20 per second for 0.3 s), so most of the 36 in the second row stem from the
    // rocket's births. The switched-off system goes from 11 to 0, and its digest then covers the
    // bounds alone.
    const int expectedCounts[2][6] = {{71, 599, 28, 2, 2, 11}, {104, 999, 95, 7, 36, 0}};
    const uint64_t expectedDigests[2][6] = {
        {15959611332188950308ull, 2132536488132704161ull, 8897263678208161579ull, 12618757565521620718ull, 17747847709002311641ull,
         775374566403216783ull},
        {18305151154536883078ull, 11167819395595411584ull, 4525264454507972703ull, 8693614265261956993ull, 18189254047562690874ull,
         15794664476083098525ull}};
    const int checkpoints[2] = {12, 40};
    int done = 0;
    for (int c = 0; c < 2; ++c)
    {
        for (; done < checkpoints[c]; ++done)
        {
            // Computed from the frame number rather than added up, so no rounding error gathers: x
            // goes from 1.0 at frame 0 to 2.95 at frame 39.
            moving->SetPosition(Vector3f(1.0f + 0.05f * float(done), 2.0f, 3.0f));
            if (done == 20)
                switchedOff->SetActive(false);
            Frame();
        }
        for (size_t s = 0; s < systems.size(); ++s)
        {
            EXPECT_EQ(expectedCounts[c][s], systems[s]->GetParticleCount()) << names[s] << " after " << done << " frames";
            EXPECT_EQ(expectedDigests[c][s], SystemDigest(*systems[s])) << names[s] << " after " << done << " frames";
        }
    }
}
// Animated velocities written on some steps and not on others: the velocity
// module of a system and of a sub-emitter target switched on and off every
// 8 frames, and scripted particles at -0 that no module moves. Recorded
// like the frames above.
TEST_F(ParticleFrameRecordTest, SwitchedVelocityModulesGiveTheRecordedParticles)
{
    FixedGravityPhysics physics(Vector3f(0.0f, -9.5f, 0.0f));
    GetPhysicsModuleSlot().Install(&physics);
    ParticleSystem* gusts = MakeSystem("Gusts", Vector3f(0.5f, 1.0f, 0.0f));
    gusts->GetEmissionModule().rate.SetScalar(200.0f);
    gusts->GetInitialModule().startLifetime.SetScalar(0.6f);
    gusts->GetInitialModule().startSpeed.SetScalar(2.0f);
    gusts->GetInitialModule().gravityModifier = 1.0f;
    gusts->GetVelocityModule().x.SetScalar(1.5f);

    ParticleSystem* drift = MakeSystem("Drift");
    drift->GetEmissionModule().rate.SetScalar(30.0f);
    drift->GetInitialModule().startLifetime.SetScalar(0.4f);
    drift->GetInitialModule().startSpeed.SetScalar(1.0f);
    drift->GetVelocityModule().y.SetScalar(-0.5f);
    ParticleSystem* launcher = MakeSystem("Launcher", Vector3f(-1.0f, 0.0f, 0.0f));
    launcher->GetEmissionModule().rate.SetScalar(15.0f);
    launcher->GetInitialModule().startSpeed.SetScalar(3.0f);
    launcher->GetSubModule().SetEnabled(true);
    launcher->GetSubModule().subEmitterBirth = PPtr<ParticleSystem>(drift);

    ParticleSystem* still = MakeSystem("Still");
    still->GetEmissionModule().rate.SetScalar(0.0f);
    std::vector<ParticleSystemParticle> scripted(4);
    for (size_t i = 0; i < scripted.size(); ++i)
    {
        ParticleSystemParticle& p = scripted[i];
        std::memset(static_cast<void*>(&p), 0, sizeof(p));
        p.position = Vector3f(-0.0f, float(i), -0.0f);
        // Even particles get a z velocity of -0, odd ones 0.25. A step that adds +0 to a -0 turns
        // it into +0, which flips the sign bit and so changes the digest.
        p.velocity = Vector3f(-0.0f, 0.0f, i % 2 == 0 ? -0.0f : 0.25f);
        p.size = 1.0f;
        p.randomSeed = uint32_t(i + 1);
        // The 33 frames last about 0.66 s, far less than 100, so none of these particles dies and
        // the count stays at 4 in each row.
        p.lifetime = p.startLifetime = 100.0f;
    }
    still->SetParticles(scripted.data(), int(scripted.size()));

    ParticleSystem* systems[4] = {gusts, drift, launcher, still};
    const char* names[4] = {"gusts", "drift", "launcher", "still"};
    for (ParticleSystem* system : systems)
        system->Play();
    const int checkpoints[3] = {12, 20, 33};
    const int expectedCounts[3][4] = {{47, 9, 3, 4}, {80, 27, 6, 4}, {120, 72, 9, 4}};
    const uint64_t expectedDigests[3][4] = {
        {4772386262704725381ull, 15099693467351918314ull, 14317790392014659182ull, 5045568327421295511ull},
        {10018578133475550111ull, 277461506333229815ull, 8474797809291378686ull, 16985507935177649711ull},
        {2876166175124828508ull, 725157713340296378ull, 3658997529700016678ull, 17229201036127510291ull}};
    int done = 0;
    for (int c = 0; c < 3; ++c)
    {
        for (; done < checkpoints[c]; ++done)
        {
            // Integer division gives stretches of 8: frames 0 to 7 on, 8 to 15 off, 16 to 23 on,
            // 24 to 31 off, 32 on, with drift in the opposite phase. The checkpoints therefore
            // follow frame 11 (off), frame 19 (on) and frame 32, the first one after a switch.
            const bool on = (done / 8) % 2 == 0;
            gusts->GetVelocityModule().SetEnabled(on);
            drift->GetVelocityModule().SetEnabled(!on);
            Frame();
        }
        for (size_t s = 0; s < 4; ++s)
        {
            EXPECT_EQ(expectedCounts[c][s], systems[s]->GetParticleCount()) << names[s] << " after " << done << " frames";
            EXPECT_EQ(expectedDigests[c][s], SystemDigest(*systems[s])) << names[s] << " after " << done << " frames";
        }
    }
}
}
