/*
 * Checks that Simulate reaches the same particles in closed form, from emission records, as it
 * does by stepping. SimulatePair runs two emitters with the same settings down the two routes and
 * leaves them for the test to compare; other tests check a single system against formulas in the
 * particle's age. Whether emissionRecords is empty after Simulate tells which route ran, so the
 * tests assert on it alongside the values. The remaining cases cover the particle limit, a culled
 * system catching up, and settings that force stepping.
 */
#include <cmath>

#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/RotationModules.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Tests/Particles/ParticleTestSupport.h"

namespace particle_analytic_tests
{
using namespace ParticleTest;

// Predictable systems simulated at once are rebuilt from emission records
// in closed form instead of being stepped.
class ParticleAnalyticTest : public ParticleFixture
{
protected:
    // A cone emitter with a rate and a burst, no modules: predictable.
    ParticleSystem* MakeEmitter(const char* name)
    {
        ParticleSystem* system = MakeSystem(name);
        if (system == nullptr)
            return nullptr;
        // At t seconds, with t between 0.1 and the lifetime of 2, about 20t + 5 particles are
        // alive: 1.5 s gives around 35. None has died by then, so the counts are easy to predict.
        system->GetShapeModule().SetEnabled(true);
        system->GetEmissionModule().rate.SetScalar(20.0f);
        system->GetEmissionModule().m_BurstCount = 1;
        system->GetEmissionModule().burstTimes[0] = 0.1f;
        system->GetEmissionModule().burstCounts[0] = 5;
        system->GetInitialModule().startLifetime.SetScalar(2.0f);
        system->GetInitialModule().startSpeed.SetScalar(3.0f);
        return system;
    }

    // Two identical emitters, changed by `configure`, simulated t seconds at
    // a step of 1/32 s: the first is rebuilt from records, the second is
    // stepped (stretched drawing makes it unpredictable without changing its
    // particles). False when the pair cannot be compared.
    template<class Configure>
    bool SimulatePair(float t, Configure configure)
    {
        // 1/32 is exact in binary, so adding up steps brings in no rounding of its own: 48 steps
        // make exactly 1.5 s.
        time->SetFixedDeltaTime(0.03125f);
        analytic = MakeEmitter("Analytic");
        stepped = MakeEmitter("Stepped");
        if (analytic == nullptr || stepped == nullptr)
            return false;
        stepped->GetRenderer()->m_RenderMode = kParticleRenderStretched;
        // Both get the same changes before they simulate. A change made to one alone would show up
        // as a difference between the routes.
        for (ParticleSystem* system : {analytic, stepped})
        {
            configure(*system);
            system->Simulate(t, true);
        }
        // Without these two checks, a pair that took the same route would agree trivially and
        // prove nothing.
        EXPECT_FALSE(analytic->GetRuntimeState().emissionRecords.empty()) << "the analytic path kept records";
        EXPECT_TRUE(stepped->GetRuntimeState().emissionRecords.empty());
        EXPECT_EQ(stepped->GetParticleCount(), analytic->GetParticleCount());
        // More than ten particles are required so that the callers' loops over them cannot pass by
        // being empty.
        return analytic->GetParticleCount() == stepped->GetParticleCount() && analytic->GetParticleCount() > 10;
    }

    // Null until SimulatePair fills them; tests read them after it has returned true.
    ParticleSystem* analytic = nullptr;
    ParticleSystem* stepped = nullptr;
};

TEST_F(ParticleAnalyticTest, AnalyticAndSteppedSimulationsAgree)
{
    ASSERT_TRUE(SimulatePair(1.5f, [](ParticleSystem&) {}));
    const ParticleStorage& a = analytic->GetParticles();
    const ParticleStorage& b = stepped->GetParticles();
    ASSERT_GT(b.array_size(), 30u);
    // Particles are compared index by index, which relies on both routes emitting in the same
    // order. The seeds are checked first: if they differ, the later mismatches come from pairing
    // different particles.
    for (size_t i = 0; i < a.array_size(); ++i)
    {
        EXPECT_EQ(b.randomSeed[i], a.randomSeed[i]) << i;
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(b.position[i][c], a.position[i][c], 1e-4f) << "particle " << i << " axis " << c;
            EXPECT_NEAR(b.velocity[i][c], a.velocity[i][c], 1e-4f) << "particle " << i << " axis " << c;
        }
        EXPECT_NEAR(b.lifetime[i], a.lifetime[i], 1e-4f) << i;
        EXPECT_FLOAT_EQ(b.startLifetime[i], a.startLifetime[i]) << i;
        EXPECT_FLOAT_EQ(b.size[i], a.size[i]) << i;
    }
    EXPECT_FLOAT_EQ(stepped->GetRuntimeState().time, analytic->GetRuntimeState().time);
}

