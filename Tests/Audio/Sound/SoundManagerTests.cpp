/*
 * Exercises loading, playing, sample access and disposal of sounds through SoundManager, using
 * small files written to disk. A blocking GetHandle gives a loaded sound at once; a non-blocking
 * one puts it on the loading list until Frame completes it. A channel made in the meantime buffers
 * its settings and is bound to a kit channel when the sound opens. A sound that loses its last
 * handle passes through the disposal queue, which the manager's update empties. Handles and
 * channels held by a test turn null when their object goes, so IsNull is how lifetime is checked.
 * CapturedMessages has to be created before the calls whose messages it counts.
 */
#include <cmath>
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Tests/Audio/AudioTestSupport.h"

namespace sound_manager_tests
{
using namespace AudioTest;

// Looping is on by default, so a test that waits for a channel to end has to switch it off first.
const FMOD_MODE kSampleMode = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_CREATESAMPLE;

// Adds a sound manager and a place for clip files to the audio manager fixture. The sounds pointer
// is borrowed from the manager and is not refreshed, so it must not be used after
// manager->CloseFMOD().
class SoundManagerTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        // The sound manager is fetched only after Start, and the assertion ends the set-up if
        // there is none.
        Start();
        ASSERT_NE(nullptr, manager->GetSoundManager());
        sounds = manager->GetSoundManager();
    }

    // The resource covers the whole file from its start. Callers that give no name share one file
    // name, so a test that needs two clips side by side passes another.
    StreamedResource Resource(const std::vector<unsigned char>& wav, const char* name = "clip.wav")
    {
        StreamedResource resource;
        resource.m_Source = files.Write(name, wav).c_str();
        resource.m_Size = wav.size();
        return resource;
    }

    // A silent mono 8 kHz sample of `frames` frames in WAV format `tag` with `bits` per sample, under a name of its own.
    SoundHandle SilentSample(int tag, int bits, int frames)
    {
        // The counter keeps a later sample from overwriting the file of an earlier one in the same
        // test.
        const std::string name = "format" + std::to_string(m_Samples++) + ".wav";
        const std::vector<unsigned char> data(static_cast<size_t>(frames * bits / 8), 0);
        // Flags are 0 because a shared sample refuses SetData.
        return sounds->GetHandle(Resource(MakeWav(tag, 1, 8000, bits, data), name.c_str()), -1, kSampleMode, 0, nullptr);
    }
    int m_Samples = 0;

    // The kit's update, then the sound manager's, as one frame runs them.
    void Frame()
    {
        manager->Update();
        sounds->Update();
    }

    AudioFiles files;
    SoundManager* sounds = nullptr;
};

