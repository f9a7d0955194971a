/*
 * Checks that the joint components turn their stored settings into the right kit joints. Most
 * tests make a body with a joint through MakeJoint, call setters on the component and read the
 * result from the kit joint behind it; others step the scene and watch the body move. They go from
 * the shared frames and connections through hinge, spring, fixed, character and configurable
 * joints to the kit's own creation functions. Changing a setting can replace the kit joint, so
 * some tests have to fetch it again.
 */
#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/Physics3D/Joints/CharacterJoint.h"
#include "Runtime/Physics3D/Joints/ConfigurableJoint.h"
#include "Runtime/Physics3D/Joints/HingeJoint.h"
#include "Runtime/Physics3D/Joints/SimpleJoints.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace joint_tests
{
using PhysicsTest::GameObject;
using PhysicsTest::PhysicsFixture;
using namespace physx;

// Absolute tolerance for values that pass through degree conversion or quaternions. Values that
// are merely handed on are mostly compared exactly.
const float kTolerance = 1e-4f;

void ExpectVec(const PxVec3& expected, const PxVec3& actual, float tolerance = kTolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class JointFixture : public PhysicsFixture
{
protected:
    // A body (with a unit box) at a position, and a joint of the class on it.
    template<class T>
    T* MakeJoint(int classID, const char* name, const Vector3f& position, Rigidbody** bodyOut = nullptr)
    {
        // The body is in place before the joint is added, so the joint has an actor to attach to
        // from the start. An active object therefore gets its kit joint at once, without any
        // setter being called.
        GameObject* go = Make(name, position);
        AddBox(*go);
        Rigidbody* body = AddBody(*go);
        if (bodyOut != nullptr)
            *bodyOut = body;
        return Add<T>(*go, classID);
    }

    // Makes a body without a joint, for use as the other end of a connection.
    Rigidbody* MakeBody(const char* name, const Vector3f& position)
    {
        GameObject* go = Make(name, position);
        AddBox(*go);
        return AddBody(*go);
    }
};

// --- Joint base: frames ------------------------------------------------------------------------------

TEST_F(JointFixture, FramesPutTheAxisOnXAndTheAnchorOnBothSides)
{
    HingeJoint* hinge = MakeJoint<HingeJoint>(ClassID_HingeJoint, "door", Vector3f(2.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, hinge);
    ASSERT_NE(nullptr, hinge->GetKitJoint());
    hinge->SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
    // The axis has length 3 on purpose: the frame has to hold its direction as a unit vector.
    hinge->SetAxis(Vector3f(0.0f, 0.0f, 3.0f));
    PxJoint* joint = hinge->GetKitJoint();
    const PxTransform own = joint->getLocalPose(PxJointActorIndex::eACTOR0);
    const PxTransform world = joint->getLocalPose(PxJointActorIndex::eACTOR1);
    // The own side keeps the anchor in the body's space; the body stands at x = 2, so the world
    // side gets (2, 1, 0).
    ExpectVec(PxVec3(0.0f, 1.0f, 0.0f), own.p);
    // Connected to the world: the connected anchor follows the anchor in world space.
    ExpectVec(PxVec3(2.0f, 1.0f, 0.0f), world.p);
    EXPECT_EQ(Vector3f(2.0f, 1.0f, 0.0f), hinge->GetConnectedAnchor());
    ExpectVec(PxVec3(0.0f, 0.0f, 1.0f), own.q.getBasisVector0());
    ExpectVec(PxVec3(0.0f, 0.0f, 1.0f), world.q.getBasisVector0());
    EXPECT_NEAR(1.0f, own.q.magnitude(), kTolerance);
}

TEST_F(JointFixture, AnchorOnTheAxisAndDegenerateAxisStillGiveUnitFrames)
{
    // The cases are a plain axis, an anchor lying on the axis, and an axis of length 0.001. The
    // last is too short to give a direction, so the frame falls back to x.
    struct Case
    {
        Vector3f anchor;
        Vector3f axis;
        PxVec3 expectedX;
    };
    const Case cases[] = {
        {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), PxVec3(1.0f, 0.0f, 0.0f)},
        {Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), PxVec3(1.0f, 0.0f, 0.0f)},
        {Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.001f, 0.0f), PxVec3(1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        HingeJoint* hinge = MakeJoint<HingeJoint>(ClassID_HingeJoint, "hinge", Vector3f::zero);
        ASSERT_NE(nullptr, hinge);
        hinge->SetAnchor(c.anchor);
        hinge->SetAxis(c.axis);
        const PxTransform pose = hinge->GetKitJoint()->getLocalPose(PxJointActorIndex::eACTOR0);
        EXPECT_NEAR(1.0f, pose.q.magnitude(), kTolerance);
        ExpectVec(c.expectedX, pose.q.getBasisVector0());
        // The degenerate axis is only replaced in the frame, not in storage.
        EXPECT_EQ(c.axis, hinge->GetAxis());
    }
}

TEST_F(JointFixture, ConnectedAnchorFollowsTheAnchorOnlyWhenAutoConfigured)
{
    Rigidbody* other = MakeBody("other", Vector3f(5.0f, 0.0f, 0.0f));
    HingeJoint* hinge = MakeJoint<HingeJoint>(ClassID_HingeJoint, "own", Vector3f::zero);
    hinge->SetConnectedBody(PPtr<Rigidbody>(other));
    hinge->SetAnchor(Vector3f(1.0f, 0.0f, 0.0f));
    // The anchor is at x = 1 in the world and the other body at x = 5, so in that body's space the
    // point is at 1 - 5 = -4.
    EXPECT_EQ(Vector3f(-4.0f, 0.0f, 0.0f), hinge->GetConnectedAnchor());
    ExpectVec(PxVec3(-4.0f, 0.0f, 0.0f), hinge->GetKitJoint()->getLocalPose(PxJointActorIndex::eACTOR1).p);

    // From here on the connected anchor is kept as it is: the own anchor moves to 2 and the stored
    // -4 stays.
    hinge->SetAutoConfigureConnectedAnchor(false);
    hinge->SetAnchor(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3f(-4.0f, 0.0f, 0.0f), hinge->GetConnectedAnchor());
    ExpectVec(PxVec3(2.0f, 0.0f, 0.0f), hinge->GetKitJoint()->getLocalPose(PxJointActorIndex::eACTOR0).p);
}

TEST_F(JointFixture, AxisChangesOnlyRotationsAndAnchorOnlyPositions)
{
    HingeJoint* hinge = MakeJoint<HingeJoint>(ClassID_HingeJoint, "hinge", Vector3f::zero);
    PxJoint* joint = hinge->GetKitJoint();
    // The pose is written past the component as a marker. If SetAxis also rebuilt the position,
    // the 7s would be gone.
    joint->setLocalPose(PxJointActorIndex::eACTOR0, PxTransform(PxVec3(7.0f, 7.0f, 7.0f)));
    hinge->SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
    const PxTransform afterAxis = joint->getLocalPose(PxJointActorIndex::eACTOR0);
    ExpectVec(PxVec3(7.0f, 7.0f, 7.0f), afterAxis.p);
    ExpectVec(PxVec3(0.0f, 1.0f, 0.0f), afterAxis.q.getBasisVector0());

    // Now the rotation is the marker. The stored axis is y, so an identity rotation after
    // SetAnchor shows that the anchor setter did not rebuild it.
    joint->setLocalPose(PxJointActorIndex::eACTOR0, PxTransform(PxVec3(0.0f)));
    hinge->SetAnchor(Vector3f(0.0f, 0.0f, 2.0f));
    const PxTransform afterAnchor = joint->getLocalPose(PxJointActorIndex::eACTOR0);
    ExpectVec(PxVec3(0.0f, 0.0f, 2.0f), afterAnchor.p);
    EXPECT_TRUE(afterAnchor.q.isIdentity());
}

TEST_F(JointFixture, ConnectingToTheOwnBodyIsRefusedWithOneMessagePerCall)
{
    Rigidbody* other = MakeBody("other", Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody* own = nullptr;
    FixedJoint* joint = MakeJoint<FixedJoint>(ClassID_FixedJoint, "own", Vector3f::zero, &own);
    // A valid connection is made first, so that the refused calls have something they could
    // damage.
    joint->SetConnectedBody(PPtr<Rigidbody>(other));
    CapturedConsole console;
    joint->SetConnectedBody(PPtr<Rigidbody>(own));
    joint->SetConnectedBody(PPtr<Rigidbody>(own));
    EXPECT_EQ(2, console.Count("It is illegal for a joint to connect a rigid body to itself."));
    // The refusal leaves both the stored reference and the kit joint's second actor on the other
    // body.
    EXPECT_EQ(other->GetInstanceID(), joint->GetConnectedBody().GetInstanceID());
    PxRigidActor* actors[2];
    joint->GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(own->GetActor(), actors[0]);
    EXPECT_EQ(other->GetActor(), actors[1]);
}

TEST_F(JointFixture, BreakThresholdsAndSwitchesReachTheKit)
{
    FixedJoint* joint = MakeJoint<FixedJoint>(ClassID_FixedJoint, "own", Vector3f::zero);
    PxJoint* kit = joint->GetKitJoint();
    PxReal force = 0.0f, torque = 0.0f;
    kit->getBreakForce(force, torque);
    // The largest float stands for a joint that does not break. Setting the force later leaves the
    // torque at this value.
    EXPECT_EQ(3.40282347e38f, force);
    EXPECT_EQ(3.40282347e38f, torque);
    joint->SetBreakForce(25.0f);
    kit->getBreakForce(force, torque);
    EXPECT_EQ(25.0f, force);
    EXPECT_EQ(3.40282347e38f, torque);
    // The kit joint points back to its component through userData, which leads from a kit joint to
    // its owner.
    EXPECT_EQ(joint, kit->userData);

    joint->SetEnablePreprocessing(false);
    EXPECT_TRUE(kit->getConstraintFlags() & PxConstraintFlag::eDISABLE_PREPROCESSING);
    // Turning preprocessing off also gives the constraint a small response threshold; turning it
    // on again takes this back to zero.
    EXPECT_EQ(1e-8f, kit->getConstraint()->getMinResponseThreshold());
    joint->SetEnablePreprocessing(true);
    EXPECT_FALSE(kit->getConstraintFlags() & PxConstraintFlag::eDISABLE_PREPROCESSING);
    EXPECT_EQ(0.0f, kit->getConstraint()->getMinResponseThreshold());
    joint->SetEnableCollision(true);
    EXPECT_TRUE(kit->getConstraintFlags() & PxConstraintFlag::eCOLLISION_ENABLED);
}

TEST_F(JointFixture, InactiveJointHasNoKitJointAndItsSettersOnlyStore)
{
    SpringJoint* spring = MakeJoint<SpringJoint>(ClassID_SpringJoint, "spring", Vector3f::zero);
    ASSERT_NE(nullptr, spring->GetKitJoint());
    // Deactivating the object removes the kit joint, so a pointer taken earlier must not be used
    // after this.
    spring->GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(nullptr, spring->GetKitJoint());
    spring->SetSpring(55.0f);
    spring->SetAnchor(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(nullptr, spring->GetKitJoint());
    spring->GetGameObjectPtr()->SetActive(true);
    // Activation builds a new kit joint from the stored values, including those set in the
    // meantime. For a spring joint it is a distance joint.
    PxDistanceJoint* kit = static_cast<PxDistanceJoint*>(spring->GetKitJoint());
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(55.0f, kit->getStiffness());
    ExpectVec(PxVec3(1.0f, 2.0f, 3.0f), kit->getLocalPose(PxJointActorIndex::eACTOR0).p);
}

// --- Hinge -------------------------------------------------------------------------------------------

TEST_F(JointFixture, HingeLimitsAreNegatedClampedAndGetAContactDistance)
{
    struct Case
    {
        float min, max, contact;
        float lower, upper, contactDistance;
    };
    // 177 degrees in radians: 177 / 180 * pi = 3.0892.
    const float r177 = 3.0892328f;
    // The kit's angle runs the other way, so the limits change sign and swap ends: -10 to 40
    // becomes -40 to 10. Limits of 200 are cut to 177 first. A contact distance of 0 comes out as
    // 0.2 rad, while a given 30 degrees is converted.
    const Case cases[] = {
        {-200.0f, 200.0f, 0.0f, -r177, r177, 0.2f},
        {-10.0f, 40.0f, 0.0f, -40.0f / 180.0f * PxPi, 10.0f / 180.0f * PxPi, 0.2f},
        {20.0f, 20.0f, 0.0f, -20.0f / 180.0f * PxPi, -20.0f / 180.0f * PxPi, 0.2f},
        {-90.0f, 90.0f, 30.0f, -PxPi / 2.0f, PxPi / 2.0f, 30.0f / 180.0f * PxPi},
    };
    for (const Case& c : cases)
    {
        HingeJoint* hinge = MakeJoint<HingeJoint>(ClassID_HingeJoint, "hinge", Vector3f::zero);
        JointLimits limits = {c.min, 0.0f, 0.0f, c.max, 0.0f, 0.0f, c.contact};
        hinge->SetLimits(limits);
        // Setting limits also switches them on; no separate call is made here.
        EXPECT_TRUE(hinge->GetUseLimits());
        PxRevoluteJoint* kit = static_cast<PxRevoluteJoint*>(hinge->GetKitJoint());
        // The type is asserted before the flags and limits are read, because the static cast above
        // does not check it.
        ASSERT_EQ(PxJointConcreteType::eREVOLUTE, kit->getConcreteType());
        EXPECT_TRUE(kit->getRevoluteJointFlags() & PxRevoluteJointFlag::eLIMIT_ENABLED);
        const PxJointAngularLimitPair pair = kit->getLimit();
        EXPECT_NEAR(c.lower, pair.lower, kTolerance);
        EXPECT_NEAR(c.upper, pair.upper, kTolerance);
        EXPECT_NEAR(c.contactDistance, pair.contactDistance, kTolerance);
    }
}

TEST_F(JointFixture, HingeMotorAndSpringExcludeEachOtherAndTheSpringMakesAD6Joint)
{
    HingeJoint* hinge = MakeJoint<HingeJoint>(ClassID_HingeJoint, "hinge", Vector3f::zero);
    hinge->SetMotor(JointMotor{90.0f, 5.0f, 1});
    PxRevoluteJoint* revolute = static_cast<PxRevoluteJoint*>(hinge->GetKitJoint());
    // The component takes degrees per second and the kit radians: 90 becomes pi / 2.
    EXPECT_NEAR(PxPi / 2.0f, revolute->getDriveVelocity(), kTolerance);
    EXPECT_EQ(5.0f, revolute->getDriveForceLimit());
    EXPECT_TRUE(revolute->getRevoluteJointFlags() & PxRevoluteJointFlag::eDRIVE_ENABLED);
    // The last motor value of 1 arrives as the free spin flag.
    EXPECT_TRUE(revolute->getRevoluteJointFlags() & PxRevoluteJointFlag::eDRIVE_FREESPIN);

    // The motor is on: the spring is ignored, not even stored.
    hinge->SetSpring(JointSpring{10.0f, 1.0f, 45.0f});
    hinge->SetUseSpring(true);
    EXPECT_FALSE(hinge->GetUseSpring());
    // The spring constant is still 0, so the refused call did not leave its 10 behind for later.
    EXPECT_EQ(0.0f, hinge->GetSpring().spring);
    EXPECT_EQ(PxJointConcreteType::eREVOLUTE, hinge->GetKitJoint()->getConcreteType());

    // The motor has to go off first; then SetSpring both stores the spring and switches it on.
    hinge->SetUseMotor(false);
    hinge->SetSpring(JointSpring{10.0f, 1.0f, 60.0f});
    ASSERT_EQ(PxJointConcreteType::eD6, hinge->GetKitJoint()->getConcreteType());
    // The switch replaced the revolute joint with a D6 joint, so the pointer taken earlier no
    // longer applies and the joint is fetched again.
    PxD6Joint* d6 = static_cast<PxD6Joint*>(hinge->GetKitJoint());
    // Without limits the twist turns freely about the hinge axis, while the swing is locked as a
    // hinge needs.
    EXPECT_EQ(PxD6Motion::eFREE, d6->getMotion(PxD6Axis::eTWIST));
    EXPECT_EQ(PxD6Motion::eLOCKED, d6->getMotion(PxD6Axis::eSWING1));
    EXPECT_EQ(10.0f, d6->getDrive(PxD6Drive::eTWIST).stiffness);
    // A quaternion holds the sine of half the angle: for the target of 60 degrees that is sin(30
    // degrees) = 0.5.
    EXPECT_NEAR(std::sin(PxPi / 6.0f), d6->getDrivePosition().q.x, kTolerance);
    // The rebuilt joint got its frames and owner again.
    EXPECT_EQ(hinge, d6->userData);

    // The exclusion also works the other way: with the spring on, the motor is ignored.
    hinge->SetMotor(JointMotor{1.0f, 1.0f, 0});
    EXPECT_FALSE(hinge->GetUseMotor());
    hinge->SetUseSpring(false);
    // With the spring off, the hinge goes back to a revolute joint.
    EXPECT_EQ(PxJointConcreteType::eREVOLUTE, hinge->GetKitJoint()->getConcreteType());
}

// The spring puts the hinge into D6 form, and limits of 15 and 15 leave no range to move in. The
// twist is then locked instead of being given an empty range.
TEST_F(JointFixture, HingeWithEqualLimitsInD6ModeLocksTheTwist)
{
    HingeJoint* hinge = MakeJoint<HingeJoint>(ClassID_HingeJoint, "hinge", Vector3f::zero);
    hinge->SetSpring(JointSpring{1.0f, 0.0f, 0.0f});
    hinge->SetLimits(JointLimits{15.0f, 0.0f, 0.0f, 15.0f, 0.0f, 0.0f, 0.0f});
    PxD6Joint* d6 = static_cast<PxD6Joint*>(hinge->GetKitJoint());
    ASSERT_EQ(PxJointConcreteType::eD6, d6->getConcreteType());
    EXPECT_EQ(PxD6Motion::eLOCKED, d6->getMotion(PxD6Axis::eTWIST));
}

TEST_F(JointFixture, HingeAngleIsNegativeWhenTheOwnBodyTurnsAboutTheAxis)
{
    HingeJoint* hinge = MakeJoint<HingeJoint>(ClassID_HingeJoint, "hinge", Vector3f::zero);
    hinge->SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(0.0f, hinge->GetAngle());
    Transform* t = hinge->GetTransformPtr();
    // The transform is turned by hand rather than by simulation, and the body is then synced from
    // it, because the angle comes from the body's pose.
    t->SetRotation(FromPx(PxQuat(30.0f / 180.0f * PxPi, PxVec3(0.0f, 1.0f, 0.0f))));
    Rigidbody* body = ObjectCast<Rigidbody>(hinge->GetGameObjectPtr()->QueryComponentExactClassID(ClassID_Rigidbody));
    body->SyncPoseFromTransform();
    // A turn of +30 degrees about the axis reads as -30, the same sign change that the limits go
    // through.
    EXPECT_NEAR(-30.0f, hinge->GetAngle(), 1e-3f);
}

TEST_F(JointFixture, HingeConsistencyClampsTheSpringTarget)
{
    HingeJoint* hinge = MakeJoint<HingeJoint>(ClassID_HingeJoint, "hinge", Vector3f::zero);
    // The target of 270 is outside the range; after the consistency pass it is the nearest end,
    // 180.
    hinge->SetSpring(JointSpring{1.0f, 0.0f, 270.0f});
    hinge->CheckConsistency();
    EXPECT_EQ(180.0f, hinge->GetSpring().targetPosition);
}

// --- Simulation through the kit ------------------------------------------------------------------------

TEST_F(JointFixture, HingedBodySwingsAboutItsAnchorAndAxisOnly)
{
    // Gravity is set explicitly, so the motion does not depend on what the fixture starts with.
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    HingeJoint* hinge = MakeJoint<HingeJoint>(ClassID_HingeJoint, "pendulum", Vector3f(1.0f, 0.0f, 0.0f));
    // The body is at x = 1 and its anchor at -1 in its own space, so it hangs from the world
    // origin on an arm of length 1.
    hinge->SetAnchor(Vector3f(-1.0f, 0.0f, 0.0f));
    hinge->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    Transform* t = hinge->GetTransformPtr();
    Step(40);
    const Vector3f p = t->GetPosition();
    // The body swung down around (0, 0, 0) in the x-y plane, keeping its distance.
    EXPECT_LT(p.y, -0.2f);
    EXPECT_NEAR(1.0f, std::sqrt(p.x * p.x + p.y * p.y), 0.05f);
    EXPECT_NEAR(0.0f, p.z, 0.02f);
}

TEST_F(JointFixture, FixedJointHoldsABodyAgainstGravity)
{
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    // With no connected body the joint holds its body to the world.
    FixedJoint* joint = MakeJoint<FixedJoint>(ClassID_FixedJoint, "welded", Vector3f(0.0f, 3.0f, 0.0f));
    ASSERT_NE(nullptr, joint->GetKitJoint());
    Step(50);
    const Vector3f p = joint->GetTransformPtr()->GetPosition();
    EXPECT_NEAR(3.0f, p.y, 0.05f);
    EXPECT_NEAR(0.0f, p.x, 0.01f);
}

TEST_F(JointFixture, SpringJointPullsAFallingBodyBack)
{
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    SpringJoint* spring = MakeJoint<SpringJoint>(ClassID_SpringJoint, "bob", Vector3f(0.0f, 0.0f, 0.0f));
    spring->SetSpring(200.0f);
    spring->SetDamper(5.0f);
    Step(100);
    // Free fall would be far below; the spring holds the weight near 9.81 / 200.
    const float y = spring->GetTransformPtr()->GetPosition().y;
    // Staying above -0.5 shows that the spring carries the body; ending below 0 shows that it has
    // to stretch to do so.
    EXPECT_GT(y, -0.5f);
    EXPECT_LT(y, 0.0f);
}

TEST_F(JointFixture, BrokenJointSendsOnJointBreakAndIsDestroyed)
{
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    Rigidbody* body = nullptr;
    FixedJoint* joint = MakeJoint<FixedJoint>(ClassID_FixedJoint, "weak", Vector3f(0.0f, 3.0f, 0.0f), &body);
    // The listener has to be there before the steps in which the joint breaks, or the message
    // would go unheard.
    AddListener(*joint->GetGameObjectPtr(), "weak", 0xffffffffu);
    // A force of 2 is too little to hold the body against gravity, so the joint gives way within
    // the few steps that follow.
    joint->SetBreakForce(2.0f);
    // The joint is destroyed when it breaks, so it is looked up by its id afterwards instead of
    // through the old pointer.
    const int id = joint->GetInstanceID();
    Step(3);
    const std::vector<std::string> heard = PhysicsTest::HeardTexts();
    // Counting to exactly one also rules out a message repeated in the later steps.
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), std::string("OnJointBreak:weak")));
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    // The body falls freely now.
    Step(10);
    // The body started at y = 3 and the joint held it there; falling below 2.9 shows that the
    // constraint is gone.
    EXPECT_LT(body->GetTransformPtr()->GetPosition().y, 2.9f);
}

TEST_F(JointFixture, StrongJointDoesNotBreak)
{
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    FixedJoint* joint = MakeJoint<FixedJoint>(ClassID_FixedJoint, "strong", Vector3f(0.0f, 3.0f, 0.0f));
    // The limit of 1000 is far above what holding the body takes, so after the steps the id still
    // leads to the same joint.
    joint->SetBreakForce(1000.0f);
    const int id = joint->GetInstanceID();
    Step(5);
    EXPECT_EQ(joint, Object::IDToPointer(id));
}

TEST_F(JointFixture, DeactivatingTheConnectedBodyLeavesTheJointHoldingWhereItWas)
{
    Rigidbody* other = MakeBody("other", Vector3f(0.0f, 5.0f, 0.0f));
    FixedJoint* joint = MakeJoint<FixedJoint>(ClassID_FixedJoint, "own", Vector3f(0.0f, 4.0f, 0.0f));
    joint->SetConnectedBody(PPtr<Rigidbody>(other));
    PxJoint* kit = joint->GetKitJoint();
    // The own anchor is at y = 4 in the world and the other body at y = 5, so the connected side
    // sits at -1 in that body's space.
    ExpectVec(PxVec3(0.0f, -1.0f, 0.0f), kit->getLocalPose(PxJointActorIndex::eACTOR1).p);
    other->GetGameObjectPtr()->SetActive(false);
    PxRigidActor* actors[2];
    kit->getActors(actors[0], actors[1]);
    // A null actor means the world. The same kit joint carries on with this end moved over, and is
    // not rebuilt.
    EXPECT_EQ(nullptr, actors[1]);
    // The anchor is turned from body space into world space: 5 - 1 = 4. Without this the body
    // would be pulled toward y = -1.
    ExpectVec(PxVec3(0.0f, 4.0f, 0.0f), kit->getLocalPose(PxJointActorIndex::eACTOR1).p);
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    Step(20);
    // With gravity on, the body stays at its height, so the joint really holds it to the world.
    EXPECT_NEAR(4.0f, joint->GetTransformPtr()->GetPosition().y, 0.05f);
}

// --- Character joint ---------------------------------------------------------------------------------

TEST_F(JointFixture, CharacterJointResetValuesReachTheKit)
{
    CharacterJoint* joint = MakeJoint<CharacterJoint>(ClassID_CharacterJoint, "arm", Vector3f::zero);
    // These are the values a new character joint starts with; no setter has been called yet.
    EXPECT_EQ(-20.0f, joint->GetLowTwistLimit().limit);
    EXPECT_EQ(70.0f, joint->GetHighTwistLimit().limit);
    EXPECT_EQ(40.0f, joint->GetSwing1Limit().limit);
    EXPECT_EQ(180.0f, joint->GetProjectionAngle());
    PxD6Joint* d6 = static_cast<PxD6Joint*>(joint->GetKitJoint());
    ASSERT_NE(nullptr, d6);
    EXPECT_EQ(PxD6Motion::eLOCKED, d6->getMotion(PxD6Axis::eX));
    EXPECT_EQ(PxD6Motion::eLIMITED, d6->getMotion(PxD6Axis::eTWIST));
    const PxJointAngularLimitPair twist = d6->getTwistLimit();
    // Unlike the hinge's limits, these keep their sign and order and are only converted to
    // radians.
    EXPECT_NEAR(-20.0f / 180.0f * PxPi, twist.lower, kTolerance);
    EXPECT_NEAR(70.0f / 180.0f * PxPi, twist.upper, kTolerance);
    // The default contact distance always comes out as 0.2 rad.
    EXPECT_NEAR(0.2f, twist.contactDistance, kTolerance);
    EXPECT_NEAR(40.0f / 180.0f * PxPi, d6->getSwingLimit().yAngle, kTolerance);
    // The frame's y axis is the swing axis.
    const PxQuat q = d6->getLocalPose(PxJointActorIndex::eACTOR0).q;
    ExpectVec(PxVec3(0.0f, 1.0f, 0.0f), q.rotate(PxVec3(0.0f, 1.0f, 0.0f)));
}

// A limit of 0 locks its swing axis, while one of 1 degree keeps the axis limited but is raised to
// 3 degrees for the kit. The kit also gets 3 degrees for the locked axis, so its limit pair holds
// no zero. The component itself stores at most 180.
TEST_F(JointFixture, CharacterSwingLimitsOfZeroLockAndSmallOnesGiveThreeDegrees)
{
    CharacterJoint* joint = MakeJoint<CharacterJoint>(ClassID_CharacterJoint, "arm", Vector3f::zero);
    PxD6Joint* d6 = static_cast<PxD6Joint*>(joint->GetKitJoint());
    joint->SetSwing1Limit(SoftJointLimit{0.0f, 0.0f, 0.0f});
    joint->SetSwing2Limit(SoftJointLimit{1.0f, 0.0f, 0.0f});
    EXPECT_EQ(PxD6Motion::eLOCKED, d6->getMotion(PxD6Axis::eSWING1));
    EXPECT_EQ(PxD6Motion::eLIMITED, d6->getMotion(PxD6Axis::eSWING2));
    // The first swing limit lands in yAngle and the second in zAngle.
    EXPECT_NEAR(3.0f / 180.0f * PxPi, d6->getSwingLimit().yAngle, kTolerance);
    EXPECT_NEAR(3.0f / 180.0f * PxPi, d6->getSwingLimit().zAngle, kTolerance);
    joint->SetSwing1Limit(SoftJointLimit{250.0f, 0.0f, 0.0f});
    EXPECT_EQ(180.0f, joint->GetSwing1Limit().limit);
}

TEST_F(JointFixture, CharacterTwistLimitsSortAndTheKitNeverGetsAnInvertedPair)
{
    CharacterJoint* joint = MakeJoint<CharacterJoint>(ClassID_CharacterJoint, "arm", Vector3f::zero);
    PxD6Joint* d6 = static_cast<PxD6Joint*>(joint->GetKitJoint());
    // The new low limit of 100 is above the high limit of 70. The two are swapped instead of
    // refused: low becomes 70 and high 100.
    joint->SetLowTwistLimit(SoftJointLimit{100.0f, 0.5f, 0.0f});
    EXPECT_EQ(70.0f, joint->GetLowTwistLimit().limit);
    EXPECT_EQ(100.0f, joint->GetHighTwistLimit().limit);
    const PxJointAngularLimitPair pair = d6->getTwistLimit();
    EXPECT_LE(pair.lower, pair.upper);
    EXPECT_NEAR(70.0f / 180.0f * PxPi, pair.lower, kTolerance);
    EXPECT_NEAR(100.0f / 180.0f * PxPi, pair.upper, kTolerance);
    // The kit's pair has a single restitution, and the 0.5 given along with the 100 degree limit
    // reaches it.
    EXPECT_EQ(0.5f, pair.restitution);
}

TEST_F(JointFixture, CharacterProjectionAndSpringValuesAreClampedInStorage)
{
    CharacterJoint* joint = MakeJoint<CharacterJoint>(ClassID_CharacterJoint, "arm", Vector3f::zero);
    // Each value here is out of range on one side: 200 is cut to 180, and the negative distance
    // and spring become 0. The damper of 3 is in range and stays.
    joint->SetProjectionAngle(200.0f);
    joint->SetProjectionDistance(-1.0f);
    joint->SetTwistLimitSpring(SoftJointLimitSpring{-5.0f, 3.0f});
    EXPECT_EQ(180.0f, joint->GetProjectionAngle());
    EXPECT_EQ(0.0f, joint->GetProjectionDistance());
    EXPECT_EQ(0.0f, joint->GetTwistLimitSpring().spring);
    EXPECT_EQ(3.0f, joint->GetTwistLimitSpring().damper);
    PxD6Joint* d6 = static_cast<PxD6Joint*>(joint->GetKitJoint());
    // The stored 180 degrees reach the kit as pi, although projection is not switched on until the
    // next call.
    EXPECT_NEAR(PxPi, d6->getProjectionAngularTolerance(), kTolerance);
    joint->SetEnableProjection(true);
    EXPECT_EQ(PxConstraintFlag::ePROJECTION, d6->getConstraintFlags() & PxConstraintFlag::ePROJECTION);
}

// In the old form each of the two limits had its own spring and damper; now they share one. Each
// value is picked separately: 80 from the second limit, since 80 > 50, and 7 from the first, since
// 7 > 3. Angle and bounciness stay with their own limit, and the contact distance starts at 0.
TEST(JointLimitConversion, OldLimitPairsKeepTheLargerSpringAndDamper)
{
    SoftJointLimit a, b;
    SoftJointLimitSpring spring;
    SplitOldJointLimits(SoftJointLimitWithSpring{-10.0f, 0.1f, 50.0f, 7.0f}, SoftJointLimitWithSpring{20.0f, 0.2f, 80.0f, 3.0f}, a,
                        b, spring);
    EXPECT_EQ(80.0f, spring.spring);
    EXPECT_EQ(7.0f, spring.damper);
    EXPECT_EQ(-10.0f, a.limit);
    EXPECT_EQ(0.2f, b.bounciness);
    EXPECT_EQ(0.0f, b.contactDistance);
}

// --- Configurable joint ------------------------------------------------------------------------------

TEST_F(JointFixture, ConfigurableLinearLimitOfZeroLocksOnlyLimitedAxes)
{
    ConfigurableJoint* joint = MakeJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, "slider", Vector3f::zero);
    joint->SetXMotion(kJointMotionLimited);
    joint->SetYMotion(kJointMotionFree);
    // The negative limit is stored as 0. A limited axis with no room is locked, while the free y
    // axis takes no notice of the limit.
    joint->SetLinearLimit(SoftJointLimit{-2.0f, 0.0f, 0.0f});
    PxD6Joint* d6 = static_cast<PxD6Joint*>(joint->GetKitJoint());
    EXPECT_EQ(PxD6Motion::eLOCKED, d6->getMotion(PxD6Axis::eX));
    EXPECT_EQ(PxD6Motion::eFREE, d6->getMotion(PxD6Axis::eY));
    EXPECT_EQ(0.0f, joint->GetLinearLimit().limit);
    joint->SetLinearLimit(SoftJointLimit{1.5f, 0.25f, 0.0f});
    // With room again, x goes back to limited, which shows that the requested motion was kept
    // while the axis was locked.
    EXPECT_EQ(PxD6Motion::eLIMITED, d6->getMotion(PxD6Axis::eX));
    EXPECT_EQ(1.5f, d6->getLinearLimit().value);
    EXPECT_EQ(0.25f, d6->getLinearLimit().restitution);
}

