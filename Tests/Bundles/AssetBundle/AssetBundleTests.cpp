/*
 * Checks a bundle type that maps asset paths to objects and a manifest type that ties bundle
 * names, hashes and dependencies together by index. The tests get objects from their fixture, fill
 * public fields directly, then run queries or write the object to bytes and read it into a second
 * one. Reading goes two ways: directly in the current layout, or guided by a stored type tree,
 * which is how data of older versions is checked. Small helpers turn results into plain string
 * vectors, so the comparisons cover order and repeats as well as content.
 */
#include <string>
#include <vector>

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/AssetBundle/AssetBundleManifest.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Tests/Settings/SettingsTestSupport.h"
#include "Tests/Bundles/Common/AssetBundleVersion1.h"

namespace asset_bundle_tests
{
namespace
{
// Copies the names in their stored order and keeps repeats, so a comparison fails on a wrong order
// too.
std::vector<std::string> Strings(const AssetBundleNameArray& names)
{
    std::vector<std::string> out;
    for (const EngineString& name : names)
        out.push_back(name.c_str());
    return out;
}

// Walks the half-open range [first, second). Equal ends give an empty vector, which is how a
// failed lookup shows up, and a key held by two entries appears twice.
std::vector<std::string> Keys(AssetBundle::range r)
{
    std::vector<std::string> keys;
    for (AssetBundle::iterator it = r.first; it != r.second; ++it)
        keys.push_back(it->first.c_str());
    return keys;
}

// preloadIndex and preloadSize describe a slice of the bundle's m_PreloadTable: a start and a
// count. The defaults give an empty slice, enough for tests that only look at names.
AssetInfo Info(int asset, int preloadIndex = 0, int preloadSize = 0)
{
    AssetInfo info;
    info.preloadIndex = preloadIndex;
    info.preloadSize = preloadSize;
    info.asset = PPtr<Object>(asset);
    return info;
}

class AssetBundleTest : public SettingsObjectTest
{
protected:
    AssetBundle* NewBundle() { return Create<AssetBundle>(ClassID_AssetBundle); }