// After 10 s, particles with a life of 2 s that were born before the 8 s mark are dead, so the
// rebuild can start there and skip the earlier emission. At 10 per second the last 2 s leave about
// 20.
TEST_F(ParticleAnalyticTest, ALongSimulationRebuildsOnlyTheLastLifetime)
{
    time->SetFixedDeltaTime(0.03125f);
    ParticleSystem* system = MakeSystem("Long");
    ASSERT_NE(nullptr, system);
    system->GetMainState().lengthInSec = 5.0f;
    system->GetInitialModule().startLifetime.SetScalar(2.0f);
    system->GetInitialModule().startSpeed.SetScalar(1.0f);
    system->GetEmissionModule().rate.SetScalar(10.0f);
    system->Simulate(10.0f, true);
    // From cycle time 3 (10 - 2, wrapped by 5), 64 steps of 1/32 s.
    EXPECT_FLOAT_EQ(5.0f, system->GetRuntimeState().time);
    EXPECT_FALSE(system->GetRuntimeState().emissionRecords.empty());
    EXPECT_NEAR(20, system->GetParticleCount(), 1);
    float oldest = 0.0f;
    const ParticleStorage& s = system->GetParticles();
    for (size_t i = 0; i < s.array_size(); ++i)
    {
        // Remaining life counts down from startLifetime, so the difference is the age. A negative
        // age would mean a particle born after the simulated end.
        const float age = s.startLifetime[i] - s.lifetime[i];
        ASSERT_GE(age, 0.0f);
        oldest = std::max(oldest, age);
        // No gravity: each particle has flown its age at speed 1 along +z.
        EXPECT_NEAR(age, s.position[i].z, 1e-4f);
    }
    // Ten a second: the oldest one alive was born within the last 0.1 s of its lifetime.
    EXPECT_GE(oldest, 1.89f);
    EXPECT_LE(oldest, 2.0f);
    // Simulate leaves the system paused at the time it reached.
    EXPECT_TRUE(system->IsPaused());
}

// A particle released at rest follows -10 × age² / 2 in position and -10 × age in velocity: at an
// age of 1 s, -5 and -10.
TEST_F(ParticleAnalyticTest, GravityIsAppliedInClosedForm)
{
    ParticleSystem* system = MakeSystem("Falling");
    ASSERT_NE(nullptr, system);
    FixedGravityPhysics physics(Vector3f(0.0f, -10.0f, 0.0f));
    GetPhysicsModuleSlot().Install(&physics);
    system->GetInitialModule().gravityModifier = 1.0f;
    system->GetInitialModule().startSpeed.SetScalar(0.0f);
    system->GetEmissionModule().m_BurstCount = 1;
    system->GetEmissionModule().burstTimes[0] = 0.0f;
    system->GetEmissionModule().burstCounts[0] = 1;
    system->Simulate(1.0f, true);
    ASSERT_FALSE(system->GetRuntimeState().emissionRecords.empty());
    ASSERT_EQ(1, system->GetParticleCount());
    const ParticleStorage& s = system->GetParticles();
    // The age is read back from the particle, so the check does not depend on the exact moment
    // within the first step at which the burst fires.
    const float age = s.startLifetime[0] - s.lifetime[0];
    EXPECT_NEAR(-5.0f * age * age, s.position[0].y, 1e-4f);
    EXPECT_NEAR(-10.0f * age, s.velocity[0].y, 1e-4f);
}

// The limit applies to the records themselves, not just to the particles built from them. At 100
// per second, 0.4 s would emit 40, but the counts in the records must add up to 7.
TEST_F(ParticleAnalyticTest, RecordsStayWithinTheParticleBudgetAndDeadRecordsAreDropped)
{
    time->SetFixedDeltaTime(0.03125f);
    ParticleSystem* system = MakeSystem("Budget");
    ASSERT_NE(nullptr, system);
    system->GetEmissionModule().rate.SetScalar(100.0f);
    system->GetInitialModule().startLifetime.SetScalar(0.5f);
    system->GetInitialModule().maxNumParticles = 7;
    system->Simulate(0.4f, true);
    EXPECT_EQ(7, system->GetParticleCount());
    // One record can stand for several particles, so the counts are summed rather than the records
    // counted.
    int recorded = 0;
    for (const EmissionRecord& record : system->GetRuntimeState().emissionRecords)
        recorded += record.count;
    EXPECT_EQ(7, recorded);

    // A negative budget allows none.
    system->GetInitialModule().maxNumParticles = -3;
    // If -3 were converted to an unsigned count it would become a huge limit; here it has to
    // behave as zero and leave neither particles nor records.
    system->Simulate(0.4f, true);
    EXPECT_EQ(0, system->GetParticleCount());
    EXPECT_TRUE(system->GetRuntimeState().emissionRecords.empty());
}

