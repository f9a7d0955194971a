#include "Runtime/Bundles/Loading/LoadedAssetBundleRegistry.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/AssetBundle/AssetBundlePaths.h"
#include "Runtime/Bundles/AssetBundle/AssetBundleStorage.h"
#include "Runtime/Containers/AssetBundleFileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

namespace
{
struct RegistryEntry
{
    EngineString name;
    AssetBundle* bundle; // never null while in the table
};

struct RegistryTable
{
    Mutex mutex;
    std::vector<RegistryEntry, stl_allocator<RegistryEntry, kMemResource> > entries; // ascending by strcmp
};

RegistryTable* s_Table = nullptr;

bool NameLess(const RegistryEntry& entry, const char* name)
{
    return strcmp(entry.name.c_str(), name) < 0;
}

// Under the table's lock.
RegistryEntry* FindEntryLocked(RegistryTable& table, const char* name)
{
    auto at = std::lower_bound(table.entries.begin(), table.entries.end(), name, NameLess);
    return (at != table.entries.end() && strcmp(at->name.c_str(), name) == 0) ? &*at : nullptr;
}

// ---------------------------------------------------------------------------
// Preload ordering

// Orders a list for loading: scripts first, then by file and position in the
// file, so the loader reads each file front to back.
struct PreloadRecord
{
    int32_t instanceID;
    int32_t fileIndex; // 0 when no file holds the object
    int64_t pathID;    // 0 when no file holds the object
    int32_t scriptKey; // -1 for a MonoScript, else 0
};

bool PreloadRecordLess(const PreloadRecord& a, const PreloadRecord& b)
{
    if (a.scriptKey != b.scriptKey)
        return a.scriptKey < b.scriptKey;
    if (a.fileIndex != b.fileIndex)
        return a.fileIndex < b.fileIndex;
    return a.pathID < b.pathID;
}

int StoredClassOf(PersistentManager* manager, int instanceID)
{
    return manager != nullptr ? manager->StoredClassIDOf(instanceID) : -1;
}

void KeepScriptsOnly(dynamic_array<int>& list)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (StoredClassOf(manager, list[i]) == ClassID_MonoScript)
            list[kept++] = list[i];
    list.resize_uninitialized(kept);
}

// `ids` in the order to consider them (a stable sort keeps it among equals).
void OrderByPreloadRecords(const int* ids, size_t count, bool scriptsOnly, dynamic_array<int>& out)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    std::vector<PreloadRecord, stl_allocator<PreloadRecord, kMemTempAlloc> > records;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const int classID = StoredClassOf(manager, ids[i]);
        if (scriptsOnly && classID != ClassID_MonoScript)
            continue;
        PreloadRecord record = {ids[i], 0, 0, classID == ClassID_MonoScript ? -1 : 0};
        SerializedIdentifier identifier;
        if (manager != nullptr && manager->IdentifierOf(ids[i], identifier))
        {
            record.fileIndex = identifier.fileIndex;
            record.pathID = identifier.pathID;
        }
        records.push_back(record);
    }
    std::stable_sort(records.begin(), records.end(), PreloadRecordLess);
    out.clear();
    for (const PreloadRecord& record : records)
        out.push_back(record.instanceID);
}

