#include "Runtime/Loading/PreloadManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadingClock.h"

namespace
{
const double kStepSleepSeconds = 0.01;
const double kDrainExtraSleepSeconds = 0.001;
}

PreloadManager::PreloadManager()
    : m_Queued(kMemManager)
    , m_Integrating(kMemManager)
    , m_ThreadDomain(nullptr)
    , m_ReportedHeld(nullptr)
    , m_ThreadProgress(0)
    , m_ThreadLoopEnded(false)
{
    m_Thread.SetName("OrvixPreload");
    m_Thread.SetPriority(kDefaultLoadingPriority);
    // Create reports a refusal itself; a constructor cannot pass it on.
    (void)m_QueueSemaphore.Create();
    (void)m_IntegrationSemaphore.Create();
}

PreloadManager::~PreloadManager()
{
    Stop();
}

int PreloadManager::GetTimeSliceForPriority(int priority)
{
    switch (priority)
    {
        case 0: return 2;
        case 1: return 4;
        case 2: return 10;
        case 3: return 4;
        case 4: return 50;
        default: return 4;
    }
}

void PreloadManager::Enqueue(PreloadManagerOperation* operation)
{
    if (operation == nullptr)
        return;
    MutexAutoLock lock(m_Mutex);
    operation->Retain();
    m_Queued.push_back(operation);
    m_QueueSemaphore.Signal();
}

bool PreloadManager::HasWork()
{
    MutexAutoLock lock(m_Mutex);
    return !m_Queued.empty() || !m_Integrating.empty();
}

// ---------------------------------------------------------------------------
// Loading thread

int PreloadManager::LoadingThreadEntry(void* userData)
{
    static_cast<PreloadManager*>(userData)->LoadingThreadMain();
    return 0;
}

void PreloadManager::LoadingThreadMain()
{
    GetHeapManager().SetThreadTempAllocatorSize(kThreadTempAllocatorSize);
    ScriptingServices& scripting = GetScriptingServices();
    scripting.AttachLoadingThread(m_ThreadDomain.exchange(nullptr));

    for (;;)
    {
        m_QueueSemaphore.WaitForSignal();
        if (m_Thread.IsQuitSignaled())
        {
            scripting.DetachLoadingThread();
            {
                std::lock_guard<std::mutex> lock(m_ProgressMutex);
                m_ThreadLoopEnded = true;
            }
            SignalThreadProgress();
            return;
        }
        ProcessOneOperation();
        GetHeapManager().ThreadFrameMaintenance();
    }
}

void PreloadManager::ProcessOneOperation()
{
    PreloadManagerOperation* operation = nullptr;
    {
        MutexAutoLock lock(m_Mutex);
        if (m_Queued.empty())
            return;
        // Strictly greater replaces the pick: among equals the earliest wins.
        size_t best = 0;
        int bestPriority = m_Queued[0]->GetPriority();
        for (size_t i = 1; i < m_Queued.size(); ++i)
        {
            int priority = m_Queued[i]->GetPriority();
            if (priority > bestPriority)
            {
                best = i;
                bestPriority = priority;
            }
        }
        operation = m_Queued[best];
        m_Queued.erase(m_Queued.begin() + best);
        m_Integrating.push_back(operation);
    }
    SignalThreadProgress();

    operation->RunOnLoadingThread();
    // Asked before the status store: from then on the main thread may
    // complete and free the operation.
    bool loadsAhead = operation->AllowsLoadingAhead();
    operation->SetStatus(PreloadManagerOperation::kStatusPerformed);
    SignalThreadProgress();
    if (!loadsAhead)
        m_IntegrationSemaphore.WaitForSignal();
}

// ---------------------------------------------------------------------------
// Main thread

void PreloadManager::SignalThreadProgress()
{
    {
        std::lock_guard<std::mutex> lock(m_ProgressMutex);
        ++m_ThreadProgress;
    }
    m_ProgressChanged.notify_all();
}

uint64_t PreloadManager::GetThreadProgress()
{
    std::lock_guard<std::mutex> lock(m_ProgressMutex);
    return m_ThreadProgress;
}

