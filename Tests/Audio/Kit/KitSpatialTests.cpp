#include <cmath>
#include <thread>

#include "Platform/SoundKit/FMODKitInternal.h"
#include "Tests/Audio/AudioTestSupport.h"

namespace kit_spatial_tests
{
using namespace AudioTest;

const unsigned int kBlock = 256;
const float kHalfRoot2 = 0.70710678f;

// A running kit with the listener at the origin, looking along +z, up +y.
class KitSpatialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseTestDevice();
        system = StartTestSystem(kBlock, 8);
        ASSERT_NE(nullptr, system);
        const FMOD_VECTOR zero{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
        ASSERT_EQ(FMOD_OK, system->set3DListenerAttributes(0, &zero, &zero, &forward, &up));
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->release();
    }

    // A looping constant of 0.5 played in 3D at `position`.
    FMOD::Channel* Play3D(const FMOD_VECTOR& position, float panLevel, const FMOD_VECTOR& velocity = FMOD_VECTOR{0, 0, 0})
    {
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, CreateFromMemory(system, wav, &sound, FMOD_3D | FMOD_LOOP_NORMAL));
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
        EXPECT_EQ(FMOD_OK, channel->set3DAttributes(&position, &velocity));
        EXPECT_EQ(FMOD_OK, channel->set3DMinMaxDistance(1.0f, 500.0f));
        EXPECT_EQ(FMOD_OK, channel->set3DPanLevel(panLevel));
        EXPECT_EQ(FMOD_OK, channel->setPaused(false));
        return channel;
    }

    const std::vector<unsigned char> wav = MakeWav(1, 1, 48000, 16, Pcm16(std::vector<float>(4800, 16384.0f / 32767.0f)));
    FMOD::System* system = nullptr;
};

TEST(KitPanLaw, ConstantPowerGainsKeepTheirSquaresSummingToOne)
{
    struct Case
    {
        float pan, left, right;
    } cases[] = {{-1.0f, 1.0f, 0.0f}, {0.0f, kHalfRoot2, kHalfRoot2}, {1.0f, 0.0f, 1.0f}, {-3.0f, 1.0f, 0.0f}, {0.5f, 0.38268343f, 0.92387953f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pan);
        float left = -1.0f, right = -1.0f;
        FMOD::ConstantPowerPan(c.pan, left, right);
        EXPECT_NEAR(c.left, left, 1e-6);
        EXPECT_NEAR(c.right, right, 1e-6);
        EXPECT_NEAR(1.0f, left * left + right * right, 1e-6);
    }
}

