/*
 * Keeps a bundle's table from paths to objects, turns names into loaded objects, and finally
 * dismantles the bundle with its storage. Serialization fills m_Container, m_PreloadTable,
 * m_MainAsset and m_Dependencies. A lookup by name goes through FindAssetRange; the entry found
 * gives a slice of m_PreloadTable, which LoadedAssetBundleRegistry extends with objects of the
 * dependency bundles. Direct loads dereference that list at once, while LoadAssetAsync hands it to
 * a LoadAssetBundleOperation. Unload works on the storage given earlier to the setters and depends
 * on its order: loaded objects, the bundle itself, serialized files, then the storage.
 */
#include "Runtime/Bundles/AssetBundle/AssetBundle.h"

#include <algorithm>
#include <set>

#include "Runtime/Bundles/AssetBundle/AssetBundlePaths.h"
#include "Runtime/Bundles/AssetBundle/AssetBundleStorage.h"
#include "Runtime/Bundles/Loading/LoadAssetBundleOperation.h"
#include "Runtime/Bundles/Loading/LoadedAssetBundleRegistry.h"
#include "Runtime/Containers/ArchiveReader.h"
#include "Runtime/Containers/AssetBundleFileSystem.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Stored class version: 1 had no preload table, 2 no compatibility stamp.
const int kAssetBundleVersion = 3;
const int kLastVersionWithoutPreloadTable = 1;
const int kLastVersionWithoutCompatibility = 2;
// Bundles are neither saved with scenes nor shown.
const int kAssetBundleHideFlags = 61;

// The container is stored as an array of (key, entry) pairs in key order.
template<class Value>
struct StoredPair
{
    // The key is text of any length, so the align flag pads after it before the value's fields
    // follow.
    EngineString first;
    Value second;

    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first", kMetaFlagAlignBytes);
        transfer.Transfer(second, "second");
    }
};
typedef std::vector<StoredPair<AssetInfo>, stl_allocator<StoredPair<AssetInfo>, kMemTempAlloc> > StoredContainer;
// The first stored form: paths straight to assets.
typedef std::vector<StoredPair<PPtr<Object> >, stl_allocator<StoredPair<PPtr<Object> >, kMemTempAlloc> >
    StoredContainerVersion1;

Object* AssetBundleFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AssetBundle>(label);
}
}

template<class TransferFunction>
void AssetInfo::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout of an entry; moving one would misread existing
    // data.
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
}

AssetBundle::AssetBundle(MemLabelIdentifier label)
    : NamedObject(label)
    , m_RuntimeCompatibility(1)
    , m_PreloadTable(label)
    , m_IsStreamedSceneAssetBundle(false)
    , m_WebStream(nullptr)
    , m_CacheEntry(nullptr)
    , m_ArchiveStorage(nullptr)
{
    Object::SetHideFlags(kAssetBundleHideFlags);
}

AssetBundle::~AssetBundle()
{
    // Passing null to the setters drops what is held: the stream loses one reference, the cache
    // entry is deleted.
    SetWebStream(nullptr);
    SetCacheEntry(nullptr);
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kAssetBundleVersion);
    // Data without the stamp reads as incompatible.
    if (transfer.IsReading())
        m_RuntimeCompatibility = 0;

    // The oldest form holds only the container and the main asset, so this branch ends the read
    // itself. Entries get the default slice (index 0, size 0), and the compatibility stamp stays
    // at the 0 set above.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(kLastVersionWithoutPreloadTable))
    {
        StoredContainerVersion1 pairs;
        PPtr<Object> mainAsset;
        transfer.TransferWithTypeString(pairs, "m_Container", CommonString(map), kNoTransferMetaFlags);
        transfer.Transfer(mainAsset, "m_MainAsset");
        m_Container.clear();
        for (const StoredPair<PPtr<Object> >& pair : pairs)
        {
            AssetInfo info;
            info.asset = pair.second;
            m_Container.insert(Container::value_type(pair.first, info));
        }
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
        return;
    }

    transfer.Transfer(m_PreloadTable, "m_PreloadTable");

    // The map itself is not transferred. Writing and remapping copy it into this array first;
    // reading fills the array and rebuilds the map from it.
    StoredContainer pairs;
    if (!transfer.IsReading())
    {
        pairs.reserve(m_Container.size());
        for (const auto& entry : m_Container)
            pairs.push_back(StoredPair<AssetInfo>{entry.first, entry.second});
    }
    transfer.TransferWithTypeString(pairs, "m_Container", CommonString(map), kNoTransferMetaFlags);
    if (transfer.IsReading())
    {
        // Cleared first because insert only adds to a multimap. Equal keys go in behind each
        // other, so repeated paths keep their stored order.
        m_Container.clear();
        for (const StoredPair<AssetInfo>& pair : pairs)
            m_Container.insert(Container::value_type(pair.first, pair.second));
    }
    else if (transfer.IsRemapPPtrTransfer())
    {
        // Keys are untouched, so the order matches the array's.
        size_t i = 0;
        for (auto& entry : m_Container)
            entry.second.asset = pairs[i++].second.asset;
    }

    transfer.Transfer(m_MainAsset, "m_MainAsset");
    // Version 1 data has returned above, so this catches version 2. The value is consumed to keep
    // the read position right, then dropped, leaving the stamp at 0.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(kLastVersionWithoutCompatibility))
    {
        uint32_t ignored = 0;
        transfer.Transfer(ignored, "m_RuntimeCompatibility");
    }
    else
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle", kMetaFlagAlignBytes);
}
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

