/*
 * Runs small bodies on engine and platform threads and checks what they observed. A test hands the
 * body a pointer to a struct, the body fills it in, and the join in WaitForExit makes its plain
 * fields readable; where the test must look earlier, a semaphore or an atomic orders the two
 * sides. Error reports are read back through a console hook. Some tests change process-wide state,
 * such as the hook, the recorded main thread and the platform thread setup, so the order in which
 * they set and restore it matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>
#include "Platform/Threads/PlatformWorkerThread.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/CountingSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

namespace thread_tests
{
namespace
{
// Collects console output of every thread while installed.
class ConsoleCapture
{
public:
    // Hook and lines are shared by the whole process, and the destructor removes the hook instead
    // of restoring an earlier one, so captures must not overlap.
    ConsoleCapture() { SetConsolePrintHook(Hook); Lines().clear(); }
    ~ConsoleCapture() { SetConsolePrintHook(nullptr); }

    static std::string All()
    {
        std::lock_guard<std::mutex> lock(Lock());
        std::string all;
        for (const std::string& line : Lines())
            all += line;
        return all;
    }

private:
    // Function-local statics are built on first use and can be reached from the static Hook, which
    // gets no object to work on.
    static std::mutex& Lock() { static std::mutex m; return m; }
    static std::vector<std::string>& Lines() { static std::vector<std::string> v; return v; }
    static int Hook(LogType, const char* format, va_list args)
    {
        char buffer[1024];
        // Formats into a local buffer before taking the lock; text beyond 1023 characters is cut.
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(Lock());
        Lines().push_back(buffer);
        return 0;
    }
};

// Waits for the running flag without joining, so the platform thread is still held afterwards. The
// body must end by itself.
void SpinUntilStopped(const Thread& thread)
{
    while (thread.IsRunning())
        Thread::Sleep(0.001);
}

// The data must be the Thread that runs this body. It ends on a quit request alone, so a join that
// sends none would block.
int LoopUntilQuit(void* data)
{
    Thread* self = static_cast<Thread*>(data);
    while (!self->IsQuitSignaled())
        Thread::Sleep(0.001);
    return 0;
}

TEST(Thread, NewThreadIsIdleWithNormalPriority)
{
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_EQ(Thread::kNormalPriority, thread.GetPriority());
    EXPECT_EQ(nullptr, thread.GetName());
    // Nothing to join.
    ConsoleCapture console;
    // Joining a thread that was not started must return without reporting an error.
    thread.WaitForExit();
    EXPECT_EQ("", ConsoleCapture::All());
}

TEST(Thread, WaitForExitSignalsQuitAndJoins)
{
    Thread thread;
    ASSERT_TRUE(thread.Run(LoopUntilQuit, &thread));
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_TRUE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
    // The join also gives up the platform handle, which is what lets the same object run again.
    EXPECT_FALSE(thread.GetPlatformThread().HasThread());

    // Runs again after being joined; Run clears the old quit request.
    ASSERT_TRUE(thread.Run(LoopUntilQuit, &thread));
    EXPECT_FALSE(thread.IsQuitSignaled());
    // WaitForExit(false) just joins, so the quit request has to come first.
    thread.SignalQuit();
    thread.WaitForExit(false);
    EXPECT_FALSE(thread.IsRunning());
}

// Plain fields are enough, since the test reads them after the join.
struct CountingBody
{
    Thread* thread;
    int iterations;
    bool finished;
};

int CountToTwentyUnlessQuit(void* data)
{
    CountingBody* body = static_cast<CountingBody*>(data);
    // A quit request would end the loop early, so a count of 20 shows that WaitForExit(false) sent
    // none.
    while (body->iterations < 20 && !body->thread->IsQuitSignaled())
    {
        ++body->iterations;
        Thread::Sleep(0.001);
    }
    body->finished = true;
    return body->iterations;
}

TEST(Thread, WaitForExitWithoutQuitLetsBodyFinishByItself)
{
    Thread thread;
    CountingBody body = {&thread, 0, false};
    ASSERT_TRUE(thread.Run(CountToTwentyUnlessQuit, &body));
    thread.WaitForExit(false);
    EXPECT_TRUE(body.finished);
    EXPECT_EQ(20, body.iterations);
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
}

int ReturnAtOnce(void*) { return 7; }

TEST(Thread, BodyClearsRunningWhenItReturns)
{
    Thread thread;
    ASSERT_TRUE(thread.Run(ReturnAtOnce, nullptr, 256 * 1024));
    SpinUntilStopped(thread);
    // Finished and joined are separate states: the running flag falls when the body returns, the
    // platform handle stays until WaitForExit.
    EXPECT_TRUE(thread.GetPlatformThread().HasThread()) << "not joined yet";
    thread.WaitForExit();
    EXPECT_FALSE(thread.GetPlatformThread().HasThread());
}

// ---------------------------------------------------------------------------
// Names

struct NameProbe
{
    char osName[32];
    ThreadId id;
};

// Runs on the thread under test, since pthread_self names the caller.
int ReadOwnName(void* data)
{
    NameProbe* probe = static_cast<NameProbe*>(data);
    pthread_getname_np(pthread_self(), probe->osName, sizeof(probe->osName));
    probe->id = Thread::GetCurrentThreadID();
    return 0;
}

TEST(Thread, OSGetsNameCutTo15BytesEngineKeepsFullName)
{
    Thread thread;
    thread.SetName("BatchDeleteObjects");
    NameProbe probe = {};
    ASSERT_TRUE(thread.Run(ReadOwnName, &probe));
    thread.WaitForExit();
    // The name has 18 characters, of which the OS takes 15 plus the terminator; GetName still
    // returns the engine's own full copy.
    EXPECT_STREQ("BatchDeleteObje", probe.osName);
    EXPECT_STREQ("BatchDeleteObjects", thread.GetName());
    EXPECT_FALSE(pthread_equal(probe.id, Thread::GetCurrentThreadID()));
}

TEST(Thread, OSNameCutKeepsWholeUTF8Sequences)
{
    // Room for 15 bytes and the terminator.
    char out[16];
    MakeOSThreadName("Loader", out);
    EXPECT_STREQ("Loader", out);
    MakeOSThreadName("123456789012345", out);
    EXPECT_STREQ("123456789012345", out);
    // 14 ASCII bytes then a two-byte sequence that would straddle the cut.
    MakeOSThreadName("12345678901234\xc3\xa9x", out);
    // A cut at 15 bytes would keep \xc3 without its second byte, so the cut moves back to 14. In
    // the next case 13 + 2 = 15 bytes fit and just the x is lost.
    EXPECT_STREQ("12345678901234", out);
    // 13 ASCII bytes then a two-byte sequence that fits exactly.
    MakeOSThreadName("1234567890123\xc3\xa9x", out);
    EXPECT_STREQ("1234567890123\xc3\xa9", out);
}

// ---------------------------------------------------------------------------
// Priorities

TEST(Thread, OSPriorityForEnginePriority)
{
    // Engine priority 4 maps to the maximum, 2 to the default, 1 to halfway between minimum and
    // default, and 0 or an unknown value to the minimum.
    struct Case
    {
        int priority;
        int defaultPriority;
        int minimum;
        int maximum;
        int expected;
    };
    const Case cases[] = {
        {4, 10, 1, 99, 99},
        {2, 10, 1, 99, 10},
        {1, 10, 1, 99, 5},  // 1 + (10 - 1) / 2
        {0, 10, 1, 99, 1},
        {3, 10, 1, 99, 1},  // unknown values take the minimum
        {1, -5, 0, 10, -2}, // division truncates toward zero: 0 + (-5) / 2
        {4, 0, 0, 0, 0},    // normal scheduler: every priority is 0
        {1, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PlatformThread::ComputeOSPriority(c.priority, c.defaultPriority, c.minimum, c.maximum))
            << c.priority << " " << c.defaultPriority;
}

TEST(Thread, PriorityIsKeptUnderNormalScheduler)
{
    Thread thread;
    thread.SetPriority(Thread::kHighPriority);
    ASSERT_TRUE(thread.Run(LoopUntilQuit, &thread));
    // With the normal scheduler's range of 0 to 0 the OS value is the same for every priority, so
    // it could not tell high from low; the Thread has to remember the engine value.
    EXPECT_EQ(Thread::kHighPriority, thread.GetPriority());
    thread.SetPriority(Thread::kLowPriority);
    EXPECT_EQ(Thread::kLowPriority, thread.GetPriority());
    // Called without an argument, WaitForExit also requests the quit that LoopUntilQuit waits for.
    thread.WaitForExit();
}

// Threads inherit the creator's scheduling, so a creator under the round-robin
// policy (priorities 1..99) makes the priority mapping observable.
struct PriorityProbe
{
    // Holds the new thread back until the creator has read its default priority or changed its
    // priority.
    CountingSemaphore go;
    // Lies outside the round-robin range, so a body that did not run cannot pass for a result.
    int observed = -1;
};

int ReadOwnPriorityWhenReleased(void* data)
{
    PriorityProbe* probe = static_cast<PriorityProbe*>(data);
    probe->go.WaitForSignal();
    int policy = 0;
    sched_param param = {};
    pthread_getschedparam(pthread_self(), &policy, &param);
    probe->observed = param.sched_priority;
    return 0;
}

TEST(Thread, PriorityMapsOntoRoundRobinRange)
{
    const int kCreatorPriority = 10;
    bool permitted = true;
    std::vector<std::pair<int, int> > results; // engine priority -> observed
    int defaultPriority = -1;
    int afterSetPriority = -1;

    // The policy is changed on a thread made for this purpose, so the test runner's own scheduling
    // stays as it was.
    std::thread creator([&] {
        sched_param param = {};
        param.sched_priority = kCreatorPriority;
        if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) != 0)
        {
            // GTEST_SKIP returns from the function it stands in, so the refusal is noted here and
            // the skip made after the join.
            permitted = false;
            return;
        }
        // The order fixes the indexes used below: results[0] is normal, [1] highest, [2] below
        // normal, [3] lowest.
        for (int priority : {2, 4, 1, 0})
        {
            Thread thread;
            thread.SetPriority(priority);
            PriorityProbe probe;
            ASSERT_TRUE(probe.go.Create());
            ASSERT_TRUE(thread.Run(ReadOwnPriorityWhenReleased, &probe));
            if (priority == 2)
                defaultPriority = thread.GetPlatformThread().GetDefaultPriority();
            probe.go.Signal();
            thread.WaitForExit(false);
            results.push_back(std::make_pair(priority, probe.observed));
        }

        // A running thread takes a new priority at once.
        Thread thread;
        PriorityProbe probe;
        ASSERT_TRUE(probe.go.Create());
        ASSERT_TRUE(thread.Run(ReadOwnPriorityWhenReleased, &probe));
        // The body is still waiting for go, so the change reaches a live thread before it reads
        // its priority.
        thread.SetPriority(Thread::kLowPriority);
        probe.go.Signal();
        thread.WaitForExit(false);
        afterSetPriority = probe.observed;
    });
    creator.join();
    if (!permitted)
        GTEST_SKIP() << "round-robin scheduling is not permitted here";

    EXPECT_EQ(kCreatorPriority, defaultPriority);
    const int minimum = sched_get_priority_min(SCHED_RR);
    const int maximum = sched_get_priority_max(SCHED_RR);
    // An ASSERT inside the lambda leaves just the lambda, so the list may be short; this check
    // guards the indexing below.
    ASSERT_EQ(4u, results.size());
    EXPECT_EQ(kCreatorPriority, results[0].second) << "normal keeps the inherited priority";
    EXPECT_EQ(maximum, results[1].second) << "highest, set before Run";
    // With a range of 1 to 99 this is 1 + (10 - 1) / 2 = 5.
    EXPECT_EQ(minimum + (kCreatorPriority - minimum) / 2, results[2].second) << "below normal";
    EXPECT_EQ(minimum, results[3].second) << "lowest";
    EXPECT_EQ(minimum, afterSetPriority);
}

// ---------------------------------------------------------------------------
// Failures

TEST(Thread, FailedCreationIsReportedAndLeavesThreadStopped)
{
    ConsoleCapture console;
    Thread thread;
    thread.SetName("Impossible");
    // No address space holds a stack of half the pointer range.
    EXPECT_FALSE(thread.Run(ReturnAtOnce, nullptr, SIZE_MAX / 2));
    // A failed Run must take back the running flag and hold no handle, so that the WaitForExit at
    // the end has nothing to join.
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.GetPlatformThread().HasThread());
    EXPECT_NE(std::string::npos, ConsoleCapture::All().find("Could not create thread 'Impossible'"))
        << ConsoleCapture::All();
    thread.WaitForExit();
}

struct SelfJoinBody
{
    Thread* thread;
    // Atomic because the test polls it while the thread is still alive.
    std::atomic<bool> done{false};
};

int JoinSelf(void* data)
{
    SelfJoinBody* body = static_cast<SelfJoinBody*>(data);
    body->thread->WaitForExit(false);
    body->done = true;
    return 0;
}

TEST(Thread, SelfJoinReportsBothErrorsAndDoesNotBlock)
{
    ConsoleCapture console;
    Thread thread;
    thread.SetName("Joiner");
    SelfJoinBody body;
    body.thread = &thread;
    ASSERT_TRUE(thread.Run(JoinSelf, &body));
    // Polls instead of joining, because the thread's own WaitForExit has already used up the
    // platform handle, as checked below.
    while (!body.done)
        Thread::Sleep(0.001);

    std::string output = ConsoleCapture::All();
    EXPECT_NE(std::string::npos, output.find("***Thread 'Joiner' tried to join itself!***")) << output;
    char joinError[64];
    // pthread_join answers a self-join with EDEADLK; its number differs between platforms, so the
    // expected text is built from the constant.
    snprintf(joinError, sizeof(joinError), "Error joining threads: %d", EDEADLK);
    EXPECT_NE(std::string::npos, output.find(joinError)) << output;
    EXPECT_FALSE(thread.GetPlatformThread().HasThread());
    thread.WaitForExit(); // nothing left to join
}

// ---------------------------------------------------------------------------
// Sleep

TEST(Thread, SleepIntervalSplitsSecondsAtMicrosecondResolution)
{
    // 0.0015 s is 1500 microseconds, so 1500000 ns. 1.1 - 1 is not exactly 0.1 in binary, and the
    // error far below a microsecond must vanish. 16777217 is 2^24 + 1, which a float cannot hold,
    // so the seconds must stay double throughout.
    struct Case
    {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    };
    const Case cases[] = {
        {0.0015, 0, 1500000},
        {2.5, 2, 500000000},
        {0.0, 0, 0},
        {1.0, 1, 0},
        {0.0000004, 0, 0},           // below a microsecond
        {1.1, 1, 100000000},
        {16777217.25, 16777217, 250000000}, // beyond single precision
    };
    for (const Case& c : cases)
    {
        timespec interval = Thread::ComputeSleepInterval(c.seconds);
        EXPECT_EQ(c.wholeSeconds, static_cast<long>(interval.tv_sec)) << c.seconds;
        EXPECT_EQ(c.nanoseconds, interval.tv_nsec) << c.seconds;
    }
    // Refused by the platform: returns at once.
    EXPECT_LT(Thread::ComputeSleepInterval(-0.5).tv_sec, 0);
    Thread::Sleep(-0.5);
}

TEST(Thread, AvoidTrapOnFatalErrorIsOff)
{
    EXPECT_FALSE(AvoidTrapOnFatalError());
}

// The engine start-up records its thread as the main one while threads it
// started already (the file reader's) ask whether they are it.
TEST(Thread, MainThreadIsRecordedWhileOtherThreadsAskForIt)
{
    std::atomic<bool> stop{false};
    std::atomic<int> answeredMain{0};
    std::atomic<int> asked{0};
    std::thread other([&] {
        // Asks at least once even if the 1000 recordings are over before this thread gets to run.
        while (!stop.load() || asked.load() == 0)
        {
            if (CurrentThreadIsMainThread())
                answeredMain.fetch_add(1);
            asked.fetch_add(1);
        }
    });
    // Records the same thread again and again; the other thread must not see itself as the main
    // one at any moment in between.
    for (int i = 0; i < 1000; ++i)
        SetCurrentThreadAsMainThread();
    stop.store(true);
    other.join();
    EXPECT_TRUE(CurrentThreadIsMainThread());
    EXPECT_TRUE(pthread_equal(GetMainThreadID(), pthread_self()));
    EXPECT_GT(asked.load(), 0);
    EXPECT_EQ(answeredMain.load(), 0);
}

// What a platform layer's thread saw of itself.
struct WorkerThreadView
{
    PlatformWorkerThread* thread = nullptr;
    bool hadTemporaryStack = false;
    bool wasCurrent = false;
    char osName[16] = {};
};

int LookAtWorkerThread(void* data)
{
    WorkerThreadView& view = *static_cast<WorkerThreadView*>(data);
    // A thread without a temporary stack has no block to serve the 32 bytes from and gets null. A
    // block that was served is freed at once, leaving the stack as it was.
    if (void* block = t_ThreadTempAllocator->TryAllocateInBlock(32))
    {
        view.hadTemporaryStack = true;
        EXPECT_TRUE(t_ThreadTempAllocator->TryFreeTop(block));
    }
    // Has to be asked on the thread itself; the test asks again from outside after the join and
    // expects false.
    view.wasCurrent = view.thread->IsCurrentThread();
    pthread_getname_np(pthread_self(), view.osName, sizeof(view.osName));
    return 0;
}

// The platform layers' threads get the engine's memory set-up and name (the
// setup the core installs at start); without a setup they run bare.
TEST(PlatformWorkerThread, RunsTheEngineThreadSetupOnceInstalled)
{
    const PlatformThreadSetup* engineSetup = PlatformThreadSetupSlot().load();
    ASSERT_NE(nullptr, engineSetup);
    struct Case
    {
        bool withSetup;
        bool temporaryStack;
        const char* osName;
    };
    const Case cases[] = {{true, true, "KitUpdateThread"}, {false, false, ""}};
    for (const Case& c : cases)
    {
        PlatformWorkerThread thread;
        // The first 15 bytes are "KitUpdateThread", the name expected from the OS.
        thread.SetName("KitUpdateThreadOfTheTest");
        WorkerThreadView view;
        view.thread = &thread;
        SetPlatformThreadSetup(c.withSetup ? engineSetup : nullptr);
        const bool ran = thread.Run(&LookAtWorkerThread, &view);
        thread.WaitForExit();
        // Put back before the first ASSERT on the run, so a failure cannot leave later tests
        // without the engine's setup.
        SetPlatformThreadSetup(engineSetup); // the thread read it as it started
        ASSERT_TRUE(ran);
        thread.WaitForExit(); // a second join does nothing
        EXPECT_FALSE(thread.IsCurrentThread());
        EXPECT_TRUE(view.wasCurrent) << c.withSetup;
        EXPECT_EQ(c.temporaryStack, view.hadTemporaryStack) << c.withSetup;
        // Without a setup the thread keeps whatever name the OS gave it, so the test can just rule
        // out the one from SetName.
        if (c.withSetup)
            EXPECT_STREQ(c.osName, view.osName);
        else
            EXPECT_STRNE("KitUpdateThread", view.osName);
    }
}
}
} // namespace thread_tests
