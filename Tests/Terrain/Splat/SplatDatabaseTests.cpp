/*
 * Tests how a terrain's texture layers are stored as weights in alphamaps and blended into a
 * colour base map and a specular and metallic one. Four layers share one alphamap, one in each
 * colour channel, so layer i sits in texture i / 4, channel i % 4. Tests that go through the
 * setters get alphamaps made for them, while tests of loading write the member fields directly and
 * then run the load step. SetAlphamaps only marks the base map dirty, so a recalculation has to
 * come before its pixels are read. The expected colours follow from integer blending: weight times
 * colour, shifted right by 8, summed over the layers and clamped at 255.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Terrain/TerrainDataFixture.h"

namespace splat_database_tests
{
// Gives each test a flat 64 x 30 x 64 terrain. Textures a test creates itself are put in made,
// while the alphamaps the database creates are left to it.
class SplatDatabaseTest : public TerrainDataFixture
{
protected:
    void SetUp() override
    {
        MakeData(Vector3f(64, 30, 64), [](int, int) { return 0.0f; });
    }

    // The reference points into data, so it must not be used once a test has destroyed the asset.
    SplatDatabase& Splat() { return data->GetSplatDatabase(); }

    // A small solid layer texture that tiles once over the terrain.
    SplatPrototype SolidLayer(ColorRGBA32 colour)
    {
        Texture2D* t = Texture2D::Create(4, 4, Orvix::kTexFormatRGBA32, false, false);
        made.push_back(t);
        std::vector<ColorRGBA32> pixels(16, colour);
        t->SetPixels32(0, pixels.data(), 16);
        SplatPrototype layer;
        layer.texture = PPtr<Texture2D>(t);
        layer.tileSize = Vector2f(64, 64);
        return layer;
    }

    ColorRGBA32 Pixel(Texture2D* t, int x, int y)
    {
        // Reads the whole top mip and picks one texel from it; rows follow one another, each as
        // wide as the texture.
        std::vector<ColorRGBA32> all(t->GetDataWidth() * t->GetDataHeight());
        t->GetPixels32(0, all.data(), static_cast<int>(all.size()));
        return all[y * t->GetDataWidth() + x];
    }

    // Of `layers` solid (9, 9, 9) layers only the first weighs, at full, so
    // the basemap is its colour.
    void ExpectOnlyTheFirstSolidLayerWeighs(int layers)
    {
        // Starts at -1 so that a weight the call leaves unwritten is not counted as a zero.
        std::vector<float> weights(layers, -1.0f);
        ASSERT_TRUE(Splat().GetAlphamaps(3, 4, 1, 1, weights.data()));
        EXPECT_FLOAT_EQ(1.0f, weights[0]);
        EXPECT_EQ(layers - 1, std::count(weights.begin(), weights.end(), 0.0f));
        ASSERT_NE(nullptr, Splat().GetBasemap());
        // Full weight is 255, not 256, so the blend loses a little: (255 x 9) >> 8 = 8 and (255 x
        // 255) >> 8 = 254.
        EXPECT_EQ(ColorRGBA32(8, 8, 8, 254), Pixel(Splat().GetBasemap(), 2, 2));
    }

};

TEST_F(SplatDatabaseTest, NoLayersGiveNoAlphamapsAWhiteBasemapAndZeroSpecular)
{
    Splat().SetAlphamapResolution(16);
    Splat().SetBaseMapResolution(64);
    Splat().SetSplatPrototypes({});
    EXPECT_EQ(0, Splat().GetAlphaTextureCount());
    ASSERT_NE(nullptr, Splat().GetBasemap());
    ASSERT_NE(nullptr, Splat().GetSpecularMetallicBasemap());
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), Pixel(Splat().GetBasemap(), 10, 20));
    // The size matches the alphamap resolution of 16, not the 64 set for the colour base map.
    EXPECT_EQ(16, Splat().GetSpecularMetallicBasemap()->GetDataWidth());
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), Pixel(Splat().GetSpecularMetallicBasemap(), 3, 3));
    EXPECT_FALSE(Splat().IsBasemapDirty());
}

TEST_F(SplatDatabaseTest, FiveLayersUseTwoAlphamapsWithTheFifthInTheSecondsRed)
{
    Splat().SetAlphamapResolution(16);
    // SolidLayer runs once here, so the five layers are copies that share a single texture.
    std::vector<SplatPrototype> layers(5, SolidLayer(ColorRGBA32(10, 20, 30, 255)));
    Splat().SetSplatPrototypes(layers);
    ASSERT_EQ(2, Splat().GetAlphaTextureCount());
    // A new set starts with the first layer everywhere.
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 0), Pixel(Splat().GetAlphaTexture(0), 5, 5));
    // Only the first texture starts with weight. If the second did too, the weights of a texel
    // would add up to more than one.
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), Pixel(Splat().GetAlphaTexture(1), 5, 5));

    // One texel (x 3, y 2) given to the fifth layer only.
    float weights[5] = {0, 0, 0, 0, 1};
    // The arguments are x, y, width and height, followed by one weight per layer for each texel.
    // Writing the fifth layer also has to clear the first one in the other texture, as checked
    // below.
    EXPECT_TRUE(Splat().SetAlphamaps(3, 2, 1, 1, weights));
    EXPECT_TRUE(Splat().IsBasemapDirty());
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 0), Pixel(Splat().GetAlphaTexture(1), 3, 2));
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), Pixel(Splat().GetAlphaTexture(0), 3, 2));

    // Reads texels x 2 and 3 of row 2. The first five values are the untouched texel with layer 0
    // at full, the last five the painted one with layer 4 at full.
    std::vector<float> back(2 * 1 * 5, -1.0f);
    EXPECT_TRUE(Splat().GetAlphamaps(2, 2, 2, 1, back.data()));
    const float expected[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(expected[i], back[i]) << i;

    // Two textures exist, so index 2 is just past the end; an index out of range gives null.
    EXPECT_EQ(nullptr, Splat().GetAlphaTexture(2));
    EXPECT_EQ(nullptr, Splat().GetAlphaTexture(-1));

    // Fewer layers drop the second texture.
    layers.resize(4);
    Splat().SetSplatPrototypes(layers);
    EXPECT_EQ(1, Splat().GetAlphaTextureCount());
}

TEST_F(SplatDatabaseTest, BlocksOutsideTheAlphamapAreRefused)
{
    Splat().SetAlphamapResolution(16);
    Splat().SetSplatPrototypes({SolidLayer(ColorRGBA32(1, 1, 1, 1))});
    // Large enough for the largest block asked for below, so a refusal comes from the block's
    // position or size and not from the buffer.
    std::vector<float> block(17 * 17, 0.5f);
    EXPECT_FALSE(Splat().SetAlphamaps(0, 0, 17, 1, block.data()));
    EXPECT_FALSE(Splat().SetAlphamaps(-1, 0, 1, 1, block.data()));
    // Fits in x, where 10 + 4 = 14, but not in y, where 10 + 7 = 17 passes the 16 rows.
    EXPECT_FALSE(Splat().GetAlphamaps(10, 10, 4, 7, block.data()));
    EXPECT_FALSE(Splat().GetAlphamaps(0, 0, -1, 1, block.data()));
    // A refused write must change nothing, so the first texel still has its starting weight and
    // not the 0.5 of the block.
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 0), Pixel(Splat().GetAlphaTexture(0), 0, 0));
}

TEST_F(SplatDatabaseTest, ResolutionsClampAndANewAlphamapResolutionErasesThePainting)
{
    // Both setters clamp: the base map's lower limit is 16 and the alphamap's upper limit 2048.
    Splat().SetBaseMapResolution(8);
    EXPECT_EQ(16, Splat().GetBaseMapResolution());
    Splat().SetAlphamapResolution(5000);
    EXPECT_EQ(2048, Splat().GetAlphamapResolution());
    Splat().SetAlphamapResolution(16);
    Splat().SetSplatPrototypes(std::vector<SplatPrototype>(2, SolidLayer(ColorRGBA32(1, 1, 1, 1))));
    float weights[2] = {0, 1};
    // Paints one texel with the second layer, which is the green channel, so that the loss of the
    // painting can be seen after the resolution changes.
    Splat().SetAlphamaps(0, 0, 1, 1, weights);
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 0), Pixel(Splat().GetAlphaTexture(0), 0, 0));
    Splat().SetAlphamapResolution(32);
    EXPECT_EQ(32, Splat().GetAlphaTexture(0)->GetDataWidth());
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 0), Pixel(Splat().GetAlphaTexture(0), 0, 0));
}

TEST_F(SplatDatabaseTest, AnAlphamapOfAnotherSizeThanTheSettingWinsWithAWarning)
{
    Splat().SetAlphamapResolution(16);
    Splat().SetSplatPrototypes({SolidLayer(ColorRGBA32(1, 1, 1, 1))});
    // Written to the field because the setter would rebuild the alphamaps. The setting (512), the
    // old texture (16) and the new one (256) all differ, so the result shows which one was taken.
    Splat().m_AlphamapResolution = 512;
    Texture2D* alpha = Texture2D::Create(256, 256, Orvix::kTexFormatARGB32, true, false);
    made.push_back(alpha);
    Splat().m_AlphaTextures[0] = PPtr<Texture2D>(alpha);
    CapturedConsole console;
    Splat().RecalculateBasemap();
    EXPECT_EQ(1, console.Count("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: "
                               "please resave the terrain asset."));
    // The first alphamap decides the size: the setting is changed to match it, and the texture is
    // used instead of being rejected as invalid.
    EXPECT_EQ(256, Splat().GetAlphamapResolution());
    EXPECT_FALSE(console.Contains("is invalid"));
}

TEST_F(SplatDatabaseTest, BasemapBlendsLayerColoursByWeightAndSaturates)
{
    Splat().SetAlphamapResolution(16);
    Splat().SetBaseMapResolution(16);
    Splat().SetSplatPrototypes({SolidLayer(ColorRGBA32(200, 100, 50, 255)), SolidLayer(ColorRGBA32(0, 60, 200, 255))});
    // Layer 0 alone: each channel is weight x colour / 256.
    EXPECT_EQ(ColorRGBA32(199, 99, 49, 254), Pixel(Splat().GetBasemap(), 7, 7));

    // Half and half everywhere.
    std::vector<float> half(16 * 16 * 2, 0.5f);
    Splat().SetAlphamaps(0, 0, 16, 16, half.data());
    // Needed before the pixels are read, as SetAlphamaps alone leaves the earlier blend in the
    // base map.
    Splat().RecalculateBasemapIfDirty();
    // 0.5 stores 128: (128 x 200) >> 8 = 100, (128 x 100 >> 8) + (128 x 60 >> 8) = 50 + 30.
    EXPECT_EQ(ColorRGBA32(100, 80, 125, 254), Pixel(Splat().GetBasemap(), 3, 12));

    // Weights summing past 255 clamp per channel instead of wrapping.
    std::vector<float> full(16 * 16 * 2, 1.0f);
    Splat().SetAlphamaps(0, 0, 16, 16, full.data());
    Splat().RecalculateBasemapIfDirty();
    // Green is 99 + 59 = 158 and blue 49 + 199 = 248. Only alpha passes the limit, with 254 + 254
    // = 508 clamped to 255.
    EXPECT_EQ(ColorRGBA32(199, 158, 248, 255), Pixel(Splat().GetBasemap(), 0, 0));
}

TEST_F(SplatDatabaseTest, SpecularBasemapBlendsEachLayersSpecularAndMetallic)
{
    Splat().SetAlphamapResolution(16);
    Splat().SetBaseMapResolution(64);
    SplatPrototype layer = SolidLayer(ColorRGBA32(0, 0, 0, 255));
    // The last value lies above 1 on purpose: it has to be clamped to 255 when it is turned into a
    // byte, while 0.5 becomes 128.
    layer.specularMetallic = Vector4f(1.0f, 0.5f, 0.0f, 2.0f);
    Splat().SetSplatPrototypes({layer});
    Texture2D* specular = Splat().GetSpecularMetallicBasemap();
    ASSERT_NE(nullptr, specular);
    EXPECT_EQ(16, specular->GetDataWidth());
    // (255 x (255, 128, 0, 255)) >> 8.
    EXPECT_EQ(ColorRGBA32(254, 127, 0, 254), Pixel(specular, 5, 9));
}

TEST_F(SplatDatabaseTest, AMissingLayerTextureBlendsAsWhiteAndIsReported)
{
    Splat().SetAlphamapResolution(16);
    Splat().SetBaseMapResolution(16);
    // Has to exist before the layers are set, since the report is made during that call.
    CapturedConsole console;
    Splat().SetSplatPrototypes({SplatPrototype()});
    EXPECT_TRUE(console.Contains("Terrain splat 0 is null."));
    EXPECT_EQ(ColorRGBA32(254, 254, 254, 254), Pixel(Splat().GetBasemap(), 1, 1));
}

TEST_F(SplatDatabaseTest, LoadingCompletesAShortAlphamapList)
{
    // Sets the fields as a loaded asset would have them: six layers, which need two alphamaps, and
    // no alphamap assigned.
    Splat().m_AlphamapResolution = 16;
    Splat().m_BaseMapResolution = 16;
    Splat().m_Splats.assign(6, SolidLayer(ColorRGBA32(9, 9, 9, 255)));
    data->OnCreatedOrLoaded(kAwakeDefault);
    ASSERT_EQ(2, Splat().GetAlphaTextureCount());
    ASSERT_NE(nullptr, Splat().GetAlphaTexture(1));
    // The made alphamaps follow the rule for a new layer set: full weight for layer 0 in the first
    // texture and zeros in the second.
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 0), Pixel(Splat().GetAlphaTexture(0), 0, 0));
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), Pixel(Splat().GetAlphaTexture(1), 0, 0));
    EXPECT_NE(nullptr, Splat().GetBasemap());
}

TEST_F(SplatDatabaseTest, AlphamapsTheDatabaseMadeGoWithTheAssetAndStoredOnesStay)
{
    Splat().m_AlphamapResolution = 16;
    Splat().m_BaseMapResolution = 16;
    Texture2D* stored = Texture2D::Create(16, 16, Orvix::kTexFormatARGB32, true, false);
    made.push_back(stored);
    Splat().m_Splats.assign(6, SolidLayer(ColorRGBA32(9, 9, 9, 255)));
    // One alphamap is stored where six layers need two, so loading has to create only the second.
    // That gives one texture of each kind of ownership to compare.
    Splat().m_AlphaTextures = {PPtr<Texture2D>(stored)};
    data->OnCreatedOrLoaded(kAwakeDefault);
    ASSERT_EQ(2, Splat().GetAlphaTextureCount());
    ASSERT_NE(nullptr, Splat().GetAlphaTexture(1));
    // The ID is taken while the texture still exists; after the asset is destroyed, only a lookup
    // by ID can tell whether it is gone.
    const int madeID = Splat().GetAlphaTexture(1)->GetInstanceID();
    DestroySingleObject(data);
    // The fixture destroys data itself, so the pointer is cleared to keep it from destroying the
    // same object twice.
    data = nullptr;
    EXPECT_EQ(nullptr, Object::IDToPointer(madeID));
    // The database did not create this texture, so it must outlive the asset.
    EXPECT_EQ(stored, Object::IDToPointer(stored->GetInstanceID()));
}

TEST_F(SplatDatabaseTest, LoadingMakesMissingAlphamapsOnlyForThePassesATerrainDraws)
{
    // A damaged asset: a thousand layers and none of their alphamaps.
    Splat().m_AlphamapResolution = 16;
    Splat().m_BaseMapResolution = 16;
    Splat().m_Splats.assign(1000, SolidLayer(ColorRGBA32(9, 9, 9, 255)));
    CapturedConsole console;
    data->OnCreatedOrLoaded(kAwakeDefault);
    // Hides the fixture's made list inside this test; SolidLayer still adds to the list.
    const int made = TerrainMaterialSet::kMaxPasses;
    // 1000 layers / 4 = 250 entries. The list keeps its full length, and the entries past the
    // limit stay null.
    ASSERT_EQ(250, Splat().GetAlphaTextureCount());
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ(i < made, Splat().GetAlphaTexture(i) != nullptr) << i;
    EXPECT_EQ(1, console.Count("splatdatabase: 242 alphamaps past the first 8 are missing")) << console.Text();
    // The layers of the missing ones read as no weight.
    ExpectOnlyTheFirstSolidLayerWeighs(1000);
}

// The made alphamaps hold at most one 2048 alphamap's texels: a damaged
// asset's one word of resolution does not make 128 MB of them.
TEST_F(SplatDatabaseTest, LoadingMakesMissingAlphamapsWithinOneLargestAlphamapsTexels)
{
    // One row of the table: the alphamap resolution and how many of the eight missing alphamaps
    // may be created at it.
    struct Case
    {
        int resolution;
        int made;
    };
    // The budget is 2048 x 2048 texels. A 2048 alphamap uses all of it and four of 1024 fill it.
    // Sixteen of 512 would fit, but 32 layers need only 8.
    for (const Case& c : {Case{2048, 1}, Case{1024, 4}, Case{512, 8}})
    {
        SCOPED_TRACE(c.resolution);
        // The alphamaps of the previous case were destroyed at the end of its pass, so their
        // entries have to go before the list is completed again.
        Splat().m_AlphaTextures.clear();
        Splat().m_AlphamapResolution = c.resolution;
        Splat().m_BaseMapResolution = 16;
        Splat().m_Splats.assign(32, SolidLayer(ColorRGBA32(9, 9, 9, 255)));
        CapturedConsole console;
        Splat().InitAfterLoad();
        ASSERT_EQ(8, Splat().GetAlphaTextureCount());
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(i < c.made, Splat().GetAlphaTexture(i) != nullptr) << i;
        const std::string report = "splatdatabase: " + std::to_string(8 - c.made) + " alphamaps past the first " +
                                   std::to_string(c.made) + " are missing";
        // When all eight are created nothing is missing, and a report about 0 alphamaps must not
        // appear.
        EXPECT_EQ(c.made < 8 ? 1 : 0, console.Count(report.c_str())) << console.Text();
        ExpectOnlyTheFirstSolidLayerWeighs(32);
        // Frees this case's alphamaps before the next one, as the asset itself lives on through
        // the loop.
        Splat().DestroyMadeAlphamaps();
    }
}

TEST_F(SplatDatabaseTest, BasemapSaturatesAcrossAlphamapsAndSkipsAnInvalidOne)
{
    Splat().SetAlphamapResolution(16);
    Splat().SetBaseMapResolution(16);
    // The filler layers are black with zero alpha and carry no weight, so only layers 0, 4 and 8
    // affect the result. Each of those is the red channel of a different alphamap.
    std::vector<SplatPrototype> layers(9, SolidLayer(ColorRGBA32(0, 0, 0, 0)));
    layers[0] = SolidLayer(ColorRGBA32(200, 100, 50, 255));
    layers[0].specularMetallic = Vector4f(0.5f, 0.0f, 0.0f, 0.0f);
    layers[4] = SolidLayer(ColorRGBA32(0, 60, 200, 255));
    layers[4].specularMetallic = Vector4f(0.75f, 0.0f, 0.0f, 0.0f);
    layers[8] = SolidLayer(ColorRGBA32(255, 255, 255, 255));
    Splat().SetSplatPrototypes(layers);
    ASSERT_EQ(3, Splat().GetAlphaTextureCount());
    // Layers 0 and 4 (two alphamaps) at full weight, layer 8 at half.
    std::vector<float> weights(16 * 16 * 9, 0.0f);
    for (int p = 0; p < 16 * 16; ++p)
    {
        // Weights are stored texel by texel with nine in a row, so layer 4 of texel p is at p * 9
        // + 4.
        weights[p * 9 + 0] = weights[p * 9 + 4] = 1.0f;
        weights[p * 9 + 8] = 0.5f;
    }
    Splat().SetAlphamaps(0, 0, 16, 16, weights.data());
    Splat().RecalculateBasemapIfDirty();
    // The sum is clamped across textures, not only within one: green is 99 + 59 + 127 = 285 and
    // red 199 + 0 + 127 = 326.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), Pixel(Splat().GetBasemap(), 5, 5));
    // (255 x 128) >> 8 + (255 x 191) >> 8 = 127 + 190.
    EXPECT_EQ(255, Pixel(Splat().GetSpecularMetallicBasemap(), 1, 1).r);

    // The third alphamap of another size counts as invalid: its layer adds nothing.
    Texture2D* other = Texture2D::Create(32, 32, Orvix::kTexFormatARGB32, true, false);
    made.push_back(other);
    // Unlike the first alphamap, a later one does not change the resolution; one whose size
    // differs is left out of the blend.
    Splat().m_AlphaTextures[2] = PPtr<Texture2D>(other);
    CapturedConsole console;
    Splat().RecalculateBasemap();
    EXPECT_TRUE(console.Contains("splatdatabase alphamap 2 is invalid")) << console.Text();
    // Without layer 8 the sums fall back to layers 0 and 4: red 199 + 0, green 99 + 59 and blue 49
    // + 199. Alpha still clamps from 508.
    EXPECT_EQ(ColorRGBA32(199, 158, 248, 255), Pixel(Splat().GetBasemap(), 5, 5));
}
}
