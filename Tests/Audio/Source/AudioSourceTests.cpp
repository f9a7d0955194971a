#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <sndfile.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Tests/Audio/AudioSceneSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace audio_source_tests
{
using namespace AudioTest;
using Orvix::GameObject;

const unsigned int kBlock = 256; // the stored default block of the manager

class AudioSourceTest : public AudioSceneFixture
{
protected:
    AudioSource* MakeSource(const char* name = "Source", const Vector3f& position = Vector3f::zero)
    {
        GameObject* go = SceneTest::MakePlacedGameObject(made, name, position, nullptr);
        AudioSource* source = AddTo<AudioSource>(*go, ClassID_AudioSource);
        EXPECT_NE(nullptr, source);
        return source;
    }

    AudioListener* MakeListener(const Vector3f& position = Vector3f::zero)
    {
        GameObject* go = SceneTest::MakePlacedGameObject(made, "Ears", position, nullptr);
        return AddTo<AudioListener>(*go, ClassID_AudioListener);
    }

    // A loaded clip of a constant (mono, 48 kHz).
    AudioClip* MakeClip(float value = 0.5f, int frames = 48000, bool background = false)
    {
        return MakeClipOf(ConstantWav(frames, value), frames, background);
    }

    // A clip of 0.5 playing in full 3D, 250.5 from the origin with linear
    // rolloff from 1 to 500: a gain of 0.5 there.
    AudioSource* PlayFarLinearSource()
    {
        AudioSource* source = MakeSource("Far", Vector3f(0.0f, 0.0f, 250.5f));
        if (source == nullptr)
            return nullptr;
        source->SetAudioClip(MakeClip(0.5f));
        source->SetRolloffMode(AudioSource::kRolloffLinear);
        source->SetMinDistance(1.0f);
        source->SetMaxDistance(500.0f);
        source->SetSpatialBlend(1.0f);
        source->Play();
        manager->Update();
        return source;
    }

    // The start delay of a source's main channel, in output frames.
    uint64_t StartDelay(const AudioSource& source)
    {
        unsigned int high = 0, low = 0;
        const SoundChannelInstance* main = source.GetMainChannel().Get();
        if (main == nullptr)
            return 0;
        main->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low);
        return (static_cast<uint64_t>(high) << 32) | low;
    }

};

TEST_F(AudioSourceTest, TheStoredFieldsFollowTheBehaviourInTheirOrder)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    const std::vector<std::string> expected = {
        "m_GameObject",          "m_Enabled",         "OutputAudioMixerGroup", "m_audioClip",       "m_PlayOnAwake",
        "m_Volume",              "m_Pitch",           "Loop",                  "Mute",              "Priority",
        "DopplerLevel",          "MinDistance",       "MaxDistance",           "Pan2D",             "rolloffMode",
        "BypassEffects",         "BypassListenerEffects", "BypassReverbZones", "rolloffCustomCurve", "panLevelCustomCurve",
        "spreadCustomCurve",     "reverbZoneMixCustomCurve"};
    EXPECT_EQ(expected, names);
}

// A new source's curves after the consistency check: rolloff (0, 1)-(1, 0),
// spatial blend 1, spread 0, reverb zone mix 1.
TEST_F(AudioSourceTest, EmptyCurvesGetTheirDefaultKeys)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->Reset();
    EXPECT_EQ(2, source->GetCustomCurve(0).GetKeyCount());
    EXPECT_EQ(1.0f, source->GetCustomCurve(0).GetKey(0).value);
    EXPECT_EQ(0.0f, source->GetCustomCurve(0).GetKey(1).value);
    EXPECT_EQ(0.0f, source->GetSpatialBlend()); // Reset empties it; the check gives one key of 0
    EXPECT_EQ(0.0f, source->GetSpread());
    EXPECT_EQ(1.0f, source->GetReverbZoneMix());
    source->GetCustomCurve(3).GetKey(0).value = 5.0f;
    source->CheckConsistency();
    EXPECT_FLOAT_EQ(1.1f, source->GetReverbZoneMix());
}

