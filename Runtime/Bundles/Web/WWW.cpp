/*
 * Carries a web request from creation to an opened asset bundle. The transfer pushes data through
 * ReceiveBytes, which appends to one growing buffer under m_PartialMutex and then calls
 * OnDataReceived; that looks for a container header and, once one is found, feeds a WebStream with
 * whatever it has not had yet. CompleteTransfer makes the final OnDataReceived call before it sets
 * m_Done, so whoever sees the request done also finds its error text and its stream. CreateWWW
 * reports a refused or unstartable request as an object that has already ended, and
 * OpenBundleFromWWW turns a finished one into a bundle.
 */
#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Bundles/Web/WebRequestServices.h"
#include <cstring>
#include <string_view>
#include "Runtime/Bundles/Open/AssetBundleOpening.h"
#include "Runtime/Bundles/Web/WWWCached.h"
#include "Runtime/Bundles/Web/WebRequestURL.h"
#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Containers/WebStream.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"

namespace
{

// What CreateWWW makes when no transfer can run: a request that has ended
// with the error before the caller sees it. Nothing is sent anywhere.
class UnavailableWWW : public BufferedWWW
{
public:
    UnavailableWWW(const char* url, bool cached, const Hash128& version, uint32_t crc, const char* error)
        : BufferedWWW(url, cached, version, crc)
    {
        // With an empty buffer the final OnDataReceived finds no header and makes no stream, so
        // the request is done before the constructor returns and WaitUntilFinished does not block
        // on it.
        CompleteTransfer(error);
    }
};

bool IsHTTPURL(const char* url)
{
    return url != nullptr && strlen(url) > 3 && strncmp(url, "http", 4) == 0;
}

// A CR or LF would end a request line or header early and let the rest
// pose as further headers; a NUL would cut the text short.
bool IsSafeRequestText(const EngineString& text)
{
    // The length 3 is given explicitly because a plain literal would end at its NUL and that
    // character would not be searched for.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == EngineString::npos;
}

// An empty header name is refused, while an empty value passes.
bool AreSafeRequestHeaders(const WWWHeaders& headers)
{
    for (const auto& entry : headers)
    {
        if (entry.first.empty() || !IsSafeRequestText(entry.first) || !IsSafeRequestText(entry.second))
            return false;
    }
    return true;
}
} // namespace

// ---- WWW ---------------------------------------------------------------------

WWW::WWW(bool cached, const Hash128& version, uint32_t crc)
    : m_WebStream(nullptr)
    , m_StreamStarted(false)
    , m_BytesFed(0)
    , m_Cached(cached)
    , m_Version(version)
    , m_CRC(crc)
    , m_ThreadPriority(Thread::kNormalPriority)
    , m_ReferenceCount(1)
{
}

WWW::~WWW()
{
    // Gives back the reference that StartStream took with Retain.
    WebStream* stream = m_WebStream.exchange(nullptr);
    if (stream != nullptr)
        stream->Release();
}

void WWW::Retain()
{
    m_ReferenceCount.fetch_add(1);
}

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (m_ReferenceCount.fetch_sub(1) == 1)
        delete this;
}

void WWW::SetError(const char* message)
{
    MutexAutoLock lock(m_TextMutex);
    m_ErrorMessage = message != nullptr ? message : "";
}

// Returns a copy made under the lock, so a later SetError from another thread cannot change the
// text under the caller.
EngineString WWW::GetStoredError() const
{
    MutexAutoLock lock(m_TextMutex);
    return m_ErrorMessage;
}

void WWW::SetResponseHeaders(const char* headers)
{
    MutexAutoLock lock(m_TextMutex);
    m_ResponseHeaders = headers != nullptr ? headers : "";
}

EngineString WWW::GetStoredResponseHeaders() const
{
    MutexAutoLock lock(m_TextMutex);
    return m_ResponseHeaders;
}