AssetBundle::range AssetBundle::FindAssetRange(const char* name) const
{
    // Stored keys are lower case with forward slashes, so the name is brought to that form before
    // comparing. Null becomes an empty key.
    EngineString key(name != nullptr ? name : "");
    for (char& c : key)
        c = (c == '\\') ? '/' : ToLowerASCII(c);

    // A short name stands for the first path (in key order) whose file name
    // matches: without its extension unless the name carries one.
    if (key.find('/') == EngineString::npos)
    {
        // A dot counts as an extension only with something behind it. "hero.png" has its dot at 4,
        // and 5 < 8, so it is compared with whole file names; "hero" is compared with names
        // stripped of their extension and matches "assets/hero.png".
        const size_t dot = key.rfind('.');
        const bool nameHasExtension = dot != EngineString::npos && dot + 1 < key.size();
        for (const auto& entry : m_Container)
        {
            const EngineString fileName = GetFileNameOfPath(entry.first);
            if ((nameHasExtension ? fileName : StripPathExtension(fileName)) == key)
            {
                // The full path replaces the short name, so the range below covers every entry of
                // that one path, but not a same-named file in another folder. Without a match the
                // key stays as typed.
                key = entry.first;
                break;
            }
        }
    }
    return m_Container.equal_range(key);
}

bool AssetBundle::AppendPreloadForAsset(int instanceID, dynamic_array<int>& out) const
{
    bool matched = false;
    for (const auto& entry : m_Container)
    {
        const AssetInfo& info = entry.second;
        if (info.asset.GetInstanceID() != instanceID)
            continue;
        // The walk goes on after a match, since one object can stand under several keys; each adds
        // its slice, and repeated IDs are not removed.
        matched = true;
        // A slice outside the table is stored damage: take what lies inside.
        const int64_t begin = std::max<int64_t>(info.preloadIndex, 0);
        // The sum is made in 64 bits so that large stored values cannot overflow. Index 4 with
        // size 3 in a table of 6 gives begin 4 and end min(7, 6) = 6, so elements 4 and 5 are
        // taken; a negative size gives an empty loop.
        const int64_t end = std::min<int64_t>(int64_t(info.preloadIndex) + info.preloadSize, int64_t(m_PreloadTable.size()));
        for (int64_t i = begin; i < end; ++i)
            out.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
    }
    return matched;
}

void AssetBundle::GetAllAssetNames(AssetBundleNameArray& out) const
{
    out.clear();
    if (m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : m_Container)
    {
        // Equal keys are neighbours in the multimap, so comparing with the last name written is
        // enough to drop repeats.
        if (out.empty() || out.back() != entry.first)
            out.push_back(entry.first);
    }
}

void AssetBundle::GetAllScenePaths(AssetBundleNameArray& out) const
{
    out.clear();
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : m_Container)
        out.push_back(entry.first);
}

bool AssetBundle::Contains(const char* name) const
{
    EngineString lowered(name != nullptr ? name : "");
    for (char& c : lowered)
        c = ToLowerASCII(c);
    range found = FindAssetRange(lowered.c_str());
    return found.first != found.second;
}

void AssetBundle::AddAsset(const char* key, const AssetInfo& info)
{
    // The key is stored as given. FindAssetRange lowers only the name it is asked for, so callers
    // must pass keys in lower case with forward slashes.
    m_Container.insert(Container::value_type(EngineString(key), info));
}

