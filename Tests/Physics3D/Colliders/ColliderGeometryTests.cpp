/*
 * Colliders are set up through their transform and their own settings, and the physics shape that
 * results is read back: geometry, pose, flags, actor and contact offset. No test here runs a
 * simulation step, so a setter's effect has to be visible as soon as it returns. Without a body a
 * collider sits on a static actor whose pose carries the centre; under a body its shape belongs to
 * the body's actor, and the shape's local pose carries it. The last test feeds a box stored in an
 * older layout through the guided reader.
 */
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace collider_geometry_tests
{
using namespace PhysicsTest;

class ColliderGeometryTest : public PhysicsFixture
{
protected:
    // The scale is in place before a collider is added, so the first shape built already has to
    // take it into account.
    GameObject* Scaled(const char* name, const Vector3f& scale)
    {
        GameObject* go = Make(name);
        go->GetTransform().SetLocalScale(scale);
        return go;
    }
};

TEST_F(ColliderGeometryTest, PrimitiveSizesFollowTheScaleAndNeverVanish)
{
    struct Case
    {
        const char* name;
        int classID;
        Vector3f scale;
        // Captureless lambdas convert to this plain function pointer. Their static_casts are valid
        // only because classID in the same row names the type they cast to.
        void (*configure)(Collider&);
        Vector3f expected; // box: half extents; sphere: (radius); capsule: (radius, half height)
    };
    // Sizes are scaled, then kept above a tiny positive minimum. The sphere takes the largest
    // axis: 0.5 * 3 = 1.5. The Y capsule takes its radius from the scale across it, 0.5 * 2 = 1,
    // and its cylinder is 10 * 1 less two caps of 1, so the half height is 4. The box ignores the
    // sign of a scale: -2 gives a half extent of 1, while 0 gives the minimum.
    const Case cases[] = {
        {"capsule without a cylinder", ClassID_CapsuleCollider, Vector3f::one, [](Collider&) {}, Vector3f(0.5f, 0.5e-5f, 0.0f)},
        {"capsule shorter than its caps", ClassID_CapsuleCollider, Vector3f::one,
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetHeight(0.5f); }, Vector3f(0.5f, 0.5e-5f, 0.0f)},
        {"capsule of no height", ClassID_CapsuleCollider, Vector3f::one,
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetHeight(0.0f); }, Vector3f(0.5f, 0.5e-5f, 0.0f)},
        {"sphere on (1,3,1)", ClassID_SphereCollider, Vector3f(1.0f, 3.0f, 1.0f), [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(0.5f); },
         Vector3f(1.5f, 0.0f, 0.0f)},
        {"Y capsule on (2,1,1)", ClassID_CapsuleCollider, Vector3f(2.0f, 1.0f, 1.0f),
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetHeight(10.0f); }, Vector3f(1.0f, 4.0f, 0.0f)},
        {"box on (-2,1,0)", ClassID_BoxCollider, Vector3f(-2.0f, 1.0f, 0.0f), [](Collider&) {},
         Vector3f(1.0f, 0.5f, 1.1920929e-7f)},
        {"box of no height", ClassID_BoxCollider, Vector3f::one,
         [](Collider& c) { static_cast<BoxCollider&>(c).SetSize(Vector3f(5000.0f, 0.0f, 5000.0f)); },
         Vector3f(2500.0f, 1.1920929e-7f, 2500.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* go = Scaled(c.name, c.scale);
        Collider* collider = Add<Collider>(*go, c.classID);
        ASSERT_NE(nullptr, collider);
        c.configure(*collider);
        physx::PxShape* shape = collider->GetShape();
        ASSERT_NE(nullptr, shape);
        physx::PxBoxGeometry box;
        physx::PxSphereGeometry sphere;
        physx::PxCapsuleGeometry capsule;
        // Each getter returns true only for a shape of its own kind, so the shape itself picks the
        // branch. A shape that is neither box nor sphere has to be a capsule.
        if (shape->getBoxGeometry(box))
        {
            EXPECT_FLOAT_EQ(c.expected.x, box.halfExtents.x);
            EXPECT_FLOAT_EQ(c.expected.y, box.halfExtents.y);
            EXPECT_FLOAT_EQ(c.expected.z, box.halfExtents.z);
        }
        else if (shape->getSphereGeometry(sphere))
        {
            EXPECT_FLOAT_EQ(c.expected.x, sphere.radius);
        }
        else
        {
            ASSERT_TRUE(shape->getCapsuleGeometry(capsule));
            EXPECT_FLOAT_EQ(c.expected.x, capsule.radius);
            EXPECT_FLOAT_EQ(c.expected.y, capsule.halfHeight);
        }
    }
}

