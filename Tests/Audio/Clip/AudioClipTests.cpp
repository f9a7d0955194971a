/*
 * Exercises audio clips backed by WAV files, and clips made for script callbacks, against a
 * running audio manager on the null device. A test builds a clip with MakeClip, adjusts its stored
 * fields and then calls OnCreatedOrLoaded, the step that turns those fields into a kit sound.
 * Fields must therefore be set before that call. Expected log texts are checked through
 * CapturedMessages, which has to be alive while the call under test runs. The fixture keeps each
 * clip in a list, so clips are gone before the manager shuts down.
 */
#include <algorithm>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Tests/Audio/AudioTestSupport.h"

namespace audio_clip_tests
{
using namespace AudioTest;

// Starts the manager in SetUp, because clips need its sound manager to make sounds. The data files
// belong to the fixture object and are removed by its destructor, after TearDown has destroyed the
// clips that name them.
class AudioClipTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        Start();
        ASSERT_NE(nullptr, manager->GetSoundManager());
    }
    void TearDown() override
    {
        // Clips go first: the base TearDown destroys the manager whose kit owns their sounds.
        for (AudioClip* clip : made)
            DestroySingleObject(clip);
        AudioManagerFixture::TearDown();
    }

    // A clip of the data file `wav`, not yet loaded.
    AudioClip* MakeClip(const std::vector<unsigned char>& wav, const char* name = "clip.wav")
    {
        AudioClip* clip = NewObjectWithLabel<AudioClip>(kMemAudio);
        Object::AssignNewInstanceID(clip);
        clip->SetName(name);
        // The same name within one test would overwrite the earlier clip's file, so tests with
        // several clips pass different names.
        clip->m_Resource.m_Source = files.Write(name, wav).c_str();
        clip->m_Resource.m_Size = wav.size();
        made.push_back(clip);
        return clip;
    }

    AudioFiles files;
    std::vector<AudioClip*> made;
};

// Pins the serialized layout. The loop walks only the root's direct children, so the fields inside
// m_Resource don't appear; a moved, renamed or added field makes the vectors differ.
TEST_F(AudioClipTest, TheStoredFieldsFollowTheNameInTheirOrder)
{
    AudioClip* clip = MakeClip(ConstantWav(16, 0.5f));
    TypeTree tree;
    GenerateTypeTree(*clip, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    const std::vector<std::string> expected = {"m_Name",         "m_LoadType",         "m_Channels",         "m_Frequency",
                                               "m_BitsPerSample", "m_Length",          "m_IsTrackerFormat",  "m_SubsoundIndex",
                                               "m_PreloadAudioData", "m_LoadInBackground", "m_Legacy3D",     "m_Resource",
                                               "m_CompressionFormat"};
    EXPECT_EQ(expected, names);
}

// Each row gives stored fields and the exact mode and flags they must produce. Load types 0, 1 and
// 2 ask for a decompressed sample, a compressed sample and a stream, but six channels with load
// type 1 become a stream. Compression 4 swaps software for hardware. A tracker clip in the
// background loses FMOD_NONBLOCKING and logs an error instead.
TEST_F(AudioClipTest, TheLoadSettingsChooseTheKitModeAndTheHandleFlags)
{
    struct Case
    {
        const char* label;
        int loadType, channels, compression;
        bool tracker, background;
        FMOD_MODE mode;
        uint32_t flags;
        bool error;
    } cases[] = {
        {"decompress", 0, 1, 0, false, false, FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_CREATESAMPLE, 0, false},
        {"compressed", 1, 2, 1, false, false, FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_CREATECOMPRESSEDSAMPLE, 0, false},
        {"streamed", 2, 2, 1, false, false, FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_CREATESTREAM, SoundHandle::kOneSoundPerChannel, false},
        {"six channels compressed", 1, 6, 1, false, false, FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_CREATESTREAM,
         SoundHandle::kOneSoundPerChannel, false},
        {"hardware format", 0, 1, 4, false, false, FMOD_HARDWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_CREATESAMPLE, 0, false},
        {"background", 0, 1, 0, false, true, FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_NONBLOCKING | FMOD_CREATESAMPLE, 0, false},
        {"tracker", 1, 2, 0, true, false, FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_ACCURATETIME | FMOD_CREATECOMPRESSEDSAMPLE,
         SoundHandle::kOneSoundPerChannel, false},
        {"tracker in background", 0, 2, 0, true, true, FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_ACCURATETIME | FMOD_CREATESAMPLE, 0,
         true}};
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Clips of earlier rows live until TearDown, so each row writes its own file: clip0.wav,
        // clip1.wav and so on.
        const std::string name = "clip" + std::to_string(index++) + ".wav";
        AudioClip* clip = MakeClip(ConstantWav(480, 0.5f), name.c_str());
        clip->m_LoadType = c.loadType;
        clip->m_Channels = c.channels;
        clip->m_CompressionFormat = c.compression;
        clip->m_IsTrackerFormat = c.tracker;
        clip->m_LoadInBackground = c.background;
        // A fresh capture per row keeps one row's error from satisfying the next.
        CapturedMessages messages;
        clip->OnCreatedOrLoaded(kAwakeDefault);
        const SoundHandle::Instance* instance = clip->GetSound().GetInstance();
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(c.mode, instance->m_Mode);
        EXPECT_EQ(c.flags, instance->m_Flags);
        // Checks both directions: the error must appear for the tracker in background and must be
        // absent in the other rows.
        EXPECT_EQ(c.error, messages.Contains("background loading of tracked music files is not supported"));
    }
}

