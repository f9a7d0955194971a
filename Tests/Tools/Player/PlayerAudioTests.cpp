// The player program on built data with sound: a listener, a source playing
// a clip built from a WAV source and a source a script fills and starts a
// second late, mixed into the WAV file "-dumpaudio" names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Tests/Common/TestPrograms.h"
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

// Where a tone starts, to `step`: where it holds for four windows running
// (a click on a loaded machine is no start); the mix's end when it never does.
size_t Onset(const Mix& mix, double frequency, size_t step)
{
    for (size_t at = 0; at + 4 * step <= mix.left.size(); at += step)
    {
        bool held = true;
        for (size_t k = 0; k < 4 && held; ++k)
            held = TonePower(mix, frequency, at + k * step, step) > 0.002;
        if (held)
            return at;
    }
    return mix.left.size();
}

// The number the log gives after `label`; -1 when it is not there.
long long LoggedNumber(const std::string& output, const std::string& label)
{
    const size_t at = output.find(label);
    if (at == std::string::npos)
        return -1;
    return std::atoll(output.c_str() + at + label.size());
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
// `extra` files go into the project beside them.
bool RunScene(SourceProject& project, const char* scene, Mix& mix, std::string& output,
              const std::vector<std::pair<std::string, std::string>>& extra = {})
{
    project.Write({{"ProjectSettings.json", kSettings},
                   {"Scenes/Main.scene.json", scene},
                   {"Sounds/Tone.wav", SineWav(1, 44100, 44100, 440.0, 0.4)},
                   {"Sounds/Tone.asset.json", kToneAsset}});
    for (const std::pair<std::string, std::string>& file : extra)
        project.Write(file.first, file.second);
    const fs::path managed = fs::path(project.Data()) / "Managed";
    fs::create_directories(managed);
    fs::copy_file(BuildFolder() / "Data" / "Managed" / "OrvixEngine.dll", managed / "OrvixEngine.dll");
    fs::copy_file(BuildFolder() / "Tests" / "Tools" / "BuilderScripts.dll", managed / "Assembly-CSharp.dll");
    const ProgramResult built = RunProgram(project.Root(), {"--assets", project.Assets(), project.Data()});
    EXPECT_EQ(0, built.exitCode) << built.output;
    if (built.exitCode != 0)
        return false;
    fs::copy_file(BuildFolder() / "orvix-player", fs::path(project.Root()) / "orvix-player");
    const std::string log = project.Root() + "/log.txt";
    EXPECT_EQ(0, RunPlayerIn(project.Root(), {"-batchmode", "-dumpaudio", "mix.wav", "-frames", "180"}, log, {}).exitCode);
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
    // The mix runs on its own clock, so a loaded machine puts more of it
    // between two player frames: the delay is measured in mixed frames from
    // the script's Play, which the frame's audio update schedules before the
    // script's second update.
    const long long played = LoggedNumber(output, "ScriptTone: played at mix frame ");
    const long long scheduled = LoggedNumber(output, "ScriptTone: second update at mix frame ");
    ASSERT_GE(played, 0) << output;
    ASSERT_GE(scheduled, played) << output;
    // Where each tone starts, to 50 ms: the data clip plays on load, the
    // script's clip a second after its Play.
    const size_t step = second / 20;
    const size_t dataOnset = Onset(mix, 440.0, step);
    const size_t scriptOnset = Onset(mix, 660.0, step);
    // An onset is found to the step, and a partly silent first window counts as silent.
    ASSERT_LT(dataOnset, static_cast<size_t>(scheduled) + step) << output;
    ASSERT_LT(scriptOnset + second / 2, mix.left.size()) << "the script's tone never started: " << output;
    EXPECT_GE(scriptOnset + step, static_cast<size_t>(played) + second) << "the script's source is silent for its first second";
    EXPECT_LE(scriptOnset, static_cast<size_t>(scheduled) + second + step);
    EXPECT_LT(TonePower(mix, 660.0, static_cast<size_t>(played), second - step), 1e-4) << "nothing of the script's tone before it starts";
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

// A source without a clip plays the script filter beside it: the script's
// tone, made from nothing, is heard.
TEST(PlayerAudio, ASourceWithoutAClipPlaysItsScriptFilter)
{
    const char scene[] = R"({"gameObjects": [
      {"name": "Listener", "components": [{"class": "AudioListener"}]},
      {"name": "Synth", "components": [{"class": "AudioSource", "fields": {"m_PlayOnAwake": false}},
        {"script": "BuilderScripts.ToneFilter"}, {"script": "BuilderScripts.PlayOnStart"}]}]})";
    SourceProject project;
    Mix mix;
    std::string output;
    ASSERT_TRUE(RunScene(project, scene, mix, output)) << output;
    EXPECT_NE(std::string::npos, output.find("ToneFilter: 2 channels, off the main thread True")) << output;
    EXPECT_NE(std::string::npos, output.find("PlayOnStart: playing True")) << output;
    const size_t second = static_cast<size_t>(mix.rate);
    ASSERT_GE(mix.left.size(), 2 * second) << output;
    EXPECT_GT(TonePower(mix, 1000.0, mix.left.size() - second, second), 0.005) << output;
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

