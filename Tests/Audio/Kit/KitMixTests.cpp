#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Common/HeapAllocationChecks.h"

namespace kit_mix_tests
{
using namespace AudioTest;

// A running kit on the test device: stereo, 48 kHz, blocks of 256 frames.
class KitFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseTestDevice();
        ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
        ASSERT_EQ(FMOD_OK, system->setDSPBufferSize(kBlock, 4));
        ASSERT_EQ(FMOD_OK, system->init(channels, FMOD_INIT_NORMAL, nullptr));
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->release();
    }

    FMOD::Sound* MakeSound(const std::vector<unsigned char>& wav, FMOD_MODE mode = FMOD_LOOP_OFF)
    {
        FMOD_CREATESOUNDEXINFO info;
        memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(wav.size());
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(wav.data()), mode | FMOD_OPENMEMORY, &info, &sound));
        return sound;
    }

    static constexpr unsigned int kBlock = 256;
    int channels = 8;
    FMOD::System* system = nullptr;
};

std::vector<int>& EndedChannels()
{
    static std::vector<int> ended;
    return ended;
}

FMOD_RESULT RecordEnd(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    void* data = nullptr;
    reinterpret_cast<FMOD::Channel*>(channel)->getUserData(&data);
    if (type == FMOD_CHANNEL_CALLBACKTYPE_END)
        EndedChannels().push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    return FMOD_OK;
}

TEST_F(KitFixture, VolumeAndPanShapeTheMix)
{
    struct Case
    {
        float volume, pan, left, right;
    } cases[] = {{1.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.25f, 0.25f}, {1.0f, -1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.25f, 0.5f}};
    FMOD::Sound* sound = MakeSound(ConstantWav(4096, 0.5f));
    ASSERT_NE(nullptr, sound);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.volume * 10 + c.pan);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
        channel->setVolume(c.volume);
        channel->setPan(c.pan);
        channel->setPaused(false);
        const std::vector<float> mix = MixAndRead(system, 1);
        ASSERT_EQ(2u * kBlock, mix.size());
        EXPECT_NEAR(c.left, mix[20], 1e-3);
        EXPECT_NEAR(c.right, mix[21], 1e-3);
        channel->stop();
    }
}

TEST_F(KitFixture, ASoundThatEndsAnswersInvalidHandleAndReportsItsEndInTheUpdate)
{
    EndedChannels().clear();
    FMOD::Sound* sound = MakeSound(ConstantWav(300, 0.25f));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    channel->setUserData(reinterpret_cast<void*>(intptr_t(7)));
    channel->setCallback(&RecordEnd);
    const std::vector<float> mix = MixAndRead(system, 2);
    EXPECT_NEAR(0.25f, mix[2 * 299], 1e-3);
    EXPECT_EQ(0.0f, mix[2 * 300]); // nothing after the end
    bool playing = true;
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->isPlaying(&playing));
    EXPECT_FALSE(playing);
    EXPECT_TRUE(EndedChannels().empty()); // not on the mixer thread
    ASSERT_EQ(FMOD_OK, system->update());
    EXPECT_EQ(std::vector<int>{7}, EndedChannels());
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->setVolume(1.0f));
}

// Once the first end and the first release have been delivered, the next
// ones are delivered without a heap allocation.
TEST_F(KitFixture, EndsAndReleasesAreDeliveredWithoutAllocatingOnceWarm)
{
    EndedChannels().clear();
    EndedChannels().reserve(4);
    auto playKept = [&](FMOD::Sound* sound, int label) {
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
        channel->setUserData(reinterpret_cast<void*>(intptr_t(label)));
        channel->setCallback(&RecordEnd);
    };
    // A sound shorter than the blocks mixed: it has ended by the next update.
    FMOD::Sound* once = MakeSound(ConstantWav(300, 0.25f));
    auto playEnding = [&](int label) {
        playKept(once, label);
        ASSERT_TRUE(FMODNullOutput::MixBlocks(system, 2));
    };
    playEnding(1);
    ASSERT_EQ(FMOD_OK, system->update());
    FMOD::Sound* first = MakeSound(ConstantWav(4096, 0.25f));
    playKept(first, 2);
    ASSERT_EQ(FMOD_OK, first->release());
    ASSERT_EQ((std::vector<int>{1, 2}), EndedChannels());

    EndedChannels().clear();
    playEnding(3);
    FMOD::Sound* second = MakeSound(ConstantWav(4096, 0.25f));
    playKept(second, 4);
    SetAllocationCounting(true);
    const FMOD_RESULT updated = system->update();
    const FMOD_RESULT released = second->release();
    SetAllocationCounting(false);

    EXPECT_EQ(FMOD_OK, updated);
    EXPECT_EQ(FMOD_OK, released);
    EXPECT_EQ((std::vector<int>{3, 4}), EndedChannels());
    ExpectNoHeapAllocationsCounted();
}

