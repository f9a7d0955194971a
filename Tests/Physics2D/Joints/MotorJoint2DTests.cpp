/*
 * Checks hinge, slider and wheel joints: their motors, limits, readouts and stored data. The
 * components take angles in degrees while Box2D works in radians, so many checks compare a
 * component's own value with the converted one in the live joint. Small structs write data in the
 * version 1 layout, which the components must convert as they read it. Table-driven tests that
 * create objects in each round mostly destroy them at its end, so that bodies from one case cannot
 * disturb the next.
 */
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_wheel_joint.h>
#include <algorithm>
#include <functional>
#include <limits>

#include "Tests/Physics2D/Joints/Joint2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace motor_joint2d_tests
{
using namespace Joint2DTest;
using Physics2DTest::GameObject;

// Stands for values no clamp can order; the tests look for the finite number that replaces it.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A slider written before the axis was measured from the local x axis.
struct Version1Slider
{
    // Version 1 data with angle 0 must load as 90, so a reader that ignores the version is caught.
    float angle = 0.0f;
    // Lower is above upper here, so the same data also serves to check that the limits are mended.
    JointTranslationLimits2D limits = JointTranslationLimits2D(2.0f, 1.0f);
    static const char* GetTypeString() { return "SliderJoint2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version travels with the data and is what tells the reader to convert the angle.
        transfer.SetVersion(1);
        transfer.Transfer(angle, "m_Angle");
        transfer.Transfer(limits, "m_TranslationLimits");
    }
};

// A suspension written when the axis was a vector.
struct Version1Suspension
{
    // This and the frequency must come through unchanged while the axis beside them is converted.
    float dampingRatio = 0.25f;
    float frequency = 3.0f;
    Vector2f axis = Vector2f(0.0f, 1.0f);
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(dampingRatio, "m_DampingRatio");
        transfer.Transfer(frequency, "m_Frequency");
        // The old layout holds a direction vector under this name, where the current suspension
        // has an angle in degrees.
        transfer.Transfer(axis, "m_LocalAxis");
    }
};

struct Version1Wheel
{
    Version1Suspension suspension;
    static const char* GetTypeString() { return "WheelJoint2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The wheel sets no version of its own. Only the nested suspension is marked as version 1,
        // so the conversion has to happen while the suspension is read.
        transfer.Transfer(suspension, "m_Suspension");
    }
};

class MotorJoint2DTest : public Joint2DFixture
{
};

// --- Hinge ---------------------------------------------------------------------------------------

TEST_F(MotorJoint2DTest, HingeLimitsAreStoredAsGivenAndOrderedForBox2D)
{
    GameObject* go = Make("Door");
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*go, ClassID_HingeJoint2D);
    ASSERT_NE(nullptr, hinge);
    // Limits start switched off, although the stored range is not empty.
    EXPECT_FALSE(hinge->GetUseLimits());
    EXPECT_FLOAT_EQ(359.0f, hinge->GetLimits().m_UpperAngle);
    // Given in reverse on purpose. Setting limits also switches them on.
    hinge->SetLimits(JointAngleLimits2D(90.0f, -90.0f));
    EXPECT_TRUE(hinge->GetUseLimits());
    EXPECT_FLOAT_EQ(90.0f, hinge->GetLimits().m_LowerAngle);
    EXPECT_FLOAT_EQ(-90.0f, hinge->GetLimits().m_UpperAngle);
    const b2RevoluteJoint* live = static_cast<const b2RevoluteJoint*>(hinge->GetJoint());
    ASSERT_NE(nullptr, live);
    EXPECT_TRUE(live->IsLimitEnabled());
    // The component keeps 90 and -90 as given, but Box2D requires lower to be no greater than
    // upper, so the live joint gets -pi/2 and pi/2.
    EXPECT_NEAR(-kJointTestPi / 2.0f, live->GetLowerLimit(), 1e-5f);
    EXPECT_NEAR(kJointTestPi / 2.0f, live->GetUpperLimit(), 1e-5f);
    // A re-created joint orders them the same way.
    hinge->SetCollideConnected(true);
    live = static_cast<const b2RevoluteJoint*>(hinge->GetJoint());
    EXPECT_NEAR(-kJointTestPi / 2.0f, live->GetLowerLimit(), 1e-5f);
    hinge->SetUseLimits(false);
    // Checked through the pointer fetched before the call: switching limits off changes the live
    // joint in place.
    EXPECT_FALSE(live->IsLimitEnabled());
    // Each angle is clamped to within 1000000 either way. -5e6 goes to the lower bound, and NaN
    // goes to the upper one.
    hinge->SetLimits(JointAngleLimits2D(-5e6f, kNaN));
    EXPECT_FLOAT_EQ(-1000000.0f, hinge->GetLimits().m_LowerAngle);
    EXPECT_FLOAT_EQ(1000000.0f, hinge->GetLimits().m_UpperAngle);
}

