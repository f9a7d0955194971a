/*
 * Drives 2D joints through their setters and checks the value each component reports, the Box2D
 * joint behind it, and how the bodies move once the world steps. Several changes destroy and
 * re-make the Box2D joint while others alter it in place, so a test fetches the live pointer again
 * after a change of the first kind and keeps the old one to prove the second. The fixture's `made`
 * list holds the objects a test creates, so a test that destroys one itself also takes it off that
 * list. Damaged and round-trip data enters through the scene transfer helpers instead of the
 * setters.
 */
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <limits>
#include <vector>

#include "Tests/Physics2D/Joints/Joint2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace joint2d_tests
{
using namespace Joint2DTest;
using Physics2DTest::GameObject;

// NaN compares unequal even to itself, so the tests check for the finite value that takes its
// place, not for NaN.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Only the distance, as damaged data might hold it.
struct RawDistanceFields
{
    // Every default here is out of range on purpose. After mending, distance 0 becomes 0.005,
    // frequency -4 becomes 0, the NaN damping ratio becomes 1 and the anchor becomes (0, 0).
    float distance = 0.0f;
    float frequency = -4.0f;
    float dampingRatio = kNaN;
    Vector2f anchor = Vector2f(kNaN, 0.0f);
    static const char* GetTypeString() { return "SpringJoint2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The same function builds the type tree and writes the bytes, so the order of these
        // calls, not that of the fields above, fixes the layout of the data.
        transfer.Transfer(anchor, "m_Anchor");
        transfer.Transfer(distance, "m_Distance");
        transfer.Transfer(dampingRatio, "m_DampingRatio");
        transfer.Transfer(frequency, "m_Frequency");
    }
};

class Joint2DBaseTest : public Joint2DFixture
{
};

TEST_F(Joint2DBaseTest, WorldJointAnchorsAtConnectedAnchorAndScalesOwnAnchor)
{
    // No rigidbody is added by hand, yet the hinge below must have a live joint with a body to
    // hang on.
    GameObject* go = Make("Crate");
    go->GetTransform().SetLocalScale(Vector3f(2.0f, 3.0f, 1.0f));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*go, ClassID_HingeJoint2D);
    ASSERT_NE(nullptr, hinge);
    hinge->SetAnchor(Vector2f(1.0f, 1.0f));
    hinge->SetConnectedAnchor(Vector2f(5.0f, 6.0f));
    // The cast is unchecked; it holds because a hinge is backed by a revolute joint.
    const b2RevoluteJoint* joint = static_cast<const b2RevoluteJoint*>(hinge->GetJoint());
    ASSERT_NE(nullptr, joint);
    // Without a connected body the joint is tied to the ground body, so its connected anchor is a
    // point in the world.
    EXPECT_EQ(GetPhysics2DGroundBody(), const_cast<b2RevoluteJoint*>(joint)->GetBodyB());
    // The own anchor (1, 1) is multiplied by the object's scale (2, 3), which gives (2, 3).
    EXPECT_FLOAT_EQ(2.0f, joint->GetLocalAnchorA().x);
    EXPECT_FLOAT_EQ(3.0f, joint->GetLocalAnchorA().y);
    EXPECT_FLOAT_EQ(5.0f, joint->GetLocalAnchorB().x); // world point, scale 1
    EXPECT_FLOAT_EQ(6.0f, joint->GetLocalAnchorB().y);
    // The way back from the Box2D joint to its component must lead to the same hinge.
    EXPECT_EQ(hinge, Joint2D::FromJoint(hinge->GetJoint()));

    // A new scale reaches the joint through the rigidbody.
    go->GetTransform().SetLocalScale(Vector3f(4.0f, 1.0f, 1.0f));
    // Fetched again, because the scale change may have replaced the joint. The anchor is still (1,
    // 1) in the component, so scale (4, 1) gives (4, 1).
    joint = static_cast<const b2RevoluteJoint*>(hinge->GetJoint());
    ASSERT_NE(nullptr, joint);
    EXPECT_FLOAT_EQ(4.0f, joint->GetLocalAnchorA().x);
    EXPECT_FLOAT_EQ(1.0f, joint->GetLocalAnchorA().y);

    // The connected anchor is scaled by the connected body's transform.
    Rigidbody2D* otherBody;
    GameObject* other = MakeBody("Wheel", Vector3f(3.0f, 0.0f, 0.0f), &otherBody);
    other->GetTransform().SetLocalScale(Vector3f(0.5f, 2.0f, 1.0f));
    hinge->SetConnectedBody(otherBody);
    joint = static_cast<const b2RevoluteJoint*>(hinge->GetJoint());
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(otherBody->GetBody(), const_cast<b2RevoluteJoint*>(joint)->GetBodyB());
    // The connected anchor is still (5, 6), now read in the other body's space: 5 * 0.5 = 2.5 and
    // 6 * 2 = 12.
    EXPECT_FLOAT_EQ(2.5f, joint->GetLocalAnchorB().x);
    EXPECT_FLOAT_EQ(12.0f, joint->GetLocalAnchorB().y);
}