size_t CountDistinct(const dynamic_array<int>& list)
{
    dynamic_array<int> sorted(list);
    std::sort(sorted.begin(), sorted.end());
    return size_t(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

// One level of the dependency walk: IDs to look up in the named bundles.
struct ExpandFrame
{
    const EngineString* names;
    size_t nameCount;
    dynamic_array<int> ids;
    size_t next;
};
typedef std::vector<ExpandFrame, stl_allocator<ExpandFrame, kMemTempAlloc> > ExpandStack;
typedef std::set<int, std::less<int>, stl_allocator<int, kMemTempAlloc> > VisitedSet;

// Depth first, in list order: each new ID is looked up in the names of the
// level that reached it; the first bundle that holds it as an asset adds its
// slice, whose IDs are then looked up in that bundle's own dependencies
// before the walk goes on. An explicit stack: chains of bundles may be long.
// Under the table's lock.
void ExpandLocked(RegistryTable& table, const EngineString* names, size_t nameCount, const dynamic_array<int>& list,
                  VisitedSet& visited)
{
    ExpandStack stack;
    stack.push_back(ExpandFrame{names, nameCount, dynamic_array<int>(list), 0});
    dynamic_array<int> scratch(kMemTempAlloc);
    while (!stack.empty())
    {
        ExpandFrame& frame = stack.back();
        if (frame.next == frame.ids.size())
        {
            stack.pop_back();
            continue;
        }
        const int id = frame.ids[frame.next++];
        if (!visited.insert(id).second)
            continue;
        const EngineString* frameNames = frame.names;
        const size_t frameNameCount = frame.nameCount;
        for (size_t n = 0; n < frameNameCount; ++n)
        {
            RegistryEntry* entry = FindEntryLocked(table, frameNames[n].c_str());
            if (entry == nullptr)
                continue; // not loaded: its objects load on demand later, or stay null
            scratch.clear();
            if (entry->bundle->AppendPreloadForAsset(id, scratch))
            {
                const AssetBundleNameArray& next = entry->bundle->m_Dependencies;
                // Invalidates `frame`.
                stack.push_back(ExpandFrame{next.data(), next.size(), dynamic_array<int>(scratch), 0});
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Redirects of stream and cache files

void AddStorageRedirects(AssetBundle& bundle)
{
    AssetBundleWebStream* stream = bundle.GetWebStream();
    if (stream != nullptr && stream->WritesToMemoryFileSystem())
    {
        AssetBundleStreamFileArray files;
        stream->GetStreamFiles(files);
        if (files.empty())
            return;
        AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
        if (fileSystem == nullptr)
            return;
        const EngineString prefix = ArchivePrefix(files.front().name);
        for (const AssetBundleStreamFile& file : files)
            fileSystem->AddRedirect((prefix + file.name).c_str(), file.path.c_str());
        return;
    }

    AssetBundleCacheEntry* cacheEntry = bundle.GetCacheEntry();
    if (cacheEntry == nullptr)
        return;
    AssetBundleFileNameArray names;
    cacheEntry->GetFileNames(names);
    if (names.empty())
        return;
    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
    if (fileSystem == nullptr)
        return;
    const EngineString prefix = ArchivePrefix(names.front());
    const EngineString folder = cacheEntry->GetFolder();
    for (const EngineString& name : names)
    {
        // Names come from the cache's stored data: none may point outside the folder.
        if (!IsContainedRelativePath(name))
        {
            ErrorString("A cached AssetBundle lists a file name outside its folder; the file is not made reachable.");
            continue;
        }
        fileSystem->AddRedirect((prefix + name).c_str(), JoinPath(folder, name).c_str());
    }
}

}

void LoadedAssetBundleRegistry::CreateTable()
{
    if (s_Table == nullptr)
        s_Table = new RegistryTable();
}

void LoadedAssetBundleRegistry::DestroyTable()
{
    delete s_Table;
    s_Table = nullptr;
}

bool LoadedAssetBundleRegistry::HasTable()
{
    return s_Table != nullptr;
}

bool LoadedAssetBundleRegistry::Register(AssetBundle& bundle)
{
    if (s_Table == nullptr)
    {
        ErrorString("An AssetBundle cannot be registered: the loaded-bundle table does not exist.");
        return false;
    }
    const char* name = bundle.m_AssetBundleName.c_str();
    if (name[0] != 0)
    {
        MutexAutoLock lock(s_Table->mutex);
        auto at = std::lower_bound(s_Table->entries.begin(), s_Table->entries.end(), name, NameLess);
        if (at != s_Table->entries.end() && strcmp(at->name.c_str(), name) == 0)
            at->bundle = &bundle;
        else
            s_Table->entries.insert(at, RegistryEntry{bundle.m_AssetBundleName, &bundle});
    }
    AddStorageRedirects(bundle);
    return true;
}

void LoadedAssetBundleRegistry::Unregister(AssetBundle& bundle)
{
    if (s_Table == nullptr || bundle.m_AssetBundleName.empty())
        return;
    MutexAutoLock lock(s_Table->mutex);
    auto at = std::lower_bound(s_Table->entries.begin(), s_Table->entries.end(), bundle.m_AssetBundleName.c_str(),
                               NameLess);
    // A bundle replaced under its name must not take the newer one with it.
    if (at != s_Table->entries.end() && at->name == bundle.m_AssetBundleName && at->bundle == &bundle)
        s_Table->entries.erase(at);
}

AssetBundle* LoadedAssetBundleRegistry::Find(const char* name)
{
    if (s_Table == nullptr || name == nullptr)
        return nullptr;
    MutexAutoLock lock(s_Table->mutex);
    RegistryEntry* entry = FindEntryLocked(*s_Table, name);
    return entry != nullptr ? entry->bundle : nullptr;
}

size_t LoadedAssetBundleRegistry::GetCount()
{
    if (s_Table == nullptr)
        return 0;
    MutexAutoLock lock(s_Table->mutex);
    return s_Table->entries.size();
}

void LoadedAssetBundleRegistry::CollectDependencyPreloads(const EngineString* dependencies, size_t dependencyCount,
                                                          dynamic_array<int>& list, bool scriptsOnly, bool sort)
{
    if (list.empty())
        return;

    if (dependencyCount != 0 && s_Table != nullptr)
    {
        VisitedSet visited;
        {
            MutexAutoLock lock(s_Table->mutex);
            ExpandLocked(*s_Table, dependencies, dependencyCount, list, visited);
        }
        // Every ID of the list is visited; anything beyond its distinct IDs
        // came from a dependency. (Counting the list itself would miss
        // additions whenever the list repeats an ID.)
        if (visited.size() > CountDistinct(list))
        {
            dynamic_array<int> found(kMemTempAlloc);
            found.reserve(visited.size());
            for (int id : visited)
                found.push_back(id);
            OrderByPreloadRecords(found.data(), found.size(), scriptsOnly, list);
            return;
        }
    }

    // Nothing added: the list keeps its objects, filtered and ordered as asked.
    if (scriptsOnly)
        KeepScriptsOnly(list);
    if (sort)
    {
        dynamic_array<int> original(list);
        OrderByPreloadRecords(original.data(), original.size(), scriptsOnly, list);
    }
}
