/*
 * Works out how many particles a step creates from a rate over time or distance, plus bursts at
 * set times of the cycle. ComputeEmitCount carries the fraction of a particle left over into the
 * next step through the emission state's accumulator, so slow rates still emit. Its steps must
 * therefore follow one another on the same state.
 */
#include "Runtime/Particles/Modules/EmissionModule.h"

#include <cmath>

#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Counts beyond this are cut: more particles than any budget can hold, and
// far inside an int, so a runaway rate from damaged data cannot overflow.
const float kMaxEmissionAmount = 1.0e9f;

// The fixed 1.0 stands where a random factor would go, so the same x gives the same rate on each
// call.
float NonNegativeRate(const MinMaxCurve& rate, float x)
{
    const float value = rate.Evaluate(x, 1.0f);
    return value > 0.0f ? value : 0.0f; // NaN counts as 0
}
}

EmissionModule::EmissionModule() : ParticleSystemModule(true), m_Type(kEmissionRateOverTime), m_BurstCount(0)
{
    for (int i = 0; i < kMaxBursts; ++i)
    {
        burstTimes[i] = 0.0f;
        burstCounts[i] = 30;
    }
}

template<class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(rate, "rate");
    transfer.Transfer(burstCounts[0], "cnt0");
    transfer.Transfer(burstCounts[1], "cnt1");
    transfer.Transfer(burstCounts[2], "cnt2");
    transfer.Transfer(burstCounts[3], "cnt3");
    transfer.Transfer(burstTimes[0], "time0");
    transfer.Transfer(burstTimes[1], "time1");
    transfer.Transfer(burstTimes[2], "time2");
    transfer.Transfer(burstTimes[3], "time3");
    transfer.Transfer(m_BurstCount, "m_BurstCount");
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(EmissionModule)

int EmissionModule::GetUsedBurstCount() const { return m_BurstCount < static_cast<int>(kMaxBursts) ? static_cast<int>(m_BurstCount) : static_cast<int>(kMaxBursts); }

// Negative and NaN values fail the > 0 tests and become 0. Burst slots beyond the used count are
// left as they are.
void EmissionModule::Validate()
{
    const float scalar = rate.GetScalar();
    rate.SetScalar(scalar > 0.0f ? scalar : 0.0f);
    for (int i = 0; i < GetUsedBurstCount(); ++i)
        burstTimes[i] = burstTimes[i] > 0.0f ? burstTimes[i] : 0.0f;
}

void EmissionModule::ComputeEmitCount(ParticleEmissionState& state, const Vector3f& emitterVelocity, float t0, float t1, float dt,
                                      float duration, int& count, int& continuousCount) const
{
    float amount;
    const float a = t0 > 0.0f ? t0 : 0.0f;
    const float b = t1 > 0.0f ? t1 : 0.0f;
    // Times before 0 were clamped, so a step from -0.5 to 0.2 counts 0.2 seconds and is not taken
    // for a wrap. A real wrap sums both ends: duration 5, t0 4.9, t1 0.1 and a rate of 10 give 0.1
    // * 10 + 0.1 * 10 = 2.
    const bool wrapped = b < a;
    if (m_Type != kEmissionRateOverTime)
        amount = Magnitude(emitterVelocity) * NonNegativeRate(rate, t1 / duration) * dt;
    else if (!wrapped)
        amount = (b - a) * NonNegativeRate(rate, b / duration);
    else
        amount = b * NonNegativeRate(rate, b / duration) + (duration - a) * NonNegativeRate(rate, 1.0f);
    if (!(amount > 0.0f))
        amount = 0.0f;
    if (amount > kMaxEmissionAmount)
        amount = kMaxEmissionAmount;

    // The part of the step between two rate particles: an amount of 4 gives 0.25. Tiny amounts use
    // 1, which also avoids dividing by 0.
    state.interval = amount >= 0.0001f ? 1.0f / amount : 1.0f;
    float x = amount + state.accumulator;
    if (!(x >= 0.0f) || x > kMaxEmissionAmount)
        x = 0.0f; // a NaN accumulator must not poison every later step
    // An amount of 2.6 with 0.7 carried over makes 3.3: three particles now, 0.3 kept.
    const int n = static_cast<int>(x);
    state.accumulator = x - static_cast<float>(n);
    count = n;
    continuousCount = n;
    if (m_Type != kEmissionRateOverTime)
        return;

    const int bursts = GetUsedBurstCount();
    for (int i = 0; i < bursts; ++i)
    {
        const float time = burstTimes[i];
        // The start is included and the end is not, so a burst exactly on the border of two steps
        // fires in the later one alone.
        if (!wrapped ? (a <= time && time < b) : (0.0f <= time && time < b))
            count += burstCounts[i];
    }
    if (wrapped)
    {
        for (int i = 0; i < bursts; ++i)
        {
            const float time = burstTimes[i];
            // The tail of the old cycle. The small slack lets a burst set exactly at the duration
            // fire, which a plain < would drop.
            if (a <= time && time < duration + 0.0001f)
                count += burstCounts[i];
        }
    }
}
