/*
 * Checks that the semaphore counts signals sent ahead of a wait, drops them on Reset, and wakes a
 * waiter for its own signals but not for interrupting POSIX ones. Waits that might block run on a
 * second thread, which sets a flag or counter once it gets through; the test thread signals, joins
 * and reads it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>
#include "Runtime/Core/Threads/CountingSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"

namespace counting_semaphore_tests
{
namespace
{
TEST(CountingSemaphore, HandleExistsOnlyBetweenCreateAndDestroy)
{
    CountingSemaphore semaphore;
    EXPECT_FALSE(semaphore.IsCreated());
    ASSERT_TRUE(semaphore.Create());
    EXPECT_TRUE(semaphore.IsCreated());
    semaphore.Destroy();
    EXPECT_FALSE(semaphore.IsCreated());
    // Destroying twice is allowed.
    semaphore.Destroy();
}

TEST(CountingSemaphore, SignalsBeforeTheWaitAreCounted)
{
    CountingSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create());
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    // Would block forever if a third signal had been invented.
    std::atomic<bool> woke{false};
    std::thread waiter([&] { semaphore.WaitForSignal(); woke = true; });
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(CountingSemaphore, ResetDropsPendingSignals)
{
    CountingSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create());
    for (int i = 0; i < 3; ++i)
        semaphore.Signal();
    ASSERT_TRUE(semaphore.Reset());
    EXPECT_TRUE(semaphore.IsCreated());
    std::atomic<bool> woke{false};
    std::thread waiter([&] { semaphore.WaitForSignal(); woke = true; });
    // Gives the waiter 50 ms in which it would take a signal left over from before the reset.
    Thread::Sleep(0.05);
    EXPECT_FALSE(woke) << "a signal from before the reset was taken";
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(CountingSemaphore, WakesWaiterOnAnotherThreadOncePerSignal)
{
    CountingSemaphore request;
    CountingSemaphore reply;
    ASSERT_TRUE(request.Create());
    ASSERT_TRUE(reply.Create());
    // Needs no atomic: the worker writes it before reply.Signal, and the test reads it between
    // that reply and its next request.
    int handled = 0;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
        {
            request.WaitForSignal();
            ++handled;
            reply.Signal();
        }
    });
    for (int i = 0; i < 100; ++i)
    {
        request.Signal();
        reply.WaitForSignal();
        EXPECT_EQ(i + 1, handled);
    }
    worker.join();
}

std::atomic<int> g_Interrupts{0};
void CountInterrupt(int) { ++g_Interrupts; }

TEST(CountingSemaphore, InterruptingSignalsDoNotEndTheWait)
{
    // Without SA_RESTART a handled signal makes a blocked wait fail with EINTR,
    // as the managed collector's suspend signals do.
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = CountInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ASSERT_EQ(0, sigaction(SIGUSR2, &action, &previous));

    CountingSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create());
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    g_Interrupts = 0;
    std::thread waiter([&] {
        started = true;
        semaphore.WaitForSignal();
        returned = true;
    });
    // The flag is set just before the wait, so early interrupts may arrive ahead of it; 50 of
    // them, 1 ms apart, give the wait time to block.
    while (!started)
        Thread::Sleep(0.001);
    for (int i = 0; i < 50; ++i)
    {
        pthread_kill(waiter.native_handle(), SIGUSR2);
        Thread::Sleep(0.001);
    }
    // Not compared with 50, because a POSIX signal already pending can absorb another of the same
    // number.
    EXPECT_GT(g_Interrupts.load(), 0);
    EXPECT_FALSE(returned) << "an interrupted wait returned without a signal";
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(returned);
    // The handler belongs to the whole process. It goes back after the join, when no more
    // interrupts are being sent to the waiter.
    sigaction(SIGUSR2, &previous, nullptr);
}
}
} // namespace counting_semaphore_tests
