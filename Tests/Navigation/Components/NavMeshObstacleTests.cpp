/*
 * Checks how NavMeshObstacle stores its size, notices its own movement and joins or leaves the
 * crowd. UpdateState compares the obstacle with the snapshot it last took and raises a change
 * counter when it has to be cut anew; the tests call it by hand with a fixed step to control the
 * time. Crowd membership is instead tested through the manager's UpdateObstacles, which gives the
 * obstacle a crowd handle or takes it away.
 */
#include <cmath>

#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Tests/Navigation/NavComponentTestSupport.h"

namespace nav_mesh_obstacle_tests
{
using NavComponentTest::GameObject;

// Most tests here need no floor, since sizes and movement are worked out by the obstacle alone.
class NavMeshObstacleTest : public NavComponentTest::NavComponentFixture
{
protected:
    NavMeshObstacle* MakeObstacle(const Vector3f& position)
    {
        GameObject* go = Make("obstacle", position);
        return Add<NavMeshObstacle>(*go);
    }
};

TEST_F(NavMeshObstacleTest, FirstUpdateRaisesTheChangeCounter)
{
    NavMeshObstacle* obstacle = MakeObstacle(Vector3f(2.0f, 0.0f, 2.0f));
    ASSERT_NE(nullptr, obstacle);
    EXPECT_EQ(0, obstacle->GetChangeCounter());
    obstacle->UpdateState(0.1f);
    EXPECT_EQ(1, obstacle->GetChangeCounter());
    // Nothing has changed since the first update, so the counter must hold; otherwise an idle
    // obstacle would look changed in every frame.
    obstacle->UpdateState(0.1f);
    EXPECT_EQ(1, obstacle->GetChangeCounter());
}

TEST_F(NavMeshObstacleTest, SizeSettersStoreAsTheirPropertiesSay)
{
    NavMeshObstacle* obstacle = MakeObstacle(Vector3f::zero);
    // The height is kept as half of itself in the y extent, after a minimum of 0.00001 is applied:
    // 3 is stored as 1.5, while 0 and -2 are both stored as 0.000005 and read back as 0.00001.
    struct Case
    {
        float height;
        float extentY;
        float reads;
    } cases[] = {{3.0f, 1.5f, 3.0f}, {0.0f, 0.000005f, 0.00001f}, {-2.0f, 0.000005f, 0.00001f}};
    for (const Case& c : cases)
    {
        obstacle->SetHeight(c.height);
        EXPECT_FLOAT_EQ(c.extentY, obstacle->GetExtents().y);
        EXPECT_FLOAT_EQ(c.reads, obstacle->GetHeight());
    }
    obstacle->SetSize(Vector3f(2.0f, 4.0f, 2.0f));
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 1.0f), obstacle->GetExtents());
    // The radius goes into both the x and the z extent without being halved, with the same
    // minimum.
    obstacle->SetRadius(0.0f);
    EXPECT_EQ(0.00001f, obstacle->GetExtents().x);
    EXPECT_EQ(0.00001f, obstacle->GetExtents().z);
    // The same shape does not refit.
    obstacle->SetSize(Vector3f(3.0f, 3.0f, 3.0f));
    obstacle->SetShape(1);
    EXPECT_EQ(Vector3f(1.5f, 1.5f, 1.5f), obstacle->GetExtents());
    // Without a renderer a capsule fits to the default.
    obstacle->SetShape(0);
    EXPECT_EQ(Vector3f(0.5f, 1.0f, 0.5f), obstacle->GetExtents());
}

TEST_F(NavMeshObstacleTest, UnknownShapeIsReportedAndChangesNothing)
{
    NavMeshObstacle* obstacle = MakeObstacle(Vector3f::zero);
    obstacle->SetSize(Vector3f(3.0f, 3.0f, 3.0f));
    CapturedConsole console;
    obstacle->SetShape(7);
    EXPECT_EQ(1, console.Count("Unknown NavMeshObstacle shape")) << console.Text();
    // Half of the size 3 set above: a refused shape must not refit the obstacle, as a real change
    // of shape would.
    EXPECT_EQ(Vector3f(1.5f, 1.5f, 1.5f), obstacle->GetExtents());
    obstacle->CheckConsistency();
    EXPECT_EQ(0, obstacle->GetShape());
}

