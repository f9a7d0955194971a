#include "Runtime/Bundles/Web/WWWCached.h"
#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/Open/AssetBundleOpening.h"
#include "Runtime/Bundles/Web/AsyncCachedOrvixWebStream.h"
#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachingManager.h"
#include "Runtime/Bundles/Web/WebRequestURL.h"
#include "Runtime/Containers/WebStream.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Loading/PreloadManager.h"

WWWCached::WWWCached(const char* url, const Hash128& version, uint32_t crc)
    : WWW(false, version, crc)
    , m_URL(url != nullptr ? url : "")
    , m_FromDownload(false)
    , m_Finished(false)
    , m_Download(nullptr)
    , m_CacheOperation(nullptr)
    , m_BundleTaken(false)
{
    if (GetCachingManager().GetEnabled())
    {
        m_CacheOperation = Caching::LoadFromCache(m_URL.c_str(), version, crc);
        if (m_CacheOperation != nullptr)
            return;
    }
    StartDownload(false);
}

// A cached bundle nobody took would stay loaded, with its files attached and
// its folder locked, so that the next request for it met a conflict.
WWWCached::~WWWCached()
{
    UnloadUntakenBundle();
    ReleaseCacheOperation();
    ReleaseDownload();
}

void WWWCached::ReleaseDownload()
{
    if (m_Download == nullptr)
        return;
    m_Download->Release();
    m_Download = nullptr;
}

void WWWCached::ReleaseCacheOperation()
{
    if (m_CacheOperation == nullptr)
        return;
    m_CacheOperation->Release();
    m_CacheOperation = nullptr;
}

void WWWCached::StartDownload(bool caching)
{
    ReleaseDownload();
    PrintConsoleLog("starting www download: %s\n", URLWithoutUserPart(m_URL).c_str());
    m_Download = CreateWWW(m_URL.c_str(), nullptr, 0, nullptr, caching, GetVersion(), GetCRC());
    m_Download->SetThreadPriority(GetThreadPriority());
}

AssetBundle* WWWCached::GetCachedBundle() const
{
    if (m_CacheOperation == nullptr || !m_CacheOperation->IsDone())
        return nullptr;
    const int instanceID = m_CacheOperation->GetBundleInstanceID();
    if (instanceID == 0)
        return nullptr;
    return ObjectCast<AssetBundle>(Object::IDToPointer(instanceID));
}

bool WWWCached::CacheOperationFoundBundle() const
{
    return m_CacheOperation != nullptr && m_CacheOperation->IsDone() && m_CacheOperation->GetBundleInstanceID() != 0;
}

bool WWWCached::IsTransferDone()
{
    if (m_Finished)
        return true;

    if (m_Download == nullptr)
    {
        if (m_CacheOperation == nullptr || !m_CacheOperation->IsDone())
            return false;
        if (m_CacheOperation->GetBundleInstanceID() != 0)
        {
            AssetBundle* bundle = GetCachedBundle();
            if (bundle == nullptr)
                return true;
            EngineString message;
            if (!CheckRuntimeCompatibility(*bundle, URLWithoutUserPart(m_URL).c_str(), message))
            {
                // Unusable: unloaded at once rather than left attached and
                // holding its cache folder until the request goes.
                SetError(message.c_str());
                m_BundleTaken = true;
                UnloadOrDestroyBundle(*bundle);
                m_Finished = true;
                return false;
            }
            return true;
        }
        if (m_CacheOperation->HasSameNameConflict())
        {
            SetError(m_CacheOperation->GetErrorMessage().c_str());
            m_Finished = true;
        }
        else if (m_FromDownload)
            StartDownload(false);
        else
            StartDownload(GetCachingManager().GetCurrentCache().IsReady());
        ReleaseCacheOperation();
        return false;
    }

    if (!m_Download->IsDone())
        return false;

    const EngineString downloadError = m_Download->GetError();
    if (!m_Download->StoresInCache())
    {
        // The bundle is then opened from the download's own stream.
        if (downloadError.empty())
            return true;
        SetError(downloadError.c_str());
        m_Finished = true;
    }
    else if (!downloadError.empty())
    {
        WebStream* stream = m_Download->GetWebStream();
        if (stream != nullptr && stream->HasError())
        {
            StartDownload(false);
            return false;
        }
        SetError(downloadError.c_str());
        m_Finished = true;
    }
    else
    {
        m_FromDownload = true;
        PrintConsoleLog("loading from cache: %s\n", URLWithoutUserPart(m_URL).c_str());
        m_CacheOperation = Caching::LoadFromCache(m_URL.c_str(), GetVersion(), GetCRC());
        if (m_CacheOperation == nullptr)
        {
            StartDownload(false);
            return false;
        }
    }
    ReleaseDownload();
    return false;
}