TEST_F(MotorJoint2DTest, HingeMotorTurnsItselfOnClampsAndDrives)
{
    Rigidbody2D* body;
    GameObject* go = MakeBody("Wheel", Vector3f::zero, &body);
    body->SetGravityScale(0.0f);
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*go, ClassID_HingeJoint2D);
    ASSERT_NE(nullptr, hinge);
    EXPECT_FALSE(hinge->GetUseMotor());
    // Both values are out of range: the speed is cut to 1000000 and the negative force becomes 0.
    // Setting a motor also switches it on.
    hinge->SetMotor(JointMotor2D(2e6f, -5.0f));
    EXPECT_TRUE(hinge->GetUseMotor());
    EXPECT_FLOAT_EQ(1000000.0f, hinge->GetMotor().m_MotorSpeed);
    EXPECT_FLOAT_EQ(0.0f, hinge->GetMotor().m_MaximumMotorForce);
    hinge->SetMotor(JointMotor2D(90.0f, 10000.0f));
    const b2RevoluteJoint* live = static_cast<const b2RevoluteJoint*>(hinge->GetJoint());
    ASSERT_NE(nullptr, live);
    EXPECT_TRUE(live->IsMotorEnabled());
    // Degrees per second become radians per second: 90 * pi / 180 is about 1.571.
    EXPECT_NEAR(90.0f * 0.017453292f, live->GetMotorSpeed(), 1e-5f);
    Step(20);
    EXPECT_NEAR(90.0f, hinge->GetJointSpeed(), 1.0f);
    EXPECT_GT(std::fabs(hinge->GetMotorTorque(0.02f)), 0.0f);
    // Torque is an impulse divided by the time step; a step this small gives zero instead of a
    // huge number.
    EXPECT_EQ(0.0f, hinge->GetMotorTorque(0.00005f));
    hinge->SetUseMotor(false);
    EXPECT_FALSE(live->IsMotorEnabled());
}

// A bar 2 x 0.2 hinged to the world at one end, swinging under gravity against limits.
struct HingeLimitCase
{
    // The end the bar hangs from: -1 is its left end, 1 its right.
    float anchorX;
    JointAngleLimits2D limits;
    bool useLimits;
    int expectedState;
};

TEST_F(MotorJoint2DTest, HingeLimitStateFollowsTheSwing)
{
    // The bar is body A, and Box2D measures B's angle minus A's, so the sign is flipped. Hinged at
    // its left end, the bar falls clockwise to a negative angle, the joint's angle turns positive,
    // and it stops at the upper limit of 10. Hinged at the right end it reaches the lower one.
    // Equal limits give a state of their own, and switched-off limits count as inactive.
    const HingeLimitCase cases[] = {{-1.0f, JointAngleLimits2D(-10.0f, 10.0f), true, kJointLimitAtUpper2D},
                                    {1.0f, JointAngleLimits2D(-10.0f, 10.0f), true, kJointLimitAtLower2D},
                                    {1.0f, JointAngleLimits2D(5.0f, 5.0f), true, kJointLimitEqual2D},
                                    {1.0f, JointAngleLimits2D(-10.0f, 10.0f), false, kJointLimitInactive2D}};
    for (const HingeLimitCase& c : cases)
    {
        GameObject* go = Make("Bar");
        Rigidbody2D* body = AddBody(*go);
        AddBox(*go, Vector2f(2.0f, 0.2f));
        HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*go, ClassID_HingeJoint2D);
        ASSERT_NE(nullptr, hinge);
        // Both anchors get the same point, so the hinge starts without an offset to pull the bar
        // away.
        hinge->SetAnchor(Vector2f(c.anchorX, 0.0f));
        hinge->SetConnectedAnchor(Vector2f(c.anchorX, 0.0f));
        hinge->SetLimits(c.limits);
        // Must come after the limits are set, because setting them switches them on and would undo
        // a false here.
        hinge->SetUseLimits(c.useLimits);
        Step(40);
        EXPECT_EQ(c.expectedState, hinge->GetLimitState()) << c.anchorX << " " << c.limits.m_LowerAngle;
        if (c.useLimits && c.expectedState != kJointLimitEqual2D)
        {
            // One degree of slack beyond the limit of 10.
            EXPECT_LE(std::fabs(hinge->GetJointAngle()), 11.0f);
        }
        else if (!c.useLimits)
        {
            // Without limits the bar must have swung well past the 10 degrees that would have held
            // it.
            EXPECT_GT(std::fabs(hinge->GetJointAngle()), 20.0f);
        }
        (void)body;
        DestroyObjectWithChecks(go);
        made.pop_back();
    }
}