TEST_F(NavMeshObstacleTest, SmallMovesAddUpAgainstTheSnapshot)
{
    NavMeshObstacle* obstacle = MakeObstacle(Vector3f::zero);
    obstacle->SetCarving(true);
    obstacle->UpdateState(0.1f); // the settings snapshot
    ASSERT_FALSE(obstacle->IsMoving());
    Transform* t = obstacle->GetTransformPtr();
    // A move of 0.06 is too small to count. The second one is just as small, but the snapshot has
    // stayed at the origin, so the distance is now 0.12 and counts. Measured from frame to frame,
    // a slow obstacle would never be seen to move.
    t->SetPosition(Vector3f(0.06f, 0.0f, 0.0f));
    obstacle->UpdateState(0.1f);
    EXPECT_FALSE(obstacle->IsMoving());
    t->SetPosition(Vector3f(0.12f, 0.0f, 0.0f));
    obstacle->UpdateState(0.1f);
    EXPECT_TRUE(obstacle->IsMoving());
    const int counter = obstacle->GetChangeCounter();
    // At rest for more than the time to stationary: stationary again, cut anew.
    for (int i = 0; i < 5; ++i)
        obstacle->UpdateState(0.1f);
    // Five updates of 0.1 at rest are not yet enough; the sixth goes past the limit.
    EXPECT_TRUE(obstacle->IsMoving());
    obstacle->UpdateState(0.1f);
    EXPECT_FALSE(obstacle->IsMoving());
    // One more than while moving: coming to rest causes a single new cut.
    EXPECT_EQ(counter + 1, obstacle->GetChangeCounter());
}

TEST_F(NavMeshObstacleTest, RotationCountsBySizeAndAngle)
{
    NavMeshObstacle* obstacle = MakeObstacle(Vector3f::zero);
    // A size of 1 gives extents of 0.5, and their squares add up to 0.75.
    obstacle->SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    // Without this the obstacle would have to come to rest before a change counts; here the turn
    // has to raise the counter in the very next update.
    obstacle->SetCarveOnlyStationary(false);
    obstacle->UpdateState(0.1f);
    const int counter = obstacle->GetChangeCounter();
    // 0.1 rad on a unit box: 0.01 * 0.75 * 3 = 0.0225 > 0.01.
    obstacle->GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.1f));
    obstacle->UpdateState(0.1f);
    EXPECT_EQ(counter + 1, obstacle->GetChangeCounter());
}

TEST_F(NavMeshObstacleTest, MovingOrNonCarvingObstaclesJoinTheCrowd)
{
    LoadFloor();
    NavMeshObstacle* obstacle = MakeObstacle(Vector3f(4.0f, 0.0f, 4.0f));
    obstacle->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    // The obstacle enters the crowd in this update, not when its component is added or its
    // velocity is set.
    manager->UpdateObstacles();
    ASSERT_EQ(1, manager->GetObstacleCount());
    // A handle of -1 means that the obstacle has no record in the crowd. Its entry in the manager
    // exists either way.
    const int handle = manager->GetObstacleEntry(0).crowdHandle;
    ASSERT_NE(-1, handle);
    const CrowdObstacle* record = manager->GetCrowdManager()->Obstacle(handle);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(kCrowdObstacleBox, record->shape);
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), record->velocity);
    // Carving at rest leaves the crowd.
    obstacle->SetCarving(true);
    manager->UpdateObstacles();
    // Only the crowd handle is gone; the obstacle stays registered until it is disabled below.
    EXPECT_EQ(-1, manager->GetObstacleEntry(0).crowdHandle);
    obstacle->SetEnabled(false);
    EXPECT_EQ(0, manager->GetObstacleCount());
}

TEST_F(NavMeshObstacleTest, AgentAndObstacleOnOneObjectAreReported)
{
    LoadFloor();
    GameObject* go = Make("both", Vector3f(2.0f, 0.0f, 2.0f));
    ASSERT_NE(nullptr, Add<NavMeshAgent>(*go));
    // Opened between the two components, because the conflict is reported when the second one is
    // added.
    CapturedConsole console;
    ASSERT_NE(nullptr, Add<NavMeshObstacle>(*go));
    EXPECT_EQ(1, console.Count("NavMeshAgent and NavMeshObstacle components are active at the same time.")) << console.Text();
}
}