TEST_F(Joint2DBaseTest, JointToItsOwnBodyWarnsAndMakesNothing)
{
    Rigidbody2D* body;
    GameObject* go = MakeBody("Crate", Vector3f::zero, &body);
    DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*go, ClassID_DistanceJoint2D);
    ASSERT_NE(nullptr, joint);
    // The joint to the world has to exist first, so that the count can be seen to drop by one when
    // the bad connection removes it.
    ASSERT_NE(nullptr, joint->GetJoint());
    const int before = WorldJointCount();
    CapturedConsole console;
    joint->SetConnectedBody(body);
    EXPECT_EQ(nullptr, joint->GetJoint());
    EXPECT_EQ(before - 1, WorldJointCount());
    EXPECT_TRUE(console.Contains("Cannot create 2D joint on 'Crate' as it connects to itself.")) << console.Text();
}

TEST_F(Joint2DBaseTest, JointExistsExactlyWhileEnabledAndBothEndsActive)
{
    Rigidbody2D* body;
    GameObject* go = MakeBody("Crate", Vector3f::zero, &body);
    Rigidbody2D* otherBody;
    GameObject* other = MakeBody("Post", Vector3f(2.0f, 0.0f, 0.0f), &otherBody);
    SpringJoint2D* joint = AddJoint<SpringJoint2D>(*go, ClassID_SpringJoint2D);
    ASSERT_NE(nullptr, joint);
    // Adding the component has already made a joint to the world, so one is taken off to get the
    // count without it.
    const int base = WorldJointCount() - 1;
    joint->SetConnectedBody(otherBody);
    ASSERT_NE(nullptr, joint->GetJoint());
    // The connected body is body B; the joint's own body is body A.
    EXPECT_EQ(otherBody->GetBody(), joint->GetJoint()->GetBodyB());

    joint->SetEnabled(false);
    EXPECT_EQ(nullptr, joint->GetJoint());
    EXPECT_EQ(base, WorldJointCount());
    joint->SetEnabled(true);
    EXPECT_NE(nullptr, joint->GetJoint());

    // The connected body going away takes the joint first; stepping stays safe.
    other->SetActive(false);
    EXPECT_EQ(nullptr, joint->GetJoint());
    EXPECT_EQ(base, WorldJointCount());
    // A joint left behind with an end that is gone would be solved here, so stepping is part of
    // the check.
    Step(3);
    joint->SetCollideConnected(true); // re-creation finds the connected body inactive
    EXPECT_EQ(nullptr, joint->GetJoint());
    other->SetActive(true);
    // The setter sees a changed value and so tries to make the joint again, this time with both
    // ends active.
    joint->SetCollideConnected(false);
    ASSERT_NE(nullptr, joint->GetJoint());

    go->SetActive(false);
    EXPECT_EQ(nullptr, joint->GetJoint());
    go->SetActive(true);
    // For the joint's own object, activation alone brings the joint back, with no setter call in
    // between.
    EXPECT_NE(nullptr, joint->GetJoint());

    DestroyObjectWithChecks(other);
    // The object is already destroyed, so it must leave the list or the fixture would destroy it a
    // second time. Only the pointer's value is compared here.
    made.erase(std::find(made.begin(), made.end(), other));
    // Losing the connected body leaves the component without a joint; it does not fall back to the
    // world.
    EXPECT_EQ(nullptr, joint->GetJoint());
    EXPECT_EQ(base, WorldJointCount());
    Step(3);

    DestroyObjectWithChecks(joint);
    // The component had no live joint any more, so destroying it must not lower the count further.
    EXPECT_EQ(base, WorldJointCount());
}

