/*
 * Runs the kit's tasks on a fixed set of worker threads, one phase at a time. StartThreads builds
 * a context per worker, and ExecuteTasks hands each running worker its task record, wakes it and
 * blocks until it signals done. Workers sleep on their work semaphore between phases and leave
 * their loop when quit is signalled. The running flag decides who does the work: records of
 * workers that are not running are processed on the calling thread.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include <atomic>
#include <pthread.h>

#include "Runtime/Core/Logging/LogAssert.h"

HLRTThreadGroup::HLRTThreadGroup(int threadCount)
    : m_ThreadCount(threadCount < 1 ? 1 : threadCount), m_Threads(kMemGI), m_Contexts(kMemGI)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    DestroyThreads();
}

void HLRTThreadGroup::Release()
{
    delete this;
}

void HLRTThreadGroup::StartThreads()
{
    // Makes a restart possible: earlier workers are stopped and freed before new ones are made.
    DestroyThreads();
    m_Threads.resize_initialized(m_ThreadCount, nullptr);
    m_Contexts.resize_initialized(m_ThreadCount, nullptr);
    for (int i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[i] = new Thread();
        WorkerContext* context = new WorkerContext();
        context->thread = m_Threads[i];
        // Create reports a refusal itself; a worker set-up cannot pass it on.
        (void)context->workSemaphore.Create();
        (void)context->doneSemaphore.Create();
        m_Contexts[i] = context;
    }
    PrintConsoleLog("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (int i = 0; i < m_ThreadCount; ++i)
    {
        WorkerContext* context = m_Contexts[i];
        context->task = nullptr;
        // Skipping the start leaves running false, so ExecuteTasks runs this worker's record
        // itself.
        if (!context->workSemaphore.Reset())
            continue;
        context->thread->SetName("EnlightenWorker");
        // Run reports a refusal itself; a worker that never started has its
        // tasks run by the caller of ExecuteTasks instead.
        context->running = context->thread->Run(&WorkerMain, context);
    }
}

int HLRTThreadGroup::WorkerMain(void* userData)
{
    WorkerContext& context = *static_cast<WorkerContext*>(userData);
    context.thread->SetPriority(Thread::kBelowNormalPriority);
    PrintConsoleLog("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(pthread_self()),
                    context.thread->GetPriority());
    while (!context.thread->IsQuitSignaled())
    {
        context.workSemaphore.WaitForSignal();
        // StopThreads wakes the worker through the same semaphore, so quit is tested again before
        // the task is touched.
        if (context.thread->IsQuitSignaled())
            break;
        if (context.task != nullptr)
            RunTaskLoop(*context.task);
        // Must happen before done is signalled, because the update thread may set the next task
        // right after that.
        context.task = nullptr;
        // A surplus signal must not start an empty pass later.
        (void)context.workSemaphore.Reset();
        context.doneSemaphore.Signal();
    }
    return 0;
}

void HLRTThreadGroup::RunTaskLoop(const Enlighten::ThreadGroupTask& task)
{
    if (task.processor == nullptr)
        return;
    for (;;)
    {
        const bool worked = task.processor->ProcessNextTask(task.threadIndex);
        // Asked after each attempt, so one task is tried even if the limit has already been
        // reached.
        if (task.limiter != nullptr && task.limiter->ShouldStop())
            return;
        if (!worked)
            return;
    }
}

void HLRTThreadGroup::ExecuteTasks(Enlighten::ThreadGroupTask* tasks, const char* /*phase*/)
{
    const int count = static_cast<int>(m_Contexts.size());
    for (int i = 0; i < count; ++i)
    {
        WorkerContext* context = m_Contexts[i];
        if (context == nullptr || !context->running)
            continue;
        // The tasks array needs one entry per context. The done semaphore is reset before the
        // wake-up; a later reset could wipe the signal of a fast worker, and the wait below would
        // never end.
        context->task = &tasks[i];
        (void)context->doneSemaphore.Reset();
        context->workSemaphore.Signal();
    }
    // A worker whose thread could not start would never signal done: its
    // record runs here, so the phase still ends with every task done.
    for (int i = 0; i < count; ++i)
    {
        if (m_Contexts[i] == nullptr || !m_Contexts[i]->running)
            RunTaskLoop(tasks[i]);
    }
    // The workers read the caller's array, so it has to stay alive until these waits are over.
    for (int i = 0; i < count; ++i)
    {
        if (m_Contexts[i] != nullptr && m_Contexts[i]->running)
            m_Contexts[i]->doneSemaphore.WaitForSignal();
    }
}

void HLRTThreadGroup::StopThreads()
{
    for (size_t i = 0; i < m_Contexts.size(); ++i)
    {
        WorkerContext* context = m_Contexts[i];
        if (context == nullptr || context->thread == nullptr || !context->running)
            continue;
        // Quit is set before the signal, so that the woken worker sees it and leaves instead of
        // going back to sleep.
        context->thread->SignalQuit();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        context->workSemaphore.Signal();
        context->thread->WaitForExit(false);
        context->running = false;
    }
}

void HLRTThreadGroup::DestroyThreads()
{
    // Threads use their context until they exit, so they are joined before anything is deleted.
    StopThreads();
    for (size_t i = 0; i < m_Contexts.size(); ++i)
    {
        delete m_Contexts[i];
        m_Contexts[i] = nullptr;
        delete m_Threads[i];
        m_Threads[i] = nullptr;
    }
    m_Contexts.clear_dealloc();
    m_Threads.clear_dealloc();
}

int ComputeGIWorkerThreadCount(int runtimeCPUUsage, int processorCount)
{
    float usage = static_cast<float>(runtimeCPUUsage) / 100.0f;
    usage = usage < 0.0f ? 0.0f : (usage > 1.0f ? 1.0f : usage);
    // The fraction is cut off: 30 percent of 8 processors is 2.4 and gives 2 workers, 10 percent
    // is 0.8 and ends up as 1.
    int count = static_cast<int>(static_cast<float>(processorCount) * usage);
    if (count > processorCount)
        count = processorCount;
    return count < 2 ? 1 : count;
}
