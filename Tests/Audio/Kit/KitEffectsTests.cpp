#include <memory>

#include "Platform/SoundKit/FMODKitInternal.h"
#include "Tests/Audio/AudioTestSupport.h"

namespace kit_effects_tests
{
using namespace AudioTest;

const int kEffectsRate = 44100;
const unsigned int kEffectsBlock = 1024;

// A kit at 44.1 kHz whose master group carries the unit under test.
class KitEffectsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseTestDevice(1, FMOD_SPEAKERMODE_STEREO, kEffectsRate);
        system = StartTestSystem(kEffectsBlock, 4);
        ASSERT_NE(nullptr, system);
        ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->release();
    }

    FMOD::DSP* AddUnit(FMOD_DSP_TYPE type)
    {
        FMOD::DSP* unit = nullptr;
        EXPECT_EQ(FMOD_OK, system->createDSPByType(type, &unit));
        if (unit != nullptr)
        {
            EXPECT_EQ(FMOD_OK, master->addDSP(unit, nullptr));
        }
        return unit;
    }

    // Plays mono `samples` once and returns the left channel of `blocks` blocks.
    std::vector<float> PlayLeft(const std::vector<float>& samples, int blocks)
    {
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, CreateFromMemory(system, MakeWav(1, 1, kEffectsRate, 16, Pcm16(samples)), &sound));
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
        const std::vector<float> mix = MixAndRead(system, blocks);
        std::vector<float> left;
        for (size_t i = 0; i < mix.size(); i += 2)
            left.push_back(mix[i]);
        sound->release();
        return left;
    }

    FMOD::System* system = nullptr;
    FMOD::ChannelGroup* master = nullptr;
};

std::vector<float> Tone(float hz, int frames)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[i] = 0.5f * std::sin(2.0f * 3.14159265f * hz * i / kEffectsRate);
    return out;
}

// Root mean square over the second half, past the filter's settling.
float SettledRms(const std::vector<float>& samples)
{
    double sum = 0.0;
    const size_t start = samples.size() / 2;
    for (size_t i = start; i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size() - start)));
}