TEST_F(AudioSourceTest, RolloffModesGiveTheirVolumeFactor)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    struct Case
    {
        int mode;
        float minDistance, maxDistance, distance, factor;
    } cases[] = {{AudioSource::kRolloffLinear, 1, 500, 250.5f, 0.5f},      {AudioSource::kRolloffLinear, 1, 500, 600, 0.0f},
                 {AudioSource::kRolloffLogarithmic, 1, 500, 4, 0.25f},      {AudioSource::kRolloffLogarithmic, 1, 500, 0.5f, 1.0f},
                 {AudioSource::kRolloffCustom, 1, 500, 250.0f, 0.5f},       {AudioSource::kRolloffCustom, 1, 500, 1000.0f, 0.0f},
                 {7, 1, 500, 100.0f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " at " << c.distance);
        source->SetRolloffMode(c.mode);
        source->SetMinDistance(c.minDistance);
        source->SetMaxDistance(c.maxDistance);
        EXPECT_NEAR(c.factor, source->RolloffAttenuation(c.distance), 1e-5);
    }
}

TEST_F(AudioSourceTest, SettersClampAndPitchRefusesNonFiniteValues)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetVolume(2.0f);
    EXPECT_EQ(1.0f, source->GetVolume());
    source->SetPan(3.0f);
    EXPECT_EQ(1.0f, source->GetPan());
    source->SetPriority(1000);
    EXPECT_EQ(256, source->GetPriority());
    source->SetDopplerLevel(9.0f);
    EXPECT_EQ(5.0f, source->GetDopplerLevel());
    source->SetMinDistance(10.0f);
    source->SetMaxDistance(4.0f);
    EXPECT_EQ(10.0f, source->GetMaxDistance());
    source->SetSpread(720.0f);
    EXPECT_EQ(360.0f, source->GetSpread());
    source->SetSpatialBlend(-1.0f);
    EXPECT_EQ(0.0f, source->GetSpatialBlend());
    source->SetPitch(1.5f);
    CapturedMessages messages;
    source->SetPitch(std::numeric_limits<float>::quiet_NaN());
    source->SetPitch(std::numeric_limits<float>::infinity());
    EXPECT_EQ(1.5f, source->GetPitch());
    EXPECT_TRUE(messages.Contains("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"));
    EXPECT_TRUE(messages.Contains("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"));
}

TEST_F(AudioSourceTest, ADisabledSourceDoesNotPlayAndSaysSo)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClip());
    source->SetEnabled(false);
    CapturedMessages messages;
    source->Play();
    EXPECT_TRUE(messages.Contains("Can not play a disabled audio source"));
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->GetMainChannel().IsNull());
    source->PlayOneShot(nullptr);
    EXPECT_EQ(0, source->GetOneShotCount());
}

// Play schedules the source; the update moves it to the source list and its
// clip is heard through the source's groups.
TEST_F(AudioSourceTest, APlayedClipIsScheduledThenListedAndHeardUntilStopped)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClip(0.5f));
    source->SetSpatialBlend(0.0f);
    source->SetVolume(0.5f);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(1, manager->GetScheduledSources().Count());
    manager->Update();
    EXPECT_EQ(0, manager->GetScheduledSources().Count());
    EXPECT_EQ(1, manager->GetSources().Count());
    FMOD::ChannelGroup* parent = nullptr;
    ASSERT_EQ(FMOD_OK, source->GetDryGroup()->getParentGroup(&parent));
    EXPECT_EQ(source->GetWetGroup(), parent);
    ASSERT_EQ(FMOD_OK, source->GetWetGroup()->getParentGroup(&parent));
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), parent);
    const std::vector<float> mix = MixAndRead(System(), 2);
    ASSERT_FALSE(mix.empty());
    EXPECT_NEAR(0.25f, mix[2 * 300], 1e-3);
    EXPECT_NEAR(0.25f, mix[2 * 300 + 1], 1e-3);

    source->Stop(true);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(0, manager->GetSources().Count());
    const std::vector<float> silence = MixAndRead(System(), 1);
    ASSERT_FALSE(silence.empty());
    EXPECT_EQ(0.0f, silence[100]);
}

TEST_F(AudioSourceTest, RoutingFollowsTheBypassAndIgnoreVolumeFlags)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClip());
    source->Play();
    FMOD::ChannelGroup* parent = nullptr;
    source->SetIgnoreListenerVolume(true);
    ASSERT_EQ(FMOD_OK, source->GetWetGroup()->getParentGroup(&parent));
    EXPECT_EQ(manager->GetChannelGroup_FX_IgnoreVolume(), parent);
    source->SetBypassListenerEffects(true);
    ASSERT_EQ(FMOD_OK, source->GetWetGroup()->getParentGroup(&parent));
    EXPECT_EQ(manager->GetChannelGroup_NoFX_IgnoreVolume(), parent);
    source->SetBypassEffects(true);
    ASSERT_EQ(FMOD_OK, source->GetDryGroup()->getParentGroup(&parent));
    EXPECT_EQ(manager->GetChannelGroup_NoFX_IgnoreVolume(), parent);
}