// Values a turning joint answers with; all 0 without a joint.
struct JointReadout
{
    const char* name;
    // Takes the base type and casts inside, so the joint passed in must be of the type the entry
    // was written for.
    std::function<float(Joint2D&)> read;
};

TEST_F(MotorJoint2DTest, ReadoutsWithoutAJointAreZero)
{
    const JointReadout readouts[] = {
        {"hinge limit state", [](Joint2D& j) { return static_cast<float>(static_cast<HingeJoint2D&>(j).GetLimitState()); }},
        {"hinge reference", [](Joint2D& j) { return static_cast<HingeJoint2D&>(j).GetReferenceAngle(); }},
        {"hinge angle", [](Joint2D& j) { return static_cast<HingeJoint2D&>(j).GetJointAngle(); }},
        {"hinge speed", [](Joint2D& j) { return static_cast<HingeJoint2D&>(j).GetJointSpeed(); }},
        {"hinge torque", [](Joint2D& j) { return static_cast<HingeJoint2D&>(j).GetMotorTorque(0.02f); }},
    };
    Rigidbody2D* body;
    GameObject* go = MakeBody("Door", Vector3f::zero, &body);
    // Turned before the hinge is added, so that the hinge starts with a reference angle other than
    // 0.
    go->GetTransform().SetRotation(RotationZDegrees(30.0f));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*go, ClassID_HingeJoint2D);
    ASSERT_NE(nullptr, hinge);
    hinge->SetMotor(JointMotor2D(50.0f, 100.0f));
    hinge->SetLimits(JointAngleLimits2D(-1.0f, 1.0f));
    // Spin, motor and narrow limits give the readouts something to report while the joint lives,
    // so the zeros below come from its absence.
    body->SetAngularVelocity(100.0f);
    Step(2);
    EXPECT_NE(0.0f, hinge->GetReferenceAngle());
    hinge->SetEnabled(false);
    for (const JointReadout& r : readouts)
        EXPECT_EQ(0.0f, r.read(*hinge)) << r.name;

    SliderJoint2D* slider = AddJoint<SliderJoint2D>(*go, ClassID_SliderJoint2D);
    ASSERT_NE(nullptr, slider);
    // Disabled before anything is read, so each slider readout runs without a joint.
    slider->SetEnabled(false);
    EXPECT_EQ(0, slider->GetLimitState());
    EXPECT_EQ(0.0f, slider->GetReferenceAngle());
    EXPECT_EQ(0.0f, slider->GetJointTranslation());
    EXPECT_EQ(0.0f, slider->GetJointSpeed());
    EXPECT_EQ(0.0f, slider->GetMotorForce(0.02f));
}

// How a hinge or slider keeps the rest angle between its bodies.
struct ReferenceAngleCase
{
    const char* name;
    int classID;
    // Reads the angle through the base type, since hinge and slider each have their own getter.
    std::function<float(Joint2D&)> reference;
};