TEST_F(JointFixture, ConfigurableSwingAndTwistLimitsClampSortAndLock)
{
    ConfigurableJoint* joint = MakeJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, "ball", Vector3f::zero);
    joint->SetAngularYMotion(kJointMotionLimited);
    joint->SetAngularZMotion(kJointMotionLimited);
    joint->SetAngularXMotion(kJointMotionLimited);
    // Stored out of order while inactive; the next apply sorts them.
    joint->GetGameObjectPtr()->SetActive(false);
    joint->SetLowAngularXLimit(SoftJointLimit{30.0f, 0.0f, 0.0f});
    joint->SetHighAngularXLimit(SoftJointLimit{-30.0f, 0.0f, 0.0f});
    // While the joint is inactive the setters merely store, so the low limit may stand above the
    // high one for now.
    EXPECT_EQ(30.0f, joint->GetLowAngularXLimit().limit);
    joint->GetGameObjectPtr()->SetActive(true);
    PxD6Joint* d6 = static_cast<PxD6Joint*>(joint->GetKitJoint());
    // No swing limits were given and theirs are 0, so both axes are locked although they were set
    // to limited; the kit still gets 3 degrees.
    EXPECT_EQ(PxD6Motion::eLOCKED, d6->getMotion(PxD6Axis::eSWING1));
    EXPECT_EQ(PxD6Motion::eLOCKED, d6->getMotion(PxD6Axis::eSWING2));
    EXPECT_NEAR(3.0f / 180.0f * PxPi, d6->getSwingLimit().yAngle, kTolerance);
    // The sorted order is written back to storage, not just handed to the kit.
    EXPECT_EQ(-30.0f, joint->GetLowAngularXLimit().limit);
    EXPECT_EQ(30.0f, joint->GetHighAngularXLimit().limit);
    EXPECT_NEAR(-30.0f / 180.0f * PxPi, d6->getTwistLimit().lower, kTolerance);
    EXPECT_EQ(PxD6Motion::eLIMITED, d6->getMotion(PxD6Axis::eTWIST));
}

