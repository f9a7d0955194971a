#include "Runtime/Core/Jobs/JobScheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include "Runtime/Core/Jobs/JobGroup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/CountingSemaphore.h"
#include "Runtime/Core/Threads/SpinWait.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"

// Memory ordering: every compare-and-swap, exchange and add on the headers,
// counts and containers is sequentially consistent, so each is a full barrier
// as the protocol expects. Stores of a header or a count are release stores:
// each publishes what was written before it, and nothing has to be ordered
// after it (a full barrier would cost every job a store-buffer drain). The
// plain fields of a record are written before the atomic operation that
// publishes it (header store, enqueue, push) and read after the atomic
// operation that receives it (claim, dequeue, pop).

namespace
{
const MemLabelIdentifier kJobLabel = kMemJobScheduler;
const int kMaxWorkers = 128;
// How long an idle worker keeps looking for work before it sleeps.
const uint64_t kWorkerSpinNanoseconds = 10000;
const char kWorkerName[] = "OrvixWorker";

// The smallest slabs: jobs for two full for-each splits, a few groups, so
// the first requests do not grow the lists a record or two at a time.
const uint32_t kMinimumJobSlab = 2 * kMaxJobRanges;
const uint32_t kMinimumGroupSlab = 8;
// A thread that never syncs its work would have its requests count up
// forever; ahead of need the lists grow for at most this many (beyond it
// they still grow whenever they run dry).
const uint32_t kMostJobsAhead = 1024;
const uint32_t kMostGroupsAhead = 256;

std::atomic<JobScheduler*> s_JobScheduler(nullptr);

// What the calling thread requested since it last synced work of
// `scheduler`. Per thread, so counting costs no shared write.
struct RequestsSinceSync
{
    const JobScheduler* scheduler;
    uint32_t jobs;
    uint32_t groups;
};
thread_local RequestsSinceSync t_Requests = {nullptr, 0, 0};

void* AllocateJobMemory(size_t size, size_t alignment = 16)
{
    void* memory = MallocInternal(size, alignment, kJobLabel, 0, "", __LINE__);
    // The lock-free containers pack record pointers with their tags, the
    // last record of a slab's as well as the first.
    const char* lastRecord = static_cast<const char*>(memory) + ((size - 1) & ~size_t(15));
    if (!IsPackablePointer(memory) || !IsPackablePointer(lastRecord))
    {
        FatalErrorString("Job system record outside the packable address range");
        abort();
    }
    return memory;
}

template <class T>
T* AllocateRecord()
{
    return new (AllocateJobMemory(sizeof(T))) T();
}

template <class T>
void FreeRecord(T* record)
{
    record->~T();
    FreeWithLabel(record, kJobLabel);
}

// Push-only list of slabs; read back only at destruction.
void AddSlab(std::atomic<JobRecordSlab*>& list, JobRecordSlab* slab)
{
    JobRecordSlab* head = list.load();
    do
    {
        slab->next = head;
    }
    while (!list.compare_exchange_weak(head, slab));
}

void FreeSlabs(std::atomic<JobRecordSlab*>& list)
{
    for (JobRecordSlab* slab = list.exchange(nullptr); slab != nullptr;)
    {
        JobRecordSlab* next = slab->next;
        FreeWithLabel(slab, kJobLabel);
        slab = next;
    }
}

inline JobInfo* AsJob(AtomicListNode* node) { return static_cast<JobInfo*>(node); }
}

// ---------------------------------------------------------------------------
// Creation and shutdown

JobScheduler::JobScheduler(int workerCount, int firstProcessor, const char* name)
    : m_GroupQueue(nullptr)
    , m_JobSlabs(nullptr)
    , m_GroupSlabs(nullptr)
    , m_JobCapacity(0)
    , m_GroupCapacity(0)
    , m_FirstDummy(nullptr)
    , m_SentinelGroup(nullptr)
    , m_SentinelFenceTag(0)
    , m_WorkerCount(0)
    , m_Workers(nullptr)
    , m_WorkerThreadCount(0)
    , m_Semaphore(nullptr)
    , m_SleepingWorkers(0)
    , m_SpinningWorkers(0)
    , m_Quit(0)
    , m_GroupDoneHook(nullptr)
{
    m_FirstDummy = AllocateNode();
    m_GroupQueue = new (AllocateJobMemory(sizeof(AtomicQueue), alignof(AtomicQueue))) AtomicQueue(m_FirstDummy);
    m_Semaphore = new (AllocateJobMemory(sizeof(CountingSemaphore))) CountingSemaphore();
    // Create reports a refusal itself; the scheduler has no way to start without it.
    (void)m_Semaphore->Create();

    Dependency none = { nullptr, 0 };
    m_SentinelGroup = CreateJobGroup(0, none);
    m_SentinelFenceTag = m_SentinelGroup->LoadTag() + 2;

    if (workerCount <= 0)
        return;
    m_Workers = static_cast<Thread*>(AllocateJobMemory(sizeof(Thread) * workerCount));
    for (int i = 0; i < workerCount; ++i)
        new (&m_Workers[i]) Thread();
    m_WorkerThreadCount = workerCount;
    // Nothing is scheduled before the constructor returns, so the workers do
    // not look at the count while it settles.
    m_WorkerCount = workerCount;
    for (int i = 0; i < workerCount; ++i)
    {
        int affinityMask = -1;
        if (firstProcessor >= 0)
        {
            int shift = firstProcessor + i;
            affinityMask = shift < 32 ? static_cast<int>(1u << shift) : 0;
        }
        m_Workers[i].SetName(name);
        if (!m_Workers[i].Run(WorkerLoop, this, 0, affinityMask))
        {
            // Run reported it. Fewer workers is still correct: waiters run
            // whatever the workers do not.
            m_WorkerCount = i;
            break;
        }
    }
}

