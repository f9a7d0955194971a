/*
 * Fills a manifest's tables by hand inside a launched player, then passes it to a managed probe
 * that queries it. The probe answers with text, and only an empty answer passes; the captured
 * console text is added to a failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Bundles/AssetBundle/AssetBundleManifest.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace asset_bundle_manifest_tests
{
AssetBundleManifest::InfoEntry Info(int32_t index, uint8_t hashByte, std::initializer_list<int32_t> dependencies)
{
    AssetBundleManifest::InfoEntry entry;
    entry.first = index;
    // One differing byte is enough to tell the three hashes apart: 0x11, 0x22 and 0x2a.
    entry.second.AssetBundleHash.hashData.u8[15] = hashByte;
    for (int32_t dependency : dependencies)
        entry.second.AssetBundleDependencies.push_back(dependency);
    return entry;
}

// The scripts' queries over a manifest: names in index order, variants,
// direct and transitive dependencies, hashes, unknown names.
TEST(AssetBundleManifestScripts, AnswerFromTheStoredTables)
{
    CapturedConsole console;
    ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts());
    AssetBundleManifest* manifest = NewObjectWithLabel<AssetBundleManifest>(kMemBaseObject);
    ASSERT_NE(nullptr, Object::AssignNewInstanceID(manifest));
    manifest->Reset();
    manifest->AssetBundleNames = {{0, EngineString("base")}, {1, EngineString("ui.hd")}, {2, EngineString("level")}};
    // The dependencies form a chain, 2 to 1 to 0: "level" names only "ui.hd" directly and reaches
    // "base" through it, so direct and transitive answers differ.
    manifest->AssetBundleInfos = {Info(0, 0x11, {}), Info(1, 0x22, {0}), Info(2, 0x2a, {1})};
    manifest->AssetBundlesWithVariant.push_back(1);
    manifest->OnCreatedOrLoaded(kAwakeDefault);

    EXPECT_EQ("", MonoTest::CallStringProbe("ManifestChecks", "Queries", ObjectToScriptingObject(manifest)))
        << console.Text();
}
}