TEST_F(SoundManagerTest, RequestsForOneResourceShareAnInstanceOnlyWhenAllowed)
{
    const StreamedResource resource = Resource(ConstantWav(100, 0.5f));
    struct Case
    {
        const char* label;
        uint32_t flags;
        bool noShare;
        bool same;
    } cases[] = {{"shared", SoundHandle::kShared, false, true},
                 {"shared but noShare", SoundHandle::kShared, true, false},
                 {"not shared", 0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        SoundHandle first = sounds->GetHandle(resource, -1, kSampleMode, c.flags, nullptr);
        // Only the second request passes noShare: it must get an instance of its own even though a
        // shareable one exists.
        SoundHandle second = sounds->GetHandle(resource, -1, kSampleMode, c.flags, nullptr, c.noShare);
        ASSERT_FALSE(first.IsNull());
        ASSERT_FALSE(second.IsNull());
        // Both handles are still held here, so different sounds can't happen to have the same
        // address.
        EXPECT_EQ(c.same, first.GetInstance() == second.GetInstance());
    }
}

TEST_F(SoundManagerTest, ABlockingLoadIsReadyAtOnceAndAnswersItsQueries)
{
    // The vector holds interleaved stereo, so 2 x 2205 values make 2205 frames; at 22050 Hz that
    // is 100 ms.
    SoundHandle handle = sounds->GetHandle(Resource(MakeWav(1, 2, 22050, 16, Pcm16(std::vector<float>(2 * 2205, 0.1f)))), -1, kSampleMode,
                                           0, nullptr);
    ASSERT_FALSE(handle.IsNull());
    EXPECT_EQ(SoundHandle::kLoaded, handle->GetLoadState());
    EXPECT_EQ(2205u, handle->GetLengthPCM());
    EXPECT_FLOAT_EQ(100.0f, handle->GetLengthMS());
    EXPECT_EQ(2, handle->GetNumChannels());
    EXPECT_EQ(22050, handle->GetFrequency());
    SoundHandle none;
    // An empty handle may still be asked through the arrow: it answers with kNone and zero length.
    EXPECT_EQ(SoundHandle::kNone, none->GetLoadState());
    EXPECT_EQ(0u, none->GetLengthPCM());
}

TEST_F(SoundManagerTest, UnreadableResourcesAreReportedAndGiveNoHandle)
{
    std::vector<unsigned char> damaged = ConstantWav(16, 0.5f);
    // What stays is the 12-byte RIFF header and the 24-byte format chunk.
    damaged.resize(36); // the data chunk is gone
    struct Case
    {
        const char* label;
        StreamedResource resource;
        const char* text;
    } cases[] = {{"missing", StreamedResource(), "(The file was not found.)"},
                 {"damaged", Resource(damaged, "damaged.wav"), "(The file could not be read, or its contents are damaged.)"}};
    cases[0].resource.m_Source = "/nonexistent/audio/clip.wav";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        CapturedMessages messages;
        SoundHandle handle = sounds->GetHandle(c.resource, -1, kSampleMode, 0, nullptr);
        EXPECT_TRUE(handle.IsNull());
        // One failed load gives exactly one message, which holds both the resource name and the
        // reason.
        ASSERT_EQ(1u, messages.Count());
        EXPECT_NE(std::string::npos, messages.All()[0].find("Error: Cannot create FMOD::Sound instance for resource " +
                                                             std::string(c.resource.m_Source.c_str())));
        EXPECT_TRUE(messages.Contains(c.text));
    }
    // A failed load must not leave an entry behind in the list.
    EXPECT_TRUE(sounds->GetLoadedList().IsEmpty());
}

// Each damaged clip is refused by name with the fault the kit found; the
// clip before and after it in the same file still load.
TEST_F(SoundManagerTest, EachDamagedClipFailsWithAnErrorNamingItAndItsFault)
{
    const std::vector<unsigned char> good = ConstantWav(64, 0.5f);
    // Byte 30 lies inside the format chunk, so even the sample format is incomplete.
    std::vector<unsigned char> truncated(good.begin(), good.begin() + 30);
    std::vector<unsigned char> noChannels = good;
    // Bytes 22 and 23 hold the channel count.
    noChannels[22] = 0;
    std::vector<unsigned char> longData = good;
    // The data size is stored little-endian from byte 40, so 0x10 in byte 41 adds 0x1000.
    longData[41] = 0x10; // the data chunk claims 4 KiB more than the file holds
    std::vector<unsigned char> corruptModule(1084, 0);
    // The tag at 1080 ends the module header and here also the file, so the pattern that the order
    // list refers to would start past the end.
    memcpy(&corruptModule[1080], "M.K.", 4);
    corruptModule[950] = 1; // one order of a pattern that is not there
    const char* const kFormat = "(Unsupported file or audio format.)";
    const char* const kDamaged = "(The file could not be read, or its contents are damaged.)";
    const char* const kCut = "(The end of the file was reached before all data was read.)";
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        // Offset and size select a part of the file. Offset 8 with the full size runs 8 bytes past
        // the end, and offset size + 1 starts beyond it; both count as data cut short, not as
        // damage.
        size_t offset;
        size_t size; // 0: the whole file
        const char* fault;
    } cases[] = {
        {"truncated.wav", truncated, 0, 0, kDamaged},
        {"nochannels.wav", noChannels, 0, 0, kDamaged},
        {"rate0.wav", ConstantWav(64, 0.5f, 0), 0, 0, kDamaged},
        {"rate200k.wav", ConstantWav(64, 0.5f, 200000), 0, 0, kFormat},
        {"longdata.wav", longData, 0, 0, kCut},
        {"rangepastend.wav", good, 8, good.size(), kCut},
        {"offsetpastend.wav", good, good.size() + 1, 4, kCut},
        {"corrupt.mod", corruptModule, 0, 0, kFormat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamedResource resource = Resource(c.bytes, c.name);
        // Resource() has set the size to the whole file; a case with a size of its own replaces it
        // below.
        resource.m_Offset = c.offset;
        if (c.size != 0)
            resource.m_Size = c.size;
        CapturedMessages messages;
        SoundHandle handle = sounds->GetHandle(resource, -1, kSampleMode, 0, nullptr);
        EXPECT_TRUE(handle.IsNull());
        ASSERT_EQ(1u, messages.Count());
        const std::string text = messages.All()[0];
        EXPECT_NE(std::string::npos, text.find(c.name)) << text;
        EXPECT_NE(std::string::npos, text.find(c.fault)) << text;
    }
    EXPECT_TRUE(sounds->GetLoadedList().IsEmpty());
    // The refusals before it must not keep a good clip from loading.
    EXPECT_FALSE(sounds->GetHandle(Resource(good, "good.wav"), -1, kSampleMode, 0, nullptr).IsNull());
}

