#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Jobs/AtomicContainers.h"
#include "Runtime/Core/Jobs/JobTypes.h"

class Thread;
class CountingSemaphore;
struct JobInfo;
struct JobRecordSlab;

// Runs data-parallel work on a pool of worker threads without taking a lock.
//
// Ready jobs sit in a lock-free stack; scheduled groups wait in a lock-free
// FIFO until a worker (or a thread that syncs their fence) claims them. A
// group's header {pending-list flag, tag} moves T -> T+1 when its jobs are
// claimed and T+2 when the last one finished; a fence {group, T+2} therefore
// reads "not started" at T, "running" at T+1 and "done" at any other tag,
// which stays true after the group is recycled for other work.
//
// Records (groups, their queue nodes, jobs) circulate through two free lists
// and are only returned to the memory manager when the scheduler goes away,
// so scheduling allocates nothing once the lists are warm, and a stale pointer
// met by a failing compare-and-swap always points at a live record. The thread
// that ends a group's last use returns its records before the fence reads
// done, so a waiter that schedules again at once finds them there.
//
// How many records are out at a request depends on timing: work scheduled
// and not yet synced may have finished (its records back) or not. A pool
// grown only to what was out so far therefore keeps finding a new high when
// a worker is held up longer than before. The lists grow instead ahead of
// what a thread could have out: twice the records it requested since it last
// synced work (a count that does not depend on timing, so a repeated frame
// grows them in its first run only), and, should they still run dry, by a
// slab with room to spare.
class JobScheduler
{
public:
    // firstProcessor >= 0 pins worker i to processor firstProcessor + i (a
    // hint this platform ignores); -1 lets them run anywhere. `name` must
    // outlive the scheduler.
    JobScheduler(int workerCount, int firstProcessor, const char* name);
    // Quits and joins every worker, then frees every record. Work still
    // scheduled is neither run nor waited for.
    ~JobScheduler();

    int GetWorkerCount() const { return m_WorkerCount; }

    // Splits `items` into at most 16 ranges of at least `minimumPerJob` (> 0)
    // items; `ranges` holds kMaxJobRanges entries. Returns the number of ranges.
    int CalculateJobCount(JobRange* ranges, int items, int minimumPerJob) const;

    void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, const JobFence* dependsOn, int flags);
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                            const JobFence* dependsOn, JobCombineFunc* combine, int flags);
    void ScheduleDifferentJobs(JobFence& fence, const JobDescription* jobs, int count, const JobFence* dependsOn, int flags);
    void SyncFence(JobFence& fence);
    int ExecuteJobFromQueue();

    // Waits for one use of a group, running its jobs meanwhile. Never sleeps.
    void WaitForJobGroup(JobGroup* group, uint32_t fenceTag);

    // Batch dispatch: makes a one-job group that carries the queue's reference
    // but is not queued yet; the fence is valid at once.
    JobGroup* CreateBatchJobGroup(JobFence& fence, JobFunc* function, void* userData, const JobFence* dependsOn, int flags);
    // Queues the chain of groups first..last (linked through their nodes).
    void ScheduleGroups(JobGroup* first, JobGroup* last);
    static void LinkBatchGroups(JobGroup* previous, JobGroup* next);

    // Tests only: `hook` (null for none) runs on the thread that finished a
    // group's last job, after the group reads done, before that thread looks
    // for other work.
    typedef void (*GroupDoneHook)();
    void SetGroupDoneHookForTests(GroupDoneHook hook);

    // Worker thread body.
    static int WorkerLoop(void* scheduler);

    bool ExecuteJobFromStack();
    bool ExecuteGroupFromQueue();

