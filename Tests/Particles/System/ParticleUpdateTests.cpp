/*
 * Checks particle simulation against results worked out by hand: emission counts, movement,
 * forces, bounds, ageing, the particle budget and the values used for drawing. The usual path is
 * to make a system through the fixture, set its modules, call Play, advance it with Steps or
 * Frame, and then read the particle storage and the runtime state. SetSingleBurst gives such a
 * test one particle born at the end of the first step, so a run of 11 steps moves it ten times. A
 * few tests go below that path and call UpdateStep, ComputeRenderValues or a module's own Update
 * directly.
 */
#include <cmath>
#include <vector>

#include "Runtime/Core/Services/WindZoneServices.h"
#include "Tests/Particles/ParticleTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace particle_update_tests
{
using namespace ParticleTest;

// Steps of 1/64 s are exact in binary, so counts and positions can be
// compared exactly with what the test works out by hand.
const float kDyadicStep = 1.0f / 64.0f;

void Steps(ParticleSystem& system, int count, float dt = kDyadicStep)
{
    for (int i = 0; i < count; ++i)
        ParticleSystem::UpdateImmediate(system, dt, false);
}

// One particle born at the end of the first step, nothing else emitted.
void SetSingleBurst(ParticleSystem& system, float speed)
{
    EmissionModule& emission = system.GetEmissionModule();
    // The steady rate has to be zero, or it would add particles to the burst and the tests that
    // read slot 0 could no longer rely on a count of one.
    emission.rate.SetScalar(0.0f);
    emission.m_BurstCount = 1;
    // Time 0 is reached by the first step, so a single update is enough to bring the particle to
    // life.
    emission.burstTimes[0] = 0.0f;
    emission.burstCounts[0] = 1;
    system.GetInitialModule().startSpeed.SetScalar(speed);
}

class ParticleUpdateTest : public ParticleFixture
{
};

// The expected count is rate * steps / 64, rounded down. Rate 40 shows the rounding: 16 steps give
// exactly 10, and 17 steps give 10.625, which is still 10 because a part of a particle is not
// emitted. The longest case lasts 100/64 s, far less than the particles' lifetime, so no death
// disturbs the counts.
TEST_F(ParticleUpdateTest, ARateEmitsItsCountOverSimulatedTime)
{
    struct Case
    {
        float rate;
        int steps;
        int expected;
    } cases[] = {{64.0f, 100, 100}, {40.0f, 16, 10}, {40.0f, 17, 10}, {16.0f, 64, 16}, {0.0f, 50, 0}};
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem("Rate");
        ASSERT_NE(nullptr, system);
        system->GetEmissionModule().rate.SetScalar(c.rate);
        system->Play();
        Steps(*system, c.steps);
        EXPECT_EQ(c.expected, system->GetParticleCount()) << "rate " << c.rate << ", " << c.steps << " steps";
    }
}

// A steady rate must not drop all of a step's particles at one moment, or fast emitters would show
// clumps. With four births in a step of 1/64 s, slot 0 has age 0 and slot 3 has age 0.75/64 =
// 0.01171875 s.
TEST_F(ParticleUpdateTest, ContinuousParticlesAreSpreadOverTheirStep)
{
    ParticleSystem* system = MakeSystem("Spread");
    ASSERT_NE(nullptr, system);
    system->GetEmissionModule().rate.SetScalar(256.0f); // four per 1/64 s step
    system->GetInitialModule().startSpeed.SetScalar(1.0f);
    system->Play();
    Steps(*system, 1);
    ASSERT_EQ(4, system->GetParticleCount());
    // Particle k lived k/4 of the step: its travel and lost lifetime say so.
    for (int k = 0; k < 4; ++k)
    {
        // At speed 1 the distance travelled equals the age, so one number checks both fields: for
        // k = 2 it is 0.5/64 = 0.0078125, which is the z position and also the amount taken off
        // the lifetime of 100.
        const float age = k * 0.25f * kDyadicStep;
        EXPECT_FLOAT_EQ(age, system->GetParticles().position[k].z) << k;
        EXPECT_FLOAT_EQ(100.0f - age, system->GetParticles().lifetime[k]) << k;
    }
}