void PreloadManager::WaitForThreadProgress(uint64_t seen)
{
    std::unique_lock<std::mutex> lock(m_ProgressMutex);
    m_ProgressChanged.wait(lock, [this, seen] { return m_ThreadProgress != seen; });
}

bool PreloadManager::IsThreadLoopActive()
{
    if (!m_Thread.IsRunning())
        return false;
    std::lock_guard<std::mutex> lock(m_ProgressMutex);
    return !m_ThreadLoopEnded;
}

PreloadManager::IntegrateResult PreloadManager::IntegrateOne(bool stopping)
{
    bool waitsForThread = false;
    return IntegrateOneStep(stopping, waitsForThread);
}

PreloadManager::IntegrateResult PreloadManager::IntegrateOneStep(bool stopping, bool& waitsForThread)
{
    TextureServices& textures = GetTextureServices();
    waitsForThread = false;

    if (!stopping && !m_Thread.IsRunning())
    {
        bool queued;
        {
            MutexAutoLock lock(m_Mutex);
            queued = !m_Queued.empty();
        }
        if (queued)
        {
            {
                std::lock_guard<std::mutex> lock(m_ProgressMutex);
                m_ThreadLoopEnded = false;
            }
            m_ThreadDomain.store(GetScriptingServices().GetCurrentDomain());
            if (!m_Thread.Run(&PreloadManager::LoadingThreadEntry, this, kThreadStackSize))
            {
                m_ThreadDomain.store(nullptr);
                return kIntegrateThreadFailed;
            }
        }
    }

    textures.UploadPendingTextures();
    textures.IntegrateProceduralTextures(stopping);

    PreloadManagerOperation* head;
    {
        MutexAutoLock lock(m_Mutex);
        if (m_Integrating.empty())
        {
            // Whatever is queued waits for the thread to take it.
            waitsForThread = IsThreadLoopActive();
            return kIntegrateIdle;
        }
        head = m_Integrating[0];
    }

    // Read before the step: the final step waits for a status the thread set
    // before this frame's integration began.
    int status = head->GetStatus();
    if (!head->IntegrateStep(GetTimeSliceForPriority(GetLoadingPriority())))
        return kIntegrateInProgress;
    if (status != PreloadManagerOperation::kStatusPerformed)
    {
        // The thread is still performing the head: the next step is its.
        waitsForThread = m_Thread.IsRunning();
        return kIntegrateInProgress;
    }
    if (!stopping && !head->GetAllowSceneActivation())
        return kIntegrateHeld;

    {
        MutexAutoLock lock(m_Mutex);
        m_Integrating.erase(m_Integrating.begin());
    }
    if (m_ReportedHeld == head)
        m_ReportedHeld = nullptr;

    head->FinishOnMainThread();
    if (!head->AllowsLoadingAhead())
        m_IntegrationSemaphore.Signal();
    head->SetStatus(PreloadManagerOperation::kStatusComplete);
    head->NotifyWaiter();
    head->Release(); // the manager's reference
    return kIntegrateCompleted;
}

bool PreloadManager::AnyDemandsImmediateCompletion()
{
    MutexAutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Queued.size(); ++i)
        if (m_Queued[i]->DemandsImmediateCompletion())
            return true;
    for (size_t i = 0; i < m_Integrating.size(); ++i)
        if (m_Integrating[i]->DemandsImmediateCompletion())
            return true;
    return false;
}

void PreloadManager::Tick()
{
    if (AnyDemandsImmediateCompletion())
        // A held queue was reported by DrainAll; the next tick tries again.
        (void)DrainAll();
    else
        IntegrateOne(false);
}

void PreloadManager::ReportHeldOperation(PreloadManagerOperation* operation)
{
    // Once per held operation: Tick drains every frame while an operation
    // demands completion behind it.
    if (m_ReportedHeld == operation)
        return;
    m_ReportedHeld = operation;
    WarningString("Stopped waiting for all loading operations: an operation whose allowSceneActivation is false "
                  "holds the queue, and the operations queued after it complete once it is allowed");
}

bool PreloadManager::DrainAll()
{
    return Drain(nullptr);
}

bool PreloadManager::DrainUntilDone(const PreloadManagerOperation& operation)
{
    return Drain(&operation) && operation.IsDone();
}