JobScheduler::~JobScheduler()
{
    m_Quit.store(1);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Semaphore->Signal();
    if (m_Workers != nullptr)
    {
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        // Constructed for every requested worker, started or not.
        for (int i = 0; i < m_WorkerThreadCount; ++i)
            m_Workers[i].~Thread();
        FreeWithLabel(m_Workers, kJobLabel);
        m_Workers = nullptr;
    }

    // With the workers gone nothing moves. Nodes change owners (the queue
    // hands back its dummy), but every node lives in a slab except the
    // queue's first dummy, so freeing the slabs and that one node frees every
    // record exactly once, whatever was left scheduled and whoever holds it.
    FreeSlabs(m_JobSlabs);
    FreeSlabs(m_GroupSlabs);
    FreeRecord(m_FirstDummy);
    FreeRecord(m_GroupQueue);
    FreeRecord(m_Semaphore);
}

bool CreateJobScheduler(int workerCount)
{
    if (s_JobScheduler.load() != nullptr)
    {
        ErrorString("The job scheduler exists already");
        return false;
    }
    if (workerCount < 0)
    {
        workerCount = GetProcessorCount() - 1;
        if (workerCount > kMaxWorkers)
            workerCount = kMaxWorkers;
        if (workerCount < 0)
            workerCount = 0;
    }
    void* memory = AllocateJobMemory(sizeof(JobScheduler), alignof(JobScheduler));
    s_JobScheduler.store(new (memory) JobScheduler(workerCount, -1, kWorkerName));
    return true;
}

void DestroyJobScheduler()
{
    JobScheduler* scheduler = s_JobScheduler.exchange(nullptr);
    if (scheduler != nullptr)
        FreeRecord(scheduler);
}

JobScheduler* GetJobScheduler()
{
    return s_JobScheduler.load();
}

void JobScheduler::SetGroupDoneHookForTests(GroupDoneHook hook)
{
    m_GroupDoneHook.store(hook);
}

void JobScheduler::NotifyGroupDoneForTests()
{
    if (GroupDoneHook hook = m_GroupDoneHook.load(std::memory_order_relaxed))
        hook();
}

// ---------------------------------------------------------------------------
// Records

AtomicNode* JobScheduler::AllocateNode()
{
    AtomicNode* node = AllocateRecord<AtomicNode>();
    node->next.store(nullptr);
    for (int i = 0; i < 3; ++i)
        node->payload[i].store(nullptr, std::memory_order_relaxed);
    return node;
}

JobInfo* JobScheduler::AllocateJobSlab(uint32_t count, JobInfo*& last)
{
    JobRecordSlab* slab = static_cast<JobRecordSlab*>(AllocateJobMemory(sizeof(JobRecordSlab) + sizeof(JobInfo) * count));
    slab->count = count;
    JobInfo* jobs = reinterpret_cast<JobInfo*>(slab + 1);
    for (uint32_t i = 0; i < count; ++i)
    {
        new (&jobs[i]) JobInfo();
        jobs[i].next.store(i + 1 < count ? &jobs[i + 1] : nullptr, std::memory_order_relaxed);
    }
    // The records are published by the free-list push or the group that
    // takes them, both after this.
    AddSlab(m_JobSlabs, slab);
    m_JobCapacity.fetch_add(count);
    last = &jobs[count - 1];
    return jobs;
}

