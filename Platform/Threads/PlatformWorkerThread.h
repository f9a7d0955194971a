#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include "Platform/Log/PlatformLog.h"

// What the engine does on every thread the platform layers start, before the
// thread's body and after it: set up and free the thread's memory, name the
// thread. The engine's core installs its setup at start-up
// (EngineRuntimeStartup), the same its own threads run; before that, or in a
// program without the engine, the threads run bare.
//
// Header only: the setup lives in a function-local static of an inline
// function, one instance for the whole program.
struct PlatformThreadSetup
{
    void (*enter)(const char* name); // name may be null
    void (*leave)();
};

inline std::atomic<const PlatformThreadSetup*>& PlatformThreadSetupSlot()
{
    static std::atomic<const PlatformThreadSetup*> s_Setup(nullptr);
    return s_Setup;
}

// The setup must outlive its installation; null runs threads bare.
inline void SetPlatformThreadSetup(const PlatformThreadSetup* setup)
{
    PlatformThreadSetupSlot().store(setup);
}

// Joins the OS thread, reporting a self-join and join errors; the caller
// forgets the handle after. The engine's threads join through it too.
inline void PlatformJoinThread(pthread_t handle, const char* name)
{
    char message[512];
    const bool selfJoin = pthread_equal(handle, pthread_self()) != 0;
    if (selfJoin)
    {
        snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", name != nullptr ? name : "");
        PlatformErrorString(message);
    }
    const int result = pthread_join(handle, nullptr);
    if (result != 0)
    {
        snprintf(message, sizeof(message), "Error joining threads: %d", result);
        PlatformErrorString(message);
    }
#if !defined(__SANITIZE_THREAD__) // its join interceptor forgets the thread even when the join fails
    // Nobody can join a thread that tried to join itself once the handle is
    // forgotten: let the OS reclaim it when it ends.
    if (selfJoin)
        pthread_detach(handle);
#endif
}

// One OS thread of a platform layer, at the default stack size and priority.
class PlatformWorkerThread
{
public:
    typedef int (*Entry)(void* userData);

    PlatformWorkerThread() = default;
    // Leaves the OS thread alone: an owner that ran the thread joins it first.
    ~PlatformWorkerThread() = default;

    // Not copied: the text must outlive the thread.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    // Starts the OS thread. False (after reporting) when the OS refused.
    bool Run(Entry entry, void* userData)
    {
        m_Entry = entry;
        m_UserData = userData;
        // Held across creation: the new thread may ask IsCurrentThread before
        // pthread_create has handed the handle back.
        std::lock_guard<std::mutex> lock(m_HandleLock);
        const int result = pthread_create(&m_Thread, nullptr, &PlatformWorkerThread::Start, this);
        if (result != 0)
        {
            char message[512];
            snprintf(message, sizeof(message), "Could not create thread '%s' (stack size %zu): %s",
                     m_Name != nullptr ? m_Name : "", static_cast<size_t>(0), strerror(result));
            PlatformErrorString(message);
            return false;
        }
        m_HasThread = true;
        return true;
    }

    // Joins and forgets the OS thread; joining one that never ran, or a second
    // time, does nothing. A self-join and join errors are reported.
    void WaitForExit()
    {
        pthread_t handle;
        {
            std::lock_guard<std::mutex> lock(m_HandleLock);
            if (!m_HasThread)
                return;
            handle = m_Thread;
        }
        PlatformJoinThread(handle, m_Name);
        std::lock_guard<std::mutex> lock(m_HandleLock);
        m_HasThread = false;
        m_Thread = pthread_t();
    }

    bool IsCurrentThread() const
    {
        std::lock_guard<std::mutex> lock(m_HandleLock);
        return m_HasThread && pthread_equal(m_Thread, pthread_self()) != 0;
    }

private:
    PlatformWorkerThread(const PlatformWorkerThread&) = delete;
    PlatformWorkerThread& operator=(const PlatformWorkerThread&) = delete;

    static void* Start(void* self)
    {
        PlatformWorkerThread& thread = *static_cast<PlatformWorkerThread*>(self);
        const PlatformThreadSetup* setup = PlatformThreadSetupSlot().load();
        if (setup != nullptr)
            setup->enter(thread.m_Name);
        const int exitValue = thread.m_Entry(thread.m_UserData);
        if (setup != nullptr)
            setup->leave();
        return reinterpret_cast<void*>(static_cast<intptr_t>(exitValue));
    }

    mutable std::mutex m_HandleLock;
    pthread_t m_Thread = pthread_t();
    bool m_HasThread = false; // pthread_t has no null value of its own
    Entry m_Entry = nullptr;
    void* m_UserData = nullptr;
    const char* m_Name = nullptr;
};