TEST_F(JointFixture, ConfigurableDrivesFollowModeBitsAndRotationDriveMode)
{
    ConfigurableJoint* joint = MakeJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, "driven", Vector3f::zero);
    joint->SetXDrive(JointDrive{2, 40.0f, 6.0f, 100.0f});
    joint->SetAngularXDrive(JointDrive{3, 11.0f, 2.0f, 50.0f});
    PxD6Joint* d6 = static_cast<PxD6Joint*>(joint->GetKitJoint());
    // The first value of a drive is a set of mode bits: 1 lets the spring through and 2 the
    // damper. With mode 2 the spring of 40 becomes 0 and the damper of 6 stays; with mode 3 both
    // pass.
    EXPECT_EQ(0.0f, d6->getDrive(PxD6Drive::eX).stiffness);
    EXPECT_EQ(6.0f, d6->getDrive(PxD6Drive::eX).damping);
    EXPECT_EQ(100.0f, d6->getDrive(PxD6Drive::eX).forceLimit);
    EXPECT_EQ(11.0f, d6->getDrive(PxD6Drive::eTWIST).stiffness);

    joint->SetSlerpDrive(JointDrive{1, 9.0f, 0.0f, 1.0f});
    // In rotation drive mode 0 the slerp drive is stored but not given to the kit; switching to
    // mode 1 applies it.
    EXPECT_EQ(0.0f, d6->getDrive(PxD6Drive::eSLERP).stiffness);
    joint->SetRotationDriveMode(1);
    EXPECT_EQ(9.0f, d6->getDrive(PxD6Drive::eSLERP).stiffness);
    joint->SetAngularXDrive(JointDrive{1, 99.0f, 0.0f, 1.0f});
    // The twist drive is left at its last value while the slerp drive is used.
    EXPECT_EQ(11.0f, d6->getDrive(PxD6Drive::eTWIST).stiffness);
    // The component remembers 99 while the kit still has 11.
    EXPECT_EQ(99.0f, joint->GetAngularXDrive().positionSpring);
}

