/*
 * Checks DispatchBehaviourMessage against a fake invoker that records the calls it gets, and a
 * hand-made description that maps a state and a layer to a range of behaviour indices. Each test
 * sends messages and compares the return value with the recorded calls. The expectations are built
 * on the numbers in MakeDescription, so the two must change together.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourDispatch.h"
#include "Tests/Common/CapturedConsole.h"

namespace behaviour_dispatch_tests
{
class RecordingInvoker : public StateMachineBehaviourInvoker
{
public:
    bool IsAnimatorValid() override { return valid; }
    uint32_t GetBehaviourCount() override { return 3; }
    bool InvokeBehaviour(uint32_t index, int cacheEntry) override
    {
        calls.push_back(std::make_pair(index, cacheEntry));
        // The call is recorded before the animator turns invalid, so the destroying behaviour
        // itself still counts as run.
        if (index == destroyer)
            valid = false;
        return index != throwing;
    }
    int32_t GetContextInstanceID() override { return 0; }

    bool valid = true;
    // 99 matches no index in the description, which leaves the switch off.
    uint32_t destroyer = 99;
    uint32_t throwing = 99;
    std::vector<std::pair<uint32_t, int> > calls;
};

StateMachineBehaviourVectorDescription MakeDescription()
{
    StateMachineBehaviourVectorDescription d;
    StateKey layer0, layer1, other;
    layer0.m_StateID = 10;
    layer1.m_StateID = 10;
    layer1.m_LayerIndex = 1;
    other.m_StateID = 20;
    // Each range is a start and a count into 2, 0, 7, 1: state 10 gets 2 and 0 on layer 0 but 7 on
    // layer 1, and state 20 gets 1.
    d.m_StateMachineBehaviourRanges = {{layer0, {0, 2}}, {layer1, {2, 1}}, {other, {3, 1}}};
    for (uint32_t index : {2u, 0u, 7u, 1u})
        d.m_StateMachineBehaviourIndices.push_back(index);
    return d;
}

TEST(BehaviourDispatch, BehavioursOfTheKeyRunInIndexOrder)
{
    const StateMachineBehaviourVectorDescription d = MakeDescription();
    RecordingInvoker invoker;
    EXPECT_TRUE(DispatchBehaviourMessage(d, 10, 0, 1, invoker));
    ASSERT_EQ(2u, invoker.calls.size());
    EXPECT_EQ(std::make_pair(2u, 21), invoker.calls[0]);
    EXPECT_EQ(std::make_pair(0u, 21), invoker.calls[1]);

    invoker.calls.clear();
    EXPECT_FALSE(DispatchBehaviourMessage(d, 10, 1, 64, invoker)) << "index 7 is beyond the behaviours";
    EXPECT_TRUE(invoker.calls.empty());
    EXPECT_FALSE(DispatchBehaviourMessage(d, 10, 2, 1, invoker)) << "the layer is part of the key";
    EXPECT_TRUE(DispatchBehaviourMessage(d, 20, 0, 32, invoker));
    EXPECT_EQ(std::make_pair(1u, 26), invoker.calls.back());
}

TEST(BehaviourDispatch, UnknownMessageWarnsAndInvokesNothing)
{
    const StateMachineBehaviourVectorDescription d = MakeDescription();
    RecordingInvoker invoker;
    CapturedConsole console;
    EXPECT_FALSE(DispatchBehaviourMessage(d, 20, 0, 3, invoker));
    EXPECT_TRUE(invoker.calls.empty());
    EXPECT_TRUE(console.Contains("Unknow Message ID: 3")) << console.Text();
}

TEST(BehaviourDispatch, AGoneAnimatorStopsTheRestAndARaisingMethodCountsNot)
{
    const StateMachineBehaviourVectorDescription d = MakeDescription();
    RecordingInvoker invoker;
    invoker.destroyer = 2;
    // Behaviour 2 succeeds before the animator is gone, so the result is true although behaviour 0
    // is not reached.
    EXPECT_TRUE(DispatchBehaviourMessage(d, 10, 0, 4, invoker));
    EXPECT_EQ(1u, invoker.calls.size());

    RecordingInvoker raising;
    raising.throwing = 1;
    // Behaviour 1 is called but reports failure, and no other is in the range.
    EXPECT_FALSE(DispatchBehaviourMessage(d, 20, 0, 2, raising));
    EXPECT_EQ(1u, raising.calls.size());
}
}