AtomicNode* JobScheduler::AllocateGroupSlab(uint32_t count, AtomicNode*& last)
{
    JobRecordSlab* slab = static_cast<JobRecordSlab*>(
        AllocateJobMemory(sizeof(JobRecordSlab) + (sizeof(AtomicNode) + sizeof(JobGroup)) * count));
    slab->count = count;
    AtomicNode* nodes = reinterpret_cast<AtomicNode*>(slab + 1);
    JobGroup* groups = reinterpret_cast<JobGroup*>(nodes + count);
    for (uint32_t i = 0; i < count; ++i)
    {
        JobGroup* group = new (&groups[i]) JobGroup();
        group->header.store(JobGroup::MakeHeader(false, 0), std::memory_order_relaxed);
        group->node = &nodes[i];
        AtomicNode* node = new (&nodes[i]) AtomicNode();
        node->payload[0].store(group, std::memory_order_relaxed);
        for (int p = 1; p < 3; ++p)
            node->payload[p].store(nullptr, std::memory_order_relaxed);
        node->next.store(i + 1 < count ? &nodes[i + 1] : nullptr, std::memory_order_relaxed);
    }
    AddSlab(m_GroupSlabs, slab);
    m_GroupCapacity.fetch_add(count);
    last = &nodes[count - 1];
    return nodes;
}

// Work a thread requested since it last synced is what it could have out at
// once, however quickly the workers ran it: a count that repeats with the
// frame, so the lists reach their size in the first run of a frame rather
// than in whichever later run first holds a worker up the longest.
void JobScheduler::ReserveForRequest(int jobCount)
{
    RequestsSinceSync& requests = t_Requests;
    if (requests.scheduler != this)
        requests = RequestsSinceSync{this, 0, 0};
    requests.jobs = std::min(requests.jobs + static_cast<uint32_t>(std::max(jobCount, 0)), kMostJobsAhead);
    requests.groups = std::min(requests.groups + 1, kMostGroupsAhead);

    // Growing, at least double: a count that climbs request by request
    // (work left unsynced) costs a few slabs, not one per request.
    const uint32_t jobsWanted = 2 * requests.jobs;
    const uint32_t jobCapacity = m_JobCapacity.load(std::memory_order_relaxed);
    if (jobsWanted > jobCapacity)
    {
        JobInfo* last;
        JobInfo* first = AllocateJobSlab(std::max({jobsWanted - jobCapacity, jobCapacity, kMinimumJobSlab}), last);
        m_FreeJobs.PushAll(first, last);
    }
    // The sentinel is always out.
    const uint32_t groupsWanted = 2 * requests.groups + 1;
    const uint32_t groupCapacity = m_GroupCapacity.load(std::memory_order_relaxed);
    if (groupsWanted > groupCapacity)
    {
        AtomicNode* last;
        AtomicNode* first =
            AllocateGroupSlab(std::max({groupsWanted - groupCapacity, groupCapacity, kMinimumGroupSlab}), last);
        m_FreeGroupNodes.PushAll(first, last);
    }
}

// Dry: a slab with room to spare, not a record at a time. Not sized from
// the records allocated so far: a list found empty may only be in another
// scheduling thread's hands for a moment, and doubling on every such meeting
// would grow without bound.
JobInfo* JobScheduler::GrowJobs(uint32_t shortfall, JobInfo*& last)
{
    return AllocateJobSlab(std::max(2 * shortfall, kMinimumJobSlab), last);
}

JobInfo* JobScheduler::RefillJobs(uint32_t shortfall, bool& retaken)
{
    if (!retaken)
    {
        // Jobs that finished since the list was taken went back to it.
        retaken = true;
        if (JobInfo* returned = AsJob(m_FreeJobs.PopAll()))
            return returned;
    }
    JobInfo* last;
    return GrowJobs(shortfall, last);
}

AtomicNode* JobScheduler::GrowGroups(AtomicNode*& last)
{
    return AllocateGroupSlab(kMinimumGroupSlab, last);
}

