/*
 * Builds mixer assets in memory, with their group and snapshot objects, and checks parameters,
 * snapshots, serialization and where mixers and playing sources hang in the kit's tree of channel
 * groups. MakeMixer loads serialized constant data into a mixer and ties the objects to it by
 * GUID; PlaySource adds a playing source. Routing is checked by comparing a channel group's parent
 * with the group expected above it. The objects made are kept in creation order, and teardown
 * destroys the sources first and then the assets from the last to the first.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Tests/Audio/AudioSceneSupport.h"
#include "Tests/Audio/Mixer/MixerTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace audio_mixer_asset_tests
{
using namespace MixerTest;

// Copies the bytes unchanged between the two GUID types, so an object's ID equals the one in the
// constant data.
GUID ToGUID(const MixerGUID& id)
{
    GUID guid;
    std::memcpy(guid.data, id.data, sizeof(guid.data));
    return guid;
}

// Mixer assets made here, and sources playing into them, on an audio
// manager started on the test device.
class AudioMixerAsset : public AudioTest::AudioSceneFixture
{
protected:
    void TearDown() override
    {
        SceneTest::DeleteMadeGameObjects(made); // the sources go before their mixers
        // Reverse order destroys a mixer's snapshots and groups before the mixer, which MakeMixer
        // creates first.
        for (auto it = assets.rbegin(); it != assets.rend(); ++it)
            DestroySingleObject(*it);
        AudioSceneFixture::TearDown();
    }

    // Creates an object by class ID, names it, runs its created-or-loaded step and keeps it for
    // teardown. It returns null after a recorded failure when the class is not T; it uses EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value. The default
    // mode treats the object as loaded from a file, which leaves a group's GUID unset.
    template<class T>
    T* Make(int classID, const char* name, AwakeFromLoadMode mode = kAwakeLoadedFromFile)
    {
        T* object = dynamic_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(nullptr, object);
        if (object == nullptr)
            return nullptr;
        // An ID is assigned only when creation left it at zero.
        if (object->GetInstanceID() == 0)
            Object::AssignNewInstanceID(object);
        object->SetName(name);
        object->OnCreatedOrLoaded(mode);
        assets.push_back(object);
        return object;
    }

    // A mixer over MakeMixerData with its group and snapshot objects.
    AudioMixer* MakeMixer(const char* name, std::vector<AudioMixerGroup*>* groupsOut = nullptr)
    {
        AudioMixer* mixer = Make<AudioMixer>(ClassID_AudioMixer, name);
        const AudioMixerConstantData data = MakeMixerData();
        const std::vector<uint8_t> bytes = Serialize(data);
        EXPECT_TRUE(mixer->SetConstantFromBytes(bytes.data(), bytes.size()));
        // The order must follow the data's groups, since name g is paired with groupGUIDs[g]
        // below.
        const char* names[] = {"Master", "Music", "Drums", "SFX"};
        std::vector<AudioMixerGroup*> groups;
        for (int g = 0; g < 4; ++g)
        {
            AudioMixerGroup* group = Make<AudioMixerGroup>(ClassID_AudioMixerGroup, names[g]);
            group->m_AudioMixer = mixer;
            group->m_GroupID = ToGUID(data.groupGUIDs[g]);
            groups.push_back(group);
        }
        // The tree is Master over Music and SFX, with Drums under Music. Tests use these indices:
        // 0 Master, 1 Music, 2 Drums, 3 SFX.
        groups[0]->m_Children = {groups[1], groups[3]};
        groups[1]->m_Children = {groups[2]};
        mixer->m_MasterGroup = groups[0];
        const char* snapshots[] = {"Normal", "Quiet"};
        for (int s = 0; s < 2; ++s)
        {
            AudioMixerSnapshot* snapshot = Make<AudioMixerSnapshot>(ClassID_AudioMixerSnapshot, snapshots[s]);
            snapshot->m_AudioMixer = mixer;
            // The GUID ties the snapshot object to its entry in the constant; the name is set on
            // the object alone.
            snapshot->m_SnapshotID = ToGUID(data.snapshotGUIDs[s]);
            mixer->m_Snapshots.push_back(snapshot);
        }
        // Run once the master group and the snapshots are attached, so that it sees the finished
        // asset.
        mixer->CheckConsistency();
        if (groupsOut != nullptr)
            *groupsOut = groups;
        return mixer;
    }

    // A source playing a constant clip into `output` (none: the manager's groups).
    AudioSource* PlaySource(AudioMixerGroup* output = nullptr)
    {
        Orvix::GameObject* go = SceneTest::MakePlacedGameObject(made, "Source", Vector3f::zero, nullptr);
        AudioSource* source = AddTo<AudioSource>(*go, ClassID_AudioSource);
        EXPECT_NE(nullptr, source);
        if (source == nullptr)
            return nullptr;
        source->SetAudioClip(MakeClipOf(AudioTest::ConstantWav(48000, 0.5f), 48000));
        // The output is set before Play, so the source starts in its group instead of being moved
        // there.
        source->SetOutputAudioMixerGroup(output);
        source->Play();
        // Runs one frame of the manager before the check. A test that needs a source not yet
        // updated has to build it by hand.
        manager->Update();
        EXPECT_TRUE(source->IsPlaying());
        return source;
    }

    // The parent of a channel group, or null when given null, so that a source without a wet group
    // fails a comparison instead of crashing the test.
    static FMOD::ChannelGroup* ParentOf(FMOD::ChannelGroup* group)
    {
        FMOD::ChannelGroup* parent = nullptr;
        if (group != nullptr)
        {
            EXPECT_EQ(FMOD_OK, group->getParentGroup(&parent));
        }
        return parent;
    }

    std::vector<Object*> assets;
};

TEST_F(AudioMixerAsset, FindMatchingGroupsWalksTheGroupObjects)
{
    std::vector<AudioMixerGroup*> groups;
    AudioMixer* mixer = MakeMixer("Soundtrack", &groups);
    std::vector<AudioMixerGroup*> found;
    mixer->FindMatchingGroups("Music", found);
    // Drums is found by "Music" because it lies beneath that group. The same vector is passed to
    // each search and holds just the latest result, parents before their children.
    EXPECT_EQ((std::vector<AudioMixerGroup*>{groups[1], groups[2]}), found);
    mixer->FindMatchingGroups("", found);
    EXPECT_EQ((std::vector<AudioMixerGroup*>{groups[0], groups[1], groups[2], groups[3]}), found);
    mixer->FindMatchingGroups("Master", found);
    EXPECT_EQ(4u, found.size());
    mixer->FindMatchingGroups("Strings", found);
    EXPECT_TRUE(found.empty());
}

TEST_F(AudioMixerAsset, SetFloatThenClearFloatRestoresTheSnapshotValue)
{
    AudioMixer* mixer = MakeMixer("Soundtrack");
    // Starts at a value other than the expected 0, so the check proves that GetFloat wrote to it.
    float value = 1.0f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(0.0f, value);
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -12.0f));
    // An update with no elapsed time is enough for a set or cleared value to be seen by GetFloat.
    mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(-12.0f, value);
    ASSERT_TRUE(mixer->ClearFloat("MusicVolume"));
    mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(0.0f, value);

    CapturedConsole console;
    // Exposed names are matched with their case, so the lower-case spelling is unknown.
    EXPECT_FALSE(mixer->SetFloat("musicvolume", 1.0f));
    EXPECT_TRUE(console.Contains("Exposed name does not exist: musicvolume"));
    // A null target is answered with false.
    EXPECT_FALSE(mixer->GetFloat("MusicVolume", nullptr));
}

TEST_F(AudioMixerAsset, SnapshotsByName)
{
    AudioMixer* mixer = MakeMixer("Soundtrack");
    AudioMixerSnapshot* quiet = mixer->FindSnapshot("Quiet");
    ASSERT_NE(nullptr, quiet);
    EXPECT_EQ(nullptr, mixer->FindSnapshot("quiet"));
    // With a transition time of 0 the next update lands on the snapshot, even though that update
    // has no elapsed time.
    mixer->TransitionToSnapshot(quiet, 0.0f);
    mixer->Update(0.0f);
    float value = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(-40.0f, value);

    // A snapshot with its own name that is not in this mixer's list.
    AudioMixerSnapshot* stray = Make<AudioMixerSnapshot>(ClassID_AudioMixerSnapshot, "Loud");
    CapturedConsole console;
    // The index of an unknown snapshot is 0, not a negative number; the message is what reports
    // the failure.
    EXPECT_EQ(0, mixer->GetSnapshotIndex(stray));
    EXPECT_TRUE(console.Contains("Snapshot name does not exist: Loud"));
    // A weighted transition naming an unknown snapshot changes nothing.
    mixer->TransitionToSnapshots({mixer->FindSnapshot("Normal"), stray}, {1.0f, 1.0f}, 0.0f);
    mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(-40.0f, value);
    // Equal weights give the mean of the two snapshots: (1 x 0 + 1 x -40) / (1 + 1) = -20.
    mixer->TransitionToSnapshots({mixer->FindSnapshot("Normal"), quiet}, {1.0f, 1.0f}, 0.0f);
    mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(-20.0f, value);
    // Drops the blend and returns to the value the mixer had at the start.
    mixer->ResetRuntimeState();
    mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(0.0f, value);
}

TEST_F(AudioMixerAsset, CircularOutputRoutingIsRefused)
{
    std::vector<AudioMixerGroup*> a, b;
    AudioMixer* first = MakeMixer("First", &a);
    AudioMixer* second = MakeMixer("Second", &b);
    // First now plays into the SFX group of Second; this is the link that the next assignment
    // would close into a loop.
    first->SetOutputAudioMixerGroup(b[3]);
    EXPECT_EQ(b[3], first->GetOutputAudioMixerGroup());
    {
        CapturedConsole console;
        // Second into First would run First, Second, First. The refusal leaves Second without an
        // output, as it was.
        second->SetOutputAudioMixerGroup(a[1]);
        EXPECT_TRUE(console.Contains("Cannot set Output Mixer for AudioMixer: Second, creates curcular routing.")) << console.Text();
        EXPECT_EQ(nullptr, second->GetOutputAudioMixerGroup());
    }
    {
        CapturedConsole console;
        // A mixer's own group is refused as well, which is the shortest loop.
        first->SetOutputAudioMixerGroup(a[2]);
        EXPECT_TRUE(console.Contains("Cannot set Output Mixer for AudioMixer: First, creates curcular routing."));
        EXPECT_EQ(b[3], first->GetOutputAudioMixerGroup()); // the old output stays
    }
    // Routed: the first mixer's master hangs under the second's SFX group.
    ASSERT_TRUE(first->EnsureRuntime());
    // Applies the stored output to the kit's groups, which needs the runtime built just before.
    first->ApplyOutputRouting();
    FMOD::ChannelGroup* parent = nullptr;
    ASSERT_EQ(FMOD_OK, first->GetGroupChannelGroup(*a[0])->getParentGroup(&parent));
    EXPECT_EQ(second->GetGroupChannelGroup(*b[3]), parent);
}

// A mixer whose runtime is built again takes back what was routed into its
// old groups: another mixer's master and a playing source's wet group.
TEST_F(AudioMixerAsset, ARebuiltRuntimeGetsItsRoutedMixersAndSourcesBack)
{
    std::vector<AudioMixerGroup*> a, b;
    AudioMixer* first = MakeMixer("First", &a);
    AudioMixer* second = MakeMixer("Second", &b);
    first->SetOutputAudioMixerGroup(b[3]);
    ASSERT_TRUE(first->EnsureRuntime());
    // Its output is Second's Music group, while First goes into SFX, so two different groups have
    // something to take back.
    AudioSource* source = PlaySource(b[1]);
    ASSERT_NE(nullptr, source);
    // Both links are checked before the rebuild, so the checks after it show a restored state and
    // not a first connection.
    ASSERT_EQ(second->GetGroupChannelGroup(*b[1]), ParentOf(source->GetWetGroup()));
    ASSERT_EQ(second->GetGroupChannelGroup(*b[3]), ParentOf(first->GetGroupChannelGroup(*a[0])));

    const std::vector<uint8_t> bytes = Serialize(MakeMixerData());
    // The same data is set again: the rebuild comes from setting the constant, not from a change
    // in its content.
    ASSERT_TRUE(second->SetConstantFromBytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(second->EnsureRuntime());
    // The channel group is asked for again, because the rebuilt runtime has its own groups and an
    // earlier pointer would be stale.
    EXPECT_EQ(second->GetGroupChannelGroup(*b[3]), ParentOf(first->GetGroupChannelGroup(*a[0])));
    EXPECT_EQ(second->GetGroupChannelGroup(*b[1]), ParentOf(source->GetWetGroup()));
}

// Destroying a mixer sends the sources routed into it, and into the mixers
// that output into it, back through the manager's volume group, also one
// started this frame and not yet updated.
TEST_F(AudioMixerAsset, SourcesOfADestroyedMixerGoBackToTheListenerVolume)
{
    std::vector<AudioMixerGroup*> a, b;
    AudioMixer* first = MakeMixer("First", &a);
    AudioMixer* second = MakeMixer("Second", &b);
    first->SetOutputAudioMixerGroup(b[3]);
    // One source goes straight into Second and one reaches it through First, so both ways into the
    // destroyed mixer are covered.
    AudioSource* intoSecond = PlaySource(b[1]);
    AudioSource* intoFirst = PlaySource(a[1]);
    ASSERT_NE(nullptr, intoSecond);
    ASSERT_NE(nullptr, intoFirst);
    // Built by hand and not with PlaySource, which would run the manager's update and so lose the
    // case of a source started in this frame.
    Orvix::GameObject* go = SceneTest::MakePlacedGameObject(made, "Starting", Vector3f::zero, nullptr);
    AudioSource* starting = AddTo<AudioSource>(*go, ClassID_AudioSource);
    ASSERT_NE(nullptr, starting);
    starting->SetAudioClip(MakeClipOf(AudioTest::ConstantWav(48000, 0.5f), 48000));
    starting->SetOutputAudioMixerGroup(b[3]);
    starting->Play();
    // Play alone has already put the source under the mixer's group, before any update.
    ASSERT_EQ(second->GetGroupChannelGroup(*b[3]), ParentOf(starting->GetWetGroup()));

    // Taken out of the list so that teardown does not destroy it a second time. Its groups and
    // snapshots stay listed and outlive it.
    assets.erase(std::remove(assets.begin(), assets.end(), second), assets.end());
    DestroySingleObject(second);
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), ParentOf(intoSecond->GetWetGroup()));
    // This source was in First, which still exists, yet it goes to the manager's group as well and
    // does not stay under First.
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), ParentOf(intoFirst->GetWetGroup()));
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), ParentOf(starting->GetWetGroup()));
    // The first update after the loss must neither move the source again nor stop it.
    manager->Update();
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), ParentOf(starting->GetWetGroup()));
    EXPECT_TRUE(starting->IsPlaying());
}

// Changing a playing source's mixer group moves its sound there at once;
// none sends it back through the manager's groups.
TEST_F(AudioMixerAsset, APlayingSourceMovesToItsNewMixerGroup)
{
    std::vector<AudioMixerGroup*> groups;
    AudioMixer* mixer = MakeMixer("Soundtrack", &groups);
    // Without an output the source starts under the manager's volume group, the same place the
    // last step returns it to.
    AudioSource* source = PlaySource();
    ASSERT_NE(nullptr, source);
    ASSERT_EQ(manager->GetChannelGroup_FX_UseVolume(), ParentOf(source->GetWetGroup()));
    // The expected parents are looked up before the loop; the mixer's runtime is not rebuilt in
    // between, so they stay valid.
    struct Step
    {
        AudioMixerGroup* group;
        FMOD::ChannelGroup* parent;
    } steps[] = {{groups[1], mixer->GetGroupChannelGroup(*groups[1])},
                 {groups[3], mixer->GetGroupChannelGroup(*groups[3])},
                 {nullptr, manager->GetChannelGroup_FX_UseVolume()}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.group != nullptr ? step.group->GetName() : "none");
        source->SetOutputAudioMixerGroup(step.group);
        EXPECT_EQ(step.group, source->GetOutputAudioMixerGroup());
        // No update runs between the change and this check, so the move has to happen inside the
        // setter.
        EXPECT_EQ(step.parent, ParentOf(source->GetWetGroup()));
    }
}

TEST_F(AudioMixerAsset, SourcesRouteIntoTheGroupsChannelGroup)
{
    std::vector<AudioMixerGroup*> groups;
    AudioMixer* mixer = MakeMixer("Soundtrack", &groups);
    // The free function takes a group object and finds its mixer's channel group; it must agree
    // with asking the mixer directly.
    FMOD::ChannelGroup* music = GetMixerGroupChannelGroup(groups[1]);
    ASSERT_NE(nullptr, music);
    EXPECT_EQ(music, mixer->GetGroupChannelGroup(*groups[1]));
    // An object that is not a mixer group gives null, as does a null pointer.
    EXPECT_EQ(nullptr, GetMixerGroupChannelGroup(mixer));
    EXPECT_EQ(nullptr, GetMixerGroupChannelGroup(nullptr));
    // The master reaches the device through the manager's effect group.
    FMOD::ChannelGroup* parent = nullptr;
    ASSERT_EQ(FMOD_OK, mixer->GetGroupChannelGroup(*groups[0])->getParentGroup(&parent));
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), parent);
}

TEST_F(AudioMixerAsset, MixerWithoutConstantIsNotInitialized)
{
    // Only created and named: it has neither a constant nor a master group.
    AudioMixer* mixer = Make<AudioMixer>(ClassID_AudioMixer, "Empty");
    CapturedConsole console;
    EXPECT_FALSE(mixer->SetFloat("MusicVolume", 0.0f));
    EXPECT_TRUE(console.Contains("Mixer is not initialized"));
    std::vector<AudioMixerGroup*> found;
    // With no master group there is no tree to walk, so the result is empty.
    mixer->FindMatchingGroups("", found);
    EXPECT_TRUE(found.empty());
}

TEST_F(AudioMixerAsset, StoredMixerReadsBackInBothByteOrders)
{
    AudioMixer* mixer = MakeMixer("Soundtrack");
    // The same flags must be used to write and to read; with the swap flag both sides use the
    // other byte order.
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*mixer, bytes, flags));
        AudioMixer* copy = Make<AudioMixer>(ClassID_AudioMixer, "Copy");
        ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, flags));
        ASSERT_TRUE(copy->HasConstant());
        // Both constants are copied into the plain data form and serialized again, so the
        // comparison covers their content and not their layout in memory.
        AudioMixerConstantData original, back;
        CopyAudioMixerConstant(*mixer->GetConstant(), original);
        CopyAudioMixerConstant(*copy->GetConstant(), back);
        EXPECT_EQ(Serialize(original), Serialize(back)) << flags;
        EXPECT_EQ(-80.0f, copy->m_SuspendThreshold);
        EXPECT_EQ(mixer->m_Snapshots.size(), copy->m_Snapshots.size());
    }
}

TEST_F(AudioMixerAsset, StoredCyclicGroupTreeIsRefusedNamingTheMixer)
{
    AudioMixer* mixer = MakeMixer("Soundtrack");
    AudioMixerConstantData data = MakeMixerData();
    // Music and Drums name each other as parent, 1 to 2 and 2 to 1, so following the parents from
    // either one never reaches the master.
    data.groups[1].parentConstantIndex = 2;
    data.groups[2].parentConstantIndex = 1;
    AudioMixer* bad = Make<AudioMixer>(ClassID_AudioMixer, "Broken");
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*mixer, bytes, 0));
    std::vector<uint8_t> good = Serialize(MakeMixerData());
    std::vector<uint8_t> cyclic = Serialize(data);
    // Only two index values differ, so the sizes match and the bytes can be replaced in place
    // without moving anything around them.
    ASSERT_EQ(good.size(), cyclic.size());
    // The constant is the stored object's tail; swap in the cyclic one.
    std::vector<uint8_t> stored(bytes.begin(), bytes.end());
    // Finds the constant by its content, so the test needs no offset into the stored object.
    auto at = std::search(stored.begin(), stored.end(), good.begin(), good.end());
    ASSERT_NE(stored.end(), at);
    std::copy(cyclic.begin(), cyclic.end(), at);
    CapturedConsole console;
    // Reading still succeeds: the object keeps its other stored fields and only the constant is
    // dropped.
    EXPECT_TRUE(ReadObjectFromVector(*bad, ToBytes(stored), 0));
    EXPECT_FALSE(bad->HasConstant());
    EXPECT_TRUE(console.Contains("AudioMixer Soundtrack")) << console.Text(); // the stored name
    EXPECT_TRUE(console.Contains("cyclic group tree"));
    // Without its constant the mixer refuses parameters, just like one that never had data.
    EXPECT_FALSE(bad->SetFloat("MusicVolume", 0.0f));
}

TEST_F(AudioMixerAsset, GroupsAndSnapshotsMadeByCodeGetFreshGuids)
{
    // The default mode stands for creation by code, and that is what generates the GUID; each
    // object gets its own.
    AudioMixerGroup* group = Make<AudioMixerGroup>(ClassID_AudioMixerGroup, "New", kAwakeDefault);
    AudioMixerSnapshot* snapshot = Make<AudioMixerSnapshot>(ClassID_AudioMixerSnapshot, "New", kAwakeDefault);
    AudioMixerGroup* loaded = Make<AudioMixerGroup>(ClassID_AudioMixerGroup, "Loaded");
    EXPECT_TRUE(group->m_GroupID.IsValid());
    EXPECT_TRUE(snapshot->m_SnapshotID.IsValid());
    EXPECT_NE(group->m_GroupID, snapshot->m_SnapshotID);
    // The loaded mode generates none, so a stored group keeps the GUID it was saved with. Nothing
    // was stored here, so it stays invalid.
    EXPECT_FALSE(loaded->m_GroupID.IsValid());
}
}
