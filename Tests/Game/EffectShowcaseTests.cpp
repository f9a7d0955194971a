#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Tests/Common/FramePixels.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace effect_showcase_tests
{
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The game's data with one showcase scene as its only level: the game's
// Assets/ copied (with `extraScene` written to `level` when given), its
// level list cut to that scene, built beside the game's assemblies.
bool BuildShowcaseData(const fs::path& app, std::string& log, const std::string& level = "Scenes/Extra.scene.json",
                       const char* extraScene = nullptr)
{
    const fs::path assets = app / "Assets";
    fs::copy(ORVIX_GAME_ASSETS, assets, fs::copy_options::recursive);
    if (extraScene != nullptr)
        std::ofstream(assets / level) << extraScene;
    std::string settings = ReadFile(assets / "ProjectSettings.json");
    const size_t levels = settings.find("\"levels\"");
    const size_t end = levels == std::string::npos ? std::string::npos : settings.find(']', levels);
    if (end == std::string::npos)
        return false;
    settings.replace(levels, end + 1 - levels, "\"levels\": [\"" + level + "\"]");
    std::ofstream(assets / "ProjectSettings.json") << settings;
    const fs::path managed = app / "Data" / "Managed";
    fs::create_directories(managed);
    for (const char* assembly : {"OrvixEngine.dll", "OrvixEngine.UI.dll", "Assembly-CSharp.dll"})
        fs::copy_file(MonoTest::BuildFolder() / "Data" / "Managed" / assembly, managed / assembly);
    const bool built =
        RunDataBuilder({"--assets", assets.string(), (app / "Data").string()}, (app / "build.txt").string()).exitCode == 0;
    log = ReadFile(app / "build.txt");
    return built;
}

// Taps on the viewer's GUI buttons (Tests/Game/Playthrough/effects.events):
// next shows the second effect, its companion replaces it, and previous
// twice goes past the first effect to the last. Each effect lays a band of
// its own colour across the stage floor.
TEST(EffectShowcase, TheViewersButtonsCycleTheEffectsAndShowTheCompanion)
{
    const fs::path app = MakeTestTempFolder("effect_showcase");
    ASSERT_FALSE(app.empty());
    std::string log;
    ASSERT_TRUE(BuildShowcaseData(app, log)) << log;

    const fs::path events = fs::path(__FILE__).parent_path() / "Playthrough" / "effects.events";
    fs::copy_file(MonoTest::BuildFolder() / "orvix-player", app / "orvix-player");
    const int status = RunPlayerIn(app.string(),
                                   {"-batchmode", "-fixedstep", "0.0333", "-seed", "7", "-frames", "100", "-inputevents",
                                    events.string(), "-dumpframes", "frames", "-dumpfrom", "19"},
                                   "log.txt", {"XDG_CONFIG_HOME=" + app.string(), "LP_NUM_THREADS=0"})
                           .exitCode;
    log = ReadFile(app / "log.txt");
    FramePixels frames[5];
    bool read = true;
    const int dumped[5] = {19, 35, 55, 75, 95};
    for (int i = 0; i < 5; ++i)
        read = read && ReadFramePNG((app / "frames" / ("frame_000" + std::to_string(dumped[i]) + ".png")).string(), frames[i]);
    std::error_code ignored;
    fs::remove_all(app, ignored);
    ASSERT_EQ(0, status) << log;
    ASSERT_TRUE(read) << log;
    // The prefabs' behaviours have their scripts and clone whole.
    EXPECT_EQ(std::string::npos, log.find("missing")) << log;
    EXPECT_EQ(std::string::npos, log.find("Error")) << log;
    EXPECT_EQ(std::string::npos, log.find("Exception")) << log;

    struct Step
    {
        const char* what;
        uint8_t colour[3];
    };
    const Step steps[5] = {{"nothing shown before a tap", {49, 77, 121}},
                           {"next: the second effect, red", {176, 59, 63}},
                           {"its companion, green", {51, 153, 94}},
                           {"previous: the first effect, cyan", {74, 215, 241}},
                           {"previous at the first: the last effect, orange", {176, 121, 63}}};
    // The middle of the band, 141 x 17 pixels; particles drifting across
    // it may cover a few.
    for (int i = 0; i < 5; ++i)
        EXPECT_LE(2000u, CountPixelsNearIn(frames[i], steps[i].colour, 30, 250, 232, 391, 249)) << steps[i].what;
}

// A camera clearing to black, a light and the prefab viewer over two of the
// battle's obstacles in its first category.
const char kPrefabShowcaseScene[] = R"({
  "gameObjects": [
    {"name": "Main Camera", "fields": {"m_Tag": 5}, "components": [
      {"class": "Transform", "fields": {"m_LocalPosition": [0, 0.5, -4]}},
      {"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": [0, 0, 0, 1]}}]},
    {"name": "Light", "components": [
      {"class": "Transform", "fields": {"m_LocalRotation": [0.4, 0, 0, 0.92]}},
      {"class": "Light", "fields": {"m_Type": 1}}]},
    {"name": "Showcase", "components": [
      {"class": "Transform"},
      {"script": "PrefabShowcase", "fields": {"categoryPrefabs0": [
        {"asset": "Prefabs/Battle/HexObstacleFull.prefab.json"},
        {"asset": "Prefabs/Battle/WallHigh.prefab.json"}]}}]}
  ]
})";