// PlayDelayed(2) is Play(-2): the start tick is now + 2 x rate; a listener
// pause of a second moves it a second later.
TEST_F(AudioSourceTest, ADelayedStartIsTheClockPlusTheDelayAndMovesWithAListenerPause)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClip());
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 4));
    const uint64_t now = manager->GetDSPClock();
    source->Play(-2.0);
    manager->Update();
    EXPECT_EQ(now + 2 * 48000, StartDelay(*source));

    manager->SetPause(true);
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 48000 / kBlock));
    const uint64_t paused = 48000 / kBlock * kBlock;
    manager->SetPause(false);
    EXPECT_EQ(now + 2 * 48000 + paused, StartDelay(*source));
    EXPECT_TRUE(source->IsPlaying());
}

// A source whose main channel ends while the listener pause holds it
// (stopped, or its clip's data unloaded), then played again with a delay
// before the pause ends, moves its start by the part of the pause after
// that play only.
TEST_F(AudioSourceTest, ADelayedStartAfterAnEndInAPauseMovesOnlyByThePauseAfterItsPlay)
{
    for (const bool unload : {false, true})
    {
        SCOPED_TRACE(unload ? "clip data unloaded" : "source stopped");
        AudioSource* source = MakeSource();
        ASSERT_NE(nullptr, source);
        AudioClip* clip = MakeClip();
        clip->m_PreloadAudioData = false; // its data loads and unloads on request
        clip->ReleaseSound();
        source->SetAudioClip(clip);
        source->Play();
        manager->Update();
        ASSERT_TRUE(source->IsPlaying());
        manager->SetPause(true);
        ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 10));
        if (unload)
        {
            ASSERT_TRUE(clip->UnloadAudioData());
        }
        else
            source->Stop(true);
        ASSERT_EQ(nullptr, source->GetMainChannel().Get());
        ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 10));
        const uint64_t played = manager->GetDSPClock();
        source->Play(-1.0);
        manager->Update();
        ASSERT_EQ(played + 48000, StartDelay(*source));
        ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 10));
        manager->SetPause(false);
        EXPECT_EQ(played + 48000 + 10 * kBlock, StartDelay(*source));
        source->Stop(true);
    }
}

// Times before 0 (or NaN) count from 0: a stopped source starts at the
// clip's beginning, a playing one goes there, and a scheduled start lies
// at the paused ticks, none of them wrapping to a far position or tick.
TEST_F(AudioSourceTest, TimesBeforeZeroCountFromZero)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClip(0.5f, 48000));
    for (const double time : {-1.0, std::numeric_limits<double>::quiet_NaN()})
    {
        source->SetTime(time);
        EXPECT_EQ(0u, source->GetTimeSamples());
        EXPECT_EQ(0.0, source->GetTime());
    }
    CapturedMessages messages;
    source->Play();
    manager->Update();
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 2));
    source->SetTime(-0.5);
    EXPECT_EQ(0u, source->GetTimeSamples());
    source->SetScheduledStartTime(-1.0);
    EXPECT_EQ(0u, StartDelay(*source));
    EXPECT_EQ(0u, messages.Count());
}

// Half a second of delay: silence up to its start frame, the clip from there.
TEST_F(AudioSourceTest, ADelayedSourceIsSilentUntilItsStartFrame)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClip(0.5f));
    source->SetSpatialBlend(0.0f);
    source->Play(-0.5);
    manager->Update();
    const std::vector<float> mix = MixAndRead(System(), 96); // 24576 frames
    ASSERT_EQ(2u * 96 * kBlock, mix.size());
    size_t first = mix.size();
    for (size_t i = 0; i < mix.size(); ++i)
        if (mix[i] != 0.0f)
        {
            first = i;
            break;
        }
    EXPECT_EQ(2u * 24000u, first);
    EXPECT_NEAR(0.5f, mix[2 * 24100], 1e-3);
}