JobGroup* JobScheduler::CreateJobGroup(int jobCount, const Dependency& dependency)
{
    ReserveForRequest(jobCount);
    AtomicNode* node = static_cast<AtomicNode*>(m_FreeGroupNodes.Pop());
    if (node == nullptr)
    {
        AtomicNode* last;
        node = GrowGroups(last);
        if (node != last)
            m_FreeGroupNodes.PushAll(node->next.load(std::memory_order_relaxed), last);
    }
    JobGroup* group = GroupOfNode(node);
    // Its last job's thread frees it before marking it done: finish that
    // here if it has not yet, so the new use starts from a done tag.
    uint64_t header = group->header.load();
    if ((JobGroup::HeaderTag(header) & 1) != 0)
        group->header.compare_exchange_strong(header, JobGroup::MakeHeader(false, JobGroup::HeaderTag(header) + 1));
    node->payload[1].store(nullptr, std::memory_order_relaxed);
    node->payload[2].store(nullptr, std::memory_order_relaxed);
    group->node = node;
    node->next.store(nullptr, std::memory_order_relaxed);
    group->combine = nullptr;
    group->combineUserData = nullptr;
    group->dependency = dependency.group;
    group->dependencyTag = dependency.tag;

    if (jobCount <= 0)
    {
        group->remaining.store(0);
        group->first = nullptr;
        group->last = nullptr;
        return group;
    }

    // One record from the free list for a single job; for several, the whole
    // list at once (one exchange instead of a contended swap per record),
    // with what is left over pushed back in one step.
    JobInfo* taken = nullptr;
    if (jobCount == 1)
    {
        taken = AsJob(m_FreeJobs.Pop());
        if (taken != nullptr)
            taken->next.store(nullptr, std::memory_order_relaxed);
    }
    else
        taken = AsJob(m_FreeJobs.PopAll());
    bool retaken = false;
    JobInfo* previous = nullptr;
    for (int i = 0; i < jobCount; ++i)
    {
        if (taken == nullptr)
            taken = RefillJobs(static_cast<uint32_t>(jobCount - i), retaken);
        JobInfo* job = taken;
        taken = AsJob(job->next.load(std::memory_order_relaxed));
        job->group = group;
        if (previous != nullptr)
            previous->next.store(job, std::memory_order_relaxed);
        else
            group->first = job;
        previous = job;
    }
    previous->next.store(nullptr, std::memory_order_relaxed);
    // Most often nothing came back meanwhile and the rest goes back as it is;
    // otherwise its end is needed, a walk the length of the list.
    if (taken != nullptr && !m_FreeJobs.PushChainIfEmpty(taken))
    {
        JobInfo* last = taken;
        while (JobInfo* next = AsJob(last->next.load(std::memory_order_relaxed)))
            last = next;
        m_FreeJobs.PushAll(taken, last);
    }
    group->last = previous;
    group->remaining.store(static_cast<uint32_t>(jobCount), std::memory_order_release);
    return group;
}

// Makes the filled job list claimable under the group's current tag.
void JobScheduler::PublishJobGroup(JobGroup* group)
{
    group->header.store(JobGroup::MakeHeader(true, group->LoadTag()), std::memory_order_release);
}

void JobScheduler::RecycleGroup(JobGroup* group)
{
    m_FreeGroupNodes.Push(group->node);
}

// Called after the work is published (a sequentially consistent operation),
// and a worker announces its sleep before it looks for work a last time, so
// either the worker sees the work or this sees the worker: no wake-up is lost.
// A spinning worker counted on here stops spinning after this count, so its
// last look (before it sleeps) comes after the work too.
void JobScheduler::SignalWorkers(uint32_t jobCount)
{
    // With no worker asleep every worker is spinning or busy and finds the
    // work itself; then the spinning count is not touched either, which
    // spinning workers write whenever they start or stop looking.
    if (m_SleepingWorkers.load() == 0)
        return;
    int spinning = m_SpinningWorkers.load();
    while (spinning > 0 && jobCount > 0)
    {
        const int take = static_cast<uint32_t>(spinning) < jobCount ? spinning : static_cast<int>(jobCount);
        if (m_SpinningWorkers.compare_exchange_weak(spinning, spinning - take))
        {
            jobCount -= static_cast<uint32_t>(take);
            break;
        }
    }
    uint32_t limit = jobCount < static_cast<uint32_t>(m_WorkerCount) ? jobCount : static_cast<uint32_t>(m_WorkerCount);
    int sleeping = m_SleepingWorkers.load();
    while (sleeping > 0 && limit > 0)
    {
        const int wake = static_cast<uint32_t>(sleeping) < limit ? sleeping : static_cast<int>(limit);
        if (m_SleepingWorkers.compare_exchange_weak(sleeping, sleeping - wake))
        {
            for (int i = 0; i < wake; ++i)
                m_Semaphore->Signal();
            return;
        }
    }
}

void JobScheduler::SleepUntilSignalled()
{
    m_SleepingWorkers.fetch_add(1);
    if (!m_ReadyJobs.IsEmpty() || !m_GroupQueue->IsEmpty() || m_Quit.load() != 0)
    {
        // Work arrived meanwhile: take the announcement back, unless a
        // scheduler already counted on it, whose signal must then be consumed.
        int sleeping = m_SleepingWorkers.load();
        while (sleeping > 0)
        {
            if (m_SleepingWorkers.compare_exchange_weak(sleeping, sleeping - 1))
                return;
        }
    }
    m_Semaphore->WaitForSignal();
}

