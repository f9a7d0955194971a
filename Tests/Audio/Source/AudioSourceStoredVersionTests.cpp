// AudioSources stored by the first two layouts read into today's fields.
#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace audio_source_stored_version_tests
{
// The fields a source's Behaviour part stores.
struct StoredBehaviour
{
    PPtr<Object> gameObject; // stored as PPtr<GameObject>; only its name and size matter here
    uint8_t enabled = 1;
    template<class T>
    void TransferBehaviour(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The padding after the one-byte flag is part of the stored layout, so the derived
        // struct's first field starts at the aligned position.
        transfer.Align();
    }
};

// Version 1: the rolloff as a factor between two volume limits.
struct StoredSourceV1 : StoredBehaviour
{
    PPtr<Object> clip;
    bool playOnAwake = false;
    // With these numbers the factor curve meets both limits: at distance 0 it gives 0.8 / 0.5 =
    // 1.6, held at 0.9, and from distance 15 on 0.8 / 8 = 0.1 is the floor.
    float volume = 0.8f, pitch = 1.5f, minVolume = 0.1f, maxVolume = 0.9f, rolloffFactor = 0.5f;
    bool loop = true;
    // The struct takes the real class's type name, so the tree generated from it describes an
    // AudioSource.
    static const char* GetTypeString() { return "AudioSource"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The order of the calls is the order of the bytes, and the names are what the tree offers
        // for matching fields, so neither may change: both describe data already stored.
        TransferBehaviour(transfer);
        // The version is what tells this layout from today's and lets the read convert the rolloff
        // fields.
        transfer.SetVersion(1);
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
    }
};

// Version 2: today's fields, with the curves' key times in world distances.
struct StoredSourceV2 : StoredBehaviour
{
    PPtr<Object> group, clip;
    bool playOnAwake = true;
    float volume = 0.5f, pitch = 1.0f;
    bool loop = false, mute = false;
    int priority = 100;
    // The maximum distance is also the divisor for the stored key times, so the expected times in
    // the tests depend on this 500.
    float doppler = 1.0f, minDistance = 2.0f, maxDistance = 500.0f, pan = 0.0f;
    int rolloffMode = 2;
    bool bypass = false, bypassListener = false, bypassReverb = false;
    // The curves start without keys; a test assigns the ones it looks at, and an empty rolloff is
    // itself a case for the wake from file.
    AnimationCurve rolloff, panLevel, spread, reverbMix;
    static const char* GetTypeString() { return "AudioSource"; }
    template<class T>
    void Transfer(T& transfer)
    {
        TransferBehaviour(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(group, "OutputAudioMixerGroup");
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(loop, "Loop");
        transfer.Transfer(mute, "Mute");
        // Loop and Mute are packed as neighbouring bytes and padded once together, as are the
        // three bypass flags below.
        transfer.Align();
        transfer.Transfer(priority, "Priority");
        transfer.Transfer(doppler, "DopplerLevel");
        transfer.Transfer(minDistance, "MinDistance");
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(pan, "Pan2D");
        transfer.Transfer(rolloffMode, "rolloffMode");
        transfer.Transfer(bypass, "BypassEffects");
        transfer.Transfer(bypassListener, "BypassListenerEffects");
        transfer.Transfer(bypassReverb, "BypassReverbZones");
        transfer.Align();
        // The four curves are stored in the order of their GetCustomCurve indices: rolloff 0, pan
        // level 1, spread 2, reverb mix 3.
        transfer.Transfer(rolloff, "rolloffCustomCurve");
        transfer.Transfer(panLevel, "panLevelCustomCurve");
        transfer.Transfer(spread, "spreadCustomCurve");
        transfer.Transfer(reverbMix, "reverbZoneMixCustomCurve");
    }
};

// Holds the one source under test and destroys it after the test. ReadStored overwrites the
// pointer, so a test that reads twice has to destroy the first source itself.
class AudioSourceStoredVersion : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesAndMessagesReady(); }
    void TearDown() override
    {
        // Null when no source was made, or when the test destroyed it and cleared the pointer.
        if (source != nullptr)
            DestroySingleObject(source);
    }

    // Turns a stored struct into a real source: the struct's own Transfer yields both the type
    // tree and the bytes, and a new AudioSource then reads those bytes guided by that tree. It
    // returns null if the source can't be created, which callers check, because ASSERT macros
    // don't work in a function that returns a value.
    template<class Stored>
    AudioSource* ReadStored(Stored& stored)
    {
        TypeTree tree;
        GenerateValueTree(stored, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
        // Kept in the fixture before the read, so TearDown destroys it even if a later check ends
        // the test.
        source = ObjectCast<AudioSource>(Object::CreateByClassID(ClassID_AudioSource, 0, kMemBaseObject, kCreateObjectDefault));
        if (source == nullptr)
            return nullptr;
        // The read has to use up exactly the bytes written; a wrong field size or a missing
        // alignment shows here before any value is compared.
        EXPECT_EQ(bytes.size(), SceneTransferTest::ReadObjectGuided(*source, tree, bytes, 0));
        return source;
    }

    AudioSource* source = nullptr;
};

TEST_F(AudioSourceStoredVersion, VersionOneBuildsACustomRolloffOverTheMaximumDistance)
{
    StoredSourceV1 stored;
    AudioSource* read = ReadStored(stored);
    ASSERT_NE(nullptr, read);
    EXPECT_FLOAT_EQ(0.8f, read->GetVolume());
    EXPECT_FLOAT_EQ(1.5f, read->GetPitch());
    EXPECT_TRUE(read->GetLoop());
    EXPECT_FALSE(read->GetPlayOnAwake());
    EXPECT_EQ(AudioSource::kRolloffCustom, read->GetRolloffMode());
    const float maxDistance = read->GetMaxDistance();
    ASSERT_FLOAT_EQ(500.0f, maxDistance); // not stored by version 1: today's default
    // The 13 doubled distances from 0.1 to 409.6 and the two ends make 15 keys, so key 6 lies at
    // 0.1 x 2^5 = 3.2 and key 14 at 500.
    const AnimationCurve& curve = read->GetCustomCurve(0);
    // 0, then 0.1 doubling while below 500 (0.1 x 2^12 = 409.6), then 500.
    ASSERT_EQ(15, curve.GetKeyCount());
    // v(x) = clamp(0.8 / (1 + 0.5 (x - 1)), 0.1, 0.9), at x / 500.
    auto v = [](float x) {
        const float d = 1.0f + 0.5f * (x - 1.0f);
        // For example, x = 3.2 gives d = 2.1 and a value of about 0.381, between the limits; x =
        // 500 gives about 0.003, raised to 0.1.
        return std::max(0.1f, std::min(0.9f, 0.8f * (d > 0.0f ? 1.0f / d : 1.0f)));
    };
    EXPECT_FLOAT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_FLOAT_EQ(v(0.0f), curve.GetKey(0).value);
    EXPECT_FLOAT_EQ(0.1f / 500.0f, curve.GetKey(1).time);
    EXPECT_FLOAT_EQ(v(0.1f), curve.GetKey(1).value);
    EXPECT_FLOAT_EQ(3.2f / 500.0f, curve.GetKey(6).time);
    EXPECT_FLOAT_EQ(v(3.2f), curve.GetKey(6).value);
    // Slopes were per unit of distance: per unit of the normalised time now.
    EXPECT_NEAR((v(3.2f) - v(3.2f - 0.32f)) / 0.32f * 500.0f, curve.GetKey(6).inSlope, 1e-2);
    // The two slopes are one-sided differences over a tenth of the key's distance, so they differ:
    // about -49.09 coming in and -42.14 going out.
    EXPECT_NEAR((v(3.2f + 0.32f) - v(3.2f)) / 0.32f * 500.0f, curve.GetKey(6).outSlope, 1e-2);
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(14).time);
    EXPECT_FLOAT_EQ(0.1f, curve.GetKey(14).value);
}

