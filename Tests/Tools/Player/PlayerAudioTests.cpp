// The player program on built data with sound: a listener, a source playing
// a clip built from a WAV source and a source a script fills and starts a
// second late, mixed into the WAV file "-dumpaudio" names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace player_audio_tests
{
namespace fs = std::filesystem;
using namespace data_builder_test_support;

namespace
{
uint32_t GetLE(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

struct Mix
{
    int rate = 0;
    int channels = 0;
    std::vector<float> left; // the first channel
};

// The 16-bit PCM WAV the writer made (its header: 44 bytes).
bool ReadMix(const fs::path& path, Mix& mix)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0 || GetLE(bytes, 34, 2) != 16)
        return false;
    mix.channels = static_cast<int>(GetLE(bytes, 22, 2));
    mix.rate = static_cast<int>(GetLE(bytes, 24, 4));
    const size_t dataBytes = std::min<size_t>(GetLE(bytes, 40, 4), bytes.size() - 44);
    if (mix.channels <= 0)
        return false;
    for (size_t at = 44; at + 2 * mix.channels <= 44 + dataBytes; at += 2 * mix.channels)
        mix.left.push_back(static_cast<int16_t>(GetLE(bytes, at, 2)) / 32768.0f);
    return true;
}

// Power of one frequency over [start, start + frames) (Goertzel).
double TonePower(const Mix& mix, double frequency, size_t start, size_t frames)
{
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / mix.rate);
    double previous = 0.0, beforePrevious = 0.0;
    for (size_t i = start; i < start + frames && i < mix.left.size(); ++i)
    {
        const double next = mix.left[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = next;
    }
    return (previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious) /
           (double(frames) * double(frames));
}

const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "assemblies": ["Assembly-CSharp.dll"]})";
const char kScene[] = R"({"gameObjects": [
  {"name": "Listener", "components": [{"class": "AudioListener"}]},
  {"name": "DataTone", "components": [{"class": "AudioSource", "fields": {
    "m_audioClip": {"asset": "Sounds/Tone.asset.json"}, "m_PlayOnAwake": true, "Loop": true}}]},
  {"name": "ScriptTone", "components": [{"class": "AudioSource", "fields": {"m_PlayOnAwake": false}},
    {"script": "BuilderScripts.ScriptTone"}]}]})";
const char kToneAsset[] = R"({"objects": [{"class": "AudioClip", "name": "Tone", "source": "Sounds/Tone.wav"}]})";
}

// Builds the scene with the tone clip and the test scripts, runs the player
// on it for 180 frames with "-dumpaudio mix.wav"; the log in `output`.
bool RunScene(SourceProject& project, const char* scene, Mix& mix, std::string& output)
{
    project.Write({{"ProjectSettings.json", kSettings},
                   {"Scenes/Main.scene.json", scene},
                   {"Sounds/Tone.wav", SineWav(1, 44100, 44100, 440.0, 0.4)},
                   {"Sounds/Tone.asset.json", kToneAsset}});
    const fs::path managed = fs::path(project.Data()) / "Managed";
    fs::create_directories(managed);
    fs::copy_file(BuildFolder() / "Data" / "Managed" / "OrvixEngine.dll", managed / "OrvixEngine.dll");
    fs::copy_file(BuildFolder() / "Tests" / "Tools" / "BuilderScripts.dll", managed / "Assembly-CSharp.dll");
    const ProgramResult built = RunProgram(project.Root(), "--assets '" + project.Assets() + "' '" + project.Data() + "'");
    EXPECT_EQ(0, built.exitCode) << built.output;
    if (built.exitCode != 0)
        return false;
    fs::copy_file(BuildFolder() / "orvix-player", fs::path(project.Root()) / "orvix-player");
    const std::string log = project.Root() + "/log.txt";
    const std::string command = "cd '" + project.Root() + "' && ./orvix-player -batchmode -dumpaudio mix.wav -frames 180 > '" + log +
                                "' 2>&1";
    EXPECT_EQ(0, system(command.c_str()));
    std::ifstream in(log);
    output.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadMix(fs::path(project.Root()) / "mix.wav", mix) && mix.rate > 0;
}

