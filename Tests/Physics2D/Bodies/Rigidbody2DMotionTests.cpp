/*
 * Checks how a rigidbody turns scripted moves, velocities, forces and root motion into Box2D
 * state. A pending position move borrows the Box2D body: it is driven to the target in one step
 * with gravity and damping off, while the rigidbody's own getters and setters work on saved values
 * that return after the step. The tests therefore compare both sides, the rigidbody's answer and
 * that of GetBody(). Units differ between calls: SetRotation and the rigidbody's angular velocity
 * are in degrees, MoveRotation and Box2D itself in radians.
 */
#include <box2d/b2_body.h>
#include <cmath>

#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace rigidbody2d_motion_tests
{
using namespace Physics2DTest;

class Rigidbody2DMotionTest : public Physics2DFixture
{
protected:
    Rigidbody2D* Body(const char* name, const Vector3f& position, float mass = 1.0f)
    {
        GameObject* go = Make(name, position);
        Rigidbody2D* body = AddBody(*go);
        body->SetMass(mass);
        body->SetAngularDrag(0.0f);
        return body;
    }
};

TEST_F(Rigidbody2DMotionTest, MovePositionArrivesInOneStepAndGivesTheOldMotionBack)
{
    Rigidbody2D* body = Body("Mover", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetLinearDrag(0.5f);
    body->SetVelocity(Vector2f(1.0f, 2.0f));
    // Within the 2 units this Box2D lets a body travel in one step.
    body->MovePosition(Vector2f(1.5f, -1.0f));
    // The move needs (1.5, -1) / 0.02 s = (75, -50) in Box2D, a path of about 1.8 units. Gravity
    // or damping would pull the body off that target, hence the zeros below.
    EXPECT_EQ(Vector2f(1.0f, 2.0f), body->GetVelocity()) << "reads give the saved velocity while the move is pending";
    EXPECT_EQ(0.0f, body->GetBody()->GetGravityScale());
    EXPECT_EQ(0.0f, body->GetBody()->GetLinearDamping());
    body->SetGravityScale(2.0f);
    EXPECT_EQ(0.0f, body->GetBody()->GetGravityScale()) << "the move keeps gravity off until the step";
    Step(1);
    EXPECT_NEAR(1.5f, body->GetBody()->GetPosition().x, 1e-4f);
    EXPECT_NEAR(-1.0f, body->GetBody()->GetPosition().y, 1e-4f);
    EXPECT_EQ(Vector2f(1.0f, 2.0f), body->GetVelocity());
    // The scale of 2 set in mid-move was stored, and after the step it reaches Box2D together with
    // the drag of 0.5.
    EXPECT_FLOAT_EQ(2.0f, body->GetBody()->GetGravityScale());
    EXPECT_FLOAT_EQ(0.5f, body->GetBody()->GetLinearDamping());
    EXPECT_FALSE(body->GetInterpolationRecord().movePositionPending);
}

TEST_F(Rigidbody2DMotionTest, MoveRotationTakesTheShortWayRound)
{
    Rigidbody2D* body = Body("Turner", Vector3f::zero);
    body->SetGravityScale(0.0f);
    body->SetRotation(170.0f);
    body->MoveRotation(-170.0f * 0.0174533f);
    // From 170 to -170 degrees the short way is +20, about 0.349 rad, so 17.45 rad/s for one 0.02
    // s step. The angle runs on to 190 rather than wrapping to -170.
    EXPECT_NEAR(20.0f * 0.0174533f / 0.02f, body->GetBody()->GetAngularVelocity(), 1e-3f);
    Step(1);
    EXPECT_NEAR(190.0f, body->GetRotation(), 1e-2f);
    EXPECT_EQ(0.0f, body->GetAngularVelocity());
}

TEST_F(Rigidbody2DMotionTest, AVelocitySetDuringAMoveIsTheOneAfterIt)
{
    Rigidbody2D* body = Body("Spinner", Vector3f::zero);
    body->SetGravityScale(0.0f);
    body->MoveRotation(1.0f);
    // This replaces the saved velocity, not the one that carries the pending turn of 1 radian, so
    // it takes effect once the move is over.
    body->SetAngularVelocity(90.0f);
    Step(1);
    EXPECT_NEAR(90.0f, body->GetAngularVelocity(), 1e-3f);
    EXPECT_NEAR(90.0f * 0.0174533f, body->GetBody()->GetAngularVelocity(), 1e-5f);
}

TEST_F(Rigidbody2DMotionTest, ImpulsesActAtOnceAndForcesDuringTheStep)
{
    Rigidbody2D* body = Body("Pushed", Vector3f::zero, 2.0f);
    body->SetGravityScale(0.0f);
    body->AddForce(Vector2f(10.0f, 0.0f), kForceMode2DImpulse);
    EXPECT_NEAR(5.0f, body->GetVelocity().x, 1e-5f);
    body->AddForce(Vector2f(100.0f, 0.0f), kForceMode2DForce);
    EXPECT_NEAR(5.0f, body->GetVelocity().x, 1e-5f);
    Step(1);
    // With mass 2 the impulse gave 10 / 2 = 5 at once, and the force adds 100 / 2 * 0.02 = 1
    // during the step, 6 in all.
    EXPECT_NEAR(5.0f + 100.0f / 2.0f * 0.02f, body->GetVelocity().x, 1e-4f);

    body->SetIsKinematic(true);
    EXPECT_EQ(0.0f, body->GetVelocity().x) << "turning kinematic stops the body";
    body->AddTorque(1.0f, kForceMode2DImpulse);
    body->AddForce(Vector2f(1.0f, 0.0f), kForceMode2DImpulse);
    EXPECT_EQ(0.0f, body->GetAngularVelocity());
    EXPECT_EQ(0.0f, body->GetVelocity().x);
}

TEST_F(Rigidbody2DMotionTest, RelativeForcesTurnWithTheBody)
{
    Rigidbody2D* body = Body("Rocket", Vector3f::zero);
    body->SetGravityScale(0.0f);
    body->SetRotation(90.0f);
    body->AddRelativeForce(Vector2f(1.0f, 0.0f), kForceMode2DImpulse);
    EXPECT_NEAR(0.0f, body->GetVelocity().x, 1e-5f);
    EXPECT_NEAR(1.0f, body->GetVelocity().y, 1e-5f);
    // The lever arm is (1, 0) and the push (0, 1), so the angular impulse is 1 * 1 - 0 * 0 = 1,
    // counter-clockwise and positive.
    body->AddForceAtPosition(Vector2f(0.0f, 1.0f), Vector2f(1.0f, 0.0f), kForceMode2DImpulse);
    EXPECT_GT(body->GetAngularVelocity(), 0.0f) << "an off-centre push turns the body";
}

TEST_F(Rigidbody2DMotionTest, ConversionsRoundTripAndAreZeroWithoutABody)
{
    Rigidbody2D* body = Body("Frame", Vector3f(2.0f, 3.0f, 0.0f));
    body->SetRotation(30.0f);
    const Vector2f p(5.0f, -1.0f);
    const Vector2f back = body->GetRelativePoint(body->GetPoint(p));
    EXPECT_NEAR(p.x, back.x, 1e-5f);
    EXPECT_NEAR(p.y, back.y, 1e-5f);
    const Vector2f v = body->GetRelativeVector(body->GetVector(Vector2f(1.0f, 0.0f)));
    EXPECT_NEAR(1.0f, v.x, 1e-5f);
    body->SetAngularVelocity(57.29578f); // one radian per second
    const Vector2f spin = body->GetRelativePointVelocity(Vector2f(1.0f, 0.0f));
    EXPECT_NEAR(1.0f, std::sqrt(spin.x * spin.x + spin.y * spin.y), 1e-4f);

    // Deactivating the object removes its Box2D body, and conversions that need one then answer
    // zero.
    body->GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), body->GetPoint(p));
    EXPECT_EQ(Vector2f(0.0f, 0.0f), body->GetRelativePointVelocity(p));
    EXPECT_EQ(Vector2f(2.0f, 3.0f), body->GetPosition()) << "the transform answers without a body";
}

