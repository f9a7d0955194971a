#pragma once
#include <map>
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// One asset of a bundle: the asset and its slice of the preload table (the
// objects to load together with it).
struct AssetInfo
{
    int32_t preloadIndex = 0; // first element of the slice in m_PreloadTable
    int32_t preloadSize = 0;  // elements in the slice; 0 for the main asset means "none"
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

typedef std::vector<EngineString, stl_allocator<EngineString, kMemResource> > AssetBundleNameArray;

class ArchiveReader;
class AssetBundleCacheEntry;
class AssetBundleWebStream;
class LoadAssetBundleOperation;

// Class 142: what a bundle holds. Asset paths (lower case, '/' separators)
// map to objects of the bundle's files; each asset names the objects to
// preload with it.
//
// Loading an asset loads its preload slice: its scripts first, then its
// objects, together with what the bundles named in m_Dependencies (found in
// the LoadedAssetBundleRegistry) hold for the objects it references.
//
// The bundle's files live in one storage: a download stream, a
// download-cache entry or an opened archive. Unload tears the storage down
// and destroys the bundle.
class AssetBundle : public NamedObject
{
public:
    // Keys compare as unsigned bytes, shorter first on a common prefix; equal
    // keys keep the order they were added in.
    typedef std::multimap<EngineString, AssetInfo, std::less<EngineString>,
                          stl_allocator<std::pair<const EngineString, AssetInfo>, kMemResource> >
        Container;
    typedef Container::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;

    explicit AssetBundle(MemLabelIdentifier label);
    // Releases the web stream and the cache entry. The archive storage is
    // left alone: Unload and the bundle opener unmount and free it.
    ~AssetBundle() override;

    ORVIX_DECLARE_CLASS_ID(AssetBundle)
    bool GetClassQueryFlag() const override { return true; }
    DECLARE_OBJECT_SERIALIZE()

    // The entries of an asset path or a short name (a file name with or
    // without extension); ASCII case and backslashes do not matter.
    range FindAssetRange(const char* name) const;
    // Appends the preload slice of every entry whose asset is the object;
    // true when one matched.
    bool AppendPreloadForAsset(int instanceID, dynamic_array<int>& out) const;
    // Asset bundles: every key once, in key order. Scene bundles: nothing.
    void GetAllAssetNames(AssetBundleNameArray& out) const;
    // Scene bundles: every key in key order, repeats kept. Asset bundles: nothing.
    void GetAllScenePaths(AssetBundleNameArray& out) const;
    // The script query: the name's letters A-Z lower-cased, then looked up.
    bool Contains(const char* name) const;

    // Adds an entry after those of an equal key.
    void AddAsset(const char* key, const AssetInfo& info);

    // --- Loading ---------------------------------------------------------------
    // The objects to preload for a name (see FindAssetRange), with what the
    // dependency bundles add. An empty name without sub-assets means the main
    // asset: returns its instance ID (0 without one), with an empty list when
    // it is loaded already. Otherwise returns 0 and lists the slice of the
    // range's first entry, or with sub-assets of every entry (the whole
    // container for an empty name); an entry whose asset is loaded adds nothing.
    int CollectPreloadData(const char* name, bool withSubAssets, dynamic_array<int>& list) const;
    // Completes a collected list: the scripts pass, then every object of the
    // full pass that the scripts pass does not hold.
    void AddDependencyPreloads(dynamic_array<int>& list, bool sort) const;
    // Loads the entry's slice (only its scripts on request) and what the
    // dependency bundles add, in list order, now.
    void PreloadEntry(const AssetInfo& info, bool scriptsOnly) const;

    // Decides whether an object answers the requested type where the class
    // ID alone cannot (script classes share one ID; an interface has none).
    class AssetFilter
    {
    public:
        virtual bool Matches(Object& object) const = 0;

    protected:
        ~AssetFilter() {}
    };

    // The first object of the name's entries whose class is classID or
    // derives from it, and that the filter (when given) accepts, with its
    // slice loaded; null when none. Every entry tried has its scripts loaded,
    // so the filter sees each object as its script's type.
    Object* LoadAsset(const char* name, int classID, const AssetFilter* filter = nullptr);
    // Every such object, in container order; an empty name walks the whole container.
    void LoadAssetWithSubAssets(const char* name, int classID, dynamic_array<Object*>& out,
                                const AssetFilter* filter = nullptr);
    // The collected list loaded by the preload manager's thread. Complete at
    // once when nothing is to be loaded. Returns the caller's reference.
    LoadAssetBundleOperation* LoadAssetAsync(const char* name, bool withSubAssets);
    // Loads the main asset's preload list; its instance ID, or 0 without one.
    int GetMainAssetInstanceID();
    // The main asset loaded with its slice, or null.
    Object* GetMainAsset();

    // Unregisters the bundle and tears down its storage: each file's objects
    // forgotten (and deleted when unloadAllLoadedObjects), its redirect or
    // the archive mount removed, the serialized files unloaded, and this
    // object destroyed, so the caller must not touch it afterwards. Without
    // any storage the error "Resource file has already been unloaded." is
    // reported, the object stays alive and false is returned.
    [[nodiscard]] bool Unload(bool unloadAllLoadedObjects);

    // --- Storage -------------------------------------------------------------------
    // Retains the new stream, releases the one held before.
    void SetWebStream(AssetBundleWebStream* stream);
    AssetBundleWebStream* GetWebStream() const { return m_WebStream; }
    // Takes ownership (made with new); an entry held before is released and destroyed.
    void SetCacheEntry(AssetBundleCacheEntry* entry);
    AssetBundleCacheEntry* GetCacheEntry() const { return m_CacheEntry; }
    // Takes ownership of an archive (made with new) that is mounted in the
    // bundle file system. One held before must have been taken back
    // (TakeArchiveStorage).
    void SetArchiveStorage(ArchiveReader* archive);
    ArchiveReader* GetArchiveStorage() const { return m_ArchiveStorage; }
    // Gives the archive back to the caller, who unmounts and frees it.
    ArchiveReader* TakeArchiveStorage();

    // --- Stored fields --------------------------------------------------------------
    uint32_t m_RuntimeCompatibility;      // 1 when made; every read starts from 0
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object> > m_PreloadTable; // all slices, one after the other
    Container m_Container;
    EngineString m_AssetBundleName;        // the registration key; empty when unnamed
    AssetBundleNameArray m_Dependencies;   // bundles this bundle's objects refer to
    bool m_IsStreamedSceneAssetBundle;     // m_Container then lists scene paths

private:
    // Appends the entry's slice (the part inside the table: a damaged slice
    // is clipped).
    void AppendSlice(const AssetInfo& info, dynamic_array<int>& list) const;
    void LoadMatchingAssets(const char* name, bool wholeContainerForEmptyName, int classID, const AssetFilter* filter,
                            bool firstOnly, dynamic_array<Object*>& out);

    // --- Storage, not stored: at most one is used (stream, then cache, then archive).
    AssetBundleWebStream* m_WebStream;     // retained while held; null when none
    AssetBundleCacheEntry* m_CacheEntry;   // owned; null when none
    ArchiveReader* m_ArchiveStorage;       // owned, mounted in the bundle file system; null when none
};

void RegisterClass_AssetBundle();
