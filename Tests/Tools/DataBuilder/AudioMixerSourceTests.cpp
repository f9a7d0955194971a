// AudioMixers described in asset files: the builder compiles the description
// into the mixer's constant and makes its group and snapshot objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace audio_mixer_source_tests
{
using namespace data_builder_test_support;

// Resources is listed as a resource folder so that the mixer asset is built into
// "resources.assets", while the scene's objects are read from "mainData".
const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";

// `mixer` goes in as raw JSON text, so a case can pass a value of the wrong type, such as an
// array.
std::string MixerAsset(const std::string& mixer)
{
    return R"({"objects": [{"class": "AudioMixer", "name": "Soundtrack", "mixer": )" + mixer + "}]}";
}

// Groups are numbered depth first: Master 0, Music 1, Drums 2, SFX 3. The index checks in the test
// rest on this order, so adding or moving a group here shifts them.
const char kMixer[] = R"({
  "groups": {"name": "Master", "children": [
      {"name": "Music", "volume": -6, "children": [{"name": "Drums"}]},
      {"name": "SFX", "effects": [{"type": "Duck Volume", "parameters": [-20, 4]}]}]},
  "snapshots": [{"name": "Normal"}, {"name": "Quiet", "values": {"Music.volume": -30, "SFX.effect0.parameter1": 2}}],
  "exposed": [{"name": "MusicVolume", "group": "Music", "parameter": "volume"}]
})";

TEST(AudioMixerSources, TheMixerIsCompiledWithItsGroupsAndSnapshots)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene}, {"Resources/Mix.asset.json", MixerAsset(kMixer)}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();

    DataView view(project.Data());
    AudioMixer* mixer = nullptr;
    std::vector<AudioMixerGroup*> groups;
    std::vector<AudioMixerSnapshot*> snapshots;
    // The first of each pair identifies the object in the file and the second is its class. The
    // mixer, its groups and its snapshots are separate objects, so all are read and sorted by
    // class before anything is compared.
    for (const std::pair<int64_t, int>& entry : view.List("resources.assets"))
    {
        Object* object = view.Read("resources.assets", entry.first);
        if (entry.second == ClassID_AudioMixer)
            mixer = ObjectCast<AudioMixer>(object);
        else if (entry.second == ClassID_AudioMixerGroup)
            groups.push_back(ObjectCast<AudioMixerGroup>(object));
        else if (entry.second == ClassID_AudioMixerSnapshot)
            snapshots.push_back(ObjectCast<AudioMixerSnapshot>(object));
    }
    ASSERT_NE(nullptr, mixer);
    ASSERT_TRUE(mixer->HasConstant());
    const audiomixer::AudioMixerConstant& c = *mixer->GetConstant();
    ASSERT_EQ(4u, c.groupCount);
    EXPECT_STREQ("Master", audiomixer::GetGroupName(c, 0));
    EXPECT_STREQ("Drums", audiomixer::GetGroupName(c, 2));
    // Parents are given as indices into the same array: Drums (2) lies under Music (1), and SFX
    // (3) under Master (0).
    EXPECT_EQ(1, c.groups[2].parentConstantIndex);
    EXPECT_EQ(0, c.groups[3].parentConstantIndex);
    ASSERT_EQ(1u, c.effectCount);
    EXPECT_EQ(audiomixer::kMixerEffectDuckVolume, c.effects[0].type);
    EXPECT_EQ(3u, c.effects[0].groupConstantIndex);
    EXPECT_EQ(1u, c.numSideChainBuffers);
    ASSERT_EQ(2u, c.snapshotCount);
    EXPECT_EQ(1, audiomixer::FindSnapshotFromName(c, "Quiet"));
    // Groups and effects hold indices, and each snapshot has its own values array read through
    // them. The volume of Music is therefore one index with two values: -6 from the group's
    // description in "Normal", and -30 from the override in "Quiet".
    EXPECT_EQ(-6.0f, c.snapshots[0].values[c.groups[1].volumeIndex]);
    EXPECT_EQ(-30.0f, c.snapshots[1].values[c.groups[1].volumeIndex]);
    // Neither the group nor the snapshot gives a pitch, so the default of 1 is stored.
    EXPECT_EQ(1.0f, c.snapshots[1].values[c.groups[1].pitchIndex]);
    // An override replaces one parameter and leaves its neighbors. "SFX.effect0.parameter1" counts
    // from 0, so the second parameter goes from 4 to 2 in "Quiet" while the first keeps the -20 of
    // the description.
    EXPECT_EQ(-20.0f, c.snapshots[1].values[c.effects[0].parameterIndices[0]]);
    EXPECT_EQ(2.0f, c.snapshots[1].values[c.effects[0].parameterIndices[1]]);
    const int exposed = audiomixer::FindExposedParameterIndex(c, "MusicVolume");
    ASSERT_EQ(0, exposed);
    // Exposing a parameter adds no value of its own; the exposed name leads to the same index that
    // the Music group uses for its volume.
    EXPECT_EQ(c.groups[1].volumeIndex, c.exposedParameterIndices[0]);

    ASSERT_EQ(4u, groups.size());
    for (AudioMixerGroup* group : groups)
    {
        ASSERT_NE(nullptr, group);
        audiomixer::MixerGUID id;
        // The group object and the compiled constant use different types for the id, so its bytes
        // are copied across before the search. Matching by id keeps the check free of the order in
        // which the objects were read.
        std::memcpy(id.data, group->m_GroupID.data, sizeof(id.data));
        const int index = audiomixer::FindGroupIndexFromGUID(c, id);
        // Must hold before the cast below, which would turn a negative "not found" into a huge
        // index.
        ASSERT_GE(index, 0) << group->GetName();
        EXPECT_STREQ(audiomixer::GetGroupName(c, static_cast<uint32_t>(index)), group->GetName());
        EXPECT_EQ(mixer->GetInstanceID(), group->m_AudioMixer.GetInstanceID());
    }
    ASSERT_EQ(2u, snapshots.size());
    EXPECT_EQ(2u, mixer->m_Snapshots.size());
    EXPECT_NE(0, mixer->m_MasterGroup.GetInstanceID());
    // The source names no start snapshot, and the first one listed, "Normal", is expected in that
    // role.
    EXPECT_EQ(mixer->m_Snapshots[0].GetInstanceID(), mixer->m_StartSnapshot.GetInstanceID());
}