bool WWW::StoresInCache() const
{
    // Once a stream exists its cache URL decides; until then only the flag given at creation is
    // known.
    WebStream* stream = m_WebStream.load();
    if (stream != nullptr)
        return !stream->GetCacheURL().empty();
    return m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    // Stored before the stream is looked up, so that a stream made later starts with this value in
    // StartStream.
    m_ThreadPriority.store(priority);
    WebStream* stream = m_WebStream.load();
    if (stream != nullptr)
        stream->SetThreadPriority(priority);
}

bool WWW::IsDone()
{
    WebStream* stream = GetWebStream();
    // The end of the transfer is not enough here: decoding runs on the stream's own thread and can
    // still be behind.
    if (stream != nullptr)
        return stream->IsReady();
    return IsTransferDone();
}

uint32_t WWW::StreamExpectedSize() const
{
    WebStream* stream = m_WebStream.load();
    if (stream == nullptr || !stream->IsHeaderParsed())
        return 0;
    return stream->GetHeader().completeFileSize;
}

// Parses from the first byte on each call until the outcome is known. A header that is still
// incomplete leaves m_StreamStarted false, so the next arrival tries again with more bytes; on the
// final call it counts as no container.
void WWW::StartStream(bool final)
{
    WebStreamHeader header;
    LockPartialBytes();
    const uint8_t* bytes = GetPartialBytes();
    const size_t size = GetPartialSize();
    const WebStreamHeaderResult result =
        bytes != nullptr ? ParseWebStreamHeader(bytes, bytes + size, header) : kWebStreamHeaderNeedsMoreData;
    UnlockPartialBytes();

    if (result == kWebStreamHeaderNeedsMoreData && !final)
        return;
    if (result != kWebStreamHeaderParsed)
    {
        // No container (or one cut short before its header ended): the
        // download stays a plain download.
        m_StreamStarted.store(true);
        return;
    }

    WebStream* stream;
    if (m_Cached)
        stream = new WebStream(GetUrl(), m_Version.hashData.u32, m_CRC);
    else
        stream = new WebStream(nullptr, nullptr, m_CRC);
    stream->SetThreadPriority(m_ThreadPriority.load());
    stream->Retain();
    // The pointer is stored before the flag, so a thread that sees IsStreamStarted return true
    // also finds the stream.
    m_WebStream.store(stream);
    m_StreamStarted.store(true);
}

void WWW::OnDataReceived(bool final)
{
    if (!m_StreamStarted.load())
        StartStream(final);
    WebStream* stream = m_WebStream.load();
    if (stream == nullptr)
        return;

    // Held across Feed because a growing buffer frees the old block, which `bytes` points into.
    LockPartialBytes();
    const uint8_t* bytes = GetPartialBytes();
    const size_t size = GetPartialSize();
    // If the header completes at 100 bytes, all 100 are fed; when 160 have arrived, only the last
    // 60 are. The clamp keeps `size - from` from wrapping below zero. A final call without new
    // data feeds length 0 and just signals the end.
    const size_t from = m_BytesFed < size ? m_BytesFed : size;
    stream->Feed(bytes != nullptr ? bytes + from : nullptr, size - from,
                 final ? kWebStreamDownloadComplete : kWebStreamMoreData);
    m_BytesFed = size;
    UnlockPartialBytes();
}

// ---- BufferedWWW ---------------------------------------------------------------

// The buffer grows by doubling; it is only read under the partial-data lock
// until the transfer is done, after which it no longer moves.
BufferedWWW::BufferedWWW(const char* url, bool cached, const Hash128& version, uint32_t crc)
    : WWW(cached, version, crc)
    , m_URL(url != nullptr ? url : "")
    , m_Buffer(nullptr)
    , m_Size(0)
    , m_Capacity(0)
    , m_ContentLength(0)
    , m_UploadProgress(0.0f)
    , m_Done(false)
    , m_Completing(false)
    , m_StartTime(GetTimeSinceStartup())
{
}

BufferedWWW::~BufferedWWW()
{
    ORVIX_FREE(kMemNetwork, m_Buffer);
}

