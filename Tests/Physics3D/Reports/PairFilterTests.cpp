#include <algorithm>
#include <string>
#include <vector>

#include "Tests/Physics3D/PhysicsTestSupport.h"

// A pair's filter answer is kept between steps: each of its inputs changing
// on a pair that has long been touching makes the next steps filter it anew.
namespace pair_filter_tests
{
using namespace PhysicsTest;

int CountHeard(const std::string& text)
{
    const std::vector<std::string> texts = HeardTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

const int kIgnoredLayer = 5;

class PairFilterTest : public PhysicsFixture
{
protected:
    // A crate resting on a static floor, both heard; the pair has touched
    // for many steps when this returns.
    void MakeRestingCrate()
    {
        GameObject* floorObject = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        floor = AddBox(*floorObject, Vector3f(40.0f, 1.0f, 40.0f));
        AddListener(*floorObject, "floor", kSupportsCollisionEnterExit);
        crateObject = Make("Crate", Vector3f(0.0f, 0.55f, 0.0f));
        crateBody = AddBody(*crateObject);
        crateBody->SetSleepThreshold(0.0f); // a sleeping pair is not looked at
        crate = AddBox(*crateObject);
        Step(30);
        ASSERT_EQ(1, CountHeard("OnCollisionEnter:floor"));
        ASSERT_EQ(0, CountHeard("OnCollisionExit:floor"));
    }

    // A still ball inside a trigger zone on the ignored layer: no messages yet.
    void MakeBallInIgnoredZone()
    {
        manager->IgnoreLayerCollision(0, kIgnoredLayer, true);
        GameObject* zone = Make("Zone", Vector3f::zero);
        zone->SetLayer(kIgnoredLayer);
        AddBox(*zone, Vector3f(4.0f, 4.0f, 4.0f))->SetIsTrigger(true);
        AddListener(*zone, "zone", 0);
        GameObject* ball = Make("Ball", Vector3f::zero);
        Rigidbody* body = AddBody(*ball);
        body->SetUseGravity(false);
        body->SetSleepThreshold(0.0f);
        AddBox(*ball, Vector3f(0.2f, 0.2f, 0.2f));
        Step(10);
        ASSERT_EQ(0, CountHeard("OnTriggerEnter:zone:Ball"));
    }

    BoxCollider* floor = nullptr;
    BoxCollider* crate = nullptr;
    GameObject* crateObject = nullptr;
    Rigidbody* crateBody = nullptr;
};

// Each change ends the touching pair's contacts within a few steps (an Exit
// where the shapes stay; changes that make the crate's colliders again drop
// its touches without one), and the crate falls through the floor it no
// longer meets.
TEST_F(PairFilterTest, EachFilterInputEndsALongTouchingPair)
{
    struct Case
    {
        const char* name;
        void (*apply)(PhysicsManager& manager, BoxCollider& crate, Rigidbody& body);
        bool shapesStay;
        bool falls;
    };
    const Case cases[] = {
        {"the crate's layer",
         [](PhysicsManager& m, BoxCollider& crate, Rigidbody&) {
             m.IgnoreLayerCollision(0, kIgnoredLayer, true);
             crate.GetGameObjectPtr()->SetLayer(kIgnoredLayer);
         },
         true, true},
        {"the collision matrix", [](PhysicsManager& m, BoxCollider&, Rigidbody&) { m.IgnoreLayerCollision(0, 0, true); }, true, true},
        {"the crate's trigger flag", [](PhysicsManager&, BoxCollider& crate, Rigidbody&) { crate.SetIsTrigger(true); }, true, true},
        {"the body's collision detection", [](PhysicsManager&, BoxCollider&, Rigidbody& body) { body.SetDetectCollisions(false); },
         false, true},
        {"the body turning kinematic", [](PhysicsManager&, BoxCollider&, Rigidbody& body) { body.SetIsKinematic(true); }, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(MakeRestingCrate());
        c.apply(*manager, *crate, *crateBody);
        Step(3);
        EXPECT_EQ(c.shapesStay ? 1 : 0, CountHeard("OnCollisionExit:floor"));
        Step(30);
        EXPECT_EQ(1, CountHeard("OnCollisionEnter:floor")) << "never touches again";
        if (c.falls)
        {
            EXPECT_LT(crateObject->GetTransform().GetPosition().y, -1.0f);
        }
        if (crate->GetIsTrigger())
        {
            EXPECT_EQ(1, CountHeard("OnTriggerEnter:floor:Crate")) << "the pair reports as a trigger pair";
        }
        // The next case starts from fresh objects and an open matrix.
        SceneTest::DeleteMadeGameObjects(made);
        for (int layer = 0; layer < kPhysicsLayerCount; ++layer)
            manager->IgnoreLayerCollision(0, layer, false);
        Heard().clear();
    }
}

// A touching pair that starts asking for Stay hears it from the next step on.
TEST_F(PairFilterTest, AskingForStayOnALongTouchingPairBringsStays)
{
    ASSERT_NO_FATAL_FAILURE(MakeRestingCrate());
    ASSERT_EQ(0, CountHeard("OnCollisionStay:floor"));
    AddListener(*floor->GetGameObjectPtr(), "floor", kSupportsCollisionStay);
    Step(3);
    EXPECT_GE(CountHeard("OnCollisionStay:floor"), 2);
    EXPECT_EQ(1, CountHeard("OnCollisionEnter:floor")) << "the pair went on touching";
}

// A pair refused for many steps is let through when its layers may meet
// again, whichever way the matrix changed.
TEST_F(PairFilterTest, ARefusedPairIsLetThroughOnceItsLayersMayMeet)
{
    struct Case
    {
        const char* name;
        void (*apply)(PhysicsManager& manager);
    };
    const Case cases[] = {
        {"the layers let meet", [](PhysicsManager& m) { m.IgnoreLayerCollision(0, kIgnoredLayer, false); }},
        {"the settings reset", [](PhysicsManager& m) { m.Reset(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(MakeBallInIgnoredZone());
        c.apply(*manager);
        Step(2);
        EXPECT_EQ(1, CountHeard("OnTriggerEnter:zone:Ball"));
        SceneTest::DeleteMadeGameObjects(made);
        Heard().clear();
    }
}

TEST_F(PairFilterTest, ARefusedPairIsLetThroughWhenItsShapeMovesLayer)
{
    ASSERT_NO_FATAL_FAILURE(MakeBallInIgnoredZone());
    GameObject* zone = made[0];
    ASSERT_EQ(std::string("Zone"), zone->GetName());
    zone->SetLayer(0);
    Step(2);
    EXPECT_EQ(1, CountHeard("OnTriggerEnter:zone:Ball"));
}

// A kinematic crate on the floor makes no pair with it; turned dynamic
// again it meets the floor anew and rests on it instead of falling through.
// A body made kinematic before it has a shape is refused the same way.
TEST_F(PairFilterTest, ABodyTurnedKinematicAndBackMeetsTheFloorAgain)
{
    ASSERT_NO_FATAL_FAILURE(MakeRestingCrate());
    crateBody->SetIsKinematic(true);
    Step(3);
    crateBody->SetIsKinematic(false);
    Step(30);
    EXPECT_EQ(2, CountHeard("OnCollisionEnter:floor"));
    EXPECT_GT(crateObject->GetTransform().GetPosition().y, 0.4f) << "fell through the floor";

    GameObject* still = Make("Still", Vector3f(3.0f, 0.45f, 0.0f));
    Rigidbody* stillBody = AddBody(*still);
    stillBody->SetIsKinematic(true);
    stillBody->SetSleepThreshold(0.0f);
    AddBox(*still);
    Step(3);
    EXPECT_EQ(2, CountHeard("OnCollisionEnter:floor")) << "a kinematic body met the static floor";
    stillBody->SetIsKinematic(false);
    Step(30);
    EXPECT_EQ(3, CountHeard("OnCollisionEnter:floor"));
    EXPECT_GT(still->GetTransform().GetPosition().y, 0.4f) << "fell through the floor";
}

// The pair's report flags change with the trigger flag: nobody asks for
// collision messages here, yet the trigger pair it becomes is reported.
TEST_F(PairFilterTest, AContactPairTurnedTriggerReportsAsOne)
{
    GameObject* ground = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddBox(*ground, Vector3f(40.0f, 1.0f, 40.0f));
    AddListener(*ground, "floor", 0);
    GameObject* box = Make("Crate", Vector3f(0.0f, 0.55f, 0.0f));
    AddBody(*box)->SetSleepThreshold(0.0f);
    BoxCollider* boxCollider = AddBox(*box);
    Step(30);
    ASSERT_TRUE(Heard().empty());
    boxCollider->SetIsTrigger(true);
    Step(2);
    EXPECT_EQ(1, CountHeard("OnTriggerEnter:floor:Crate"));
}
}
