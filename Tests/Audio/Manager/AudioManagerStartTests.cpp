#include <cmath>
#include <limits>

#include "Runtime/Audio/AudioEffectDefinition.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Utilities/Environment/CommandLine.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace audio_manager_start_tests
{
using namespace AudioTest;

class AudioManagerStartTest : public AudioManagerFixture
{
};

std::string GroupName(FMOD::ChannelGroup* group)
{
    char name[64] = {};
    group->getName(name, sizeof(name));
    return name;
}

std::string UnitName(FMOD::DSP* unit)
{
    char name[32] = {};
    unit->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    return name;
}

// Records the scripts' notifications; may re-enter the manager like a script would.
class RecordingScripting : public ScriptingServices
{
public:
    void InvokeOnAudioConfigurationChanged(bool deviceWasChanged) override
    {
        calls.push_back(deviceWasChanged);
        if (reenter != nullptr)
        {
            AudioConfiguration config;
            reenter->GetConfiguration(config);
            static_cast<void>(reenter->SetConfiguration(config));
        }
    }
    std::vector<bool> calls;
    AudioManager* reenter = nullptr;
};

TEST_F(AudioManagerStartTest, DefaultsAndTheStoredFieldOrder)
{
    AudioConfiguration config;
    manager->GetConfiguration(config);
    EXPECT_EQ(2, config.speakerMode);
    EXPECT_EQ(512, config.numVirtualVoices);
    EXPECT_EQ(32, config.numRealVoices);
    TypeTree tree;
    GenerateTypeTree(*manager, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    const std::vector<std::string> expected = {"m_Volume",       "Rolloff Scale",   "Doppler Factor",       "Default Speaker Mode", "m_SampleRate",
                                               "m_DSPBufferSize", "m_VirtualVoiceCount", "m_RealVoiceCount", "m_DisableAudio"};
    EXPECT_EQ(expected, names);
}

StoredAudioSettings OutOfRangeSettings()
{
    StoredAudioSettings s;
    s.volume = 2.0f;
    s.rolloffScale = -3.0f;
    s.dopplerFactor = std::numeric_limits<float>::quiet_NaN();
    s.defaultSpeakerMode = 9;
    s.sampleRate = -1;
    s.dspBufferSize = 10000;
    s.virtualVoiceCount = 5000;
    s.realVoiceCount = 0;
    return s;
}

void ExpectStartedWithClampedSettings(const AudioManager& manager)
{
    const AudioConfiguration& active = manager.GetActiveConfiguration();
    EXPECT_EQ(7, active.speakerMode);
    EXPECT_EQ(0, active.sampleRate);
    EXPECT_EQ(8192, active.dspBufferSize);
    EXPECT_EQ(4095, active.numVirtualVoices);
    EXPECT_EQ(1, active.numRealVoices);
    EXPECT_FLOAT_EQ(1.0f, manager.GetVolume());
}

TEST_F(AudioManagerStartTest, StoredSettingsAreClampedIntoTheirRanges)
{
    CapturedMessages messages;
    Start(OutOfRangeSettings());
    ASSERT_NE(nullptr, System());
    EXPECT_EQ(0u, messages.Count()) << messages.All()[0]; // a NaN Doppler factor would make the kit refuse the 3D settings
    ExpectStartedWithClampedSettings(*manager);
}

// Loading wakes the manager without a separate consistency check: waking
// from the file brings the settings into range before the kit starts.
TEST_F(AudioManagerStartTest, SettingsWokenFromTheFileAreClampedBeforeTheKitStarts)
{
    StoredAudioSettings stored = OutOfRangeSettings();
    const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
    ASSERT_TRUE(ReadObjectFromVector(*manager, bytes, 0));
    CapturedMessages messages;
    manager->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
    ASSERT_NE(nullptr, System());
    EXPECT_EQ(0u, messages.Count()) << messages.All()[0];
    ExpectStartedWithClampedSettings(*manager);
}

TEST_F(AudioManagerStartTest, TheStartBuildsTheGroupTreeWithMasterDSPAndTheReverbBelowIt)
{
    StoredAudioSettings s;
    s.volume = 0.5f;
    Start(s);
    ASSERT_NE(nullptr, manager->GetSoundManager());
    FMOD::ChannelGroup* master = manager->GetChannelGroup_FMODMaster();
    FMOD::ChannelGroup* parent = nullptr;
    manager->GetChannelGroup_FX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(manager->GetChannelGroup_FX_IgnoreVolume(), parent);
    manager->GetChannelGroup_NoFX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(manager->GetChannelGroup_NoFX_IgnoreVolume(), parent);
    manager->GetChannelGroup_FX_IgnoreVolume()->getParentGroup(&parent);
    EXPECT_EQ(master, parent);
    manager->GetChannelGroup_NoFX_IgnoreVolume()->getParentGroup(&parent);
    EXPECT_EQ(master, parent);
    EXPECT_EQ("FX_UseVol", GroupName(manager->GetChannelGroup_FX_UseVolume()));

    FMOD::DSP* head = nullptr;
    FMOD::DSP* first = nullptr;
    FMOD::DSP* target = nullptr;
    FMOD::DSP* card = nullptr;
    master->getDSPHead(&head);
    head->getInput(0, &first, nullptr);
    EXPECT_EQ("MasterDSP", UnitName(first));
    first->getInput(0, &target, nullptr);
    head->getOutput(0, &card, nullptr);
    int targetInputs = 0, cardInputs = 0;
    target->getNumInputs(&targetInputs);
    card->getNumInputs(&cardInputs);
    std::vector<std::string> below;
    for (int i = 0; i < targetInputs; ++i)
    {
        FMOD::DSP* unit = nullptr;
        target->getInput(i, &unit, nullptr);
        below.push_back(UnitName(unit));
    }
    EXPECT_EQ((std::vector<std::string>{"ChannelGroup", "ChannelGroup", "SFX Reverb"}), below);
    EXPECT_EQ(1, cardInputs); // only the master group's head feeds the card now

    float volume = 0.0f;
    manager->GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(0.5f, volume);
    manager->GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(0.5f, volume);
    manager->GetChannelGroup_FX_IgnoreVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(1.0f, volume);
}

TEST_F(AudioManagerStartTest, TheSpeakerModeFollowsTheDriverAndItsFallbacks)
{
    struct Case
    {
        const char* label;
        int requested;
        const char* failure; // a kit call made to fail once
        FMOD_SPEAKERMODE expectedKitMode;
        bool warned;
    } cases[] = {{"above the driver: lowered", 5, nullptr, FMOD_SPEAKERMODE_STEREO, false},
                 {"matrix mode kept", 7, nullptr, FMOD_SPEAKERMODE_PROLOGIC, false},
                 {"mono kept", 1, nullptr, FMOD_SPEAKERMODE_MONO, false},
                 {"refused: stereo", 1, "System::setSpeakerMode", FMOD_SPEAKERMODE_STEREO, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (c.failure != nullptr)
            FMODNullOutput::FailNextCall(c.failure, FMOD_ERR_INVALID_PARAM);
        CapturedMessages messages;
        AudioConfiguration config;
        manager->GetConfiguration(config);
        config.speakerMode = c.requested;
        EXPECT_TRUE(manager->SetConfiguration(config));
        FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
        System()->getSpeakerMode(&mode);
        EXPECT_EQ(c.expectedKitMode, mode);
        EXPECT_EQ(c.requested, manager->GetActiveConfiguration().speakerMode);
        EXPECT_EQ(c.warned, messages.Contains("Falling back to stereo."));
    }
}

TEST_F(AudioManagerStartTest, ARejectedRateFallsBackToTheDriverRateQuietly)
{
    StoredAudioSettings s;
    s.sampleRate = 4000; // allowed by the settings, refused by the kit
    CapturedMessages messages;
    Start(s);
    ASSERT_NE(nullptr, manager->GetSoundManager());
    AudioConfiguration config;
    manager->GetConfiguration(config);
    EXPECT_EQ(48000, config.sampleRate);
    EXPECT_EQ(256, config.dspBufferSize);
    EXPECT_EQ(0u, messages.Count());
}

// The deprecated script setters apply the whole record: a block length the
// kit cannot tell must come back as the active one, never as what the
// caller's record held before.
TEST_F(AudioManagerStartTest, TheConfigurationKeepsTheActiveBlockWhenTheKitCannotTell)
{
    const int kSentinel = -12345;
    AudioConfiguration config;
    // Made without its after-load step: no kit is started.
    AudioManager* unstarted =
        ObjectCast<AudioManager>(Object::CreateByClassID(ClassID_AudioManager, 0, kMemManager, kCreateObjectDefault));
    ASSERT_NE(nullptr, unstarted);
    ASSERT_EQ(nullptr, unstarted->GetFMODSystem());
    config.dspBufferSize = kSentinel;
    unstarted->GetConfiguration(config);
    EXPECT_EQ(unstarted->GetActiveConfiguration().dspBufferSize, config.dspBufferSize);
    DestroySingleObject(unstarted);

    StoredAudioSettings s;
    s.dspBufferSize = 1024;
    Start(s);
    ASSERT_NE(nullptr, manager->GetSoundManager());
    FMODNullOutput::FailNextCall("System::getDSPBufferSize", FMOD_ERR_INTERNAL);
    CapturedMessages messages;
    config.dspBufferSize = kSentinel;
    manager->GetConfiguration(config);
    EXPECT_TRUE(messages.Contains("getDSPBufferSize")) << messages.Count();
    EXPECT_EQ(1024, config.dspBufferSize);
}

TEST_F(AudioManagerStartTest, WithoutAnOutputDriverTheKitStartsOnTheNoSoundOutput)
{
    UseTestDevice(0);
    Start();
    EXPECT_NE(nullptr, manager->GetSoundManager());
    EXPECT_TRUE(FMODNullOutput::MixBlocks(System(), 1));
}

TEST_F(AudioManagerStartTest, TheProfilerSwitchStartsWithoutTheProfilerWhenItCannotConnect)
{
    static const char* const argv[] = {"player", "-fmodprofiler"};
    SetCommandLine(2, argv);
    Start();
    SetCommandLine(1, argv);
    EXPECT_NE(nullptr, manager->GetSoundManager());
    EXPECT_FALSE(manager->IsProfilerConnected());
}

TEST_F(AudioManagerStartTest, AFailedStartIsReportedAndTheNextRestartTriesAgain)
{
    FMODNullOutput::FailNextCall("System::init", FMOD_ERR_OUTPUT_INIT);
    {
        CapturedMessages messages;
        Start();
        EXPECT_TRUE(messages.Contains("FMOD failed to initialize ... The output device could not be started."));
    }
    ASSERT_NE(nullptr, System()); // created, not initialised
    EXPECT_EQ(nullptr, manager->GetSoundManager());
    EXPECT_EQ(FMOD_ERR_OUTPUT_INIT, manager->GetLastErrorCode());
    AudioConfiguration config;
    manager->GetConfiguration(config);
    FMODNullOutput::FailNextCall("System::init", FMOD_ERR_OUTPUT_INIT);
    EXPECT_FALSE(manager->SetConfiguration(config));
    EXPECT_TRUE(manager->SetConfiguration(config));
    EXPECT_NE(nullptr, manager->GetSoundManager());
}

// A start that fails, at the output or later, says so once; the frames after
// it call nothing on the system it left, so they log nothing, until a
// restart succeeds and the frames run again.
TEST_F(AudioManagerStartTest, AFailedStartSaysSoOnceAndTheFramesAfterItStayQuiet)
{
    const struct
    {
        const char* call;
        FMOD_RESULT result;
        const char* message;
    } cases[] = {{"System::init", FMOD_ERR_OUTPUT_INIT, "FMOD failed to initialize ... The output device could not be started."},
                 {"System::createChannelGroup", FMOD_ERR_MEMORY, "FMOD failed to setup channel groups ... "}};
    for (const auto& c : cases)
    {
        FMODNullOutput::FailNextCall(c.call, c.result);
        CapturedMessages messages;
        Start();
        ASSERT_NE(nullptr, System()) << c.call;
        EXPECT_EQ(1u, messages.CountOf(c.message)) << c.call;
        const size_t startMessages = messages.Count();
        EXPECT_EQ(1u, startMessages) << c.call << ": " << (messages.All().empty() ? "" : messages.All().back());
        GetAudioEffectClock().flags = 0;
        for (int frame = 0; frame < 5; ++frame)
        {
            manager->FixedUpdate();
            manager->Update();
        }
        EXPECT_EQ(startMessages, messages.Count()) << c.call << ": " << messages.All().back();
        EXPECT_EQ(0u, GetAudioEffectClock().flags.load()) << c.call << ": the frame did not run";

        AudioConfiguration config;
        manager->GetConfiguration(config);
        EXPECT_TRUE(manager->SetConfiguration(config)) << c.call;
        manager->Update();
        EXPECT_EQ(startMessages, messages.Count()) << c.call << ": " << messages.All().back();
        EXPECT_EQ(AudioEffectClock::kAudioRunning, GetAudioEffectClock().flags.load()) << c.call;
        // A fresh manager for the next case, as the fixture makes one.
        TearDown();
        SetUp();
    }
}

TEST_F(AudioManagerStartTest, TheDSPTimeStandsStillWhilePaused)
{
    Start();
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 2));
    EXPECT_DOUBLE_EQ(512.0 / 48000.0, manager->GetDSPTime());
    manager->SetPause(true);
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 4));
    EXPECT_DOUBLE_EQ(512.0 / 48000.0, manager->GetDSPTime());
    manager->SetPlayerPause(true);
    manager->SetPause(false); // the player pause still holds it
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 1));
    EXPECT_DOUBLE_EQ(512.0 / 48000.0, manager->GetDSPTime());
    manager->SetPlayerPause(false);
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 1));
    EXPECT_DOUBLE_EQ(768.0 / 48000.0, manager->GetDSPTime());
    EXPECT_EQ(8u * 256u, manager->GetDSPClock());
    EXPECT_FALSE(manager->IsPaused(false));
}

