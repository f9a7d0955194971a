// The GI fixture (Tests/GI/Assets: a floor, a wall, a light, four light
// probes, realtime lightmaps on) built by the data builder and played: the
// player loads the level's GI data from the data folder, the renderers'
// "Standard" materials give the albedo, the floor's realtime lightmap
// reaches the frame and the probes take the bounce.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityDataStore.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/Sky/SkyboxMeshes.h"
#include "Runtime/Scene/Player/PlayerLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/SixColourSky.h"
#include "Tests/GI/RealtimeLightmapShader.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace gi_room_tests
{
class GIRoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MonoTest::LaunchPlayer(MonoTest::WithTestScripts({"--assets", std::string(ORVIX_GI_ASSETS)})))
            << console.Text();
        setenv("LP_NUM_THREADS", "0", 1);
        SetHeadlessDisplaySize(32, 32);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        // The level's shaders were parsed before this device existed, and
        // "Standard" samples the white texture made then.
        ReloadGfxResources(kReloadShaders);
        BuiltinTextures::GetWhiteTexture()->UpdateImageDataDontTouchMipmap();
    }
    // The level's floor and wall renderers with "Standard" materials of
    // these colours, their system queued to render its albedo again.
    void PaintRoom(const ColorRGBAf& floorColor, const ColorRGBAf& wallColor)
    {
        std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/Shaders/Standard.shader", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        Shader* standard = Shader::CreateFromText(EngineString(text.str().c_str()));
        ASSERT_NE(nullptr, standard);
        const EnlightenSceneMapping& mapping = GetLightmapSettingsPtr()->GetEnlightenSceneMapping();
        ASSERT_EQ(2u, mapping.m_Renderers.size());
        const ColorRGBAf colors[] = {floorColor, wallColor};
        for (int i = 0; i < 2; ++i)
        {
            MeshRenderer* renderer = ObjectCast<MeshRenderer>(static_cast<Object*>(mapping.m_Renderers[i].renderer));
            ASSERT_NE(nullptr, renderer);
            Orvix::Material* material = Orvix::Material::CreateFromShader(standard->GetInstanceID(), 0);
            ASSERT_NE(nullptr, material);
            material->SetColor(FastPropertyName::Intern("_Color"), colors[i]);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Orvix::Material>(material->GetInstanceID()), 0);
        }
        ASSERT_TRUE(GetGIRuntime()->UpdateMaterials(mapping.m_Renderers[0].renderer.GetInstanceID()));
    }

    // A renderer's texel (column, row of its rectangle) of the realtime
    // lightmap as stored: RGBM bytes.
    static ColorRGBA32 LightmapTexelRGBM(const EnlightenRendererInformation& renderer, int column, int row)
    {
        const EnlightenSceneMapping& mapping = GetLightmapSettingsPtr()->GetEnlightenSceneMapping();
        const GISystemTextures* textures = GetGIRuntime()->FindSystemTextures(mapping.m_SystemAtlases[0].atlasHash);
        Texture2D* texture =
            textures != nullptr ? ObjectCast<Texture2D>(Object::IDToPointer(textures->textures[0])) : nullptr;
        EXPECT_NE(nullptr, texture);
        if (texture == nullptr)
            return ColorRGBA32(0, 0, 0, 0);
        const int size = mapping.m_SystemAtlases[0].atlasSize;
        const Vector4f st = ObjectCast<MeshRenderer>(static_cast<Object*>(renderer.renderer))
                                ->GetLightmapST(kLightmapDynamic);
        std::vector<ColorRGBA32> texels(static_cast<size_t>(size) * size);
        EXPECT_TRUE(texture->GetPixels32(0, texels.data(), static_cast<int>(texels.size())));
        const int x = static_cast<int>(st.z * size) + column;
        const int y = static_cast<int>(st.w * size) + row;
        return texels[static_cast<size_t>(y) * size + x];
    }

    // The light reaching that texel, decoded from RGBM.
    static ColorRGBAf LightmapTexel(const EnlightenRendererInformation& renderer, int column, int row)
    {
        const ColorRGBA32 rgbm = LightmapTexelRGBM(renderer, column, row);
        const float m = rgbm.a / 255.0f * 5.0f;
        return ColorRGBAf(rgbm.r / 255.0f * m, rgbm.g / 255.0f * m, rgbm.b / 255.0f * m, 1.0f);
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
        Camera* camera = cameras.size() == 1 ? ObjectCast<Camera>(Object::IDToPointer(cameras[0])) : nullptr;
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
    PaintRoom(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));

    MeshRenderer* floor = ObjectCast<MeshRenderer>(static_cast<Object*>(mapping.m_Renderers[0].renderer));
    MeshRenderer* wall = ObjectCast<MeshRenderer>(static_cast<Object*>(mapping.m_Renderers[1].renderer));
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