// A clip that ran out in the mix is no longer playing, before any update looks at its channel.
TEST_F(AudioSourceTest, AClipThatRanOutIsNotPlayingBeforeTheNextUpdate)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClip(0.5f, 300));
    source->Play();
    manager->Update();
    EXPECT_TRUE(source->IsPlaying());
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 8));
    EXPECT_FALSE(source->IsPlaying());
}

// A clip still opening when played whose channel cannot start once it has
// opened (no free channel) plays nothing: the source stops saying it plays.
TEST_F(AudioSourceTest, AChannelThatCannotStartWhenItsClipOpensIsNotPlaying)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClip(0.5f, 4800, true));
    source->Play();
    ASSERT_NE(nullptr, source->GetMainChannel().Get());
    ASSERT_FALSE(source->GetMainChannel()->IsBound());
    EXPECT_TRUE(source->IsPlaying());
    FMODNullOutput::FailNextCall("System::playSound", FMOD_ERR_CHANNEL_ALLOC);
    manager->Update(); // the sound opens
    manager->GetSoundManager()->Update();
    EXPECT_EQ(nullptr, source->GetMainChannel().Get());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(manager->GetSoundManager()->GetAllChannels().IsEmpty());
}

// The kit's groups go with a restart: the source stops and lets go of its
// own first, and plays again afterwards on new ones.
TEST_F(AudioSourceTest, ARestartStopsSourcesAndTakesTheirGroups)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClip());
    source->Play();
    ASSERT_NE(nullptr, source->GetDryGroup());
    manager->ReloadFMOD();
    ASSERT_NE(nullptr, System());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(nullptr, source->GetDryGroup());
    EXPECT_EQ(nullptr, source->GetWetGroup());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    FMOD::ChannelGroup* parent = nullptr;
    ASSERT_EQ(FMOD_OK, source->GetWetGroup()->getParentGroup(&parent));
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), parent);
}

TEST_F(AudioSourceTest, AOneShotNeverLoopsAndEndsOnItsOwn)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetLoop(true);
    source->PlayOneShot(MakeClip(0.5f, 300), 1.0f);
    ASSERT_EQ(1, source->GetOneShotCount());
    EXPECT_EQ(1, manager->GetSources().Count());
    MixAndRead(System(), 4);
    manager->Update(); // delivers the end: the wrapper goes, and its record
    EXPECT_EQ(0, source->GetOneShotCount());
}

// A wrapper still waiting for its sound when its source goes must not reach it.
TEST_F(AudioSourceTest, AWrapperOutlivingItsSourceNoLongerNamesIt)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClip(0.5f, 4800, true));
    source->Play();
    SoundChannel waiting = source->GetMainChannel();
    ASSERT_FALSE(waiting.IsNull());
    EXPECT_EQ(source, waiting->m_Owner);
    source->Stop(true);
    ASSERT_FALSE(waiting.IsNull()); // it waits for its sound still
    EXPECT_EQ(nullptr, waiting->m_Owner);

    AudioSource* second = MakeSource("Second");
    second->SetAudioClip(MakeClip(0.5f, 4800, true));
    second->Play();
    SoundChannel orphan = second->GetMainChannel();
    ASSERT_FALSE(orphan.IsNull());
    SceneTest::DeleteMadeGameObjects(made);
    if (!orphan.IsNull())
    {
        EXPECT_EQ(nullptr, orphan->m_Owner);
    }
    manager->Update(); // the sounds open; the waiting wrappers start or go without their sources
    manager->GetSoundManager()->Update();
    MixAndRead(System(), 2);
    manager->Update();
}