// Names from the data stay inside the data folder: relative ones resolve
// against it; ".." steps and absolute paths elsewhere are refused by name.
TEST_F(SoundManagerTest, ResourceNamesResolveInsideTheDataFolderAndMayNotLeaveIt)
{
    const std::vector<unsigned char> wav = ConstantWav(48, 0.5f);
    const std::string inside = files.Write("inside.wav", wav);
    const std::string folder = inside.substr(0, inside.rfind('/'));
    // A second set of files with its own folder. The outside clip really exists, so its refusal
    // comes from the check of the name and not from a missing file.
    AudioFiles elsewhere;
    const std::string outside = elsewhere.Write("outside.wav", wav);
    // The data folder outlasts the test, so the old one is kept and put back at the end. The
    // checks in between are EXPECTs, which don't return early and so can't skip that.
    const EngineString previous = GetDataFolder();
    SetDataFolder(folder.c_str());
    // The nested rfind calls keep the last two parts of a path: /t/b/outside.wav gives
    // b/outside.wav, which the ".." then reaches from the data folder. The last case begins with
    // the same text as the data folder but names a different one, so comparing prefixes without
    // the separator would let it through.
    struct Case
    {
        std::string name;
        bool loads;
    } cases[] = {{"inside.wav", true},
                 {inside, true},
                 {outside, false},
                 {"../" + outside.substr(outside.rfind('/', outside.rfind('/') - 1) + 1), false},
                 {folder + "/../" + outside.substr(outside.rfind('/', outside.rfind('/') - 1) + 1), false},
                 {folder + "x/inside.wav", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamedResource resource;
        resource.m_Source = c.name.c_str();
        resource.m_Size = wav.size();
        CapturedMessages messages;
        SoundHandle handle = sounds->GetHandle(resource, -1, kSampleMode, 0, nullptr);
        EXPECT_EQ(c.loads, !handle.IsNull());
        // The message must be absent when the load succeeds, not just present when it fails.
        EXPECT_EQ(!c.loads, messages.Contains("(The name leads outside the data folder.)"));
    }
    SetDataFolder(previous.c_str());
}

TEST_F(SoundManagerTest, AChannelMadeWhileTheSoundOpensWaitsAndStartsWithItsSettings)
{
    SoundHandle handle = sounds->GetHandle(Resource(ConstantWav(4800, 0.5f)), -1, kSampleMode | FMOD_NONBLOCKING, SoundHandle::kShared, nullptr);
    ASSERT_FALSE(handle.IsNull());
    EXPECT_EQ(SoundHandle::kLoadingFSB, handle->GetLoadState());
    // The length is not known until the sound has opened, and asking for it early gives 0.
    EXPECT_EQ(0.0f, handle->GetLengthMS());
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    // No kit channel exists yet. The calls that follow are stored in the wrapper and still report
    // FMOD_OK.
    EXPECT_FALSE(channel->IsBound());
    channel->SetVolume(0.25f);
    EXPECT_EQ(FMOD_OK, channel->setMute(true));
    EXPECT_EQ(FMOD_OK, channel->SetPositionPCM(100));
    EXPECT_EQ(FMOD_OK, channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 1, 2));
    EXPECT_EQ(FMOD_OK, channel->SetLoop(false));
    EXPECT_EQ(FMOD_OK, channel->setChannelGroup(manager->GetChannelGroup_FX_UseVolume()));
    // Begins as true so that the false below must have been written by the call.
    bool playing = true;
    EXPECT_EQ(FMOD_OK, channel->isPlaying(&playing));
    EXPECT_FALSE(playing);
    // The position is answered from the stored settings while the channel waits.
    EXPECT_EQ(100u, channel->GetPositionPCM());

    // One frame finishes the opening, binds the channel and hands over what was stored. From here
    // the values are read from the kit channel itself, past the wrapper.
    Frame();
    EXPECT_EQ(SoundHandle::kLoaded, handle->GetLoadState());
    ASSERT_TRUE(channel->IsBound());
    FMOD::Channel* kit = channel->GetFMODChannel();
    float volume = 0.0f;
    // Paused begins as true, the opposite of what is expected, because the channel was asked for
    // unpaused.
    bool mute = false, paused = true;
    unsigned int position = 0, high = 0, low = 0;
    FMOD_MODE mode = 0;
    FMOD::ChannelGroup* group = nullptr;
    kit->getVolume(&volume);
    kit->getMute(&mute);
    kit->getPaused(&paused);
    kit->getPosition(&position, FMOD_TIMEUNIT_PCM);
    kit->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low);
    kit->getMode(&mode);
    kit->getChannelGroup(&group);
    EXPECT_FLOAT_EQ(0.25f, volume);
    EXPECT_TRUE(mute);
    EXPECT_FALSE(paused);
    EXPECT_EQ(100u, position);
    EXPECT_EQ(1u, high);
    EXPECT_EQ(2u, low);
    // The mode carries other flags as well, so only the loop bits are compared.
    EXPECT_EQ(static_cast<FMOD_MODE>(FMOD_LOOP_OFF), mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL));
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), group);
    EXPECT_FLOAT_EQ(48000.0f, channel->GetBaseFrequency());
    EXPECT_EQ(1, sounds->GetLoadedList().Count());
}

