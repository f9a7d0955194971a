/*
 * Checks how a body takes an animator's motion record, reached either by message or by a direct
 * call. A kinematic body is displaced by the delta itself, while a simulated one turns it into
 * velocity and leaves the movement to the next step. Both paths set the record's applied flag,
 * which the caller reads back.
 */
#include <cmath>

#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace animator_move_tests
{
using namespace PhysicsTest;

class AnimatorMoveTest : public PhysicsFixture
{
protected:
    Rigidbody* Body(const char* name, const Vector3f& position, bool kinematic, bool gravity)
    {
        GameObject* go = Make(name, position);
        Rigidbody* body = AddBody(*go);
        body->SetIsKinematic(kinematic);
        body->SetUseGravity(gravity);
        return body;
    }
    // The message carries the record's address, so what the handler writes, such as applied, shows
    // in the caller's record.
    static void Send(Rigidbody* body, AnimatorMoveRecord& record)
    {
        MessageData data;
        data.SetRecord(&record, kMessageParameterAnimatorMove);
        body->GetGameObjectPtr()->SendMessageAny(kOnAnimatorMoveBuiltin, data);
    }
};

TEST_F(AnimatorMoveTest, KinematicBodyMovesByTheDeltaOnce)
{
    Rigidbody* body = Body("Walker", Vector3f(1.0f, 2.0f, 3.0f), true, false);
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f::yAxis, 0.5f);
    AnimatorMoveRecord record = {Vector3f(0.5f, -0.25f, 1.0f), turn, 1.0f, false};
    Send(body, record);
    EXPECT_TRUE(record.applied);
    EXPECT_NEAR(1.5f, body->GetPosition().x, 1e-5f);
    // The whole -0.25 lands on y although the weight is 1: 2 - 0.25 = 1.75. The weight does not
    // scale a kinematic move.
    EXPECT_NEAR(1.75f, body->GetPosition().y, 1e-5f);
    EXPECT_NEAR(4.0f, body->GetPosition().z, 1e-5f);
    EXPECT_NEAR(turn.y, body->GetRotation().y, 1e-5f);
    // The same record goes in again with applied still set, so the position must stay at 1.5.
    body->ApplyAnimatorMove(record);
    EXPECT_NEAR(1.5f, body->GetPosition().x, 1e-5f) << "an applied record moves nothing more";
}

TEST_F(AnimatorMoveTest, SimulatedBodyTakesTheAnimatedVelocityInItsOwnFrame)
{
    struct Case
    {
        float weight;
        bool gravity;
    } cases[] = {{1.0f, false}, {0.25f, true}, {0.0f, true}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weight);
        Rigidbody* body = Body("Runner", Vector3f(x, 0.0f, 0.0f), false, c.gravity);
        x += 10.0f;
        // Turned a quarter about Y, falling at 3 units per second.
        const Quaternionf facing = AxisAngleToQuaternion(Vector3f::yAxis, 1.5707964f);
        body->SetRotation(facing);
        body->SetVelocity(Vector3f(0.0f, -3.0f, 0.0f));
        AnimatorMoveRecord record = {Vector3f(0.1f, 0.2f, 0.0f), facing, c.weight, false};
        body->ApplyAnimatorMove(record);
        EXPECT_TRUE(record.applied);
        const float inverseDelta = time->GetInvDeltaTime();
        // x and z follow the animation; y mixes the body's fall and the animation's rise.
        const float expectedY = c.weight * -3.0f + (1.0f - c.weight) * 0.2f * inverseDelta;
        EXPECT_NEAR(0.1f * inverseDelta, body->GetVelocity().x, 1e-3f);
        EXPECT_NEAR(expectedY, body->GetVelocity().y, 1e-3f);
        EXPECT_NEAR(0.0f, body->GetVelocity().z, 1e-3f);
        if (c.gravity)
        {
            // The cancelled share of gravity: one step leaves only w of its pull.
            const float before = body->GetVelocity().y;
            Step(1);
            // At weight 0 the pull is zero, so the step must leave the vertical velocity
            // unchanged.
            const float pull = manager->GetGravity().y * c.weight * time->GetFixedDeltaTime();
            EXPECT_NEAR(before + pull, body->GetVelocity().y, 1e-3f);
        }
    }
}
}