// A predictable system is not simulated while culled; when its renderer becomes visible again it
// makes up the missed time at once, so no frame runs between that call and the checks.
TEST_F(ParticleAnalyticTest, ACulledSystemShowsTheTimeItMissedWhenSeenAgain)
{
    ParticleSystem* system = MakeSystem("Culled");
    ParticleSystemRenderer* renderer = system != nullptr ? system->GetRenderer() : nullptr;
    ASSERT_NE(nullptr, renderer);
    Renderer::ProcessPendingSceneUpdates(); // the renderer takes its place in the scene
    // The lifetime of 3 s and the cycle of 10 s both exceed the 1.2 s simulated, so no particle
    // dies and the time does not wrap: 50 × 1.2 = 60 particles.
    system->GetEmissionModule().rate.SetScalar(50.0f);
    system->GetInitialModule().startLifetime.SetScalar(3.0f);
    system->GetInitialModule().startSpeed.SetScalar(1.0f);
    system->GetMainState().lengthInSec = 10.0f;
    system->Play();
    Frames(10);
    // Culling rests on this: a system that cannot be predicted could not be rebuilt for the time
    // it missed.
    ASSERT_TRUE(system->IsPredictable());
    renderer->RendererBecameInvisible();
    ASSERT_TRUE(system->GetRuntimeState().culled);
    Frames(50); // one more second unseen
    renderer->RendererBecameVisible();
    // 1.2 s in all: the particles of 1.2 s at 50 a second, the oldest 1.2 s old.
    EXPECT_NEAR(60, system->GetParticleCount(), 2);
    float oldest = 0.0f;
    const ParticleStorage& s = system->GetParticles();
    for (size_t i = 0; i < s.array_size(); ++i)
        oldest = std::max(oldest, s.startLifetime[i] - s.lifetime[i]);
    EXPECT_NEAR(1.2f, oldest, 0.05f);
    EXPECT_NEAR(1.2f, system->GetRuntimeState().time, 0.03f);
    // Catching up must leave the system playing, unlike a direct call to Simulate, which pauses
    // it.
    EXPECT_TRUE(system->IsPlaying());
}

// A constant rate of 2 integrates to 2 × age, so a particle 0.5 s old has turned by 1. The start
// rotation is zeroed so that this is all the rotation there is.
TEST_F(ParticleAnalyticTest, RotationOverLifetimeAddsItsIntegralOverTheAge)
{
    ASSERT_TRUE(SimulatePair(1.0f, [](ParticleSystem& system) {
        system.GetInitialModule().startRotation.SetScalar(0.0f);
        system.GetRotationModule().SetEnabled(true);
        system.GetRotationModule().curve.SetScalar(2.0f);
    }));
    const ParticleStorage& a = analytic->GetParticles();
    const ParticleStorage& b = stepped->GetParticles();
    for (size_t i = 0; i < a.array_size(); ++i)
    {
        EXPECT_NEAR(2.0f * (a.startLifetime[i] - a.lifetime[i]), a.rotation[i], 1e-4f) << i;
        EXPECT_NEAR(b.rotation[i], a.rotation[i], 1e-4f) << i;
    }
}

// With the shape off, particles start along +z, so movement along x comes from the module alone:
// 1.5 × age, or 0.75 at 0.5 s. Comparing z as well shows that the start speed is still applied.
TEST_F(ParticleAnalyticTest, AConstantVelocityOverLifetimeDisplacesByItsAge)
{
    ASSERT_TRUE(SimulatePair(1.0f, [](ParticleSystem& system) {
        system.GetShapeModule().SetEnabled(false);
        VelocityModule& velocity = system.GetVelocityModule();
        velocity.SetEnabled(true);
        velocity.x.SetScalar(1.5f);
        velocity.y.SetScalar(0.0f);
        velocity.z.SetScalar(0.0f);
    }));
    ASSERT_TRUE(analytic->CanRebuildFromRecords());
    const ParticleStorage& a = analytic->GetParticles();
    const ParticleStorage& b = stepped->GetParticles();
    for (size_t i = 0; i < a.array_size(); ++i)
    {
        EXPECT_NEAR(1.5f * (a.startLifetime[i] - a.lifetime[i]), a.position[i].x, 1e-4f) << i;
        EXPECT_NEAR(b.position[i].x, a.position[i].x, 1e-4f) << i;
        EXPECT_NEAR(b.position[i].z, a.position[i].z, 1e-4f) << i;
    }
}