// ---------------------------------------------------------------------------
// Storage

void AssetBundle::SetWebStream(AssetBundleWebStream* stream)
{
    // Retained before the old one is released, so that setting the stream already held cannot drop
    // its last reference in between.
    if (stream != nullptr)
        stream->Retain();
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    m_WebStream = stream;
}

void AssetBundle::SetCacheEntry(AssetBundleCacheEntry* entry)
{
    // Without this check, setting the entry already held would delete it and then keep the
    // dangling pointer.
    if (m_CacheEntry == entry)
        return;
    if (m_CacheEntry != nullptr)
    {
        m_CacheEntry->ReleaseFolderUse();
        delete m_CacheEntry;
    }
    m_CacheEntry = entry;
}

void AssetBundle::SetArchiveStorage(ArchiveReader* archive)
{
    // The message does not stop the call: the new pointer is stored and the earlier archive is not
    // freed here. Setting the same archive again is quiet.
    if (m_ArchiveStorage != nullptr && m_ArchiveStorage != archive)
        ErrorString("An AssetBundle was given an archive while it still held one; the earlier archive is no longer owned.");
    m_ArchiveStorage = archive;
}

ArchiveReader* AssetBundle::TakeArchiveStorage()
{
    ArchiveReader* archive = m_ArchiveStorage;
    m_ArchiveStorage = nullptr;
    return archive;
}

// ---------------------------------------------------------------------------
// Loading

namespace
{
bool IsEmptyName(const char* name)
{
    return name == nullptr || name[0] == 0;
}

bool IsLoaded(int instanceID)
{
    // Only looks the ID up; unlike a dereference it does not start a load.
    return Object::IDToPointer(instanceID) != nullptr;
}

// Dereferencing loads the object through the persistent manager when it is
// not loaded; an object that cannot be loaded is skipped.
void LoadInOrder(const dynamic_array<int>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        DereferenceInstanceID(list[i], kDereferenceMainThread);
}
}

void AssetBundle::AppendSlice(const AssetInfo& info, dynamic_array<int>& list) const
{
    const int64_t begin = std::max<int64_t>(info.preloadIndex, 0);
    const int64_t end = std::min<int64_t>(int64_t(info.preloadIndex) + info.preloadSize, int64_t(m_PreloadTable.size()));
    for (int64_t i = begin; i < end; ++i)
        list.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
}

int AssetBundle::CollectPreloadData(const char* name, bool withSubAssets, dynamic_array<int>& list) const
{
    list.clear();
    const bool emptyName = IsEmptyName(name);

    if (emptyName && !withSubAssets)
    {
        // The slice size decides whether there is a main asset, not the reference: size 0 returns
        // 0 even when the reference is set.
        if (m_MainAsset.preloadSize == 0)
            return 0;
        const int mainAsset = m_MainAsset.asset.GetInstanceID();
        if (IsLoaded(mainAsset))
            return mainAsset;
        AppendSlice(m_MainAsset, list);
        AddDependencyPreloads(list, false);
        return mainAsset;
    }

    // An empty name gets here only with sub-assets, because the main asset case has returned
    // above.
    const range entries = emptyName ? range(m_Container.begin(), m_Container.end()) : FindAssetRange(name);
    for (iterator it = entries.first; it != entries.second; ++it)
    {
        if (!IsLoaded(it->second.asset.GetInstanceID()))
            AppendSlice(it->second, list);
        // Stops after the first entry even when that one was loaded and added nothing; later
        // entries are not tried in its place.
        if (!withSubAssets)
            break;
    }
    AddDependencyPreloads(list, withSubAssets);
    return 0;
}

void AssetBundle::AddDependencyPreloads(dynamic_array<int>& list, bool sort) const
{
    // Both passes start from the same collected list, so each needs its own copy; the result is
    // then written back over the list.
    dynamic_array<int> scripts(kMemTempAlloc);
    scripts.assign(list.begin(), list.end());
    dynamic_array<int> everything(kMemTempAlloc);
    everything.assign(list.begin(), list.end());
    LoadedAssetBundleRegistry::CollectDependencyPreloads(m_Dependencies.data(), m_Dependencies.size(), scripts, true, sort);
    LoadedAssetBundleRegistry::CollectDependencyPreloads(m_Dependencies.data(), m_Dependencies.size(), everything, false,
                                                         sort);

    // A sorted copy serves the search while the list keeps the order of the passes. If the scripts
    // pass gives 7, 3 and the full pass 3, 9, 7, 5, the list becomes 7, 3, 9, 5.
    dynamic_array<int> sortedScripts(kMemTempAlloc);
    sortedScripts.assign(scripts.begin(), scripts.end());
    std::sort(sortedScripts.begin(), sortedScripts.end());
    list.assign(scripts.begin(), scripts.end());
    for (size_t i = 0; i < everything.size(); ++i)
        if (!std::binary_search(sortedScripts.begin(), sortedScripts.end(), everything[i]))
            list.push_back(everything[i]);
}

