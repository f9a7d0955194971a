/*
 * Steps small scenes and checks which collision and trigger messages each side of a contact hears,
 * how often and with what data. Listeners put on the objects log messages as text with their
 * label, and for triggers also the other object's name; the tests then search and count that log,
 * which keeps growing until it is cleared. The record counts of the world's contact listener show
 * whether the bookkeeping behind the messages was dropped as well. The second half does the same
 * for pairs in which neither body is dynamic.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace contact_message_tests
{
using namespace Physics2DTest;

class ContactMessageTest : public Physics2DFixture
{
protected:
    // The setting is put back because a test turns it on, and a failed ASSERT could leave it so
    // for the tests that follow.
    void TearDown() override
    {
        settings->SetChangeStopsCallbacks(false);
        Physics2DFixture::TearDown();
    }

    // A static floor whose top is y = 0.
    BoxCollider2D* Floor(const char* label = "floor")
    {
        // The box added below is 40 x 1, so the floor spans x = -20 to 20. It has no rigidbody, so
        // the other side's view reports a null one.
        GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        BoxCollider2D* box = AddBox(*floor, Vector2f(40.0f, 1.0f));
        AddListener(*floor, label);
        return box;
    }

    // A unit box with a rigidbody whose bottom is `gap` above y = 0.
    Rigidbody2D* Crate(const char* name, float x, float gap, BoxCollider2D** boxOut = nullptr)
    {
        // The default box is 1 x 1, so its centre sits half a unit above its bottom; a gap of 0
        // starts it exactly on the floor.
        GameObject* go = Make(name, Vector3f(x, 0.5f + gap, 0.0f));
        Rigidbody2D* body = AddBody(*go);
        BoxCollider2D* box = AddBox(*go);
        if (boxOut != nullptr)
            *boxOut = box;
        return body;
    }

    CollisionListener2D& Listener() { return *GetPhysics2DWorldRecord().listener; }
};

TEST_F(ContactMessageTest, ALandingCrateTellsBothSidesOnceWithMirroredViews)
{
    BoxCollider2D* floor = Floor();
    BoxCollider2D* crateBox = nullptr;
    Rigidbody2D* body = Crate("Crate", 0.0f, 0.3f, &crateBox);
    AddListener(*body->GetGameObjectPtr(), "crate");
    // Sideways speed gives the relative velocity an x part, so the opposite signs on the two sides
    // can be checked.
    body->SetVelocity(Vector2f(3.0f, 0.0f));

    ASSERT_GT(StepUntilHeard("OnCollisionEnter2D:crate"), 0);
    // Taken by value, as later steps add to the log; the floor's entry stays a pointer and is read
    // only before the next Step.
    const HeardMessage2D crateSide = *FindHeard2D("OnCollisionEnter2D:crate");
    const HeardMessage2D* floorSide = FindHeard2D("OnCollisionEnter2D:floor");
    ASSERT_NE(nullptr, floorSide);
    EXPECT_EQ(1, CountHeard2D("OnCollisionEnter2D:crate"));
    EXPECT_EQ(1, CountHeard2D("OnCollisionEnter2D:floor"));
    EXPECT_TRUE(crateSide.destroyImmediateDisallowed);

    // Each side sees the other.
    EXPECT_EQ(floor, crateSide.view.collider);
    EXPECT_EQ(nullptr, crateSide.view.rigidbody);
    EXPECT_EQ(crateBox, floorSide->view.collider);
    EXPECT_EQ(body, floorSide->view.rigidbody);
    EXPECT_TRUE(crateSide.view.enabled);
    // A box flat on the floor touches at two corners; normals point from the other side to the receiver.
    ASSERT_EQ(2, crateSide.view.pointCount);
    ASSERT_EQ(2, floorSide->view.pointCount);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(1.0f, crateSide.view.contacts[i].normal.y, 1e-4f);
        EXPECT_NEAR(-1.0f, floorSide->view.contacts[i].normal.y, 1e-4f);
        EXPECT_NEAR(0.0f, crateSide.view.contacts[i].point.y, 0.05f);
        // In a contact point, collider is again the other side and otherCollider the receiver's
        // own.
        EXPECT_EQ(floor, crateSide.view.contacts[i].collider);
        EXPECT_EQ(crateBox, crateSide.view.contacts[i].otherCollider);
    }
    // The receiver's velocity minus the other's: the crate moves right and down.
    EXPECT_GT(crateSide.view.relativeVelocity.x, 1.0f);
    EXPECT_LT(crateSide.view.relativeVelocity.y, 0.0f);
    EXPECT_FLOAT_EQ(-crateSide.view.relativeVelocity.x, floorSide->view.relativeVelocity.x);
    EXPECT_FLOAT_EQ(-crateSide.view.relativeVelocity.y, floorSide->view.relativeVelocity.y);

    // Resting: one stay per step for each side, never a second enter.
    const int staysBefore = CountHeard2D("OnCollisionStay2D:crate");
    Step(3);
    EXPECT_EQ(staysBefore + 3, CountHeard2D("OnCollisionStay2D:crate"));
    EXPECT_EQ(staysBefore + 3, CountHeard2D("OnCollisionStay2D:floor"));
    EXPECT_EQ(1, CountHeard2D("OnCollisionEnter2D:crate"));
    EXPECT_TRUE(floor->IsTouching(crateBox));
    EXPECT_TRUE(GetPhysics2DManager()->IsTouching(crateBox, floor));

    // Lifted away: one exit, then silence.
    body->SetPosition(Vector2f(0.0f, 5.0f));
    ASSERT_GT(StepUntilHeard("OnCollisionExit2D:crate", 5), 0);
    EXPECT_EQ(1, CountHeard2D("OnCollisionExit2D:floor"));
    EXPECT_FALSE(floor->IsTouching(crateBox));
    // From y = 5 two steps are too short to fall back to the floor, so any further message would
    // be a stray one.
    const size_t heard = Heard2D().size();
    Step(2);
    EXPECT_EQ(heard, Heard2D().size());
    EXPECT_EQ(0u, Listener().GetRecordCount());
}

TEST_F(ContactMessageTest, TouchingQueriesNeedAnEnabledRecordAndAMatchingLayer)
{
    BoxCollider2D* floor = Floor();
    BoxCollider2D* crateBox = nullptr;
    Crate("Crate", 0.0f, 0.0f, &crateBox);
    Step(2);
    ASSERT_TRUE(floor->IsTouching(crateBox));
    EXPECT_FALSE(floor->IsTouching(floor)) << "never touching itself";
    EXPECT_FALSE(floor->IsTouching(nullptr));
    // No step follows the layer change, so the query must read the layer at the time of the call
    // and not one stored with the contact.
    crateBox->GetGameObjectPtr()->SetLayer(5);
    EXPECT_TRUE(floor->IsTouchingLayers(1 << 5));
    EXPECT_FALSE(floor->IsTouchingLayers(1 << 4));
    EXPECT_FALSE(floor->IsTouchingLayers(0));
    EXPECT_TRUE(crateBox->IsTouchingLayers(1 << 0)) << "the floor is on layer 0";
}

// The circle sits on the child and the body on the parent, so one contact has two receivers on
// this side, and with the floor that makes three enters.
TEST_F(ContactMessageTest, ARigidbodyHearsItsChildCollidersContactsFirst)
{
    Floor("floor");
    GameObject* cart = Make("Cart", Vector3f(0.0f, 0.8f, 0.0f));
    AddBody(*cart);
    AddListener(*cart, "cart");
    GameObject* wheel = Make("Wheel", Vector3f(0.0f, 0.8f, 0.0f), &cart->GetTransform());
    AddCircle(*wheel, 0.5f);
    AddListener(*wheel, "wheel");
    ASSERT_GT(StepUntilHeard("OnCollisionEnter2D:cart"), 0);
    std::vector<std::string> enters;
    for (const HeardMessage2D& m : Heard2D())
    {
        if (m.text.rfind("OnCollisionEnter2D", 0) == 0)
            enters.push_back(m.text);
    }
    ASSERT_EQ(3u, enters.size());
    // Side order follows the record; on each side the rigidbody goes before the collider.
    const size_t cartAt = std::find(enters.begin(), enters.end(), "OnCollisionEnter2D:cart") - enters.begin();
    const size_t wheelAt = std::find(enters.begin(), enters.end(), "OnCollisionEnter2D:wheel") - enters.begin();
    // The two are neighbours in the list, cart first; the floor may come before or after the pair.
    EXPECT_EQ(cartAt + 1, wheelAt);
    EXPECT_EQ(1, CountHeard2D("OnCollisionEnter2D:floor"));
    EXPECT_EQ(1, CountHeard2D("OnCollisionEnter2D:cart")) << "a rigidbody and a collider on one object hear it once";
}

TEST_F(ContactMessageTest, TriggersHearTheOtherColliderAndNoCollision)
{
    GameObject* zone = Make("Zone", Vector3f(0.0f, 0.0f, 0.0f));
    // The zone reaches from y = -2 to 2. The ball, radius 0.25, starts at y = 3 clear of it,
    // enters at about 2.25 and has left at about -2.25.
    BoxCollider2D* zoneBox = AddBox(*zone, Vector2f(4.0f, 4.0f));
    zoneBox->SetIsTrigger(true);
    AddListener(*zone, "zone");
    GameObject* ball = Make("Ball", Vector3f(0.0f, 3.0f, 0.0f));
    AddBody(*ball);
    AddCircle(*ball, 0.25f);
    AddListener(*ball, "ball");

    ASSERT_GT(StepUntilHeard("OnTriggerEnter2D:zone:Ball"), 0);
    EXPECT_EQ(1, CountHeard2D("OnTriggerEnter2D:ball:Zone"));
    Step(2);
    EXPECT_GE(CountHeard2D("OnTriggerStay2D:zone:Ball"), 2);
    // The ball falls straight through: exit at the far side, and never a collision message.
    ASSERT_GT(StepUntilHeard("OnTriggerExit2D:ball:Zone"), 0);
    EXPECT_EQ(1, CountHeard2D("OnTriggerExit2D:zone:Ball"));
    for (const HeardMessage2D& m : Heard2D())
        EXPECT_FALSE(m.isCollision) << m.text;
    EXPECT_LT(ball->GetTransform().GetPosition().y, -2.0f);
}

TEST_F(ContactMessageTest, DisablingAColliderEndsItsContactsSilentlyAndEnablingBeginsThemAgain)
{
    Floor();
    BoxCollider2D* crateBox = nullptr;
    Rigidbody2D* body = Crate("Crate", 0.0f, 0.0f, &crateBox);
    // A body that falls asleep could stop its contacts from being updated, which would hide what
    // the switch does.
    body->SetSleepMode(kRigidbody2DNeverSleep);
    AddListener(*body->GetGameObjectPtr(), "crate");
    ASSERT_GT(StepUntilHeard("OnCollisionEnter2D:crate"), 0);
    // Held in place so it still overlaps when it comes back.
    body->SetGravityScale(0.0f);
    body->SetVelocity(Vector2f(0.0f, 0.0f));
    crateBox->SetEnabled(false);
    Step(3);
    EXPECT_EQ(0, CountHeard2D("OnCollisionExit2D:crate"));
    EXPECT_EQ(0, CountHeard2D("OnCollisionExit2D:floor"));
    // With its record gone the overlap counts as new once the collider is back, which is why a
    // second enter follows.
    EXPECT_EQ(0u, Listener().GetRecordCount());
    crateBox->SetEnabled(true);
    Step(2);
    EXPECT_EQ(2, CountHeard2D("OnCollisionEnter2D:crate"));
    EXPECT_EQ(2, CountHeard2D("OnCollisionEnter2D:floor"));
}

TEST_F(ContactMessageTest, TurningATouchingColliderIntoATriggerSwitchesTheStaysWithoutExitOrEnter)
{
    Floor();
    BoxCollider2D* crateBox = nullptr;
    Rigidbody2D* body = Crate("Crate", 0.0f, 0.0f, &crateBox);
    body->SetSleepMode(kRigidbody2DNeverSleep);
    // A trigger no longer holds the crate up, so gravity is off to keep it overlapping the floor.
    body->SetGravityScale(0.0f);
    AddListener(*body->GetGameObjectPtr(), "crate");
    ASSERT_GT(StepUntilHeard("OnCollisionStay2D:crate"), 0);
    // The pair carries on and only the kind of message changes, so the listener hears trigger
    // stays with no trigger enter before them.
    crateBox->SetIsTrigger(true);
    Step(2);
    EXPECT_EQ(0, CountHeard2D("OnCollisionExit2D:crate"));
    EXPECT_EQ(0, CountHeard2D("OnTriggerEnter2D:crate:Floor"));
    EXPECT_GE(CountHeard2D("OnTriggerStay2D:crate:Floor"), 1);
}

TEST_F(ContactMessageTest, TwoSleepingBodiesStopStayingButASleeperOnTheFloorStays)
{
    Floor();
    Rigidbody2D* lower = Crate("Lower", 0.0f, 0.0f);
    GameObject* upperObject = Make("Upper", Vector3f(0.0f, 1.5f, 0.0f));
    Rigidbody2D* upper = AddBody(*upperObject);
    AddBox(*upperObject);
    AddListener(*lower->GetGameObjectPtr(), "lower");
    AddListener(*upperObject, "upper");
    int steps = 0;
    // Sleep depends on the stack settling, so the loop waits for it, 400 steps at most. The log is
    // then cleared to count only stays sent while both bodies sleep.
    while (!(lower->IsSleeping() && upper->IsSleeping()) && steps < 400)
    {
        Step(1);
        ++steps;
    }
    ASSERT_TRUE(lower->IsSleeping() && upper->IsSleeping());
    Heard2D().clear();
    Step(3);
    EXPECT_EQ(0, CountHeard2D("OnCollisionStay2D:upper")) << "both bodies of that pair sleep";
    // The lower crate sleeps, but its partner has no body that could, so three steps give three
    // stays.
    EXPECT_EQ(3, CountHeard2D("OnCollisionStay2D:floor")) << "the floor has no rigidbody";
}

TEST_F(ContactMessageTest, ChangeStopsCallbacksCutsAContactShortOnceACallbackDisablesItsCollider)
{
    for (bool stops : {true, false})
    {
        SCOPED_TRACE(stops ? "stops" : "goes on");
        Heard2D().clear();
        settings->SetChangeStopsCallbacks(stops);
        BoxCollider2D* floor = Floor("floor");
        BoxCollider2D* crateBox = nullptr;
        Rigidbody2D* body = Crate("Crate", 0.0f, 0.2f, &crateBox);
        Physics2DListener* crateListener = AddListener(*body->GetGameObjectPtr(), "crate");
        Physics2DListener* floorListener = nullptr;
        for (size_t i = 0; i < floor->GetGameObjectPtr()->GetComponentCount(); ++i)
        {
            if (Physics2DListener* l = dynamic_cast<Physics2DListener*>(&floor->GetGameObjectPtr()->GetComponentAtIndex(i)))
                floorListener = l;
        }
        ASSERT_NE(nullptr, floorListener);
        // Whichever side is told first disables the crate's collider.
        auto disableCrate = [crateBox](const std::string& message) {
            if (message == "OnCollisionEnter2D")
                crateBox->SetEnabled(false);
        };
        crateListener->onMessage = disableCrate;
        floorListener->onMessage = disableCrate;
        for (int i = 0; i < 200 && CountHeard2D("OnCollisionEnter2D:crate") + CountHeard2D("OnCollisionEnter2D:floor") == 0; ++i)
            Step(1);
        const int enters = CountHeard2D("OnCollisionEnter2D:crate") + CountHeard2D("OnCollisionEnter2D:floor");
        // One contact tells two sides, so it gives 1 enter when the first callback cuts it short
        // and 2 when the second side is still told.
        EXPECT_EQ(stops ? 1 : 2, enters);
        // The lambda holds a bare pointer to the crate's box, so it is unhooked before the objects
        // are deleted.
        crateListener->onMessage = nullptr;
        floorListener->onMessage = nullptr;
        SceneTest::DeleteMadeGameObjects(made);
        (void)floor;
    }
}

TEST_F(ContactMessageTest, ThePairMapGrowsPastHalfFullAndShrinksWhenEmptied)
{
    Floor();
    std::vector<Rigidbody2D*> bodies;
    // Centres run from x = -19 to 19 in steps of 2; the unit boxes stay on the floor with gaps of
    // 1, so each crate adds exactly one pair.
    for (int i = 0; i < 20; ++i)
        bodies.push_back(Crate("Crate", -19.0f + 2.0f * static_cast<float>(i), 0.0f));
    Step(2);
    EXPECT_EQ(20u, Listener().GetRecordCount());
    // Doubling to 64 moves the half-full limit to 32, so 20 records need no second growth.
    EXPECT_EQ(64u, Listener().GetBucketCount()) << "17 records would fill more than half of 32";
    for (Rigidbody2D* body : bodies)
        body->SetPosition(body->GetPosition() + Vector2f(0.0f, 10.0f));
    Step(3);
    EXPECT_EQ(0u, Listener().GetRecordCount());
    EXPECT_EQ(32u, Listener().GetBucketCount());
}

TEST_F(ContactMessageTest, DestroyingATouchingColliderSendsNoExitToTheOtherSide)
{
    Floor();
    BoxCollider2D* crateBox = nullptr;
    Rigidbody2D* body = Crate("Crate", 0.0f, 0.0f, &crateBox);
    AddListener(*body->GetGameObjectPtr(), "crate");
    ASSERT_GT(StepUntilHeard("OnCollisionEnter2D:floor"), 0);
    // Only the component goes; the object, its body and its listener stay. crateBox must not be
    // used after this.
    DestroyObjectWithChecks(crateBox);
    Step(2);
    EXPECT_EQ(0, CountHeard2D("OnCollisionExit2D:floor"));
    EXPECT_EQ(0u, Listener().GetRecordCount());
}
}

namespace non_dynamic_pair_tests
{
using namespace Physics2DTest;

// Builds pairs without a dynamic body. An object without a rigidbody counts as static, and
// Kinematic adds a body switched to kinematic.
class NonDynamicPairTest : public Physics2DFixture
{
protected:
    // A static trigger zone (on the ground body) of 4 x 4 at the origin.
    void Zone()
    {
        GameObject* zone = Make("Zone", Vector3f(0.0f, 0.0f, 0.0f));
        AddBox(*zone, Vector2f(4.0f, 4.0f))->SetIsTrigger(true);
        AddListener(*zone, "zone");
    }

    // The name doubles as the listener's label, so a message reads OnTriggerEnter2D:K1:K2 with the
    // receiver first and the other object second.
    Rigidbody2D* Kinematic(const char* name, const Vector3f& position, bool trigger)
    {
        GameObject* go = Make(name, position);
        Rigidbody2D* body = AddBody(*go);
        body->SetIsKinematic(true);
        BoxCollider2D* box = AddBox(*go, Vector2f(0.5f, 0.5f));
        box->SetIsTrigger(trigger);
        AddListener(*go, name);
        return body;
    }

    CollisionListener2D& Listener() { return *GetPhysics2DWorldRecord().listener; }
};

// Box2D itself never pairs two bodies of which neither is dynamic.
TEST_F(NonDynamicPairTest, AStaticTriggerAndAKinematicColliderEnterStayEachStepAndExit)
{
    Zone();
    // Half size 0.25 at x = 6 leaves its left side at 5.75, far from the zone's edge at 2; at x =
    // 1 it lies wholly inside.
    Rigidbody2D* mover = Kinematic("Mover", Vector3f(6.0f, 0.0f, 0.0f), false);
    Step(2);
    EXPECT_EQ(0, CountHeard2D("OnTriggerEnter2D:zone:Mover")) << "apart";
    mover->GetGameObjectPtr()->GetTransform().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    Step(1);
    EXPECT_EQ(1, CountHeard2D("OnTriggerEnter2D:zone:Mover"));
    EXPECT_EQ(1, CountHeard2D("OnTriggerEnter2D:Mover:Zone"));
    EXPECT_EQ(0, CountHeard2D("OnTriggerStay2D:zone:Mover")) << "Stay from the next step on";
    Step(3);
    EXPECT_EQ(3, CountHeard2D("OnTriggerStay2D:zone:Mover")) << "one Stay per step";
    EXPECT_EQ(1, CountHeard2D("OnTriggerEnter2D:zone:Mover"));
    EXPECT_EQ(1u, Listener().GetNonDynamicPairCount());
    mover->GetGameObjectPtr()->GetTransform().SetPosition(Vector3f(6.0f, 0.0f, 0.0f));
    Step(2);
    EXPECT_EQ(1, CountHeard2D("OnTriggerExit2D:zone:Mover"));
    EXPECT_EQ(1, CountHeard2D("OnTriggerExit2D:Mover:Zone"));
    // Still the three from before: the step that sends the exit sends no stay.
    EXPECT_EQ(3, CountHeard2D("OnTriggerStay2D:zone:Mover")) << "nothing after Exit";
    EXPECT_EQ(0u, Listener().GetNonDynamicPairCount());
    for (const HeardMessage2D& m : Heard2D())
        EXPECT_FALSE(m.isCollision) << m.text;
}

TEST_F(NonDynamicPairTest, OnlyPairsWithATriggerAndAKinematicBodyMeet)
{
    // A kinematic trigger meets another kinematic body; two solid kinematic
    // bodies and a solid kinematic body on a solid static box never meet.
    Kinematic("K1", Vector3f(20.0f, 0.0f, 0.0f), true);
    // Boxes 0.5 wide with centres 0.2 apart overlap by 0.3. Each group sits about 10 units from
    // the next, so only pairs within a group could meet.
    Kinematic("K2", Vector3f(20.2f, 0.0f, 0.0f), false);
    Kinematic("K3", Vector3f(30.0f, 0.0f, 0.0f), false);
    Kinematic("K4", Vector3f(30.2f, 0.0f, 0.0f), false);
    GameObject* wall = Make("Wall", Vector3f(40.0f, 0.0f, 0.0f));
    AddBox(*wall, Vector2f(1.0f, 1.0f));
    AddListener(*wall, "wall");
    Kinematic("K5", Vector3f(40.2f, 0.0f, 0.0f), false);
    // Two static triggers never meet either.
    GameObject* s1 = Make("S1", Vector3f(50.0f, 0.0f, 0.0f));
    AddBox(*s1)->SetIsTrigger(true);
    AddListener(*s1, "s1");
    GameObject* s2 = Make("S2", Vector3f(50.2f, 0.0f, 0.0f));
    AddBox(*s2)->SetIsTrigger(true);
    Step(2);
    EXPECT_EQ(1, CountHeard2D("OnTriggerEnter2D:K1:K2"));
    EXPECT_EQ(1, CountHeard2D("OnTriggerEnter2D:K2:K1"));
    EXPECT_EQ(1, CountHeard2D("OnTriggerStay2D:K1:K2"));
    std::vector<std::string> others;
    for (const HeardMessage2D& m : Heard2D())
    {
        // Whatever does not name K1, as receiver or as other, comes from a group that should be
        // silent.
        if (m.text.find("K1") == std::string::npos)
            others.push_back(m.text);
    }
    // gtest evaluates the streamed text only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(others.empty()) << others.front();
}

TEST_F(NonDynamicPairTest, DestroyingOrDisablingOneSideEndsThePairWithoutStaleRecords)
{
    Zone();
    Rigidbody2D* mover = Kinematic("Mover", Vector3f(1.0f, 0.0f, 0.0f), false);
    Step(1);
    ASSERT_EQ(1, CountHeard2D("OnTriggerEnter2D:zone:Mover"));
    BoxCollider2D* box = ObjectCast<BoxCollider2D>(mover->GetGameObjectPtr()->QueryComponentExactClassID(ClassID_BoxCollider2D));
    ASSERT_NE(nullptr, box);
    box->SetEnabled(false);
    Step(2);
    EXPECT_EQ(0u, Listener().GetNonDynamicPairCount());
    EXPECT_EQ(0u, Listener().GetRecordCount());
    const int stays = CountHeard2D("OnTriggerStay2D:zone:Mover");
    Step(1);
    EXPECT_EQ(stays, CountHeard2D("OnTriggerStay2D:zone:Mover"));
    box->SetEnabled(true);
    Step(1);
    EXPECT_EQ(2, CountHeard2D("OnTriggerEnter2D:zone:Mover")) << "enabling begins it again";
    // Rebuilding the shapes in place keeps the pair without a new Enter.
    box->SetSize(Vector2f(0.6f, 0.6f));
    Step(2);
    // The first step and the enabling account for two enters, and the new size adds none. No exit
    // over the whole test means that disabling was silent too.
    EXPECT_EQ(2, CountHeard2D("OnTriggerEnter2D:zone:Mover"));
    EXPECT_EQ(0, CountHeard2D("OnTriggerExit2D:zone:Mover"));
    EXPECT_EQ(1u, Listener().GetNonDynamicPairCount());
}
}