// A listener moved 1 unit in a fixed step of 0.02 s reports 50 units per second.
TEST_F(AudioSourceTest, AListenerSendsItsPlaceVelocityAndAxes)
{
    AudioListener* listener = MakeListener(Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_NE(nullptr, listener);
    EXPECT_EQ(listener, manager->GetListener());
    listener->SetVelocityUpdateMode(AudioBehaviour::kVelocityUpdateFixed);
    ASSERT_TRUE(time->StepFixedTime());
    ASSERT_NEAR(0.02f, time->GetDeltaTime(), 1e-6);
    listener->GetTransformPtr()->SetPosition(Vector3f(2.0f, 2.0f, 3.0f));
    manager->FixedUpdate();
    FMOD_VECTOR position{}, velocity{}, forward{}, up{};
    ASSERT_EQ(FMOD_OK, System()->get3DListenerAttributes(0, &position, &velocity, &forward, &up));
    EXPECT_FLOAT_EQ(2.0f, position.x);
    EXPECT_NEAR(50.0f, velocity.x, 1e-3);
    EXPECT_NEAR(0.0f, velocity.y, 1e-6);
    EXPECT_FLOAT_EQ(1.0f, forward.z);
    EXPECT_FLOAT_EQ(1.0f, up.y);
    listener->SetEnabled(false);
    EXPECT_EQ(nullptr, manager->GetListener());
}

// Another thread asks the rolloff callback while the main thread stops the
// source, which lets go of its channel: the callback answers the source's
// gain or, once the channel is let go of, 1 (the thread checker reports the
// owner read and the stop's write as a race unless they are ordered).
TEST_F(AudioSourceTest, TheRolloffCallbackOnAnotherThreadFollowsAStop)
{
    AudioSource* source = PlayFarLinearSource();
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, source->GetMainChannel().Get());
    FMOD_CHANNEL* kitChannel = reinterpret_cast<FMOD_CHANNEL*>(source->GetMainChannel()->GetFMODChannel());
    ASSERT_NE(nullptr, kitChannel);
    std::atomic<bool> asked{false}, stopped{false};
    float whilePlaying = 0.0f, afterStop = 0.0f;
    std::thread mixer([&] {
        whilePlaying = AudioSource::RolloffCallback(kitChannel, 250.5f);
        asked = true;
        for (int i = 0; i < 100000 && !stopped; ++i)
            AudioSource::RolloffCallback(kitChannel, 250.5f);
        while (!stopped)
            std::this_thread::yield();
        afterStop = AudioSource::RolloffCallback(kitChannel, 250.5f);
    });
    while (!asked)
        std::this_thread::yield();
    source->Stop(true);
    stopped = true;
    mixer.join();
    EXPECT_NEAR(0.5f, whilePlaying, 1e-5);
    EXPECT_EQ(1.0f, afterStop);
}

// The kit asks the playing source for its distance gain.
TEST_F(AudioSourceTest, The3DGainOfAPlayingSourceIsItsRolloff)
{
    MakeListener(Vector3f::zero);
    AudioSource* source = PlayFarLinearSource();
    ASSERT_NE(nullptr, source);
    const std::vector<float> mix = MixAndRead(System(), 2);
    ASSERT_FALSE(mix.empty());
    const float centre = 0.70710678f;
    EXPECT_NEAR(0.5f * 0.5f * centre, mix[2 * 300], 1e-3);
    EXPECT_NEAR(0.5f * 0.5f * centre, mix[2 * 300 + 1], 1e-3);
}
}

namespace audio_scene_mix_tests
{
using namespace AudioTest;
using audio_source_tests::AudioSourceTest;

// The power of one frequency in a window of the left channel (Goertzel).
double TonePower(const std::vector<short>& stereo, int rate, double frequency, size_t firstFrame, size_t frames)
{
    const double coefficient = 2.0 * std::cos(2.0 * 3.14159265358979 * frequency / rate);
    double previous = 0.0, beforePrevious = 0.0;
    for (size_t i = firstFrame; i < firstFrame + frames && 2 * i < stereo.size(); ++i)
    {
        const double value = stereo[2 * i] / 32768.0 + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = value;
    }
    return (previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious) / (frames * frames);
}

std::vector<float> Tone(double frequency, int frames, float amplitude)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * frequency * i / 48000.0));
    return samples;
}

// The mix written by the WAV writer: a listener, a source playing a data
// clip and one playing a clip filled by code, started a second late.
class AudioSceneMixTest : public AudioSourceTest
{
protected:
    void ChooseOutput() override
    {
        path = files.Write("mix.wav", {});
        FMODNullOutput::DeviceSettings device = FMODNullOutput::GetDeviceSettings();
        device.wavPath = path;
        FMODNullOutput::SetDeviceSettings(device);
    }
    void TearDown() override
    {
        AudioSourceTest::TearDown();
        UseTestDevice(); // no WAV output for the next test
    }
    std::string path;
};