TEST_F(MotorJoint2DTest, ReferenceAngleSurvivesReCreationButNotANewConnection)
{
    const ReferenceAngleCase cases[] = {
        {"hinge", ClassID_HingeJoint2D, [](Joint2D& j) { return static_cast<HingeJoint2D&>(j).GetReferenceAngle(); }},
        {"slider", ClassID_SliderJoint2D, [](Joint2D& j) { return static_cast<SliderJoint2D&>(j).GetReferenceAngle(); }}};
    for (const ReferenceAngleCase& c : cases)
    {
        Rigidbody2D* body;
        GameObject* go = MakeBody("Door", Vector3f::zero, &body);
        body->SetGravityScale(0.0f);
        // Made by class ID and held as the base type, so one loop serves both kinds of joint.
        Joint2D* joint = Add<Joint2D>(*go, c.classID);
        ASSERT_NE(nullptr, joint);
        EXPECT_NEAR(0.0f, c.reference(*joint), 1e-3f) << c.name;
        // Turning the transform re-creates the joint through the rigidbody; the rest angle stays.
        go->GetTransform().SetRotation(RotationZDegrees(30.0f));
        EXPECT_NEAR(0.0f, c.reference(*joint), 1e-3f) << c.name;
        // Disabling, changing the collide flag and deactivating the object each remove the joint.
        // The component must remember the rest angle itself, for one taken afresh at 30 degrees
        // would be -30.
        joint->SetEnabled(false);
        joint->SetEnabled(true);
        EXPECT_NEAR(0.0f, c.reference(*joint), 1e-3f) << c.name;
        joint->SetCollideConnected(true);
        EXPECT_NEAR(0.0f, c.reference(*joint), 1e-3f) << c.name;
        go->SetActive(false);
        go->SetActive(true);
        EXPECT_NEAR(0.0f, c.reference(*joint), 1e-3f) << c.name;
        // Naming the connected body again, even the same one, takes the current angle.
        joint->SetConnectedBody(PPtr<Rigidbody2D>());
        // The ground's angle 0 minus the body's 30 gives -30. The connection was empty before as
        // well, so it is the call itself, not a changed value, that takes the new angle.
        EXPECT_NEAR(-30.0f, c.reference(*joint), 1e-3f) << c.name;
        DestroyObjectWithChecks(go);
        made.pop_back();
    }
}

// --- Slider --------------------------------------------------------------------------------------

// A body on a slider to the world, under gravity: it falls only when the axis allows.
struct SliderAxisCase
{
    // In degrees from the body's local x axis, so the direction in the world is this plus the
    // body's rotation.
    float angle;
    float bodyRotation;
    bool falls;
};

TEST_F(MotorJoint2DTest, SliderMovesOnlyAlongItsAxisInBodySpace)
{
    // The sums are 0, 90, 90 and -90. Only the first is level and holds the body against gravity;
    // the others are upright and let it fall.
    const SliderAxisCase cases[] = {{0.0f, 0.0f, false}, {90.0f, 0.0f, true}, {0.0f, 90.0f, true}, {-90.0f, 0.0f, true}};
    for (const SliderAxisCase& c : cases)
    {
        GameObject* go = Make("Lift");
        go->GetTransform().SetRotation(RotationZDegrees(c.bodyRotation));
        Rigidbody2D* body = AddBody(*go);
        AddBox(*go);
        SliderJoint2D* slider = AddJoint<SliderJoint2D>(*go, ClassID_SliderJoint2D);
        ASSERT_NE(nullptr, slider);
        slider->SetAngle(c.angle);
        Step(30);
        const Vector2f p = body->GetPosition();
        // Whether the body is held or falls straight down, it must not drift sideways.
        EXPECT_NEAR(0.0f, p.x, 0.01f) << c.angle << " " << c.bodyRotation;
        // Free fall for 30 steps of 0.02 is about 1.8 units, so a sliding body is clearly past 0.5
        // by now.
        EXPECT_EQ(c.falls, p.y < -0.5f) << c.angle << " " << c.bodyRotation << " y " << p.y;
        // A slider leaves no freedom to turn, so the starting rotation has to last.
        EXPECT_NEAR(c.bodyRotation, body->GetRotation(), 0.5f);
        DestroyObjectWithChecks(go);
        made.pop_back();
    }
}

