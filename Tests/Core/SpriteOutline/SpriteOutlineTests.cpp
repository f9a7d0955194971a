/*
 * Runs the complete path from RGBA pixels to whole-pixel outlines and a triangle mesh, and checks
 * the result as a caller sees it. Drawn shapes have paths, areas and point counts that can be
 * worked out by hand, while random blobs test rules that hold for any shape, such as covered
 * pixels, valid indices and winding. Reduction is the inverse of detail: 0 keeps the most points,
 * 1 the fewest, and a negative value lets the generator choose from the outline itself. In each
 * path, savedPoints is the simplified contour that the reduction starts from and points is the
 * final result.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Core/Geometry/SpriteOutline.h"
#include "Runtime/Core/Geometry/SpriteOutlineSimplify.h"
#include "Runtime/Core/Math/Rect.h"
#include "Tests/Core/SpriteOutline/OutlineTestSupport.h"

namespace sprite_outline_tests
{
namespace
{
// What the sprite code passes for a detail level: 1 - min(1, detail), or the
// detail itself when negative (automatic).
float ReductionForDetail(float detail)
{
    // Detail 0.25 becomes reduction 0.75, anything from 1 up becomes 0, and -1 passes through
    // unchanged.
    return detail >= 0.0f ? 1.0f - std::fmin(1.0f, detail) : detail;
}

// The defaults are those most cases want: any nonzero alpha counts, holes are kept, nothing is
// dilated and the outline is pushed out by one pixel.
bool Generate(SpriteOutline& outline, const TestImage& image, float reduction, int alphaTolerance = 0,
              bool holes = true, int dilation = 0, float offset = 1.0f)
{
    return GenerateSpriteOutline(outline, image.pixels.data(), image.width, image.height, reduction, alphaTolerance,
                                 holes, dilation, offset);
}

// A set forgets the order and the starting point, so a path can be compared by its corners alone.
// It also hides duplicates, which is why some tests check the number of points as well.
std::set<std::pair<float, float>> PathPoints(const OutlinePath& path)
{
    std::set<std::pair<float, float>> s;
    for (const OutlinePoint& p : path.points)
        s.insert({p.x, p.y});
    return s;
}

// Opaque pixels of components big enough to leave a contour (4 pixels or more)
// that the mesh does not cover; pixel centres are tested.
int UncoveredOpaquePixels(const TestImage& image, const TestMesh& mesh)
{
    // Components join diagonal neighbours, as the corner grid does: two pixels that touch at a
    // point share a corner there.
    const std::vector<int> sizes = OpaqueComponentSizes(image);
    int missed = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (sizes[size_t(y) * image.width + x] >= 4 && !mesh.Covers(x + 0.5, y + 0.5))
                ++missed;
    return missed;
}

bool HasCollinearTriple(const OutlinePath& path)
{
    const size_t n = path.points.size();
    // The triples wrap round the end, so the joint between the last and the first point is tested
    // too. Paths of fewer than three points have no triple and give false.
    for (size_t i = 0; n >= 3 && i < n; ++i)
    {
        const OutlinePoint& a = path.points[i];
        const OutlinePoint& b = path.points[(i + 1) % n];
        const OutlinePoint& c = path.points[(i + 2) % n];
        if (IsPointOnSegment(b.x, b.y, a.x, a.y, c.x, c.y, 0.0001f))
            return true;
    }
    return false;
}
}

TEST(SpriteOutline, TransparentOrEmptyInputGivesNoOutline)
{
    TestImage transparent(20, 12);
    transparent.FillRect(0, 0, 20, 12, 37); // below the tolerance used
    for (int dilation : {0, 1, 32})
    {
        SpriteOutline outline;
        // The tolerance equals the alpha of every pixel, and equality counts as transparent. With
        // no opaque pixel to grow from, even a dilation of 32 must not create a path.
        ASSERT_TRUE(Generate(outline, transparent, -1.0f, 37, true, dilation));
        EXPECT_EQ(outline.GetPathCount(), 0) << dilation;
        Rectf rect(1, 2, 3, 4);
        // On failure the rect must keep the value the caller put in.
        EXPECT_FALSE(GetOutlineRect(outline, rect));
        EXPECT_EQ(rect, Rectf(1, 2, 3, 4));
        // Without paths triangulation leaves the outputs alone.
        dynamic_array<Vector2f> vertices;
        dynamic_array<int> indices;
        vertices.push_back(Vector2f(9, 9));
        indices.push_back(7);
        EXPECT_FALSE(TriangulateSpriteOutline(outline, vertices, indices));
        EXPECT_EQ(vertices.size(), 1u);
        EXPECT_EQ(indices.size(), 1u);
    }

    SpriteOutline outline;
    // A side of zero is valid input and succeeds without paths, whereas a null pixel pointer with
    // a real size, or a negative side, is refused.
    TestImage empty(0, 5);
    EXPECT_TRUE(Generate(outline, empty, 0.0f));
    EXPECT_EQ(outline.GetPathCount(), 0);
    EXPECT_FALSE(GenerateSpriteOutline(outline, nullptr, 4, 4, 0.0f, 0, true, 0, 1.0f));
    EXPECT_FALSE(GenerateSpriteOutline(outline, transparent.pixels.data(), -1, 4, 0.0f, 0, true, 0, 1.0f));
}

TEST(SpriteOutline, FullyOpaqueBlockIsOneRectangleOfFourCorners)
{
    // 2x2 is the smallest block whose contour reaches the minimum area of 4; the others are
    // larger, odd-sized or long in one direction.
    const int sizes[][2] = {{2, 2}, {16, 16}, {33, 7}, {5, 40}};
    for (const auto& size : sizes)
    {
        const int w = size[0], h = size[1];
        TestImage image(w, h);
        image.FillRect(0, 0, w, h);
        // The block fills the image, so dilation and offset have nowhere to go: the result is
        // clipped to the image and the corners stay at 0, w and h whatever the settings.
        for (int dilation : {0, 4})
        {
            for (float detail : {-1.0f, 0.0f, 0.5f, 1.0f})
            {
                SpriteOutline outline;
                ASSERT_TRUE(Generate(outline, image, ReductionForDetail(detail), 0, true, dilation));
                ASSERT_EQ(outline.GetPathCount(), 1) << w << "x" << h;
                const OutlinePath& path = outline.GetPath(0);
                EXPECT_EQ(path.kind, kOutlinePathOuter);
                EXPECT_FLOAT_EQ(path.area, float(w * h));
                EXPECT_EQ(PathPoints(path),
                          (std::set<std::pair<float, float>>{{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}}))
                    << w << "x" << h << " dilation " << dilation << " detail " << detail;
                // Checked apart from the set above, in which a repeated corner would not show.
                EXPECT_EQ(path.points.size(), 4u);
                EXPECT_GT(SignedArea(path.points), 0.0);

                Rectf rect;
                ASSERT_TRUE(GetOutlineRect(outline, rect));
                EXPECT_EQ(rect, Rectf(0, 0, float(w), float(h)));
                TestMesh mesh = Triangulate(outline);
                // Four corners give two triangles, so six indices, and the two corners on the
                // diagonal are shared instead of being stored twice.
                EXPECT_EQ(mesh.indices.size(), 6u);
                EXPECT_EQ(mesh.vertices.size(), 4u);
                EXPECT_DOUBLE_EQ(mesh.AbsArea(), double(w * h));
            }
        }
    }
}

TEST(SpriteOutline, RectangleInsideTheImageIsPushedOutOnePixel)
{
    TestImage image(20, 16);
    image.FillRect(4, 3, 14, 11);
    SpriteOutline outline;
    ASSERT_TRUE(Generate(outline, image, ReductionForDetail(1.0f)));
    ASSERT_EQ(outline.GetPathCount(), 1);
    const OutlinePath& path = outline.GetPath(0);
    // Simplification leaves the four corners; each moved 1/sqrt(2) out on both
    // axes, then rounded to whole pixels.
    ASSERT_EQ(path.savedPoints.size(), 4u);
    // Corner (4, 3) moves to (3.29, 2.29) and rounds to (3, 2); corner (14, 11) moves to (14.71,
    // 11.71) and rounds to (15, 12).
    EXPECT_EQ(PathPoints(path), (std::set<std::pair<float, float>>{{3, 2}, {15, 2}, {15, 12}, {3, 12}}));
    Rectf rect;
    ASSERT_TRUE(GetOutlineRect(outline, rect));
    const float d = std::sqrt(0.5f);
    // The rect is taken before rounding, so its left edge is 4 - 0.7071 = 3.2929 and not the 3
    // found in the points.
    EXPECT_NEAR(rect.x, 4.0f - d, 1e-5f);
    EXPECT_NEAR(rect.y, 3.0f - d, 1e-5f);
    EXPECT_NEAR(rect.width, 10.0f + 2 * d, 1e-5f);
    EXPECT_NEAR(rect.height, 8.0f + 2 * d, 1e-5f);

    // Without the offset the mesh is exactly the opaque area.
    SpriteOutline exact;
    ASSERT_TRUE(Generate(exact, image, 0.0f, 0, true, 0, 0.0f));
    ASSERT_EQ(exact.GetPathCount(), 1);
    EXPECT_EQ(PathPoints(exact.GetPath(0)), (std::set<std::pair<float, float>>{{4, 3}, {14, 3}, {14, 11}, {4, 11}}));
    TestMesh mesh = Triangulate(exact);
    // The block has 10 x 8 = 80 opaque pixels, and without an offset nothing is added to them.
    EXPECT_DOUBLE_EQ(mesh.AbsArea(), double(image.OpaqueCount()));
}

TEST(SpriteOutline, RingGivesCounterClockwiseOutlineAndClockwiseHole)
{
    TestImage image(32, 32);
    image.FillRect(2, 2, 30, 30);
    image.FillRect(9, 9, 23, 23, 0); // 14x14 hole
    SpriteOutline outline;
    ASSERT_TRUE(Generate(outline, image, 0.5f));
    ASSERT_EQ(outline.GetPathCount(), 2);
    const OutlinePath& outer = outline.GetPath(0);
    const OutlinePath& hole = outline.GetPath(1);
    EXPECT_EQ(outer.kind, kOutlinePathOuter);
    EXPECT_EQ(outer.kind, '+');
    EXPECT_GT(SignedArea(outer.points), 0.0);
    EXPECT_EQ(hole.kind, kOutlinePathHole);
    EXPECT_EQ(hole.kind, '-');
    EXPECT_LT(SignedArea(hole.points), 0.0);
    EXPECT_FLOAT_EQ(outer.area, 28.0f * 28.0f);
    EXPECT_FLOAT_EQ(hole.area, 12.0f * 12.0f); // traced through the 13x13 clear corners
    // The outline grows into the hole as well: the opaque side only gets bigger.
    for (const OutlinePoint& p : hole.points)
    {
        // A hole is pushed towards its own middle, so its points may not leave the transparent
        // square from 9 to 23.
        EXPECT_GE(p.x, 9.0f);
        EXPECT_LE(p.x, 23.0f);
        EXPECT_GE(p.y, 9.0f);
        EXPECT_LE(p.y, 23.0f);
    }
    TestMesh mesh = Triangulate(outline);
    // With whole-pixel points both sums are exact in double, so they can be compared without
    // slack. Equality also means that no triangles overlap and that the hole is really left out.
    EXPECT_DOUBLE_EQ(mesh.AbsArea(), NetPathArea(outline));
    EXPECT_FALSE(mesh.Covers(16.0, 16.0)); // the middle of the hole stays empty
    EXPECT_EQ(UncoveredOpaquePixels(image, mesh), 0);
}

TEST(SpriteOutline, HoleDetectionAndAutomaticModeDropHoles)
{
    // 32x32 block: automatic mode keeps holes whose traced area is at least 256.
    struct Case { int holeSize; bool holes; float reduction; int paths; const char* name; };
    // A hole of n x n pixels has n - 1 clear corners a side and traces (n - 2) squared: 14 gives
    // 144, 17 gives 225 and 18 gives exactly 256. The limit is a quarter of the 1024 image pixels,
    // and the last value shows that reaching it is enough.
    const Case cases[] = {
        {14, true, 0.0f, 2, "fixed reduction keeps a small hole"},
        {14, false, 0.0f, 1, "hole detection off"},
        {14, true, -1.0f, 1, "automatic: 13x13 corners trace 144 < 256"},
        {18, true, -1.0f, 2, "automatic: 17x17 corners trace 256, kept"},
        {17, true, -1.0f, 1, "automatic: 225 < 256"},
        {18, false, -1.0f, 1, "automatic, hole detection off"},
    };
    for (const Case& c : cases)
    {
        TestImage image(32, 32);
        image.FillRect(0, 0, 32, 32);
        image.FillRect(7, 7, 7 + c.holeSize, 7 + c.holeSize, 0);
        SpriteOutline outline;
        ASSERT_TRUE(Generate(outline, image, c.reduction, 0, c.holes));
        ASSERT_EQ(outline.GetPathCount(), c.paths) << c.name;
        EXPECT_EQ(outline.GetPath(0).kind, kOutlinePathOuter) << c.name;
        TestMesh mesh = Triangulate(outline);
        // With the hole dropped the block is solid.
        EXPECT_EQ(mesh.Covers(7.0 + c.holeSize / 2.0, 7.0 + c.holeSize / 2.0), c.paths == 1) << c.name;
    }
}

TEST(SpriteOutline, IslandInsideAHoleIsItsOwnOutline)
{
    TestImage image(40, 40);
    image.FillRect(0, 0, 40, 40);
    image.FillRect(5, 5, 35, 35, 0);
    image.FillRect(15, 15, 25, 25);
    SpriteOutline outline;
    ASSERT_TRUE(Generate(outline, image, 0.0f));
    ASSERT_EQ(outline.GetPathCount(), 3);
    // Paths come out from the outside in: the block, its hole, then the island, which is an outer
    // path again although it lies inside another one.
    EXPECT_EQ(outline.GetPath(0).kind, '+');
    EXPECT_EQ(outline.GetPath(1).kind, '-');
    EXPECT_EQ(outline.GetPath(2).kind, '+');
    TestMesh mesh = Triangulate(outline);
    // (20, 20) is the middle of the island, and (10, 20) lies in the gap between it and the
    // surrounding frame.
    EXPECT_TRUE(mesh.Covers(20.0, 20.0));
    EXPECT_FALSE(mesh.Covers(10.0, 20.0));
    EXPECT_DOUBLE_EQ(mesh.AbsArea(), NetPathArea(outline));
    EXPECT_EQ(UncoveredOpaquePixels(image, mesh), 0);
}

TEST(SpriteOutline, AlphaToleranceIsStrict)
{
    // Two blocks: alpha 100 on the left, 200 on the right.
    TestImage image(30, 10);
    image.FillRect(0, 0, 10, 10, 100);
    image.FillRect(20, 0, 30, 10, 200);
    struct Case { int tolerance; int paths; float minX; };
    // When only the right block is left, the rect starts at 20 - 0.7071 = 19.29, which is within
    // 0.3 of the 19 given here. The left block touches the image border and cannot move past 0. No
    // alpha is above 255, so that tolerance leaves nothing.
    const Case cases[] = {{0, 2, 0.0f}, {99, 2, 0.0f}, {100, 1, 19.0f}, {199, 1, 19.0f}, {200, 0, 0.0f}, {255, 0, 0.0f}};
    for (const Case& c : cases)
    {
        SpriteOutline outline;
        ASSERT_TRUE(Generate(outline, image, 0.0f, c.tolerance));
        ASSERT_EQ(outline.GetPathCount(), c.paths) << c.tolerance;
        Rectf rect;
        if (c.paths != 0)
        {
            ASSERT_TRUE(GetOutlineRect(outline, rect));
            EXPECT_NEAR(rect.x, c.minX, 0.3f) << c.tolerance;
        }
    }
}

TEST(SpriteOutline, SmallSpecksNeedDilationToCount)
{
    TestImage image(16, 16);
    image.SetAlpha(8, 8, 255);
    SpriteOutline outline;
    ASSERT_TRUE(Generate(outline, image, 0.0f));
    EXPECT_EQ(outline.GetPathCount(), 0); // contour area 1 < 4

    // Dilated by 1 the pixel becomes a plus of 5 pixels, by 2 a diamond of 13.
    // The corner walk cuts every concave corner diagonally (half a pixel each):
    // 4 of them on the plus, 8 on the diamond.
    struct Case { int dilation; float area; };
    for (const Case& c : {Case{1, 5.0f + 2.0f}, Case{2, 13.0f + 4.0f}})
    {
        SpriteOutline dilated;
        ASSERT_TRUE(Generate(dilated, image, 0.0f, 0, true, c.dilation));
        ASSERT_EQ(dilated.GetPathCount(), 1);
        EXPECT_FLOAT_EQ(dilated.GetPath(0).area, c.area);
        Rectf rect;
        ASSERT_TRUE(GetOutlineRect(dilated, rect));
        // Around every dilated pixel.
        EXPECT_LE(rect.x, 8.0f - c.dilation);
        EXPECT_LE(rect.y, 8.0f - c.dilation);
        // For dilation 2 the diamond takes pixels 6 to 10, so the rect has to reach from 6 or less
        // to 11 or more on both axes.
        EXPECT_GE(rect.GetXMax(), 9.0f + c.dilation);
        EXPECT_GE(rect.GetYMax(), 9.0f + c.dilation);
    }
}

TEST(SpriteOutline, DetailControlsThePointCount)
{
    TestImage image(64, 64);
    // The disc spans 8 to 56 and keeps clear of the image border, so the outline can grow on all
    // sides without being clipped by it.
    image.FillDisc(32, 32, 24);
    size_t previousCount = 0;
    double previousArea = 0.0;
    size_t saved = 0;
    // Detail falls from round to round, so each outline is compared with the finer one before it;
    // the first round only sets the starting values.
    const float details[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (size_t i = 0; i < 5; ++i)
    {
        SpriteOutline outline;
        ASSERT_TRUE(Generate(outline, image, ReductionForDetail(details[i])));
        ASSERT_EQ(outline.GetPathCount(), 1);
        const OutlinePath& path = outline.GetPath(0);
        // Declared outside the loop because the bounds for the half-detail outline at the end are
        // computed from it.
        saved = path.savedPoints.size();
        ASSERT_GT(saved, 20u);
        const size_t count = path.points.size();
        const double area = SignedArea(path.points);
        if (i == 0)
        {
            EXPECT_EQ(count, saved - 1); // full detail still removes one point
        }
        else
        {
            EXPECT_LE(count, previousCount) << details[i];
            // Points are removed by growing the outline outwards, so the area should not fall; one
            // square pixel is allowed for the rounding to whole pixels.
            EXPECT_GE(area, previousArea - 1.0) << details[i]; // fewer points, never less area
        }
        TestMesh mesh = Triangulate(outline);
        EXPECT_EQ(UncoveredOpaquePixels(image, mesh), 0) << details[i];
        previousCount = count;
        previousArea = area;
    }
    // Half the detail removes about half the points: target n/2, one below,
    // plus what clipping the grown outline to its bounds adds.
    SpriteOutline half;
    ASSERT_TRUE(Generate(half, image, 0.5f));
    // With 40 saved points the count has to lie between 19 and 23.
    EXPECT_GE(half.GetPath(0).points.size(), saved / 2 - 1);
    EXPECT_LE(half.GetPath(0).points.size(), saved / 2 + 3);
}

TEST(SpriteOutline, AutomaticDetailUsesTheAreaPerPoint)
{
    // A disc with a hole big enough to survive automatic mode.
    TestImage image(64, 64);
    // The corners of the 36x36 cut are 18 * 1.414 = 25.5 away from the centre, inside the radius
    // of 30, so a closed ring remains.
    image.FillDisc(32, 32, 30);
    image.FillRect(14, 14, 50, 50, 0); // traced through 35x35 clear corners: 1225 >= 64 * 64 / 4
    SpriteOutline automatic;
    ASSERT_TRUE(Generate(automatic, image, -1.0f));
    ASSERT_EQ(automatic.GetPathCount(), 2);
    const OutlinePath& outer = automatic.GetPath(0);
    const OutlinePath& hole = automatic.GetPath(1);
    ASSERT_EQ(hole.kind, kOutlinePathHole);
    // Area: outer minus holes; budget: outer points - 2, plus 2 per hole.
    const float k = 0x1.aaaaaap-12f;
    // The - 2 of the outer path and the + 2 of the single hole cancel here, so the divisor is the
    // outer path's savedPoints count; the points of the hole itself do not enter it.
    const float r = 1.0f - k * (outer.area - hole.area) / (float(outer.savedPoints.size()) - 2.0f + 2.0f);
    // r is used as a fixed reduction below. A negative value would select automatic mode there
    // too, and the comparison would then prove nothing.
    ASSERT_GT(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    EXPECT_FLOAT_EQ(ComputeAutomaticReduction(automatic, outer.area - hole.area), r);

    SpriteOutline fixed;
    // Automatic mode must differ only in how the reduction is found, so passing r by hand has to
    // reproduce the outline point for point.
    ASSERT_TRUE(Generate(fixed, image, r));
    ASSERT_EQ(fixed.GetPathCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const OutlinePath& a = automatic.GetPath(i);
        const OutlinePath& b = fixed.GetPath(i);
        // Fatal, because the loop below uses the size of a to index b.
        ASSERT_EQ(a.points.size(), b.points.size()) << i;
        for (size_t p = 0; p < a.points.size(); ++p)
        {
            EXPECT_EQ(a.points[p].x, b.points[p].x);
            EXPECT_EQ(a.points[p].y, b.points[p].y);
        }
    }
    // A different reduction gives a different outline, so the comparison means something.
    SpriteOutline other;
    ASSERT_TRUE(Generate(other, image, 0.0f));
    EXPECT_NE(other.GetPath(0).points.size(), automatic.GetPath(0).points.size());
}

TEST(SpriteOutline, PointsAreWholePixels)
{
    const TestImage image = RandomBlobImage(48, 40, 3);
    SpriteOutline outline;
    ASSERT_TRUE(Generate(outline, image, -1.0f));
    // Without this an image that yields no paths would pass with nothing tested.
    ASSERT_GT(outline.GetPathCount(), 0);
    for (int i = 0; i < outline.GetPathCount(); ++i)
        for (const OutlinePoint& p : outline.GetPath(i).points)
        {
            EXPECT_EQ(p.x, std::floor(p.x));
            EXPECT_EQ(p.y, std::floor(p.y));
        }
}

TEST(SpriteOutline, OutlineRectCoversEveryPath)
{
    TestImage image(40, 30);
    // Each block supplies two sides of the rect: this one the left at 2 and the top at 28, the
    // other the bottom at 3 and the right at 37. A rect that took in only one path would miss on
    // two sides.
    image.FillRect(2, 20, 8, 28);
    image.FillRect(25, 3, 37, 9);
    SpriteOutline outline;
    ASSERT_TRUE(Generate(outline, image, 0.0f));
    ASSERT_EQ(outline.GetPathCount(), 2);
    Rectf rect;
    ASSERT_TRUE(GetOutlineRect(outline, rect));
    const float d = std::sqrt(0.5f);
    EXPECT_NEAR(rect.x, 2.0f - d, 1e-5f);
    EXPECT_NEAR(rect.y, 3.0f - d, 1e-5f);
    EXPECT_NEAR(rect.GetXMax(), 37.0f + d, 1e-4f);
    EXPECT_NEAR(rect.GetYMax(), 28.0f + d, 1e-4f);
}

TEST(SpriteOutline, CopiedPathsHaveNoCollinearPoints)
{
    OutlinePath copy;
    // An outline that was never generated has no paths, so even index 0 is out of range.
    SpriteOutline none;
    EXPECT_FALSE(CopyOutlinePath(none, 0, copy));

    int pathsWithCollinear = 0;
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        const TestImage image = RandomBlobImage(40, 40, seed);
        SpriteOutline outline;
        // Odd seeds keep the most points, even seeds go through the automatic reduction, so both
        // kinds of path are copied.
        ASSERT_TRUE(Generate(outline, image, seed % 2 ? 0.0f : -1.0f));
        EXPECT_FALSE(CopyOutlinePath(outline, -1, copy));
        // The path count is the first index past the end, and it must be refused just like -1.
        EXPECT_FALSE(CopyOutlinePath(outline, outline.GetPathCount(), copy));
        for (int i = 0; i < outline.GetPathCount(); ++i)
        {
            const OutlinePath& path = outline.GetPath(i);
            pathsWithCollinear += HasCollinearTriple(path) ? 1 : 0;
            ASSERT_TRUE(CopyOutlinePath(outline, i, copy));
            EXPECT_FALSE(HasCollinearTriple(copy)) << seed << " path " << i;
            EXPECT_EQ(copy.kind, path.kind);
            EXPECT_EQ(copy.area, path.area);
            // A point on the straight line between its neighbours adds nothing to the area, so
            // leaving it out must not change the sum.
            EXPECT_DOUBLE_EQ(SignedArea(copy.points), SignedArea(path.points));
            // Only points were dropped, none moved.
            const std::set<std::pair<float, float>> all = PathPoints(path);
            for (const OutlinePoint& p : copy.points)
                EXPECT_TRUE(all.count({p.x, p.y}));
        }
    }
    // The generated paths do carry collinear points for the copy to drop.
    EXPECT_GT(pathsWithCollinear, 0);
}

TEST(SpriteOutline, MeshAreaMatchesTheOutlines)
{
    struct Shape { const char* name; TestImage image; };
    std::vector<Shape> shapes;
    {
        TestImage l(30, 30);
        l.FillRect(3, 3, 25, 10);
        l.FillRect(3, 3, 10, 27);
        shapes.push_back({"L", l});
    }
    {
        TestImage disc(50, 50);
        disc.FillDisc(25, 25, 18);
        shapes.push_back({"disc", disc});
    }
    {
        TestImage frame(30, 30);
        frame.FillRect(0, 0, 30, 30);
        // The 18x18 hole traces 16x16 = 256, above a quarter of the 900 image pixels, so it
        // survives automatic mode as well.
        frame.FillRect(6, 6, 24, 24, 0);
        shapes.push_back({"frame", frame});
    }
    {
        TestImage u(36, 30);
        u.FillRect(2, 2, 34, 8);
        u.FillRect(2, 2, 8, 28);
        u.FillRect(28, 2, 34, 28);
        shapes.push_back({"U", u});
    }
    for (const Shape& s : shapes)
    {
        for (float reduction : {0.0f, 0.5f, 1.0f, -1.0f})
        {
            SpriteOutline outline;
            ASSERT_TRUE(Generate(outline, s.image, reduction));
            TestMesh mesh = Triangulate(outline);
            // An empty mesh would have area 0 and match an outline without paths, so it is ruled
            // out first.
            ASSERT_FALSE(mesh.indices.empty()) << s.name;
            EXPECT_NEAR(mesh.AbsArea(), NetPathArea(outline), 1e-6) << s.name << " " << reduction;
            // The outline is only pushed towards the transparent side, so the mesh can be larger
            // than the opaque area but not smaller.
            EXPECT_GE(mesh.AbsArea(), double(s.image.OpaqueCount())) << s.name << " " << reduction;
            EXPECT_EQ(UncoveredOpaquePixels(s.image, mesh), 0) << s.name << " " << reduction;
        }
    }
}

TEST(SpriteOutline, MeshVerticesAreUniqueWholePixelsAndIndicesValid)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        const TestImage image = RandomBlobImage(40, 36, seed);
        SpriteOutline outline;
        ASSERT_TRUE(Generate(outline, image, 0.3f));
        // A seed whose blobs leave no contour has no mesh to check.
        if (outline.GetPathCount() == 0)
            continue;
        TestMesh mesh = Triangulate(outline);
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        ASSERT_FALSE(mesh.indices.empty());
        for (int index : mesh.indices)
        {
            ASSERT_GE(index, 0);
            ASSERT_LT(size_t(index), mesh.vertices.size());
        }
        for (size_t a = 0; a < mesh.vertices.size(); ++a)
        {
            EXPECT_EQ(mesh.vertices[a].x, std::floor(mesh.vertices[a].x));
            EXPECT_EQ(mesh.vertices[a].y, std::floor(mesh.vertices[a].y));
            // Exact comparison is enough because the coordinates were just checked to be whole
            // numbers. Comparing every pair is quadratic, which small meshes can afford.
            for (size_t b = a + 1; b < mesh.vertices.size(); ++b)
                EXPECT_FALSE(mesh.vertices[a] == mesh.vertices[b]) << seed << ": " << a << " " << b;
        }
        // Every triangle winds the same way.
        double sign = 0.0;
        for (size_t t = 0; t < mesh.indices.size() / 3; ++t)
        {
            const double area = mesh.TriangleArea(t);
            // The first triangle sets the expected sign. The product has to be strictly positive,
            // so a triangle without area fails too, even if it is the first.
            if (sign == 0.0)
                sign = area;
            EXPECT_GT(area * sign, 0.0) << seed << " triangle " << t;
        }
    }
}

TEST(SpriteOutline, VerticesWithinTheToleranceAreShared)
{
    dynamic_array<Vector2f> vertices;
    EXPECT_EQ(FindOrAddOutlineVertex(vertices, 3.0f, 4.0f), 0);
    // Each axis is compared on its own, and a difference of 0.000005 is within the tolerance. The
    // next two calls differ by 0.0001 on one axis only, which is enough for a new vertex.
    EXPECT_EQ(FindOrAddOutlineVertex(vertices, 3.000005f, 3.999995f), 0); // within 0.00001 on both axes
    EXPECT_EQ(FindOrAddOutlineVertex(vertices, 3.0f, 4.0001f), 1);
    EXPECT_EQ(FindOrAddOutlineVertex(vertices, 3.0001f, 4.0f), 2);
    EXPECT_EQ(FindOrAddOutlineVertex(vertices, 3.0f, 4.0f), 0);         // the first match wins
    ASSERT_EQ(vertices.size(), 3u);
    // A near match returns the index but leaves the stored vertex where the first call put it.
    EXPECT_EQ(vertices[0], Vector2f(3.0f, 4.0f));
}

TEST(SpriteOutline, GeneratingAgainReplacesThePaths)
{
    TestImage two(30, 10);
    two.FillRect(0, 0, 8, 8);
    two.FillRect(20, 0, 28, 8);
    TestImage one(30, 10);
    one.FillRect(10, 2, 20, 9);
    SpriteOutline outline;
    ASSERT_TRUE(Generate(outline, two, 0.0f));
    EXPECT_EQ(outline.GetPathCount(), 2);
    ASSERT_TRUE(Generate(outline, one, 0.0f));
    ASSERT_EQ(outline.GetPathCount(), 1);
    Rectf rect;
    ASSERT_TRUE(GetOutlineRect(outline, rect));
    // The new block starts at 10 - 0.7071 = 9.29; a path left over from the first image would pull
    // the left edge to 0.
    EXPECT_GT(rect.x, 9.0f);
}

// Random shapes with holes, islands and specks: every opaque pixel of a
// component that leaves a contour stays covered, at every detail, with and
// without dilation.
TEST(SpriteOutline, RandomShapesStayCovered)
{
    for (unsigned seed = 1; seed <= 60; ++seed)
    {
        // The sizes run from 36x30 to 48x40 with different periods, so width and height vary
        // independently of each other.
        const TestImage image = RandomBlobImage(36 + seed % 13, 30 + seed % 11, seed);
        for (float reduction : {0.0f, 0.5f, 1.0f, -1.0f})
        {
            for (int dilation : {0, 2})
            {
                SpriteOutline outline;
                ASSERT_TRUE(Generate(outline, image, reduction, 0, true, dilation));
                TestMesh mesh = Triangulate(outline);
                // Coverage is measured against the original image even when dilation is used,
                // since dilation may add area but must not uncover anything.
                EXPECT_EQ(UncoveredOpaquePixels(image, mesh), 0)
                    << "seed " << seed << " reduction " << reduction << " dilation " << dilation;
                for (int i = 0; i < outline.GetPathCount(); ++i)
                {
                    const OutlinePath& path = outline.GetPath(i);
                    const double area = SignedArea(path.points);
                    // Winding has to survive simplification and rounding. An outer path that
                    // shrank to no area fails here, while a hole passes with an area of zero or
                    // less.
                    EXPECT_EQ(area > 0.0, path.kind == kOutlinePathOuter) << "seed " << seed << " path " << i;
                }
            }
        }
    }
}
} // namespace sprite_outline_tests