// A script filter whose component is disabled passes the blocks unchanged,
// and rewrites them again once enabled: the filter starts off and is switched
// on, or starts on and is switched off, at the 75th frame.
TEST(PlayerAudio, AScriptFilterIsBypassedWhileItsComponentIsDisabled)
{
    for (const bool startsEnabled : {false, true})
    {
        SCOPED_TRACE(startsEnabled ? "starts enabled" : "starts disabled");
        const std::string scene = std::string(R"({"gameObjects": [
          {"name": "Listener", "components": [{"class": "AudioListener"}]},
          {"name": "Filtered", "components": [{"class": "AudioSource", "fields": {
            "m_audioClip": {"asset": "Sounds/Tone.asset.json"}, "m_PlayOnAwake": true, "Loop": true}},
            {"script": "BuilderScripts.ToneFilter", "fields": {"m_Enabled": )") +
                                  (startsEnabled ? "true" : "false") + R"(}},
            {"script": "BuilderScripts.FilterSwitch", "fields": {"frame": 75}}]}]})";
        SourceProject project;
        Mix mix;
        std::string output;
        ASSERT_TRUE(RunScene(project, scene.c_str(), mix, output)) << output;
        EXPECT_NE(std::string::npos, output.find(startsEnabled ? "FilterSwitch: the filter is off" : "FilterSwitch: the filter is on"))
            << output;
        const size_t second = static_cast<size_t>(mix.rate);
        const size_t step = second / 20;
        const size_t start = std::min(Onset(mix, 440.0, step), Onset(mix, 1000.0, step));
        // 75 of 180 frames: the switch falls between the first half second and the last second.
        ASSERT_LE(start + step + second / 2, mix.left.size() - second) << output;
        const double before = startsEnabled ? 1000.0 : 440.0;
        const double after = startsEnabled ? 440.0 : 1000.0;
        const size_t early = start + step;
        const double earlyBefore = TonePower(mix, before, early, second / 2);
        EXPECT_GT(earlyBefore, 0.005);
        EXPECT_LT(TonePower(mix, after, early, second / 2), earlyBefore * 1e-3);
        const size_t last = mix.left.size() - second;
        const double lastAfter = TonePower(mix, after, last, second);
        EXPECT_GT(lastAfter, 0.005);
        EXPECT_LT(TonePower(mix, before, last, second), lastAfter * 1e-3);
    }
}