// A restart's clock begins at 0, and the DSP time with it; a pause that
// lasts through the restart holds the new time where the clock began.
TEST_F(AudioManagerStartTest, TheDSPTimeBeginsAgainWithARestartAndAPauseHoldsItThere)
{
    Start();
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 2));
    manager->SetPause(true);
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 4));
    manager->SetPause(false);
    EXPECT_DOUBLE_EQ(512.0 / 48000.0, manager->GetDSPTime());
    manager->ReloadFMOD();
    ASSERT_NE(nullptr, System());
    EXPECT_EQ(0.0, manager->GetDSPTime());
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 2));
    EXPECT_DOUBLE_EQ(512.0 / 48000.0, manager->GetDSPTime());

    manager->SetPause(true);
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 2));
    manager->ReloadFMOD();
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 3));
    EXPECT_EQ(0.0, manager->GetDSPTime());
    manager->SetPause(false);
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 1));
    EXPECT_DOUBLE_EQ(256.0 / 48000.0, manager->GetDSPTime());
}

TEST_F(AudioManagerStartTest, TheMasterUnitAdvancesTheEffectClockAndTheUpdateSetsItsFlags)
{
    Start();
    const uint64_t before = GetAudioEffectClock().dspTick.load();
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 3));
    EXPECT_EQ(before + 3 * 256, GetAudioEffectClock().dspTick.load());
    // The unit is an effect like any other: its state saw the clock.
    void* state = nullptr;
    ASSERT_NE(nullptr, manager->GetMasterDSP());
    ASSERT_EQ(FMOD_OK, manager->GetMasterDSP()->getUserData(&state));
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(64u, static_cast<AudioEffectState*>(state)->structSize);
    EXPECT_EQ(before + 2 * 256, static_cast<AudioEffectState*>(state)->previousDSPTick); // read before its own block's advance
    manager->SetPlayerPause(true);
    manager->Update();
    EXPECT_EQ(AudioEffectClock::kAudioRunning | AudioEffectClock::kPlayerPaused, GetAudioEffectClock().flags.load());
    EXPECT_EQ(48000, GetAudioEffectClock().outputSampleRate.load());
}

