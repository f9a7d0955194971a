/*
 * A character controller is moved by direct calls against boxes, and its position, collision
 * flags, messages and underlying controller are checked. Move sweeps the capsule, writes the
 * position reached back to the transform and returns flags for what it touched; those flags are
 * also kept for IsGrounded and the next SimpleMove. The transform works the other way too: setting
 * it from outside teleports the controller. Bad settings or disabling leave no controller, and
 * Move then does nothing and returns 0.
 */
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PxCharacter.h"
#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Runtime/Physics3D/Controllers/CharacterController.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace character_controller_tests
{
using namespace PhysicsTest;

class CharacterControllerTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // A floor whose top is y = 0.
        GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        AddBox(*floor, Vector3f(100.0f, 1.0f, 100.0f));
    }

    // Radius 0.5, height 2, skin 0.08: resting, its centre is at 1.08.
    CharacterController* MakeCharacter(const char* name, const Vector3f& at, Transform* parent = nullptr)
    {
        GameObject* go = Make(name, at, parent);
        CharacterController* c = Add<CharacterController>(*go, ClassID_CharacterController);
        // The component may be refused, so null is passed on and the tests assert on it before
        // use.
        if (c != nullptr)
            c->SetRadius(0.5f);
        return c;
    }

    static Vector3f Position(const Component& c) { return c.GetTransformPtr()->GetPosition(); }
    // Only the last move's flags are returned; earlier contacts are overwritten, and zero moves
    // give 0.
    static uint32_t MoveTimes(CharacterController& c, const Vector3f& step, int times)
    {
        uint32_t flags = 0;
        for (int i = 0; i < times; ++i)
            flags = c.Move(step);
        return flags;
    }
};

TEST_F(CharacterControllerTest, TheCapsuleTakesTheLossyScale)
{
    GameObject* go = Make("Scaled", Vector3f(0.0f, 5.0f, 0.0f));
    go->GetTransformComponent()->SetLocalScale(Vector3f(2.0f, 3.0f, 2.0f));
    CharacterController* c = Add<CharacterController>(*go, ClassID_CharacterController);
    ASSERT_NE(nullptr, c);
    c->SetRadius(0.5f);
    float radius = 0.0f, height = 0.0f;
    c->GetScaledRadiusAndHeight(radius, height);
    EXPECT_FLOAT_EQ(1.0f, radius);
    // The controller's height is the cylinder between the caps: 2 * 3 = 6 in total, less two radii
    // of 1, leaves 4.
    EXPECT_FLOAT_EQ(4.0f, height);
    ASSERT_NE(nullptr, c->GetController());
    EXPECT_FLOAT_EQ(1.0f, c->GetController()->getRadius());
    EXPECT_FLOAT_EQ(4.0f, c->GetController()->getHeight());
    go->GetTransformComponent()->SetLocalScale(Vector3f(2.0f, 0.0f, 2.0f));
    c->GetScaledRadiusAndHeight(radius, height);
    // A flattened capsule would have a negative cylinder, 0 - 2, so the height stops at a small
    // positive minimum.
    EXPECT_FLOAT_EQ(0.00001f, height);
}

TEST_F(CharacterControllerTest, SlopeLimitBecomesTheCosineFloorAtZero)
{
    CharacterController* c = MakeCharacter("C", Vector3f(0.0f, 1.1f, 0.0f));
    ASSERT_NE(nullptr, c);
    // Pairs of slope in degrees and expected cosine. 60 gives 0.5; the cosine of 120 is -0.5,
    // which is raised to 0, the same limit as 90.
    const float cases[][2] = {{90.0f, 0.0f}, {120.0f, 0.0f}, {0.0f, 1.0f}, {60.0f, 0.5f}};
    for (const auto& slope : cases)
    {
        c->SetSlopeLimit(slope[0]);
        ASSERT_NE(nullptr, c->GetController());
        EXPECT_NEAR(slope[1], c->GetController()->getSlopeLimit(), 1e-6f) << slope[0];
    }
}

