#include "Runtime/Bundles/Loading/LoadAssetBundleOperation.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Bundles/Loading/BundleLoadingTestSupport.h"
#include "Tests/Bundles/Common/AssetBundleVersion1.h"

namespace bundle_asset_loading_tests
{
using namespace bundletest;

namespace
{
std::vector<int> IdsOf(const dynamic_array<Object*>& objects)
{
    std::vector<int> ids;
    for (Object* object : objects)
        ids.push_back(object != nullptr ? object->GetInstanceID() : 0);
    return ids;
}

// assets.assets: script 1, material 2, shader 3, texture 4, script 5,
// mesh 6, texture 7. One bundle "ui" with two entries under one key:
//   assets/ui/icon.prefab -> material 2, slice {2, 1, 3}
//   assets/ui/icon.prefab -> texture 4,  slice {4, 5, 6}
//   assets/ui/other.png   -> texture 7,  slice {7}
// and the material as main asset.
class BundleAssetLoadingTest : public BundleLoadingTest
{
protected:
    void SetUp() override
    {
        BundleLoadingTest::SetUp();
        m_Assets = Path("assets.assets");
        WriteClasses(m_Assets, {ClassID_MonoScript, ClassID_Material, ClassID_Shader, ClassID_Texture2D,
                                ClassID_MonoScript, ClassID_Mesh, ClassID_Texture2D});
        m_Bundle = NewBundle("ui");
        ASSERT_NE(nullptr, m_Bundle);
        AddEntry(*m_Bundle, "assets/ui/icon.prefab", A(2), {A(2), A(1), A(3)});
        AddEntry(*m_Bundle, "assets/ui/icon.prefab", A(4), {A(4), A(5), A(6)});
        AddEntry(*m_Bundle, "assets/ui/other.png", A(7), {A(7)});
        m_Bundle->m_MainAsset = m_Bundle->m_Container.begin()->second;
    }
    void TearDown() override
    {
        for (LoadAssetBundleOperation* operation : m_Operations)
            operation->Release();
        BundleLoadingTest::TearDown();
    }

    int A(int64_t pathID) const { return StoredID(m_Assets, pathID); }
    bool Loaded(int64_t pathID) const { return IsRegistered(m_Assets, pathID); }
    std::vector<int64_t> LoadedPathIDs() const
    {
        std::vector<int64_t> loaded;
        for (int64_t pathID = 1; pathID <= 7; ++pathID)
            if (Loaded(pathID))
                loaded.push_back(pathID);
        return loaded;
    }

    std::vector<int> CollectFor(const char* name, bool withSubAssets, int* result = nullptr)
    {
        dynamic_array<int> list(kMemTempAlloc);
        list.push_back(12345); // emptied first
        const int mainAsset = m_Bundle->CollectPreloadData(name, withSubAssets, list);
        if (result != nullptr)
            *result = mainAsset;
        return Ids(list);
    }

    LoadAssetBundleOperation* Async(const char* name, bool withSubAssets)
    {
        LoadAssetBundleOperation* operation = m_Bundle->LoadAssetAsync(name, withSubAssets);
        if (operation != nullptr)
            m_Operations.push_back(operation);
        return operation;
    }

