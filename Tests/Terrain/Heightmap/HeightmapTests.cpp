/*
 * Checks the terrain height map: its sizes, quantised storage, interpolation, patch errors and
 * bounds, seams between terrains, and the field it gives to physics. Heights enter as fractions
 * from 0 to 1, are stored as 16-bit values up to 32766 and come back scaled by the terrain's
 * height. A write either refreshes the patch data at once or marks it with infinity until
 * RecomputeDelayedPatches runs. Callers pass blocks row by row, while the map stores its samples
 * x-major, and several tests depend on that difference.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Tests/Common/CapturedConsole.h"

namespace heightmap_tests
{
// A terrain next to another one, for lookups across seams.
class Neighbor : public ITerrainNeighbor
{
public:
    // Keeps a plain pointer, so the map must outlive this object.
    explicit Neighbor(const Heightmap* map) : m_Map(map) {}
    const Heightmap* GetNeighborHeightmap() const override { return m_Map; }
    // The seam test below uses side 0 for the top, 1 for the right and 3 for the left neighbour.
    const ITerrainNeighbor* GetNeighbor(int side) const override { return m_Neighbors.side[side]; }
    TerrainNeighbors m_Neighbors;

private:
    const Heightmap* m_Map;
};

// A hilly 65 x 65 map: values in [0, 1] that vary on both axes.
std::vector<float> Hills(int size)
{
    // Rows follow one another, the order SetHeights expects. The waves and the small uneven term
    // stay between 0.25 and 0.77, so no value is changed by the limits of 0 and 1.
    std::vector<float> values(static_cast<size_t>(size) * size);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            values[j * size + i] = 0.5f + 0.25f * std::sin(i * 0.3f) * std::cos(j * 0.21f) + 0.002f * ((i * 7 + j * 13) % 11);
    return values;
}

TEST(Heightmap, AdjustedSizesFollowPowerOfTwoPatchCounts)
{
    // A valid size is 16 x 2^levels + 1: a request of 500 is raised to 16 x 32 + 1 = 513 with 5
    // levels. Small requests end at 33, and 40000 is held at 16 x 2048 + 1 = 32769 with 11 levels.
    struct Case
    {
        int request, size, levels;
    } cases[] = {{0, 33, 1}, {1, 33, 1}, {33, 33, 1}, {65, 65, 2}, {129, 129, 3}, {257, 257, 4},
                 {500, 513, 5}, {513, 513, 5}, {40000, 32769, 11}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.size, Heightmap::GetAdjustedSize(c.request)) << c.request;
        EXPECT_EQ(c.levels, Heightmap::GetAdjustedLevels(c.request)) << c.request;
    }
    Heightmap map;
    map.SetResolution(500);
    EXPECT_EQ(513, map.GetWidth());
    EXPECT_EQ(513, map.GetHeight());
    EXPECT_EQ(5, map.GetLevels());
    // The sample and patch arrays must follow the adjusted size of 513 and not the 500 that was
    // asked for.
    EXPECT_EQ(513u * 513u, map.GetHeightsArray().size());
    EXPECT_EQ(static_cast<size_t>((4096 - 1) / 3), map.GetPrecomputedErrorArray().size()); // 5 levels: 1024 + ... + 1
    // Each patch has a minimum and a maximum, hence two entries for one error value.
    EXPECT_EQ(2 * map.GetPrecomputedErrorArray().size(), map.GetMinMaxPatchHeightsArray().size());
}

// The largest size's samples pass what one allocation may hold (2^31
// bytes): the request is refused by name and the map stays as it was, where
// it ended the program.
TEST(Heightmap, ASizeWhoseSamplesCannotBeAllocatedIsRefusedAndChangesNothing)
{
    Heightmap map;
    // Gives the map a size, a scale and one raised sample first, so that a refused request has
    // something it could damage.
    ASSERT_TRUE(map.SetResolution(65));
    map.SetSize(Vector3f(64, 10, 64));
    const float high = 0.75f;
    ASSERT_TRUE(map.SetHeights(5, 6, 1, 1, &high, false));
    const int16_t stored = map.GetRawHeight(5, 6);
    CapturedConsole console;
    // The request is first limited to 32769, and 32769 x 32769 samples of two bytes are 2147614722
    // bytes, just above 2^31. That is why the message names the limited size and not 100000.
    EXPECT_FALSE(map.SetResolution(100000));
    EXPECT_EQ(1, console.Count("A height map of 32769 x 32769 samples cannot be allocated (2147614722 bytes); the "
                               "terrain keeps its 65 x 65."))
        << console.Text();
    EXPECT_EQ(65, map.GetWidth());
    EXPECT_EQ(2, map.GetLevels());
    EXPECT_EQ(65u * 65u, map.GetHeightsArray().size());
    // Keeping the array's length would not be enough: the old sample must still be in it.
    EXPECT_EQ(stored, map.GetRawHeight(5, 6));
    EXPECT_FLOAT_EQ(64.0f, map.GetSize().x);
}

TEST(Heightmap, WritesQuantiseToStoredValues)
{
    Heightmap map;
    map.SetResolution(33);
    map.SetSize(Vector3f(32, 600, 32));
    // A value is limited to 0..1, multiplied by 32766, raised by 0.5 and cut to an integer, so 0.5
    // becomes 16383.5 and then 16383. Values such as 1e30 and NaN must be dealt with ahead of the
    // integer conversion, which C++ leaves undefined for results that do not fit.
    struct Case
    {
        float value;
        int stored;
    } cases[] = {{1.0f, 32766}, {0.5f, 16383}, {-0.1f, 0}, {1.5f, 32766}, {0.0f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {1e30f, 32766}, {-1e30f, 0}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(map.SetHeights(3, 4, 1, 1, &c.value, false));
        EXPECT_EQ(c.stored, map.GetRawHeight(3, 4)) << c.value;
    }
    float one = 1.0f;
    map.SetHeights(5, 6, 1, 1, &one, false);
    // A stored 32766 stands for the full terrain height, so a fraction of 1 must give exactly 600
    // and read back as 1.
    EXPECT_FLOAT_EQ(600.0f, map.GetHeight(5, 6));
    float back = 0.0f;
    ASSERT_TRUE(map.GetHeights(5, 6, 1, 1, &back));
    EXPECT_FLOAT_EQ(1.0f, back);
}

TEST(Heightmap, BlocksAreXMajorAndRowOrderedByY)
{
    Heightmap map;
    map.SetResolution(33);
    // values[j * width + i] goes to sample (xBase + i, yBase + j), stored at x * m_Height + y.
    const float values[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    ASSERT_TRUE(map.SetHeights(10, 20, 3, 2, values, false));
    // The last value has i = 2 and j = 1, so it goes to sample (12, 21). Its place in storage is
    // 12 x 33 + 21 = 417, whereas its place in the caller's block is 1 x 3 + 2 = 5.
    EXPECT_EQ(static_cast<int16_t>(0.6f * 32766 + 0.5f), map.GetHeightsArray()[12 * 33 + 21]);
    EXPECT_EQ(static_cast<int16_t>(0.2f * 32766 + 0.5f), map.GetRawHeight(11, 20));
    float out[6];
    // Reading uses the same row order as writing. Storage rounds the fractions, so they may differ
    // by one stored step.
    ASSERT_TRUE(map.GetHeights(10, 20, 3, 2, out));
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(values[k], out[k], 1.0f / 32766) << k;
}

TEST(Heightmap, RectanglesOutsideTheMapAreRefusedAndWriteNothing)
{
    Heightmap map;
    map.SetResolution(33);
    // The buffer is larger than the rectangles tried below, the biggest being 34 x 33 = 1122
    // values.
    std::vector<float> ones(64 * 64, 1.0f);
    // The cases overrun each axis by one sample, start below zero on each axis, and give a
    // negative width.
    struct Case
    {
        int x, y, w, h;
    } cases[] = {{0, 0, 34, 33}, {30, 0, 4, 1}, {0, 30, 1, 4}, {-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, -1, 1}};
    for (const Case& c : cases)
    {
        // A new console for each case keeps the count at two: one message from the write and one
        // from the read.
        CapturedConsole console;
        EXPECT_FALSE(map.SetHeights(c.x, c.y, c.w, c.h, ones.data(), false));
        EXPECT_FALSE(map.GetHeights(c.x, c.y, c.w, c.h, ones.data()));
        EXPECT_EQ(2, console.Count("Trying to access out-of-bounds terrain height information."));
    }
    // A rectangle that lies partly inside must not be written in part, so the whole map is still
    // zero.
    for (int16_t h : map.GetHeightsArray())
        ASSERT_EQ(0, h);
    // A rectangle that ends exactly on the last sample is accepted, which fixes the limit at x +
    // width <= 33.
    EXPECT_TRUE(map.SetHeights(0, 0, 33, 33, ones.data(), false));
    EXPECT_EQ(32766, map.GetRawHeight(32, 32));
}

TEST(Heightmap, InterpolatedHeightSplitsCellsAlongTheDiagonal)
{
    Heightmap map;
    map.SetResolution(33);
    // A terrain height of 32766 makes one stored step one unit high, so the expected values can be
    // worked out in whole numbers.
    map.SetSize(Vector3f(32, 32766, 32));
    // Cell (0,0): h00 = 0, h10 = 100, h01 = 300, h11 = 1000 (heights equal stored values here).
    const float v00 = 0, v10 = 100 / 32766.0f, v01 = 300 / 32766.0f, v11 = 1000 / 32766.0f;
    map.SetHeights(0, 0, 1, 1, &v00, false);
    map.SetHeights(1, 0, 1, 1, &v10, false);
    map.SetHeights(0, 1, 1, 1, &v01, false);
    map.SetHeights(1, 1, 1, 1, &v11, false);
    // One cell is 1/32 of the map. The first point should give 175 + 225 = 400 and the second 75 +
    // 225 = 300. On the diagonal the two triangles give 350 + 150 and 50 + 450, so both reach 500
    // and the surface has no step there.
    const float u = 1.0f / 32;
    // tx = 0.25, ty = 0.75: first triangle, h00 + tx (h11 - h01) + ty (h01 - h00).
    EXPECT_NEAR(0 + 0.25f * 700 + 0.75f * 300, map.GetInterpolatedHeight(0.25f * u, 0.75f * u), 0.05f);
    // tx = 0.75, ty = 0.25: second triangle, h00 + tx (h10 - h00) + ty (h11 - h10).
    EXPECT_NEAR(0.75f * 100 + 0.25f * 900, map.GetInterpolatedHeight(0.75f * u, 0.25f * u), 0.05f);
    // On the diagonal both give the same value.
    EXPECT_NEAR(0.5f * 1000, map.GetInterpolatedHeight(0.5f * u, 0.5f * u), 0.05f);
    // Past the far corner indices clamp to the corner sample.
    const float corner = 0.25f;
    map.SetHeights(32, 32, 1, 1, &corner, false);
    // At u = v = 1 the cell starts at sample 32, and its other corners would be sample 33, which
    // does not exist.
    EXPECT_FLOAT_EQ(map.GetHeight(32, 32), map.GetInterpolatedHeight(1.0f, 1.0f));
}

TEST(Heightmap, FlatMapHasUpNormalsZeroSteepnessAndThinBounds)
{
    Heightmap map;
    map.SetResolution(65);
    map.SetSize(Vector3f(128, 50, 64));
    std::vector<float> flat(65 * 65, 0.25f);
    map.SetHeights(0, 0, 65, 65, flat.data(), false);
    // Includes both borders, where a slope taken from neighbouring samples would reach past the
    // map.
    for (float u : {0.0f, 0.3f, 1.0f})
    {
        Vector3f n = map.GetInterpolatedNormal(u, 0.7f);
        EXPECT_FLOAT_EQ(0.0f, n.x);
        EXPECT_FLOAT_EQ(1.0f, n.y);
        EXPECT_FLOAT_EQ(0.0f, map.GetSteepness(u, 0.7f));
    }
    // Flat ground loses nothing when samples are left out, so the error is zero at the coarser
    // levels too.
    for (float e : map.GetPrecomputedErrorArray())
        EXPECT_EQ(0.0f, e);
    AABB bounds = map.GetBounds();
    // A flat map still gets a small vertical extent, so its bounds never have zero thickness.
    EXPECT_FLOAT_EQ(0.0001f, bounds.m_Extent.y);
    EXPECT_NEAR(50 * 8192.0f / 32766, bounds.m_Center.y, 1e-4f); // 0.25 stores 8192
    EXPECT_FLOAT_EQ(64.0f, bounds.m_Center.x);
    EXPECT_FLOAT_EQ(32.0f, bounds.m_Center.z);
    // A finest-level patch spans 16 sample steps. Steps are 128 / 64 = 2 units in x and 64 / 64 =
    // 1 in z, so patch (1, 0) runs from x 32 to 64 and from z 0 to 16.
    AABB patch = map.GetPatchBounds(1, 0, 0);
    EXPECT_FLOAT_EQ(32.0f, patch.GetMin().x);
    EXPECT_FLOAT_EQ(64.0f, patch.GetMax().x);
    EXPECT_FLOAT_EQ(16.0f, patch.GetMax().z);
}

TEST(Heightmap, SlopeNormalAndSteepnessMatchTheGradient)
{
    Heightmap map;
    map.SetResolution(33);
    map.SetSize(Vector3f(32, 32, 32));
    // Heights rise by 1 per sample along x: a 45 degree slope.
    std::vector<float> ramp(33 * 33);
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i)
            ramp[j * 33 + i] = i / 32.0f;
    // Samples are one unit apart and the terrain is 32 high, so i / 32 rises by one unit per
    // sample.
    map.SetHeights(0, 0, 33, 33, ramp.data(), false);
    // The normal leans against the rise: (-1, 1, 0) scaled to length one. The tolerances leave
    // room for the rounding of stored heights.
    Vector3f n = map.ComputeNormal(10, 10);
    EXPECT_NEAR(-std::sqrt(0.5f), n.x, 1e-4f);
    EXPECT_NEAR(std::sqrt(0.5f), n.y, 1e-4f);
    EXPECT_NEAR(0.0f, n.z, 1e-6f);
    EXPECT_NEAR(45.0f, map.GetSteepness(0.4f, 0.4f), 0.01f);
}

TEST(Heightmap, PatchIndicesRunFinestLevelFirstUpToTheRoot)
{
    Heightmap map;
    map.SetResolution(129); // 3 levels: 64 + 16 + 4 + 1 patches
    EXPECT_EQ(85, map.GetPatchCount());
    EXPECT_EQ(0, map.GetPatchIndex(0, 0, 0));
    // Within a level the index is x + y x patches per side, with 8 per side at level 0 and 4 at
    // level 1. Each level starts where the finer one ended, at 64, 80 and 84.
    EXPECT_EQ(7 + 3 * 8, map.GetPatchIndex(7, 3, 0));
    EXPECT_EQ(64, map.GetPatchIndex(0, 0, 1));
    EXPECT_EQ(64 + 1 + 4 * 2, map.GetPatchIndex(1, 2, 1));
    EXPECT_EQ(80, map.GetPatchIndex(0, 0, 2));
    // The level argument may equal the level count: 3 levels means the root is level 3, the last
    // of the 85 entries.
    EXPECT_EQ(84, map.GetPatchIndex(0, 0, 3));
}

TEST(Heightmap, DelayedWriteThenRecomputeEqualsImmediateWrite)
{
    const std::vector<float> hills = Hills(65);
    Heightmap immediate, delayed;
    for (Heightmap* map : {&immediate, &delayed})
    {
        map->SetResolution(65);
        map->SetSize(Vector3f(64, 100, 64));
    }
    // Serves as the reference: one write of the whole map with the patch data computed at once.
    immediate.SetHeights(0, 0, 65, 65, hills.data(), false);
    // Two overlapping delayed strokes mark their patches +infinity.
    delayed.SetHeights(0, 0, 65, 40, hills.data(), true);
    // The first stroke covers rows 0 to 39 and this one rows 30 to 64, so ten rows are written
    // twice with the same heights. The source pointer skips 30 rows to match.
    delayed.SetHeights(0, 30, 65, 35, hills.data() + 30 * 65, true);
    size_t waiting = 0;
    for (float e : delayed.GetPrecomputedErrorArray())
        waiting += std::isinf(e) ? 1 : 0;
    // Together the strokes touch each patch on each level, so the whole error table must be
    // waiting.
    EXPECT_EQ(delayed.GetPrecomputedErrorArray().size(), waiting);

    std::vector<int> touched;
    delayed.RecomputeDelayedPatches(touched);
    // A patch marked by both strokes must be listed once, so the list is as long as the patch
    // table.
    EXPECT_EQ(static_cast<size_t>(delayed.GetPatchCount()), touched.size());
    for (size_t i = 0; i < touched.size(); ++i)
        EXPECT_EQ(static_cast<int>(i), touched[i]); // each once, in table order
    // Compared exactly and not within a tolerance, since both maps hold the same stored samples
    // and the delay must not change the result.
    for (size_t i = 0; i < immediate.GetPrecomputedErrorArray().size(); ++i)
        EXPECT_EQ(immediate.GetPrecomputedErrorArray()[i], delayed.GetPrecomputedErrorArray()[i]) << i;
    for (size_t i = 0; i < immediate.GetMinMaxPatchHeightsArray().size(); ++i)
        EXPECT_EQ(immediate.GetMinMaxPatchHeightsArray()[i], delayed.GetMinMaxPatchHeightsArray()[i]) << i;
    // On a 65 map level 2 is the root, which leaves out most samples of the hills. A finest-level
    // patch uses each of its samples, so its error is zero.
    EXPECT_GT(immediate.GetPatchError(0, 0, 2), 0.0f);
    EXPECT_EQ(0.0f, immediate.GetPatchError(1, 1, 0));
    // The list is replaced on each call and no marks remain, so a second run reports nothing.
    delayed.RecomputeDelayedPatches(touched);
    EXPECT_TRUE(touched.empty());
}

TEST(Heightmap, SmallWriteTouchesOnlyNearbyPatches)
{
    Heightmap map;
    map.SetResolution(129);
    std::vector<int> touched;
    const float bump = 0.5f;
    // 101 / 16 puts the sample inside patch 6 on both axes, away from the borders that
    // neighbouring patches share.
    map.SetHeights(101, 101, 1, 1, &bump, true);
    map.RecomputeDelayedPatches(touched);
    // Level 0: only patch (6, 6) (samples 96..112) holds sample 101.
    EXPECT_NE(touched.end(), std::find(touched.begin(), touched.end(), map.GetPatchIndex(6, 6, 0)));
    // Patch 5 ends at sample 96 and so does not contain the change, although it lies next to the
    // patch that does.
    for (int other : {map.GetPatchIndex(5, 5, 0), map.GetPatchIndex(5, 6, 0), map.GetPatchIndex(0, 0, 0)})
        EXPECT_EQ(touched.end(), std::find(touched.begin(), touched.end(), other)) << other;
    // Patches come out finest level first, so the root is last. It covers the whole map and is
    // therefore touched by the smallest edit.
    EXPECT_EQ(map.GetPatchIndex(0, 0, 3), touched.back()); // the root
    // The odd sample lies between the samples of the coarser levels: they see all of it.
    EXPECT_NEAR(map.GetHeight(101, 101), map.GetPatchError(3, 3, 1), 1e-4f);
    // This level 1 patch covers samples 0 to 32, far from the bump.
    EXPECT_EQ(0.0f, map.GetPatchError(0, 0, 1));
    AABB patch = map.GetPatchBounds(6, 6, 0);
    EXPECT_NEAR(map.GetHeight(101, 101), patch.GetMax().y, 1e-4f);
}

TEST(Heightmap, HeightsContinueIntoNeighbouringTerrains)
{
    Heightmap centre, left, right, top, topRight;
    Heightmap* maps[] = {&centre, &left, &right, &top, &topRight};
    // The base rises by 0.1 from map to map, while heights inside one map vary by at most 0.0352.
    // No two maps share a height, so a match shows which terrain was read.
    float value = 0.1f;
    for (Heightmap* map : maps)
    {
        map->SetResolution(33);
        map->SetSize(Vector3f(32, 32766, 32));
        std::vector<float> v(33 * 33);
        for (int j = 0; j < 33; ++j)
            for (int i = 0; i < 33; ++i)
                v[j * 33 + i] = value + i * 0.001f + j * 0.0001f;
        map->SetHeights(0, 0, 33, 33, v.data(), false);
        value += 0.1f;
    }
    Neighbor nLeft(&left), nRight(&right), nTop(&top), nTopRight(&topRight);
    // The top right terrain is linked just through the right one, so the diagonal lookup has to
    // take two steps.
    nRight.m_Neighbors.side[0] = &nTopRight;
    TerrainNeighbors neighbors;
    neighbors.side[3] = &nLeft;
    neighbors.side[1] = &nRight;
    neighbors.side[0] = &nTop;

    // Neighbours share their border samples: x 0 of the centre is x 32 of the left map, so -1 is
    // its sample 31. In the same way 33 is sample 1 of the right map and 34 is sample 2 of the top
    // one.
    EXPECT_EQ(left.GetHeight(31, 7), centre.GetHeightRespectingNeighbors(-1, 7, neighbors));
    EXPECT_EQ(right.GetHeight(1, 7), centre.GetHeightRespectingNeighbors(33, 7, neighbors));
    EXPECT_EQ(top.GetHeight(7, 2), centre.GetHeightRespectingNeighbors(7, 34, neighbors));
    // Diagonal: right first, then the right terrain's top.
    EXPECT_EQ(topRight.GetHeight(1, 1), centre.GetHeightRespectingNeighbors(33, 33, neighbors));
    // No bottom neighbour: the coordinate clamps.
    EXPECT_EQ(centre.GetHeight(7, 0), centre.GetHeightRespectingNeighbors(7, -3, neighbors));
    EXPECT_EQ(centre.GetHeight(5, 5), centre.GetHeightRespectingNeighbors(5, 5, neighbors));
}

TEST(Heightmap, PatchVerticesFollowSampleSpacingAndStrides)
{
    Heightmap map;
    map.SetResolution(65);
    map.SetSize(Vector3f(128, 10, 64));
    const std::vector<float> hills = Hills(65);
    map.SetHeights(0, 0, 65, 65, hills.data(), false);
    // Position, normal and uv are interleaved, so each of them is passed as its own start address
    // with the full vertex size as the stride in bytes.
    struct Vertex
    {
        float position[3];
        float normal[3];
        float uv[2];
    };
    // A patch has 17 vertices a side on each level; a coarser level spaces them further apart.
    std::vector<Vertex> vertices(17 * 17);
    const int stride = sizeof(Vertex);
    map.FillPatchVertices(vertices[0].position, stride, vertices[0].normal, stride, vertices[0].uv, stride, 1, 0, 1,
                          TerrainNeighbors());
    // Level 1 patch (1, 0): samples every 2 from x 32.
    const Vertex& v = vertices[3 * 17 + 5];
    EXPECT_FLOAT_EQ((32 + 6) * 2.0f, v.position[0]);
    EXPECT_FLOAT_EQ(map.GetHeight(38, 10), v.position[1]);
    EXPECT_FLOAT_EQ(10.0f, v.position[2]);
    EXPECT_FLOAT_EQ(38.0f / 64, v.uv[0]);
    EXPECT_FLOAT_EQ(10.0f / 64, v.uv[1]);
    // The normal comes from the full-resolution map at that sample and not from the coarser patch
    // surface.
    Vector3f n = map.ComputeNormal(38, 10);
    EXPECT_FLOAT_EQ(n.x, v.normal[0]);
    EXPECT_FLOAT_EQ(n.y, v.normal[1]);
    EXPECT_FLOAT_EQ(n.z, v.normal[2]);
}

// Records what the heightmap hands to physics.
class RecordingPhysics : public IPhysics
{
public:
    void* CreateHeightField(const HeightFieldSamples& samples) override
    {
        ++created;
        // Copies the description but not the samples behind its heights pointer, which belong to
        // the caller. They are copied separately on the next line for later checks.
        last = samples;
        copy.assign(samples.heights, samples.heights + samples.count);
        // The address of the copy serves as the handle. It is the same for each field created, so
        // the release can be checked against it.
        return &copy;
    }
    void ReleaseHeightField(void* field) override
    {
        EXPECT_EQ(&copy, field);
        ++released;
    }
    int created = 0;
    int released = 0;
    HeightFieldSamples last = {};
    std::vector<int16_t> copy;
};

TEST(Heightmap, PhysicsFieldIsBuiltFromXMajorSamplesAndRebuiltOnEdits)
{
    RecordingPhysics physics;
    // Another suite in this process may have started the real physics: stand in for it here.
    IPhysics* running = GetPhysicsModuleSlot().GetInstalled();
    // The slot is cleared first so that the recorder can be installed; whatever was running is put
    // back at the end.
    if (running != nullptr)
        GetPhysicsModuleSlot().Uninstall(running);
    ASSERT_TRUE(GetPhysicsModuleSlot().Install(&physics));
    int shapes = 0;
    std::vector<int> flags;
    {
        // The inner scope ends the map's life before the recorder is uninstalled, so that its last
        // field is released into the recorder.
        Heightmap map;
        map.SetResolution(33);
        map.AddShapeListener([](void* c) { ++*static_cast<int*>(c); }, &shapes);
        // Set after the resolution, so the first recorded flag comes from the first write. The
        // lambdas capture nothing, and their state arrives through the context pointer.
        map.SetChangedCallback([](void* c, int f) { static_cast<std::vector<int>*>(c)->push_back(f); }, &flags);
        const float v = 0.5f;
        map.SetHeights(2, 3, 1, 1, &v, false);
        EXPECT_EQ(0, physics.created); // none until asked for
        EXPECT_EQ(0, shapes);

        // Loading builds the first field. Writes before this point change the samples without
        // creating one.
        map.AwakeFromLoad();
        EXPECT_EQ(1, physics.created);
        EXPECT_EQ(1, shapes);
        EXPECT_EQ(33, physics.last.rows);
        EXPECT_EQ(33, physics.last.columns);
        // Sample (2, 3) is at 2 x 33 + 3, so physics receives the samples in the map's own x-major
        // order.
        EXPECT_EQ(16383, physics.copy[2 * 33 + 3]);

        // A delayed write puts off the patch data but not the physics field: the old field is
        // released, a new one is built and the shape listener is told at once.
        map.SetHeights(4, 1, 1, 1, &v, true);
        EXPECT_EQ(2, physics.created);
        EXPECT_EQ(1, physics.released);
        EXPECT_EQ(2, shapes);
        EXPECT_EQ(16383, physics.copy[4 * 33 + 1]);

        map.SetThickness(1.0f); // unchanged: nothing
        EXPECT_EQ(2, physics.created);
        map.SetThickness(2.0f);
        EXPECT_EQ(3, physics.created);
        EXPECT_EQ(map.GetPhysicsHeightField(), &physics.copy);
    }
    // Three fields were created. Two were released by the rebuilds and the last one by the map's
    // destructor.
    EXPECT_EQ(3, physics.released);
    GetPhysicsModuleSlot().Uninstall(&physics);
    if (running != nullptr)
        GetPhysicsModuleSlot().Install(running);
    // Stops here if flags are missing, because the next lines index the list.
    ASSERT_GE(flags.size(), 3u);
    EXPECT_EQ(kTerrainHeightmap, flags[0]);
    EXPECT_EQ(kTerrainDelayedHeightmapUpdate, flags[1]);
}
}
