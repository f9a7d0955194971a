#include "Runtime/Bundles/Web/WebStreamBundleStorage.h"

#include <vector>
#include "Runtime/Containers/FileStream.h"
#include "Runtime/Containers/WebStream.h"

WebStreamBundleStorage* WebStreamBundleStorage::Create(WebStream& stream)
{
    return new WebStreamBundleStorage(stream);
}

WebStreamBundleStorage::WebStreamBundleStorage(WebStream& stream)
    : m_Stream(stream)
    , m_References(1)
{
    m_Stream.Retain();
}

WebStreamBundleStorage::~WebStreamBundleStorage()
{
    m_Stream.Release();
}

void WebStreamBundleStorage::Retain()
{
    m_References.fetch_add(1);
}

void WebStreamBundleStorage::Release()
{
    if (m_References.fetch_sub(1) == 1)
        delete this;
}

bool WebStreamBundleStorage::WritesToMemoryFileSystem() const
{
    const int kind = m_Stream.GetFileStreamKind();
    return kind == kFileStreamCompressedMemory || kind == kFileStreamUncompressedMemory;
}

void WebStreamBundleStorage::GetStreamFiles(AssetBundleStreamFileArray& out) const
{
    out.clear();
    std::vector<StreamFileEntry> entries;
    if (!m_Stream.GetDirectory(entries))
        return;
    for (const StreamFileEntry& entry : entries)
        out.push_back(AssetBundleStreamFile{entry.name, entry.path});
}