TEST_F(SoundManagerTest, AChannelStoppedWhileWaitingGoesAndTheSoundStaysPlayable)
{
    SoundHandle handle = sounds->GetHandle(Resource(ConstantWav(4800, 0.5f)), -1, kSampleMode | FMOD_NONBLOCKING, SoundHandle::kShared, nullptr);
    SoundChannel waiting = handle.CreateChannel(false);
    // Stopping a waiting channel only marks it. The wrapper is still there to be asked, and the
    // next frame removes it.
    waiting->Stop();
    EXPECT_TRUE(waiting->WasStoppedWhileWaiting());
    CapturedMessages messages;
    Frame();
    EXPECT_TRUE(waiting.IsNull());
    // The sound has opened by now, so a new channel is bound at once instead of waiting.
    SoundChannel later = handle.CreateChannel(false);
    ASSERT_FALSE(later.IsNull());
    EXPECT_TRUE(later->IsBound());
    EXPECT_EQ(0u, messages.Count());
}

// A sound whose last handle went while it opened goes once it has opened:
// its handle was let go of, or its only channel was stopped while waiting.
TEST_F(SoundManagerTest, ASoundNobodyHoldsWhenItHasOpenedIsReleased)
{
    for (const bool viaChannel : {false, true})
    {
        SCOPED_TRACE(viaChannel ? "stopped waiting channel" : "released handle");
        SoundHandle handle = sounds->GetHandle(Resource(ConstantWav(4800, 0.5f)), -1, kSampleMode | FMOD_NONBLOCKING, 0, nullptr);
        ASSERT_EQ(SoundHandle::kLoadingFSB, handle->GetLoadState());
        SoundChannel waiting = viaChannel ? handle.CreateChannel(false) : SoundChannel();
        // In the channel case the waiting channel is now all that keeps the sound wanted, until it
        // is stopped as well.
        handle.Release();
        if (viaChannel)
            waiting->Stop();
        // A sound can't be dropped in the middle of opening, so it stays on the loading list
        // although nobody holds it.
        EXPECT_EQ(1, sounds->GetLoadingList().Count());
        // This single frame has to finish the opening, find the sound unwanted and complete its
        // disposal, leaving all three lists empty.
        Frame();
        EXPECT_TRUE(sounds->GetLoadingList().IsEmpty());
        EXPECT_TRUE(sounds->GetLoadedList().IsEmpty());
        EXPECT_TRUE(sounds->GetDisposalQueue().IsEmpty());
        EXPECT_TRUE(waiting.IsNull());
    }
}

