/*
 * Checks the rigidbody component against the live Box2D world: where its body is created, which
 * body holds a collider's fixtures, how mass is worked out and how steps are written back to
 * transforms. Most tests build game objects, add components in a chosen order, and compare the
 * component's answers with the raw b2Body or fixture. Colliders attach to the nearest rigidbody up
 * the hierarchy, or else to the shared ground body, with their shapes in that body's space. An
 * inactive object has no Box2D body, which some tests use to set values before one exists.
 */
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Scene/Lifecycle/BatchDelete.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace rigidbody2d_tests
{
using namespace Physics2DTest;

const float kPiInBodyTest = 3.14159265f;

Quaternionf TurnZ(float degrees)
{
    return Physics2DRotationZ(degrees * kPiInBodyTest / 180.0f);
}

std::vector<Vector2f> BodyVertices(const Collider2D& collider)
{
    std::vector<Vector2f> out;
    // Box2D keeps polygon vertices in the body's space, which is what the callers compare. The
    // cast is unchecked, so the collider needs at least one fixture and its first shape has to be
    // a polygon.
    const b2PolygonShape* shape = static_cast<const b2PolygonShape*>(collider.GetFixture(0)->GetShape());
    for (int i = 0; i < shape->m_count; ++i)
        out.push_back(Vector2f(shape->m_vertices[i].x, shape->m_vertices[i].y));
    return out;
}

// Finds the corner at whatever index it has, as Box2D may order a polygon's vertices differently
// from the list a test gives; 1e-4 absorbs rounding from scale and offset.
bool HasCorner(const std::vector<Vector2f>& vertices, const Vector2f& p)
{
    for (const Vector2f& v : vertices)
    {
        if (std::fabs(v.x - p.x) < 1e-4f && std::fabs(v.y - p.y) < 1e-4f)
            return true;
    }
    return false;
}

// A rigidbody's fields as a file holds them, before any check.
struct StoredBody2D
{
    float mass;
    float linearDrag;
    float gravityScale;
    uint8_t interpolate;
    uint8_t sleeping;
    uint8_t detection;
    static const char* GetTypeString() { return "Rigidbody2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(linearDrag, "m_LinearDrag");
        transfer.Transfer(gravityScale, "m_GravityScale");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Transfer(sleeping, "m_SleepingMode");
        transfer.Transfer(detection, "m_CollisionDetection");
        // Three floats and three single bytes make 15 bytes; the align pads the data to 16.
        transfer.Align();
    }
};

class Rigidbody2DTest : public Physics2DFixture
{
};

TEST_F(Rigidbody2DTest, ABodyStartsWhereItsTransformIsAndTakesTheColliderIntoItsOwnSpace)
{
    GameObject* go = Make("Crate", Vector3f(10.0f, 0.0f, 0.0f));
    go->GetTransform().SetRotation(TurnZ(30.0f));
    go->GetTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    // With the box added before the rigidbody, its fixture is first built on the ground body and
    // has to move to the new one.
    BoxCollider2D* box = AddBox(*go);
    ASSERT_EQ(GetPhysics2DGroundBody(), box->GetFixtureBody()) << "no rigidbody yet";
    Rigidbody2D* body = AddBody(*go);
    ASSERT_NE(nullptr, body);
    ASSERT_NE(nullptr, body->GetBody());
    EXPECT_EQ(body, box->GetAttachedRigidbody());
    EXPECT_EQ(body->GetBody(), box->GetFixtureBody());
    EXPECT_EQ(1, box->GetShapeCount());
    EXPECT_NEAR(10.0f, body->GetBody()->GetPosition().x, 1e-5f);
    EXPECT_NEAR(30.0f * kPiInBodyTest / 180.0f, body->GetBody()->GetAngle(), 1e-5f);
    // Scaled by (2, 1), centred on the body, not turned: the body carries the turn.
    const std::vector<Vector2f> corners = BodyVertices(*box);
    ASSERT_EQ(4u, corners.size());
    for (const Vector2f& c : {Vector2f(-1.0f, -0.5f), Vector2f(1.0f, -0.5f), Vector2f(1.0f, 0.5f), Vector2f(-1.0f, 0.5f)})
        EXPECT_TRUE(HasCorner(corners, c)) << c.x << ", " << c.y;
    EXPECT_EQ(b2_dynamicBody, body->GetBody()->GetType());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(body), body->GetBody()->GetUserData().pointer);
}

