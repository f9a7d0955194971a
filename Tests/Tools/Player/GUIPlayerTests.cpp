// The player on built data with a behaviour whose OnGUI draws a button and
// a window in the built-in skin: a tap from an input-event file clicks the
// button once, and the dumped frames show both.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "Tests/Common/FramePixels.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Tools/Player/BuiltPlayerSupport.h"

namespace gui_player_tests
{
using namespace built_player;

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A camera clearing to black and the behaviour.
const char kGUIScene[] = R"({
  "gameObjects": [
    {"name": "Main Camera", "fields": {"m_Tag": 5}, "components": [
      {"class": "Transform", "fields": {"m_LocalPosition": [0, 0, -10]}},
      {"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": [0, 0, 0, 1]}}]},
    {"name": "GUI", "components": [
      {"class": "Transform"},
      {"script": "BuilderScripts.GUIButtonReporter"}]}
  ]
})";

// Writes the project (settings, the scene as its only level, the GUI's
// built-in resources, with the game's skin when asked) into app/Assets and builds it beside the engine's
// assembly and the builder's scripts as the game's; false with the
// builder's output in `output`.
bool BuildGUIProject(const fs::path& app, const char* scene, std::string& output, bool builtinSkin = false)
{
    const fs::path assets = app / "Assets";
    WriteText(assets / "ProjectSettings.json",
              R"({"levels": ["Scenes/GUI.scene.json"], "assemblies": ["Assembly-CSharp.dll"]})");
    WriteText(assets / "Scenes" / "GUI.scene.json", scene);
    // The GUI's shaders and the default font come from the game's built-in resources.
    const fs::path game = fs::path(ORVIX_GAME_ASSETS) / "DefaultResources";
    for (const char* resource : {"Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader",
                                 "Internal-GUITextureBlit.shader", "Internal-GUITexture.shader", "Font.shader",
                                 "Arial.asset.json", "Internal-ErrorShader.shader"})
    {
        fs::create_directories(assets / "DefaultResources");
        fs::copy_file(game / resource, assets / "DefaultResources" / resource);
    }
    if (builtinSkin)
        fs::copy(game / "GameSkin", assets / "DefaultResources" / "GameSkin", fs::copy_options::recursive);
    const fs::path managed = app / "Data" / "Managed";
    fs::create_directories(managed);
    fs::copy_file(BuildFolder() / "Data" / "Managed" / "OrvixEngine.dll", managed / "OrvixEngine.dll");
    fs::copy_file(BuildFolder() / "Tests" / "Tools" / "BuilderScripts.dll", managed / "Assembly-CSharp.dll");
    const fs::path log = app / "log.txt";
    const bool built = RunDataBuilder({"--assets", assets.string(), (app / "Data").string()}, log.string()).exitCode == 0;
    output = ReadText(log);
    return built;
}

TEST(GUIPlayer, ATapFromAnInputEventFileClicksTheDrawnButtonOnce)
{
    const fs::path app = MakeTestTempFolder("orvix_guiplayer");
    ASSERT_FALSE(app.empty());
    std::string built;
    ASSERT_TRUE(BuildGUIProject(app, kGUIScene, built)) << built;
    const fs::path log = app / "log.txt";

    fs::copy_file(BuildFolder() / "orvix-player", app / "orvix-player");
    fs::create_directory(app / "frames");
    WriteText(app / "events.txt", "1 touch down 0 40 30\n2 touch up 0\n");
    EXPECT_EQ(0, RunPlayerIn(app.string(), {"-batchmode", "-frames", "5", "-dumpframes", "frames", "-inputevents", "events.txt"},
                             log.string(), {"LP_NUM_THREADS=0"})
                     .exitCode)
        << ReadText(log);
    const std::string output = ReadText(log);
    EXPECT_EQ(1u, CountOf(output, "Clicked the GUI button")) << output;

    // The last frame, rows from the top: the button (20, 20, 120, 40) in the
    // skin's grey (the hover shade while the mouse rests on it) with light
    // text, the window (160, 20, 120, 80) darker, black elsewhere.
    PNGPixels frame;
    ASSERT_TRUE(ReadPNGPixels(app / "frames" / "frame_00004.png", frame)) << output;
    ASSERT_EQ(640u, frame.width);
    ASSERT_EQ(480u, frame.height);
    auto grey = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = frame.At(x, y);
        return p[0] == p[1] && p[1] == p[2] ? int(p[0]) : -1;
    };
    EXPECT_GE(grey(24, 24), 70);
    EXPECT_LE(grey(24, 24), 110);
    EXPECT_GE(grey(200, 90), 25);
    EXPECT_LE(grey(200, 90), 45);
    EXPECT_EQ(0, grey(320, 300));
    EXPECT_EQ(0, grey(150, 40)) << "between the button and the window";
    int light = 0;
    for (uint32_t y = 20; y < 60; ++y)
        for (uint32_t x = 20; x < 140; ++x)
            light += frame.At(x, y)[0] > 180 ? 1 : 0;
    EXPECT_LT(20, light) << "the button's text";
    std::error_code ignored;
    fs::remove_all(app, ignored);
}

