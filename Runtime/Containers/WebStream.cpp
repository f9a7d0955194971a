#include "Runtime/Containers/WebStream.h"
#include <cstring>
#include "Runtime/Containers/CompressedFileStream.h"
#include "Runtime/Containers/FileStream.h"
#include "Runtime/Containers/FileStreamMessages.h"
#include "Runtime/Containers/UncompressedFileStream.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
const uint32_t kChunkSize = 0x20000;   // 128 KiB per queued chunk
const int kMaxInFlightChunks = 9;      // per stream; the feeder waits beyond this
const int kMaxSpareChunks = 4;         // process-wide free buffers kept
const char kThreadName[] = "WebStreamDecompression";

// The global mutex is recursive: UpdateStream takes it again inside the
// walk of UpdateAllStreams, and Release may run from an owner that holds it.
struct WebStreamGlobals
{
    Mutex mutex;                   // lists, reference counts, file stream creation
    WebStream* listHead = nullptr; // streams UpdateAllStreams visits
    WebStream* listTail = nullptr;
    WebStream* liveHead = nullptr; // every stream not yet destroyed
    DiskCacheFileStreamFactory diskCacheFactory = nullptr;

    Mutex poolMutex;
    uint8_t* spareChunks[kMaxSpareChunks] = {};
    int spareCount = 0;
};

WebStreamGlobals& Globals()
{
    static WebStreamGlobals globals;
    return globals;
}

void FreeSpareChunks()
{
    WebStreamGlobals& globals = Globals();
    MutexAutoLock lock(globals.poolMutex);
    for (int i = 0; i < globals.spareCount; ++i)
        ORVIX_FREE(kMemFile, globals.spareChunks[i]);
    globals.spareCount = 0;
}
}

void ShutdownWebStreams()
{
    WebStream::AbortAllStreams();
    FreeSpareChunks();
}

void SetDiskCacheFileStreamFactory(DiskCacheFileStreamFactory factory)
{
    WebStreamGlobals& globals = Globals();
    MutexAutoLock lock(globals.mutex);
    globals.diskCacheFactory = factory;
}

WebStream::WebStream(const char* cacheURL, const uint32_t cacheVersion[4], uint32_t expectedCRC)
    : m_ListPrev(nullptr)
    , m_ListNext(nullptr)
    , m_Listed(false)
    , m_LivePrev(nullptr)
    , m_LiveNext(nullptr)
    , m_ReferenceCount(0)
    , m_InFlightChunks(0)
    , m_CacheURL(cacheURL != nullptr ? cacheURL : "")
    , m_ExpectedCRC(expectedCRC)
    , m_PublishedLevels(0)
    , m_BytesConsumed(0)
    , m_BundleInstanceID(0)
    , m_CanStart(false)
    , m_HeaderParsed(false)
    , m_Aborted(false)
    , m_DownloadComplete(false)
    , m_Finished(false)
    , m_ThreadEnded(false)
    , m_Error(false)
    , m_FileStream(nullptr)
    , m_Queue(kMemFile)
{
    for (int i = 0; i < 4; ++i)
        m_CacheVersion[i] = cacheVersion != nullptr ? cacheVersion[i] : 0;

    WebStreamGlobals& globals = Globals();
    {
        MutexAutoLock lock(globals.mutex);
        m_LiveNext = globals.liveHead;
        if (globals.liveHead != nullptr)
            globals.liveHead->m_LivePrev = this;
        globals.liveHead = this;

        m_ListPrev = globals.listTail;
        if (globals.listTail != nullptr)
            globals.listTail->m_ListNext = this;
        else
            globals.listHead = this;
        globals.listTail = this;
        m_Listed = true;
    }

    m_Thread.SetName(kThreadName);
    if (!m_Thread.Run(ThreadEntry, this))
    {
        SetError(kWebStreamErrorThread);
        m_ThreadEnded.store(true);
        m_Finished.store(true);
    }
}