TEST_F(Rigidbody2DTest, AChildColliderSitsOnItsAncestorsBodyAndRebuildsOnlyWhenItMovesItself)
{
    GameObject* parent = Make("Parent", Vector3f(5.0f, 5.0f, 0.0f));
    parent->GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    Rigidbody2D* body = AddBody(*parent);
    body->SetGravityScale(0.0f);
    GameObject* child = Make("Child", Vector3f::zero, &parent->GetTransform());
    child->GetTransform().SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    BoxCollider2D* box = AddBox(*child);
    ASSERT_EQ(body->GetBody(), box->GetFixtureBody());
    // Offset (2, 0) in body space: the parent's scale is baked in, its position is not.
    for (const Vector2f& c : {Vector2f(1.0f, -1.0f), Vector2f(3.0f, -1.0f), Vector2f(3.0f, 1.0f), Vector2f(1.0f, 1.0f)})
        EXPECT_TRUE(HasCorner(BodyVertices(*box), c)) << c.x << ", " << c.y;

    // A rebuild would make a new fixture, so an unchanged address after the parent's move is taken
    // as the sign that the body alone took the new pose.
    const b2Fixture* before = box->GetFixture(0);
    parent->GetTransform().SetPosition(Vector3f(-3.0f, 1.0f, 0.0f));
    parent->GetTransform().SetRotation(TurnZ(45.0f));
    EXPECT_EQ(before, box->GetFixture(0)) << "the body moves, the fixture stays";
    EXPECT_NEAR(-3.0f, body->GetBody()->GetPosition().x, 1e-5f);
    EXPECT_NEAR(45.0f * kPiInBodyTest / 180.0f, body->GetBody()->GetAngle(), 1e-5f);
    // The child's own move changes its offset in body space to (0, 2), so the shape has to be
    // built again, now reaching from (-1, 1) to (1, 3).
    child->GetTransform().SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(1, box->GetShapeCount());
    EXPECT_TRUE(HasCorner(BodyVertices(*box), Vector2f(-1.0f, 1.0f)));
    EXPECT_TRUE(HasCorner(BodyVertices(*box), Vector2f(1.0f, 3.0f)));
}