TEST_F(AudioSourceStoredVersion, VersionTwoCurvesTakeTheirTimesOverTheMaximumDistance)
{
    StoredSourceV2 stored;
    Keyframe rolloff[2] = {Keyframe(0.0f, 1.0f), Keyframe(250.0f, 0.5f)};
    // Dividing times by 500 multiplies slopes by 500, so this one is expected back as -1.
    rolloff[1].inSlope = -0.002f;
    stored.rolloff.Assign(rolloff, rolloff + 2);
    // A time of 100 over the maximum distance of 500 becomes 0.2, while the values stay.
    const Keyframe panLevel[2] = {Keyframe(0.0f, 1.0f), Keyframe(100.0f, 0.0f)};
    stored.panLevel.Assign(panLevel, panLevel + 2);
    const Keyframe spread[1] = {Keyframe(0.0f, 0.3f)};
    stored.spread.Assign(spread, spread + 1);
    const Keyframe reverbMix[1] = {Keyframe(0.0f, 1.0f)};
    stored.reverbMix.Assign(reverbMix, reverbMix + 1);
    AudioSource* read = ReadStored(stored);
    ASSERT_NE(nullptr, read);
    EXPECT_FLOAT_EQ(0.5f, read->GetVolume());
    EXPECT_EQ(100, read->GetPriority());
    EXPECT_FLOAT_EQ(2.0f, read->GetMinDistance());
    ASSERT_EQ(2, read->GetCustomCurve(0).GetKeyCount());
    EXPECT_FLOAT_EQ(0.5f, read->GetCustomCurve(0).GetKey(1).time);
    EXPECT_FLOAT_EQ(0.5f, read->GetCustomCurve(0).GetKey(1).value);
    EXPECT_FLOAT_EQ(-1.0f, read->GetCustomCurve(0).GetKey(1).inSlope);
    ASSERT_EQ(2, read->GetCustomCurve(1).GetKeyCount());
    EXPECT_FLOAT_EQ(0.2f, read->GetCustomCurve(1).GetKey(1).time);
    EXPECT_FLOAT_EQ(0.3f, read->GetCustomCurve(2).GetKey(0).value);
    // The reverb mix is no distance curve: kept as stored.
    EXPECT_FLOAT_EQ(1.0f, read->GetCustomCurve(3).GetKey(0).value);
}