TEST_F(ColliderGeometryTest, CapsuleDirectionsTurnTheShapeOntoTheirAxis)
{
    const Vector3f axes[] = {Vector3f::xAxis, Vector3f::yAxis, Vector3f::zAxis};
    for (int direction = 0; direction < 3; ++direction)
    {
        SCOPED_TRACE(direction);
        GameObject* go = Make("Capsule", Vector3f(float(direction) * 10.0f, 0.0f, 0.0f));
        CapsuleCollider* capsule = Add<CapsuleCollider>(*go, ClassID_CapsuleCollider);
        capsule->SetHeight(4.0f);
        capsule->SetDirection(direction);
        capsule->ReCreate();
        // Composing both poses gives the shape's world pose, whether the turn is held by the actor
        // or by the shape's local pose.
        const physx::PxTransform pose = capsule->GetShape()->getActor()->getGlobalPose() * capsule->GetShape()->getLocalPose();
        // PhysX capsules lie along their local x axis, so rotating that axis shows where the
        // capsule points. A capsule looks the same from both ends, so the sign of the dot product
        // is dropped.
        const physx::PxVec3 axis = pose.q.rotate(physx::PxVec3(1.0f, 0.0f, 0.0f));
        EXPECT_NEAR(1.0f, std::fabs(axis.dot(physx::PxVec3(axes[direction].x, axes[direction].y, axes[direction].z))), 1e-6f);
        // The capsule's bounds reach along its axis and never below its radius across.
        const AABB bounds = capsule->GetBounds();
        // A height of 4 with its caps included reaches 2 from the centre along the axis, and the
        // radius of 0.5 is what remains across it.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(k == direction ? 2.0f : 0.5f, bounds.GetExtent()[k], 1e-5f);
    }
}

TEST_F(ColliderGeometryTest, CentreMovesTheShapeOnItsStaticActor)
{
    GameObject* go = Make("Box", Vector3f(1.0f, 2.0f, 3.0f));
    go->GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    BoxCollider* box = AddBox(*go);
    box->SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    const physx::PxTransform pose = box->GetShape()->getActor()->getGlobalPose();
    // The centre's 1 is doubled by the scale and added to the position's 2, giving 4. Once the
    // transform is at the origin, only the scaled centre, 2, is left.
    EXPECT_FLOAT_EQ(4.0f, pose.p.y) << "the centre is scaled with the transform";
    go->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(2.0f, box->GetShape()->getActor()->getGlobalPose().p.y) << "the static actor follows its transform";
}

TEST_F(ColliderGeometryTest, ScaleChangesRebuildTheGeometry)
{
    GameObject* go = Make("Ball");
    SphereCollider* sphere = Add<SphereCollider>(*go, ClassID_SphereCollider);
    physx::PxSphereGeometry geometry;
    // The shape exists already, so this change has to replace its geometry. The largest axis wins:
    // 0.5 * 4 = 2, and the bounds are 2 on x and y as well, although those scales are 1.
    go->GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 4.0f));
    ASSERT_TRUE(sphere->GetShape()->getSphereGeometry(geometry));
    EXPECT_FLOAT_EQ(2.0f, geometry.radius);
    const AABB bounds = sphere->GetBounds();
    EXPECT_EQ(Vector3f(2.0f, 2.0f, 2.0f), bounds.GetExtent());
}

