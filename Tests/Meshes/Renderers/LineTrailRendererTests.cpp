/*
 * Builds line strips from hand-placed points and drives line and trail components through real
 * game objects, checking positions, widths, colours, bounds and point lifetimes. The strip tests
 * need no scene: Line fills a record, Build points it at a local vertex array, and BuildLineStrip
 * writes two vertices per point, which are read back as StripVertex. The component tests use a
 * fixture that creates the game object, hands out its component and destroys the object
 * afterwards. Time is an argument of UpdateTrail, so the trail tests step it by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Meshes/Renderers/LineBuilder.h"
#include "Runtime/Meshes/Renderers/LineRenderer.h"
#include "Runtime/Meshes/Renderers/TrailRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/HeapAllocationChecks.h"

namespace line_trail_renderer_tests
{
using Orvix::GameObject;

// Mirrors the bytes BuildLineStrip writes, so the order of the fields matters as much as their
// size; the assertion below checks the size alone.
struct StripVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(StripVertex) == kLineStripVertexStride, "strip vertex");

// Builds the strip of the points with the camera at the origin looking down -z.
std::vector<StripVertex> Build(LineStripRecord record, const std::vector<Vector3f>& points, MinMaxAABB* bounds = nullptr)
{
    // Sized in full before its address is taken, since the builder writes through a raw pointer
    // and cannot grow it. The record is a by-value copy, so the caller's keeps its own pointers.
    std::vector<StripVertex> out(points.size() * 2);
    record.outVertices = reinterpret_cast<uint8_t*>(out.data());
    record.bounds = bounds;
    BuildLineStrip(record, points.data(), static_cast<int>(points.size()));
    return out;
}

LineStripRecord Line(float startWidth, float endWidth)
{
    LineStripRecord record;
    record.startWidth = startWidth;
    record.endWidth = endWidth;
    record.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    record.m_EndColor = ColorRGBA32(0, 0, 0, 0);
    return record;
}

TEST(LineStrip, TwoPointsMakeACameraFacingQuad)
{
    MinMaxAABB bounds;
    const std::vector<StripVertex> v = Build(Line(1, 1), {Vector3f(0, 0, -5), Vector3f(1, 0, -5)}, &bounds);
    // Columns are x, y, z, u, v. Width 1 puts the pair of each point 0.5 below and 0.5 above it,
    // lower vertex first with v = 1, while u runs from 0 at the first point to 1 at the last.
    const float expected[4][5] = {{0, -0.5f, -5, 0, 1}, {0, 0.5f, -5, 0, 0}, {1, -0.5f, -5, 1, 1}, {1, 0.5f, -5, 1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i][0], v[i].x) << i;
        EXPECT_FLOAT_EQ(expected[i][1], v[i].y) << i;
        EXPECT_FLOAT_EQ(expected[i][2], v[i].z) << i;
        EXPECT_EQ(expected[i][3], v[i].u) << i;
        EXPECT_EQ(expected[i][4], v[i].v) << i;
    }
    // The bounds hold the points only, not the width.
    EXPECT_EQ(Vector3f(0, 0, -5), bounds.GetMin());
    EXPECT_EQ(Vector3f(1, 0, -5), bounds.GetMax());
}

TEST(LineStrip, WidthAndColourRunFromStartToEnd)
{
    const std::vector<StripVertex> v =
        Build(Line(1, 0), {Vector3f(0, 0, -5), Vector3f(1, 0, -5), Vector3f(2, 0, -5)});
    // Point i owns vertices 2i and 2i + 1. The middle point is halfway, so its width is 0.5 and
    // its vertices lie 0.25 to either side; the end width of 0 brings both last vertices onto the
    // line.
    EXPECT_FLOAT_EQ(-0.5f, v[0].y);
    EXPECT_FLOAT_EQ(-0.25f, v[2].y);
    EXPECT_FLOAT_EQ(0.25f, v[3].y);
    EXPECT_FLOAT_EQ(0.0f, v[4].y);
    const ColorRGBA32 middle = v[2].color;
    // Halfway from 255 to 0 is 127.5, which comes out as 128.
    EXPECT_EQ(128, middle.r);
    EXPECT_EQ(128, middle.a);
    EXPECT_EQ(255, v[0].color.g);
    EXPECT_EQ(0, v[5].color.a);
}

TEST(LineStrip, SegmentAlongTheLineOfSightCollapsesOntoThePoint)
{
    // Seen from the origin both points fall on the same spot, so the segment has no sideways
    // direction to widen along and the width is dropped.
    const std::vector<StripVertex> v = Build(Line(1, 1), {Vector3f(0, 0, -5), Vector3f(0, 0, -10)});
    for (const StripVertex& vertex : v)
    {
        EXPECT_EQ(0.0f, vertex.x);
        EXPECT_EQ(0.0f, vertex.y);
    }
}

TEST(LineStrip, ColourTableStepsInIntegers)
{
    // The trail defaults: four opaque whites, then transparent white.
    ColorRGBA32 table[5];
    for (int i = 0; i < 4; ++i)
        table[i] = ColorRGBA32(255, 255, 255, 255);
    table[4] = ColorRGBA32(255, 255, 255, 0);
    LineStripRecord record = Line(1, 1);
    record.colorTable = table;
    const std::vector<StripVertex> v =
        Build(record, {Vector3f(0, 0, -5), Vector3f(1, 0, -5), Vector3f(2, 0, -5)});
    EXPECT_EQ(255, v[0].color.a);
    // The middle point shows that the table replaces the start and end colours, which would give
    // an alpha of 128 here.
    EXPECT_EQ(255, v[2].color.a);
    EXPECT_EQ(0, v[4].color.a); // 255 x 1 / 256 rounds down
    // A last key of 255 after a key of 0 stops at 254.
    table[3] = ColorRGBA32(0, 0, 0, 0);
    table[4] = ColorRGBA32(255, 255, 255, 255);
    // Position 1 lies 255/256 of the way from the fourth key to the fifth: 255 x 255 / 256 =
    // 254.004, cut to 254.
    EXPECT_EQ(254, InterpolateColorTable(table, 1.0f).a);
}

// Game objects made by a test, destroyed with it.
class RendererComponentTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesAndMessagesReady(); }
    void TearDown() override
    {
        // Instance IDs are kept instead of pointers, so an object that is already gone resolves to
        // null and is skipped.
        for (int id : m_Objects)
            if (GameObject* go = static_cast<GameObject*>(Object::IDToPointer(id)))
                DestroyGameObjectHierarchy(*go);
    }

    // T has to be the class that the component string names: the lookup goes by T's exact class ID
    // and its result is dereferenced without a check.
    template<class T>
    T& Make(const char* component)
    {
        GameObject* go = CreateGameObjectWithComponents("Line", true, 0, "Transform", component, nullptr);
        m_Objects.push_back(go->GetInstanceID());
        return *static_cast<T*>(go->QueryComponentExactClassID(T::kClassID));
    }

private:
    std::vector<int> m_Objects;
};

TEST_F(RendererComponentTest, LinePointEditsReportMisuse)
{
    LineRenderer& line = Make<LineRenderer>("LineRenderer");
    ASSERT_EQ(2, line.GetVertexCount());
    EXPECT_TRUE(line.GetUseWorldSpace());
    {
        CapturedConsole console;
        // Two points have indices 0 and 1, so 2 is the first index out of range. The edit is
        // reported and dropped, leaving the default second point as it was.
        line.SetPosition(2, Vector3f(5, 5, 5));
        EXPECT_TRUE(console.Contains("LineRenderer.SetPosition index out of bounds!"));
        EXPECT_EQ(Vector3f(0, 0, 1), line.GetPositions()[1]);
    }
    line.SetPosition(1, Vector3f(5, 5, 5));
    EXPECT_EQ(Vector3f(5, 5, 5), line.GetPositions()[1]);
    {
        CapturedConsole console;
        // A negative count is reported and then treated as 0, so the existing points are lost
        // rather than kept.
        line.SetVertexCount(-3);
        EXPECT_TRUE(console.Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"));
        EXPECT_EQ(0, line.GetVertexCount());
    }
    // Growing from 0 to 3 fills the new points with zero; neither the default (0, 0, 1) nor the
    // earlier edit comes back.
    line.SetVertexCount(3);
    EXPECT_EQ(Vector3f(0, 0, 0), line.GetPositions()[2]);
}

TEST_F(RendererComponentTest, LineBoundsFollowTheSpaceOfThePoints)
{
    LineRenderer& line = Make<LineRenderer>("LineRenderer");
    line.GetGameObjectPtr()->GetTransform().SetPosition(Vector3f(10, 0, 0));
    line.SetPosition(1, Vector3f(2, 0, 0));
    // The points are x = 0 and x = 2, centre 1. World-space points ignore the transform; as local
    // points they are moved by its 10, which gives 11.
    EXPECT_EQ(Vector3f(1, 0, 0), line.GetWorldBounds().GetCenter());
    line.SetUseWorldSpace(false);
    EXPECT_EQ(Vector3f(11, 0, 0), line.GetWorldBounds().GetCenter());
}

TEST(LineColors, ScriptColoursConvertByClampingAndRounding)
{
    // Out-of-range channels clamp first, 1.5 to 1 and -0.2 to 0; then 0.5 x 255 = 127.5 rounds up
    // to 128.
    const ColorRGBA32 c = ColorRGBA32::FromColor(ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f));
    EXPECT_EQ(255, c.r);
    EXPECT_EQ(0, c.g);
    EXPECT_EQ(128, c.b);
}

TEST_F(RendererComponentTest, TrailRecordsPointsFartherThanTheMinimumDistance)
{
    TrailRenderer& trail = Make<TrailRenderer>("TrailRenderer");
    Transform& transform = trail.GetGameObjectPtr()->GetTransform();
    EXPECT_EQ(5.0f, trail.GetTime());
    EXPECT_FLOAT_EQ(0.1f, trail.GetMinVertexDistance());
    // The first update records a point wherever the object stands, since there is no earlier one
    // to measure from.
    trail.UpdateTrail(0.0f);
    ASSERT_EQ(1u, trail.GetPoints().size());
    transform.SetPosition(Vector3f(0.05f, 0, 0));
    trail.UpdateTrail(0.1f);
    EXPECT_EQ(1u, trail.GetPoints().size());
    // The last recorded point is still at x = 0, because the move to 0.05 was below the minimum of
    // 0.1; 0.15 is beyond it. New points go to the front.
    transform.SetPosition(Vector3f(0.15f, 0, 0));
    trail.UpdateTrail(0.2f);
    ASSERT_EQ(2u, trail.GetPoints().size());
    EXPECT_EQ(Vector3f(0.15f, 0, 0), trail.GetPoints().front());
    // Points age out m_Time after they were recorded, even at rest.
    trail.UpdateTrail(5.1f);
    // The point from time 0 is 5.1 old and gone, the one from 0.2 is 4.9 old and stays; at 5.3
    // that one has passed 5 too.
    EXPECT_EQ(1u, trail.GetPoints().size());
    trail.UpdateTrail(5.3f);
    EXPECT_EQ(0u, trail.GetPoints().size());
}

// A trail moving steadily loses as many points as it gains; once it has,
// its updates reuse the expired points and allocate nothing on the heap.
TEST_F(RendererComponentTest, ASteadyTrailsUpdatesAllocateNothingOnceWarm)
{
    TrailRenderer& trail = Make<TrailRenderer>("TrailRenderer");
    trail.SetTime(1.0f);
    Transform& transform = trail.GetGameObjectPtr()->GetTransform();
    int step = 0;
    // Each step moves 0.5, well over the minimum distance, so each update records a point. The
    // step counter is shared by the warm-up and the measured loop, so the trail runs on without a
    // jump.
    auto update = [&]() {
        transform.SetPosition(Vector3f(0.5f * static_cast<float>(step), 0, 0));
        trail.UpdateTrail(0.125f * static_cast<float>(step)); // exact in binary
        ++step;
    };
    for (int i = 0; i < 30; ++i)
        update();
    const size_t steadyCount = trail.GetPoints().size();

    // Counting covers the updates alone; it is off again before the expectations, whose own
    // allocations would otherwise be counted.
    SetAllocationCounting(true);
    for (int i = 0; i < 20; ++i)
        update();
    SetAllocationCounting(false);

    EXPECT_EQ(steadyCount, trail.GetPoints().size());
    EXPECT_EQ(Vector3f(0.5f * static_cast<float>(step - 1), 0, 0), trail.GetPoints().front());
    // The points alive are the last steadyCount steps in a row. After 50 updates the front is step
    // 49 at x = 24.5, and with eight points the back would be step 42 at x = 21.
    EXPECT_EQ(Vector3f(0.5f * static_cast<float>(step - static_cast<int>(steadyCount)), 0, 0), trail.GetPoints().back());
    ExpectNoHeapAllocationsCounted();
}

TEST_F(RendererComponentTest, TrailBoundsGrowByHalfTheLargerWidth)
{
    TrailRenderer& trail = Make<TrailRenderer>("TrailRenderer");
    trail.SetStartWidth(2);
    trail.SetEndWidth(0);
    Transform& transform = trail.GetGameObjectPtr()->GetTransform();
    transform.SetPosition(Vector3f(3, 0, 0));
    trail.UpdateTrail(0.0f);
    transform.SetPosition(Vector3f(5, 0, 0));
    trail.UpdateTrail(0.1f);
    // Grown from the zero box a new trail starts with; drawing tightens it.
    EXPECT_EQ(Vector3f(0, -1, -1), trail.GetTrailBounds().GetMin());
    // Half of the larger width, 2, is 1, so x ends at 5 + 1 = 6. The lower x stays 0 because 3 - 1
    // = 2 already lies inside the starting box.
    EXPECT_EQ(Vector3f(6, 1, 1), trail.GetTrailBounds().GetMax());
    EXPECT_EQ(Vector3f(3, 0, 0), trail.GetWorldBounds().GetCenter());
}

TEST_F(RendererComponentTest, TrailAutodestructsOnlyAfterItHadTwoPoints)
{
    // Without a delayed-call manager a destruction request is reported, which
    // is how the test sees it.
    const char* const kRequest = "DestroyObjectDelayed";
    TrailRenderer& still = Make<TrailRenderer>("TrailRenderer");
    still.SetAutodestruct(true);
    {
        CapturedConsole console;
        still.UpdateTrail(0.0f);
        // By time 10 the single point has expired and the trail is empty, yet an object that has
        // not moved is kept.
        still.UpdateTrail(10.0f);
        EXPECT_FALSE(still.HasTrailed());
        EXPECT_FALSE(console.Contains(kRequest));
    }
    TrailRenderer& moving = Make<TrailRenderer>("TrailRenderer");
    moving.SetAutodestruct(true);
    moving.UpdateTrail(0.0f);
    moving.GetGameObjectPtr()->GetTransform().SetPosition(Vector3f(1, 0, 0));
    moving.UpdateTrail(1.0f);
    EXPECT_TRUE(moving.HasTrailed());
    CapturedConsole console;
    // At 5.5 the point from time 0 has expired and the one from time 1 is 4.5 old, so the request
    // comes with one point left, not with an empty trail.
    moving.UpdateTrail(5.5f);
    EXPECT_TRUE(console.Contains(kRequest));
}
}
