// A game maker's project, built with the documented commands: the starter
// builds and runs as it is, a compile error names its file and line and
// leaves the last build alone, and the engine's shaders and default
// resources fill in what a project does not override.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/FileSizeLimit.h"
#include "Tests/Tools/Player/BuiltPlayerSupport.h"

namespace project_build_tests
{
using namespace built_player;

namespace
{
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the data builder with `arguments`, its output in `output`; its exit code.
int RunBuilder(const std::vector<std::string>& arguments, const fs::path& output)
{
    return RunDataBuilder(arguments, output.string()).exitCode;
}

class ProjectBuildTest : public AppFolderTest
{
protected:
    ProjectBuildTest() : AppFolderTest("project-") {}

    fs::path Project() const { return app / "game"; }

    void MakeAndBuild()
    {
        ASSERT_EQ(RunBuilder({"--new", Project().string()}, app / "new.txt"), 0) << ReadFile(app / "new.txt");
        ASSERT_EQ(RunBuilder({"--project", Project().string()}, app / "build.txt"), 0)
            << ReadFile(app / "build.txt");
    }

    // The last of `frames` frames the bundle's player presents.
    bool RunFrames(int frames, const std::vector<std::string>& extra, PNGPixels& last)
    {
        const fs::path shots = app / "frames";
        std::error_code ignored;
        fs::remove_all(shots, ignored);
        ProgramLaunch launch;
        launch.arguments = {(Project() / "Build" / "orvix-player").string(), "-batchmode", "-fixedstep", "0.02", "-frames",
                            std::to_string(frames), "-dumpframes", "frames"};
        launch.arguments.insert(launch.arguments.end(), extra.begin(), extra.end());
        launch.variables = {"LP_NUM_THREADS=0"};
        launch.folder = app.string();
        launch.outputFile = (app / "run.txt").string();
        if (RunProgram(launch).exitCode != 0)
            return false;
        char name[32];
        snprintf(name, sizeof(name), "frame_%05d.png", frames - 1);
        return ReadPNGPixels(shots / name, last);
    }
};

// A build folder holds the data, the player and the bundle's info file, and
// nothing a build left behind.
void ExpectOnlyTheBuildIn(const fs::path& bundle)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(bundle))
        EXPECT_TRUE(entry.path().filename() == "Data" || entry.path().filename() == "orvix-player" ||
                    entry.path().filename() == "BundleInfo.txt")
            << entry.path();
}

// The cube's orange, lit or in shade.
bool IsOrange(const uint8_t* p)
{
    return p[0] > 60 && p[1] > p[0] * 0.3 && p[1] < p[0] * 0.7 && p[2] < p[0] * 0.3;
}

// The white counter text at the top of the screen.
int WhitePixelsOfTheCounter(const PNGPixels& frame)
{
    int white = 0;
    for (uint32_t y = 20; y < 60; ++y)
        for (uint32_t x = 220; x < 420; ++x)
            if (frame.At(x, y)[0] > 200 && frame.At(x, y)[1] > 200 && frame.At(x, y)[2] > 200)
                ++white;
    return white;
}
}

TEST_F(ProjectBuildTest, TheStarterBuildsAndRunsAsItIs)
{
    MakeAndBuild();
    for (const char* made : {"Build/orvix-player", "Build/Data/mainData", "Build/Data/Managed/Assembly-CSharp.dll",
                             "Build/Data/Managed/OrvixEngine.dll", "Build/Data/Managed/OrvixEngine.UI.dll"})
        EXPECT_TRUE(fs::exists(Project() / made)) << made;
    PNGPixels untouched;
    ASSERT_TRUE(RunFrames(4, {}, untouched)) << ReadFile(app / "run.txt");
    EXPECT_TRUE(IsOrange(untouched.At(320, 260))) << "the cube's middle";
    EXPECT_FALSE(IsOrange(untouched.At(40, 440))) << "the background";
    EXPECT_GT(WhitePixelsOfTheCounter(untouched), 100) << "the counter's text";

    // The script counts a tap into the text: the same frame after one reads otherwise.
    WriteFile(app / "tap.events", "2 touch down 0 100 400\n3 touch up 0\n");
    PNGPixels tapped;
    ASSERT_TRUE(RunFrames(4, {"-inputevents", "tap.events"}, tapped)) << ReadFile(app / "run.txt");
    int differing = 0;
    for (uint32_t y = 20; y < 60; ++y)
        for (uint32_t x = 220; x < 420; ++x)
            differing += memcmp(untouched.At(x, y), tapped.At(x, y), 3) != 0;
    EXPECT_GT(differing, 20) << "\"Taps: 1\" reads otherwise than \"Taps: 0\"";
    EXPECT_EQ(ReadFile(app / "run.txt").find("WARNING"), std::string::npos) << ReadFile(app / "run.txt");
}

