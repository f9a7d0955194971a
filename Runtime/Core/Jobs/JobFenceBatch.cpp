/*
 * Lets one fence stand for several for-each jobs. Begin hangs a record with a fixed number of
 * fence slots on the caller's fence, each Add schedules its job and copies that job's fence into
 * the next slot, and End replaces the batch with one job that waits for all recorded fences. The
 * calls must come in that order.
 */
#include "Runtime/Core/Jobs/JobFenceBatch.h"

#include <cstddef>
#include <new>
#include "Runtime/Core/Jobs/JobGroup.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{

// The job owns the record, and may free it only after the last wait has read it.
void WaitForBatchJob(void* userData)
{
    JobFenceBatchRecord* record = static_cast<JobFenceBatchRecord*>(userData);
    WaitForJobFenceBatchRecord(record);
    FreeJobFenceBatchRecord(record);
}
}

void WaitForJobFenceBatchRecord(const JobFenceBatchRecord* record)
{
    for (int i = 0; i < record->count; ++i)
        record->scheduler->WaitForJobGroup(record->fences[i].group, record->fences[i].tag);
}

void FreeJobFenceBatchRecord(JobFenceBatchRecord* record)
{
    FreeWithLabel(record, kMemJobScheduler);
}

void BeginJobFenceBatch(JobFence& fence, int capacity)
{
    // The old contents are overwritten below, so they are synced first.
    if (!fence.IsEmpty())
        SyncFence(fence);
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
    {
        ErrorString("Job fence batch begun without a job scheduler");
        return;
    }
    if (capacity < 1)
        capacity = 1;
    // Record and slots share one block, sized for `capacity` fences from the offset of the array.
    size_t size = offsetof(JobFenceBatchRecord, fences) + sizeof(JobFence) * static_cast<size_t>(capacity);
    JobFenceBatchRecord* record = static_cast<JobFenceBatchRecord*>(MallocInternal(size, 16, kMemJobScheduler, 0, "", __LINE__));
    record->scheduler = scheduler;
    record->capacity = capacity;
    record->count = 0;
    record->closed = 0;
    // The block is raw memory, so each slot is constructed before a fence is assigned to it.
    for (int i = 0; i < capacity; ++i)
        new (&record->fences[i]) JobFence();
    fence.batch = record;
    fence.tag = JobFence::kBatchTag;
}

void AddJobForEachToBatch(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                          const JobFence& dependsOn, JobCombineFunc* combine, int flags)
{
    JobFence jobFence;
    ScheduleJobForEach(jobFence, function, userData, count, dependsOn, combine, flags);
    // HoldsBatch is tested first because fence.batch is only meaningful when it is true.
    if (!fence.HoldsBatch() || fence.batch->count >= fence.batch->capacity)
    {
        // No room to record it: wait here so the work is still done when the
        // caller's fence says so.
        ErrorString(fence.HoldsBatch() ? "Job fence batch is full" : "Job added to a fence without an open batch");
        SyncFence(jobFence);
        return;
    }
    JobFenceBatchRecord* record = fence.batch;
    record->fences[record->count++] = jobFence;
}

void EndJobFenceBatch(JobFence& fence, int flags)
{
    if (!fence.HoldsBatch())
    {
        ErrorString("Job fence batch ended without an open batch");
        return;
    }
    JobFenceBatchRecord* record = fence.batch;
    // The local pointer keeps the record while the fence is emptied for the waiting job, which
    // then takes it over.
    fence = JobFence();
    record->closed = 1;
    ScheduleJob(fence, WaitForBatchJob, record, flags);
}