JobScheduler::Dependency JobScheduler::ResolveDependency(const JobFence* dependsOn, int flags)
{
    if (dependsOn != nullptr && dependsOn->HoldsGroup())
    {
        Dependency explicitDependency = { dependsOn->group, dependsOn->tag };
        return explicitDependency;
    }
    if (dependsOn != nullptr && dependsOn->HoldsBatch())
    {
        // A batch still being filled has no single group to depend on; its
        // work is waited for here so the dependency still holds.
        WaitForJobFenceBatchRecord(dependsOn->batch);
    }
    Dependency implicitDependency = { nullptr, 0 };
    if ((flags & kJobNoImplicitDependency) == 0)
    {
        implicitDependency.group = m_SentinelGroup;
        implicitDependency.tag = m_SentinelFenceTag;
    }
    return implicitDependency;
}

void JobScheduler::WaitBeforeReuse(JobFence& fence)
{
    if (!fence.IsEmpty())
        SyncFence(fence);
}

// ---------------------------------------------------------------------------
// Scheduling

JobFence JobScheduler::ScheduleGroup(JobGroup* group, bool highPriority)
{
    uint64_t header = group->header.load();
    if (!JobGroup::HeaderPending(header))
    {
        RecycleGroup(group);
        return JobFence();
    }
    uint32_t tag = JobGroup::HeaderTag(header);
    JobFence fence;
    fence.group = group;
    fence.tag = tag + 2;
    uint32_t jobCount = group->remaining.load();
    if (highPriority)
    {
        // Nobody else has seen the group yet: mark it claimed, then hand out its jobs.
        group->header.store(JobGroup::MakeHeader(false, tag + 1), std::memory_order_release);
        m_ReadyJobs.PushAll(group->first, group->last);
    }
    else
    {
        group->remaining.store(jobCount | JobGroup::kQueueReference, std::memory_order_release);
        m_GroupQueue->Enqueue(group->node);
    }
    SignalWorkers(jobCount);
    return fence;
}

JobGroup* JobScheduler::CreateSingleJobGroup(JobFence& fence, JobFunc* function, void* userData, const JobFence* dependsOn, int flags)
{
    WaitBeforeReuse(fence);
    JobGroup* group = CreateJobGroup(1, ResolveDependency(dependsOn, flags));
    JobInfo* job = group->first;
    job->function = function;
    job->userData = userData;
    job->index = 0;
    return group;
}

void JobScheduler::ScheduleJob(JobFence& fence, JobFunc* function, void* userData, const JobFence* dependsOn, int flags)
{
    JobGroup* group = CreateSingleJobGroup(fence, function, userData, dependsOn, flags);
    PublishJobGroup(group);
    fence = ScheduleGroup(group, (flags & kJobHighPriority) != 0);
}

void JobScheduler::ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                                      const JobFence* dependsOn, JobCombineFunc* combine, int flags)
{
    WaitBeforeReuse(fence);
    if (count <= 0)
        return;
    JobGroup* group = CreateJobGroup(count, ResolveDependency(dependsOn, flags));
    JobInfo* job = group->first;
    for (int i = 0; i < count; ++i)
    {
        job->forEachFunction = function;
        job->userData = userData;
        job->index = static_cast<uint32_t>(i) | JobInfo::kForEachBit;
        job = AsJob(job->next.load(std::memory_order_relaxed));
    }
    group->combine = combine;
    group->combineUserData = userData;
    PublishJobGroup(group);
    fence = ScheduleGroup(group, (flags & kJobHighPriority) != 0);
}

void JobScheduler::ScheduleDifferentJobs(JobFence& fence, const JobDescription* jobs, int count, const JobFence* dependsOn, int flags)
{
    if (count <= 0)
        return;
    WaitBeforeReuse(fence);
    JobGroup* group = CreateJobGroup(count, ResolveDependency(dependsOn, flags));
    JobInfo* job = group->first;
    for (int i = 0; i < count; ++i)
    {
        job->function = jobs[i].function;
        job->userData = jobs[i].userData;
        job->index = 0;
        job = AsJob(job->next.load(std::memory_order_relaxed));
    }
    PublishJobGroup(group);
    fence = ScheduleGroup(group, (flags & kJobHighPriority) != 0);
}

JobGroup* JobScheduler::CreateBatchJobGroup(JobFence& fence, JobFunc* function, void* userData, const JobFence* dependsOn, int flags)
{
    JobGroup* group = CreateSingleJobGroup(fence, function, userData, dependsOn, flags);
    // The queue's reference is taken now: a waiter may run the job before the
    // batch is queued, and the group must survive until the queue lets go.
    group->remaining.store(1 | JobGroup::kQueueReference, std::memory_order_release);
    fence.group = group;
    fence.tag = group->LoadTag() + 2;
    PublishJobGroup(group);
    return group;
}

void JobScheduler::LinkBatchGroups(JobGroup* previous, JobGroup* next)
{
    previous->node->next.store(next->node, std::memory_order_relaxed);
}