// The caller holds m_PartialMutex and passes a capacity of at least m_Size. Pointers to the old
// block become invalid here.
void BufferedWWW::GrowBufferLocked(size_t capacity)
{
    uint8_t* grown = static_cast<uint8_t*>(ORVIX_MALLOC(kMemNetwork, capacity));
    if (m_Size != 0)
        memcpy(grown, m_Buffer, m_Size);
    ORVIX_FREE(kMemNetwork, m_Buffer);
    m_Buffer = grown;
    m_Capacity = capacity;
}

void BufferedWWW::ReserveBytes(size_t capacity)
{
    MutexAutoLock lock(m_PartialMutex);
    if (capacity > m_Capacity)
        GrowBufferLocked(capacity);
}

size_t BufferedWWW::GetBufferCapacity() const
{
    MutexAutoLock lock(m_PartialMutex);
    return m_Capacity;
}

void BufferedWWW::ReceiveBytes(const void* bytes, size_t length)
{
    if (length == 0 || m_Completing.load())
        return;
    {
        MutexAutoLock lock(m_PartialMutex);
        if (m_Size + length > m_Capacity)
        {
            // With 4000 bytes held in 4096 and 10000 arriving, 14000 are needed, so the capacity
            // goes 8192, then 16384. After ReserveBytes the doubling starts from the reserved
            // size.
            size_t capacity = m_Capacity != 0 ? m_Capacity : 4096;
            while (capacity < m_Size + length)
                capacity *= 2;
            GrowBufferLocked(capacity);
        }
        memcpy(m_Buffer + m_Size, bytes, length);
        m_Size += length;
    }
    // Called after the lock is released, since OnDataReceived takes it itself.
    OnDataReceived(false);
}

void BufferedWWW::CompleteTransfer(const char* error)
{
    // Once: the platform's own end and an Abort may meet.
    if (m_Completing.exchange(true))
        return;
    // Stored before m_Done is set, so that a caller woken by the end can read the error.
    if (error != nullptr)
        SetError(error);
    // The stream learns that the download ended (a cut-short container then
    // fails instead of waiting for bytes that never come).
    OnDataReceived(true);
    {
        std::lock_guard<std::mutex> lock(m_DoneMutex);
        m_Done.store(true);
    }
    m_DoneChanged.notify_all();
}

const uint8_t* BufferedWWW::GetBytes()
{
    MutexAutoLock lock(m_PartialMutex);
    return m_Buffer;
}

// Takes no lock: pointer and size belong together only while the caller holds LockPartialBytes
// across both calls.
const uint8_t* BufferedWWW::GetPartialBytes() const
{
    return m_Buffer;
}

size_t BufferedWWW::GetSize()
{
    MutexAutoLock lock(m_PartialMutex);
    return m_Size;
}

size_t BufferedWWW::GetPartialSize() const
{
    return m_Size;
}

void BufferedWWW::LockPartialBytes()
{
    m_PartialMutex.Lock();
}

void BufferedWWW::UnlockPartialBytes()
{
    m_PartialMutex.Unlock();
}

void BufferedWWW::Abort()
{
    // A transfer that has ended or is ending keeps its own result and is not cancelled. If both
    // ends still meet after this test, the exchange in CompleteTransfer lets one through.
    if (m_Done.load() || m_Completing.load())
        return;
    CancelTransfer();
    CompleteTransfer(kWWWErrorAborted);
}

// Expected total: the announced length, else the container's own size.
float BufferedWWW::GetProgress()
{
    // Also 1 after a failed or aborted transfer.
    if (m_Done.load())
        return 1.0f;
    uint64_t total = m_ContentLength.load();
    if (total == 0)
        total = StreamExpectedSize();
    if (total == 0)
        return 0.0f;
    const double progress = double(GetSize()) / double(total);
    // More bytes than the expected total, such as 1500 of 1000, still report 1.
    return progress > 1.0 ? 1.0f : float(progress);
}

