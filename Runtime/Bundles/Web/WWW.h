#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class AssetBundle;
class WebStream;

// Request headers by name; names compare as bytes.
typedef std::map<EngineString, EngineString, std::less<EngineString>,
                 stl_allocator<std::pair<const EngineString, EngineString>, kMemNetwork> >
    WWWHeaders;

enum WWWRequestKind
{
    kWWWRequestPlatform = 1, // a transfer of the application shell
    kWWWRequestCached = 2    // WWWCached
};

// The engine's web request. Scripts create one with a URL (and optionally a
// body and headers), poll or wait for it and read its bytes or its asset
// bundle. The transfer itself belongs to the platform (a request made by the
// factory CreateWWW calls); WWWCached combines downloads with the download
// cache.
//
// When the received bytes begin with an "OrvixWeb" or "OrvixRaw" container
// header, OnDataReceived feeds them into a WebStream as they arrive, so a
// bundle is unpacked during the download.
//
// Reference counted (atomic): created with one reference, the last Release
// deletes. OnDataReceived runs on the thread that receives the data, under
// the request's partial-data lock; everything else on the main thread.
class WWW
{
public:
    // --- Slots ------------------------------------------------------------------
    // The downloaded bytes; valid once the transfer is done.
    virtual const uint8_t* GetBytes() = 0;
    // The bytes received so far; call between LockPartialBytes and UnlockPartialBytes.
    virtual const uint8_t* GetPartialBytes() const = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() const = 0;
    // Estimated seconds until the transfer ends; 0 when done.
    virtual float GetRemainingTime() = 0;
    virtual void LockPartialBytes() = 0;
    virtual void UnlockPartialBytes() = 0;
    virtual void Abort() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // The error text; empty when there is none.
    virtual EngineString GetError() = 0;
    // Stores the error message.
    virtual void SetError(const char* message);
    virtual const char* GetUrl() const = 0;
    virtual EngineString GetResponseHeaders() = 0;
    // The transfer has ended, with or without error.
    virtual bool IsResultReady() = 0;
    // Waits until the request's stream has decoded the whole download.
    virtual void WaitUntilFinished() = 0;
    // Cross-domain access.
    virtual bool IsAccessAllowed() { return true; }
    virtual int GetRequestKind() const = 0;
    virtual WebStream* GetWebStream() const { return m_WebStream.load(); }
    // With a stream: whether its files go to the download cache; else the cache flag.
    virtual bool StoresInCache() const;
    // Stored, and given to the stream's decoding thread when there is one.
    virtual void SetThreadPriority(int priority);
    virtual ~WWW();
    // The transfer itself has ended.
    virtual bool IsTransferDone() = 0;

    // --- Non-virtual ------------------------------------------------------------
    void Retain();
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(); }

    // With a stream: the stream is ready (or failed); without: the transfer is done.
    bool IsDone();

    // Called by the platform whenever bytes arrived (final on the last call,
    // also after a failed or aborted transfer). Starts the stream once a
    // container header is complete and feeds it what it has not had yet.
    void OnDataReceived(bool final);
    // The container's complete size once the stream parsed its header, else 0
    // (for progress when the server announced no length).
    uint32_t StreamExpectedSize() const;
    bool IsStreamStarted() const { return m_StreamStarted.load(); }

    int GetThreadPriority() const { return m_ThreadPriority.load(); }
    bool GetCacheFlag() const { return m_Cached; }
    const Hash128& GetVersion() const { return m_Version; }
    uint32_t GetCRC() const { return m_CRC; }

protected:
    WWW(bool cached, const Hash128& version, uint32_t crc);

    // What SetError stored; empty when nothing.
    EngineString GetStoredError() const;
    void SetResponseHeaders(const char* headers);
    EngineString GetStoredResponseHeaders() const;

private:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    void StartStream(bool final);

    std::atomic<WebStream*> m_WebStream; // retained; made on the receiving thread
    std::atomic<bool> m_StreamStarted;   // header parsed, or known to be no container
    size_t m_BytesFed;                   // received bytes handed to the stream; receiving thread
    bool m_Cached;                       // the download is to be stored in the download cache
    Hash128 m_Version;                   // the cache version; all zero for none
    uint32_t m_CRC;                      // 0: no check
    std::atomic<int> m_ThreadPriority;   // the stream's decoding thread runs at it
    std::atomic<int> m_ReferenceCount;
    mutable Mutex m_TextMutex;           // guards the two texts below
    EngineString m_ErrorMessage;
    EngineString m_ResponseHeaders;
};

