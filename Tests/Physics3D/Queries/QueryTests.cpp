/*
 * Places boxes, spheres and capsules at known positions in a fresh physics scene, then checks
 * rays, overlaps and casts against distances that can be worked out by hand. Queries enter through
 * PhysicsScripting, through the fixture's PhysicsManager, through a single collider, or through
 * the raycast service taken from its module slot. The fixture's SetUp must have put the managers
 * in place first, and its TearDown deletes whatever Make created. Apart from the tree rebuild test
 * nothing here steps the simulation, so a collider has to be found by queries as soon as it has
 * been added, moved or changed.
 */
#include <cmath>
#include <limits>
#include <set>

#include "Runtime/Core/Geometry/BatchedRaycastBounds.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Physics3D/Manager/PhysicsScripting.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace query_tests
{
using namespace PhysicsTest;

const float kInfinity = std::numeric_limits<float>::infinity();
// In two's complement -5 is ~4, which leaves only bit 2 clear.
const int kDefaultMask = -5; // every layer but 2

// googletest builds a new fixture object for each test, so colliders and manager settings changed
// in one test do not reach the next.
class QueryTest : public PhysicsFixture
{
protected:
    // Position is the box's centre, so a default box reaches 0.5 to each side: seen from 5 units
    // away its near face is at 4.5, a distance many tests here expect. The object has no
    // Rigidbody, and the result is null if the collider could not be added.
    BoxCollider* BoxAt(const char* name, const Vector3f& position, const Vector3f& size = Vector3f::one)
    {
        GameObject* go = Make(name, position);
        return AddBox(*go, size);
    }
};

TEST_F(QueryTest, PickSurfaceOfNoHeightIsHitExactlyOnItsFace)
{
    // With a height of 0 the top and bottom faces both lie at y = 0, so the ray from y = 10 must
    // report exactly 10. The uneven x and z show that the hit point is taken from the ray and not
    // from the board's centre.
    BoxCollider* board = BoxAt("Board", Vector3f::zero, Vector3f(5000.0f, 0.0f, 5000.0f));
    ASSERT_NE(nullptr, board);
    RaycastHit hit;
    ASSERT_TRUE(PhysicsScripting::Raycast(Vector3f(12.3f, 10.0f, -7.7f), Vector3f(0.0f, -1.0f, 0.0f), kInfinity, kDefaultMask, hit));
    EXPECT_NEAR(0.0f, hit.point.y, 1e-5f);
    EXPECT_FLOAT_EQ(12.3f, hit.point.x);
    EXPECT_FLOAT_EQ(-7.7f, hit.point.z);
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), hit.normal);
    EXPECT_NEAR(10.0f, hit.distance, 1e-5f);
    EXPECT_EQ(0xFFFFFFFFu, hit.faceID);
    EXPECT_EQ(board, hit.collider);
}

TEST_F(QueryTest, RayAlongZMeetsTheNearFaceOfAUnitBox)
{
    BoxCollider* box = BoxAt("Box", Vector3f::zero);
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(0.0f, 0.0f, -5.0f), Vector3f::zAxis), kInfinity, hit, kDefaultMask));
    EXPECT_FLOAT_EQ(4.5f, hit.distance);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, -0.5f), hit.point);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, -1.0f), hit.normal);
    EXPECT_EQ(static_cast<uint32_t>(-1), hit.faceID);
    EXPECT_EQ(box, hit.collider);
    // The face is 4.5 away, so a limit of 4.4 ends the ray 0.1 before it.
    EXPECT_FALSE(manager->Raycast(Ray(Vector3f(0.0f, 0.0f, -5.0f), Vector3f::zAxis), 4.4f, hit, kDefaultMask)) << "too short";
}