TEST_F(Joint2DBaseTest, CollideConnectedReachesBox2DAndJointWakesBodies)
{
    Rigidbody2D* body;
    GameObject* go = MakeBody("Crate", Vector3f::zero, &body);
    Rigidbody2D* otherBody;
    MakeBody("Post", Vector3f(2.0f, 0.0f, 0.0f), &otherBody);
    DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*go, ClassID_DistanceJoint2D);
    ASSERT_NE(nullptr, joint);
    EXPECT_FALSE(joint->GetJoint()->GetCollideConnected());
    // Both bodies are put to sleep just before the connection is made, so whatever wakes them is
    // the new joint.
    body->SetSleeping(true);
    otherBody->SetSleeping(true);
    joint->SetConnectedBody(otherBody);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_FALSE(otherBody->IsSleeping());
    joint->SetCollideConnected(true);
    // Box2D fixes this flag when a joint is created and has no setter for it, so the joint is a
    // new one and must be fetched again.
    ASSERT_NE(nullptr, joint->GetJoint());
    EXPECT_TRUE(joint->GetJoint()->GetCollideConnected());
    EXPECT_TRUE(joint->GetCollideConnected());
}

TEST_F(Joint2DBaseTest, DamagedDataIsMendedAndNeverReachesBox2D)
{
    Rigidbody2D* body;
    GameObject* go = MakeBody("Crate", Vector3f::zero, &body);
    SpringJoint2D* joint = AddJoint<SpringJoint2D>(*go, ClassID_SpringJoint2D);
    ASSERT_NE(nullptr, joint);

    // An anchor a script set to NaN is stored, but Box2D gets (0, 0).
    joint->SetAnchor(Vector2f(kNaN, 1.0f));
    ASSERT_NE(nullptr, joint->GetJoint());
    const b2DistanceJoint* live = static_cast<const b2DistanceJoint*>(joint->GetJoint());
    // One bad component discards the whole anchor: y was given as 1 and still arrives as 0.
    EXPECT_EQ(0.0f, live->GetLocalAnchorA().x);
    EXPECT_EQ(0.0f, live->GetLocalAnchorA().y);
    // A NaN inside Box2D would spread to the body's position while solving, which the next check
    // would show.
    Step(5);
    EXPECT_TRUE(std::isfinite(body->GetPosition().x));

    RawDistanceFields raw;
    TypeTree tree;
    GenerateValueTree(raw, tree);
    // Reading does not go through the setters and their clamps, so the expectations are placed
    // after the consistency check.
    SceneTransferTest::ReadObjectGuided(*joint, tree, WriteSequential(raw, 0), 0);
    joint->CheckConsistency();
    EXPECT_EQ(Vector2f(0.0f, 0.0f), joint->GetAnchor());
    EXPECT_FLOAT_EQ(0.005f, joint->GetDistance());
    EXPECT_FLOAT_EQ(0.0f, joint->GetFrequency());
    EXPECT_FLOAT_EQ(1.0f, joint->GetDampingRatio());
}

