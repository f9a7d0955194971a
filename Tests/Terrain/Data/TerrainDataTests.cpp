/*
 * Checks the terrain asset's stored form and the repairs made to bad data after loading. Fill
 * gives an asset telling values in its heightmap and its splat, detail and tree databases. Tests
 * then copy it through the shared transfer helpers, read it back under an altered type tree or
 * from a cut stream, or damage its arrays by hand. ValidateLoadedData returns false when it had to
 * repair something, and a captured console shows its reports. TearDown destroys what made lists,
 * so a test that destroys a listed object must take it off first.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace terrain_data_tests
{
using namespace SceneTransferTest;

class TerrainDataTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesRegistered(); }
    void TearDown() override
    {
        for (Object* o : made)
            DestroySingleObject(o);
    }

    TerrainData* Make()
    {
        Object* o = Object::CreateByClassID(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault);
        TerrainData* data = ObjectCast<TerrainData>(o);
        if (data != nullptr)
            made.push_back(data);
        return data;
    }

    // A 33 x 33 map, two splat layers, one detail layer over 2 x 2 patches
    // of 3 x 3 cells (9 counts: not a multiple of 4), trees of two prototypes.
    void Fill(TerrainData& data)
    {
        data.SetName("Hill");
        Heightmap& map = data.GetHeightmap();
        map.SetResolution(33);
        map.SetSize(Vector3f(64, 30, 64));
        std::vector<float> v(33 * 33);
        // Heights run from 0 to 36 / 40 = 0.9. The cycle of 37 does not fit the rows of 33, so
        // neighbouring rows differ and a shifted row shows up.
        for (int i = 0; i < 33 * 33; ++i)
            v[i] = (i % 37) / 40.0f;
        map.SetHeights(0, 0, 33, 33, v.data(), false);
        SplatDatabase& splat = data.GetSplatDatabase();
        splat.m_Splats.resize(2);
        splat.m_Splats[1].tileSize = Vector2f(4, 5);
        splat.m_Splats[1].specularMetallic = Vector4f(0.1f, 0.2f, 0.3f, 0.4f);
        splat.m_AlphamapResolution = 64;
        splat.m_BaseMapResolution = 128;
        DetailDatabase& details = data.GetDetailDatabase();
        details.m_DetailPrototypes.resize(1);
        details.m_DetailPrototypes[0].renderMode = kDetailGrassBillboard;
        details.m_DetailPrototypes[0].usePrototypeMesh = 0;
        details.m_PatchCount = 2;
        details.m_PatchSamples = 3;
        // The patch count is per side: 2 x 2 = 4 patches. Only the last has content, one layer of
        // 3 x 3 = 9 counts; the validation treats a count array of another length as damage.
        details.m_Patches.resize(4);
        details.m_Patches[3].layerIndices = {0};
        details.m_Patches[3].numberOfObjects = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        details.m_Patches[3].bounds = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        details.m_RandomRotations = {Vector3f(0.5f, 0, 0.25f)};
        details.m_WavingGrassSpeed = 0.75f;
        TreeDatabase& trees = data.GetTreeDatabase();
        trees.m_TreePrototypes.resize(2);
        trees.m_TreePrototypes[1].bendFactor = 0.3f;
        TreeInstance tree;
        tree.position = Vector3f(0.25f, 0, 0.5f);
        tree.color = ColorRGBA32(1, 2, 3, 4);
        tree.index = 1;
        trees.m_TreeInstances.push_back(tree);
    }

    std::vector<Object*> made;
};

// An asset with no stored heights gets a 33 x 33 map from the awake, with an error table of five
// entries to match.
TEST_F(TerrainDataTest, NewAssetStartsAsTheSmallestMap)
{
    TerrainData* data = Make();
    ASSERT_NE(nullptr, data);
    data->OnCreatedOrLoaded(kAwakeDefault);
    EXPECT_EQ(33, data->GetHeightmap().GetWidth());
    EXPECT_EQ(1, data->GetHeightmap().GetLevels());
    EXPECT_EQ(5u, data->GetHeightmap().GetPrecomputedErrorArray().size());
}

// Each transfer kind gets its own pair of assets, so no value can be left over from an earlier
// case, and the transfer must report nothing.
TEST_F(TerrainDataTest, RoundTripsUnderEveryTransferKindWithOddCounts)
{
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        TerrainData* source = Make();
        TerrainData* destination = Make();
        Fill(*source);
        CapturedConsole console;
        CopyThrough(*source, *destination, cases[i]);
        EXPECT_EQ("", console.Text()) << cases[i].label;
        const Heightmap& a = source->GetHeightmap();
        const Heightmap& b = destination->GetHeightmap();
        ASSERT_EQ(a.GetHeightsArray().size(), b.GetHeightsArray().size()) << cases[i].label;
        for (size_t k = 0; k < a.GetHeightsArray().size(); ++k)
            ASSERT_EQ(a.GetHeightsArray()[k], b.GetHeightsArray()[k]) << cases[i].label << " " << k;
        ASSERT_EQ(a.GetPrecomputedErrorArray().size(), b.GetPrecomputedErrorArray().size());
        for (size_t k = 0; k < a.GetPrecomputedErrorArray().size(); ++k)
            EXPECT_EQ(a.GetPrecomputedErrorArray()[k], b.GetPrecomputedErrorArray()[k]) << cases[i].label;
        EXPECT_EQ(33, b.GetWidth());
        EXPECT_EQ(1, b.GetLevels());
        // The x scale is the size over the cells, 64 / (33 - 1) = 2, while y keeps the full height
        // of 30.
        EXPECT_FLOAT_EQ(2.0f, b.GetScale().x);
        EXPECT_FLOAT_EQ(30.0f, b.GetScale().y);
        EXPECT_EQ(64, destination->GetSplatDatabase().m_AlphamapResolution);
        EXPECT_EQ(128, destination->GetSplatDatabase().m_BaseMapResolution);
        ASSERT_EQ(2u, destination->GetSplatDatabase().m_Splats.size());
        EXPECT_FLOAT_EQ(5.0f, destination->GetSplatDatabase().m_Splats[1].tileSize.y);
        EXPECT_FLOAT_EQ(0.4f, destination->GetSplatDatabase().m_Splats[1].specularMetallic.w);
        const DetailDatabase& details = destination->GetDetailDatabase();
        ASSERT_EQ(4u, details.m_Patches.size());
        ASSERT_EQ(9u, details.m_Patches[3].numberOfObjects.size());
        EXPECT_EQ(9, details.m_Patches[3].numberOfObjects[8]);
        EXPECT_FLOAT_EQ(6.0f, details.m_Patches[3].bounds.m_Extent.z);
        EXPECT_EQ(kDetailGrassBillboard, details.m_DetailPrototypes[0].renderMode);
        EXPECT_FLOAT_EQ(0.75f, details.m_WavingGrassSpeed);
        ASSERT_EQ(1u, details.m_RandomRotations.size());
        const TreeDatabase& trees = destination->GetTreeDatabase();
        ASSERT_EQ(1u, trees.m_TreeInstances.size());
        EXPECT_EQ(1, trees.m_TreeInstances[0].index);
        EXPECT_EQ(3, trees.m_TreeInstances[0].color.b);
        EXPECT_FLOAT_EQ(0.3f, trees.m_TreePrototypes[1].bendFactor);
    }
}

// A layer stored before usePrototypeMesh existed uses its prototype's mesh
// when the prototype resolves once loaded; a newer layer keeps its own choice.
TEST_F(TerrainDataTest, DetailLayersStoredWithoutTheMeshChoiceUseTheMeshWhenThePrototypeResolves)
{
    GameObject* live = ObjectCast<GameObject>(Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    GameObject* gone = ObjectCast<GameObject>(Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, live);
    ASSERT_NE(nullptr, gone);
    made.push_back(live);
    // Taken before the object dies, so that a layer can name an id that no longer resolves. The
    // object never enters made, or TearDown would destroy it a second time.
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(gone);
    // Both versions store the same flags, 0, 1, 1. Version 1 expects the opposite of each, because
    // only the live prototype resolves, so a reader that simply kept the stored flags would fail.
    // Version 2 must hand them back unchanged.
    const struct
    {
        int storedVersion;
        int stored[3];  // live, gone and null prototype
        int expected[3];
    } cases[] = {{1, {0, 1, 1}, {1, 0, 0}}, {2, {0, 1, 1}, {0, 1, 1}}};
    for (const auto& c : cases)
    {
        TerrainData* source = Make();
        TerrainData* destination = Make();
        Fill(*source);
        std::vector<DetailPrototype>& layers = source->GetDetailDatabase().m_DetailPrototypes;
        layers.resize(3);
        layers[0].prototype = PPtr<GameObject>(live->GetInstanceID());
        layers[1].prototype = PPtr<GameObject>(goneID);
        for (int i = 0; i < 3; ++i)
            layers[i].usePrototypeMesh = c.stored[i];
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
        TypeTree stored;
        StoredTreeOf(*source, stored, false);
        TypeTreeIterator layer = stored.Root().FindByPath("m_DetailDatabase.m_DetailPrototypes.Array.data");
        ASSERT_FALSE(layer.IsNull());
        // Changes only the version on the layer node; the bytes stay as written. The guided read
        // goes by this tree, so version 1 makes them pass for an older layer.
        stored.GetNode(layer.GetIndex()).m_Version = static_cast<uint16_t>(c.storedVersion);
        ReadObjectGuided(*destination, stored, bytes, 0);
        destination->OnCreatedOrLoaded(kAwakeDefault);
        const std::vector<DetailPrototype>& read = destination->GetDetailDatabase().GetDetailPrototypes();
        ASSERT_EQ(3u, read.size());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.expected[i], read[i].usePrototypeMesh) << "version " << c.storedVersion << ", layer " << i;
    }
}

// Checks the layout by absolute offsets, so a field added, removed or resized ahead of the heights
// moves the later ones and fails here.
TEST_F(TerrainDataTest, StreamPadsHeightsToFourBytes)
{
    TerrainData* data = Make();
    data->SetName("T");
    Heightmap& map = data->GetHeightmap();
    map.SetResolution(33); // 1089 samples: an odd count
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*data, bytes, 0));
    // Name (4 + 1 + 3), splat database (0 splats, 0 textures, two ints), detail
    // database: 0 patches, 0 prototypes, 2 ints, 0 rotations, colour, 3 floats,
    // 0 trees, 0 prototypes, 0 atlas textures.
    const size_t heights = 8 + 16 + (4 + 4 + 8 + 4 + 16 + 12 + 12);
    // The sum is 8 + 16 + 60 = 84. An array begins with its element count, so that is where 1089
    // stands.
    EXPECT_EQ(1089, IntAt(bytes, heights));
    // Two bytes a sample give 2178, two short of a multiple of four: 84 + 4 + 2178 + 2 = 2268.
    // Without the last 2 the next count would be read from the wrong place.
    const size_t errors = heights + 4 + 1089 * 2 + 2; // padded to four
    EXPECT_EQ(5, IntAt(bytes, errors));
    // Past the count and five 4-byte errors, at 2268 + 4 + 20 = 2292, stands a second table with
    // two values for each of the five patches.
    EXPECT_EQ(10, IntAt(bytes, errors + 4 + 5 * 4));
    // Ten 4-byte values further on, at 2292 + 4 + 40 = 2336, comes the map's 33.
    EXPECT_EQ(33, IntAt(bytes, errors + 4 + 5 * 4 + 4 + 10 * 4));
}

// Damages a filled asset twice and validates after each round. Bad trees and detail counts are
// dropped, while the error table, which follows from the heights, is computed again. The last
// validation must be silent and return true: a repair leaves nothing for the next pass to find.
TEST_F(TerrainDataTest, BadStoredArraysAreRefusedOrRepairedNamingTheAsset)
{
    TerrainData* data = Make();
    Fill(*data);
    data->SetName("Broken");
    TreeInstance bad;
    bad.index = 5;
    std::vector<TreeInstance>& trees = data->GetTreeDatabase().m_TreeInstances;
    trees.clear();
    TreeInstance good;
    good.index = 0;
    trees = {good, bad, bad};
    data->GetHeightmap().GetPrecomputedErrorArray().resize_uninitialized(3);
    // Four counts where one layer of 3 x 3 cells needs nine; the error table above has three
    // entries where the map needs five.
    data->GetDetailDatabase().m_Patches[3].numberOfObjects.resize(4);
    {
        CapturedConsole console;
        EXPECT_FALSE(data->ValidateLoadedData());
        // Two trees share the bad prototype 5, yet it is reported once.
        EXPECT_EQ(1, console.Count("Tree removed: invalid prototype 5"));
        EXPECT_TRUE(console.Contains("'Broken': the level-of-detail tables do not match"));
        EXPECT_TRUE(console.Contains("'Broken': 1 detail patches do not match"));
    }
    EXPECT_EQ(1u, trees.size());
    EXPECT_EQ(5u, data->GetHeightmap().GetPrecomputedErrorArray().size());
    EXPECT_TRUE(data->GetDetailDatabase().m_Patches[3].numberOfObjects.empty());
    EXPECT_GT(data->GetHeightmap().GetPatchError(0, 0, 1), 0.0f); // recomputed from the heights

    // Heights that do not fill the stated map are dropped.
    data->GetHeightmap().GetHeightsArray().resize_uninitialized(100);
    data->GetDetailDatabase().m_Patches.resize(3);
    {
        CapturedConsole console;
        EXPECT_FALSE(data->ValidateLoadedData());
        EXPECT_TRUE(console.Contains("'Broken': 100 height samples do not fill a 33 x 33 map"));
        EXPECT_TRUE(console.Contains("'Broken': 3 detail patches do not match a patch count of 2"));
    }
    // The map keeps its resolution and size, but its samples start over: the one at (5, 5), which
    // Fill had set to 22 / 40, reads 0.
    EXPECT_EQ(33u * 33u, data->GetHeightmap().GetHeightsArray().size());
    EXPECT_EQ(0, data->GetHeightmap().GetRawHeight(5, 5));
    EXPECT_FLOAT_EQ(64.0f, data->GetHeightmap().GetSize().x);
    EXPECT_TRUE(data->GetDetailDatabase().m_Patches.empty());
    CapturedConsole console;
    EXPECT_TRUE(data->ValidateLoadedData());
    EXPECT_EQ("", console.Text());
}

TEST_F(TerrainDataTest, SplatResolutionsOutsideTheSettersRangeAreBroughtIntoItAtLoad)
{
    // Both resolutions are held to 16 to 2048, each on its own: -5 becomes 16 and 100000 becomes
    // 2048, while a good value beside a bad one, such as 128 next to 0, stays.
    const struct
    {
        int alphamap, baseMap, wantAlphamap, wantBaseMap;
    } cases[] = {{0, 128, 16, 128}, {-5, 100000, 16, 2048}, {64, 4, 64, 16}, {4096, 2049, 2048, 2048}};
    for (const auto& c : cases)
    {
        TerrainData* data = Make();
        Fill(*data);
        data->SetName("Stretched");
        data->GetSplatDatabase().m_AlphamapResolution = c.alphamap;
        data->GetSplatDatabase().m_BaseMapResolution = c.baseMap;
        CapturedConsole console;
        EXPECT_FALSE(data->ValidateLoadedData()) << c.alphamap;
        // The report names the alphamap resolution even when only the base map's is out of range,
        // as with 64 and 4.
        EXPECT_TRUE(console.Contains(("'Stretched': alphamap resolution " + std::to_string(c.alphamap)).c_str())) << console.Text();
        EXPECT_EQ(c.wantAlphamap, data->GetSplatDatabase().m_AlphamapResolution);
        EXPECT_EQ(c.wantBaseMap, data->GetSplatDatabase().m_BaseMapResolution);
        // The base map is computed from the loaded layers without reading past the weights.
        data->GetSplatDatabase().InitAfterLoad();
        ASSERT_NE(nullptr, data->GetSplatDatabase().GetBasemap());
        EXPECT_EQ(c.wantBaseMap, data->GetSplatDatabase().GetBasemap()->GetDataWidth());
    }
}

// Here the awake itself has to run the check. The asset takes the path that creates the smallest
// map, and its base map resolution of 0 must still be raised to 16 before the base map is built.
TEST_F(TerrainDataTest, AStoredAssetWithoutHeightsStillHasItsSplatResolutionsChecked)
{
    TerrainData* data = Make();
    data->SetName("Flat");
    data->GetSplatDatabase().m_Splats.resize(2);
    data->GetSplatDatabase().m_AlphamapResolution = 64;
    data->GetSplatDatabase().m_BaseMapResolution = 0;
    CapturedConsole console;
    data->OnCreatedOrLoaded(kAwakeDefault);
    EXPECT_TRUE(console.Contains("'Flat': alphamap resolution 64 and base map resolution 0")) << console.Text();
    EXPECT_EQ(16, data->GetSplatDatabase().m_BaseMapResolution);
    ASSERT_NE(nullptr, data->GetSplatDatabase().GetBasemap());
    EXPECT_EQ(16, data->GetSplatDatabase().GetBasemap()->GetDataWidth());
}

// The tree database is checked before the detail layers, so its report comes first.
TEST_F(TerrainDataTest, InvalidTreesAreReportedBeforeInvalidDetailLayers)
{
    TerrainData* data = Make();
    Fill(*data);
    TreeInstance bad;
    bad.index = 5;
    // Index 5 is beyond the two tree prototypes, and layer 2 below is beyond the single detail
    // prototype.
    data->GetTreeDatabase().m_TreeInstances = {bad};
    data->GetDetailDatabase().m_Patches[3].layerIndices = {2};
    CapturedConsole console;
    EXPECT_FALSE(data->ValidateLoadedData());
    const std::string text = console.Text();
    const size_t tree = text.find("Tree removed: invalid prototype 5");
    const size_t detail = text.find("Detail removed: invalid detail layer 2");
    ASSERT_NE(std::string::npos, tree) << text;
    // npos is the largest size_t, so if the detail report were absent the comparison below would
    // pass without this check.
    ASSERT_NE(std::string::npos, detail) << text;
    EXPECT_LT(tree, detail) << text;
}

// The same path for the other two databases: 3 patches against the 4 that a count of 2 asks for,
// and tree index 4 against a single prototype. The patch count falls to 0 with the patches, so the
// two agree again.
TEST_F(TerrainDataTest, AStoredAssetWithoutHeightsStillHasItsDetailsAndTreesChecked)
{
    TerrainData* data = Make();
    data->SetName("Bare");
    DetailDatabase& details = data->GetDetailDatabase();
    details.m_PatchCount = 2;
    details.m_Patches.resize(3);
    data->GetTreeDatabase().m_TreePrototypes.resize(1);
    TreeInstance bad;
    bad.index = 4;
    data->GetTreeDatabase().m_TreeInstances = {bad};
    CapturedConsole console;
    data->OnCreatedOrLoaded(kAwakeDefault);
    EXPECT_TRUE(console.Contains("'Bare': 3 detail patches do not match a patch count of 2")) << console.Text();
    EXPECT_EQ(1, console.Count("Tree removed: invalid prototype 4"));
    EXPECT_EQ(0, details.GetPatchCount());
    EXPECT_TRUE(details.m_Patches.empty());
    EXPECT_TRUE(data->GetTreeDatabase().m_TreeInstances.empty());
    EXPECT_EQ(33, data->GetHeightmap().GetWidth());
}

TEST_F(TerrainDataTest, TruncatedStreamReadsWithoutCrashingAndValidates)
{
    TerrainData* source = Make();
    Fill(*source);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    // The first cut falls just past the name: 4 bytes of length and 4 of "Hill" make 8, so 10 ends
    // inside the splat count. The last is 7 bytes short of the whole.
    for (size_t cut : {size_t(10), bytes.size() / 3, bytes.size() / 2, bytes.size() - 7})
    {
        TerrainData* destination = Make();
        dynamic_array<uint8_t> part;
        part.assign(bytes.data(), bytes.data() + cut);
        CapturedConsole console;
        (void)ReadObjectFromVector(*destination, part, 0);
        // The case checks the repaired data and its reports.
        (void)destination->ValidateLoadedData();
        const Heightmap& map = destination->GetHeightmap();
        // However little was read, the array sizes must agree with the stated map. The width is
        // widened before the product, so a large value cannot overflow int.
        EXPECT_EQ(static_cast<size_t>(map.GetWidth()) * map.GetHeight(), map.GetHeightsArray().size()) << cut;
        EXPECT_EQ(static_cast<size_t>(map.GetPatchCount()), map.GetPrecomputedErrorArray().size()) << cut;
    }
}

// The user list holds instance ids in ascending order, with null as id 0. AddUser returns false
// for an id already there, RemoveUser for one that is not.
TEST_F(TerrainDataTest, UsersStaySortedWithoutDuplicatesAndNullCountsAsZero)
{
    TerrainData* data = Make();
    GameObject* a = ObjectCast<GameObject>(Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    GameObject* b = ObjectCast<GameObject>(Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(a);
    made.push_back(b);
    EXPECT_TRUE(data->AddUser(b));
    EXPECT_TRUE(data->AddUser(a));
    EXPECT_FALSE(data->AddUser(a));
    EXPECT_TRUE(data->AddUser(nullptr));
    EXPECT_TRUE(data->HasUser(nullptr));
    std::vector<int> expected = {0, a->GetInstanceID(), b->GetInstanceID()};
    // Sorted here too, since the test does not assume which of the two objects has the lower id.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, data->GetUsers());
    EXPECT_TRUE(data->RemoveUser(a));
    EXPECT_FALSE(data->RemoveUser(a));
    EXPECT_FALSE(data->HasUser(a));
    EXPECT_TRUE(data->HasUser(b));
    EXPECT_TRUE(data->RemoveUser(nullptr));
    // A user that no longer resolves is skipped and stays listed.
    made.erase(std::find(made.begin(), made.end(), b));
    // It has left made first, or TearDown would destroy it again.
    DestroySingleObject(b);
    data->UpdateUsers(kTerrainHeightmap);
    EXPECT_EQ(1u, data->GetUsers().size());
}
}