TEST_F(KitFixture, StopCallsTheEndCallbackAtOnceAndReleasingASoundStopsItsChannels)
{
    EndedChannels().clear();
    FMOD::Sound* sound = MakeSound(ConstantWav(4096, 0.25f));
    FMOD::Channel* first = nullptr;
    FMOD::Channel* second = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &first));
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &second));
    first->setUserData(reinterpret_cast<void*>(intptr_t(1)));
    first->setCallback(&RecordEnd);
    second->setUserData(reinterpret_cast<void*>(intptr_t(2)));
    second->setCallback(&RecordEnd);
    ASSERT_EQ(FMOD_OK, first->stop());
    EXPECT_EQ(std::vector<int>{1}, EndedChannels());
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, first->stop());
    ASSERT_EQ(FMOD_OK, sound->release());
    EXPECT_EQ((std::vector<int>{1, 2}), EndedChannels());
}

TEST_F(KitFixture, AStartDelayOnTheDSPClockKeepsTheChannelSilentUntilItsTick)
{
    FMOD::Sound* sound = MakeSound(ConstantWav(4096, 0.5f));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
    ASSERT_EQ(FMOD_OK, channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 300));
    channel->setPaused(false);
    const std::vector<float> mix = MixAndRead(system, 2);
    EXPECT_EQ(0.0f, mix[2 * 299]);
    EXPECT_NEAR(0.5f, mix[2 * 300], 1e-3);
    unsigned int hi = 1, lo = 0;
    ASSERT_EQ(FMOD_OK, system->getDSPClock(&hi, &lo));
    EXPECT_EQ(0u, hi);
    EXPECT_EQ(2 * kBlock, lo);
}

TEST_F(KitFixture, AHalvedFrequencyPlaysTheSoundAtHalfSpeed)
{
    std::vector<float> ramp;
    for (int i = 0; i < 1024; ++i)
        ramp.push_back(i / 2048.0f);
    FMOD::Sound* sound = MakeSound(MakeWav(1, 1, 48000, 16, Pcm16(ramp)));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    float frequency = 0.0f;
    ASSERT_EQ(FMOD_OK, channel->getFrequency(&frequency));
    EXPECT_EQ(48000.0f, frequency);
    ASSERT_EQ(FMOD_OK, channel->setFrequency(24000.0f));
    const std::vector<float> mix = MixAndRead(system, 1);
    EXPECT_NEAR(50 / 2048.0f, mix[2 * 100], 1e-3);
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, channel->getPosition(&position, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(kBlock / 2, position);
}

FMOD_RESULT CountFrames(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int, int outchannels)
{
    *static_cast<unsigned int*>(state->plugindata) += length;
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(outchannels); ++i)
        out[i] = in[i] * 2.0f;
    return FMOD_OK;
}

TEST_F(KitFixture, GroupVolumesMultiplyAndAUnitBelowTheHeadProcessesEverythingUnderIt)
{
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* outer = nullptr;
    FMOD::ChannelGroup* inner = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    ASSERT_EQ(FMOD_OK, system->createChannelGroup("outer", &outer));
    ASSERT_EQ(FMOD_OK, system->createChannelGroup("inner", &inner));
    ASSERT_EQ(FMOD_OK, outer->addGroup(inner));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, inner->addGroup(outer)); // would make a loop
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);
    unsigned int frames = 0;
    FMOD_DSP_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    strcpy(description.name, "Doubler");
    description.read = &CountFrames;
    description.userdata = &frames;
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(FMOD_OK, system->createDSP(&description, &unit));
    ASSERT_EQ(FMOD_OK, master->addDSP(unit, nullptr));
    FMOD::DSP* head = nullptr;
    FMOD::DSP* below = nullptr;
    ASSERT_EQ(FMOD_OK, master->getDSPHead(&head));
    ASSERT_EQ(FMOD_OK, head->getInput(0, &below, nullptr));
    EXPECT_EQ(unit, below);

    FMOD::Sound* sound = MakeSound(ConstantWav(4096, 0.4f));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
    ASSERT_EQ(FMOD_OK, channel->setChannelGroup(inner));
    channel->setPaused(false);
    const std::vector<float> mix = MixAndRead(system, 2);
    EXPECT_NEAR(0.4f * 0.25f * 2.0f, mix[10], 1e-3);
    EXPECT_EQ(2 * kBlock, frames);
    ASSERT_EQ(FMOD_OK, unit->setBypass(true));
    const std::vector<float> bypassed = MixAndRead(system, 1);
    EXPECT_NEAR(0.4f * 0.25f, bypassed[10], 1e-3);
}