TEST_F(AudioManagerStartTest, ResultChecksKeepTheLastErrorAndDescribeUnknownCodes)
{
    struct Case
    {
        FMOD_RESULT result;
        const char* logged;
    } cases[] = {{FMOD_ERR_FILE_NOTFOUND, "Loading ... The file was not found."}, {200, "Loading ... Unknown error."}};
    EXPECT_TRUE(manager->CheckFMODResult(FMOD_OK, "Loading ... "));
    for (const Case& c : cases)
    {
        CapturedMessages messages;
        EXPECT_FALSE(manager->CheckFMODResult(c.result, "Loading ... "));
        EXPECT_TRUE(messages.Contains(c.logged)) << (messages.Count() ? messages.All()[0] : "");
        EXPECT_EQ(c.result, manager->GetLastErrorCode());
    }
    CapturedMessages messages;
    EXPECT_FALSE(ReportFMODCallResult(FMOD_ERR_INVALID_PARAM, "Runtime/Audio/AudioManager", 12, "system->update()"));
    EXPECT_TRUE(messages.Contains("Runtime/Audio/AudioManager(12) : Error executing system->update() (An invalid parameter was passed.)"));
    EXPECT_EQ(200, manager->GetLastErrorCode()); // the second form leaves the last error alone
}

TEST_F(AudioManagerStartTest, ANotificationThatRestartsAgainIsCutAfterTwoNestings)
{
    Start();
    RecordingScripting scripting;
    scripting.reenter = manager;
    ScopedServiceOverride<ScriptingServices> scope(GetScriptingServicesSlot(), scripting);
    CapturedMessages messages;
    AudioConfiguration config;
    manager->GetConfiguration(config);
    EXPECT_TRUE(manager->SetConfiguration(config));
    EXPECT_EQ(2u, scripting.calls.size());
    EXPECT_EQ(1u, messages.CountOf("OnAudioConfigurationChanged is being called recursively"));
}