TEST_F(ParticleUpdateTest, ABurstParticleMovesInAStraightLineInLocalSpace)
{
    // The emitter stands away from the origin on purpose. If positions were stored in world space,
    // x would come out as 3 and not as the 0 expected below.
    ParticleSystem* system = MakeSystem("Burst", Vector3f(3.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, system);
    SetSingleBurst(*system, 5.0f);
    system->Play();
    Steps(*system, 11);
    // Slot 0 is read next, so the count is asserted first; the same guard stands before the other
    // reads of a single particle.
    ASSERT_EQ(1, system->GetParticleCount());
    // Born at the end of step 1, moved by the ten steps after it; stored in emitter space.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 5.0f * 10.0f / 64.0f), system->GetParticles().position[0]);
    // The velocity is compared exactly: with no force at work, ten steps must leave it as it was
    // at birth.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 5.0f), system->GetParticles().velocity[0]);
    EXPECT_FLOAT_EQ(100.0f - 10.0f / 64.0f, system->GetParticles().lifetime[0]);
}

TEST_F(ParticleUpdateTest, InWorldSpaceParticlesStartWhereTheEmitterIsAndFlyAlongItsForward)
{
    ParticleSystem* system = MakeSystem("World", Vector3f(10.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, system);
    // The square root of one half is both the sine and the cosine of 45 degrees, the half angle of
    // a quarter turn. The turn takes the emitter's forward axis from +z to +x. The value is
    // rounded, which is why the positions below are compared with a tolerance.
    const float h = std::sqrt(0.5f);
    system->GetGameObject().GetTransform().SetRotation(Quaternionf(0.0f, h, 0.0f, h)); // 90 degrees about y
    // From here positions are stored in world space, so they contain the emitter's own place: x =
    // 10 + 5 * 10 / 64 = 10.78125, where the local test above stores only the distance flown.
    system->GetMainState().moveWithTransform = false;
    // As a read would: a world-space system is not predictable.
    system->GetRuntimeState().predictableSettings = system->CanBePredicted();
    // The bounds checks at the end depend on this: a predictable system has a box over its whole
    // possible flight, not one around the particle's present place.
    ASSERT_FALSE(system->GetRuntimeState().predictableSettings);
    SetSingleBurst(*system, 5.0f);
    system->Play();
    Steps(*system, 11);
    ASSERT_EQ(1, system->GetParticleCount());
    const Vector3f p = system->GetParticles().position[0];
    EXPECT_NEAR(10.0f + 5.0f * 10.0f / 64.0f, p.x, 1e-5f);
    EXPECT_NEAR(0.0f, p.y, 1e-6f);
    EXPECT_NEAR(0.0f, p.z, 1e-5f);
    // Not predictable in world space: the box is the particle plus the size margin.
    const MinMaxAABB& bounds = system->GetRuntimeState().bounds;
    EXPECT_NEAR(p.x - 0.71f, bounds.m_Min.x, 1e-5f);
    EXPECT_NEAR(p.x + 0.71f, bounds.m_Max.x, 1e-5f);
    EXPECT_NEAR(-0.71f, bounds.m_Min.y, 1e-5f);
}

// The order of force and move shows in the sum. With gravity first, the ten moves use 1 to 10
// gravity steps, 55 in all, so y = -8 * 55 / 4096 = -0.107421875. Moving first would use 0 to 9,
// only 45 in all, and end higher.
TEST_F(ParticleUpdateTest, GravityIsAppliedBeforeEachStepsMove)
{
    // Gravity of -8 over a step of 1/64 s changes the velocity by exactly -0.125, so ten steps
    // reach -1.25 without rounding.
    FixedGravityPhysics physics(Vector3f(0.0f, -8.0f, 0.0f));
    GetPhysicsModuleSlot().Install(&physics);
    ParticleSystem* system = MakeSystem("Falling");
    ASSERT_NE(nullptr, system);
    // A start speed of 0 leaves gravity as the only cause of movement.
    SetSingleBurst(*system, 0.0f);
    system->GetInitialModule().gravityModifier = 1.0f;
    system->Play();
    Steps(*system, 11);
    ASSERT_EQ(1, system->GetParticleCount());
    // Ten steps after birth: v_k = -8 k / 64, y = sum of v_k / 64.
    float y = 0.0f;
    for (int k = 1; k <= 10; ++k)
        y += -8.0f * k / 64.0f / 64.0f;
    EXPECT_FLOAT_EQ(y, system->GetParticles().position[0].y);
    EXPECT_FLOAT_EQ(-80.0f / 64.0f, system->GetParticles().velocity[0].y);
    // The slot was given the address of a local object, so it is emptied before that object is
    // destroyed at the end of the test.
    UninstallService(GetPhysicsModuleSlot());
}

// One directional zone blowing along +x at strength 2, without pulse.
class OneWindZone : public WindZoneServices
{
public:
    size_t GetWindZoneCount() override { return 1; }
    // The index is ignored because the count above is 1, so there is no second zone to tell apart.
    WindZoneSample GetWindZone(size_t) override { return {Vector3f::zero, Vector3f(1, 0, 0), 0, 0.0f, 2.0f, 0.0f, 0.0f}; }
};

// The zone's strength 2 times the module's multiplier 0.5 gives an acceleration of 1, so ten steps
// of 1/64 s add 10/64 = 0.15625 to the x velocity. The disabled case has the same multiplier and
// the same wind, which shows that the switch alone keeps the wind out.
TEST_F(ParticleUpdateTest, TheSceneWindPushesParticlesOfAnEnabledExternalForcesModule)
{
    OneWindZone wind;
    // Declared after wind, so it is destroyed first and the override ends while the object it
    // refers to still exists.
    ScopedServiceOverride<WindZoneServices> scoped(GetWindZoneServicesSlot(), wind);
    struct Case
    {
        bool enabled;
        float expected; // velocity x after ten steps since birth
    } cases[] = {{true, 10.0f / 64.0f}, {false, 0.0f}};
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem("Blown");
        ASSERT_NE(nullptr, system);
        SetSingleBurst(*system, 0.0f);
        system->GetExternalForcesModule().SetEnabled(c.enabled);
        system->GetExternalForcesModule().multiplier = 0.5f;
        system->Play();
        Steps(*system, 11);
        ASSERT_EQ(1, system->GetParticleCount());
        EXPECT_FLOAT_EQ(c.expected, system->GetParticles().velocity[0].x) << "enabled " << c.enabled;
        EXPECT_EQ(0.0f, system->GetParticles().velocity[0].y);
        // The zones are held in the runtime state only while an update runs. A list left over here
        // would hand the next update old wind.
        EXPECT_TRUE(system->GetRuntimeState().windZones.empty()) << "released at the end of the update";
    }
}

// The box is built from the settings and not from where the particle is. Speed 3 for a lifetime of
// 2 reaches z = 6, although after two steps the particle has moved only 3/64. The other sides stay
// at the size margin of 0.71, because the flight goes along +z alone.
TEST_F(ParticleUpdateTest, ThePredictableBoxCoversTheLongestFlight)
{
    ParticleSystem* system = MakeSystem("Predictable");
    ASSERT_NE(nullptr, system);
    SetSingleBurst(*system, 3.0f);
    system->GetInitialModule().startLifetime.SetScalar(2.0f);
    system->Play();
    Steps(*system, 2);
    ASSERT_TRUE(system->IsPredictable());
    const MinMaxAABB& bounds = system->GetRuntimeState().bounds;
    EXPECT_FLOAT_EQ(-0.71f, bounds.m_Min.x);
    EXPECT_FLOAT_EQ(-0.71f, bounds.m_Min.z);
    EXPECT_FLOAT_EQ(0.71f, bounds.m_Max.y);
    EXPECT_FLOAT_EQ(6.0f + 0.71f, bounds.m_Max.z);
}

// The box follows the curves it is made from, whichever way they change,
// through the frame's update and a step on its own.
TEST_F(ParticleUpdateTest, ThePredictableBoxFollowsChangedCurves)
{
    // Each part below changes one input of the predicted box and works out the new reach as speed
    // scalar * highest curve value * longest lifetime. The changes add up, so a later expected
    // value depends on the ones before it and the parts cannot be reordered.
    ParticleSystem* system = MakeSystem("Predictable");
    ASSERT_NE(nullptr, system);
    SetSingleBurst(*system, 1.0f);
    InitialModule& initial = system->GetInitialModule();
    initial.startLifetime.SetScalar(2.0f);
    // In curve mode the scalar multiplies the curve. The first expected reach, 2, is scalar 1
    // times a curve of 1 times lifetime 2.
    initial.startSpeed.minMaxState = kMinMaxCurve;
    system->Play();
    Frame();
    ASSERT_EQ(1, system->GetParticleCount());
    ASSERT_TRUE(system->IsPredictable());
    // A reference is enough for the whole test: it refers to the live runtime state, so each later
    // check sees the box of the latest update.
    const MinMaxAABB& bounds = system->GetRuntimeState().bounds;
    EXPECT_FLOAT_EQ(2.0f + 0.71f, bounds.m_Max.z);

    // The curve now peaks at 3, so the reach is 1 * 3 * 2 = 6.
    const Keyframe faster[2] = {Keyframe(0.0f, 2.0f), Keyframe(1.0f, 3.0f)};
    initial.startSpeed.maxCurve.Assign(faster, faster + 2);
    Frame();
    EXPECT_FLOAT_EQ(6.0f + 0.71f, bounds.m_Max.z) << "keys assigned";

    // The key is written through a reference, which the curve has no way to notice, so its cache
    // is dropped by hand. The second key falls to 0.5 and the first one, 2, becomes the peak: 2 *
    // 2 = 4. The box must be able to shrink as well as grow.
    initial.startSpeed.maxCurve.GetKey(1).value = 0.5f;
    initial.startSpeed.maxCurve.InvalidateCache();
    Frame();
    EXPECT_FLOAT_EQ(4.0f + 0.71f, bounds.m_Max.z) << "a key edited in place";
    EXPECT_FLOAT_EQ(-0.71f, bounds.m_Min.z);

    // A negative scalar turns the flight round. Speeds now run from -2 to -0.5, so the far end is
    // -2 * 2 = -4 on the z minimum, and the maximum falls back to the bare margin. Steps is used
    // here in place of Frame so that the single-system path also has to notice a change.
    initial.startSpeed.scalar = -1.0f;
    Steps(*system, 1);
    EXPECT_FLOAT_EQ(0.71f, bounds.m_Max.z) << "a negative scalar";
    EXPECT_FLOAT_EQ(-4.0f - 0.71f, bounds.m_Min.z);

    // The new key lifts the lifetime curve to 1.5, so the longest life is 2 * 1.5 = 3 s and the
    // reach grows to -2 * 3 = -6.
    initial.startLifetime.maxCurve.AddKey(Keyframe(0.5f, 1.5f));
    Frame();
    EXPECT_FLOAT_EQ(-6.0f - 0.71f, bounds.m_Min.z) << "a key added to the lifetime";

    // Size changes the margin and not the reach: a size curve that peaks at 4 widens 0.71 to 4 *
    // 0.71 = 2.84 while the -6 stays. Taking the key out again must bring the old margin back.
    SizeModule& size = system->GetSizeModule();
    size.SetEnabled(true);
    size.curve.minMaxState = kMinMaxCurve;
    size.curve.maxCurve.AddKey(Keyframe(0.5f, 4.0f));
    Frame();
    EXPECT_FLOAT_EQ(-6.0f - 2.84f, bounds.m_Min.z) << "the size module's curve";
    size.curve.maxCurve.RemoveKeys(1, 2);
    Frame();
    EXPECT_FLOAT_EQ(-6.0f - 0.71f, bounds.m_Min.z) << "its key removed";
}

// Without particles the box collapses to a point at zero, and not even the size margin is added.
TEST_F(ParticleUpdateTest, AnEmptySystemHasTheZeroBox)
{
    ParticleSystem* system = MakeSystem("Empty");
    ASSERT_NE(nullptr, system);
    system->Play();
    Steps(*system, 3);
    EXPECT_EQ(Vector3f::zero, system->GetRuntimeState().bounds.m_Min);
    EXPECT_EQ(Vector3f::zero, system->GetRuntimeState().bounds.m_Max);
}

// The frame's update jobs each take a run of systems: with more systems than
// one run holds, some with collisions (jobs of their own priority), every
// system must be stepped exactly once a frame, and the list may change size
// between frames.
TEST_F(ParticleUpdateTest, EverySystemOfTheFrameIsSteppedOnceWhateverRunItFallsIn)
{
    const int kParticles = 20; // 37 x 20 particles: the frame uses its jobs
    std::vector<ParticleSystem*> systems;
    for (int s = 0; s < 37; ++s)
    {
        ParticleSystem* system = MakeSystem("Run");
        ASSERT_NE(nullptr, system);
        system->GetEmissionModule().rate.SetScalar(0.0f);
        // Picks systems 2, 7, 12 and so on up to 32, seven of the 37, so that systems with
        // collisions are scattered through the list instead of forming one block.
        if (s % 5 == 2)
            system->GetCollisionModule().SetEnabled(true); // planes, none given
        system->Play();
        std::vector<ParticleSystemParticle> particles(kParticles);
        for (int i = 0; i < kParticles; ++i)
        {
            particles[i] = ParticleSystemParticle();
            // Each particle has its own speed, so a value written to the wrong slot would show as
            // a wrong position.
            particles[i].velocity = Vector3f(0.0f, 0.0f, 1.0f + float(i));
            particles[i].size = 1.0f;
            // A lifetime of 100 s keeps deaths, which move particles between slots, out of these
            // three frames.
            particles[i].startLifetime = particles[i].lifetime = 100.0f;
        }
        system->SetParticles(particles.data(), kParticles);
        systems.push_back(system);
    }
    for (int frame = 1; frame <= 3; ++frame)
    {
        // The last frame runs with 36 systems. The cleared one is also dropped from the test's own
        // list, because it no longer holds the 20 particles checked below.
        if (frame == 3)
        {
            systems.back()->Stop();
            systems.back()->Clear(true); // leaves the list: one system fewer
            systems.pop_back();
        }
        Frame();
        for (size_t s = 0; s < systems.size(); ++s)
        {
            const ParticleStorage& storage = systems[s]->GetParticles();
            ASSERT_EQ(static_cast<size_t>(kParticles), storage.array_size()) << s;
            for (int i = 0; i < kParticles; i += 7)
            {
                // The expected position is added up frame by frame and not multiplied out, so that
                // it rounds as the simulation does and can be compared exactly. Particle 7 flies
                // at speed 8: after two frames it must be at 8 * kFrame added twice. A system
                // stepped twice or skipped would be one term off.
                float z = 0.0f;
                for (int k = 0; k < frame; ++k)
                    z = z + (1.0f + float(i)) * kFrame;
                EXPECT_EQ(z, storage.position[i].z) << "system " << s << ", frame " << frame << ", particle " << i;
            }
        }
    }
}

// The cap of 10 lets only 10 of the burst's 30 particles through. Lowering it to 4 leaves ten
// alive against a budget of four, and the following Emit(1) cuts them to 4 instead of adding one.
// With a cap of 0 the same path empties the system, even though three more are asked for.
TEST_F(ParticleUpdateTest, TheBudgetCapsEmissionAndCutsTheExcessAtTheNextEmission)
{
    ParticleSystem* system = MakeSystem("Capped");
    ASSERT_NE(nullptr, system);
    EmissionModule& emission = system->GetEmissionModule();
    emission.m_BurstCount = 1;
    emission.burstTimes[0] = 0.0f;
    emission.burstCounts[0] = 30;
    system->GetInitialModule().maxNumParticles = 10;
    system->Play();
    Steps(*system, 2);
    EXPECT_EQ(10, system->GetParticleCount());
    system->GetInitialModule().maxNumParticles = 4;
    system->Emit(1);
    EXPECT_EQ(4, system->GetParticleCount());
    system->GetInitialModule().maxNumParticles = 0;
    system->Emit(3);
    EXPECT_EQ(0, system->GetParticleCount());
}

TEST_F(ParticleUpdateTest, StepsAreCappedAndSpeedScalesTime)
{
    // Without the flag a long time is cut to 0.025 s and a shorter one is kept as it is. With the
    // flag, 0.5 s gives kFrame.
    EXPECT_FLOAT_EQ(0.025f, ParticleSystem::ComputeStepSize(false, 0.1f));
    EXPECT_FLOAT_EQ(0.02f, ParticleSystem::ComputeStepSize(false, 0.02f));
    EXPECT_FLOAT_EQ(kFrame, ParticleSystem::ComputeStepSize(true, 0.5f));

    ParticleSystem* still = MakeSystem("Still");
    ASSERT_NE(nullptr, still);
    still->GetEmissionModule().rate.SetScalar(64.0f);
    // At speed 0 the system is playing, but its time does not move, so even a rate of 64 emits
    // nothing.
    still->GetMainState().speed = 0.0f;
    still->Play();
    Steps(*still, 10);
    EXPECT_EQ(0, still->GetParticleCount());
    EXPECT_FLOAT_EQ(0.0f, still->GetRuntimeState().time);

    ParticleSystem* fast = MakeSystem("Fast");
    ASSERT_NE(nullptr, fast);
    fast->GetEmissionModule().rate.SetScalar(64.0f);
    // At speed 2 each step counts double: ten steps are 20/64 s of system time, and 64 per second
    // over that time gives 20 particles.
    fast->GetMainState().speed = 2.0f;
    fast->Play();
    Steps(*fast, 10);
    EXPECT_EQ(20, fast->GetParticleCount());
    EXPECT_FLOAT_EQ(20.0f / 64.0f, fast->GetRuntimeState().time);
}

// The delay of 4/64 s uses up exactly the first four steps, so only the three after it emit, one
// each. If the emitter ran during the delay, seven particles would be there.
TEST_F(ParticleUpdateTest, TheStartDelayIsPaidBeforeTimeRuns)
{
    ParticleSystem* system = MakeSystem("Delayed");
    ASSERT_NE(nullptr, system);
    system->GetMainState().startDelay = 4.0f / 64.0f;
    system->GetEmissionModule().rate.SetScalar(64.0f);
    system->Play();
    Steps(*system, 4);
    EXPECT_EQ(0, system->GetParticleCount());
    Steps(*system, 3);
    EXPECT_EQ(3, system->GetParticleCount());
}

TEST_F(ParticleUpdateTest, ALoopingSystemWrapsItsTimeAndCountsLoops)
{
    ParticleSystem* system = MakeSystem("Loop");
    ASSERT_NE(nullptr, system);
    system->GetMainState().lengthInSec = 0.25f; // 16 steps
    system->Play();
    // 40 steps are 0.625 s, that is two full loops of 0.25 s and 0.125 s, or 8 steps, left over.
    Steps(*system, 40);
    EXPECT_EQ(2, system->GetRuntimeState().loopCount);
    EXPECT_FLOAT_EQ(8.0f / 64.0f, system->GetRuntimeState().time);
}

TEST_F(ParticleUpdateTest, AgeingKillsParticlesWhenTheirLifetimeRunsOut)
{
    ParticleSystem* system = MakeSystem("Short");
    ASSERT_NE(nullptr, system);
    system->GetEmissionModule().rate.SetScalar(64.0f);
    // The limit counts as alive: a particle that has aged 8 steps has a lifetime of exactly 0 and
    // is removed only by the ninth. The ages 0 to 8 are therefore present together, which makes
    // nine particles.
    system->GetInitialModule().startLifetime.SetScalar(0.125f); // 8 steps
    system->Play();
    Steps(*system, 40);
    // One born per step, each lives 8 more steps before its lifetime drops below 0.
    EXPECT_EQ(9, system->GetParticleCount());
    for (int i = 0; i < system->GetParticleCount(); ++i)
        EXPECT_GE(system->GetParticles().lifetime[i], 0.0f);
}

TEST_F(ParticleUpdateTest, AStepAgesEachParticleOnceAndFillsEachDeadOnesSlotWithTheLast)
{
    ParticleSystem* system = MakeSystem("Slots");
    ASSERT_NE(nullptr, system);
    // Sizes name the particles; the first, third and a moved-in one die.
    const float lifetimes[5] = {0.01f, 5.0f, 0.01f, 7.0f, 0.015f};
    ParticleSystemParticle particles[5] = {};
    for (int i = 0; i < 5; ++i)
    {
        particles[i].size = float(i);
        particles[i].lifetime = particles[i].startLifetime = lifetimes[i];
        particles[i].velocity = Vector3f(1.0f, 0.0f, 0.0f);
    }
    system->SetParticles(particles, 5);
    // With a step of 0.02 s the lifetimes 0.01, 0.01 and 0.015 run out. A particle moved into a
    // freed slot has not been aged yet, so the same slot must be handled again before going on;
    // otherwise particle 4 would survive in slot 0.
    system->UpdateStep(system->GetParticles(), 0, 0.02f);
    const ParticleStorage& storage = system->GetParticles();
    // Slot 0 takes 4 (dead too), then 3; slot 2 is then the end.
    ASSERT_EQ(2u, storage.array_size());
    EXPECT_FLOAT_EQ(3.0f, storage.size[0]);
    EXPECT_FLOAT_EQ(1.0f, storage.size[1]);
    // Just one step's worth is missing from each survivor's lifetime, and each has moved once, so
    // the particle that changed slots was neither skipped nor handled twice.
    EXPECT_FLOAT_EQ(7.0f - 0.02f, storage.lifetime[0]);
    EXPECT_FLOAT_EQ(5.0f - 0.02f, storage.lifetime[1]);
    EXPECT_FLOAT_EQ(0.02f, storage.position[0].x);
    EXPECT_FLOAT_EQ(0.02f, storage.position[1].x);
}

TEST_F(ParticleUpdateTest, RenderValuesApplyTheColourSizeAndSheetModules)
{
    ParticleSystem* system = MakeSystem("Drawn");
    ASSERT_NE(nullptr, system);
    system->GetInitialModule().startColor.maxColor = ColorRGBA32(200, 200, 200, 200);
    system->GetInitialModule().startSize.SetScalar(2.0f);
    system->Emit(3);
    ParticleRenderValues values;
    // With the three modules still off, the start values come through unchanged, no sheet
    // positions are made and the sheet counts as a single tile.
    system->ComputeRenderValues(system->GetParticles(), values, 0, 3);
    EXPECT_EQ(ColorRGBA32(200, 200, 200, 200), values.colors[2]);
    EXPECT_FLOAT_EQ(2.0f, values.sizes[2]);
    EXPECT_TRUE(values.sheetPositions.empty());
    int tilesX = 0, tilesY = 0;
    system->GetSheetTiles(tilesX, tilesY);
    EXPECT_EQ(1, tilesX);
    EXPECT_EQ(1, tilesY);

    system->GetColorModule().SetEnabled(true);
    // Colours multiply channel by channel as fractions of 255: 200 * 0 / 255 = 0, 200 * 127 / 255
    // is about 99.6 and rounds to 100, and 200 * 255 / 255 stays 200. The size is 2 * 0.5 = 1.
    system->GetColorModule().gradient.maxColor = ColorRGBA32(255, 0, 127, 255);
    system->GetSizeModule().SetEnabled(true);
    system->GetSizeModule().curve.SetScalar(0.5f);
    UVModule& sheet = system->GetUVModule();
    sheet.SetEnabled(true);
    sheet.tilesX = 4;
    sheet.tilesY = 2;
    // Type 1 plays a single row. Row 1 of two, half way along, lies at (1 + 0.5) / 2 = 0.75 of the
    // whole sheet. Type 0, set further down, runs over all tiles, so the same 0.5 stays 0.5.
    sheet.animationType = 1;
    sheet.randomRow = false;
    sheet.rowIndex = 1;
    sheet.frameOverTime.SetScalar(0.5f);
    system->ComputeRenderValues(system->GetParticles(), values, 0, 3);
    EXPECT_EQ(ColorRGBA32(200, 0, 100, 200), values.colors[0]);
    EXPECT_FLOAT_EQ(1.0f, values.sizes[0]);
    ASSERT_EQ(3u, values.sheetPositions.size());
    EXPECT_FLOAT_EQ(0.75f, values.sheetPositions[1]) << "half way along the second of two rows";
    system->GetSheetTiles(tilesX, tilesY);
    EXPECT_EQ(4, tilesX);
    EXPECT_EQ(2, tilesY);
    sheet.animationType = 0;
    system->ComputeRenderValues(system->GetParticles(), values, 0, 3);
    EXPECT_FLOAT_EQ(0.5f, values.sheetPositions[1]);
    EXPECT_EQ(ColorRGBA32(200, 200, 200, 200), system->GetParticles().color[0]) << "the stored colour is untouched";
}
// n particles at rest whose animated velocities the initial module has just
// zeroed, as a step begins.
void FillZeroed(ParticleStorage& storage, size_t n, const InitialModule& initial, const ParticleSystemMainState& main,
                const ParticleSystemRuntimeState& state)
{
    storage.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        // The vectors start as ones, so the zeros found after the update below are the module's
        // work and not the storage's initial content.
        storage.position[i] = storage.velocity[i] = storage.animatedVelocity[i] = Vector3f(1.0f, 1.0f, 1.0f);
        storage.randomSeed[i] = uint32_t(i + 1);
        storage.lifetime[i] = storage.startLifetime[i] = 1.0f;
    }
    initial.Update(main, state, storage, 0, n, kDyadicStep);
}

