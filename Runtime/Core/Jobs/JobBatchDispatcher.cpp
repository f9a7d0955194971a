/*
 * Chains job groups between m_FirstGroup and m_LastGroup and hands the whole chain to the
 * scheduler once m_Pending reaches the batch size, on KickJobs, or on destruction. Without a
 * scheduler nothing is collected and each job runs at once on the calling thread. The members are
 * plain fields without locking.
 */
#include "Runtime/Core/Jobs/JobBatchDispatcher.h"

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Logging/LogAssert.h"

JobBatchDispatcher::JobBatchDispatcher(int flags, int batchSize)
    : m_Scheduler(GetJobScheduler())
    , m_FirstGroup(nullptr)
    , m_LastGroup(nullptr)
    , m_Pending(0)
    , m_BatchSize(batchSize)
    , m_Flags(flags & kJobNoImplicitDependency)
{
    if (m_BatchSize == kBatchSizeWorkerCount)
    {
        int workers = m_Scheduler != nullptr ? m_Scheduler->GetWorkerCount() : 0;
        // At least 1: with no scheduler or a single worker, every job completes a batch.
        m_BatchSize = workers > 1 ? workers : 1;
    }
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

void JobBatchDispatcher::ScheduleJob(JobFence& fence, JobFunc* function, void* userData)
{
    Schedule(fence, function, userData, nullptr);
}

void JobBatchDispatcher::ScheduleJob(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn)
{
    Schedule(fence, function, userData, &dependsOn);
}

void JobBatchDispatcher::Schedule(JobFence& fence, JobFunc* function, void* userData, const JobFence* dependsOn)
{
    if (m_Scheduler == nullptr)
    {
        // A caller fault; running the job here keeps its result.
        ErrorString("Job scheduled without a job scheduler; running it on the calling thread");
        fence = JobFence();
        function(userData);
        return;
    }
    JobGroup* group = m_Scheduler->CreateBatchJobGroup(fence, function, userData, dependsOn, m_Flags);
    // The old tail must be linked before m_LastGroup is replaced below.
    if (m_LastGroup != nullptr)
        JobScheduler::LinkBatchGroups(m_LastGroup, group);
    if (m_FirstGroup == nullptr)
        m_FirstGroup = group;
    m_LastGroup = group;
    ++m_Pending;
    if (m_BatchSize != kBatchSizeManual && m_Pending >= m_BatchSize)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    // The null check also covers a missing scheduler, since no group exists then.
    if (m_FirstGroup != nullptr && m_Pending >= 1)
        m_Scheduler->ScheduleGroups(m_FirstGroup, m_LastGroup);
    // Forgetting the chain keeps a later kick, or the destructor, from queuing it twice.
    m_Pending = 0;
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
}