TEST_F(Joint2DBaseTest, JointsOutliveTheWorldSafely)
{
    GameObject* go = Make("Door");
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*go, ClassID_HingeJoint2D);
    SliderJoint2D* slider = AddJoint<SliderJoint2D>(*go, ClassID_SliderJoint2D);
    ASSERT_NE(nullptr, hinge);
    ASSERT_NE(nullptr, slider);
    ASSERT_NE(nullptr, hinge->GetJoint());
    // The world goes first (as at shutdown); the joints then leave without touching what it freed.
    DestroyPhysics2DWorld();
    // Destroying the world frees its joints as well. A component still holding its pointer would
    // now free the joint a second time.
    hinge->SetEnabled(false);
    slider->SetEnabled(false);
    EXPECT_EQ(nullptr, hinge->GetJoint());
    EXPECT_EQ(nullptr, slider->GetJoint());
    // The object is inactive while the new world is made, so activating it afterwards gives it a
    // body there. The hinge needs that body and is therefore enabled last.
    go->SetActive(false);
    CreatePhysics2DWorld();
    go->SetActive(true);
    hinge->SetEnabled(true);
    EXPECT_NE(nullptr, hinge->GetJoint());
}

TEST_F(Joint2DBaseTest, ResetForgetsConnectionAndSettings)
{
    Rigidbody2D* otherBody;
    MakeBody("Post", Vector3f(2.0f, 0.0f, 0.0f), &otherBody);
    GameObject* go = Make("Crate");
    DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*go, ClassID_DistanceJoint2D);
    ASSERT_NE(nullptr, joint);
    // Each setting is moved away from the value expected after the reset, so none of the checks
    // can pass by chance.
    joint->SetConnectedBody(otherBody);
    joint->SetCollideConnected(true);
    joint->SetAnchor(Vector2f(1.0f, 2.0f));
    joint->SetDistance(4.0f);
    joint->SetMaxDistanceOnly(true);
    joint->Reset();
    // No joint is live after the reset, although the component was never disabled.
    EXPECT_EQ(nullptr, joint->GetJoint());
    EXPECT_TRUE(joint->GetConnectedBody().IsNull());
    EXPECT_FALSE(joint->GetCollideConnected());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), joint->GetAnchor());
    EXPECT_FLOAT_EQ(1.0f, joint->GetDistance());
    EXPECT_FALSE(joint->GetMaxDistanceOnly());
}

TEST_F(Joint2DBaseTest, JointsRoundTripInEveryForm)
{
    Rigidbody2D* otherBody;
    MakeBody("Post", Vector3f(2.0f, 0.0f, 0.0f), &otherBody);
    GameObject* go = Make("Crate");
    SpringJoint2D* spring = AddJoint<SpringJoint2D>(*go, ClassID_SpringJoint2D);
    DistanceJoint2D* distance = AddJoint<DistanceJoint2D>(*go, ClassID_DistanceJoint2D);
    ASSERT_NE(nullptr, spring);
    ASSERT_NE(nullptr, distance);
    spring->SetConnectedBody(otherBody);
    spring->SetCollideConnected(true);
    spring->SetAnchor(Vector2f(0.5f, -0.25f));
    spring->SetConnectedAnchor(Vector2f(3.0f, 4.0f));
    spring->SetDistance(2.5f);
    spring->SetDampingRatio(0.3f);
    spring->SetFrequency(7.0f);
    distance->SetDistance(6.0f);
    distance->SetMaxDistanceOnly(true);
    // Filled in by the call below, together with the array it returns.
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Each form gets a fresh copy, so a value left over from an earlier round cannot hide a
        // field that was dropped.
        GameObject* other = Make("Copy");
        SpringJoint2D* springCopy = AddJoint<SpringJoint2D>(*other, ClassID_SpringJoint2D);
        DistanceJoint2D* distanceCopy = AddJoint<DistanceJoint2D>(*other, ClassID_DistanceJoint2D);
        ASSERT_NE(nullptr, springCopy);
        SceneTransferTest::CopyThrough(*spring, *springCopy, cases[i]);
        SceneTransferTest::CopyThrough(*distance, *distanceCopy, cases[i]);
        // The reference is compared by instance ID: the copy must name the same body, not an equal
        // one.
        EXPECT_EQ(otherBody->GetInstanceID(), springCopy->GetConnectedBody().GetInstanceID()) << cases[i].label;
        EXPECT_TRUE(springCopy->GetCollideConnected()) << cases[i].label;
        EXPECT_EQ(Vector2f(0.5f, -0.25f), springCopy->GetAnchor()) << cases[i].label;
        EXPECT_EQ(Vector2f(3.0f, 4.0f), springCopy->GetConnectedAnchor()) << cases[i].label;
        EXPECT_FLOAT_EQ(2.5f, springCopy->GetDistance()) << cases[i].label;
        EXPECT_FLOAT_EQ(0.3f, springCopy->GetDampingRatio()) << cases[i].label;
        EXPECT_FLOAT_EQ(7.0f, springCopy->GetFrequency()) << cases[i].label;
        EXPECT_FLOAT_EQ(6.0f, distanceCopy->GetDistance()) << cases[i].label;
        EXPECT_TRUE(distanceCopy->GetMaxDistanceOnly()) << cases[i].label;
    }
    // The anchors carry their meta flag in the type tree.
    TypeTree tree;
    GenerateTypeTree(*spring, tree, 0);
    const TypeTreeIterator anchor = tree.Root().FindByPath("m_Anchor");
    ASSERT_FALSE(anchor.IsNull());
    // The mask leaves the node's other flag bits free to differ.
    EXPECT_EQ(0x200000u, anchor.GetNode().m_MetaFlag & 0x200000u);
}