float BufferedWWW::GetRemainingTime()
{
    if (m_Done.load())
        return 0.0f;
    uint64_t total = m_ContentLength.load();
    if (total == 0)
        total = StreamExpectedSize();
    const size_t received = GetSize();
    // Rules out a division by zero and an unsigned `total - received` that would wrap.
    if (total == 0 || received == 0 || received >= total)
        return 0.0f;
    const double elapsed = GetTimeSinceStartup() - m_StartTime;
    // Assumes the average rate so far: 250 of 1000 bytes in 2 seconds gives 2 * 750 / 250 = 6
    // seconds left.
    return float(elapsed * double(total - received) / double(received));
}

float BufferedWWW::GetUploadProgress()
{
    return m_Done.load() ? 1.0f : m_UploadProgress.load();
}

// A transfer that succeeded can still have delivered a container its stream
// rejected (bad data, CRC mismatch); that is the request's error too.
EngineString BufferedWWW::GetError()
{
    // The transfer's own error comes first; the stream is asked only when there is none.
    EngineString error = GetStoredError();
    if (error.empty())
    {
        WebStream* stream = GetWebStream();
        if (stream != nullptr && stream->HasError())
            error = stream->GetError();
    }
    return error;
}

EngineString BufferedWWW::GetResponseHeaders()
{
    return GetStoredResponseHeaders();
}

void BufferedWWW::WaitUntilFinished()
{
    {
        std::unique_lock<std::mutex> lock(m_DoneMutex);
        m_DoneChanged.wait(lock, [this] { return m_Done.load(); });
    }
    // Looked up only after the wait, because the stream may be made as late as the final
    // OnDataReceived.
    WebStream* stream = GetWebStream();
    if (stream != nullptr)
        stream->WaitAndUpdateStream();
}

// ---- creation ------------------------------------------------------------------

ORVIX_DEFINE_SERVICE_SLOT(WebRequestServices)

WWW* CreateWWW(const char* url, const void* body, size_t bodyLength, const WWWHeaders* headers, bool cached,
               const Hash128& version, uint32_t crc)
{
    // A copy, so the caller's map does not gain the version header.
    WWWHeaders requestHeaders;
    if (headers != nullptr)
        requestHeaders = *headers;
    // Replaces a value the caller set under this name, and is checked below like the other
    // headers.
    if (IsHTTPURL(url))
        requestHeaders[EngineString(kWWWVersionHeader)] = kWWWVersionHeaderValue;

    const char* text = url != nullptr ? url : "";
    if (!IsSafeRequestText(text) || !AreSafeRequestHeaders(requestHeaders))
    {
        ErrorString(kWWWErrorUnsafeText);
        return new UnavailableWWW(text, cached, version, crc, kWWWErrorUnsafeText);
    }
    WebRequestServices* backend = GetWebRequestServicesSlot().GetInstalled();
    if (backend == nullptr)
        return new UnavailableWWW(text, cached, version, crc, kWWWErrorNoBackend);
    WWW* request = backend->CreatePlatformRequest(text, body, bodyLength, requestHeaders, cached, version, crc);
    if (request == nullptr)
        return new UnavailableWWW(text, cached, version, crc, kWWWErrorNotStarted);
    return request;
}

AssetBundle* OpenBundleFromWWW(WWW& request)
{
    // Returns at once during the transfer, but after it the call below can block until decoding
    // has ended.
    if (!request.IsResultReady())
        return nullptr;
    request.WaitUntilFinished();
    // The kind is what makes the downcast valid.
    if (request.GetRequestKind() == kWWWRequestCached)
        return static_cast<WWWCached&>(request).GetAssetBundle();
    WebStream* stream = request.GetWebStream();
    // The download was no container, so there is nothing to open.
    if (stream == nullptr)
        return nullptr;
    // The URL names the bundle in messages that reach the log.
    return OpenBundleFromStream(stream, URLWithoutUserPart(request.GetUrl()).c_str(), true);
}