TEST_F(SoundManagerTest, AKitChannelThatEndsDeletesItsWrapper)
{
    SoundHandle handle = sounds->GetHandle(Resource(ConstantWav(100, 0.5f)), -1, kSampleMode, 0, nullptr);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel->IsBound());
    // With the loop left on, the clip would repeat and the channel would never end.
    EXPECT_EQ(FMOD_OK, channel->SetLoop(false));
    channel->SetPaused(false);
    EXPECT_EQ(1, sounds->GetAllChannels().Count());
    // A callback of another type leaves it alive.
    SoundChannelInstance::FMODChannelCallback(reinterpret_cast<FMOD_CHANNEL*>(channel->GetFMODChannel()),
                                              static_cast<FMOD_CHANNEL_CALLBACKTYPE>(3), nullptr, nullptr);
    EXPECT_FALSE(channel.IsNull());
    // One block outlasts the 100-frame clip, so the kit channel ends within it. The wrapper goes
    // when the following frame delivers the end callback.
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 1));
    Frame();
    EXPECT_TRUE(channel.IsNull());
    EXPECT_TRUE(sounds->GetAllChannels().IsEmpty());
}

// The mixer ends a channel between two frames; until the update delivers
// the end, what the frame still sets on it is no error.
TEST_F(SoundManagerTest, SettingsGivenToAChannelTheMixerHasJustEndedAreNoError)
{
    SoundHandle handle = sounds->GetHandle(Resource(ConstantWav(100, 0.5f)), -1, kSampleMode, 0, nullptr);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel->IsBound());
    EXPECT_EQ(FMOD_OK, channel->SetLoop(false));
    channel->SetPaused(false);
    // Mixing without an update opens the gap under test: the kit channel has ended, but the
    // wrapper has not been told.
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 1));
    ASSERT_FALSE(channel.IsNull());
    CapturedMessages messages;
    // Each of these calls reaches a kit channel that is already over, and none may log an error
    // for it.
    channel->SetPaused(true);
    channel->SetVolume(0.25f);
    channel->SetPitch(2.0f);
    channel->setPan(0.5f);
    channel->GetPositionPCM();
    EXPECT_EQ(0u, messages.Count());
    Frame();
    EXPECT_TRUE(channel.IsNull());
}

TEST_F(SoundManagerTest, APositionTheKitIsNotReadyForIsSetAgainByTheUpdate)
{
    SoundHandle handle = sounds->GetHandle(Resource(ConstantWav(4800, 0.5f)), -1, kSampleMode, 0, nullptr);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel->IsBound());
    // Makes the kit refuse the next setPosition once, as it may while it is still busy.
    FMODNullOutput::FailNextCall("Channel::setPosition", FMOD_ERR_NOTREADY);
    CapturedMessages messages;
    // The refusal is hidden from the caller: the wrapper reports success and keeps the position to
    // try again.
    EXPECT_EQ(FMOD_OK, channel->SetPositionPCM(300));
    EXPECT_EQ(0u, messages.Count());
    // Begins as 1 so that the 0 read next shows the position had not reached the kit.
    unsigned int position = 1;
    channel->GetFMODChannel()->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(0u, position);
    // The retry belongs to the channel update alone; the kit's own update is not needed for it.
    sounds->UpdateChannels();
    channel->GetFMODChannel()->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(300u, position);
}

TEST_F(SoundManagerTest, DelaysAndThePanLevelKeepWhatWasGivenBeforeBinding)
{
    SoundHandle handle = sounds->GetHandle(Resource(ConstantWav(4800, 0.5f)), -1, kSampleMode | FMOD_NONBLOCKING, 0, nullptr);
    SoundChannel channel = handle.CreateChannel(true);
    EXPECT_EQ(FMOD_OK, channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 5, 6));
    EXPECT_EQ(FMOD_OK, channel->set3DPanLevel(1.5f));
    unsigned int high = 0, low = 0;
    // While waiting, the wrapper answers from its buffer; after binding, the same query must give
    // the same numbers.
    channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_END, &high, &low);
    EXPECT_EQ(5u, high);
    EXPECT_EQ(6u, low);
    // The buffer keeps the value as given, even above 1.0; it is limited only on its way to the
    // kit.
    EXPECT_FLOAT_EQ(1.5f, channel->m_Buffer.panLevel);
    CapturedMessages messages;
    Frame();
    ASSERT_TRUE(channel->IsBound());
    // No pending bits left means that every stored setting has been handed over.
    EXPECT_EQ(0u, channel->m_Buffer.pending);
    channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_END, &high, &low);
    EXPECT_EQ(5u, high);
    EXPECT_EQ(6u, low);
    EXPECT_EQ(FMOD_OK, channel->set3DPanLevel(1.5f)); // bound: the kit gets 1.0
    // Neither the buffered 1.5 nor the one given after binding may cause a kit error.
    EXPECT_EQ(0u, messages.Count());
}

