/*
 * Runs the mixer's sample-processing functions directly on small float buffers, without a sound
 * system. Samples are interleaved, so a buffer holds frames times channels values. The fader and
 * the ducker keep their gain and envelope in a state struct owned by the caller, so a second call
 * on the same state continues where the first block ended, and several tests depend on that order.
 * A send and a receive share nothing but the side-chain buffer passed to both.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixerEffects.h"

namespace audio_mixer_effects_tests
{
using namespace audiomixer;

std::vector<float> Constant(unsigned frames, int channels, float value)
{
    return std::vector<float>(frames * static_cast<unsigned>(channels), value);
}

TEST(AudioMixerFader, TargetIsReachedInExactlyOneBlock)
{
    MixerFaderState fader;
    fader.flags = kFaderApplyGain;
    fader.currentGain = 1.0f;
    fader.targetGain = 0.5f;
    const unsigned frames = 64;
    std::vector<float> in = Constant(frames, 2, 1.0f), out(in.size());
    ProcessMixerFader(fader, in.data(), out.data(), frames, 2);
    EXPECT_FLOAT_EQ(0.5f, fader.currentGain);
    // The gain moves by (0.5 - 1.0) / 64 = -0.0078125 per frame and the step comes before the
    // sample, so the first frame has 0.9921875 and the last one lands on 0.5.
    EXPECT_NEAR(1.0f - 0.5f / frames, out[0], 1e-6f); // ramps from the current gain
    EXPECT_EQ(out[0], out[1]);                       // one gain per frame
    EXPECT_NEAR(0.5f, out[out.size() - 1], 1e-5f);
    // Compares the left channel of neighbouring frames: the ramp has to fall at every frame, with
    // no flat stretch or jump back.
    for (size_t f = 1; f < frames; ++f)
        EXPECT_LT(out[f * 2], out[(f - 1) * 2]);
    // The next block stays at the target.
    ProcessMixerFader(fader, in.data(), out.data(), frames, 2);
    for (float s : out)
        EXPECT_FLOAT_EQ(0.5f, s);
}

TEST(AudioMixerFader, AGainOfOneTargetPassesAudioUnchanged)
{
    MixerFaderState fader;
    fader.flags = kFaderApplyGain;
    // With a target of 1 the input is copied as it is, without a ramp up from 0.25. The current
    // gain is left alone too, which is why it is still 0.25 after the call.
    fader.currentGain = 0.25f;
    fader.targetGain = 1.0f;
    std::vector<float> in = {0.1f, -0.2f, 0.3f, -0.4f}, out(4);
    ProcessMixerFader(fader, in.data(), out.data(), 2, 2);
    EXPECT_EQ(in, out);
    EXPECT_EQ(0.25f, fader.currentGain);
    // Without the apply flag the gain is not applied at all.
    fader.flags = 0;
    fader.targetGain = 0.0f;
    ProcessMixerFader(fader, in.data(), out.data(), 2, 2);
    EXPECT_EQ(in, out);
}

TEST(AudioMixerFader, LevelAndCountdown)
{
    MixerFaderState fader;
    fader.flags = kFaderMeasureLevel;
    // A coefficient of 1 lets the newest frame replace the measured level completely, so the
    // result depends on no earlier frame.
    fader.levelCoefficient = 1.0f;
    fader.countdown = 100;
    std::vector<float> in = {0.5f, -0.75f, 0.25f, 0.0f}, out(4);
    ProcessMixerFader(fader, in.data(), out.data(), 2, 2);
    // The last frame is {0.25, 0}, so its peak of 0.25 gives 0.0625. The louder -0.75 in the first
    // frame leaves no trace.
    EXPECT_NEAR(0.0625f, fader.level.load(), 1e-6f); // the last frame's peak squared
    // The countdown goes by frames and not by samples: 100 - 2 = 98, although four samples were
    // processed.
    EXPECT_EQ(98, fader.countdown.load());
    // These 200 frames are more than the 98 left. The count has to stop at 0, because -1 has a
    // meaning of its own.
    std::vector<float> longer = Constant(200, 2, 0.0f), sink(400);
    ProcessMixerFader(fader, longer.data(), sink.data(), 200, 2);
    EXPECT_EQ(0, fader.countdown.load()); // not below 0
    fader.countdown = -1;
    ProcessMixerFader(fader, longer.data(), sink.data(), 200, 2);
    EXPECT_EQ(-1, fader.countdown.load()); // a suspended mixer keeps its mark
}

TEST(AudioMixerSendReceive, SendFeedsTheReceiveAtItsLevel)
{
    std::atomic<float> level{0.5f};
    // Sends add to this buffer, so it has to start at zero.
    std::vector<float> sideChain(8, 0.0f);
    std::vector<float> a = Constant(4, 2, 0.4f), b = Constant(4, 2, 0.2f), out(8);
    // A send passes its input on unchanged and adds its share to the side chain. After both sends
    // each sample there holds 0.5 * 0.4 + 0.5 * 0.2 = 0.3, and the receive adds that to the dry
    // 0.1 to give 0.4.
    ProcessMixerSend(level, sideChain.data(), a.data(), out.data(), 4, 2);
    EXPECT_EQ(a, out);
    ProcessMixerSend(level, sideChain.data(), b.data(), out.data(), 4, 2);
    std::vector<float> dry = Constant(4, 2, 0.1f), mixed(8);
    ProcessMixerReceive(sideChain.data(), dry.data(), mixed.data(), 4, 2);
    for (float s : mixed)
        EXPECT_NEAR(0.1f + 0.5f * 0.4f + 0.5f * 0.2f, s, 1e-6f);
    // A receive without a side chain just copies its input.
    ProcessMixerReceive(nullptr, dry.data(), mixed.data(), 4, 2);
    EXPECT_EQ(dry, mixed);
}

TEST(AudioMixerDuckVolume, SilentSideChainAppliesOnlyTheMakeUpGain)
{
    DuckVolumeState duck;
    SetDuckVolumeParameter(duck, kDuckMakeUpGain, 6.0f);
    SetDuckVolumeParameter(duck, 9, 123.0f); // ignored
    std::vector<float> in = Constant(256, 2, 0.8f), out(in.size()), silent(in.size(), 0.0f);
    ProcessDuckVolume(duck, silent.data(), in.data(), out.data(), 256, 2, 48000.0f);
    // Decibels to an amplitude factor: 6 dB is 10^0.3, about 1.995.
    const float makeUp = std::pow(10.0f, 6.0f / 20.0f);
    for (float s : out)
        EXPECT_FLOAT_EQ(0.8f * makeUp, s);
    float envelope = 0.0f, gain = 0.0f;
    // Both meters are in decibels: the gain reads back the 6 dB of make-up, and a silent key
    // leaves the envelope below -90.
    GetDuckVolumeMeters(duck, envelope, gain);
    EXPECT_NEAR(6.0f, gain, 1e-4f);
    EXPECT_LT(envelope, -90.0f);
}

TEST(AudioMixerDuckVolume, LoudSideChainDucksAndInstantTimesFollowAtOnce)
{
    DuckVolumeState duck;
    // With attack and release at 0 the envelope follows the key without lag, so a single sample is
    // enough to see the full effect.
    SetDuckVolumeParameter(duck, kDuckAttackTime, 0.0f);
    SetDuckVolumeParameter(duck, kDuckReleaseTime, 0.0f);
    SetDuckVolumeParameter(duck, kDuckKnee, 0.0f);
    // Side-chain at 0 dBFS, threshold -10 dB, ratio 2: r = 10, gain = r^-0.25.
    std::vector<float> in = Constant(4, 1, 0.5f), out(4), key = Constant(4, 1, 1.0f);
    ProcessDuckVolume(duck, key.data(), in.data(), out.data(), 4, 1, 48000.0f);
    // About 10^-0.25 = 0.562, which brings 0.5 down to 0.281. The tiny 1e-11 term is far below the
    // tolerance.
    const float expected = std::pow(10.0f * (1.0f + 1e-11f), -0.25f);
    EXPECT_NEAR(0.5f * expected, out[0], 1e-4f); // the very first sample already ducks
    EXPECT_NEAR(0.5f * expected, out[3], 1e-4f);
    // The key going quiet releases at once too.
    std::vector<float> quiet = Constant(4, 1, 0.0f);
    ProcessDuckVolume(duck, quiet.data(), in.data(), out.data(), 4, 1, 48000.0f);
    EXPECT_NEAR(0.5f, out[0], 1e-6f);
}

TEST(AudioMixerDuckVolume, KneeZeroJumpsAtTheThreshold)
{
    DuckVolumeState duck;
    SetDuckVolumeParameter(duck, kDuckAttackTime, 0.0f);
    SetDuckVolumeParameter(duck, kDuckReleaseTime, 0.0f);
    SetDuckVolumeParameter(duck, kDuckKnee, 0.0f);
    // A threshold of 0 dB is an amplitude of 1, so the keys 0.999 and 1.001 lie just below and
    // just above it. Without a knee the lower one must not reduce the gain at all, while the upper
    // one, barely over, reduces it only slightly.
    SetDuckVolumeParameter(duck, kDuckThreshold, 0.0f);
    SetDuckVolumeParameter(duck, kDuckRatio, 4.0f);
    std::vector<float> in = {0.5f}, out(1);
    std::vector<float> below = {0.999f}, above = {1.001f};
    ProcessDuckVolume(duck, below.data(), in.data(), out.data(), 1, 1, 48000.0f);
    EXPECT_FLOAT_EQ(0.5f, out[0]);
    ProcessDuckVolume(duck, above.data(), in.data(), out.data(), 1, 1, 48000.0f);
    EXPECT_LT(out[0], 0.5f);
    EXPECT_GT(out[0], 0.49f);
}

TEST(AudioMixerEffectChain, DryMixOfASendChain)
{
    // The dry share is 1 - wet, multiplied by 1 - previousWet if the effect before has a dry path
    // too. The third case gives 0.75 * 0.5 = 0.375; in the second, previousWet is ignored because
    // there is no earlier dry path.
    struct Case
    {
        float wet;
        bool previousHasDry;
        float previousWet;
        float dry;
    } cases[] = {
        {1.0f, false, 0.0f, 0.0f},
        {0.25f, false, 0.7f, 0.75f},
        {0.25f, true, 0.5f, 0.375f},
        {0.0f, true, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.dry, DryConnectionMix(c.wet, c.previousHasDry, c.previousWet)) << c.wet << " " << c.previousWet;
}
}
