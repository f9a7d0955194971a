#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "Runtime/Audio/AudioBuiltInFilters.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Tests/Audio/AudioSceneSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace audio_custom_filter_tests
{
using namespace AudioTest;
using Orvix::GameObject;

// A script side whose every behaviour "has" OnAudioFilterRead and halves
// the block; it records what it was handed.
class HalvingScripting : public ScriptingServices
{
public:
    void* CreateAudioFilterReader(Object& behaviour) override
    {
        ++created;
        return &behaviour;
    }
    bool InvokeAudioFilterRead(void* reader, float* samples, size_t count, int channels) override
    {
        lastReader = reader;
        lastCount = count;
        lastChannels = channels;
        ++reads;
        if (hold != nullptr)
        {
            inside = true;
            while (hold->load())
                std::this_thread::yield();
        }
        for (size_t i = 0; i < count; ++i)
            samples[i] = samples[i] * 0.5f + generated;
        return true;
    }
    void ReleaseAudioFilterReader(void*) override { ++released; }
    // The behaviours' own filters, as the script components keep theirs:
    // one each, made on request, its unit filtering while enabled.
    FMOD::DSP* GetAudioFilterDSP(Object& object, bool create) override
    {
        Behaviour* behaviour = ObjectCast<Behaviour>(&object);
        if (behaviour == nullptr || behaviour->GetClassID() != ClassID_Animation)
            return nullptr;
        IAudio& audio = GetAudioModuleSlot().Get();
        AudioCustomFilter*& filter = filters[behaviour];
        FMOD::DSP* existing = audio.GetCustomFilterDSP(filter);
        if (!create)
            return existing;
        if (filter == nullptr)
            filter = audio.CreateCustomFilter(*behaviour);
        FMOD::DSP* unit = audio.GetOrCreateCustomFilterDSP(filter);
        if (unit != nullptr && unit != existing)
            audio.SetDSPBypass(unit, !behaviour->GetEnabled());
        return unit;
    }
    ~HalvingScripting() override
    {
        for (const std::pair<Behaviour* const, AudioCustomFilter*>& entry : filters)
            GetAudioModuleSlot().Get().DeleteCustomFilter(entry.second);
    }

    float generated = 0.0f; // added to every sample: a script making sound
    int created = 0;
    int released = 0;
    std::atomic<int> reads{0};
    void* lastReader = nullptr;
    size_t lastCount = 0;
    int lastChannels = 0;
    std::atomic<bool>* hold = nullptr;
    std::atomic<bool> inside{false};
    std::map<Behaviour*, AudioCustomFilter*> filters;
};

// The audio module installed as the player installs it.
class AudioCustomFilterTest : public AudioSceneFixture
{
protected:
    void SetUp() override
    {
        AudioSceneFixture::SetUp();
        RunModuleCallbacks(kModuleStartList, nullptr);
        ASSERT_TRUE(GetAudioModuleSlot().IsInstalled());
    }
    void TearDown() override
    {
        AudioSceneFixture::TearDown();
        RunModuleCallbacks(kModuleCleanupList, nullptr);
    }

    GameObject& MakeObject(const char* name) { return *SceneTest::MakePlacedGameObject(made, name, Vector3f::zero, nullptr); }

    // A plain behaviour stands for the script component.
    Behaviour* MakeBehaviour(GameObject& go)
    {
        Behaviour* behaviour = AddTo<Behaviour>(go, ClassID_Animation);
        EXPECT_NE(nullptr, behaviour);
        return behaviour;
    }

    // A 2D source at half volume playing a constant 0.5 (0.25 on each side).
    void PlayConstant() { PlayConstantOn(MakeObject("Source")); }
    void PlayConstantOn(GameObject& go)
    {
        AudioSource* source = AddTo<AudioSource>(go, ClassID_AudioSource);
        ASSERT_NE(nullptr, source);
        source->SetAudioClip(MakeClipOf(ConstantWav(48000, 0.5f), 48000));
        source->SetSpatialBlend(0.0f);
        source->SetVolume(0.5f);
        source->Play();
        manager->Update();
    }

    float MixedLeft()
    {
        const std::vector<float> mix = MixAndRead(System(), 1);
        EXPECT_FALSE(mix.empty());
        return mix.empty() ? -1.0f : mix[mix.size() - 2];
    }
};

TEST_F(AudioCustomFilterTest, TheBaseInterfaceAnswersNothingWithoutTheModule)
{
    IAudio absent;
    GameObject& go = MakeObject("Script");
    Behaviour* behaviour = MakeBehaviour(go);
    ASSERT_NE(nullptr, behaviour);
    EXPECT_EQ(nullptr, absent.CreateCustomFilter(*behaviour));
    EXPECT_EQ(nullptr, absent.GetOrCreateCustomFilterDSP(nullptr));
    EXPECT_EQ(nullptr, absent.GetCustomFilterDSP(nullptr));
    EXPECT_EQ(nullptr, GetAudioModuleSlot().Get().GetOrCreateCustomFilterDSP(nullptr));
}

TEST_F(AudioCustomFilterTest, AnInactiveGameObjectOrAScriptWithoutTheMethodGetsNoFilter)
{
    HalvingScripting scripting;
    ScopedServiceOverride<ScriptingServices> scope(GetScriptingServicesSlot(), scripting);
    GameObject& go = MakeObject("Script");
    Behaviour* behaviour = MakeBehaviour(go);
    ASSERT_NE(nullptr, behaviour);
    go.SetActive(false);
    EXPECT_EQ(nullptr, GetAudioModuleSlot().Get().CreateCustomFilter(*behaviour));
    EXPECT_EQ(0, scripting.created);

    ScriptingServices none; // no OnAudioFilterRead anywhere
    ScopedServiceOverride<ScriptingServices> noScripts(GetScriptingServicesSlot(), none);
    go.SetActive(true);
    EXPECT_EQ(nullptr, GetAudioModuleSlot().Get().CreateCustomFilter(*behaviour));
}

// The unit starts bypassed, filters once its bypass is off, passes the block
// untouched while the behaviour is disabled, and goes with its reader.
TEST_F(AudioCustomFilterTest, TheUnitFollowsBypassAndTheBehaviourAndHandsTheWholeBlock)
{
    HalvingScripting scripting;
    ScopedServiceOverride<ScriptingServices> scope(GetScriptingServicesSlot(), scripting);
    IAudio& audio = GetAudioModuleSlot().Get();
    GameObject& go = MakeObject("Script");
    Behaviour* behaviour = MakeBehaviour(go);
    ASSERT_NE(nullptr, behaviour);
    AudioCustomFilter* filter = audio.CreateCustomFilter(*behaviour);
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(1, scripting.created);
    FMOD::DSP* unit = audio.GetCustomFilterDSP(filter);
    ASSERT_NE(nullptr, unit);
    EXPECT_EQ(unit, audio.GetOrCreateCustomFilterDSP(filter));
    bool bypass = false;
    ASSERT_EQ(FMOD_OK, unit->getBypass(&bypass));
    EXPECT_TRUE(bypass);

    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, System()->getMasterChannelGroup(&master));
    ASSERT_EQ(FMOD_OK, master->addDSP(unit, nullptr));
    PlayConstant();
    EXPECT_NEAR(0.25f, MixedLeft(), 1e-3);
    EXPECT_EQ(0, scripting.reads.load());

    audio.SetDSPBypass(unit, false);
    EXPECT_NEAR(0.125f, MixedLeft(), 1e-3);
    EXPECT_EQ(behaviour, scripting.lastReader);
    EXPECT_EQ(2u * 256u, scripting.lastCount);
    EXPECT_EQ(2, scripting.lastChannels);

    behaviour->SetEnabled(false);
    const int readsBefore = scripting.reads.load();
    EXPECT_NEAR(0.25f, MixedLeft(), 1e-3);
    EXPECT_EQ(readsBefore, scripting.reads.load());

    audio.DeleteCustomFilter(filter);
    EXPECT_EQ(1, scripting.released);
    behaviour->SetEnabled(true);
    EXPECT_NEAR(0.25f, MixedLeft(), 1e-3);
}