// --- Distance and spring joints -------------------------------------------------------------------

struct DistanceClampCase
{
    // The number handed to a setter, and below it the number its getter must then return.
    float given;
    float kept;
};

TEST_F(Joint2DBaseTest, DistanceSettersClampLikeTheConsistencyCheck)
{
    GameObject* go = Make("Crate");
    DistanceJoint2D* distance = AddJoint<DistanceJoint2D>(*go, ClassID_DistanceJoint2D);
    SpringJoint2D* spring = AddJoint<SpringJoint2D>(*go, ClassID_SpringJoint2D);
    ASSERT_NE(nullptr, distance);
    ASSERT_NE(nullptr, spring);
    // Too small a distance rises to 0.005, and too large a one falls to 1000000. NaN lands on the
    // upper bound, not the lower.
    const DistanceClampCase distances[] = {{0.0f, 0.005f}, {-3.0f, 0.005f}, {kNaN, 1000000.0f}, {2e6f, 1000000.0f}, {2.5f, 2.5f}};
    for (const DistanceClampCase& c : distances)
    {
        distance->SetDistance(c.given);
        spring->SetDistance(c.given);
        EXPECT_FLOAT_EQ(c.kept, distance->GetDistance()) << c.given;
        EXPECT_FLOAT_EQ(c.kept, spring->GetDistance()) << c.given;
    }
    // Ratios are kept within 0 to 1, and NaN again ends at the top, the same result the damaged
    // data gives after its consistency check.
    const DistanceClampCase ratios[] = {{-1.0f, 0.0f}, {2.0f, 1.0f}, {kNaN, 1.0f}, {0.4f, 0.4f}};
    for (const DistanceClampCase& c : ratios)
    {
        spring->SetDampingRatio(c.given);
        EXPECT_FLOAT_EQ(c.kept, spring->GetDampingRatio()) << c.given;
    }
    const DistanceClampCase frequencies[] = {{-1.0f, 0.0f}, {5e6f, 1000000.0f}, {3.0f, 3.0f}};
    for (const DistanceClampCase& c : frequencies)
    {
        spring->SetFrequency(c.given);
        EXPECT_FLOAT_EQ(c.kept, spring->GetFrequency()) << c.given;
    }
}

// A weightless body 0.5 below a world anchor, held at distance 2.
struct RodOrRopeCase
{
    // True for a rope, which only limits the distance, and false for a rod, which fixes it.
    bool maxOnly;
    float expectedDistance;
};