void JobScheduler::ScheduleGroups(JobGroup* first, JobGroup* last)
{
    AtomicNode* lastNode = last->node;
    uint32_t jobCount = 0;
    for (AtomicNode* node = first->node; node != nullptr; node = static_cast<AtomicNode*>(node->next.load(std::memory_order_relaxed)))
    {
        jobCount += GroupOfNode(node)->remaining.load() & JobGroup::kJobCountMask;
        if (node == lastNode)
            break;
    }
    m_GroupQueue->EnqueueAll(first->node, lastNode);
    SignalWorkers(jobCount);
}

// ---------------------------------------------------------------------------
// Running

int JobScheduler::WorkerLoop(void* data)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(data);
    while (scheduler->m_Quit.load() == 0)
    {
        if (scheduler->ExecuteJobFromStack())
            continue;
        if (scheduler->ExecuteGroupFromQueue())
            continue;
        // Work often arrives in quick succession: look again for a while
        // before paying for a sleep. The time matters, not a round count:
        // a sleeping worker costs whoever schedules next a wake-up system
        // call, which took longer than most jobs here.
        bool workArrived = false;
        scheduler->m_SpinningWorkers.fetch_add(1);
        SpinWait spin(kWorkerSpinNanoseconds);
        do
        {
            if (!scheduler->m_ReadyJobs.IsEmpty() || !scheduler->m_GroupQueue->IsEmpty())
            {
                workArrived = true;
                break;
            }
        }
        while (spin.SpinOnce());
        int spinning = scheduler->m_SpinningWorkers.load();
        while (spinning > 0 && !scheduler->m_SpinningWorkers.compare_exchange_weak(spinning, spinning - 1))
        {
        }
        if (!workArrived)
            scheduler->SleepUntilSignalled();
    }
    return 0;
}

bool JobScheduler::ExecuteJobFromStack()
{
    JobInfo* job = AsJob(m_ReadyJobs.Pop());
    if (job == nullptr)
        return false;
    // The group is running (odd tag) until this job and its siblings finish.
    ExecuteJob(job, job->group->LoadTag() + 1, 1);
    return true;
}

bool JobScheduler::ExecuteGroupFromQueue()
{
    AtomicNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
        return false;
    JobGroup* group = GroupOfNode(node);
    group->node = node;
    uint64_t header = group->header.load();
    if (JobGroup::HeaderPending(header))
        ClaimAndRunGroup(group, JobGroup::HeaderTag(header), JobGroup::kQueueReference | 1);
    else
        DropQueueReference(group); // a waiter claimed the list first
    return true;
}

int JobScheduler::ExecuteJobFromQueue()
{
    return ExecuteJobFromStack() || ExecuteGroupFromQueue() ? 1 : 0;
}

// `decrement` is 1 for a waiter and kQueueReference | 1 for the thread that
// took the group from the queue, whose reference goes with the first job.
int JobScheduler::ClaimAndRunGroup(JobGroup* group, uint32_t tag, uint32_t decrement)
{
    uint64_t expected = JobGroup::MakeHeader(true, tag);
    if (group->header.compare_exchange_strong(expected, JobGroup::MakeHeader(false, tag + 1)))
    {
        JobInfo* first = group->first;
        JobInfo* last = group->last;
        bool singleJob = first == last;
        if (!singleJob)
            m_ReadyJobs.PushAll(first->next.load(std::memory_order_relaxed), last);
        ExecuteJob(first, tag + 2, decrement);
        return singleJob ? 1 : -1;
    }
    if ((decrement & JobGroup::kQueueReference) != 0)
        DropQueueReference(group);
    return 0;
}

void JobScheduler::DropQueueReference(JobGroup* group)
{
    uint32_t count = group->remaining.fetch_add(JobGroup::kQueueReference) + JobGroup::kQueueReference;
    if (count != 0)
        return;
    // The last job is done; wait until its thread has written the completion
    // (the tag turns even) before the group can be reused.
    while ((group->LoadTag() & 1) != 0)
        SpinYield();
    RecycleGroup(group);
}

bool JobScheduler::ExecuteJob(JobInfo* job, uint32_t completionTag, uint32_t decrement)
{
    JobGroup* group = job->group;
    JobCombineFunc* combine = group->combine;
    void* combineUserData = group->combineUserData;
    if (group->dependency != nullptr && group->dependency != m_SentinelGroup)
        WaitForDependency(group);

    if ((job->index & JobInfo::kForEachBit) != 0)
        job->forEachFunction(job->userData, job->index & ~JobInfo::kForEachBit);
    else
        job->function(job->userData);

    // Every record goes back before the fence can read done: a waiter that
    // schedules again at once must find them in the free lists, or it
    // allocates whenever this thread is held up between the two.
    m_FreeJobs.Push(job);
    uint32_t count = group->remaining.fetch_sub(decrement) - decrement;
    if ((count & JobGroup::kJobCountMask) != 0)
        return false;
    if (combine != nullptr)
        combine(combineUserData);
    if (count == 0)
    {
        // The last reference: free the group, then mark it done unless a
        // scheduler that took it from the free list meanwhile has already.
        RecycleGroup(group);
        uint64_t running = JobGroup::MakeHeader(false, completionTag - 1);
        group->header.compare_exchange_strong(running, JobGroup::MakeHeader(false, completionTag));
    }
    else
    {
        // The queue still holds the group; whoever drops that reference frees it.
        group->header.store(JobGroup::MakeHeader(false, completionTag), std::memory_order_release);
    }
    NotifyGroupDoneForTests();
    return true;
}