TEST_F(Rigidbody2DTest, RemovingARigidbodyHandsItsCollidersToTheNextBodyUpOrTheGround)
{
    GameObject* root = Make("Root", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* rootBody = AddBody(*root);
    GameObject* middle = Make("Middle", Vector3f(1.0f, 0.0f, 0.0f), &root->GetTransform());
    Rigidbody2D* middleBody = AddBody(*middle);
    GameObject* leaf = Make("Leaf", Vector3f(2.0f, 0.0f, 0.0f), &middle->GetTransform());
    CircleCollider2D* circle = AddCircle(*leaf);
    ASSERT_EQ(middleBody->GetBody(), circle->GetFixtureBody());
    DestroyObjectWithChecks(middleBody);
    ASSERT_EQ(1, circle->GetShapeCount());
    EXPECT_EQ(rootBody->GetBody(), circle->GetFixtureBody());
    EXPECT_EQ(rootBody, circle->GetAttachedRigidbody());
    // Leaf's position is given in world space, so it lies 2 from the root, not 1 + 2. In middle's
    // space the circle's x was 1; handing it over has to express it in the root's.
    EXPECT_NEAR(2.0f, static_cast<const b2CircleShape*>(circle->GetFixture(0)->GetShape())->m_p.x, 1e-5f);
    DestroyObjectWithChecks(rootBody);
    EXPECT_EQ(GetPhysics2DGroundBody(), circle->GetFixtureBody());
    EXPECT_EQ(nullptr, circle->GetAttachedRigidbody());
}

// Bodies destroyed with their game objects are deleted on the batch-delete
// thread while the main thread files, steps and removes others. Their
// destructors find them off the manager's lists already and must leave the
// manager to the main thread (the thread checker reports any write there).
TEST_F(Rigidbody2DTest, BodiesDeletedOnTheBatchDeleteThreadLeaveTheManagerToTheMainThread)
{
    // The earlier state is kept so that the thread is stopped at the end only if this test started
    // it, and later tests find it as it was.
    const bool wasRunning = IsBatchDeleteThreadRunning();
    StartBatchDeleteThread();
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    Rigidbody2D* kept = AddBody(*Make("Kept"));
    ASSERT_NE(nullptr, kept);
    const int bodies = GetPhysics2DWorld()->GetBodyCount();
    for (int round = 0; round < 20; ++round)
    {
        std::vector<GameObject*> gone;
        GameObject* go = SceneTest::MakePlacedGameObject(gone, "Gone", Vector3f::zero, nullptr);
        AddBox(*go);
        Rigidbody2D* body = AddBody(*go);
        ASSERT_NE(nullptr, body);
        EXPECT_EQ(0, manager->GetDepthBucketOf(*body));
        DestroyObjectWithChecks(go);
        // Stepping straight after the destroy lets the main thread use the manager while the
        // deletion may still be under way; twenty rounds give that overlap many chances.
        Step();
    }
    if (!wasRunning)
        StopBatchDeleteThread();
    EXPECT_EQ(bodies, GetPhysics2DWorld()->GetBodyCount());
    EXPECT_EQ(0, manager->GetDepthBucketOf(*kept));
}

TEST_F(Rigidbody2DTest, TheMassRuleTakesTheAmountFromTheMassAndTheSpreadFromTheSolidFixtures)
{
    GameObject* go = Make("Dumbbell");
    Rigidbody2D* body = AddBody(*go);
    body->SetMass(3.0f);
    GameObject* left = Make("Left", Vector3f(-1.0f, 0.0f, 0.0f), &go->GetTransform());
    GameObject* right = Make("Right", Vector3f(2.0f, 0.0f, 0.0f), &go->GetTransform());
    AddBox(*left);
    AddBox(*right);
    b2Body* b = body->GetBody();
    EXPECT_FLOAT_EQ(3.0f, b->GetMass());
    // Two unit boxes of density 1: centre (0.5, 0); about it each has 1/6 + 1.5^2.
    EXPECT_NEAR(0.5f, body->GetCenterOfMass().x, 1e-5f);
    // Per box the inertia is 1/6 about its own centre plus 1.5 squared for the shift, together
    // 4.8333 for both. The fixtures weigh 2 and the body 3, so this is scaled by 3/2 to 7.25.
    const float fixtureInertia = 2.0f * (1.0f / 6.0f + 2.25f);
    EXPECT_NEAR(fixtureInertia * 3.0f / 2.0f, body->GetInertia(), 1e-4f);

    GameObject* sensor = Make("Sensor", Vector3f(10.0f, 0.0f, 0.0f), &go->GetTransform());
    BoxCollider2D* trigger = AddBox(*sensor, Vector2f(4.0f, 4.0f));
    // The box is solid until this call and at density 1 would weigh 16, pulling the centre towards
    // x 10, so the switch must make the mass spread be worked out again.
    trigger->SetIsTrigger(true);
    EXPECT_FLOAT_EQ(3.0f, b->GetMass());
    EXPECT_NEAR(0.5f, body->GetCenterOfMass().x, 1e-5f) << "a trigger adds nothing";
    EXPECT_NEAR(fixtureInertia * 1.5f, body->GetInertia(), 1e-4f);

    body->SetInertia(5.0f);
    EXPECT_FLOAT_EQ(5.0f, body->GetInertia());
    body->SetCenterOfMass(Vector2f(0.0f, 1.0f));
    EXPECT_NEAR(1.0f, body->GetCenterOfMass().y, 1e-5f);
    // A fixed angle sets aside the inertia and centre given above: the centre goes back to the 0.5
    // of the fixtures, while the mass of 3 stays.
    body->SetFixedAngle(true);
    body->AddTorque(10.0f, kForceMode2DImpulse);
    EXPECT_EQ(0.0f, b->GetAngularVelocity()) << "a body that cannot turn";
    EXPECT_FLOAT_EQ(3.0f, b->GetMass());
    EXPECT_NEAR(0.5f, body->GetCenterOfMass().x, 1e-5f) << "the override serves only a body that turns";
}

// A small collider far from its body's origin: its inertia lies below the rounding
// of mass x distance squared, which Box2D's own mass sums cannot take.
TEST_F(Rigidbody2DTest, ASmallColliderFarFromItsBodyOriginBuildsChangesAndTurns)
{
    GameObject* go = Make("Crane");
    Rigidbody2D* body = AddBody(*go);
    body->SetGravityScale(0.0f);
    BoxCollider2D* hook = AddBox(*go, Vector2f(0.1f, 0.1f));
    // For mass 1 the box's own inertia is (0.01 + 0.01) / 12, about 0.0017. At (137, 41.1) the
    // distance squared is about 20458, where neighbouring floats lie about 0.002 apart, so adding
    // that term and taking it away again can lose the inertia entirely.
    const Vector2f offsets[] = {Vector2f(100.0f, 30.0f), Vector2f(137.0f, 41.1f), Vector2f(2000.0f, 0.5f)};
    for (const Vector2f& offset : offsets)
    {
        hook->SetOffset(offset);
        ASSERT_EQ(1, hook->GetShapeCount()) << offset.x;
        EXPECT_FLOAT_EQ(1.0f, hook->GetFixture(0)->GetDensity());
        EXPECT_FLOAT_EQ(1.0f, body->GetBody()->GetMass());
        EXPECT_NEAR(offset.x, body->GetCenterOfMass().x, 1e-3f);
        EXPECT_NEAR(offset.y, body->GetCenterOfMass().y, 1e-3f);
    }
    hook->SetOffset(Vector2f(137.0f, 41.1f));
    // In Box2D a change of type or of fixed rotation sums the mass anew, so both are switched
    // there and back while the collider is far out.
    body->SetIsKinematic(true);
    body->SetIsKinematic(false);
    body->SetFixedAngle(true);
    body->SetFixedAngle(false);
    EXPECT_FLOAT_EQ(1.0f, hook->GetFixture(0)->GetDensity());
    body->AddTorque(1.0f, kForceMode2DImpulse);
    EXPECT_GT(body->GetBody()->GetAngularVelocity(), 0.0f) << "its own inertia still lets the body turn";

    // An inertia asked for below what Box2D can hold that far out still lets the body turn.
    body->SetInertia(0.0001f);
    body->GetBody()->SetAngularVelocity(0.0f);
    body->AddTorque(1.0f, kForceMode2DImpulse);
    EXPECT_GT(body->GetBody()->GetAngularVelocity(), 0.0f);
    hook->SetOffset(Vector2f(0.0f, 0.0f));
    // Back at the origin there is no distance term to swamp it, and the requested 0.0001 is
    // reported as it was asked for.
    EXPECT_FLOAT_EQ(0.0001f, body->GetInertia());
}

TEST_F(Rigidbody2DTest, ABodyMadeAtANonFinitePoseStartsAtTheOrigin)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only x is bad, yet the good y of 2 is dropped as well: the position is taken whole or not at
    // all.
    GameObject* lost = Make("Lost", Vector3f(nan, 2.0f, 0.0f));
    Rigidbody2D* body = AddBody(*lost);
    ASSERT_NE(nullptr, body->GetBody());
    EXPECT_EQ(0.0f, body->GetBody()->GetPosition().x);
    EXPECT_EQ(0.0f, body->GetBody()->GetPosition().y);

    GameObject* turned = Make("Turned", Vector3f(3.0f, 1.0f, 0.0f));
    // A bad rotation throws out the whole pose, so the finite position (3, 1) becomes the origin
    // too.
    turned->GetTransform().SetRotation(Quaternionf(0.0f, 0.0f, nan, 1.0f));
    body = AddBody(*turned);
    ASSERT_NE(nullptr, body->GetBody());
    EXPECT_EQ(0.0f, body->GetBody()->GetAngle());
    EXPECT_EQ(0.0f, body->GetBody()->GetPosition().x);
    Step(1);
}

