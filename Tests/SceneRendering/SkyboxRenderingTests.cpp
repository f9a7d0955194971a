#include <gtest/gtest.h>

#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/SceneRendering/RenderSettings.h"
#include "Runtime/SceneRendering/SkyboxMeshes.h"
#include "Runtime/SceneRendering/SkyboxRendering.h"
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
        return usable ? &bindings : nullptr;
    }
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
    EXPECT_EQ(10000.0f, draws[0].world[0]) << "ten times the far distance";

    shaders.usable = false;
    RenderSkybox(material, camera);
    EXPECT_EQ(2u, device.GetDraws().size()) << "no usable pass, no sky";
    RenderSkybox(nullptr, camera);
    EXPECT_EQ(2u, device.GetDraws().size());
}

TEST_F(SkyboxRenderingTest, WithoutASunTheSkySeesADownwardLightOfNoColour)
{
    SetupSkyboxLighting();
    const Vector4f direction = Builtin("_WorldSpaceLightPos0");
    EXPECT_EQ(0.0f, direction.x);
    EXPECT_EQ(0.0f, direction.y);
    EXPECT_EQ(-1.0f, direction.z);
    EXPECT_EQ(0.0f, direction.w);
    const Vector4f color = Builtin("_LightColor0");
    EXPECT_EQ(0.0f, color.x + color.y + color.z + color.w);
}

TEST_F(SkyboxRenderingTest, OnlyCamerasClearingToTheSkyDrawIt)
{
    Camera& camera = cameras.Make("camera");
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    GameManager* previous = GetManagerPtrFromContext(kRenderSettingsIndex);
    SetManagerInContext(kRenderSettingsIndex, settings);
    settings->SetSkyboxMaterial(material->GetInstanceID());
    camera.SetClearFlags(kCameraClearSkybox);
    EXPECT_TRUE(CameraDrawsSkybox(camera));
    camera.SetClearFlags(kCameraClearSolidColor);
    EXPECT_FALSE(CameraDrawsSkybox(camera)) << "clear flags 2 never draw the sky";
    camera.SetClearFlags(kCameraClearSkybox);
    settings->SetSkyboxMaterial(0);
    EXPECT_FALSE(CameraDrawsSkybox(camera));
    SetManagerInContext(kRenderSettingsIndex, previous);
    DestroySingleObject(settings);
}

// The render settings' sky material for one test.
class SkyMaterialScope
{
public:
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
    EXPECT_EQ(1u, device.GetDraws().size());
}

TEST_F(SkyboxRenderingTest, ClearWithSkyboxClearsDepthWhenAskedThenDrawsTheSettingsSky)
{
    Camera& camera = cameras.Make("camera");
    ClearWithSkybox(true, nullptr);
    {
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
    EXPECT_EQ(static_cast<uint32_t>(kGfxClearDepthStencil), device.GetClears()[0].flags);
    EXPECT_EQ(1u, device.GetDraws().size());
    ClearWithSkybox(false, &camera);
    EXPECT_EQ(1u, device.GetClears().size());
    EXPECT_EQ(2u, device.GetDraws().size());
}
}
