/*
 * Finds assets by path in a container of keys and object references, and loads them with what they
 * depend on. Load takes the first acceptable entry whose key equals the path, while LoadAll
 * gathers the acceptable entries under a folder; both go through TakeEntry, which loads
 * dependencies, dereferences the entry and then checks its type. Dependency rows are found by
 * binary search, so the table has to be in ascending instance ID order, which Transfer sets up
 * after reading.
 */
#include "Runtime/Loading/ResourceManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// One stored pair of the container.
struct ContainerPair
{
    EngineString first;
    PPtr<Object> second;

    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first", kMetaFlagAlignBytes);
        transfer.Transfer(second, "second");
    }
};
typedef std::vector<ContainerPair, stl_allocator<ContainerPair, kMemTempAlloc> > ContainerPairArray;


// The stored class of an ID: the registered object's, else what the file says.
int StoredClassOf(int instanceID)
{
    if (Object* object = Object::IDToPointer(instanceID))
        return object->GetClassID();
    if (PersistentManager* manager = dynamic_cast<PersistentManager*>(&GetPersistentManagerServices()))
        return manager->StoredClassIDOf(instanceID);
    return 0;
}

Object* ResourceManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ResourceManager>(label);
}
}

template<class TransferFunction>
void ResourceManager_Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ResourceManager::ResourceManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);

    // The multimap is stored as an array of pairs in key order.
    ContainerPairArray pairs;
    // The array is filled for every transfer that does not read, remapping included, because the
    // remap branch below takes its results from it.
    if (!transfer.IsReading())
    {
        pairs.reserve(m_Container.size());
        for (const auto& entry : m_Container)
            pairs.push_back(ContainerPair{entry.first, entry.second});
    }
    transfer.TransferWithTypeString(pairs, "m_Container", CommonString(map), kNoTransferMetaFlags);
    if (transfer.IsReading())
    {
        // Replaces the old contents. Insertion puts a pair after the equal keys already there, so
        // duplicates keep their stored order, and Load tries them in that order.
        m_Container.clear();
        for (const ContainerPair& pair : pairs)
            m_Container.insert(Container::value_type(pair.first, pair.second));
    }
    else if (transfer.IsRemapPPtrTransfer())
    {
        // Keys are untouched, so the order matches the array's.
        size_t i = 0;
        for (auto& entry : m_Container)
            entry.second = pairs[i++].second;
    }

    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if (transfer.IsReading())
        SortDependencies();
}
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

void ResourceManager::SortDependencies()
{
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(),
              [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
                  return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
              });
}

void ResourceManager::AddAsset(const char* key, int instanceID)
{
    // The key is stored as given and duplicates are kept. FindEntriesWithPath lowers only its
    // query, so a key must already be lower case for Load to find it.
    m_Container.insert(Container::value_type(EngineString(key), PPtr<Object>(instanceID)));
}

ResourceManager::range ResourceManager::FindEntriesWithPath(const char* path) const
{
    EngineString key(path != nullptr ? path : "");
    for (char& c : key)
        c = ToLowerASCII(c);
    return m_Container.equal_range(key);
}

