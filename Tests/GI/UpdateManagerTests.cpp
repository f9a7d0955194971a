/*
 * Checks how commands posted to an HLRTManager reach its systems and probe sets, with the update
 * thread stopped and running, and how an HLRTThreadGroup shares out tasks. The manager tests use a
 * fixture that builds a manager over a group of two threads; the group tests drive ExecuteTasks
 * directly with a counting processor. Results are read back through getters, captured console text
 * and the names of the process's live threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/GI/Enlighten/GICommands.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Tests/Common/CapturedConsole.h"

namespace update_manager_tests
{
Geo::GeoGuid Guid(uint64_t a, uint64_t b = 0)
{
    Geo::GeoGuid guid;
    guid.A = a;
    guid.B = b;
    return guid;
}

int CountThreadsNamed(const char* name)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    {
        // A thread can exit between the listing and this open; the read then leaves the text empty
        // and it is not counted. getline also drops the newline that ends comm. Linux keeps at
        // most 15 characters of a thread name, which "EnlightenWorker" just fills.
        std::ifstream comm(entry.path() / "comm");
        std::string text;
        std::getline(comm, text);
        if (text == name)
            ++count;
    }
    return count;
}

// A new thread names itself once it runs, and a joined thread can stay listed in /proc for a moment after
// the join returns: wait (at most two seconds) for the count to settle.
int WaitForThreadsNamed(const char* name, int expected)
{
    int count = CountThreadsNamed(name);
    for (int i = 0; i < 2000 && count != expected; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = CountThreadsNamed(name);
    }
    return count;
}

struct ManagerFixture : public ::testing::Test
{
    void SetUp() override
    {
        Enlighten::UpdateManagerProperties properties;
        properties.threadGroup = &group;
        manager = HLRTManager::Create(properties);
        ASSERT_NE(nullptr, manager);
    }
    void TearDown() override
    {
        // gtest runs TearDown even when the assertion in SetUp fails, hence the null check.
        if (manager != nullptr)
            manager->Release();
    }
    Enlighten::BaseSystem* AddSystem(const Geo::GeoGuid& id)
    {
        Enlighten::BaseSystem* system = manager->AllocateSystem(id);
        manager->GetWorker().AddSystem(system);
        return system;
    }

    // The manager is given this group's address, so the group must outlive it: TearDown releases
    // the manager before the fixture's members are destroyed.
    HLRTThreadGroup group{2};
    HLRTManager* manager = nullptr;
};

TEST_F(ManagerFixture, WithTheUpdateThreadStoppedAPostHasTakenEffectOnReturn)
{
    Enlighten::BaseSystem* system = AddSystem(Guid(1));
    // Cleared so that the IsChanged check below can't pass on a flag left over from adding the
    // system.
    system->ClearChanged();
    PostSetParameterCommand(*manager, Guid(1), &Enlighten::BaseSystem::SetEnvironmentGuid, Guid(7, 7));
    EXPECT_EQ(Guid(7, 7), system->GetEnvironmentGuid());
    EXPECT_TRUE(system->IsChanged());

    Enlighten::SystemAlbedoData albedo;
    albedo.scale = 97.0f;
    PostSetParameterCommand(*manager, Guid(1), &Enlighten::BaseSystem::SetAlbedoData, albedo);
    EXPECT_EQ(97.0f, system->GetAlbedoData().scale);
}

TEST_F(ManagerFixture, ACommandForAnUnknownGuidIsDroppedSilently)
{
    CapturedConsole console;
    PostSetParameterCommand(*manager, Guid(42), &Enlighten::BaseProbeSet::SetEnvironmentGuid, Guid(1));
    PostSetParameterCommand(*manager, Guid(42), &Enlighten::BaseSystem::SetEnvironmentGuid, Guid(1));
    EXPECT_EQ("", console.Text());
}

TEST_F(ManagerFixture, TheUpdateThreadRunsPostedCommandsAndStartsTheWorkers)
{
    CapturedConsole console;
    // Added before the update thread starts, so the worker's sets are not changed while that
    // thread runs.
    manager->GetWorker().AddProbeSet(new Enlighten::BaseProbeSet(Guid(3)));
    ASSERT_TRUE(manager->StartUpdateThread());
    EXPECT_TRUE(manager->GetWorker().IsUpdateThreadRunning());
    PostSetParameterCommand(*manager, Guid(3), &Enlighten::BaseProbeSet::SetEnvironmentGuid, Guid(8));
    // With the thread running, the post may return before the command has run, so flush before
    // reading the guid.
    manager->FlushCommands();
    EXPECT_EQ(Guid(8), manager->GetWorker().FindProbeSet(Guid(3))->GetEnvironmentGuid());
    EXPECT_EQ(2, WaitForThreadsNamed("EnlightenWorker", 2));
    manager->StopUpdateThread();
    EXPECT_EQ(0, WaitForThreadsNamed("EnlightenWorker", 0));
    EXPECT_EQ(1, console.Count("Setting up 2 worker threads for Enlighten.\n")) << console.Text();
    EXPECT_EQ(2, console.Count("  Thread -> id: ")) << console.Text();
    EXPECT_EQ(2, console.Count(" -> priority: 1 \n")) << console.Text();
}

TEST_F(ManagerFixture, CopyInputLightingStoresNullForASystemWithoutOne)
{
    // A non-null start value, never dereferenced, shows that null was really written.
    void* copy = reinterpret_cast<void*>(1);
    Enlighten::CopyInputLightingBufferInfo info;
    info.system = Guid(5);
    info.output = &copy;
    PostCopyInputLighting(*manager, info);
    EXPECT_EQ(nullptr, copy);
}

// Hands out `total` tasks, counting which thread ran each.
class CountingProcessor : public Enlighten::TaskProcessor
{
public:
    explicit CountingProcessor(int total) : m_Total(total) {}
    bool ProcessNextTask(int threadIndex) override
    {
        // fetch_add returns the old value, so with a total of 100 the callers that draw 0 to 99
        // run a task, and 100 or more means none is left. The counter never goes back, so a
        // processor serves one run.
        if (m_Next.fetch_add(1) >= m_Total)
            return false;
        // The index must be 0 to 2, the size of the array.
        ++m_RunByThread[threadIndex];
        return true;
    }
    int Run() const { return m_RunByThread[0] + m_RunByThread[1] + m_RunByThread[2]; }
    std::atomic<int> m_RunByThread[3] = {};

private:
    int m_Total;
    std::atomic<int> m_Next{0};
};

class StopAlways : public Enlighten::TaskLimiter
{
public:
    bool ShouldStop() override { return true; }
};

TEST(HLRTThreadGroup, ExecuteRunsEveryTaskOnceAcrossTheThreads)
{
    CapturedConsole console;
    HLRTThreadGroup group(3);
    group.StartThreads();
    // Later passes reuse the threads started once above, each with a new processor.
    for (int pass = 0; pass < 3; ++pass)
    {
        CountingProcessor processor(100);
        Enlighten::ThreadGroupTask tasks[3];
        for (int i = 0; i < 3; ++i)
        {
            // The tasks share one processor but carry different thread indices, so the sum over
            // the indices must be exactly 100: fewer means lost tasks, more means repeated ones.
            tasks[i].processor = &processor;
            tasks[i].threadIndex = i;
        }
        group.ExecuteTasks(tasks, "phase");
        EXPECT_EQ(100, processor.Run()) << pass;
    }
    group.StopThreads();
}

TEST(HLRTThreadGroup, ALimiterEndsTheLoopAfterTheTaskJustRun)
{
    CapturedConsole console;
    HLRTThreadGroup group(1);
    group.StartThreads();
    CountingProcessor processor(10);
    // Ten tasks are on offer and one runs, so the limiter is asked after a task, not before the
    // first.
    StopAlways limiter;
    Enlighten::ThreadGroupTask task;
    task.processor = &processor;
    task.limiter = &limiter;
    group.ExecuteTasks(&task, "phase");
    EXPECT_EQ(1, processor.Run());
}

TEST(HLRTThreadGroup, StartingTwiceReplacesTheThreadsAndStoppingUnstartedDoesNothing)
{
    CapturedConsole console;
    HLRTThreadGroup group(2);
    group.StopThreads();
    group.StartThreads();
    group.StartThreads();
    EXPECT_EQ(2, WaitForThreadsNamed("EnlightenWorker", 2));
    // Both starts log their set-up line, yet two threads remain; had the first pair survived, the
    // count would be four.
    EXPECT_EQ(2, console.Count("Setting up 2 worker threads for Enlighten.\n"));
    group.StopThreads();
    EXPECT_EQ(0, WaitForThreadsNamed("EnlightenWorker", 0));
}
}
