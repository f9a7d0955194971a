/*
 * Checks what a joint keeps when it is written and read back, and how data in an older layout
 * turns into today's settings. The round-trip tests set values on one joint, send it through the
 * cases from AllRoundTripCases into fresh copies and compare the getters. The conversion tests
 * start from small structs whose Transfer lists old fields under their stored names; ReadOld makes
 * a type tree and bytes from such a struct and reads a current joint from the two. Both kinds
 * build their joints with NewJoint, so the objects belong to the physics fixture's setup.
 */
#include <limits>

#include "Runtime/Physics3D/Joints/CharacterJoint.h"
#include "Runtime/Physics3D/Joints/ConfigurableJoint.h"
#include "Runtime/Physics3D/Joints/HingeJoint.h"
#include "Runtime/Physics3D/Joints/SimpleJoints.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace joint_transfer_tests
{
using PhysicsTest::GameObject;
using PhysicsTest::PhysicsFixture;

// A limit with its spring inside, as the first class version stored it.
struct OldLimit
{
    // The brace lists below fill these in declaration order: {-30, 0.1, 50, 2} is limit -30,
    // bounciness 0.1, spring 50, damper 2. Reordering the members would silently change the test
    // data.
    float limit, bounciness, spring, damper;
    static const char* GetTypeString() { return "SoftJointLimit_Orvix4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
    }
};

struct OldCharacterJoint
{
    // In both pairs the stiffer spring and the stronger damper sit on different limits: high has
    // spring 80 but low has damper 2. A conversion that took both numbers from one limit would
    // therefore fail the test.
    OldLimit low = {-30.0f, 0.1f, 50.0f, 2.0f};
    OldLimit high = {60.0f, 0.2f, 80.0f, 1.0f};
    OldLimit swing1 = {25.0f, 0.0f, 5.0f, 9.0f};
    OldLimit swing2 = {35.0f, 0.0f, 6.0f, 3.0f};
    float projectionAngle = 90.0f;
    static const char* GetTypeString() { return "CharacterJoint"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The string is the name the field is stored under, so it has to match the name the
        // current joint reads; the member's own name doesn't matter.
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
        transfer.Transfer(swing1, "m_Swing1Limit");
        transfer.Transfer(swing2, "m_Swing2Limit");
        transfer.Transfer(projectionAngle, "m_ProjectionAngle");
    }
};

// A drive of its first version: no force limit was kept for a position drive.
struct OldDrive
{
    int mode;
    float positionSpring, positionDamper, maximumForce;
    static const char* GetTypeString() { return "JointDrive"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mode, "mode");
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
    }
};

struct OldConfigurableJoint
{
    OldLimit linear = {2.0f, 0.3f, 11.0f, 4.0f};
    // The two drives share spring 5 and force 7 and differ in mode and damper. Mode 1 must lose
    // the stored 7 when converted, while mode 3 must keep it.
    OldDrive positionOnly = {1, 5.0f, 0.0f, 7.0f};
    OldDrive both = {3, 5.0f, 1.0f, 7.0f};
    static const char* GetTypeString() { return "ConfigurableJoint"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(linear, "m_LinearLimit");
        transfer.Transfer(positionOnly, "m_XDrive");
        transfer.Transfer(both, "m_YDrive");
    }
};

class JointTransferTest : public PhysicsFixture
{
protected:
    // T and classID are passed separately and must name the same class. The object gets its box
    // and body before the joint is added.
    template<class T>
    T* NewJoint(int classID, const char* name)
    {
        GameObject* go = Make(name);
        AddBox(*go);
        AddBody(*go);
        return Add<T>(*go, classID);
    }

    // Old must be default constructible, since its member initialisers are the data that gets
    // stored.
    template<class Old>
    void ReadOld(Object& into)
    {
        Old old;
        TypeTree tree;
        // The tree and the bytes come from the same object through the same Transfer, so the tree
        // describes exactly the layout that the guided read walks through.
        GenerateValueTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        SceneTransferTest::ReadObjectGuided(into, tree, bytes, 0);
    }
};