TEST_F(MotorJoint2DTest, SliderLimitsKeepUpperAtLeastLowerAndStopTheBody)
{
    Rigidbody2D* body;
    GameObject* go = MakeBody("Lift", Vector3f::zero, &body);
    SliderJoint2D* slider = AddJoint<SliderJoint2D>(*go, ClassID_SliderJoint2D);
    ASSERT_NE(nullptr, slider);
    // The upper limit is raised to the lower, so 2 and 1 become 2 and 2. A hinge treats a reversed
    // pair differently and stores it as given.
    slider->SetLimits(JointTranslationLimits2D(2.0f, 1.0f));
    EXPECT_TRUE(slider->GetUseLimits());
    EXPECT_FLOAT_EQ(2.0f, slider->GetLimits().m_LowerTranslation);
    EXPECT_FLOAT_EQ(2.0f, slider->GetLimits().m_UpperTranslation);

    // The axis points up at 90 degrees. The translation is measured from the
    // joint's body to the world anchor, so the body dropping 0.5 reaches the upper limit.
    slider->SetAngle(90.0f);
    slider->SetLimits(JointTranslationLimits2D(0.0f, 0.5f));
    Step(60);
    EXPECT_NEAR(0.5f, slider->GetJointTranslation(), 0.02f);
    EXPECT_NEAR(-0.5f, body->GetPosition().y, 0.02f);
    EXPECT_EQ(kJointLimitAtUpper2D, slider->GetLimitState());

    // A motor lifts it back to the lower limit.
    slider->SetMotor(JointMotor2D(-57.29578f, 1000.0f)); // one unit per second through the degree factor
    EXPECT_TRUE(slider->GetUseMotor());
    // Negative speed reduces the translation, which lifts the body. The way back is 0.5 at one
    // unit per second, or 25 steps, so 60 leave time to settle on the limit.
    Step(60);
    EXPECT_NEAR(0.0f, slider->GetJointTranslation(), 0.02f);
    EXPECT_NEAR(0.0f, body->GetPosition().y, 0.02f);
    EXPECT_EQ(kJointLimitAtLower2D, slider->GetLimitState());
    // The motor still pushes against the limit after arriving, so its force is not zero.
    EXPECT_GT(std::fabs(slider->GetMotorForce(0.02f)), 0.0f);
    EXPECT_EQ(0.0f, slider->GetMotorForce(0.00005f));
}

TEST_F(MotorJoint2DTest, OldSliderDataTurnsItsAxisAndIsMended)
{
    GameObject* go = Make("Lift");
    SliderJoint2D* slider = AddJoint<SliderJoint2D>(*go, ClassID_SliderJoint2D);
    ASSERT_NE(nullptr, slider);
    Version1Slider old;
    TypeTree tree;
    GenerateValueTree(old, tree);
    SceneTransferTest::ReadObjectGuided(*slider, tree, WriteSequential(old, 0), 0);
    // Checked before the consistency check, since the quarter turn belongs to reading: the old 0
    // becomes 90.
    EXPECT_FLOAT_EQ(90.0f, slider->GetAngle());
    slider->CheckConsistency();
    // The pair 2 and 1 is mended as the setter would do it, by raising the upper limit.
    EXPECT_FLOAT_EQ(2.0f, slider->GetLimits().m_LowerTranslation);
    EXPECT_FLOAT_EQ(2.0f, slider->GetLimits().m_UpperTranslation);
    // Data of the current version keeps its angle.
    slider->SetAngle(30.0f);
    SliderJoint2D* copy = AddJoint<SliderJoint2D>(*Make("Copy"), ClassID_SliderJoint2D);
    ASSERT_NE(nullptr, copy);
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        SceneTransferTest::CopyThrough(*slider, *copy, cases[i]);
        // Converting current data a second time would show up here as 120.
        EXPECT_FLOAT_EQ(30.0f, copy->GetAngle()) << cases[i].label;
    }
}

