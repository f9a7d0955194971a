#pragma once
#include "Runtime/Core/Jobs/JobTypes.h"

// One fence for several for-each jobs: Begin opens a batch in the fence, each
// Add schedules a for-each job and records its fence, End schedules one job
// that waits for all of them and hands its fence back. Syncing a fence whose
// batch is still open waits for what was added so far and closes it.

// Waits on the fence if it holds work, then opens a batch of `capacity` jobs.
void BeginJobFenceBatch(JobFence& fence, int capacity);
void AddJobForEachToBatch(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                          const JobFence& dependsOn, JobCombineFunc* combine, int flags);
void EndJobFenceBatch(JobFence& fence, int flags);
