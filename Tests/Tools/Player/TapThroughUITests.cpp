#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"

namespace tap_through_ui_tests
{
namespace fs = std::filesystem;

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

// A camera with the 3D physics raycaster looking at a collider that fills
// the view, and an event system with the touch module.
const char kTapScene[] = R"({
  "gameObjects": [
    {"name": "Main Camera", "fields": {"m_Tag": 5}, "components": [
      {"class": "Transform", "fields": {"m_LocalPosition": [0, 0, -10]}},
      {"class": "Camera"},
      {"script": "OrvixEngine.EventSystems.PhysicsRaycaster3D"}]},
    {"name": "Wall", "components": [
      {"class": "Transform", "fields": {"m_LocalScale": [40, 40, 1]}},
      {"class": "BoxCollider"},
      {"script": "BuilderScripts.ClickReporter"}]},
    {"name": "EventSystem", "components": [
      {"class": "Transform"},
      {"script": "OrvixEngine.EventSystems.EventSystem"},
      {"script": "OrvixEngine.EventSystems.TouchScreenInputModule"}]}
  ]
})";

// The player program on built data: a finger put down and lifted through
// an input-event file clicks the collider under it.
TEST(TapThroughUI, AnInputEventTapReachesTheCollidersClickHandler)
{
    const fs::path app = MakeTestTempFolder("orvix_tap");
    ASSERT_FALSE(app.empty());
    const fs::path assets = app / "Assets";
    WriteText(assets / "ProjectSettings.json",
              R"({"levels": ["Scenes/Tap.scene.json"], "assemblies": ["OrvixEngine.UI.dll", "Assembly-CSharp.dll"]})");
    WriteText(assets / "Scenes" / "Tap.scene.json", kTapScene);
    const fs::path managed = app / "Data" / "Managed";
    fs::create_directories(managed);
    fs::copy_file(TestBuildFolder() / "Data" / "Managed" / "OrvixEngine.dll", managed / "OrvixEngine.dll");
    fs::copy_file(TestBuildFolder() / "Data" / "Managed" / "OrvixEngine.UI.dll", managed / "OrvixEngine.UI.dll");
    fs::copy_file(TestBuildFolder() / "Tests" / "Tools" / "BuilderScripts.dll", managed / "Assembly-CSharp.dll");
    const fs::path log = app / "log.txt";
    ASSERT_EQ(0, RunDataBuilder({"--assets", assets.string(), (app / "Data").string()}, log.string()).exitCode)
        << ReadText(log);

    fs::copy_file(TestBuildFolder() / "orvix-player", app / "orvix-player");
    // Frame 0 makes the touch module active; the finger goes down before
    // frame 1 and up before frame 2.
    WriteText(app / "events.txt", "1 touch down 0 20 30\n2 touch up 0\n");
    EXPECT_EQ(0, RunPlayerIn(app.string(), {"-batchmode", "-frames", "5", "-inputevents", "events.txt"}, log.string(),
                             {"LP_NUM_THREADS=0"})
                     .exitCode)
        << ReadText(log);
    const std::string output = ReadText(log);
    EXPECT_NE(std::string::npos, output.find("Clicked Wall with pointer")) << output;
    std::error_code ignored;
    fs::remove_all(app, ignored);
}
}