TEST_F(MotorJoint2DTest, HingeRoundTripsInEveryForm)
{
    GameObject* go = Make("Door");
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*go, ClassID_HingeJoint2D);
    ASSERT_NE(nullptr, hinge);
    // The setters for motor and limits also switch them on, so the copies have two flags to carry
    // besides the numbers.
    hinge->SetMotor(JointMotor2D(45.0f, 20.0f));
    hinge->SetLimits(JointAngleLimits2D(-30.0f, 60.0f));
    hinge->SetAnchor(Vector2f(0.5f, 0.5f));
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A new copy for each form starts from defaults, so nothing from the round before can make
        // a check pass.
        HingeJoint2D* copy = AddJoint<HingeJoint2D>(*Make("Copy"), ClassID_HingeJoint2D);
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*hinge, *copy, cases[i]);
        EXPECT_TRUE(copy->GetUseMotor()) << cases[i].label;
        EXPECT_TRUE(copy->GetUseLimits()) << cases[i].label;
        EXPECT_FLOAT_EQ(45.0f, copy->GetMotor().m_MotorSpeed) << cases[i].label;
        EXPECT_FLOAT_EQ(20.0f, copy->GetMotor().m_MaximumMotorForce) << cases[i].label;
        EXPECT_FLOAT_EQ(-30.0f, copy->GetLimits().m_LowerAngle) << cases[i].label;
        EXPECT_FLOAT_EQ(60.0f, copy->GetLimits().m_UpperAngle) << cases[i].label;
        EXPECT_EQ(Vector2f(0.5f, 0.5f), copy->GetAnchor()) << cases[i].label;
    }
}

// --- Wheel ---------------------------------------------------------------------------------------

class WheelJoint2DTest : public Joint2DFixture
{
protected:
    // A kinematic car body with a round wheel 1 below it.
    WheelJoint2D* MakeCar(Rigidbody2D** wheelBody)
    {
        Rigidbody2D* carBody;
        GameObject* car = MakeBody("Car", Vector3f(0.0f, 1.0f, 0.0f), &carBody);
        // A kinematic car is moved by neither gravity nor the joint, so any movement measured
        // along the axis is the wheel's.
        carBody->SetIsKinematic(true);
        GameObject* wheel = Make("Wheel", Vector3f::zero);
        *wheelBody = AddBody(*wheel);
        AddCircle(*wheel, 0.5f);
        (*wheelBody)->SetGravityScale(0.0f);
        WheelJoint2D* joint = AddJoint<WheelJoint2D>(*car, ClassID_WheelJoint2D);
        // Google Test's ASSERT macros cannot be used in a function that returns a value, so a null
        // joint is passed back for the caller to assert on.
        if (joint != nullptr)
        {
            // From the car at (0, 1) this is the origin, where the wheel's centre lies, so the
            // suspension starts without an offset.
            joint->SetAnchor(Vector2f(0.0f, -1.0f));
            // A wheel joint does not exist until it has a connected body, so this call is what
            // creates it.
            joint->SetConnectedBody(*wheelBody);
        }
        return joint;
    }
};

TEST_F(WheelJoint2DTest, WheelNeedsAConnectedBodyAndSaysNothingWithoutOne)
{
    GameObject* car = Make("Car");
    // Capturing starts before the component is added, so a message from its first attempt to make
    // a joint would be seen too.
    CapturedConsole console;
    WheelJoint2D* joint = AddJoint<WheelJoint2D>(*car, ClassID_WheelJoint2D);
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(nullptr, joint->GetJoint());
    // Changing a setting must not bring a joint into being while the connection is still empty.
    joint->SetSuspension(JointSuspension2D(0.5f, 3.0f, 45.0f));
    EXPECT_EQ(nullptr, joint->GetJoint());
    EXPECT_EQ("", console.Text());
    EXPECT_EQ(0.0f, joint->GetJointTranslation());
    EXPECT_EQ(0.0f, joint->GetJointSpeed());
    EXPECT_EQ(0.0f, joint->GetMotorTorque(0.02f));
}

