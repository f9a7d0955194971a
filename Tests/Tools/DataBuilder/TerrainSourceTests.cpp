// TerrainData assets made from "terrain" sources: heights from a list or a
// 16-bit grey PNG, read back by the player's loader with their tables;
// malformed sources fail the build naming the asset file.
#include <gtest/gtest.h>

#include <cstring>
#include <png.h>
#include <string>
#include <vector>

#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace terrain_source_tests
{
using namespace data_builder_test_support;

const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";

std::string TerrainAsset(const std::string& terrain)
{
    return R"({"objects": [{"class": "TerrainData", "name": "Hill", "terrain": )" + terrain + "}]}";
}

TerrainData* ReadTerrain(DataView& view)
{
    for (const std::pair<int64_t, int>& entry : view.List("resources.assets"))
        if (entry.second == ClassID_TerrainData)
            return ObjectCast<TerrainData>(view.Read("resources.assets", entry.first));
    return nullptr;
}

TEST(TerrainSources, HeightListBuildsAMapWithItsTables)
{
    // Sample (x i, z j) is element j * 33 + i: a ridge along x = 16.
    std::string heights = "[";
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i)
            heights += std::string(i + j == 0 ? "" : ",") + (i == 16 ? "1" : (i == 17 ? "0.5" : "0"));
    heights += "]";
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/Hill.asset.json",
                    TerrainAsset(R"({"resolution": 33, "size": [64, 20, 32], "thickness": 2, "heights": )" + heights + "}")}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    TerrainData* data = ReadTerrain(view);
    ASSERT_NE(nullptr, data);
    const Heightmap& map = data->GetHeightmap();
    EXPECT_EQ(33, map.GetWidth());
    EXPECT_EQ(1, map.GetLevels());
    EXPECT_FLOAT_EQ(2.0f, map.GetScale().x);
    EXPECT_FLOAT_EQ(20.0f, map.GetScale().y);
    EXPECT_FLOAT_EQ(1.0f, map.GetScale().z);
    EXPECT_FLOAT_EQ(2.0f, map.GetThickness());
    EXPECT_EQ(32766, map.GetRawHeight(16, 5));
    EXPECT_EQ(16383, map.GetRawHeight(17, 30));
    EXPECT_EQ(0, map.GetRawHeight(15, 5));
    // The root patch samples every second column: the odd ridge half shows as its error.
    EXPECT_FLOAT_EQ(10.0f, map.GetPatchError(0, 0, 1));
    EXPECT_FLOAT_EQ(20.0f, map.GetPatchBounds(0, 0, 0).GetMax().y);
}

TEST(TerrainSources, GreyPngGivesTheHeights)
{
    SourceProject project;
    std::vector<uint16_t> grey(65 * 65, 0);
    grey[10 * 65 + 20] = 65535; // row z 10, column x 20
    grey[64 * 65 + 64] = 32768;
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = 65;
    image.height = 65;
    image.format = PNG_FORMAT_LINEAR_Y;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/Hill.asset.json", TerrainAsset(R"({"resolution": 65, "heightmap": "Resources/Hill.png"})")}});
    const std::string png = project.Assets() + "/Resources/Hill.png";
    ASSERT_NE(0, png_image_write_to_file(&image, png.c_str(), 0, grey.data(), 0, nullptr));
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    TerrainData* data = ReadTerrain(view);
    ASSERT_NE(nullptr, data);
    const Heightmap& map = data->GetHeightmap();
    EXPECT_EQ(65, map.GetWidth());
    EXPECT_EQ(32766, map.GetRawHeight(20, 10));
    EXPECT_EQ(16383, map.GetRawHeight(64, 64));
    EXPECT_EQ(0, map.GetRawHeight(10, 20));
    EXPECT_FLOAT_EQ(600.0f, map.GetSize().y);
}

TEST(TerrainSources, MalformedSourcesFailTheBuildNamingWhatIsWrong)
{
    struct Case
    {
        const char* terrain;
        const char* message;
    } cases[] = {
        {R"({"resolution": 40})", "not 16 x 2^n + 1"},
        {R"({"size": [1, 1, 1]})", "needs \"resolution\""},
        {R"({"resolution": 33, "size": [1, -1, 1]})", "\"size\""},
        {R"({"resolution": 33, "heights": [0, 1]})", "expects 1089 numbers"},
        {R"({"resolution": 33, "thickness": "x"})", "\"thickness\""},
        {R"({"resolution": 33, "heightmap": "Resources/None.png"})", "no heightmap"},
        {R"({"resolution": 33, "heightmap": "../x.png"})", "x.png"},
        {R"({"resolution": 33, "heightmap": "Resources/Hill.asset.json"})", "not a PNG"},
        {R"({"resolution": 33, "trees": []})", "unknown key \"trees\""},
        {R"([1])", "expects an object"},
    };
    for (const Case& c : cases)
    {
        SourceProject project;
        project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                       {"Resources/Hill.asset.json", TerrainAsset(c.terrain)}});
        EngineString error;
        EXPECT_FALSE(project.Build(error)) << c.terrain;
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find(c.message)) << error.c_str();
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find("Hill.asset.json")) << error.c_str();
    }
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/M.asset.json", R"({"objects": [{"class": "Material", "terrain": {}}]})"}});
    EngineString error;
    EXPECT_FALSE(project.Build(error));
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("only for a TerrainData")) << error.c_str();
}
}