TEST_F(JointFixture, RotationDriveModeSelectsTheKitDriveAndLeavesTheOtherSlots)
{
    ConfigurableJoint* joint = MakeJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, "driven", Vector3f::zero);
    PxD6Joint* d6 = static_cast<PxD6Joint*>(joint->GetKitJoint());
    joint->SetAngularXDrive(JointDrive{1, 11.0f, 0.0f, 50.0f});
    joint->SetSlerpDrive(JointDrive{1, 9.0f, 0.0f, 1.0f});
    // Mode 0 is in force here, so at this point the kit has just the twist drive.
    EXPECT_EQ(0u, d6->getD6JointFlags() & PxD6JointFlag::eSLERP_DRIVE);
    struct Case
    {
        int mode;
        bool slerp;
    };
    // Besides 1, the modes -3 and 2 also choose slerp, so it is a test for nonzero. Starting with
    // 1 gives the slerp slot its 9 before the first check in mode 0.
    const Case cases[] = {{1, true}, {0, false}, {-3, true}, {0, false}, {2, true}};
    for (const Case& c : cases)
    {
        joint->SetRotationDriveMode(c.mode);
        EXPECT_EQ(c.slerp, (d6->getD6JointFlags() & PxD6JointFlag::eSLERP_DRIVE) != 0) << c.mode;
        // Each mode's drives keep what they were last given while the other mode is used.
        EXPECT_EQ(9.0f, d6->getDrive(PxD6Drive::eSLERP).stiffness) << c.mode;
        EXPECT_EQ(11.0f, d6->getDrive(PxD6Drive::eTWIST).stiffness) << c.mode;
    }
}

