#pragma once
#include <map>
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// The objects one asset needs loaded with it.
struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    dynamic_array<PPtr<Object> > m_Dependencies;

    ResourceManager_Dependency() : m_Dependencies(kMemResource) {}

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 147, global manager 12: the Resources container of a build. Keys are
// asset paths; several objects may share a key (insertion order kept).
class ResourceManager : public GlobalGameManager
{
public:
    // Keys compare as unsigned bytes, shorter first on a common prefix.
    typedef std::multimap<EngineString, PPtr<Object>, std::less<EngineString>,
                          stl_allocator<std::pair<const EngineString, PPtr<Object> >, kMemResource> >
        Container;
    typedef Container::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;
    typedef std::vector<ResourceManager_Dependency, stl_allocator<ResourceManager_Dependency, kMemResource> >
        DependencyArray;

    explicit ResourceManager(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(ResourceManager)
    bool GetClassQueryFlag() const override { return true; }
    DECLARE_OBJECT_SERIALIZE()

    // Entries whose key equals the path with A-Z lower-cased.
    range FindEntriesWithPath(const char* path) const;
    range GetAllEntries() const { return range(m_Container.begin(), m_Container.end()); }

    // Loads what the dependency table lists for the object, transitively:
    // every script first, then everything else. The object itself is not loaded.
    void LoadDependencies(int instanceID);
    // Appends the ID and, depth first, those of its dependencies, each once.
    void CollectDependencies(int instanceID, dynamic_array<int>& list) const;

    // Decides which object, if any, an entry answers with (a game object may
    // answer with one of its components), for types the class ID alone cannot
    // tell apart such as script classes.
    class EntryFilter
    {
    public:
        virtual Object* Accept(Object& entry) const = 0;

    protected:
        ~EntryFilter() {}
    };

    // The first object under the path (lower-cased) that derives from
    // classID, or that the filter accepts, with its dependencies loaded; null when none.
    Object* Load(const char* path, int classID, const EntryFilter* filter = nullptr);
    // Every object of the folder that derives from classID (or that the filter accepts), in key order.
    void LoadAll(const char* path, int classID, dynamic_array<Object*>& out, const EntryFilter* filter = nullptr);
    // The folder test of LoadAll: the key starts with the path (ASCII case
    // ignored) and ends there, continues with "/", or the path is empty or ends with "/".
    static bool IsKeyInFolder(const EngineString& key, const char* path);

    // Adds an entry after those of an equal key.
    void AddAsset(const char* key, int instanceID);
    // Sorts rows by m_Object so that they can be binary-searched.
    void SortDependencies();
    const Container& GetContainer() const { return m_Container; }
    DependencyArray& GetDependentAssets() { return m_DependentAssets; }

private:
    const ResourceManager_Dependency* FindDependencyRow(int instanceID) const;
    void LoadDependenciesPass(int instanceID, bool scriptsOnly);
    Object* TakeEntry(const PPtr<Object>& entry, int classID, const EntryFilter* filter);

    DependencyArray m_DependentAssets;
    Container m_Container;
};

// A stored game object asked for as a component type answers with its
// component of that type. Game objects live above the loading area, so the
// scene layer installs the lookup; without it game objects answer only as
// themselves.
typedef Object* (*ResourceComponentLookup)(Object& gameObject, int classID);
EngineHookSlot<ResourceComponentLookup>& GetResourceComponentLookupHook();

// The manager in slot 12; null before the main data file is loaded.
ResourceManager* GetResourceManagerPtr();
// The same; reports a fatal error and aborts when absent.
ResourceManager& GetResourceManager();

void RegisterClass_ResourceManager();
