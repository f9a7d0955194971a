/*
 * Steps small physics scenes and checks what an area effector does to the bodies in its zone:
 * pushes, random variation, drag, contact records and stored settings. The fixture supplies
 * trigger zones and weightless crates, and Step advances the world in ticks of 0.02 seconds.
 * Timing matters for the expected numbers: a contact begins in the first tick and pushes start in
 * the next, so a fresh scene gets one push fewer than it gets steps. A crate has mass 1, so its
 * speed is force x 0.02 x pushes. A random number generator is tested by itself at the end.
 */
#include <box2d/b2_body.h>
#include <cmath>
#include <limits>

#include "Runtime/Physics2D/Effectors/AreaEffector2D.h"
#include "Tests/Common/StoredLayer.h"
#include "Tests/Physics2D/Effectors/Effector2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace area_effector2d_tests
{
using namespace Physics2DTest;

class AreaEffector2DTest : public Effector2DTest::Effector2DFixture
{
protected:
    // A 4 x 4 trigger zone used by an area effector.
    AreaEffector2D* MakeZone(const char* name, const Vector3f& position, BoxCollider2D** zoneCollider = nullptr, bool withBody = false)
    {
        // The base method makes the box a trigger unless told otherwise, so bodies can sit inside
        // the zone. Its name must be qualified because this method hides the template of the same
        // name.
        return Effector2DFixture::MakeZone<AreaEffector2D>(ClassID_AreaEffector2D, name, position, Vector2f(4.0f, 4.0f), zoneCollider,
                                                           withBody);
    }
};

TEST_F(AreaEffector2DTest, TouchingBodiesArePushedInTheForceDirection)
{
    AreaEffector2D* zone = MakeZone("Wind", Vector3f::zero);
    ASSERT_NE(nullptr, zone);
    zone->SetForceDirection(90.0f);
    Rigidbody2D* crate = MakeCrate("Crate", Vector3f::zero);
    // Its left edge is at 9.5 and the zone ends at 2, so it must stay at rest.
    Rigidbody2D* outside = MakeCrate("Outside", Vector3f(10.0f, 0.0f, 0.0f));
    Step(1); // the contact begins inside this step
    EXPECT_EQ(1u, zone->GetContacts().size());
    // Ten more steps give ten pushes of 10 x 0.02 = 0.2, which is 2.0 in all. The crate has risen
    // only about 0.22 by then and is still inside the zone.
    Step(10);
    EXPECT_NEAR(0.0f, crate->GetVelocity().x, 1e-4f);
    EXPECT_NEAR(10.0f * 0.02f * 10.0f, crate->GetVelocity().y, 1e-3f);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), outside->GetVelocity());
}

TEST_F(AreaEffector2DTest, VariationAddsOneDrawPerStepForEveryBody)
{
    AreaEffector2D* zone = MakeZone("Gusts", Vector3f::zero);
    ASSERT_NE(nullptr, zone);
    zone->SetForceVariation(5.0f);
    // The crates are two units apart, so they do not touch each other, and both stay within the
    // zone for the whole run.
    Rigidbody2D* first = MakeCrate("First", Vector3f(-1.0f, 0.0f, 0.0f));
    Rigidbody2D* second = MakeCrate("Second", Vector3f(1.0f, 0.0f, 0.0f));
    Step(11);
    // Seconds under force, not a count: ten pushes of 0.02 give 0.2. The force lies between 10 and
    // 15, so the speed must end between 2.0 and 3.0.
    const float pushes = 10.0f * 0.02f;
    EXPECT_GE(first->GetVelocity().x, 10.0f * pushes);
    EXPECT_LT(first->GetVelocity().x, 15.0f * pushes);
    EXPECT_GT(first->GetVelocity().x, 10.0f * pushes + 1e-3f); // the variation did add something
    // Equal speeds show that both bodies got the same draw in each step; separate draws would let
    // them differ.
    EXPECT_FLOAT_EQ(first->GetVelocity().x, second->GetVelocity().x);
}

