/*
 * Checks two effectors: one that pulls or pushes bodies about a point, and one that drives bodies
 * along its surface like a conveyor. Expected speeds come from the 0.02 second step and a crate
 * mass of 1, and the first step of a scene goes to beginning the contact. The point effector works
 * through a trigger zone and needs no surface, while the conveyor needs a solid collider, since it
 * takes its direction from the contact's manifold. Both suites also cover limits and defaults.
 */
#include <box2d/b2_body.h>
#include <cmath>

#include "Runtime/Physics2D/Effectors/PointEffector2D.h"
#include "Runtime/Physics2D/Effectors/SurfaceEffector2D.h"
#include "Tests/Physics2D/Effectors/Effector2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace point_and_surface_effector2d_tests
{
using namespace Physics2DTest;

class PointEffector2DTest : public Effector2DTest::Effector2DFixture
{
protected:
    // The zone reaches 10 units to each side of its centre, which covers the distances used in
    // these tests.
    PointEffector2D* MakePoint(const Vector3f& position, bool withBody = false)
    {
        return MakeZone<PointEffector2D>(ClassID_PointEffector2D, "Well", position, Vector2f(20.0f, 20.0f), nullptr, withBody);
    }
};

TEST_F(PointEffector2DTest, DefaultsPullTowardsTheEffectorsTransform)
{
    PointEffector2D* well = MakePoint(Vector3f(100.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, well);
    EXPECT_FLOAT_EQ(-10.0f, well->GetForceMagnitude());
    Rigidbody2D* crate = MakeCrate("Crate", Vector3f(103.0f, 0.0f, 0.0f));
    // One step to begin the contact and one push: -10 x 0.02 = -0.2. The negative magnitude pulls
    // the crate back towards x = 100.
    Step(2);
    EXPECT_NEAR(-10.0f * 0.02f, crate->GetVelocity().x, 1e-4f);
    EXPECT_NEAR(0.0f, crate->GetVelocity().y, 1e-5f);
    EXPECT_NEAR(0.0f, crate->GetAngularVelocity(), 1e-4f);
}

TEST_F(PointEffector2DTest, DragOfAStaticWellSlowsAKinematicBody)
{
    PointEffector2D* well = MakePoint(Vector3f(100.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, well);
    well->SetDrag(1.0f);
    Rigidbody2D* cart = MakeCrate("Cart", Vector3f(103.0f, 0.0f, 0.0f));
    cart->SetIsKinematic(true);
    // The cart moves along y while the well pulls along x, so drag and force can be told apart: y
    // shrinks by 1 / 1.02 and x stays exactly zero.
    cart->SetVelocity(Vector2f(0.0f, 0.1f));
    Step(2);
    ASSERT_EQ(1u, well->GetContacts().size());
    const float before = cart->GetVelocity().y;
    Step(1);
    EXPECT_NEAR(1.0f / 1.02f, cart->GetVelocity().y / before, 1e-5f);
    EXPECT_EQ(0.0f, cart->GetVelocity().x) << "forces move no kinematic body";
}

// The force a body at `distance` (to the right of the source) gets in its first pushed step.
struct FalloffCase
{
    int mode;
    // Multiplies the distance before the falloff is worked out.
    float distanceScale;
    float distance;
    float expectedForce;
};

TEST_F(PointEffector2DTest, StrengthFallsOffWithDistanceButNeverGrowsBelowOne)
{
    // The force is 10 divided by the scaled distance or its square, and that distance counts as at
    // least 1. Linear: 10 / 4 = 2.5, but at 0.5 it stays 10. Squared: 4 x 0.5 = 2 gives 10 / 4 =
    // 2.5, and 4 x 1 gives 10 / 16 = 0.625.
    const FalloffCase cases[] = {{kEffectorForceConstant2D, 1.0f, 4.0f, 10.0f},      {kEffectorForceInverseLinear2D, 1.0f, 4.0f, 2.5f},
                                 {kEffectorForceInverseLinear2D, 1.0f, 0.5f, 10.0f}, {kEffectorForceInverseSquared2D, 0.5f, 4.0f, 2.5f},
                                 {kEffectorForceInverseSquared2D, 1.0f, 4.0f, 0.625f}};
    float x = 0.0f;
    for (const FalloffCase& c : cases)
    {
        x += 100.0f;
        // An effector body of its own: the source is its origin.
        PointEffector2D* well = MakePoint(Vector3f(x, 0.0f, 0.0f), true);
        ASSERT_NE(nullptr, well);
        // A kinematic body takes no forces, so the source stays where the distances are measured
        // from.
        static_cast<Rigidbody2D*>(well->GetGameObjectPtr()->QueryComponentExactClassID(ClassID_Rigidbody2D))->SetIsKinematic(true);
        well->SetForceMagnitude(10.0f);
        well->SetForceMode(c.mode);
        well->SetDistanceScale(c.distanceScale);
        Rigidbody2D* crate = MakeCrate("Crate", Vector3f(x + c.distance, 0.0f, 0.0f));
        // Just one push is wanted: after it the crate moves, and later pushes would act at another
        // distance.
        Step(2);
        EXPECT_NEAR(c.expectedForce * 0.02f, crate->GetVelocity().x, 1e-4f) << c.mode << " " << c.distance;
    }
}

TEST_F(PointEffector2DTest, ColliderTargetActsAtTheShapeAndSettingsAreMended)
{
    PointEffector2D* well = MakePoint(Vector3f::zero);
    ASSERT_NE(nullptr, well);
    well->SetForceTarget(kEffectorSelectCollider2D);
    well->SetForceMagnitude(10.0f);
    // The shape sits off the body's centre of mass along y: the push along x turns the body.
    GameObject* go = Make("Lever", Vector3f(3.0f, 0.0f, 0.0f));
    Rigidbody2D* body = AddBody(*go);
    body->SetGravityScale(0.0f);
    // The box at y = 1 and the circle at y = -1 cannot both sit at the centre of mass, so at least
    // one push along x has a lever arm.
    AddBox(*go, Vector2f(0.5f, 0.5f))->SetOffset(Vector2f(0.0f, 1.0f));
    CircleCollider2D* far = AddCircle(*go, 0.5f);
    far->SetOffset(Vector2f(0.0f, -1.0f));
    far->SetIsTrigger(true); // counts for nothing in the mass, still touches the well
    Step(3);
    EXPECT_GT(std::fabs(body->GetAngularVelocity()), 1.0f);

    well->SetForceMode(7);
    well->SetForceSource(3);
    // A scale of zero is raised to 0.0001 by the setter itself, without waiting for
    // CheckConsistency.
    well->SetDistanceScale(0.0f);
    EXPECT_FLOAT_EQ(0.0001f, well->GetDistanceScale());
    well->CheckConsistency();
    // The unknown mode 7 becomes inverse squared and the unknown source 3 becomes the rigidbody.
    // The target was valid and must survive the mending.
    EXPECT_EQ(kEffectorForceInverseSquared2D, well->GetForceMode());
    EXPECT_EQ(kEffectorSelectRigidbody2D, well->GetForceSource());
    EXPECT_EQ(kEffectorSelectCollider2D, well->GetForceTarget());
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        PointEffector2D* copy = MakePoint(Vector3f(200.0f, 0.0f, 0.0f));
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*well, *copy, cases[i]);
        EXPECT_EQ(kEffectorForceInverseSquared2D, copy->GetForceMode()) << cases[i].label;
        EXPECT_EQ(kEffectorSelectCollider2D, copy->GetForceTarget()) << cases[i].label;
        // A new well starts at -10, so a magnitude that was not carried over would show here.
        EXPECT_FLOAT_EQ(10.0f, copy->GetForceMagnitude()) << cases[i].label;
        EXPECT_FLOAT_EQ(0.0001f, copy->GetDistanceScale()) << cases[i].label;
    }
}

// --- Surface effector ----------------------------------------------------------------------------

class SurfaceEffector2DTest : public Effector2DTest::Effector2DFixture
{
protected:
    // A solid 10 x 1 conveyor on the ground body.
    SurfaceEffector2D* MakeConveyor(const Vector3f& position)
    {
        return MakeZone<SurfaceEffector2D>(ClassID_SurfaceEffector2D, "Belt", position, Vector2f(10.0f, 1.0f), nullptr, false, true);
    }

    // A conveyor at the origin whose collider is a trigger, driving at speed 2.
    SurfaceEffector2D* MakeTriggerConveyor()
    {
        SurfaceEffector2D* belt = MakeConveyor(Vector3f::zero);
        if (belt == nullptr)
            return nullptr;
        // The box is looked up on the object because MakeConveyor does not hand it out. It is made
        // a trigger before any step, so no solid contact ever forms.
        static_cast<BoxCollider2D*>(belt->GetGameObjectPtr()->QueryComponentExactClassID(ClassID_BoxCollider2D))->SetIsTrigger(true);
        belt->SetSpeed(2.0f);
        return belt;
    }
};

// A crate just touching the top or the underside of a conveyor.
struct ConveyorCase
{
    float speed;
    float side; // 1 on top, -1 below
    float expectedVelocityX;
};

TEST_F(SurfaceEffector2DTest, BodiesTakeTheSurfaceSpeedAlongTheTangent)
{
    // The tangent runs round the belt, so the underside moves against the top: speed 2 gives +2
    // above and -2 below.
    const ConveyorCase cases[] = {{2.0f, 1.0f, 2.0f}, {-2.0f, 1.0f, -2.0f}, {2.0f, -1.0f, -2.0f}};
    float x = 0.0f;
    for (const ConveyorCase& c : cases)
    {
        x += 100.0f;
        SurfaceEffector2D* belt = MakeConveyor(Vector3f(x, 0.0f, 0.0f));
        ASSERT_NE(nullptr, belt);
        EXPECT_TRUE(belt->GetDesignedForNonTrigger());
        belt->SetSpeed(c.speed);
        // Half the belt plus half the crate is 1.0, so 0.99 overlaps by 0.01 and they touch in the
        // first step. The crate has no weight and stays at the underside too.
        Rigidbody2D* crate = MakeCrate("Crate", Vector3f(x, 0.99f * c.side, 0.0f));
        Step(1);
        ASSERT_EQ(1u, belt->GetContacts().size()) << c.speed << " " << c.side;
        // The second step is the first to drive the crate, and it brings it to the full speed at
        // once.
        Step(1);
        EXPECT_NEAR(c.expectedVelocityX, crate->GetVelocity().x, 0.05f) << c.speed << " " << c.side;
        EXPECT_NEAR(0.0f, crate->GetVelocity().y, 0.05f) << c.speed << " " << c.side;
    }
}

// A trigger belt meets a kinematic body without a Box2D contact: it has no surface to drive it along.
TEST_F(SurfaceEffector2DTest, ATriggerBeltLeavesAKinematicBodyAlone)
{
    SurfaceEffector2D* belt = MakeTriggerConveyor();
    ASSERT_NE(nullptr, belt);
    Rigidbody2D* cart = MakeCrate("Cart", Vector3f(0.0f, 0.9f, 0.0f));
    cart->SetIsKinematic(true);
    Step(2);
    // The record must exist; otherwise the zero velocity below would prove nothing.
    ASSERT_EQ(1u, belt->GetContacts().size());
    Step(1);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), cart->GetVelocity());
}

