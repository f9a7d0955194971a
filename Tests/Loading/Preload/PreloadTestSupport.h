#pragma once
// Shared by the asynchronous-operation and preload-manager suites.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadingClock.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Tests/Common/HangGuard.h"

namespace preloadtest
{
// One counter for every recorded event, so tests compare the order of events
// on both threads.
inline std::atomic<int>& Sequence()
{
    static std::atomic<int> sequence{0};
    return sequence;
}
inline int NextSequence() { return Sequence().fetch_add(1) + 1; }

// Counts deletions of the operations a test made.
struct DeletionCounter
{
    std::atomic<int> deleted{0};
};

// A scriptable operation that records what the manager did with it.
class TestOperation : public PreloadManagerOperation
{
public:
    explicit TestOperation(DeletionCounter* counter = nullptr, int priority = 0)
        : m_Counter(counter)
    {
        SetPriority(priority);
    }

    // Configuration (set before the operation is queued, except where noted).
    std::atomic<bool> allowSceneActivation{true}; // may change at any time (main thread)
    bool loadsAhead = true;
    bool demandsCompletion = false;
    int integrateStepsNeeded = 1;          // IntegrateStep answers true on this call
    std::atomic<bool> integrateGate{true}; // false: IntegrateStep answers false
    float progressAfterRun = 1.0f;
    // Run blocks while this is set (may be cleared from any thread).
    std::atomic<bool> holdRun{false};
    // Run spins until the manager's stop has begun.
    PreloadManager* runUntilStopOf = nullptr;
    // Whose loading priority IntegrateStep and FinishOnMainThread record.
    PreloadManager* observedManager = nullptr;

    // Records.
    std::atomic<int> runCount{0};
    std::atomic<int> runSequence{0};
    std::atomic<bool> runOffMainThread{false};
    std::atomic<bool> runStarted{false};
    std::atomic<int> integrateCalls{0};
    std::atomic<int> lastSlice{-1};
    std::atomic<int> integratePriority{-1};
    std::atomic<int> finishCount{0};
    std::atomic<int> finishSequence{0};
    std::atomic<bool> finishOnMainThread{false};
    std::atomic<int> statusAtFinish{-1};
    std::atomic<int> priorityAtFinish{-1};

    bool GetAllowSceneActivation() const override { return allowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { allowSceneActivation = allow; }
    bool DemandsImmediateCompletion() const override { return demandsCompletion; }
    bool AllowsLoadingAhead() const override { return loadsAhead; }

    void RunOnLoadingThread() override
    {
        runStarted = true;
        runOffMainThread = !CurrentThreadIsMainThread();
        while (holdRun.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (runUntilStopOf != nullptr)
            while (!runUntilStopOf->IsStopRequested())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        runSequence = NextSequence();
        ++runCount;
        SetProgress(progressAfterRun);
    }

    bool IntegrateStep(int timeSliceMs) override
    {
        lastSlice = timeSliceMs;
        if (observedManager != nullptr)
            integratePriority = observedManager->GetLoadingPriority();
        int calls = ++integrateCalls;
        return integrateGate.load() && calls >= integrateStepsNeeded;
    }

    void FinishOnMainThread() override
    {
        finishSequence = NextSequence();
        ++finishCount;
        finishOnMainThread = CurrentThreadIsMainThread();
        statusAtFinish = GetStatus();
        if (observedManager != nullptr)
            priorityAtFinish = observedManager->GetLoadingPriority();
        SetProgress(1.0f);
    }

    // Lets a test finish an operation without the manager.
    void ForceStatus(int status) { SetStatus(status); }

protected:
    ~TestOperation() override
    {
        if (m_Counter != nullptr)
            ++m_Counter->deleted;
    }

private:
    DeletionCounter* m_Counter;
};

// Records the waiter calls made for one operation.
struct WaiterRecord
{
    int callbackCount = 0;
    int cleanupCount = 0;
    int callbackSequence = 0;
    int cleanupSequence = 0;
    bool callbackOnMainThread = false;
    bool doneAtCallback = false;
    const AsyncOperation* operation = nullptr;
    Object* behaviourSeen = nullptr;
};

inline void RecordCallback(Object* behaviour, void* data)
{
    WaiterRecord* record = static_cast<WaiterRecord*>(data);
    ++record->callbackCount;
    record->callbackSequence = NextSequence();
    record->callbackOnMainThread = CurrentThreadIsMainThread();
    record->doneAtCallback = record->operation != nullptr && record->operation->IsDone();
    record->behaviourSeen = behaviour;
}

inline void RecordCleanup(void* data)
{
    WaiterRecord* record = static_cast<WaiterRecord*>(data);
    ++record->cleanupCount;
    record->cleanupSequence = NextSequence();
}

// Ticks the manager as the player loop would until the condition holds. The
// frame bound only keeps a broken build from hanging the suite.
template<class Condition>
bool TickUntil(PreloadManager& manager, Condition condition, int maxFrames = 200000)
{
    for (int frame = 0; frame < maxFrames; ++frame)
    {
        if (condition())
            return true;
        manager.Tick();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return condition();
}

// Waits (without ticking) until the condition holds.
template<class Condition>
bool WaitUntil(Condition condition, int maxMilliseconds = 20000)
{
    for (int i = 0; i < maxMilliseconds * 10; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return condition();
}

// Collects console lines (errors and warnings included) while alive.
class CapturedLog
{
public:
    CapturedLog()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Buffer().clear();
        SetConsolePrintHook(&Hook);
    }
    ~CapturedLog() { SetConsolePrintHook(nullptr); }

    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Buffer();
    }
    int Count(const char* text) const
    {
        std::string all = Text();
        int count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::string& Buffer()
    {
        static std::string buffer;
        return buffer;
    }
    static int Hook(LogType, const char* format, va_list args)
    {
        char line[4096];
        vsnprintf(line, sizeof(line), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Buffer() += line;
        return 0;
    }
};

// A clock the test moves by hand. Sleeping advances it and yields briefly, so
// loops that sleep between polls still let the loading thread run.
class ManualClock : public LoadingClock
{
public:
    uint64_t GetNanoseconds() override { return m_Now.load(); }
    void Sleep(double seconds) override
    {
        Advance(static_cast<uint64_t>(seconds * 1e9));
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    void Advance(uint64_t nanoseconds) { m_Now += nanoseconds; }
    void AdvanceMilliseconds(double ms) { Advance(static_cast<uint64_t>(ms * 1e6)); }

private:
    std::atomic<uint64_t> m_Now{1000000000ull};
};

// Installs a clock for the life of the object.
class ScopedClock
{
public:
    explicit ScopedClock(LoadingClock* clock) { SetLoadingClock(clock); }
    ~ScopedClock() { SetLoadingClock(nullptr); }
};
}