TEST_F(Rigidbody2DMotionTest, PosesAreClampedToTheWorldsRange)
{
    Rigidbody2D* body = Body("Far", Vector3f::zero);
    body->SetRotation(2000000.0f);
    // The 2000000 degrees are held to 1000000, which is 1000000 * pi / 180 = 17453.293 radians.
    EXPECT_FLOAT_EQ(17453.293f, body->GetBody()->GetAngle());
    body->SetPosition(Vector2f(5e6f, -5e6f));
    EXPECT_FLOAT_EQ(1000000.0f, body->GetBody()->GetPosition().x);
    EXPECT_FLOAT_EQ(-1000000.0f, body->GetBody()->GetPosition().y);
}

TEST_F(Rigidbody2DMotionTest, RootMotionMovesAKinematicBodyOnceAndTurnsItToTheTarget)
{
    Rigidbody2D* body = Body("Walker", Vector3f(1.0f, 2.0f, 0.0f));
    body->SetIsKinematic(true);
    AnimatorMoveRecord record = {Vector3f(0.5f, -0.25f, 3.0f), Physics2DRotationZ(1.5707964f), 1.0f, false};
    MessageData data;
    data.SetRecord(&record, kMessageParameterAnimatorMove);
    // The message carries a pointer to the record, so the mark set by the body's handler can be
    // read here. The kinematic body moves at once, without a step: 1 + 0.5 = 1.5 and 2 - 0.25 =
    // 1.75. The z of 3 has no place in 2D.
    body->GetGameObjectPtr()->SendMessageAny(kOnAnimatorMoveBuiltin, data);
    EXPECT_TRUE(record.applied);
    EXPECT_NEAR(1.5f, body->GetBody()->GetPosition().x, 1e-5f);
    EXPECT_NEAR(1.75f, body->GetBody()->GetPosition().y, 1e-5f);
    EXPECT_NEAR(1.5707964f, body->GetBody()->GetAngle(), 1e-5f);
    body->ApplyRootMotion(record);
    EXPECT_NEAR(1.5f, body->GetBody()->GetPosition().x, 1e-5f) << "an applied record moves nothing more";
}

TEST_F(Rigidbody2DMotionTest, RootMotionWithFullGravityWeightKeepsTheBodysOwnFall)
{
    Rigidbody2D* body = Body("Faller", Vector3f::zero);
    body->SetVelocity(Vector2f(0.0f, -3.0f));
    AnimatorMoveRecord record = {Vector3f::zero, Quaternionf::identity(), 1.0f, false};
    body->ApplyRootMotion(record);
    EXPECT_TRUE(record.applied);
    EXPECT_NEAR(0.0f, body->GetVelocity().x, 1e-5f);
    // The record brings no movement of its own; at weight 1 the y velocity of -3 stays the body's.
    EXPECT_NEAR(-3.0f, body->GetVelocity().y, 1e-5f);
    EXPECT_TRUE(body->GetInterpolationRecord().moveRotationPending) << "the turn goes through a scripted move";
}
}

