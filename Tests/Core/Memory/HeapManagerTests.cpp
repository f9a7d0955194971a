/*
 * Checks how the process-wide heap manager picks an allocator for a label, finds the owner of a
 * pointer again on free or reallocation, and reports failures. Most tests share the one running
 * manager, so they compare counters with values read beforehand instead of with fixed numbers.
 * Work that would change that manager for good, such as shutting it down or capping the address
 * space, runs in a child process through EXPECT_EXIT. Temporary memory is tested per thread,
 * because each thread's stack has to be set up and cleaned up on that thread. The last tests cover
 * allocator numbering and the per-label allocation counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>
#include "MemoryTestSupport.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/OrvixDefaultAllocatorImpl.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace heap_manager_tests
{
namespace
{
BaseAllocator* Allocator(int label) { return GetHeapManager().GetAllocator(label); }

std::string OwnerName(const void* p)
{
    BaseAllocator* owner = GetHeapManager().GetAllocatorContainingPtr(p);
    return owner != nullptr ? owner->GetName() : "<none>";
}

// Looks at the calling thread only, and gives 0 when that thread has no temporary stack. The
// manager must still be running: after shutdown GetTempAllocator returns null.
size_t ThreadStackSize()
{
    StackAllocator* stack = GetHeapManager().GetTempAllocator()->GetCurrentAllocator();
    return stack != nullptr ? stack->GetBlockSize() : 0;
}

// "[ name ] used: <n>B | peak: <n>B | reserved: <n>B " exactly.
bool IsOverviewLine(const std::string& line, const char* name)
{
    // The name is compared as plain text first, so only the three numbers are left for sscanf to
    // parse.
    std::string prefix = std::string("[ ") + name + " ] used: ";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    unsigned long long used = 0, peak = 0, reserved = 0;
    if (sscanf(line.c_str() + prefix.size(), "%lluB | peak: %lluB | reserved: %lluB ", &used, &peak, &reserved) != 3)
        return false;
    // sscanf alone is too lenient: it returns 3 as soon as the last number is read, even if the
    // closing "B " is missing, and it accepts leading zeros. Printing the numbers back and
    // comparing whole lines catches both.
    char rebuilt[256];
    snprintf(rebuilt, sizeof(rebuilt), "[ %s ] used: %lluB | peak: %lluB | reserved: %lluB ", name, used, peak, reserved);
    return line == rebuilt;
}

// Runs f on a fresh thread that has (or, with size < 0, has not) a temporary stack.
template<class F>
void OnWorkerThread(long stackSize, F f)
{
    // Capturing by reference works because join comes before the return. A size of 0 asks for the
    // manager's default size, while a negative one skips both calls. A failed ASSERT inside f only
    // leaves f, so ThreadCleanup still runs on this thread.
    std::thread([&] {
        if (stackSize >= 0)
            GetHeapManager().ThreadInitialize(static_cast<size_t>(stackSize));
        f();
        if (stackSize >= 0)
            GetHeapManager().ThreadCleanup();
    }).join();
}
}

// ---------------------------------------------------------------------------
// Routing

TEST(HeapManager, ListsTheDefaultAllocatorsInCreationOrder)
{
    // The order matters beyond this test, since the out-of-memory report prints its table in the
    // same order.
    const char* expected[] = { "ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete",
                               "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER" };
    HeapManager& manager = GetHeapManager();
    ASSERT_TRUE(manager.IsActive());
    // Has to be fatal: the loop below indexes up to 5. The fallback and the per-thread temporary
    // allocator are not part of the list and are checked by their own getters.
    ASSERT_EQ(6, manager.GetListedAllocatorCount());
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(expected[i], manager.GetListedAllocator(i)->GetName()) << i;
    EXPECT_STREQ("ALLOC_FALLBACK", manager.GetFallbackAllocator()->GetName());
    EXPECT_STREQ("ALLOC_TEMP_THREAD", manager.GetTempAllocator()->GetName());
}

struct LabelRoute
{
    int label;
    const char* allocator;
    // Says what IsTemporaryLabel must return, which does not follow from the allocator:
    // kMemTempOverflow is temporary yet lands in ALLOC_DEFAULT.
    bool temporary;
};

TEST(HeapManager, RoutesEachLabelToItsAllocator)
{
    const LabelRoute routes[] = {
        { kMemDefault, "ALLOC_DEFAULT", false },         { kMemString, "ALLOC_DEFAULT", false },
        { kMemManager, "ALLOC_DEFAULT", false },         { kMemSTL, "ALLOC_DEFAULT", false },
        { kMemInvalidAlloc, "ALLOC_DEFAULT", false },    { kMemNewDelete, "IOS new_delete", false },
        { kMemBaseObject, "ALLOC_GAMEOBJECT", false },   { kMemDynamicGeometry, "ALLOC_GFX", false },
        { kMemVertexData, "ALLOC_GFX", false },          { kMemImmediateGeometry, "ALLOC_GFX", false },
        { kMemGeometry, "ALLOC_GFX", false },            { kMemBatchedGeometry, "ALLOC_GFX", false },
        { kMemTexture, "ALLOC_GFX", false },             { kMemShader, "ALLOC_DEFAULT", false },
        { kMemProfiler, "ALLOC_PROFILER", false },       { kMemMemoryProfiler, "ALLOC_PROFILER", false },
        { kMemMemoryProfilerString, "ALLOC_PROFILER", false },
        { kMemTempAlloc, "ALLOC_TEMP_THREAD", true },    { kMemTempJobAlloc, "ALLOC_TEMP_JOB", true },
        { kMemTempOverflow, "ALLOC_DEFAULT", true },
    };
    for (const LabelRoute& route : routes)
    {
        SCOPED_TRACE(GetMemoryLabelName(route.label));
        // Fatal, because the next line reads the name through this pointer.
        ASSERT_NE(nullptr, Allocator(route.label));
        EXPECT_STREQ(route.allocator, Allocator(route.label)->GetName());
        EXPECT_EQ(route.temporary, GetHeapManager().IsTemporaryLabel(route.label));

        // The block really comes from that allocator (a temporary one is owned
        // by the thread's stack, which the ownership search asks last).
        void* p = MallocInternal(48, 16, route.label, 0, "", __LINE__);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(Allocator(route.label)->Contains(p));
        if (!route.temporary)
        {
            EXPECT_EQ(route.allocator, OwnerName(p));
        }
        FreeWithLabel(p, route.label);
    }
}

// Number 101 is the last one with a name of its own; 102 and 150 both give "Custom". That is also
// the name the out-of-memory report shows for a label obtained from RegisterCustomAllocator.
TEST(HeapManager, LabelNamesComeFromTheTable)
{
    EXPECT_STREQ("Default", GetMemoryLabelName(kMemDefault));
    EXPECT_STREQ("NewDelete", GetMemoryLabelName(2));
    EXPECT_STREQ("TempAlloc", GetMemoryLabelName(89));
    EXPECT_STREQ("InvalidAlloc", GetMemoryLabelName(101));
    EXPECT_STREQ("Custom", GetMemoryLabelName(102));
    EXPECT_STREQ("Custom", GetMemoryLabelName(150));
}

#ifndef ORVIX_SANITIZE
// Covers the forms of operator new that must all end in the same allocator: single, array,
// aligned, zero-sized and nothrow. Each has to be released through a matching delete, which in
// turn must find the block there.
TEST(HeapManager, GlobalNewAndDeleteGoThroughTheNewDeleteAllocator)
{
    int* single = new int(7);
    char* array = new char[100];
    char* aligned = new (std::align_val_t(64)) char[10];
    // Called as functions to request exactly 0 bytes. The language wants a non-null pointer that
    // differs from other live ones, so both stay allocated until they have been compared.
    void* empty1 = operator new(0);
    void* empty2 = operator new(0);
    int* quiet = new (std::nothrow) int(3);

    EXPECT_EQ("IOS new_delete", OwnerName(single));
    EXPECT_EQ("IOS new_delete", OwnerName(array));
    EXPECT_EQ("IOS new_delete", OwnerName(aligned));
    EXPECT_EQ("IOS new_delete", OwnerName(quiet));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned) % 64);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(single) % 16);
    ASSERT_NE(nullptr, empty1);
    EXPECT_NE(empty1, empty2);
    EXPECT_GE(Allocator(kMemNewDelete)->GetPtrSize(empty1), 4u);

    delete single;
    delete[] array;
    // A plain delete[] on a char pointer would pick the unaligned operator, because char itself
    // needs no extended alignment; the aligned form therefore has to be named.
    operator delete[](aligned, std::align_val_t(64));
    operator delete(empty1);
    // The sized form, given the same 0 the block was requested with.
    operator delete(empty2, size_t(0));
    delete quiet;
    // The block is gone by now; the pointer serves only as an address to look up.
    EXPECT_FALSE(Allocator(kMemNewDelete)->Contains(array));
}
#endif

// The zeros are read while a 1000-byte block is live, so they show missing bookkeeping and not an
// empty allocator. The out-of-memory table relies on the same behaviour when it prints 0B three
// times for this allocator.
TEST(HeapManager, NewDeleteAllocatorKeepsNoCounters)
{
    BaseAllocator* newDelete = Allocator(kMemNewDelete);
    void* p = MallocInternal(1000, 16, kMemNewDelete, 0, "", __LINE__);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, newDelete->GetAllocatedMemorySize());
    EXPECT_EQ(0u, newDelete->GetReservedMemorySize());
    EXPECT_EQ(0, newDelete->GetNumberOfAllocations());
    FreeWithLabel(p, kMemNewDelete);
}

// After the first free the allocator must no longer know the address: Contains is false and the
// size is 0. That is what lets the second free be turned down with one error.
TEST(HeapManager, NewDeleteBlockFreedTwiceIsReportedAndHandedOutOnce)
{
    BaseAllocator* newDelete = Allocator(kMemNewDelete);
    void* p = MallocInternal(48, 16, kMemNewDelete, 0, "", __LINE__);
    ASSERT_NE(nullptr, p);
    FreeWithLabel(p, kMemNewDelete);
    EXPECT_FALSE(newDelete->Contains(p));
    EXPECT_EQ(0u, newDelete->GetPtrSize(p));
    {
        LogCapture capture;
        FreeWithLabel(p, kMemNewDelete);
        EXPECT_EQ(1, capture.CountErrors());
    }
    // Had the second free been accepted, the block could be available twice and both of these
    // equal-sized requests might get the same address.
    void* a = MallocInternal(48, 16, kMemNewDelete, 0, "", __LINE__);
    void* b = MallocInternal(48, 16, kMemNewDelete, 0, "", __LINE__);
    EXPECT_NE(a, b);
    EXPECT_TRUE(newDelete->Contains(a) && newDelete->Contains(b));
    // An address inside a live block does not count as owned; only the block's start does.
    EXPECT_FALSE(newDelete->Contains(static_cast<char*>(a) + 8));
    FreeWithLabel(a, kMemNewDelete);
    FreeWithLabel(b, kMemNewDelete);
}

// ---------------------------------------------------------------------------
// Allocation rules

TEST(HeapManager, DefaultAllocationCountsUsedAndReservedBytes)
{
    BaseAllocator* defaultAllocator = Allocator(kMemDefault);
    // The allocator is shared by the whole process and may already hold blocks, hence the
    // snapshots. Memory the test framework takes through new does not disturb them, as the
    // allocator behind new keeps no counters.
    size_t used = defaultAllocator->GetAllocatedMemorySize();
    size_t reserved = defaultAllocator->GetReservedMemorySize();
    size_t total = GetHeapManager().GetTotalAllocatedMemory();

    void* p = MallocInternal(100, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(used + 100, defaultAllocator->GetAllocatedMemorySize());
    // Reserved grows by the 100 bytes plus 19 bytes of bookkeeping, while the used count sees only
    // the 100.
    EXPECT_EQ(reserved + 119, defaultAllocator->GetReservedMemorySize());
    EXPECT_EQ(total + 100, GetHeapManager().GetTotalAllocatedMemory());
    EXPECT_EQ(GetHeapManager().GetTotalReservedMemory() - GetHeapManager().GetTotalAllocatedMemory(),
              GetHeapManager().GetTotalUnusedReservedMemory());

    FreeWithLabel(p, kMemDefault);
    EXPECT_EQ(used, defaultAllocator->GetAllocatedMemorySize());
    EXPECT_EQ(reserved, defaultAllocator->GetReservedMemorySize());
}

struct AlignmentCase
{
    // Alignment handed to MallocInternal; 0 and values below 16 are accepted.
    size_t requested;
    // Smallest alignment the returned address must have: 16 for requests of 0, 1 and 4, otherwise
    // the requested value.
    size_t guaranteed;
};

// The labels reach five different allocators, so the rule is shown to hold whichever one serves
// the request.
TEST(HeapManager, RaisesAlignmentToAMultipleOfSixteen)
{
    const AlignmentCase cases[] = { { 0, 16 }, { 1, 16 }, { 4, 16 }, { 16, 16 }, { 32, 32 }, { 64, 64 }, { 256, 256 } };
    const int labels[] = { kMemDefault, kMemNewDelete, kMemTempAlloc, kMemTempJobAlloc, kMemBaseObject };
    for (int label : labels)
    {
        for (const AlignmentCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << GetMemoryLabelName(label) << " alignment " << c.requested);
            // Two blocks each, so one lucky address cannot pass.
            void* a = MallocInternal(24, c.requested, label, 0, "", __LINE__);
            void* b = MallocInternal(24, c.requested, label, 0, "", __LINE__);
            ASSERT_TRUE(a != nullptr && b != nullptr);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % c.guaranteed);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(b) % c.guaranteed);
            // Newest first, which is the natural order for the thread stack behind kMemTempAlloc.
            FreeWithLabel(b, label);
            FreeWithLabel(a, label);
        }
    }
}

// A request for 0 bytes is treated as one for 1 byte, as GetPtrSize shows. Both blocks are alive
// when compared, so different addresses are really required.
TEST(HeapManager, ZeroSizeGivesDistinctOneByteBlocks)
{
    void* a = MallocInternal(0, 16, kMemDefault, 0, "", __LINE__);
    void* b = MallocInternal(0, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(1u, Allocator(kMemDefault)->GetPtrSize(a));
    FreeWithLabel(a, kMemDefault);
    FreeWithLabel(b, kMemDefault);
}

// The label given to a free is only a hint. kMemTexture leads to ALLOC_GFX, which does not own the
// block, so the manager has to search by address; the used count of ALLOC_GAMEOBJECT dropping back
// shows that the right allocator released it. A wrong label is not an error.
TEST(HeapManager, FreeUnderAnotherLabelReachesTheOwner)
{
    BaseAllocator* gameObjects = Allocator(kMemBaseObject);
    size_t used = gameObjects->GetAllocatedMemorySize();
    void* p = MallocInternal(256, 16, kMemBaseObject, 0, "", __LINE__);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(used + 256, gameObjects->GetAllocatedMemorySize());

    LogCapture capture;
    FreeWithLabel(p, kMemTexture);
    EXPECT_EQ(used, gameObjects->GetAllocatedMemorySize());
    EXPECT_FALSE(gameObjects->Contains(p));
    EXPECT_EQ(0, capture.CountErrors());
}

TEST(HeapManager, PointerNoAllocatorOwnsIsReportedAndNotFreed)
{
    const int labels[] = { kMemDefault, kMemNewDelete, kMemTempAlloc, kMemTempJobAlloc, kMemTempOverflow, kMemBaseObject };
    for (int label : labels)
    {
        SCOPED_TRACE(GetMemoryLabelName(label));
        void* foreign = malloc(64);
        // Fills the block with a known byte, so that a write by the failed free can be noticed
        // afterwards.
        memset(foreign, 0x5A, 64);
        {
            LogCapture capture;
            FreeWithLabel(foreign, label);
            // Exactly one error per free, even though several allocators may be asked about the
            // address.
            EXPECT_EQ(1, capture.CountErrors());
            EXPECT_TRUE(capture.AnyMessageContains("no allocator owns"));
        }
        // Still ours: a second free by the system heap would abort here.
        EXPECT_EQ(0x5A, static_cast<unsigned char*>(foreign)[63]);
        free(foreign);
    }
}

// Follows one block through the four cases in turn: null pointer, same allocator, another
// allocator and size 0. Every stage works on the result of the one before, so the order cannot be
// changed.
TEST(HeapManager, ReallocateFollowsTheManagerRules)
{
    // Null pointer: an allocation.
    char* p = static_cast<char*>(ReallocInternal(nullptr, 40, 16, kMemDefault, 0, "", __LINE__));
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(Allocator(kMemDefault)->Contains(p));
    for (int i = 0; i < 40; ++i)
        p[i] = static_cast<char>(i);

    // Same allocator: resized, contents kept.
    p = static_cast<char*>(ReallocInternal(p, 5000, 16, kMemDefault, 0, "", __LINE__));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(static_cast<char>(i), p[i]);

    // Owned elsewhere: moved to the label's allocator and freed at its owner.
    BaseAllocator* defaultAllocator = Allocator(kMemDefault);
    // Taken while the 5000-byte block is live. The move must release that block at its old owner,
    // which is why exactly 5000 is expected to disappear below.
    size_t defaultUsed = defaultAllocator->GetAllocatedMemorySize();
    // 60 bytes are fewer than the old 5000 but still hold the 40 that were filled, so all of those
    // must survive the move.
    char* moved = static_cast<char*>(ReallocInternal(p, 60, 16, kMemBaseObject, 0, "", __LINE__));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ("ALLOC_GAMEOBJECT", OwnerName(moved));
    EXPECT_EQ(defaultUsed - 5000, defaultAllocator->GetAllocatedMemorySize());
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(static_cast<char>(i), moved[i]);

    // Size 0: freed, null returned.
    size_t gameObjectsUsed = Allocator(kMemBaseObject)->GetAllocatedMemorySize();
    EXPECT_EQ(nullptr, ReallocInternal(moved, 0, 16, kMemBaseObject, 0, "", __LINE__));
    // The last size of the block was 60, so that is what the counter loses.
    EXPECT_EQ(gameObjectsUsed - 60, Allocator(kMemBaseObject)->GetAllocatedMemorySize());
}

// With no owner the old size is unknown, so nothing can be copied. The call returns null with one
// error and the block still belongs to malloc, which the final free depends on.
TEST(HeapManager, ReallocateOfAForeignPointerFailsWithoutTouchingIt)
{
    void* foreign = malloc(32);
    LogCapture capture;
    EXPECT_EQ(nullptr, ReallocInternal(foreign, 64, 16, kMemDefault, 0, "", __LINE__));
    EXPECT_EQ(1, capture.CountErrors());
    free(foreign);
}

TEST(HeapManager, RequestsOfTwoGigabytesOrMoreFail)
{
    {
        LogCapture capture;
        // 1 << 31 is 2147483648, the first size that is refused. With the return-null option the
        // refusal leaves no trace in the console or the log.
        EXPECT_EQ(nullptr, MallocInternal(size_t(1) << 31, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "", 1));
        EXPECT_EQ("", capture.Console());
        EXPECT_TRUE(capture.Messages().empty());
    }
    {
        LogCapture capture;
        // The low 32 bits of 1 << 33 are all zero, so a size cut down to 32 bits would look like a
        // request for 0 bytes and succeed. The report has to show the full number.
        EXPECT_EQ(nullptr, MallocInternal(size_t(1) << 33, 16, kMemBaseObject, 0, "", 2));
        EXPECT_EQ(1, capture.CountErrors());
        EXPECT_NE(std::string::npos, capture.Console().find("Trying to allocate: 8589934592B with 16 alignment. MemoryLabel: BaseObject"));
    }
}

// ---------------------------------------------------------------------------
// Out of memory

class OutOfMemoryReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is given a pointer to a member of this fixture, so the registration must not
        // outlive the test object. TearDown runs before the members are destroyed and withdraws it
        // in time.
        m_Label = GetHeapManager().RegisterCustomAllocator(&m_Failing);
        // A fatal failure in SetUp skips the test body, so no test runs with a label that belongs
        // to a built-in allocator.
        ASSERT_GE(m_Label, kMemLabelCount);
    }
    void TearDown() override { EXPECT_TRUE(GetHeapManager().UnregisterCustomAllocator(m_Label)); }

    // Its low-level allocator gives no memory, which produces an out-of-memory condition without
    // using up the machine's.
    OrvixDefaultAllocator<FailingLowLevelAllocator> m_Failing{"ALLOC_FAILING"};
    // Starts as a value the manager does not accept as a label, until SetUp stores the real one.
    int m_Label = -1;
};

// Compares the report line by line. The first five lines are fixed text and the allocator table
// follows, one line for each listed allocator.
TEST_F(OutOfMemoryReport, PrintsTheRequestAndTheAllocatorTableThenReportsOneError)
{
    LogCapture capture;
    // Asks for alignment 4, but the report says 16: it shows the alignment after the manager has
    // raised it.
    EXPECT_EQ(nullptr, MallocInternal(100, 4, m_Label, 0, "MemoryFile.cpp", 77));

    std::vector<std::string> lines = SplitLines(capture.Console());
    // 5 leading lines plus 6 allocators make 11; fewer would send the indexing below past the end.
    ASSERT_GE(lines.size(), 11u) << capture.Console();
    EXPECT_EQ("Could not allocate memory: System out of memory!", lines[0]);
    EXPECT_EQ("Trying to allocate: 100B with 16 alignment. MemoryLabel: Custom", lines[1]);
    EXPECT_EQ("Allocation happend at: Line:77 in MemoryFile.cpp", lines[2]);
    EXPECT_EQ("Memory overview", lines[3]);
    EXPECT_EQ("", lines[4]);
    const char* names[] = { "ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete",
                            "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER" };
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(IsOverviewLine(lines[5 + i], names[i])) << lines[5 + i];
    // Index 7 is 5 + 2, the third allocator in the table.
    EXPECT_EQ("[ IOS new_delete ] used: 0B | peak: 0B | reserved: 0B ", lines[7]);

    // The same text once more, as the one reported error (grave-error mode, line 963).
    std::vector<LogCapture::Message> messages = capture.Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(kLogTypeError, messages[0].type);
    // The console may hold more than the message, so only its beginning, cut to the length of the
    // message, is compared.
    std::string printed = capture.Console().substr(0, messages[0].text.size());
    EXPECT_EQ(printed, messages[0].text);
    // Reported without a file: no empty location suffix.
    EXPECT_EQ(std::string::npos, capture.Console().find("(Filename:"));
}

TEST_F(OutOfMemoryReport, NoReportOptionFailsQuietly)
{
    LogCapture capture;
    EXPECT_EQ(nullptr, MallocInternal(100, 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    EXPECT_EQ("", capture.Console());
    EXPECT_TRUE(capture.Messages().empty());
}

// Reallocating under m_Label means moving the block to the failing allocator. The new block has to
// be obtained before the old one is released; done the other way round, a failure would lose the
// caller's data.
TEST_F(OutOfMemoryReport, FailedReallocateKeepsTheOldBlock)
{
    char* p = static_cast<char*>(MallocInternal(32, 16, kMemDefault, 0, "", __LINE__));
    ASSERT_NE(nullptr, p);
    strcpy(p, "still here");
    LogCapture capture;
    EXPECT_EQ(nullptr, ReallocInternal(p, 64, 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    EXPECT_STREQ("still here", p);
    EXPECT_TRUE(Allocator(kMemDefault)->Contains(p));
    EXPECT_TRUE(capture.Messages().empty());
    FreeWithLabel(p, kMemDefault);
}

// One label lies beyond the registered custom ones and one is negative. Each returns null and adds
// one error, hence the total of 2.
TEST(HeapManager, UnknownLabelsAreReported)
{
    LogCapture capture;
    EXPECT_EQ(nullptr, MallocInternal(16, 16, kMemLabelCount + 400, 0, "", __LINE__));
    EXPECT_EQ(nullptr, MallocInternal(16, 16, -3, 0, "", __LINE__));
    EXPECT_EQ(2, capture.CountErrors());
}

// Both allocators are local objects, so their labels must be unregistered before the test returns.
// Otherwise the manager would keep pointers to destroyed allocators.
TEST(HeapManager, CustomAllocatorSlotsAreReused)
{
    OrvixDefaultAllocator<LowLevelAllocator> a("ALLOC_A"), b("ALLOC_B");
    HeapManager& manager = GetHeapManager();
    int labelA = manager.RegisterCustomAllocator(&a);
    int labelB = manager.RegisterCustomAllocator(&b);
    ASSERT_GE(labelA, kMemLabelCount);
    EXPECT_NE(labelA, labelB);
    EXPECT_EQ(&a, manager.GetAllocator(labelA));

    void* p = MallocInternal(80, 16, labelB, 0, "", __LINE__);
    EXPECT_EQ(&b, manager.GetAllocatorContainingPtr(p));
    // The total includes registered custom allocators: the 80 bytes in b vanish from it even
    // though the free names kMemDefault.
    size_t total = manager.GetTotalAllocatedMemory();
    FreeWithLabel(p, kMemDefault);
    EXPECT_EQ(total - 80, manager.GetTotalAllocatedMemory());

    EXPECT_TRUE(manager.UnregisterCustomAllocator(labelA));
    // The slot is already empty, so a second attempt is refused and changes nothing.
    EXPECT_FALSE(manager.UnregisterCustomAllocator(labelA));
    EXPECT_EQ(nullptr, manager.GetAllocator(labelA));
    EXPECT_EQ(labelA, manager.RegisterCustomAllocator(&a)); // the freed slot comes back first
    EXPECT_TRUE(manager.UnregisterCustomAllocator(labelA));
    EXPECT_TRUE(manager.UnregisterCustomAllocator(labelB));
}

// A real out-of-memory condition, in a child process with a capped address space.
TEST(HeapManagerDeathTest, RealOutOfMemoryIsReportedAndNewThrows)
{
#ifdef ORVIX_SANITIZE
    // The sanitizers reserve more address space than a cap allows. Their
    // allocator refuses a request past its largest size instead, returning
    // null when the child is started so; the throwing global new is theirs in
    // this build (it stops the process), so only the engine's side is checked.
    const char* inherited = getenv("ASAN_OPTIONS");
    // Copied into a string because setenv may change or replace the storage that getenv returned a
    // pointer to.
    const std::string saved = inherited != nullptr ? inherited : "";
    setenv("ASAN_OPTIONS", (saved + ":allocator_may_return_null=1").c_str(), 1);
    // EXPECT_EXIT matches the child's standard error, so standard output is redirected there
    // first. _exit does not flush stdio buffers, which makes the fflush before it necessary for
    // the report to arrive.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the report goes to standard output
            const size_t huge = size_t(1) << 44;
            bool ok = MallocInternal(huge, 16, kMemDefault, 0, "Exhausted.cpp", 12) == nullptr;
            ok = ok && operator new(huge, std::nothrow) == nullptr;
            void* small = MallocInternal(64, 16, kMemDefault, 0, "", __LINE__);
            ok = ok && small != nullptr;
            FreeWithLabel(small, kMemDefault);
            fflush(stdout);
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "Could not allocate memory: System out of memory!\nTrying to allocate: 17592186044416B with 16 alignment. "
        "MemoryLabel: Default\nAllocation happend at: Line:12 in Exhausted.cpp\nMemory overview");
    // Puts the parent's environment back, so that later child processes start with the original
    // options.
    if (inherited != nullptr)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
#else
    // The cap is the address space in use now plus 256 MB. The request of 1 << 30 bytes exceeds it
    // but stays under the manager's own 2 GB limit, so the refusal comes from the system. Exit
    // codes 3 and 4 mean the set-up failed, 1 means a check did. The pattern expects two reports,
    // one from MallocInternal and a later one from operator new, with anything in between.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the report goes to standard output
            long pages = 0;
            FILE* statm = fopen("/proc/self/statm", "r");
            if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1)
                _exit(3);
            fclose(statm);
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256u << 20);
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(4);

            const size_t huge = size_t(1) << 30;
            bool ok = MallocInternal(huge, 16, kMemDefault, 0, "Exhausted.cpp", 12) == nullptr;
            bool threw = false;
            try
            {
                // Expected to throw; the delete is reached only if it did not, and then threw
                // stays false and the child exits with 1.
                void* p = operator new(huge);
                operator delete(p);
            }
            catch (const std::bad_alloc&)
            {
                threw = true;
            }
            ok = ok && threw && operator new(huge, std::nothrow) == nullptr;
            // Small requests still work after the failures.
            void* small = MallocInternal(64, 16, kMemDefault, 0, "", __LINE__);
            ok = ok && small != nullptr;
            FreeWithLabel(small, kMemDefault);
            fflush(stdout);
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "Could not allocate memory: System out of memory!\nTrying to allocate: 1073741824B with 16 alignment. "
        "MemoryLabel: Default\nAllocation happend at: Line:12 in Exhausted.cpp\nMemory overview(.|\n)*"
        "MemoryLabel: NewDelete\nAllocation happend at: Line:0 in Overloaded New");
#endif
}

// ---------------------------------------------------------------------------
// Threads and temporary memory through the manager

TEST(HeapManager, MainThreadHasAOneMegabyteStackOthersSixtyFourKilobytes)
{
    // Read on the main thread, whose stack was set up when the manager started.
    EXPECT_EQ(1048576u, ThreadStackSize());
    // The lambdas store the sizes here and OnWorkerThread joins before it returns, so they can be
    // read right after each call.
    size_t otherSize = 0, explicitSize = 0;
    OnWorkerThread(0, [&] { otherSize = ThreadStackSize(); });
    OnWorkerThread(300000, [&] { explicitSize = ThreadStackSize(); });
    EXPECT_EQ(65536u, otherSize);
    // A size given explicitly is used as it is and not rounded: 300000 stays 300000.
    EXPECT_EQ(300000u, explicitSize);
}

// Uses a plain thread instead of OnWorkerThread, because IsAvailable has to be checked on the same
// thread after ThreadCleanup has run.
TEST(HeapManager, ThreadCleanupReleasesTheThreadStack)
{
    TLSAllocator<StackAllocator>* temp = GetHeapManager().GetTempAllocator();
    size_t reserved = temp->GetReservedMemorySize();
    std::thread([&] {
        GetHeapManager().ThreadInitialize(200000);
        // Setting up the stack reserves its whole block at once, before anything is allocated from
        // it.
        EXPECT_EQ(reserved + 200000, temp->GetReservedMemorySize());
        GetHeapManager().ThreadCleanup();
        EXPECT_FALSE(temp->IsAvailable());
    }).join();
    EXPECT_EQ(reserved, temp->GetReservedMemorySize());
}

// The size comes back as exactly 128. The final check also needs every other temporary block of
// the main thread to be freed, so a leak in an earlier test would show up here.
TEST(HeapManager, TempAllocComesFromTheCallingThreadsStack)
{
    void* p = MallocInternal(128, 16, kMemTempAlloc, 0, "", __LINE__);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ("ALLOC_TEMP_THREAD", OwnerName(p));
    EXPECT_EQ(128u, GetHeapManager().GetTempAllocator()->GetPtrSize(p));
    FreeWithLabel(p, kMemTempAlloc);
    EXPECT_TRUE(GetHeapManager().GetTempAllocator()->GetCurrentAllocator()->IsEmpty());
}

TEST(HeapManager, TempAllocWithoutAThreadStackIsServedAsDefault)
{
    OnWorkerThread(-1, [] {
        TLSAllocator<StackAllocator>* temp = GetHeapManager().GetTempAllocator();
        EXPECT_FALSE(temp->IsAvailable());
        // The temporary allocator itself has nothing to give on this thread. Switching to the
        // default allocator is the manager's doing, as the next allocation shows.
        EXPECT_EQ(nullptr, temp->Allocate(16, 16));

        BaseAllocator* defaultAllocator = GetHeapManager().GetAllocator(kMemDefault);
        size_t used = defaultAllocator->GetAllocatedMemorySize();
        void* p = MallocInternal(100, 16, kMemTempAlloc, 0, "", __LINE__);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(defaultAllocator->Contains(p));
        // The free uses the temporary label although the block lives in ALLOC_DEFAULT, so the
        // caller need not know where the request ended up.
        FreeWithLabel(p, kMemTempAlloc);
        EXPECT_EQ(used, defaultAllocator->GetAllocatedMemorySize());
    });
}

TEST(HeapManager, TempAllocFreedOnAnotherThreadWithAStackReachesItsOwner)
{
    // Served as Default on a thread without a stack, freed where a stack exists.
    void* p = nullptr;
    // The thread has ended by the time the block is freed; that is possible because the block came
    // from the shared default allocator and not from a thread's stack.
    OnWorkerThread(-1, [&] { p = MallocInternal(100, 16, kMemTempAlloc, 0, "", __LINE__); });
    ASSERT_TRUE(Allocator(kMemDefault)->Contains(p));
    LogCapture capture;
    // This thread does have a stack, but the stack does not own the block. The manager must go on
    // to find the real owner without reporting an error.
    FreeWithLabel(p, kMemTempAlloc);
    EXPECT_FALSE(Allocator(kMemDefault)->Contains(p));
    EXPECT_EQ(0, capture.CountErrors());
}

// 70000 bytes do not fit a 65536-byte stack, so the block is served by ALLOC_TEMP_JOB while the
// stack remembers the peak. Frame maintenance uses that peak to enlarge the stack, but only once
// the overflow block is gone.
TEST(HeapManager, OverflowedStackGrowsAtTheNextFrameMaintenance)
{
    OnWorkerThread(65536, [] {
        StackAllocator* stack = GetHeapManager().GetTempAllocator()->GetCurrentAllocator();
        void* p = MallocInternal(70000, 16, kMemTempAlloc, 0, "", __LINE__);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(Allocator(kMemTempJobAlloc)->Contains(p));
        EXPECT_EQ(70000u, stack->GetOverflowPeak());

        GetHeapManager().ThreadFrameMaintenance(); // overflow still live: no change
        EXPECT_EQ(65536u, stack->GetBlockSize());
        FreeWithLabel(p, kMemTempAlloc);
        GetHeapManager().ThreadFrameMaintenance();
        // Growth went from 65536 to 262144, enough for the peak of 70000, and the peak starts
        // again from 0.
        EXPECT_EQ(262144u, stack->GetBlockSize());
        EXPECT_EQ(262144u, stack->GetReservedMemorySize());
        EXPECT_EQ(0u, stack->GetOverflowPeak());

        // The same request as before, now served by the stack itself.
        void* fits = MallocInternal(70000, 16, kMemTempAlloc, 0, "", __LINE__);
        EXPECT_TRUE(stack->Contains(fits));
        EXPECT_FALSE(Allocator(kMemTempJobAlloc)->Contains(fits));
        FreeWithLabel(fits, kMemTempAlloc);
    });
}

// Resizing replaces the memory that live blocks point into, so it is refused with one error while
// p exists and leaves the size at 65536. Once p is freed the same call succeeds.
TEST(HeapManager, ThreadTempAllocatorSizeChangesOnlyWhileEmpty)
{
    OnWorkerThread(0, [] {
        HeapManager& manager = GetHeapManager();
        void* p = MallocInternal(16, 16, kMemTempAlloc, 0, "", __LINE__);
        {
            LogCapture capture;
            EXPECT_FALSE(manager.SetThreadTempAllocatorSize(262144));
            EXPECT_EQ(1, capture.CountErrors());
        }
        EXPECT_EQ(65536u, ThreadStackSize());
        FreeWithLabel(p, kMemTempAlloc);
        EXPECT_TRUE(manager.SetThreadTempAllocatorSize(262144));
        EXPECT_EQ(262144u, ThreadStackSize());
        EXPECT_EQ(262144u, manager.GetTempAllocator()->GetCurrentAllocator()->GetReservedMemorySize());
    });
}

TEST(HeapManager, ManyThreadsAllocateAndFreeConcurrently)
{
    const int labels[] = { kMemDefault, kMemNewDelete, kMemTempAlloc, kMemTempJobAlloc, kMemBaseObject };
    // The bytes held by ALLOC_TEMP_JOB are left out here and in the comparison at the end, so its
    // own count does not influence the result.
    size_t totalBefore = GetHeapManager().GetTotalAllocatedMemory() - Allocator(kMemTempJobAlloc)->GetAllocatedMemorySize();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([t, &labels] {
            GetHeapManager().ThreadInitialize(0);
            void* live[64] = {};
            for (int i = 0; i < 20000; ++i)
            {
                // 7 and 64 have no common factor, so any 64 consecutive values of i visit every
                // slot once. With t = 0 the slots run 0, 7, 14 and so on; a block therefore lives
                // for 64 rounds before it is replaced.
                int slot = (i * 7 + t) % 64;
                int label = labels[(i + t) % 5];
                if (live[slot] != nullptr)
                    FreeWithLabel(live[slot], labels[(i + t + 1) % 5]); // often the wrong label
                // Sizes run from 16 to 315 bytes.
                live[slot] = MallocInternal(16 + (i % 300), 16, label, 0, "", __LINE__);
                if (label == kMemTempAlloc)
                {
                    FreeWithLabel(live[slot], kMemTempAlloc); // stack blocks stay on their thread
                    live[slot] = nullptr;
                }
            }
            // Everything left is freed under kMemDefault, whichever allocator owns it. Slots
            // emptied by the temporary branch are null, so null pointers pass through
            // FreeWithLabel here too.
            for (void* p : live)
                FreeWithLabel(p, kMemDefault);
            GetHeapManager().ThreadCleanup();
        });
    }
    // The totals and the integrity checks below are only meaningful once all four threads have
    // finished.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(totalBefore, GetHeapManager().GetTotalAllocatedMemory() - Allocator(kMemTempJobAlloc)->GetAllocatedMemorySize());
    for (int i = 0; i < GetHeapManager().GetListedAllocatorCount(); ++i)
        EXPECT_TRUE(GetHeapManager().GetListedAllocator(i)->CheckIntegrity());
}

// ---------------------------------------------------------------------------
// Before start-up and after shutdown

TEST(HeapManager, BeforeStartUpEverythingGoesToTheFallback)
{
    // Backs a second, separate manager that is never started, so the global one stays untouched.
    // The alignment matches the 16 bytes that every allocation is promised.
    alignas(16) static char memory[16384];
    StaticAllocatorArea area(memory, sizeof(memory));
    HeapManager manager(area);
    EXPECT_FALSE(manager.IsActive());
    BaseAllocator* fallback = manager.GetFallbackAllocator();
    EXPECT_STREQ("ALLOC_FALLBACK", fallback->GetName());

    // The last entry is no valid label. A running manager rejects such a label, but before
    // start-up labels are not used to choose an allocator, so even this one must be served.
    const int labels[] = { kMemDefault, kMemNewDelete, kMemTempAlloc, kMemBaseObject, kMemLabelCount + 5 };
    for (int label : labels)
    {
        SCOPED_TRACE(label);
        // The invalid label is replaced for this lookup only; Allocate and Reallocate below
        // receive it unchanged.
        EXPECT_EQ(fallback, manager.GetAllocator(label < kMemLabelCount ? label : kMemDefault));
        void* p = manager.Allocate(200, 4, label, 0, "", __LINE__);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
        EXPECT_EQ(fallback, manager.GetAllocatorContainingPtr(p));
        // Each round frees its block, so the count goes 0, 1, 0 for every label, and the
        // reallocation in between leaves no second block behind.
        EXPECT_EQ(1, fallback->GetNumberOfAllocations());
        p = manager.Reallocate(p, 4000, 16, label, 0, "", __LINE__);
        ASSERT_NE(nullptr, p);
        manager.Deallocate(p, kMemTempJobAlloc); // any label
        EXPECT_EQ(0, fallback->GetNumberOfAllocations());
    }
    EXPECT_EQ(0u, manager.GetTotalAllocatedMemory()); // the fallback is not counted
}

// A repeated call on the main thread gets the worker size of 65536 instead of 1 MB and must not
// build the default allocators again: the list keeps its 6 entries and kMemDefault its allocator.
// It replaces the main thread's stack, so it runs in a child process.
TEST(HeapManagerDeathTest, SecondMainThreadInitializeGivesSixtyFourKilobytesAndKeepsTheDefaults)
{
    EXPECT_EXIT(
        {
            HeapManager& manager = GetHeapManager();
            BaseAllocator* defaultAllocator = manager.GetAllocator(kMemDefault);
            manager.ThreadInitialize(0);
            bool ok = ThreadStackSize() == 65536 && manager.GetAllocator(kMemDefault) == defaultAllocator &&
                      manager.GetListedAllocatorCount() == 6;
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ThreadCleanup on the main thread shuts the manager down, and that cannot be taken back, so only
// a child process can try it.
TEST(HeapManagerDeathTest, AfterShutdownEverythingGoesToTheFallbackForGood)
{
    // The early block is allocated before the shutdown and freed after its allocator is gone. The
    // child must survive that call, since a crash would not give exit code 0.
    EXPECT_EXIT(
        {
            HeapManager& manager = GetHeapManager();
            void* early = MallocInternal(64, 16, kMemDefault, 0, "", __LINE__);
            manager.FrameMaintenance(true);
            manager.ThreadCleanup();
            BaseAllocator* fallback = manager.GetFallbackAllocator();
            bool ok = !manager.IsActive() && manager.GetListedAllocatorCount() == 0;
            int before = fallback->GetNumberOfAllocations();
            void* p = MallocInternal(100, 16, kMemBaseObject, 0, "", __LINE__);
            ok = ok && manager.GetAllocatorContainingPtr(p) == fallback && manager.GetAllocator(kMemTempAlloc) == fallback;
            FreeWithLabel(p, kMemTempJobAlloc);
            ok = ok && fallback->GetNumberOfAllocations() == before;
            // A block of a destroyed allocator is left alone, quietly.
            FreeWithLabel(early, kMemDefault);
            // The shutdown cannot be undone.
            manager.ThreadInitialize(0);
            ok = ok && !manager.IsActive() && manager.GetTempAllocator() == nullptr;
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A thread that still runs when the main thread shuts the manager down keeps
// its stack pointer, but its temporary requests go to the fallback as well.
TEST(HeapManagerDeathTest, AThreadStillRunningAfterShutdownGetsTemporaryMemoryFromTheFallback)
{
    // The two threads take turns through step: 1 means the worker holds a stack block, 2 that the
    // main thread has shut the manager down, 3 that the worker is done. The result in ok is a
    // plain bool, read only after join.
    EXPECT_EXIT(
        {
            HeapManager& manager = GetHeapManager();
            std::atomic<int> step(0);
            bool ok = true;
            std::thread worker([&] {
                manager.ThreadInitialize(0);
                void* before = MallocInternal(32, 16, kMemTempAlloc, 0, "", __LINE__);
                // Fetched before the shutdown, because GetTempAllocator returns null afterwards.
                StackAllocator* stack = manager.GetTempAllocator()->GetCurrentAllocator();
                ok = stack != nullptr && stack->Contains(before);
                step = 1;
                while (step.load() != 2)
                    std::this_thread::yield();
                void* after = MallocInternal(32, 16, kMemTempAlloc, 0, "", __LINE__);
                // A count of 1 shows that the stack still holds only the first block and did not
                // serve the new request.
                ok = ok && manager.GetFallbackAllocator()->Contains(after) && stack->GetNumberOfAllocations() == 1;
                FreeWithLabel(after, kMemTempAlloc);
                // Must still reach the worker's own stack although the manager is down; the
                // IsEmpty check confirms it.
                FreeWithLabel(before, kMemTempAlloc); // back onto its stack
                ok = ok && stack->IsEmpty();
                step = 3;
            });
            while (step.load() != 1)
                std::this_thread::yield();
            manager.ThreadCleanup();
            step = 2;
            while (step.load() != 3)
                std::this_thread::yield();
            worker.join();
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Numbers are handed out one after another, so two allocators built back to back differ by exactly
// 1. The first value depends on how many were built earlier in the process and is only required to
// be positive.
TEST(BaseAllocator, UniqueNumbersFollowConstructionOrder)
{
    OrvixDefaultAllocator<LowLevelAllocator> first("ALLOC_FIRST");
    OrvixDefaultAllocator<LowLevelAllocator> second("ALLOC_SECOND");
    EXPECT_GT(first.GetAllocatorIdentifier(), 0);
    EXPECT_EQ(first.GetAllocatorIdentifier() + 1, second.GetAllocatorIdentifier());
    // The fallback is the first allocator the process builds.
    EXPECT_EQ(1, GetHeapManager().GetFallbackAllocator()->GetAllocatorIdentifier());
}
} // namespace heap_manager_tests

namespace allocation_count_tests
{
// Counts follow labels, include reallocations that allocate, skip frees and
// a thread's temporary stack, stay still while off and restart when turned on.
TEST(AllocationCounts, CountHeapAllocationsPerLabelOnlyWhileOn)
{
    // Allocated before counting starts, so it must not appear in the counts; its later free must
    // not change them either.
    void* before = ORVIX_MALLOC(kMemPhysics, 64);
    SetAllocationCounting(true);
    EXPECT_EQ(0u, GetAllocationCount(kMemPhysics)) << "turning counting on starts from zero";
    void* a = ORVIX_MALLOC(kMemPhysics, 64);
    void* b = ORVIX_MALLOC(kMemPhysics2D, 32);
    void* grown = ORVIX_REALLOC(kMemPhysics, a, 4096);
    void* fresh = ORVIX_REALLOC(kMemPhysics, nullptr, 16);
    // Size 0 is a free and returns null, so it adds nothing to the count.
    EXPECT_EQ(nullptr, ORVIX_REALLOC(kMemPhysics, fresh, 0));
    ORVIX_FREE(kMemPhysics, before);
    ORVIX_FREE(kMemPhysics2D, b);
    void* temporary = ORVIX_MALLOC(kMemTempAlloc, 64);
    ORVIX_FREE(kMemTempAlloc, temporary);
    // A growing temporary array: its first block and its growth are the stack's too.
    void* growing = ORVIX_REALLOC(kMemTempAlloc, nullptr, 64);
    growing = ORVIX_REALLOC(kMemTempAlloc, growing, 256);
    ORVIX_FREE(kMemTempAlloc, growing);
    int* object = new int(5);
    delete object;
    // The three are a, its growth to 4096 bytes, and fresh, which was a reallocation of null. The
    // blocks before and after the counting period, the frees and the reallocation to size 0 are
    // left out.
    EXPECT_EQ(3u, GetAllocationCount(kMemPhysics));
    EXPECT_EQ(1u, GetAllocationCount(kMemPhysics2D));
    EXPECT_EQ(0u, GetAllocationCount(kMemTempAlloc)) << "the thread's stack is no heap";
#ifndef ORVIX_SANITIZE
    // The sanitizer build leaves the global new to the sanitizers' own operator.
    EXPECT_GE(GetAllocationCount(kMemNewDelete), 1u);
#endif
    // Switching off stops the counting but keeps the numbers, so they can still be read
    // afterwards.
    SetAllocationCounting(false);
    void* after = ORVIX_MALLOC(kMemPhysics, 64);
    EXPECT_EQ(3u, GetAllocationCount(kMemPhysics)) << "nothing counted while off";
    ORVIX_FREE(kMemPhysics, after);
    // a was given up when it was reallocated, so only grown is left to free.
    ORVIX_FREE(kMemPhysics, grown);
    // Labels outside the table, below and above, read as 0 instead of being looked up.
    EXPECT_EQ(0u, GetAllocationCount(-1));
    EXPECT_EQ(0u, GetAllocationCount(kMemLabelCount));
}
}
