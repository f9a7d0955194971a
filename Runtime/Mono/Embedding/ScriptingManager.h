#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class MonoScript;
class MonoScriptCache;

// The tables that tie native class IDs to managed classes and back, the
// common-class table and the shared script caches. The base of MonoManager;
// not an engine class of its own. Main thread only.
class ScriptingManager : public GlobalGameManager
{
public:
    // Stores itself at index 5 of the manager table.
    explicit ScriptingManager(MemLabelIdentifier label);
    // Frees the class-to-class-ID list, the cache registry, the class-ID table and m_Scripts.
    ~ScriptingManager() override;

    // Rebuilds the class-ID-to-class table and the class-to-class-ID list.
    virtual void RebuildClassIDToScriptingClass();
    // Answers 0.
    virtual int GetScriptingManagerQuery() const { return 0; }
    // Fills the common table; nothing here.
    virtual void FillCommonScriptingClassTable() {}

    // The managed class of the nearest ancestor (itself included) of a
    // registered class ID that has one; null where none, and past the table.
    ScriptingClassPtr ClassIDToScriptingClass(int classID) const;
    int GetClassIDTableSize() const { return static_cast<int>(m_ClassIDToClass.size()); }
    // The class ID of a managed class that has an engine class of the same
    // name; -1 when none (the class-to-class-ID list).
    int GetClassIDOfListedClass(ScriptingClassPtr klass) const;

    CommonScriptingClasses& GetCommonClasses() { return m_CommonClasses; }
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }

    // The registry of shared script caches, keyed by their key.
    MonoScriptCache* FindScriptCache(uint32_t key) const;
    // Stores the cache unless one is registered under the key; returns the stored one.
    MonoScriptCache* InsertScriptCache(uint32_t key, MonoScriptCache* cache);
    // Drops the registry's entry of the key when its cache is held by at
    // most one reference, releasing that reference.
    void ReleaseScriptCacheIfUnused(uint32_t key);

    // Walks m_Scripts in order, dropping entries whose script is gone.
    MonoScript* FindScriptByClassName(const char* name);
    MonoScript* FindScriptByClass(ScriptingClassPtr klass);
    void AddScript(MonoScript* script);
    size_t GetScriptCount() const { return m_Scripts.size(); }

protected:
    // The first script `match` accepts, walking m_Scripts in order and
    // dropping the entries whose script is gone.
    MonoScript* FindScriptWhere(bool (*match)(MonoScript& script, const void* key), const void* key);

    // The scripts of the build: a set kept sorted by instance ID.
    std::vector<PPtr<MonoScript>, stl_allocator<PPtr<MonoScript>, kMemScriptManager> > m_Scripts;
    CommonScriptingClasses m_CommonClasses; // all null until the first fill
    dynamic_array<ScriptingClassPtr> m_ClassIDToClass; // by class ID
    std::map<uint32_t, MonoScriptCache*, std::less<uint32_t>,
             stl_allocator<std::pair<const uint32_t, MonoScriptCache*>, kMemScriptManager> > m_ScriptCaches;
    // A managed class with an engine class of the same name.
    struct ClassToClassID
    {
        ScriptingClassPtr klass;
        int classID;
    };
    // Sorted by class handle, each class once.
    dynamic_array<ClassToClassID> m_ClassToClassID;
};

ScriptingManager* GetScriptingManagerPtr();
