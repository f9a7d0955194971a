// A scene bundle's level load follows its preload data's dependency names into
// the loaded bundles, from the loading thread.
#include "Runtime/Loading/LevelLoadServices.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadData.h"
#include "Tests/Bundles/Loading/BundleLoadingTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace scene_bundle_dependency_tests
{
using namespace bundletest;

namespace
{
// What the player's level services do with the hook.
class BundleLevelServices : public LevelLoadServices
{
public:
    void CollectDependencyPreloads(const PreloadDependencyArray& dependencies, dynamic_array<int>& preloadList,
                                   bool scriptsOnly, bool sort) override
    {
        LoadedAssetBundleRegistry::CollectDependencyPreloads(dependencies.data(), dependencies.size(), preloadList,
                                                             scriptsOnly, sort);
    }
};

class SceneBundleDependencyTest : public BundleLoadingTest
{
protected:
    BundleLevelServices m_Services;
};

TEST_F(SceneBundleDependencyTest, TheLevelLoadPreloadsWhatTheDependencyBundlesHold)
{
    // shared.assets: shader 1 (the asset a scene references), script 2, texture 3, mesh 4.
    const std::string shared = Path("shared.assets");
    WriteClasses(shared, {ClassID_Shader, ClassID_MonoScript, ClassID_Texture2D, ClassID_Mesh});
    const int shader = StoredID(shared, 1);
    AssetBundle* bundle = NewBundle("shared");
    ASSERT_NE(nullptr, bundle);
    AddEntry(*bundle, "assets/x.shader", shader, {shader, StoredID(shared, 2), StoredID(shared, 3)});
    ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*bundle));

    const std::string preload = Path("BuildPlayer-Level1.preload");
    PreloadData* preloadData = ObjectCast<PreloadData>(NewRuntimeObject(ClassID_PreloadData));
    ASSERT_NE(nullptr, preloadData);
    preloadData->m_Assets.push_back(PPtr<Object>(shader));
    preloadData->m_Dependencies.push_back(EngineString("missing"));
    preloadData->m_Dependencies.push_back(EngineString("shared"));
    WriteObjects(preload, {preloadData});
    const std::string level = Path("BuildPlayer-Level1");
    WriteClasses(level, {ClassID_Material});

    ScopedServiceOverride<LevelLoadServices> services(GetLevelLoadServicesSlot(), m_Services);
    LoadLevelOperation* operation =
        LoadLevelOperation::LoadLevel(level.c_str(), preload.c_str(), 1, LoadLevelOperation::kLoadAdditiveLevel, false);
    ASSERT_NE(nullptr, operation);
    const bool done = TickUntil([&] { return operation->IsDone(); });
    operation->Release();
    ASSERT_TRUE(done);

    EXPECT_TRUE(IsRegistered(shared, 1) && IsRegistered(shared, 2) && IsRegistered(shared, 3));
    EXPECT_FALSE(IsRegistered(shared, 4)) << "in no slice";
}
}
} // namespace scene_bundle_dependency_tests
