#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace report_tests
{
using namespace PhysicsTest;

int CountHeard(const std::string& text)
{
    const std::vector<std::string> texts = HeardTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

const HeardMessage* FindHeard(const std::string& text)
{
    for (const HeardMessage& m : Heard())
    {
        if (m.text == text)
            return &m;
    }
    return nullptr;
}

class ReportTest : public PhysicsFixture
{
protected:
    // A static floor whose top is y = 0.
    BoxCollider* Floor(uint32_t listenerBits)
    {
        GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        BoxCollider* box = AddBox(*floor, Vector3f(40.0f, 1.0f, 40.0f));
        AddListener(*floor, "floor", listenerBits);
        return box;
    }

    // Steps until the text is heard (or the limit); the step count, -1 when
    // never heard. `watched`'s velocity before the last step is kept.
    int StepUntilHeard(const std::string& text, int limit = 100, Rigidbody* watched = nullptr)
    {
        for (int i = 1; i <= limit; ++i)
        {
            if (watched != nullptr)
                velocityBeforeLastStep = watched->GetVelocity();
            Step(1);
            if (CountHeard(text) != 0)
                return i;
        }
        return -1;
    }

    Vector3f velocityBeforeLastStep = Vector3f::zero;
};

TEST_F(ReportTest, ALandingBoxTellsBothSidesOnceWithMirroredViews)
{
    BoxCollider* floor = Floor(kSupportsCollisionEnterExit);
    GameObject* crate = Make("Crate", Vector3f(0.0f, 1.0f, 0.0f));
    Rigidbody* body = AddBody(*crate);
    BoxCollider* crateBox = AddBox(*crate);
    AddListener(*crate, "crate", kSupportsCollisionEnterExit);
    body->SetVelocity(Vector3f(3.0f, 0.0f, 0.0f));

    ASSERT_GT(StepUntilHeard("OnCollisionEnter:crate", 100, body), 0);
    const Vector3f velocity = velocityBeforeLastStep;
    const HeardMessage crateSide = *FindHeard("OnCollisionEnter:crate");
    const HeardMessage* floorSide = FindHeard("OnCollisionEnter:floor");
    ASSERT_NE(nullptr, floorSide);
    EXPECT_EQ(1, CountHeard("OnCollisionEnter:crate"));
    EXPECT_EQ(1, CountHeard("OnCollisionEnter:floor"));

    // Each side sees the other.
    EXPECT_EQ(floor, crateSide.view.collider);
    EXPECT_EQ(nullptr, crateSide.view.rigidbody);
    EXPECT_EQ(crateBox, floorSide->view.collider);
    EXPECT_EQ(body, floorSide->view.rigidbody);
    // Relative velocity is the other side's minus the receiver's.
    EXPECT_NEAR(-velocity.x, crateSide.view.relativeVelocity.x, 1e-5f);
    EXPECT_NEAR(velocity.x, floorSide->view.relativeVelocity.x, 1e-5f);
    EXPECT_GT(std::fabs(velocity.x), 0.1f) << "still sliding";
    // The same contacts, normals opposite and colliders swapped.
    ASSERT_GT(crateSide.view.contactCount, 0);
    ASSERT_EQ(crateSide.view.contactCount, floorSide->view.contactCount);
    for (int i = 0; i < crateSide.view.contactCount; ++i)
    {
        const ContactPoint& a = crateSide.view.contacts[i];
        const ContactPoint& b = floorSide->view.contacts[i];
        EXPECT_EQ(a.point, b.point);
        EXPECT_EQ(a.normal, -b.normal);
        EXPECT_EQ(crateBox->GetInstanceID(), a.thisColliderInstanceID);
        EXPECT_EQ(floor->GetInstanceID(), a.otherColliderInstanceID);
        EXPECT_EQ(floor->GetInstanceID(), b.thisColliderInstanceID);
        EXPECT_EQ(crateBox->GetInstanceID(), b.otherColliderInstanceID);
    }
    EXPECT_NEAR(1.0f, crateSide.view.contacts[0].normal.y, 1e-4f) << "pointing from the floor to the crate";

    // Enter only: resting brings no Stay.
    Step(20);
    EXPECT_EQ(0, CountHeard("OnCollisionStay:crate"));
    EXPECT_EQ(0, CountHeard("OnCollisionStay:floor"));
    EXPECT_EQ(1, CountHeard("OnCollisionEnter:crate"));
}

TEST_F(ReportTest, ALandingCarriesTheApproachVelocityNotTheRebound)
{
    // A ball dropped from 5 m meets the floor at about sqrt(2 g h) = 9.9 m/s;
    // the solver stops it within the same step.
    Floor(kSupportsCollisionEnterExit);
    GameObject* ball = Make("Ball", Vector3f(0.0f, 5.5f, 0.0f));
    Rigidbody* body = AddBody(*ball);
    Add<SphereCollider>(*ball, ClassID_SphereCollider)->SetRadius(0.5f);
    AddListener(*ball, "ball", kSupportsCollisionEnterExit);

    ASSERT_GT(StepUntilHeard("OnCollisionEnter:ball", 100, body), 0);
    const HeardMessage* ballSide = FindHeard("OnCollisionEnter:ball");
    const HeardMessage* floorSide = FindHeard("OnCollisionEnter:floor");
    ASSERT_NE(nullptr, ballSide);
    ASSERT_NE(nullptr, floorSide);
    const float freeFall = std::sqrt(2.0f * 9.81f * 5.0f);
    // The floor minus the ball: upwards, as fast as the ball fell.
    EXPECT_NEAR(freeFall, ballSide->view.relativeVelocity.y, 0.3f);
    EXPECT_NEAR(-velocityBeforeLastStep.y, ballSide->view.relativeVelocity.y, 1e-3f);
    EXPECT_NEAR(-freeFall, floorSide->view.relativeVelocity.y, 0.3f);
    EXPECT_LT(std::fabs(body->GetVelocity().y), 0.5f * freeFall) << "the solver stopped the ball in that step";
}

TEST_F(ReportTest, StayAndExitFollowWhenAskedFor)
{
    Floor(kSupportsCollisionStay);
    GameObject* crate = Make("Crate", Vector3f(0.0f, 0.6f, 0.0f));
    Rigidbody* body = AddBody(*crate);
    AddBox(*crate);
    AddListener(*crate, "crate", 0);
    ASSERT_GT(StepUntilHeard("OnCollisionEnter:floor"), 0);
    Step(3);
    EXPECT_GE(CountHeard("OnCollisionStay:floor"), 3);
    body->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    ASSERT_GT(StepUntilHeard("OnCollisionExit:floor", 5), 0);
}

TEST_F(ReportTest, ColliderSetsOnABodyReportOnTheBodysGameObject)
{
    Floor(0);
    GameObject* car = Make("Car", Vector3f(0.0f, 1.0f, 0.0f));
    AddBody(*car);
    AddListener(*car, "car", kSupportsCollisionEnterExit);
    GameObject* left = Make("Left", Vector3f(-1.0f, 1.0f, 0.0f), &car->GetTransform());
    GameObject* right = Make("Right", Vector3f(1.0f, 1.0f, 0.0f), &car->GetTransform());
    AddBox(*left);
    AddBox(*right);
    AddListener(*left, "left", kSupportsCollisionEnterExit);
    AddListener(*right, "right", kSupportsCollisionEnterExit);
    ASSERT_GT(StepUntilHeard("OnCollisionEnter:car"), 0);
    Step(2);
    EXPECT_EQ(2, CountHeard("OnCollisionEnter:car")) << "one per touching pair";
    EXPECT_EQ(0, CountHeard("OnCollisionEnter:left"));
    EXPECT_EQ(0, CountHeard("OnCollisionEnter:right"));
}

TEST_F(ReportTest, NobodyListeningMeansNoCollisionMessages)
{
    Floor(0);
    GameObject* crate = Make("Crate", Vector3f(0.0f, 0.6f, 0.0f));
    AddBody(*crate);
    AddBox(*crate);
    Step(20);
    EXPECT_EQ(0, CountHeard("OnCollisionEnter:floor"));
}

TEST_F(ReportTest, TriggersEnterStayEachStepAndExit)
{
    GameObject* zone = Make("Zone", Vector3f(0.0f, 2.0f, 0.0f));
    BoxCollider* zoneBox = AddBox(*zone, Vector3f(4.0f, 1.0f, 4.0f));
    zoneBox->SetIsTrigger(true);
    AddListener(*zone, "zone", 0);
    GameObject* ball = Make("Ball", Vector3f(0.0f, 4.0f, 0.0f));
    Rigidbody* body = AddBody(*ball);
    Add<SphereCollider>(*ball, ClassID_SphereCollider)->SetRadius(0.1f);
    AddListener(*ball, "ball", 0);
    body->SetVelocity(Vector3f(0.0f, -5.0f, 0.0f));

    ASSERT_GT(StepUntilHeard("OnTriggerEnter:zone:Ball"), 0);
    std::vector<std::string> texts = HeardTexts();
    ASSERT_GE(texts.size(), 2u);
    const auto enter = std::find(texts.begin(), texts.end(), "OnTriggerEnter:zone:Ball");
    EXPECT_TRUE(std::find(enter, texts.end(), "OnTriggerStay:zone:Ball") != texts.end()) << "Stay right after Enter";
    EXPECT_EQ(1, CountHeard("OnTriggerEnter:ball:Zone"));
    const int staysBefore = CountHeard("OnTriggerStay:zone:Ball");
    Step(1);
    if (CountHeard("OnTriggerExit:zone:Ball") == 0)
    {
        EXPECT_EQ(staysBefore + 1, CountHeard("OnTriggerStay:zone:Ball")) << "one Stay per step";
    }
    ASSERT_GT(StepUntilHeard("OnTriggerExit:zone:Ball", 50), -1);
    const int stays = CountHeard("OnTriggerStay:zone:Ball");
    Step(5);
    EXPECT_EQ(stays, CountHeard("OnTriggerStay:zone:Ball")) << "nothing after Exit";
    EXPECT_EQ(1, CountHeard("OnTriggerExit:ball:Zone"));
}

// A pair that no component takes Stay from stays quiet; a listener added to
// either side later hears Stay from the next step on.
TEST_F(ReportTest, AStayHeardByNoOneReachesAListenerAddedLater)
{
    GameObject* zone = Make("Zone", Vector3f(0.0f, 2.0f, 0.0f));
    AddBox(*zone, Vector3f(4.0f, 4.0f, 4.0f))->SetIsTrigger(true);
    GameObject* ball = Make("Ball", Vector3f(0.0f, 2.0f, 0.0f));
    Rigidbody* body = AddBody(*ball);
    body->SetUseGravity(false);
    body->SetSleepThreshold(0.0f); // a sleeping body hears no Stay
    Add<SphereCollider>(*ball, ClassID_SphereCollider)->SetRadius(0.1f);
    Step(3);
    EXPECT_TRUE(Heard().empty());

    AddListener(*ball, "ball", 0);
    Step(1);
    EXPECT_EQ(1, CountHeard("OnTriggerStay:ball:Zone"));
    AddListener(*zone, "zone", 0);
    Step(1);
    EXPECT_EQ(2, CountHeard("OnTriggerStay:ball:Zone"));
    EXPECT_EQ(1, CountHeard("OnTriggerStay:zone:Ball"));
}

TEST_F(ReportTest, DisablingATriggerInsideSendsNoExit)
{
    GameObject* zone = Make("Zone", Vector3f::zero);
    BoxCollider* zoneBox = AddBox(*zone, Vector3f(4.0f, 4.0f, 4.0f));
    zoneBox->SetIsTrigger(true);
    AddListener(*zone, "zone", 0);
    GameObject* ball = Make("Ball", Vector3f::zero);
    Rigidbody* body = AddBody(*ball);
    body->SetUseGravity(false);
    AddBox(*ball, Vector3f(0.2f, 0.2f, 0.2f));
    ASSERT_GT(StepUntilHeard("OnTriggerEnter:zone:Ball", 3), 0);
    zoneBox->SetEnabled(false);
    Heard().clear();
    Step(5);
    EXPECT_TRUE(Heard().empty()) << (Heard().empty() ? "" : Heard()[0].text);
}

TEST_F(ReportTest, IgnoredLayersMakeNoTriggerMessages)
{
    manager->IgnoreLayerCollision(0, 4, true);
    GameObject* zone = Make("Zone", Vector3f::zero);
    zone->SetLayer(4);
    BoxCollider* zoneBox = AddBox(*zone, Vector3f(4.0f, 4.0f, 4.0f));
    zoneBox->SetIsTrigger(true);
    AddListener(*zone, "zone", 0);
    GameObject* ball = Make("Ball", Vector3f::zero);
    AddBody(*ball)->SetUseGravity(false);
    AddBox(*ball, Vector3f(0.2f, 0.2f, 0.2f))->SetIsTrigger(true);
    Step(3);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(ReportTest, ImmediateDestroyIsRefusedWhileMessagesAreSent)
{
    Floor(kSupportsCollisionEnterExit);
    GameObject* crate = Make("Crate", Vector3f(0.0f, 0.6f, 0.0f));
    AddBody(*crate);
    AddBox(*crate);
    ASSERT_GT(StepUntilHeard("OnCollisionEnter:floor"), 0);
    EXPECT_TRUE(FindHeard("OnCollisionEnter:floor")->destroyImmediateDisallowed);
    EXPECT_FALSE(GetDestroyImmediateDisallowed()) << "lifted again after the messages";
}

TEST_F(ReportTest, IgnoringAPairEndsItsContacts)
{
    BoxCollider* floor = Floor(kSupportsCollisionEnterExit);
    GameObject* crate = Make("Crate", Vector3f(0.0f, 0.6f, 0.0f));
    AddBody(*crate);
    BoxCollider* crateBox = AddBox(*crate);
    ASSERT_GT(StepUntilHeard("OnCollisionEnter:floor"), 0);
    manager->IgnoreCollision(*floor, *crateBox, true);
    ASSERT_GT(StepUntilHeard("OnCollisionExit:floor", 3), 0);
    Step(30);
    EXPECT_LT(crate->GetTransform().GetPosition().y, -1.0f) << "falls through the floor it ignores";
}

// Ending the pair of a crate asleep on the floor: it hears the Exit and,
// with nothing under it any more, falls instead of hanging in the air.
TEST_F(ReportTest, EndingTheTouchOfASleepingCrateWakesIt)
{
    struct Case
    {
        const char* name;
        void (*end)(PhysicsManager& manager, BoxCollider& floor, BoxCollider& crate);
    };
    const Case cases[] = {
        {"IgnoreCollision", [](PhysicsManager& m, BoxCollider& floor, BoxCollider& crate) { m.IgnoreCollision(floor, crate, true); }},
        {"IgnoreLayerCollision", [](PhysicsManager& m, BoxCollider&, BoxCollider&) { m.IgnoreLayerCollision(8, 9, true); }},
        {"floor made a trigger", [](PhysicsManager&, BoxCollider& floor, BoxCollider&) { floor.SetIsTrigger(true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager->IgnoreLayerCollision(8, 9, false);
        Heard().clear();
        BoxCollider* floor = Floor(0);
        floor->GetGameObjectPtr()->SetLayer(8);
        GameObject* crate = Make("Crate", Vector3f(0.0f, 0.5f, 0.0f));
        crate->SetLayer(9);
        BoxCollider* crateBox = AddBox(*crate);
        Rigidbody* body = AddBody(*crate);
        AddListener(*crate, "crate", kSupportsCollisionEnterExit);
        ASSERT_GT(StepUntilHeard("OnCollisionEnter:crate"), 0);
        for (int steps = 0; !body->IsSleeping() && steps < 500; ++steps)
            Step(1);
        ASSERT_TRUE(body->IsSleeping());

        c.end(*manager, *floor, *crateBox);
        ASSERT_GT(StepUntilHeard("OnCollisionExit:crate", 3), 0);
        Step(30);
        EXPECT_LT(crate->GetTransform().GetPosition().y, -1.0f) << "falls through the floor it no longer meets";
        SceneTest::DeleteMadeGameObjects(made);
    }
}

// A pair whose bodies all sleep is not looked at by the narrow phase: its
// touch is kept, so falling asleep sends no Exit and waking sends no Enter.
TEST_F(ReportTest, ASleepingPairKeepsItsTouchWithoutExitOrEnter)
{
    Floor(kSupportsCollisionEnterExit);
    GameObject* crate = Make("Crate", Vector3f(0.0f, 0.5f, 0.0f));
    AddBox(*crate);
    Rigidbody* body = AddBody(*crate);
    AddListener(*crate, "crate", kSupportsCollisionEnterExit);
    ASSERT_GT(StepUntilHeard("OnCollisionEnter:crate"), 0);
    int steps = 0;
    while (!body->IsSleeping() && steps < 500)
    {
        Step(1);
        ++steps;
    }
    ASSERT_TRUE(body->IsSleeping());
    Heard().clear();
    Step(5);
    body->WakeUp();
    Step(5);
    EXPECT_EQ(0, CountHeard("OnCollisionExit:crate"));
    EXPECT_EQ(0, CountHeard("OnCollisionEnter:crate"));
    EXPECT_EQ(0, CountHeard("OnCollisionExit:floor"));
}
}

namespace report_order_tests
{
using namespace PhysicsTest;

class TriggerOrderTest : public PhysicsFixture
{
protected:
    const char* names[4] = {"B0", "B1", "B2", "B3"};

    // A trigger zone with four floating balls B0..B3 inside; their boxes.
    std::vector<BoxCollider*> ZoneWithBalls()
    {
        GameObject* zone = Make("Zone", Vector3f::zero);
        AddBox(*zone, Vector3f(8.0f, 8.0f, 8.0f))->SetIsTrigger(true);
        AddListener(*zone, "zone", 0);
        std::vector<BoxCollider*> boxes;
        for (int i = 0; i < 4; ++i)
        {
            GameObject* ball = Make(names[i], Vector3f(static_cast<float>(i) - 1.5f, 0.0f, 0.0f));
            Rigidbody* body = AddBody(*ball);
            body->SetUseGravity(false);
            body->SetSleepThreshold(0.0f); // a sleeping body hears no Stay
            boxes.push_back(AddBox(*ball, Vector3f(0.2f, 0.2f, 0.2f)));
        }
        return boxes;
    }

    // The order in which the zone heard Stay from each ball in one step.
    std::vector<std::string> StayOrder()
    {
        Heard().clear();
        Step(1);
        std::vector<std::string> order;
        for (const std::string& text : HeardTexts())
        {
            if (text.compare(0, 19, "OnTriggerStay:zone:") == 0)
                order.push_back(text.substr(19));
        }
        return order;
    }
};

// Stays go out in instance-ID order, never in the order of the shapes' heap
// addresses: the shapes are rebuilt in other orders until their addresses
// run against the IDs, and the order heard stays the same.
TEST_F(TriggerOrderTest, StaysComeInTheSameOrderWhateverOrderTheShapesWereMadeIn)
{
    const std::vector<BoxCollider*> boxes = ZoneWithBalls();
    // Ascending collider instance IDs.
    std::vector<int> byID = {0, 1, 2, 3};
    std::sort(byID.begin(), byID.end(), [&](int a, int b) { return boxes[a]->GetInstanceID() < boxes[b]->GetInstanceID(); });
    std::vector<std::string> expected;
    for (int i : byID)
        expected.push_back(names[i]);
    Step(2);
    EXPECT_EQ(expected, StayOrder()) << "shapes made in creation order";

    std::vector<int> makeOrder = {0, 1, 2, 3};
    int againstIDs = 0;
    while (std::next_permutation(makeOrder.begin(), makeOrder.end()))
    {
        for (BoxCollider* box : boxes)
            box->SetEnabled(false);
        Step(1);
        for (int i : makeOrder)
            boxes[i]->SetEnabled(true);
        std::vector<int> byAddress = {0, 1, 2, 3};
        std::sort(byAddress.begin(), byAddress.end(), [&](int a, int b) {
            return reinterpret_cast<uintptr_t>(boxes[a]->GetShape()) < reinterpret_cast<uintptr_t>(boxes[b]->GetShape());
        });
        againstIDs += byAddress != byID ? 1 : 0;
        Step(2);
        EXPECT_EQ(expected, StayOrder()) << "shapes made in order " << makeOrder[0] << makeOrder[1] << makeOrder[2] << makeOrder[3];
    }
    EXPECT_GT(againstIDs, 0) << "some order put the shapes' addresses against their IDs";
}

// Blocks just freed go back into use. The engine's allocators and most
// others hand the last freed block out first, so shapes made again take
// each other's old places; AddressSanitizer instead holds freed blocks in a
// quarantine (256 MB by default, first in first out) and hands out fresh
// ones in address order, so there shapes always lie in the order they were
// made. Pushing more than the quarantine holds through it brings the freed
// blocks back, last freed first, as the other allocators do.
void LetFreedBlocksBeReused()
{
#if defined(__SANITIZE_ADDRESS__)
    const size_t kQuarantineBytes = size_t(256) << 20, kBlock = size_t(64) << 10;
    for (size_t pushed = 0; pushed < kQuarantineBytes + (kQuarantineBytes >> 2); pushed += kBlock)
    {
        void* volatile block = malloc(kBlock);
        free(block);
    }
#endif
}

// Enters found in one step go out in the order the shapes were made, never in
// the order of their heap addresses. The test makes shapes whose addresses
// run against their making order: the first round makes them again in the
// blocks the previous ones freed, which come back last freed first.
TEST_F(TriggerOrderTest, EntersOfOneStepComeInTheOrderTheShapesWereMade)
{
    const std::vector<BoxCollider*> boxes = ZoneWithBalls();
    Step(1);
    std::vector<int> makeOrder = {0, 1, 2, 3};
    int againstMaking = 0;
    bool first = true;
    do
    {
        for (BoxCollider* box : boxes)
            box->SetEnabled(false);
        Step(1);
        if (first)
            LetFreedBlocksBeReused();
        first = false;
        for (int i : makeOrder)
            boxes[i]->SetEnabled(true);
        std::vector<int> byAddress = makeOrder;
        std::sort(byAddress.begin(), byAddress.end(), [&](int a, int b) {
            return reinterpret_cast<uintptr_t>(boxes[a]->GetShape()) < reinterpret_cast<uintptr_t>(boxes[b]->GetShape());
        });
        againstMaking += byAddress != makeOrder ? 1 : 0;
        Heard().clear();
        Step(1);
        std::vector<std::string> expected, heard;
        for (int i : makeOrder)
            expected.push_back(names[i]);
        for (const std::string& text : HeardTexts())
        {
            if (text.compare(0, 20, "OnTriggerEnter:zone:") == 0)
                heard.push_back(text.substr(20));
        }
        EXPECT_EQ(expected, heard) << "shapes made in order " << makeOrder[0] << makeOrder[1] << makeOrder[2] << makeOrder[3];
    } while (std::next_permutation(makeOrder.begin(), makeOrder.end()));
    EXPECT_GT(againstMaking, 0) << "some order put the shapes' addresses against the order they were made in";
}
}

namespace report_order_tests
{
// Enough touches in one step for the touch sort's counting passes: the
// floor's Stay messages come in the order the boxes were made, not in the
// order they landed in, which the pairs were found in.
TEST_F(TriggerOrderTest, StaysOfManyTouchesComeInTheOrderTheShapesWereMade)
{
    GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddBox(*floor, Vector3f(200.0f, 1.0f, 10.0f));
    AddListener(*floor, "floor", kSupportsCollisionStay | kSupportsCollisionEnterExit);
    std::vector<Collider*> boxes;
    for (int i = 0; i < 150; ++i)
    {
        const int drop = (i * 37) % 150; // 37 and 150 share no factor: every height once
        GameObject* box = Make("Box", Vector3f(static_cast<float>(i) * 1.25f - 93.0f, 0.6f + static_cast<float>(drop) * 0.02f, 0.0f));
        AddBody(*box)->SetSleepThreshold(0.0f);
        boxes.push_back(AddBox(*box));
    }
    Step(60);
    Heard().clear();
    Step(1);
    std::vector<Collider*> heard;
    for (const HeardMessage& m : Heard())
    {
        if (m.text == "OnCollisionStay:floor")
            heard.push_back(m.view.collider);
    }
    EXPECT_EQ(boxes, heard);
}
}

namespace step_allocation_tests
{
using namespace PhysicsTest;

class StepAllocationTest : public PhysicsFixture
{
};

// After warm-up, a step of a resting pile whose boxes touch the floor, each
// other and a trigger (Stay messages for both) allocates nothing on the heap
// in the engine's or the kit's code.
TEST_F(StepAllocationTest, AWarmStepOfARestingPileWithTriggersAndContactsAllocatesNothing)
{
    GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddBox(*floor, Vector3f(40.0f, 1.0f, 40.0f));
    AddListener(*floor, "floor", kSupportsCollisionStay | kSupportsCollisionEnterExit);
    GameObject* zone = Make("Zone", Vector3f(0.0f, 1.0f, 0.0f));
    AddBox(*zone, Vector3f(3.0f, 3.0f, 3.0f))->SetIsTrigger(true);
    AddListener(*zone, "zone", 0);
    for (int layer = 0; layer < 3; ++layer)
    {
        for (int i = 0; i < 9; ++i)
        {
            const Vector3f at(static_cast<float>(i % 3) * 1.05f - 1.05f, 0.5f + static_cast<float>(layer) * 1.001f,
                              static_cast<float>(i / 3) * 1.05f - 1.05f);
            GameObject* box = Make("Box", at);
            AddBox(*box);
            Rigidbody* body = AddBody(*box);
            body->SetSleepThreshold(0.0f); // awake: its contacts and trigger stay are reported every step
        }
    }
    ListenQuietly() = true;
    QuietlyHeardCount() = 0;
    // The counts do see the first step's allocations (new pairs, new buffers).
    SetAllocationCounting(true);
    Step(1);
    SetAllocationCounting(false);
    uint32_t coldAllocations = 0;
    for (int label = 0; label < kMemLabelCount; ++label)
        coldAllocations += GetAllocationCount(label);
    EXPECT_GT(coldAllocations, 0u);
    Step(120);
    const int heardWhileWarming = QuietlyHeardCount();

    SetAllocationCounting(true);
    Step(10);
    SetAllocationCounting(false);
    ListenQuietly() = false;

    EXPECT_GT(heardWhileWarming, 0);
    EXPECT_GE(QuietlyHeardCount() - heardWhileWarming, 10) << "Stay messages went out in every counted step";
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        if (label == kMemTempAlloc || label == kMemTempJobAlloc || label == kMemTempOverflow)
            continue;
        EXPECT_EQ(0u, GetAllocationCount(label)) << GetMemoryLabelName(label);
    }
    for (GameObject* go : made)
    {
        if (go->GetName() == std::string("Box"))
        {
            EXPECT_LT(go->GetTransform().GetPosition().y, 3.0f) << "the pile stands";
        }
    }
}
}