bool ResourceManager::IsKeyInFolder(const EngineString& key, const char* path)
{
    const size_t length = path != nullptr ? strlen(path) : 0;
    if (key.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (ToLowerASCII(key[i]) != ToLowerASCII(path[i]))
            return false;
    // The match must end at a path boundary: folder "ui" accepts "ui" and "ui/icon" but not
    // "uikit", where key[2] is 'k'. The order of the tests matters: equal sizes are settled before
    // key[length] is read, and a zero length, which accepts every key, before path[length - 1] is.
    return key.size() == length || length == 0 || key[length] == '/' || path[length - 1] == '/';
}

const ResourceManager_Dependency* ResourceManager::FindDependencyRow(int instanceID) const
{
    // Lands on the first row whose ID is not less than instanceID: with rows 10, 20 and 40, a
    // search for 30 stops at 40, and the equality test below turns that into null. The returned
    // pointer refers into m_DependentAssets, so it must not outlive a change to the table.
    auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                               [](const ResourceManager_Dependency& row, int id) {
                                   return row.m_Object.GetInstanceID() < id;
                               });
    if (it == m_DependentAssets.end() || it->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*it;
}

namespace
{
typedef std::set<int, std::less<int>, stl_allocator<int, kMemTempAlloc> > DependencyIDSet;

// A row's dependencies and the next one to visit. Walks keep an explicit
// stack of these: the table comes from data, and a chain may be long.
struct DependencyFrame
{
    dynamic_array<PPtr<Object> > dependencies;
    size_t next;
};
typedef std::vector<DependencyFrame, stl_allocator<DependencyFrame, kMemTempAlloc> > DependencyStack;
}

void ResourceManager::LoadDependenciesPass(int instanceID, bool scriptsOnly)
{
    DependencyIDSet visited;
    DependencyStack stack;
    const auto enter = [&](int id) {
        const ResourceManager_Dependency* row = FindDependencyRow(id);
        // Only IDs with a row enter the set, as the others have nothing to walk. A second visit to
        // an ID returns here, which ends a cycle such as 10 to 20 to 10.
        if (row == nullptr || !visited.insert(id).second)
            return;
        // Copy: loading may run code that touches the manager.
        stack.push_back(DependencyFrame{dynamic_array<PPtr<Object> >(row->m_Dependencies), 0});
    };
    enter(instanceID);
    while (!stack.empty())
    {
        DependencyFrame& frame = stack.back();
        if (frame.next == frame.dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // With 10 listing 20 and 30, and 20 listing 40, the order is 20, 40, 30. The starting ID
        // is dereferenced only if a row reached from it lists it.
        const int id = frame.dependencies[frame.next++].GetInstanceID();
        if (!scriptsOnly || StoredClassOf(id) == ClassID_MonoScript)
            DereferenceInstanceID(id, kDereferenceMainThread); // an object that cannot be loaded is skipped
        enter(id); // invalidates `frame`
    }
}

void ResourceManager::LoadDependencies(int instanceID)
{
    // Scripts go first, so they have been requested before the second pass takes every listed
    // object. Each pass starts with its own empty set and walks the rows again.
    LoadDependenciesPass(instanceID, true);
    LoadDependenciesPass(instanceID, false);
}

void ResourceManager::CollectDependencies(int instanceID, dynamic_array<int>& list) const
{
    // Seeding with the caller's list lets several calls build one list without repeats. A starting
    // ID that is already listed adds nothing, since its row is skipped with it.
    DependencyIDSet listed(list.begin(), list.end());
    // Rows stay as they are while collecting, so frames point into them.
    typedef std::pair<const dynamic_array<PPtr<Object> >*, size_t> Frame;
    std::vector<Frame, stl_allocator<Frame, kMemTempAlloc> > stack;
    const auto enter = [&](int id) {
        if (!listed.insert(id).second)
            return;
        list.push_back(id);
        if (const ResourceManager_Dependency* row = FindDependencyRow(id))
            stack.push_back(Frame(&row->m_Dependencies, 0));
    };
    enter(instanceID);
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        if (frame.second == frame.first->size())
        {
            stack.pop_back();
            continue;
        }
        // The index is advanced and the ID read before enter runs, because its push_back may move
        // the stack and leave frame dangling. Unlike the loading walk, this one lists the starting
        // ID too, and first.
        enter((*frame.first)[frame.second++].GetInstanceID());
    }
}

Object* ResourceManager::TakeEntry(const PPtr<Object>& entry, int classID, const EntryFilter* filter)
{
    // Dependencies first: a script of the entry that refers to another asset
    // reads it while the entry loads, which must not start a nested load.
    LoadDependencies(entry.GetInstanceID());
    Object* object = entry.Dereference();
    if (object == nullptr)
        return nullptr;
    // A filter decides alone: classID is not consulted, and what it hands back is passed on as it
    // is, null meaning no match.
    if (filter != nullptr)
        return filter->Accept(*object);
    if (Object::IsDerivedFromClassID(object->GetClassID(), classID))
        return object;
    const ResourceComponentLookup lookup = GetResourceComponentLookupHook().Get();
    if (lookup != nullptr && object->IsDerivedFrom(ClassID_GameObject))
        return lookup(*object, classID);
    return nullptr;
}

ORVIX_DEFINE_HOOK_SLOT(ResourceComponentLookup, ResourceComponentLookup)

Object* ResourceManager::Load(const char* path, int classID, const EntryFilter* filter)
{
    range found = FindEntriesWithPath(path);
    for (iterator it = found.first; it != found.second; ++it)
        if (Object* object = TakeEntry(it->second, classID, filter))
            return object;
    return nullptr;
}

void ResourceManager::LoadAll(const char* path, int classID, dynamic_array<Object*>& out, const EntryFilter* filter)
{
    // Copy first: loading may add objects that change the container.
    ContainerPairArray matches;
    // Every key is tested, since a folder is no single key to look up. Results are appended to out
    // in key order, after whatever it already holds.
    for (const auto& entry : m_Container)
        if (IsKeyInFolder(entry.first, path))
            matches.push_back(ContainerPair{entry.first, entry.second});
    for (const ContainerPair& match : matches)
        if (Object* object = TakeEntry(match.second, classID, filter))
            out.push_back(object);
}

ResourceManager* GetResourceManagerPtr()
{
    return ObjectCast<ResourceManager>(GetManagerFromContext(kResourceManagerIndex));
}

ResourceManager& GetResourceManager()
{
    ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr)
    {
        // There is no object to return a reference to, so the process ends here; code that may run
        // without the manager has to ask GetResourceManagerPtr and test for null.
        FatalErrorString("The resource manager is not loaded.");
        abort();
    }
    return *manager;
}

void RegisterClass_ResourceManager()
{
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_ResourceManager, ClassID_GlobalGameManager, "ResourceManager", sizeof(ResourceManager),
                          ResourceManagerFactory, false, false);
}