// A trigger's contact has no manifold points, so no surface normal to drive a body along.
TEST_F(SurfaceEffector2DTest, ATriggerBeltLeavesADynamicBodyItsOwnVelocity)
{
    SurfaceEffector2D* belt = MakeTriggerConveyor();
    ASSERT_NE(nullptr, belt);
    Rigidbody2D* crate = MakeCrate("Crate", Vector3f(0.0f, 0.9f, 0.0f));
    crate->SetVelocity(Vector2f(0.0f, -0.5f));
    Step(1);
    ASSERT_EQ(1u, belt->GetContacts().size());
    Step(2);
    // The belt's speed of 2 would show up in x, and a solid contact would have stopped the fall in
    // y.
    EXPECT_EQ(Vector2f(0.0f, -0.5f), crate->GetVelocity());
}

TEST_F(SurfaceEffector2DTest, VariationAddsToTheSpeedAndSettingsAreClamped)
{
    SurfaceEffector2D* belt = MakeConveyor(Vector3f::zero);
    ASSERT_NE(nullptr, belt);
    belt->SetSpeed(2.0f);
    belt->SetSpeedVariation(1.0f);
    Rigidbody2D* crate = MakeCrate("Crate", Vector3f(0.0f, 0.99f, 0.0f));
    Step(2);
    // The speed is 2 plus a draw between 0 and 1, with the same tolerance of 0.05 at both ends as
    // in the conveyor cases.
    EXPECT_GE(crate->GetVelocity().x, 1.95f);
    EXPECT_LT(crate->GetVelocity().x, 3.05f);
    // Without this check a belt that ignored its variation would pass as well.
    EXPECT_GT(crate->GetVelocity().x, 2.0f + 1e-3f);

    belt->SetSpeed(-5e6f);
    EXPECT_FLOAT_EQ(-1000000.0f, belt->GetSpeed());
    // NaN goes to the upper limit, as a value that is too large would.
    belt->SetSpeedVariation(std::nanf(""));
    EXPECT_FLOAT_EQ(1000000.0f, belt->GetSpeedVariation());
    // Speed and variation both sit at a limit by now, so the values below can come from Reset
    // alone.
    belt->Reset();
    EXPECT_FLOAT_EQ(1.0f, belt->GetSpeed());
    EXPECT_EQ(0.0f, belt->GetSpeedVariation());
    EXPECT_EQ(-1, belt->GetColliderMask());
}
}