TEST_F(WheelJoint2DTest, SuspensionIsHandedOverUnclampedAndMotorTurnsTheWheel)
{
    Rigidbody2D* wheel;
    WheelJoint2D* joint = MakeCar(&wheel);
    ASSERT_NE(nullptr, joint);
    const b2WheelJoint* live = static_cast<const b2WheelJoint*>(joint->GetJoint());
    ASSERT_NE(nullptr, live);
    EXPECT_NEAR(0.0f, live->GetLocalAxisA().x, 1e-5f); // default angle 90: the axis is local y
    EXPECT_NEAR(1.0f, live->GetLocalAxisA().y, 1e-5f);

    // A damping ratio of 2 is kept as given, and the angle 0 turns the axis from local y to local
    // x.
    joint->SetSuspension(JointSuspension2D(2.0f, 4.0f, 0.0f));
    EXPECT_FLOAT_EQ(2.0f, joint->GetSuspension().m_DampingRatio);
    live = static_cast<const b2WheelJoint*>(joint->GetJoint());
    ASSERT_NE(nullptr, live);
    float stiffness, damping;
    // Box2D's own conversion from frequency and damping ratio supplies the expected numbers. It
    // needs both bodies because the result depends on their masses.
    b2LinearStiffness(stiffness, damping, 4.0f, 2.0f, const_cast<b2WheelJoint*>(live)->GetBodyA(),
                      const_cast<b2WheelJoint*>(live)->GetBodyB());
    EXPECT_FLOAT_EQ(damping, live->GetDamping());
    EXPECT_FLOAT_EQ(stiffness, live->GetStiffness());
    EXPECT_NEAR(1.0f, live->GetLocalAxisA().x, 1e-5f);
    joint->CheckConsistency();
    // The setter let 2 through; only the consistency check brings it down to 1.
    EXPECT_FLOAT_EQ(1.0f, joint->GetSuspension().m_DampingRatio);

    // A suspension no finite number describes never reaches Box2D.
    joint->SetSuspension(JointSuspension2D(kNaN, std::numeric_limits<float>::infinity(), kNaN));
    ASSERT_NE(nullptr, joint->GetJoint());
    // Stepping matters here, because a bad suspension value would reach the wheel's position only
    // through the solver.
    Step(3);
    EXPECT_TRUE(std::isfinite(wheel->GetPosition().x));
    EXPECT_TRUE(std::isfinite(wheel->GetPosition().y));
    // Back to a plain suspension, so that the motor checks below do not run with the values above.
    joint->SetSuspension(JointSuspension2D());

    EXPECT_FALSE(joint->GetUseMotor());
    joint->SetMotor(JointMotor2D(360.0f, 1000.0f));
    EXPECT_TRUE(joint->GetUseMotor());
    Step(30);
    // In degrees per second, like the speed given to the motor, so no conversion is needed here.
    EXPECT_NEAR(360.0f, joint->GetJointSpeed(), 5.0f);
    EXPECT_GT(std::fabs(joint->GetMotorTorque(0.02f)), 0.0f);
    EXPECT_EQ(0.0f, joint->GetMotorTorque(0.00005f));
    joint->SetUseMotor(false);
    EXPECT_FALSE(static_cast<const b2WheelJoint*>(joint->GetJoint())->IsMotorEnabled());
}

TEST_F(WheelJoint2DTest, SuspensionStiffnessFollowsTheWheelsMass)
{
    Rigidbody2D* wheel;
    WheelJoint2D* joint = MakeCar(&wheel);
    ASSERT_NE(nullptr, joint);
    wheel->SetMass(1.0f);
    // The stiffness is read only after a step has run with the new mass.
    Step(1);
    const float light = static_cast<const b2WheelJoint*>(joint->GetJoint())->GetStiffness();
    const float lightDamping = static_cast<const b2WheelJoint*>(joint->GetJoint())->GetDamping();
    wheel->SetMass(3.0f);
    Step(1);
    // For a fixed frequency and damping ratio, stiffness and damping both grow in proportion to
    // mass. The kinematic car adds none, so three times the wheel's mass gives three times each.
    EXPECT_FLOAT_EQ(3.0f * light, static_cast<const b2WheelJoint*>(joint->GetJoint())->GetStiffness());
    EXPECT_FLOAT_EQ(3.0f * lightDamping, static_cast<const b2WheelJoint*>(joint->GetJoint())->GetDamping());
}

