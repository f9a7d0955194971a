/*
 * Checks the steps from an alpha image to contours one at a time: the bit grid, the corner grid
 * with its dilation, tracing a contour, and removing it so that the next can be found. The grid
 * holds pixel corners, not pixels, so a w x h image gives (w + 1) x (h + 1) bits. TraceAll runs
 * the whole loop on a working grid and the reference it was copied from, while other tests call
 * TraceContour and RemoveContourFromGrid directly. Expected values are worked out by hand or
 * recomputed by brute force.
 */
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Core/Geometry/SpriteOutlineTrace.h"
#include "Tests/Core/SpriteOutline/OutlineTestSupport.h"

namespace outline_trace_tests
{
namespace
{
double ContourSignedArea(const dynamic_array<ContourCorner>& c)
{
    // A 10x10 square gives +100 when walked counter-clockwise and -100 when walked clockwise, so
    // the sign shows the direction of the walk.
    double a = 0.0;
    for (size_t i = 0; i < c.size(); ++i)
    {
        const ContourCorner& u = c[i];
        const ContourCorner& v = c[(i + 1) % c.size()];
        a += double(u.x) * v.y - double(u.y) * v.x;
    }
    return 0.5 * a;
}

// Even-odd test of a corner that is not on the contour, against the contour's edges.
bool InsideContour(const dynamic_array<ContourCorner>& c, int x, int y)
{
    bool inside = false;
    for (size_t i = 0; i < c.size(); ++i)
    {
        const ContourCorner& a = c[i];
        const ContourCorner& b = c[(i + 1) % c.size()];
        // An edge counts only if exactly one end lies above y. This skips horizontal edges, which
        // would divide by zero below, and counts a corner shared by two edges passing through y
        // once, not twice.
        if ((a.y > y) == (b.y > y))
            continue;
        const double crossX = a.x + double(y - a.y) * (b.x - a.x) / double(b.y - a.y);
        // Only crossings to the left of x count; an odd number of them means inside.
        if (crossX < x)
            inside = !inside;
    }
    return inside;
}

// Lists the bits row by row, with (x, y) at y * width + x, so that whole grids can be compared in
// one expectation.
std::vector<int> GridBits(const BitGrid& g)
{
    std::vector<int> bits;
    for (int y = 0; y < g.GetHeight(); ++y)
        for (int x = 0; x < g.GetWidth(); ++x)
            bits.push_back(g.Get(x, y));
    return bits;
}

bool BuildCorners(const TestImage& image, BitGrid& corners, int tolerance = 0, int dilation = 0)
{
    return BuildAlphaCornerGrid(image.pixels.data(), image.width, image.height, tolerance, dilation, corners, kMemSprites);
}

// Owns a copy of one contour, because TraceAll passes the same points buffer to every
// FindNextContour call. The kind is '+' for an outer contour and '-' for a hole; the area is
// positive for both.
struct TracedContour
{
    int kind;
    float area;
    std::vector<std::pair<int, int>> points;
};

std::vector<TracedContour> TraceAll(const TestImage& image)
{
    BitGrid reference, working;
    // These are EXPECT and not ASSERT because a fatal assertion returns without a value, which
    // does not compile in a function returning a vector.
    EXPECT_TRUE(BuildCorners(image, reference));
    EXPECT_TRUE(working.CopyFrom(reference));
    std::vector<TracedContour> result;
    dynamic_array<ContourCorner> points;
    size_t scan = 0;
    TracedContour c;
    while (FindNextContour(working, reference, scan, points, c.kind, c.area))
    {
        // c is reused for every contour, so the points of the previous one must go first.
        c.points.clear();
        for (const ContourCorner& p : points)
            c.points.push_back({p.x, p.y});
        result.push_back(c);
    }
    return result;
}
}

TEST(SpriteOutlineBitGrid, OutsideReadsZeroAndOutsideWritesDoNotWrapIntoOtherRows)
{
    BitGrid g;
    // The 15 bits fit into a single 32-bit word, so rows share words and a stray x would hit a
    // neighbouring row.
    ASSERT_TRUE(g.Init(5, 3));
    EXPECT_EQ(g.GetBitCount(), 15u);
    EXPECT_EQ(g.GetWordCount(), 1u);
    g.Toggle(5, 0);  // would be (0, 1) if the row were not checked
    g.Toggle(-1, 1); // would be (4, 0)
    g.Toggle(0, 3);
    g.Toggle(2, -1);
    EXPECT_EQ(GridBits(g), std::vector<int>(15, 0));

    g.Set(4, 2);
    g.Clear(-1, 3); // ignored, no crash
    EXPECT_EQ(g.Get(4, 2), 1);
    EXPECT_EQ(g.Get(5, 2), 0);
    EXPECT_EQ(g.Get(4, 3), 0);
    EXPECT_EQ(g.Get(-1, 0), 0);
    // Bit index x + y * width: (4, 2) is bit 14 of word 0.
    EXPECT_EQ(g.GetWords()[0], 1u << 14);
    g.Toggle(4, 2);
    EXPECT_EQ(g.Get(4, 2), 0);
}

TEST(SpriteOutlineBitGrid, BitsAcrossWordsAndFindFirstSet)
{
    BitGrid g;
    ASSERT_TRUE(g.Init(10, 10)); // 100 bits, 4 words
    EXPECT_EQ(g.GetWordCount(), 4u);
    EXPECT_EQ(g.FindFirstSet(0), -1);
    g.Set(3, 3);  // bit 33: word 1, bit 1
    g.Set(9, 9);  // bit 99: word 3, bit 3
    EXPECT_EQ(g.GetWords()[1], 1u << 1);
    EXPECT_EQ(g.GetWords()[3], 1u << 3);
    EXPECT_EQ(g.FindFirstSet(0), 33);
    // The start index is inclusive: a search from a set bit returns that bit.
    EXPECT_EQ(g.FindFirstSet(33), 33);
    EXPECT_EQ(g.FindFirstSet(34), 99);
    // A start equal to the bit count is accepted and finds nothing.
    EXPECT_EQ(g.FindFirstSet(100), -1);
    g.ToggleRow(3, -5, 20); // clipped to the row
    // The clipped range is x = 0 to 9. (3, 3) was set and so turns clear, the other nine corners
    // of the row turn set, and (0, 4) shows that nothing ran over into the next row.
    EXPECT_EQ(g.Get(3, 3), 0);
    EXPECT_EQ(g.Get(0, 3), 1);
    EXPECT_EQ(g.Get(9, 3), 1);
    EXPECT_EQ(g.Get(0, 4), 0);

    BitGrid copy;
    ASSERT_TRUE(copy.CopyFrom(g));
    EXPECT_EQ(GridBits(copy), GridBits(g));
    // A failed Init leaves an empty grid, not the former 100 bits.
    EXPECT_FALSE(g.Init(-1, 4));
    EXPECT_EQ(g.GetBitCount(), 0u);
}

TEST(SpriteOutlineCorners, AlphaEqualToTheToleranceIsTransparent)
{
    TestImage image(3, 1);
    image.SetAlpha(0, 0, 99);
    image.SetAlpha(1, 0, 100);
    image.SetAlpha(2, 0, 101);
    BitGrid corners;
    ASSERT_TRUE(BuildCorners(image, corners, 100));
    ASSERT_EQ(corners.GetWidth(), 4);
    ASSERT_EQ(corners.GetHeight(), 2);
    // Only pixel 2 counts: its four corners (2..3, 0..1).
    EXPECT_EQ(GridBits(corners), (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1}));
}

