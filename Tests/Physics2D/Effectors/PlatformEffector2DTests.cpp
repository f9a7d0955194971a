/*
 * Checks how a platform effector alters the contacts of a solid ledge: which bodies it lets
 * through, when side contacts lose friction and bounce, and what happens to existing contacts when
 * a rule changes. A test places a ledge, drops, throws or rests a crate against it, steps the
 * world and then reads the crate's position or the effector's contact list. Changing a rule can
 * end the contacts at once, so contact pointers are fetched again after each such change. The
 * settings are also clamped and copied through the scene transfer formats.
 */
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <cmath>

#include "Runtime/Physics2D/Effectors/PlatformEffector2D.h"
#include "Tests/Physics2D/Effectors/Effector2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace platform_effector2d_tests
{
using namespace Physics2DTest;

class PlatformEffector2DTest : public Effector2DTest::Effector2DFixture
{
protected:
    // A solid 6 x 0.2 platform on the ground body, turned by `degrees`.
    PlatformEffector2D* MakePlatform(const Vector3f& position, float degrees = 0.0f, BoxCollider2D** box = nullptr)
    {
        // The last two arguments ask for no body and a solid box, so the ledge stays in place and
        // can carry a crate.
        PlatformEffector2D* platform =
            MakeZone<PlatformEffector2D>(ClassID_PlatformEffector2D, "Ledge", position, Vector2f(6.0f, 0.2f), box, false, true);
        // The turn is made on the transform, so the direction that counts as up turns with the
        // ledge. A null platform is passed on for the caller's ASSERT to report.
        if (platform != nullptr && degrees != 0.0f)
            platform->GetGameObjectPtr()->GetTransform().SetRotation(Physics2DRotationZ(degrees * 3.14159265f / 180.0f));
        return platform;
    }

    // A falling crate (gravity on) thrown with `velocity`.
    Rigidbody2D* Throw(const Vector3f& position, const Vector2f& velocity)
    {
        Rigidbody2D* crate = MakeCrate("Crate", position);
        // MakeCrate switches gravity off, so it has to come back on for a crate that should fall.
        crate->SetGravityScale(1.0f);
        crate->SetVelocity(velocity);
        return crate;
    }
};

// Where a thrown crate ends after two seconds.
struct OneWayCase
{
    float platformDegrees;
    bool usedByEffector;
    float startY;
    float throwSpeed;
    // The range the crate's centre must end in; -100 merely leaves the lower end open.
    float minY;
    float maxY;
};

TEST_F(PlatformEffector2DTest, OneWayPlatformsLetBodiesThroughFromBelowOnly)
{
    // A crate at rest on top has its centre at 0.1 + 0.5 = 0.6, half the ledge plus half the
    // crate, hence 0.55 to 0.65. One stopped from below cannot get its centre above -0.6.
    const OneWayCase cases[] = {
        {0.0f, true, -1.0f, 8.0f, 0.55f, 0.65f},     // jumps up through, lands on top
        {0.0f, false, -1.0f, 8.0f, -100.0f, -0.5f},  // an ordinary ledge stops it below
        {0.0f, true, 2.0f, 0.0f, 0.55f, 0.65f},      // falling from above it lands
        {180.0f, true, 2.0f, 0.0f, -100.0f, -2.0f},  // upside down: falls straight through
    };
    float x = 0.0f;
    for (const OneWayCase& c : cases)
    {
        x += 100.0f;
        BoxCollider2D* box;
        PlatformEffector2D* platform = MakePlatform(Vector3f(x, 0.0f, 0.0f), c.platformDegrees, &box);
        ASSERT_NE(nullptr, platform);
        // With the flag off the effector is still on the object, but its collider behaves like any
        // other solid box.
        box->SetUsedByEffector(c.usedByEffector);
        Rigidbody2D* crate = Throw(Vector3f(x, c.startY, 0.0f), Vector2f(0.0f, c.throwSpeed));
        Step(100);
        const float y = crate->GetPosition().y;
        EXPECT_GE(y, c.minY) << c.platformDegrees << " " << c.usedByEffector << " " << c.startY;
        EXPECT_LE(y, c.maxY) << c.platformDegrees << " " << c.usedByEffector << " " << c.startY;
    }
}

// The friction a contact gets on the top or the side of a platform without side friction.
struct SideCase
{
    Vector3f crateAt;
    float sideAngleVariance;
    bool frictionless;
};

TEST_F(PlatformEffector2DTest, SideContactsLoseFrictionAndBounce)
{
    // Touching distance is 0.1 + 0.5 = 0.6 above and 3 + 0.5 = 3.5 to the side. The crates start
    // 0.01 closer, so a contact exists from the start without a fall or a throw.
    const SideCase cases[] = {{Vector3f(0.0f, 0.59f, 0.0f), 0.0f, false},
                              {Vector3f(3.49f, 0.0f, 0.0f), 0.0f, true},
                              {Vector3f(-3.49f, 0.0f, 0.0f), 0.0f, true}};
    float x = 0.0f;
    for (const SideCase& c : cases)
    {
        x += 100.0f;
        PlatformEffector2D* platform = MakePlatform(Vector3f(x, 0.0f, 0.0f));
        ASSERT_NE(nullptr, platform);
        // With the one-way rule off, the side rule alone decides what happens to the contact.
        platform->SetOneWay(false);
        platform->SetSideAngleVariance(c.sideAngleVariance);
        MakeCrate("Crate", Vector3f(x + c.crateAt.x, c.crateAt.y, 0.0f));
        Step(2);
        ASSERT_EQ(1u, platform->GetContacts().size()) << c.crateAt.x;
        const b2Contact* contact = platform->GetContacts()[0].contact;
        // Comparing with exactly zero is right here, because the friction is set to zero and not
        // worked out.
        EXPECT_EQ(c.frictionless, contact->GetFriction() == 0.0f) << c.crateAt.x << " friction " << contact->GetFriction();
        if (c.frictionless)
        {
            EXPECT_EQ(0.0f, contact->GetRestitution());
        }
        else
        {
            // A contact on top keeps the value Box2D itself mixes from the two fixtures.
            EXPECT_FLOAT_EQ(b2MixFriction(contact->GetFixtureA()->GetFriction(), contact->GetFixtureB()->GetFriction()), contact->GetFriction());
        }
        platform->SetSideFriction(true);
        platform->SetSideBounce(true);
        Step(2);
        // The list is read again because a rule change can replace the contact, and the pointer
        // taken above may no longer be valid.
        ASSERT_EQ(1u, platform->GetContacts().size());
        EXPECT_GT(platform->GetContacts()[0].contact->GetFriction(), 0.0f) << c.crateAt.x;
    }
}

TEST_F(PlatformEffector2DTest, ChangingTheRuleEndsTheCurrentContactsUntilTheyAreFoundAgain)
{
    PlatformEffector2D* platform = MakePlatform(Vector3f::zero);
    ASSERT_NE(nullptr, platform);
    Rigidbody2D* crate = Throw(Vector3f(0.0f, 0.6f, 0.0f), Vector2f(0.0f, 0.0f));
    Step(10);
    ASSERT_EQ(1u, platform->GetContacts().size());
    EXPECT_NEAR(0.6f, crate->GetPosition().y, 0.02f); // resting: the contact stays enabled
    platform->SetOneWay(false);
    // No step has run since the change: the setter itself ends the contacts, so that the new rule
    // is judged from a fresh start.
    EXPECT_EQ(0u, platform->GetContacts().size());
    // Two steps are needed, one to find the pair again and one for it to touch.
    Step(2);
    EXPECT_EQ(1u, platform->GetContacts().size());

    // A disabled platform keeps its contacts: nothing would find them again.
    platform->SetEnabled(false);
    platform->SetOneWay(true);
    EXPECT_EQ(1u, platform->GetContacts().size());
}

// A trigger platform meets a kinematic body without a Box2D contact; its rule has nothing to judge.
TEST_F(PlatformEffector2DTest, ATriggerPlatformRecordsAKinematicBody)
{
    BoxCollider2D* box;
    PlatformEffector2D* platform = MakePlatform(Vector3f::zero, 0.0f, &box);
    ASSERT_NE(nullptr, platform);
    box->SetIsTrigger(true);
    Rigidbody2D* cart = MakeCrate("Cart", Vector3f(0.0f, 0.5f, 0.0f));
    cart->SetIsKinematic(true);
    Step(2);
    ASSERT_EQ(1u, platform->GetContacts().size());
    // A rule change while the only record has no Box2D contact behind it; the record must still be
    // there after the next step.
    platform->SetSideAngleVariance(10.0f);
    Step(1);
    EXPECT_EQ(1u, platform->GetContacts().size());
    cart->SetPosition(Vector2f(0.0f, 20.0f));
    Step(1);
    EXPECT_EQ(0u, platform->GetContacts().size());
}

TEST_F(PlatformEffector2DTest, SettingsAreClampedAndRoundTrip)
{
    PlatformEffector2D* platform = MakePlatform(Vector3f::zero);
    ASSERT_NE(nullptr, platform);
    EXPECT_TRUE(platform->GetOneWay());
    EXPECT_FALSE(platform->GetSideFriction());
    EXPECT_FALSE(platform->GetSideBounce());
    EXPECT_TRUE(platform->GetDesignedForNonTrigger());
    platform->SetSideAngleVariance(120.0f);
    // The limit stays just below 90 degrees, and negative values become 0.
    EXPECT_FLOAT_EQ(89.9999f, platform->GetSideAngleVariance());
    platform->SetSideAngleVariance(-1.0f);
    EXPECT_EQ(0.0f, platform->GetSideAngleVariance());
    platform->SetOneWay(false);
    // Bounce is on while friction stays off, so a copy that mixed up the two flags would fail.
    platform->SetSideBounce(true);
    platform->SetSideAngleVariance(30.0f);
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A new platform starts one-way and without bounce, so the expected values can come from
        // the transfer alone.
        PlatformEffector2D* copy = MakePlatform(Vector3f(100.0f, 0.0f, 0.0f));
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*platform, *copy, cases[i]);
        EXPECT_FALSE(copy->GetOneWay()) << cases[i].label;
        EXPECT_FALSE(copy->GetSideFriction()) << cases[i].label;
        EXPECT_TRUE(copy->GetSideBounce()) << cases[i].label;
        EXPECT_FLOAT_EQ(30.0f, copy->GetSideAngleVariance()) << cases[i].label;
    }
}
}