void AssetBundle::PreloadEntry(const AssetInfo& info, bool scriptsOnly) const
{
    dynamic_array<int> list(kMemTempAlloc);
    AppendSlice(info, list);
    LoadedAssetBundleRegistry::CollectDependencyPreloads(m_Dependencies.data(), m_Dependencies.size(), list, scriptsOnly,
                                                         false);
    LoadInOrder(list);
}

void AssetBundle::LoadMatchingAssets(const char* name, bool wholeContainerForEmptyName, int classID,
                                     const AssetFilter* filter, bool firstOnly, dynamic_array<Object*>& out)
{
    // With the flag false an empty name is looked up like any other, so only
    // LoadAssetWithSubAssets walks the whole container.
    const range entries = (wholeContainerForEmptyName && IsEmptyName(name))
                              ? range(m_Container.begin(), m_Container.end())
                              : FindAssetRange(name);
    // Copied first: loading runs code that must not find the walk in the middle of the container.
    dynamic_array<AssetInfo> infos(kMemTempAlloc);
    for (iterator it = entries.first; it != entries.second; ++it)
        infos.push_back(it->second);

    for (size_t i = 0; i < infos.size(); ++i)
    {
        const AssetInfo& info = infos[i];
        // Scripts before the object itself, so that it can be read as its script's type.
        PreloadEntry(info, true);
        Object* object = info.asset.Dereference();
        // The checks run from cheap to specific: the object must have loaded, its class must fit,
        // and the filter sees only objects that passed both. A rejected entry does not end the
        // search.
        if (object == nullptr || !Object::IsDerivedFromClassID(object->GetClassID(), classID) ||
            (filter != nullptr && !filter->Matches(*object)))
            continue;
        // The full slice is loaded only for an accepted object, so rejected candidates cost no
        // more than their scripts and themselves.
        PreloadEntry(info, false);
        out.push_back(object);
        if (firstOnly)
            return;
    }
}

Object* AssetBundle::LoadAsset(const char* name, int classID, const AssetFilter* filter)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    // Stops at the first accepted object, so the array holds one element at most.
    LoadMatchingAssets(name, false, classID, filter, true, found);
    return found.empty() ? nullptr : found[0];
}

void AssetBundle::LoadAssetWithSubAssets(const char* name, int classID, dynamic_array<Object*>& out,
                                         const AssetFilter* filter)
{
    LoadMatchingAssets(name, true, classID, filter, false, out);
}

LoadAssetBundleOperation* AssetBundle::LoadAssetAsync(const char* name, bool withSubAssets)
{
    dynamic_array<int> list(kMemTempAlloc);
    // The returned main asset ID is not passed on. The list is empty when the asset is already
    // loaded and the dependencies add nothing, or when there is no main asset.
    CollectPreloadData(name, withSubAssets, list);
    return LoadAssetBundleOperation::Create(list);
}

int AssetBundle::GetMainAssetInstanceID()
{
    dynamic_array<int> list(kMemTempAlloc);
    // An empty name without sub-assets selects the main asset branch. An asset already loaded
    // yields its ID with an empty list, so nothing more is loaded.
    const int mainAsset = CollectPreloadData("", false, list);
    LoadInOrder(list);
    return mainAsset;
}

Object* AssetBundle::GetMainAsset()
{
    // Scripts come first here as well, so that the main asset can be read as its script's type
    // when the full list loads.
    PreloadEntry(m_MainAsset, true);
    const int mainAsset = GetMainAssetInstanceID();
    return mainAsset != 0 ? DereferenceInstanceID(mainAsset, kDereferenceMainThread) : nullptr;
}

// ---------------------------------------------------------------------------
// Unloading

