/*
 * Maps engine class IDs to managed classes and back, and holds the sorted script list and the
 * registry of shared script caches. RebuildClassIDToScriptingClass fills both class tables from
 * the scripting runtime; until it has run, ClassIDToScriptingClass answers null and
 * GetClassIDOfListedClass answers -1. The reverse list and m_Scripts are searched by bisection, so
 * code that adds to them must keep their order. Script look-ups also prune m_Scripts, so a find
 * can change the script count.
 */
#include "Runtime/Mono/Embedding/ScriptingManager.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Embedding/MonoManager.h"

ScriptingManager::ScriptingManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , m_ClassIDToClass(kMemScriptManager)
    , m_ClassToClassID(kMemScriptManager)
{
    SetManagerInContext(kMonoManagerIndex, this);
}

ScriptingManager::~ScriptingManager()
{
    m_ClassToClassID.clear_dealloc();
    // The registry holds one reference of each cache it keeps.
    for (auto& entry : m_ScriptCaches)
    {
        // InsertScriptCache stores whatever pointer it is given, null included, hence the test.
        if (entry.second != nullptr)
            entry.second->Release();
    }
    m_ScriptCaches.clear();
    m_ClassIDToClass.clear_dealloc();
    m_Scripts.clear();
}

namespace
{
// The managed class of an engine class name: "OrvixEngine", then
// "OrvixEngine.Audio"; only a class deriving from OrvixEngine.Object counts.
ScriptingClassPtr ManagedClassOfEngineClass(const char* name, ScriptingClassPtr objectClass)
{
    IScriptingRuntime& runtime = GetScriptingRuntime();
    static const char* const kNamespaces[] = {"OrvixEngine", "OrvixEngine.Audio"};
    for (const char* namespaze : kNamespaces)
    {
        ScriptingClassPtr klass = runtime.GetEngineClass(namespaze, name);
        // A class of the right name that does not derive from objectClass is passed over and the
        // next namespace is tried. With a null objectClass nothing matches, so a rebuild then
        // leaves every slot null.
        if (klass != nullptr && objectClass != nullptr && runtime.ClassIsSubclassOf(klass, objectClass))
            return klass;
    }
    return nullptr;
}
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    dynamic_array<int> classIDs(kMemTempAlloc);
    Object::ListDerivedClassIDs(ClassID_Object, classIDs, false);
    int largest = 0;
    for (int id : classIDs)
        largest = std::max(largest, id);
    m_ClassIDToClass.clear();
    // The table is indexed by the ID itself, so it needs one slot more than the largest ID: IDs 1,
    // 4 and 20 give 21 slots, and the unused ones stay null.
    m_ClassIDToClass.resize_initialized(static_cast<size_t>(largest) + 1, nullptr);
    m_ClassToClassID.clear();

    ScriptingClassPtr objectClass = GetScriptingRuntime().GetEngineClass("OrvixEngine", "Object");
    for (int id : classIDs)
    {
        ScriptingClassPtr own = ManagedClassOfEngineClass(Object::GetClassNameByID(id), objectClass);
        ScriptingClassPtr found = own;
        // A native-only class stands as its nearest ancestor that has one;
        // class 0 ends the chain.
        for (int base = id; found == nullptr && base != 0;)
        {
            // If ID 30 has no managed class and its parent 8 has one, slot 30 gets the class of 8.
            // Class 0 is still tried before the loop ends.
            base = Object::GetSuperClassID(base);
            if (base < 0)
                break;
            found = ManagedClassOfEngineClass(Object::GetClassNameByID(base), objectClass);
        }
        m_ClassIDToClass[id] = found;
        // Only a class found under the ID's own name is listed and tagged. An inherited one is
        // skipped, or the ancestor's class would map back to its descendant's ID.
        if (own != nullptr)
        {
            ClassToClassID entry = {own, id};
            m_ClassToClassID.push_back(entry);
            ScriptingClassSetTag(own, id, Object::GetClassSecondFlag(id));
        }
    }
    // The sort is stable, so where two IDs share a class the one listed earlier comes first, and
    // it is the one std::unique keeps.
    std::stable_sort(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                     [](const ClassToClassID& a, const ClassToClassID& b) { return a.klass < b.klass; });
    m_ClassToClassID.erase(std::unique(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                                       [](const ClassToClassID& a, const ClassToClassID& b) { return a.klass == b.klass; }),
                           m_ClassToClassID.end());
}