// Scripts find the starter's camera as the main camera: it carries the tag
// Camera.main looks for.
TEST_F(ProjectBuildTest, TheStartersCameraIsTheMainCamera)
{
    MakeAndBuild();
    WriteFile(Project() / "Assets" / "Scripts" / "MainCameraProbe.cs",
              "using OrvixEngine;\n"
              "public class MainCameraProbe : MonoBehaviour\n"
              "{\n"
              "    void Start() { Debug.Log(\"main camera: \" + (Camera.main != null ? Camera.main.name : \"none\")); }\n"
              "}\n");
    const fs::path scene = Project() / "Assets" / "Scenes" / "Main.scene.json";
    std::string text = ReadFile(scene);
    const std::string starter = "{ \"script\": \"Starter\"";
    ASSERT_NE(text.find(starter), std::string::npos);
    text.insert(text.find(starter), "{ \"script\": \"MainCameraProbe\" }, ");
    WriteFile(scene, text);
    ASSERT_EQ(RunBuilder({"--project", Project().string(), "--quiet"}, app / "build.txt"), 0) << ReadFile(app / "build.txt");
    PNGPixels last;
    ASSERT_TRUE(RunFrames(2, {}, last)) << ReadFile(app / "run.txt");
    EXPECT_NE(ReadFile(app / "run.txt").find("main camera: Main Camera"), std::string::npos) << ReadFile(app / "run.txt");
}

// The bundle's identifier keys the player's preferences: each project's
// build names its own, and a rebuild keeps the info file's other lines.
TEST_F(ProjectBuildTest, TheBuildNamesTheBundleAfterTheProjectsPlayerSettings)
{
    MakeAndBuild();
    const fs::path info = Project() / "Build" / "BundleInfo.txt";
    // A new project's product is its folder's name: two starters keep apart.
    EXPECT_EQ("CFBundleIdentifier = com.MyCompany.game\n", ReadFile(info));
    const fs::path other = app / "Space \"Game\"";
    ASSERT_EQ(RunBuilder({"--new", other.string()}, app / "new.txt"), 0) << ReadFile(app / "new.txt");
    EXPECT_NE(ReadFile(other / "Assets" / "ProjectSettings.json").find("\"productName\": \"Space \\\"Game\\\"\""),
              std::string::npos)
        << ReadFile(other / "Assets" / "ProjectSettings.json");
    ASSERT_EQ(RunBuilder({"--project", other.string()}, app / "other.txt"), 0) << ReadFile(app / "other.txt");
    EXPECT_EQ("CFBundleIdentifier = com.MyCompany.SpaceGame\n", ReadFile(other / "Build" / "BundleInfo.txt"));

    WriteFile(info, "UIStatusBarHidden = true\nCFBundleIdentifier = com.old\n");
    const fs::path settings = Project() / "Assets" / "ProjectSettings.json";
    std::string text = ReadFile(settings);
    const size_t company = text.find("\"companyName\"");
    ASSERT_NE(company, std::string::npos) << text;
    text.insert(company, "\"bundleIdentifier\": \"com.maker.second\\nUIStatusBarHidden = false\", ");
    WriteFile(settings, text);
    ASSERT_EQ(RunBuilder({"--project", Project().string()}, app / "build.txt"), 0) << ReadFile(app / "build.txt");
    EXPECT_EQ("UIStatusBarHidden = true\nCFBundleIdentifier = com.maker.secondUIStatusBarHiddenfalse\n", ReadFile(info));
}

