#pragma once
#include "Runtime/Core/Jobs/JobTypes.h"

// Collects single jobs and queues them as one chain, so many small jobs cost
// one enqueue and one round of wake-ups. Owned and used by one thread.
class JobBatchDispatcher
{
public:
    enum
    {
        kBatchSizeWorkerCount = -2, // dispatch every max(workers, 1) jobs
        kBatchSizeManual = -1       // dispatch only on KickJobs or destruction
    };

    // flags: kJobNoImplicitDependency makes jobs without an explicit
    // dependency depend on nothing.
    explicit JobBatchDispatcher(int flags = 0, int batchSize = kBatchSizeWorkerCount);
    // Dispatches what is pending.
    ~JobBatchDispatcher();

    // The fence is valid at once (syncing it runs the job even before it is
    // dispatched).
    void ScheduleJob(JobFence& fence, JobFunc* function, void* userData);
    void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn);
    void KickJobs();

private:
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    void Schedule(JobFence& fence, JobFunc* function, void* userData, const JobFence* dependsOn);

    JobScheduler* m_Scheduler;
    JobGroup* m_FirstGroup;
    JobGroup* m_LastGroup;
    int m_Pending;
    int m_BatchSize;
    int m_Flags;
};