    // Two assets sharing a key, a main asset and a preload table.
    void Fill(AssetBundle& bundle)
    {
        bundle.SetName("ui");
        for (int id : {500, 502, 504, 506, 508})
            bundle.m_PreloadTable.push_back(PPtr<Object>(id));
        // The slices index the five-element table above: {0, 2} is 500 and 502, {2, 3} is 504, 506
        // and 508, and {4, 1} is 508 alone. The last two overlap, so an element may belong to more
        // than one asset.
        bundle.AddAsset("assets/ui/icon.png", Info(40, 0, 2));
        bundle.AddAsset("assets/ui/icon.prefab", Info(42, 2, 3));
        bundle.AddAsset("assets/ui/icon.prefab", Info(44, 4, 1));
        // Repeats the entry for 42, so that ID is referenced twice in the bundle. The remap test
        // depends on this.
        bundle.m_MainAsset = Info(42, 2, 3);
        bundle.m_AssetBundleName = "ui";
        bundle.m_Dependencies.push_back("shared");
        bundle.m_Dependencies.push_back("fonts");
    }
    // Matches what Fill sets, plus the streamed scene flag, which Fill leaves alone: a caller must
    // set that flag before writing the bundle. The compatibility number is a parameter because it
    // is not part of Fill either.
    void ExpectFilled(const AssetBundle& bundle, uint32_t compatibility)
    {
        EXPECT_EQ(compatibility, bundle.m_RuntimeCompatibility);
        // Stops this helper before element 4 is read from a table that came back too short.
        ASSERT_EQ(5u, bundle.m_PreloadTable.size());
        EXPECT_EQ(508, bundle.m_PreloadTable[4].GetInstanceID());
        EXPECT_EQ((std::vector<std::string>{"assets/ui/icon.png", "assets/ui/icon.prefab", "assets/ui/icon.prefab"}),
                  Keys(AssetBundle::range(bundle.m_Container.begin(), bundle.m_Container.end())));
        // upper_bound steps past the png key and lands on the first of the two equal prefab keys.
        // Its neighbour is then the one added second.
        auto second = bundle.m_Container.upper_bound("assets/ui/icon.png");
        EXPECT_EQ(42, second->second.asset.GetInstanceID());
        EXPECT_EQ(44, std::next(second)->second.asset.GetInstanceID()) << "equal keys keep their order";
        EXPECT_EQ(2, bundle.m_MainAsset.preloadIndex);
        EXPECT_EQ(3, bundle.m_MainAsset.preloadSize);
        EXPECT_EQ(42, bundle.m_MainAsset.asset.GetInstanceID());
        EXPECT_STREQ("ui", bundle.m_AssetBundleName.c_str());
        EXPECT_EQ((std::vector<std::string>{"shared", "fonts"}), Strings(bundle.m_Dependencies));
        EXPECT_TRUE(bundle.m_IsStreamedSceneAssetBundle);
    }
};

TEST_F(AssetBundleTest, ANewBundleIsCompatibleHiddenAndEmpty)
{
    AssetBundle* bundle = NewBundle();
    ASSERT_NE(nullptr, bundle) << "the class registry creates the real bundle";
    // 1 is the value of a fresh object. Bundles read from data of older versions end up with 0
    // instead, as the guided reads below check.
    EXPECT_EQ(1u, bundle->m_RuntimeCompatibility);
    EXPECT_EQ(61, bundle->GetHideFlags());
    EXPECT_TRUE(bundle->GetClassQueryFlag());
    EXPECT_TRUE(bundle->m_Container.empty());
    EXPECT_FALSE(bundle->m_IsStreamedSceneAssetBundle);
    EXPECT_STREQ("AssetBundle", Object::GetClassNameByID(ClassID_AssetBundle));
    EXPECT_EQ(ClassID_NamedObject, Object::GetSuperClassID(ClassID_AssetBundle));
}

// Covers full paths and short names. Both are compared in lower case against keys that are stored
// exactly as added.
TEST_F(AssetBundleTest, LookupsByPathAndShortName)
{
    AssetBundle* bundle = NewBundle();
    ASSERT_NE(nullptr, bundle);
    bundle->AddAsset("assets/ui/icon.png", Info(40));
    bundle->AddAsset("assets/ui/icon.prefab", Info(42));
    bundle->AddAsset("assets/UI/Upper.png", Info(46));
    struct Case
    {
        const char* name;
        std::vector<std::string> keys;
    };
    // The third case shows that the query is lower-cased and its backslashes count as slashes
    // before the comparison. Lower-casing the last query gives assets/ui/upper.png, which differs
    // from the stored key, so even the exact spelling of that key finds nothing.
    const Case cases[] = {
        {"icon", {"assets/ui/icon.png"}},          // the first key in byte order
        {"icon.prefab", {"assets/ui/icon.prefab"}}, // with an extension: matched with it
        {"Assets\\UI\\Icon.PNG", {"assets/ui/icon.png"}},
        {"assets/ui/missing.png", {}},
        {"missing", {}},
        {"assets/UI/Upper.png", {}},                // keys with capitals are never found
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.keys, Keys(bundle->FindAssetRange(c.name))) << c.name;
    EXPECT_TRUE(bundle->Contains("ICON"));
    // The short name fails for the same reason as the full path: the capital is in the stored key,
    // not just in the query.
    EXPECT_FALSE(bundle->Contains("Upper"));
}

TEST_F(AssetBundleTest, NamesScenePathsAndPreloadSlices)
{
    AssetBundle* bundle = NewBundle();
    ASSERT_NE(nullptr, bundle);
    Fill(*bundle);
    bundle->AddAsset("assets/UI/Upper.png", Info(46));
    AssetBundleNameArray names;
    bundle->GetAllAssetNames(names);
    // Byte order puts 'U' (0x55) before 'u' (0x75). The prefab key has two entries but is listed
    // once here, unlike in the scene paths below.
    EXPECT_EQ((std::vector<std::string>{"assets/UI/Upper.png", "assets/ui/icon.png", "assets/ui/icon.prefab"}),
              Strings(names));
    // The array still holds three asset names at this point, so finding it empty shows that the
    // call clears it even when the bundle has no scenes to give.
    bundle->GetAllScenePaths(names);
    EXPECT_TRUE(names.empty());
    // This flag alone decides which of the two lists is filled. The same container now answers as
    // scene paths, and the asset names come back empty.
    bundle->m_IsStreamedSceneAssetBundle = true;
    bundle->GetAllScenePaths(names);
    // Four entries: the png, the prefab twice and Upper.png.
    EXPECT_EQ(4u, names.size()) << "repeats kept";
    bundle->GetAllAssetNames(names);
    EXPECT_TRUE(names.empty());

    dynamic_array<int> preload(kMemTempAlloc);
    // Asset 42 has the slice {2, 3}, so table elements 2, 3 and 4 are appended.
    EXPECT_TRUE(bundle->AppendPreloadForAsset(42, preload));
    EXPECT_EQ((std::vector<int>{504, 506, 508}), std::vector<int>(preload.begin(), preload.end()));
    // An ID that is not in the container returns false and leaves the three earlier results in
    // place.
    EXPECT_FALSE(bundle->AppendPreloadForAsset(99, preload));
    EXPECT_EQ(3u, preload.size());

    // A slice reaching past the table (damaged data) yields what lies inside.
    bundle->AddAsset("assets/broken", Info(48, 3, 100));
    // The call appends, so the old results must go before the next comparison. The slice {3, 100}
    // would end at 103, but the table has 5 elements, which leaves indices 3 and 4: 506 and 508.
    preload.clear();
    EXPECT_TRUE(bundle->AppendPreloadForAsset(48, preload));
    EXPECT_EQ((std::vector<int>{506, 508}), std::vector<int>(preload.begin(), preload.end()));
}

TEST_F(AssetBundleTest, RoundTripsThroughEveryReaderAndTheTreeNamesTheFields)
{
    AssetBundle* bundle = NewBundle();
    ASSERT_NE(nullptr, bundle);
    Fill(*bundle);
    bundle->m_IsStreamedSceneAssetBundle = true;
    // Differs from the fresh value 1, so a stamp that was not read would be noticed.
    bundle->m_RuntimeCompatibility = 7;
    // Runs once in native byte order and once swapped. The same flags must go to the writer and
    // the reader.
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        SCOPED_TRACE(flags);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(WriteObjectToVector(*bundle, bytes, flags));
        // The written size is a multiple of four, although the data holds strings and a bool whose
        // own lengths need not be.
        EXPECT_EQ(0u, bytes.size() % 4);
        AssetBundle* loaded = NewBundle();
        // Reading must replace the container rather than add to it. If this entry survived, the
        // key list in ExpectFilled would have four items.
        loaded->AddAsset("stale", Info(1));
        ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes, flags));
        ExpectFilled(*loaded, 7);
    }

    TypeTree stored;
    ASSERT_TRUE(StoredTreeOf(*bundle, stored, false));
    EXPECT_EQ(3, stored.GetNode(0).m_Version);
    // Pairs of a dotted path and the type name expected there. Containers have an Array node whose
    // data child describes one element, and map elements split further into first and second.
    const char* const fields[][2] = {
        {"m_PreloadTable", "vector"},
        {"m_PreloadTable.Array.data", "PPtr<Object>"},
        {"m_Container", "map"},
        {"m_Container.Array.data.first", "string"},
        {"m_Container.Array.data.second", "AssetInfo"},
        {"m_Container.Array.data.second.preloadIndex", "int"},
        {"m_MainAsset", "AssetInfo"},
        {"m_RuntimeCompatibility", "unsigned int"},
        {"m_AssetBundleName", "string"},
        {"m_Dependencies.Array.data", "string"},
        {"m_IsStreamedSceneAssetBundle", "bool"},
    };
    for (const auto& f : fields)
    {
        TypeTreeIterator node = stored.Root().FindByPath(f[0]);
        // Ends the test at a missing path, before the type of a null node is asked for.
        ASSERT_FALSE(node.IsNull()) << f[0];
        EXPECT_STREQ(f[1], node.Type()) << f[0];
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*bundle, bytes, 0));
    AssetBundle* guided = NewBundle();
    ReadObjectGuided(*guided, stored, bytes, 0);
    ExpectFilled(*guided, 7);

    // Version 2 data has the same layout, but its stamp does not count.
    stored.GetNode(0).m_Version = 2;
    // The tree and bytes are those of the read above, where the stamp came back as 7. Only the
    // version number in the root node changed, so the 0 comes from the version check and not from
    // absent data.
    AssetBundle* version2 = NewBundle();
    ReadObjectGuided(*version2, stored, bytes, 0);
    EXPECT_EQ(0u, version2->m_RuntimeCompatibility);
    EXPECT_EQ(3u, version2->m_Container.size());
}