// Placement: distance by the inverse law from the minimum, direction by the
// constant-power law, and a pan level that blends with the 2D gains.
TEST_F(KitSpatialTest, DistanceDirectionAndPanLevelShapeAVoice)
{
    struct Case
    {
        const char* label;
        FMOD_VECTOR position;
        float panLevel, left, right;
    } cases[] = {{"right, 2 away", {2, 0, 0}, 1.0f, 0.0f, 0.25f},
                 {"left, inside the minimum", {-0.5f, 0, 0}, 1.0f, 0.5f, 0.0f},
                 {"ahead, 4 away", {0, 0, 4}, 1.0f, 0.125f * kHalfRoot2, 0.125f * kHalfRoot2},
                 {"right but 2D", {2, 0, 0}, 0.0f, 0.5f, 0.5f},
                 {"right, half 3D", {2, 0, 0}, 0.5f, 0.25f, 0.25f + 0.125f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        FMOD::Channel* channel = Play3D(c.position, c.panLevel);
        const std::vector<float> mix = MixAndRead(system, 1);
        ASSERT_EQ(2u * kBlock, mix.size());
        EXPECT_NEAR(c.left, mix[100], 1e-4);
        EXPECT_NEAR(c.right, mix[101], 1e-4);
        channel->stop();
    }
}

struct RolloffCall
{
    float distance;
    std::thread::id thread;
};

std::vector<RolloffCall>& RolloffCalls()
{
    static std::vector<RolloffCall> calls;
    return calls;
}

// 0.25 at 5 away, 0.125 at 10.
float InverseRolloffOf125(FMOD_CHANNEL*, float distance)
{
    RolloffCalls().push_back(RolloffCall{distance, std::this_thread::get_id()});
    return 1.25f / distance;
}

// The left sample of frame 10 in the last block of a mix.
float LastBlockLeft(const std::vector<float>& mix)
{
    return mix.size() >= 2u * kBlock ? mix[mix.size() - 2u * kBlock + 20] : -1.0f;
}

// Moves the voice 10 away and updates: the callback is asked once more, for
// 10, and the mix takes its answer.
void MoveToTenAndExpectItsAnswerMixed(FMOD::System* system, FMOD::Channel* channel)
{
    const size_t before = RolloffCalls().size();
    const FMOD_VECTOR further{0, 0, 10};
    ASSERT_EQ(FMOD_OK, channel->set3DAttributes(&further, nullptr));
    ASSERT_EQ(FMOD_OK, system->update());
    ASSERT_EQ(before + 1, RolloffCalls().size());
    EXPECT_FLOAT_EQ(10.0f, RolloffCalls().back().distance);
    EXPECT_NEAR(0.5f * 0.125f * kHalfRoot2, LastBlockLeft(MixAndRead(system, 1)), 1e-4);
}

// The callback is asked on the thread that calls the kit, as the voice
// starts and at each update, never by the mixer (whose thread must not run
// engine code); the mix uses its last answer.
TEST_F(KitSpatialTest, TheRolloffCallbackIsAskedByKitCallsAndItsAnswerMixed)
{
    RolloffCalls().clear();
    ASSERT_EQ(FMOD_OK, system->set3DRolloffCallback(&InverseRolloffOf125));
    FMOD::Channel* channel = Play3D(FMOD_VECTOR{0, 3, 4}, 1.0f);
    ASSERT_EQ(1u, RolloffCalls().size()); // as it was unpaused
    EXPECT_FLOAT_EQ(5.0f, RolloffCalls()[0].distance);
    EXPECT_NEAR(0.5f * 0.25f * kHalfRoot2, LastBlockLeft(MixAndRead(system, 2)), 1e-4);
    EXPECT_EQ(1u, RolloffCalls().size()); // mixing asked nothing
    MoveToTenAndExpectItsAnswerMixed(system, channel);
    for (const RolloffCall& call : RolloffCalls())
        EXPECT_EQ(std::this_thread::get_id(), call.thread);
}

// Slots free up below a playing voice: it is still asked, mixed and counted.
TEST_F(KitSpatialTest, AVoiceAboveStoppedOnesIsStillAskedMixedAndCounted)
{
    ASSERT_EQ(FMOD_OK, system->set3DRolloffCallback(&InverseRolloffOf125));
    FMOD::Channel* first = Play3D(FMOD_VECTOR{0, 0, 5}, 1.0f);
    FMOD::Channel* second = Play3D(FMOD_VECTOR{0, 0, 5}, 1.0f);
    FMOD::Channel* third = Play3D(FMOD_VECTOR{0, 3, 4}, 1.0f);
    ASSERT_EQ(FMOD_OK, first->stop());
    ASSERT_EQ(FMOD_OK, second->stop());
    ASSERT_EQ(FMOD_OK, system->update());
    MoveToTenAndExpectItsAnswerMixed(system, third);
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    int count = 0;
    ASSERT_EQ(FMOD_OK, master->getNumChannels(&count));
    EXPECT_EQ(1, count);
}

float g_RolloffAnswer = 0.0f;
float FixedRolloff(FMOD_CHANNEL*, float)
{
    return g_RolloffAnswer;
}

// Answers outside 0..1 are held there; one that is not a number silences.
TEST_F(KitSpatialTest, ARolloffAnswerIsHeldWithinZeroAndOne)
{
    struct Case
    {
        float answer, gain;
    } cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}, {INFINITY, 0.0f}};
    ASSERT_EQ(FMOD_OK, system->set3DRolloffCallback(&FixedRolloff));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        g_RolloffAnswer = c.answer;
        FMOD::Channel* channel = Play3D(FMOD_VECTOR{0, 0, 5}, 1.0f);
        EXPECT_NEAR(0.5f * c.gain * kHalfRoot2, LastBlockLeft(MixAndRead(system, 1)), 1e-4);
        channel->stop();
    }
}

// A source leaving at a tenth of the speed of sound plays slower by 340 / 374.
TEST_F(KitSpatialTest, DopplerMovesThePitchByTheVelocitiesAlongTheLine)
{
    struct Case
    {
        const char* label;
        FMOD_VECTOR velocity;
        float dopplerLevel;
        double factor;
    } cases[] = {{"still", {0, 0, 0}, 1.0f, 1.0},
                 {"leaving", {0, 0, 34}, 1.0f, 340.0 / 374.0},
                 {"coming", {0, 0, -34}, 1.0f, 340.0 / 306.0},
                 {"leaving, no Doppler", {0, 0, 34}, 0.0f, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        FMOD::Channel* channel = Play3D(FMOD_VECTOR{0, 0, 10}, 1.0f, c.velocity);
        ASSERT_EQ(FMOD_OK, channel->set3DDopplerLevel(c.dopplerLevel));
        MixAndRead(system, 10);
        unsigned int position = 0;
        ASSERT_EQ(FMOD_OK, channel->getPosition(&position, FMOD_TIMEUNIT_PCM));
        EXPECT_NEAR(10.0 * kBlock * c.factor, position, 2.0);
        channel->stop();
    }
}

// A 2D mono 16-bit tone at volume 0.5: each output frame is the sample x 0.5 x the side's pan gain.
TEST_F(KitSpatialTest, A2DToneIsTheClipTimesVolumeTimesThePanGains)
{
    std::vector<float> tone(4096);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.8f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / 48000.0));
    const std::vector<unsigned char> pcm = Pcm16(tone);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, CreateFromMemory(system, MakeWav(1, 1, 48000, 16, pcm), &sound, FMOD_2D));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
    channel->setVolume(0.5f);
    channel->setPan(0.3f);
    channel->setPaused(false);
    const std::vector<float> mix = MixAndRead(system, 4);
    ASSERT_EQ(2u * 4 * kBlock, mix.size());
    for (size_t i = 0; i < 4 * kBlock; ++i)
    {
        const float sample = static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)) / 32768.0f;
        ASSERT_NEAR(sample * 0.5f * 0.7f, mix[2 * i], 1e-6) << i;
        ASSERT_NEAR(sample * 0.5f * 1.0f, mix[2 * i + 1], 1e-6) << i;
    }
}
}
