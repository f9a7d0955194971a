#pragma once
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <semaphore.h>
#include "Platform/Log/PlatformLog.h"
#include "Platform/Memory/PlatformMemory.h"

// Counting semaphore of the platform layers and the engine (Core/Threads/
// CountingSemaphore.h is this): signals are counted, so a signal given before
// the wait is not lost. Holds one handle, null until Create and after
// Destroy; the handle's memory is counted under the engine's Thread label.
//
// Header only, so each platform library can use it without linking a
// library of its own for it.
class CountingSemaphore
{
public:
    CountingSemaphore() : m_Semaphore(nullptr) {}
    ~CountingSemaphore() { Destroy(); }

    // Creates the semaphore with a count of 0. Returns false (after reporting)
    // when the OS refused; the handle then stays null.
    [[nodiscard]] bool Create()
    {
        if (m_Semaphore != nullptr)
            Destroy();
        void* memory = PlatformAllocate(sizeof(sem_t), alignof(sem_t), kPlatformMemoryThread, __LINE__);
        if (memory == nullptr)
            return false;
        sem_t* semaphore = static_cast<sem_t*>(memory);
        if (sem_init(semaphore, 0, 0) != 0)
        {
            ReportError("creation", errno);
            PlatformFree(memory, kPlatformMemoryThread);
            return false;
        }
        m_Semaphore = semaphore;
        return true;
    }

    void Destroy()
    {
        if (m_Semaphore == nullptr)
            return;
        sem_destroy(static_cast<sem_t*>(m_Semaphore));
        PlatformFree(m_Semaphore, kPlatformMemoryThread);
        m_Semaphore = nullptr;
    }

    // A new semaphore with a count of 0 in place of the current one: pending
    // signals are dropped. Only while no thread waits. False as Create.
    [[nodiscard]] bool Reset()
    {
        Destroy();
        return Create();
    }

    bool IsCreated() const { return m_Semaphore != nullptr; }

    // Increments the count, waking one waiter if any.
    void Signal()
    {
        if (m_Semaphore == nullptr)
        {
            PlatformErrorString("Semaphore signalled before it was created");
            return;
        }
        if (sem_post(static_cast<sem_t*>(m_Semaphore)) != 0)
            ReportError("signal", errno);
    }

    // Decrements the count, blocking while it is 0. Signals that interrupt the
    // wait (the managed collector sends them) do not end it.
    void WaitForSignal()
    {
        if (m_Semaphore == nullptr)
        {
            // Waiting on nothing would block forever.
            PlatformErrorString("Semaphore waited on before it was created");
            return;
        }
        while (sem_wait(static_cast<sem_t*>(m_Semaphore)) != 0)
        {
            if (errno != EINTR)
            {
                ReportError("wait", errno);
                return;
            }
        }
    }

private:
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    static void ReportError(const char* operation, int error)
    {
        char message[256];
        snprintf(message, sizeof(message), "Semaphore %s failed: %s", operation, strerror(error));
        PlatformErrorString(message);
    }

    void* m_Semaphore; // sem_t owned through the memory seam, or null
};
