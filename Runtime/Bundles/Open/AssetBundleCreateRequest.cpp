/*
 * Carries a bundle held in memory through decoding, waiting and opening, with m_Stream deciding
 * the course: null means the constructor refused the header, and the later steps then do nothing.
 * Otherwise the constructor feeds the whole buffer at once, RunOnLoadingThread waits for it, and
 * FinishOnMainThread hands the stream to OpenBundleFromStream and keeps the instance ID of the
 * result.
 */
#include "Runtime/Bundles/Open/AssetBundleCreateRequest.h"

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/Open/AssetBundleOpening.h"
#include "Runtime/Containers/WebStream.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Loading/PreloadManager.h"

AssetBundleCreateRequest* AssetBundleCreateRequest::Create(const void* bytes, size_t length)
{
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest(bytes, length);
    if (request->m_Stream != nullptr)
        GetPreloadManager().Enqueue(request);
    return request;
}

AssetBundleCreateRequest::AssetBundleCreateRequest(const void* bytes, size_t length)
    : m_Stream(nullptr)
    , m_BundleInstanceID(0)
    , m_CheckCompatibility(true)
{
    if (!IsCompleteBundleHeader(bytes, length))
    {
        ErrorString(kBundleErrorIncompleteHeader);
        SetProgress(1.0f);
        SetStatus(kStatusComplete);
        return;
    }
    m_Stream = new WebStream(nullptr, nullptr, 0);
    // Paired with the Release in the destructor. The stream is not deleted directly because an
    // opened bundle may still hold it.
    m_Stream->Retain();
    m_Stream->SetThreadPriority(GetPreloadManager().GetLoadingPriority());
    m_Stream->Feed(bytes, length, kWebStreamDownloadComplete);
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    if (m_Stream != nullptr)
        m_Stream->Release();
}

void AssetBundleCreateRequest::RunOnLoadingThread()
{
    // The preload thread only waits for the decoding thread; the opening is the main thread's.
    if (m_Stream != nullptr)
        m_Stream->WaitAndUpdateStream();
}

void AssetBundleCreateRequest::FinishOnMainThread()
{
    if (m_Stream == nullptr)
        return;
    m_Stream->UpdateStream();
    AssetBundle* bundle = OpenBundleFromStream(m_Stream, kUnknownBundleName, m_CheckCompatibility);
    // The ID is stored rather than the pointer, so GetAssetBundle looks the bundle up afresh and
    // does not hand out one destroyed since.
    m_BundleInstanceID = bundle != nullptr ? bundle->GetInstanceID() : 0;
    SetProgress(1.0f);
}

float AssetBundleCreateRequest::GetProgress() const
{
    if (m_Stream == nullptr)
        return 1.0f;
    // Once done, the stored value is the answer and the stream is no longer polled.
    if (IsDone())
        return PreloadManagerOperation::GetProgress();
    m_Stream->UpdateStream();
    const float progress = m_Stream->GetStreamingProgress();
    // The stored progress is what the preload manager and waiters read.
    const_cast<AssetBundleCreateRequest*>(this)->SetProgress(progress);
    return progress;
}

AssetBundle* AssetBundleCreateRequest::GetAssetBundle() const
{
    return ObjectCast<AssetBundle>(Object::IDToPointer(m_BundleInstanceID));
}