// Read values stay as stored until the source wakes from its file, which
// brings them into range (an empty rolloff curve gets its two keys).
TEST_F(AudioSourceStoredVersion, ASourceBringsItsStoredValuesIntoRangeWhenItWakesFromItsFile)
{
    StoredSourceV2 stored;
    // Each number from here to the spread key lies outside its range, and the minimum distance is
    // above the maximum.
    stored.volume = 2.0f;
    stored.pitch = 5.0f;
    stored.priority = 300;
    stored.doppler = 9.0f;
    stored.minDistance = 8.0f;
    stored.maxDistance = 5.0f;
    const Keyframe spread[1] = {Keyframe(0.0f, 3.0f)};
    stored.spread.Assign(spread, spread + 1);
    AudioSource* read = ReadStored(stored);
    ASSERT_NE(nullptr, read);
    // Still 2, so the read itself doesn't clamp; the limits below come from the wake call.
    EXPECT_FLOAT_EQ(2.0f, read->GetVolume());
    read->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
    EXPECT_FLOAT_EQ(1.0f, read->GetVolume());
    EXPECT_FLOAT_EQ(3.0f, read->GetPitch());
    EXPECT_EQ(256, read->GetPriority());
    EXPECT_FLOAT_EQ(5.0f, read->GetDopplerLevel());
    EXPECT_FLOAT_EQ(8.0f, read->GetMinDistance());
    // The minimum of 8 is kept and the maximum moves from 5 to above it; the test fixes no exact
    // value.
    EXPECT_LT(8.0f, read->GetMaxDistance());
    ASSERT_EQ(2, read->GetCustomCurve(0).GetKeyCount());
    EXPECT_FLOAT_EQ(1.0f, read->GetCustomCurve(0).GetKey(0).value);
    EXPECT_FLOAT_EQ(1.0f, read->GetCustomCurve(0).GetKey(1).time);
    EXPECT_FLOAT_EQ(0.0f, read->GetCustomCurve(0).GetKey(1).value);
    EXPECT_FLOAT_EQ(1.0f, read->GetCustomCurve(2).GetKey(0).value); // a single key's value within 0..1
}

