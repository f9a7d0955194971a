#include "Runtime/FileSystems/AsyncReadManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/SpinWait.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/FileSystems/File.h"
#include "Runtime/FileSystems/FileSystemHandler.h"

namespace
{
// How long the reader looks for the next request, and a waiter for a small
// read, before sleeping.
const uint64_t kReaderSpinNanoseconds = 20000;
// A waiter for a larger read spins about as long as copying it from the
// system's file cache takes on a slow device (1 GB/s), within a bound: waking
// from a sleep costs tens of microseconds here, as much as reading 100 KB,
// and made a load of 1 MB arrays twice as slow and its time erratic.
const uint64_t kWaiterSpinNanosecondsPerKilobyte = 1000;
const uint64_t kWaiterSpinMaxNanoseconds = 2000000;

uint64_t WaiterSpinNanoseconds(uint32_t size)
{
    const uint64_t forSize = uint64_t(size / 1024u) * kWaiterSpinNanosecondsPerKilobyte;
    const uint64_t total = kReaderSpinNanoseconds + forSize;
    return total < kWaiterSpinMaxNanoseconds ? total : kWaiterSpinMaxNanoseconds;
}
}

AsyncReadRequest::AsyncReadRequest()
    : buffer(nullptr)
    , size(0)
    , offset(0)
    , status(kAsyncReadIdle)
    , kind(kAsyncReadBytes)
    , waiting(false)
{
    // Create reports a refusal itself; a constructor cannot pass it on.
    (void)done.Create();
}

// The state behind AsyncReadManager; the file cache is touched only by the
// reader thread (and by the destructor once that thread has ended).
class AsyncReadManagerImpl
{
public:
    AsyncReadManagerImpl();
    ~AsyncReadManagerImpl();

    void Request(AsyncReadRequest& request);
    void WaitForCompletion(AsyncReadRequest& request);

private:
    struct CachedFile
    {
        File file;
        EngineString path;
        uint32_t stamp = 0; // last use; 0 = free
    };

    static int ThreadMain(void* userData);
    void Run();
    void ServeQueued(dynamic_array<AsyncReadRequest*>& batch);
    int32_t Serve(AsyncReadRequest& request);
    File* OpenCached(const EngineString& path);
    void CloseCachedFile(const EngineString& path);
    void CloseAllCachedFiles();
    void FreeSlot(CachedFile& slot);

    dynamic_array<AsyncReadRequest*> m_Queue;
    std::atomic<int> m_QueuedCount; // m_Queue's size, read without the lock while spinning
    Mutex m_Lock;
    // Held by a caller serving its own request, so only one thread at a time
    // touches the file cache when the reader thread could not start.
    Mutex m_CallerServeLock;
    Thread m_Thread;
    bool m_ThreadStarted;
    CountingSemaphore m_WakeUp;
    CachedFile m_Files[AsyncReadManager::kCachedFileCount];
    uint32_t m_UseCounter;
};

AsyncReadManagerImpl::AsyncReadManagerImpl()
    : m_Queue(kMemFile)
    , m_QueuedCount(0)
    , m_ThreadStarted(false)
    , m_UseCounter(0)
{
    m_Queue.reserve(16);
    // Create reports a refusal itself; a constructor cannot pass it on.
    (void)m_WakeUp.Create();
    m_Thread.SetName("AsyncReadManager");
    // Run reports a refusal itself; without the thread each request is
    // served by its caller, so no read stays queued with nobody to serve it.
    m_ThreadStarted = m_Thread.Run(ThreadMain, this);
}

AsyncReadManagerImpl::~AsyncReadManagerImpl()
{
    if (m_ThreadStarted)
    {
        m_Thread.SignalQuit();
        m_WakeUp.Signal();
        m_Thread.WaitForExit(false);
    }
    CloseAllCachedFiles();
    m_WakeUp.Destroy();
}

int AsyncReadManagerImpl::ThreadMain(void* userData)
{
    GetHeapManager().ThreadInitialize(0);
    static_cast<AsyncReadManagerImpl*>(userData)->Run();
    GetHeapManager().ThreadCleanup();
    return 0;
}

void AsyncReadManagerImpl::Run()
{
    // Every quit request comes with a wake-up, so the flag is checked only
    // after a batch: a request queued just before destruction, even before
    // this thread first ran, is still served and its waiter released.
    dynamic_array<AsyncReadRequest*> batch(kMemFile);
    batch.reserve(16);
    for (;;)
    {
        // A load asks for its next block as soon as it has the last one:
        // look for it a while before sleeping. A request that arrives
        // meanwhile still signals, so the next wait returns at once.
        SpinWait spin(kReaderSpinNanoseconds);
        while (m_QueuedCount.load(std::memory_order_relaxed) == 0 && spin.SpinOnce())
        {
        }
        m_WakeUp.WaitForSignal();
        ServeQueued(batch);
        if (m_Thread.IsQuitSignaled())
            break;
    }
    ServeQueued(batch); // anything queued while the last batch ran
}

void AsyncReadManagerImpl::ServeQueued(dynamic_array<AsyncReadRequest*>& batch)
{
    {
        MutexAutoLock lock(m_Lock);
        batch.assign(m_Queue.begin(), m_Queue.end());
        m_Queue.clear();
        m_QueuedCount.store(0, std::memory_order_relaxed);
    }
    for (size_t i = 0; i < batch.size(); ++i)
    {
        AsyncReadRequest* request = batch[i];
        const int32_t status = Serve(*request);
        MutexAutoLock lock(m_Lock);
        // Once the status is stored an owner that is not waiting may free
        // the request: read what is needed before that.
        const bool waiting = request->waiting;
        CountingSemaphore* done = &request->done;
        request->status.store(status);
        if (waiting)
            done->Signal();
    }
    batch.clear();
}

