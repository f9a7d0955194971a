#include "Runtime/Bundles/Web/WWWScriptInterface.h"
#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Bundles/Web/WWWCached.h"
#include "Runtime/Bundles/Web/WebRequestURL.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace WWWScriptInterface
{
WWW* InitWWW(const char* url, const void* body, size_t bodyLength, const char* const* headerNames,
             const char* const* headerValues, size_t headerCount)
{
    WWWHeaders headers;
    for (size_t i = 0; i < headerCount; ++i)
    {
        if (headerNames[i] == nullptr)
            continue;
        headers[EngineString(headerNames[i])] = headerValues[i] != nullptr ? headerValues[i] : "";
    }
    return CreateWWW(url, body, bodyLength, &headers, false, Hash128(), 0);
}

WWW* INTERNAL_CALL_WWW(const char* url, const Hash128& version, uint32_t crc)
{
    return new WWWCached(url, version, crc);
}

void DestroyWWW(WWW* request, bool cancel)
{
    if (request == nullptr)
        return;
    if (cancel)
        request->Abort();
    request->Release();
}

bool get_isDone(WWW& request)
{
    return request.IsDone();
}

float get_progress(WWW& request)
{
    return request.GetProgress();
}

float get_uploadProgress(WWW& request)
{
    return request.GetUploadProgress();
}

EngineString get_error(WWW& request)
{
    return request.GetError();
}

// Scripts see the URL without its user part, whatever became of the
// request: the request keeps the whole URL for its own host only.
EngineString get_url(WWW& request)
{
    return URLWithoutUserPart(request.GetUrl());
}

EngineString get_responseHeadersString(WWW& request)
{
    return request.GetResponseHeaders();
}

int get_size(WWW& request)
{
    return int(request.GetSize());
}

int get_bytesDownloaded(WWW& request)
{
    request.LockPartialBytes();
    const size_t size = request.GetPartialSize();
    request.UnlockPartialBytes();
    return int(size);
}

int get_threadPriority(WWW& request)
{
    return request.GetThreadPriority();
}

void set_threadPriority(WWW& request, int priority)
{
    request.SetThreadPriority(priority);
}

bool CheckDataAccess(WWW& request)
{
    if (request.GetRequestKind() != kWWWRequestCached)
        return true;
    ErrorString(kWWWCachedErrorDataAccess);
    return false;
}

bool get_bytes(WWW& request, std::vector<uint8_t>& out)
{
    out.clear();
    if (!CheckDataAccess(request))
        return false;
    // Copied under the lock: a transfer still under way may move the buffer.
    request.LockPartialBytes();
    const uint8_t* bytes = request.GetPartialBytes();
    const size_t size = request.GetPartialSize();
    if (bytes != nullptr)
        out.assign(bytes, bytes + size);
    request.UnlockPartialBytes();
    return true;
}

AssetBundle* get_assetBundle(WWW& request)
{
    return OpenBundleFromWWW(request);
}
}