    std::string m_Assets;
    AssetBundle* m_Bundle = nullptr;
    std::vector<LoadAssetBundleOperation*> m_Operations;
};

// ---------------------------------------------------------------------------
// Collecting preload lists

TEST_F(BundleAssetLoadingTest, TheMainAssetFormListsItsSliceScriptsFirstUntilItIsLoaded)
{
    int mainAsset = 0;
    EXPECT_EQ((std::vector<int>{A(1), A(2), A(3)}), CollectFor("", false, &mainAsset));
    EXPECT_EQ(A(2), mainAsset);

    ASSERT_NE(nullptr, DereferenceInstanceID(A(2), kDereferenceMainThread));
    EXPECT_TRUE(CollectFor("", false, &mainAsset).empty()) << "a loaded main asset needs nothing";
    EXPECT_EQ(A(2), mainAsset);

    m_Bundle->m_MainAsset.preloadSize = 0;
    mainAsset = -1;
    EXPECT_TRUE(CollectFor("", false, &mainAsset).empty());
    EXPECT_EQ(0, mainAsset) << "no slice, no main asset";
}

TEST_F(BundleAssetLoadingTest, NamedFormsTakeTheFirstEntryOrEverySubAssetAndSkipLoadedAssets)
{
    int result = -1;
    EXPECT_EQ((std::vector<int>{A(1), A(2), A(3)}), CollectFor("icon", false, &result));
    EXPECT_EQ(0, result);
    // With sub-assets the list is sorted: scripts, then path IDs.
    EXPECT_EQ((std::vector<int>{A(1), A(5), A(2), A(3), A(4), A(6)}), CollectFor("Assets/UI/Icon.prefab", true));
    EXPECT_EQ((std::vector<int>{A(1), A(5), A(2), A(3), A(4), A(6), A(7)}), CollectFor("", true))
        << "an empty name with sub-assets takes the whole container";
    EXPECT_TRUE(CollectFor("missing", true).empty());

    ASSERT_NE(nullptr, DereferenceInstanceID(A(2), kDereferenceMainThread));
    EXPECT_TRUE(CollectFor("icon", false).empty()) << "the first entry is loaded; the second is not a candidate";
    EXPECT_EQ((std::vector<int>{A(5), A(4), A(6)}), CollectFor("icon", true));
}

TEST_F(BundleAssetLoadingTest, DependenciesThatAddNothingGiveTheSameListAsNone)
{
    const std::vector<int> alone = CollectFor("icon", false);
    m_Bundle->m_Dependencies.push_back("shared");
    AssetBundle* shared = NewBundle("shared");
    ASSERT_NE(nullptr, shared);
    AddEntry(*shared, "assets/unrelated.mat", 424242, {424242});
    ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*shared));
    EXPECT_EQ(alone, CollectFor("icon", false));
    EXPECT_EQ((std::vector<int>{A(1), A(2), A(3)}), alone);
}

// ---------------------------------------------------------------------------
// Synchronous loads

TEST_F(BundleAssetLoadingTest, LoadAssetTakesTheFirstEntryOfTheRequestedClass)
{
    Object* texture = m_Bundle->LoadAsset("icon", ClassID_Texture);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(A(4), texture->GetInstanceID());
    // The material entry was tried: its script and its asset were loaded,
    // but not the rest of its slice.
    EXPECT_EQ((std::vector<int64_t>{1, 2, 4, 5, 6}), LoadedPathIDs());

    Object* first = m_Bundle->LoadAsset("ICON", ClassID_Object);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(A(2), first->GetInstanceID()) << "any class: the first entry";
    EXPECT_TRUE(Loaded(3)) << "the matched entry's whole slice";

    EXPECT_EQ(nullptr, m_Bundle->LoadAsset("icon", ClassID_AudioClip));
    EXPECT_EQ(nullptr, m_Bundle->LoadAsset("missing", ClassID_Object));
    EXPECT_EQ(nullptr, m_Bundle->LoadAsset("", ClassID_Object)) << "no key has an empty file name";
    EXPECT_FALSE(Loaded(7));
}

TEST_F(BundleAssetLoadingTest, LoadAssetWithSubAssetsTakesEveryMatchInContainerOrder)
{
    struct Case
    {
        const char* name;
        int classID;
        std::vector<int64_t> pathIDs;
    };
    const Case cases[] = {
        {"icon", ClassID_Object, {2, 4}},
        {"icon", ClassID_Texture, {4}},
        {"", ClassID_Texture, {4, 7}}, // the whole container
        {"missing", ClassID_Object, {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        m_Bundle->LoadAssetWithSubAssets(c.name, c.classID, found);
        std::vector<int> expected;
        for (int64_t pathID : c.pathIDs)
            expected.push_back(A(pathID));
        EXPECT_EQ(expected, IdsOf(found)) << c.name << " " << c.classID;
    }
}

TEST_F(BundleAssetLoadingTest, GetMainAssetLoadsTheMainAssetWithItsSlice)
{
    Object* mainAsset = m_Bundle->GetMainAsset();
    ASSERT_NE(nullptr, mainAsset);
    EXPECT_EQ(A(2), mainAsset->GetInstanceID());
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3}), LoadedPathIDs());
    EXPECT_EQ(A(2), m_Bundle->GetMainAssetInstanceID()) << "already loaded";
}

