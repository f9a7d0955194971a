/*
 * Runs four producer threads against one scheduler and checks afterwards, by counting, that
 * nothing was lost, repeated or run too early. Each Producer hands out Units, every one with its
 * own slice of counters, and cycles through nine scheduling patterns. The jobs add to those
 * counters from whatever thread runs them and record order violations as they go. A producer syncs
 * all its fences before its thread ends, and the test reads the results after joining the threads.
 * Jobs and producers share only atomics and fields set before scheduling.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Core/Jobs/JobBatchDispatcher.h"
#include "Runtime/Core/Jobs/JobFenceBatch.h"
#include "Runtime/Core/Jobs/JobScheduler.h"

namespace job_scheduler_stress_tests
{
// Several producer threads schedule every kind of work the scheduler takes, in
// every pattern it allows, with many fences outstanding; every item must run
// exactly once and every combine once, after all of its items.
namespace
{
// One scheduled request and the evidence of how it ran. Jobs receive a raw pointer to it, so it
// must stay at its address until its work is synced.
struct Unit
{
    std::atomic<int>* slots = nullptr;
    int count = 0;
    std::atomic<int> combines{0};
    std::atomic<int> combineSawIncomplete{0};
    Unit* dependency = nullptr;          // must be complete before this unit's jobs run
    std::atomic<int>* violations = nullptr;

    // Exactly 1 is required, so an item that ran twice makes the unit incomplete just as a missing
    // one does.
    bool IsComplete() const
    {
        for (int i = 0; i < count; ++i)
            if (slots[i].load() != 1)
                return false;
        return true;
    }
    // The dependency's combine must have run as well as its items, so only a unit scheduled with
    // Combine can serve as a dependency.
    void CheckDependency() const
    {
        if (dependency != nullptr && (!dependency->IsComplete() || dependency->combines.load() != 1))
            violations->fetch_add(1);
    }

    static void RunItem(void* userData, unsigned index)
    {
        Unit* unit = static_cast<Unit*>(userData);
        unit->CheckDependency();
        unit->slots[index].fetch_add(1);
    }
    // Marks slot 0 only, so the unit must have been created with a count of 1.
    static void RunSingle(void* userData)
    {
        Unit* unit = static_cast<Unit*>(userData);
        unit->CheckDependency();
        unit->slots[0].fetch_add(1);
    }
    static void Combine(void* userData)
    {
        Unit* unit = static_cast<Unit*>(userData);
        if (!unit->IsComplete())
            unit->combineSawIncomplete.fetch_add(1);
        unit->combines.fetch_add(1);
    }
    // A job that schedules and syncs work of its own, from whatever thread runs it.
    static void RunNested(void* userData)
    {
        Unit* unit = static_cast<Unit*>(userData);
        JobFence inner;
        // The inner group works on the same unit, so its slots and combine are checked like those
        // of a plain for-each. The fence is local and is synced before the job returns, which
        // means the outer fence covers the inner work too.
        ScheduleJobForEach(inner, RunItem, unit, unit->count, Combine);
        SyncFence(inner);
    }
};

struct Producer
{
    // Room for 1500 iterations: a cycle of nine takes at most 9 * 150 + 13 = 1363 slots and 22
    // units, so 167 cycles need at most 227621 slots and 3674 units.
    static constexpr int kMaxSlots = 400000;
    static constexpr int kMaxUnits = 8000;
    static constexpr int kFenceRing = 8;

    std::unique_ptr<std::atomic<int>[]> slots;
    std::unique_ptr<Unit[]> units;
    int slotsUsed = 0;
    int unitsUsed = 0;
    std::atomic<int> violations{0};
    std::vector<int> combinedUnits; // units whose combine must have run once
    // A deque does not move its elements on push_back, so a fence handed out by reference stays
    // put while more are added.
    std::deque<JobFence> extraFences;
    JobFence ring[kFenceRing];
    bool outOfRoom = false;

    Producer() : slots(new std::atomic<int>[kMaxSlots]), units(new Unit[kMaxUnits])
    {
        // Before C++20 a default-constructed atomic holds no defined value, so the counters are
        // set explicitly.
        for (int i = 0; i < kMaxSlots; ++i)
            slots[i].store(0);
    }

    // Takes the next unit and the next count slots. When either runs out it returns nullptr and
    // sets outOfRoom, which ends Run's loop. Pass combined as true only if the work is scheduled
    // with Combine, because the final check expects one combine from each such unit.
    Unit* NewUnit(int count, bool combined)
    {
        if (unitsUsed >= kMaxUnits || slotsUsed + count > kMaxSlots)
        {
            outOfRoom = true;
            return nullptr;
        }
        Unit* unit = &units[unitsUsed];
        if (combined)
            combinedUnits.push_back(unitsUsed);
        ++unitsUsed;
        unit->slots = &slots[slotsUsed];
        unit->count = count;
        unit->violations = &violations;
        slotsUsed += count;
        return unit;
    }

    void Run(int producerIndex, int iterations)
    {
        JobFence none;
        for (int i = 0; i < iterations && !outOfRoom; ++i)
        {
            // Gives 1 to 150 items: for i = 5 and producer 2, (185 + 22) % 150 = 57, so 58 items.
            int items = 1 + (i * 37 + producerIndex * 11) % 150;
            // Eight fences against nine cases: an entry comes round again eight iterations later
            // under a different case, so the patterns get mixed on the same fence.
            JobFence& fence = ring[i % kFenceRing]; // scheduling into a busy fence waits first
            // Adding the producer's index starts each producer on a different case, so they do not
            // run the patterns in step.
            switch ((i + producerIndex) % 9)
            {
            case 0:
                if (Unit* u = NewUnit(items, true))
                    ScheduleJobForEach(fence, Unit::RunItem, u, items, Unit::Combine);
                break;
            case 1:
                if (Unit* u = NewUnit(1, false))
                    ScheduleJob(fence, Unit::RunSingle, u);
                break;
            case 2:
            {
                JobDescription jobs[6];
                int n = 1 + i % 6;
                for (int k = 0; k < n; ++k)
                {
                    Unit* u = NewUnit(1, false);
                    if (u == nullptr)
                        return;
                    jobs[k] = JobDescription{Unit::RunSingle, u};
                }
                ScheduleDifferentJobs(fence, jobs, n);
                break;
            }
            case 3:
                if (Unit* u = NewUnit(items, true))
                    ScheduleJobForEach(fence, Unit::RunItem, u, items, Unit::Combine, kJobHighPriority);
                break;
            case 4:
            {
                // A chain: B depends on A, C on B; only C's fence is kept.
                Unit* a = NewUnit(items, true);
                Unit* b = NewUnit(items, true);
                Unit* c = NewUnit(1, false);
                if (a == nullptr || b == nullptr || c == nullptr)
                    return;
                // Both links must be set before anything is scheduled, since a worker may start a
                // job at once and read them.
                b->dependency = a;
                c->dependency = b;
                JobFence fa, fb;
                // On odd iterations A is high priority while B and C are not, so the order has to
                // hold across priorities.
                ScheduleJobForEach(fa, Unit::RunItem, a, items, Unit::Combine, (i & 1) ? kJobHighPriority : 0);
                ScheduleJobForEach(fb, Unit::RunItem, b, items, fa, Unit::Combine, 0);
                ScheduleJob(fence, Unit::RunSingle, c, fb, 0);
                extraFences.push_back(fa);
                extraFences.push_back(fb);
                break;
            }
            case 5:
            {
                // Batch sizes run from 1 to 4 for five jobs: size 4 sends four and leaves one for
                // the destructor, while size 1 leaves none.
                JobBatchDispatcher dispatcher(0, 1 + i % 4);
                for (int k = 0; k < 5; ++k)
                {
                    Unit* u = NewUnit(1, false);
                    if (u == nullptr)
                        return;
                    extraFences.push_back(JobFence());
                    dispatcher.ScheduleJob(extraFences.back(), Unit::RunSingle, u);
                }
                break; // the destructor dispatches what is left
            }
            case 6:
            {
                BeginJobFenceBatch(fence, 3);
                for (int k = 0; k < 3; ++k)
                {
                    Unit* u = NewUnit(items, true);
                    // Leaves only the inner loop, so the opened batch is still ended below.
                    if (u == nullptr)
                        break;
                    AddJobForEachToBatch(fence, Unit::RunItem, u, items, none, Unit::Combine, 0);
                }
                EndJobFenceBatch(fence, 0);
                break;
            }
            case 7:
                if (Unit* u = NewUnit(items, true))
                    ScheduleJob(fence, Unit::RunNested, u);
                break;
            case 8:
                // Sync right away, and sometimes help by hand first.
                if (Unit* u = NewUnit(items, true))
                {
                    JobFence local;
                    ScheduleJobForEach(local, Unit::RunItem, u, items, Unit::Combine);
                    // Without workers the work advances only if some thread runs it, so this loop
                    // has to execute jobs and not merely watch the counter.
                    if (i & 1)
                        while (u->combines.load() == 0)
                            ExecuteJobFromQueue();
                    SyncFence(local);
                    if (u->combines.load() != 1)
                        violations.fetch_add(1);
                }
                break;
            }
        }
    }

    // Must run before the Producer is destroyed, because outstanding jobs point into its units and
    // slots. Fences already waited on may be synced again here.
    void SyncAll()
    {
        for (JobFence& f : ring)
            SyncFence(f);
        for (JobFence& f : extraFences)
            SyncFence(f);
    }
};

class JobStressTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { ASSERT_TRUE(CreateJobScheduler(GetParam())); }
    void TearDown() override { DestroyJobScheduler(); }
};

TEST_P(JobStressTest, ManyProducersLoseAndDuplicateNothing)
{
    const int kProducers = 4;
    const int kIterations = 1500;
    std::vector<std::unique_ptr<Producer>> producers;
    // Held by pointer so that each Producer keeps its address while the vector grows.
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back(new Producer());

    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while earlier threads may still
    // be starting.
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            producers[p]->Run(p, kIterations);
            producers[p]->SyncAll();
        });
    for (std::thread& t : threads)
        t.join();

    for (int p = 0; p < kProducers; ++p)
    {
        Producer& producer = *producers[p];
        // Checked first, since running out of room can leave units handed out but never scheduled,
        // and their slots would look like lost items.
        ASSERT_FALSE(producer.outOfRoom) << "test sizing";
        EXPECT_EQ(0, producer.violations.load()) << "producer " << p << ": a job ran before its dependency finished";
        int wrong = 0;
        // Looks only at slots handed out; a 0 is a lost item and a 2 a repeated one, and each
        // counts as one wrong slot.
        for (int s = 0; s < producer.slotsUsed; ++s)
            wrong += producer.slots[s].load() != 1 ? 1 : 0;
        EXPECT_EQ(0, wrong) << "producer " << p << ": items lost or run twice out of " << producer.slotsUsed;
        int badCombines = 0;
        for (int u : producer.combinedUnits)
        {
            const Unit& unit = producer.units[u];
            badCombines += unit.combines.load() != 1 || unit.combineSawIncomplete.load() != 0 ? 1 : 0;
        }
        EXPECT_EQ(0, badCombines) << "producer " << p << ": combines not run exactly once after their items";
    }
}

// With 0 workers the four producers run everything themselves; 2 and 7 give fewer and more workers
// than producers.
INSTANTIATE_TEST_SUITE_P(Workers, JobStressTest, ::testing::Values(0, 2, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Workers"; });
}
} // namespace job_scheduler_stress_tests