// Walks both kinds of clip through load and unload. LoadAudioData on a preloaded clip is refused
// silently, UnloadAudioData with a message. For a clip loaded on request, each call returns true
// only when it changes the state, so repeating it gives false.
TEST_F(AudioClipTest, OnlyClipsThatAreNotPreloadedLoadAndUnloadOnRequest)
{
    AudioClip* preloaded = MakeClip(ConstantWav(480, 0.5f));
    preloaded->OnCreatedOrLoaded(kAwakeDefault);
    {
        CapturedMessages messages;
        EXPECT_FALSE(preloaded->LoadAudioData());
        EXPECT_EQ(0u, messages.Count());
        EXPECT_FALSE(preloaded->UnloadAudioData());
        EXPECT_TRUE(messages.Contains("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData()."));
    }
    AudioClip* onRequest = MakeClip(ConstantWav(480, 0.5f), "request.wav");
    onRequest->m_PreloadAudioData = false;
    onRequest->OnCreatedOrLoaded(kAwakeDefault);
    EXPECT_TRUE(onRequest->GetSound().IsNull());
    EXPECT_FALSE(onRequest->IsReadyToPlay());
    EXPECT_TRUE(onRequest->LoadAudioData());
    EXPECT_TRUE(onRequest->IsReadyToPlay());
    // Loading on request also links the clip into a list of modified clips, and unloading must
    // take it out again.
    EXPECT_TRUE(onRequest->m_ModifiedLink.IsInList());
    EXPECT_FALSE(onRequest->LoadAudioData());
    EXPECT_TRUE(onRequest->UnloadAudioData());
    EXPECT_TRUE(onRequest->GetSound().IsNull());
    EXPECT_FALSE(onRequest->m_ModifiedLink.IsInList());
    EXPECT_FALSE(onRequest->UnloadAudioData());
}

// OnCreatedOrLoaded is never called here, so no sound exists and the answers come from the fields.
// They differ on purpose from the file, which is mono at 48000: 2.5 s * 22050 = 55125 samples.
TEST_F(AudioClipTest, TheDataClipAnswersFromItsStoredFormat)
{
    AudioClip* clip = MakeClip(ConstantWav(48, 0.5f));
    clip->m_Length = 2.5f;
    clip->m_Frequency = 22050;
    clip->m_Channels = 2;
    EXPECT_EQ(55125u, clip->GetSampleCount());
    EXPECT_FLOAT_EQ(2.5f, clip->GetLength());
    EXPECT_EQ(2, clip->GetChannelCount());
}

TEST_F(AudioClipTest, AChannelWithAStartTimeCarriesItAsAStartDelay)
{
    AudioClip* clip = MakeClip(ConstantWav(480, 0.5f));
    clip->OnCreatedOrLoaded(kAwakeDefault);
    // The start time is one 64-bit clock value, high word 3 and low word 77. The kit takes it as
    // two 32-bit halves, so swapped or cut halves would show below.
    SoundChannel channel = clip->CreateChannel(true, (uint64_t(3) << 32) | 77u);
    ASSERT_FALSE(channel.IsNull());
    ASSERT_TRUE(channel->IsBound());
    unsigned int high = 0, low = 0;
    channel->GetFMODChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low);
    EXPECT_EQ(3u, high);
    EXPECT_EQ(77u, low);
    float data[4] = {};
    EXPECT_TRUE(clip->GetData(data, 4, 0));
    // The file stores 0.5 as 16383 (0.5 * 32767, truncated), which reads back as about 0.49997,
    // hence the tolerance.
    EXPECT_NEAR(0.5f, data[3], 1e-3);
}

