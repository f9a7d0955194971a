// TerrainData assets made from "terrain" sources: heights from a list or a
// 16-bit grey PNG, read back by the player's loader with their tables;
// malformed sources fail the build naming the asset file.
#include <gtest/gtest.h>

#include <cstring>
#include <png.h>
#include <string>
#include <vector>

#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace terrain_source_tests
{
using namespace data_builder_test_support;

// Naming Resources as a resource folder is what brings the terrain into "resources.assets", as
// nothing in the scene refers to it.
const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";

// The terrain text is pasted in unchanged and not checked, so the malformed cases can pass
// anything that is JSON, even a list such as [1] in place of an object.
std::string TerrainAsset(const std::string& terrain)
{
    return R"({"objects": [{"class": "TerrainData", "name": "Hill", "terrain": )" + terrain + "}]}";
}

// The smallest prefab the tests need, used as a tree and as a detail mesh. Its name "Tree" is how
// the detail test recognises it after loading.
const char kTreePrefab[] = R"({"root": {"name": "Tree", "components": [{"class": "Transform"}]}})";

// A 16 x 16 RGBA image: red rising along x, green along z, blue 0, alpha 255.
void WriteTile(SourceProject& project)
{
    // Four bytes per pixel, row after row: pixel (x, z) begins at byte (z * 16 + x) * 4.
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
        {
            uint8_t* p = &pixels[(z * 16 + x) * 4];
            // 17 is 255 / 15, so the 16 steps reach from 0 to exactly 255. Pixel (12, 3) gets red
            // 204 and green 51, which are 0.8 and 0.2 of full.
            p[0] = static_cast<uint8_t>(x * 17);
            p[1] = static_cast<uint8_t>(z * 17);
            p[2] = 0;
            p[3] = 255;
        }
    png_image image;
    // libpng's simplified interface expects the structure zeroed, with its opaque pointer null,
    // and the version set before use.
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = 16;
    image.height = 16;
    image.format = PNG_FORMAT_RGBA;
    const std::string png = project.Assets() + "/Resources/Tile.png";
    // The zeros ask for no conversion to 8 bits and for tightly packed rows. libpng does not
    // create folders, so callers first write the project's files in Resources. The ASSERT returns
    // from this helper alone, which has to be void for it.
    ASSERT_NE(0, png_image_write_to_file(&image, png.c_str(), 0, pixels.data(), 0, nullptr));
}

// Takes the first TerrainData in the file; the projects here hold one. Callers check for null
// before they use it.
TerrainData* ReadTerrain(DataView& view)
{
    return ObjectCast<TerrainData>(view.ReadFirst("resources.assets", ClassID_TerrainData));
}

TEST(TerrainSources, HeightListBuildsAMapWithItsTables)
{
    // Sample (x i, z j) is element j * 33 + i: a ridge along x = 16.
    std::string heights = "[";
    // The two sides of the ridge differ. Without the odd columns, 17 is still met exactly, as 0.5
    // is halfway between the 1 at column 16 and the 0 at 18. Column 15 is 0 where the line from 14
    // to 16 gives 0.5, and over a height of 20 that is the error of 10 expected below.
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
    // 33 samples span 32 steps, so the spacing is 64 / 32 = 2 along x and 32 / 32 = 1 along z. The
    // y scale is the full height of 20.
    EXPECT_FLOAT_EQ(2.0f, map.GetScale().x);
    EXPECT_FLOAT_EQ(20.0f, map.GetScale().y);
    EXPECT_FLOAT_EQ(1.0f, map.GetScale().z);
    EXPECT_FLOAT_EQ(2.0f, map.GetThickness());
    // A height of 1 is stored as 32766 and 0.5 as half of that, 16383. The zero at column 15 shows
    // that the map is not shifted by one.
    EXPECT_EQ(32766, map.GetRawHeight(16, 5));
    EXPECT_EQ(16383, map.GetRawHeight(17, 30));
    EXPECT_EQ(0, map.GetRawHeight(15, 5));
    // The root patch samples every second column: the odd ridge half shows as its error.
    EXPECT_FLOAT_EQ(10.0f, map.GetPatchError(0, 0, 1));
    // At level 0 the first patch spans columns 0 to 16 and so includes the ridge at its full
    // height, 1 x 20.
    EXPECT_FLOAT_EQ(20.0f, map.GetPatchBounds(0, 0, 0).GetMax().y);
}

TEST(TerrainSources, GreyPngGivesTheHeights)
{
    SourceProject project;
    std::vector<uint16_t> grey(65 * 65, 0);
    // The two marked samples test different things: this one lies off the diagonal, so swapped
    // axes would show, and the other is the last sample of the image.
    grey[10 * 65 + 20] = 65535; // row z 10, column x 20
    grey[64 * 65 + 64] = 32768;
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = 65;
    image.height = 65;
    // One 16-bit channel per pixel, matching the uint16_t buffer.
    image.format = PNG_FORMAT_LINEAR_Y;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/Hill.asset.json", TerrainAsset(R"({"resolution": 65, "heightmap": "Resources/Hill.png"})")}});
    const std::string png = project.Assets() + "/Resources/Hill.png";
    // The image is written after the project's files and before the build, which is when the
    // asset's "heightmap" path is followed.
    ASSERT_NE(0, png_image_write_to_file(&image, png.c_str(), 0, grey.data(), 0, nullptr));
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    TerrainData* data = ReadTerrain(view);
    ASSERT_NE(nullptr, data);
    const Heightmap& map = data->GetHeightmap();
    EXPECT_EQ(65, map.GetWidth());
    // The getter takes x first, while the buffer index above has the row first. The full 65535
    // becomes 32766, and 32768 is a hair over half and becomes 16383.
    EXPECT_EQ(32766, map.GetRawHeight(20, 10));
    EXPECT_EQ(16383, map.GetRawHeight(64, 64));
    // The same two numbers swapped: a map read with rows and columns exchanged would have its peak
    // here.
    EXPECT_EQ(0, map.GetRawHeight(10, 20));
    // The source leaves "size" out, so this is the default height.
    EXPECT_FLOAT_EQ(600.0f, map.GetSize().y);
}

TEST(TerrainSources, SplatLayersTakeTheirTexturesAndAlphamapsFromListsOrImages)
{
    // Five layers: two alphamaps, layer 4 in the second's red. Texel (x i, z j)
    // gives layer 4 the weight i / 15 and layer 0 the rest.
    std::string weights = "[";
    // Five weights per texel, in layer order, give 16 x 16 x 5 = 1280 numbers. They add up to 1 at
    // each texel, up to the rounding of the printed decimals.
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
        {
            const double w = i / 15.0;
            weights += std::string(i + j == 0 ? "" : ",") + std::to_string(1.0 - w) + ",0,0,0," + std::to_string(w);
        }
    weights += "]";
    const std::string layer = R"({"texture": {"asset": "Resources/Tile.png"}, "tileSize": [4, 8]})";
    // Layer 0 has the texture and a tile size, layer 3 a few other fields, and the rest are empty
    // objects that must take the defaults.
    std::string splats = "[" + layer;
    for (int l = 1; l < 5; ++l)
        splats += l == 3 ? R"(, {"specularMetallic": [0.5, 0.25, 0, 1], "tileOffset": [1, 2]})" : ", {}";
    splats += "]";
    struct Case
    {
        std::string terrain;
        int layers;
    } cases[] = {
        {R"({"resolution": 33, "alphamapResolution": 16, "splats": )" + splats + R"(, "alphamaps": )" + weights + "}", 5},
        // The image's red and green weigh layers 0 and 1.
        {R"({"resolution": 33, "alphamapResolution": 16, "splats": [)" + layer + R"(, {}], "alphamaps": ["Resources/Tile.png"]})", 2},
    };
    // Both cases go through the same checks up to the texel, where the expected weights depend on
    // how the alphamap was given.
    for (const Case& c : cases)
    {
        SourceProject project;
        project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                       {"Resources/Hill.asset.json", TerrainAsset(c.terrain)}});
        // Needed in both cases: the image is layer 0's texture, and in the second case also the
        // alphamap.
        WriteTile(project);
        EngineString error;
        {
            // A layer's texture is set after its other fields: the build
            // says nothing of it missing.
            CapturedConsole console;
            // The console is captured around the build alone; the inner scope ends the capture
            // before the data is loaded.
            ASSERT_TRUE(project.Build(error)) << error.c_str();
            EXPECT_FALSE(console.Contains("Terrain splat")) << console.Text();
        }
        DataView view(project.Data());
        TerrainData* data = ReadTerrain(view);
        ASSERT_NE(nullptr, data);
        SplatDatabase& splat = data->GetSplatDatabase();
        ASSERT_EQ(c.layers, splat.GetLayerCount());
        EXPECT_EQ(16, splat.GetAlphamapResolution());
        // An alphamap holds four layers, one per channel, and the division rounds up: five layers
        // give (5 + 3) / 4 = 2 and two layers give 1.
        EXPECT_EQ((c.layers + 3) / 4, splat.GetAlphaTextureCount());
        for (int t = 0; t < splat.GetAlphaTextureCount(); ++t)
            EXPECT_NE(nullptr, splat.GetAlphaTexture(t)) << t;
        const SplatPrototype& first = splat.GetSplatPrototypes()[0];
        Texture2D* texture = first.texture;
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(16, texture->GetDataWidth());
        EXPECT_FLOAT_EQ(8.0f, first.tileSize.y);
        EXPECT_FLOAT_EQ(15.0f, splat.GetSplatPrototypes()[1].tileSize.x); // left out: the default
        // One texel is read with one float per layer, so the buffer has to follow the case's layer
        // count.
        std::vector<float> texel(c.layers);
        ASSERT_TRUE(splat.GetAlphamaps(12, 3, 1, 1, texel.data()));
        if (c.layers == 5)
        {
            EXPECT_NEAR(0.5f, splat.GetSplatPrototypes()[3].specularMetallic.x, 1e-6f);
            EXPECT_FLOAT_EQ(2.0f, splat.GetSplatPrototypes()[3].tileOffset.y);
            // At x = 12 layer 4 has 12 / 15 = 0.8 and layer 0 the remaining 0.2. The tolerance is
            // one step of an 8-bit channel, since neither weight need survive storage exactly.
            EXPECT_NEAR(12 / 15.0f, texel[4], 1.0f / 255);
            EXPECT_NEAR(3 / 15.0f, texel[0], 1.0f / 255);
        }
        else
        {
            // Red 204 and green 51 add up to 255, so the two weights sum to 1 at this texel and
            // scaling them to that sum would change nothing.
            EXPECT_NEAR(12 * 17 / 255.0f, texel[0], 1e-3f);
            EXPECT_NEAR(3 * 17 / 255.0f, texel[1], 1e-3f);
        }
    }
}