// ---------------------------------------------------------------------------
// Waiting: the waiter never sleeps; it runs jobs of the group it waits for.

bool JobScheduler::WaitForGroupTag(JobGroup* group, uint32_t fenceTag)
{
    uint32_t tag = group->LoadTag();
    bool claimed = false;
    if (tag == fenceTag - 2)
    {
        // Not started: claim it and run its first job here.
        int result = ClaimAndRunGroup(group, tag, 1);
        if (result >= 1)
            return true;
        claimed = result != 0;
        tag = group->LoadTag();
    }
    while (tag == fenceTag - 1)
    {
        JobInfo* job = PopJobOfGroup(group, fenceTag - 1);
        if (job != nullptr)
        {
            if (ExecuteJob(job, fenceTag, 1))
                return claimed;
        }
        else
        {
            SpinYield();
        }
        tag = group->LoadTag();
    }
    return claimed;
}

void JobScheduler::WaitForJobGroup(JobGroup* group, uint32_t fenceTag)
{
    bool claimed = group != nullptr && WaitForGroupTag(group, fenceTag);
    // Without workers nobody else drains the queue.
    if (m_WorkerCount == 0)
        ReleaseQueuedGroup();
    else if (claimed)
        ReleaseClaimedQueuedGroups();
}

// A group claimed by a waiter stays queued, and so out of the free list,
// until a worker next dequeues it; a caller that schedules again at once
// would allocate. Finished groups at the front are let go here instead.
void JobScheduler::ReleaseClaimedQueuedGroups()
{
    // A queued group keeps the queue's reference, so it is not published
    // again: once claimed and done it stays so while queued. Only done ones
    // are taken, so dropping the reference never waits on a running job.
    auto finished = [](void* group)
    {
        uint64_t header = static_cast<JobGroup*>(group)->header.load();
        return !JobGroup::HeaderPending(header) && (JobGroup::HeaderTag(header) & 1) == 0;
    };
    while (AtomicNode* node = m_GroupQueue->DequeueIf(finished))
    {
        JobGroup* group = GroupOfNode(node);
        group->node = node;
        DropQueueReference(group);
    }
}

void JobScheduler::WaitForDependency(JobGroup* group)
{
    WaitForGroupTag(group->dependency, group->dependencyTag);
}

JobInfo* JobScheduler::PopJobOfGroup(JobGroup* group, uint32_t runningTag)
{
    JobInfo* found = nullptr;
    JobInfo* keptFirst = nullptr;
    JobInfo* keptLast = nullptr;
    uint32_t keptCount = 0;
    for (;;)
    {
        JobInfo* job = AsJob(m_ReadyJobs.Pop());
        if (job == nullptr)
            break;
        if (job->group == group && group->LoadTag() == runningTag)
        {
            found = job;
            break;
        }
        job->next.store(nullptr, std::memory_order_relaxed);
        if (keptLast != nullptr)
            keptLast->next.store(job, std::memory_order_relaxed);
        else
            keptFirst = job;
        keptLast = job;
        ++keptCount;
    }
    if (keptFirst != nullptr)
    {
        // Back in the order they were popped, top first.
        m_ReadyJobs.PushAll(keptFirst, keptLast);
        SignalWorkers(keptCount);
    }
    return found;
}

void JobScheduler::ReleaseQueuedGroup()
{
    AtomicNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
        return;
    JobGroup* group = GroupOfNode(node);
    group->node = node;
    uint64_t header = group->header.load();
    if (JobGroup::HeaderPending(header))
    {
        uint32_t tag = JobGroup::HeaderTag(header);
        if (group->header.compare_exchange_strong(header, JobGroup::MakeHeader(false, tag + 1)))
            m_ReadyJobs.PushAll(group->first, group->last);
    }
    DropQueueReference(group);
}

void JobScheduler::SyncFence(JobFence& fence)
{
    if (fence.HoldsBatch())
    {
        JobFenceBatchRecord* record = fence.batch;
        fence = JobFence();
        WaitForJobFenceBatchRecord(record);
        FreeJobFenceBatchRecord(record);
        ForgetRequestsSinceSync();
        return;
    }
    const bool heldWork = fence.HoldsGroup();
    WaitForJobGroup(fence.group, fence.tag);
    fence.group = nullptr;
    if (heldWork)
        ForgetRequestsSinceSync();
}