WebStream::~WebStream()
{
    m_Aborted.store(true);
    NotifyQueueChanged();
    m_Thread.WaitForExit(false);
    CancelAndDestroyFileStream();
    ReturnQueuedChunks();
}

void WebStream::Retain()
{
    MutexAutoLock lock(Globals().mutex);
    ++m_ReferenceCount;
}

void WebStream::Release()
{
    WebStreamGlobals& globals = Globals();
    globals.mutex.Lock();
    if (m_ReferenceCount > 1)
    {
        --m_ReferenceCount;
        globals.mutex.Unlock();
        return;
    }
    Unlist();
    if (m_LivePrev != nullptr)
        m_LivePrev->m_LiveNext = m_LiveNext;
    else
        globals.liveHead = m_LiveNext;
    if (m_LiveNext != nullptr)
        m_LiveNext->m_LivePrev = m_LivePrev;
    m_LivePrev = m_LiveNext = nullptr;
    globals.mutex.Unlock();
    delete this;
}

int WebStream::GetReferenceCount() const
{
    MutexAutoLock lock(Globals().mutex);
    return m_ReferenceCount;
}

void WebStream::Unlist()
{
    if (!m_Listed)
        return;
    WebStreamGlobals& globals = Globals();
    if (m_ListPrev != nullptr)
        m_ListPrev->m_ListNext = m_ListNext;
    else
        globals.listHead = m_ListNext;
    if (m_ListNext != nullptr)
        m_ListNext->m_ListPrev = m_ListPrev;
    else
        globals.listTail = m_ListPrev;
    m_ListPrev = m_ListNext = nullptr;
    m_Listed = false;
}

bool WebStream::IsListed() const
{
    MutexAutoLock lock(Globals().mutex);
    return m_Listed;
}

int WebStream::GetListedStreamCount()
{
    WebStreamGlobals& globals = Globals();
    MutexAutoLock lock(globals.mutex);
    int count = 0;
    for (WebStream* stream = globals.listHead; stream != nullptr; stream = stream->m_ListNext)
        ++count;
    return count;
}

int WebStream::GetSpareChunkCount()
{
    WebStreamGlobals& globals = Globals();
    MutexAutoLock lock(globals.poolMutex);
    return globals.spareCount;
}

void WebStream::AbortAllStreams()
{
    WebStreamGlobals& globals = Globals();
    // Held by a reference of our own, so an owner's Release meanwhile cannot
    // destroy a stream under us; the thread is joined without the global
    // mutex, which it takes to make its file stream.
    dynamic_array<WebStream*> streams(kMemFile);
    {
        MutexAutoLock lock(globals.mutex);
        for (WebStream* stream = globals.liveHead; stream != nullptr; stream = stream->m_LiveNext)
        {
            stream->m_Aborted.store(true);
            ++stream->m_ReferenceCount;
            streams.push_back(stream);
        }
    }
    for (WebStream* stream : streams)
    {
        stream->NotifyQueueChanged();
        stream->m_Thread.WaitForExit(false);
        stream->m_ThreadEnded.store(true);
        stream->CancelAndDestroyFileStream();
        stream->ReturnQueuedChunks();
    }
    for (WebStream* stream : streams)
        stream->Release();
}

EngineString WebStream::GetError() const
{
    MutexAutoLock lock(m_ErrorMutex);
    return m_ErrorMessage;
}

void WebStream::SetError(const char* message)
{
    {
        MutexAutoLock lock(m_ErrorMutex);
        if (m_Error.load())
            return;
        m_ErrorMessage = message;
        m_Error.store(true);
    }
    NotifyQueueChanged(); // a throttled feeder stops waiting
}

void WebStream::NotifyQueueChanged()
{
    // Passing through the mutex orders the change before any waiter's next
    // check: a waiter either sees it or is already waiting and gets the notification.
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
    }
    m_QueueChanged.notify_all();
}