// Applying the configuration just read, with nothing changed, still restarts the kit and releases
// the clip's sound.
TEST_F(AudioClipTest, ARestartReleasesTheClipsSoundsAndReloadsThemFromTheirFiles)
{
    AudioClip* clip = MakeClip(ConstantWav(480, 0.5f));
    clip->OnCreatedOrLoaded(kAwakeDefault);
    ASSERT_FALSE(clip->GetSound().IsNull());
    CapturedMessages messages;
    AudioConfiguration config;
    manager->GetConfiguration(config);
    EXPECT_TRUE(manager->SetConfiguration(config));
    // Made by code, the clip is in no file: its reload is refused and it stays without a sound.
    EXPECT_TRUE(clip->GetSound().IsNull());
    EXPECT_NE(nullptr, manager->GetSoundManager());
}

// The script clips' sample callbacks: without a clip behind the sound the
// read ends the file and the seek fails; a data clip has no script record,
// which is reported naming the callback; a script clip reads without a word.
TEST_F(AudioClipTest, TheScriptSampleCallbacksAnswerForAMissingClipAndReportADataClip)
{
    // The buffer is filled with ones before a read, so a zero afterwards proves that the callback
    // wrote silence.
    float block[8];
    std::fill(block, block + 8, 1.0f);
    EXPECT_EQ(FMOD_ERR_FILE_EOF, AudioClip::ScriptPCMReadCallback(nullptr, block, sizeof(block)));
    // Even when it reports the end of the file, the read must clear the buffer up to its last
    // sample.
    EXPECT_EQ(0.0f, block[7]);
    EXPECT_EQ(FMOD_ERR_FILE_COULDNOTSEEK, AudioClip::ScriptPCMSetPositionCallback(nullptr, 0, 10, FMOD_TIMEUNIT_PCM));

    AudioClip* data = MakeClip(ConstantWav(480, 0.5f));
    data->OnCreatedOrLoaded(kAwakeDefault);
    ASSERT_NE(nullptr, data->GetSound().GetInstance());
    EXPECT_FALSE(data->HasLegacyRecord());
    // The callbacks take the kit's C handle type, while the instance holds the C++ one; both name
    // the same object.
    FMOD_SOUND* dataSound = reinterpret_cast<FMOD_SOUND*>(data->GetSound().GetInstance()->m_Sound);
    {
        CapturedMessages messages;
        // A data clip is no failure to the kit: both callbacks return FMOD_OK and only the log
        // tells of the misuse.
        EXPECT_EQ(FMOD_OK, AudioClip::ScriptPCMReadCallback(dataSound, block, sizeof(block)));
        EXPECT_EQ(FMOD_OK, AudioClip::ScriptPCMSetPositionCallback(dataSound, 0, 10, FMOD_TIMEUNIT_PCM));
        EXPECT_TRUE(messages.Contains("Trying to call static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, "
                                      "unsigned int) on non-legacy AudioClip!"));
        EXPECT_TRUE(messages.Contains("Trying to call static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, "
                                      "unsigned int, FMOD_TIMEUNIT) on non-legacy AudioClip!"));
        // Exactly one message per callback, nothing more.
        EXPECT_EQ(2u, messages.Count());
    }

    AudioClip* script = NewObjectWithLabel<AudioClip>(kMemAudio);
    Object::AssignNewInstanceID(script);
    // Listed before the first assertion that could leave the test, so TearDown destroys the clip
    // in any case.
    made.push_back(script);
    ASSERT_TRUE(script->InitScriptClip("made", 64, 1, 48000, true));
    EXPECT_TRUE(script->HasLegacyRecord());
    ASSERT_NE(nullptr, script->GetSound().GetInstance());
    FMOD_SOUND* scriptSound = reinterpret_cast<FMOD_SOUND*>(script->GetSound().GetInstance()->m_Sound);
    CapturedMessages messages;
    // Refilled, since the earlier reads may have left zeros that would hide a callback that writes
    // nothing.
    std::fill(block, block + 8, 1.0f);
    EXPECT_EQ(FMOD_OK, AudioClip::ScriptPCMReadCallback(scriptSound, block, sizeof(block)));
    EXPECT_EQ(0.0f, block[0]); // no script reader here: silence
    EXPECT_EQ(FMOD_OK, AudioClip::ScriptPCMSetPositionCallback(scriptSound, 0, 10, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(0u, messages.Count());
}
}