// Four bodies get the same target rotation and differ in modes and drives. Two have their drive in
// the mode in use and should turn; the other two have a stiff drive left over from the mode they
// came from and should stay still. This shows by motion what the previous test reads from flags.
TEST_F(JointFixture, OnlyTheDrivesOfTheRotationDriveModeTurnTheBody)
{
    // Mode 3 with a large force limit lets spring and damper work; mode 0 with zero values gives
    // no drive at all.
    const JointDrive stiff{3, 60.0f, 4.0f, 1e6f};
    const JointDrive none{0, 0.0f, 0.0f, 1e6f};
    struct Case
    {
        const char* label;
        int firstMode; // applied with the first drives
        JointDrive firstTwist;
        JointDrive firstSlerp;
        int mode; // then used with the final drives
        JointDrive twist;
        JointDrive slerp;
        bool turns;
    };
    const Case cases[] = {
        {"twist drive in mode 0", 0, none, none, 0, stiff, none, true},
        {"slerp drive in mode 1", 1, none, none, 1, none, stiff, true},
        {"a slerp drive left from mode 1", 1, none, stiff, 0, none, stiff, false},
        {"a twist drive left from mode 0", 0, stiff, none, 1, stiff, none, false},
    };
    const int count = sizeof(cases) / sizeof(cases[0]);
    Transform* turned[count];
    float largest[count] = {};
    for (int k = 0; k < count; ++k)
    {
        const Case& c = cases[k];
        // Apart, so the boxes never touch.
        Rigidbody* body = nullptr;
        ConfigurableJoint* joint =
            MakeJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, c.label, Vector3f(5.0f * k, 0.0f, 0.0f), &body);
        turned[k] = body->GetTransformPtr();
        // With the three linear motions locked the body cannot drift, so the drives can show
        // themselves only as rotation.
        joint->SetXMotion(kJointMotionLocked);
        joint->SetYMotion(kJointMotionLocked);
        joint->SetZMotion(kJointMotionLocked);
        // The target is 0.6 rad about x, the axis that the twist drive turns about.
        joint->SetTargetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.6f));
        // The order matters: the first mode is set before the first drives so that they reach the
        // kit, and only then does the final mode replace it. Setting the drives later would leave
        // no leftover to test.
        joint->SetRotationDriveMode(c.firstMode);
        joint->SetAngularXDrive(c.firstTwist);
        joint->SetSlerpDrive(c.firstSlerp);
        joint->SetRotationDriveMode(c.mode);
        joint->SetAngularXDrive(c.twist);
        joint->SetSlerpDrive(c.slerp);
    }
    for (int i = 0; i < 60; ++i)
    {
        // Stepping one at a time catches a body that turns and swings back before the end.
        Step();
        for (int k = 0; k < count; ++k)
        {
            const Quaternionf q = turned[k]->GetRotation();
            // The angle of a rotation is twice the arc cosine of w. Taking fabs treats q and -q as
            // the same rotation, and the cap at 1 keeps a rounding error from making acos return
            // NaN.
            largest[k] = std::max(largest[k], 2.0f * std::acos(std::min(1.0f, std::fabs(q.w))));
        }
    }
    for (int k = 0; k < count; ++k)
    {
        if (cases[k].turns)
            EXPECT_GT(largest[k], 0.2f) << cases[k].label;
        else
            EXPECT_LT(largest[k], 0.01f) << cases[k].label;
    }
}