// An effect with a dry path beside it: the head reads the unit (wet) and
// what is below the unit (dry), each through its connection's mix. What the
// unit reads is rendered once a block, so its voice keeps its pace.
TEST_F(KitFixture, ConnectionsMixTheirInputAndAnInputReadTwiceIsRenderedOnce)
{
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    unsigned int frames = 0;
    FMOD::DSPConnection* added = nullptr;
    FMOD::DSP* unit = AddReadUnit(system, master, &CountFrames, &frames, &added);
    ASSERT_NE(nullptr, unit);
    ASSERT_NE(nullptr, added);

    FMOD::DSP* below = nullptr;
    FMOD::DSP* head = nullptr;
    FMOD::DSPConnection* wet = nullptr;
    ASSERT_EQ(FMOD_OK, unit->getInput(0, &below, nullptr));
    ASSERT_EQ(FMOD_OK, unit->getOutput(0, &head, &wet));
    EXPECT_EQ(added, wet);
    FMOD::DSPConnection* dry = nullptr;
    ASSERT_EQ(FMOD_OK, head->addInput(below, &dry));
    ASSERT_NE(nullptr, dry);
    FMOD::DSPConnection* again = nullptr;
    ASSERT_EQ(FMOD_OK, head->addInput(below, &again));
    EXPECT_EQ(dry, again); // one link per pair
    FMOD::DSP* end = nullptr;
    ASSERT_EQ(FMOD_OK, dry->getInput(&end));
    EXPECT_EQ(below, end);
    ASSERT_EQ(FMOD_OK, dry->getOutput(&end));
    EXPECT_EQ(head, end);

    float mix = 0.0f;
    ASSERT_EQ(FMOD_OK, wet->getMix(&mix));
    EXPECT_FLOAT_EQ(1.0f, mix);
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, wet->setMix(-0.5f));
    ASSERT_EQ(FMOD_OK, wet->setMix(0.25f));
    ASSERT_EQ(FMOD_OK, dry->setMix(0.25f));

    FMOD::Sound* sound = MakeSound(ConstantWav(48000, 0.4f));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    const std::vector<float> mixed = MixAndRead(system, 4);
    // 0.4 doubled at a quarter, plus 0.4 at a quarter.
    EXPECT_NEAR(0.4f * 2.0f * 0.25f + 0.4f * 0.25f, mixed[10], 1e-3);
    EXPECT_EQ(4 * kBlock, frames);
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, channel->getPosition(&position, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(4 * kBlock, position);

    // A released unit takes its links along; what was above and below it joins once.
    ASSERT_EQ(FMOD_OK, unit->release());
    int inputs = 0;
    ASSERT_EQ(FMOD_OK, head->getNumInputs(&inputs));
    EXPECT_EQ(1, inputs);
    const std::vector<float> after = MixAndRead(system, 1);
    EXPECT_NEAR(0.4f * 0.25f, after[10], 1e-3);
}

// Once the mixer has planned and rendered a graph (a unit below the master
// head, a shared dry input beside it, a looping voice), a further block
// allocates nothing on the heap.
TEST_F(KitFixture, AWarmBlockOfAGraphWithAPlayingVoiceAllocatesNothing)
{
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    unsigned int frames = 0;
    FMOD::DSP* unit = AddReadUnit(system, master, &CountFrames, &frames);
    ASSERT_NE(nullptr, unit);
    FMOD::DSP* below = nullptr;
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(FMOD_OK, unit->getInput(0, &below, nullptr));
    ASSERT_EQ(FMOD_OK, unit->getOutput(0, &head, nullptr));
    ASSERT_EQ(FMOD_OK, head->addInput(below, nullptr));
    FMOD::Sound* sound = MakeSound(ConstantWav(4800, 0.4f), FMOD_LOOP_NORMAL);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    ASSERT_TRUE(FMODNullOutput::MixBlocks(system, 8));

    SetAllocationCounting(true);
    const bool mixed = FMODNullOutput::MixBlocks(system, 8);
    SetAllocationCounting(false);

    ASSERT_TRUE(mixed);
    EXPECT_EQ(16 * kBlock, frames);
    bool playing = false;
    ASSERT_EQ(FMOD_OK, channel->isPlaying(&playing));
    EXPECT_TRUE(playing);
    ExpectNoHeapAllocationsCounted();
}

