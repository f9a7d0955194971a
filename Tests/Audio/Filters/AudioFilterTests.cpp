/*
 * Checks the built-in filters and reverb zones from their stored fields, through range checks, to
 * the parameters FMOD receives and the sound that is mixed. Tests add components with AddFilter,
 * change fields, and call Update, CheckConsistency or a wake method. Parameter then reads a
 * filter's unit back. Listening tests play a generated signal through PlayLeft and measure its
 * level or single samples. A filter can only be added where a source or listener already sits,
 * which is what MakeSourceObject provides.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioBuiltInFilters.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Tests/Audio/AudioSceneSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace audio_filter_tests
{
using namespace AudioTest;
using Orvix::GameObject;

// Filters and zones in a scene on the test device (48 kHz, blocks of 256).
class AudioFilterTest : public AudioSceneFixture
{
protected:
    GameObject& MakeObject(const char* name, const Vector3f& position = Vector3f::zero)
    {
        return *SceneTest::MakePlacedGameObject(made, name, position, nullptr);
    }
    // Filters need a source (or listener) beside them.
    GameObject& MakeSourceObject()
    {
        GameObject& go = MakeObject("Filtered");
        EXPECT_NE(nullptr, AddFilter<AudioSource>(go));
        return go;
    }

    // Also adds sources, listeners and zones. A failure is noted with its message but does not end
    // the test, so callers must check for null.
    template<class T>
    T* AddFilter(GameObject& go)
    {
        EngineString error;
        T* added = dynamic_cast<T*>(AddComponent(go, T::kClassID, nullptr, &error));
        EXPECT_TRUE(error.empty()) << error.c_str();
        return added;
    }

    AudioClip* MakeClip(const std::vector<float>& samples)
    {
        // One sample is one frame of a single channel, so the number of samples is also the clip's
        // length.
        return MakeClipOf(MakeWav(1, 1, 48000, 16, Pcm16(samples)), static_cast<int>(samples.size()));
    }

    // Plays `samples` on a 2D source of `go` and returns the left channel of `blocks` blocks.
    std::vector<float> PlayLeft(GameObject& go, const std::vector<float>& samples, int blocks)
    {
        // An object keeps its one source over several calls; later calls only swap the clip.
        AudioSource* source = ObjectCast<AudioSource>(go.QueryComponentByType(ClassID_AudioSource));
        if (source == nullptr)
            source = AddFilter<AudioSource>(go);
        EXPECT_NE(nullptr, source);
        if (source == nullptr)
            return {};
        source->SetAudioClip(MakeClip(samples));
        // Fully 2D, so the listener's distance does not change the source's own level and any
        // difference comes from the filters.
        source->SetSpatialBlend(0.0f);
        source->Play();
        manager->Update();
        manager->Update(); // filters beside are placed with the source's update
        const std::vector<float> mix = MixAndRead(System(), blocks);
        // Stopped so that this source is not heard in the next call's mix.
        source->Stop(true);
        std::vector<float> left;
        // The mix is interleaved stereo, left first.
        for (size_t i = 0; i < mix.size(); i += 2)
            left.push_back(mix[i]);
        return left;
    }

    static float Parameter(AudioFilter& filter, int index)
    {
        // An unlikely value, so a missing unit or a failed read does not pass for a real parameter
        // such as 0.
        float value = -12345.0f;
        FMOD::DSP* dsp = filter.PeekDSP();
        EXPECT_NE(nullptr, dsp);
        if (dsp != nullptr)
        {
            EXPECT_EQ(FMOD_OK, dsp->getParameter(index, &value, nullptr, 0));
        }
        return value;
    }

};

// Lists only the direct children of the root, in stored order; a curve thus counts as one name,
// without its inner fields.
std::vector<std::string> StoredNames(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}

// A sine of amplitude 0.5 at 48 kHz, so its RMS is about 0.354 before any filter.
std::vector<float> Tone(float hz, int frames)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[i] = 0.5f * std::sin(2.0f * 3.14159265f * hz * i / 48000.0f);
    return out;
}

// Measures the second half only, leaving out the source's late start and the filter's settling: of
// 8192 samples it uses those from 4096 on. The input must not be empty, as the sum is divided by
// the number of samples.
float SettledRms(const std::vector<float>& samples)
{
    double sum = 0.0;
    const size_t start = samples.size() / 2;
    for (size_t i = start; i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size() - start)));
}

TEST_F(AudioFilterTest, FiltersStoreTheirFieldsAfterTheBehaviourInTheirOwnOrder)
{
    GameObject& go = MakeSourceObject();
    const std::vector<std::string> behaviour = {"m_GameObject", "m_Enabled"};
    EngineString error;
    // This object has neither source nor listener, so the filter is refused with a message.
    Object* alone = AddComponent(MakeObject("Alone"), ClassID_AudioEchoFilter, nullptr, &error);
    EXPECT_EQ(nullptr, alone);
    EXPECT_FALSE(error.empty());
    // The comparison covers order as well as spelling, so moving a field fails here just as
    // renaming it does. The low-pass curve is stored without the "m_" its member carries.
    struct Case
    {
        int classID;
        std::vector<std::string> fields;
    } cases[] = {
        {ClassID_AudioChorusFilter, {"m_DryMix", "m_WetMix1", "m_WetMix2", "m_WetMix3", "m_Delay", "m_Rate", "m_Depth"}},
        {ClassID_AudioDistortionFilter, {"m_DistortionLevel"}},
        {ClassID_AudioEchoFilter, {"m_Delay", "m_DecayRatio", "m_WetMix", "m_DryMix"}},
        {ClassID_AudioHighPassFilter, {"m_CutoffFrequency", "m_HighpassResonanceQ"}},
        {ClassID_AudioLowPassFilter, {"m_CutoffFrequency", "m_LowpassResonanceQ", "lowpassLevelCustomCurve"}},
        {ClassID_AudioReverbFilter,
         {"m_DryLevel", "m_Room", "m_RoomHF", "m_RoomRolloff", "m_DecayTime", "m_DecayHFRatio", "m_ReflectionsLevel", "m_ReverbLevel",
          "m_ReverbDelay", "m_Diffusion", "m_Density", "m_HFReference", "m_RoomLF", "m_LFReference", "m_ReflectionsDelay", "m_ReverbPreset"}},
        {ClassID_AudioReverbZone,
         {"m_MinDistance", "m_MaxDistance", "m_ReverbPreset", "m_Room", "m_RoomHF", "m_DecayTime", "m_DecayHFRatio", "m_Reflections",
          "m_ReflectionsDelay", "m_Reverb", "m_ReverbDelay", "m_HFReference", "m_RoomRolloffFactor", "m_Diffusion", "m_Density",
          "m_LFReference", "m_RoomLF"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        Object* component = AddComponent(go, c.classID, nullptr, nullptr);
        ASSERT_NE(nullptr, component);
        std::vector<std::string> expected = behaviour;
        expected.insert(expected.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(expected, StoredNames(*component));
        // A zone is a behaviour of its own and not a filter, hence the different base.
        EXPECT_TRUE(Object::IsDerivedFromClassID(c.classID, c.classID == ClassID_AudioReverbZone ? ClassID_Behaviour : ClassID_AudioFilter));
    }
}

TEST_F(AudioFilterTest, TheConsistencyCheckClampsWhatTheDataHolds)
{
    GameObject& go = MakeSourceObject();
    AudioChorusFilter* chorus = AddFilter<AudioChorusFilter>(go);
    AudioEchoFilter* echo = AddFilter<AudioEchoFilter>(go);
    AudioHighPassFilter* highPass = AddFilter<AudioHighPassFilter>(go);
    AudioReverbFilter* reverb = AddFilter<AudioReverbFilter>(go);
    ASSERT_TRUE(chorus != nullptr && echo != nullptr && highPass != nullptr && reverb != nullptr);
    struct Case
    {
        // A delay of 0 rises to 0.1, 250 falls to 100, and 40 lies in range and stays.
        float stored, loaded;
    } chorusDelays[] = {{0.0f, 0.1f}, {250.0f, 100.0f}, {40.0f, 40.0f}};
    for (const Case& c : chorusDelays)
    {
        chorus->m_Delay = c.stored;
        chorus->CheckConsistency();
        EXPECT_FLOAT_EQ(c.loaded, chorus->m_Delay);
    }
    echo->m_Delay = 2;
    echo->CheckConsistency();
    EXPECT_EQ(10u, echo->m_Delay);
    // The check corrects the field; Update is what carries it to the unit here.
    echo->Update();
    EXPECT_FLOAT_EQ(10.0f, Parameter(*echo, 0));
    // Seen as unsigned this is 4294967291 and would be cut to the upper limit; compared as signed
    // it lies below 10 and becomes 10.
    echo->m_Delay = static_cast<unsigned int>(-5); // a wrapped negative compares as signed
    echo->CheckConsistency();
    EXPECT_EQ(10u, echo->m_Delay);
    highPass->m_HighpassResonanceQ = 0.5f;
    highPass->CheckConsistency();
    EXPECT_FLOAT_EQ(1.0f, highPass->m_HighpassResonanceQ);
    reverb->m_RoomRolloff = 25.0f;
    reverb->CheckConsistency();
    EXPECT_FLOAT_EQ(10.0f, reverb->m_RoomRolloff);
}

// Loading wakes components without their consistency check: each filter
// brings what its file held into range as it wakes, and its unit hears the
// corrected value. A later wake (activation) keeps what a script set.
TEST_F(AudioFilterTest, StoredValuesAreBroughtIntoRangeWhenAFilterLoads)
{
    GameObject& go = MakeSourceObject();
    AudioChorusFilter* chorus = AddFilter<AudioChorusFilter>(go);
    AudioDistortionFilter* distortion = AddFilter<AudioDistortionFilter>(go);
    AudioEchoFilter* echo = AddFilter<AudioEchoFilter>(go);
    AudioHighPassFilter* highPass = AddFilter<AudioHighPassFilter>(go);
    AudioLowPassFilter* lowPass = AddFilter<AudioLowPassFilter>(go);
    AudioReverbFilter* reverb = AddFilter<AudioReverbFilter>(go);
    ASSERT_TRUE(chorus != nullptr && distortion != nullptr && echo != nullptr && highPass != nullptr && lowPass != nullptr &&
                reverb != nullptr);
    struct Case
    {
        const char* label;
        AudioFilter* filter;
        // The echo's delay is an unsigned int, so a float pointer cannot stand for it; the loop
        // writes and reads that one by name.
        float* field; // null: the echo's whole-number delay
        float stored, loaded;
        int parameter; // -1: the value never reaches the unit
    } cases[] = {
        {"chorus delay 0", chorus, &chorus->m_Delay, 0.0f, 0.1f, 4},
        {"chorus delay 250", chorus, &chorus->m_Delay, 250.0f, 100.0f, 4},
        {"chorus depth 3", chorus, &chorus->m_Depth, 3.0f, 1.0f, 6},
        {"distortion 2", distortion, &distortion->m_DistortionLevel, 2.0f, 1.0f, 0},
        {"echo delay 2", echo, nullptr, 2.0f, 10.0f, 0},
        {"echo wet mix 4", echo, &echo->m_WetMix, 4.0f, 1.0f, 4},
        {"high-pass resonance 0.5", highPass, &highPass->m_HighpassResonanceQ, 0.5f, 1.0f, 1},
        {"high-pass cutoff 5", highPass, &highPass->m_CutoffFrequency, 5.0f, 10.0f, 0},
        {"low-pass cutoff 50000", lowPass, &lowPass->m_CutoffFrequency, 50000.0f, 22000.0f, 0},
        {"reverb room rolloff 25", reverb, &reverb->m_RoomRolloff, 25.0f, 10.0f, -1},
        {"reverb dry level 100", reverb, &reverb->m_DryLevel, 100.0f, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (c.field != nullptr)
            *c.field = c.stored;
        else
            echo->m_Delay = static_cast<unsigned int>(c.stored);
        // Neither CheckConsistency nor Update is called, so both the corrected field and the
        // unit's value must come from this wake alone.
        c.filter->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
        const float now = c.field != nullptr ? *c.field : static_cast<float>(echo->m_Delay);
        EXPECT_FLOAT_EQ(c.loaded, now);
        if (c.parameter >= 0)
        {
            EXPECT_FLOAT_EQ(c.loaded, Parameter(*c.filter, c.parameter));
        }
    }

    // The same 50000 that became 22000 on loading in the table above must survive an activation.
    lowPass->m_CutoffFrequency = 50000.0f; // as a script sets it
    lowPass->OnCreatedOrLoaded(kAwakeActivated);
    EXPECT_FLOAT_EQ(50000.0f, lowPass->m_CutoffFrequency);
}

// A reverb zone as its file stores it (after the Behaviour part), with
// values out of range.
struct StoredZone
{
    // Types and order follow the field list expected of the zone in the storage test above; a
    // change to the zone's layout has to be made here as well.
    PPtr<Object> gameObject;
    uint8_t enabled = 1;
    // The minimum exceeds the maximum on purpose; waking has to raise the maximum to 8.
    float minDistance = 8.0f, maxDistance = 5.0f;
    // With any other preset the preset's row would replace the stored values, and their clamping
    // could not be seen.
    int preset = kReverbPresetUser;
    int room = 500, roomHF = -20000;
    float decayTime = 50.0f, decayHFRatio = 0.0f;
    int reflections = 5000;
    float reflectionsDelay = 0.9f;
    int reverb = -20000;
    float reverbDelay = -1.0f, hfReference = 500.0f, roomRolloffFactor = 25.0f, diffusion = 200.0f, density = -5.0f;
    float lfReference = 5000.0f;
    int roomLF = 10;
    static const char* GetTypeString() { return "AudioReverbZone"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // Pads after the one-byte flag. Without it the values that follow would be read from
        // shifted bytes.
        transfer.Align();
        transfer.Transfer(minDistance, "m_MinDistance");
        transfer.Transfer(maxDistance, "m_MaxDistance");
        transfer.Transfer(preset, "m_ReverbPreset");
        transfer.Transfer(room, "m_Room");
        transfer.Transfer(roomHF, "m_RoomHF");
        transfer.Transfer(decayTime, "m_DecayTime");
        transfer.Transfer(decayHFRatio, "m_DecayHFRatio");
        transfer.Transfer(reflections, "m_Reflections");
        transfer.Transfer(reflectionsDelay, "m_ReflectionsDelay");
        transfer.Transfer(reverb, "m_Reverb");
        transfer.Transfer(reverbDelay, "m_ReverbDelay");
        transfer.Transfer(hfReference, "m_HFReference");
        transfer.Transfer(roomRolloffFactor, "m_RoomRolloffFactor");
        transfer.Transfer(diffusion, "m_Diffusion");
        transfer.Transfer(density, "m_Density");
        transfer.Transfer(lfReference, "m_LFReference");
        transfer.Transfer(roomLF, "m_RoomLF");
    }
};

// A zone read from its file brings every value into range as it wakes.
TEST_F(AudioFilterTest, AZoneBringsItsStoredValuesIntoRangeWhenLoaded)
{
    // Created directly, without a game object, so the test has to destroy it itself at the end.
    AudioReverbZone* zone =
        ObjectCast<AudioReverbZone>(Object::CreateByClassID(ClassID_AudioReverbZone, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, zone);
    StoredZone stored;
    const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
    ASSERT_TRUE(ReadObjectFromVector(*zone, bytes, 0));
    // Reading alone corrects nothing: the maximum is still below the minimum of 8.
    EXPECT_FLOAT_EQ(5.0f, zone->GetMaxDistance()); // read as stored
    zone->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
    EXPECT_FLOAT_EQ(8.0f, zone->GetMinDistance());
    EXPECT_FLOAT_EQ(8.0f, zone->GetMaxDistance());
    // A value moves to the end of the range it overshot: the room from 500 down to 0, the room HF
    // from -20000 up to -10000.
    EXPECT_EQ(0, zone->m_Room);
    EXPECT_EQ(-10000, zone->m_RoomHF);
    EXPECT_EQ(0, zone->m_RoomLF);
    EXPECT_FLOAT_EQ(20.0f, zone->m_DecayTime);
    EXPECT_FLOAT_EQ(0.1f, zone->m_DecayHFRatio);
    EXPECT_EQ(1000, zone->m_Reflections);
    EXPECT_FLOAT_EQ(0.3f, zone->m_ReflectionsDelay);
    EXPECT_EQ(-10000, zone->m_Reverb);
    EXPECT_FLOAT_EQ(0.0f, zone->m_ReverbDelay);
    EXPECT_FLOAT_EQ(1000.0f, zone->m_HFReference);
    EXPECT_FLOAT_EQ(1000.0f, zone->m_LFReference);
    EXPECT_FLOAT_EQ(100.0f, zone->m_Diffusion);
    EXPECT_FLOAT_EQ(0.0f, zone->m_Density);
    EXPECT_FLOAT_EQ(0.0f, zone->m_RoomRolloffFactor); // the preset's properties set it to 0 in any case
    DestroySingleObject(zone);
}

TEST_F(AudioFilterTest, ALowPassWithoutKeysGetsTheLevelOfItsCutoff)
{
    GameObject& go = MakeSourceObject();
    AudioLowPassFilter* lowPass = AddFilter<AudioLowPassFilter>(go);
    ASSERT_NE(nullptr, lowPass);
    // Empties the curve, which makes the check put a single key back at time 0.
    lowPass->m_LowpassLevelCustomCurve.Assign(nullptr, nullptr);
    lowPass->CheckConsistency();
    ASSERT_EQ(1, lowPass->m_LowpassLevelCustomCurve.GetKeyCount());
    EXPECT_FLOAT_EQ(0.0f, lowPass->m_LowpassLevelCustomCurve.GetKey(0).time);
    // The default cutoff is 5000 Hz, and 1 - 5000 / 22000 = 0.7727. Dividing by the 21990 Hz span
    // of the distance formula would give 0.7731, which is outside the tolerance.
    EXPECT_NEAR(0.7727f, lowPass->m_LowpassLevelCustomCurve.GetKey(0).value, 1e-4);
}

TEST_F(AudioFilterTest, AReverbPresetOverwritesTheRoomOnEveryUpdateButKeepsTheDryLevel)
{
    GameObject& go = MakeSourceObject();
    AudioReverbFilter* reverb = AddFilter<AudioReverbFilter>(go);
    ASSERT_NE(nullptr, reverb);
    reverb->m_DryLevel = -500.0f;
    reverb->m_ReflectionsDelay = 0.05f;
    reverb->m_RoomRolloff = 10.0f;
    // Written straight to the field, not through the setter, so it is Update that must apply the
    // preset.
    reverb->m_ReverbPreset = 2;
    reverb->Update();
    EXPECT_FLOAT_EQ(-1000.0f, reverb->m_Room);
    EXPECT_FLOAT_EQ(-6000.0f, reverb->m_RoomHF);
    // The dry level and the reflections delay are not taken from the preset and keep what was set
    // above.
    EXPECT_FLOAT_EQ(-500.0f, reverb->m_DryLevel);
    EXPECT_FLOAT_EQ(0.05f, reverb->m_ReflectionsDelay);
    // The unit's parameters in their order; the rolloff is none of them.
    const float sent[] = {-500.0f, -1000.0f, -6000.0f, 0.17f, 0.1f, -1204.0f, 0.05f, 207.0f, 0.002f, 100.0f, 100.0f, 5000.0f, 0.0f, 250.0f};
    // Indices 0 to 2 are dry level, room and room HF; index 6 is the reflections delay set above.
    // The rolloff of 10 appears nowhere in the list.
    for (int i = 0; i < 14; ++i)
        EXPECT_FLOAT_EQ(sent[i], Parameter(*reverb, i)) << i;
    // A script edit is lost below the user preset, kept on it.
    reverb->m_Room = -3000.0f;
    reverb->Update();
    EXPECT_FLOAT_EQ(-1000.0f, reverb->m_Room);
    // Choosing the user preset stops the overwriting, so the next edit of the room reaches the
    // unit.
    reverb->SetReverbPreset(kReverbPresetUser);
    reverb->m_Room = -3000.0f;
    reverb->Update();
    EXPECT_FLOAT_EQ(-3000.0f, Parameter(*reverb, 1));
}

TEST_F(AudioFilterTest, AFilterBypassesItsUnitWhileDisabledAndReleasesItWithTheKit)
{
    GameObject& go = MakeSourceObject();
    AudioDistortionFilter* distortion = AddFilter<AudioDistortionFilter>(go);
    ASSERT_NE(nullptr, distortion);
    // The unit exists as soon as the filter is added, before any update.
    ASSERT_NE(nullptr, distortion->PeekDSP());
    bool bypass = true;
    ASSERT_EQ(FMOD_OK, distortion->PeekDSP()->getBypass(&bypass));
    EXPECT_FALSE(bypass);
    distortion->SetEnabled(false);
    ASSERT_EQ(FMOD_OK, distortion->PeekDSP()->getBypass(&bypass));
    EXPECT_TRUE(bypass);
    manager->CloseFMOD();
    // Closing FMOD releases the units, so the filter must drop its pointer or it would keep a
    // dangling one.
    EXPECT_EQ(nullptr, distortion->PeekDSP());
}

TEST_F(AudioFilterTest, ALowPassAt1000HzBesideASourceCutsItsHighToneFarMoreThanItsLowOne)
{
    GameObject& go = MakeSourceObject();
    AudioLowPassFilter* lowPass = AddFilter<AudioLowPassFilter>(go);
    ASSERT_NE(nullptr, lowPass);
    lowPass->m_CutoffFrequency = 1000.0f;
    lowPass->Update();
    // 32 blocks of 256 frames are exactly the tone's 8192.
    const float low = SettledRms(PlayLeft(go, Tone(300.0f, 8192), 32));
    const float high = SettledRms(PlayLeft(go, Tone(8000.0f, 8192), 32));
    // Makes sure the low tone was heard at all, since a ratio of two near-silent levels would mean
    // nothing.
    ASSERT_GT(low, 0.05f);
    // 20 dB is a factor of ten in level.
    EXPECT_GT(20.0f * std::log10(low / high), 20.0f);
}

// The low-pass beside a source closes along its curve with the listener's
// distance over the source's maximum: level 0.5 at half the maximum gives
// 22000 - 21990 x 0.5 Hz; near, the tone passes, past the maximum it is cut.
TEST_F(AudioFilterTest, ALowPassCurveClosesWithTheListenersDistance)
{
    GameObject& ears = MakeObject("Ears", Vector3f::zero);
    ASSERT_NE(nullptr, AddFilter<AudioListener>(ears));
    // Level 0 at the source and level 1 at its maximum distance.
    const Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    const std::vector<float> tone = Tone(2000.0f, 8192);
    // A source at `x` with a low-pass of that curve (`curved`) or of one key.
    auto placed = [&](float x, bool curved) -> std::pair<GameObject*, AudioLowPassFilter*> {
        // The listener stands at the origin, so x is also the distance.
        GameObject& go = MakeObject("Filtered", Vector3f(x, 0.0f, 0.0f));
        AudioSource* source = AddFilter<AudioSource>(go);
        AudioLowPassFilter* lowPass = AddFilter<AudioLowPassFilter>(go);
        if (source == nullptr || lowPass == nullptr)
            return {nullptr, nullptr};
        // With a maximum of 500, the x values 1, 250 and 900 give curve positions 0.002, 0.5 and
        // 1.8.
        source->SetMaxDistance(500.0f);
        if (curved)
            lowPass->m_LowpassLevelCustomCurve.Assign(keys, keys + 2);
        return {&go, lowPass};
    };

    const std::pair<GameObject*, AudioLowPassFilter*> oneKey = placed(250.0f, false);
    ASSERT_NE(nullptr, oneKey.second);
    // Two blocks suffice, as only the field is checked and the update inside PlayLeft is what
    // would change it.
    PlayLeft(*oneKey.first, tone, 2);
    EXPECT_FLOAT_EQ(5000.0f, oneKey.second->m_CutoffFrequency) << "one key: the cutoff stays";

    const std::pair<GameObject*, AudioLowPassFilter*> half = placed(250.0f, true);
    ASSERT_NE(nullptr, half.second);
    PlayLeft(*half.first, tone, 2);
    // 22000 - 21990 x 0.5 = 11005; the field itself is rewritten, not just the unit's parameter.
    EXPECT_FLOAT_EQ(11005.0f, half.second->m_CutoffFrequency);
    EXPECT_FLOAT_EQ(11005.0f, Parameter(*half.second, 0));

    // Each unit filters from its first block at its distance's cutoff.
    const std::pair<GameObject*, AudioLowPassFilter*> nearby = placed(1.0f, true);
    const std::pair<GameObject*, AudioLowPassFilter*> far = placed(900.0f, true); // held at the curve's end
    ASSERT_NE(nullptr, far.second);
    const float nearRms = SettledRms(PlayLeft(*nearby.first, tone, 32));
    const float farRms = SettledRms(PlayLeft(*far.first, tone, 32));
    // Position 1.8 is past the last key, so level 1 applies: 22000 - 21990 = 10 Hz.
    EXPECT_FLOAT_EQ(10.0f, far.second->m_CutoffFrequency);
    // The unfiltered tone measures about 0.354, so 0.3 means that it passes nearly whole.
    ASSERT_GT(nearRms, 0.3f);
    // The floor of 1e-9 avoids a division by zero if the far tone is fully silent; 40 dB is a
    // factor of 100.
    EXPECT_GT(20.0f * std::log10(nearRms / std::max(farRms, 1e-9f)), 40.0f);
}

TEST_F(AudioFilterTest, AnEchoBesideASourceRepeatsItAfterItsDelayAtTheDecayTimesTheWetMix)
{
    GameObject& go = MakeSourceObject();
    AudioEchoFilter* echo = AddFilter<AudioEchoFilter>(go);
    ASSERT_NE(nullptr, echo);
    echo->m_Delay = 100; // 4800 frames at 48 kHz
    echo->m_WetMix = 0.6f;
    echo->Update();
    // One non-zero sample followed by silence, so that a later sound can only be the echo.
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 0.5f;
    // 24 blocks give 6144 frames, enough for the source's late start plus the 4800 of the delay.
    const std::vector<float> left = PlayLeft(go, impulse, 24);
    ASSERT_GT(left.size(), 4801u);
    size_t start = 0;
    while (start < left.size() && left[start] == 0.0f)
        ++start; // the source starts with the block after its update
    ASSERT_LT(start + 4800, left.size());
    // The first 0.5 is the echo's default decay ratio, not the impulse's height: an impulse heard
    // at 0.5 comes back at 0.5 x 0.6 x 0.5 = 0.15.
    EXPECT_NEAR(0.5f * 0.6f * left[start], left[start + 4800], 1e-3);
}

TEST_F(AudioFilterTest, ANewZoneUsesPresetOneAndPresetChangesRewriteItsFields)
{
    GameObject& go = MakeSourceObject();
    AudioReverbZone* zone = AddFilter<AudioReverbZone>(go);
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(1, zone->GetReverbPreset());
    EXPECT_EQ(-1000, zone->m_Room);
    EXPECT_EQ(-100, zone->m_RoomHF);
    EXPECT_FLOAT_EQ(1.49f, zone->m_DecayTime);
    EXPECT_FLOAT_EQ(100.0f, zone->m_Diffusion);
    // Changed by hand first, so the 0 below shows that choosing a preset resets the rolloff as
    // well.
    zone->m_RoomRolloffFactor = 4.0f;
    zone->SetReverbPreset(5);
    EXPECT_FLOAT_EQ(0.0f, zone->m_RoomRolloffFactor);
    EXPECT_EQ(-6000, zone->m_RoomHF);
    // The table's first rows, as the kit publishes them.
    EXPECT_EQ(-10000, GetReverbPresetRow(0).Room);
    EXPECT_EQ(831u, GetReverbPresetRow(0).Flags);
    EXPECT_EQ(-1, GetReverbPresetRow(0).Environment);
    // Rows near the end are checked too, since a row missing in between would shift them.
    EXPECT_FLOAT_EQ(17.23f, GetReverbPresetRow(25).DecayTime);
    EXPECT_EQ(774, GetReverbPresetRow(26).Reverb);
}

TEST_F(AudioFilterTest, AZoneChecksItsValuesAndSendsItsOwnOnTheUserPreset)
{
    GameObject& go = MakeSourceObject();
    AudioReverbZone* zone = AddFilter<AudioReverbZone>(go);
    ASSERT_NE(nullptr, zone);
    ASSERT_NE(nullptr, zone->GetKitReverb());
    zone->SetMinDistance(8.0f);
    // 5 lies below the minimum of 8, so the setter raises the maximum to 8.
    zone->SetMaxDistance(5.0f);
    EXPECT_FLOAT_EQ(8.0f, zone->GetMaxDistance());
    zone->SetReverbPreset(kReverbPresetUser);
    EXPECT_EQ(-1000, zone->m_Room); // the current values stay
    zone->m_HFReference = 500.0f;
    zone->m_ReflectionsDelay = 0.9f;
    // The two fields above were written directly, past any setter; they are brought into range
    // first and only then sent.
    zone->VerifyValues();
    zone->SetFMODValues();
    EXPECT_FLOAT_EQ(1000.0f, zone->m_HFReference);
    EXPECT_FLOAT_EQ(0.3f, zone->m_ReflectionsDelay);
    FMOD_REVERB_PROPERTIES sent{};
    // Reads the values back from FMOD, which shows what was really sent and not just what the
    // fields hold.
    ASSERT_EQ(FMOD_OK, zone->GetKitReverb()->getProperties(&sent));
    EXPECT_EQ(831u, sent.Flags);
    EXPECT_EQ(-1, sent.Environment);
    EXPECT_FLOAT_EQ(1000.0f, sent.HFReference);
    EXPECT_EQ(-1000, sent.Room);
    float minDistance = 0.0f, maxDistance = 0.0f;
    ASSERT_EQ(FMOD_OK, zone->GetKitReverb()->get3DAttributes(nullptr, &minDistance, &maxDistance));
    EXPECT_FLOAT_EQ(8.0f, minDistance);
    EXPECT_FLOAT_EQ(8.0f, maxDistance);
}

TEST_F(AudioFilterTest, AZoneIsHeardWithinItsMaximumDistanceOnly)
{
    GameObject& listener = MakeObject("Ears", Vector3f::zero);
    ASSERT_NE(nullptr, AddFilter<AudioListener>(listener));
    // At 100 units from the listener the zone is beyond its default maximum distance.
    GameObject& place = MakeObject("Hall", Vector3f(100.0f, 0.0f, 0.0f));
    AudioReverbZone* zone = AddFilter<AudioReverbZone>(place);
    ASSERT_NE(nullptr, zone);
    zone->SetReverbPreset(10); // a long hall
    zone->SetFMODValues();
    GameObject& go = MakeSourceObject();
    // 480 frames, or 10 ms, so the dry sound is long over when the tail is measured.
    std::vector<float> burst(480, 0.5f);
    // Takes the peak from frame 4000 on, where only reverberation can still sound.
    const auto tail = [](const std::vector<float>& left) {
        float peak = 0.0f;
        for (size_t i = 4000; i < left.size(); ++i)
            peak = std::max(peak, std::fabs(left[i]));
        return peak;
    };
    const float outside = tail(PlayLeft(go, burst, 40));
    EXPECT_LT(outside, 1e-4f);
    // Puts the listener at the zone's centre; the updates inside PlayLeft pass the new position on
    // before the mix.
    ObjectCast<Transform>(listener.QueryComponentByType(ClassID_Transform))->SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
    const float inside = tail(PlayLeft(go, burst, 40));
    EXPECT_GT(inside, 1e-3f);
}
}