// Releasing while the script still reads a block waits for it to return.
TEST_F(AudioCustomFilterTest, ReleaseWaitsForABlockInTheScript)
{
    HalvingScripting scripting;
    std::atomic<bool> hold{true};
    scripting.hold = &hold;
    ScopedServiceOverride<ScriptingServices> scope(GetScriptingServicesSlot(), scripting);
    GameObject& go = MakeObject("Script");
    Behaviour* behaviour = MakeBehaviour(go);
    ASSERT_NE(nullptr, behaviour);
    AudioCustomFilter filter(*behaviour, behaviour);
    ASSERT_NE(nullptr, filter.GetDSP());

    std::vector<float> block(2 * 64, 1.0f);
    std::thread mixer([&] { filter.ReadBlock(block.data(), block.data(), 64, 2, 2); });
    while (!scripting.inside.load())
        std::this_thread::yield();
    std::atomic<bool> released{false};
    std::thread main([&] {
        filter.ReleaseDSP();
        released = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(released.load());
    hold = false;
    mixer.join();
    main.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(nullptr, filter.GetDSP());
    EXPECT_FLOAT_EQ(0.5f, block[0]);
}

const char kListenerKeepsTheUnit[] = "the custom script DSP filter components may only be used by either the AudioSource or AudioListener";

// A source chains the script component's own unit: the block is halved once
// and the reader is made once, however often the chain is looked at.
TEST_F(AudioCustomFilterTest, ASourceChainsTheUnitOfTheScriptComponentBesideIt)
{
    HalvingScripting scripting;
    ScopedServiceOverride<ScriptingServices> scope(GetScriptingServicesSlot(), scripting);
    GameObject& go = MakeObject("Filtered");
    Behaviour* behaviour = MakeBehaviour(go);
    ASSERT_NE(nullptr, behaviour);
    PlayConstantOn(go);
    manager->Update();
    EXPECT_NEAR(0.125f, MixedLeft(), 1e-3);
    EXPECT_EQ(1, scripting.created);
    EXPECT_EQ(behaviour, scripting.lastReader);

    // A disabled component's unit passes the block as it came.
    behaviour->SetEnabled(false);
    EXPECT_NEAR(0.25f, MixedLeft(), 1e-3);
}

// A script component added at run time beside a playing source, or beside a
// listener, filters from the next update on.
TEST_F(AudioCustomFilterTest, AScriptComponentAddedAtRunTimeJoinsTheChainBesideIt)
{
    HalvingScripting scripting;
    ScopedServiceOverride<ScriptingServices> scope(GetScriptingServicesSlot(), scripting);
    GameObject& go = MakeObject("Filtered");
    PlayConstantOn(go);
    EXPECT_NEAR(0.25f, MixedLeft(), 1e-3);
    ASSERT_NE(nullptr, MakeBehaviour(go));
    manager->Update();
    EXPECT_NEAR(0.125f, MixedLeft(), 1e-3);

    GameObject& ears = MakeObject("Ears");
    ASSERT_NE(nullptr, AddTo<AudioListener>(ears, ClassID_AudioListener));
    manager->Update();
    ASSERT_NE(nullptr, MakeBehaviour(ears));
    manager->Update();
    EXPECT_NEAR(0.0625f, MixedLeft(), 1e-3) << "the whole mix halved once more";
    EXPECT_EQ(2, scripting.created);
}

// A listener beside takes the unit from the source and keeps it, which is
// said once: the whole mix, the other source's too, is halved once. Once the
// listener goes, the source takes the unit back.
TEST_F(AudioCustomFilterTest, AListenerBesideASourceTakesTheUnitAndSaysSoOnce)
{
    HalvingScripting scripting;
    ScopedServiceOverride<ScriptingServices> scope(GetScriptingServicesSlot(), scripting);
    CapturedConsole console;
    GameObject& ears = MakeObject("Ears");
    ASSERT_NE(nullptr, MakeBehaviour(ears));
    PlayConstantOn(ears);
    AudioListener* listener = AddTo<AudioListener>(ears, ClassID_AudioListener);
    ASSERT_NE(nullptr, listener);
    PlayConstant(); // elsewhere: reaches the listener's chain only
    for (int frame = 0; frame < 3; ++frame)
        manager->Update();
    EXPECT_NEAR(0.25f, MixedLeft(), 1e-3) << "both sources, halved once: " << console.Text();
    EXPECT_EQ(1, console.Count(kListenerKeepsTheUnit)) << console.Text();
    EXPECT_EQ(1, scripting.created);

    listener->SetEnabled(false);
    for (int frame = 0; frame < 2; ++frame)
        manager->Update();
    EXPECT_NEAR(0.375f, MixedLeft(), 1e-3) << "only the source beside is halved: " << console.Text();
    EXPECT_EQ(1, console.Count(kListenerKeepsTheUnit)) << console.Text();
}
// A source without a clip plays its script component's unit as its main
// channel: what the script makes is heard at the source's volume; stopping
// silences it, and so does releasing the unit. A first filter that is not a
// script's cannot be played, which is said.
TEST_F(AudioCustomFilterTest, ASourceWithoutAClipPlaysItsScriptFilter)
{
    HalvingScripting scripting;
    scripting.generated = 0.5f;
    ScopedServiceOverride<ScriptingServices> scope(GetScriptingServicesSlot(), scripting);
    CapturedConsole console;
    GameObject& go = MakeObject("Synth");
    Behaviour* behaviour = MakeBehaviour(go);
    ASSERT_NE(nullptr, behaviour);
    AudioSource* source = AddTo<AudioSource>(go, ClassID_AudioSource);
    ASSERT_NE(nullptr, source);
    source->SetSpatialBlend(0.0f);
    source->SetVolume(0.5f);
    source->Play();
    manager->Update();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(0.25f, MixedLeft(), 1e-3) << console.Text();
    EXPECT_GT(scripting.reads.load(), 0);
    EXPECT_EQ(2, scripting.lastChannels);
    // A listener coming beside leaves the unit to the source that plays it, and says so.
    AudioListener* listener = AddTo<AudioListener>(go, ClassID_AudioListener);
    ASSERT_NE(nullptr, listener);
    for (int frame = 0; frame < 2; ++frame)
        manager->Update();
    EXPECT_NEAR(0.25f, MixedLeft(), 1e-3) << console.Text();
    EXPECT_EQ(1, console.Count(kListenerKeepsTheUnit)) << console.Text();
    listener->SetEnabled(false);

    source->Stop(true);
    manager->Update();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_NEAR(0.0f, MixedLeft(), 1e-6);

    // Played again, then its unit goes with the script component's filter.
    source->Play();
    manager->Update();
    EXPECT_NEAR(0.25f, MixedLeft(), 1e-3);
    GetAudioModuleSlot().Get().DeleteCustomFilter(scripting.filters[behaviour]);
    scripting.filters.erase(behaviour);
    manager->Update();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_NEAR(0.0f, MixedLeft(), 1e-6);
    EXPECT_FALSE(console.Contains("Error")) << console.Text();

    GameObject& plain = MakeObject("Plain");
    AudioSource* filtered = AddTo<AudioSource>(plain, ClassID_AudioSource);
    ASSERT_NE(nullptr, filtered);
    ASSERT_NE(nullptr, AddTo<AudioLowPassFilter>(plain, ClassID_AudioLowPassFilter));
    filtered->Play();
    EXPECT_FALSE(filtered->IsPlaying());
    EXPECT_TRUE(console.Contains(
        "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Plain)."))
        << console.Text();
}
}
