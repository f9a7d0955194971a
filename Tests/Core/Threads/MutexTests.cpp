/*
 * Checks that a mutex locked twice by one thread refuses another thread's TryLock, and accepts it
 * once both locks are released.
 */
#include <gtest/gtest.h>
#include <thread>
#include "Runtime/Core/Threads/Mutex.h"

namespace mutex_tests
{
TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    Mutex m;
    m.Lock();
    m.Lock();
    bool otherGot = true;
    std::thread([&] { otherGot = m.TryLock(); }).join();
    EXPECT_FALSE(otherGot);
    m.Unlock();
    m.Unlock();
    std::thread([&] { otherGot = m.TryLock(); if (otherGot) m.Unlock(); }).join();
    EXPECT_TRUE(otherGot);
}
} // namespace mutex_tests