TEST_F(KitEffectsFixture, BuiltInUnitsStartAtTheirDefaultsAndRefuseValuesOutsideTheirRanges)
{
    struct Case
    {
        FMOD_DSP_TYPE type;
        int count;
        int index;
        float initial, below, above;
    } cases[] = {
        {FMOD_DSP_TYPE_LOWPASS, 2, 0, 5000.0f, 9.0f, 22001.0f},
        {FMOD_DSP_TYPE_HIGHPASS, 2, 1, 1.0f, 0.5f, 10.5f},
        {FMOD_DSP_TYPE_ECHO, 5, 0, 500.0f, 9.0f, 5001.0f},
        {FMOD_DSP_TYPE_DISTORTION, 1, 0, 0.5f, -0.1f, 1.1f},
        {FMOD_DSP_TYPE_CHORUS, 8, 4, 40.0f, 0.0f, 250.0f},
        {FMOD_DSP_TYPE_SFXREVERB, 14, FMOD_DSP_SFXREVERB_ROOM, -10000.0f, -10001.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        FMOD::DSP* unit = nullptr;
        ASSERT_EQ(FMOD_OK, system->createDSPByType(c.type, &unit));
        int count = 0;
        EXPECT_EQ(FMOD_OK, unit->getNumParameters(&count));
        EXPECT_EQ(c.count, count);
        float value = 0.0f;
        ASSERT_EQ(FMOD_OK, unit->getParameter(c.index, &value, nullptr, 0));
        EXPECT_FLOAT_EQ(c.initial, value);
        EXPECT_EQ(FMOD_ERR_INVALID_PARAM, unit->setParameter(c.index, c.below));
        EXPECT_EQ(FMOD_ERR_INVALID_PARAM, unit->setParameter(c.index, c.above));
        EXPECT_EQ(FMOD_ERR_INVALID_PARAM, unit->setParameter(count, c.initial));
        ASSERT_EQ(FMOD_OK, unit->getParameter(c.index, &value, nullptr, 0));
        EXPECT_FLOAT_EQ(c.initial, value);
        EXPECT_EQ(FMOD_OK, unit->release());
    }
    FMOD::DSP* unit = nullptr;
    EXPECT_EQ(FMOD_ERR_PLUGIN_MISSING, system->createDSPByType(7, &unit));
    EXPECT_EQ(nullptr, unit);
}

TEST_F(KitEffectsFixture, ALowPassAt1000HzCutsAnHighToneFarMoreThanALowOne)
{
    FMOD::DSP* unit = AddUnit(FMOD_DSP_TYPE_LOWPASS);
    ASSERT_NE(nullptr, unit);
    ASSERT_EQ(FMOD_OK, unit->setParameter(0, 1000.0f));
    const int frames = 8 * kEffectsBlock;
    const float low = SettledRms(PlayLeft(Tone(300.0f, frames), 8));
    const float high = SettledRms(PlayLeft(Tone(8000.0f, frames), 8));
    ASSERT_GT(low, 0.1f);
    const float lowDb = 20.0f * std::log10(low / (0.5f / std::sqrt(2.0f)));
    const float highDb = 20.0f * std::log10(high / (0.5f / std::sqrt(2.0f)));
    EXPECT_GT(lowDb - highDb, 20.0f);
}

TEST_F(KitEffectsFixture, AHighPassKeepsTheHighToneAndCutsTheLowOne)
{
    FMOD::DSP* unit = AddUnit(FMOD_DSP_TYPE_HIGHPASS);
    ASSERT_NE(nullptr, unit);
    const int frames = 8 * kEffectsBlock;
    const float low = SettledRms(PlayLeft(Tone(300.0f, frames), 8));
    const float high = SettledRms(PlayLeft(Tone(15000.0f, frames), 8));
    EXPECT_GT(20.0f * std::log10(high / low), 20.0f);
}

TEST_F(KitEffectsFixture, An500MsEchoRepeatsAnImpulse22050FramesLaterAtTheDecayTimesTheWetMix)
{
    FMOD::DSP* unit = AddUnit(FMOD_DSP_TYPE_ECHO);
    ASSERT_NE(nullptr, unit);
    ASSERT_EQ(FMOD_OK, unit->setParameter(4, 0.8f)); // wet
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 0.5f;
    const std::vector<float> left = PlayLeft(impulse, 24);
    ASSERT_GT(left.size(), 22051u);
    ASSERT_GT(left[0], 0.1f);
    EXPECT_NEAR(0.5f * 0.8f * left[0], left[22050], 1e-3);
    for (size_t i = 1; i < 22050; ++i)
        ASSERT_NEAR(0.0f, left[i], 1e-4) << i;
}

// Mono and stereo run their own loops: each channel of a block must come out
// as the same signal does through a one-channel unit, across blocks (the
// filter state and the echo line carry over), and as with three channels.
TEST(KitEffectChannels, EveryChannelCountFiltersEachChannelAlike)
{
    const std::vector<float> signal = Tone(440.0f, 3 * 700);
    for (FMOD_DSP_TYPE type : {FMOD_DSP_TYPE_LOWPASS, FMOD_DSP_TYPE_HIGHPASS, FMOD_DSP_TYPE_ECHO})
    {
        std::vector<std::vector<float> > outputs;
        for (int channels : {1, 2, 3})
        {
            std::unique_ptr<FMOD::KitEffect> unit(FMOD::KitEffect::Create(type));
            ASSERT_NE(nullptr, unit);
            if (type == FMOD_DSP_TYPE_ECHO)
                unit->SetParameter(0, 10.0f); // 441 frames: the line wraps within the signal
            else
                unit->SetParameter(0, 1000.0f);
            std::vector<float> block;
            for (float x : signal)
                block.insert(block.end(), static_cast<size_t>(channels), x);
            for (size_t start = 0; start < signal.size(); start += 700)
                unit->Process(block.data() + start * channels, 700, channels, kEffectsRate);
            for (int c = 0; c < channels; ++c)
            {
                std::vector<float> channel;
                for (size_t f = 0; f < signal.size(); ++f)
                    channel.push_back(block[f * channels + c]);
                outputs.push_back(channel);
            }
        }
        for (size_t i = 1; i < outputs.size(); ++i)
            EXPECT_EQ(outputs[0], outputs[i]) << "unit " << type << ", output channel " << i;
        EXPECT_NE(signal, outputs[0]) << "unit " << type << " changed nothing";
    }
}

// The echo, sample by sample, as a plain feedback line: the unit must give
// the same bits for blocks of any length, wrapping its line mid-block.
TEST(KitEffectChannels, TheEchoGivesThePlainFeedbackLinesBitsForAnyBlockLength)
{
    const float decay = 0.3f, dry = 0.7f, wet = 0.9f;
    const size_t delay = 441; // 10 ms
    for (int channels : {1, 2, 3})
    {
        std::unique_ptr<FMOD::KitEffect> unit(FMOD::KitEffect::Create(FMOD_DSP_TYPE_ECHO));
        ASSERT_NE(nullptr, unit);
        ASSERT_TRUE(unit->SetParameter(0, 10.0f));
        ASSERT_TRUE(unit->SetParameter(1, decay));
        ASSERT_TRUE(unit->SetParameter(3, dry));
        ASSERT_TRUE(unit->SetParameter(4, wet));
        std::vector<float> line(delay * channels, 0.0f);
        size_t at = 0;
        size_t frame = 0;
        for (unsigned int frames : {1u, 3u, 7u, 440u, 2u, 1000u, 5u, 441u, 882u, 13u})
        {
            std::vector<float> block(static_cast<size_t>(frames) * channels);
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = 0.5f * std::sin(0.01f * static_cast<float>(frame * channels + i));
            std::vector<float> expected = block;
            for (float& x : expected)
            {
                const float echoed = decay * line[at];
                line[at] = x + echoed;
                x = dry * x + wet * echoed;
                at = at + 1 == line.size() ? 0 : at + 1;
            }
            unit->Process(block.data(), frames, channels, kEffectsRate);
            ASSERT_EQ(expected, block) << channels << " channels, block of " << frames << " from frame " << frame;
            frame += frames;
        }
    }
}

TEST_F(KitEffectsFixture, ABypassedUnitPassesTheBlockAsItIs)
{
    FMOD::DSP* unit = AddUnit(FMOD_DSP_TYPE_DISTORTION);
    ASSERT_NE(nullptr, unit);
    ASSERT_EQ(FMOD_OK, unit->setParameter(0, 0.9f));
    ASSERT_EQ(FMOD_OK, unit->setBypass(true));
    const std::vector<float> plain = PlayLeft(std::vector<float>(1024, 0.25f), 1);
    ASSERT_EQ(FMOD_OK, unit->setBypass(false));
    const std::vector<float> shaped = PlayLeft(std::vector<float>(1024, 0.25f), 1);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(shaped.empty());
    // k = 18 at level 0.9: (1 + k) x / (1 + k x) grows a quarter level to about 0.86.
    const float x = plain[100];
    EXPECT_NEAR(19.0f * x / (1.0f + 18.0f * x), shaped[100], 1e-3);
}

TEST_F(KitEffectsFixture, TheReverbLeavesATailOnlyWhenItsRoomIsOpen)
{
    FMOD::DSP* unit = AddUnit(FMOD_DSP_TYPE_SFXREVERB);
    ASSERT_NE(nullptr, unit);
    std::vector<float> burst(256, 0.5f);
    const std::vector<float> closed = PlayLeft(burst, 8);
    ASSERT_GT(closed.size(), 6000u);
    for (size_t i = 512; i < 6000; ++i)
        ASSERT_NEAR(0.0f, closed[i], 1e-4) << i;
    ASSERT_EQ(FMOD_OK, unit->setParameter(FMOD_DSP_SFXREVERB_ROOM, 0.0f));
    const std::vector<float> open = PlayLeft(burst, 8);
    float tail = 0.0f;
    for (size_t i = 2000; i < 6000; ++i)
        tail = std::max(tail, std::fabs(open[i]));
    EXPECT_GT(tail, 1e-3f);
}

TEST_F(KitEffectsFixture, AChorusTapJoinsTheDryMixOnceItsDelayPassed)
{
    FMOD::DSP* unit = AddUnit(FMOD_DSP_TYPE_CHORUS);
    ASSERT_NE(nullptr, unit);
    ASSERT_EQ(FMOD_OK, unit->setParameter(1, 1.0f));
    ASSERT_EQ(FMOD_OK, unit->setParameter(2, 0.0f));
    ASSERT_EQ(FMOD_OK, unit->setParameter(3, 0.0f));
    const std::vector<float> out = PlayLeft(std::vector<float>(2048, 0.4f), 2);
    ASSERT_GT(out.size(), 2000u);
    ASSERT_GT(out[100], 0.05f);
    // Dry 0.5 alone before the 40 ms (1764 frames, swept by 3 %) delay; then the full tap joins: 1.5.
    EXPECT_NEAR(out[100] * 3.0f, out[1950], 2e-2);
}
}