// Whether an effector collider may touch a collider on `layer` of a body of the given kind.
struct MaskCase
{
    // One bit for each layer; -1 has all 32 bits set.
    int mask;
    // Layers 0 to 31 have a bit in the mask; 40 is a value outside that range.
    int layer;
    // Picks the wall's box, which has no Rigidbody2D, instead of the crate's. The zone has none
    // either, and two static colliders must not pair whatever the mask says.
    bool staticBody;
    bool expected;
};

TEST_F(AreaEffector2DTest, TheMaskAndBodyKindDecideWhichPairsTouch)
{
    BoxCollider2D* zoneBox;
    AreaEffector2D* zone = MakeZone("Zone", Vector3f::zero, &zoneBox);
    ASSERT_NE(nullptr, zone);
    // The distances play no part here: no Step runs, and the filter is asked directly.
    Rigidbody2D* crate = MakeCrate("Crate", Vector3f(20.0f, 0.0f, 0.0f));
    BoxCollider2D* crateBox = static_cast<BoxCollider2D*>(crate->GetGameObjectPtr()->QueryComponentExactClassID(ClassID_BoxCollider2D));
    GameObject* wall = Make("Wall", Vector3f(30.0f, 0.0f, 0.0f));
    BoxCollider2D* wallBox = AddBox(*wall);
    // Layer 40 is tried with mask 1 << 8 for a reason: 40 modulo 32 is 8, so a shift that wraps
    // around would find bit 8 set and wrongly accept the pair.
    const MaskCase cases[] = {{-1, 0, false, true},     {0, 0, false, false},     {1 << 8, 8, false, true},
                              {1 << 8, 0, false, false}, {-1, 0, true, false},     {1 << 8, 8, true, false},
                              {-1, 40, false, false},   {1 << 8, 40, false, false}};
    for (const MaskCase& c : cases)
    {
        // The boxes are shared by the cases and keep their settings, so mask and layer are written
        // again for each one.
        zone->SetColliderMask(c.mask);
        BoxCollider2D* other = c.staticBody ? wallBox : crateBox;
        if (c.layer < 32)
            other->GetGameObjectPtr()->SetLayer(c.layer);
        else // as a damaged file can store it: in no mask
            LoadStoredLayer(*other->GetGameObjectPtr(), static_cast<uint32_t>(c.layer));
        EXPECT_EQ(c.expected, Effector2D::ShouldCollide(*zoneBox, *other)) << c.mask << " " << c.layer << " " << c.staticBody;
        // The answer must not depend on the argument order, as either collider of a pair may come
        // first.
        EXPECT_EQ(c.expected, Effector2D::ShouldCollide(*other, *zoneBox)) << c.mask << " " << c.layer << " " << c.staticBody;
    }
    // Without an effector, a collider used by one touches nothing.
    zoneBox->SetUsedByEffector(false);
    crateBox->SetUsedByEffector(true);
    EXPECT_FALSE(Effector2D::ShouldCollide(*zoneBox, *crateBox));
}

TEST_F(AreaEffector2DTest, ChangingTheMaskEndsAndStartsContacts)
{
    AreaEffector2D* zone = MakeZone("Zone", Vector3f::zero);
    ASSERT_NE(nullptr, zone);
    Rigidbody2D* crate = MakeCrate("Crate", Vector3f::zero);
    // The contact begins in the first step and the second one pushes, so the crate is already
    // moving when the mask changes.
    Step(2);
    ASSERT_EQ(1u, zone->GetContacts().size());
    zone->SetColliderMask(0);
    Step(1);
    EXPECT_EQ(0u, zone->GetContacts().size());
    const Vector2f stopped = crate->GetVelocity();
    // The crate keeps its speed exactly: it is weightless and nothing pushes it any more.
    Step(3);
    EXPECT_EQ(stopped, crate->GetVelocity());
    // Box2D finds the pair again at the end of the next step; it touches in the one after.
    zone->SetColliderMask(-1);
    Step(2);
    EXPECT_EQ(1u, zone->GetContacts().size());
    // This is the first step that starts with the contact in place, so the push returns here.
    Step(1);
    EXPECT_GT(crate->GetVelocity().x, stopped.x);
}