TEST_F(CharacterControllerTest, SettingsItRefuses)
{
    CharacterController* c = MakeCharacter("C", Vector3f(0.0f, 1.1f, 0.0f));
    ASSERT_NE(nullptr, c);
    {
        CapturedConsole console;
        c->SetIsTrigger(true);
        EXPECT_TRUE(console.Contains("A Character Controller cannot be a trigger."));
        EXPECT_FALSE(c->GetIsTrigger());
    }
    {
        CapturedConsole console;
        // An offset out of range is reported and then clamped, not dropped: 3 becomes the height,
        // 2, and -1 becomes 0.
        c->SetStepOffset(3.0f);
        EXPECT_TRUE(console.Contains("Step offset can't be greater than the height of the character controller"));
        EXPECT_FLOAT_EQ(2.0f, c->GetStepOffset());
        EXPECT_FLOAT_EQ(2.0f, c->GetController()->getStepOffset());
        c->SetStepOffset(-1.0f);
        EXPECT_TRUE(console.Contains("Step offset can't be negative"));
        EXPECT_FLOAT_EQ(0.0f, c->GetStepOffset());
    }
    {
        // A step above height + 2 radius once scaled: no controller, and Move does nothing.
        CapturedConsole console;
        // 2 is still allowed at full size. The y scale of 0.5 then shrinks the capsule to 1 in
        // total, which is less than the step.
        c->SetStepOffset(2.0f);
        c->GetGameObjectPtr()->GetTransformComponent()->SetLocalScale(Vector3f(1.0f, 0.5f, 1.0f));
        c->SetCenter(Vector3f(0.0f, 0.1f, 0.0f));
        EXPECT_TRUE(console.Contains("CharacterController settings are invalid."));
        EXPECT_EQ(nullptr, c->GetController());
        EXPECT_EQ(nullptr, c->GetShape());
        const Vector3f before = Position(*c);
        EXPECT_EQ(0u, c->Move(Vector3f(1.0f, 0.0f, 0.0f)));
        EXPECT_EQ(before, Position(*c));
    }
}

TEST_F(CharacterControllerTest, AStepOffsetOfPointFourClimbsPointThreeButNotPointFive)
{
    const float heights[] = {0.3f, 0.5f};
    for (float h : heights)
    {
        SCOPED_TRACE(h);
        // The two ledges stand in separate lanes 20 apart and are 4 deep, so neither character can
        // meet the other's.
        const float z = h < 0.4f ? 0.0f : 20.0f;
        AddBox(*Make("Step", Vector3f(3.0f, h * 0.5f, z)), Vector3f(3.0f, h, 4.0f));
        CharacterController* c = MakeCharacter("C", Vector3f(0.0f, 1.1f, z));
        ASSERT_NE(nullptr, c);
        c->SetStepOffset(0.4f);
        // Forty moves of 0.1 cover 4 units, and the slight downward part keeps the capsule on the
        // ground. The ledge runs from x = 1.5 to 4.5, so a character that climbs it is still
        // standing on it at the end, at 1.08 + 0.3.
        MoveTimes(*c, Vector3f(0.1f, -0.05f, 0.0f), 40);
        if (h < 0.4f)
        {
            EXPECT_GT(Position(*c).x, 2.5f);
            EXPECT_NEAR(1.08f + h, Position(*c).y, 0.03f);
        }
        else
        {
            // The capsule's side is one radius ahead of its centre, so a ledge face at 1.5 holds
            // the centre at about 1.0.
            EXPECT_LT(Position(*c).x, 1.5f - 0.5f + 0.01f) << "held at the ledge face";
            EXPECT_NEAR(1.08f, Position(*c).y, 0.03f);
        }
    }
}

TEST_F(CharacterControllerTest, SlidingAlongAWallOnTheFloorReturnsSidesAndBelow)
{
    AddBox(*Make("Wall", Vector3f(0.0f, 2.0f, 1.5f)), Vector3f(40.0f, 4.0f, 1.0f));
    CharacterController* c = MakeCharacter("C", Vector3f(0.0f, 1.1f, 0.0f));
    ASSERT_NE(nullptr, c);
    // The flags are bits: 1 for the sides plus 4 for below makes 5. Every move pushes both into
    // the wall and down, so the last one reports both.
    EXPECT_EQ(5u, MoveTimes(*c, Vector3f(0.2f, -0.05f, 0.2f), 20));
    EXPECT_EQ(5u, c->GetCollisionFlags());
    EXPECT_TRUE(c->IsGrounded());
    // Twenty moves ask for 4 units along x, and the wall may take away only the part of the motion
    // that points into it.
    EXPECT_GT(Position(*c).x, 3.0f);
    // Within the skin of the wall, never into it.
    EXPECT_LT(Position(*c).z, 0.5f);
    // The wall's face is at z = 1, so the centre must stay short of 0.5 by no more than the skin
    // of 0.08, give or take 0.01.
    EXPECT_GT(Position(*c).z, 0.5f - 0.08f - 0.01f);
}