TEST_F(ParticleAnalyticTest, AVelocityCurveIsIntegratedThroughEitherForm)
{
    // x speed rising from 0 at birth to 2 at death (lifetime 2): after an age
    // a the particle has moved a^2 / 2 along x, through the optimized pair
    // and through the spline of the curve alike.
    for (bool optimized : {true, false})
    {
        ParticleSystem* system = MakeEmitter(optimized ? "Optimized" : "Spline");
        ASSERT_NE(nullptr, system);
        system->GetShapeModule().SetEnabled(false);
        VelocityModule& velocity = system->GetVelocityModule();
        velocity.SetEnabled(true);
        // Two keys with a slope of 1 at both ends make the curve a straight line from 0 to 1 over
        // the normalized life. Scaled by 2 and stretched over 2 s, the speed at age a is 2 × (a /
        // 2) = a.
        Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
        for (Keyframe& k : keys)
            k.inSlope = k.outSlope = 1.0f;
        velocity.x.maxCurve.Assign(keys, keys + 2);
        velocity.x.minMaxState = kMinMaxCurve;
        velocity.x.scalar = 2.0f;
        // The call comes first in the condition, so the optimized form is built in both rounds;
        // clearing the flag afterwards is what selects the spline.
        velocity.x.isOptimized = velocity.x.BuildOptimized() && optimized;
        // y and z are put in the same form as x, since the fast path is taken to need all three
        // axes optimized.
        for (MinMaxCurve* still : {&velocity.y, &velocity.z})
        {
            still->SetScalar(0.0f);
            still->isOptimized = still->BuildOptimized() && optimized;
        }
        ASSERT_EQ(optimized, velocity.x.IsOptimized() && velocity.y.IsOptimized() && velocity.z.IsOptimized());
        ASSERT_TRUE(system->CanRebuildFromRecords());
        system->Simulate(1.0f, true);
        ASSERT_FALSE(system->GetRuntimeState().emissionRecords.empty());
        const ParticleStorage& s = system->GetParticles();
        ASSERT_GT(s.array_size(), 10u);
        for (size_t i = 0; i < s.array_size(); ++i)
        {
            const float age = s.startLifetime[i] - s.lifetime[i];
            EXPECT_NEAR(0.5f * age * age, s.position[i].x, 1e-4f) << (optimized ? "optimized " : "spline ") << i;
            // The module's velocity is kept apart from the particle's own, and equals the curve's
            // value at the present age, not its integral.
            EXPECT_NEAR(age, s.animatedVelocity[i].x, 1e-4f) << (optimized ? "optimized " : "spline ") << i;
        }
    }
}

// A constant force of -4 gives a velocity of -4 × age and a position of -2 × age²: at 0.5 s, -2
// and -0.5. The position is checked against the formula alone, because summing the force step by
// step drifts from it.
TEST_F(ParticleAnalyticTest, AConstantForceOverLifetimeActsInClosedForm)
{
    ASSERT_TRUE(SimulatePair(1.0f, [](ParticleSystem& system) {
        system.GetShapeModule().SetEnabled(false);
        ForceModule& force = system.GetForceModule();
        force.SetEnabled(true);
        force.x.SetScalar(0.0f);
        force.y.SetScalar(-4.0f);
        force.z.SetScalar(0.0f);
    }));
    const ParticleStorage& a = analytic->GetParticles();
    const ParticleStorage& b = stepped->GetParticles();
    for (size_t i = 0; i < a.array_size(); ++i)
    {
        const float age = a.startLifetime[i] - a.lifetime[i];
        EXPECT_NEAR(-2.0f * age * age, a.position[i].y, 1e-4f) << i;
        EXPECT_NEAR(-4.0f * age, a.velocity[i].y, 1e-4f) << i;
        // Stepping sums the force once per step: the same within a step's worth.
        EXPECT_NEAR(b.velocity[i].y, a.velocity[i].y, 4.0f * 0.03125f + 1e-4f) << i;
    }
}

// A force drawn at random for each frame depends on how the time was divided, so no formula in the
// age can reproduce it. Both queries must refuse, and Simulate must fall back to stepping.
TEST_F(ParticleAnalyticTest, ForcesDrawnAnewEachFrameAreStepped)
{
    ParticleSystem* system = MakeEmitter("Pushed");
    ASSERT_NE(nullptr, system);
    system->GetForceModule().SetEnabled(true);
    system->GetForceModule().randomizePerFrame = true;
    EXPECT_FALSE(system->CanBePredicted());
    EXPECT_FALSE(system->CanRebuildFromRecords());
    system->Simulate(1.0f, true);
    EXPECT_TRUE(system->GetRuntimeState().emissionRecords.empty());
    // The empty record list alone would also fit a system that did nothing; living particles show
    // that it was stepped.
    EXPECT_GT(system->GetParticleCount(), 0);
}
}