// The builder prints its own lines, not the engine's start-up lines (the
// script runtime's folders, the graphics device); none with --quiet; and a
// failed build's reason once, on its last line.
TEST_F(ProjectBuildTest, ItPrintsItsOwnLinesAndAFailedBuildsReasonOnce)
{
    MakeAndBuild();
    std::istringstream lines(ReadFile(app / "build.txt"));
    std::vector<std::string> printed;
    for (std::string line; std::getline(lines, line);)
        printed.push_back(line);
    ASSERT_EQ(printed.size(), 2u) << ReadFile(app / "build.txt");
    EXPECT_EQ(printed[0].find("orvix-databuilder: built "), 0u) << printed[0];
    EXPECT_EQ(printed[1], "orvix-databuilder: run it with " + (Project() / "Build" / "orvix-player").string());

    ASSERT_EQ(RunBuilder({"--project", Project().string(), "--quiet"}, app / "quiet.txt"), 0) << ReadFile(app / "quiet.txt");
    EXPECT_EQ(ReadFile(app / "quiet.txt"), "");

    const fs::path scene = Project() / "Assets" / "Scenes" / "Main.scene.json";
    std::string text = ReadFile(scene);
    ASSERT_NE(text.find("\"name\": \"Cube\","), std::string::npos);
    text.replace(text.find("\"name\": \"Cube\","), 15, "\"name\": \"Cube\", \"bogus\": 3,");
    WriteFile(scene, text);
    EXPECT_EQ(RunBuilder({"--project", Project().string(), "--quiet"}, app / "failed.txt"), 1);
    const std::string failed = ReadFile(app / "failed.txt");
    const std::string reason = "Scenes/Main.scene.json: a game object: unknown key \"bogus\"";
    EXPECT_EQ(failed.find("orvix-databuilder: " + reason), 0u) << failed;
    EXPECT_EQ(failed.find(reason, failed.find(reason) + 1), std::string::npos) << "said twice: " << failed;
    EXPECT_EQ(std::count(failed.begin(), failed.end(), '\n'), 1) << failed;
}

// The engine's warnings reach the game maker as the player prints them: the
// text alone, where the logger's form names the script binding's own file.
TEST_F(ProjectBuildTest, AWarningIsPrintedAsItsTextAlone)
{
    MakeAndBuild();
    const fs::path scene = Project() / "Assets" / "Scenes" / "Main.scene.json";
    std::string text = ReadFile(scene);
    const std::string size = "\"m_FontSize\": 32";
    ASSERT_NE(text.find(size), std::string::npos);
    text.replace(text.find(size), size.size(), "\"m_FontSize\": -1");
    WriteFile(scene, text);
    ASSERT_EQ(RunBuilder({"--project", Project().string(), "--quiet"}, app / "warned.txt"), 0) << ReadFile(app / "warned.txt");
    EXPECT_EQ(ReadFile(app / "warned.txt"), "Text 'Counter': stored font sizes outside 0 to 300 were clamped.\n");
}

// A class the listed assemblies do not have is most often in one that
// "assemblies" leaves out: the refusal names those of the managed folder.
TEST_F(ProjectBuildTest, AnUnknownScriptClassNamesTheAssembliesThatAreNotListed)
{
    MakeAndBuild();
    const fs::path settings = Project() / "Assets" / "ProjectSettings.json";
    const std::string good = ReadFile(settings);
    const std::string listed = "\"assemblies\": [\"OrvixEngine.UI.dll\", \"Assembly-CSharp.dll\"]";
    ASSERT_NE(good.find(listed), std::string::npos) << good;
    const struct
    {
        const char* assemblies;
        const char* line;
    } cases[] = {
        {"\"assemblies\": [\"OrvixEngine.UI.dll\"]",
         "script \"Starter\": unknown script class \"Starter\" (looked up in OrvixEngine.UI.dll; \"assemblies\" of "
         "ProjectSettings.json does not list Assembly-CSharp.dll)"},
        {"\"assemblies\": [\"Assembly-CSharp.dll\"]",
         "script \"OrvixEngine.UI.Text\": unknown script class \"OrvixEngine.UI.Text\" (looked up in Assembly-CSharp.dll; "
         "\"assemblies\" of ProjectSettings.json does not list OrvixEngine.UI.dll)"},
    };
    for (const auto& c : cases)
    {
        std::string changed = good;
        changed.replace(changed.find(listed), listed.size(), c.assemblies);
        WriteFile(settings, changed);
        EXPECT_EQ(RunBuilder({"--project", Project().string()}, app / "unlisted.txt"), 1) << c.assemblies;
        EXPECT_NE(ReadFile(app / "unlisted.txt").find(c.line), std::string::npos) << ReadFile(app / "unlisted.txt");
    }
}