// A script filter beside both a source and the listener stays with the
// listener, which is said once: it rewrites the whole mix, the other source's
// sound too, and runs once a block, so its tone has no jump between blocks.
TEST(PlayerAudio, AScriptFilterBesideASourceAndTheListenerStaysWithTheListener)
{
    const char scene[] = R"({"gameObjects": [
      {"name": "Ears", "components": [{"class": "AudioListener"}, {"class": "AudioSource", "fields": {
        "m_audioClip": {"asset": "Sounds/Tone.asset.json"}, "m_PlayOnAwake": true, "Loop": true}},
        {"script": "BuilderScripts.ToneFilter"}]},
      {"name": "DataTone", "components": [{"class": "AudioSource", "fields": {
        "m_audioClip": {"asset": "Sounds/Tone.asset.json"}, "m_PlayOnAwake": true, "Loop": true}}]}]})";
    SourceProject project;
    Mix mix;
    std::string output;
    ASSERT_TRUE(RunScene(project, scene, mix, output)) << output;
    const std::string warning =
        "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are instantiated "
        "separately, the custom script DSP filter components may only be used by either the AudioSource or AudioListener at a "
        "time. In this case it was attached to the AudioListener first, so it remains connected to this.";
    const size_t first = output.find(warning);
    EXPECT_NE(std::string::npos, first) << output;
    EXPECT_EQ(std::string::npos, output.find(warning, first + 1)) << "said once: " << output;
    const size_t second = static_cast<size_t>(mix.rate);
    // The last second of the scene: blocks mixed while the player takes it
    // down after quitting hold whatever of it is left.
    const long long quit = LoggedNumber(output, "ToneFilter: quitting at mix frame ");
    ASSERT_GE(quit, static_cast<long long>(2 * second)) << output;
    const size_t end = std::min(mix.left.size(), static_cast<size_t>(quit));
    ASSERT_GE(end, 2 * second) << output;
    const size_t last = end - second;
    const double filtered = TonePower(mix, 1000.0, last, second);
    EXPECT_GT(filtered, 0.005);
    EXPECT_LT(TonePower(mix, 440.0, last, second), filtered * 1e-3) << "both sources' tone is replaced";
    // A 0.3 sine at 1000 Hz moves at most 0.3 x 2 pi x 1000 / rate a sample;
    // a second run per block would skip a block's worth of phase.
    float largestStep = 0.0f;
    size_t largestAt = last;
    for (size_t i = last + 1; i < end; ++i)
        if (std::fabs(mix.left[i] - mix.left[i - 1]) > largestStep)
        {
            largestStep = std::fabs(mix.left[i] - mix.left[i - 1]);
            largestAt = i;
        }
    EXPECT_LT(largestStep, 0.3 * 2.0 * M_PI * 1000.0 / mix.rate + 0.01)
        << "at frame " << largestAt << " of " << mix.left.size() << ": " << output;
}

// A low-pass filter at 1000 Hz beside each of two sources, one playing
// 300 Hz and one 8 kHz at the same level: the mix keeps the low tone and
// cuts the high one by far more than 20 dB.
TEST(PlayerAudio, ALowPassFilterBesideASourceCutsItsHighToneFarMoreThanItsLowOne)
{
    const std::string filtered = R"({"class": "AudioLowPassFilter", "fields": {"m_CutoffFrequency": 1000}})";
    const std::string scene = std::string(R"({"gameObjects": [
      {"name": "Listener", "components": [{"class": "AudioListener"}]},
      {"name": "Low", "components": [{"class": "AudioSource", "fields": {
        "m_audioClip": {"asset": "Sounds/Low.asset.json"}, "m_PlayOnAwake": true, "Loop": true}}, )") + filtered + R"(]},
      {"name": "High", "components": [{"class": "AudioSource", "fields": {
        "m_audioClip": {"asset": "Sounds/High.asset.json"}, "m_PlayOnAwake": true, "Loop": true}}, )" + filtered + R"(]}]})";
    SourceProject project;
    Mix mix;
    std::string output;
    ASSERT_TRUE(RunScene(project, scene.c_str(), mix, output,
                         {{"Sounds/Low.wav", SineWav(1, 44100, 44100, 300.0, 0.4)},
                          {"Sounds/High.wav", SineWav(1, 44100, 44100, 8000.0, 0.4)},
                          {"Sounds/Low.asset.json", R"({"objects": [{"class": "AudioClip", "name": "Low", "source": "Sounds/Low.wav"}]})"},
                          {"Sounds/High.asset.json", R"({"objects": [{"class": "AudioClip", "name": "High", "source": "Sounds/High.wav"}]})"}}))
        << output;
    const size_t second = static_cast<size_t>(mix.rate);
    ASSERT_GE(mix.left.size(), 2 * second) << output;
    const size_t last = mix.left.size() - second;
    const double low = TonePower(mix, 300.0, last, second);
    const double high = TonePower(mix, 8000.0, last, second);
    EXPECT_GT(low, 0.005) << output;
    EXPECT_GT(10.0 * std::log10(low / std::max(high, 1e-20)), 20.0);
}
}