TEST_F(QueryTest, ShortDirectionsCastNothing)
{
    BoxAt("Box", Vector3f::zero);
    RaycastHit hit;
    // The pointer is never followed. It is there so that the null check below proves a refused
    // cast clears the collider instead of leaving the old one in place.
    hit.collider = reinterpret_cast<Collider*>(&hit); // anything but null
    EXPECT_FALSE(PhysicsScripting::Raycast(Vector3f(0.0f, 0.0f, -5.0f), Vector3f::zero, kInfinity, -1, hit));
    EXPECT_EQ(nullptr, hit.collider);
    // This direction does point at the box, so the miss can only come from its length being too
    // small to normalise.
    EXPECT_FALSE(PhysicsScripting::Raycast(Vector3f(0.0f, 0.0f, -5.0f), Vector3f(0.0f, 0.0f, 1e-5f), kInfinity, -1, hit));
    EXPECT_TRUE(PhysicsScripting::RaycastAll(Vector3f(0.0f, 0.0f, -5.0f), Vector3f::zero, kInfinity, -1).empty());
    EXPECT_FALSE(PhysicsScripting::RaycastTest(Vector3f(0.0f, 0.0f, -5.0f), Vector3f::zero, kInfinity, -1));
    // A long direction is normalised: distance is along the unit ray.
    ASSERT_TRUE(PhysicsScripting::Raycast(Vector3f(0.0f, 0.0f, -5.0f), Vector3f(0.0f, 0.0f, 7.0f), kInfinity, -1, hit));
    // Without normalising, the ray parameter would be 4.5 / 7, about 0.64.
    EXPECT_FLOAT_EQ(4.5f, hit.distance);
}

TEST_F(QueryTest, RayStartingInsideABoxReportsOnlyWhatLiesBehind)
{
    // A spans -1 to 1 on each axis and so holds the ray's origin. B's near face is at 5 - 0.5 =
    // 4.5, and it is the only hit expected even though the ray also leaves through A's far face.
    BoxCollider* inside = BoxAt("A", Vector3f::zero, Vector3f(2.0f, 2.0f, 2.0f));
    BoxCollider* behind = BoxAt("B", Vector3f(0.0f, 0.0f, 5.0f));
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f::zero, Vector3f::zAxis), kInfinity, hit, -1));
    EXPECT_EQ(behind, hit.collider);
    EXPECT_FLOAT_EQ(4.5f, hit.distance);
    const dynamic_array<RaycastHit>& all = manager->RaycastAll(Ray(Vector3f::zero, Vector3f::zAxis), kInfinity, -1);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(behind, all[0].collider);
    EXPECT_NE(inside, all[0].collider);
}