TEST_F(AssetBundleTest, VersionOneDataGetsEmptySlicesAndNoStamp)
{
    AssetBundleVersion1 old(kMemBaseObject);
    // Added with b before a, because the reading bundle must sort the entries itself.
    old.container.push_back({"assets/b", PPtr<Object>(60)});
    old.container.push_back({"assets/a", PPtr<Object>(62)});
    old.mainAsset = PPtr<Object>(62);
    TypeTree stored;
    ASSERT_TRUE(StoredTreeOf(old, stored, false));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(old, bytes, 0));

    AssetBundle* bundle = NewBundle();
    ASSERT_NE(nullptr, bundle);
    // Starts from a filled bundle so that leftovers would show. The main asset has a preload size
    // of 3 before the read and must have 0 after it, and three container entries must become two.
    Fill(*bundle);
    ReadObjectGuided(*bundle, stored, bytes, 0);
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    ASSERT_EQ(2u, bundle->m_Container.size());
    EXPECT_STREQ("assets/a", bundle->m_Container.begin()->first.c_str());
    for (const auto& entry : bundle->m_Container)
    {
        EXPECT_EQ(0, entry.second.preloadIndex);
        EXPECT_EQ(0, entry.second.preloadSize);
    }
    EXPECT_EQ(62, bundle->m_MainAsset.asset.GetInstanceID());
    EXPECT_EQ(0, bundle->m_MainAsset.preloadSize);
}

