#pragma once
#include <atomic>
#include "Runtime/Bundles/AssetBundle/AssetBundleStorage.h"

class WebStream;

// Presents a WebStream as the storage of the bundle opened from it. The view
// has its own count: each holder (a bundle, the opener while it works)
// retains it; the view keeps one reference on the stream and gives it back
// with its last release, so the stream's files live as long as any bundle
// reads them.
class WebStreamBundleStorage : public AssetBundleWebStream
{
public:
    // Retains the stream. The caller holds the first reference of the view.
    static WebStreamBundleStorage* Create(WebStream& stream);

    void Retain() override;
    void Release() override;
    // Memory file streams only: a disk-cache stream's files belong to the cache.
    bool WritesToMemoryFileSystem() const override;
    void GetStreamFiles(AssetBundleStreamFileArray& out) const override;

    WebStream& GetStream() const { return m_Stream; }
    int GetReferenceCount() const { return m_References.load(); }

protected:
    ~WebStreamBundleStorage() override;

private:
    explicit WebStreamBundleStorage(WebStream& stream);

    WebStream& m_Stream; // retained by this view
    std::atomic<int> m_References;
};