// The viewer shows its first prefab at the start and draws its two windows
// in the built-in skin at the screen's right edge: the instructions at the
// top, what is shown at the bottom, each with its light label text.
TEST(PrefabShowcase, TheViewerShowsTheFirstPrefabAndDrawsItsTwoWindows)
{
    const fs::path app = MakeTestTempFolder("prefab_showcase");
    ASSERT_FALSE(app.empty());
    std::string log;
    ASSERT_TRUE(BuildShowcaseData(app, log, "Scenes/PrefabShowcase.scene.json", kPrefabShowcaseScene)) << log;
    fs::copy_file(MonoTest::BuildFolder() / "orvix-player", app / "orvix-player");
    const int status = RunPlayerIn(app.string(),
                                   {"-batchmode", "-fixedstep", "0.0333", "-seed", "7", "-frames", "6", "-dumpframes",
                                    "frames", "-dumpfrom", "5"},
                                   "log.txt", {"XDG_CONFIG_HOME=" + app.string(), "LP_NUM_THREADS=0"})
                           .exitCode;
    log = ReadFile(app / "log.txt");
    FramePixels frame;
    const bool read = ReadFramePNG((app / "frames" / "frame_00005.png").string(), frame);
    std::error_code ignored;
    fs::remove_all(app, ignored);
    ASSERT_EQ(0, status) << log;
    ASSERT_TRUE(read) << log;
    EXPECT_EQ(std::string::npos, log.find("Exception")) << log;
    ASSERT_EQ(640, frame.width);
    ASSERT_EQ(480, frame.height);

    // Rows from the top. The windows: x 380-630, y 5-85 and 395-475.
    const uint8_t black[3] = {0, 0, 0};
    struct Area
    {
        const char* what;
        int left, top, right, bottom;
        bool window;
    };
    const Area areas[] = {{"the instructions window", 380, 5, 630, 85, true},
                          {"the current prefab's window", 380, 395, 630, 475, true},
                          {"left of the windows", 300, 20, 370, 80, false},
                          {"between the windows", 400, 200, 620, 260, false}};
    for (const Area& area : areas)
    {
        const size_t pixels = size_t(area.right - area.left) * size_t(area.bottom - area.top);
        const size_t dark = CountPixelsNearIn(frame, black, 2, area.left, area.top, area.right, area.bottom);
        if (area.window)
            EXPECT_GT(pixels / 20, dark) << area.what << " is drawn";
        else
            EXPECT_EQ(pixels, dark) << area.what << " is clear";
    }
    // Each window's labels: light text in the rows below the title.
    const uint8_t light[3] = {230, 230, 230};
    EXPECT_LT(40u, CountPixelsNearIn(frame, light, 40, 395, 30, 630, 70)) << "the instructions' text";
    EXPECT_LT(40u, CountPixelsNearIn(frame, light, 40, 392, 420, 630, 470)) << "the category and prefab lines";
    // The first prefab stands in front of the camera.
    EXPECT_LT(500u, 80u * 80u - CountPixelsNearIn(frame, black, 2, 280, 200, 360, 280)) << "the shown obstacle";
}
}