bool AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    // Done before the storage is examined, so the bundle is unregistered even when the call ends
    // in false.
    LoadedAssetBundleRegistry::Unregister(*this);

    // The first storage that applies; its files are reached under
    // ArchivePrefix(first name) + name.
    enum StorageKind
    {
        kStreamFiles,
        kCacheFiles,
        kArchiveFiles
    };
    StorageKind kind;
    AssetBundleFileNameArray names;
    // A stream that does not write to the memory file system is passed over here, and the cache
    // entry or the archive is used instead.
    if (m_WebStream != nullptr && m_WebStream->WritesToMemoryFileSystem())
    {
        kind = kStreamFiles;
        AssetBundleStreamFileArray files;
        m_WebStream->GetStreamFiles(files);
        for (const AssetBundleStreamFile& file : files)
            names.push_back(file.name);
    }
    else if (m_CacheEntry != nullptr)
    {
        kind = kCacheFiles;
        m_CacheEntry->GetFileNames(names);
    }
    else if (m_ArchiveStorage != nullptr)
    {
        kind = kArchiveFiles;
        for (const ArchiveNode& node : m_ArchiveStorage->GetNodes())
            names.push_back(node.name);
    }
    else
    {
        ErrorString("Resource file has already been unloaded.");
        return false;
    }

    // The prefix comes from the first name alone and serves all files. The names are copied into a
    // local array because they are still needed after the bundle is gone.
    const EngineString prefix = names.empty() ? EngineString() : ArchivePrefix(names.front());
    const int bundleInstanceID = GetInstanceID();
    PersistentManager* manager = GetPersistentManagerPtr();
    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();

    for (const EngineString& name : names)
    {
        const EngineString path = prefix + name;
        if (manager != nullptr)
        {
            if (unloadAllLoadedObjects)
            {
                // The IDs are collected into a set of their own, so deleting objects does not
                // disturb the walk.
                std::set<int> loaded;
                manager->CollectLoadedInstanceIDs(path.c_str(), loaded);
                for (int instanceID : loaded)
                {
                    // This object lives in the bundle's main file; it is
                    // destroyed below, once nothing of it is needed.
                    if (instanceID == bundleInstanceID)
                        continue;
                    // The lock spans lookup and deletion, so the pointer found stays valid until
                    // it is used.
                    LockObjectRegistry();
                    // Looked up again: deleting one object may have taken others with it.
                    if (Object* object = Object::IDToPointer(instanceID))
                        DeleteObject(object);
                    UnlockObjectRegistry();
                }
                // Read by a load still under way: they would appear once it integrates.
                manager->DeleteQueuedObjectsOfFile(path.c_str());
            }
            manager->ForgetFileInstanceIDs(path.c_str());
        }
        // Archive files are reached through the mount instead, which is removed as a whole at the
        // end.
        if (kind != kArchiveFiles && fileSystem != nullptr)
            fileSystem->RemoveRedirect(path.c_str());
    }

    ArchiveReader* archive = kind == kArchiveFiles ? TakeArchiveStorage() : nullptr;
    // The stream's files must outlive the serialized files read from them,
    // which are closed below, after the bundle has released the stream.
    AssetBundleWebStream* stream = kind == kStreamFiles ? m_WebStream : nullptr;
    // The destructor gives up the bundle's own reference; this extra one keeps the stream alive
    // until the serialized files are closed.
    if (stream != nullptr)
        stream->Retain();
    // Destroys this object (releasing the stream and the cache entry): only locals from here on.
    DestroyObjectByInstanceID(bundleInstanceID);

    if (manager != nullptr)
    {
        for (const EngineString& name : names)
        {
            const EngineString path = prefix + name;
            // Only serialized files are unloaded through the manager; other files of the bundle go
            // with their storage.
            if (IsSerializedFileName(path))
                manager->UnloadFile(path.c_str(), true);
        }
    }
    if (stream != nullptr)
        stream->Release();
    // Last, after the files read from the archive are closed. It must be unmounted before it is
    // deleted, as the file system is told which mount to remove by this pointer.
    if (archive != nullptr)
    {
        if (fileSystem != nullptr)
            fileSystem->UnmountArchive(archive);
        delete archive;
    }
    return true;
}

void RegisterClass_AssetBundle()
{
    // The base class must have its record before a class deriving from it is registered; the check
    // avoids registering it twice.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_AssetBundle, ClassID_NamedObject, "AssetBundle", sizeof(AssetBundle),
                          AssetBundleFactory, false, false);
}