TEST_F(BundleAssetLoadingTest, AVersionOneBundleHasNoMainAssetButStillLoadsItsAssets)
{
    AssetBundleVersion1* old = NewObjectWithLabel<AssetBundleVersion1>(kMemBaseObject);
    ASSERT_NE(nullptr, old);
    Object::AssignNewInstanceID(old);
    old->container.push_back({"assets/ui/icon.prefab", PPtr<Object>(A(2))});
    old->mainAsset = PPtr<Object>(A(2));
    SerializedFileWriterOptions options;
    options.typeTrees = true; // read back through the stored layout of class version 1
    const std::string path = Path("old.assets");
    Object* objects[] = {old};
    ASSERT_TRUE(GetPersistentManager().WriteFile(path.c_str(), objects, 1, options));
    GetPersistentManager().DetachObject(old->GetInstanceID(), false);
    DeleteObject(old);

    AssetBundle* bundle = ObjectCast<AssetBundle>(DereferenceInstanceID(StoredID(path, 1), kDereferenceMainThread));
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    EXPECT_EQ(A(2), bundle->m_MainAsset.asset.GetInstanceID());
    EXPECT_EQ(nullptr, bundle->GetMainAsset());
    EXPECT_FALSE(Loaded(2));
    Object* material = bundle->LoadAsset("icon", ClassID_Material);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(A(2), material->GetInstanceID());
}

// ---------------------------------------------------------------------------
// Asynchronous loads

TEST_F(BundleAssetLoadingTest, AnAsyncLoadWithNothingToLoadIsCompleteAtOnceAndNeverQueued)
{
    ASSERT_NE(nullptr, DereferenceInstanceID(A(2), kDereferenceMainThread));
    struct Case
    {
        const char* name;
        bool withSubAssets;
    };
    const Case cases[] = {
        {"missing", false},
        {"icon", false}, // its first entry is loaded already
        {"", false},     // the main asset, loaded already
    };
    for (const Case& c : cases)
    {
        LoadAssetBundleOperation* operation = Async(c.name, c.withSubAssets);
        ASSERT_NE(nullptr, operation) << c.name;
        EXPECT_TRUE(operation->IsDone()) << c.name;
        EXPECT_EQ(1.0f, operation->GetProgress()) << c.name;
        EXPECT_EQ(1, operation->GetRefCount()) << c.name << ": only the creator holds it";
        EXPECT_TRUE(operation->GetLoadList().empty()) << c.name;
    }
    PreloadManager* preload = GetPreloadManagerPtr();
    EXPECT_TRUE(preload == nullptr || (!preload->HasWork() && !preload->IsLoadingThreadRunning()));
}

TEST_F(BundleAssetLoadingTest, AnAsyncLoadHandsItsOrderedListToTheLoadingThread)
{
    struct Case
    {
        const char* name;
        bool withSubAssets;
        std::vector<int64_t> list;
    };
    const Case cases[] = {
        {"other", false, {7}},
        {"icon", false, {1, 2, 3}},        // scripts first, then slice order
        {"icon", true, {5, 4, 6}},         // sorted; the material entry is loaded by now
    };
    for (const Case& c : cases)
    {
        // A stopped manager starts its thread only with the main thread's next
        // step, so the queued list can still be read.
        DestroyPreloadManager();
        LoadAssetBundleOperation* operation = Async(c.name, c.withSubAssets);
        ASSERT_NE(nullptr, operation);
        std::vector<int> expected;
        for (int64_t pathID : c.list)
            expected.push_back(A(pathID));
        EXPECT_EQ(expected, std::vector<int>(operation->GetLoadList().begin(), operation->GetLoadList().end()))
            << c.name << c.withSubAssets;
        EXPECT_FALSE(operation->IsDone());
        EXPECT_EQ(2, operation->GetRefCount()) << "the preload manager holds it";
        ASSERT_TRUE(TickUntil([&] { return operation->IsDone(); }));
        EXPECT_EQ(1.0f, operation->GetProgress());
        for (int64_t pathID : c.list)
            EXPECT_TRUE(Loaded(pathID)) << pathID;
    }
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}), LoadedPathIDs());
}
}
} // namespace bundle_asset_loading_tests