// A platform request whose transfer delivers the response into one growing
// buffer. The shell's transfer derives from it: it starts the transfer, then
// calls ReceiveBytes as data arrives and CompleteTransfer once, from any one
// thread. A derived transfer must have stopped delivering before this
// object is destroyed.
class BufferedWWW : public WWW
{
public:
    const uint8_t* GetBytes() override;
    const uint8_t* GetPartialBytes() const override;
    size_t GetSize() override;
    size_t GetPartialSize() const override;
    float GetRemainingTime() override;
    void LockPartialBytes() override;
    void UnlockPartialBytes() override;
    // Stops the transfer (CancelTransfer) and ends it with an error.
    void Abort() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    EngineString GetError() override;
    const char* GetUrl() const override { return m_URL.c_str(); }
    EngineString GetResponseHeaders() override;
    bool IsResultReady() override { return m_Done.load(); }
    // Sleeps until the transfer has ended, then joins the stream's decoding
    // thread (when there is a stream), which ends once the whole download was
    // decoded. The transfer must be able to end without this thread.
    void WaitUntilFinished() override;
    int GetRequestKind() const override { return kWWWRequestPlatform; }
    bool IsTransferDone() override { return m_Done.load(); }

protected:
    BufferedWWW(const char* url, bool cached, const Hash128& version, uint32_t crc);
    ~BufferedWWW() override;

    // The transfer's side.
    void ReceiveBytes(const void* bytes, size_t length);
    // The last call of the transfer: null for success, else the error.
    void CompleteTransfer(const char* error);
    // 0: unknown (the stream header's size is used when there is one).
    void SetExpectedContentLength(uint64_t length) { m_ContentLength.store(length); }
    void SetUploadProgress(float progress) { m_UploadProgress.store(progress); }
    // Abort's request to the platform to stop delivering.
    virtual void CancelTransfer() {}
    // Grows the buffer to at least `capacity` bytes ahead of the data.
    void ReserveBytes(size_t capacity);
    size_t GetBufferCapacity() const;

private:
    void GrowBufferLocked(size_t capacity);

    EngineString m_URL;
    mutable Mutex m_PartialMutex; // guards m_Buffer
    uint8_t* m_Buffer;            // received bytes; owned
    size_t m_Size;
    size_t m_Capacity;
    std::atomic<uint64_t> m_ContentLength;
    std::atomic<float> m_UploadProgress;
    std::atomic<bool> m_Done;       // set after the final OnDataReceived, under m_DoneMutex
    std::mutex m_DoneMutex;         // with m_DoneChanged: a waiter cannot miss the end
    std::condition_variable m_DoneChanged;
    std::atomic<bool> m_Completing; // CompleteTransfer ran (or runs); later bytes are dropped
    double m_StartTime; // seconds since start-up
};

// The platform request that performs a transfer comes from the installed
// WebRequestServices (WebRequestServices.h), with one reference and its
// transfer started.

// Starts a request: the headers are copied, "X-Orvix-Version" is set for
// "http..." URLs, and the platform request is made. Never null; the caller
// holds one reference.
WWW* CreateWWW(const char* url, const void* body, size_t bodyLength, const WWWHeaders* headers, bool cached,
               const Hash128& version, uint32_t crc);

// The bundle of a request whose result is ready: a WWWCached's own, else
// opened from the request's stream (null without one). Null while not ready.
AssetBundle* OpenBundleFromWWW(WWW& request);

#define kWWWVersionHeader "X-Orvix-Version"
#define kWWWVersionHeaderValue "5.0.0f4"
#define kWWWErrorNoBackend "No web request backend is installed"
#define kWWWErrorNotStarted "The web request could not be started"
#define kWWWErrorAborted "The web request was aborted"
#define kWWWErrorUnsafeText "The web request's URL or a header holds a line break or NUL; nothing was sent"