TEST_F(Rigidbody2DTest, WithoutABodyOnlyTheStoredValuesAnswer)
{
    GameObject* go = Make("Asleep");
    // Inactive before the rigidbody is added, the object gets no Box2D body until SetActive(true)
    // below.
    go->SetActive(false);
    Rigidbody2D* body = AddBody(*go);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(nullptr, body->GetBody());
    body->SetMass(7.0f);
    body->SetInertia(5.0f);
    EXPECT_FLOAT_EQ(7.0f, body->GetMass());
    // Without a Box2D body the inertia reads 0 in spite of the 5 just set, whereas mass is
    // answered from the stored field.
    EXPECT_FLOAT_EQ(0.0f, body->GetInertia());
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_FALSE(body->IsSimulated());
    EXPECT_EQ(0.0f, body->GetVelocity().x);
    go->SetActive(true);
    ASSERT_NE(nullptr, body->GetBody());
    EXPECT_FLOAT_EQ(7.0f, body->GetBody()->GetMass());
    EXPECT_TRUE(body->IsSimulated());
}

TEST_F(Rigidbody2DTest, LoadedValuesAreClampedIntoRange)
{
    struct Case
    {
        const char* name;
        StoredBody2D stored;
        float expectMass, expectGravity;
        // Modes out of range fall back to a default, not to the nearest limit: interpolation 7 or
        // 3 gives 0, sleeping 9 or 3 gives 1, detection 5 or 2 gives 0. Mass and gravity do go to
        // the nearest limit: mass 0 becomes 0.0001 and gravity -5000000 becomes -1000000.
        int expectInterpolate, expectSleeping, expectDetection;
    } cases[] = {
        {"too light", {0.0f, -1.0f, 1.0f, 7, 9, 5}, 0.0001f, 1.0f, 0, 1, 0},
        {"too heavy", {2000000.0f, 3000000.0f, -5000000.0f, 3, 3, 2}, 1000000.0f, -1000000.0f, 0, 1, 0},
        {"in range", {2.0f, 0.5f, 0.5f, 2, 2, 1}, 2.0f, 0.5f, 2, 2, 1},
    };
    GameObject* go = Make("Loaded");
    Rigidbody2D* body = AddBody(*go);
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TypeTree tree;
        GenerateValueTree(c.stored, tree);
        SceneTransferTest::ReadObjectGuided(*body, tree, WriteSequential(c.stored, 0), 0);
        body->CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectMass, body->GetMass());
        EXPECT_FLOAT_EQ(c.expectGravity, body->GetGravityScale());
        EXPECT_GE(body->GetLinearDrag(), 0.0f);
        EXPECT_LE(body->GetLinearDrag(), 1000000.0f);
        EXPECT_EQ(c.expectInterpolate, body->GetInterpolation());
        EXPECT_EQ(c.expectSleeping, body->GetSleepMode());
        EXPECT_EQ(c.expectDetection, body->GetCollisionDetectionMode());
    }
}