TEST(TerrainSources, DetailLayersAndTreesKeepTheirPrototypesCountsAndPlaces)
{
    // A slope rising along x to 10 units at x = 1; details 16 x 16 in 8 x 8 patches.
    std::string heights = "[";
    // The height i / 32 runs from 0 at the first column to 1 at the last, the same in all rows, so
    // the ground under a tree depends on its x alone.
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i)
            heights += std::string(i + j == 0 ? "" : ",") + std::to_string(i / 32.0);
    heights += "]";
    std::string grass = "[", flowers = "[";
    for (int k = 0; k < 256; ++k)
    {
        // One cell of grass, at row 9 and column 3. With 8 cells to a patch side that is the patch
        // with x 0 and z 1.
        grass += std::string(k == 0 ? "" : ",") + (k == 9 * 16 + 3 ? "7" : "0");
        // Flowers fill columns 8 to 15 of all rows, so they touch just the patches with x 1.
        flowers += std::string(k == 0 ? "" : ",") + (k % 16 >= 8 ? "2" : "0");
    }
    grass += "]";
    flowers += "]";
    const std::string terrain = R"({"resolution": 33, "size": [32, 10, 32], "heights": )" + heights +
                                R"(, "details": {"resolution": 16, "resolutionPerPatch": 8, "prototypes": [
            {"prototypeTexture": {"asset": "Resources/Tile.png"}, "minWidth": 0.5, "healthyColor": [1, 0, 0, 1], "renderMode": 0},
            {"prototype": {"asset": "Resources/T.prefab.json"}, "usePrototypeMesh": 1, "renderMode": 1}],
          "layers": [)" + grass + "," + flowers + R"(]},
        "trees": {"prototypes": [{"prefab": {"asset": "Resources/T.prefab.json"}, "bendFactor": 0.25}],
          "instances": [{"position": [0.75, 0.5], "prototype": 0, "heightScale": 2, "color": [1, 0.5, 0, 1]},
                        {"position": [0, 1], "prototype": 0}]}})";
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/T.prefab.json", kTreePrefab}, {"Resources/Hill.asset.json", TerrainAsset(terrain)}});
    WriteTile(project);
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    TerrainData* data = ReadTerrain(view);
    ASSERT_NE(nullptr, data);

    DetailDatabase& details = data->GetDetailDatabase();
    EXPECT_EQ(16, details.GetResolution());
    // Patches along one side: 16 cells / 8 per patch.
    EXPECT_EQ(2, details.GetPatchCount());
    ASSERT_EQ(2u, details.GetDetailPrototypes().size());
    const DetailPrototype& first = details.GetDetailPrototypes()[0];
    Texture2D* texture = first.prototypeTexture;
    EXPECT_NE(nullptr, texture);
    EXPECT_FLOAT_EQ(0.5f, first.minWidth);
    EXPECT_FLOAT_EQ(2.0f, first.maxWidth); // left out: the default
    EXPECT_FLOAT_EQ(0.0f, first.healthyColor.g);
    EXPECT_EQ(kDetailGrassBillboard, first.renderMode);
    GameObject* mesh = details.GetDetailPrototypes()[1].prototype;
    // The reference to the prefab must lead to its root object, which carries the name.
    ASSERT_NE(nullptr, mesh);
    EXPECT_STREQ("Tree", mesh->GetName());
    std::vector<int> counts(256);
    details.GetLayer(0, 0, 16, 16, 0, counts.data());
    // Counts are stored row by row, as in the source. The next line looks at row 3, column 9,
    // where the 7 would be if the axes were swapped.
    EXPECT_EQ(7, counts[9 * 16 + 3]);
    EXPECT_EQ(0, counts[3 * 16 + 9]);
    details.GetLayer(0, 0, 16, 16, 1, counts.data());
    // Columns 8 and 7 of the last row lie on the two sides of the edge where the flowers begin.
    EXPECT_EQ(2, counts[15 * 16 + 8]);
    EXPECT_EQ(0, counts[15 * 16 + 7]);
    // Patch (0, 0) has neither grass nor flowers, as the flowers start at the next patch in x.
    // Patch (0, 1) is kept from being empty by the single grass cell at row 9.
    EXPECT_TRUE(details.IsPatchEmpty(0, 0));
    EXPECT_FALSE(details.IsPatchEmpty(0, 1));

    const TreeDatabase& trees = data->GetTreeDatabase();
    ASSERT_EQ(1u, trees.m_TreePrototypes.size());
    GameObject* prefab = trees.m_TreePrototypes[0].prefab;
    ASSERT_NE(nullptr, prefab);
    // The detail mesh and the tree name the same prefab file, and both references must lead to one
    // object instead of two copies.
    EXPECT_EQ(mesh, prefab);
    EXPECT_FLOAT_EQ(0.25f, trees.m_TreePrototypes[0].bendFactor);
    ASSERT_EQ(2u, trees.m_TreeInstances.size());
    const TreeInstance& tree = trees.m_TreeInstances[0];
    // The source gives a tree two numbers, [x, z], as fractions of the terrain. The second must
    // arrive in z, and y is worked out from the heights.
    EXPECT_FLOAT_EQ(0.75f, tree.position.x);
    EXPECT_FLOAT_EQ(0.5f, tree.position.z);
    EXPECT_NEAR(0.75f, tree.position.y, 1e-3f); // on the slope: 7.5 of 10 units
    EXPECT_FLOAT_EQ(2.0f, tree.heightScale);
    EXPECT_FLOAT_EQ(1.0f, tree.widthScale);
    // The colour is packed to bytes with rounding, so 0.5 becomes 127.5 and then 128.
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), tree.color);
    EXPECT_EQ(0, trees.m_TreeInstances[1].index);
    // This tree stands at x = 0, the foot of the slope, so its height is 0 although its z is 1.
    EXPECT_NEAR(0.0f, trees.m_TreeInstances[1].position.y, 1e-6f);
}