TEST_F(JointTransferTest, HingeSettingsRoundTripInEveryForm)
{
    HingeJoint* hinge = NewJoint<HingeJoint>(ClassID_HingeJoint, "hinge");
    hinge->SetAnchor(Vector3f(1.0f, 2.0f, 3.0f));
    hinge->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    hinge->SetBreakTorque(42.0f);
    hinge->SetEnableCollision(true);
    // The fifth number is maxBounce and the seventh contactDistance, the two checked below. No
    // call here switches limits or spring on by itself, yet the copy is expected to use both.
    hinge->SetLimits(JointLimits{-10.0f, 0.5f, 0.0f, 20.0f, 0.25f, 0.0f, 3.0f});
    hinge->SetSpring(JointSpring{4.0f, 1.0f, 30.0f});
    size_t count;
    // The call sets count through its reference, so it has to come before the loop.
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A new copy for each case keeps values read in an earlier case from satisfying the
        // checks. The label tells which case failed.
        HingeJoint* copy = NewJoint<HingeJoint>(ClassID_HingeJoint, "copy");
        SceneTransferTest::CopyThrough(*hinge, *copy, cases[i]);
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), copy->GetAnchor()) << cases[i].label;
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), copy->GetAxis()) << cases[i].label;
        EXPECT_EQ(42.0f, copy->GetBreakTorque()) << cases[i].label;
        EXPECT_TRUE(copy->GetEnableCollision()) << cases[i].label;
        EXPECT_TRUE(copy->GetUseLimits() && copy->GetUseSpring()) << cases[i].label;
        EXPECT_EQ(0.25f, copy->GetLimits().maxBounce) << cases[i].label;
        EXPECT_EQ(3.0f, copy->GetLimits().contactDistance) << cases[i].label;
        EXPECT_EQ(30.0f, copy->GetSpring().targetPosition) << cases[i].label;
    }
}

TEST_F(JointTransferTest, FixedJointLosesItsAnchorAndSpringJointItsAxis)
{
    FixedJoint* fixed = NewJoint<FixedJoint>(ClassID_FixedJoint, "fixed");
    // A non-zero anchor makes its loss visible: the copy must come out at zero, while the break
    // force of 9 shows that other settings still pass.
    fixed->SetAnchor(Vector3f(5.0f, 0.0f, 0.0f));
    fixed->SetBreakForce(9.0f);
    SpringJoint* spring = NewJoint<SpringJoint>(ClassID_SpringJoint, "spring");
    // This differs from the (1, 0, 0) expected of the copy, so an axis that was carried over would
    // fail the check. The anchor must survive here, unlike the fixed joint's.
    spring->SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
    spring->SetAnchor(Vector3f(0.0f, 0.0f, 2.0f));
    spring->SetSpring(3.0f);
    spring->SetDamper(0.5f);
    spring->SetMinDistance(1.0f);
    spring->SetMaxDistance(4.0f);
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        FixedJoint* fixedCopy = NewJoint<FixedJoint>(ClassID_FixedJoint, "fixed copy");
        SceneTransferTest::CopyThrough(*fixed, *fixedCopy, cases[i]);
        EXPECT_EQ(Vector3f::zero, fixedCopy->GetAnchor()) << cases[i].label;
        EXPECT_EQ(9.0f, fixedCopy->GetBreakForce()) << cases[i].label;
        SpringJoint* springCopy = NewJoint<SpringJoint>(ClassID_SpringJoint, "spring copy");
        SceneTransferTest::CopyThrough(*spring, *springCopy, cases[i]);
        EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), springCopy->GetAxis()) << cases[i].label;
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 2.0f), springCopy->GetAnchor()) << cases[i].label;
        EXPECT_EQ(3.0f, springCopy->GetSpring()) << cases[i].label;
        EXPECT_EQ(0.5f, springCopy->GetDamper()) << cases[i].label;
        EXPECT_EQ(1.0f, springCopy->GetMinDistance()) << cases[i].label;
        EXPECT_EQ(4.0f, springCopy->GetMaxDistance()) << cases[i].label;
    }
}