TEST_F(Joint2DBaseTest, RodHoldsItsDistanceAndRopeOnlyLimitsIt)
{
    // The rod pushes the body out from 0.5 to 2. The rope leaves it at 0.5, since that is already
    // within the limit of 2.
    const RodOrRopeCase cases[] = {{false, 2.0f}, {true, 0.5f}};
    for (const RodOrRopeCase& c : cases)
    {
        Rigidbody2D* body;
        GameObject* go = MakeBody("Bob", Vector3f(0.0f, -0.5f, 0.0f), &body);
        body->SetGravityScale(0.0f);
        DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*go, ClassID_DistanceJoint2D);
        ASSERT_NE(nullptr, joint);
        joint->SetDistance(2.0f);
        joint->SetMaxDistanceOnly(c.maxOnly);
        Step(60);
        EXPECT_NEAR(c.expectedDistance, Distance2D(body->GetPosition(), Vector2f(0.0f, 0.0f)), 0.02f) << c.maxOnly;
        const b2DistanceJoint* live = static_cast<const b2DistanceJoint*>(joint->GetJoint());
        ASSERT_NE(nullptr, live);
        EXPECT_FLOAT_EQ(2.0f, live->GetMaxLength());
        // A rod has equal minimum and maximum lengths; a rope leaves a gap between them.
        EXPECT_EQ(c.maxOnly, live->GetMinLength() < live->GetMaxLength());
        DestroyObjectWithChecks(go);
        // The body was the last object made, so popping the end of the list removes the right one.
        // The next round then starts without a second body in the same place.
        made.pop_back();
    }
}

TEST_F(Joint2DBaseTest, SwitchingToRopeReplacesTheJointAndLiveDistanceKeepsBodiesAsleep)
{
    Rigidbody2D* body;
    GameObject* go = MakeBody("Bob", Vector3f(0.0f, -1.0f, 0.0f), &body);
    DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*go, ClassID_DistanceJoint2D);
    ASSERT_NE(nullptr, joint);
    joint->SetMaxDistanceOnly(true);
    const b2DistanceJoint* live = static_cast<const b2DistanceJoint*>(joint->GetJoint());
    ASSERT_NE(nullptr, live);
    EXPECT_FLOAT_EQ(1.0f, live->GetMaxLength());
    // Not compared with 0, because Box2D keeps a joint's lengths at or above its linear slop of
    // 0.005.
    EXPECT_LT(live->GetMinLength(), 0.01f);

    body->SetSleeping(true);
    joint->SetDistance(3.0f);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(live, joint->GetJoint()); // changed in place
    EXPECT_FLOAT_EQ(3.0f, live->GetMaxLength());
    joint->SetMaxDistanceOnly(true); // unchanged: nothing happens
    EXPECT_TRUE(body->IsSleeping());

    joint->SetMaxDistanceOnly(false);
    // Going from rope to rod replaces the joint, so the earlier pointer must not be used again.
    live = static_cast<const b2DistanceJoint*>(joint->GetJoint());
    ASSERT_NE(nullptr, live);
    EXPECT_FLOAT_EQ(3.0f, live->GetMinLength());
    EXPECT_FLOAT_EQ(3.0f, live->GetMaxLength());
    body->SetSleeping(true);
    joint->SetDistance(1.5f);
    EXPECT_TRUE(body->IsSleeping());
    // Read through the pointer taken before the distance changed, which works only because a rod's
    // length is also changed in place. Both bounds have to move together.
    EXPECT_FLOAT_EQ(1.5f, live->GetMinLength());
    EXPECT_FLOAT_EQ(1.5f, live->GetMaxLength());
}

// A body of mass 1 hanging 1 below a world anchor on a spring of rest length 1.
struct HangingSpringCase
{
    // In hertz; 0 makes the spring rigid. The two values below bound the accepted distance from
    // the anchor.
    float frequency;
    float minDistance;
    float maxDistance;
};