TEST_F(Rigidbody2DTest, TheStepWritesTheBodyBackKeepingTiltAndDepth)
{
    GameObject* go = Make("Sprite", Vector3f(0.0f, 10.0f, 3.0f));
    const float half = 15.0f * kPiInBodyTest / 180.0f;
    go->GetTransform().SetRotation(Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half))); // 30 degrees about x
    Rigidbody2D* body = AddBody(*go);
    AddBox(*go);
    body->SetAngularVelocity(90.0f);
    body->SetAngularDrag(0.0f);
    // Fifty steps of 0.02 s make one second, in which the undamped 90 degrees per second also turn
    // the body by a quarter, so the write-back has to combine a real turn with the tilt.
    Step(50);
    const Vector3f p = go->GetTransform().GetPosition();
    EXPECT_NEAR(body->GetBody()->GetPosition().y, p.y, 1e-5f);
    EXPECT_LT(p.y, 6.0f) << "one second of free fall";
    EXPECT_FLOAT_EQ(3.0f, p.z) << "z is the transform's own";
    const Quaternionf q = go->GetTransform().GetRotation();
    EXPECT_NEAR(body->GetBody()->GetAngle(), Physics2DAngleOfRotation(q), 1e-4f);
    // The tilt about x survives: the local y axis still leans out of the plane by 30 degrees.
    const Vector3f up = RotateVectorByQuat(q, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(std::sin(30.0f * kPiInBodyTest / 180.0f), std::fabs(up.z), 1e-4f);
}