TEST_F(AssetBundleTest, RemapVisitsTheTableTheContainerThenTheMainAsset)
{
    AssetBundle* bundle = NewBundle();
    ASSERT_NE(nullptr, bundle);
    Fill(*bundle);
    // Records the IDs in the order they are visited and returns each one shifted by 1000, which
    // shows both the visiting order and whether the result is written back.
    struct Shift : GenerateIDFunctor
    {
        std::vector<int> seen;
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            return id + 1000;
        }
    } shift;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&shift);
    bundle->TransferRemapPPtrs(remap);
    // Five table elements, three container entries, then the main asset. 42 is seen twice because
    // the visit goes by reference and not by distinct object.
    EXPECT_EQ((std::vector<int>{500, 502, 504, 506, 508, 40, 42, 44, 42}), shift.seen);
    EXPECT_EQ(1044, std::prev(bundle->m_Container.end())->second.asset.GetInstanceID());
    // 1042 and not 2042: the container entry and the main asset hold separate references, and each
    // is shifted once.
    EXPECT_EQ(1042, bundle->m_MainAsset.asset.GetInstanceID());
}

class AssetBundleManifestTest : public SettingsObjectTest
{
protected:
    AssetBundleManifest* NewManifest() { return Create<AssetBundleManifest>(ClassID_AssetBundleManifest); }
    // Names and infos are two separate lists joined only by the index, and dependencies are
    // indices too. A bundle may therefore name a dependency that is added later. One hash byte is
    // enough to tell hashes apart.
    static void AddBundle(AssetBundleManifest& manifest, int index, const char* name, std::vector<int> dependencies,
                          uint8_t hashByte = 0)
    {
        manifest.AssetBundleNames.push_back(AssetBundleManifest::NameEntry{index, name});
        AssetBundleManifest::InfoEntry info;
        info.first = index;
        info.second.AssetBundleHash.hashData.u8[0] = hashByte;
        for (int d : dependencies)
            info.second.AssetBundleDependencies.push_back(d);
        manifest.AssetBundleInfos.push_back(info);
    }
};