// Position and rotation share one drive pose in the kit, and the two velocities are set together.
// Each setter therefore has to keep the other half, which is why the values are compared after
// both calls.
TEST_F(JointFixture, ConfigurableTargetsChangeOnlyTheirPart)
{
    ConfigurableJoint* joint = MakeJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, "driven", Vector3f::zero);
    PxD6Joint* d6 = static_cast<PxD6Joint*>(joint->GetKitJoint());
    joint->SetTargetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const Quaternionf q = FromPx(PxQuat(0.5f, PxVec3(0.0f, 1.0f, 0.0f)));
    joint->SetTargetRotation(q);
    ExpectVec(PxVec3(1.0f, 2.0f, 3.0f), d6->getDrivePosition().p);
    EXPECT_NEAR(q.y, d6->getDrivePosition().q.y, kTolerance);
    joint->SetTargetVelocity(Vector3f(4.0f, 0.0f, 0.0f));
    joint->SetTargetAngularVelocity(Vector3f(0.0f, 0.0f, 5.0f));
    PxVec3 linear, angular;
    d6->getDriveVelocity(linear, angular);
    ExpectVec(PxVec3(4.0f, 0.0f, 0.0f), linear);
    ExpectVec(PxVec3(0.0f, 0.0f, 5.0f), angular);
}

