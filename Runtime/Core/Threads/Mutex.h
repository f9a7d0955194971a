/*
 * Declares a recursive lock in two layers: Mutex forwards its calls to the PlatformMutex it owns,
 * and MutexAutoLock holds a Mutex for the length of a scope.
 */
#pragma once
#include <pthread.h>

// Recursive lock: the holder may lock again and must unlock as often.
class PlatformMutex
{
public:
    PlatformMutex();
    ~PlatformMutex();
    void Lock();
    void Unlock();
    [[nodiscard]] bool TryLock();
private:
    PlatformMutex(const PlatformMutex&) = delete;
    PlatformMutex& operator=(const PlatformMutex&) = delete;
    pthread_mutex_t m_Mutex;
};

class Mutex
{
public:
    void Lock() { m_Platform.Lock(); }
    void Unlock() { m_Platform.Unlock(); }
    // True adds one hold that needs its own Unlock, even when the caller already had the lock.
    [[nodiscard]] bool TryLock() { return m_Platform.TryLock(); }
private:
    PlatformMutex m_Platform;
};

// Scope guard for Mutex.
class MutexAutoLock
{
public:
    explicit MutexAutoLock(Mutex& m) : m_Mutex(m) { m_Mutex.Lock(); }
    ~MutexAutoLock() { m_Mutex.Unlock(); }
private:
    MutexAutoLock(const MutexAutoLock&) = delete;
    MutexAutoLock& operator=(const MutexAutoLock&) = delete;
    Mutex& m_Mutex;
};
