/*
 * Runs an entry function on a pthread and tracks its state. Thread::Run stores the entry and its
 * argument, then PlatformThread::Create starts RunThreadWrapper, which sets up the engine's
 * per-thread state, calls the entry and tears that state down; WaitForExit joins the thread. The
 * pthread handle and m_HasThread are read from several threads, so m_HandleLock guards them.
 * Setting m_Quit is only a request: nothing here stops an entry function that ignores it.
 */
#include "Runtime/Core/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>
#include "Platform/Threads/PlatformWorkerThread.h"
#include "Platform/Time/PlatformClock.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HeapManager.h"

namespace
{
// Looked up once: the naming call is optional on the platforms this runs on.
typedef int (*SetThreadNameFunction)(pthread_t, const char*);

SetThreadNameFunction GetSetThreadNameFunction()
{
    static SetThreadNameFunction s_Function =
        reinterpret_cast<SetThreadNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    return s_Function;
}

void NameCurrentThread(const char* name)
{
    SetThreadNameFunction setName = GetSetThreadNameFunction();
    if (setName == nullptr)
        return;
    char osName[16];
    MakeOSThreadName(name, osName);
    setName(pthread_self(), osName);
}

// The affinity mask reaches these hooks; threads are not pinned on this platform.
void ThreadStartHook(int /*affinityMask*/) {}
void ThreadExitHook() {}
}