// The floor's green "Standard" material, drawn through its meta pass into
// the system's albedo, bounces green light onto the white wall; a white
// floor does not.
TEST_F(GIRoomTest, AGreenFloorBouncesGreenOntoTheWall)
{
    EnlightenRuntimeManager* runtime = GetGIRuntime();
    ASSERT_NE(nullptr, runtime);
    const EnlightenSceneMapping& mapping = GetLightmapSettingsPtr()->GetEnlightenSceneMapping();
    ASSERT_EQ(2u, mapping.m_Renderers.size());
    RadiosityData* data = runtime->GetDataStore().FindSystemData(mapping.m_Systems[0].radiositySystemHash);
    ASSERT_NE(nullptr, data) << console.Text();
    runtime->SetSynchronousMode(true);
    const auto wallAfter = [&](const ColorRGBAf& floorColor) {
        PaintRoom(floorColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        for (int frame = 0; frame < 3; ++frame)
            PlayerLoop(true, false, nullptr);
        return LightmapTexel(mapping.m_Renderers[1], 1, 0); // next to the floor
    };
    const ColorRGBAf white = wallAfter(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_GT(white.g, 0.0f) << console.Text();
    EXPECT_NEAR(white.r, white.g, 0.02f);
    const ColorRGBAf green = wallAfter(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_GT(green.g, green.r + 0.05f) << green.r << " " << green.g << " " << green.b;
    EXPECT_LT(green.r, white.r * 0.5f);
    EXPECT_NEAR(green.r, green.b, 0.02f);
    EXPECT_NEAR(white.g, green.g, white.g * 0.2f);

    // The albedo the meta pass drew: the floor's texels green, the wall's
    // white, both kept below 1.
    int width = 0, height = 0;
    ASSERT_TRUE(runtime->GetDataStore().GetAlbedoTextureSize(*data, width, height));
    const uint8_t* albedo = static_cast<const uint8_t*>(runtime->GetDataStore().GetAlbedoBuffer(*data));
    ASSERT_NE(nullptr, albedo);
    const uint8_t* floorTexel = albedo + (1 * width + 1) * 4;
    const uint8_t* wallTexel = albedo + (0 * width + width / 2 + 1) * 4;
    EXPECT_EQ((std::vector<int>{0, 247, 0}), (std::vector<int>{floorTexel[0], floorTexel[1], floorTexel[2]}));
    EXPECT_EQ((std::vector<int>{247, 247, 247}), (std::vector<int>{wallTexel[0], wallTexel[1], wallTexel[2]}));
}

// The sky drawn into the GI's environment lights the room by its faces: a
// sky with an upper face of magenta and a green face towards -z (where the
// wall looks) makes the floor bounce magenta onto the wall and the wall
// green onto the floor (each point sees the other faces too, by the share
// of its sky they take, so the tints are paler than the faces).
TEST_F(GIRoomTest, TheSkysFacesTintTheBounce)
{
    EnlightenRuntimeManager* runtime = GetGIRuntime();
    ASSERT_NE(nullptr, runtime);
    const EnlightenSceneMapping& mapping = GetLightmapSettingsPtr()->GetEnlightenSceneMapping();
    ASSERT_EQ(2u, mapping.m_Renderers.size());
    RenderSettings* settings = GetRenderSettingsPtr();
    ASSERT_NE(nullptr, settings);
    PaintRoom(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    runtime->SetSynchronousMode(true);
    const auto lightmaps = [&](std::vector<ColorRGBAf>& out) {
        for (int frame = 0; frame < 3; ++frame)
            PlayerLoop(true, false, nullptr);
        out = {LightmapTexel(mapping.m_Renderers[1], 1, 0), LightmapTexel(mapping.m_Renderers[0], 1, 3)};
    };
    std::vector<ColorRGBAf> flat, sky;
    lightmaps(flat);

    Shader* skyShader = Shader::CreateFromText(EngineString(SixColourSkyText().c_str()));
    ASSERT_NE(nullptr, skyShader);
    Orvix::Material* material = Orvix::Material::CreateFromShader(skyShader->GetInstanceID(), 0);
    ASSERT_NE(nullptr, material);
    settings->SetAmbientMode(kAmbientSkybox);
    settings->SetSkyboxMaterial(material->GetInstanceID());
    // The registry sends the environment again when its stored hash is zero.
    runtime->ForgetEnvironment();
    lightmaps(sky);
    const ColorRGBAf& wall = sky[0];
    const ColorRGBAf& floor = sky[1];
    EXPECT_GT(wall.r, wall.g + 0.05f) << wall.r << " " << wall.g << " " << wall.b << "\n" << console.Text();
    EXPECT_NEAR(wall.r, wall.b, 0.02f);
    EXPECT_GT(wall.r, flat[0].r + 0.1f);
    EXPECT_GT(floor.g, floor.r + 0.02f) << floor.r << " " << floor.g << " " << floor.b;
    EXPECT_NEAR(floor.r, floor.b, 0.02f);
    EXPECT_GT(floor.g, flat[1].g + 0.1f);
    settings->SetSkyboxMaterial(0);
    ReleaseSkyboxMeshBuffers();
}

// Scripts light the wall through DynamicGI in synchronous mode: red
// emission raises the floor's lightmap next to the wall and the red
// constant term of the probe nearest the wall (the light probes read it as
// their realtime part); black brings both back.
TEST_F(GIRoomTest, AScriptsEmissiveWallLightsTheFloorAndTheNearestProbe)
{
    EnlightenRuntimeManager* runtime = GetGIRuntime();
    ASSERT_NE(nullptr, runtime);
    const EnlightenSceneMapping& mapping = GetLightmapSettingsPtr()->GetEnlightenSceneMapping();
    ASSERT_EQ(2u, mapping.m_Renderers.size());
    LightProbes* probes = GetLightmapSettingsPtr()->GetLightProbes();
    ASSERT_NE(nullptr, probes);
    ASSERT_EQ(4, probes->GetProbeCount());
    ASSERT_EQ(1u, probes->GetProbeSets().size());
    ASSERT_EQ(48u, runtime->GetProbeOutput().size()) << console.Text();
    PaintRoom(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));

    struct Sample
    {
        ColorRGBA32 nearWall; // floor texel at z 1.5
        float probeRed;       // probe 0, at (0, 1, 1.5): red, band 0
        float probeRedSeen;   // the same through the light probes
    };
    const auto frameAfter = [&](const char* probe) {
        EXPECT_EQ("", MonoTest::CallStringProbe("DynamicGIChecks", probe)) << probe;
        for (int frame = 0; frame < 3; ++frame)
            PlayerLoop(true, false, nullptr);
        Sample sample;
        sample.nearWall = LightmapTexelRGBM(mapping.m_Renderers[0], 1, 3);
        sample.probeRed = runtime->GetProbeOutput()[0];
        SphericalHarmonicsL2 sh;
        probes->GetProbeSH(0, 1.0f, sh);
        sample.probeRedSeen = sh.sh[0];
        return sample;
    };
    const Sample dark = frameAfter("WallBlack");
    EXPECT_TRUE(runtime->GetSynchronousMode());
    const Sample red = frameAfter("WallRed");
    const auto decodedRed = [](const ColorRGBA32& rgbm) { return rgbm.r / 255.0f * rgbm.a / 255.0f * 5.0f; };
    EXPECT_GT(decodedRed(red.nearWall), decodedRed(dark.nearWall) + 0.1f) << console.Text();
    EXPECT_GT(red.probeRed, dark.probeRed + 0.1f);
    EXPECT_GT(red.probeRedSeen, dark.probeRedSeen + 0.1f);
    EXPECT_NEAR(red.probeRed - dark.probeRed, red.probeRedSeen - dark.probeRedSeen, 1e-4f);
    EXPECT_NEAR(runtime->GetProbeOutput()[4], runtime->GetProbeOutput()[8], 0.02f); // green and blue alike

    const Sample back = frameAfter("WallBlack");
    const uint8_t* before = &dark.nearWall.r;
    const uint8_t* after = &back.nearWall.r;
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(before[c], after[c], 1) << c;
    EXPECT_NEAR(dark.probeRed, back.probeRed, 1.0f / 255.0f);
}

// Entering or leaving play mode renders the albedo of every added system
// again, so the next update sends it.
TEST_F(GIRoomTest, ThePlayModeHooksRenderTheAlbedoAgain)
{
    EnlightenRuntimeManager* runtime = GetGIRuntime();
    ASSERT_NE(nullptr, runtime);
    const EnlightenSceneMapping& mapping = GetLightmapSettingsPtr()->GetEnlightenSceneMapping();
    ASSERT_EQ(1u, mapping.m_Systems.size());
    const std::vector<Hash128> system = {mapping.m_Systems[0].inputSystemHash};
    PlayerLoop(true, false, nullptr);
    ASSERT_TRUE(runtime->GetAlbedoUpdateList().empty());
    const int sent = runtime->GetAlbedoSendCount();
    runtime->PlayModeHook();
    EXPECT_EQ(system, runtime->GetAlbedoUpdateList()) << console.Text();
    PlayerLoop(true, false, nullptr);
    EXPECT_EQ(sent + 1, runtime->GetAlbedoSendCount());
    runtime->ExitPlayModeHook();
    EXPECT_EQ(system, runtime->GetAlbedoUpdateList());
}
}