TEST_F(AudioManagerStartTest, LoadingTheActiveSettingsAgainDoesNotRestart)
{
    Start();
    RecordingScripting scripting;
    ScopedServiceOverride<ScriptingServices> scope(GetScriptingServicesSlot(), scripting);
    StoredAudioSettings s;
    s.volume = 0.25f;
    Start(s);
    EXPECT_TRUE(scripting.calls.empty());
    EXPECT_FLOAT_EQ(0.25f, manager->GetVolume());
    s.realVoiceCount = 8;
    Start(s);
    EXPECT_EQ(std::vector<bool>{false}, scripting.calls);
    EXPECT_EQ(8, manager->GetActiveConfiguration().numRealVoices);
}

TEST_F(AudioManagerStartTest, ADeviceChangeNotifiesScriptsAndAFailedSwitchRestarts)
{
    Start();
    RecordingScripting scripting;
    ScopedServiceOverride<ScriptingServices> scope(GetScriptingServicesSlot(), scripting);
    UseTestDevice(2);
    manager->Update();
    EXPECT_EQ(std::vector<bool>{true}, scripting.calls);

    UseTestDevice(3);
    FMODNullOutput::FailNextCall("System::setDriver", FMOD_ERR_OUTPUT_INIT);
    CapturedMessages messages;
    manager->Update(); // the callback asks for a reset; this update restarts and tells scripts once
    EXPECT_TRUE(messages.Contains("Default audio device was changed, but the audio system failed to initialize it"));
    EXPECT_EQ((std::vector<bool>{true, true}), scripting.calls);
    EXPECT_NE(nullptr, manager->GetSoundManager());
}
}