// A scene routes a source into a group by the group's name; an "id" of the
// mixer's file keeps the name it takes.
TEST(AudioMixerSources, AGroupIsReferencedByItsName)
{
    // The file holds two mixers. The second takes "SFX" as its id, which is also the name of a
    // group in the first, so that name no longer leads to the group. "Drums" and "Music" are not
    // taken and still do.
    const std::string asset = R"({"objects": [{"class": "AudioMixer", "name": "Soundtrack", "mixer": )" +
                              std::string(kMixer) + R"(}, {"class": "AudioMixer", "id": "SFX", "mixer": {"groups": {"name": "Other"}}}]})";
    const char scene[] = R"({"gameObjects": [
      {"name": "Band", "components": [{"class": "AudioSource", "fields": {"OutputAudioMixerGroup": {"asset": "Resources/Mix.asset.json", "ref": "Drums"}}}]},
      {"name": "Voice", "components": [{"class": "AudioSource", "fields": {"OutputAudioMixerGroup": {"asset": "Resources/Mix.asset.json", "ref": "Music"}}}]}]})";
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", scene}, {"Resources/Mix.asset.json", asset}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    // The results are dropped on purpose: the mixer's objects are read in before the sources that
    // refer to them are followed.
    for (const std::pair<int64_t, int>& entry : view.List("resources.assets"))
        view.Read("resources.assets", entry.first);
    std::vector<std::string> routed;
    for (const std::pair<int64_t, int>& entry : view.List("mainData"))
        if (entry.second == ClassID_AudioSource)
        {
            AudioSource* source = ObjectCast<AudioSource>(view.Read("mainData", entry.first));
            ASSERT_NE(nullptr, source);
            AudioMixerGroup* group = ObjectCast<AudioMixerGroup>(source->GetOutputAudioMixerGroup());
            ASSERT_NE(nullptr, group);
            routed.push_back(group->GetName());
            // Goes from the group back to its owner, to show that the reference reached a group of
            // "Soundtrack" and not something in the second mixer.
            AudioMixer* mixer = group->m_AudioMixer;
            ASSERT_NE(nullptr, mixer);
            EXPECT_STREQ("Soundtrack", mixer->GetName());
        }
    // The order is part of the check: Band comes before Voice in the scene, so "Drums" is expected
    // before "Music".
    EXPECT_EQ((std::vector<std::string>{"Drums", "Music"}), routed);

    SourceProject taken;
    const char sfxScene[] = R"({"gameObjects": [{"name": "Shot", "components": [{"class": "AudioSource",
      "fields": {"OutputAudioMixerGroup": {"asset": "Resources/Mix.asset.json", "ref": "SFX"}}}]}]})";
    taken.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", sfxScene}, {"Resources/Mix.asset.json", asset}});
    // Here "SFX" stands for the second mixer, which is no group, so the field cannot take it and
    // the build has to fail with the field's name in the error.
    EXPECT_FALSE(taken.Build(error));
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("OutputAudioMixerGroup")) << error.c_str();
}

