/*
 * Builds whole mixers on a running FMOD test system and judges them by the sound that comes out as
 * well as by their internal state. A test fills an AudioMixerConstantData, Build turns it into a
 * constant and a live AudioMixerMemory, and ConnectMixerOutput makes the result audible. Looped
 * sounds are then played into groups, Update carries snapshot and exposed values to the FMOD
 * units, and the helpers mix some blocks and measure the last of them. A changed value or a
 * started transition is followed by Update before the next measurement. The fixture owns the
 * system, the mixer memory and the sounds, and takes them down in that dependency order.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Audio/Effects/EffectTestLibrary.h"
#include "Tests/Audio/Mixer/MixerTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace audio_mixer_runtime_tests
{
using namespace MixerTest;

// A mixer built on a running kit (test device, stereo, 48 kHz, 256-frame blocks),
// with kit effects made as the audio module makes them.
class AudioMixerRuntime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook is global, so the value found here is kept and put back in TearDown for tests
        // that run later. The built-in hooks have to be in place before Build, which creates the
        // kit effects.
        m_FoundHooks = GetMixerKitEffectHook().Get();
        ReplaceHook(GetMixerKitEffectHook(), &GetBuiltInKitEffectHooks());
        AudioTest::UseTestDevice();
        system = AudioTest::StartTestSystem(kBlock, 32);
        ASSERT_NE(nullptr, system);
        ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&output));
    }
    void TearDown() override
    {
        // The mixer goes before the system, since its channel groups and units were created by
        // that system. A test that destroys the mixer itself sets memory to null, which keeps it
        // from being destroyed a second time here.
        if (memory != nullptr)
            DestroyAudioMixerMemory(memory, system);
        // The registry keeps the handles of a library's effects until it is next
        // enumerated; enumerate once the tests' library is gone so they are freed.
        UnregisterStaticAudioEffectLibrary(&EffectTest::EffectLibrary);
        int effectCount = 0;
        GetAudioEffectDefinitions(effectCount);
        // Sounds belong to the system that created them, so they have to be released while it
        // still exists.
        for (FMOD::Sound* sound : sounds)
            sound->release();
        if (system != nullptr)
            system->release();
        ReplaceHook(GetMixerKitEffectHook(), m_FoundHooks);
    }

    // The start argument picks the snapshot the mixer begins in, and suspend allows it to go to
    // sleep while nothing plays. The holder is a member because Update and Group need the constant
    // again for as long as the mixer lives.
    void Build(const AudioMixerConstantData& data, bool suspend = false, int start = 0)
    {
        holder.reset(new ConstantHolder(data));
        memory = CreateAudioMixerMemory(holder->Get(), system, start, suspend);
        ASSERT_NE(nullptr, memory);
    }
    // The seconds advance a running snapshot transition. The default of 0 applies changed values
    // without letting time pass, which is enough for transitions of zero length.
    void Update(float seconds = 0.0f) { UpdateAudioMixerMemory(holder->Get(), *memory, seconds, system, SuspendThresholdPower(-80.0f, true)); }
    // Gives null for a GUID that no group has, and the mute group for a group that is muted, so
    // fetch the group while it is audible if a sound is to be heard.
    FMOD::ChannelGroup* Group(uint32_t seed) { return FindGroupChannelGroup(holder->Get(), *memory, Guid(seed)); }

    // A constant signal makes the mean level of a block proportional to the gain on its way, with
    // no waveform to average out.
    FMOD::Channel* PlayConstant(FMOD::ChannelGroup* group, float value) { return PlayLooped(group, AudioTest::ConstantWav(48000 * 4, value)); }
    // One second of a sine at `hz` (whole cycles, so the loop is seamless).
    FMOD::Channel* PlayTone(FMOD::ChannelGroup* group, float hz)
    {
        std::vector<float> samples(48000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 48000.0));
        return PlayLooped(group, AudioTest::MakeWav(1, 1, 48000, 16, AudioTest::Pcm16(samples)));
    }
    // The channel starts paused and is moved to its group before it is let go, so no block is
    // mixed through the default group first. The sound is kept in the list for TearDown to
    // release.
    FMOD::Channel* PlayLooped(FMOD::ChannelGroup* group, const std::vector<unsigned char>& wav)
    {
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, AudioTest::CreateFromMemory(system, wav, &sound, FMOD_LOOP_NORMAL));
        sounds.push_back(sound);
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
        EXPECT_EQ(FMOD_OK, channel->setChannelGroup(group));
        EXPECT_EQ(FMOD_OK, channel->setPaused(false));
        return channel;
    }
    // The mean absolute left sample of the last block of `blocks`.
    float LastBlockLevel(int blocks)
    {
        std::vector<float> mix = AudioTest::MixAndRead(system, blocks);
        const int channels = FMODNullOutput::GetOutputChannels(system);
        EXPECT_GE(mix.size(), static_cast<size_t>(kBlock * channels));
        double sum = 0.0;
        // Skips to the last block: for 3 blocks of 256 frames it covers frames 512 to 767. A fader
        // reaches its target within one block, so the ramp after a change is not part of the
        // result. The mix has to hold at least one block, since the start is an unsigned
        // difference.
        for (size_t f = mix.size() / channels - kBlock; f < mix.size() / channels; ++f)
            sum += std::fabs(mix[f * channels]);
        return static_cast<float>(sum / kBlock);
    }
    // The RMS of the left channel over the last `measured` of `blocks` blocks.
    float SettledRms(int blocks, int measured)
    {
        // The blocks before the measured ones give a filter time to settle. With 40 and 20, the
        // first 5120 frames are dropped and the last 5120 are measured.
        std::vector<float> mix = AudioTest::MixAndRead(system, blocks);
        const int channels = FMODNullOutput::GetOutputChannels(system);
        const size_t frames = mix.size() / channels;
        const size_t count = static_cast<size_t>(measured) * kBlock;
        EXPECT_GE(frames, count);
        double sum = 0.0;
        for (size_t f = frames - count; f < frames; ++f)
            sum += static_cast<double>(mix[f * channels]) * mix[f * channels];
        return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
    }

    static constexpr unsigned int kBlock = 256;
    FMOD::System* system = nullptr;
    // The master channel group of the system. It goes away with the system, so TearDown does not
    // release it.
    FMOD::ChannelGroup* output = nullptr;
    std::unique_ptr<ConstantHolder> holder;
    AudioMixerMemory* memory = nullptr;
    std::vector<FMOD::Sound*> sounds;
    const MixerKitEffectHooks* m_FoundHooks = nullptr;
};

// Gives an empty string for a null group or a failed call, so that a comparison fails in the test
// instead of crashing it.
std::string NameOf(FMOD::ChannelGroup* group)
{
    char name[64] = {};
    if (group == nullptr || group->getName(name, sizeof(name)) != FMOD_OK)
        return "";
    return name;
}

TEST_F(AudioMixerRuntime, GroupsBecomeChannelGroupsUnderTheMuteGroup)
{
    Build(MakeMixerData());
    FMOD::ChannelGroup* master = Group(100);
    ASSERT_NE(nullptr, master);
    EXPECT_EQ("Master", NameOf(master));
    EXPECT_EQ("Drums", NameOf(Group(120)));
    FMOD::ChannelGroup* parent = nullptr;
    ASSERT_EQ(FMOD_OK, master->getParentGroup(&parent));
    EXPECT_EQ("MuteGroup", NameOf(parent)); // silent until connected
    ASSERT_EQ(FMOD_OK, Group(120)->getParentGroup(&parent));
    EXPECT_EQ(Group(110), parent);
    EXPECT_EQ(nullptr, Group(999));

    // Only this call moves Master from the mute group to the real output. Until then whatever
    // plays in the mixer stays silent.
    ConnectMixerOutput(*memory, output);
    ASSERT_EQ(FMOD_OK, master->getParentGroup(&parent));
    EXPECT_EQ(output, parent);

    // A muted group answers the mute group.
    SetGroupMuted(*memory, 3, true);
    EXPECT_EQ("MuteGroup", NameOf(Group(130)));
}

TEST_F(AudioMixerRuntime, GroupVolumeScalesTheSignal)
{
    Build(MakeMixerData());
    ConnectMixerOutput(*memory, output);
    PlayConstant(Group(110), 0.5f);
    // Later levels are divided by this one, so any fixed gain between the group and the output
    // cancels out.
    const float full = LastBlockLevel(3);
    ASSERT_GT(full, 0.05f);
    // Exposed parameter 0 is the volume of Music. -6 dB is a factor of about 0.501, which is the
    // ratio expected below.
    SetExposedValue(*memory, 0, -6.0f);
    Update();
    const float lowered = LastBlockLevel(3);
    EXPECT_NEAR(DecibelToGain(-6.0f), lowered / full, 0.01f);
    // -80 dB is silence; a snapshot transition then brings the volume back.
    SetExposedValue(*memory, 0, -80.0f);
    Update();
    EXPECT_EQ(0.0f, LastBlockLevel(3));
    // Without the exposed value the slot follows the snapshot again, which is the state the full
    // level was measured in.
    ClearExposedValue(*memory, 0);
    Update();
    EXPECT_NEAR(1.0f, LastBlockLevel(3) / full, 0.01f);
}

TEST_F(AudioMixerRuntime, SendFeedsReceiveOfAnotherGroup)
{
    AudioMixerConstantData data = MakeMixerData();
    // The send level gets a new slot right after the existing ones. Each snapshot must grow by one
    // value for it, because tables of different length are refused when the constant is read.
    const uint32_t sendLevel = kSlotCount;
    for (AudioMixerConstantData::Snapshot& s : data.snapshots)
        s.values.push_back(0.0f);
    data.snapshots[1].values[sendLevel] = -80.0f;
    AudioMixerConstantData::Effect receive;
    receive.type = kMixerEffectReceive;
    receive.groupConstantIndex = 3; // SFX
    AudioMixerConstantData::Effect send;
    send.type = kMixerEffectSend;
    send.groupConstantIndex = 1; // Music
    // Index 0 is the receive, which comes first in the effects array below. Changing that order
    // would need a new target index here.
    send.sendTargetEffectIndex = 0;
    send.wetMixLevelIndex = sendLevel;
    data.effects = {receive, send};
    data.effectGUIDs = {Guid(700), Guid(710)};
    data.numSideChainBuffers = 1;
    // Keep the groups audible in both snapshots: only the send level moves.
    data.snapshots[1].values = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, -80.0f};
    Build(data);
    ConnectMixerOutput(*memory, output);
    PlayConstant(Group(110), 0.25f);
    // Music reaches Master directly and a second time through the send and the receive on SFX,
    // both at 0 dB, so the level is twice that of Music alone.
    const float withSend = LastBlockLevel(4);
    // A transition of zero seconds is complete at the next Update. Snapshot 1 has the send at -80
    // dB, which counts as silence, and only the direct path is left.
    StartSnapshotTransition(*memory, 1, 0.0f);
    Update();
    const float withoutSend = LastBlockLevel(4);
    ASSERT_GT(withoutSend, 0.01f);
    EXPECT_NEAR(2.0f, withSend / withoutSend, 0.02f);
}

TEST_F(AudioMixerRuntime, UnusedMixerSuspendsAboutOneSecondAfterItsLastSource)
{
    // The second argument allows suspending; the other tests leave it off, so their mixers keep
    // running even when nothing plays.
    Build(MakeMixerData(), true);
    ConnectMixerOutput(*memory, output);
    EXPECT_TRUE(IsMixerSuspended(*memory)); // nothing plays at creation
    FMOD::Channel* channel = PlayConstant(Group(120), 0.5f);
    // This call wakes the mixer because a channel is now playing in one of its groups. The
    // countdown is checked only after a further Update, made while the mixer is already running.
    Update();
    EXPECT_FALSE(IsMixerSuspended(*memory));
    Update(); // running with something playing: one second of samples to go

    // One second at 48 kHz. The count is kept in the fader of group 0, Master, which lowers it by
    // the frames of each block it processes.
    EXPECT_EQ(48000, memory->faders[0].countdown.load());
    EXPECT_GT(LastBlockLevel(2), 0.0f);
    ASSERT_EQ(FMOD_OK, channel->stop());
    Update();
    EXPECT_FALSE(IsMixerSuspended(*memory));
    // 180 blocks of 256 frames are 46080 frames, still short of 48000. The 8 blocks further down
    // bring the sum to 48128, just past the second.
    AudioTest::MixAndRead(system, 180); // 0.96 s
    Update();
    EXPECT_FALSE(IsMixerSuspended(*memory));
    AudioTest::MixAndRead(system, 8); // past one second
    Update();
    EXPECT_TRUE(IsMixerSuspended(*memory));
    // -1 marks a suspended mixer and differs from 0, where the countdown has run out.
    EXPECT_EQ(-1, memory->faders[0].countdown.load());
}

TEST_F(AudioMixerRuntime, EffectsThatCannotBeMadeAreReported)
{
    AudioMixerConstantData data = MakeMixerData();
    AudioMixerConstantData::Effect kit;
    kit.type = 2; // not among the kit's built-in units
    AudioMixerConstantData::Effect plugin;
    plugin.type = 1000;
    // No target is set, so this send has no receive to feed.
    AudioMixerConstantData::Effect orphanSend;
    orphanSend.type = kMixerEffectSend;
    data.effects = {kit, plugin, orphanSend};
    data.effectGUIDs = {Guid(1), Guid(2), Guid(3)};
    AppendName(data.pluginEffectNameBuffer, "Shimmer");
    // The capture has to exist before Build, because the messages are written while the effects
    // are being created.
    CapturedConsole console;
    Build(data);
    EXPECT_TRUE(console.Contains("Could not initialise internal audio effect"));
    EXPECT_TRUE(console.Contains("AudioMixer: Instantiation of DSP effect of type 2 failed. The target platform does not seem to support it."));
    EXPECT_TRUE(console.Contains("Audio effect Shimmer could not be found."));
    EXPECT_FALSE(console.Contains("type 0 failed")); // a missing plug-in reports once
    EXPECT_FALSE(console.Contains("type 1 failed")); // a send without target stays quiet
    // A failed effect keeps its record, so effect indices still match those of the constant. It
    // has no unit, and its wet gain is 0.
    for (const MixerEffectRecord& record : memory->effects)
    {
        EXPECT_EQ(nullptr, record.dsp);
        EXPECT_EQ(0.0f, record.wetGain.load());
    }
}

TEST_F(AudioMixerRuntime, EmbeddedFaderReplacesTheGroupFader)
{
    AudioMixerConstantData data = MakeMixerData();
    AudioMixerConstantData::Effect fader;
    fader.type = kMixerEffectEmbeddedFader;
    fader.groupConstantIndex = 1;
    data.effects = {fader};
    data.effectGUIDs = {Guid(1)};
    // The second value is the volume of Music, and the mixer is built with snapshot 1 as its
    // start. The -40 dB therefore has to be in the fader from creation on, before any Update.
    data.snapshots[1].values = {0.0f, -40.0f, 0.0f, 0.0f, 1.0f};
    Build(data, false, 1);
    // The embedded fader takes over the volume of Music, so the group has no fader unit of its
    // own; having both would apply the volume twice. Drums has no embedded fader and keeps the
    // usual one.
    EXPECT_EQ(nullptr, memory->groupFaderDSPs[1]);
    EXPECT_NE(nullptr, memory->groupFaderDSPs[2]);
    EXPECT_NE(nullptr, memory->effects[0].dsp);
    EXPECT_GT(memory->embeddedFaders[1].levelCoefficient, 0.0f);
    EXPECT_FLOAT_EQ(DecibelToGain(-40.0f), memory->embeddedFaders[1].targetGain.load());
    ConnectMixerOutput(*memory, output);
    PlayConstant(Group(110), 0.5f);
    const float quiet = LastBlockLevel(3);
    StartSnapshotTransition(*memory, 0, 0.0f);
    Update();
    // Snapshot 0 has Music at 0 dB, so the ratio of the two levels is the gain of -40 dB, 0.01.
    EXPECT_NEAR(DecibelToGain(-40.0f), quiet / LastBlockLevel(3), 0.0005f);
}

// Music carries a kit low-pass whose cutoff and resonance come from the
// snapshots: 1000 Hz in "Normal", 4000 Hz in "Quiet".
AudioMixerConstantData LowPassOnMusic()
{
    AudioMixerConstantData data = MakeMixerData();
    // The base data has five slots, 0 to 4, so the cutoff goes into slot 5 and the resonance into
    // slot 6, the last two values of each snapshot.
    const uint32_t cutoff = kSlotCount;
    const uint32_t resonance = kSlotCount + 1;
    data.snapshots[0].values = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1000.0f, 1.0f};
    data.snapshots[1].values = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 4000.0f, 2.0f};
    AudioMixerConstantData::Effect lowPass;
    lowPass.type = FMOD_DSP_TYPE_LOWPASS;
    lowPass.groupConstantIndex = 1;
    // The position in this list is the parameter number of the unit: entry 0 feeds the cutoff and
    // entry 1 the resonance. Swapping them would send the resonance value to the cutoff.
    lowPass.parameterIndices = {cutoff, resonance};
    data.effects = {lowPass};
    data.effectGUIDs = {Guid(800)};
    return data;
}

TEST_F(AudioMixerRuntime, KitLowPassOnAGroupCutsAHighTone)
{
    CapturedConsole console;
    Build(LowPassOnMusic());
    ASSERT_NE(nullptr, memory->effects[0].dsp);
    EXPECT_FALSE(console.Contains("Could not initialise internal audio effect"));
    // Brings the snapshot's cutoff to the unit before any sound is measured.
    Update();
    ConnectMixerOutput(*memory, output);

    // The RMS of a sine is its amplitude divided by the square root of 2, here about 0.354.
    // PlayTone uses an amplitude of 0.5.
    const float sineRms = 0.5f / std::sqrt(2.0f);
    FMOD::Channel* low = PlayTone(Group(110), 300.0f);
    const float lowRms = SettledRms(40, 20);
    // Each tone is stopped before the next one starts, since the measurement cannot tell two tones
    // apart.
    ASSERT_EQ(FMOD_OK, low->stop());
    FMOD::Channel* high = PlayTone(Group(110), 8000.0f);
    const float highRms = SettledRms(40, 20);
    ASSERT_EQ(FMOD_OK, high->stop());
    EXPECT_NEAR(1.0f, lowRms / sineRms, 0.1f); // well inside the pass band
    ASSERT_GT(highRms, 0.0f);
    // 20 dB means that the high tone comes out at a tenth of the low one or less. 8000 Hz lies
    // three octaves above the 1000 Hz cutoff and 300 Hz well below it.
    EXPECT_GE(20.0f * std::log10(lowRms / highRms), 20.0f);

    // The same tone through a group without the effect is not cut.
    PlayTone(Group(130), 8000.0f);
    EXPECT_NEAR(1.0f, SettledRms(40, 20) / sineRms, 0.1f);
}

TEST_F(AudioMixerRuntime, SnapshotParametersReachTheKitUnit)
{
    Build(LowPassOnMusic());
    FMOD::DSP* dsp = memory->effects[0].dsp;
    ASSERT_NE(nullptr, dsp);
    Update();
    float cutoff = 0.0f;
    float resonance = 0.0f;
    // Reads the values back from the FMOD unit itself, so a value that got no further than the
    // mixer's own memory would fail the test.
    ASSERT_EQ(FMOD_OK, dsp->getParameter(0, &cutoff, nullptr, 0));
    ASSERT_EQ(FMOD_OK, dsp->getParameter(1, &resonance, nullptr, 0));
    EXPECT_FLOAT_EQ(1000.0f, cutoff);
    EXPECT_FLOAT_EQ(1.0f, resonance);

    StartSnapshotTransition(*memory, 1, 0.0f);
    Update();
    ASSERT_EQ(FMOD_OK, dsp->getParameter(0, &cutoff, nullptr, 0));
    ASSERT_EQ(FMOD_OK, dsp->getParameter(1, &resonance, nullptr, 0));
    EXPECT_FLOAT_EQ(4000.0f, cutoff);
    EXPECT_FLOAT_EQ(2.0f, resonance);

    // Halfway through a one-second transition the unit has the blend.
    StartSnapshotTransition(*memory, 0, 1.0f);
    Update(0.5f);
    ASSERT_EQ(FMOD_OK, dsp->getParameter(0, &cutoff, nullptr, 0));
    // Half of the second has passed on the way from 4000 Hz to 1000 Hz: 4000 + 0.5 * (1000 - 4000)
    // = 2500.
    EXPECT_NEAR(2500.0f, cutoff, 1.0f);
}

// A plug-in from a registered effect library on Music: its units halve the
// sound routed through the group, and snapshot values reach the effect.
TEST_F(AudioMixerRuntime, PluginEffectOnAGroupChangesTheSound)
{
    // The counters outlive a single test, so they are reset here; otherwise the create and release
    // counts of 1 checked below could include earlier calls.
    EffectTest::Calls() = EffectTest::EffectCalls();
    EffectTest::LibraryDefinitions() = {EffectTest::ScaleDefinition("Halve")};
    RegisterStaticAudioEffectLibrary(&EffectTest::EffectLibrary);
    AudioMixerConstantData data = MakeMixerData();
    // The sixth value is slot kSlotCount, which the effect reads as its scale: 0.5 in the first
    // snapshot and 0.25 in the second.
    data.snapshots[0].values = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f};
    data.snapshots[1].values = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.25f};
    AudioMixerConstantData::Effect plugin;
    plugin.type = kMixerEffectFirstPlugin;
    plugin.groupConstantIndex = 1;
    plugin.parameterIndices = {kSlotCount};
    data.effects = {plugin};
    data.effectGUIDs = {Guid(800)};
    // Type kMixerEffectFirstPlugin refers to the first name in this buffer, and that name has to
    // equal the one in the library's definition for the effect to be found.
    AppendName(data.pluginEffectNameBuffer, "Halve");
    CapturedConsole console;
    Build(data);
    ASSERT_NE(nullptr, memory->effects[0].dsp);
    EXPECT_FALSE(console.Contains("could not be found"));
    EXPECT_EQ(1, EffectTest::Calls().create);
    Update();
    ConnectMixerOutput(*memory, output);

    FMOD::Channel* through = PlayConstant(Group(110), 0.5f);
    // The constant 0.5 is scaled by 0.5 to 0.25. After the transition the scale is 0.25, which
    // gives 0.125.
    EXPECT_NEAR(0.25f, LastBlockLevel(4), 1e-3f);
    StartSnapshotTransition(*memory, 1, 0.0f);
    Update();
    EXPECT_NEAR(0.125f, LastBlockLevel(4), 1e-3f);
    // The sound on Music has to end first, or its share would be added to the level measured
    // through SFX.
    ASSERT_EQ(FMOD_OK, through->stop());
    PlayConstant(Group(130), 0.5f);
    EXPECT_NEAR(0.5f, LastBlockLevel(4), 1e-3f); // SFX has no effect

    // Muting the group tells the effect its input is silent.
    void* state = nullptr;
    // The unit carries the effect's AudioEffectState as its user data, which is how the flags that
    // the plug-in sees can be checked from outside.
    ASSERT_EQ(FMOD_OK, memory->effects[0].dsp->getUserData(&state));
    ASSERT_NE(nullptr, state);
    SetGroupMuted(*memory, 1, true);
    EXPECT_NE(0u, static_cast<AudioEffectState*>(state)->flags & kAudioEffectStateMuted);
    SetGroupMuted(*memory, 1, false);
    EXPECT_EQ(0u, static_cast<AudioEffectState*>(state)->flags & kAudioEffectStateMuted);

    // Destroyed here and not in TearDown so that the release count can be checked. Setting memory
    // to null keeps TearDown from destroying it again.
    DestroyAudioMixerMemory(memory, system);
    memory = nullptr;
    EXPECT_EQ(1, EffectTest::Calls().release);
    UnregisterStaticAudioEffectLibrary(&EffectTest::EffectLibrary);
    int count = 0;
    // With the library gone, enumerating finds no effects and gives null.
    EXPECT_EQ(nullptr, GetAudioEffectDefinitions(count));
}
// Plug-ins that halve, on Music, with wet levels: the wet share goes through
// the effect and the dry share around it; a second effect's dry path is
// scaled by what the first left dry.
TEST_F(AudioMixerRuntime, WetLevelsSplitTheSignalBetweenTheEffectAndItsDryPath)
{
    EffectTest::LibraryDefinitions() = {EffectTest::ScaleDefinition("Halve")};
    RegisterStaticAudioEffectLibrary(&EffectTest::EffectLibrary);
    // About -6.02 dB, the level that converts back to a gain of exactly one half.
    const float half = 20.0f * std::log10(0.5f);
    // Expected levels in numbers: full wet gives 0.25, half wet 0.5 * (0.25 + 0.5) = 0.375, silent
    // wet 0.5, and the chain of two 0.5 * (0.1875 + 0.125) = 0.15625. With one effect, wet1 fills
    // its slot but no effect reads it.
    struct Case
    {
        const char* name;
        int effects;
        float wet0, wet1;
        float level; // of a constant 0.5 through Music
    } cases[] = {
        {"full wet", 1, 0.0f, 0.0f, 0.25f},
        {"half wet", 1, half, 0.0f, 0.5f * (0.5f * 0.5f + 0.5f)},
        {"silent wet: dry only", 1, -80.0f, 0.0f, 0.5f},
        // e0 gives 0.5x; e1 reads 0.5 x 0.5x + 0.5 x x = 0.75x and gives 0.375x;
        // the output takes 0.5 of e1's and (1 - 0.5) x (1 - 0.5) of e0's.
        {"chain of two at half", 2, half, half, 0.5f * (0.5f * 0.375f + 0.25f * 0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioMixerConstantData data = MakeMixerData();
        // Slot 5 is the scale shared by the effects, slot 6 the wet level of the first effect and
        // slot 7 that of the second.
        data.snapshots[0].values = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, c.wet0, c.wet1};
        data.snapshots[1].values = data.snapshots[0].values;
        data.effects.clear();
        data.effectGUIDs.clear();
        for (int e = 0; e < c.effects; ++e)
        {
            AudioMixerConstantData::Effect plugin;
            plugin.type = kMixerEffectFirstPlugin;
            plugin.groupConstantIndex = 1;
            plugin.parameterIndices = {kSlotCount};
            plugin.wetMixLevelIndex = kSlotCount + 1 + static_cast<uint32_t>(e);
            // Links each effect to the one before it in the chain; the first has none. The dry
            // share of the second effect depends on this link, because it is scaled by what the
            // first left dry.
            plugin.prevEffectIndex = e == 0 ? kNoIndex : static_cast<uint32_t>(e - 1);
            data.effects.push_back(plugin);
            data.effectGUIDs.push_back(Guid(800 + 10 * static_cast<uint32_t>(e)));
        }
        // The buffer is emptied so that "Halve" is the first name, the one that
        // kMixerEffectFirstPlugin refers to.
        data.pluginEffectNameBuffer.clear();
        AppendName(data.pluginEffectNameBuffer, "Halve");
        Build(data);
        // An effect with a wet level slot gets a dry path even if its level is 0 dB and the dry
        // share is nothing at first, as in the full wet case.
        for (int e = 0; e < c.effects; ++e)
            ASSERT_TRUE(memory->effects[static_cast<size_t>(e)].hasDryPath);
        Update();
        ConnectMixerOutput(*memory, output);
        FMOD::Channel* through = PlayConstant(Group(110), 0.5f);
        EXPECT_NEAR(c.level, LastBlockLevel(4), 1e-3f);
        ASSERT_EQ(FMOD_OK, through->stop());
        // Build puts a new mixer into memory without destroying an old one, so each case has to
        // clear up its own before the next begins.
        DestroyAudioMixerMemory(memory, system);
        memory = nullptr;
    }
    // Comes after the loop because each case creates its effects from this library anew.
    UnregisterStaticAudioEffectLibrary(&EffectTest::EffectLibrary);
}
}
