#pragma once
// Shared by the pixel suites that draw with the game's "Standard" shader:
// the shader's text, and a fixture with the headless OpenGL ES 3 device at
// 128 x 128, the light manager, the shader services and "Standard" loaded;
// and the renderer scene with render settings of a flat ambient 0.2.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/SceneRendering/RenderSettings.h"
#include "Runtime/SceneRendering/RendererScene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Tests/Camera/CameraTestSupport.h"
#include "Tests/Common/FramePixels.h"
#include "Tests/Common/ServiceTestSupport.h"

inline std::string GameShaderText(const char* path)
{
    std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Made after the device, destroyed before it.
class FlatAmbientScene
{
public:
    FlatAmbientScene()
    {
        CreateRendererScene();
        m_Settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        m_Previous = GetManagerPtrFromContext(kRenderSettingsIndex);
        SetManagerInContext(kRenderSettingsIndex, m_Settings);
        m_Settings->SetAmbientMode(kAmbientFlat);
        m_Settings->SetAmbientIntensity(1.0f);
        m_Settings->SetAmbientSkyColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    }
    ~FlatAmbientScene()
    {
        SetManagerInContext(kRenderSettingsIndex, m_Previous);
        DestroySingleObject(m_Settings);
        DestroyRendererScene();
    }
    FlatAmbientScene(const FlatAmbientScene&) = delete;
    FlatAmbientScene& operator=(const FlatAmbientScene&) = delete;

private:
    RenderSettings* m_Settings;
    GameManager* m_Previous;
};

class StandardPixelTest : public CameraTest::CameraDeviceTest
{
protected:
    enum { kSize = 128 };
    void SetUp() override
    {
        CameraTest::EnsureClassesReady();
        setenv("LP_NUM_THREADS", "1", 1);
        SetHeadlessDisplaySize(kSize, kSize);
        {
            CapturedConsole quiet;
            ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        }
        device = &GetGLESDevice();
        BuiltinTextures::Initialize();
        GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, kSize, kSize));
        if (GetLightManagerPtr() == nullptr)
            CreateLightManager();
        m_Services.reset(new ScopedServiceOverride<ShaderServices>(GetShaderServicesSlot(), GetShaderModuleServices()));
        Shader* shader = Shader::CreateFromText(EngineString(GameShaderText("Shaders/Standard.shader").c_str()));
        ASSERT_NE(nullptr, shader);
        standardShader = shader->GetInstanceID();
    }
    void TearDown() override
    {
        SetGLESFrameDumpFolder(nullptr);
        m_Dump.reset();
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        m_Scene.reset();
        for (int id : m_Assets)
            DestroyObjectWithChecks(Object::IDToPointer(id));
        m_Assets.clear();
        DestroyObjectWithChecks(Object::IDToPointer(standardShader));
        CleanupShaders();
        m_Services.reset();
        Glintor::GetGlobalShaderState().m_Keywords.Clear();
        CameraTest::CameraDeviceTest::TearDown();
    }

    void UseFlatAmbientScene() { m_Scene.reset(new FlatAmbientScene()); }
    // Destroyed with the fixture, before the shader.
    void KeepAsset(int instanceID) { m_Assets.push_back(instanceID); }
    Orvix::GameObject* MakeObject(const char* name, const char* component = nullptr, const char* second = nullptr)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents(name, true, 0, "Transform", component, second, nullptr);
        m_Objects.push_back(go);
        return go;
    }
    // A camera clearing to blue at the position, looking along the rotation.
    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation)
    {
        Camera& camera = cameras.Make("camera");
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        Transform& t = camera.GetGameObject().GetTransform();
        t.SetPosition(position);
        t.SetRotation(rotation);
        return camera;
    }
    // A white directional light of intensity 1 along the rotation's forward.
    Light& MakeWhiteSun(const Quaternionf& rotation)
    {
        Orvix::GameObject* go = MakeObject("sun", "Light");
        Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        light.SetType(kLightTypeDirectional);
        light.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        light.SetIntensity(1.0f);
        go->GetTransform().SetRotation(rotation);
        light.OnTransformChanged();
        return light;
    }
    // A material of "Standard" in grey 0.5, destroyed with the fixture.
    PPtr<Orvix::Material> MakeGreyMaterial()
    {
        Orvix::Material* material = Orvix::Material::CreateFromShader(standardShader, 0);
        KeepAsset(material->GetInstanceID());
        material->SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        return PPtr<Orvix::Material>(material->GetInstanceID());
    }
    // Presented frames go to PNG files in a folder of the test's own.
    void StartFrameDump()
    {
        m_Dump.reset(new TemporaryFolder());
        SetGLESFrameDumpFolder(m_Dump->Path().c_str());
    }
    FramePixels ReadDumpedFrame(int index)
    {
        char name[32];
        snprintf(name, sizeof(name), "/frame_%05d.png", index);
        FramePixels frame;
        EXPECT_TRUE(m_Dump != nullptr && ReadFramePNG(m_Dump->Path() + name, frame)) << name;
        return frame;
    }

    int standardShader = 0;

private:
    std::unique_ptr<TemporaryFolder> m_Dump;
    std::unique_ptr<FlatAmbientScene> m_Scene;
    std::vector<Orvix::GameObject*> m_Objects;
    std::vector<int> m_Assets;
    std::unique_ptr<ScopedServiceOverride<ShaderServices>> m_Services;
};