// A skin asset: a script object of the engine's GUISkin class whose button
// style has a blue image as its background, green text and centred
// alignment, given to a behaviour that draws one button with it.
const char kSkinAsset[] = R"({"objects": [{"script": "OrvixEngine.GUISkin", "name": "Green", "fields": {
    "m_Button": {"m_Name": "button", "m_Alignment": 4,
                 "m_Normal": {"m_Background": {"asset": "Skins/Blue.png"}, "m_TextColor": [0, 1, 0, 1]}}}}]})";

const char kSkinScene[] = R"({
  "gameObjects": [
    {"name": "Main Camera", "fields": {"m_Tag": 5}, "components": [
      {"class": "Transform", "fields": {"m_LocalPosition": [0, 0, -10]}},
      {"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": [0, 0, 0, 1]}}]},
    {"name": "GUI", "components": [
      {"class": "Transform"},
      {"script": "BuilderScripts.GUISkinButton", "fields": {"skin": {"asset": "Skins/Green.asset.json"}}}]}
  ]
})";

TEST(GUIPlayer, ASkinAssetOfTheSceneDrawsTheButtonInItsStyle)
{
    const fs::path app = MakeTestTempFolder("orvix_guiskinplayer");
    ASSERT_FALSE(app.empty());
    WriteText(app / "Assets" / "Skins" / "Green.asset.json", kSkinAsset);
    FramePixels blue;
    blue.width = blue.height = 4;
    for (int i = 0; i < 16; ++i)
        blue.rgba.insert(blue.rgba.end(), {0, 0, 255, 255});
    ASSERT_TRUE(WriteFramePNG((app / "Assets" / "Skins" / "Blue.png").string(), blue));
    std::string output;
    ASSERT_TRUE(BuildGUIProject(app, kSkinScene, output)) << output;

    fs::copy_file(BuildFolder() / "orvix-player", app / "orvix-player");
    fs::create_directory(app / "frames");
    const fs::path log = app / "log.txt";
    EXPECT_EQ(0, RunPlayerIn(app.string(), {"-batchmode", "-frames", "4", "-dumpframes", "frames"}, log.string(),
                             {"LP_NUM_THREADS=0"})
                     .exitCode)
        << ReadText(log);
    output = ReadText(log);
    EXPECT_EQ(1u, CountOf(output, "Skin Green, button style button, hide flags 0")) << output;

    // The button (20, 20, 120, 40): blue with green text about its middle
    // (centred), none at its left edge; black outside.
    PNGPixels frame;
    ASSERT_TRUE(ReadPNGPixels(app / "frames" / "frame_00003.png", frame)) << output;
    auto is = [&](uint32_t x, uint32_t y, int r, int g, int b) {
        const uint8_t* p = frame.At(x, y);
        return p[0] == r && p[1] == g && p[2] == b;
    };
    EXPECT_TRUE(is(22, 22, 0, 0, 255)) << "the background image";
    EXPECT_TRUE(is(137, 57, 0, 0, 255));
    EXPECT_TRUE(is(150, 40, 0, 0, 0)) << "beside the button";
    int greenMiddle = 0, greenLeft = 0;
    for (uint32_t y = 20; y < 60; ++y)
        for (uint32_t x = 20; x < 140; ++x)
        {
            const uint8_t* p = frame.At(x, y);
            if (p[1] > 150 && p[0] < 80)
                (x < 45 ? greenLeft : greenMiddle) += 1;
        }
    EXPECT_LT(30, greenMiddle) << "the text in the style's colour";
    EXPECT_EQ(0, greenLeft) << "centred, not at the left";
    std::error_code ignored;
    fs::remove_all(app, ignored);
}

