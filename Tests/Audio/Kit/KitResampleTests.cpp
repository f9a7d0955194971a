/*
 * Checks how the kit resamples: tones between different sound and output rates, fractional reads
 * at changed pitch, where a one-shot ends, and backwards play. Each test starts a system at its
 * own output rate, plays generated WAV images and compares the captured stereo mix with values
 * worked out from the frame number. Ramps and constants are used because a sample then tells which
 * source position was read. Two sounds can share one mix by being panned to opposite sides.
 */
#include "Tests/Audio/AudioTestSupport.h"

namespace kit_resample_tests
{
using namespace AudioTest;

const double kPi = 3.14159265358979323846;

std::vector<float> Sine(int rate, double hz, int frames)
{
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        out.push_back(0.5f * static_cast<float>(std::sin(2.0 * kPi * hz * i / rate)));
    return out;
}

// Frequency of channel 0 from its first and last rising zero crossing,
// each placed between its two frames.
double MeasuredFrequency(const std::vector<float>& mix, int channels, int rate)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t i = 1; i * channels < mix.size(); ++i)
    {
        const float a = mix[(i - 1) * channels], b = mix[i * channels];
        // Only a rise from below zero to zero or above counts, which gives one crossing per
        // period.
        if (a < 0.0f && b >= 0.0f)
        {
            // Straight-line estimate of the zero between the two frames: a = -0.1 and b = 0.3 give
            // -0.1 / -0.4 = 0.25, a quarter of the way past frame i - 1. The condition above keeps
            // a - b from being zero.
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0)
                first = at;
            last = at;
            ++count;
        }
    }
    // n crossings enclose n - 1 periods. With fewer than two there is no span to divide by, so the
    // answer is 0.
    return count < 2 ? 0.0 : (count - 1) * rate / (last - first);
}

// 4096 mono frames at 48 kHz, frame i holding i / 8192.
std::vector<unsigned char> RampWav()
{
    std::vector<float> ramp;
    // The last frame is 4095 / 8192, just under 0.5, so the ramp never reaches full scale.
    for (int i = 0; i < 4096; ++i)
        ramp.push_back(i / 8192.0f);
    return MakeWav(1, 1, 48000, 16, Pcm16(ramp));
}

class KitResampleTest : public ::testing::Test
{
protected:
    // Called by each test rather than from SetUp, because the output rate differs between tests
    // and even between the cases of one test.
    void Start(int outputRate)
    {
        UseTestDevice(1, FMOD_SPEAKERMODE_STEREO, outputRate);
        system = StartTestSystem(kBlock, 4);
        ASSERT_NE(nullptr, system);
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->release();
    }
    FMOD::Channel* Play(const std::vector<unsigned char>& wav, FMOD_MODE mode = FMOD_LOOP_OFF)
    {
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, CreateFromMemory(system, wav, &sound, mode));
        FMOD::Channel* channel = nullptr;
        if (sound != nullptr)
        {
            EXPECT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
        }
        return channel;
    }

    static constexpr unsigned int kBlock = 512;
    FMOD::System* system = nullptr;
};

TEST_F(KitResampleTest, AToneKeepsItsFrequencyAndShapeAcrossRates)
{
    struct Case
    {
        int soundRate, outputRate;
        double hz;
    } cases[] = {{22050, 44100, 1000.0}, {44100, 48000, 440.0}, {48000, 22050, 3000.0}};
    for (const Case& c : cases)
    {
        // Puts both rates in one number: 22050 to 44100 shows as 22094100.
        SCOPED_TRACE(c.soundRate * 1000 + c.outputRate);
        Start(c.outputRate);
        ASSERT_NE(nullptr, Play(MakeWav(1, 1, c.soundRate, 16, Pcm16(Sine(c.soundRate, c.hz, c.soundRate)))));
        // At 22050 Hz this gives 43 - 2 = 41 blocks, or 20992 frames, which ends before the sound
        // does. The two higher rates are held at 60.
        const int blocks = std::min(60, c.outputRate / static_cast<int>(kBlock) - 2); // inside the sound's one second and the capture
        const std::vector<float> mix = MixAndRead(system, blocks);
        ASSERT_EQ(static_cast<size_t>(blocks) * kBlock * 2, mix.size());
        EXPECT_NEAR(c.hz, MeasuredFrequency(mix, 2, c.outputRate), 1.0);
        // Against the ideal tone at the output rate: nearest reads would
        // leave steps of up to 0.5 x 2 pi x hz / soundRate.
        double worst = 0.0;
        for (size_t i = 200; i < mix.size() / 2; ++i)
        {
            const double ideal = 0.5 * std::sin(2.0 * kPi * c.hz * static_cast<double>(i) / c.outputRate);
            worst = std::max(worst, std::fabs(mix[2 * i] - ideal));
        }
        // For the three cases that step is about 0.14, 0.03 and 0.20. A straight line between
        // neighbouring frames strays most at 3000 Hz in 48 kHz, by 0.5 x (2 pi x 3000 / 48000)^2 /
        // 8, about 0.0096, which just fits under the limit.
        EXPECT_LT(worst, 0.01);
        system->release();
        // Cleared so that TearDown does not release it a second time; a case that stops early
        // leaves it set for TearDown.
        system = nullptr;
    }
}