AssetBundle* WWWCached::GetAssetBundle()
{
    WaitUntilFinished();
    if (m_Download != nullptr && !m_Download->StoresInCache())
        return OpenBundleFromWWW(*m_Download);
    if (m_CacheOperation == nullptr)
        return nullptr;
    m_BundleTaken = true;
    return GetCachedBundle();
}

// Each step blocks until its part ends: the download on its transfer's end,
// the cached load on the loading thread's progress. IsDone then moves the
// request on (a download into the cache is followed by a cached load).
void WWWCached::WaitUntilFinished()
{
    while (!IsDone())
    {
        if (m_Download != nullptr)
            m_Download->WaitUntilFinished();
        else if (m_CacheOperation == nullptr)
            return; // nothing left that could end the request
        else if (!m_CacheOperation->IsDone() && !WaitForCacheOperation())
            return;
    }
}

bool WWWCached::WaitForCacheOperation()
{
    // A held queue was reported by the preload manager; the request stays unfinished.
    return GetPreloadManager().DrainUntilDone(*m_CacheOperation);
}

void WWWCached::UnloadUntakenBundle()
{
    if (m_CacheOperation == nullptr || m_BundleTaken)
        return;
    if (!m_CacheOperation->IsDone() && !WaitForCacheOperation())
        return;
    m_BundleTaken = true;
    AssetBundle* bundle = GetCachedBundle();
    if (bundle != nullptr)
        UnloadOrDestroyBundle(*bundle);
}

void WWWCached::Abort()
{
    if (m_Download != nullptr)
        m_Download->Abort();
    UnloadUntakenBundle();
    m_Finished = true;
}

const uint8_t* WWWCached::GetBytes()
{
    ErrorString(kWWWCachedErrorDataAccess);
    return nullptr;
}

const uint8_t* WWWCached::GetPartialBytes() const
{
    ErrorString(kWWWCachedErrorDataAccess);
    return nullptr;
}

size_t WWWCached::GetSize()
{
    ErrorString(kWWWCachedErrorDataAccess);
    return 0;
}

size_t WWWCached::GetPartialSize() const
{
    ErrorString(kWWWCachedErrorDataAccess);
    return 0;
}

float WWWCached::GetRemainingTime()
{
    if (m_FromDownload || CacheOperationFoundBundle())
        return 0.0f;
    return m_Download != nullptr ? m_Download->GetRemainingTime() : 0.0f;
}

float WWWCached::GetProgress()
{
    if (m_FromDownload || CacheOperationFoundBundle())
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

EngineString WWWCached::GetError()
{
    EngineString error = GetStoredError();
    if (error.empty() && m_Download != nullptr)
        error = m_Download->GetError();
    return error;
}

EngineString WWWCached::GetResponseHeaders()
{
    return m_Download != nullptr ? m_Download->GetResponseHeaders() : EngineString();
}

bool WWWCached::IsResultReady()
{
    const EngineString error = GetError();
    if (!error.empty())
    {
        ErrorString(Format(kWWWCachedErrorResult, error.c_str()).c_str());
        return false;
    }
    return m_Download != nullptr ? m_Download->IsResultReady() : true;
}

void WWWCached::SetThreadPriority(int priority)
{
    WWW::SetThreadPriority(priority);
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}