EngineString WebStream::GetCacheURL() const
{
    MutexAutoLock lock(Globals().mutex);
    return m_CacheURL;
}

bool WebStream::GetDirectory(std::vector<StreamFileEntry>& entries) const
{
    MutexAutoLock lock(Globals().mutex);
    if (m_FileStream == nullptr)
        return false;
    m_FileStream->GetDirectory(entries);
    return true;
}

int WebStream::GetFileStreamKind() const
{
    MutexAutoLock lock(Globals().mutex);
    return m_FileStream != nullptr ? m_FileStream->GetKind() : -1;
}

// ---- producer side ---------------------------------------------------------

uint8_t* WebStream::AcquireChunk()
{
    while (m_InFlightChunks.fetch_add(1) + 1 > kMaxInFlightChunks)
    {
        m_InFlightChunks.fetch_sub(1);
        // Until the thread gives a chunk back; when nothing will drain the
        // queue any more, the bytes are dropped instead.
        std::unique_lock<std::mutex> lock(m_QueueMutex);
        m_QueueChanged.wait(lock, [this] {
            return m_InFlightChunks.load() < kMaxInFlightChunks || HasError() || m_Aborted.load() ||
                   m_ThreadEnded.load();
        });
        if (HasError() || m_Aborted.load() || m_ThreadEnded.load())
            return nullptr;
    }
    WebStreamGlobals& globals = Globals();
    {
        MutexAutoLock lock(globals.poolMutex);
        if (globals.spareCount > 0)
            return globals.spareChunks[--globals.spareCount];
    }
    uint8_t* buffer = static_cast<uint8_t*>(ORVIX_MALLOC(kMemFile, kChunkSize));
    if (buffer == nullptr)
        m_InFlightChunks.fetch_sub(1);
    return buffer;
}

void WebStream::ReturnChunk(uint8_t* buffer)
{
    {
        WebStreamGlobals& globals = Globals();
        MutexAutoLock lock(globals.poolMutex);
        if (globals.spareCount >= kMaxSpareChunks)
            ORVIX_FREE(kMemFile, buffer);
        else
            globals.spareChunks[globals.spareCount++] = buffer;
    }
    // Counted back only once the buffer is in the pool, so the woken feeder finds it there.
    m_InFlightChunks.fetch_sub(1);
    NotifyQueueChanged();
}

void WebStream::ReturnQueuedChunks()
{
    dynamic_array<QueuedChunk> queued(kMemFile);
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        queued.swap(m_Queue);
    }
    for (const QueuedChunk& chunk : queued)
        ReturnChunk(chunk.buffer);
}

int WebStream::Feed(const void* bytes, size_t length, int status)
{
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    while (length != 0 && !HasError() && !m_ThreadEnded.load())
    {
        // The newest chunk, when not full, is taken out of the queue while it
        // is filled, so the thread never sees a chunk being written.
        QueuedChunk chunk = {nullptr, 0};
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            if (!m_Queue.empty() && m_Queue.back().fill != kChunkSize)
            {
                chunk = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (chunk.buffer == nullptr)
        {
            chunk.buffer = AcquireChunk();
            if (chunk.buffer == nullptr)
                break;
        }
        const size_t room = kChunkSize - chunk.fill;
        const size_t count = length < room ? length : room;
        memcpy(chunk.buffer + chunk.fill, source, count);
        chunk.fill += uint32_t(count);
        source += count;
        length -= count;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_Queue.push_back(chunk);
        }
        if (chunk.fill == kChunkSize) // the thread takes only full chunks before the end
            m_QueueChanged.notify_all();
    }
    if (status == kWebStreamDownloadComplete)
    {
        m_DownloadComplete.store(true);
        NotifyQueueChanged();
    }
    return status;
}

// ---- decompression thread --------------------------------------------------

