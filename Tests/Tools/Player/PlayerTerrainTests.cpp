// The terrain fixture (Tests/Terrain/Assets) built by the builder program and
// run by the player program in batch mode: its terrain finds its shaders, and
// its probe script samples the hill's height and casts rays onto its collider.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <map>
#include <sstream>

#include "Tests/Common/FramePixels.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace player_terrain_tests
{
namespace fs = std::filesystem;
using namespace data_builder_test_support;

// The number after `label` on the line that has it; NaN when there is none.
double LoggedValue(const std::string& log, const std::string& label)
{
    const size_t at = log.find(label);
    return at == std::string::npos ? std::nan("") : std::atof(log.c_str() + at + label.size());
}

// The fixture built into the project's data, with the player beside it.
void BuildTerrainFixture(SourceProject& project)
{
    const fs::path managed = fs::path(project.Data()) / "Managed";
    fs::create_directories(managed);
    fs::copy_file(BuildFolder() / "Data" / "Managed" / "OrvixEngine.dll", managed / "OrvixEngine.dll");
    fs::copy_file(BuildFolder() / "Tests" / "Tools" / "BuilderScripts.dll", managed / "Assembly-CSharp.dll");
    const ProgramResult built =
        RunProgram(project.Root(), {"--assets", ORVIX_TERRAIN_ASSETS, project.Data()});
    ASSERT_EQ(0, built.exitCode) << built.output;
    fs::copy_file(BuildFolder() / "orvix-player", fs::path(project.Root()) / "orvix-player");
}

TEST(PlayerTerrain, TheProbeSamplesTheHillAndItsRaysHitTheTerrainCollider)
{
    SourceProject project; // an empty folder of the test's own
    BuildTerrainFixture(project);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(0, RunPlayerIn(project.Root(), {"-batchmode", "-frames", "4"}, "log.txt", {"LP_NUM_THREADS=0"}).exitCode);
    std::ifstream in(project.Root() + "/log.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    EXPECT_NE(std::string::npos, log.find("TerrainProbe: trees 5")) << log;
    // The fixture's terrain shaders are found by the names the terrain's materials ask for.
    EXPECT_EQ(std::string::npos, log.find("Unable to find shaders used for the terrain engine")) << log;
    EXPECT_EQ(std::string::npos, log.find("dependency")) << log;
    // The hill's top: half of the 16 units of height at the centre sample.
    EXPECT_NEAR(8.0, LoggedValue(log, "TerrainProbe: (32, 32) height "), 0.01) << log;
    EXPECT_NEAR(8.0, LoggedValue(log, "TerrainProbe: (32, 32) height 8.00 ray TerrainCollider at "), 0.01) << log;
    // On the slope the ray meets the surface the height sampler reads.
    const double slope = LoggedValue(log, "TerrainProbe: (20, 44) height ");
    EXPECT_GT(slope, 1.0) << log;
    EXPECT_LT(slope, 7.0) << log;
    const std::string label = "TerrainProbe: (20, 44) height ";
    const size_t line = log.find(label);
    ASSERT_NE(std::string::npos, line) << log;
    const size_t ray = log.find("ray TerrainCollider at ", line);
    ASSERT_NE(std::string::npos, ray) << log;
    EXPECT_NEAR(slope, std::atof(log.c_str() + ray + 23), 0.05) << log;
}

// The camera looks down on the hill: the last frame is mostly the textured,
// lit terrain with its grass and trees (the far corner's one a billboard),
// no flat picture of one colour.
TEST(PlayerTerrain, TheLastDumpedFrameIsMostlyTerrain)
{
    SourceProject project;
    BuildTerrainFixture(project);
    if (HasFatalFailure())
        return;
    const fs::path frames = fs::path(project.Root()) / "frames";
    fs::create_directory(frames);
    EXPECT_EQ(0, RunPlayerIn(project.Root(), {"-dumpframes", frames.string(), "-frames", "3"}, "log.txt",
                             {"LP_NUM_THREADS=0"})
                     .exitCode);
    FramePixels frame;
    ASSERT_TRUE(ReadFramePNG((frames / "frame_00002.png").string(), frame));
    std::map<uint32_t, int> colours;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            const uint8_t* p = frame.At(x, y);
            ++colours[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
        }
    int commonest = 0;
    for (const auto& entry : colours)
        commonest = std::max(commonest, entry.second);
    EXPECT_GE(colours.size(), 64u);
    EXPECT_LE(commonest, frame.width * frame.height * 6 / 10) << "one colour covers most of the frame";
}

// The game's own shaders (Assets/Shaders), as the builder ships them with a
// copy of every subshader for the other device: a flat terrain half of one
// splat layer (red) and half of the other (blue), seen from straight above
// under a sun straight above, shows both colours where they lie, and no
// shader is reported unsupported on the way.
TEST(PlayerTerrain, WithTheShippedShadersATerrainShowsItsSplatColours)
{
    SourceProject project;
    const fs::path assets = project.Assets();
    fs::create_directories(assets / "Shaders");
    fs::create_directories(assets / "DefaultResources");
    for (const auto& entry : fs::directory_iterator(fs::path(ORVIX_GAME_ASSETS) / "Shaders"))
        if (entry.path().extension() == ".shader")
            fs::copy_file(entry.path(), assets / "Shaders" / entry.path().filename());
    fs::copy_file(fs::path(ORVIX_GAME_ASSETS) / "DefaultResources" / "Internal-ErrorShader.shader",
                  assets / "DefaultResources" / "Internal-ErrorShader.shader");
    const auto solid = [&](const char* name, uint8_t r, uint8_t g, uint8_t b) {
        FramePixels image;
        image.width = image.height = 8;
        for (int i = 0; i < 64; ++i)
            image.rgba.insert(image.rgba.end(), {r, g, b, 255});
        fs::create_directories(assets / "Terrains");
        ASSERT_TRUE(WriteFramePNG((assets / "Terrains" / name).string(), image));
    };
    solid("Red.png", 230, 20, 20);
    solid("Blue.png", 20, 20, 230);
    if (HasFatalFailure())
        return;
    // Weights of each texel's two layers, rows along z: layer 0 where x < 32.
    std::ostringstream weights;
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
            weights << (z + x > 0 ? ", " : "") << (x < 8 ? "1, 0" : "0, 1");
    project.Write("Terrains/Flat.asset.json",
                  "{\"objects\": [{\"class\": \"TerrainData\", \"name\": \"Flat\", \"terrain\": {\"resolution\": 33, "
                  "\"size\": [64, 16, 64], \"splats\": [{\"texture\": {\"asset\": \"Terrains/Red.png\"}, \"tileSize\": [8, 8]}, "
                  "{\"texture\": {\"asset\": \"Terrains/Blue.png\"}, \"tileSize\": [8, 8]}], \"alphamapResolution\": 16, "
                  "\"alphamaps\": [" + weights.str() + "]}}]}");
    project.Write("Scenes/Flat.scene.json", R"({"gameObjects": [
        {"name": "Terrain", "components": [{"class": "Transform"},
            {"class": "Terrain", "fields": {"m_TerrainData": {"asset": "Terrains/Flat.asset.json"}}}]},
        {"name": "Camera", "components": [
            {"class": "Transform", "fields": {"m_LocalPosition": [32, 60, 32], "m_LocalRotation": [0.7071068, 0, 0, 0.7071068]}},
            {"class": "Camera", "fields": {"far clip plane": 300}}]},
        {"name": "Sun", "components": [
            {"class": "Transform", "fields": {"m_LocalRotation": [0.7071068, 0, 0, 0.7071068]}},
            {"class": "Light", "fields": {"m_Type": 1, "m_Color": [1, 1, 1, 1], "m_Intensity": 1}}]}]})");
    project.Write("ProjectSettings.json", R"({"levels": ["Scenes/Flat.scene.json"], "resourceFolders": [], "assemblies": [],
        "managers": {"PlayerSettings": {"companyName": "Orvix", "productName": "Flat terrain"}}})");
    const fs::path managed = fs::path(project.Data()) / "Managed";
    fs::create_directories(managed);
    fs::copy_file(BuildFolder() / "Data" / "Managed" / "OrvixEngine.dll", managed / "OrvixEngine.dll");
    const ProgramResult built = RunProgram(project.Root(), {"--assets", project.Assets(), project.Data()});
    ASSERT_EQ(0, built.exitCode) << built.output;
    fs::copy_file(BuildFolder() / "orvix-player", fs::path(project.Root()) / "orvix-player");

    const fs::path frames = fs::path(project.Root()) / "frames";
    fs::create_directory(frames);
    EXPECT_EQ(0, RunPlayerIn(project.Root(), {"-batchmode", "-dumpframes", frames.string(), "-frames", "3"}, "log.txt",
                             {"LP_NUM_THREADS=0"})
                     .exitCode);
    std::ifstream in(project.Root() + "/log.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string::npos, log.find("Unsupported")) << log;
    EXPECT_EQ(std::string::npos, log.find("Unable to find shaders used for the terrain engine")) << log;
    FramePixels frame;
    ASSERT_TRUE(ReadFramePNG((frames / "frame_00002.png").string(), frame)) << log;
    // The camera's right is world x: the red half on the left, the blue on the right.
    struct Spot
    {
        const char* what;
        int x, y;
        int channel; // the one that dominates
    } spots[] = {{"red half", frame.width / 4, frame.height / 2, 0}, {"blue half", frame.width * 3 / 4, frame.height / 2, 2}};
    for (const Spot& spot : spots)
    {
        const uint8_t* p = frame.At(spot.x, spot.y);
        const int strong = p[spot.channel], weak = std::max(p[1], p[2 - spot.channel]);
        EXPECT_GT(strong, 100) << spot.what << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        EXPECT_GT(strong, 3 * weak) << spot.what << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
}
}
