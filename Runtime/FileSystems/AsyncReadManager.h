#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Threads/CountingSemaphore.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

enum AsyncReadStatus
{
    kAsyncReadDone = 0,
    kAsyncReadQueued = 1,
    kAsyncReadFailed = 2,
    kAsyncReadIdle = 3 // never queued
};

enum AsyncReadKind
{
    kAsyncReadBytes = 0,
    kAsyncReadCloseFile = 1,     // close the cached file of `path`
    kAsyncReadCloseAllFiles = 2  // close every cached file
};

// One read for the reader thread. The owner keeps it alive, and leaves the
// buffer alone, until it is no longer queued. Constructing it makes its
// semaphore.
struct AsyncReadRequest
{
    AsyncReadRequest();

    EngineString path;
    void* buffer;
    uint32_t size;
    uint64_t offset;                 // file positions are 64-bit here
    std::atomic<int32_t> status;     // AsyncReadStatus; written under the manager's lock
    int32_t kind;                    // AsyncReadKind
    bool waiting;                    // guarded by the manager's lock
    CountingSemaphore done;          // signalled when a waited-for request ends

private:
    AsyncReadRequest(const AsyncReadRequest&) = delete;
    AsyncReadRequest& operator=(const AsyncReadRequest&) = delete;
};

class AsyncReadManagerImpl;

// Performs file reads on its own thread, "AsyncReadManager", in queue order,
// keeping the five most recently used files open.
class AsyncReadManager
{
public:
    enum { kCachedFileCount = 5 };

    // Starts the thread.
    AsyncReadManager();
    // Serves what is queued, ends the thread and closes every cached file.
    ~AsyncReadManager();

    void Request(AsyncReadRequest& request);
    // Returns once the request is not queued.
    void WaitForCompletion(AsyncReadRequest& request);
    // Closes the cached file of the path; returns when it is closed.
    void CloseFile(const char* path);

private:
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    AsyncReadManagerImpl* m_Impl;
};

// Made by the engine's initialisation, destroyed by the persistent manager's
// shutdown. Get answers null while none exists.
void CreateAsyncReadManager();
void DestroyAsyncReadManager();
AsyncReadManager* GetAsyncReadManager();