TEST_F(AreaEffector2DTest, DragScalesTheVelocityOncePerStep)
{
    AreaEffector2D* zone = MakeZone("Mud", Vector3f::zero);
    ASSERT_NE(nullptr, zone);
    // Without force, drag is the one thing left that can change the speed. The crate's own drags
    // are zero too: the linear one is cleared below, the angular one in MakeCrate.
    zone->SetForceMagnitude(0.0f);
    zone->SetDrag(1.0f);
    zone->SetAngularDrag(2.0f);
    Rigidbody2D* crate = MakeCrate("Crate", Vector3f::zero);
    crate->SetLinearDrag(0.0f);
    crate->SetVelocity(Vector2f(0.1f, 0.0f));
    crate->SetAngularVelocity(10.0f);
    // The ratio is taken from the second step on, because the first one only begins the contact.
    Step(2);
    const Vector2f v1 = crate->GetVelocity();
    const float w1 = crate->GetAngularVelocity();
    Step(1);
    // One step divides the speed by 1 + 0.02 x drag: 1.02 for drag 1 and, below, 1.04 for angular
    // drag 2. Drag applied twice in a step would give 1 / 1.02 squared and fail.
    EXPECT_NEAR(1.0f / 1.02f, crate->GetVelocity().x / v1.x, 1e-5f);
    EXPECT_NEAR(1.0f / 1.04f, crate->GetAngularVelocity() / w1, 1e-4f);
}

// Box2D pairs neither a static zone with a kinematic body nor two kinematic bodies; the zone acts on them all the same.
TEST_F(AreaEffector2DTest, DragOfANonDynamicZoneSlowsAKinematicBody)
{
    for (const bool zoneHasBody : {false, true})
    {
        // Both rounds share one world, so the second zone stands 100 units away from the first.
        const float x = zoneHasBody ? 100.0f : 0.0f;
        AreaEffector2D* zone = MakeZone("Mud", Vector3f(x, 0.0f, 0.0f), nullptr, zoneHasBody);
        ASSERT_NE(nullptr, zone);
        if (zoneHasBody)
            static_cast<Rigidbody2D*>(zone->GetGameObjectPtr()->QueryComponentExactClassID(ClassID_Rigidbody2D))->SetIsKinematic(true);
        zone->SetForceMagnitude(0.0f);
        zone->SetDrag(1.0f);
        Rigidbody2D* cart = MakeCrate("Cart", Vector3f(x, 0.0f, 0.0f));
        cart->SetIsKinematic(true);
        cart->SetVelocity(Vector2f(0.1f, 0.0f));
        Step(2);
        ASSERT_EQ(1u, zone->GetContacts().size()) << zoneHasBody;
        const float before = cart->GetVelocity().x;
        Step(1);
        EXPECT_NEAR(1.0f / 1.02f, cart->GetVelocity().x / before, 1e-5f) << zoneHasBody;
        // A jump of 50 units leaves the 4 x 4 zone, and the record has to go although there is no
        // Box2D contact to report the end.
        cart->SetPosition(Vector2f(x + 50.0f, 0.0f));
        Step(2);
        EXPECT_EQ(0u, zone->GetContacts().size()) << zoneHasBody;
    }
}

// However a kinematic collider stops touching a zone, the zone keeps no record naming its old fixture.
TEST_F(AreaEffector2DTest, AKinematicBodysRecordGoesWithItsFixtures)
{
    enum Leave { kDisableCollider, kDeactivate, kRebuildShapes };
    for (const Leave leave : {kDisableCollider, kDeactivate, kRebuildShapes})
    {
        // The enum value spaces the three zones out at 0, 100 and 200.
        const float x = 100.0f * static_cast<float>(leave);
        AreaEffector2D* zone = MakeZone("Mud", Vector3f(x, 0.0f, 0.0f));
        ASSERT_NE(nullptr, zone);
        Rigidbody2D* cart = MakeCrate("Cart", Vector3f(x, 0.0f, 0.0f));
        cart->SetIsKinematic(true);
        GameObject* go = cart->GetGameObjectPtr();
        BoxCollider2D* box = static_cast<BoxCollider2D*>(go->QueryComponentExactClassID(ClassID_BoxCollider2D));
        Step(2);
        ASSERT_EQ(1u, zone->GetContacts().size()) << leave;
        if (leave == kDisableCollider)
            box->SetEnabled(false);
        else if (leave == kDeactivate)
            go->SetActive(false);
        else
            box->SetOffset(Vector2f(0.1f, 0.0f));
        // Checked before the next step: the record has to go within the call itself, since its
        // fixture pointer would otherwise outlive the fixture.
        EXPECT_EQ(0u, zone->GetContacts().size()) << leave;
        Step(1);
        if (leave == kRebuildShapes)
        {
            ASSERT_EQ(1u, zone->GetContacts().size());
            // The offset of 0.1 leaves the box inside the zone, so it is found again, and the new
            // record must name the rebuilt fixture.
            EXPECT_EQ(box->GetFixture(0), zone->GetContacts()[0].otherFixture);
        }
        else
            EXPECT_EQ(0u, zone->GetContacts().size()) << leave;
    }
}

