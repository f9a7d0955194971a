/*
 * Checks a callback list of fixed capacity by walking it and comparing the letters that the
 * callbacks append to a string. The list keeps callbacks in slots: removal empties a slot without
 * moving the others, and a later Add fills the first free one. Some callbacks change the list
 * during the walk, which is why it is a global that plain functions can reach; the fixture clears
 * it around each test.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/CallbackArray.h"
#include "Tests/Common/CapturedConsole.h"

namespace callback_array_tests
{
typedef void (*Callback)(std::string& calls);
typedef CallbackArray<Callback, 20> List;

List s_List;

void A(std::string& calls)
{
    calls += 'A';
}
void B(std::string& calls)
{
    calls += 'B';
}
void C(std::string& calls)
{
    calls += 'C';
}
void D(std::string& calls)
{
    calls += 'D';
}
// Empties the slot being visited. If the rest moved up instead, the walk would skip the next
// callback.
void RemovesItself(std::string& calls)
{
    calls += 'R';
    s_List.Remove(&RemovesItself);
}
void RemovesC(std::string& calls)
{
    calls += 'X';
    s_List.Remove(&C);
}
// Adds one more D on each walk, since the list accepts duplicates.
void AddsD(std::string& calls)
{
    calls += '+';
    s_List.Add(&D, "test");
}

std::string Walk()
{
    std::string calls;
    s_List.Run(calls);
    return calls;
}

class CallbackArrayTest : public ::testing::Test
{
protected:
    void SetUp() override { s_List.Clear(); }
    void TearDown() override { s_List.Clear(); }
    void AddAll(std::initializer_list<Callback> callbacks)
    {
        for (Callback callback : callbacks)
            ASSERT_TRUE(s_List.Add(callback, "test"));
    }
};

// Changes made by a callback during a walk reach only the slots not yet visited.
TEST_F(CallbackArrayTest, AWalkSeesChangesOnlyInSlotsNotYetVisited)
{
    struct Case
    {
        std::initializer_list<Callback> callbacks;
        const char* firstWalk;
        const char* secondWalk;
    };
    // RemovesC ahead of C stops it from running in the same walk; behind C it comes too late,
    // hence "ACX" and then "AX". A D added during the walk lands in a later slot and still runs,
    // and the second walk adds another.
    const Case cases[] = {
        {{&RemovesItself, &B, &C}, "RBC", "BC"},
        {{&A, &RemovesItself, &B, &C}, "ARBC", "ABC"},
        {{&RemovesC, &A, &B, &C}, "XAB", "XAB"},
        {{&A, &C, &RemovesC}, "ACX", "AX"},
        {{&AddsD, &A}, "+AD", "+ADD"},
    };
    for (const Case& c : cases)
    {
        // SetUp runs once per test, not per case.
        s_List.Clear();
        AddAll(c.callbacks);
        EXPECT_EQ(c.firstWalk, Walk());
        EXPECT_EQ(c.secondWalk, Walk());
    }
}

TEST_F(CallbackArrayTest, ACallbackAddedAfterARemovalTakesTheFreedSlot)
{
    AddAll({&A, &B, &C});
    s_List.Remove(&B);
    EXPECT_EQ("AC", Walk());
    AddAll({&D});
    // D takes slot 1, between A and C, instead of going to the end.
    EXPECT_EQ("ADC", Walk());
    EXPECT_EQ(3, s_List.Size());
}

TEST_F(CallbackArrayTest, RemovingClearsEverySlotOfTheCallbackAndIgnoresStrangers)
{
    AddAll({&A, &B, &A, &C});
    s_List.Remove(&D);
    EXPECT_EQ("ABAC", Walk());
    s_List.Remove(&A);
    EXPECT_EQ("BC", Walk());
    EXPECT_EQ(2, s_List.Size());
    AddAll({&D, &A});
    // Removing A emptied slots 0 and 2 around B; D takes the first and A the second.
    EXPECT_EQ("DBAC", Walk());
}

TEST_F(CallbackArrayTest, AFullListRefusesTheNextCallbackAndKeepsTheFirstOnes)
{
    for (int i = 0; i < List::GetCapacity(); ++i)
        ASSERT_TRUE(s_List.Add(&A, "test"));
    CapturedConsole console;
    EXPECT_FALSE(s_List.Add(&B, "test"));
    EXPECT_TRUE(console.Contains("The callback list \"test\" is full (20 callbacks)")) << console.Text();
    EXPECT_EQ(std::string(20, 'A'), Walk());
    s_List.Clear();
    EXPECT_EQ("", Walk());
    EXPECT_EQ(0, s_List.Size());
}

// A callback counts under the module whose start added it, "" outside one; a
// freed slot forgets its owner, and a callback added there has its own.
TEST_F(CallbackArrayTest, EachCallbackCountsUnderTheModuleWhoseStartAddedIt)
{
    // The module name is global and applies to later Adds until it is changed, so it is set back
    // to null before the test ends.
    SetInstallingEngineModule("First");
    AddAll({&A, &B});
    SetInstallingEngineModule("Second");
    AddAll({&C});
    SetInstallingEngineModule(nullptr);
    AddAll({&D});
    EXPECT_EQ(2, s_List.SizeOwnedBy("First"));
    EXPECT_EQ(1, s_List.SizeOwnedBy("Second"));
    EXPECT_EQ(1, s_List.SizeOwnedBy(""));

    s_List.Remove(&B);
    EXPECT_EQ(1, s_List.SizeOwnedBy("First"));
    SetInstallingEngineModule("Second");
    AddAll({&B}); // into the slot the first module's B freed
    SetInstallingEngineModule(nullptr);
    EXPECT_EQ(1, s_List.SizeOwnedBy("First"));
    EXPECT_EQ(2, s_List.SizeOwnedBy("Second"));
    // B is back in slot 1, so the walk order is as before although its owner went from First to
    // Second.
    EXPECT_EQ("ABCD", Walk());
    s_List.Clear();
    EXPECT_EQ(0, s_List.SizeOwnedBy("Second"));
    EXPECT_EQ(0, s_List.SizeOwnedBy(""));
}
}