TEST_F(ColliderGeometryTest, ChildCollidersSitOnTheBodyAndMoveItsCentreOfMass)
{
    GameObject* parent = Make("Body", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody* body = AddBody(*parent);
    // Make takes world positions, so the child is 2 to the side of its body. As the body's only
    // collider, it alone decides the centre of mass.
    GameObject* child = Make("Part", Vector3f(2.0f, 5.0f, 0.0f), &parent->GetTransform());
    BoxCollider* box = AddBox(*child);
    ASSERT_EQ(body, box->GetRigidbody());
    EXPECT_EQ(static_cast<physx::PxRigidActor*>(body->GetActor()), box->GetShape()->getActor());
    EXPECT_NEAR(2.0f, body->GetActor()->getCMassLocalPose().p.x, 1e-5f);
    // The centre moves the box from 2 to 1 in the body's frame, and both the shape's pose and the
    // mass have to follow.
    box->SetCenter(Vector3f(-1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(1.0f, body->GetActor()->getCMassLocalPose().p.x, 1e-5f) << "a new centre always updates the mass";
    EXPECT_NEAR(1.0f, box->GetShape()->getLocalPose().p.x, 1e-5f);
}

TEST_F(ColliderGeometryTest, AttachmentSkipsInactiveAndIgnoredBodies)
{
    GameObject* top = Make("Top");
    Rigidbody* topBody = AddBody(*top);
    GameObject* middle = Make("Middle", Vector3f::zero, &top->GetTransform());
    Rigidbody* middleBody = AddBody(*middle);
    GameObject* leaf = Make("Leaf", Vector3f::zero, &middle->GetTransform());
    BoxCollider* box = AddBox(*leaf);
    EXPECT_EQ(middleBody, box->GetRigidbody());
    // The argument is a body to pass over, so the search continues up the hierarchy past
    // middleBody. This is the answer needed while that body is being removed.
    EXPECT_EQ(topBody, box->FindNewAttachedRigidbody(middleBody));
    // Removing the nearest body moves the shape to the next one up, then to a static actor.
    DestroyObjectWithChecks(middleBody);
    EXPECT_EQ(topBody, box->GetRigidbody());
    DestroyObjectWithChecks(topBody);
    EXPECT_EQ(nullptr, box->GetRigidbody());
    ASSERT_NE(nullptr, box->GetShape()) << "on a static actor of its own";
    EXPECT_EQ(physx::PxActorType::eRIGID_STATIC, box->GetShape()->getActor()->getType());
}

TEST_F(ColliderGeometryTest, TriggersAreNeverSimulationShapes)
{
    GameObject* go = Make("Box");
    Rigidbody* body = AddBody(*go);
    BoxCollider* box = AddBox(*go, Vector3f(2.0f, 2.0f, 2.0f));
    body->SetMass(3.0f);
    box->SetIsTrigger(true);
    const physx::PxShapeFlags flags = box->GetShape()->getFlags();
    EXPECT_FALSE(flags & physx::PxShapeFlag::eSIMULATION_SHAPE);
    EXPECT_TRUE(flags & physx::PxShapeFlag::eTRIGGER_SHAPE);
    // A trigger adds no volume to the mass properties, so the body falls back to unit inertia even
    // though its mass is 3.
    EXPECT_EQ(physx::PxVec3(1.0f), body->GetActor()->getMassSpaceInertiaTensor()) << "only triggers: unit inertia";
    box->SetIsTrigger(false);
    EXPECT_TRUE(box->GetShape()->getFlags() & physx::PxShapeFlag::eSIMULATION_SHAPE);
    // A solid cube has inertia m * (a * a + b * b) / 12 about each axis: 3 * (4 + 4) / 12 = 2.
    EXPECT_NEAR(3.0f * 8.0f / 12.0f, body->GetActor()->getMassSpaceInertiaTensor().x, 1e-4f) << "a 2-unit cube of mass 3";
}

TEST_F(ColliderGeometryTest, ContactOffsetSetBeforeTheShapeIsKept)
{
    GameObject* go = Make("Box");
    BoxCollider* box = AddBox(*go);
    // Disabling drops the shape, so the offset set next can only be kept by the collider itself,
    // which has to apply it when enabling builds a new shape.
    box->SetEnabled(false);
    ASSERT_EQ(nullptr, box->GetShape());
    box->SetContactOffset(0.07f);
    {
        CapturedConsole console;
        // Zero is refused with an error and must leave the earlier 0.07 in place, which the checks
        // at the end confirm.
        box->SetContactOffset(0.0f);
        EXPECT_TRUE(console.Contains("Contact offset must be greater than zero"));
    }
    box->SetEnabled(true);
    ASSERT_NE(nullptr, box->GetShape());
    EXPECT_FLOAT_EQ(0.07f, box->GetShape()->getContactOffset());
    EXPECT_FLOAT_EQ(0.07f, box->GetContactOffset());
}

TEST_F(ColliderGeometryTest, IgnoreSetsAreSortedAndSymmetricThroughTheManager)
{
    BoxCollider* a = AddBox(*Make("A"));
    BoxCollider* b = AddBox(*Make("B", Vector3f(3.0f, 0.0f, 0.0f)));
    // Ignoring itself has no effect.
    a->SetIgnoreCollision(*a, true);
    EXPECT_FALSE(a->IsIgnoring(*a));
    manager->IgnoreCollision(*a, *b, true);
    // The repeated call must not add a second entry: one removal, made with the arguments swapped,
    // has to clear the pair.
    manager->IgnoreCollision(*a, *b, true);
    EXPECT_TRUE(a->IsIgnoring(*b));
    EXPECT_TRUE(b->IsIgnoring(*a));
    manager->IgnoreCollision(*b, *a, false);
    EXPECT_FALSE(a->IsIgnoring(*b));
    // With one collider disabled the manager logs an error and changes neither, so a does not end
    // up ignoring b on its own.
    b->SetEnabled(false);
    CapturedConsole console;
    manager->IgnoreCollision(*a, *b, true);
    EXPECT_TRUE(console.Contains("Ignore collision failed. Both colliders need to be activated when calling IgnoreCollision"));
    EXPECT_FALSE(a->IsIgnoring(*b));
}

// A box as the first class version stored it: half its size, as "m_Extents".
struct StoredVersion1Box
{
    Vector3f extents = Vector3f(1.0f, 2.0f, 0.25f);
    Vector3f center = Vector3f(0.0f, 0.5f, 0.0f);
    static const char* GetTypeString() { return "BoxCollider"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version, the two names and their order make up the stored layout, so changing any of
        // them changes what the test covers.
        transfer.SetVersion(1);
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
};

TEST_F(ColliderGeometryTest, FirstVersionBoxesDoubleTheirStoredExtents)
{
    // The starting size of 7 differs from the expected result, so a read that left the box alone
    // would fail.
    BoxCollider* box = AddBox(*Make("Old"), Vector3f(7.0f, 7.0f, 7.0f));
    StoredVersion1Box old;
    TypeTree tree;
    GenerateValueTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
    // The tree and the bytes come from the same struct. The count returned shows that the whole
    // record was consumed; after that, extents (1, 2, 0.25) become the size (2, 4, 0.5), while the
    // centre is taken as stored.
    EXPECT_EQ(bytes.size(), SceneTransferTest::ReadObjectGuided(*box, tree, bytes, 0));
    EXPECT_EQ(Vector3f(2.0f, 4.0f, 0.5f), box->GetSize());
    EXPECT_EQ(Vector3f(0.0f, 0.5f, 0.0f), box->GetCenter());
}
}