TEST_F(Rigidbody2DTest, BodiesAreFiledByDepthUpToTheLastBucket)
{
    GameObject* root = Make("Root");
    Rigidbody2D* rootBody = AddBody(*root);
    Transform* parent = &root->GetTransform();
    GameObject* deepest = nullptr;
    // The levels in between carry no rigidbody. Depth counts transforms, not bodies, so the lowest
    // object is at depth 70 and is held to the last bucket, 63.
    for (int depth = 1; depth <= 70; ++depth)
    {
        deepest = Make("Level", Vector3f::zero, parent);
        parent = &deepest->GetTransform();
    }
    Rigidbody2D* deepBody = AddBody(*deepest);
    EXPECT_EQ(0, manager->GetDepthBucketOf(*rootBody));
    EXPECT_EQ(63, manager->GetDepthBucketOf(*deepBody));
    deepest->SetActive(false);
    EXPECT_EQ(nullptr, deepBody->GetBody());
    EXPECT_EQ(-1, manager->GetDepthBucketOf(*deepBody)) << "a body that went leaves its bucket";
}

TEST_F(Rigidbody2DTest, ANonFinitePoseIsWrittenBackAtTheOriginAtRest)
{
    GameObject* go = Make("Lost", Vector3f(4.0f, 4.0f, 0.0f));
    Rigidbody2D* body = AddBody(*go);
    body->SetGravityScale(0.0f);
    // Written straight into Box2D, the NaN bypasses the component's setters. The step spreads it
    // to the position, and the write-back then resets pose and velocity together, the finite y
    // included.
    body->GetBody()->SetLinearVelocity(b2Vec2(std::numeric_limits<float>::quiet_NaN(), 1.0f));
    Step(1);
    EXPECT_EQ(0.0f, go->GetTransform().GetPosition().x);
    EXPECT_EQ(0.0f, go->GetTransform().GetPosition().y);
    EXPECT_EQ(0.0f, body->GetBody()->GetLinearVelocity().y);
    EXPECT_EQ(0.0f, body->GetBody()->GetAngle());
}