private:
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    struct Dependency
    {
        JobGroup* group;
        uint32_t tag;
    };

    Dependency ResolveDependency(const JobFence* dependsOn, int flags);
    void WaitBeforeReuse(JobFence& fence);

    AtomicNode* AllocateNode();
    // Slabs of `count` records, linked through their free-list links;
    // `last` receives the end of the chain.
    JobInfo* AllocateJobSlab(uint32_t count, JobInfo*& last);
    AtomicNode* AllocateGroupSlab(uint32_t count, AtomicNode*& last);
    // Counts the request against the calling thread's work since its last
    // sync and grows the lists to twice that.
    void ReserveForRequest(int jobCount);
    // The free lists ran dry `shortfall` records short: a slab of at least
    // that, linked, the request's share first.
    JobInfo* GrowJobs(uint32_t shortfall, JobInfo*& last);
    // The list taken for a request ran out: what came back meanwhile, once,
    // else a new slab.
    JobInfo* RefillJobs(uint32_t shortfall, bool& retaken);
    AtomicNode* GrowGroups(AtomicNode*& last);
    void ForgetRequestsSinceSync();
    JobGroup* CreateJobGroup(int jobCount, const Dependency& dependency);
    // One job in a new group, once the fence's last group is done with; not published yet.
    JobGroup* CreateSingleJobGroup(JobFence& fence, JobFunc* function, void* userData, const JobFence* dependsOn, int flags);
    void PublishJobGroup(JobGroup* group);
    JobFence ScheduleGroup(JobGroup* group, bool highPriority);
    int ClaimAndRunGroup(JobGroup* group, uint32_t tag, uint32_t decrement);
    bool ExecuteJob(JobInfo* job, uint32_t completionTag, uint32_t decrement);
    void WaitForDependency(JobGroup* group);
    // True when this wait claimed the group's jobs.
    bool WaitForGroupTag(JobGroup* group, uint32_t fenceTag);
    JobInfo* PopJobOfGroup(JobGroup* group, uint32_t runningTag);
    void ReleaseQueuedGroup();
    void ReleaseClaimedQueuedGroups();
    void DropQueueReference(JobGroup* group);
    void RecycleGroup(JobGroup* group);
    void SignalWorkers(uint32_t jobCount);
    void SleepUntilSignalled();
    void NotifyGroupDoneForTests();

    // A cache line each: spinning workers poll the ready stack and the queue
    // while schedulers push to the free lists, and a shared line would make
    // every push wait for the pollers.
    alignas(64) AtomicStack m_ReadyJobs;       // JobInfos ready to run
    AtomicQueue* m_GroupQueue;                 // AtomicNodes whose payload[0] is a JobGroup
    alignas(64) AtomicStack m_FreeGroupNodes;  // AtomicNodes, each paired with its JobGroup
    alignas(64) AtomicStack m_FreeJobs;        // JobInfos

    // Every slab, for freeing at destruction whatever state its records were
    // left in. Push-only until then; the counts only grow. Read by every
    // scheduling call, written only when a list grows.
    alignas(64) std::atomic<JobRecordSlab*> m_JobSlabs;
    std::atomic<JobRecordSlab*> m_GroupSlabs;
    std::atomic<uint32_t> m_JobCapacity;   // JobInfos in all slabs
    std::atomic<uint32_t> m_GroupCapacity; // groups (each with a node) in all slabs
    AtomicNode* m_FirstDummy;              // the queue's first dummy, the one node outside the slabs

    JobGroup* m_SentinelGroup;     // no jobs; the implicit dependency
    uint32_t m_SentinelFenceTag;

    int m_WorkerCount;
    Thread* m_Workers;
    int m_WorkerThreadCount;        // Thread objects in m_Workers (started or not)
    CountingSemaphore* m_Semaphore; // idle workers sleep here
    // Workers that committed to sleep and have no signal on its way yet.
    // Scheduling signals only these: a worker still spinning finds the work
    // itself, and a signal costs a system call.
    std::atomic<int> m_SleepingWorkers;
    // Workers looking for work that no scheduler has counted on yet: each
    // takes the place of one wake-up. A worker that stops looking takes
    // itself off (when a scheduler has not already), and looks once more
    // before it sleeps, so that work counted on it is never left behind.
    // A line of its own: idle workers write it while the others poll m_Quit.
    alignas(64) std::atomic<int> m_SpinningWorkers;
    std::atomic<int> m_Quit;
    std::atomic<GroupDoneHook> m_GroupDoneHook;
};