TEST(AudioMixerSources, MalformedDescriptionsFailTheBuild)
{
    // Each mixer has one mistake, paired with a piece of the error it must cause. The messages
    // quote the offending name where there is one, so an author can find it: "Music.volume" fails
    // because that mixer has just the Master group, and "Master.width" because a group has no such
    // parameter.
    struct Case
    {
        const char* mixer;
        const char* message;
    } cases[] = {
        {R"({"groups": {"name": "Master"}, "extra": 1})", "unknown key \"extra\""},
        {R"({"snapshots": []})", "needs \"groups\""},
        {R"({"groups": {"volume": 0}})", "needs a \"name\""},
        {R"({"groups": {"name": "Master", "volume": "loud"}})", "expects a finite number"},
        {R"({"groups": {"name": "Master", "children": [{"name": "Master"}]}})", "used twice"},
        {R"({"groups": {"name": "Master", "effects": [{"type": "Flanger"}]}})", "unknown effect \"Flanger\""},
        {R"({"groups": {"name": "Master", "effects": [{"type": 1000}]}})", "kit effect number"},
        {R"({"groups": {"name": "Master"}, "snapshots": [{"name": "A", "values": {"Music.volume": 1}}]})", "no parameter \"Music.volume\""},
        {R"({"groups": {"name": "Master"}, "exposed": [{"name": "X", "group": "Master", "parameter": "width"}]})", "no parameter \"Master.width\""},
        {R"([1, 2])", "expects an object"},
    };
    for (const Case& c : cases)
    {
        // A new project for each case, so that files and output from an earlier one cannot affect
        // the result.
        SourceProject project;
        project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene}, {"Resources/Mix.asset.json", MixerAsset(c.mixer)}});
        EngineString error;
        EXPECT_FALSE(project.Build(error)) << c.mixer;
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find(c.message)) << c.mixer << ": " << error.c_str();
        // The error has to name the asset file as well as the mistake, since a project can hold
        // many assets.
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find("Mix.asset.json")) << error.c_str();
    }
    // "mixer" on another class, and broken JSON.
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings},
                   {"Scenes/Main.scene.json", kScene},
                   {"Resources/Mix.asset.json", R"({"objects": [{"class": "Material", "mixer": {}}]})"}});
    EngineString error;
    EXPECT_FALSE(project.Build(error));
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("\"mixer\" is only for an AudioMixer")) << error.c_str();
    // The text breaks off right after "groups", so it fails as JSON before there is a mixer to
    // compile. The test asks just for the failure and leaves the wording open.
    SourceProject broken;
    broken.Write({{"ProjectSettings.json", kSettings},
                  {"Scenes/Main.scene.json", kScene},
                  {"Resources/Mix.asset.json", R"({"objects": [{"class": "AudioMixer", "mixer": {"groups": )"}});
    EXPECT_FALSE(broken.Build(error));
}
}