TEST_F(AudioSourceStoredVersion, TodaysLayoutKeepsItsCurveTimes)
{
    AudioSource* made = ObjectCast<AudioSource>(Object::CreateByClassID(ClassID_AudioSource, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, made);
    made->Reset();
    const Keyframe keys[2] = {Keyframe(0.0f, 1.0f), Keyframe(0.25f, 0.5f)};
    // Assigned after Reset, which would otherwise replace these keys with the defaults.
    made->GetCustomCurve(0).Assign(keys, keys + 2);
    TypeTree tree;
    SceneTransferTest::StoredTreeOf(*made, tree, false);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*made, bytes, 0));
    source = ObjectCast<AudioSource>(Object::CreateByClassID(ClassID_AudioSource, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, source);
    SceneTransferTest::ReadObjectGuided(*source, tree, bytes, 0);
    // The fixture doesn't hold this first source, so the test destroys it; the one that was read
    // is left to TearDown.
    DestroySingleObject(made);
    ASSERT_EQ(2, source->GetCustomCurve(0).GetKeyCount());
    // Taken for world distances, 0.25 would have been divided by the maximum distance as well.
    EXPECT_FLOAT_EQ(0.25f, source->GetCustomCurve(0).GetKey(1).time);
}
}

namespace audio_source_stored_version_tests
{
// Older data played clips that are not legacy 3D in 2D: such a source's
// single-key pan level and its reverb mix become 0; today's data keeps them.
TEST_F(AudioSourceStoredVersion, OlderDataWithA2DClipKeepsPlayingIn2D)
{
    // One clip serves both passes and isn't held by the fixture, so it is destroyed after the
    // loop, when no source refers to it.
    AudioClip* clip = ObjectCast<AudioClip>(Object::CreateByClassID(ClassID_AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, clip);
    clip->m_Legacy3D = false;
    for (bool older : {true, false})
    {
        SCOPED_TRACE(older ? "version 2" : "today's layout");
        StoredSourceV2 stored;
        const Keyframe one[1] = {Keyframe(0.0f, 1.0f)};
        stored.panLevel.Assign(one, one + 1);
        stored.reverbMix.Assign(one, one + 1);
        AudioSource* read = nullptr;
        if (older)
            read = ReadStored(stored);
        else
        {
            // Nothing is read in this pass: a newly created source carries no older version, and
            // its own keys are expected to stay at 1.
            source = ObjectCast<AudioSource>(Object::CreateByClassID(ClassID_AudioSource, 0, kMemBaseObject, kCreateObjectDefault));
            read = source;
        }
        ASSERT_NE(nullptr, read);
        // The clip has to be set before the check, because whether the source goes to 2D depends
        // on the clip, and the stored clip reference is empty.
        read->SetAudioClip(clip);
        read->CheckConsistency();
        EXPECT_FLOAT_EQ(older ? 0.0f : 1.0f, read->GetCustomCurve(1).GetKey(0).value);
        EXPECT_FLOAT_EQ(older ? 0.0f : 1.0f, read->GetCustomCurve(3).GetKey(0).value);
        read->SetAudioClip(nullptr);
        DestroySingleObject(source);
        // Cleared so that TearDown doesn't destroy the same source a second time.
        source = nullptr;
    }
    DestroySingleObject(clip);
}
}