TEST_F(Joint2DBaseTest, SpringStretchesUnderLoadAndFrequencyZeroIsRigid)
{
    // At 1 Hz the load stretches the spring by g / (2 * pi * f)^2 = 9.81 / 39.5, about 0.25, so
    // the body rests near 1.25, well inside 1.1 to 10. The rigid case must stay within 0.02 of its
    // rest length.
    const HangingSpringCase cases[] = {{0.0f, 0.98f, 1.02f}, {1.0f, 1.1f, 10.0f}};
    for (const HangingSpringCase& c : cases)
    {
        Rigidbody2D* body;
        GameObject* go = MakeBody("Bob", Vector3f(0.0f, -1.0f, 0.0f), &body);
        SpringJoint2D* spring = AddJoint<SpringJoint2D>(*go, ClassID_SpringJoint2D);
        ASSERT_NE(nullptr, spring);
        // Critical damping lets the body settle without swinging, so the distance after 100 steps
        // is a resting one.
        spring->SetDampingRatio(1.0f);
        spring->SetFrequency(c.frequency);
        Step(100);
        const float d = Distance2D(body->GetPosition(), Vector2f(0.0f, 0.0f));
        EXPECT_GE(d, c.minDistance) << c.frequency;
        EXPECT_LE(d, c.maxDistance) << c.frequency;
        DestroyObjectWithChecks(go);
        made.pop_back();
    }
}

// The spring keeps its frequency whatever the body weighs, however its mass changes after the joint is made.
TEST_F(Joint2DBaseTest, SpringKeepsItsFrequencyWhenTheMassChanges)
{
    Rigidbody2D* body;
    GameObject* go = MakeBody("Bob", Vector3f(0.0f, -1.5f, 0.0f), &body);
    body->SetGravityScale(0.0f);
    body->SetMass(1.0f);
    SpringJoint2D* spring = AddJoint<SpringJoint2D>(*go, ClassID_SpringJoint2D);
    ASSERT_NE(nullptr, spring);
    spring->SetDistance(1.0f);
    // Stiffness grows with mass for a given frequency, so this value for mass 1 is the yardstick
    // for the check at the end.
    const float light = static_cast<const b2DistanceJoint*>(spring->GetJoint())->GetStiffness();
    // Changed while the joint is live. With the old stiffness, four times the mass would halve the
    // frequency, and the half swing would take about 50 steps.
    body->SetMass(4.0f);
    // Released 0.5 beyond its rest length, a 1 Hz spring is shortest after half a second: 25 steps of 0.02.
    int halfSwing = -1;
    float last = Distance2D(body->GetPosition(), Vector2f(0.0f, 0.0f));
    for (int steps = 1; steps <= 200 && halfSwing < 0; ++steps)
    {
        Step(1);
        const float d = Distance2D(body->GetPosition(), Vector2f(0.0f, 0.0f));
        // The distance grows for the first time, so the body was closest one step earlier. If that
        // never happens within 200 steps, the result stays -1 and fails the check below.
        if (d > last)
            halfSwing = steps - 1;
        last = d;
    }
    EXPECT_NEAR(25, halfSwing, 2);
    EXPECT_FLOAT_EQ(4.0f * light, static_cast<const b2DistanceJoint*>(spring->GetJoint())->GetStiffness());
}

TEST_F(Joint2DBaseTest, ReactionForceCarriesTheLoadAndTinyStepsGiveNothing)
{
    Rigidbody2D* body;
    GameObject* go = MakeBody("Bob", Vector3f(0.0f, -1.0f, 0.0f), &body);
    body->SetMass(2.0f);
    DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*go, ClassID_DistanceJoint2D);
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), joint->GetReactionForce(0.02f)); // nothing solved yet
    Step(30);
    const Vector2f force = joint->GetReactionForce(0.02f);
    // At rest the joint carries the body's weight: mass 2 times 9.81 is 19.62.
    EXPECT_NEAR(2.0f * 9.81f, std::sqrt(force.x * force.x + force.y * force.y), 0.5f);
    EXPECT_EQ(0.0f, joint->GetReactionTorque(0.02f));
    // A force is an impulse divided by the time step, so a tiny step would blow it up. The joint
    // answers zero for 0.00005 but not for 0.02.
    EXPECT_EQ(Vector2f(0.0f, 0.0f), joint->GetReactionForce(0.00005f));
    EXPECT_EQ(0.0f, joint->GetReactionTorque(0.00005f));
    joint->SetEnabled(false);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), joint->GetReactionForce(0.02f));
}
}