TEST_F(KitResampleTest, APitchedRampReadsBetweenItsFramesAndPitchIsTheChannelFrequencyTimesItsGroups)
{
    Start(48000);
    FMOD::Channel* channel = Play(RampWav());
    ASSERT_NE(nullptr, channel);
    // Half the sound's own 48000, so output frame i reads source position i / 2: frame 101 reads
    // 50.5.
    ASSERT_EQ(FMOD_OK, channel->setFrequency(24000.0f));
    const std::vector<float> half = MixAndRead(system, 1);
    for (int i = 100; i < 110; ++i)
        EXPECT_NEAR(i / 2.0 / 8192.0, half[2 * i], 2e-4) << i; // odd frames fall halfway between two
    // The master group's pitch of 0.5 halves the channel's 48000 again.
    ASSERT_EQ(FMOD_OK, channel->setPosition(0, FMOD_TIMEUNIT_PCM));
    ASSERT_EQ(FMOD_OK, channel->setFrequency(48000.0f));
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    ASSERT_EQ(FMOD_OK, master->setPitch(0.5f));
    const std::vector<float> grouped = MixAndRead(system, 1);
    EXPECT_NEAR(101 / 2.0 / 8192.0, grouped[2 * 101], 2e-4);
}

TEST_F(KitResampleTest, AResampledSoundEndsAfterItsLastFrameAndALoopRunsOn)
{
    Start(48000);
    FMOD::Channel* once = Play(ConstantWav(1000, 0.25f, 24000)); // 2000 output frames
    FMOD::Channel* looped = Play(ConstantWav(1000, 0.25f, 24000), FMOD_LOOP_NORMAL);
    ASSERT_NE(nullptr, once);
    ASSERT_NE(nullptr, looped);
    // Hard left and hard right keep the two voices apart: even samples of the mix belong to the
    // one-shot, odd ones to the loop.
    once->setPan(-1.0f);
    looped->setPan(1.0f);
    const std::vector<float> mix = MixAndRead(system, 10); // 5120 frames
    EXPECT_NEAR(0.25f, mix[2 * 1000], 1e-3);
    EXPECT_NEAR(0.0f, mix[2 * 2100], 1e-3);
    EXPECT_NEAR(0.25f, mix[2 * 5000 + 1], 1e-3);
    bool playing = true;
    // Once the one-shot has ended its handle is no longer valid, so the call reports that instead
    // of answering false.
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, once->isPlaying(&playing));
    ASSERT_EQ(FMOD_OK, looped->isPlaying(&playing));
    EXPECT_TRUE(playing);
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, looped->getPosition(&position, FMOD_TIMEUNIT_PCM));
    // 5120 output frames at half speed are 2560 source frames; two full rounds of 1000 leave
    // position 560.
    EXPECT_NEAR((10 * kBlock / 2) % 1000, position, 1.0);
}
// A negative frequency plays the sound backwards at that speed: a one-shot
// stops after its first frame, a loop carries on from its last.
TEST_F(KitResampleTest, ANegativeFrequencyPlaysBackwardsToTheFirstFrameOrRoundTheLoop)
{
    Start(48000);
    FMOD::Channel* once = Play(RampWav());
    FMOD::Channel* looped = Play(RampWav(), FMOD_LOOP_NORMAL);
    ASSERT_NE(nullptr, once);
    ASSERT_NE(nullptr, looped);
    once->setPan(-1.0f);
    looped->setPan(1.0f);
    // At full speed backwards, output frame i reads 1000 - i, so frame 0 is read at output 1000
    // and output 1100 must be silent.
    ASSERT_EQ(FMOD_OK, once->setPosition(1000, FMOD_TIMEUNIT_PCM));
    ASSERT_EQ(FMOD_OK, once->setFrequency(-48000.0f));
    ASSERT_EQ(FMOD_OK, looped->setPosition(100, FMOD_TIMEUNIT_PCM));
    ASSERT_EQ(FMOD_OK, looped->setFrequency(-24000.0f));
    float frequency = 0.0f;
    ASSERT_EQ(FMOD_OK, looped->getFrequency(&frequency));
    EXPECT_EQ(-24000.0f, frequency);
    const std::vector<float> mix = MixAndRead(system, 4); // 2048 frames
    for (int i : {0, 1, 500, 1000})
        EXPECT_NEAR((1000 - i) / 8192.0, mix[2 * i], 2e-4) << i;
    EXPECT_NEAR(0.0, mix[2 * 1100], 1e-4);
    for (int i : {0, 1, 199, 200}) // half speed: 100, 99.5, ..., 0.5, 0
        EXPECT_NEAR((100 - i / 2.0) / 8192.0, mix[2 * i + 1], 2e-4) << i;
    EXPECT_NEAR(4095 / 8192.0, mix[2 * 202 + 1], 2e-4); // one frame before the first is the last
    // 1190 output frames after reaching frame 4095 the loop has gone back 595 more, to 3500.
    EXPECT_NEAR(3500 / 8192.0, mix[2 * (202 + 2 * 595) + 1], 2e-4);
    bool playing = true;
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, once->isPlaying(&playing));
    ASSERT_EQ(FMOD_OK, looped->isPlaying(&playing));
    EXPECT_TRUE(playing);
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, looped->getPosition(&position, FMOD_TIMEUNIT_PCM));
    // 2048 output frames at half speed are 1024 backwards from 100, which wraps once through the
    // 4096 frames to 3172.
    EXPECT_NEAR(4096 + 100 - 1024, position, 1.0);
}
}
