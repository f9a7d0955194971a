#include <cstdint>
#include <string>

#include "Tests/Common/HeapAllocationChecks.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace step_allocation_2d_tests
{
using namespace Physics2DTest;

class StepAllocation2DTest : public Physics2DFixture
{
protected:
    void TearDown() override
    {
        SetAllocationCounting(false);
        ListenQuietly2D() = false;
        Physics2DFixture::TearDown();
    }
};

// After warm-up, a step of a resting 2D stack whose boxes touch the floor,
// each other and a trigger (Stay messages for all) allocates nothing on the
// heap, in the engine's code or in Box2D's.
TEST_F(StepAllocation2DTest, AWarmStepOfARestingStackWithATriggerAndContactsAllocatesNothing)
{
    GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddBox(*floor, Vector2f(40.0f, 1.0f));
    AddListener(*floor, "floor");
    GameObject* zone = Make("Zone", Vector3f(0.0f, 1.0f, 0.0f));
    AddBox(*zone, Vector2f(3.0f, 3.0f))->SetIsTrigger(true);
    AddListener(*zone, "zone");
    for (int row = 0; row < 3; ++row)
    {
        for (int i = 0; i < 5; ++i)
        {
            const Vector3f at(static_cast<float>(i) * 1.05f - 2.1f, 0.5f + static_cast<float>(row) * 1.001f, 0.0f);
            GameObject* box = Make("Box", at);
            AddBox(*box);
            Rigidbody2D* body = AddBody(*box);
            body->SetSleepMode(kRigidbody2DNeverSleep); // awake: Stay messages go out every step
            AddListener(*box, "box");
        }
    }
    ListenQuietly2D() = true;
    QuietlyHeardCount2D() = 0;
    // The counts do see the first step's allocations (new contacts, records, queue room).
    SetAllocationCounting(true);
    Step(1);
    SetAllocationCounting(false);
    uint32_t coldAllocations = 0;
    for (int label = 0; label < kMemLabelCount; ++label)
        coldAllocations += GetAllocationCount(label);
    EXPECT_GT(coldAllocations, 0u);
    Step(120);
    const int heardWhileWarming = QuietlyHeardCount2D();

    SetAllocationCounting(true);
    Step(10);
    SetAllocationCounting(false);
    ListenQuietly2D() = false;

    EXPECT_GT(heardWhileWarming, 0);
    EXPECT_GE(QuietlyHeardCount2D() - heardWhileWarming, 10 * 15) << "Stay messages went out in every counted step";
    ExpectNoHeapAllocationsCounted();
    for (GameObject* go : made)
    {
        if (go->GetName() == std::string("Box"))
        {
            EXPECT_LT(go->GetTransform().GetPosition().y, 3.0f) << "the stack stands";
        }
    }
}
}