TEST_F(ProjectBuildTest, ACompileErrorNamesItsFileAndLineAndLeavesTheLastBuildAsItWas)
{
    MakeAndBuild();
    const fs::path script = Project() / "Assets" / "Scripts" / "Starter.cs";
    const std::string good = ReadFile(script);
    const std::string mainData = ReadFile(Project() / "Build" / "Data" / "mainData");
    const std::string assembly = ReadFile(Project() / "Build" / "Data" / "Managed" / "Assembly-CSharp.dll");
    // Line 3 of the script gets a statement outside any class.
    std::string broken = good;
    size_t third = broken.find('\n', broken.find('\n') + 1) + 1;
    broken.insert(third, "int broken = ;\n");
    WriteFile(script, broken);
    EXPECT_EQ(RunBuilder({"--project", Project().string()}, app / "broken.txt"), 1);
    const std::string output = ReadFile(app / "broken.txt");
    EXPECT_NE(output.find("Assets/Scripts/Starter.cs(3,"), std::string::npos) << output;
    EXPECT_NE(output.find("error CS"), std::string::npos) << output;
    EXPECT_NE(output.find("do not compile"), std::string::npos) << output;
    EXPECT_EQ(ReadFile(Project() / "Build" / "Data" / "mainData"), mainData);
    EXPECT_EQ(ReadFile(Project() / "Build" / "Data" / "Managed" / "Assembly-CSharp.dll"), assembly);
    ExpectOnlyTheBuildIn(Project() / "Build");

    // Mended, the next build replaces the assembly with the new one.
    std::string changed = good;
    changed.replace(changed.find("30f"), 3, "45f");
    WriteFile(script, changed);
    ASSERT_EQ(RunBuilder({"--project", Project().string()}, app / "mended.txt"), 0) << ReadFile(app / "mended.txt");
    EXPECT_NE(ReadFile(Project() / "Build" / "Data" / "Managed" / "Assembly-CSharp.dll"), assembly);
}

