#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>
#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class FileStream;
struct StreamFileEntry;

// Status argument of WebStream::Feed.
enum WebStreamFeedStatus
{
    kWebStreamMoreData = 0,
    kWebStreamDownloadComplete = 1 // these were the last bytes
};

// Makes the file stream of a stream that stores into the download cache:
// compressed ("OrvixWeb") or not, for the cache URL and the 128-bit version.
// Null when it cannot. The download cache installs it; without one, a
// stream with a cache URL fails instead of quietly keeping its files in memory.
typedef FileStream* (*DiskCacheFileStreamFactory)(bool compressed, const char* cacheURL, const uint32_t version[4]);
void SetDiskCacheFileStreamFactory(DiskCacheFileStreamFactory factory);

// Consumes an "OrvixWeb" or "OrvixRaw" container that arrives in pieces.
// The feeding thread only copies bytes into a queue of 128 KiB chunks; the
// stream's own "WebStreamDecompression" thread sleeps until a chunk is full
// (or the download complete, or the stream aborted), takes full chunks in order,
// parses the header from the first, creates the matching file stream and
// hands it the data section. The main thread polls: UpdateAllStreams
// publishes the levels whose data has been written, and the owners ask for
// readiness, progress and errors.
//
// Reference-counted: the creators Retain after constructing; the last
// Release destroys the stream (aborting and joining its thread, deleting
// the files a memory file stream wrote).
class WebStream
{
public:
    // cacheURL null or empty: the files go to memory. expectedCRC 0: no check.
    WebStream(const char* cacheURL, const uint32_t cacheVersion[4], uint32_t expectedCRC);

    void Retain();
    void Release();
    int GetReferenceCount() const;

    // Producer side; one thread at a time. Returns `status`. After an error
    // the remaining bytes are dropped.
    int Feed(const void* bytes, size_t length, int status);

    // Main thread: publishes the levels whose data has been written.
    void UpdateStream();
    // Main thread, once per frame: UpdateStream on every listed stream.
    static void UpdateAllStreams();
    // Joins the thread (it ends once a complete download is processed), then
    // UpdateStream. Blocks for good when the download never completes.
    void WaitAndUpdateStream();

    // True on error (so the owner reads the message); with an expected CRC
    // false until finished; otherwise whether enough levels are published.
    bool IsReady() const;
    float GetProgressForLevel(int level) const;
    float GetStreamingProgress() const;

    bool HasError() const { return m_Error.load(); }
    EngineString GetError() const;
    bool IsFinished() const { return m_Finished.load(); }
    bool IsDownloadComplete() const { return m_DownloadComplete.load(); }
    bool IsHeaderParsed() const { return m_HeaderParsed.load(); }
    bool CanStart() const { return m_CanStart.load(); }
    int GetPublishedLevels() const { return m_PublishedLevels.load(); }
    // Bytes of the data section handed to the file stream.
    uint32_t GetBytesConsumed() const { return m_BytesConsumed.load(); }
    // Valid once IsHeaderParsed.
    const WebStreamHeader& GetHeader() const { return m_Header; }
    EngineString GetCacheURL() const;
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    // Whether UpdateAllStreams still visits the stream.
    bool IsListed() const;
    // False while the thread has made no file stream (or after shutdown).
    bool GetDirectory(std::vector<StreamFileEntry>& entries) const;
    // The file stream's FileStreamKind; -1 while there is none.
    int GetFileStreamKind() const;
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    void SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }

    // The asset bundle made from this stream (written by the bundle opener).
    void SetBundleInstanceID(int instanceID) { m_BundleInstanceID.store(instanceID); }
    int GetBundleInstanceID() const { return m_BundleInstanceID.load(); }

    // Streams UpdateAllStreams visits.
    static int GetListedStreamCount();
    // Chunk buffers kept for reuse, process-wide (at most 4).
    static int GetSpareChunkCount();
    // Aborts every live stream, joins its thread and destroys its file
    // stream (and files) while the file systems still exist. The streams
    // themselves stay with their owners. Runs at engine shutdown.
    static void AbortAllStreams();

private:
    ~WebStream();
    WebStream(const WebStream&) = delete;
    WebStream& operator=(const WebStream&) = delete;

    struct QueuedChunk
    {
        uint8_t* buffer; // kChunkSize bytes from the pool
        uint32_t fill;
    };

    static int ThreadEntry(void* stream);
    void ThreadLoop();
    // Marks the thread as ended (nothing takes queued chunks any more).
    void EndThread();
    bool ProcessChunk(const uint8_t* bytes, size_t length);
    void FinishStream();
    FileStream* MakeFileStream(bool useCache);
    void CancelAndDestroyFileStream();
    void SetError(const char* message);
    uint8_t* AcquireChunk();
    void ReturnChunk(uint8_t* buffer);
    void ReturnQueuedChunks();
    // Wakes the thread and a waiting feeder after a change they wait for
    // (a chunk queued or given back, the download complete, an abort, an
    // error, the thread's end). The change is made before the call.
    void NotifyQueueChanged();
    void Unlist(); // global mutex held

    // Active list (UpdateAllStreams) and live list (shutdown); global mutex.
    WebStream* m_ListPrev;
    WebStream* m_ListNext;
    bool m_Listed;
    WebStream* m_LivePrev;
    WebStream* m_LiveNext;
    int m_ReferenceCount; // global mutex

    std::atomic<int> m_InFlightChunks; // taken from the pool for this stream, not yet given back
    EngineString m_CacheURL;           // global mutex once the thread runs
    uint32_t m_CacheVersion[4];
    uint32_t m_ExpectedCRC;
    std::atomic<int> m_PublishedLevels;
    std::atomic<uint32_t> m_BytesConsumed;
    std::atomic<int> m_BundleInstanceID;

    std::atomic<bool> m_CanStart;
    std::atomic<bool> m_HeaderParsed;
    std::atomic<bool> m_Aborted;
    std::atomic<bool> m_DownloadComplete;
    std::atomic<bool> m_Finished;
    std::atomic<bool> m_ThreadEnded; // nothing will take queued chunks any more
    std::atomic<bool> m_Error;
    mutable Mutex m_ErrorMutex;
    EngineString m_ErrorMessage; // the first error; m_ErrorMutex

    WebStreamHeader m_Header; // written by the thread before m_HeaderParsed
    Thread m_Thread;
    FileStream* m_FileStream; // owned; made and replaced under the global mutex

    // Guards the queue. The thread waits on m_QueueChanged for a full chunk,
    // the download's end or an abort; a throttled feeder waits on it for a
    // chunk to come back, an error or the thread's end. Both re-check their
    // condition under the mutex, and every change is followed by
    // NotifyQueueChanged, which passes through the mutex: no wake-up is lost.
    std::mutex m_QueueMutex;
    std::condition_variable m_QueueChanged;
    dynamic_array<QueuedChunk> m_Queue; // oldest first
};

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void ShutdownWebStreams();