TEST_F(AudioSceneMixTest, BothTonesAreWrittenAndTheLateOneIsSilentForItsFirstSecond)
{
    MakeListener(Vector3f::zero);
    AudioSource* dataSource = MakeSource("Data", Vector3f(0.0f, 0.0f, 1.0f));
    ASSERT_NE(nullptr, dataSource);
    dataSource->SetAudioClip(MakeClipOf(MakeWav(1, 1, 48000, 16, Pcm16(Tone(440.0, 96000, 0.4f))), 96000));
    dataSource->SetSpatialBlend(0.0f);

    AudioClip* made = NewObjectWithLabel<AudioClip>(kMemAudio);
    Object::AssignNewInstanceID(made);
    clips.push_back(made);
    ASSERT_TRUE(made->InitScriptClip("tone", 96000, 1, 48000, false));
    const std::vector<float> tone = Tone(660.0, 96000, 0.4f);
    ASSERT_TRUE(made->SetData(tone.data(), 96000, 0));
    AudioSource* codeSource = MakeSource("Code", Vector3f(0.0f, 0.0f, 1.0f));
    ASSERT_NE(nullptr, codeSource);
    codeSource->SetAudioClip(made);
    codeSource->SetSpatialBlend(0.0f);

    dataSource->Play();
    codeSource->Play(-1.0); // what a script's Play(44100) asks for
    manager->Update();
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 2 * 48000 / 256 + 1));
    manager->CloseFMOD(); // the header covers everything written

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(nullptr, file) << sf_strerror(nullptr);
    std::vector<short> stereo(static_cast<size_t>(info.frames * info.channels));
    sf_readf_short(file, stereo.data(), info.frames);
    sf_close(file);
    ASSERT_EQ(2, info.channels);
    ASSERT_GE(info.frames, 2 * 48000);
    const size_t second = 48000;
    const double dataEarly = TonePower(stereo, 48000, 440.0, 4800, 38400);
    const double codeEarly = TonePower(stereo, 48000, 660.0, 4800, 38400);
    const double dataLate = TonePower(stereo, 48000, 440.0, second + 4800, 38400);
    const double codeLate = TonePower(stereo, 48000, 660.0, second + 4800, 38400);
    EXPECT_GT(dataEarly, 0.01);
    EXPECT_LT(codeEarly, dataEarly * 1e-4) << "the late source is silent for its first second";
    EXPECT_GT(dataLate, 0.01);
    EXPECT_GT(codeLate, 0.01);
    EXPECT_LT(TonePower(stereo, 48000, 1000.0, second + 4800, 38400), codeLate * 1e-3);
}

// Counts the script reads of a streamed script clip, on the mixer thread;
// installed for its lifetime.
class CountingPCMReads : public ScriptingServices
{
public:
    CountingPCMReads() { installed = GetScriptingServicesSlot().Install(this); }
    ~CountingPCMReads() override { GetScriptingServicesSlot().Uninstall(this); }
    bool InvokeAudioClipPCMRead(Object& clip, float* data, size_t count) override
    {
        reads.fetch_add(1);
        lastClipID.store(clip.GetInstanceID());
        std::fill(data, data + count, 0.25f);
        return true;
    }
    std::atomic<int> reads{0};
    std::atomic<int> lastClipID{0};
    bool installed = false;
};

// A streamed script clip that goes while a source plays it is no longer read:
// its samples came from the clip's script, which went with it.
TEST_F(AudioSourceTest, ADestroyedStreamedScriptClipIsNoLongerRead)
{
    CountingPCMReads scripting;
    ASSERT_TRUE(scripting.installed);
    AudioClip* made = NewObjectWithLabel<AudioClip>(kMemAudio);
    Object::AssignNewInstanceID(made);
    const int madeID = made->GetInstanceID();
    ASSERT_TRUE(made->InitScriptClip("stream", 48000, 1, 48000, true));
    AudioSource* source = MakeSource();
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(made);
    source->Play();
    manager->Update();
    EXPECT_TRUE(FMODNullOutput::MixBlocks(System(), 8));
    EXPECT_GT(scripting.reads.load(), 0);
    EXPECT_EQ(madeID, scripting.lastClipID.load());

    DestroySingleObject(made);
    scripting.reads.store(0);
    manager->Update();
    EXPECT_TRUE(FMODNullOutput::MixBlocks(System(), 48000 / 256 + 8));
    manager->Update();
    EXPECT_EQ(0, scripting.reads.load());
    EXPECT_FALSE(source->IsPlaying());
}
}