TEST_F(JointTransferTest, ConfigurableSettingsRoundTripInEveryForm)
{
    ConfigurableJoint* joint = NewJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, "configurable");
    joint->SetZMotion(kJointMotionLocked);
    // Spring, damper and force are 1, 2 and 3, so a damper swapped with a neighbour shows up in
    // the check for 2.
    joint->SetSlerpDrive(JointDrive{3, 1.0f, 2.0f, 3.0f});
    // A unit rotation, as 0.36 + 0.64 = 1. Its y is compared exactly below, so the forms must
    // preserve 0.6f without rounding.
    joint->SetTargetRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    joint->SetSwapBodies(true);
    joint->SetSecondaryAxis(Vector3f(0.0f, 0.0f, 1.0f));
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        ConfigurableJoint* copy = NewJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, "copy");
        SceneTransferTest::CopyThrough(*joint, *copy, cases[i]);
        EXPECT_EQ(kJointMotionLocked, copy->GetZMotion()) << cases[i].label;
        EXPECT_EQ(2.0f, copy->GetSlerpDrive().positionDamper) << cases[i].label;
        EXPECT_EQ(0.6f, copy->GetTargetRotation().y) << cases[i].label;
        EXPECT_TRUE(copy->GetSwapBodies()) << cases[i].label;
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), copy->GetSecondaryAxis()) << cases[i].label;
    }
}

TEST_F(JointTransferTest, FirstVersionCharacterLimitsSplitTheirSprings)
{
    CharacterJoint* joint = NewJoint<CharacterJoint>(ClassID_CharacterJoint, "old character");
    ReadOld<OldCharacterJoint>(*joint);
    // The larger of each pair wins separately: spring max(50, 80) = 80 from the high limit, damper
    // max(2, 1) = 2 from the low one.
    EXPECT_EQ(80.0f, joint->GetTwistLimitSpring().spring);
    EXPECT_EQ(2.0f, joint->GetTwistLimitSpring().damper);
    EXPECT_EQ(-30.0f, joint->GetLowTwistLimit().limit);
    EXPECT_EQ(0.2f, joint->GetHighTwistLimit().bounciness);
    // The old limit has no such field, so zero is expected.
    EXPECT_EQ(0.0f, joint->GetHighTwistLimit().contactDistance);
    // Likewise for the swing limits: max(5, 6) = 6 and max(9, 3) = 9.
    EXPECT_EQ(6.0f, joint->GetSwingLimitSpring().spring);
    EXPECT_EQ(9.0f, joint->GetSwingLimitSpring().damper);
    EXPECT_EQ(90.0f, joint->GetProjectionAngle());
}

TEST_F(JointTransferTest, FirstVersionConfigurableDataConverts)
{
    ConfigurableJoint* joint = NewJoint<ConfigurableJoint>(ClassID_ConfigurableJoint, "old configurable");
    ReadOld<OldConfigurableJoint>(*joint);
    EXPECT_EQ(2.0f, joint->GetLinearLimit().limit);
    EXPECT_EQ(0.3f, joint->GetLinearLimit().bounciness);
    // One limit feeds this spring, so 11 and 4 move over unchanged, with nothing to choose
    // between.
    EXPECT_EQ(11.0f, joint->GetLinearLimitSpring().spring);
    EXPECT_EQ(4.0f, joint->GetLinearLimitSpring().damper);
    // A first-version position drive had no force limit.
    EXPECT_EQ(std::numeric_limits<float>::max(), joint->GetXDrive().maximumForce);
    EXPECT_EQ(7.0f, joint->GetYDrive().maximumForce);
}
}