TEST_F(WheelJoint2DTest, ASuspensionWithoutAPositiveFrequencyLeavesTheAxisFree)
{
    for (float frequency : {0.0f, -2.0f})
    {
        SCOPED_TRACE(frequency);
        Rigidbody2D* wheel;
        WheelJoint2D* joint = MakeCar(&wheel);
        ASSERT_NE(nullptr, joint);
        // The damping ratio is not zero, so the zero damping below must come from the frequency
        // alone.
        joint->SetSuspension(JointSuspension2D(0.7f, frequency, 90.0f));
        const b2WheelJoint* live = static_cast<const b2WheelJoint*>(joint->GetJoint());
        ASSERT_NE(nullptr, live);
        EXPECT_EQ(0.0f, live->GetStiffness());
        EXPECT_EQ(0.0f, live->GetDamping());
        // Nothing along the axis holds the wheel back or pushes it: it slides on at the speed it was sent.
        wheel->SetVelocity(Vector2f(0.0f, 1.0f));
        // Peaks over the whole run, so a spring that pulls the wheel back or speeds it up for only
        // part of the time is still noticed.
        float farthest = 0.0f;
        float fastest = 0.0f;
        for (int i = 0; i < 200; ++i)
        {
            Step(1);
            farthest = std::max(farthest, std::fabs(joint->GetJointTranslation()));
            fastest = std::max(fastest, Magnitude(wheel->GetVelocity()));
        }
        // One unit per second for 200 steps of 0.02 is 4 units.
        EXPECT_NEAR(200 * 0.02f, farthest, 0.05f);
        EXPECT_LE(fastest, 1.0f + 1e-3f);
        // Each round makes both a car and a wheel, so the whole list is cleared instead of one
        // entry.
        SceneTest::DeleteMadeGameObjects(made);
    }
}

// Old suspension axes and the angle they load as.
struct OldAxisCase
{
    // The direction as the old data holds it, with the angle in degrees it must load as.
    Vector2f axis;
    float angle;
};

TEST_F(WheelJoint2DTest, OldSuspensionAxisLoadsAsAnAngle)
{
    GameObject* car = Make("Car");
    WheelJoint2D* joint = AddJoint<WheelJoint2D>(*car, ClassID_WheelJoint2D);
    ASSERT_NE(nullptr, joint);
    // A finite axis becomes its angle from local x, so (0, 1) gives 90 and (-1, 0) gives 180. An
    // axis with a NaN or infinite part has no direction and loads as 90, the angle a default
    // suspension has.
    const OldAxisCase cases[] = {{Vector2f(0.0f, 1.0f), 90.0f},
                                 {Vector2f(1.0f, 0.0f), 0.0f},
                                 {Vector2f(-1.0f, 0.0f), 180.0f},
                                 {Vector2f(kNaN, 1.0f), 90.0f},
                                 {Vector2f(std::numeric_limits<float>::infinity(), 0.0f), 90.0f}};
    for (const OldAxisCase& c : cases)
    {
        Version1Wheel old;
        old.suspension.axis = c.axis;
        TypeTree tree;
        GenerateValueTree(old, tree);
        // The same joint is read into each time. The NaN row follows the one that loads as 180, so
        // its 90 cannot be a leftover.
        SceneTransferTest::ReadObjectGuided(*joint, tree, WriteSequential(old, 0), 0);
        EXPECT_NEAR(c.angle, joint->GetSuspension().m_Angle, 1e-3f) << c.axis.x << "," << c.axis.y;
        // Only the axis is converted; the other two numbers arrive as they were written.
        EXPECT_FLOAT_EQ(0.25f, joint->GetSuspension().m_DampingRatio);
        EXPECT_FLOAT_EQ(3.0f, joint->GetSuspension().m_Frequency);
    }
    // From here on the data is in the current form. An angle of 30 differs from the fallback of
    // 90, so a copy that lost it would be noticed.
    joint->SetSuspension(JointSuspension2D(0.5f, 6.0f, 30.0f));
    joint->SetMotor(JointMotor2D(12.0f, 34.0f));
    size_t count;
    const SceneTransferTest::RoundTripCase* rounds = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        WheelJoint2D* copy = AddJoint<WheelJoint2D>(*Make("Copy"), ClassID_WheelJoint2D);
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*joint, *copy, rounds[i]);
        EXPECT_FLOAT_EQ(30.0f, copy->GetSuspension().m_Angle) << rounds[i].label;
        EXPECT_FLOAT_EQ(6.0f, copy->GetSuspension().m_Frequency) << rounds[i].label;
        EXPECT_FLOAT_EQ(0.5f, copy->GetSuspension().m_DampingRatio) << rounds[i].label;
        // Nothing switches the copy's motor on directly, so the flag must have come with the data.
        EXPECT_TRUE(copy->GetUseMotor()) << rounds[i].label;
        EXPECT_FLOAT_EQ(12.0f, copy->GetMotor().m_MotorSpeed) << rounds[i].label;
    }
}
}