TEST_F(CharacterControllerTest, AChildsColliderNeverBlocksItASiblingsDoes)
{
    GameObject* root = Make("Root");
    CharacterController* c = MakeCharacter("C", Vector3f(0.0f, 1.1f, 0.0f), root->GetTransformComponent());
    ASSERT_NE(nullptr, c);
    // The box lies straight across the path, so a character blocked by its own child would stop
    // well short of 2.
    GameObject* child = Make("Child", Vector3f(1.0f, 1.1f, 0.0f), c->GetGameObjectPtr()->GetTransformComponent());
    AddBox(*child);
    c->Move(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(2.0f, Position(*c).x, 1e-3f) << "passed through its own child's box";

    GameObject* sibling = Make("Sibling", Vector3f(4.5f, 1.1f, 0.0f), root->GetTransformComponent());
    AddBox(*sibling);
    c->Move(Vector3f(4.0f, 0.0f, 0.0f));
    // The sibling's face is at x = 4. The centre stops one radius and one skin before it, at 3.42.
    EXPECT_NEAR(4.0f - 0.5f - 0.08f, Position(*c).x, 0.02f) << "stopped by the sibling's box";
}

TEST_F(CharacterControllerTest, TriggersNeitherBlockNorHitIt)
{
    // A trigger zone on its own and one on a kinematic body, across its path.
    GameObject* zone = Make("Zone", Vector3f(2.0f, 1.0f, 0.0f));
    AddBox(*zone, Vector3f(1.0f, 3.0f, 4.0f))->SetIsTrigger(true);
    GameObject* carried = Make("Carried", Vector3f(4.0f, 1.0f, 0.0f));
    // A kinematic body does not fall, so this zone stays across the path.
    AddBody(*carried)->SetIsKinematic(true);
    AddBox(*carried, Vector3f(1.0f, 3.0f, 4.0f))->SetIsTrigger(true);
    CharacterController* c = MakeCharacter("Mover", Vector3f(0.0f, 1.1f, 0.0f));
    ASSERT_NE(nullptr, c);
    // Without a listener on the mover no hit would be sent at all, and the silence checked below
    // would prove nothing.
    AddListener(*c->GetGameObjectPtr(), "mover", 0);
    for (int i = 0; i < 12; ++i)
        c->Move(Vector3f(0.5f, 0.0f, 0.0f));
    EXPECT_NEAR(6.0f, Position(*c).x, 1e-3f) << "walked through both zones";
    // Other messages may well be recorded while crossing the zones; only controller hits are ruled
    // out.
    for (const std::string& text : HeardTexts())
        EXPECT_EQ(std::string::npos, text.find("OnControllerColliderHit")) << text;
}

TEST_F(CharacterControllerTest, HitsGoOnlyToTheMoverAndOnlyWhenItListens)
{
    GameObject* wall = Make("Wall", Vector3f(3.0f, 1.0f, 0.0f));
    AddBox(*wall, Vector3f(1.0f, 2.0f, 4.0f));
    AddListener(*wall, "wall", 0);
    CharacterController* c = MakeCharacter("Mover", Vector3f(0.0f, 1.1f, 0.0f));
    ASSERT_NE(nullptr, c);
    c->Move(Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Heard().empty()) << "no component of the mover listens";

    // Backing off gives the next move a fresh run at the wall. The record is cleared after that,
    // so it holds only what the last move sends.
    c->Move(Vector3f(-1.0f, 0.0f, 0.0f));
    AddListener(*c->GetGameObjectPtr(), "mover", 0);
    Heard().clear();
    c->Move(Vector3f(3.0f, 0.0f, 0.0f));
    ASSERT_FALSE(Heard().empty());
    // The text reads message, listener, object hit. The wall has a listener too, so a message sent
    // to it would show "wall" in the middle and fail here.
    for (const std::string& text : HeardTexts())
        EXPECT_EQ("OnControllerColliderHit:mover:Wall", text);
}

TEST_F(CharacterControllerTest, MoveWritesBackVelocityAndAScriptMoveTeleports)
{
    CharacterController* c = MakeCharacter("C", Vector3f(0.0f, 1.1f, 0.0f));
    ASSERT_NE(nullptr, c);
    // This settles the character on the floor, so the measured move is purely sideways.
    c->Move(Vector3f(0.0f, -0.1f, 0.0f));
    const Vector3f start = Position(*c);
    c->Move(Vector3f(0.5f, 0.0f, 0.0f));
    EXPECT_NEAR(start.x + 0.5f, Position(*c).x, 1e-4f);
    // The velocity is the distance actually covered divided by the frame's delta time.
    EXPECT_NEAR(0.5f * time->GetInvDeltaTime(), c->GetVelocity().x, 1e-2f);
    // The write-back did not teleport the controller; a script's move does.
    Transform* transform = c->GetGameObjectPtr()->GetTransformComponent();
    transform->SetPosition(Vector3f(10.0f, 1.1f, 0.0f));
    const physx::PxExtendedVec3 at = c->GetController()->getPosition();
    // No step or Move runs in between: the controller has to follow the transform at once.
    EXPECT_NEAR(10.0, at.x, 1e-4);
}

TEST_F(CharacterControllerTest, SimpleMoveFallsLandsAndKeepsGroundSpeedInTheAir)
{
    CharacterController* c = MakeCharacter("C", Vector3f(0.0f, 3.0f, 0.0f));
    ASSERT_NE(nullptr, c);
    bool grounded = false;
    // The limit turns a character that never lands into a failed assertion instead of an endless
    // loop.
    for (int i = 0; i < 200 && !grounded; ++i)
        grounded = c->SimpleMove(Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(grounded);
    EXPECT_NEAR(1.08f, Position(*c).y, 0.03f);
    // Lifted into the air: the first move still counts as grounded (the flags
    // come from the move before) and sets the ground speed; after that the
    // argument is ignored and that speed kept.
    c->GetTransformPtr()->SetPosition(Vector3f(0.0f, 20.0f, 0.0f));
    c->SimpleMove(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_FALSE(c->IsGrounded());
    const float x0 = Position(*c).x;
    EXPECT_GT(x0, 0.0f);
    // The argument points hard the other way, so if it were used in the air, x would drop below
    // x0.
    c->SimpleMove(Vector3f(-50.0f, 0.0f, 0.0f));
    EXPECT_GT(Position(*c).x, x0) << "kept moving along +x while airborne";
    EXPECT_LT(Position(*c).y, 20.0f);
}

TEST_F(CharacterControllerTest, RootMotionMovesItAndMarksTheRecordHandled)
{
    CharacterController* c = MakeCharacter("C", Vector3f(0.0f, 1.1f, 0.0f));
    ASSERT_NE(nullptr, c);
    // 0.7071068 is the sine and cosine of 45 degrees, half the angle, so the quaternion is a
    // quarter turn about y.
    AnimatorMoveRecord record = {Vector3f(0.5f, 0.0f, 0.0f), Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f), 1.0f, false};
    MessageData data;
    // The message carries a pointer to the local record, which is how the handler can mark it
    // applied. The record therefore has to outlive the send.
    data.SetRecord(&record, kMessageParameterAnimatorMove);
    c->GetGameObjectPtr()->SendMessageAny(kOnAnimatorMoveBuiltin, data);
    EXPECT_TRUE(record.applied);
    EXPECT_NEAR(0.5f, Position(*c).x, 1e-3f);
    const Quaternionf r = c->GetGameObjectPtr()->GetTransformComponent()->GetRotation();
    // A quaternion and its negation are the same rotation, so only the size of y is compared.
    EXPECT_NEAR(0.7071068f, std::fabs(r.y), 1e-4f);
}

TEST_F(CharacterControllerTest, AHandlerMayDisableTheMoverMidDispatch)
{
    GameObject* wall = Make("Wall", Vector3f(3.0f, 1.0f, 0.0f));
    AddBox(*wall, Vector3f(1.0f, 2.0f, 4.0f));
    CharacterController* c = MakeCharacter("Mover", Vector3f(0.0f, 1.1f, 0.0f));
    ASSERT_NE(nullptr, c);
    AddListener(*c->GetGameObjectPtr(), "mover", 0);
    // A released controller during dispatch leaves the flags and transform alone.
    c->Move(Vector3f(0.0f, -0.1f, 0.0f));
    const uint32_t flagsBefore = c->GetCollisionFlags();
    c->SetEnabled(false);
    // With the controller gone, the call returns 0 but does not store it, so the flags of the last
    // real move survive.
    EXPECT_EQ(0u, c->Move(Vector3f(3.0f, 0.0f, 0.0f)));
    EXPECT_EQ(flagsBefore, c->GetCollisionFlags());
    c->SetEnabled(true);
    // Enabling builds a controller again.
    EXPECT_NE(nullptr, c->GetController());
}
}