ScriptingClassPtr ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToClass.size())
        return nullptr;
    return m_ClassIDToClass[classID];
}

int ScriptingManager::GetClassIDOfListedClass(ScriptingClassPtr klass) const
{
    // Relies on the order by class handle that the rebuild leaves. The bound may be the next
    // larger handle, so equality is tested before its ID is used.
    auto it = std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
                               [](const ClassToClassID& entry, ScriptingClassPtr key) { return entry.klass < key; });
    return it != m_ClassToClassID.end() && it->klass == klass ? it->classID : -1;
}

MonoScriptCache* ScriptingManager::FindScriptCache(uint32_t key) const
{
    auto it = m_ScriptCaches.find(key);
    return it != m_ScriptCaches.end() ? it->second : nullptr;
}

MonoScriptCache* ScriptingManager::InsertScriptCache(uint32_t key, MonoScriptCache* cache)
{
    // An existing entry is left alone, so the caller must go on with the returned cache, which may
    // not be the one passed in. No reference is added here, yet the registry releases one per
    // entry: the stored cache must bring that reference with it.
    auto result = m_ScriptCaches.insert(std::make_pair(key, cache));
    return result.first->second;
}

void ScriptingManager::ReleaseScriptCacheIfUnused(uint32_t key)
{
    auto it = m_ScriptCaches.find(key);
    // A count of 1 is the registry's own reference; at 2 somebody else still uses the cache and it
    // stays.
    if (it == m_ScriptCaches.end() || it->second == nullptr || it->second->GetReferenceCount() > 1)
        return;
    MonoScriptCache* cache = it->second;
    // The entry goes before the release, so the registry does not point at a cache whose last
    // reference is gone.
    m_ScriptCaches.erase(it);
    cache->Release();
}

MonoScript* ScriptingManager::FindScriptWhere(bool (*match)(MonoScript& script, const void* key), const void* key)
{
    for (size_t i = 0; i < m_Scripts.size();)
    {
        MonoScript* script = m_Scripts[i];
        if (script == nullptr)
        {
            // The erase moves the next entry into slot i, so i stays where it is. Removing entries
            // keeps the rest in order, which AddScript depends on.
            m_Scripts.erase(m_Scripts.begin() + i);
            continue;
        }
        if (match(*script, key))
            return script;
        ++i;
    }
    return nullptr;
}

MonoScript* ScriptingManager::FindScriptByClassName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The lambda captures nothing, as it must to convert to a plain function pointer; the name
    // travels through the key argument instead.
    return FindScriptWhere(
        [](MonoScript& script, const void* key) { return strcmp(script.m_ClassName.c_str(), static_cast<const char*>(key)) == 0; },
        name);
}

MonoScript* ScriptingManager::FindScriptByClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindScriptWhere([](MonoScript& script, const void* key) { return script.GetClass() == key; }, klass);
}

void ScriptingManager::AddScript(MonoScript* script)
{
    if (script == nullptr)
        return;
    const PPtr<MonoScript> reference(script);
    auto it = std::lower_bound(m_Scripts.begin(), m_Scripts.end(), reference,
                               [](const PPtr<MonoScript>& a, const PPtr<MonoScript>& b) {
                                   return a.GetInstanceID() < b.GetInstanceID();
                               });
    // With IDs 3, 7 and 9 held, adding 8 inserts it before 9, while adding 7 finds it present and
    // changes nothing.
    if (it == m_Scripts.end() || *it != reference)
        m_Scripts.insert(it, reference);
}

ScriptingManager* GetScriptingManagerPtr()
{
    // The scripting manager's only built class is the Mono manager.
    return ObjectCast<MonoManager>(GetManagerFromContext(kMonoManagerIndex));
}