// Force at the centre of mass, or at the centre of an off-centre shape.
struct TargetCase
{
    int target;
    bool turns;
};

TEST_F(AreaEffector2DTest, ColliderTargetPushesAtTheShapeAndTurnsTheBody)
{
    const TargetCase cases[] = {{kEffectorSelectRigidbody2D, false}, {kEffectorSelectCollider2D, true}};
    for (const TargetCase& c : cases)
    {
        AreaEffector2D* zone = MakeZone("Wind", Vector3f(100.0f * c.target, 0.0f, 0.0f));
        ASSERT_NE(nullptr, zone);
        zone->SetForceDirection(90.0f);
        zone->SetForceTarget(c.target);
        GameObject* go = Make("Lever", Vector3f(100.0f * c.target, 0.0f, 0.0f));
        Rigidbody2D* body = AddBody(*go);
        body->SetGravityScale(0.0f);
        // The box and the small hub differ in size and sit on opposite sides of the origin, so the
        // centre of mass falls between them and on neither centre. A push at a shape's own centre
        // then has a lever arm.
        AddBox(*go, Vector2f(1.0f, 0.2f))->SetOffset(Vector2f(0.5f, 0.0f));
        CircleCollider2D* hub = AddCircle(*go, 0.1f); // outside the effector's reach is not needed: both shapes touch
        hub->SetOffset(Vector2f(-0.5f, 0.0f));
        Step(10);
        EXPECT_EQ(c.turns, std::fabs(body->GetAngularVelocity()) > 1.0f) << c.target << " " << body->GetAngularVelocity();
    }
}

TEST_F(AreaEffector2DTest, ContactsOfTwoEffectorsAreRecordedOnBothSides)
{
    // The zones overlap between x = -1 and 1. Both need a body, because Box2D does not pair two
    // static ones.
    AreaEffector2D* left = MakeZone("Left", Vector3f(-1.0f, 0.0f, 0.0f), nullptr, true);
    AreaEffector2D* right = MakeZone("Right", Vector3f(1.0f, 0.0f, 0.0f), nullptr, true);
    ASSERT_NE(nullptr, left);
    ASSERT_NE(nullptr, right);
    left->SetForceMagnitude(0.0f);
    right->SetForceMagnitude(0.0f);
    Step(1);
    ASSERT_EQ(1u, left->GetContacts().size());
    ASSERT_EQ(1u, right->GetContacts().size());
    // One Box2D contact serves both effectors. Each record describes it from its own side, so own
    // and other swap places and exactly one of them is fixture A.
    const EffectorContact& l = left->GetContacts()[0];
    const EffectorContact& r = right->GetContacts()[0];
    EXPECT_EQ(l.contact, r.contact);
    EXPECT_NE(l.ownIsA, r.ownIsA);
    EXPECT_EQ(l.ownCollider, r.otherCollider);
    EXPECT_EQ(l.ownBody, r.otherBody);
}

