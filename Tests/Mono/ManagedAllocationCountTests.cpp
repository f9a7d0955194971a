#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Tests/Mono/MonoTestSupport.h"

namespace managed_allocation_count_tests
{
using namespace MonoTest;

// The counts need the runtime's allocation events, which are asked for
// before the runtime starts: each check launches a player in a process of
// its own and exits with 0 when it holds, naming what failed otherwise.

// What `calls` calls of a static method of the layout checks allocate.
ManagedAllocationCount CountOverCalls(const char* method, int calls)
{
    const ManagedAllocationCount before = GetManagedAllocationCount();
    for (int i = 0; i < calls; ++i)
    {
        ScriptingInvocation invocation;
        CallProbe("LayoutComponentChecks", method, invocation);
    }
    const ManagedAllocationCount after = GetManagedAllocationCount();
    ManagedAllocationCount counted;
    counted.objects = after.objects - before.objects;
    counted.bytes = after.bytes - before.bytes;
    return counted;
}

bool CountingPlayer()
{
    if (!CountManagedAllocations() || !IsCountingManagedAllocations())
    {
        fprintf(stderr, "allocations are not counted\n");
        return false;
    }
    if (!LaunchPlayerWithTestScripts())
    {
        fprintf(stderr, "the player did not launch\n");
        return false;
    }
    return true;
}

void CountEachObjectThenExit()
{
    bool holds = CountingPlayer();
    if (holds)
    {
        CountOverCalls("AllocateOneObject", 1); // the class's first use allocates its statics
        const ManagedAllocationCount one = CountOverCalls("AllocateOneObject", 100);
        // An object is a header of two pointers at least.
        if (one.objects != 100 || one.bytes < 100 * 2 * sizeof(void*))
        {
            fprintf(stderr, "100 objects counted as %llu in %llu bytes\n", one.objects, one.bytes);
            holds = false;
        }
        // Once started, the events can no longer be asked for: the call says so
        // only when they are not already on.
        if (!CountManagedAllocations())
        {
            fprintf(stderr, "counting was on and is reported off\n");
            holds = false;
        }
    }
    exit(holds ? 0 : 1);
}

void RebuildRequestsAllocateNothingThenExit()
{
    bool holds = CountingPlayer();
    if (holds)
    {
        ScriptingInvocation invocation;
        CallProbe("LayoutComponentChecks", "PrepareRequestedRows", invocation);
        CountOverCalls("RequestRowRebuilds", 1);
        const ManagedAllocationCount requests = CountOverCalls("RequestRowRebuilds", 100);
        if (requests.objects != 0)
        {
            fprintf(stderr, "100 frames of rebuild requests allocated %llu objects, %llu bytes\n", requests.objects,
                    requests.bytes);
            holds = false;
        }
    }
    exit(holds ? 0 : 1);
}

TEST(ManagedAllocationCount, CountsEveryObjectWithItsSize)
{
    EXPECT_EXIT(CountEachObjectThenExit(), ::testing::ExitedWithCode(0), "");
}

// Each request boxed a new queue entry: one object per root and frame.
TEST(ManagedAllocationCount, LayoutRebuildRequestsAllocateNothing)
{
    EXPECT_EXIT(RebuildRequestsAllocateNothingThenExit(), ::testing::ExitedWithCode(0), "");
}
}