TEST_F(JointFixture, ConfigurableProjectionModeAndSwappedBodies)
{
    Rigidbody* own = nullptr;
    ConfigurableJoint* joint = MakeJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, "swap", Vector3f::zero, &own);
    PxJoint* kit = joint->GetKitJoint();
    joint->SetProjectionMode(1);
    EXPECT_TRUE(kit->getConstraintFlags() & PxConstraintFlag::ePROJECTION);
    // Projection mode 1 switches the constraint's flag on and mode 2 switches it off again.
    joint->SetProjectionMode(2);
    EXPECT_FALSE(kit->getConstraintFlags() & PxConstraintFlag::ePROJECTION);

    joint->SetSwapBodies(true);
    // Swapping exchanges the two ends of the existing kit joint instead of building a new one, so
    // the pointer taken earlier still holds.
    EXPECT_EQ(kit, joint->GetKitJoint());
    PxRigidActor* actors[2];
    kit->getActors(actors[0], actors[1]);
    // The world is now the first actor and the own body the second, the reverse of the usual
    // order.
    EXPECT_EQ(nullptr, actors[0]);
    EXPECT_EQ(own->GetActor(), actors[1]);
}

TEST_F(JointFixture, ConfigurableWorldSpaceAxesIgnoreTheBodyRotation)
{
    ConfigurableJoint* joint = MakeJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, "world", Vector3f::zero);
    // The body is turned 90 degrees about z. Were the axis taken in body space, it would point
    // along world y.
    joint->GetTransformPtr()->SetRotation(FromPx(PxQuat(PxPi / 2.0f, PxVec3(0.0f, 0.0f, 1.0f))));
    joint->SetConfiguredInWorldSpace(true);
    joint->SetAxis(Vector3f(1.0f, 0.0f, 0.0f));
    // The own frame, seen in the world, keeps x along world x.
    const PxTransform world = joint->GetKitJoint()->getLocalPose(PxJointActorIndex::eACTOR1);
    ExpectVec(PxVec3(1.0f, 0.0f, 0.0f), world.q.getBasisVector0());
    const PxQuat bodyRotation = ToPx(joint->GetTransformPtr()->GetRotation());
    // Body rotation times local frame gives the frame's direction in the world, so both sides can
    // be checked against the same axis.
    const PxQuat own = bodyRotation * joint->GetKitJoint()->getLocalPose(PxJointActorIndex::eACTOR0).q;
    ExpectVec(PxVec3(1.0f, 0.0f, 0.0f), own.getBasisVector0());
}