TEST_F(AssetBundleManifestTest, DependencyQueriesFollowIndicesAndEndOnCycles)
{
    AssetBundleManifest* manifest = NewManifest();
    ASSERT_NE(nullptr, manifest);
    EXPECT_EQ(61, manifest->GetHideFlags());
    // a -> b -> c -> a, and x -> {e, d} with e -> d.
    AddBundle(*manifest, 0, "a", {1}, 0xA0);
    AddBundle(*manifest, 1, "b", {2});
    AddBundle(*manifest, 2, "c", {0});
    AddBundle(*manifest, 3, "e", {5});
    AddBundle(*manifest, 4, "x", {3, 5});
    AddBundle(*manifest, 5, "d", {});
    manifest->AssetBundleNames.push_back(AssetBundleManifest::NameEntry{6, "lonely"}); // no info

    AssetBundleNameArray out;
    // The cycle leads back to the start, so "a" is listed among its own dependencies, and the walk
    // still ends.
    manifest->GetAllDependencies("a", out);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Strings(out));
    manifest->GetDirectDependencies("a", out);
    EXPECT_EQ((std::vector<std::string>{"b"}), Strings(out));
    manifest->GetDirectDependencies("x", out);
    EXPECT_EQ((std::vector<std::string>{"e", "d"}), Strings(out));
    // d is reached directly and again through e, but is listed once. The order follows the indices
    // 3 and 5; sorting by name would put d first.
    manifest->GetAllDependencies("x", out);
    EXPECT_EQ((std::vector<std::string>{"e", "d"}), Strings(out));
    // The array holds e and d from the query before, so a bundle without an info must also clear
    // it.
    manifest->GetAllDependencies("lonely", out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(0xA0, manifest->GetAssetBundleHash("a").hashData.u8[0]);
    EXPECT_EQ(Hash128(), manifest->GetAssetBundleHash("A")) << "names are case-sensitive";
    EXPECT_EQ(Hash128(), manifest->GetAssetBundleHash("lonely"));
    manifest->GetDirectDependencies("nobody", out);
    EXPECT_TRUE(out.empty());
}

TEST_F(AssetBundleManifestTest, NameListsAreSortedByBytesAndTheTablesRoundTrip)
{
    AssetBundleManifest* manifest = NewManifest();
    ASSERT_NE(nullptr, manifest);
    AddBundle(*manifest, 0, "a", {2}, 1);
    AddBundle(*manifest, 1, "B", {});
    AddBundle(*manifest, 2, "variant.hd", {}, 3);
    manifest->AssetBundlesWithVariant.push_back(2);
    manifest->AssetBundlesWithVariant.push_back(7); // no name: an empty string
    AssetBundleNameArray out;
    manifest->GetAllAssetBundles(out);
    // 'B' (0x42) sorts before 'a' (0x61), so capitals come first whatever the alphabet says.
    EXPECT_EQ((std::vector<std::string>{"B", "a", "variant.hd"}), Strings(out));
    manifest->GetAllAssetBundlesWithVariant(out);
    // Index 2 was added before 7, yet the empty string for 7 comes first: this list is sorted by
    // name as well.
    EXPECT_EQ((std::vector<std::string>{"", "variant.hd"}), Strings(out));

    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        SCOPED_TRACE(flags);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(WriteObjectToVector(*manifest, bytes, flags));
        AssetBundleManifest* loaded = NewManifest();
        ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes, flags));
        loaded->GetAllAssetBundles(out);
        EXPECT_EQ((std::vector<std::string>{"B", "a", "variant.hd"}), Strings(out));
        EXPECT_EQ(3, loaded->GetAssetBundleHash("variant.hd").hashData.u8[0]);
        loaded->GetDirectDependencies("a", out);
        EXPECT_EQ((std::vector<std::string>{"variant.hd"}), Strings(out));
        // The index without a name is kept by the round trip. It is stored as a number and not
        // checked against the names.
        EXPECT_EQ(2u, loaded->AssetBundlesWithVariant.size());
    }
    TypeTree stored;
    ASSERT_TRUE(StoredTreeOf(*manifest, stored, false));
    const char* const fields[][2] = {
        {"AssetBundleNames", "map"},
        {"AssetBundleNames.Array.data.second", "string"},
        {"AssetBundlesWithVariant", "set"},
        {"AssetBundleInfos.Array.data.second", "AssetBundleInfo"},
        {"AssetBundleInfos.Array.data.second.AssetBundleHash", "Hash128"},
        {"AssetBundleInfos.Array.data.second.AssetBundleDependencies", "set"},
    };
    for (const auto& f : fields)
    {
        TypeTreeIterator node = stored.Root().FindByPath(f[0]);
        ASSERT_FALSE(node.IsNull()) << f[0];
        EXPECT_STREQ(f[1], node.Type()) << f[0];
    }
    EXPECT_STREQ("AssetBundleNames", stored.Root().Children().Next().Name()) << "after m_Name";
}
}
} // namespace asset_bundle_tests
