// The realtime GI's output in a frame: a floor shows its realtime lightmap,
// which an emissive wall of its system lights through the bounce.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Tests/GI/GIFileFixtures.h"
#include "Tests/GI/RealtimeLightmapShader.h"
#include "Tests/GI/ScopedLightmapSettings.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace gi_pixel_tests
{
using namespace GIFileFixtures;

Hash128 KitGuid()
{
    return StringToHash128("77000000000000000000000000000002");
}

class GIPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        StartFrameDump();
        folder.reset(new ScopedGIFolder("gi_pixels"));
        ASSERT_TRUE(folder->IsCurrent());
        root = folder->root;
        settings.reset(new ScopedLightmapSettings());
        ASSERT_NE(nullptr, settings->Get());
        runtime.reset(new EnlightenRuntimeManager());
    }
    void TearDown() override
    {
        if (runtime != nullptr)
            runtime->Reset(); // destroys its textures before the device goes
        runtime.reset();
        settings.reset();
        GroundAndCubePixelTest::TearDown();
        folder.reset();
    }

    std::unique_ptr<ScopedGIFolder> folder;
    std::string root;
    std::unique_ptr<ScopedLightmapSettings> settings;
    std::unique_ptr<EnlightenRuntimeManager> runtime;
};

// The wall is point 0 and the floor point 1 of one system, the first row of
// a 2 x 2 atlas; the floor draws texel (1, 0). Red emission on the wall turns the floor red in
// the frame; black takes it back.
TEST_F(GIPixelTest, AnEmissiveWallBrightensTheFloorNextToIt)
{
    const Hash128 wallMaterial = StringToHash128("aa");
    const Bytes table = TwoPointTableWithOutput();
    WriteSystemFiles(root, TestGuid(), SystemCore(2, 1, 8, KitGuid(), &table));
    WriteGIFile(root, TestGuid(), "taw", false, TwoMaterials(wallMaterial, StringToHash128("bb")));

    const std::string text = RealtimeLightmapShaderText("Test/RealtimeLightmapOnly", "vec2(0.5)");
    Shader* shader = Shader::CreateFromText(EngineString(text.c_str()));
    ASSERT_NE(nullptr, shader);
    KeepAsset(shader->GetInstanceID());
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
    KeepAsset(material->GetInstanceID());
    m_Material = PPtr<Orvix::Material>(material->GetInstanceID());
    MeshRenderer* floor = MakeRenderer("floor", MakeCube(), Vector3f(0.0f, 0.0f, 0.0f));
    floor->SetLightmapIndex(0, kLightmapDynamic);
    floor->SetLightmapST(Vector4f(0.0f, 0.0f, 0.75f, 0.25f), kLightmapDynamic);
    Orvix::GameObject* wall = MakeObject("wall");
    m_Camera = &MakeCamera(Vector3f(0.0f, 0.0f, -3.0f), Quaternionf::identity());

    EnlightenSceneMapping& mapping = settings->Get()->GetEnlightenSceneMapping();
    EnlightenSystemInformation system;
    system.inputSystemHash = KitGuid();
    system.radiositySystemHash = TestGuid();
    mapping.m_Systems.push_back(system);
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 2;
    atlas.atlasHash = StringToHash128("a7");
    mapping.m_SystemAtlases.push_back(atlas);
    EnlightenRendererInformation wallInfo;
    wallInfo.renderer.SetInstanceID(wall->GetInstanceID());
    wallInfo.instanceHash = wallMaterial;
    mapping.m_Renderers.push_back(wallInfo);
    mapping.BuildRendererLookup();
    settings->Get()->GetGISettings().m_TemporalCoherenceThreshold = 0.01f;
    runtime->OnSceneLoaded("Scenes/Level1");
    ASSERT_TRUE(MakeAlbedoWhite(runtime->GetDataStore(), TestGuid()));
    runtime->SetSynchronousMode(true);

    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)));
    runtime->Update();
    const std::vector<int> dark = RenderFrame().RGBA(kSize / 2, kSize / 2);
    EXPECT_LT(dark[0], 4);
    EXPECT_LT(dark[2], 4) << "the realtime lightmap is bound";

    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    runtime->Update();
    const std::vector<int> lit = RenderFrame().RGBA(kSize / 2, kSize / 2);
    // The floor gathers 0.4 of the wall's 1.0 (and a little of its own light back).
    EXPECT_NEAR(0.4f / 0.84f * 255.0f, lit[0], 8.0f);
    EXPECT_LT(lit[1], 4);
    EXPECT_LT(lit[2], 4);

    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)));
    runtime->Update();
    EXPECT_EQ(dark, RenderFrame().RGBA(kSize / 2, kSize / 2));
}
} // namespace gi_pixel_tests