TEST_F(QueryTest, LayerMasksSelectColliders)
{
    BoxCollider* box = BoxAt("Ignored layer", Vector3f::zero);
    // The layer is set after the collider exists, so the change has to reach a shape that is
    // already in the scene.
    box->GetGameObject().SetLayer(2);
    const Ray ray(Vector3f(0.0f, 0.0f, -5.0f), Vector3f::zAxis);
    RaycastHit hit;
    // Layer 2 answers only to masks with bit 2 set: -1 has every bit and 1 << 2 just that one,
    // while 0, 1 << 3 and the default mask lack it.
    struct Case
    {
        int mask;
        bool hits;
    } cases[] = {{kDefaultMask, false}, {-1, true}, {0, false}, {1 << 2, true}, {1 << 3, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(c.hits, manager->Raycast(ray, kInfinity, hit, c.mask));
        EXPECT_EQ(c.hits, manager->RaycastTest(ray, kInfinity, c.mask));
        EXPECT_EQ(c.hits ? 1u : 0u, manager->RaycastAll(ray, kInfinity, c.mask).size());
        // The small sphere sits at the box's centre, so geometry always allows the overlap and the
        // mask alone decides the answer.
        EXPECT_EQ(c.hits, manager->CheckSphere(Vector3f::zero, 0.1f, c.mask));
    }
}

TEST_F(QueryTest, TriggersAnswerQueriesOnlyWhileRaycastsHitTriggers)
{
    BoxCollider* box = BoxAt("Trigger", Vector3f::zero);
    box->SetIsTrigger(true);
    const Ray ray(Vector3f(0.0f, 0.0f, -5.0f), Vector3f::zAxis);
    RaycastHit hit;
    EXPECT_TRUE(manager->Raycast(ray, kInfinity, hit, -1));
    EXPECT_TRUE(manager->CheckSphere(Vector3f::zero, 0.1f, -1));
    // The same ray and sphere found the trigger just before, so this setting is the only thing
    // that changed. It needs no restoring, because the manager is destroyed in TearDown.
    manager->SetRaycastsHitTriggers(false);
    EXPECT_FALSE(manager->Raycast(ray, kInfinity, hit, -1));
    EXPECT_TRUE(manager->RaycastAll(ray, kInfinity, -1).empty());
    EXPECT_FALSE(manager->CheckSphere(Vector3f::zero, 0.1f, -1));
    EXPECT_TRUE(manager->OverlapSphere(Vector3f::zero, 0.1f, -1).empty());
}

TEST_F(QueryTest, RaycastAllThroughThreeBoxesGivesEachCollider)
{
    // Sets are compared because the order of the hits is not part of what is checked. The near
    // faces lie at 2 - 0.5, 4 - 0.5 and 6 - 0.5; these values are exact in a float, which lets the
    // distances be compared without a tolerance.
    std::set<Collider*> boxes = {BoxAt("One", Vector3f(0.0f, 0.0f, 2.0f)), BoxAt("Two", Vector3f(0.0f, 0.0f, 4.0f)),
                                 BoxAt("Three", Vector3f(0.0f, 0.0f, 6.0f))};
    // Spans x from 2.5 to 3.5, clear of the ray at x = 0.
    BoxAt("Aside", Vector3f(3.0f, 0.0f, 4.0f));
    const dynamic_array<RaycastHit>& all = manager->RaycastAll(Ray(Vector3f::zero, Vector3f::zAxis), kInfinity, -1);
    std::set<Collider*> found;
    std::set<float> distances;
    for (const RaycastHit& hit : all)
    {
        found.insert(hit.collider);
        distances.insert(hit.distance);
    }
    EXPECT_EQ(boxes, found);
    EXPECT_EQ((std::set<float>{1.5f, 3.5f, 5.5f}), distances);
}

TEST_F(QueryTest, OverlapsAndCapsuleCastsFindTheirColliders)
{
    BoxCollider* near = BoxAt("Near", Vector3f::zero);
    BoxCollider* far = BoxAt("Far", Vector3f(10.0f, 0.0f, 0.0f));
    // The sphere reaches down to x = 1 - 0.6 = 0.4, just past Near's face at 0.5, while Far only
    // begins at 9.5.
    const dynamic_array<Collider*>& overlapping = manager->OverlapSphere(Vector3f(1.0f, 0.0f, 0.0f), 0.6f, -1);
    ASSERT_EQ(1u, overlapping.size());
    EXPECT_EQ(near, overlapping[0]);
    EXPECT_FALSE(manager->CheckSphere(Vector3f(5.0f, 0.0f, 0.0f), 1.0f, -1));
    // The capsule's lower end is level with the box and reaches x = -1 + 0.6 = -0.4, which is 0.1
    // inside the face at -0.5.
    EXPECT_TRUE(manager->CheckCapsule(Vector3f(-1.0f, 3.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f), 0.6f, -1));

    RaycastHit hit;
    // The capsule's leading side starts at x = 5.25 and Far's face is at 9.5, which leaves 4.25 to
    // travel.
    ASSERT_TRUE(manager->CapsuleCast(Vector3f(5.0f, -0.5f, 0.0f), Vector3f(5.0f, 0.5f, 0.0f), 0.25f, Vector3f::xAxis, kInfinity, hit, -1));
    EXPECT_EQ(far, hit.collider);
    EXPECT_NEAR(4.25f, hit.distance, 0.01f);
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-3f);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), hit.uv);
    // Starting inside: the closest cast drops the hit at distance 0, the all-hits cast keeps it.
    EXPECT_FALSE(manager->CapsuleCast(Vector3f::zero, Vector3f(0.0f, 0.1f, 0.0f), 0.1f, Vector3f::yAxis, 1.0f, hit, -1));
    const dynamic_array<RaycastHit>& all =
        manager->CapsuleCastAll(Vector3f::zero, Vector3f(0.0f, 0.1f, 0.0f), 0.1f, Vector3f::yAxis, 1.0f, -1);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(near, all[0].collider);
    EXPECT_EQ(0.0f, all[0].distance);
}

TEST_F(QueryTest, SphereAndCapsuleCollidersAreHitOnTheirSurface)
{
    GameObject* ball = Make("Ball", Vector3f(0.0f, 0.0f, 3.0f));
    SphereCollider* sphere = Add<SphereCollider>(*ball, ClassID_SphereCollider);
    GameObject* pill = Make("Pill", Vector3f(4.0f, 0.0f, 0.0f));
    CapsuleCollider* capsule = Add<CapsuleCollider>(*pill, ClassID_CapsuleCollider);
    // The height includes both round ends, so the straight part runs only from y = -1 to 1.
    capsule->SetHeight(3.0f); // along Y: from y = -1.5 to 1.5, radius 0.5
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f::zero, Vector3f::zAxis), kInfinity, hit, -1));
    EXPECT_EQ(sphere, hit.collider);
    EXPECT_NEAR(2.5f, hit.distance, 1e-5f);
    // From y = 5 down to the top at 1.5 is 3.5.
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(4.0f, 5.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)), kInfinity, hit, -1));
    EXPECT_EQ(capsule, hit.collider);
    EXPECT_NEAR(3.5f, hit.distance, 1e-5f) << "the top of the capsule's end sphere";
    EXPECT_NEAR(1.0f, hit.normal.y, 1e-5f);
    // At y = 1 the ray meets the very end of the straight part, where the side is still at x = 4 -
    // 0.5 = 3.5 and the normal is still level.
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(0.0f, 1.0f, 0.0f), Vector3f::xAxis), kInfinity, hit, -1));
    EXPECT_NEAR(3.5f, hit.distance, 1e-5f) << "the side of the cylinder";
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-5f);
}

