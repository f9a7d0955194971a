// AudioClips made from audio files below Assets/: the bytes land in the
// resource file beside the clip's data file, the format fields come from
// decoding them, and bad sources fail the build naming the file.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>

#include "Runtime/Audio/AudioClip.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace audio_source_tests
{
using namespace data_builder_test_support;

const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";

std::string ClipAsset(const std::string& name, const std::string& source, const std::string& fields = "{}")
{
    return R"({"objects": [{"class": "AudioClip", "name": ")" + name + R"(", "source": ")" + source +
           R"(", "fields": )" + fields + "}]}";
}

std::vector<AudioClip*> ReadClips(DataView& view, const char* file)
{
    std::vector<AudioClip*> out;
    for (const std::pair<int64_t, int>& entry : view.List(file))
        if (entry.second == ClassID_AudioClip)
            out.push_back(ObjectCast<AudioClip>(view.Read(file, entry.first)));
    return out;
}

TEST(AudioSources, ClipsStoreTheirSourceBytesInTheResourceFileBesideTheirDataFile)
{
    SourceProject project;
    const std::string stereo = SineWav(2, 22050, 11025);
    const std::string mono = SineWav(1, 44100, 4410 + 3); // an odd size: the next range is aligned
    project.Write({{"ProjectSettings.json", kSettings},
                   {"Scenes/Main.scene.json", kScene},
                   {"Sounds/Stereo.wav", stereo},
                   {"Sounds/Mono.wav", mono},
                   {"Resources/A.asset.json", ClipAsset("Stereo", "Sounds/Stereo.wav", R"({"m_LoadType": 1})")},
                   {"Resources/B.asset.json", ClipAsset("Mono", "Sounds/Mono.wav")}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    const Bytes image = project.ReadData("resources.assets.resS");
    ASSERT_FALSE(image.empty());

    DataView view(project.Data());
    std::vector<AudioClip*> clips = ReadClips(view, "resources.assets");
    ASSERT_EQ(2u, clips.size());
    struct Expected
    {
        const char* name;
        const std::string* bytes;
        int channels, rate, loadType;
        float length;
    } expected[] = {{"Stereo", &stereo, 2, 22050, 1, 0.5f}, {"Mono", &mono, 1, 44100, 0, 4413.0f / 44100.0f}};
    for (size_t i = 0; i < clips.size(); ++i)
    {
        AudioClip* clip = clips[i];
        ASSERT_NE(nullptr, clip);
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(expected[i].name, clip->GetName());
        EXPECT_EQ(expected[i].channels, clip->m_Channels);
        EXPECT_EQ(expected[i].rate, clip->m_Frequency);
        EXPECT_EQ(16, clip->m_BitsPerSample);
        EXPECT_NEAR(expected[i].length, clip->m_Length, 1e-6);
        EXPECT_FALSE(clip->m_IsTrackerFormat);
        EXPECT_EQ(0, clip->m_CompressionFormat);
        EXPECT_EQ(expected[i].loadType, clip->m_LoadType);
        EXPECT_STREQ("resources.assets.resS", clip->m_Resource.m_Source.c_str());
        EXPECT_EQ(0u, clip->m_Resource.m_Offset % 16);
        ASSERT_EQ(expected[i].bytes->size(), clip->m_Resource.m_Size);
        ASSERT_LE(clip->m_Resource.m_Offset + clip->m_Resource.m_Size, image.size());
        const Bytes source(expected[i].bytes->begin(), expected[i].bytes->end());
        EXPECT_TRUE(std::equal(source.begin(), source.end(), image.begin() + clip->m_Resource.m_Offset));
    }
    EXPECT_NE(clips[0]->m_Resource.m_Offset, clips[1]->m_Resource.m_Offset);
}

// An Ogg Vorbis source (written here by libsndfile): compressed, its format
// read by decoding it.
TEST(AudioSources, ACompressedSourceIsMarkedCompressedWithTheFormatItDecodesTo)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene}, {"Sounds/Hum.ogg", ""},
                   {"Resources/Hum.asset.json", ClipAsset("Hum", "Sounds/Hum.ogg")}});
    SF_INFO info{};
    info.samplerate = 32000;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open((project.Assets() + "/Sounds/Hum.ogg").c_str(), SFM_WRITE, &info);
    ASSERT_NE(nullptr, file) << sf_strerror(nullptr);
    std::vector<float> samples(2 * 16000, 0.25f);
    EXPECT_EQ(16000, sf_writef_float(file, samples.data(), 16000));
    sf_close(file);

    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    std::vector<AudioClip*> clips = ReadClips(view, "resources.assets");
    ASSERT_EQ(1u, clips.size());
    ASSERT_NE(nullptr, clips[0]);
    EXPECT_EQ(2, clips[0]->m_Channels);
    EXPECT_EQ(32000, clips[0]->m_Frequency);
    EXPECT_EQ(32, clips[0]->m_BitsPerSample); // decoded to floats
    EXPECT_NEAR(0.5f, clips[0]->m_Length, 0.01f);
    EXPECT_EQ(1, clips[0]->m_CompressionFormat);
    EXPECT_FALSE(clips[0]->m_IsTrackerFormat);
    EXPECT_EQ(ReadFileBytes(project.Assets() + "/Sounds/Hum.ogg").size(), clips[0]->m_Resource.m_Size);
}