float HalfRolloff(FMOD_CHANNEL*, float)
{
    return 0.5f;
}

// What the engine asks of the kit each frame, with a 3D voice playing under
// a rolloff callback, allocates nothing once warm.
TEST_F(KitFixture, AWarmFrameOfKitCallsWithA3DVoiceAllocatesNothing)
{
    ASSERT_EQ(FMOD_OK, system->set3DRolloffCallback(&HalfRolloff));
    FMOD::Sound* sound = MakeSound(ConstantWav(4800, 0.4f), FMOD_3D | FMOD_LOOP_NORMAL);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    const FMOD_VECTOR zero{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0}, place{0, 0, 5};
    auto frame = [&] {
        int rate = 0;
        ASSERT_EQ(FMOD_OK, system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
        ASSERT_EQ(FMOD_OK, system->set3DListenerAttributes(0, &zero, &zero, &forward, &up));
        ASSERT_EQ(FMOD_OK, channel->set3DAttributes(&place, &zero));
        ASSERT_EQ(FMOD_OK, system->update());
    };
    frame();

    SetAllocationCounting(true);
    for (int i = 0; i < 4; ++i)
        frame();
    SetAllocationCounting(false);

    bool playing = false;
    ASSERT_EQ(FMOD_OK, channel->isPlaying(&playing));
    EXPECT_TRUE(playing);
    ExpectNoHeapAllocationsCounted();
}

FMOD_RESULT Generate(FMOD_DSP_STATE* state, float*, float* out, unsigned int length, int, int outchannels)
{
    *static_cast<unsigned int*>(state->plugindata) += length;
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(outchannels); ++i)
        out[i] = 0.25f;
    return FMOD_OK;
}

