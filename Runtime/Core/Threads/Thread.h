#pragma once
#include <atomic>
#include <cstddef>
#include <ctime>
#include <pthread.h>
#include "Runtime/Core/Threads/ThreadUtility.h"

class Thread;

// Entry of an engine thread: receives the user data, returns the exit value.
typedef int (*ThreadEntryFunction)(void* userData);

// The OS side of a Thread: the handle, the priority the OS gave the thread at
// creation and the affinity mask handed to Thread::Run.
class PlatformThread
{
public:
    PlatformThread();
    ~PlatformThread();

    // Creates the OS thread running Thread::RunThreadWrapper. Returns the
    // pthread error code (0 on success); on failure no handle exists.
    int Create(Thread* thread, size_t stackSize, int affinityMask);
    // Joins and forgets the OS thread; reports a self-join and join errors.
    void Join(const Thread* thread);
    // Moves the OS priority to the one that matches thread->GetPriority().
    void UpdatePriority(const Thread* thread) const;

    bool HasThread() const;
    bool IsCurrentThread() const;
    int GetDefaultPriority() const { return m_DefaultPriority; }
    int GetAffinityMask() const { return m_AffinityMask; }

    // OS priority for an engine priority (0 lowest, 1 below normal, 2 normal,
    // 4 highest) within the policy's [minimum, maximum].
    static int ComputeOSPriority(int enginePriority, int defaultPriority, int minimum, int maximum);

private:
    // Guards the handle: the new thread may look at it (a self-join) before
    // pthread_create has returned it to the creator.
    mutable pthread_mutex_t m_HandleLock;
    pthread_t m_Thread;
    bool m_HasThread;       // pthread_t has no null value of its own
    int m_DefaultPriority;  // read from the OS right after creation; 0 when the read failed
    int m_AffinityMask;     // stored only: this platform does not pin threads
};

class Thread
{
public:
    enum Priority
    {
        kLowPriority = 0,
        kBelowNormalPriority = 1,
        kNormalPriority = 2,
        kHighPriority = 4
    };

    Thread();
    // Leaves the OS thread alone: an owner that ran the thread joins it first.
    ~Thread();

    // Starts the OS thread. stackSize 0 takes the platform default. Returns
    // false (after reporting) when the OS refused to create the thread; the
    // thread is then not running.
    [[nodiscard]] bool Run(ThreadEntryFunction entry, void* userData, size_t stackSize = 0, int affinityMask = -1);
    // Optionally asks the body to quit, then joins it. Joining a thread that
    // never ran, or a second time, does nothing.
    void WaitForExit(bool signalQuit = true);
    void SignalQuit();

    bool IsRunning() const { return m_Running.load(); }
    bool IsQuitSignaled() const { return m_Quit.load(); }

    // Kept as given even where the OS scheduler ignores priorities.
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority.load(); }

    // The full name stays with the engine; the OS gets its first 15 bytes.
    // Not copied: the text must outlive the thread.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    bool IsCurrentThread() const { return m_Platform.IsCurrentThread(); }
    const PlatformThread& GetPlatformThread() const { return m_Platform; }

    // Suspends the calling thread once; an interrupted sleep is not resumed.
    static void Sleep(double seconds);
    // The interval Sleep hands to nanosleep: whole seconds rounded down and
    // the rest at microsecond resolution.
    static timespec ComputeSleepInterval(double seconds);
    static ThreadId GetCurrentThreadID();
    static bool EqualsCurrentThreadID(ThreadId id);

    // Start routine of every engine thread.
    static void* RunThreadWrapper(void* thread);

private:
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    friend class PlatformThread;

    PlatformThread m_Platform;
    void* m_UserData;
    ThreadEntryFunction m_EntryPoint;
    std::atomic<bool> m_Running; // seq_cst stores: each write is followed by a full barrier
    std::atomic<bool> m_Quit;
    std::atomic<int> m_Priority; // SetPriority may be called from any thread
    const char* m_Name;
};

// What every engine thread runs around its body, on that thread: its memory
// set up (a temporary allocator of the default size) and its name given to
// the OS; then that memory freed. The platform layers' threads run the same
// (the core installs it as their setup).
void EnterEngineThread(const char* name, int affinityMask);
void LeaveEngineThread();

// Fatal paths consult this before trapping; never set on this platform.
bool AvoidTrapOnFatalError();

// The OS takes thread names of at most 15 bytes; cuts `name` into `out`
// (16 bytes) without splitting a UTF-8 sequence.
void MakeOSThreadName(const char* name, char out[16]);
