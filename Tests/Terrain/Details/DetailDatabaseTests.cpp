/*
 * Checks how painted detail counts are stored per patch, thinned by density, turned into patch
 * meshes and textured from one shared atlas. Most tests follow the same path: set the detail
 * resolution, set the prototypes, paint layers with FillLayer or SetLayers, then read the counts
 * back or build a mesh. The order matters, since a layer write is refused while its prototype is
 * absent or the resolution is zero. The atlas tests skip painting and call RefreshPrototypes,
 * after which the prototypes' uvs point into the atlas. Several tests edit the database's member
 * lists directly to reach states they need.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Terrain/TerrainDataFixture.h"

namespace detail_database_tests
{
// Textures and meshes created through the helpers are recorded in the inherited made list, so a
// new helper that creates an object should add it there too.
class DetailDatabaseTest : public TerrainDataFixture
{
protected:
    // Heights rise along x.
    void SetUp() override
    {
        // The callback ignores its second argument, so the ground slopes along one axis. The width
        // of 32 is the factor that later turns a normalised u into a world x.
        MakeData(Vector3f(32, 10, 32), [](int x, int) { return x / 64.0f; });
    }

    DetailDatabase& Details() { return data->GetDetailDatabase(); }

    // With the default size the texture has 4 x 4 = 16 pixels, the number the atlas tests pass to
    // SetPixels32. Fields not set here keep the defaults of DetailPrototype.
    DetailPrototype Grass(int mode, bool linear = false, int size = 4)
    {
        Texture2D* t = Texture2D::Create(size, size, Orvix::kTexFormatRGBA32, false, linear);
        made.push_back(t);
        DetailPrototype p;
        p.prototypeTexture = PPtr<Texture2D>(t);
        p.renderMode = mode;
        return p;
    }

    // Returns null when the patch has no geometry for this mode, so callers must check the result.
    // A null is kept out of made.
    Mesh* Build(int px, int py, int mode, float density)
    {
        Mesh* mesh = Details().BuildMesh(px, py, data->GetHeightmap().GetSize(), mode, density);
        if (mesh != nullptr)
            made.push_back(mesh);
        return mesh;
    }

    // Fills the whole map of one layer with a count.
    void FillLayer(int layer, int count)
    {
        // The resolution must be set before this call, because it sizes both the buffer and the
        // written rectangle. A count of 0 erases the layer, which some tests use to empty a patch
        // again.
        const int r = Details().GetResolution();
        std::vector<int> values(r * r, count);
        Details().SetLayers(0, 0, r, r, layer, values.data());
    }

};

TEST_F(DetailDatabaseTest, ResolutionSplitsIntoPatchesWithAtLeastEightCells)
{
    // The patch count divides by the requested patch size, before that size is limited to 8..1000.
    // A request of 1024 / 4 gives 256 patches, although each of them then has 8 cells a side; 64 /
    // 2000 rounds down to 0. A negative resolution or a patch size of 0 also ends with no patches.
    struct Case
    {
        int resolution, perPatch, patches, samples;
    } cases[] = {{1024, 16, 64, 16}, {1024, 4, 256, 8}, {64, 2000, 0, 1000}, {-50, 8, 0, 8}, {16, 0, 0, 8}};
    for (const Case& c : cases)
    {
        Details().SetDetailResolution(c.resolution, c.perPatch);
        EXPECT_EQ(c.patches, Details().GetPatchCount()) << c.resolution << "/" << c.perPatch;
        EXPECT_EQ(c.samples, Details().GetResolutionPerPatch()) << c.resolution << "/" << c.perPatch;
        // Patches form a square grid held in one list, so 64 a side means 4096 entries, and a
        // count of 0 must leave the list empty.
        EXPECT_EQ(static_cast<size_t>(c.patches) * c.patches, Details().m_Patches.size());
    }
}

TEST_F(DetailDatabaseTest, LayersAreWrittenClampedReadBackAndDroppedWhenEmpty)
{
    // 16 cells at 8 per patch give a 2 x 2 grid of patches, with the seam between x 7 and x 8.
    Details().SetDetailResolution(16, 8);
    Details().SetDetailPrototypes({Grass(0), Grass(0)});
    // A 3 x 2 block across the seam of patches (0, 0) and (1, 0).
    const int values[6] = {300, -5, 7, 1, 2, 3};
    // Columns 6 and 7 land in patch (0, 0) and column 8 in patch (1, 0). Counts are limited to
    // 0..255 on the way in, so 300 is read back as 255 and -5 as 0.
    Details().SetLayers(6, 3, 3, 2, 1, values);
    // Starts at -1, which no stored count can be, so a cell that GetLayer failed to fill would
    // show.
    std::vector<int> back(6, -1);
    Details().GetLayer(6, 3, 3, 2, 1, back.data());
    const int expected[6] = {255, 0, 7, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], back[i]) << i;
    int layers[4] = {-1, -1, -1, -1};
    // The return value is the number of layers found and the array receives their indices. Layer 0
    // has a prototype but was never painted, so it is not listed.
    EXPECT_EQ(1, Details().GetSupportedLayers(0, 0, 16, 16, layers));
    EXPECT_EQ(1, layers[0]);
    EXPECT_FALSE(Details().IsPatchEmpty(0, 0));
    EXPECT_FALSE(Details().IsPatchEmpty(1, 0));
    EXPECT_TRUE(Details().IsPatchEmpty(0, 1));
    EXPECT_FALSE(Details().IsPatchDirty(0, 0));

    // Cells of patches without the layer keep what the caller put there.
    std::vector<int> untouched(4, 9);
    // Rows 12 and 13 belong to patch (0, 1), which was never painted. The caller must therefore
    // initialise the buffer if it wants zeros there.
    Details().GetLayer(0, 12, 2, 2, 1, untouched.data());
    EXPECT_EQ(std::vector<int>(4, 9), untouched);

    const int zeros[6] = {0, 0, 0, 0, 0, 0};
    // Overwriting the same six cells with zeros leaves nothing of layer 1 in either patch, so the
    // layer is dropped from both rather than kept as a block of zeros.
    Details().SetLayers(6, 3, 3, 2, 1, zeros);
    EXPECT_TRUE(Details().IsPatchEmpty(0, 0));
    EXPECT_TRUE(Details().IsPatchEmpty(1, 0));
    // A null array is accepted when just the number of layers is wanted.
    EXPECT_EQ(0, Details().GetSupportedLayers(0, 0, 16, 16, nullptr));
}

TEST_F(DetailDatabaseTest, BadLayerAndZeroResolutionAreReported)
{
    CapturedConsole console;
    int values[1] = {3};
    // No prototypes exist yet, so even layer 0 is out of range. This check comes first and ends
    // the call: the zero resolution is not reported here, or the count of 2 below would be 3.
    Details().SetLayers(0, 0, 1, 1, 0, values);
    EXPECT_TRUE(console.Contains("Detail index out of bounds in DetailDatabase.SetLayers"));
    Details().SetDetailPrototypes({Grass(0)});
    // The layer index is valid now, but the resolution was never set. This write and the query
    // after it report that once each, which makes the two messages.
    Details().SetLayers(0, 0, 1, 1, 0, values);
    EXPECT_EQ(0, Details().GetSupportedLayers(0, 0, 1, 1, nullptr));
    EXPECT_EQ(2, console.Count("Terrain has zero detail resolution"));
    // The removal is refused with a message, and the prototype list must keep its one entry.
    Details().RemoveDetailPrototype(0);
    EXPECT_TRUE(console.Contains("only implemented in editor"));
    EXPECT_EQ(1u, Details().GetDetailPrototypes().size());
}

TEST_F(DetailDatabaseTest, LayersNamingMissingPrototypesAreRemovedAndReportedOnce)
{
    Details().SetDetailResolution(16, 8);
    Details().SetDetailPrototypes({Grass(0), Grass(0), Grass(0)});
    FillLayer(0, 1);
    FillLayer(2, 4);
    // Shrinks the list behind the database's back: the patches still hold layer 2, whose prototype
    // is gone, while layer 0 stays valid.
    Details().m_DetailPrototypes.resize(1);
    CapturedConsole console;
    EXPECT_TRUE(Details().RemoveInvalidDetailLayers());
    // All four patches held layer 2, yet the message appears once per layer and not once per
    // patch.
    EXPECT_EQ(1, console.Count("Detail removed: invalid detail layer 2"));
    for (const DetailPatch& patch : Details().m_Patches)
    {
        // One layer of 8 x 8 = 64 counts must remain. Its value of 1 shows that the counts of
        // layer 0 survived and not the 4s of layer 2, so indices and counts were removed in step.
        ASSERT_EQ(1u, patch.layerIndices.size());
        EXPECT_EQ(64u, patch.numberOfObjects.size());
        EXPECT_EQ(1, patch.numberOfObjects[10]);
    }
    // With the bad layer gone a second pass finds nothing, so the return value tells whether
    // something was removed.
    EXPECT_FALSE(Details().RemoveInvalidDetailLayers());
}

TEST_F(DetailDatabaseTest, HalfDensityKeepsTheCellsWhoseDitherValueExceedsThirtyTwo)
{
    // Each value from 1 to 64 occurs once, so half of the cells lie above 32. The first index is x
    // and the second y: cell (0, 0) holds 1 and loses its object, cell (0, 1) holds 49 and keeps
    // it.
    const int matrix[8][8] = {{1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32},
                              {9, 57, 5, 53, 12, 60, 8, 56},   {41, 25, 37, 21, 44, 28, 40, 24},
                              {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
                              {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22}};
    int kept = 0;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
        {
            const int objects = DetailDatabase::DitheredCount(1, 0.5f, x, y);
            EXPECT_EQ(matrix[x & 7][y & 7] > 32 ? 1 : 0, objects) << x << "," << y;
            kept += objects;
        }
    // The 16 x 16 area repeats the matrix four times, and 4 x 32 cells pass.
    EXPECT_EQ(128, kept);
    // Full density must not thin anything, even at cell (0, 0) with the lowest value in the
    // matrix.
    EXPECT_EQ(3, DetailDatabase::DitheredCount(3, 1.0f, 0, 0));
}

TEST_F(DetailDatabaseTest, BillboardPatchesScatterOneQuadPerObjectOnTheGround)
{
    Details().SetDetailResolution(16, 8);
    // The lit-mesh prototype is set but not painted, so the null result for that mode further down
    // comes from the missing paint and not from a missing prototype.
    Details().SetDetailPrototypes({Grass(kDetailGrassBillboard), Grass(kDetailMeshLit)});
    FillLayer(0, 1);
    Mesh* mesh = Build(1, 0, kDetailGrassBillboard, 1.0f);
    ASSERT_NE(nullptr, mesh);
    // 64 cells with one object each give 64 quads: 256 vertices, and 384 indices at two triangles
    // a quad.
    EXPECT_EQ(64 * 4, mesh->GetVertexCount());
    EXPECT_EQ(64u * 6u, mesh->GetTotalIndexCount());

    // The extract calls write into the caller's memory, so the buffers are sized from the vertex
    // count first, with two floats a vertex for the uvs.
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->ExtractVertices(positions.data());
    std::vector<float> uv1(mesh->GetVertexCount() * 2);
    // Channel 1 carries the normalised terrain position, which lets each vertex be compared with
    // the ground below it.
    mesh->ExtractUV(1, uv1.data(), 2);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        // Patch (1, 0) covers u in [0.5, 1], v in [0, 0.5].
        const float u = uv1[i * 2], v = uv1[i * 2 + 1];
        ASSERT_GE(u, 0.5f);
        ASSERT_LE(v, 0.5f);
        // All four vertices of a quad lie on the ground, so the height of the quad is not part of
        // the positions. That is why the bounds need the extra lift checked after the loop.
        EXPECT_NEAR(u * 32.0f, positions[i].x, 1e-3f);
        EXPECT_NEAR(data->GetHeightmap().GetInterpolatedHeight(u, v), positions[i].y, 1e-3f);
    }
    // Billboard quads lift the bounds by half the tallest object.
    EXPECT_GT(mesh->GetLocalAABB().m_Extent.y, 0.5f);

    // The same data build the same mesh.
    Mesh* again = Build(1, 0, kDetailGrassBillboard, 1.0f);
    ASSERT_NE(nullptr, again);
    std::vector<Vector3f> second(again->GetVertexCount());
    again->ExtractVertices(second.data());
    EXPECT_EQ(positions.size(), second.size());
    for (size_t i = 0; i < positions.size(); ++i)
        ASSERT_EQ(positions[i].x, second[i].x) << i;

    // No lit-mesh layer is painted, and patch (0, 1) has nothing of any mode.
    EXPECT_EQ(nullptr, Build(1, 0, kDetailMeshLit, 1.0f));
    // Painting zeros over the layer takes away the last geometry of the patch, so the same call
    // that gave a mesh before now gives null.
    FillLayer(0, 0);
    EXPECT_EQ(nullptr, Build(1, 0, kDetailGrassBillboard, 1.0f));
}

// Billboard offsets exist for a quad's four corners: a billboard-mode
// prototype with more vertices (a mesh set to mode 0) is left out of the
// patch, and its neighbour's quads come out as before.
TEST_F(DetailDatabaseTest, ABillboardPrototypeWithMoreThanFourVerticesIsSkipped)
{
    Details().SetDetailResolution(16, 8);
    Details().SetDetailPrototypes({Grass(kDetailGrassBillboard), Grass(kDetailGrassBillboard)});
    // The edit has to follow SetDetailPrototypes, which generates the quad's four vertices. The
    // reference stays valid because the prototype list is not resized afterwards.
    DetailPrototype& meshLike = Details().m_DetailPrototypes[1];
    ASSERT_EQ(4u, meshLike.vertices.size());
    for (int extra = 0; extra < 2; ++extra)
    {
        // Vertices, normals, uvs and colours are parallel arrays, so each grows by the same two
        // entries.
        meshLike.vertices.push_back(meshLike.vertices[static_cast<size_t>(extra)]);
        meshLike.normals.push_back(meshLike.normals[static_cast<size_t>(extra)]);
        meshLike.uvs.push_back(meshLike.uvs[static_cast<size_t>(extra)]);
        meshLike.colors.push_back(meshLike.colors[static_cast<size_t>(extra)]);
    }
    // The extra triangle uses both new vertices and brings the prototype to 6 vertices and 9
    // indices.
    meshLike.triangles.insert(meshLike.triangles.end(), {4, 5, 0});
    FillLayer(0, 1);
    FillLayer(1, 1);
    int vertices = 0, indices = 0;
    // If the second layer were counted, the result would be 64 x (4 + 6) = 640 vertices and 64 x
    // (6 + 9) = 960 indices.
    Details().ComputeMeshCounts(0, 0, kDetailGrassBillboard, 1.0f, vertices, indices);
    EXPECT_EQ(64 * 4, vertices);
    EXPECT_EQ(64 * 6, indices);
    // Counting and building must skip the same prototypes, so the finished mesh is held to the
    // same numbers as ComputeMeshCounts.
    Mesh* mesh = Build(0, 0, kDetailGrassBillboard, 1.0f);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(64 * 4, mesh->GetVertexCount());
    EXPECT_EQ(64u * 6u, mesh->GetTotalIndexCount());

    // Alone it gives no patch mesh at all.
    FillLayer(0, 0);
    // The counts are overwritten and not added to: the 256 from the first call must become 0.
    Details().ComputeMeshCounts(0, 0, kDetailGrassBillboard, 1.0f, vertices, indices);
    EXPECT_EQ(0, vertices);
    EXPECT_EQ(nullptr, Build(0, 0, kDetailGrassBillboard, 1.0f));
}

TEST_F(DetailDatabaseTest, APatchMeshStopsAtFiftyThousandVertices)
{
    // One patch covers the whole map, so both layers compete for a single mesh's budget.
    Details().SetDetailResolution(8, 8);
    Details().SetDetailPrototypes({Grass(kDetailGrassBillboard), Grass(kDetailGrassBillboard)});
    // 64 cells x 255 objects x 4 vertices in each layer: far past the budget.
    FillLayer(0, 255);
    FillLayer(1, 255);
    int vertices = 0, indices = 0;
    // Each layer asks for 65280 vertices, 130560 together. The limit of 50000 holds 12500 whole
    // quads, which is 75000 indices.
    Details().ComputeMeshCounts(0, 0, kDetailGrassBillboard, 1.0f, vertices, indices);
    EXPECT_EQ(50000, vertices);
    EXPECT_EQ(75000, indices);
    Mesh* mesh = Build(0, 0, kDetailGrassBillboard, 1.0f);
    ASSERT_NE(nullptr, mesh);
    EXPECT_LE(mesh->GetVertexCount(), 50000);
    // Cutting a mesh short must not leave a triangle that names a vertex beyond the end.
    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    for (uint32_t t : triangles)
        ASSERT_LT(t, static_cast<uint32_t>(mesh->GetVertexCount()));
}

TEST_F(DetailDatabaseTest, PrototypesWithoutATextureOrMeshGiveNoGeometry)
{
    DetailPrototype none;
    none.usePrototypeMesh = 0;
    DetailPrototype meshless;
    meshless.usePrototypeMesh = 1;
    // The two unusable prototypes come first to show that they keep their places in the list and
    // do not stop the third from getting its quad.
    Details().SetDetailPrototypes({none, meshless, Grass(kDetailGrassBillboard)});
    const std::vector<DetailPrototype>& p = Details().GetDetailPrototypes();
    EXPECT_TRUE(p[0].vertices.empty());
    EXPECT_TRUE(p[1].vertices.empty());
    ASSERT_EQ(4u, p[2].vertices.size());
    EXPECT_EQ(ColorRGBA32(160, 160, 160, 0), p[2].colors[0]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), p[2].colors[1]);
    EXPECT_EQ(6u, p[2].triangles.size());
}

// The prototypes' textures sit side by side in one atlas, a shared texture
// once, and each prototype's uvs move into its texture's place.
TEST_F(DetailDatabaseTest, PrototypeTexturesArePackedIntoOneAtlasAndTheirUvsFollow)
{
    DetailPrototype red = Grass(kDetailGrassBillboard), blue = Grass(kDetailGrassBillboard);
    const ColorRGBA32 colours[2] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255)};
    DetailPrototype* both[2] = {&red, &blue};
    for (int i = 0; i < 2; ++i)
    {
        std::vector<ColorRGBA32> pixels(16, colours[i]);
        static_cast<Texture2D*>(both[i]->prototypeTexture)->SetPixels32(0, pixels.data(), 16);
    }
    // The copy refers to the same texture object, so three prototypes need two atlas cells. A
    // third cell would break the width check below.
    DetailPrototype again = red; // the same texture a second time
    Details().SetDetailPrototypes({red, blue, again});
    // Building the atlas also rewrites the prototypes' uvs, so they are read after this call.
    Details().RefreshPrototypes();
    Texture2D* atlas = Details().GetAtlas();
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(2 * atlas->GetDataHeight(), atlas->GetDataWidth()) << "two cells side by side";
    const std::vector<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(4u, prototypes[i].uvs.size());
        // The quad's far corner (1, 1) lands at the right edge of its cell.
        const float right = i == 1 ? 1.0f : 0.5f;
        // Prototypes 0 and 2 share the left cell, u 0 to 0.5, and prototype 1 has the right one,
        // 0.5 to 1. Entries 0 and 2 of the uvs are opposite corners of the quad.
        EXPECT_FLOAT_EQ(right, prototypes[i].uvs[2].x) << i;
        EXPECT_FLOAT_EQ(right - 0.5f, prototypes[i].uvs[0].x) << i;
        EXPECT_FLOAT_EQ(1.0f, prototypes[i].uvs[2].y) << i;
        // Samples the centre of the cell, where bilinear filtering cannot mix in the colour of the
        // neighbouring cell.
        const Vector2f middle = (prototypes[i].uvs[0] + prototypes[i].uvs[2]) * 0.5f;
        const ColorRGBAf texel = atlas->GetPixelBilinear(0, middle.x, middle.y);
        const ColorRGBA32 expected = colours[i == 1 ? 1 : 0];
        EXPECT_NEAR(expected.r / 255.0f, texel.r, 0.02f) << i;
        EXPECT_NEAR(expected.b / 255.0f, texel.b, 0.02f) << i;
    }
}

// Each texture keeps its own size in the atlas: a small one gets a small
// rectangle, not a cell as large as the largest texture's.
TEST_F(DetailDatabaseTest, TexturesOfDifferentSizesKeepTheirSizesInTheAtlas)
{
    DetailPrototype big = Grass(kDetailGrassBillboard, false, 16), small = Grass(kDetailGrassBillboard, false, 4);
    std::vector<ColorRGBA32> green(256, ColorRGBA32(0, 255, 0, 255)), red(16, ColorRGBA32(255, 0, 0, 255));
    static_cast<Texture2D*>(big.prototypeTexture)->SetPixels32(0, green.data(), 256);
    static_cast<Texture2D*>(small.prototypeTexture)->SetPixels32(0, red.data(), 16);
    // The small texture is given first, and the sizes array below follows this order.
    Details().SetDetailPrototypes({small, big});
    Details().RefreshPrototypes();
    Texture2D* atlas = Details().GetAtlas();
    ASSERT_NE(nullptr, atlas);
    const std::vector<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
    const int sizes[2] = {4, 16};
    for (int i = 0; i < 2; ++i)
    {
        const Vector2f low = prototypes[i].uvs[0], high = prototypes[i].uvs[2];
        // A uv span times the atlas size gives texels, so the check holds whatever atlas
        // dimensions the packing chooses.
        EXPECT_FLOAT_EQ(static_cast<float>(sizes[i]), (high.x - low.x) * atlas->GetDataWidth()) << i;
        EXPECT_FLOAT_EQ(static_cast<float>(sizes[i]), (high.y - low.y) * atlas->GetDataHeight()) << i;
        const ColorRGBAf texel = atlas->GetPixelBilinear(0, (low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f);
        EXPECT_NEAR(i == 0 ? 1.0f : 0.0f, texel.r, 0.02f) << i;
        EXPECT_NEAR(i == 0 ? 0.0f : 1.0f, texel.g, 0.02f) << i;
    }
}

// The atlas takes the colour space of its textures: sRGB when any of them is.
TEST_F(DetailDatabaseTest, TheAtlasIsSRGBOnlyWhenATextureIs)
{
    const DetailPrototype linearA = Grass(kDetailGrassBillboard, true), linearB = Grass(kDetailGrassBillboard, true);
    Details().SetDetailPrototypes({linearA, linearB});
    Details().RefreshPrototypes();
    ASSERT_NE(nullptr, Details().GetAtlas());
    // A stored colour space of 0 means linear here, and a value other than 0 means sRGB.
    EXPECT_EQ(0, Details().GetAtlas()->GetStoredColorSpace());
    // One sRGB texture beside a linear one is enough to switch the atlas. The second refresh must
    // replace the earlier linear result.
    Details().SetDetailPrototypes({linearA, Grass(kDetailGrassBillboard, false)});
    Details().RefreshPrototypes();
    ASSERT_NE(nullptr, Details().GetAtlas());
    EXPECT_NE(0, Details().GetAtlas()->GetStoredColorSpace());
}
}
