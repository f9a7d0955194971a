/*
 * Implements PlatformMutex directly over a pthread mutex, which the constructor makes recursive
 * through a temporary attribute object.
 */
#include "Runtime/Core/Threads/Mutex.h"

PlatformMutex::PlatformMutex()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

PlatformMutex::~PlatformMutex() { pthread_mutex_destroy(&m_Mutex); }
void PlatformMutex::Lock() { pthread_mutex_lock(&m_Mutex); }
void PlatformMutex::Unlock() { pthread_mutex_unlock(&m_Mutex); }
// A non-zero result, such as EBUSY while another thread holds the lock, becomes false.
bool PlatformMutex::TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }
