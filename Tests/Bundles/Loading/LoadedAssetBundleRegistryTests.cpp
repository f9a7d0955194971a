#include "Tests/Bundles/Loading/BundleLoadingTestSupport.h"

#include "Tests/Common/CapturedConsole.h"

namespace loaded_asset_bundle_registry_tests
{
using namespace bundletest;

namespace
{
class RegistryTest : public BundleLoadingTest
{
protected:
    // main.assets: material 1, script 2, texture 3
    // shared.assets: shader 1, script 2, texture 3
    // base.assets: mesh 1, script 2
    // Written in this order, so their file indices ascend.
    void WriteThreeFiles()
    {
        m_Main = Path("main.assets");
        m_Shared = Path("shared.assets");
        m_Base = Path("base.assets");
        WriteClasses(m_Main, {ClassID_Material, ClassID_MonoScript, ClassID_Texture2D});
        WriteClasses(m_Shared, {ClassID_Shader, ClassID_MonoScript, ClassID_Texture2D});
        WriteClasses(m_Base, {ClassID_Mesh, ClassID_MonoScript});
        m1 = StoredID(m_Main, 1), m2 = StoredID(m_Main, 2), m3 = StoredID(m_Main, 3);
        s1 = StoredID(m_Shared, 1), s2 = StoredID(m_Shared, 2), s3 = StoredID(m_Shared, 3);
        y1 = StoredID(m_Base, 1), y2 = StoredID(m_Base, 2);
        ASSERT_LT(FileIndexOf(m1), FileIndexOf(s1));
        ASSERT_LT(FileIndexOf(s1), FileIndexOf(y1));
    }

    std::string m_Main, m_Shared, m_Base;
    int m1 = 0, m2 = 0, m3 = 0, s1 = 0, s2 = 0, s3 = 0, y1 = 0, y2 = 0;
};

// ---------------------------------------------------------------------------
// The table

TEST_F(RegistryTest, ASecondBundleOfTheSameNameReplacesTheFirstAndOutlivesItsUnload)
{
    AssetBundle* first = NewBundle("shared");
    AssetBundle* second = NewBundle("shared");
    ASSERT_TRUE(first && second);

    ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*first));
    EXPECT_EQ(first, LoadedAssetBundleRegistry::Find("shared"));
    ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*second));
    EXPECT_EQ(second, LoadedAssetBundleRegistry::Find("shared"));
    EXPECT_EQ(1u, LoadedAssetBundleRegistry::GetCount());

    // The replaced bundle leaves without taking the newer registration along.
    LoadedAssetBundleRegistry::Unregister(*first);
    EXPECT_EQ(second, LoadedAssetBundleRegistry::Find("shared"));
    LoadedAssetBundleRegistry::Unregister(*second);
    EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find("shared"));
    EXPECT_EQ(0u, LoadedAssetBundleRegistry::GetCount());
}

TEST_F(RegistryTest, NamesAreFoundExactlyWhateverTheOrderTheyCameIn)
{
    const char* names[] = {"fonts", "b", "ab", "a", "ui/icons", "B"};
    std::vector<AssetBundle*> bundles;
    for (const char* name : names)
    {
        bundles.push_back(NewBundle(name));
        ASSERT_NE(nullptr, bundles.back());
        ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*bundles.back()));
    }
    for (size_t i = 0; i < bundles.size(); ++i)
        EXPECT_EQ(bundles[i], LoadedAssetBundleRegistry::Find(names[i])) << names[i];
    EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find("A")) << "names compare byte for byte";
    EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find("ui"));
    EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find(""));

    LoadedAssetBundleRegistry::Unregister(*bundles[2]); // "ab"
    EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find("ab"));
    EXPECT_EQ(bundles[3], LoadedAssetBundleRegistry::Find("a"));
    EXPECT_EQ(bundles[1], LoadedAssetBundleRegistry::Find("b"));
}

TEST_F(RegistryTest, AnUnnamedBundleRegistersWithoutATableEntry)
{
    AssetBundle* unnamed = NewBundle("");
    ASSERT_NE(nullptr, unnamed);
    EXPECT_TRUE(LoadedAssetBundleRegistry::Register(*unnamed));
    EXPECT_EQ(0u, LoadedAssetBundleRegistry::GetCount());
    LoadedAssetBundleRegistry::Unregister(*unnamed);
}

TEST_F(RegistryTest, WithoutATableRegisteringFailsAndIsReported)
{
    AssetBundle* bundle = NewBundle("late");
    ASSERT_NE(nullptr, bundle);
    LoadedAssetBundleRegistry::DestroyTable();
    CapturedConsole console;
    EXPECT_FALSE(LoadedAssetBundleRegistry::Register(*bundle));
    EXPECT_TRUE(console.Contains("loaded-bundle table does not exist"));
    EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find("late"));
    LoadedAssetBundleRegistry::Unregister(*bundle); // harmless
}

// ---------------------------------------------------------------------------
// Lists without dependencies: filtering and ordering

