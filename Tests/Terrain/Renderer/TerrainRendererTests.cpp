/*
 * Checks the index lists that triangulate a terrain patch, then the level-of-detail quadtree that
 * picks which patches are drawn. The first test needs no terrain and works on the geometry of the
 * indices alone. The fixture tests build a 129 x 129 heightmap, run UpdateLevelOfDetail for a
 * camera, and read the result from the node states it leaves in the tree. With two terrains the
 * order matters: both are updated and linked to each other before either one is reconciled, and
 * edge masks are read last.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <vector>

#include "Runtime/Terrain/PatchIndices.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Tests/Terrain/TerrainDataFixture.h"

namespace terrain_renderer_tests
{
// A clear bit marks a side that is stitched to a coarser neighbour, so mask 15 gives 0 and mask 0
// gives 4.
int StitchedSides(int mask)
{
    int n = 0;
    for (int bit = 1; bit <= 8; bit <<= 1)
        n += (mask & bit) == 0 ? 1 : 0;
    return n;
}

TEST(PatchTriangles, EveryMaskTilesThePatchOnceWithOneWinding)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        const std::vector<uint16_t>& t = GetPatchTriangles(mask);
        ASSERT_EQ(0u, t.size() % 3) << mask;
        // A plain patch has 16 x 16 cells of two triangles, 512 in all. Each stitched side skips 8
        // of its vertices and loses one triangle for each, so mask 0 leaves 512 - 32 = 480.
        EXPECT_EQ(static_cast<size_t>(512 - 8 * StitchedSides(mask)), t.size() / 3) << mask;
        double area = 0.0;
        std::vector<int> coverage(16 * 16 * 4, 0); // quarter cells, sampled at their centres
        for (size_t i = 0; i < t.size(); i += 3)
        {
            ASSERT_LT(t[i + 2], 289) << mask;
            // A vertex index is 17 times its x plus its y, so 20 is the point (1, 3). The division
            // is done on integers before the result becomes a double.
            const double ax = t[i] / 17, ay = t[i] % 17, bx = t[i + 1] / 17, by = t[i + 1] % 17;
            const double cx = t[i + 2] / 17, cy = t[i + 2] % 17;
            // Twice the signed area. The interior triangle (0,0), (0,1), (1,1) gives 0 x 1 - 1 x 1
            // = -1, so a correctly wound triangle is negative and a flat one is 0.
            const double twice = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
            // Every triangle turns the way the interior's (v, v + 1, v + 18) does.
            ASSERT_LT(twice, 0.0) << "mask " << mask << " triangle " << i / 3 << " is flat or turned";
            area -= twice / 2.0;
            for (int qy = 0; qy < 32; ++qy)
                for (int qx = 0; qx < 32; ++qx)
                {
                    // The centre of a quarter cell can lie right on a cell's diagonal, where the
                    // strict tests below would count it for neither triangle. The two offsets
                    // differ because equal ones would only slide the point along that diagonal.
                    const double px = (qx + 0.5) / 2.0 + 1e-3, py = (qy + 0.5) / 2.0 + 2e-3;
                    const double w0 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                    const double w1 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
                    const double w2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
                    // Inside means negative against all three edges, which relies on the winding
                    // asserted above.
                    if (w0 < 0 && w1 < 0 && w2 < 0)
                        ++coverage[qy * 32 + qx];
                }
        }
        // The area alone would miss an overlap that makes up for a hole of the same size, so the
        // coverage count below is needed too.
        EXPECT_DOUBLE_EQ(256.0, area) << mask;
        for (size_t q = 0; q < coverage.size(); ++q)
            ASSERT_EQ(1, coverage[q]) << "mask " << mask << " point " << q;
        // A stitched side uses only every other vertex, as its coarser neighbour has.
        for (uint16_t v : t)
        {
            const int a = v / 17, b = v % 17;
            // On the side where x is 0 the vertices differ only in y, so a stitched side may use y
            // 0, 2, 4 up to 16. The opposite pair of axes is handled the same way below.
            if ((mask & kPatchEdgeMinusX) == 0 && a == 0)
            {
                EXPECT_EQ(0, b % 2) << mask;
            }
            if ((mask & kPatchEdgePlusY) == 0 && b == 16)
            {
                EXPECT_EQ(0, a % 2) << mask;
            }
        }
    }
}

class TerrainRendererTest : public TerrainDataFixture
{
protected:
    // Replaces the fixture's own set-up, so a test that uses data has to call MakeHills first.
    void SetUp() override {}

    // A 129 x 129 map (3 levels) over 512 x 60 x 512: rolling hills, or flat.
    TerrainData* MakeMap(bool hills)
    {
        EnsureClassesRegistered();
        TerrainData* made129 = ObjectCast<TerrainData>(
            Object::CreateByClassID(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        if (made129 == nullptr)
            return nullptr;
        made.push_back(made129);
        Heightmap& map = made129->GetHeightmap();
        // 129 samples are 8 patches of 16 cells plus the closing sample. Eight patches a side
        // halve three times down to one root, which gives the 3 levels.
        map.SetResolution(129);
        map.SetSize(Vector3f(512, 60, 512));
        std::vector<float> h(129 * 129, 0.5f);
        // For a flat map the condition fails at once and the heights stay at 0.5. The hills stay
        // between 0.15 and 0.85, inside the 0 to 1 range.
        for (int y = 0; y < 129 && hills; ++y)
            for (int x = 0; x < 129; ++x)
                h[y * 129 + x] = 0.5f + 0.25f * std::sin(x * 0.21f) * std::cos(y * 0.17f) + 0.1f * std::sin(x * 0.9f + y);
        map.SetHeights(0, 0, 129, 129, h.data(), false);
        return made129;
    }
    void MakeHills()
    {
        // MakeMap has just put the new map at the end of made, and pop_back below relies on that,
        // so nothing may be added to made in between.
        data = MakeMap(true);
        ASSERT_NE(nullptr, data);
        made.pop_back(); // the fixture destroys data itself
    }

    static TerrainLODView View(const Vector3f& position)
    {
        TerrainLODView view;
        view.position = position;
        view.fieldOfView = 60.0f;
        view.pixelHeight = 600.0f;
        return view;
    }

    // The level of the drawn patch over finest patch (fx, fy), or -1.
    static int DrawnLevelAt(TerrainRenderer& r, int fx, int fy)
    {
        // Shifting by the level gives the ancestor's coordinates: finest patch 7 lies under patch
        // 3 at level 1, 1 at level 2 and 0 at level 3. The search runs from fine to coarse and
        // stops at the first drawn node.
        for (int level = 0; level <= r.GetLevels(); ++level)
            if (QuadTreeNode* node = r.GetNode(fx >> level, fy >> level, level))
                if (node->state == QuadTreeNode::kDrawn)
                    return level;
        return -1;
    }

    // Every finest patch is under exactly one drawn patch, and patches that
    // share an edge (within r, and from r into right) differ by at most one level.
    static void ExpectTiledAndBalanced(TerrainRenderer& r, TerrainRenderer* right = nullptr)
    {
        const int n = 1 << r.GetLevels();
        for (int fy = 0; fy < n; ++fy)
            for (int fx = 0; fx < n; ++fx)
            {
                int drawn = 0;
                // Counts over all levels instead of using DrawnLevelAt, which stops at the finest
                // drawn node and would hide a drawn ancestor above it.
                for (int level = 0; level <= r.GetLevels(); ++level)
                    if (r.GetNode(fx >> level, fy >> level, level)->state == QuadTreeNode::kDrawn)
                        ++drawn;
                ASSERT_EQ(1, drawn) << fx << "," << fy;
                const int here = DrawnLevelAt(r, fx, fy);
                // Comparing only towards larger x and y is enough, because the difference is
                // symmetric and the patch on the other side has already made the same comparison.
                if (fx + 1 < n)
                {
                    EXPECT_LE(std::abs(here - DrawnLevelAt(r, fx + 1, fy)), 1) << fx << "," << fy;
                }
                else if (right != nullptr)
                {
                    // Uses the same fy on both terrains, so the two must have the same number of
                    // levels.
                    EXPECT_LE(std::abs(here - DrawnLevelAt(*right, 0, fy)), 1) << "across the seam at " << fy;
                }
                if (fy + 1 < n)
                {
                    EXPECT_LE(std::abs(here - DrawnLevelAt(r, fx, fy + 1)), 1) << fx << "," << fy;
                }
            }
    }
};

TEST_F(TerrainRendererTest, AMaximumLODAtTheLevelsDrawsOnlyTheRoot)
{
    MakeHills();
    TerrainRenderer r(data->GetHeightmap(), Vector3f(0, 0, 0));
    ASSERT_EQ(3, r.GetLevels());
    // 3 equals the number of levels and 7 lies past it; both must end at the root.
    for (int maximum : {3, 7})
    {
        r.UpdateLevelOfDetail(View(Vector3f(10, 30, 10)), maximum, 5.0f, 1000.0f);
        std::vector<const QuadTreeNode*> drawn;
        r.CollectDrawn(drawn);
        ASSERT_EQ(1u, drawn.size()) << maximum;
        EXPECT_EQ(3, drawn[0]->level);
    }
    // Without a limit the camera standing on the terrain gets the finest patches under it.
    r.UpdateLevelOfDetail(View(Vector3f(10, 30, 10)), -1, 1.0f, 1000.0f);
    EXPECT_EQ(0, DrawnLevelAt(r, 0, 0));
    ExpectTiledAndBalanced(r);
}

TEST_F(TerrainRendererTest, DoublingThePixelErrorHalvesTheSwitchDistance)
{
    MakeHills();
    TerrainRenderer r(data->GetHeightmap(), Vector3f(0, 0, 0));
    const float error = r.GetRoot().maxError;
    ASSERT_GT(error, 0.0f);
    // Pixel height over twice the pixel error times the tangent of half the view angle. For View's
    // 600 pixels and 60 degrees at an error of 5 this is about 103.9 units of distance for each
    // unit of height error.
    const float factor = 600.0f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f));
    const AABB bounds = r.GetRoot().worldBounds;
    const float top = bounds.m_Center.y + bounds.m_Extent.y;
    // Straight above the terrain, a little nearer and a little farther than the switch.
    for (float pixelError : {5.0f, 10.0f})
    {
        // At a pixel error of 10 the ratio is 0.5, so the switch has to happen at half the
        // distance.
        const float reach = error * factor * (5.0f / pixelError);
        // The camera is above the middle of the 512 wide map, so its distance to the root's bounds
        // is purely vertical and equals the reach times 0.99 or 1.01.
        r.UpdateLevelOfDetail(View(Vector3f(256, top + reach * 0.99f, 256)), -1, pixelError, 1000.0f);
        EXPECT_EQ(QuadTreeNode::kSplit, r.GetRoot().state) << pixelError;
        r.UpdateLevelOfDetail(View(Vector3f(256, top + reach * 1.01f, 256)), -1, pixelError, 1000.0f);
        EXPECT_EQ(QuadTreeNode::kDrawn, r.GetRoot().state) << pixelError;
    }
    // Base-map distance 0 makes every patch far; the largest float every patch near.
    r.UpdateLevelOfDetail(View(Vector3f(0, 30, 0)), -1, 1.0f, 0.0f);
    std::vector<const QuadTreeNode*> drawn;
    r.CollectDrawn(drawn);
    for (const QuadTreeNode* node : drawn)
        EXPECT_FALSE(node->near);
    r.UpdateLevelOfDetail(View(Vector3f(0, 30, 0)), -1, 1.0f, 3.0e18f);
    // Emptied so that the loop below looks only at the patches of the second update.
    drawn.clear();
    r.CollectDrawn(drawn);
    for (const QuadTreeNode* node : drawn)
        EXPECT_TRUE(node->near);
}

TEST_F(TerrainRendererTest, ReconciledNeighboursDifferByAtMostOneLevelAcrossTerrains)
{
    MakeHills();
    TerrainData* flat = MakeMap(false);
    ASSERT_NE(nullptr, flat);
    TerrainRenderer left(data->GetHeightmap(), Vector3f(0, 0, 0));
    // Placed at x 512, exactly the width of the left map, so the two share an edge.
    TerrainRenderer right(flat->GetHeightmap(), Vector3f(512, 0, 0));
    // Low over the hilly terrain's corner at the seam: fine patches there,
    // while the flat terrain beyond has no error and stays one patch.
    const TerrainLODView view = View(Vector3f(500, 32, 5));
    for (TerrainRenderer* r : {&left, &right})
        r->UpdateLevelOfDetail(view, -1, 0.5f, 1000.0f);
    // The third argument is the neighbour towards larger x and the first the one towards smaller
    // x. The link is set from both sides, since each renderer knows only its own neighbours.
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    // A finest patch is 64 units wide, so patch (7, 0) spans x 448 to 512 and holds the camera at
    // x 500.
    ASSERT_EQ(0, DrawnLevelAt(left, 7, 0));
    ASSERT_EQ(3, DrawnLevelAt(right, 0, 0)) << "the case needs a coarse patch across the seam";
    left.ReconcileNeighbors();
    right.ReconcileNeighbors();
    ExpectTiledAndBalanced(left, &right);
    ExpectTiledAndBalanced(right);

    // Sides facing a coarser patch are stitched; terrain borders are not.
    QuadTreeNode* corner = left.GetNode(7, 0, 0);
    ASSERT_EQ(QuadTreeNode::kDrawn, corner->state);
    const int mask = left.ComputeEdgeMask(*corner);
    // This side is the terrain's border, where the bit stays set because there is no coarser patch
    // to stitch to.
    EXPECT_NE(0, mask & kPatchEdgeMinusY);
    EXPECT_LE(DrawnLevelAt(right, 0, 0), 1) << "the flat terrain was split towards the seam";
    // The bit is set when the patch across the seam is equally fine and clear when it is one level
    // coarser, so the expected value depends on what reconciling chose.
    EXPECT_EQ(DrawnLevelAt(right, 0, 0) == 0, (mask & kPatchEdgePlusX) != 0);
    // Without its neighbour the seam becomes a border of the right terrain, so the side towards
    // smaller x must come back unstitched.
    right.SetNeighbors(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(kPatchEdgeMinusX, right.ComputeEdgeMask(*right.GetNode(0, 0, DrawnLevelAt(right, 0, 0))) & kPatchEdgeMinusX);
}
}
