#include "Runtime/Bundles/Open/AssetBundleOpeningScriptInterface.h"
#include "Runtime/Containers/ArchiveReader.h"
#include "Tests/Bundles/Open/BundleOpenTestSupport.h"

namespace open_from_file_tests
{
using namespace opentest;

class OpenFromFile : public BundleOpenTest
{
protected:
    // An "OrvixRaw" archive on disk holding the files.
    std::string ArchiveFile(const char* name, const NamedFiles& files)
    {
        OldForm form;
        form.SetFiles(files);
        const std::string path = Path(name);
        WriteDiskFile(path, form.Build());
        return path;
    }

    AssetBundle* Open(const std::string& path)
    {
        return Track(AssetBundleScriptInterface::CreateFromFile(path.c_str()));
    }

    std::string m_ResourceBytes = Pattern(3000, 4);
};

TEST_F(OpenFromFile, AnArchiveIsMountedAttachedAndOwnedByTheBundle)
{
    const std::string path =
        ArchiveFile("pack.bundle", {{"CAB-pack", BundleFileBytes(BundleFileLayout())}, {"CAB-pack.resS", m_ResourceBytes}});
    CapturedConsole console;
    AssetBundle* bundle = Open(path);
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ("", console.Text());
    EXPECT_EQ(bundle, LoadedAssetBundleRegistry::Find("pack"));
    EXPECT_EQ(bundle->GetInstanceID(), StoredID("archive:/CAB-pack/CAB-pack", 1));
    ASSERT_NE(nullptr, bundle->GetArchiveStorage());
    EXPECT_EQ("CAB-pack/", std::string(bundle->GetArchiveStorage()->GetMountName().c_str()));
    EXPECT_TRUE(IsAttached("archive:/CAB-pack/CAB-pack"));
    EXPECT_FALSE(IsAttached("archive:/CAB-pack/CAB-pack.resS"));
    EXPECT_EQ(m_ResourceBytes, ReadAnyFile("archive:/CAB-pack/CAB-pack.resS"));
    Object* texture = bundle->LoadAsset("assets/tex.png", ClassID_Texture2D);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(StoredID("archive:/CAB-pack/CAB-pack", 3), texture->GetInstanceID());

    ASSERT_TRUE(bundle->Unload(true));
    EXPECT_FALSE(IsAttached("archive:/CAB-pack/CAB-pack"));
    EXPECT_EQ("<missing>", ReadAnyFile("archive:/CAB-pack/CAB-pack.resS"));
    EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted());
}

TEST_F(OpenFromFile, ASceneBundleOpensUnderItsLevelName)
{
    BundleFileLayout scene;
    scene.scene = true;
    scene.bundleName = "level1";
    const std::string path = ArchiveFile(
        "level.bundle", {{"BuildPlayer-Level1", BundleFileBytes(scene)}, {"BuildPlayer-Level1.sharedAssets", ""}});
    // The second file is not a serialized file that can be attached.
    CapturedConsole console;
    EXPECT_EQ(nullptr, Open(path));
    EXPECT_TRUE(console.Contains(("The AssetBundle '" + path +
                                  "' can't be loaded because it was not built with the right version or build target.")
                                     .c_str()));
    EXPECT_FALSE(IsAttached("archive:/BuildPlayer-Level1/BuildPlayer-Level1")) << "attached files are unloaded";
    EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted());

    const std::string good = ArchiveFile(
        "level2.bundle", {{"BuildPlayer-Level1", BundleFileBytes(scene)}, {"BuildPlayer-Level1.resS", "res"}});
    AssetBundle* bundle = Open(good);
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(bundle->m_IsStreamedSceneAssetBundle);
    EXPECT_TRUE(IsAttached("archive:/BuildPlayer-Level1/BuildPlayer-Level1"));
    EXPECT_EQ("res", ReadAnyFile("archive:/BuildPlayer-Level1/BuildPlayer-Level1.resS"));
}