// A unit played on a channel makes its sound from nothing, and the channel
// mixes it like a sound's: volume, pan, pause; releasing the unit ends it.
TEST_F(KitFixture, APlayedUnitIsAVoiceOfItsChannel)
{
    unsigned int frames = 0;
    FMOD_DSP_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.read = &Generate;
    description.userdata = &frames;
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(FMOD_OK, system->createDSP(&description, &unit));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playDSP(FMOD_CHANNEL_FREE, unit, true, &channel));
    ASSERT_NE(nullptr, channel);
    FMOD::Channel* twice = nullptr;
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, system->playDSP(FMOD_CHANNEL_FREE, unit, true, &twice));
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, master->addDSP(unit, nullptr));
    EXPECT_NEAR(0.0f, MixAndRead(system, 1)[10], 1e-6);
    EXPECT_EQ(0u, frames); // paused: not rendered

    ASSERT_EQ(FMOD_OK, channel->setVolume(0.5f));
    ASSERT_EQ(FMOD_OK, channel->setPan(-1.0f));
    ASSERT_EQ(FMOD_OK, channel->setPaused(false));
    const std::vector<float> mixed = MixAndRead(system, 2);
    EXPECT_NEAR(0.125f, mixed[2 * kBlock + 10], 1e-4);
    EXPECT_NEAR(0.0f, mixed[2 * kBlock + 11], 1e-6);
    EXPECT_EQ(2 * kBlock, frames);
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, channel->getPosition(&position, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(2 * kBlock, position);
    ASSERT_EQ(FMOD_OK, channel->setPosition(10, FMOD_TIMEUNIT_PCM));
    ASSERT_EQ(FMOD_OK, channel->getPosition(&position, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(10u, position);
    FMOD_VECTOR at = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(FMOD_ERR_NEEDS3D, channel->set3DAttributes(&at, nullptr));
    ASSERT_EQ(FMOD_OK, channel->setMode(FMOD_LOOP_NORMAL | FMOD_3D));
    EXPECT_EQ(FMOD_OK, channel->set3DAttributes(&at, nullptr));

    EndedChannels().clear();
    channel->setUserData(reinterpret_cast<void*>(intptr_t(5)));
    channel->setCallback(&RecordEnd);
    ASSERT_EQ(FMOD_OK, unit->release());
    EXPECT_NEAR(0.0f, MixAndRead(system, 1)[10], 1e-6);
    EXPECT_TRUE(EndedChannels().empty());
    ASSERT_EQ(FMOD_OK, system->update());
    EXPECT_EQ(std::vector<int>{5}, EndedChannels());
    bool playing = true;
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->isPlaying(&playing));
}

// The channel's Direct level scales what it puts in the mix; its Room send
// to the reverb is its own, so a channel with no dry level is still heard
// through an open reverb.
TEST_F(KitFixture, DirectLevelScalesTheDryMixAndLeavesTheReverbSend)
{
    FMOD::Sound* sound = MakeSound(ConstantWav(48000, 0.4f));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
    FMOD_REVERB_CHANNELPROPERTIES send = {};
    send.Direct = -602; // half
    send.Room = -10000;
    ASSERT_EQ(FMOD_OK, channel->setReverbProperties(&send));
    ASSERT_EQ(FMOD_OK, channel->setPaused(false));
    EXPECT_NEAR(0.2f, MixAndRead(system, 1)[10], 1e-3);

    send.Direct = -10000;
    send.Room = 0;
    ASSERT_EQ(FMOD_OK, channel->setReverbProperties(&send));
    EXPECT_NEAR(0.0f, MixAndRead(system, 2)[10], 1e-6); // no reverb is on

    FMOD_REVERB_PROPERTIES room = {};
    ASSERT_EQ(FMOD_OK, system->getReverbProperties(&room));
    room.Room = 0;
    room.Reverb = 0;
    ASSERT_EQ(FMOD_OK, system->setReverbProperties(&room));
    const std::vector<float> wetOnly = MixAndRead(system, 16);
    float loudest = 0.0f;
    for (float v : wetOnly)
        loudest = std::max(loudest, std::fabs(v));
    EXPECT_GT(loudest, 1e-3f);
}

TEST_F(KitFixture, DamagedOrUnknownDataIsRefusedWithItsResult)
{
    const std::vector<unsigned char> good = ConstantWav(16, 0.5f);
    std::vector<unsigned char> notRiff = good;
    notRiff[0] = 'X';
    std::vector<unsigned char> noData(good.begin(), good.begin() + 36); // header and fmt only
    std::vector<unsigned char> zeroChannels = good;
    zeroChannels[22] = 0;
    std::vector<unsigned char> adpcm = good;
    adpcm[20] = 2;
    std::vector<unsigned char> shortFmt = good;
    shortFmt[16] = 8;
    std::vector<unsigned char> longData = good; // claims more than it holds: the file was cut short
    longData[40] = 0xFF;
    longData[41] = 0xFF;
    struct Case
    {
        const char* label;
        const std::vector<unsigned char>* bytes;
        FMOD_RESULT result;
        unsigned int frames;
    } cases[] = {{"not RIFF", &notRiff, FMOD_ERR_FORMAT, 0},         {"no data chunk", &noData, FMOD_ERR_FILE_BAD, 0},
                 {"no channels", &zeroChannels, FMOD_ERR_FILE_BAD, 0}, {"ADPCM tag, PCM header", &adpcm, FMOD_ERR_FILE_BAD, 0},
                 {"short fmt", &shortFmt, FMOD_ERR_FILE_BAD, 0},    {"long data", &longData, FMOD_ERR_FILE_EOF, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        FMOD_CREATESOUNDEXINFO info;
        memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(c.bytes->size());
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(c.result, system->createSound(reinterpret_cast<const char*>(c.bytes->data()), FMOD_OPENMEMORY, &info, &sound));
        if (c.result != FMOD_OK)
        {
            EXPECT_EQ(nullptr, sound);
            continue;
        }
        unsigned int frames = 0;
        ASSERT_EQ(FMOD_OK, sound->getLength(&frames, FMOD_TIMEUNIT_PCM));
        EXPECT_EQ(c.frames, frames);
        sound->release();
    }
    FMOD::Sound* missing = nullptr;
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, system->createSound("/nonexistent/folder/sound.wav", FMOD_DEFAULT, nullptr, &missing));
}

TEST_F(KitFixture, ANonBlockingOpenCompletesInTheUpdateAndAnOffsetRangeIsRead)
{
    AudioFiles files;
    std::vector<unsigned char> image(100, 0xEE); // a resource file with the sound 100 bytes in
    const std::vector<unsigned char> wav = ConstantWav(64, 0.5f);
    image.insert(image.end(), wav.begin(), wav.end());
    image.resize(image.size() + 50, 0xEE);
    const std::string path = files.Write("resource.bin", image);
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.fileoffset = 100;
    info.length = static_cast<unsigned int>(wav.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, system->createSound(path.c_str(), FMOD_NONBLOCKING, &info, &sound));
    FMOD_OPENSTATE state = FMOD_OPENSTATE_READY;
    ASSERT_EQ(FMOD_OK, sound->getOpenState(&state, nullptr, nullptr, nullptr));
    EXPECT_EQ(FMOD_OPENSTATE_LOADING, state);
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(FMOD_ERR_NOTREADY, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    ASSERT_EQ(FMOD_OK, system->update());
    ASSERT_EQ(FMOD_OK, sound->getOpenState(&state, nullptr, nullptr, nullptr));
    EXPECT_EQ(FMOD_OPENSTATE_READY, state);
    unsigned int frames = 0;
    ASSERT_EQ(FMOD_OK, sound->getLength(&frames, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(64u, frames);
}

// The kit restarted with one real voice.
class OneRealVoiceKitFixture : public KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        system->close();
        ASSERT_EQ(FMOD_OK, system->setSoftwareChannels(1));
        ASSERT_EQ(FMOD_OK, system->init(channels, FMOD_INIT_NORMAL, nullptr));
    }
};

TEST_F(OneRealVoiceKitFixture, ChannelsBeyondTheRealVoicesMoveOnUnheard)
{
    FMOD::Sound* sound = MakeSound(ConstantWav(4096, 0.25f));
    FMOD::Channel* heard = nullptr;
    FMOD::Channel* virtualChannel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &heard));
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &virtualChannel));
    const std::vector<float> mix = MixAndRead(system, 1);
    EXPECT_NEAR(0.25f, mix[10], 1e-3); // one voice, not two
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, virtualChannel->getPosition(&position, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(kBlock, position);
}

