// The GI fixture (Tests/GI/Assets: a floor, a wall, realtime lightmaps on)
// built by the data builder and played: the player loads the level's GI data
// from the data folder and the floor's realtime lightmap reaches the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityDataStore.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/SceneRendering/LightmapSettings.h"
#include "Runtime/Scene/Player/PlayerLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/GI/RealtimeLightmapShader.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace gi_room_tests
{
class GIRoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MonoTest::LaunchPlayer({"--assets", std::string(ORVIX_GI_ASSETS)}, false)) << console.Text();
        setenv("LP_NUM_THREADS", "1", 1);
        SetHeadlessDisplaySize(32, 32);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        // The level's shaders were parsed before this device existed.
        ReloadGfxResources(kReloadShaders);
    }
    void TearDown() override
    {
        if (EnlightenRuntimeManager* runtime = GetGIRuntime())
            runtime->Reset(); // its textures go before the device
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }

    // The level's camera draws a frame: the pixels (r, g, b) of the
    // screen's middle column at the rows asked (bottom first).
    std::vector<std::vector<int> > RenderColumn(const std::vector<int>& rows)
    {
        std::vector<std::vector<int> > out;
        dynamic_array<int> cameras(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID_Camera, &cameras, false);
        Camera* camera = cameras.size() == 1 ? dynamic_cast<Camera*>(Object::IDToPointer(cameras[0])) : nullptr;
        EXPECT_NE(nullptr, camera);
        if (camera == nullptr)
            return out;
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        camera->StandaloneRender(kRenderFlagSetRenderTarget);
        for (int row : rows)
        {
            uint8_t pixel[4] = {};
            EXPECT_TRUE(device.CaptureScreenshot(16, row, 1, 1, pixel));
            out.push_back(std::vector<int>{pixel[0], pixel[1], pixel[2]});
        }
        device.EndFrame();
        return out;
    }

    CapturedConsole console;
};

// The camera looks down on the floor with the wall at the top of the
// screen: red emission on the wall reddens the floor, more next to it, and
// black takes it back.
TEST_F(GIRoomTest, TheBakedLevelsRealtimeLightmapReachesTheFrame)
{
    EnlightenRuntimeManager* runtime = GetGIRuntime();
    ASSERT_NE(nullptr, runtime);
    LightmapSettings* settings = GetLightmapSettingsPtr();
    ASSERT_NE(nullptr, settings);
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    ASSERT_EQ(1u, mapping.m_Systems.size());
    ASSERT_EQ(2u, mapping.m_Renderers.size());
    const Hash128 guid = mapping.m_Systems[0].radiositySystemHash;
    RadiosityData* data = runtime->GetDataStore().FindSystemData(guid);
    ASSERT_NE(nullptr, data) << "the level's GI data did not load\n" << console.Text();
    // Materials do not feed the system yet: a white albedo stands in.
    int width = 0, height = 0;
    ASSERT_TRUE(runtime->GetDataStore().GetAlbedoTextureSize(*data, width, height));
    uint8_t* albedo = static_cast<uint8_t*>(runtime->GetDataStore().GetAlbedoBuffer(*data));
    ASSERT_NE(nullptr, albedo);
    std::fill(albedo, albedo + width * height * 4, 255);

    MeshRenderer* floor = dynamic_cast<MeshRenderer*>(static_cast<Object*>(mapping.m_Renderers[0].renderer));
    MeshRenderer* wall = dynamic_cast<MeshRenderer*>(static_cast<Object*>(mapping.m_Renderers[1].renderer));
    ASSERT_NE(nullptr, floor);
    ASSERT_NE(nullptr, wall);
    EXPECT_EQ(0, floor->GetLightmapIndex(kLightmapDynamic));
    const std::string text = RealtimeLightmapShaderText("Test/RealtimeLightmapUV1", "_glesMultiTexCoord1.xy");
    Shader* shader = Shader::CreateFromText(EngineString(text.c_str()));
    ASSERT_NE(nullptr, shader);
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
    ASSERT_NE(nullptr, material);
    floor->SetMaterialCount(1);
    floor->SetMaterial(PPtr<Orvix::Material>(material->GetInstanceID()), 0);

    runtime->SetSynchronousMode(true);
    // Floor rows at z 1.5 (next to the wall) and z -1.5.
    const auto frameWith = [&](const ColorRGBAf& emission) {
        EXPECT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), emission));
        for (int frame = 0; frame < 3; ++frame)
            PlayerLoop(true, false, nullptr);
        return RenderColumn({22, 10});
    };
    const std::vector<std::vector<int> > dark = frameWith(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(2u, dark.size());
    // The light and the sky reach the floor about grey; no lightmap would
    // draw magenta.
    EXPECT_GT(dark[0][1], 0) << console.Text();
    EXPECT_NEAR(dark[0][0], dark[0][2], 4);
    const std::vector<std::vector<int> > lit = frameWith(ColorRGBAf(4.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(2u, lit.size());
    EXPECT_GT(lit[1][0], dark[1][0]);
    EXPECT_GT(lit[0][0] - dark[0][0], lit[1][0] - dark[1][0] + 8);
    EXPECT_NEAR(dark[0][2], lit[0][2], 1);
    EXPECT_EQ(dark, frameWith(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)));
}
}