int WebStream::ThreadEntry(void* stream)
{
    static_cast<WebStream*>(stream)->ThreadLoop();
    return 0;
}

void WebStream::ThreadLoop()
{
    for (;;)
    {
        QueuedChunk chunk = {nullptr, 0};
        bool complete = false;
        {
            std::unique_lock<std::mutex> lock(m_QueueMutex);
            // Until the oldest chunk is full, the download is complete or the stream is aborted.
            m_QueueChanged.wait(lock, [this] {
                return m_Aborted.load() || m_DownloadComplete.load() ||
                       (!m_Queue.empty() && m_Queue[0].fill == kChunkSize);
            });
            if (m_Aborted.load())
                break;
            // Every byte of a complete download was queued before the flag was set.
            complete = m_DownloadComplete.load();
            if (!m_Queue.empty())
            {
                chunk = m_Queue[0];
                m_Queue.erase(m_Queue.begin());
            }
        }
        if (chunk.buffer == nullptr)
        {
            // Drained after a complete download.
            FinishStream();
            EndThread();
            return;
        }
        const bool processed = ProcessChunk(chunk.buffer, complete ? chunk.fill : kChunkSize);
        ReturnChunk(chunk.buffer);
        if (!processed)
        {
            EndThread();
            return;
        }
    }
    if (m_FileStream != nullptr)
        m_FileStream->Cancel();
    EndThread();
}

void WebStream::EndThread()
{
    m_ThreadEnded.store(true);
    NotifyQueueChanged(); // a throttled feeder drops its bytes instead of waiting
}

FileStream* WebStream::MakeFileStream(bool useCache)
{
    const bool compressed = m_Header.compressed;
    FileStream* stream = nullptr;
    if (useCache)
    {
        DiskCacheFileStreamFactory factory = Globals().diskCacheFactory;
        if (factory != nullptr)
            stream = factory(compressed, m_CacheURL.c_str(), m_CacheVersion);
        if (stream == nullptr)
            return nullptr;
    }
    else if (compressed)
    {
        stream = new CompressedFileStreamMemory();
    }
    else
    {
        stream = new UncompressedFileStream();
    }

    // Below format 2 the container does not state its size; the stream then
    // takes whatever arrives instead of failing every such download.
    UncompressedFileStream* plain = dynamic_cast<UncompressedFileStream*>(stream);
    if (plain != nullptr && m_Header.formatVersion >= 2)
        plain->SetExpectedSize(m_Header.completeFileSize - m_Header.headerSize);
    stream->SetExpectedCRC(m_ExpectedCRC);
    return stream;
}

void WebStream::CancelAndDestroyFileStream()
{
    MutexAutoLock lock(Globals().mutex);
    if (m_FileStream == nullptr)
        return;
    m_FileStream->Cancel();
    delete m_FileStream;
    m_FileStream = nullptr;
}

bool WebStream::ProcessChunk(const uint8_t* bytes, size_t length)
{
    if (!m_HeaderParsed.load())
    {
        // The header must lie within the first chunk.
        if (ParseWebStreamHeader(bytes, bytes + length, m_Header) != kWebStreamHeaderParsed)
        {
            SetError(kWebStreamErrorParseHeader);
            m_Aborted.store(true);
            return false;
        }
        bytes += m_Header.headerSize;
        length -= m_Header.headerSize;
        m_HeaderParsed.store(true);
    }

    bool created = false;
    bool useCache = false;
    if (m_FileStream == nullptr)
    {
        MutexAutoLock lock(Globals().mutex);
        useCache = !m_CacheURL.empty();
        m_FileStream = MakeFileStream(useCache);
        if (m_FileStream == nullptr)
        {
            SetError(kWebStreamErrorNoDiskCache);
            return false;
        }
        created = true;
    }

    m_FileStream->Feed(bytes, length);
    if (m_FileStream->HasError() && created && useCache)
    {
        // The cache could not take the download: keep it in memory instead.
        {
            MutexAutoLock lock(Globals().mutex);
            m_FileStream->Cancel();
            delete m_FileStream;
            m_CacheURL.clear();
            m_FileStream = MakeFileStream(false);
        }
        m_FileStream->Feed(bytes, length);
    }
    if (m_FileStream->HasError())
    {
        SetError(m_FileStream->GetError().c_str());
        m_FileStream->Cancel();
        return false;
    }
    m_BytesConsumed.fetch_add(uint32_t(length));
    return true;
}

