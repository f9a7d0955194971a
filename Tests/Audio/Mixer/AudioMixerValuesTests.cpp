/*
 * Checks how snapshots, transitions and exposed overrides become the values in force, one per
 * slot. The fixture keeps the built constant and the changing state in two objects; a test asks
 * for a transition or sets an override on the state, steps it with Update and then reads a slot. A
 * request alone leaves the current values as they were: they move when the next blend runs, even
 * one of zero seconds. The conversion test stands apart and calls the decibel, suspend and
 * smoothing helpers directly.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Tests/Audio/Mixer/MixerTestSupport.h"

namespace audio_mixer_values_tests
{
using namespace MixerTest;

// The value tables of a mixer without the kit, updated as the runtime does.
class AudioMixerValues : public ::testing::Test
{
protected:
    // The constant has to come first, because the memory is sized from its group and effect
    // counts. The closing zero-length update puts the start snapshot in force. A test may call
    // this again to begin afresh.
    void Start(const AudioMixerConstantData& data, int startSnapshot = 0)
    {
        holder.reset(new ConstantHolder(data));
        memory.reset(new AudioMixerMemory(Constant().groupCount, Constant().effectCount));
        InitializeMixerValues(Constant(), *memory, startSnapshot);
        Update(0.0f);
    }
    void Update(float seconds)
    {
        // The copy after the blend makes the values just reached the previous ones for the next
        // step.
        BlendMixerValues(Constant(), *memory, seconds);
        memory->previousValues = memory->currentValues;
    }
    const AudioMixerConstant& Constant() const { return holder->Get(); }
    float Value(Slot slot) const { return memory->currentValues[slot]; }

    std::unique_ptr<ConstantHolder> holder;
    std::unique_ptr<AudioMixerMemory> memory;
};

TEST(AudioMixerConversions, DecibelToGain)
{
    EXPECT_EQ(0.0f, DecibelToGain(-80.0f));
    // At -80 dB and below the gain is exactly 0, not merely small.
    EXPECT_EQ(0.0f, DecibelToGain(-120.0f));
    EXPECT_EQ(1.0f, DecibelToGain(0.0f));
    EXPECT_NEAR(0.5012f, DecibelToGain(-6.0f), 0.003f);
    EXPECT_NEAR(0.1f, DecibelToGain(-20.0f), 0.001f);
    // Just above that floor the normal formula applies again: -79.9 dB gives about 0.0001.
    EXPECT_NEAR(std::pow(10.0f, -79.9f / 20.0f), DecibelToGain(-79.9f), 1e-5f);
    // This is a power, so it divides by 10 and not 20: 10^(-80/10) = 1e-8. With false as the
    // second argument it is 0.
    EXPECT_NEAR(1e-8f, SuspendThresholdPower(-80.0f, true), 1e-9f);
    EXPECT_EQ(0.0f, SuspendThresholdPower(-80.0f, false));
    // A time of 0 gives coefficient 1, so a step is taken whole in a single sample.
    EXPECT_EQ(1.0f, SmoothingCoefficient(0.99f, 0.0f, 48000.0f));
    // 99% of a step within 0.3 s: (1 - c)^(0.3 x 48000) is about 0.01
    const float c = SmoothingCoefficient(0.99f, 0.3f, 48000.0f);
    EXPECT_NEAR(0.01, std::pow(1.0 - c, 0.3 * 48000.0), 0.004); // polynomial approximations
}

TEST_F(AudioMixerValues, StartSnapshotIsInForceAfterTheFirstUpdate)
{
    Start(MakeMixerData(), 1);
    EXPECT_FLOAT_EQ(-40.0f, Value(kMusicVolume));
    Start(MakeMixerData(), 7); // clamped to the last snapshot
    // The data holds two snapshots, so index 7 ends up as 1.
    EXPECT_EQ(1, memory->targetSnapshot);
    EXPECT_FLOAT_EQ(-80.0f, Value(kSfxVolume));
}

TEST_F(AudioMixerValues, TransitionTimeZeroLandsAtOnce)
{
    Start(MakeMixerData());
    StartSnapshotTransition(*memory, 1, 0.0f);
    // No time passes here, yet a transition of length 0 must count as complete.
    Update(0.0f);
    EXPECT_FLOAT_EQ(-20.0f, Value(kMasterVolume));
    EXPECT_FLOAT_EQ(-80.0f, Value(kSfxVolume));
}

TEST_F(AudioMixerValues, CurvesShapeTheBlend)
{
    AudioMixerConstantData data = MakeMixerData();
    // The two lists run in parallel, giving one curve per listed slot. Master is not listed and so
    // blends linearly.
    data.snapshots[1].transitionTypes = {kCurveJumpAtStart, kCurveJumpAtEnd, kCurveSquared};
    data.snapshots[1].transitionIndices = {kMusicVolume, kDrumsVolume, kSfxVolume};
    Start(data);
    StartSnapshotTransition(*memory, 1, 2.0f);
    Update(0.0f);
    EXPECT_FLOAT_EQ(0.0f, Value(kMusicVolume)); // progress 0: not yet
    // Half a second of a two-second transition is progress 0.25; squared it is 0.0625, which takes
    // SFX to -5 dB.
    Update(0.5f);
    EXPECT_FLOAT_EQ(-40.0f, Value(kMusicVolume)); // jump at start
    EXPECT_FLOAT_EQ(0.0f, Value(kDrumsVolume));   // jump at end waits
    EXPECT_FLOAT_EQ(-5.0f, Value(kMasterVolume));  // linear at t = 0.25
    EXPECT_FLOAT_EQ(-80.0f * 0.0625f, Value(kSfxVolume));
    Update(1.0f);
    // Progress is 0.75 here, and a jump at the end still holds the start value.
    EXPECT_FLOAT_EQ(0.0f, Value(kDrumsVolume));
    Update(0.5f);
    EXPECT_FLOAT_EQ(-10.0f, Value(kDrumsVolume));
    EXPECT_FLOAT_EQ(-20.0f, Value(kMasterVolume));
}

TEST_F(AudioMixerValues, AskingAgainForTheSameSnapshotKeepsTheStart)
{
    Start(MakeMixerData());
    StartSnapshotTransition(*memory, 1, 2.0f);
    Update(1.0f);
    EXPECT_FLOAT_EQ(-10.0f, Value(kMasterVolume));
    // Asking for the snapshot already being approached changes only the duration. Progress stays
    // 0.5 and the start values are not taken anew, so the blend continues without a jump.
    StartSnapshotTransition(*memory, 1, 4.0f);
    EXPECT_FLOAT_EQ(0.5f, memory->transitionProgress);
    EXPECT_FLOAT_EQ(0.0f, memory->startValues[kMasterVolume]);
    Update(1.0f); // 0.5 + 1/4
    EXPECT_FLOAT_EQ(-15.0f, Value(kMasterVolume));
}

TEST_F(AudioMixerValues, WeightedTransitions)
{
    // Weights are normalised and negative ones count as 0. Master is 0 dB in the first snapshot
    // and -20 in the second, so {3, 1} gives -20 x 1/4 = -5 and {-1, 2} gives the second snapshot
    // alone.
    struct Case
    {
        float weights[2];
        float master;
    } cases[] = {
        {{1.0f, 1.0f}, -10.0f},
        {{3.0f, 1.0f}, -5.0f},
        {{-1.0f, 2.0f}, -20.0f},
        {{0.0f, -3.0f}, 0.0f}, // all weights at or below 0: every value moves to 0
    };
    for (const Case& c : cases)
    {
        Start(MakeMixerData(), 1);
        const int snapshots[2] = {0, 1};
        StartWeightedTransition(Constant(), *memory, snapshots, c.weights, 2, 0.0f);
        Update(0.0f);
        EXPECT_FLOAT_EQ(c.master, Value(kMasterVolume)) << c.weights[0] << " " << c.weights[1];
        if (c.weights[0] <= 0.0f && c.weights[1] <= 0.0f)
        {
            // Pitch is 1 in both snapshots, so a 0 here can't have come from either of them.
            EXPECT_FLOAT_EQ(0.0f, Value(kPitch));
        }
    }
}

TEST_F(AudioMixerValues, ExposedValueOverridesUntilCleared)
{
    Start(MakeMixerData(), 1);
    // Exposed parameter 0 is bound to the music volume slot, which is why both reads see it.
    SetExposedValue(*memory, 0, -3.0f);
    Update(0.0f);
    EXPECT_FLOAT_EQ(-3.0f, GetCurrentValueOfExposed(Constant(), *memory, 0));
    ClearExposedValue(*memory, 0);
    EXPECT_FLOAT_EQ(-3.0f, Value(kMusicVolume)); // until the next update
    Update(0.0f);
    EXPECT_FLOAT_EQ(-40.0f, Value(kMusicVolume));
    SetExposedValue(*memory, 0, 6.0f);
    ClearExposedValues(*memory);
    Update(0.0f);
    EXPECT_FLOAT_EQ(-40.0f, Value(kMusicVolume));
}

TEST_F(AudioMixerValues, ChangedFlagsMarkOnlyMovedSlots)
{
    Start(MakeMixerData());
    // Start has already settled the values, so a blend without time or a new request may flag
    // nothing.
    BlendMixerValues(Constant(), *memory, 0.0f);
    for (uint32_t s = 0; s < kSlotCount; ++s)
        EXPECT_EQ(0, memory->changed[s]) << s;
    SetExposedValue(*memory, 0, -1.0f);
    BlendMixerValues(Constant(), *memory, 0.0f);
    EXPECT_EQ(1, memory->changed[kMusicVolume]);
    EXPECT_EQ(0, memory->changed[kDrumsVolume]);
}

TEST_F(AudioMixerValues, NoSnapshotsMeansNoValues)
{
    AudioMixerConstantData data = MakeMixerData();
    data.snapshots.clear();
    data.snapshotGUIDs.clear();
    data.exposedParameterNames.clear();
    data.exposedParameterIndices.clear();
    // Without snapshots there are no value slots, so no group or exposed parameter may keep an
    // index to one.
    for (GroupConstant& g : data.groups)
        g.volumeIndex = g.pitchIndex = kNoIndex;
    Start(data);
    EXPECT_EQ(0u, memory->valueCount);
    EXPECT_TRUE(memory->currentValues.empty());
}
}