TEST(AudioSources, ALevelsClipGoesIntoItsSharedAssetsResourceFileAndAStaleOneIsRemoved)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"]})"},
                   {"Scenes/Main.scene.json",
                    R"({"gameObjects": [{"name": "A", "components": [{"class": "AudioSource", "fields": {"m_audioClip": {"asset": "Beep.asset.json"}}}]}]})"},
                   {"Beep.wav", SineWav(1, 8000, 800)},
                   {"Beep.asset.json", ClipAsset("Beep", "Beep.wav")}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    EXPECT_FALSE(project.ReadData("sharedassets0.assets.resS").empty());
    {
        DataView view(project.Data());
        std::vector<AudioClip*> clips = ReadClips(view, "sharedassets0.assets");
        ASSERT_EQ(1u, clips.size());
        EXPECT_STREQ("sharedassets0.assets.resS", clips[0]->m_Resource.m_Source.c_str());
    }
    // Without the clip the next build leaves no resource file behind.
    project.Write("Scenes/Main.scene.json", kScene);
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    EXPECT_FALSE(std::filesystem::exists(project.Data() + "/sharedassets0.assets.resS"));
}

struct BadSourceCase
{
    const char* label;
    std::string asset;   // Resources/Clip.asset.json
    const char* problem; // the error after "Resources/Clip.asset.json: object 0 (AudioClip): "
};

TEST(AudioSources, BadSourcesFailTheBuildNamingTheFile)
{
    const BadSourceCase cases[] = {
        {"missing", ClipAsset("C", "Sounds/Gone.wav"), "there is no audio source \"Sounds/Gone.wav\""},
        {"undecodable", ClipAsset("C", "Sounds/Text.wav"), "Sounds/Text.wav: not a sound the player can decode"},
        {"empty", ClipAsset("C", "Sounds/Empty.wav"), "Sounds/Empty.wav: the file is empty"},
        {"leaving Assets/", ClipAsset("C", "../Outside.wav"), "\"..\""},
        {"absolute", ClipAsset("C", "/tmp/Outside.wav"), "Outside.wav"},
        {"format field given too", ClipAsset("C", "Sounds/Good.wav", R"({"m_Frequency": 8000})"),
         "\"m_Frequency\" comes from \"source\" and cannot be given as a field"},
        {"not a clip", R"({"objects": [{"class": "Material", "source": "Sounds/Good.wav"}]})", "\"source\" is only for an AudioClip"},
        {"not a path", R"({"objects": [{"class": "AudioClip", "source": 3}]})", "\"source\" expects the path of an audio file"},
    };
    for (const BadSourceCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        SourceProject project;
        project.Write({{"ProjectSettings.json", kSettings},
                       {"Scenes/Main.scene.json", kScene},
                       {"Sounds/Good.wav", SineWav(1, 8000, 80)},
                       {"Sounds/Text.wav", "this is no sound at all, only some text that no decoder takes"},
                       {"Sounds/Empty.wav", ""},
                       {"Resources/Clip.asset.json", c.asset}});
        std::ofstream(project.Root() + "/Outside.wav", std::ios::binary) << SineWav(1, 8000, 80);
        EngineString error;
        EXPECT_FALSE(project.Build(error));
        const std::string line = error.c_str();
        EXPECT_EQ(0u, line.find("Resources/Clip.asset.json: object 0 ")) << line;
        EXPECT_NE(std::string::npos, line.find(c.problem)) << line;
        EXPECT_FALSE(std::filesystem::exists(project.Data() + "/resources.assets.resS"));
    }
}
}