TEST_F(AreaEffector2DTest, ADisabledEffectorPushesNothingAndResumesWhenEnabled)
{
    AreaEffector2D* zone = MakeZone("Wind", Vector3f::zero);
    ASSERT_NE(nullptr, zone);
    Rigidbody2D* crate = MakeCrate("Crate", Vector3f::zero);
    zone->SetEnabled(false);
    Step(5);
    EXPECT_EQ(0.0f, crate->GetVelocity().x);
    zone->SetColliderMask(0); // no refilter while disabled: the contact stays
    Step(1);
    EXPECT_EQ(1u, zone->GetContacts().size());
    zone->SetColliderMask(-1);
    zone->SetEnabled(true);
    // The contact was kept while the effector was off, so both steps push: 10 x 0.02 x 2 = 0.4. A
    // fresh contact would have lost the first one.
    Step(2);
    EXPECT_NEAR(10.0f * 0.02f * 2.0f, crate->GetVelocity().x, 1e-4f);
}

TEST_F(AreaEffector2DTest, SettingsAreClampedAndRoundTrip)
{
    AreaEffector2D* zone = MakeZone("Wind", Vector3f::zero);
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(-1, zone->GetColliderMask());
    zone->SetForceDirection(-400.0f);
    EXPECT_FLOAT_EQ(-359.9999f, zone->GetForceDirection());
    // NaN ends at the upper limit, so no later sum can be poisoned by it.
    zone->SetForceMagnitude(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(1000000.0f, zone->GetForceMagnitude());
    zone->SetDrag(-1.0f);
    EXPECT_EQ(0.0f, zone->GetDrag());
    // The setter keeps an unknown target as it is; CheckConsistency is what puts it back to the
    // rigidbody.
    zone->SetForceTarget(7);
    EXPECT_EQ(7, zone->GetForceTarget());
    zone->CheckConsistency();
    EXPECT_EQ(kEffectorSelectRigidbody2D, zone->GetForceTarget());

    // Values unlike those of a new zone, so that a field lost on the way shows up in the copy. The
    // negative magnitude is legal and must keep its sign.
    zone->SetForceDirection(45.0f);
    zone->SetForceMagnitude(-3.0f);
    zone->SetForceVariation(2.0f);
    zone->SetAngularDrag(0.5f);
    zone->SetForceTarget(kEffectorSelectCollider2D);
    zone->SetColliderMask(0x00F0);
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        AreaEffector2D* copy = MakeZone("Copy", Vector3f(50.0f, 0.0f, 0.0f));
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*zone, *copy, cases[i]);
        EXPECT_EQ(0x00F0, copy->GetColliderMask()) << cases[i].label;
        EXPECT_FLOAT_EQ(45.0f, copy->GetForceDirection()) << cases[i].label;
        EXPECT_FLOAT_EQ(-3.0f, copy->GetForceMagnitude()) << cases[i].label;
        EXPECT_FLOAT_EQ(2.0f, copy->GetForceVariation()) << cases[i].label;
        EXPECT_FLOAT_EQ(0.5f, copy->GetAngularDrag()) << cases[i].label;
        EXPECT_EQ(kEffectorSelectCollider2D, copy->GetForceTarget()) << cases[i].label;
    }
    EXPECT_TRUE(zone->GetDesignedForTrigger());
    EXPECT_FALSE(zone->GetDesignedForNonTrigger());
    EXPECT_TRUE(zone->GetRequiresCollider());
}
}

namespace effector_random_tests
{
// The largest 23-bit draw still lies below 1.
TEST(EffectorRandom, EveryDrawStaysBelowOne)
{
    EffectorRandom random;
    random.x = 0;          // no mixing from x
    // 0x7FFFF0 >> 19 is 0xF, and the xor gives 0x7FFFFF, or 8388607. Divided by 2^23 that is about
    // 0.99999988, just under 1; divided by 8388607 it would be exactly 1.
    random.w = 0x7FFFF0u;  // w ^ (w >> 19) has its low 23 bits set
    const float top = random.Draw();
    EXPECT_LT(top, 1.0f);
    EXPECT_GT(top, 0.9999998f);
    EffectorRandom fresh;
    for (int i = 0; i < 100000; ++i)
    {
        const float u = fresh.Draw();
        // ASSERT stops at the first bad draw instead of reporting up to 100000 of them.
        ASSERT_TRUE(u >= 0.0f && u < 1.0f) << i;
    }
}
}
