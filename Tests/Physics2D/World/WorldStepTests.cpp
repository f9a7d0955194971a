/*
 * Checks the 2D physics step from start-up to the poses shown between steps. Tests put circle
 * bodies straight into the manager's Box2D world, advance it with FixedUpdate, and read
 * velocities, contacts and the step count back. The contact filter and the rotation, interpolation
 * and extrapolation helpers are called directly, without a step. Circles are recorded by the
 * fixture and destroyed while the world still exists.
 */
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <cmath>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics2D/Contacts/ContactFilter2D.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace world_step_tests
{
using namespace Physics2DTest;

const float kDegreesToRadiansInTest = 3.14159265f / 180.0f;

// A quaternion holds the half angle: 30 degrees gives x = sin(15°) = 0.259 and w = cos(15°) =
// 0.966.
Quaternionf RotationX(float degrees)
{
    const float half = degrees * kDegreesToRadiansInTest * 0.5f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

// True when both rotations turn every axis the same way.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual)
{
    // For unit quaternions the dot product is 1 or -1 when they describe the same rotation, since
    // q and -q turn alike. That is why the absolute value is compared.
    const float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
    EXPECT_NEAR(1.0f, std::fabs(dot), 1e-5f) << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ")";
}

class WorldStepTest : public Physics2DFixture
{
protected:
    void TearDown() override
    {
        for (b2Body* body : bodies)
            GetPhysics2DWorld()->DestroyBody(body);
        bodies.clear();
        Physics2DFixture::TearDown();
    }

    // Circles have a radius of 0.5, so two of them overlap when their centres are less than 1
    // apart. The local shape may go out of scope because CreateFixture clones it.
    b2Body* NewCircleBody(b2BodyType type, const b2Vec2& position, bool sensor)
    {
        b2BodyDef def;
        def.type = type;
        def.position = position;
        b2Body* body = GetPhysics2DWorld()->CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 1.0f;
        fixture.isSensor = sensor;
        body->CreateFixture(&fixture);
        bodies.push_back(body);
        return body;
    }

    std::vector<b2Body*> bodies;
};

TEST_F(WorldStepTest, StartUpMakesTheWorldTheGroundBodyAndTheModuleInterface)
{
    ASSERT_NE(nullptr, GetPhysics2DWorld());
    b2Body* ground = GetPhysics2DGroundBody();
    ASSERT_NE(nullptr, ground);
    EXPECT_EQ(b2_staticBody, ground->GetType());
    EXPECT_EQ(0u, ground->GetUserData().pointer);
    // The cast to the interface makes both sides the same pointer type, including any offset of
    // that base within the manager.
    EXPECT_EQ(static_cast<IPhysics2D*>(manager), GetPhysics2DModuleSlot().GetInstalled());
    EXPECT_FALSE(manager->GetColliderClassIDs().empty() && Object::GetClassRecord(ClassID_Collider2D) != nullptr);
}

TEST_F(WorldStepTest, AFixedStepMovesDynamicBodiesByTheSettingsGravity)
{
    settings->SetGravity(Vector2f(0.0f, -10.0f));
    b2Body* body = NewCircleBody(b2_dynamicBody, b2Vec2(0.0f, 10.0f), false);
    const int before = manager->GetStepCount();
    // Without an argument the step is expected to last the time manager's fixed delta, which the
    // sums below use.
    manager->FixedUpdate();
    EXPECT_EQ(before + 1, manager->GetStepCount());
    const float dt = time->GetFixedDeltaTime();
    EXPECT_NEAR(-10.0f * dt, body->GetLinearVelocity().y, 1e-5f);
    // Box2D updates the velocity first and moves by the new velocity, so the drop is 10 * dt * dt
    // and not half of that. A dt of 0.02 gives 10 - 0.004 = 9.996.
    EXPECT_NEAR(10.0f - 10.0f * dt * dt, body->GetPosition().y, 1e-5f);
    EXPECT_TRUE(manager->IsTransformMessageEnabled()) << "back on after the write-back";
}

TEST_F(WorldStepTest, AStepWithoutBodiesStillSteps)
{
    const int before = manager->GetStepCount();
    manager->FixedUpdate(0.02f);
    EXPECT_EQ(before + 1, manager->GetStepCount());
}

TEST_F(WorldStepTest, AfterStepsWithOnlyStaticBodiesADynamicOneStillFallsOntoThem)
{
    settings->SetGravity(Vector2f(0.0f, -10.0f));
    // Steps with nothing able to move must still count and must leave the static circle ready for
    // contacts later.
    NewCircleBody(b2_staticBody, b2Vec2(-20.0f, 0.0f), false);
    const int before = manager->GetStepCount();
    for (int i = 0; i < 5; ++i)
        manager->FixedUpdate(0.02f);
    EXPECT_EQ(before + 5, manager->GetStepCount());
    // The centres start 1.2 apart and touch at about 1.0. Falling 0.2 at gravity 10 takes about
    // 0.2 s, or 10 steps, well within the 30 allowed.
    b2Body* falling = NewCircleBody(b2_dynamicBody, b2Vec2(-20.0f, 1.2f), false);
    // Looks only at the first contact and treats an empty list as not touching. That suffices
    // because these two circles are the only ones here.
    auto touching = [] {
        const b2Contact* contact = GetPhysics2DWorld()->GetContactList();
        return contact != nullptr && contact->IsTouching();
    };
    for (int i = 0; i < 30 && !touching(); ++i)
        manager->FixedUpdate(0.02f);
    EXPECT_TRUE(touching());
    EXPECT_EQ(1, GetPhysics2DWorld()->GetContactCount());
    EXPECT_LT(falling->GetPosition().y, 1.2f);
}

TEST_F(WorldStepTest, TheFilterLetsOnlyPairsWithADynamicBodyOrATriggerMeet)
{
    ContactFilter2D filter;
    struct Case
    {
        const char* name;
        b2BodyType a;
        bool aSensor;
        b2BodyType b;
        bool bSensor;
        bool collide;
    } cases[] = {
        {"static and static", b2_staticBody, false, b2_staticBody, false, false},
        {"static and kinematic", b2_staticBody, false, b2_kinematicBody, false, false},
        {"kinematic and kinematic", b2_kinematicBody, false, b2_kinematicBody, false, false},
        {"static trigger and kinematic", b2_staticBody, true, b2_kinematicBody, false, true},
        {"dynamic and static", b2_dynamicBody, false, b2_staticBody, false, true},
        {"dynamic and dynamic", b2_dynamicBody, false, b2_dynamicBody, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Circles from earlier cases stay at the same spot, which does not matter because the
        // filter is asked directly and no step runs.
        b2Body* a = NewCircleBody(c.a, b2Vec2(100.0f, 0.0f), c.aSensor);
        b2Body* b = NewCircleBody(c.b, b2Vec2(100.0f, 0.0f), c.bSensor);
        EXPECT_EQ(c.collide, filter.ShouldCollide(a->GetFixtureList(), b->GetFixtureList()));
        // The answer must not depend on which fixture comes first.
        EXPECT_EQ(c.collide, filter.ShouldCollide(b->GetFixtureList(), a->GetFixtureList()));
    }
}

TEST_F(WorldStepTest, TwoStaticCollidersNeverGetAContact)
{
    NewCircleBody(b2_staticBody, b2Vec2(50.0f, 0.0f), false);
    // The centres are 0.2 apart, so the circles overlap deeply and a missing contact cannot be due
    // to distance.
    NewCircleBody(b2_staticBody, b2Vec2(50.2f, 0.0f), false);
    manager->FixedUpdate(0.02f);
    EXPECT_EQ(0, GetPhysics2DWorld()->GetContactCount());
}

TEST_F(WorldStepTest, TheBodyAngleReplacesTheRotationAboutZAndKeepsTheTilt)
{
    struct Case
    {
        const char* name;
        Quaternionf world;
        float angleDegrees;
    } cases[] = {
        {"tilted 30 about x", RotationX(30.0f), 45.0f},
        {"already turned about z", Physics2DRotationZ(70.0f * kDegreesToRadiansInTest), -20.0f},
        {"identity", Quaternionf::identity(), 90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float angle = c.angleDegrees * kDegreesToRadiansInTest;
        // The angle replaces the old turn instead of adding to it: a body at 70 degrees given -20
        // ends at -20, not at 50.
        const Quaternionf result = Physics2DRotationWithAngle(c.world, angle);
        EXPECT_NEAR(angle, Physics2DAngleOfRotation(result), 1e-5f);
        // Undoing the z turn leaves the original tilt.
        const Quaternionf tilt = Physics2DRotationZ(-Physics2DAngleOfRotation(c.world)) * c.world;
        // The right factor acts first, so the tilt is applied before the turn about z.
        ExpectSameRotation(Physics2DRotationZ(angle) * tilt, result);
    }
}

TEST_F(WorldStepTest, InterpolationStandsAtTheFractionOfTheStepClamped)
{
    struct Case
    {
        const char* name;
        // The last step was at 1.0 and lasts 0.02, so 1.008 gives 0.008 / 0.02 = 0.4. A time of
        // 0.99 gives -0.5, clamped to 0, and 1.05 gives 2.5, clamped to 1.
        double frameTime;
        float expectedX;
    } cases[] = {
        {"40% into the step", 1.008, 0.4f},
        {"before the last step", 0.99, 0.0f},
        {"later than one step", 1.05, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float t = Physics2DInterpolationFraction(c.frameTime, 1.0, 0.02f);
        Vector3f position;
        Quaternionf rotation;
        // The end pose is x = 1, y = 2 and a turn of 1 radian, so x and the angle both equal the
        // fraction and y is twice it.
        Physics2DInterpolatePose(Vector3f(0.0f, 0.0f, 5.0f), Quaternionf::identity(), Vector3f(1.0f, 2.0f, 5.0f),
                                 Physics2DRotationZ(1.0f), t, position, rotation);
        EXPECT_NEAR(c.expectedX, position.x, 1e-4f);
        EXPECT_NEAR(2.0f * c.expectedX, position.y, 1e-4f);
        EXPECT_FLOAT_EQ(5.0f, position.z);
        EXPECT_NEAR(c.expectedX, Physics2DAngleOfRotation(rotation), 1e-4f);
    }
    // A step length of zero cannot be divided by, so the fraction is defined as 1.
    EXPECT_FLOAT_EQ(1.0f, Physics2DInterpolationFraction(1.0, 1.0, 0.0f)) << "no fixed step: the latest pose";
}

TEST_F(WorldStepTest, ExtrapolationMovesOnByTheVelocities)
{
    Vector3f position;
    Quaternionf rotation;
    // Half a second moves x to 1 + 10 * 0.5 = 6 and y to 1 - 5 * 0.5 = -1.5. The angular velocity
    // is in degrees, so 90 turns the body by 45, and z stays as it was.
    Physics2DExtrapolatePose(Vector3f(1.0f, 1.0f, -2.0f), Quaternionf::identity(), Vector2f(10.0f, -5.0f), 90.0f, 0.5f, position, rotation);
    EXPECT_FLOAT_EQ(6.0f, position.x);
    EXPECT_FLOAT_EQ(-1.5f, position.y);
    EXPECT_FLOAT_EQ(-2.0f, position.z);
    EXPECT_NEAR(45.0f * kDegreesToRadiansInTest, Physics2DAngleOfRotation(rotation), 1e-5f);

    // A barely perceptible spin must leave the rotation, tilt included, as it was.
    Physics2DExtrapolatePose(Vector3f::zero, RotationX(30.0f), Vector2f(0.0f, 0.0f), 1e-7f, 0.5f, position, rotation);
    ExpectSameRotation(RotationX(30.0f), rotation);
}
}