namespace player_audio_tests
{
namespace
{
// A 1000 Hz burst of `burstFrames` at 0.4, then silence to `totalFrames`.
std::string BurstWav(int rate, int burstFrames, int totalFrames)
{
    std::string wav = SineWav(1, rate, burstFrames, 1000.0, 0.4);
    wav.append(2 * static_cast<size_t>(totalFrames - burstFrames), '\0');
    auto patch = [&wav](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            wav[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    patch(4, static_cast<uint32_t>(wav.size() - 8));
    patch(40, static_cast<uint32_t>(wav.size() - 44));
    return wav;
}

// The first sample at or after `from` louder than `level`; the end when none is.
size_t FirstAbove(const Mix& mix, size_t from, float level)
{
    for (size_t i = from; i < mix.left.size(); ++i)
        if (std::fabs(mix.left[i]) > level)
            return i;
    return mix.left.size();
}
}

// An echo of 500 ms beside a source repeats its burst half a second of mix
// frames later, at the decay ratio 0.5 times the wet mix 1.
TEST(PlayerAudio, AnEchoBesideASourceRepeatsItsBurstHalfASecondLaterAtHalfItsLevel)
{
    const char scene[] = R"({"gameObjects": [
      {"name": "Listener", "components": [{"class": "AudioListener"}]},
      {"name": "Echoed", "components": [{"class": "AudioSource", "fields": {
        "m_audioClip": {"asset": "Sounds/Burst.asset.json"}, "m_PlayOnAwake": true, "Loop": false}},
        {"class": "AudioEchoFilter", "fields": {"m_Delay": 500, "m_DecayRatio": 0.5, "m_WetMix": 1, "m_DryMix": 1}}]}]})";
    SourceProject project;
    Mix mix;
    std::string output;
    ASSERT_TRUE(RunScene(project, scene, mix, output,
                         {{"Sounds/Burst.wav", BurstWav(44100, 4410, 88200)},
                          {"Sounds/Burst.asset.json",
                           R"({"objects": [{"class": "AudioClip", "name": "Burst", "source": "Sounds/Burst.wav"}]})"}}))
        << output;
    const size_t dry = FirstAbove(mix, 0, 0.01f);
    ASSERT_LT(dry, mix.left.size()) << output;
    const size_t half = static_cast<size_t>(mix.rate) / 2;
    // Past the burst (0.1 s), the next sound is its echo.
    const size_t echo = FirstAbove(mix, dry + half / 2, 0.005f);
    ASSERT_LT(echo + half / 5, mix.left.size()) << output;
    EXPECT_NEAR(static_cast<double>(half), static_cast<double>(echo - dry), 3.0);
    const size_t window = static_cast<size_t>(mix.rate) / 20; // inside the burst
    const double dryPower = TonePower(mix, 1000.0, dry + window / 4, window);
    const double echoPower = TonePower(mix, 1000.0, dry + half + window / 4, window);
    ASSERT_GT(dryPower, 0.005);
    EXPECT_NEAR(0.5, std::sqrt(echoPower / dryPower), 0.03);
}

// A script filter halving its blocks beside one of two like sources halves
// that source's share of the mix only; it is handed whole blocks.
TEST(PlayerAudio, AScriptFilterThatHalvesItsSamplesHalvesItsSourcesOutput)
{
    const char scene[] = R"({"gameObjects": [
      {"name": "Listener", "components": [{"class": "AudioListener"}]},
      {"name": "Halved", "components": [{"class": "AudioSource", "fields": {
        "m_audioClip": {"asset": "Sounds/Tone.asset.json"}, "m_PlayOnAwake": true, "Loop": true}},
        {"script": "BuilderScripts.HalvingFilter"}]},
      {"name": "Plain", "components": [{"class": "AudioSource", "fields": {
        "m_audioClip": {"asset": "Sounds/Other.asset.json"}, "m_PlayOnAwake": true, "Loop": true}}]}]})";
    SourceProject project;
    Mix mix;
    std::string output;
    ASSERT_TRUE(RunScene(project, scene, mix, output,
                         {{"Sounds/Other.wav", SineWav(1, 44100, 44100, 660.0, 0.4)},
                          {"Sounds/Other.asset.json",
                           R"({"objects": [{"class": "AudioClip", "name": "Other", "source": "Sounds/Other.wav"}]})"}}))
        << output;
    const long long floats = LoggedNumber(output, "HalvingFilter: ");
    const long long frames = LoggedNumber(output, "channels, blocks of ");
    ASSERT_GT(frames, 0) << output;
    EXPECT_EQ(2 * frames, floats) << output;
    EXPECT_NE(std::string::npos, output.find(" floats, 2 channels, ")) << output;
    const size_t second = static_cast<size_t>(mix.rate);
    ASSERT_GE(mix.left.size(), 2 * second) << output;
    // Clear of the start-up and of the blocks mixed while the player quits.
    const size_t last = mix.left.size() - second - second / 2;
    const double halved = TonePower(mix, 440.0, last, second);
    const double plain = TonePower(mix, 660.0, last, second);
    ASSERT_GT(plain, 0.005) << output;
    EXPECT_NEAR(0.5, std::sqrt(halved / plain), 0.03);
}
}