TEST_F(OpenFromFile, FilesThatAreNoUsableArchiveAreRefusedWithTheirReason)
{
    const std::string bytes = BundleFileBytes(BundleFileLayout());
    OldForm web;
    web.signature = "OrvixWeb";
    web.SetFiles({{"CAB-pack", bytes}});
    WriteDiskFile(Path("web.bundle"), web.Build());
    WriteDiskFile(Path("junk.bundle"), "not a container at all");

    struct Case
    {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {Path("absent.bundle"), kBundleErrorArchiveHeader},
        {Path("junk.bundle"), kBundleErrorArchiveHeader},
        {Path("web.bundle"),
         "This AssetBundle was not created with UncompressedAssetBundle flag, expected id 'OrvixRaw', got 'OrvixWeb'"},
        {ArchiveFile("lower.bundle", {{"cab-pack", bytes}}), kBundleErrorNotABundle},
        {ArchiveFile("other.bundle", {{"myCABfile", bytes}}), kBundleErrorNotABundle},
        {ArchiveFile("empty.bundle", {}), kBundleErrorNotABundle},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        EXPECT_EQ(nullptr, Open(c.path)) << c.path;
        EXPECT_TRUE(console.Contains(c.message.c_str())) << c.path << ": " << console.Text();
        EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted()) << c.path;
    }
    EXPECT_EQ(0u, LoadedAssetBundleRegistry::GetCount());
}

TEST_F(OpenFromFile, TheSameFilesTwiceAreRefusedAndTheFirstBundleStays)
{
    const NamedFiles files = {{"CAB-pack", BundleFileBytes(BundleFileLayout())}, {"CAB-pack.resS", m_ResourceBytes}};
    AssetBundle* first = Open(ArchiveFile("a.bundle", files));
    ASSERT_NE(nullptr, first);
    const std::string second = ArchiveFile("b.bundle", files);

    CapturedConsole console;
    EXPECT_EQ(nullptr, Open(second));
    EXPECT_TRUE(console.Contains(("The AssetBundle '" + second +
                                  "' can't be loaded because another AssetBundle with the same files are already loaded.")
                                     .c_str()));
    EXPECT_EQ(first, LoadedAssetBundleRegistry::Find("pack"));
    EXPECT_EQ(m_ResourceBytes, ReadAnyFile("archive:/CAB-pack/CAB-pack.resS"));
    EXPECT_NE(nullptr, first->LoadAsset("mat", ClassID_Material));
}

TEST_F(OpenFromFile, IncompatibleBundlesAreUnloadedWithTheirArchive)
{
    BundleFileLayout stale;
    stale.stamp = 0;
    const std::string path = ArchiveFile("stale.bundle", {{"CAB-pack", BundleFileBytes(stale)}});
    {
        CapturedConsole console;
        EXPECT_EQ(nullptr, Open(path));
        EXPECT_TRUE(console.Contains(("The AssetBundle '" + path + "' could not be loaded because it is not compatible")
                                         .c_str()));
    }
    EXPECT_FALSE(IsAttached("archive:/CAB-pack/CAB-pack"));
    EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted());
    EXPECT_EQ(0, loadtest::CountLoaded(ClassID_AssetBundle));

    Settings().runtimeClassHashes.push_back(RuntimeClassHashEntry{ClassID_Material, SomeHash(1)});
    const std::string hashed = ArchiveFile("hashed.bundle", {{"CAB-pack", BundleFileBytes(BundleFileLayout())}});
    {
        CapturedConsole console;
        EXPECT_EQ(nullptr, Open(hashed));
        EXPECT_TRUE(console.Contains("contains run-time classes of incompatible version"));
    }
    EXPECT_FALSE(IsAttached("archive:/CAB-pack/CAB-pack"));
    EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted());
    // The file form always checks: a matching build opens it.
    Settings().runtimeClassHashes.clear();
    EXPECT_NE(nullptr, Open(hashed));
}
} // namespace open_from_file_tests