TEST(SpriteOutlineCorners, EveryOpaquePixelSetsItsFourCorners)
{
    TestImage image(4, 3);
    image.SetAlpha(1, 1, 255);
    image.SetAlpha(3, 0, 1);
    BitGrid corners;
    ASSERT_TRUE(BuildCorners(image, corners));
    // The two pixels share no corner, so eight different ones are expected. Alpha 1 is already
    // enough at tolerance 0.
    std::set<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 0}, {4, 0}, {3, 1}, {4, 1}};
    for (int y = 0; y <= 3; ++y)
        for (int x = 0; x <= 4; ++x)
            EXPECT_EQ(corners.Get(x, y), expected.count({x, y}) ? 1 : 0) << x << "," << y;
}

TEST(SpriteOutlineCorners, DistanceTransformIsTheCityBlockDistance)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round)
    {
        const int w = 3 + int(rng() % 12), h = 3 + int(rng() % 12);
        BitGrid g;
        ASSERT_TRUE(g.Init(w, h));
        std::vector<std::pair<int, int>> set;
        // The loop runs one to four times, so at least one corner is set. Drawing the same corner
        // twice does no harm, as only the nearest distance matters.
        for (int k = int(rng() % 4); k >= 0; --k)
        {
            const int x = int(rng() % w), y = int(rng() % h);
            g.Set(x, y);
            set.push_back({x, y});
        }
        std::vector<int> d(size_t(w) * h);
        CityBlockDistanceTransform(g, d.data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The largest distance inside the grid is w + h - 2, so w + h is above every real
                // one and a safe start for the minimum.
                int best = w + h;
                for (const auto& s : set)
                    best = std::min(best, std::abs(s.first - x) + std::abs(s.second - y));
                ASSERT_EQ(d[size_t(y) * w + x], best) << "round " << round << " at " << x << "," << y;
            }
    }
}