// What this thread requested before a sync is taken as no longer out at its
// next request. Only a fence that held work counts, so the count follows
// the calls a frame makes, not how far its work got.
void JobScheduler::ForgetRequestsSinceSync()
{
    if (t_Requests.scheduler == this)
    {
        t_Requests.jobs = 0;
        t_Requests.groups = 0;
    }
}

int JobScheduler::CalculateJobCount(JobRange* ranges, int items, int minimumPerJob) const
{
    if (minimumPerJob <= 0)
    {
        ErrorString("CalculateJobCount needs a positive minimum of items per job");
        minimumPerJob = 1;
    }
    if (items < 0)
        items = 0;
    int jobCount = 1;
    if (m_WorkerCount > 0)
    {
        jobCount = 2 * m_WorkerCount + 2;
        int byItems = items / minimumPerJob + 1;
        if (byItems < jobCount)
            jobCount = byItems;
        if (jobCount > kMaxJobRanges)
            jobCount = kMaxJobRanges;
    }
    int perJob = items / jobCount;
    for (int i = 0; i < jobCount; ++i)
    {
        ranges[i].start = i * perJob;
        ranges[i].count = perJob;
        ranges[i].totalJobs = jobCount;
    }
    ranges[jobCount - 1].count = items - (jobCount - 1) * perJob;
    return jobCount;
}

// ---------------------------------------------------------------------------
// Calls on the process-wide scheduler

namespace
{
// Scheduling before the scheduler exists (or after it is gone) is a caller
// fault; running the work here at least keeps its result.
JobScheduler* GetSchedulerOrReport()
{
    JobScheduler* scheduler = s_JobScheduler.load();
    if (scheduler == nullptr)
        ErrorString("Job scheduled without a job scheduler; running it on the calling thread");
    return scheduler;
}
}

void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags)
{
    if (JobScheduler* scheduler = GetSchedulerOrReport())
        return scheduler->ScheduleJob(fence, function, userData, nullptr, flags);
    fence = JobFence();
    function(userData);
}

void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn, int flags)
{
    if (JobScheduler* scheduler = GetSchedulerOrReport())
        return scheduler->ScheduleJob(fence, function, userData, &dependsOn, flags);
    fence = JobFence();
    function(userData);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                        JobCombineFunc* combine, int flags)
{
    if (JobScheduler* scheduler = GetSchedulerOrReport())
        return scheduler->ScheduleJobForEach(fence, function, userData, count, nullptr, combine, flags);
    fence = JobFence();
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        function(userData, static_cast<unsigned>(i));
    if (combine != nullptr)
        combine(userData);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                        const JobFence& dependsOn, JobCombineFunc* combine, int flags)
{
    if (JobScheduler* scheduler = GetSchedulerOrReport())
        return scheduler->ScheduleJobForEach(fence, function, userData, count, &dependsOn, combine, flags);
    ScheduleJobForEach(fence, function, userData, count, combine, flags);
}

void ScheduleDifferentJobs(JobFence& fence, const JobDescription* jobs, int count, int flags)
{
    if (count <= 0)
        return;
    if (JobScheduler* scheduler = GetSchedulerOrReport())
        return scheduler->ScheduleDifferentJobs(fence, jobs, count, nullptr, flags);
    fence = JobFence();
    for (int i = 0; i < count; ++i)
        jobs[i].function(jobs[i].userData);
}

void ScheduleDifferentJobs(JobFence& fence, const JobDescription* jobs, int count, const JobFence& dependsOn, int flags)
{
    if (count <= 0)
        return;
    if (JobScheduler* scheduler = GetSchedulerOrReport())
        return scheduler->ScheduleDifferentJobs(fence, jobs, count, &dependsOn, flags);
    ScheduleDifferentJobs(fence, jobs, count, flags);
}

void SyncFence(JobFence& fence)
{
    JobScheduler* scheduler = s_JobScheduler.load();
    if (scheduler != nullptr)
        scheduler->SyncFence(fence);
    else
        fence = JobFence(); // nothing can be pending without a scheduler
}

int ExecuteJobFromQueue()
{
    JobScheduler* scheduler = s_JobScheduler.load();
    return scheduler != nullptr ? scheduler->ExecuteJobFromQueue() : 0;
}

int CompactJobRangeResults(int* items, const JobRange* ranges, const int* counts, int rangeCount)
{
    int total = rangeCount > 0 ? counts[0] : 0;
    for (int r = 1; r < rangeCount; ++r)
    {
        const int* from = items + ranges[r].start;
        std::copy(from, from + counts[r], items + total);
        total += counts[r];
    }
    return total;
}