// Whatever put other values into the animated velocities since the last
// step, the next step's zeroing leaves every one of them zero.
TEST_F(ParticleUpdateTest, EachStepStartsFromZeroAnimatedVelocities)
{
    // With no gravity, the last part of the test can expect a position that comes from the
    // velocity alone.
    FixedGravityPhysics physics(Vector3f::zero);
    GetPhysicsModuleSlot().Install(&physics);
    const ParticleSystemMainState main;
    const ParticleSystemRuntimeState state;
    const InitialModule initial;
    VelocityModule velocity;
    velocity.x.SetScalar(1.5f);
    struct Case
    {
        const char* name;
        std::function<void(ParticleStorage&)> write;
    };
    // The writers differ in which slots they touch: new slots behind the old ones, all four, all
    // four with one zeroed again, and a single one in the middle. Zeroing that remembered only
    // part of this would leave a value behind in at least one case.
    const Case cases[] = {
        {"merged particles",
         [&](ParticleStorage& storage) {
             // Two particles with x velocity 1.5 are merged into slots 4 and 5, behind four slots
             // that are already zero. The storage is resized to 6 first, because this merge
             // expects the room to exist.
             ParticleStorage other;
             FillZeroed(other, 2, initial, main, state);
             velocity.Update(main, state, other, 0, 2);
             storage.array_resize(6);
             storage.array_merge_preallocated(other, 4, false, false);
         }},
        {"a velocity module", [&](ParticleStorage& storage) { velocity.Update(main, state, storage, 0, 4); }},
        {"a velocity module, then one particle zeroed",
         [&](ParticleStorage& storage) {
             // After the partial zeroing, slots 1 to 3 still hold 1.5. Zeroing one range must not
             // be taken to mean that the whole storage is zero.
             velocity.Update(main, state, storage, 0, 4);
             initial.Update(main, state, storage, 0, 1, kDyadicStep);
         }},
        {"a velocity module on one particle", [&](ParticleStorage& storage) { velocity.Update(main, state, storage, 2, 3); }},
    };
    for (const Case& c : cases)
    {
        ParticleStorage storage;
        FillZeroed(storage, 4, initial, main, state);
        c.write(storage);
        bool written = false;
        for (size_t i = 0; i < storage.array_size(); ++i)
            written = written || storage.animatedVelocity[i] != Vector3f::zero;
        // Proves that the writer really left a non-zero value; without it, a writer that did
        // nothing would let the case pass.
        ASSERT_TRUE(written) << c.name;
        initial.Update(main, state, storage, 0, storage.array_size(), kDyadicStep);
        for (size_t i = 0; i < storage.array_size(); ++i)
            EXPECT_EQ(Vector3f::zero, storage.animatedVelocity[i]) << c.name << ", particle " << i;
    }

    // Room the storage grows into again holds zeros, not the values of the
    // particles that had it before.
    ParticleStorage regrown;
    // Slots 4 and 5 are written, cut off by the resize to 4, missed by the zeroing of the first
    // four, and then brought back by the resize to 6. Their old 1.5 must not show again.
    FillZeroed(regrown, 6, initial, main, state);
    velocity.Update(main, state, regrown, 0, 6);
    regrown.array_resize(4);
    initial.Update(main, state, regrown, 0, 4, kDyadicStep);
    regrown.array_resize(6);
    initial.Update(main, state, regrown, 0, 6, kDyadicStep);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Vector3f::zero, regrown.animatedVelocity[i]) << "regrown, particle " << i;

    // Scripted particles given mid-play with animated velocities.
    ParticleSystem* system = MakeSystem("Scripted");
    ASSERT_NE(nullptr, system);
    system->GetEmissionModule().rate.SetScalar(0.0f);
    system->Play();
    ParticleSystemParticle particles[3] = {};
    for (ParticleSystemParticle& p : particles)
    {
        p.lifetime = p.startLifetime = 5.0f;
        p.velocity = Vector3f(1.0f, 0.0f, 0.0f);
    }
    system->SetParticles(particles, 3);
    Steps(*system, 1);
    particles[1].animatedVelocity = Vector3f(0.0f, 2.0f, 0.0f);
    // The array still holds the starting positions, so this call also puts the particles back to
    // zero and the expected position covers one step only. Had the animated velocity been used, y
    // would be 2/64 and not 0.
    system->SetParticles(particles, 3);
    Steps(*system, 1);
    ASSERT_EQ(3, system->GetParticleCount());
    EXPECT_EQ(Vector3f::zero, system->GetParticles().animatedVelocity[1]);
    EXPECT_EQ(Vector3f(kDyadicStep, 0.0f, 0.0f), system->GetParticles().position[1]) << "moved by its velocity alone";
}
}