TEST(PlayerAudio, TheDumpedMixHoldsTheDataClipAndTheScriptClipStartedASecondLate)
{
    SourceProject project;
    Mix mix;
    std::string output;
    ASSERT_TRUE(RunScene(project, kScene, mix, output)) << output;
    EXPECT_NE(std::string::npos,
              output.find("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"))
        << output;
    EXPECT_NE(std::string::npos, output.find("ScriptTone: 1 channel(s), 44100 Hz, 176400 frames, 4 s")) << output;

    const size_t second = static_cast<size_t>(mix.rate);
    // 180 frames at the display's pace: about three seconds.
    ASSERT_GE(mix.left.size(), 2 * second) << output;
    // Where each tone starts, to 50 ms: the data clip plays on load, the
    // script's clip is started in the first frame with a second's delay.
    const size_t step = second / 20;
    // A tone starts where it holds for four windows running: a click on a
    // loaded machine is no start.
    auto onset = [&mix, step](double frequency) {
        for (size_t at = 0; at + 4 * step <= mix.left.size(); at += step)
        {
            bool held = true;
            for (size_t k = 0; k < 4 && held; ++k)
                held = TonePower(mix, frequency, at + k * step, step) > 0.002;
            if (held)
                return at;
        }
        return mix.left.size();
    };
    const size_t dataOnset = onset(440.0);
    const size_t scriptOnset = onset(660.0);
    ASSERT_LT(dataOnset, second) << output;
    ASSERT_LT(scriptOnset + second / 2, mix.left.size()) << "the script's tone never started: " << output;
    EXPECT_GE(scriptOnset, dataOnset + second * 85 / 100) << "the script's source is silent for its first second";
    EXPECT_LE(scriptOnset, dataOnset + second * 125 / 100);
    EXPECT_LT(TonePower(mix, 660.0, dataOnset + step, second * 7 / 10), 1e-4) << "nothing of the script's tone before it starts";
    const size_t both = scriptOnset + step;
    const size_t window = std::min(second / 2, mix.left.size() - both);
    const double data = TonePower(mix, 440.0, both, window);
    const double script = TonePower(mix, 660.0, both, window);
    EXPECT_GT(data, 0.005);
    EXPECT_GT(script, 0.005);
    EXPECT_LT(TonePower(mix, 1000.0, both, window), script * 1e-3);
}

// A script filter beside the data clip's source replaces its blocks on the
// mixer thread: the mix holds the filter's tone instead of the clip's.
std::string FilteredScene(const char* filter)
{
    return std::string(R"({"gameObjects": [
      {"name": "Listener", "components": [{"class": "AudioListener"}]},
      {"name": "Filtered", "components": [{"class": "AudioSource", "fields": {
        "m_audioClip": {"asset": "Sounds/Tone.asset.json"}, "m_PlayOnAwake": true, "Loop": true}},
        {"script": ")") + filter + R"("}]}]})";
}

TEST(PlayerAudio, AScriptFilterBesideASourceRewritesItsSoundOnTheMixerThread)
{
    SourceProject project;
    Mix mix;
    std::string output;
    ASSERT_TRUE(RunScene(project, FilteredScene("BuilderScripts.ToneFilter").c_str(), mix, output)) << output;
    EXPECT_NE(std::string::npos, output.find("ToneFilter: 2 channels, off the main thread True")) << output;
    const size_t second = static_cast<size_t>(mix.rate);
    ASSERT_GE(mix.left.size(), 2 * second) << output;
    // The last second: long after the start-up, however slow.
    const size_t last = mix.left.size() - second;
    const double filtered = TonePower(mix, 1000.0, last, second);
    const double clip = TonePower(mix, 440.0, last, second);
    EXPECT_GT(filtered, 0.005);
    EXPECT_LT(clip, filtered * 1e-3) << "the clip's own tone is replaced";
}

// A filter that raises is logged, and its blocks pass as they were: what it
// wrote into the array before raising is not used.
TEST(PlayerAudio, AScriptFilterThatRaisesLeavesTheBlocksAsTheyWere)
{
    SourceProject project;
    Mix mix;
    std::string output;
    ASSERT_TRUE(RunScene(project, FilteredScene("BuilderScripts.ThrowingFilter").c_str(), mix, output)) << output;
    EXPECT_NE(std::string::npos, output.find("InvalidOperationException: the filter gave up")) << output;
    const size_t second = static_cast<size_t>(mix.rate);
    ASSERT_GE(mix.left.size(), 2 * second) << output;
    EXPECT_GT(TonePower(mix, 440.0, mix.left.size() - second, second), 0.005) << "the clip's tone passes";
}

// A script filter beside the listener acts on the mix of the other sources.
TEST(PlayerAudio, AScriptFilterBesideTheListenerRewritesTheMix)
{
    const char scene[] = R"({"gameObjects": [
      {"name": "Listener", "components": [{"class": "AudioListener"}, {"script": "BuilderScripts.ToneFilter"}]},
      {"name": "DataTone", "components": [{"class": "AudioSource", "fields": {
        "m_audioClip": {"asset": "Sounds/Tone.asset.json"}, "m_PlayOnAwake": true, "Loop": true}}]}]})";
    SourceProject project;
    Mix mix;
    std::string output;
    ASSERT_TRUE(RunScene(project, scene, mix, output)) << output;
    EXPECT_NE(std::string::npos, output.find("ToneFilter: 2 channels, off the main thread True")) << output;
    const size_t second = static_cast<size_t>(mix.rate);
    ASSERT_GE(mix.left.size(), 2 * second) << output;
    const size_t last = mix.left.size() - second;
    const double filtered = TonePower(mix, 1000.0, last, second);
    EXPECT_GT(filtered, 0.005);
    EXPECT_LT(TonePower(mix, 440.0, last, second), filtered * 1e-3) << "the source's tone is replaced";
}
}
