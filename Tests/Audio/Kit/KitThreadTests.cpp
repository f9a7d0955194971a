/*
 * Checks that callbacks may call back into the kit during a mix, and that calls from one thread
 * hold up while another one mixes. The fixture's tests ask for blocks themselves, so they can
 * count exactly how often a callback ran; the last test lets the real-time mixer run freely and
 * compares totals at the end. Callbacks record results in a state struct or in file-level
 * variables, and the tests check them after mixing. That state has to stay alive for as long as
 * blocks are mixed.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "Tests/Audio/AudioTestSupport.h"

namespace kit_thread_tests
{
using namespace AudioTest;

const unsigned int kBlock = 256;

// A kit on the test device whose blocks the test mixes on request.
class AudioKitThreadsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseTestDevice();
        system = StartTestSystem(kBlock, 8);
        ASSERT_NE(nullptr, system);
        ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->release();
    }

    FMOD::DSP* AddUnit(FMOD_DSP_READCALLBACK read, void* userData)
    {
        FMOD_DSP_DESCRIPTION description;
        // Zeroes every field, so the callbacks not set below are null.
        memset(&description, 0, sizeof(description));
        strcpy(description.name, "Caller");
        description.read = read;
        // The callbacks get this pointer back as plugindata, which is where StateOf reads it.
        description.userdata = userData;
        FMOD::DSP* unit = nullptr;
        EXPECT_EQ(FMOD_OK, system->createDSP(&description, &unit));
        EXPECT_EQ(FMOD_OK, master->addDSP(unit, nullptr));
        return unit;
    }

    // A looping mono stream of a second at 48 kHz, read 512 frames at a time.
    FMOD::Sound* MakeStream(FMOD_SOUND_PCMREADCALLBACK read)
    {
        // The length is in bytes: 48000 frames of one 4-byte float, 192000 in all.
        FMOD_CREATESOUNDEXINFO info = SoundInfo(48000 * sizeof(float));
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        // Counted in frames, so each read callback is asked for 512 floats, or 2048 bytes.
        info.decodebuffersize = 512;
        info.pcmreadcallback = read;
        FMOD::Sound* sound = nullptr;
        // There is no file name or memory image; with FMOD_OPENUSER the samples come from the read
        // callback.
        EXPECT_EQ(FMOD_OK, system->createSound(nullptr, FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_LOOP_NORMAL, &info, &sound));
        return sound;
    }

    FMOD::System* system = nullptr;
    FMOD::ChannelGroup* master = nullptr;
};

// What the unit callbacks below reach.
struct CallerState
{
    FMOD::System* system = nullptr;
    FMOD::Channel* channel = nullptr;
    FMOD::DSP* unit = nullptr;
    int calls = 0;
    // The results start at -1, which is not FMOD_OK, so a callback that never ran or never made
    // the call fails the check.
    FMOD_RESULT clockResult = -1;
    FMOD_RESULT volumeResult = -1;
    FMOD_RESULT releaseResult = -1;
    bool playing = false;
};

CallerState& StateOf(FMOD_DSP_STATE* state) { return *static_cast<CallerState*>(state->plugindata); }

void PassThrough(const float* in, float* out, unsigned int length, int channels)
{
    // Copies length * channels samples, so it needs input and output to have the same channel
    // count.
    memcpy(out, in, sizeof(float) * length * static_cast<size_t>(channels));
}

// Reads the clock and turns the channel down, from inside the mix.
FMOD_RESULT CallKitFromUnit(FMOD_DSP_STATE* dsp, float* in, float* out, unsigned int length, int, int outChannels)
{
    CallerState& state = StateOf(dsp);
    ++state.calls;
    unsigned int hi = 0, lo = 0;
    state.clockResult = state.system->getDSPClock(&hi, &lo);
    // Stays null until playSound has stored the channel; a block mixed before that only reads the
    // clock.
    if (state.channel != nullptr)
    {
        state.channel->isPlaying(&state.playing);
        state.volumeResult = state.channel->setVolume(0.5f);
    }
    PassThrough(in, out, length, outChannels);
    return FMOD_OK;
}

TEST_F(AudioKitThreadsFixture, AUnitReadCallbackMayCallTheKit)
{
    CallerState state;
    state.system = system;
    AddUnit(&CallKitFromUnit, &state);
    const std::vector<unsigned char> wav = ConstantWav(8192, 0.5f);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, CreateFromMemory(system, wav, &sound));
    // The channel is written straight into the state, so the callback finds it in the first block.
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &state.channel));

    const std::vector<float> first = MixAndRead(system, 1);
    ASSERT_EQ(2u * kBlock, first.size());
    EXPECT_EQ(1, state.calls);
    EXPECT_EQ(FMOD_OK, state.clockResult);
    EXPECT_EQ(FMOD_OK, state.volumeResult);
    EXPECT_TRUE(state.playing);
    // Sample 10 is the left side of frame 5. The voice was already mixed when the unit lowered the
    // volume, so this block still has 0.5 and the next one 0.5 x 0.5 = 0.25.
    EXPECT_NEAR(0.5f, first[10], 1e-3); // the first block mixed before the change
    const std::vector<float> second = MixAndRead(system, 1);
    ASSERT_EQ(2u * kBlock, second.size());
    EXPECT_NEAR(0.25f, second[10], 1e-3); // the callback's volume holds from the next block
}

// Takes its own unit out of the graph from inside its read.
FMOD_RESULT ReleaseSelf(FMOD_DSP_STATE* dsp, float* in, float* out, unsigned int length, int, int outChannels)
{
    CallerState& state = StateOf(dsp);
    ++state.calls;
    if (state.unit != nullptr)
    {
        state.releaseResult = state.unit->release();
        // Cleared so that a further call would not release the unit again; the count of calls
        // would still show it.
        state.unit = nullptr;
    }
    // The block still in progress needs this unit's output even though its release has been
    // accepted.
    PassThrough(in, out, length, outChannels);
    return FMOD_OK;
}

TEST_F(AudioKitThreadsFixture, AUnitReleasedFromItsOwnReadGoesAfterTheBlock)
{
    CallerState state;
    state.unit = AddUnit(&ReleaseSelf, &state);
    ASSERT_NE(nullptr, state.unit);
    // Three blocks, yet one call is expected: the release takes effect between the first block and
    // the second.
    MixAndRead(system, 3);
    EXPECT_EQ(1, state.calls); // mixed once, then gone from the graph
    EXPECT_EQ(FMOD_OK, state.releaseResult);
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(FMOD_OK, master->getDSPHead(&head));
    FMOD::DSP* below = nullptr;
    // The released unit sat directly below the head, so input 0 of the head must now be the unit
    // that used to follow it.
    ASSERT_EQ(FMOD_OK, head->getInput(0, &below, nullptr));
    char name[32] = {};
    ASSERT_EQ(FMOD_OK, below->getInfo(name, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("ChannelGroup Target", name); // the chain joined again around it
}

// A user stream whose reads ask the kit about their own sound and channel.
struct StreamState
{
    FMOD::Channel* channel = nullptr;
    int reads = 0;
    FMOD_RESULT lengthResult = -1;
    FMOD_RESULT positionResult = -1;
    unsigned int length = 0;
};
// The stream callback receives only the sound, so its state is reached through this pointer; null
// means that nothing is recorded.
StreamState* s_Stream = nullptr;

FMOD_RESULT ReadRamp(FMOD_SOUND* sound, void* data, unsigned int bytes)
{
    // The C callback's handle and the C++ object are the same pointer under two types.
    FMOD::Sound* kitSound = reinterpret_cast<FMOD::Sound*>(sound);
    if (s_Stream != nullptr)
    {
        ++s_Stream->reads;
        s_Stream->lengthResult = kitSound->getLength(&s_Stream->length, FMOD_TIMEUNIT_PCM);
        unsigned int position = 0;
        if (s_Stream->channel != nullptr)
            s_Stream->positionResult = s_Stream->channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
    }
    float* samples = static_cast<float*>(data);
    // The size arrives in bytes. The fill is a constant 0.25, so the mix can be checked at
    // whichever frame is convenient.
    for (unsigned int i = 0; i < bytes / sizeof(float); ++i)
        samples[i] = 0.25f;
    return FMOD_OK;
}

TEST_F(AudioKitThreadsFixture, AStreamReadCallbackMayCallTheKit)
{
    StreamState stream;
    // Set before the stream is created, so the count of two reads also shows that neither creating
    // nor playing it read ahead.
    s_Stream = &stream;
    FMOD::Sound* sound = MakeStream(&ReadRamp);
    ASSERT_NE(nullptr, sound);
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &stream.channel));
    const std::vector<float> mix = MixAndRead(system, 4);
    // The state lives on this test's stack, so the pointer must not outlast it.
    s_Stream = nullptr;
    ASSERT_EQ(8u * kBlock, mix.size());
    EXPECT_EQ(2, stream.reads); // 1024 frames from 512-frame reads
    EXPECT_EQ(FMOD_OK, stream.lengthResult);
    EXPECT_EQ(48000u, stream.length);
    EXPECT_EQ(FMOD_OK, stream.positionResult);
    // Frame 700 lies beyond the first 512, so it comes from the second read.
    EXPECT_NEAR(0.25f, mix[2 * 700], 1e-6);
}

// A stream whose read takes a while, so a stop can arrive during it.
std::atomic<bool> s_InSlowRead{false};
// Written by the mixing thread and read by the test thread while both run, hence atomic.
std::atomic<int> s_SlowReads{0};
FMOD_RESULT SlowRead(FMOD_SOUND*, void* data, unsigned int bytes)
{
    s_InSlowRead = true;
    ++s_SlowReads;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    memset(data, 0, bytes);
    // Cleared only after the buffer has been filled, so a false flag after stop() means the read
    // had finished with its data.
    s_InSlowRead = false;
    return FMOD_OK;
}

// Once stop returns, none of the channel's callbacks runs any more: its
// owner may free what the callback reads.
TEST_F(AudioKitThreadsFixture, AStopDuringAReadReturnsAfterTheRead)
{
    FMOD::Sound* sound = MakeStream(&SlowRead);
    ASSERT_NE(nullptr, sound);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    s_SlowReads = 0;
    // Mixes on a second thread, because the read blocks its caller and the stop has to come from
    // elsewhere meanwhile.
    std::thread mixing([this] { EXPECT_TRUE(FMODNullOutput::MixBlocks(system, 1)); });
    // Waits until the read has begun; its 30 ms sleep then leaves time for the stop to arrive in
    // the middle of it.
    while (!s_InSlowRead)
        std::this_thread::yield();
    ASSERT_EQ(FMOD_OK, channel->stop());
    EXPECT_FALSE(s_InSlowRead.load());
    mixing.join();
    // Taken after the join, when no read can be running, so the two further blocks are measured
    // against a settled count.
    const int reads = s_SlowReads;
    MixAndRead(system, 2);
    EXPECT_EQ(reads, s_SlowReads.load()); // a stopped channel reads no more
}

// The main thread plays, moves, stops and releases while the mixer runs in
// real time; every channel still ends once, with its callback on this thread.
std::atomic<int> s_Ended{0};
FMOD_RESULT CountEnd(FMOD_CHANNEL*, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    // Other callback types reach this function too and must not be counted as ends.
    if (type == FMOD_CHANNEL_CALLBACKTYPE_END)
        ++s_Ended;
    return FMOD_OK;
}

FMOD_RESULT Touch(FMOD_DSP_STATE* dsp, float* in, float* out, unsigned int length, int, int outChannels)
{
    CallerState& state = StateOf(dsp);
    // A plain int raised on the mixer's thread; the test reads it only after the system has been
    // released.
    ++state.calls;
    unsigned int hi = 0, lo = 0;
    state.system->getDSPClock(&hi, &lo);
    PassThrough(in, out, length, outChannels);
    return FMOD_OK;
}

TEST(AudioKitThreadsLoad, KitCallsRaceTheRealTimeMixerSafely)
{
    FMODNullOutput::DeviceSettings device;
    device.driverCount = 1;
    device.driverRate = 48000;
    // Here the kit mixes by itself at the pace of the clock, so the test never asks for blocks.
    device.pacing = FMODNullOutput::kPacingRealTime;
    device.captureFrames = 1 << 12;
    FMODNullOutput::SetDeviceSettings(device);
    // Blocks of 64 frames last about 1.3 ms at 48 kHz, which gives the calls below many block
    // boundaries to collide with.
    FMOD::System* system = StartTestSystem(64, 16);
    ASSERT_NE(nullptr, system);
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    CallerState state;
    state.system = system;
    FMOD::DSP* unit = AddReadUnit(system, master, &Touch, &state);
    ASSERT_NE(nullptr, unit);
    const std::vector<unsigned char> wav = ConstantWav(2000, 0.1f, 44100);
    // File-level count, so it is set back before the first channel can end.
    s_Ended = 0;
    int started = 0;
    for (int round = 0; round < 200; ++round)
    {
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(FMOD_OK, CreateFromMemory(system, wav, &sound));
        for (int i = 0; i < 4; ++i)
        {
            FMOD::Channel* channel = nullptr;
            // With 16 channels and four new voices a round, a play may be refused. It is skipped
            // and not counted, since it will never send an end.
            if (system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) != FMOD_OK)
                continue;
            ++started;
            channel->setCallback(&CountEnd);
            // Rates of 22050, 27050, 32050 and 37050 make the four voices end at different times.
            channel->setFrequency(22050.0f + 5000.0f * i);
            // Rounds run from 0 to 199, so the position stays inside the 2000-frame sound.
            channel->setPosition(static_cast<unsigned int>(round % 1000), FMOD_TIMEUNIT_PCM);
            // One voice in each round is stopped by hand, so ends come from stops as well as from
            // released sounds and voices running out.
            if (i == 1)
                channel->stop();
        }
        // Far shorter than a block, so successive rounds meet the mixer at different points of its
        // work.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Sounds of odd rounds are left to the system's release, so their voices can play to their
        // end.
        if (round % 2 == 0)
            sound->release(); // stops its channels
        system->update();
    }
    system->release(); // ends what still plays
    // Compared only after the release, because voices still playing until then have not sent their
    // end. Equality rules out both a lost end and a doubled one.
    EXPECT_EQ(started, s_Ended.load());
    EXPECT_GT(state.calls, 0);
    UseTestDevice();
}
}