TEST_F(QueryTest, ColliderRaycastAndBoundsSeeOnlyThatCollider)
{
    BoxCollider* box = BoxAt("Box", Vector3f(0.0f, 0.0f, 3.0f), Vector3f(2.0f, 2.0f, 2.0f));
    RaycastHit hit;
    ASSERT_TRUE(box->Raycast(Ray(Vector3f::zero, Vector3f::zAxis), kInfinity, hit));
    EXPECT_FLOAT_EQ(2.0f, hit.distance);
    EXPECT_EQ(box, hit.collider);
    // The box is 2 deep around z = 3, so its near face is at z = 2, exactly where this ray starts.
    EXPECT_FALSE(box->Raycast(Ray(Vector3f(0.0f, 0.0f, 2.0f), Vector3f::zAxis), kInfinity, hit)) << "on the surface: distance 0";
    const AABB bounds = box->GetBounds();
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 3.0f), bounds.GetCenter());
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), bounds.GetExtent());
    Vector3f closest;
    float sqrDistance;
    // Clamping y = 5 to the bounds' top at 1 gives the closest point. The distance is 4, and it is
    // returned squared, as 16.
    box->ClosestPointOnBounds(Vector3f(0.0f, 5.0f, 3.0f), closest, sqrDistance);
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 3.0f), closest);
    EXPECT_FLOAT_EQ(16.0f, sqrDistance);
}

TEST_F(QueryTest, TheRaycastServiceAppendsAndNamesTheBodyGameObject)
{
    GameObject* parent = Make("Parent", Vector3f(0.0f, 0.0f, 3.0f));
    // The body is on the parent and the collider on the child, so the two possible answers for the
    // hit's game object differ. The service must name the parent.
    AddBody(*parent)->SetUseGravity(false);
    GameObject* child = Make("Child", Vector3f(0.0f, 0.0f, 3.0f), &parent->GetTransform());
    AddBox(*child);
    IRaycast* service = GetRaycastModuleSlot().GetInstalled();
    ASSERT_NE(nullptr, service);
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    // A blank entry put in first shows that the service adds to the array without clearing it, and
    // that a hit which struck nothing names no game object.
    hits.push_back(RaycastHit());
    service->RaycastAll(Ray(Vector3f::zero, Vector3f::zAxis), kInfinity, 0xFFFFFFFFu, hits);
    ASSERT_EQ(2u, hits.size()) << "appended after what was there";
    EXPECT_EQ(parent, service->GetHitGameObject(hits[1]));
    EXPECT_EQ(nullptr, service->GetHitGameObject(hits[0]));
}

TEST_F(QueryTest, SegmentBatchHitsTheNearestNonTriggerAndSkipsShortSegments)
{
    BoxAt("Wall", Vector3f(0.0f, 0.0f, 5.0f));
    BoxCollider* trigger = BoxAt("Trigger", Vector3f(0.0f, 0.0f, 2.0f));
    trigger->SetIsTrigger(true);
    IRaycast* service = GetRaycastModuleSlot().GetInstalled();
    ASSERT_NE(nullptr, service);
    // The first segment crosses the trigger, whose near face is at z = 1.5, before the wall's at
    // 4.5. The second has no length, and the third runs at x = 20, past both boxes.
    const RaycastSegment segments[] = {{0, Vector3f::zero, Vector3f(0.0f, 0.0f, 10.0f)},
                                       {0, Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 1.0f)},
                                       {0, Vector3f(20.0f, 0.0f, 0.0f), Vector3f(20.0f, 0.0f, 10.0f)}};
    BatchedRaycastResult results[3];
    // The return value counts hits, not segments, so only the first result is read afterwards.
    ASSERT_EQ(1, service->BatchSegmentCast(segments, 3, results, 0xFFFFFFFFu, false));
    EXPECT_EQ(0, results[0].segmentIndex);
    EXPECT_FLOAT_EQ(4.5f, results[0].point.z);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, -1.0f), results[0].normal);
}

