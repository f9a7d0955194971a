#pragma once
#include "Platform/GIKit/GeoCore.h"

// How the kit's update thread hands the tasks of one phase to the host's
// threads: one task record per thread; each thread asks the processor for
// tasks until it has none left or the limiter says stop.
namespace Enlighten
{
class TaskProcessor
{
public:
    virtual ~TaskProcessor() {}
    // Works on the next task of the phase; false when none was left.
    virtual bool ProcessNextTask(int threadIndex) = 0;
};

class TaskLimiter
{
public:
    virtual ~TaskLimiter() {}
    // True when the current phase must stop.
    virtual bool ShouldStop() = 0;
};

struct ThreadGroupTask
{
    TaskProcessor* processor = nullptr;
    TaskLimiter* limiter = nullptr; // optional
    int threadIndex = 0;
};

// Supplied by the host. The kit calls StartThreads when its update thread
// starts and StopThreads when it ends, both on that thread; ExecuteTasks
// returns once every thread finished its record.
class IThreadGroup : public Geo::IGeoReleasable
{
public:
    virtual void StartThreads() = 0;
    virtual void StopThreads() = 0;
    virtual int GetNumThreads() const = 0;
    // `tasks` holds GetNumThreads() records.
    virtual void ExecuteTasks(ThreadGroupTask* tasks, const char* phase) = 0;
};
}
