/*
 * Runs the 2D manager's ray, line, circle, box, overlap and camera-ray queries against colliders
 * at known places, and checks which ones come back, in what order and with what distances. Boxes
 * are centred on their positions, so expected numbers follow from position plus or minus half the
 * size. The queries that fill an array return the number found, and tests reuse one array across
 * calls. Two settings, for triggers and for rays starting inside colliders, change results for the
 * queries that follow.
 */
#include <cmath>
#include <limits>

#include "Runtime/Physics2D/Queries/Physics2DQueries.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace query2d_tests
{
using namespace Physics2DTest;

// Serves both as an open depth range, from minus to plus infinity, and as an unlimited ray length.
const float kInfinity2D = std::numeric_limits<float>::infinity();
// As a mask, -1 has every bit set, so it selects all layers.
const int kAllLayers2D = -1;

class Query2DTest : public Physics2DFixture
{
protected:
    void TearDown() override
    {
        // Both settings are turned back on before the base TearDown, which destroys the settings
        // object.
        settings->SetRaycastsHitTriggers(true);
        settings->SetRaycastsStartInColliders(true);
        Physics2DFixture::TearDown();
    }

    // With the default size the faces lie 0.5 from the position. The collider may be null if
    // adding it failed; the game object is used unchecked.
    BoxCollider2D* BoxAt(const char* name, const Vector3f& position, const Vector2f& size = Vector2f(1.0f, 1.0f))
    {
        return AddBox(*Make(name, position), size);
    }
};

TEST_F(Query2DTest, ARayStartingInsideAColliderReportsItFirstAtTheStart)
{
    BoxCollider2D* inside = BoxAt("Inside", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
    // The near face is at 5 - 0.5 = 4.5, which over a ray length of 10 gives the fraction 0.45.
    BoxCollider2D* ahead = BoxAt("Ahead", Vector3f(5.0f, 0.0f, 0.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    ASSERT_EQ(2, manager->RaycastAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, kAllLayers2D, -kInfinity2D, kInfinity2D, hits));
    EXPECT_EQ(inside, hits[0].collider);
    EXPECT_EQ(0.0f, hits[0].fraction);
    EXPECT_EQ(0.0f, hits[0].distance);
    // A ray that starts inside crosses no face on entry, so the normal is the reverse of the
    // direction.
    EXPECT_EQ(Vector2f(-1.0f, 0.0f), hits[0].normal) << "opposite the ray";
    EXPECT_EQ(ahead, hits[1].collider);
    EXPECT_NEAR(4.5f, hits[1].distance, 1e-4f);
    EXPECT_NEAR(0.45f, hits[1].fraction, 1e-5f);
    EXPECT_NEAR(-1.0f, hits[1].normal.x, 1e-5f);

    // With this off the enclosing box is left out altogether, and the box ahead moves up to index
    // 0.
    settings->SetRaycastsStartInColliders(false);
    ASSERT_EQ(1, manager->RaycastAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, kAllLayers2D, -kInfinity2D, kInfinity2D, hits));
    EXPECT_EQ(ahead, hits[0].collider);
}

TEST_F(Query2DTest, AnInfiniteRayReportsItsDistanceAsTheFraction)
{
    BoxAt("Wall", Vector3f(0.0f, 12.5f, 0.0f));
    RaycastHit2D hit;
    // The direction has length 3, yet the distance is 12 and not 4, so it is normalized first. The
    // face is at 12.5 - 0.5 = 12. Dividing that by an infinite length would give 0, which is why
    // the fraction carries the distance instead.
    ASSERT_EQ(1, manager->Raycast(Vector2f(0.0f, 0.0f), Vector2f(0.0f, 3.0f), kInfinity2D, kAllLayers2D, -kInfinity2D, kInfinity2D, &hit, 1));
    EXPECT_NEAR(12.0f, hit.fraction, 1e-2f);
    EXPECT_NEAR(12.0f, hit.distance, 1e-3f);
    EXPECT_NEAR(12.0f, hit.point.y, 1e-3f);
}

TEST_F(Query2DTest, LayersDepthsAndTriggersFilterEveryQuery)
{
    BoxCollider2D* front = BoxAt("Front", Vector3f(3.0f, 0.0f, -2.0f));
    BoxCollider2D* back = BoxAt("Back", Vector3f(6.0f, 0.0f, 8.0f));
    // Only this box is on layer 4, and the two boxes differ in z, so mask and depth can each
    // single one out.
    back->GetGameObjectPtr()->SetLayer(4);
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    struct Case
    {
        const char* name;
        int mask;
        float minDepth, maxDepth;
        int count;
    } cases[] = {
        {"everything", kAllLayers2D, -kInfinity2D, kInfinity2D, 2},
        {"layer 4 only", 1 << 4, -kInfinity2D, kInfinity2D, 1},
        {"no layer", 0, -kInfinity2D, kInfinity2D, 0},
        {"reversed range", kAllLayers2D, 5.0f, -5.0f, 1},
        {"far range", kAllLayers2D, 7.0f, 9.0f, 1},
    };
    // A mask holds one bit per layer, so 0 matches none. The range 5 to -5 is read as -5 to 5,
    // which takes in z = -2 but not 8; 7 to 9 takes in only 8.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.count, manager->LinecastAll(Vector2f(0.0f, 0.0f), Vector2f(10.0f, 0.0f), c.mask, c.minDepth, c.maxDepth, hits));
    }
    // The loop checks counts alone; this shows that the reversed range kept the box at z = -2.
    manager->LinecastAll(Vector2f(0.0f, 0.0f), Vector2f(10.0f, 0.0f), kAllLayers2D, 5.0f, -5.0f, hits);
    EXPECT_EQ(front, hits[0].collider);

    front->SetIsTrigger(true);
    // Only the front box is a trigger, so the line still finds the back one while a point inside
    // the front one finds nothing.
    settings->SetRaycastsHitTriggers(false);
    EXPECT_EQ(1, manager->LinecastAll(Vector2f(0.0f, 0.0f), Vector2f(10.0f, 0.0f), kAllLayers2D, -kInfinity2D, kInfinity2D, hits));
    EXPECT_EQ(nullptr, manager->OverlapPoint(Vector2f(3.0f, 0.0f), kAllLayers2D, -kInfinity2D, kInfinity2D));
    // The same point finds the box again, so it was the setting that hid it and not its position.
    settings->SetRaycastsHitTriggers(true);
    EXPECT_EQ(front, manager->OverlapPoint(Vector2f(3.0f, 0.0f), kAllLayers2D, -kInfinity2D, kInfinity2D));
}

TEST_F(Query2DTest, CirclesCastFromOutsideHitTheNearSideAndSkipWhatTheyStartIn)
{
    BoxCollider2D* wall = BoxAt("Wall", Vector3f(5.0f, 0.0f, 0.0f), Vector2f(1.0f, 4.0f));
    BoxCollider2D* around = BoxAt("Around", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The circle starts overlapping the box at the origin. A cast drops such a collider, whereas a
    // ray starting inside one reports it by default.
    ASSERT_EQ(1, manager->CircleCastAll(Vector2f(0.0f, 0.0f), 0.5f, Vector2f(1.0f, 0.0f), 10.0f, kAllLayers2D, -kInfinity2D, kInfinity2D, hits));
    EXPECT_EQ(wall, hits[0].collider) << "the circle starts overlapping the other box";
    (void)around;
    // The circle's edge meets the wall's face at x = 4.5, so its centre stands near x = 4.
    EXPECT_NEAR(4.0f, hits[0].centroid.x, 0.03f);
    // The centre travels 4 of the 10 units.
    EXPECT_NEAR(0.4f, hits[0].fraction, 0.003f);
    EXPECT_NEAR(4.5f, hits[0].point.x, 0.03f);
    EXPECT_NEAR(-1.0f, hits[0].normal.x, 1e-3f) << "from the collider towards the cast shape";
    // A radius this small yields no hits, even though the wall is still in the path.
    EXPECT_EQ(0, manager->CircleCastAll(Vector2f(0.0f, 0.0f), 0.0001f, Vector2f(1.0f, 0.0f), 10.0f, kAllLayers2D, -kInfinity2D, kInfinity2D,
                                        hits));
    RaycastHit2D none;
    // A capacity of 0 returns 0 although the same cast has a hit to report.
    EXPECT_EQ(0, manager->CircleCast(Vector2f(0.0f, 0.0f), 0.5f, Vector2f(1.0f, 0.0f), 10.0f, kAllLayers2D, -kInfinity2D, kInfinity2D,
                                     &none, 0));
}

TEST_F(Query2DTest, ATurnedBoxCastSweepsItsTurnedExtent)
{
    // The underside is at 5 - 0.5 = 4.5, and the box's centre stops below it by its half height.
    BoxAt("Ceiling", Vector3f(0.0f, 5.0f, 0.0f), Vector2f(10.0f, 1.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // Size (2, 1) turned 90 degrees stands 2 high: its top is 1 above its centre.
    ASSERT_EQ(1, manager->BoxCastAll(Vector2f(0.0f, 0.0f), Vector2f(2.0f, 1.0f), 90.0f, Vector2f(0.0f, 1.0f), 10.0f, kAllLayers2D,
                                     -kInfinity2D, kInfinity2D, hits));
    // 4.5 - 1 = 3.5. The unturned box below has a half height of 0.5 and stops at 4, a gap ten
    // times the tolerance, so ignoring the angle would fail.
    EXPECT_NEAR(3.5f, hits[0].centroid.y, 0.05f);
    ASSERT_EQ(1, manager->BoxCastAll(Vector2f(0.0f, 0.0f), Vector2f(2.0f, 1.0f), 0.0f, Vector2f(0.0f, 1.0f), 10.0f, kAllLayers2D,
                                     -kInfinity2D, kInfinity2D, hits));
    EXPECT_NEAR(4.0f, hits[0].centroid.y, 0.05f);
}

TEST_F(Query2DTest, CastsTooLargeForBox2DsArithmeticFindNothing)
{
    BoxAt("Crate", Vector3f(0.0f, 0.0f, 0.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // Squaring 1e20 gives 1e40, past the float limit of about 3.4e38, so sums on such a size
    // overflow to infinity. The query must return an empty result.
    EXPECT_EQ(0, manager->BoxCastAll(Vector2f(0.0f, -5.0f), Vector2f(1e20f, 1e20f), 0.0f, Vector2f(0.0f, 1.0f), 10.0f, kAllLayers2D,
                                     -kInfinity2D, kInfinity2D, hits));
    EXPECT_EQ(0, manager->CircleCastAll(Vector2f(0.0f, -5.0f), 1e20f, Vector2f(0.0f, 1.0f), 10.0f, kAllLayers2D, -kInfinity2D,
                                        kInfinity2D, hits));
    // The top starts at -200 + 50 = -150 and meets the crate's underside at -0.5 after 149.5
    // units, well within 400. Size alone therefore does not rule a cast out.
    EXPECT_EQ(1, manager->BoxCastAll(Vector2f(0.0f, -200.0f), Vector2f(100.0f, 100.0f), 0.0f, Vector2f(0.0f, 1.0f), 400.0f, kAllLayers2D,
                                     -kInfinity2D, kInfinity2D, hits))
        << "a large cast that Box2D can still reckon with";
}

TEST_F(Query2DTest, NonFiniteQueryPlacesFindNothing)
{
    BoxAt("Crate", Vector3f(0.0f, 0.0f, 0.0f));
    CircleCollider2D* ball = AddCircle(*Make("Ball", Vector3f(3.0f, 0.0f, 0.0f)));
    ASSERT_NE(nullptr, ball);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is tried in each coordinate and infinity with both signs, since a check written for one
    // may let another through.
    const Vector2f places[] = {Vector2f(nan, 0.0f), Vector2f(0.0f, nan), Vector2f(kInfinity2D, 0.0f), Vector2f(-kInfinity2D, 0.0f)};
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    for (const Vector2f& p : places)
    {
        EXPECT_EQ(0, manager->OverlapPointAll(p, kAllLayers2D, -kInfinity2D, kInfinity2D, found)) << p.x << ", " << p.y;
        EXPECT_EQ(0, manager->OverlapCircleAll(p, 1.0f, kAllLayers2D, -kInfinity2D, kInfinity2D, found)) << p.x << ", " << p.y;
        // Only the start is non-finite here; one bad end is enough to empty the result.
        EXPECT_EQ(0, manager->LinecastAll(p, Vector2f(1.0f, 0.0f), kAllLayers2D, -kInfinity2D, kInfinity2D, hits)) << p.x << ", " << p.y;
        EXPECT_EQ(0, manager->RaycastAll(p, Vector2f(1.0f, 0.0f), 10.0f, kAllLayers2D, -kInfinity2D, kInfinity2D, hits))
            << p.x << ", " << p.y;
    }
    // A finite point at the ball's centre still finds it, so the zeros above did not come from an
    // empty world, and the bad queries did not disturb later ones.
    EXPECT_EQ(1, manager->OverlapPointAll(Vector2f(3.0f, 0.0f), kAllLayers2D, -kInfinity2D, kInfinity2D, found));
}

TEST_F(Query2DTest, OverlapsFindTheSameCollidersWhicheverCornersAreGivenLowestZFirst)
{
    // The higher box is made first, so the expected order can only come from z and not from
    // creation.
    BoxCollider2D* high = BoxAt("High", Vector3f(0.0f, 0.0f, 5.0f));
    BoxCollider2D* low = BoxAt("Low", Vector3f(0.5f, 0.0f, -5.0f));
    BoxAt("Away", Vector3f(20.0f, 0.0f, 0.0f));
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    // The pairs are lower-left to upper-right, the reverse, and the other diagonal. All span -1 to
    // 1 on both axes once sorted into minimum and maximum.
    const Vector2f corners[][2] = {{Vector2f(-1.0f, -1.0f), Vector2f(1.0f, 1.0f)},
                                   {Vector2f(1.0f, 1.0f), Vector2f(-1.0f, -1.0f)},
                                   {Vector2f(-1.0f, 1.0f), Vector2f(1.0f, -1.0f)}};
    for (const auto& pair : corners)
    {
        ASSERT_EQ(2, manager->OverlapAreaAll(pair[0], pair[1], kAllLayers2D, -kInfinity2D, kInfinity2D, found));
        EXPECT_EQ(low, found[0]);
        EXPECT_EQ(high, found[1]);
    }
    // The circle touches both boxes, and the single-result form returns the one with the lowest z.
    EXPECT_EQ(low, manager->OverlapCircle(Vector2f(0.25f, 0.0f), 0.1f, kAllLayers2D, -kInfinity2D, kInfinity2D));
    EXPECT_EQ(2, manager->OverlapPointAll(Vector2f(0.25f, 0.0f), kAllLayers2D, -kInfinity2D, kInfinity2D, found));
    EXPECT_EQ(0, manager->OverlapPointAll(Vector2f(10.0f, 0.0f), kAllLayers2D, -kInfinity2D, kInfinity2D, found));
    // Taken literally this area would cover both boxes, but one infinite corner makes the query
    // find nothing.
    EXPECT_EQ(0, manager->OverlapAreaAll(Vector2f(-kInfinity2D, 0.0f), Vector2f(1.0f, 1.0f), kAllLayers2D, -kInfinity2D, kInfinity2D,
                                         found));
}

TEST_F(Query2DTest, AFlatAreaFindsCollidersAlongItsWholeLength)
{
    BoxCollider2D* target = BoxAt("Target", Vector3f(0.0f, 3.0f, 0.0f));
    BoxAt("Aside", Vector3f(2.0f, 3.0f, 0.0f));
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    // A vertical line, a horizontal line and a single point, all with zero area. The target spans
    // x -0.5 to 0.5 and y 2.5 to 3.5. The horizontal line ends at x = 1, short of the other box's
    // edge at 1.5.
    const Vector2f flats[][2] = {{Vector2f(0.0f, -5.0f), Vector2f(0.0f, 5.0f)},
                                 {Vector2f(-1.0f, 3.0f), Vector2f(1.0f, 3.0f)},
                                 {Vector2f(0.2f, 3.2f), Vector2f(0.2f, 3.2f)}};
    for (const auto& pair : flats)
    {
        ASSERT_EQ(1, manager->OverlapAreaAll(pair[0], pair[1], kAllLayers2D, -kInfinity2D, kInfinity2D, found))
            << pair[0].x << "," << pair[0].y << " to " << pair[1].x << "," << pair[1].y;
        EXPECT_EQ(target, found[0]);
        EXPECT_EQ(target, manager->OverlapArea(pair[0], pair[1], kAllLayers2D, -kInfinity2D, kInfinity2D));
    }
    // This line stops at y = 2, below the target's underside at 2.5, so a flat area must not reach
    // past its ends.
    EXPECT_EQ(0, manager->OverlapAreaAll(Vector2f(0.0f, -5.0f), Vector2f(0.0f, 2.0f), kAllLayers2D, -kInfinity2D, kInfinity2D, found));
}

TEST_F(Query2DTest, ARayFromACameraHitsTheCollidersUnderItInDepthOrder)
{
    BoxCollider2D* near = BoxAt("Near", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
    BoxCollider2D* far = BoxAt("Far", Vector3f(0.5f, 0.0f, 10.0f), Vector2f(2.0f, 2.0f));
    BoxAt("Aside", Vector3f(5.0f, 0.0f, 5.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The ray passes x = 0.2, y = 0.1, inside the first two boxes but not the third, which starts
    // at x = 4.5. Distance runs along the ray to each collider's z: from -10 to 0 is 10, and to 10
    // is 20.
    ASSERT_EQ(2, manager->GetRayIntersectionAll(Vector3f(0.2f, 0.1f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f), kInfinity2D, kAllLayers2D,
                                                hits));
    EXPECT_EQ(near, hits[0].collider);
    EXPECT_NEAR(10.0f, hits[0].distance, 1e-4f);
    EXPECT_EQ(far, hits[1].collider);
    EXPECT_NEAR(20.0f, hits[1].distance, 1e-4f);
    // The point is where the ray crosses the collider's plane, so it keeps the ray's x and y.
    EXPECT_EQ(Vector2f(0.2f, 0.1f), hits[1].point);
    // Looking back along -z meets them the other way round.
    ASSERT_EQ(2, manager->GetRayIntersectionAll(Vector3f(0.2f, 0.1f, 20.0f), Vector3f(0.0f, 0.0f, -1.0f), kInfinity2D, kAllLayers2D,
                                                hits));
    // From z = 20 the plane at 10 is nearer than the one at 0, so order follows distance along the
    // ray and not z.
    EXPECT_EQ(far, hits[0].collider);
    // A ray in the plane never crosses a collider's plane.
    EXPECT_EQ(0, manager->GetRayIntersectionAll(Vector3f(-5.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), kInfinity2D, kAllLayers2D, hits));
    RaycastHit2D hit;
    // Only the collider is filled in, which is enough for the lookup to reach the game object.
    hit.collider = near;
    EXPECT_EQ(near->GetGameObjectPtr(), manager->GetRaycastHitGameObject(hit));
}
}
