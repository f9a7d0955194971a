/*
 * Wraps an unnamed POSIX semaphore whose memory Create allocates and m_Semaphore holds, with null
 * meaning that none exists. Signal and WaitForSignal need a successful Create first; without one
 * they report an error and return.
 */
#include "Runtime/Core/Threads/CountingSemaphore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <semaphore.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
void ReportSemaphoreError(const char* operation, int error)
{
    char message[256];
    snprintf(message, sizeof(message), "Semaphore %s failed: %s", operation, strerror(error));
    ErrorString(message);
}
}

bool CountingSemaphore::Create()
{
    if (m_Semaphore != nullptr)
        Destroy();
    void* memory = MallocInternal(sizeof(sem_t), alignof(sem_t), kMemThread, 0, "", __LINE__);
    if (memory == nullptr)
        return false;
    sem_t* semaphore = static_cast<sem_t*>(memory);
    // The first 0 keeps the semaphore private to this process, the second starts its count at
    // zero, so a wait blocks until a Signal arrives.
    if (sem_init(semaphore, 0, 0) != 0)
    {
        // errno is read before FreeWithLabel, which could overwrite it.
        ReportSemaphoreError("creation", errno);
        FreeWithLabel(memory, kMemThread);
        return false;
    }
    m_Semaphore = semaphore;
    return true;
}

void CountingSemaphore::Destroy()
{
    if (m_Semaphore == nullptr)
        return;
    sem_destroy(static_cast<sem_t*>(m_Semaphore));
    FreeWithLabel(m_Semaphore, kMemThread);
    m_Semaphore = nullptr;
}

bool CountingSemaphore::Reset()
{
    // Pending signals are dropped: after three signals nobody waited for, the count is 0 again.
    Destroy();
    return Create();
}

void CountingSemaphore::Signal()
{
    if (m_Semaphore == nullptr)
    {
        ErrorString("Semaphore signalled before it was created");
        return;
    }
    if (sem_post(static_cast<sem_t*>(m_Semaphore)) != 0)
        ReportSemaphoreError("signal", errno);
}

void CountingSemaphore::WaitForSignal()
{
    if (m_Semaphore == nullptr)
    {
        // Waiting on nothing would block forever.
        ErrorString("Semaphore waited on before it was created");
        return;
    }
    // A signal handler can interrupt sem_wait with EINTR before it takes a count, so the wait
    // starts again.
    while (sem_wait(static_cast<sem_t*>(m_Semaphore)) != 0)
    {
        if (errno != EINTR)
        {
            ReportSemaphoreError("wait", errno);
            return;
        }
    }
}