// The player is readied beside the data before the data is replaced: one
// that cannot be placed fails the build with the reason, and the last build
// stays whole, its data and assemblies as they were.
TEST_F(ProjectBuildTest, APlayerThatCannotBePlacedFailsTheBuildBeforeTheDataIsReplaced)
{
    MakeAndBuild();
    const fs::path script = Project() / "Assets" / "Scripts" / "Starter.cs";
    std::string changed = ReadFile(script);
    changed.replace(changed.find("30f"), 3, "45f");
    WriteFile(script, changed);
    const std::string assembly = ReadFile(Project() / "Build" / "Data" / "Managed" / "Assembly-CSharp.dll");
    const fs::path player = Project() / "Build" / "orvix-player";
    fs::remove(player);
    WriteFile(player / "in-the-way", "x");
    EXPECT_EQ(RunBuilder({"--project", Project().string()}, app / "blocked.txt"), 1);
    const std::string output = ReadFile(app / "blocked.txt");
    EXPECT_NE(output.find("cannot be placed in \"" + (Project() / "Build").string() + "\": \"orvix-player\" there is a folder"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("is left as it was"), std::string::npos) << output;
    EXPECT_EQ(output.find("built "), std::string::npos) << "nothing is said to be built: " << output;
    EXPECT_TRUE(ReadFile(Project() / "Build" / "Data" / "Managed" / "Assembly-CSharp.dll") == assembly)
        << "the last build's assembly stays";
    ExpectOnlyTheBuildIn(Project() / "Build");

    fs::remove_all(player);
    ASSERT_EQ(RunBuilder({"--project", Project().string()}, app / "placed.txt"), 0) << ReadFile(app / "placed.txt");
    EXPECT_TRUE(fs::is_regular_file(player));
    EXPECT_FALSE(ReadFile(Project() / "Build" / "Data" / "Managed" / "Assembly-CSharp.dll") == assembly);
}

// A copy the disk cannot take (here a file-size limit, which the builder's
// process inherits) fails the build naming the system's reason, not the
// "Input/output error" of a copy inside the kernel, and the last build stays.
TEST_F(ProjectBuildTest, ACopyThatCannotBeWrittenWholeNamesWhyAndLeavesTheLastBuild)
{
    MakeAndBuild();
    const std::string assembly = ReadFile(Project() / "Build" / "Data" / "Managed" / "Assembly-CSharp.dll");
    int code = 0;
    {
        FileSizeLimit full(32 * 1024);
        ASSERT_TRUE(full.IsActive());
        code = RunBuilder({"--project", Project().string()}, app / "full.txt");
    }
    EXPECT_EQ(1, code);
    const std::string output = ReadFile(app / "full.txt");
    EXPECT_NE(output.find("cannot be copied: File too large"), std::string::npos) << output;
    EXPECT_NE(output.find("is left as it was"), std::string::npos) << output;
    EXPECT_TRUE(ReadFile(Project() / "Build" / "Data" / "Managed" / "Assembly-CSharp.dll") == assembly);
    ExpectOnlyTheBuildIn(Project() / "Build");
}

// The engine's own assemblies treat warnings as errors; a game's scripts do
// not: an unused field is printed with its file and line, and the build goes on.
TEST_F(ProjectBuildTest, ACompilerWarningIsPrintedWithItsFileAndLineAndTheBuildGoesOn)
{
    MakeAndBuild();
    const fs::path script = Project() / "Assets" / "Scripts" / "Starter.cs";
    std::string text = ReadFile(script);
    const std::string taps = "    int taps;\n";
    ASSERT_NE(text.find(taps), std::string::npos);
    text.insert(text.find(taps) + taps.size(), "    int unused = 3;\n");
    WriteFile(script, text);
    const std::string assembly = ReadFile(Project() / "Build" / "Data" / "Managed" / "Assembly-CSharp.dll");
    ASSERT_EQ(RunBuilder({"--project", Project().string()}, app / "warned.txt"), 0) << ReadFile(app / "warned.txt");
    const std::string output = ReadFile(app / "warned.txt");
    EXPECT_NE(output.find("Assets/Scripts/Starter.cs(11,9): warning CS0414"), std::string::npos) << output;
    EXPECT_EQ(output.find("error CS"), std::string::npos) << output;
    EXPECT_NE(ReadFile(Project() / "Build" / "Data" / "Managed" / "Assembly-CSharp.dll"), assembly);
}

TEST_F(ProjectBuildTest, AProjectsOwnShaderTakesThePlaceOfTheEnginesOfTheSamePath)
{
    MakeAndBuild();
    // "Standard" drawn flat green.
    WriteFile(Project() / "Assets" / "Shaders" / "Standard.shader", R"(Shader "Standard" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
        _Glossiness ("Smoothness", Range(0, 1)) = 0.5
    }
    SubShader {
        Pass {
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
" }
            }
        }
    }
}
)");
    ASSERT_EQ(RunBuilder({"--project", Project().string()}, app / "build.txt"), 0) << ReadFile(app / "build.txt");
    PNGPixels frame;
    ASSERT_TRUE(RunFrames(2, {}, frame)) << ReadFile(app / "run.txt");
    const uint8_t* middle = frame.At(320, 260);
    EXPECT_LT(middle[0], 30);
    EXPECT_GT(middle[1], 220);
    EXPECT_LT(middle[2], 30);
}

struct CommandCase
{
    const char* label;
    std::vector<std::string> arguments; // after the builder; <app> is the test's folder
    const char* says;
};

const CommandCase kRefusedCommands[] = {
    {"a folder that is no project", {"--project", "<app>"}, "holds no Assets/ProjectSettings.json: it is no project"},
    {"a new project over files", {"--new", "<app>"}, "exists and is not an empty folder"},
    {"a project with a data folder besides", {"--project", "<app>", "<app>/Data"}, "takes no other folder"},
};

// A starter that cannot be copied whole (a full disk) says which file and
// why, and leaves no half project behind, in a new folder or an empty one.
TEST_F(ProjectBuildTest, AStarterThatCannotBeCopiedWholeNamesWhyAndLeavesNothing)
{
    fs::create_directories(app / "empty");
    for (const fs::path& folder : {app / "new", app / "empty"})
    {
        int code = 0;
        {
            FileSizeLimit full(256);
            ASSERT_TRUE(full.IsActive());
            code = RunBuilder({"--new", folder.string()}, app / "out.txt");
        }
        EXPECT_EQ(1, code) << folder;
        const std::string output = ReadFile(app / "out.txt");
        EXPECT_NE(output.find("cannot be copied into \"" + folder.string() + "\": File too large; nothing is left there"),
                  std::string::npos)
            << output;
        EXPECT_EQ(folder == app / "empty", fs::is_directory(folder)) << folder;
        EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << folder;
    }
}

TEST_F(ProjectBuildTest, CommandsThatCannotBeCarriedOutSaySoAndChangeNothing)
{
    WriteFile(app / "notes.txt", "mine\n");
    for (const CommandCase& c : kRefusedCommands)
    {
        std::vector<std::string> arguments = c.arguments;
        for (std::string& argument : arguments)
            for (size_t at; (at = argument.find("<app>")) != std::string::npos;)
                argument.replace(at, 5, app.string());
        EXPECT_EQ(RunBuilder(arguments, app / "out.txt"), 1) << c.label;
        EXPECT_NE(ReadFile(app / "out.txt").find(c.says), std::string::npos) << c.label << ": " << ReadFile(app / "out.txt");
        EXPECT_EQ(ReadFile(app / "notes.txt"), "mine\n") << c.label;
        EXPECT_FALSE(fs::exists(app / "Build")) << c.label;
        EXPECT_FALSE(fs::exists(app / "Assets")) << c.label;
    }
}
}

namespace project_build_tests
{
TEST_F(ProjectBuildTest, AUITextWithoutAFontSaysSoOnce)
{
    MakeAndBuild();
    const fs::path scene = Project() / "Assets" / "Scenes" / "Main.scene.json";
    std::string text = ReadFile(scene);
    const std::string font = R"("m_Font": { "builtin": "Arial.ttf" }, )";
    ASSERT_NE(text.find(font), std::string::npos);
    text.erase(text.find(font), font.size());
    WriteFile(scene, text);
    ASSERT_EQ(RunBuilder({"--project", Project().string()}, app / "build.txt"), 0) << ReadFile(app / "build.txt");
    PNGPixels frame;
    ASSERT_TRUE(RunFrames(3, {}, frame)) << ReadFile(app / "run.txt");
    const std::string log = ReadFile(app / "run.txt");
    const std::string warning = "Text 'Counter' has no font and draws nothing";
    ASSERT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos) << "said once";
    EXPECT_EQ(WhitePixelsOfTheCounter(frame), 0);
}

// A project without scripts builds: the default resources' skin is a class of
// the engine's assembly, not the game's. Listing the game's assembly when no
// script makes it is the settings' mistake, named there.
TEST_F(ProjectBuildTest, AProjectWithoutScriptsBuildsAndAnAssemblyItDoesNotMakeIsNamedInTheSettings)
{
    MakeAndBuild();
    fs::remove(Project() / "Assets" / "Scripts" / "Starter.cs");
    WriteFile(Project() / "Assets" / "Scenes" / "Main.scene.json", R"({"gameObjects": [
        {"name": "Main Camera", "components": [{"class": "Transform", "fields": {"m_LocalPosition": [0, 0, -3]}},
                                               {"class": "Camera"}]},
        {"name": "Sun", "components": [{"class": "Light", "fields": {"m_Type": 1}}]},
        {"name": "Cube", "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Cube.fbx"}}},
            {"class": "MeshRenderer", "fields": {"m_Materials": [{"asset": "Materials/Cube.asset.json"}]}}]}]})");
    const fs::path settings = Project() / "Assets" / "ProjectSettings.json";
    const std::string good = ReadFile(settings);
    const std::string listed = "\"assemblies\": [\"OrvixEngine.UI.dll\", \"Assembly-CSharp.dll\"]";
    ASSERT_NE(good.find(listed), std::string::npos) << good;

    EXPECT_EQ(RunBuilder({"--project", Project().string()}, app / "listed.txt"), 1);
    EXPECT_EQ(ReadFile(app / "listed.txt").find("orvix-databuilder: ProjectSettings.json: \"assemblies\"[1]: "
                                                "\"Assembly-CSharp.dll\" is none of the assemblies the project build "
                                                "makes"),
              0u)
        << ReadFile(app / "listed.txt");

    for (const char* assemblies : {"\"assemblies\": [\"OrvixEngine.UI.dll\"]", "\"assemblies\": []"})
    {
        std::string changed = good;
        changed.replace(changed.find(listed), listed.size(), assemblies);
        WriteFile(settings, changed);
        ASSERT_EQ(RunBuilder({"--project", Project().string()}, app / "build.txt"), 0)
            << assemblies << ": " << ReadFile(app / "build.txt");
        PNGPixels frame;
        ASSERT_TRUE(RunFrames(2, {}, frame)) << ReadFile(app / "run.txt");
        EXPECT_TRUE(IsOrange(frame.At(320, 240))) << assemblies << ": the cube's middle";
    }
}
}