// Of more voices than the real ones, the most important are heard (priority
// 0 first, 256 last), whatever order they started in; the rest move on unheard.
TEST_F(OneRealVoiceKitFixture, TheRealVoicesGoToTheHighestPriorities)
{
    FMOD::Sound* sound = MakeSound(ConstantWav(4096, 0.25f));
    FMOD::Channel* minor = nullptr;
    FMOD::Channel* major = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &minor));
    minor->setPriority(200);
    minor->setPan(-1.0f);
    minor->setPaused(false);
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &major));
    major->setPriority(10);
    major->setPan(1.0f);
    major->setPaused(false);
    std::vector<float> mix = MixAndRead(system, 1);
    EXPECT_NEAR(0.0f, mix[10], 1e-3) << "the later, more important voice is heard";
    EXPECT_NEAR(0.25f, mix[11], 1e-3);
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, minor->getPosition(&position, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(kBlock, position) << "the unheard one moves on";

    major->stop();
    mix = MixAndRead(system, 1);
    EXPECT_NEAR(0.25f, mix[10], 1e-3) << "heard once the real voice is free";
    EXPECT_NEAR(0.0f, mix[11], 1e-3);
}

class SmallKitFixture : public KitFixture
{
protected:
    void SetUp() override
    {
        channels = 1;
        KitFixture::SetUp();
    }
};

TEST_F(SmallKitFixture, AFullChannelPoolAnswersNoChannelUntilAnEndWasDelivered)
{
    FMOD::Sound* sound = MakeSound(ConstantWav(100, 0.5f));
    FMOD::Channel* first = nullptr;
    FMOD::Channel* second = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &first));
    EXPECT_EQ(FMOD_ERR_CHANNEL_ALLOC, system->playSound(FMOD_CHANNEL_FREE, sound, false, &second));
    MixAndRead(system, 1); // the sound ends on the mixer thread
    EXPECT_EQ(FMOD_ERR_CHANNEL_ALLOC, system->playSound(FMOD_CHANNEL_FREE, sound, false, &second));
    system->update();
    EXPECT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &second));
}
}