TEST(SpriteOutlineCorners, DilationGrowsByCityBlockDistance)
{
    BitGrid g;
    ASSERT_TRUE(g.Init(9, 9));
    g.Set(4, 4);
    ASSERT_TRUE(DilateBitGrid(g, 2, kMemSprites));
    int count = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
        {
            EXPECT_EQ(g.Get(x, y), std::abs(x - 4) + std::abs(y - 4) <= 2 ? 1 : 0) << x << "," << y;
            count += g.Get(x, y);
        }
    // The diamond has rows of 1, 3, 5, 3 and 1 corners; it starts two corners away from every
    // border, so none is clipped.
    EXPECT_EQ(count, 13);
}

TEST(SpriteOutlineCorners, DilatingAnEmptyBlockLeavesItEmpty)
{
    // Unreached pixels sit at width + height; a dilation of that size or more
    // must still not reach them.
    BitGrid g;
    // Width + height is 7 here, so comparing the distance with 32 alone would set all 12 bits.
    ASSERT_TRUE(g.Init(4, 3));
    ASSERT_TRUE(DilateBitGrid(g, 32, kMemSprites));
    EXPECT_EQ(GridBits(g), std::vector<int>(12, 0));
}

TEST(SpriteOutlineTrace, StartDirectionFollowsTheRing)
{
    // For an offset in ring slot d the answer is the slot after it, and the mask wraps slot 7
    // round to 0.
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(ContourStartDirection(5, 5, 5 + kContourRingDX[d], 5 + kContourRingDY[d]), (d + 1) & 7) << d;
    // Longer offsets go by their signs.
    EXPECT_EQ(ContourStartDirection(0, 0, 7, -3), (3 + 1) & 7);
    // Two equal corners have no direction between them, which is reported as -1.
    EXPECT_EQ(ContourStartDirection(2, 2, 2, 2), -1);
}

TEST(SpriteOutlineTrace, BlockIsWalkedCounterClockwiseFromItsLowerLeftCorner)
{
    TestImage image(2, 2);
    image.FillRect(0, 0, 2, 2);
    BitGrid corners;
    ASSERT_TRUE(BuildCorners(image, corners));
    dynamic_array<ContourCorner> points;
    const double area = TraceContour(corners, ContourCorner{0, 0}, points);
    EXPECT_DOUBLE_EQ(area, 4.0);
    // All nine corners are set. The walk visits the eight on the rim, leaves out the middle one
    // and does not repeat its start at the end.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::make_pair(points[i].x, points[i].y), expected[i]) << i;
}