void WebStream::FinishStream()
{
    if (m_FileStream == nullptr)
    {
        // Completed without a single byte: there was no header to parse.
        SetError(kWebStreamErrorParseHeader);
        m_Finished.store(true);
        return;
    }
    if (m_FileStream->GetProcessedSize() != m_FileStream->GetExpectedSize() && !HasError())
    {
        SetError(kWebStreamErrorBadFileLength);
        m_Finished.store(true);
        m_FileStream->Cancel();
        return;
    }
    m_FileStream->Finish();
    if (m_FileStream->HasError())
        SetError(m_FileStream->GetError().c_str());
    m_Finished.store(true);
}

// ---- main thread -------------------------------------------------------------

void WebStream::UpdateStream()
{
    MutexAutoLock lock(Globals().mutex);
    if (HasError() || m_FileStream == nullptr)
        return;
    const int levelCount = int(m_Header.levels.size());
    if (levelCount == 0)
    {
        // No level to wait for: usable once the data is complete.
        if (m_Finished.load())
        {
            m_CanStart.store(true);
            Unlist();
        }
        return;
    }

    const uint32_t processed = m_FileStream->GetProcessedSize();
    int level = m_PublishedLevels.load();
    while (level < levelCount && processed >= m_Header.levels[level].uncompressedEnd)
        ++level;
    if (level == m_PublishedLevels.load())
        return;
    // A disk-cache stream's files reach their place only when it finishes.
    if (IsDiskCacheFileStreamKind(m_FileStream->GetKind()) && !m_Finished.load())
        return;

    m_PublishedLevels.store(level);
    m_CanStart.store(uint32_t(level) >= m_Header.levelsBeforeStreaming);
    if (level == levelCount)
        Unlist();
}

void WebStream::UpdateAllStreams()
{
    WebStreamGlobals& globals = Globals();
    MutexAutoLock lock(globals.mutex);
    WebStream* next = nullptr;
    for (WebStream* stream = globals.listHead; stream != nullptr; stream = next)
    {
        next = stream->m_ListNext; // the stream may unlist itself
        stream->UpdateStream();
    }
}

void WebStream::WaitAndUpdateStream()
{
    m_Thread.WaitForExit(false);
    UpdateStream();
}

bool WebStream::IsReady() const
{
    if (HasError())
        return true;
    if (m_ExpectedCRC != 0 && !m_Finished.load())
        return false;
    return m_CanStart.load();
}

float WebStream::GetProgressForLevel(int level) const
{
    const int levelCount = m_HeaderParsed.load() ? int(m_Header.levels.size()) : 0;
    if (level < 0 || level >= levelCount)
    {
        ErrorString(kWebStreamProgressOutOfRange);
        return 0.0f;
    }
    if (level < m_PublishedLevels.load())
        return 1.0f;
    const uint32_t end = m_Header.levels[level].compressedEnd;
    if (end == 0)
        return 1.0f; // a level with no data is complete from the start
    const float progress = float(m_BytesConsumed.load()) / float(end);
    if (progress < 0.0f)
        return 0.0f;
    return progress > 1.0f ? 1.0f : progress;
}

float WebStream::GetStreamingProgress() const
{
    if (!m_HeaderParsed.load())
        return 0.0f;
    return GetProgressForLevel(int(m_Header.levelsBeforeStreaming) - 1);
}