// A large static scene is rebuilt into a balanced tree before queries and
// after the steps that settle it; colliders moved or removed later must still
// be found where they are, and only there.
TEST_F(QueryTest, StaticCollidersAreFoundWhereTheyAreAcrossTreeRebuilds)
{
    std::vector<BoxCollider*> grid;
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 20; ++z)
            grid.push_back(BoxAt("Cell", Vector3f(float(x) * 2.0f, 0.0f, float(z) * 2.0f)));
    // Cells stand 2 apart and are stored with z running fastest, so x = 14 and z = 22 mean column
    // 7, row 11, index 7 * 20 + 11 = 151.
    const Ray down(Vector3f(14.0f, 5.0f, 22.0f), Vector3f(0.0f, -1.0f, 0.0f));
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(down, kInfinity, hit, -1));
    EXPECT_EQ(grid[7 * 20 + 11], hit.collider);
    EXPECT_FLOAT_EQ(4.5f, hit.distance);

    Step(5);
    BoxCollider* moved = grid[7 * 20 + 11];
    // No step follows the move, so the next two queries must already see the new place. Index 151
    // is odd, which also keeps this cell out of the deactivation of even indices below.
    moved->GetGameObject().GetTransform().SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
    EXPECT_FALSE(manager->Raycast(down, kInfinity, hit, -1)) << "the old place is empty";
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(100.0f, 5.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)), kInfinity, hit, -1));
    EXPECT_EQ(moved, hit.collider);

    // Most of the scene changes at once: removed cells leave no trace, the
    // rest answer after the next steps as before them.
    for (size_t i = 0; i < grid.size(); i += 2)
        grid[i]->GetGameObject().Deactivate(2);
    // Round 0 queries straight after the deactivation, round 1 after four more steps, and both
    // must give the same answers. The cells are deactivated, not deleted, so the pointers in grid
    // stay usable.
    for (int round = 0; round < 2; ++round)
    {
        for (int x = 0; x < 20; ++x)
        {
            SCOPED_TRACE(x);
            const Ray ray(Vector3f(float(x) * 2.0f, 5.0f, 10.0f), Vector3f(0.0f, -1.0f, 0.0f));
            // Rays at z = 10 look down on row 5. For x = 3 that is index 65, which is odd, so the
            // cell was left active and must be hit.
            BoxCollider* expected = grid[x * 20 + 5];
            if (expected == moved)
                continue;
            EXPECT_EQ(manager->Raycast(ray, kInfinity, hit, -1), (x * 20 + 5) % 2 == 1);
        }
        Step(4);
    }
}

TEST_F(QueryTest, SegmentBatchesOverMoreCandidatesThanOneBufferFindEveryHit)
{
    // 300 boxes in a row: the segments' common box holds about 280 of them.
    for (int x = 0; x < 300; ++x)
        BoxAt("Post", Vector3f(float(x), 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    IRaycast* service = GetRaycastModuleSlot().GetInstalled();
    ASSERT_NE(nullptr, service);
    // The outer two values set the width of the segments' common box, from x = 10 to 290. The
    // others lie far apart inside it, so their posts are spread through the candidates.
    const float xs[] = {10.0f, 150.0f, 265.0f, 290.0f};
    std::vector<RaycastSegment> segments;
    for (float x : xs)
        segments.push_back({0, Vector3f(x, 0.0f, -5.0f), Vector3f(x, 0.0f, 5.0f)});
    std::vector<BatchedRaycastResult> results(segments.size());
    // Posts are 0.5 wide and 1 apart, so a segment at a whole x crosses one post only and four
    // segments give four hits.
    ASSERT_EQ(4, service->BatchSegmentCast(segments.data(), 4, results.data(), 0xFFFFFFFFu, false));
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // Results are expected in the order of the segments, each carrying its own segment's
        // index.
        EXPECT_EQ(i, results[i].segmentIndex);
        EXPECT_FLOAT_EQ(xs[i], results[i].point.x);
        // Half of the post's 0.5 depth, on the side the segment comes from.
        EXPECT_FLOAT_EQ(-0.25f, results[i].point.z);
    }
}
}
