/*
 * Checks how many particles an emission module releases in one time step, from its rate and its
 * bursts. Each test sets up a module and passes it through Count to ComputeEmitCount together with
 * a ParticleEmissionState. That state carries the fraction of a particle left over between steps,
 * so a test either reuses one to follow several steps or takes a fresh one to keep cases apart. A
 * step whose end time lies before its start time has wrapped around the cycle.
 */
#include <gtest/gtest.h>
#include <limits>

#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace emission_count_tests
{
struct Counted
{
    int count;
    int continuous;
};

// The velocity matters for emission over distance, so it defaults to zero and the time-based tests
// leave it out.
Counted Count(const EmissionModule& module, ParticleEmissionState& state, float t0, float t1, float dt, float duration,
              const Vector3f& velocity = Vector3f::zero)
{
    Counted c = {0, 0};
    module.ComputeEmitCount(state, velocity, t0, t1, dt, duration, c.count, c.continuous);
    return c;
}

EmissionModule ModuleWithRate(float rate)
{
    EmissionModule module;
    module.rate.SetScalar(rate);
    return module;
}

TEST(EmissionCountTest, ARateOfEightOverAnEighthOfASecondGivesOneParticle)
{
    const EmissionModule module = ModuleWithRate(8.0f);
    ParticleEmissionState state;
    // 8 * 0.125 = 1 exactly. These values have exact binary forms, so no rounding error is left in
    // the accumulator.
    const Counted c = Count(module, state, 0.25f, 0.375f, 0.125f, 5.0f);
    EXPECT_EQ(1, c.count);
    EXPECT_EQ(1, c.continuous);
    EXPECT_FLOAT_EQ(1.0f, state.interval);
    EXPECT_FLOAT_EQ(0.0f, state.accumulator);
}

TEST(EmissionCountTest, FractionsAccumulateAcrossSteps)
{
    const EmissionModule module = ModuleWithRate(3.0f); // 0.3 per 0.1 s step
    ParticleEmissionState state;
    // The running sum goes 0.3, 0.6, 0.9, 1.2: the fourth step emits one and keeps 0.2. Then 0.5,
    // 0.8, 1.1: the seventh emits one and keeps 0.1.
    const int expected[] = {0, 0, 0, 1, 0, 0, 1};
    float t = 0.0f;
    for (int step = 0; step < 7; ++step)
    {
        const Counted c = Count(module, state, t, t + 0.1f, 0.1f, 5.0f);
        EXPECT_EQ(expected[step], c.count) << "step " << step;
        t += 0.1f;
    }
    EXPECT_NEAR(0.1f, state.accumulator, 1e-4f);
}

TEST(EmissionCountTest, NoRateLeavesTheAccumulatorAndGivesIntervalOne)
{
    const EmissionModule module = ModuleWithRate(0.0f);
    ParticleEmissionState state;
    state.accumulator = 0.4f;
    const Counted c = Count(module, state, 0.0f, 0.1f, 0.1f, 5.0f);
    EXPECT_EQ(0, c.count);
    EXPECT_FLOAT_EQ(1.0f, state.interval);
    // The earlier fraction is neither spent nor cleared, so it still counts once a rate returns.
    EXPECT_FLOAT_EQ(0.4f, state.accumulator);
}

TEST(EmissionCountTest, AWrappedStepCountsBothEndsOfTheCycle)
{
    const EmissionModule module = ModuleWithRate(10.0f);
    ParticleEmissionState state;
    // From 0.9 to the cycle's end at 1 and on from 0 to 0.1 makes 0.2 s, and 10 * 0.2 = 2.
    const Counted c = Count(module, state, 0.9f, 0.1f, 0.2f, 1.0f);
    EXPECT_EQ(2, c.count);
}

TEST(EmissionCountTest, BurstsFireOnceInTheStepThatReachesThem)
{
    EmissionModule module = ModuleWithRate(0.0f);
    module.m_BurstCount = 3;
    module.burstTimes[0] = 0.0f;
    module.burstCounts[0] = 5;
    module.burstTimes[1] = 0.5f;
    module.burstCounts[1] = 7;
    module.burstTimes[2] = 1.0f; // the cycle length: only a wrapped step reaches it
    module.burstCounts[2] = 11;
    module.burstTimes[3] = 0.25f; // past m_BurstCount: never
    module.burstCounts[3] = 1000;
    struct Case
    {
        float t0, t1;
        int expected;
    } cases[] = {{0.0f, 0.25f, 5}, {0.25f, 0.5f, 0}, {0.5f, 0.75f, 7}, {0.75f, 1.0f, 0}, {0.75f, 0.05f, 11 + 5}};
    // A step includes its start and excludes its end: the burst at 0.5 is not in 0.25..0.5 but
    // fires in 0.5..0.75, so adjoining steps never fire it twice. The wrapped step reaches both
    // the burst at 1 and the one at 0, giving 11 + 5 = 16.
    for (const Case& c : cases)
    {
        ParticleEmissionState state;
        EXPECT_EQ(c.expected, Count(module, state, c.t0, c.t1, 0.25f, 1.0f).count) << c.t0 << ".." << c.t1;
    }
}

TEST(EmissionCountTest, BurstCountsAboveFourUseTheFourHeld)
{
    EmissionModule module = ModuleWithRate(0.0f);
    module.m_BurstCount = 200; // damaged data
    for (int i = 0; i < EmissionModule::kMaxBursts; ++i)
    {
        module.burstTimes[i] = 0.1f * i;
        module.burstCounts[i] = 1;
    }
    // The stored count is capped when it is used, which keeps the loop over the bursts inside the
    // arrays.
    EXPECT_EQ(4, module.GetUsedBurstCount());
    ParticleEmissionState state;
    EXPECT_EQ(4, Count(module, state, 0.0f, 0.5f, 0.5f, 1.0f).count);
}

TEST(EmissionCountTest, DistanceModeFollowsTheEmitterAndHasNoBursts)
{
    EmissionModule module = ModuleWithRate(2.0f);
    module.m_Type = EmissionModule::kEmissionRateOverDistance;
    module.m_BurstCount = 1;
    module.burstTimes[0] = 0.0f;
    ParticleEmissionState still;
    // The emitter stands still and the burst at 0 lies within the step, yet nothing is emitted.
    EXPECT_EQ(0, Count(module, still, 0.0f, 0.5f, 0.5f, 1.0f).count);
    ParticleEmissionState moving;
    // The speed is the length of (0, 3, 4), which is 5. Over 0.5 s that is 2.5 units, and at 2 per
    // unit 5 particles.
    const Counted c = Count(module, moving, 0.0f, 0.5f, 0.5f, 1.0f, Vector3f(0.0f, 3.0f, 4.0f)); // 5 units/s
    EXPECT_EQ(5, c.count);
    EXPECT_EQ(5, c.continuous);
}

TEST(EmissionCountTest, ValidationClampsTheRateAndTheUsedBurstTimes)
{
    EmissionModule module = ModuleWithRate(-4.0f);
    module.m_BurstCount = 1;
    module.burstTimes[0] = -2.0f;
    module.burstTimes[1] = -3.0f;
    ParticleEmissionState state;
    EXPECT_EQ(0, Count(module, state, 0.0f, 1.0f, 1.0f, 5.0f).count) << "a negative rate counts as 0; the burst is before the cycle";
    // Validate writes the clamped values back into the module, whereas counting treated the
    // negative rate as 0 without changing it.
    module.Validate();
    EXPECT_FLOAT_EQ(0.0f, module.rate.GetScalar());
    EXPECT_FLOAT_EQ(0.0f, module.burstTimes[0]);
    EXPECT_FLOAT_EQ(-3.0f, module.burstTimes[1]) << "bursts past m_BurstCount are not validated";
    ParticleEmissionState after;
    // The rate is 0 by now, so all 30 come from the burst, whose count the test leaves at its
    // default.
    EXPECT_EQ(30, Count(module, after, 0.0f, 1.0f, 1.0f, 5.0f).count) << "the burst now fires at the cycle's start";
}

TEST(EmissionCountTest, TwoConstantsEmitAtTheUpperRate)
{
    EmissionModule module;
    module.rate.minMaxState = kMinMaxTwoScalars;
    MinMaxCurve::SetConstantCurve(module.rate.minCurve, module.rate.minForm, 2.0f);
    MinMaxCurve::SetConstantCurve(module.rate.maxCurve, module.rate.maxForm, 8.0f);
    ParticleEmissionState state;
    // The result is 8 * 1 s = 8, not 2 or the average of 5: the upper constant alone sets the
    // rate.
    EXPECT_EQ(8, Count(module, state, 0.0f, 1.0f, 1.0f, 5.0f).count);
}

TEST(EmissionCountTest, ARunawayRateCannotOverflowTheCount)
{
    EmissionModule module = ModuleWithRate(3.0e38f);
    ParticleEmissionState state;
    // 3.0e38 * 100 is beyond the float range, and converting such a value to int is undefined in
    // C++, so the amount has to be limited before the conversion.
    const Counted c = Count(module, state, 0.0f, 100.0f, 100.0f, 200.0f);
    EXPECT_GT(c.count, 0);
    EXPECT_LE(c.count, 1000000000);
    // NaN fails every ordered comparison and can slip through a simple clamp, so it is checked
    // separately and has to count as no emission.
    module.rate.SetScalar(std::numeric_limits<float>::quiet_NaN());
    ParticleEmissionState nanState;
    EXPECT_EQ(0, Count(module, nanState, 0.0f, 1.0f, 1.0f, 5.0f).count);
}
}
