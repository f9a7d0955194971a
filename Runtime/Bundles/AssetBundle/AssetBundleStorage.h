#pragma once
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// What a bundle needs of the storages its files can live in besides an
// opened archive: the download stream that unpacked them and the
// download-cache entry they were read from. The stream and the cache are
// built elsewhere; they hand a bundle one of these views.

// One file of a stream's directory: its name inside the bundle and the path
// it was written to (empty until written completely).
struct AssetBundleStreamFile
{
    EngineString name;
    EngineString path;
};
typedef std::vector<AssetBundleStreamFile, stl_allocator<AssetBundleStreamFile, kMemResource> > AssetBundleStreamFileArray;
typedef std::vector<EngineString, stl_allocator<EngineString, kMemResource> > AssetBundleFileNameArray;

// The download stream whose data the bundle's files are. Reference counted:
// a bundle retains it while it holds it.
class AssetBundleWebStream
{
public:
    virtual void Retain() = 0;
    virtual void Release() = 0;
    // True when the stream's file stream wrote its files into the memory file
    // system (the memory kinds); disk-cache streams answer false, their files
    // reach the bundle through a cache entry.
    virtual bool WritesToMemoryFileSystem() const = 0;
    // The file stream's directory, in directory order.
    virtual void GetStreamFiles(AssetBundleStreamFileArray& out) const = 0;

protected:
    // Only Release ends a stream.
    virtual ~AssetBundleWebStream() {}
};

// A download-cache entry: a folder holding the bundle's files, kept locked
// while a bundle uses it. Owned by the bundle that holds it.
class AssetBundleCacheEntry
{
public:
    virtual ~AssetBundleCacheEntry() {}
    // The folder the files are in.
    virtual EngineString GetFolder() const = 0;
    // The bundle's file names inside the folder, first file first.
    virtual void GetFileNames(AssetBundleFileNameArray& out) const = 0;
    // Tells the caching manager that the folder is no longer in use; called
    // once, just before the bundle destroys the entry.
    virtual void ReleaseFolderUse() = 0;
};