TEST_F(SoundManagerTest, OneSoundPerChannelPlaysASecondInstanceInTheFirstOnesRing)
{
    SoundHandle handle = sounds->GetHandle(Resource(ConstantWav(4800, 0.5f)), -1, kSampleMode, SoundHandle::kOneSoundPerChannel, nullptr);
    SoundHandle::Instance* first = handle.GetInstance();
    SoundChannel a = handle.CreateChannel(false);
    // The first instance is busy with channel a, so a second one is made for b, and the handle
    // moves on to it.
    SoundChannel b = handle.CreateChannel(false);
    ASSERT_FALSE(a.IsNull());
    ASSERT_FALSE(b.IsNull());
    SoundHandle::Instance* second = handle.GetInstance();
    EXPECT_NE(first, second);
    // The siblings form a closed ring: each of the two points at the other.
    EXPECT_EQ(second, first->m_NextSibling);
    EXPECT_EQ(first, second->m_NextSibling);
    // The handle now refers to the second instance, so another is needed to see what happens to
    // the first.
    SoundHandle keep(first);
    // Unloading one member takes the whole ring with it: both handles turn null and both channels
    // stop, before the flush finishes the disposal.
    sounds->DynamicUnload(second);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(keep.IsNull());
    EXPECT_TRUE(a.IsNull()); // their channels stopped
    EXPECT_TRUE(b.IsNull());
    sounds->FlushDisposedSounds();
    EXPECT_TRUE(sounds->GetLoadedList().IsEmpty());
}

TEST_F(SoundManagerTest, ADisposedSoundRefusesToPlayAndTheLastHandleQueuesDisposal)
{
    SoundHandle handle = sounds->GetHandle(Resource(ConstantWav(4800, 0.5f)), -1, kSampleMode, 0, nullptr);
    // The raw pointer allows a play attempt on the disposed instance. It is used only before the
    // next update, which completes the disposal.
    SoundHandle::Instance* instance = handle.GetInstance();
    instance->Dispose();
    {
        CapturedMessages messages;
        EXPECT_TRUE(instance->CreateChannel(handle, false).IsNull());
        EXPECT_TRUE(messages.Contains("Error: Trying to play disposed sound!"));
    }
    EXPECT_TRUE(handle.IsNull());
    sounds->Update();
    EXPECT_TRUE(sounds->GetDisposalQueue().IsEmpty());

    SoundHandle other = sounds->GetHandle(Resource(ConstantWav(48, 0.5f), "other.wav"), -1, kSampleMode, 0, nullptr);
    EXPECT_EQ(1, sounds->GetLoadedList().Count());
    // Letting go of the last handle queues the sound and does not free it on the spot; the update
    // does that.
    other.Release();
    EXPECT_EQ(1, sounds->GetDisposalQueue().Count());
    sounds->Update();
    EXPECT_TRUE(sounds->GetDisposalQueue().IsEmpty());
    EXPECT_TRUE(sounds->GetLoadedList().IsEmpty());
}

// Samples written and read back through the sound in each PCM format.
TEST_F(SoundManagerTest, SampleDataRoundTripsInEveryPCMFormatAndIsCutToTheClip)
{
    // The tolerance is one step of the format, for example 1/32768 at 16 bits. Floats must come
    // back exactly.
    struct Case
    {
        int tag, bits;
        float tolerance;
    } cases[] = {{1, 8, 1.0f / 128}, {1, 16, 1.0f / 32768}, {1, 24, 1.0f / 8388608}, {3, 32, 0.0f}};
    // Ten values for a clip of eight frames: the last two don't fit.
    const float values[10] = {0.5f, -0.25f, 0.125f, -1.0f, 0.0f, 0.75f, -0.5f, 0.25f, 0.9f, 0.9f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        SoundHandle handle = SilentSample(c.tag, c.bits, 8);
        ASSERT_FALSE(handle.IsNull());
        CapturedMessages messages;
        // Cutting the surplus is reported as a message, but the call still succeeds.
        EXPECT_TRUE(handle->SetData(values, 10, 0));
        EXPECT_TRUE(messages.Contains("Data too long to fit the audioclip: . 2 sample(s) discarded"));
        float back[8] = {};
        EXPECT_TRUE(handle->GetData(back, 8, 0));
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(values[i], back[i], c.tolerance) << i;
    }
}

