#pragma once
#include "Platform/GIKit/ThreadGroup.h"
#include "Runtime/Core/Threads/CountingSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// The "EnlightenWorker" threads that run the kit's tasks of each phase in
// parallel. Per thread one work semaphore (update thread to worker) and one
// done semaphore (worker to update thread); each side recreates only the
// semaphore it waits on, before its next wait.
class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    explicit HLRTThreadGroup(int threadCount);
    ~HLRTThreadGroup() override;

    void Release() override;
    void StartThreads() override;
    void StopThreads() override;
    int GetNumThreads() const override { return m_ThreadCount; }
    void ExecuteTasks(Enlighten::ThreadGroupTask* tasks, const char* phase) override;

private:
    struct WorkerContext
    {
        Thread* thread = nullptr;
        Enlighten::ThreadGroupTask* task = nullptr;
        bool running = false; // its thread started
        CountingSemaphore workSemaphore;
        CountingSemaphore doneSemaphore;
    };

    static int WorkerMain(void* context);
    static void RunTaskLoop(const Enlighten::ThreadGroupTask& task);
    void DestroyThreads();

    int m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<WorkerContext*> m_Contexts;
};

// The worker threads for a runtime CPU usage (percent of the processors,
// clamped to 0..100): at least 1, at most the processor count.
int ComputeGIWorkerThreadCount(int runtimeCPUUsage, int processorCount);
