#pragma once
#include <cstdint>

// Public face of the job system: fences, ranges and the scheduling calls on the
// process-wide scheduler. Light on purpose; the scheduler itself is in
// JobScheduler.h.

class JobScheduler;
struct JobGroup;
struct JobFenceBatchRecord;

typedef void JobFunc(void* userData);
typedef void JobForEachFunc(void* userData, unsigned index);
typedef void JobCombineFunc(void* userData);

// Scheduling flags.
enum JobFlags
{
    kJobHighPriority = 1,          // straight onto the ready stack, ahead of queued groups
    kJobNoImplicitDependency = 2   // without an explicit dependency, depend on nothing
};

// The caller's handle on scheduled work. Completion tags are always even, so
// the odd tag kBatchTag marks a fence that holds an open JobFenceBatch record
// in place of a group.
struct JobFence
{
    static const uint32_t kBatchTag = 1;

    JobFence() : group(nullptr), tag(0) {}

    bool HoldsGroup() const { return group != nullptr && tag != kBatchTag; }
    bool HoldsBatch() const { return batch != nullptr && tag == kBatchTag; }
    bool IsEmpty() const { return group == nullptr; }

    union
    {
        JobGroup* group;            // null when the fence holds nothing
        JobFenceBatchRecord* batch; // while a batch is open (tag == kBatchTag)
    };
    uint32_t tag; // the group's header tag once this use of it has finished
};

// One job's share of a for-each split.
struct JobRange
{
    int start;
    int count;
    int totalJobs;
};

enum { kMaxJobRanges = 16 };

// After a for-each where range r wrote counts[r] results from items +
// ranges[r].start: moves them together in range order. Returns the total.
int CompactJobRangeResults(int* items, const JobRange* ranges, const int* counts, int rangeCount);

struct JobDescription
{
    JobFunc* function;
    void* userData;
};

// Creates the process-wide scheduler with min(processors - 1, 128) workers
// named "OrvixWorker", or `workerCount` workers when it is 0 or more. Returns
// false (after reporting) when one exists already.
[[nodiscard]] bool CreateJobScheduler(int workerCount = -1);
// Joins the workers and frees every record. Work still scheduled is dropped:
// sync fences before.
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();

// The calls below go to the process-wide scheduler. Each first waits on the
// fence it is given when that still holds work, then overwrites it.
void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags = 0);
void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn, int flags = 0);
// Runs function(userData, i) for i in [0, count); combine(userData) once after
// the last, before the fence completes. A count of 0 leaves the fence empty.
void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                        JobCombineFunc* combine = nullptr, int flags = 0);
void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                        const JobFence& dependsOn, JobCombineFunc* combine = nullptr, int flags = 0);
// One group of different jobs. A count of 0 leaves the fence as it is, unwaited.
void ScheduleDifferentJobs(JobFence& fence, const JobDescription* jobs, int count, int flags = 0);
void ScheduleDifferentJobs(JobFence& fence, const JobDescription* jobs, int count, const JobFence& dependsOn, int flags = 0);
// Waits for the fence's work, running its jobs meanwhile, then empties it.
void SyncFence(JobFence& fence);
// Runs at most one ready job or queued group on the calling thread; 1 when it
// found one.
int ExecuteJobFromQueue();