// The button and window of the first test and a logging button, in the
// built-in skin.
const char kBuiltinSkinScene[] = R"({
  "gameObjects": [
    {"name": "Main Camera", "fields": {"m_Tag": 5}, "components": [
      {"class": "Transform", "fields": {"m_LocalPosition": [0, 0, -10]}},
      {"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": [0, 0, 0, 1]}}]},
    {"name": "GUI", "components": [
      {"class": "Transform"},
      {"script": "BuilderScripts.GUIButtonReporter"},
      {"script": "BuilderScripts.GUISkinButton"}]}
  ]
})";

// Runs the scene built with or without the game's skin in the built-in
// resources: the log and the last frame.
bool RunBuiltinSkinScene(const fs::path& app, bool builtinSkin, std::string& output, PNGPixels& frame)
{
    if (!BuildGUIProject(app, kBuiltinSkinScene, output, builtinSkin))
        return false;
    fs::copy_file(BuildFolder() / "orvix-player", app / "orvix-player");
    fs::create_directory(app / "frames");
    const fs::path log = app / "log.txt";
    const bool ran = RunPlayerIn(app.string(), {"-batchmode", "-frames", "4", "-dumpframes", "frames"}, log.string(),
                                 {"LP_NUM_THREADS=0"})
                         .exitCode == 0;
    output = ReadText(log);
    return ran && ReadPNGPixels(app / "frames" / "frame_00003.png", frame);
}

// The game's built-in skin is data (scripts/make-gui-skin.py): the player
// takes it from the built-in resources, and it draws what the skin the
// engine makes for data without one draws.
TEST(GUIPlayer, TheBuiltInSkinOfTheDataLooksLikeTheOneTheEngineDraws)
{
    const fs::path root = MakeTestTempFolder("orvix_guibuiltinskin");
    ASSERT_FALSE(root.empty());
    std::string fromData, drawn;
    PNGPixels dataFrame, drawnFrame;
    ASSERT_TRUE(RunBuiltinSkinScene(root / "data", true, fromData, dataFrame)) << fromData;
    ASSERT_TRUE(RunBuiltinSkinScene(root / "drawn", false, drawn, drawnFrame)) << drawn;
    // The engine's own skin hides from scripts' object lists and is never
    // saved (hide flags 61); the built-in resources' skin is also not editable (63).
    EXPECT_EQ(1u, CountOf(fromData, "Skin GameSkin, button style button, hide flags 63")) << fromData;
    EXPECT_EQ(1u, CountOf(drawn, "Skin GameSkin, button style button, hide flags 61")) << drawn;
    EXPECT_EQ(std::string::npos, fromData.find("rror")) << fromData;

    ASSERT_EQ(drawnFrame.width, dataFrame.width);
    ASSERT_EQ(drawnFrame.height, dataFrame.height);
    size_t differing = 0, drawnPixels = 0;
    for (uint32_t y = 0; y < dataFrame.height; ++y)
        for (uint32_t x = 0; x < dataFrame.width; ++x)
        {
            const uint8_t* a = dataFrame.At(x, y);
            const uint8_t* b = drawnFrame.At(x, y);
            drawnPixels += b[0] != 0 || b[1] != 0 || b[2] != 0;
            // The images' colours are rounded to bytes a little differently.
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a[c]) - int(b[c])) > 2)
                {
                    ++differing;
                    break;
                }
        }
    EXPECT_LT(5000u, drawnPixels) << "the controls are drawn";
    EXPECT_EQ(0u, differing);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
}