bool PreloadManager::Drain(const PreloadManagerOperation* until)
{
    LoadingClock& clock = GetLoadingClock();
    int rememberedPriority = GetLoadingPriority();
    SetLoadingPriority(Thread::kHighPriority);

    bool drained = true;
    while (HasWork() && (until == nullptr || !until->IsDone()))
    {
        // Read before the step: a thread step during it ends the wait below at once.
        const uint64_t seen = GetThreadProgress();
        bool waitsForThread = false;
        IntegrateResult result = IntegrateOneStep(false, waitsForThread);
        if (result == kIntegrateHeld)
        {
            PreloadManagerOperation* head;
            {
                MutexAutoLock lock(m_Mutex);
                head = m_Integrating.empty() ? nullptr : m_Integrating[0];
            }
            ReportHeldOperation(head);
            drained = false;
            break;
        }
        if (result == kIntegrateThreadFailed)
        {
            drained = false;
            break;
        }
        if (waitsForThread)
            WaitForThreadProgress(seen);
        else if (result != kIntegrateCompleted)
        {
            // The head asked for another frame (a used-up slice, a busy lock).
            clock.Sleep(kStepSleepSeconds);
            clock.Sleep(kDrainExtraSleepSeconds);
        }
    }

    SetLoadingPriority(rememberedPriority);
    return drained;
}

void PreloadManager::Stop()
{
    LoadingClock& clock = GetLoadingClock();
    m_Thread.SignalQuit();
    m_QueueSemaphore.Signal();

    // What the thread took is performed and finished, activation or not,
    // until the thread has left its loop and nothing it took is left.
    for (;;)
    {
        const uint64_t seen = GetThreadProgress();
        bool integrating;
        {
            MutexAutoLock lock(m_Mutex);
            integrating = !m_Integrating.empty();
        }
        if (!IsThreadLoopActive() && !integrating)
            break;
        bool waitsForThread = false;
        const IntegrateResult result = IntegrateOneStep(true, waitsForThread);
        if (waitsForThread)
            WaitForThreadProgress(seen);
        else if (result != kIntegrateCompleted)
            clock.Sleep(kStepSleepSeconds); // the head asked for another frame
    }
    m_Thread.WaitForExit(true);

    dynamic_array<PreloadManagerOperation*> dropped(kMemManager);
    {
        MutexAutoLock lock(m_Mutex);
        // Under the mutex: Enqueue signals under it, so no signal is lost or
        // sent to a destroyed semaphore.
        m_QueueSemaphore.Destroy();
        // Create reports a refusal itself; the queue then drains without waking.
        (void)m_QueueSemaphore.Create();
        dropped.swap(m_Queued);
        m_ThreadDomain.store(nullptr);
    }
    m_ReportedHeld = nullptr;

    // Outside the mutex: cleanups are coroutine code and may queue work.
    for (size_t i = 0; i < dropped.size(); ++i)
    {
        dropped[i]->DropWaiter();
        dropped[i]->Release();
    }
}

// ---------------------------------------------------------------------------
// The process-wide manager

namespace
{
std::atomic<PreloadManager*> s_PreloadManager{nullptr};

Mutex& PreloadManagerCreationMutex()
{
    static Mutex mutex;
    return mutex;
}
}

void CreatePreloadManager()
{
    GetPreloadManager();
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager.load(std::memory_order_acquire);
}

PreloadManager& GetPreloadManager()
{
    PreloadManager* manager = s_PreloadManager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    // Operations may be created on the loading thread as well as the main one.
    MutexAutoLock lock(PreloadManagerCreationMutex());
    manager = s_PreloadManager.load(std::memory_order_acquire);
    if (manager == nullptr)
    {
        manager = new PreloadManager();
        s_PreloadManager.store(manager, std::memory_order_release);
    }
    return *manager;
}

void DestroyPreloadManager()
{
    PreloadManager* manager = GetPreloadManagerPtr();
    if (manager == nullptr)
        return;
    // Stopped while still reachable: what finishes now may queue more work,
    // which the destructor's own stop then drops.
    manager->Stop();
    {
        MutexAutoLock lock(PreloadManagerCreationMutex());
        s_PreloadManager.store(nullptr, std::memory_order_release);
    }
    delete manager;
}
