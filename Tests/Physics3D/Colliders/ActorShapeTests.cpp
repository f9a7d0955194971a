// An actor collides with its one shape directly or through a compound of its
// shapes: poses, shape changes and filtering must not tell the two apart.
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace actor_shape_tests
{
using namespace PhysicsTest;
using namespace physx;

// The tests share one body slot. A body left in it is released by TearDown, so a test that
// releases its own must set the slot back to null. The two collider tests leave it null and build
// their objects through the base fixture instead.
class ActorShapeTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // The base SetUp has to come first, because it provides the SDK and the material fetched
        // here, which every createShape below dereferences.
        GetPhysicsSDK()->getMaterials(&material, 1, 0);
        // A floor whose top is y = 0.
        floor = GetPhysicsSDK()->createRigidStatic(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)));
        // Box geometry takes half extents: 0.5 around y = -0.5 puts the top at 0, and the floor
        // reaches 20 units each way in x and z.
        floor->createShape(PxBoxGeometry(PxVec3(20.0f, 0.5f, 20.0f)), *material);
        GetPhysicsScene()->addActor(*floor);
    }
    void TearDown() override
    {
        if (body != nullptr)
            body->release();
        floor->release();
        PhysicsFixture::TearDown();
    }

    PxShape* AddCube(const PxTransform& local)
    {
        // The half extent of 0.5 makes a unit cube. It is created in the actor's frame and moved
        // afterwards, so body must be set before the call.
        PxShape* shape = body->createShape(PxBoxGeometry(PxVec3(0.5f)), *material);
        shape->setLocalPose(local);
        return shape;
    }

    // Shape changes do not wake a body: the test wakes it.
    float RestingHeight(int steps = 150)
    {
        // The default 150 steps cover the fall from the heights used here, y = 3 or 5, and the
        // settling. The result is the height of the actor's origin, not of its lowest shape.
        body->wakeUp();
        Step(steps);
        return body->getGlobalPose().p.y;
    }

    PxMaterial* material = nullptr;
    PxRigidStatic* floor = nullptr;
    PxRigidDynamic* body = nullptr;
};

TEST_F(ActorShapeTest, TheActorRestsWhereItsShapesPosesPutThem)
{
    struct Case
    {
        const char* name;
        // The second offset is a filler when shapes is 1, as the loop reads only that many.
        PxVec3 offsets[2];
        int shapes;
        // The expected height is 0.5 minus the lowest offset. A cube held 1 above the actor
        // touches the floor when its centre is at 0.5, which leaves the actor's origin at -0.5,
        // below the floor's top.
        float restingY;
    };
    const Case cases[] = {
        {"one cube in the actor's frame", {PxVec3(0.0f), PxVec3(0.0f)}, 1, 0.5f},
        {"one cube held 1 above the actor", {PxVec3(0.0f, 1.0f, 0.0f), PxVec3(0.0f)}, 1, -0.5f},
        {"one cube held 1 below the actor", {PxVec3(0.0f, -1.0f, 0.0f), PxVec3(0.0f)}, 1, 1.5f},
        {"two cubes side by side", {PxVec3(-1.0f, 0.0f, 0.0f), PxVec3(1.0f, 0.0f, 0.0f)}, 2, 0.5f},
    };
    for (const Case& c : cases)
    {
        body = GetPhysicsSDK()->createRigidDynamic(PxTransform(PxVec3(0.0f, 3.0f, 0.0f)));
        for (int i = 0; i < c.shapes; ++i)
            AddCube(PxTransform(c.offsets[i]));
        GetPhysicsScene()->addActor(*body);
        EXPECT_NEAR(c.restingY, RestingHeight(), 0.05f) << c.name;
        body->release();
        // Without this, TearDown would release the last body a second time.
        body = nullptr;
    }
}