int32_t AsyncReadManagerImpl::Serve(AsyncReadRequest& request)
{
    switch (request.kind)
    {
        case kAsyncReadCloseAllFiles:
            CloseAllCachedFiles();
            return kAsyncReadDone;
        case kAsyncReadCloseFile:
            CloseCachedFile(request.path);
            return kAsyncReadDone;
        case kAsyncReadBytes:
        {
            File* file = OpenCached(request.path);
            if (file == nullptr)
                return kAsyncReadFailed;
            const uint64_t read = file->ReadAt(request.offset, request.buffer, request.size);
            return read == request.size ? kAsyncReadDone : kAsyncReadFailed;
        }
        default:
            return kAsyncReadFailed;
    }
}

File* AsyncReadManagerImpl::OpenCached(const EngineString& path)
{
    ++m_UseCounter;
    for (int i = 0; i < AsyncReadManager::kCachedFileCount; ++i)
    {
        if (m_Files[i].stamp != 0 && m_Files[i].path == path)
        {
            m_Files[i].stamp = m_UseCounter;
            return &m_Files[i].file;
        }
    }
    int oldest = 0;
    for (int i = 1; i < AsyncReadManager::kCachedFileCount; ++i)
        if (m_Files[i].stamp < m_Files[oldest].stamp)
            oldest = i;
    CachedFile& slot = m_Files[oldest];
    if (slot.file.IsOpen())
        // A read-only file: Close logs its own failure and nothing is lost.
        (void)slot.file.Close();
    if (slot.file.Open(path.c_str(), kFileReadPermission, kFileFlagNone))
    {
        slot.stamp = m_UseCounter;
        slot.path = path;
        return &slot.file;
    }
    const EngineString message = Format("Could not open file %s for read", path.c_str());
    ErrorString(message.c_str());
    FreeSlot(slot);
    return nullptr;
}

void AsyncReadManagerImpl::FreeSlot(CachedFile& slot)
{
    if (slot.file.IsOpen())
        // A read-only file: Close logs its own failure and nothing is lost.
        (void)slot.file.Close();
    slot.path.clear();
    slot.stamp = 0;
}

void AsyncReadManagerImpl::CloseCachedFile(const EngineString& path)
{
    for (int i = 0; i < AsyncReadManager::kCachedFileCount; ++i)
    {
        if (m_Files[i].stamp != 0 && m_Files[i].path == path)
        {
            FreeSlot(m_Files[i]);
            return;
        }
    }
}

void AsyncReadManagerImpl::CloseAllCachedFiles()
{
    for (int i = 0; i < AsyncReadManager::kCachedFileCount; ++i)
        if (m_Files[i].file.IsOpen())
            FreeSlot(m_Files[i]);
}

void AsyncReadManagerImpl::Request(AsyncReadRequest& request)
{
    if (!m_ThreadStarted)
    {
        MutexAutoLock serving(m_CallerServeLock);
        request.status.store(Serve(request));
        return;
    }
    {
        MutexAutoLock lock(m_Lock);
        request.status.store(kAsyncReadQueued);
        m_Queue.push_back(&request);
        m_QueuedCount.store(static_cast<int>(m_Queue.size()), std::memory_order_relaxed);
    }
    m_WakeUp.Signal();
}

void AsyncReadManagerImpl::WaitForCompletion(AsyncReadRequest& request)
{
    // Most reads of a load take microseconds: a spin as long as the read
    // saves the sleep and the reader's wake-up call.
    SpinWait spin(WaiterSpinNanoseconds(request.size));
    while (request.status.load() == kAsyncReadQueued)
    {
        if (!spin.SpinOnce())
            break;
    }
    if (request.status.load() != kAsyncReadQueued)
        return;
    {
        MutexAutoLock lock(m_Lock);
        if (request.status.load() != kAsyncReadQueued)
            return;
        request.waiting = true;
    }
    request.done.WaitForSignal();
    MutexAutoLock lock(m_Lock);
    request.waiting = false;
}

// ---------------------------------------------------------------------------

AsyncReadManager::AsyncReadManager()
    : m_Impl(new AsyncReadManagerImpl())
{
}

AsyncReadManager::~AsyncReadManager()
{
    delete m_Impl;
}

void AsyncReadManager::Request(AsyncReadRequest& request)
{
    m_Impl->Request(request);
}

void AsyncReadManager::WaitForCompletion(AsyncReadRequest& request)
{
    m_Impl->WaitForCompletion(request);
}

void AsyncReadManager::CloseFile(const char* path)
{
    AsyncReadRequest request;
    request.path = path != nullptr ? path : "";
    request.kind = kAsyncReadCloseFile;
    Request(request);
    WaitForCompletion(request);
}

static AsyncReadManager* s_AsyncReadManager = nullptr;

void CreateAsyncReadManager()
{
    if (s_AsyncReadManager == nullptr)
        s_AsyncReadManager = new AsyncReadManager();
}

void DestroyAsyncReadManager()
{
    delete s_AsyncReadManager;
    s_AsyncReadManager = nullptr;
}

AsyncReadManager* GetAsyncReadManager()
{
    return s_AsyncReadManager;
}
