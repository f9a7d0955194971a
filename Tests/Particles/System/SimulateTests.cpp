/*
 * Checks where Simulate starts and what is alive when it ends. Long requests need only the final
 * stretch in which living particles can have been born, so the tests compare the end time and
 * particle counts with that shorter span. The counts have a tolerance because a birth or death can
 * fall on either side of a step.
 */
#include <cmath>

#include "Tests/Particles/ParticleTestSupport.h"

namespace simulate_tests
{
using namespace ParticleTest;

class SimulateTest : public ParticleFixture
{
};

TEST_F(SimulateTest, ALongSimulationStartsOneLifetimeBeforeItsEnd)
{
    time->SetFixedDeltaTime(0.03125f);
    ParticleSystem* system = MakeSystem("Long");
    ASSERT_NE(nullptr, system);
    system->GetMainState().lengthInSec = 5.0f;
    system->GetInitialModule().startLifetime.SetScalar(2.0f);
    system->GetEmissionModule().rate.SetScalar(10.0f);
    system->Simulate(10.0f, true);
    // Started at cycle time 3 (10 - 2, wrapped by 5) and stepped 2 seconds.
    EXPECT_FLOAT_EQ(5.0f, system->GetRuntimeState().time);
    // Rate 10 over the 2 s that are stepped gives 20 particles, none older than its lifetime.
    EXPECT_NEAR(20, system->GetParticleCount(), 1);
    EXPECT_TRUE(system->IsPaused());
}

TEST_F(SimulateTest, SubEmitterLifetimesLengthenTheSimulatedSpan)
{
    time->SetFixedDeltaTime(0.03125f);
    ParticleSystem* system = MakeSystem("WithSub");
    ParticleSystem* sub = MakeSystem("Sub");
    ASSERT_TRUE(system && sub);
    system->GetMainState().lengthInSec = 10.0f;
    system->GetInitialModule().startLifetime.SetScalar(1.0f);
    system->GetEmissionModule().rate.SetScalar(10.0f);
    sub->GetInitialModule().startLifetime.SetScalar(2.0f);
    EmissionModule& burst = sub->GetEmissionModule();
    burst.m_BurstCount = 1;
    burst.burstTimes[0] = 0.0f;
    burst.burstCounts[0] = 1;
    system->GetSubModule().SetEnabled(true);
    system->GetSubModule().subEmitterDeath = PPtr<ParticleSystem>(sub);
    system->Simulate(8.0f, true);
    // Three seconds are stepped (own lifetime 1 + the sub-emitter's 2), from
    // cycle time 5: the particles born before 7 die on the way, one
    // sub-particle each.
    EXPECT_FLOAT_EQ(8.0f, system->GetRuntimeState().time);
    // The parent particles born between 7 and 8 are still alive: 10 of the 30 emitted.
    EXPECT_NEAR(10, system->GetParticleCount(), 1);
    // Sub-particles may still be waiting in the staging storage, so both storages are counted.
    const size_t subParticles = sub->GetStagingParticles().array_size() + sub->GetParticles().array_size();
    EXPECT_NEAR(20.0, static_cast<double>(subParticles), 2.0);
}
}