TEST(SpriteOutlineTrace, ContoursBelowFourSquarePixelsAreDropped)
{
    // The area compared with 4 is that of the traced contour, not the pixel count. The walk cuts
    // concave corners diagonally and gains half a pixel at each: the tromino traces 3 + 0.5 = 3.5,
    // and the diagonal pair, with two such corners, 2 + 1 = 3. Both stay below the limit.
    struct Case { const char* name; std::vector<std::pair<int, int>> pixels; size_t contours; };
    const Case cases[] = {
        {"single pixel", {{2, 2}}, 0},
        {"domino", {{2, 2}, {3, 2}}, 0},
        {"diagonal pair", {{1, 1}, {2, 2}}, 0},
        {"tromino", {{1, 1}, {2, 1}, {1, 2}}, 0},
        {"2x2 block", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 1},
        {"row of four", {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, 1},
    };
    for (const Case& c : cases)
    {
        TestImage image(6, 6);
        for (const auto& p : c.pixels)
            image.SetAlpha(p.first, p.second, 255);
        const std::vector<TracedContour> contours = TraceAll(image);
        ASSERT_EQ(contours.size(), c.contours) << c.name;
        if (c.contours == 1)
        {
            // The two shapes that are kept are rectangles without concave corners, so their traced
            // area equals their pixel count.
            EXPECT_FLOAT_EQ(contours[0].area, float(c.pixels.size())) << c.name;
        }
    }
}

TEST(SpriteOutlineTrace, RingGivesCounterClockwiseOuterThenClockwiseHole)
{
    TestImage image(12, 12);
    image.FillRect(1, 1, 11, 11);
    image.FillRect(4, 4, 8, 8, 0); // 4x4 transparent: the corners strictly inside, 3x3, stay clear
    const std::vector<TracedContour> contours = TraceAll(image);
    ASSERT_EQ(contours.size(), 2u);

    EXPECT_EQ(contours[0].kind, '+');
    EXPECT_FLOAT_EQ(contours[0].area, 100.0f);
    dynamic_array<ContourCorner> outer;
    for (const auto& p : contours[0].points)
        outer.push_back(ContourCorner{p.first, p.second});
    EXPECT_DOUBLE_EQ(ContourSignedArea(outer), 100.0);

    EXPECT_EQ(contours[1].kind, '-');
    EXPECT_FLOAT_EQ(contours[1].area, 4.0f); // through the clear corners 5..7
    dynamic_array<ContourCorner> hole;
    for (const auto& p : contours[1].points)
    {
        hole.push_back(ContourCorner{p.first, p.second});
        EXPECT_TRUE(p.first >= 5 && p.first <= 7 && p.second >= 5 && p.second <= 7) << p.first << "," << p.second;
    }
    // The reported area is positive even for a hole; the direction shows in the points, which run
    // clockwise round the 2x2 square between corners 5 and 7 and sum to -4.
    EXPECT_DOUBLE_EQ(ContourSignedArea(hole), -4.0);
}

TEST(SpriteOutlineTrace, NestedShapesAlternateOuterAndHole)
{
    // Ring, inside its hole an island ring with a hole of its own.
    TestImage image(30, 30);
    image.FillRect(0, 0, 30, 30);
    image.FillRect(4, 4, 26, 26, 0);
    image.FillRect(8, 8, 22, 22);
    image.FillRect(12, 12, 18, 18, 0);
    const std::vector<TracedContour> contours = TraceAll(image);
    ASSERT_EQ(contours.size(), 4u);
    const int kinds[4] = {'+', '-', '+', '-'};
    // Outer contours follow the set corners, holes the clear ones one step further in. The first
    // hole spans pixels 4 to 26, its clear corners run from 5 to 25, and so it traces 20x20. The
    // island is 14x14 = 196, and its own hole has clear corners 13 to 17, which give 4x4.
    const float areas[4] = {900.0f, 20.0f * 20.0f, 196.0f, 4.0f * 4.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(contours[i].kind, kinds[i]) << i;
        EXPECT_FLOAT_EQ(contours[i].area, areas[i]) << i;
    }
}

// Each contour's removal must flip exactly the corners inside it and clear the
// contour, on shapes with concave parts, holes, islands and (in the noise
// images) corners where regions touch diagonally.
TEST(SpriteOutlineTrace, RemovingAContourTogglesExactlyItsInterior)
{
    int contoursChecked = 0, holesChecked = 0;
    std::mt19937 rng(11);
    for (unsigned seed = 1; seed <= 160; ++seed)
    {
        TestImage image = RandomBlobImage(24 + seed % 9, 20 + seed % 7, seed);
        // Even seeds keep only the image size and replace the blobs with noise, whose density goes
        // from 40 to 88 percent and starts again when seed % 50 wraps.
        if (seed % 2 == 0)
        {
            // Noise of rising density.
            for (ColorRGBA32& c : image.pixels)
                c.a = (rng() % 100) < 40 + seed % 50 ? 255 : 0;
        }
        BitGrid reference, working;
        ASSERT_TRUE(BuildCorners(image, reference));
        ASSERT_TRUE(working.CopyFrom(reference));
        const int w = working.GetWidth(), h = working.GetHeight();
        dynamic_array<ContourCorner> points;
        // The bound ends the loop even if a removal fails to clear its contour; the check for an
        // empty grid after the loop then reports it.
        for (int guard = 0; guard < w * h; ++guard)
        {
            // The first set bit is the leftmost corner of the lowest occupied row. No set corner
            // lies below it or to its left, so it is on the rim, as a starting corner has to be.
            const ptrdiff_t found = working.FindFirstSet(0);
            if (found < 0)
                break;
            const ContourCorner start = {int(found % w), int(found / w)};
            TraceContour(working, start, points);
            // A set, because the walk can pass the same corner twice where a shape is thin.
            std::set<std::pair<int, int>> onContour;
            for (const ContourCorner& p : points)
            {
                onContour.insert({p.x, p.y});
                ASSERT_TRUE(working.Get(p.x, p.y));
            }
            std::vector<int> expected = GridBits(working);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // Inside the contour every bit flips: solid corners are cleared, and the clear
                    // corners of a hole become set, so that the hole is found as a contour in a
                    // later round.
                    int& bit = expected[size_t(y) * w + x];
                    if (onContour.count({x, y}))
                        bit = 0;
                    else if (InsideContour(points, x, y))
                        bit ^= 1;
                }
            RemoveContourFromGrid(working, points.data(), points.size());
            ASSERT_EQ(GridBits(working), expected) << "seed " << seed << " contour at " << start.x << "," << start.y;
            ++contoursChecked;
            // A start that is clear in the reference was set by the flip of an enclosing contour,
            // so this contour is a hole.
            holesChecked += reference.Get(start.x, start.y) ? 0 : 1;
        }
        EXPECT_EQ(working.FindFirstSet(0), -1) << seed;
    }
    // The shapes must actually exercise holes.
    EXPECT_GT(holesChecked, 20);
    EXPECT_GT(contoursChecked, 200);
}

TEST(SpriteOutlineTrace, ThinContourThatTurnsBackAtItsEndLeavesNothingBehind)
{
    // Two diagonal corners: the walk goes up to (3, 3) and comes back, so its
    // last run is a local top that must be toggled back like any other.
    BitGrid g;
    ASSERT_TRUE(g.Init(6, 6));
    g.Set(2, 2);
    g.Set(3, 3);
    dynamic_array<ContourCorner> points;
    TraceContour(g, ContourCorner{2, 2}, points);
    // One point for the way out and one for the way back; the contour encloses no area.
    ASSERT_EQ(points.size(), 2u);
    RemoveContourFromGrid(g, points.data(), points.size());
    EXPECT_EQ(GridBits(g), std::vector<int>(36, 0));
}
} // namespace outline_trace_tests