// --- The kit on its own --------------------------------------------------------------------------------

TEST_F(JointFixture, KitRefusesJointsWithoutADynamicActorOrWithBadFrames)
{
    PxPhysics* sdk = GetPhysicsSDK();
    ASSERT_NE(nullptr, sdk);
    PxRigidStatic* ground = sdk->createRigidStatic(PxTransform());
    PxRigidDynamic* body = sdk->createRigidDynamic(PxTransform());
    // A static actor joined to the world leaves nothing that could move, so no joint is made.
    EXPECT_EQ(nullptr, PxFixedJointCreate(*sdk, ground, PxTransform(), nullptr, PxTransform()));
    // The same body at both ends is refused by the kit as well, not just by the component.
    EXPECT_EQ(nullptr, PxFixedJointCreate(*sdk, body, PxTransform(), body, PxTransform()));
    // This quaternion has length 3 and so is no valid rotation.
    EXPECT_EQ(nullptr, PxD6JointCreate(*sdk, body, PxTransform(PxQuat(0.0f, 0.0f, 0.0f, 3.0f)), nullptr, PxTransform()));
    PxD6Joint* d6 = PxD6JointCreate(*sdk, body, PxTransform(), ground, PxTransform());
    ASSERT_NE(nullptr, d6);
    // A motion value outside the enumeration is ignored, and the axis keeps the locked state it
    // started with.
    d6->setMotion(PxD6Axis::eX, static_cast<PxD6Motion::Enum>(7));
    EXPECT_EQ(PxD6Motion::eLOCKED, d6->getMotion(PxD6Axis::eX));
    // Freeing the actor first leaves the joint on the world, not dangling.
    body->release();
    PxRigidActor* actors[2];
    d6->getActors(actors[0], actors[1]);
    // The freed end now reads as the world, while the other end still names the ground.
    EXPECT_EQ(nullptr, actors[0]);
    EXPECT_EQ(ground, actors[1]);
    // The joint goes first, while the ground it refers to still exists.
    d6->release();
    ground->release();
}
}
