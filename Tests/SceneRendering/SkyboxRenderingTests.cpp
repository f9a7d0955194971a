/*
 * Tests how a camera's sky is chosen and drawn, first against a recording device and then by
 * reading pixels. The recording fixture replaces the shader services with a stub, so pass counts,
 * refused passes and the projection in force can be set or observed without a real shader. The
 * pixel fixture uses the real shader services and a six-pass shader with one colour per face, so
 * the centre pixel tells which face, or the sphere, was drawn. Both fixtures release the sky's
 * shared buffers while their device is still there.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/Sky/SkyboxMeshes.h"
#include "Runtime/SceneRendering/Sky/SkyboxRendering.h"
#include "Runtime/SceneRendering/Sky/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
#include "Tests/Common/LinearColorSpace.h"
#include "Tests/Common/SixColourSky.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "Tests/Camera/CameraTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace skybox_rendering_tests
{
using namespace CameraTest;

// Materials with a given number of passes, each usable unless refused.
class PassShaders : public ShaderServices
{
public:
    int GetMaterialPassCount(Object&) override { return passes; }
    const VertexInputBindings* SetMaterialPass(Object&, int, Glintor::PropertySheet*) override
    {
        // Taken while the pass is being set, so a test sees the matrix in force during the drawing
        // and not whatever the device holds once RenderSkybox has returned.
        GetGfxDevice().GetProjectionMatrix(projectionAtPass);
        // A null result stands for a refused pass, for which RenderSkybox must issue no draw.
        return usable ? &bindings : nullptr;
    }
    Matrix4x4f projectionAtPass;
    int passes = 1;
    bool usable = true;
    VertexInputBindings bindings;
};

class SkyboxRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesReady();
        SetGfxDevice(&device);
        material = Object::CreateByClassID(ClassID_Material, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, material);
    }
    // The order matters: the sky's buffers belong to this device and go first, and the device is
    // unset last, because the recording device is a member that dies with the fixture.
    void TearDown() override
    {
        ReleaseSkyboxMeshBuffers();
        DestroySingleObject(material);
        cameras.DestroyAll();
        SetGfxDevice(nullptr);
    }
    Vector4f Builtin(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(LookupBuiltinVector(name, index));
        return device.GetBuiltinParamValues().GetVector(index);
    }

    RecordingGfxDevice device;
    PassShaders shaders;
    // Declared after the stub it installs, so it is destroyed first and the services slot does not
    // keep pointing at a dead object.
    ScopedServiceOverride<ShaderServices> shadersOverride{GetShaderServicesSlot(), shaders};
    CameraObjects cameras;
    Object* material = nullptr;
};

TEST_F(SkyboxRenderingTest, SixPassesDrawTheCubeFaceByFace)
{
    Camera& camera = cameras.Make("camera");
    shaders.passes = 6;
    RenderSkybox(material, camera);
    const auto& draws = device.GetDraws();
    ASSERT_EQ(6u, draws.size());
    uint32_t vertices = 0;
    for (size_t face = 0; face < draws.size(); ++face)
    {
        ASSERT_EQ(1u, draws[face].ranges.size());
        // Each pass draws its own six vertices of the shared cube buffer: face 0 starts at vertex
        // 0, face 1 at 6, face 5 at 30, which adds up to 36.
        EXPECT_EQ(face * 6, draws[face].ranges[0].firstVertex);
        EXPECT_EQ(sizeof(SkyboxCubeVertex), draws[face].stride);
        vertices += draws[face].ranges[0].vertexCount;
    }
    EXPECT_EQ(36u, vertices);
}

TEST_F(SkyboxRenderingTest, OtherMaterialsDrawTheSphereOncePerUsablePass)
{
    Camera& camera = cameras.Make("camera");
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    shaders.passes = 2;
    RenderSkybox(material, camera);
    const auto& draws = device.GetDraws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(5040u, draws[0].ranges[0].vertexCount);
    EXPECT_EQ(sizeof(SkyboxSphereVertex), draws[0].stride);
    // The first element of the world matrix is the x scale, so the unit sphere is drawn with a
    // radius of 10000 for a far distance of 1000.
    EXPECT_EQ(10000.0f, draws[0].world[0]) << "ten times the far distance";

    shaders.usable = false;
    RenderSkybox(material, camera);
    // The count includes the two draws from the first call, so staying at 2 means that this call
    // added nothing.
    EXPECT_EQ(2u, device.GetDraws().size()) << "no usable pass, no sky";
    RenderSkybox(nullptr, camera);
    EXPECT_EQ(2u, device.GetDraws().size());
}

// Reports stereo for as long as it is installed as the screen services, which is enough for the
// camera's GetStereoEnabled to be true.
class StereoScreen : public ScreenServices
{
public:
    bool IsStereoEnabled() override { return true; }
};

// Each eye's projection is shifted sideways; the sky drawn with the camera's own would lose that shift.
TEST_F(SkyboxRenderingTest, InStereoTheSkyKeepsTheEyesProjectionAndFitsInsideTheFarPlane)
{
    Camera& camera = cameras.Make("camera");
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    Matrix4x4f eye;
    eye.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // Element 8 scales x by view depth, which a centred perspective leaves at 0; the value 0.05
    // therefore marks this matrix as the eye's and shows up if the sky replaces it.
    eye[8] = 0.05f;
    device.SetProjectionMatrix(eye);
    {
        // The block limits stereo to one draw: at its end the override is undone, so the second
        // RenderSkybox below runs as an ordinary camera.
        StereoScreen screen;
        ScopedServiceOverride<ScreenServices> install(GetScreenServicesSlot(), screen);
        ASSERT_TRUE(camera.GetStereoEnabled());
        RenderSkybox(material, camera);
    }
    ASSERT_EQ(1u, device.GetDraws().size());
    // The smaller stereo scale goes with keeping the eye's projection: its far plane is still
    // finite at 1000, so the sky has to fit in front of it.
    EXPECT_NEAR(571.5768f, device.GetDraws()[0].world[0], 1e-3f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(eye[i], shaders.projectionAtPass[i]) << i;

    // Outside stereo the sky's own infinite projection replaces the eye's.
    RenderSkybox(material, camera);
    ASSERT_EQ(2u, device.GetDraws().size());
    EXPECT_EQ(10000.0f, device.GetDraws()[1].world[0]);
    EXPECT_EQ(-0.999999f, shaders.projectionAtPass[10]);
    // The eye's 0.05 is gone, so the matrix was replaced as a whole and not just patched in its
    // depth terms.
    EXPECT_EQ(0.0f, shaders.projectionAtPass[8]);
}

TEST_F(SkyboxRenderingTest, WithoutASunTheSkySeesADownwardLightOfNoColour)
{
    SetupSkyboxLighting();
    const Vector4f direction = Builtin("_WorldSpaceLightPos0");
    EXPECT_EQ(0.0f, direction.x);
    EXPECT_EQ(0.0f, direction.y);
    EXPECT_EQ(-1.0f, direction.z);
    // A w of 0 marks the vector as a direction and not a position, as shaders expect of a
    // directional light.
    EXPECT_EQ(0.0f, direction.w);
    const Vector4f color = Builtin("_LightColor0");
    EXPECT_EQ(0.0f, color.x + color.y + color.z + color.w);
}

TEST_F(SkyboxRenderingTest, OnlyCamerasClearingToTheSkyDrawIt)
{
    Camera& camera = cameras.Make("camera");
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    // Kept so the context can be put back at the end; the test's settings must leave the context
    // before they are destroyed.
    GameManager* previous = GetManagerPtrFromContext(kRenderSettingsIndex);
    SetManagerInContext(kRenderSettingsIndex, settings);
    settings->SetSkyboxMaterial(material->GetInstanceID());
    camera.SetClearFlags(kCameraClearSkybox);
    EXPECT_TRUE(CameraDrawsSkybox(camera));
    camera.SetClearFlags(kCameraClearSolidColor);
    EXPECT_FALSE(CameraDrawsSkybox(camera)) << "clear flags 2 never draw the sky";
    camera.SetClearFlags(kCameraClearSkybox);
    // Instance ID 0 means no material, so the right clear flags alone are not enough to draw a
    // sky.
    settings->SetSkyboxMaterial(0);
    EXPECT_FALSE(CameraDrawsSkybox(camera));
    SetManagerInContext(kRenderSettingsIndex, previous);
    DestroySingleObject(settings);
}

// The render settings' sky material for one test.
class SkyMaterialScope
{
public:
    // A null material installs settings without any sky, which differs from having no settings at
    // all. The previous manager is read in the initialiser list, before the new one takes its
    // place.
    explicit SkyMaterialScope(Object* material)
        : m_Settings(static_cast<RenderSettings*>(
              Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault)))
        , m_Previous(GetManagerPtrFromContext(kRenderSettingsIndex))
    {
        SetManagerInContext(kRenderSettingsIndex, m_Settings);
        m_Settings->SetSkyboxMaterial(material != nullptr ? material->GetInstanceID() : 0);
    }
    ~SkyMaterialScope()
    {
        // The context gets its old manager back first, so it does not point at destroyed settings.
        SetManagerInContext(kRenderSettingsIndex, m_Previous);
        DestroySingleObject(m_Settings);
    }

private:
    RenderSettings* m_Settings;
    GameManager* m_Previous;
};

TEST_F(SkyboxRenderingTest, TheRenderLoopsSkyIsDrawnForClearFlags1AndNever2)
{
    Camera& camera = cameras.Make("camera");
    SkyMaterialScope sky(material);
    camera.SetClearFlags(kCameraClearSolidColor);
    RenderCameraSkybox(camera);
    EXPECT_TRUE(device.GetDraws().empty());
    camera.SetClearFlags(kCameraClearSkybox);
    RenderCameraSkybox(camera);
    // Exactly one draw in total: the solid-colour call before it left none behind.
    EXPECT_EQ(1u, device.GetDraws().size());
}

TEST_F(SkyboxRenderingTest, ClearWithSkyboxClearsDepthWhenAskedThenDrawsTheSettingsSky)
{
    Camera& camera = cameras.Make("camera");
    ClearWithSkybox(true, nullptr);
    {
        // The inner scope ends before the real sky is installed below, so the two settings objects
        // are swapped in and out in strict nesting.
        SkyMaterialScope none(nullptr);
        ClearWithSkybox(true, &camera);
    }
    EXPECT_TRUE(device.GetClears().empty()) << "no camera or no material: nothing happens";
    EXPECT_TRUE(device.GetDraws().empty());

    SkyMaterialScope sky(material);
    // The clear flags do not matter here: the caller asked for the sky.
    camera.SetClearFlags(kCameraClearSolidColor);
    ClearWithSkybox(true, &camera);
    ASSERT_EQ(1u, device.GetClears().size());
    // The flags must equal depth and stencil exactly: the colour is left for the sky to cover.
    EXPECT_EQ(static_cast<uint32_t>(kGfxClearDepthStencil), device.GetClears()[0].flags);
    EXPECT_EQ(1u, device.GetDraws().size());
    // Without the depth request the clear count stays at 1 while the draw count still grows to 2.
    ClearWithSkybox(false, &camera);
    EXPECT_EQ(1u, device.GetClears().size());
    EXPECT_EQ(2u, device.GetDraws().size());
}

// Adds the component by its class name and looks it up again by type; callers check the result for
// null before using it.
Skybox* AddSkybox(Camera& camera)
{
    AddComponentsByName(camera.GetGameObject(), "Skybox", nullptr);
    return ObjectCast<Skybox>(camera.GetGameObject().QueryComponentByType(ClassID_Skybox));
}

TEST_F(SkyboxRenderingTest, AnEnabledSkyboxComponentDecidesTheCamerasSkyEvenWithoutAMaterial)
{
    Camera& camera = cameras.Make("camera");
    camera.SetClearFlags(kCameraClearSkybox);
    SkyMaterialScope sky(material);
    Object* own = Object::CreateByClassID(ClassID_Material, 0, kMemBaseObject, kCreateObjectDefault);
    Skybox* skybox = AddSkybox(camera);
    ASSERT_NE(nullptr, skybox);
    skybox->SetMaterial(own->GetInstanceID());
    EXPECT_EQ(own, GetCameraSkyboxMaterial(camera));
    skybox->SetEnabled(false);
    EXPECT_EQ(material, GetCameraSkyboxMaterial(camera)) << "a disabled component leaves the settings' sky";
    skybox->SetEnabled(true);
    // The component is enabled but names no material. It still decides, so the camera has no sky
    // although the settings offer one.
    skybox->SetMaterial(0);
    EXPECT_EQ(nullptr, GetCameraSkyboxMaterial(camera)) << "no fallback to the settings";
    EXPECT_FALSE(CameraDrawsSkybox(camera));
    RenderCameraSkybox(camera);
    EXPECT_TRUE(device.GetDraws().empty());
    DestroySingleObject(own);
}

TEST_F(SkyboxRenderingTest, InLinearSpaceAHalfGreyBackgroundClearsToItsLinearValue)
{
    Camera& camera = cameras.Make("camera");
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    {
        // Linear space holds just for this block, so clear 0 is recorded in linear space and clear
        // 1, after it, in gamma space.
        LinearColorSpace linear;
        camera.Clear(false);
    }
    camera.Clear(false);
    ASSERT_EQ(2u, device.GetClears().size());
    for (int c = 0; c < 3; ++c)
    {
        // The sRGB curve gives ((0.5 + 0.055) / 1.055) to the power 2.4, about 0.214.
        EXPECT_FLOAT_EQ(0.21404114f, device.GetClears()[0].color[c]) << "channel " << c;
        EXPECT_FLOAT_EQ(0.5f, device.GetClears()[1].color[c]) << "gamma space keeps the value";
    }
    EXPECT_EQ(1.0f, device.GetClears()[0].color[3]) << "alpha is not converted";
}

// The RGBA bytes expected for each pass, in the cube's face order: +z, -z, +x, -x, +y, -y. The
// index is also the pass number, so entry 5 is the colour of the last pass.
const std::vector<int> kFacePixels[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                         {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};

// Draws with the real shader services on the base fixture's device. The shader and material are
// shared by the calls of one test; a test that gives the material another shader puts the first
// one back before destroying its own.
class SixColourSkyTest : public CameraDeviceTest
{
protected:
    void SetUp() override
    {
        CameraDeviceTest::SetUp();
        m_Services.reset(new ScopedServiceOverride<ShaderServices>(GetShaderServicesSlot(), GetShaderModuleServices()));
        shader = Shader::CreateFromText(EngineString(SixColourSkyText().c_str()));
        ASSERT_NE(nullptr, shader);
        material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
        ASSERT_EQ(6, material->GetPassCount());
    }
    // Runs even when an assertion stopped SetUp, hence the null checks. Cameras go first because
    // their Skybox components name the material, then the material before its shader; the services
    // override and the base fixture's device are kept until the objects that used them are gone.
    void TearDown() override
    {
        cameras.DestroyAll();
        ReleaseSkyboxMeshBuffers();
        if (material != nullptr)
            DestroySingleObject(material);
        if (shader != nullptr)
            DestroySingleObject(shader);
        CleanupShaders();
        m_Services.reset();
        CameraDeviceTest::TearDown();
    }
    // The camera at the origin turned by the rotation, with its own sky.
    std::vector<int> SkyCentre(const Quaternionf& rotation)
    {
        // Each call makes another camera with its own Skybox component; they stay until TearDown.
        Camera& camera = cameras.Make("camera");
        camera.GetGameObject().GetTransform().SetRotation(rotation);
        camera.SetClearFlags(kCameraClearSkybox);
        Skybox* skybox = AddSkybox(camera);
        EXPECT_NE(nullptr, skybox);
        if (skybox != nullptr)
            skybox->SetMaterial(material->GetInstanceID());
        camera.SetupCurrent(nullptr);
        const float black[4] = {0, 0, 0, 1};
        // Black is none of the six face colours, so a sky that fails to draw cannot pass, nor can
        // a pixel left over from the previous call.
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        RenderCameraSkybox(camera);
        // The centre of the target lies along the view direction, so this pixel shows what the
        // camera looks at.
        return ReadPixel(kTargetSize / 2, kTargetSize / 2);
    }

    Shader* shader = nullptr;
    Orvix::Material* material = nullptr;
    std::unique_ptr<ScopedServiceOverride<ShaderServices>> m_Services;
};

TEST_F(SixColourSkyTest, EachDirectionShowsItsFacesColour)
{
    // The sine and cosine of 45 degrees, the half angle of a quarter turn. For example (0, h, 0,
    // h) turns +z by 90 degrees about y onto +x, which is face 2.
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* direction;
        Quaternionf rotation;
        int face;
    };
    const Case cases[] = {{"+z", Quaternionf(0, 0, 0, 1), 0},  {"-z", Quaternionf(0, 1, 0, 0), 1},
                          {"+x", Quaternionf(0, h, 0, h), 2},  {"-x", Quaternionf(0, -h, 0, h), 3},
                          {"+y", Quaternionf(-h, 0, 0, h), 4}, {"-y", Quaternionf(h, 0, 0, h), 5}};
    for (const Case& c : cases)
        EXPECT_EQ(kFacePixels[c.face], SkyCentre(c.rotation)) << "looking along " << c.direction;
}

// The six-colour sky again, its last pass's program a variant of the
// shadow keyword: a shader whose passes receive shadows draws the sphere once
// per pass, so the last colour covers every direction.
TEST_F(SixColourSkyTest, SixPassesThatReceiveShadowsDrawTheSphereInsteadOfTheCube)
{
    std::string text = SixColourSkyText();
    const std::string program = "SubProgram \"gles3\" { ";
    // The search from the end finds the last pass's program, and the keyword line goes just inside
    // its opening brace. The other five passes are unchanged, yet the flag checked below is set
    // for the shader as a whole.
    text.insert(text.rfind(program) + program.size(), "Keywords { \"SHADOWS_SCREEN\" } ");
    Shader* shadowed = Shader::CreateFromText(EngineString(text.c_str()));
    ASSERT_NE(nullptr, shadowed);
    ASSERT_NE(0, shadowed->GetRuntimeShader()->GetParsedFlags() & Glintor::kParsedShaderReceivesShadows);
    EXPECT_EQ(0, shader->GetRuntimeShader()->GetParsedFlags() & Glintor::kParsedShaderReceivesShadows);
    material->SetShaderInstanceID(shadowed->GetInstanceID());
    // Still six passes, so the shadow flag and not the pass count is what turns the cube into a
    // sphere.
    ASSERT_EQ(6, material->GetPassCount());
    const float h = std::sqrt(0.5f);
    // Drawn as a cube, these three directions would show faces 0, 2 and 4; the last pass's colour
    // in all of them can only come from the sphere.
    for (const Quaternionf& rotation : {Quaternionf(0, 0, 0, 1), Quaternionf(0, h, 0, h), Quaternionf(-h, 0, 0, h)})
        EXPECT_EQ(kFacePixels[5], SkyCentre(rotation)) << rotation.x << " " << rotation.y << " " << rotation.w;
    // The material goes back to the fixture's shader before the temporary one is destroyed, so it
    // does not refer to a shader that is gone.
    material->SetShaderInstanceID(shader->GetInstanceID());
    DestroySingleObject(shadowed);
}

// A sphere sky whose second pass grabs the target: the sky sets only the
// passes that draw, so nothing is grabbed (no temporary texture taken).
TEST_F(SixColourSkyTest, TheSphereSkipsAGrabPass)
{
    std::string text = SixColourSkyText();
    // Searching from one past the first match finds the second pass, and the grab pass is inserted
    // in front of it.
    const size_t second = text.find("Pass {", text.find("Pass {") + 1);
    text = text.substr(0, second) + "GrabPass { }\n" + text.substr(second);
    Shader* grabbing = Shader::CreateFromText(EngineString(text.c_str()));
    ASSERT_NE(nullptr, grabbing);
    material->SetShaderInstanceID(grabbing->GetInstanceID());
    // Six drawing passes and the grab make seven, which is not the cube's count, so the sky takes
    // the sphere.
    ASSERT_EQ(7, material->GetPassCount());
    // A pool that already exists is used and left alone; only one made here is destroyed at the
    // end.
    const bool ownsPool = GetTempRenderTextureManager() == nullptr;
    if (ownsPool)
        GetTextureServices().CreateTempRenderTextureManager();
    const std::vector<int> centre = SkyCentre(Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount()) << "a grab took a texture";
    // The last pass covers the sphere.
    EXPECT_EQ(kFacePixels[5], centre);
    // Grab textures are given back while the pool still exists, since the next step may destroy
    // it.
    GetShaderServices().ReleaseGrabTextures();
    if (ownsPool)
        GetTextureServices().DestroyTempRenderTextureManager();
    material->SetShaderInstanceID(shader->GetInstanceID());
    DestroySingleObject(grabbing);
}
}