TEST(TerrainSources, MalformedSourcesFailTheBuildNamingWhatIsWrong)
{
    // A message is a piece of the expected error text, not the whole. The counts in them follow
    // from the sources: 1089 is 33 x 33 heights, 512 is 16 x 16 texels times 2 layers, 64 is 8 x 8
    // detail cells, and "from 0 to 0" is the index range with one tree prototype.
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
        {R"({"resolution": 33, "grass": []})", "unknown key \"grass\""},
        {R"({"resolution": 33, "trees": []})", "\"trees\" expects an object"},
        {R"({"resolution": 33, "alphamaps": [1]})", "needs \"splats\""},
        {R"({"resolution": 33, "splats": [{"tileSize": [1]}]})", "\"splats\" element 0: \"tileSize\" expects 2 numbers"},
        {R"({"resolution": 33, "splats": [{"texture": 3}]})", "\"texture\" expects a reference"},
        {R"({"resolution": 33, "splats": [{"shine": 1}]})", "element 0: has an unknown key \"shine\""},
        {R"({"resolution": 33, "alphamapResolution": 16, "splats": [{}, {}], "alphamaps": [0.5]})", "512 weights"},
        {R"({"resolution": 33, "alphamapResolution": 16, "splats": [{}], "alphamaps": ["Resources/None.png"]})",
         "no alphamap \"Resources/None.png\""},
        {R"({"resolution": 33, "alphamapResolution": 16, "splats": [{}], "alphamaps": ["Resources/Tile.png", "x.png"]})",
         "expects 1 images"},
        {R"({"resolution": 33, "alphamapResolution": 32, "splats": [{}], "alphamaps": ["Resources/Tile.png"]})",
         "is 16 x 16, not the alphamap resolution 32 x 32"},
        {R"({"resolution": 33, "alphamapResolution": 3})", "\"alphamapResolution\" expects a whole number from 16"},
        {R"({"resolution": 33, "details": {"resolution": 20, "resolutionPerPatch": 8}})", "not a multiple"},
        {R"({"resolution": 33, "details": {"resolution": 16, "prototypes": [{"renderMode": 7}]}})",
         "\"prototypes\" element 0: \"renderMode\" expects a whole number from 0 to 2"},
        {R"({"resolution": 33, "details": {"resolution": 16, "prototypes": [{}]}})", "needs \"prototypeTexture\""},
        {R"({"resolution": 33, "details": {"resolution": 16, "prototypes": [{"usePrototypeMesh": 1}]}})",
         "needs \"prototype\""},
        {R"({"resolution": 33, "details": {"resolution": 16, "layers": [[]]}})", "one list of counts per prototype (0)"},
        {R"({"resolution": 33, "details": {"resolution": 8, "prototypes": [{"prototypeTexture": {"asset": "Resources/Tile.png"}}],
             "layers": [[1, 2]]}})",
         "\"layers\" element 0: expects 64 counts"},
        {R"({"resolution": 33, "trees": {"prototypes": [{}]}})", "\"prototypes\" element 0: needs \"prefab\""},
        {R"({"resolution": 33, "trees": {"prototypes": [{"prefab": {"asset": "Resources/T.prefab.json"}}],
             "instances": [{"position": [0.5, 0.5], "prototype": 1}]}})",
         "\"instances\" element 0: \"prototype\" expects a whole number from 0 to 0"},
        {R"({"resolution": 33, "trees": {"prototypes": [{"prefab": {"asset": "Resources/T.prefab.json"}}],
             "instances": [{"position": [1.5, 0.5], "prototype": 0}]}})",
         "needs \"position\", [x, z] from 0 to 1"},
        {R"({"resolution": 33, "trees": {"prototypes": [{"prefab": {"asset": "Resources/T.prefab.json"}}],
             "instances": [{"position": [0.5, 0.5], "prototype": 0, "widthScale": 0}]}})",
         "must be above 0"},
        {R"({"resolution": 33, "trees": {"prototypes": [{"prefab": {"asset": "Resources/T.prefab.json"}}],
             "instances": [{"position": [0.5, 0.5], "prototype": 0, "color": [2, 0, 0, 1]}]}})",
         "\"color\" expects four numbers from 0 to 1"},
        {R"({"resolution": 33, "trees": {"prototypes": [{"prefab": {"asset": "Resources/Missing.prefab.json"}}]}})",
         "Missing.prefab.json"},
        {R"([1])", "expects an object"},
    };
    for (const Case& c : cases)
    {
        SourceProject project;
        // The prefab and the tile image exist in all cases, so a case that refers to them fails
        // for the mistake it names and not for a missing file.
        project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                       {"Resources/T.prefab.json", kTreePrefab}, {"Resources/Hill.asset.json", TerrainAsset(c.terrain)}});
        WriteTile(project);
        EngineString error;
        // EXPECT is used so that one case with a wrong outcome does not hide the ones after it;
        // the terrain text in the output tells which case it was.
        EXPECT_FALSE(project.Build(error)) << c.terrain;
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find(c.message)) << error.c_str();
        // The message has to say what is wrong and also in which asset file, as a project may have
        // many.
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find("Hill.asset.json")) << error.c_str();
    }
    // A "terrain" block on another class is an error even when it is empty. This case stands apart
    // because TerrainAsset always writes a TerrainData.
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/M.asset.json", R"({"objects": [{"class": "Material", "terrain": {}}]})"}});
    EngineString error;
    EXPECT_FALSE(project.Build(error));
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("only for a TerrainData")) << error.c_str();
}
}