TEST_F(Rigidbody2DTest, SleepModesDecideHowABodyStartsAndWhetherItMaySleep)
{
    struct Case
    {
        int mode;
        bool startsAwake;
        bool sleepsAtRest;
    } cases[] = {{kRigidbody2DNeverSleep, true, false}, {kRigidbody2DStartAwake, true, true}, {kRigidbody2DStartAsleep, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        GameObject* go = Make("Sleeper");
        // The start mode takes effect when the Box2D body is made, so the object stays inactive
        // until the mode is set.
        go->SetActive(false);
        Rigidbody2D* body = AddBody(*go);
        body->SetSleepMode(c.mode);
        body->SetGravityScale(0.0f);
        go->SetActive(true);
        ASSERT_NE(nullptr, body->GetBody());
        EXPECT_EQ(c.startsAwake, body->IsAwake());
        // Each body is woken, so the steps below test only whether it may fall asleep. Sixty steps
        // are 1.2 s, beyond the half second of rest that Box2D asks for.
        body->SetSleeping(false);
        Step(60);
        EXPECT_EQ(c.sleepsAtRest, body->IsSleeping());
    }
}

TEST_F(Rigidbody2DTest, ASleepingBodyIsNotWrittenBackAndAScriptMoveWakesIt)
{
    GameObject* go = Make("Rock", Vector3f(0.0f, 2.0f, 0.0f));
    Rigidbody2D* body = AddBody(*go);
    body->SetSleeping(true);
    go->GetTransform().SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    // A script move wakes the body, so sleep is asked for again after the transform was written.
    body->SetSleeping(true);
    // Moved behind the body's back, the transform is not written over while the body sleeps.
    body->GetBody()->SetTransform(b2Vec2(7.0f, 7.0f), 0.0f);
    body->SetSleeping(true);
    Step(1);
    EXPECT_FLOAT_EQ(2.0f, go->GetTransform().GetPosition().y);
    // A script move of the transform teleports the body and wakes it.
    go->GetTransform().SetPosition(Vector3f(-3.0f, 1.0f, 0.0f));
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FLOAT_EQ(-3.0f, body->GetBody()->GetPosition().x);
    EXPECT_FLOAT_EQ(1.0f, body->GetBody()->GetPosition().y);
}

TEST_F(Rigidbody2DTest, InterpolationShowsTheBodyBetweenItsLastTwoSteps)
{
    // Frames of 0.025 s over steps of 0.02 s give five steps in four frames, so the frame times
    // run through different fractions of a step.
    time->SetCaptureFramerate(40); // every frame 0.025 s: the frames fall between the steps
    GameObject* go = Make("Smooth", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody2D* body = AddBody(*go);
    body->SetInterpolation(kRigidbody2DInterpolate);
    int checkedBetween = 0;
    for (int frame = 0; frame < 16; ++frame)
    {
        time->Update();
        // Ends up as the pose before the frame's last step: when two steps fall in one frame, the
        // loop overwrites it with the start of the second.
        float beforeLast = body->GetPosition().y;
        int steps = 0;
        while (time->StepFixedTime())
        {
            beforeLast = body->GetPosition().y;
            manager->FixedUpdate();
            ++steps;
        }
        manager->Interpolate();
        // The list that interpolation walks is made at the write-back of the first step.
        if (steps == 0 || frame < 2)
            continue;
        const float latest = body->GetPosition().y;
        // A fraction of 0.25 shows three quarters of the earlier pose and one quarter of the
        // latest, so the picture trails the body by up to one step.
        const float t = Physics2DInterpolationFraction(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime());
        EXPECT_NEAR(beforeLast * (1.0f - t) + latest * t, go->GetTransform().GetPosition().y, 1e-4f) << "frame " << frame;
        if (t > 0.0f && t < 1.0f && beforeLast != latest)
        {
            ++checkedBetween;
            // The engine's own interpolated write does not move the body.
            EXPECT_NE(latest, go->GetTransform().GetPosition().y);
            EXPECT_EQ(latest, body->GetPosition().y);
        }
    }
    EXPECT_TRUE(manager->IsInterpolationListed(*body));
    // Guards against a loop that skipped its checks: at least three frames must have shown a pose
    // strictly between two steps.
    EXPECT_GT(checkedBetween, 2);
}
}
