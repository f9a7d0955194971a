#pragma once
// Shared by the bundle-loading suites: data files written by the persistent
// manager's own writer (so every instance ID has a file and a path ID),
// bundles made at run time over those objects, and a fresh loaded-bundle
// table per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/Loading/LoadedAssetBundleRegistry.h"
#include "Tests/Loading/LoadOperations/LoadOperationsTestSupport.h"

namespace bundletest
{
inline std::vector<int> Ids(const dynamic_array<int>& list)
{
    return std::vector<int>(list.begin(), list.end());
}

inline dynamic_array<int> List(const std::vector<int>& ids)
{
    dynamic_array<int> list(kMemTempAlloc);
    for (int id : ids)
        list.push_back(id);
    return list;
}

class BundleLoadingTest : public loadtest::LoadFilesTest
{
protected:
    void SetUp() override
    {
        loadtest::LoadFilesTest::SetUp();
        LoadedAssetBundleRegistry::DestroyTable();
        LoadedAssetBundleRegistry::CreateTable();
    }

    void TearDown() override
    {
        // Bundles a test did not unload; unloaded ones are gone already.
        for (int id : m_Bundles)
            if (Object* bundle = Object::IDToPointer(id))
                DeleteObject(bundle);
        LoadedAssetBundleRegistry::DestroyTable();
        LoadedAssetBundleRegistry::CreateTable();
        loadtest::LoadFilesTest::TearDown();
    }

    // A bundle made at run time (as the bundle opener makes one when its file
    // holds none), deleted after the test unless unloaded.
    AssetBundle* NewBundle(const char* name, const std::vector<std::string>& dependencies = {})
    {
        AssetBundle* bundle = ObjectCast<AssetBundle>(NewRuntimeObject(ClassID_AssetBundle));
        EXPECT_NE(nullptr, bundle);
        if (bundle == nullptr)
            return nullptr;
        m_Bundles.push_back(bundle->GetInstanceID());
        bundle->m_AssetBundleName = name;
        for (const std::string& dependency : dependencies)
            bundle->m_Dependencies.push_back(EngineString(dependency.c_str()));
        return bundle;
    }

    // Appends the slice to the bundle's preload table; the entry for it.
    static AssetInfo Slice(AssetBundle& bundle, int asset, const std::vector<int>& slice)
    {
        AssetInfo info;
        info.preloadIndex = int32_t(bundle.m_PreloadTable.size());
        info.preloadSize = int32_t(slice.size());
        info.asset = PPtr<Object>(asset);
        for (int id : slice)
            bundle.m_PreloadTable.push_back(PPtr<Object>(id));
        return info;
    }
    static void AddEntry(AssetBundle& bundle, const char* key, int asset, const std::vector<int>& slice)
    {
        bundle.AddAsset(key, Slice(bundle, asset, slice));
    }

    static std::vector<int> Collect(const std::vector<std::string>& dependencies, const std::vector<int>& ids,
                                    bool scriptsOnly, bool sort)
    {
        std::vector<EngineString> names;
        for (const std::string& name : dependencies)
            names.push_back(EngineString(name.c_str()));
        dynamic_array<int> list = List(ids);
        LoadedAssetBundleRegistry::CollectDependencyPreloads(names.data(), names.size(), list, scriptsOnly, sort);
        return Ids(list);
    }

    static int FileIndexOf(int instanceID)
    {
        SerializedIdentifier identifier = {-1, 0};
        GetPersistentManager().IdentifierOf(instanceID, identifier);
        return identifier.fileIndex;
    }

    std::vector<int> m_Bundles;
};
}
