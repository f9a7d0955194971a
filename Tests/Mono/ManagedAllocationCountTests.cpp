#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Tests/Common/CapturedConsole.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace managed_allocation_count_tests
{
using namespace MonoTest;

// The counts need the runtime's allocation events, which are asked for
// before the runtime starts: each check launches a player in a process of
// its own and exits with 0 when it holds, naming what failed otherwise.

// What `calls` calls of a static method of a probe class allocate.
ManagedAllocationCount CountOverCalls(const char* probeClass, const char* method, int calls)
{
    const ManagedAllocationCount before = GetManagedAllocationCount();
    for (int i = 0; i < calls; ++i)
    {
        ScriptingInvocation invocation;
        CallProbe(probeClass, method, invocation);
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
        CountOverCalls("LayoutComponentChecks", "AllocateOneObject", 1); // the class's first use allocates its statics
        const ManagedAllocationCount one = CountOverCalls("LayoutComponentChecks", "AllocateOneObject", 100);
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
        CountOverCalls("LayoutComponentChecks", "RequestRowRebuilds", 1);
        const ManagedAllocationCount requests = CountOverCalls("LayoutComponentChecks", "RequestRowRebuilds", 100);
        if (requests.objects != 0)
        {
            fprintf(stderr, "100 frames of rebuild requests allocated %llu objects, %llu bytes\n", requests.objects,
                    requests.bytes);
            holds = false;
        }
    }
    exit(holds ? 0 : 1);
}

void BuilderLogLinesAllocateNothingThenExit()
{
    bool holds = CountingPlayer();
    if (holds)
    {
        CapturedConsole console;
        CountOverCalls("EngineServiceProbes", "LogBuilderLine", 1); // the first line makes the thread's buffer
        const ManagedAllocationCount lines = CountOverCalls("EngineServiceProbes", "LogBuilderLine", 100);
        if (lines.objects != 0)
        {
            fprintf(stderr, "100 builder log lines allocated %llu objects, %llu bytes\n", lines.objects, lines.bytes);
            holds = false;
        }
        if (console.Count("Unit Alpha moves to 7, 3\n") != 101)
        {
            fprintf(stderr, "the lines did not come out as built: %s\n", console.Text().c_str());
            holds = false;
        }
        // Another thread takes a buffer of its own.
        const std::string worker = CallStringProbe("EngineServiceProbes", "BuilderLinesOnAnotherThread");
        if (worker != "0")
        {
            fprintf(stderr, "100 builder log lines on a worker thread allocated %s bytes there\n", worker.c_str());
            holds = false;
        }
        if (console.Count("worker line\n") != 101)
        {
            fprintf(stderr, "the worker's lines did not come out as built: %s\n", console.Text().c_str());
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

// Each line made the builder's string only to hand its text to the engine.
TEST(ManagedAllocationCount, BuilderLogLinesAllocateNothingWithoutAHandler)
{
    EXPECT_EXIT(BuilderLogLinesAllocateNothingThenExit(), ::testing::ExitedWithCode(0), "");
}
}