// Each change is made with the actor lifted off the floor, then it falls and rests.
TEST_F(ActorShapeTest, ShapesAddedMovedAndDetachedTakeEffect)
{
    body = GetPhysicsSDK()->createRigidDynamic(PxTransform(PxVec3(0.0f, 3.0f, 0.0f)));
    AddCube(PxTransform());
    GetPhysicsScene()->addActor(*body);
    ASSERT_NEAR(0.5f, RestingHeight(), 0.05f);
    // Height 5 clears the floor even with a cube hung 2 below, whose underside is then at 2.5.
    // Zeroing both velocities makes the next fall start upright and at rest, whatever the last
    // landing left behind.
    auto lift = [this]() {
        body->setGlobalPose(PxTransform(PxVec3(0.0f, 5.0f, 0.0f)), true);
        body->setLinearVelocity(PxVec3(0.0f), true);
        body->setAngularVelocity(PxVec3(0.0f), true);
    };

    lift();
    // The actor is already in the scene, so it goes from one shape to two while live. Its origin
    // then rests at 0.5 + 1 = 1.5.
    PxShape* leg = AddCube(PxTransform(PxVec3(0.0f, -1.0f, 0.0f)));
    EXPECT_NEAR(1.5f, RestingHeight(), 0.05f) << "a second shape below";
    lift();
    leg->setLocalPose(PxTransform(PxVec3(0.0f, -2.0f, 0.0f)));
    EXPECT_NEAR(2.5f, RestingHeight(), 0.05f) << "that shape moved further down";
    lift();
    // From here on leg is not used again; the shape that remains is fetched from the actor.
    body->detachShape(*leg, true);
    EXPECT_NEAR(0.5f, RestingHeight(), 0.05f) << "one shape again";

    PxShape* only = nullptr;
    ASSERT_EQ(1u, body->getShapes(&only, 1, 0));
    lift();
    only->setLocalPose(PxTransform(PxVec3(0.0f, 1.0f, 0.0f)));
    EXPECT_NEAR(-0.5f, RestingHeight(), 0.05f) << "the one shape moved off the actor's frame";
    lift();
    only->setLocalPose(PxTransform());
    EXPECT_NEAR(0.5f, RestingHeight(), 0.05f) << "the one shape back in the actor's frame";
}

// The first Bullet shape lives in the kit shape's own block, later ones
// alone: each replacement takes effect and the actor goes cleanly.
TEST_F(ActorShapeTest, AShapesGeometryReplacedTwiceTakesEffectEachTime)
{
    body = GetPhysicsSDK()->createRigidDynamic(PxTransform(PxVec3(0.0f, 3.0f, 0.0f)));
    PxShape* cube = AddCube(PxTransform());
    GetPhysicsScene()->addActor(*body);
    ASSERT_NEAR(0.5f, RestingHeight(), 0.05f);
    // One size is larger than the first cube and one smaller. A centred cube rests with its origin
    // at its half size, so the height alone tells whether the new geometry is the one colliding.
    const float halfSizes[] = {1.0f, 0.25f};
    for (float half : halfSizes)
    {
        body->setGlobalPose(PxTransform(PxVec3(0.0f, 5.0f, 0.0f)), true);
        body->setLinearVelocity(PxVec3(0.0f), true);
        cube->setGeometry(PxBoxGeometry(PxVec3(half)));
        EXPECT_NEAR(half, RestingHeight(), 0.05f) << "half size " << half;
        PxBoxGeometry box;
        ASSERT_TRUE(cube->getBoxGeometry(box));
        EXPECT_EQ(half, box.halfExtents.x);
    }
}

TEST_F(ActorShapeTest, ACollidersOwnBodyFrameIsExactlyItsShapesPose)
{
    GameObject* go = Make("Turned", Vector3f(5000.3f, 1.7f, -42.1f));
    go->GetTransform().SetRotation(AxisAngleToQuaternion(Normalize(Vector3f(1.0f, 2.0f, 3.0f)), 0.7f));
    AddBody(*go);
    BoxCollider* box = AddBox(*go);
    ASSERT_NE(nullptr, box->GetShape());
    const PxTransform local = box->GetShape()->getLocalPose();
    // The comparison is exact on purpose. With a position of 5000.3 and an arbitrary turn,
    // deriving the local pose by way of world space could leave rounding residue, which a
    // tolerance would hide.
    EXPECT_TRUE(local.p == PxVec3(0.0f));
    EXPECT_TRUE(local.q.x == 0.0f && local.q.y == 0.0f && local.q.z == 0.0f && local.q.w == 1.0f);
}

