#pragma once
#include <vector>
#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"

// What a bundle build knows of one bundle.
struct AssetBundleInfo
{
    Hash128 AssetBundleHash;                       // content hash
    dynamic_array<int32_t> AssetBundleDependencies; // indices, ascending

    AssetBundleInfo() : AssetBundleDependencies(kMemResource) {}

    static const char* GetTypeString() { return "AssetBundleInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 290: the asset a bundle build writes next to its bundles. Every
// bundle has an index; the tables are kept sorted by index as stored (the
// readers do not sort again). Only scripts query it; it is not changed
// after loading and takes no lock.
class AssetBundleManifest : public NamedObject
{
public:
    struct NameEntry
    {
        int32_t first;
        EngineString second;
    };
    struct InfoEntry
    {
        int32_t first;
        AssetBundleInfo second;
    };
    typedef std::vector<NameEntry, stl_allocator<NameEntry, kMemResource> > NameTable;
    typedef std::vector<InfoEntry, stl_allocator<InfoEntry, kMemResource> > InfoTable;

    explicit AssetBundleManifest(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(AssetBundleManifest)
    DECLARE_OBJECT_SERIALIZE()

    // Every result list is emptied first. Names compare exactly (case matters).
    void GetAllAssetBundles(AssetBundleNameArray& out) const;
    void GetAllAssetBundlesWithVariant(AssetBundleNameArray& out) const;
    // All zero for an unknown name.
    Hash128 GetAssetBundleHash(const char* name) const;
    void GetDirectDependencies(const char* name, AssetBundleNameArray& out) const;
    // Every bundle reachable through dependencies, in ascending index order.
    void GetAllDependencies(const char* name, AssetBundleNameArray& out) const;

    // --- Stored fields (ascending by index) -------------------------------------------
    InfoTable AssetBundleInfos;
    NameTable AssetBundleNames;
    dynamic_array<int32_t> AssetBundlesWithVariant;

private:
    int IndexOfName(const char* name) const;
    EngineString NameOfIndex(int32_t index) const;
    // Null when the table lacks the index.
    const AssetBundleInfo* InfoOfIndex(int32_t index) const;
};

void RegisterClass_AssetBundleManifest();