// Keeps at most 15 bytes plus the terminator, the longest thread name Linux accepts.
void MakeOSThreadName(const char* name, char out[16])
{
    size_t length = strnlen(name, 15);
    // When the cut falls inside a UTF-8 sequence, drop the partial sequence.
    if (name[length] != '\0')
    {
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a lead byte.
        // With 14 ASCII letters followed by a two-byte character, length starts at 15 on the
        // second byte and ends at 14, dropping both bytes.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(out, name, length);
    out[length] = '\0';
}

bool AvoidTrapOnFatalError()
{
    return false;
}

// ---------------------------------------------------------------------------
// PlatformThread

namespace
{
class HandleLock
{
public:
    explicit HandleLock(pthread_mutex_t& mutex) : m_Mutex(mutex) { pthread_mutex_lock(&m_Mutex); }
    ~HandleLock() { pthread_mutex_unlock(&m_Mutex); }
private:
    pthread_mutex_t& m_Mutex;
};
}

PlatformThread::PlatformThread()
    : m_Thread()
    , m_HasThread(false)
    , m_DefaultPriority(0)
    , m_AffinityMask(-1)
{
    pthread_mutex_init(&m_HandleLock, nullptr);
}

PlatformThread::~PlatformThread()
{
    pthread_mutex_destroy(&m_HandleLock);
}

bool PlatformThread::HasThread() const
{
    HandleLock lock(m_HandleLock);
    return m_HasThread;
}

int PlatformThread::Create(Thread* thread, size_t stackSize, int affinityMask)
{
    // Stored before pthread_create because the new thread reads the mask in RunThreadWrapper,
    // perhaps before this call returns.
    m_AffinityMask = affinityMask;

    pthread_attr_t attr;
    pthread_attr_t* attrPtr = nullptr;
    // A stack size of 0 leaves attrPtr null, which gives the thread the default attributes.
    if (stackSize != 0)
    {
        pthread_attr_init(&attr);
        int result = pthread_attr_setstacksize(&attr, stackSize);
        if (result != 0)
        {
            pthread_attr_destroy(&attr);
            return result;
        }
        attrPtr = &attr;
    }

    // Held across pthread_create so that a new thread calling IsCurrentThread waits until both
    // m_Thread and m_HasThread are written.
    HandleLock lock(m_HandleLock);
    int result = pthread_create(&m_Thread, attrPtr, Thread::RunThreadWrapper, thread);
    if (attrPtr != nullptr)
        pthread_attr_destroy(attrPtr);
    if (result != 0)
        return result;
    m_HasThread = true;

    // The priority the thread starts with becomes the level that kNormalPriority maps back to.
    int policy = 0;
    sched_param param;
    memset(&param, 0, sizeof(param));
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;
    return 0;
}

// Maps an engine priority into the policy's range. With a range of 1 to 99 and a default of 50,
// high gives 99, normal 50, below normal 1 + 49 / 2 = 25, and other values give 1.
int PlatformThread::ComputeOSPriority(int enginePriority, int defaultPriority, int minimum, int maximum)
{
    switch (enginePriority)
    {
        case Thread::kHighPriority:
            return maximum;
        case Thread::kNormalPriority:
            return defaultPriority;
        case Thread::kBelowNormalPriority:
            return minimum + (defaultPriority - minimum) / 2;
        default:
            return minimum;
    }
}

void PlatformThread::UpdatePriority(const Thread* thread) const
{
    HandleLock lock(m_HandleLock);
    if (!m_HasThread)
        return;
    int policy = 0;
    sched_param param;
    memset(&param, 0, sizeof(param));
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        return;
    int minimum = sched_get_priority_min(policy);
    int maximum = sched_get_priority_max(policy);
    int target = ComputeOSPriority(thread->GetPriority(), m_DefaultPriority, minimum, maximum);
    // Under a policy with a single level, such as SCHED_OTHER on Linux (0 to 0), the update ends
    // here.
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    pthread_setschedparam(m_Thread, policy, &param);
}

bool PlatformThread::IsCurrentThread() const
{
    HandleLock lock(m_HandleLock);
    return m_HasThread && pthread_equal(m_Thread, pthread_self()) != 0;
}

void PlatformThread::Join(const Thread* thread)
{
    pthread_t handle;
    {
        // The handle is copied and the lock released before the blocking join; otherwise a thread
        // that calls IsCurrentThread while being joined would deadlock with its joiner.
        HandleLock lock(m_HandleLock);
        if (!m_HasThread)
            return;
        handle = m_Thread;
    }

    PlatformJoinThread(handle, thread->GetName());
    // Cleared after the join, so a later Join finds no thread and returns at once.
    HandleLock lock(m_HandleLock);
    m_HasThread = false;
    m_Thread = pthread_t();
}

// ---------------------------------------------------------------------------
// Thread

Thread::Thread()
    : m_UserData(nullptr)
    , m_EntryPoint(nullptr)
    , m_Running(false)
    , m_Quit(false)
    , m_Priority(kNormalPriority)
    , m_Name(nullptr)
{
}

Thread::~Thread()
{
}

bool Thread::Run(ThreadEntryFunction entry, void* userData, size_t stackSize, int affinityMask)
{
    m_Quit = false;
    m_EntryPoint = entry;
    m_UserData = userData;
    // Set before creation: a short body may end (and clear it) before Run returns.
    m_Running = true;

    int result = m_Platform.Create(this, stackSize, affinityMask);
    if (result != 0)
    {
        m_Running = false;
        char message[512];
        snprintf(message, sizeof(message), "Could not create thread '%s' (stack size %zu): %s",
                 m_Name ? m_Name : "", stackSize, strerror(result));
        ErrorString(message);
        return false;
    }

    // A priority set before Run was only stored, as there was no thread to apply it to.
    if (m_Priority != kNormalPriority)
        m_Platform.UpdatePriority(this);
    return true;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (m_Running && signalQuit)
        SignalQuit();
    // Joins even when m_Running is already false, because a finished entry function still leaves a
    // handle to reclaim and perhaps cleanup in progress.
    m_Platform.Join(this);
    m_Running = false;
}

void Thread::SignalQuit()
{
    m_Quit = true;
}

void Thread::SetPriority(int priority)
{
    // Setting the value already stored makes no system call.
    if (m_Priority.exchange(priority) == priority)
        return;
    if (m_Running)
        m_Platform.UpdatePriority(this);
}

void EnterEngineThread(const char* name, int affinityMask)
{
    // The thread's temporary allocator, of the default size.
    GetHeapManager().ThreadInitialize(0);
    ThreadStartHook(affinityMask);
    if (name != nullptr)
        NameCurrentThread(name);
}

void LeaveEngineThread()
{
    GetHeapManager().ThreadCleanup();
    ThreadExitHook();
}

void* Thread::RunThreadWrapper(void* arg)
{
    Thread* thread = static_cast<Thread*>(arg);
    EnterEngineThread(thread->m_Name, thread->m_Platform.GetAffinityMask());

    int exitValue = thread->m_EntryPoint(thread->m_UserData);

    // From here m_Running says that the entry function has returned, not that the thread has
    // ended; LeaveEngineThread still runs on it.
    thread->m_Running = false;
    LeaveEngineThread();
    // Widening through intptr_t gives the int the size of a pointer and keeps its sign, so -1
    // survives the cast.
    return reinterpret_cast<void*>(static_cast<intptr_t>(exitValue));
}

timespec Thread::ComputeSleepInterval(double seconds)
{
    return PlatformSleepInterval(seconds);
}

void Thread::Sleep(double seconds)
{
    PlatformSleep(seconds);
}

ThreadId Thread::GetCurrentThreadID()
{
    return ::GetCurrentThreadID();
}

bool Thread::EqualsCurrentThreadID(ThreadId id)
{
    return pthread_equal(id, pthread_self()) != 0;
}