// A body of two colliders, the lower one ignoring a one-shape floor (away from
// the fixture's): it stands on the upper one, and on the lower once allowed.
TEST_F(ActorShapeTest, AnIgnoredChildOfACompoundPassesThroughAOneShapeFloor)
{
    // The fixture's floor ends at x = 20, so only the floor made here can hold the body up.
    const float x = 100.0f;
    GameObject* floorObject = Make("Floor", Vector3f(x, -0.5f, 0.0f));
    BoxCollider* floorBox = AddBox(*floorObject, Vector3f(8.0f, 1.0f, 8.0f));
    GameObject* parent = Make("Body", Vector3f(x, 3.0f, 0.0f));
    AddBody(*parent);
    GameObject* upper = Make("Upper", Vector3f(x, 3.0f, 0.0f), &parent->GetTransform());
    AddBox(*upper);
    GameObject* lower = Make("Lower", Vector3f(x, 2.0f, 0.0f), &parent->GetTransform());
    BoxCollider* lowerBox = AddBox(*lower);

    manager->IgnoreCollision(*lowerBox, *floorBox, true);
    Step(150);
    // The upper box is centred on the body, so the body rests at 0.5 with the ignored lower box
    // sunk in the floor.
    EXPECT_NEAR(0.5f, parent->GetTransform().GetPosition().y, 0.05f);
    manager->IgnoreCollision(*lowerBox, *floorBox, false);
    // The body is lifted first so that the lower box meets the floor from above instead of
    // starting inside it. It is 1 below the body, hence 1.5.
    parent->GetTransform().SetPosition(Vector3f(x, 3.0f, 0.0f));
    Step(150);
    EXPECT_NEAR(1.5f, parent->GetTransform().GetPosition().y, 0.05f) << "the lower collider stands on the floor again";
}

// Damping set between steps slows the body from the next step on, and
// clearing it again stops the slowing.
TEST_F(ActorShapeTest, DampingChangedBetweenStepsTakesEffect)
{
    // At height 500 and beyond the floor's edge, both bodies stay in free fall for the whole 30
    // steps. The undamped one is the reference; it is not in the shared slot, so the test releases
    // it itself.
    PxRigidDynamic* steady = GetPhysicsSDK()->createRigidDynamic(PxTransform(PxVec3(-50.0f, 500.0f, 0.0f)));
    body = GetPhysicsSDK()->createRigidDynamic(PxTransform(PxVec3(50.0f, 500.0f, 0.0f)));
    for (PxRigidDynamic* falling : {steady, body})
    {
        falling->createShape(PxBoxGeometry(PxVec3(0.5f)), *material);
        GetPhysicsScene()->addActor(*falling);
    }
    Step(10);
    ASSERT_EQ(steady->getLinearVelocity().y, body->getLinearVelocity().y);

    body->setLinearDamping(5.0f);
    Step(10);
    const float damped = body->getLinearVelocity().y;
    // Falling speeds are negative, so the slower body has the greater value.
    EXPECT_GT(damped, steady->getLinearVelocity().y + 1.0f) << "the damped body falls much slower";

    body->setLinearDamping(0.0f);
    const float before = steady->getLinearVelocity().y;
    Step(10);
    // The speeds already differ, so the gains over the same ten steps are compared.
    EXPECT_FLOAT_EQ(steady->getLinearVelocity().y - before, body->getLinearVelocity().y - damped)
        << "undamped again, both gain the same speed";
    steady->release();
}
}