// Out-of-range values saturate instead of wrapping; NaN stores silence.
TEST_F(SoundManagerTest, SampleDataSaturatesAtTheFormatsRangeAndStoresNaNAsZero)
{
    const float nan = std::nanf("");
    struct Case
    {
        // The integer formats reach -1.0 exactly but stop one step short of 1.0: at 16 bits the
        // top is 32767/32768.
        int tag, bits;
        float top; // the largest value the format holds
    } cases[] = {{1, 8, 127.0f / 128}, {1, 16, 32767.0f / 32768}, {1, 24, 8388607.0f / 8388608}, {3, 32, 1.0f}};
    const float values[6] = {1.0f, 3.0f, -1.0f, -7.5f, nan, 0.5f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        SoundHandle handle = SilentSample(c.tag, c.bits, 6);
        ASSERT_FALSE(handle.IsNull());
        ASSERT_TRUE(handle->SetData(values, 6, 0));
        float back[6] = {};
        ASSERT_TRUE(handle->GetData(back, 6, 0));
        EXPECT_FLOAT_EQ(c.top, back[0]);
        // Entries 1 and 3 lie outside -1 to 1, and their limits are checked for the integer
        // formats only.
        if (c.bits != 32)
        {
            EXPECT_FLOAT_EQ(c.top, back[1]);
            EXPECT_FLOAT_EQ(-1.0f, back[3]);
        }
        EXPECT_FLOAT_EQ(-1.0f, back[2]);
        // NaN becomes 0 in the float format too, although that could store it.
        EXPECT_EQ(0.0f, back[4]);
        // The value after the NaN must arrive intact; 0.5 is exact in all four formats.
        EXPECT_FLOAT_EQ(0.5f, back[5]);
    }
}

TEST_F(SoundManagerTest, SampleDataIsRefusedOnSharedAndStreamedSounds)
{
    const StreamedResource resource = Resource(ConstantWav(8, 0.5f));
    SoundHandle shared = sounds->GetHandle(resource, -1, kSampleMode, SoundHandle::kShared, nullptr);
    // A stream is asked for by swapping the create flag, with the rest of the mode unchanged.
    SoundHandle streamed = sounds->GetHandle(resource, -1, (kSampleMode & ~FMOD_CREATESAMPLE) | FMOD_CREATESTREAM, 0, nullptr);
    const float values[2] = {0.5f, 0.5f};
    float back[2] = {};
    CapturedMessages messages;
    EXPECT_FALSE(shared->SetData(values, 2, 0));
    EXPECT_TRUE(messages.Contains("Cannot set data on shared sample"));
    // Sharing forbids writing only; reading the samples still works.
    EXPECT_TRUE(shared->GetData(back, 2, 0));
    EXPECT_FALSE(streamed->SetData(values, 2, 0));
    EXPECT_TRUE(messages.Contains("Cannot set data on streamed samples."));
    // A stream refuses both directions, each with a message of its own.
    EXPECT_FALSE(streamed->GetData(back, 2, 0));
    EXPECT_TRUE(messages.Contains("Cannot get data from streamed samples."));
}

TEST_F(SoundManagerTest, AShutdownReleasesEverySoundAndChannel)
{
    SoundHandle handle = sounds->GetHandle(Resource(ConstantWav(4800, 0.5f)), -1, kSampleMode, 0, nullptr);
    SoundChannel playing = handle.CreateChannel(false);
    // Together with the playing sound this covers both states a shutdown can meet: a bound
    // channel, and one waiting on a sound that has not opened.
    SoundHandle opening = sounds->GetHandle(Resource(ConstantWav(48, 0.5f), "b.wav"), -1, kSampleMode | FMOD_NONBLOCKING, 0, nullptr);
    SoundChannel waiting = opening.CreateChannel(false);
    manager->CloseFMOD();
    EXPECT_EQ(nullptr, manager->GetSoundManager());
    // The handles outlive the sound manager here, so they have to be null rather than point at
    // freed sounds.
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(opening.IsNull());
    EXPECT_TRUE(playing.IsNull());
    EXPECT_TRUE(waiting.IsNull());
}
}