TEST_F(RegistryTest, WithoutDependenciesTheListIsFilteredAndOrderedAsAsked)
{
    WriteThreeFiles();
    Object* runtime = NewRuntimeObject(ClassID_Material); // held by no file: file index 0, path ID 0
    ASSERT_NE(nullptr, runtime);
    const int r = runtime->GetInstanceID();
    const std::vector<int> list = {s3, m3, s2, m1, m2, r};

    struct Case
    {
        bool scriptsOnly;
        bool sort;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {false, false, list},
        {true, false, {s2, m2}},                 // scripts, in list order
        {true, true, {m2, s2}},                  // scripts by file
        {false, true, {m2, s2, r, m1, m3, s3}},  // scripts first, then file index and path ID
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Collect({}, list, c.scriptsOnly, c.sort)) << c.scriptsOnly << c.sort;
    EXPECT_TRUE(Collect({"shared"}, {}, true, true).empty()) << "an empty list stays empty";
    DeleteObject(runtime);
}

// ---------------------------------------------------------------------------
// Dependency expansion

class ExpansionTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        WriteThreeFiles();
        // shared holds the shader s1, whose slice reaches base's mesh y1.
        AssetBundle* shared = NewBundle("shared", {"base"});
        AssetBundle* base = NewBundle("base", {"shared"}); // a cycle back
        ASSERT_TRUE(shared && base);
        AddEntry(*shared, "assets/x.shader", s1, {s1, s2, s3, y1});
        AddEntry(*base, "assets/y.mesh", y1, {y1, y2, s1});
        ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*shared));
        ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*base));
    }
};

TEST_F(ExpansionTest, DependenciesAddWhatTheirBundlesHoldTransitivelyAndMissingOnesAreSkipped)
{
    const std::vector<int> list = {m1, s1, m2};
    // m1 and m2 are no bundle's assets; s1 brings shared's slice, whose y1
    // brings base's slice through shared's own dependencies.
    EXPECT_EQ((std::vector<int>{m2, s2, y2, m1, s1, s3, y1}), Collect({"missing", "shared"}, list, false, false));
    EXPECT_EQ((std::vector<int>{m2, s2, y2, m1, s1, s3, y1}), Collect({"missing", "shared"}, list, false, true))
        << "an expanded list is ordered whatever sort says";
    EXPECT_EQ((std::vector<int>{m2, s2, y2}), Collect({"shared", "missing"}, list, true, false));
}

TEST_F(ExpansionTest, EachLevelLooksOnlyInTheBundlesItsOwnBundleNames)
{
    // y1 is base's asset, but the list's own dependencies name only shared,
    // and shared does not hold y1 as an asset.
    EXPECT_EQ((std::vector<int>{m1, y1}), Collect({"shared"}, {m1, y1}, false, false));
    // Listing base finds y1; base's slice reaches s1, which base's own
    // dependency shared then expands.
    EXPECT_EQ((std::vector<int>{s2, y2, m1, s1, s3, y1}), Collect({"base"}, {m1, y1}, false, false));
}

TEST_F(ExpansionTest, TheFirstDependencyThatHoldsTheAssetSuppliesItsSlice)
{
    AssetBundle* one = NewBundle("one");
    AssetBundle* two = NewBundle("two");
    ASSERT_TRUE(one && two);
    AddEntry(*one, "assets/m.mat", m1, {m1, m3});
    AddEntry(*two, "assets/m.mat", m1, {m1, m2});
    ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*one));
    ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*two));
    EXPECT_EQ((std::vector<int>{m1, m3}), Collect({"one", "two"}, {m1}, false, false));
    EXPECT_EQ((std::vector<int>{m2, m1}), Collect({"two", "one"}, {m1}, false, false));
}

TEST_F(ExpansionTest, AdditionsCountAgainstTheDistinctObjectsOfAListThatRepeatsOne)
{
    // Three entries, two distinct objects, one addition: comparing the found
    // set with the list's length would see nothing added and drop s3.
    AssetBundle* one = NewBundle("one");
    ASSERT_NE(nullptr, one);
    AddEntry(*one, "assets/x.shader", s1, {s1, s3});
    ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*one));
    EXPECT_EQ((std::vector<int>{m1, s1, s3}), Collect({"one"}, {s1, s1, m1}, false, false));
}

TEST_F(ExpansionTest, DependenciesThatAddNothingLeaveTheListAsWithoutDependencies)
{
    const std::vector<int> list = {m3, m1, m2, m3};
    EXPECT_EQ(list, Collect({"shared", "missing"}, list, false, false)) << "kept as it is, repeats included";
    EXPECT_EQ((std::vector<int>{m2}), Collect({"shared"}, list, true, false)) << "the scripts pass keeps scripts only";
    EXPECT_EQ((std::vector<int>{m2, m1, m3, m3}), Collect({"shared"}, list, false, true));
}

TEST_F(ExpansionTest, AnUnloadedDependencyStopsBeingFollowed)
{
    AssetBundle* base = LoadedAssetBundleRegistry::Find("base");
    ASSERT_NE(nullptr, base);
    LoadedAssetBundleRegistry::Unregister(*base);
    EXPECT_EQ((std::vector<int>{s2, s1, s3, y1}), Collect({"shared"}, {s1}, false, false));
}
}
} // namespace loaded_asset_bundle_registry_tests
