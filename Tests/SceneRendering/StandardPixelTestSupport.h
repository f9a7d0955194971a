#pragma once
// Shared by the pixel suites that draw with the game's "Standard" shader:
// the shader's text, and a fixture with the headless OpenGL ES 3 device (or
// the one a derived fixture starts) at 128 x 128, the light manager, the
// shader services and "Standard" loaded;
// and the renderer scene with render settings of a flat ambient 0.2.
#include <cmath>
#include <initializer_list>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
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

// One GLES3 pass after its render state (say "ZWrite Off"): the object's
// vertices through the model-view-projection matrix and the fragment body
// writing "c", with the fragment uniforms it reads.
inline std::string FragmentPassText(const char* state, const char* uniforms, const char* fragmentBody)
{
    return std::string(" Pass { Cull Off ") + state +
           " Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
           "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\n" +
           uniforms + "out lowp vec4 c;\nvoid main() { " + fragmentBody + " }\n#endif\n\" } } }\n";
}

// A pass drawing one flat colour, given as the four components of a vec4.
inline std::string FlatColourPassText(const char* state, const char* colour)
{
    const std::string body = std::string("c = vec4(") + colour + ");";
    return FragmentPassText(state, "", body.c_str());
}

inline Quaternionf AxisRotation(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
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
        // As a loaded level's settings do: the lights' falloff texture.
        m_Settings->PushAttenuationTexture();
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
        // No rasteriser worker thread: one can still be unlocking a fence the drawing thread frees.
        setenv("LP_NUM_THREADS", "0", 1);
        SetHeadlessDisplaySize(kSize, kSize);
        ASSERT_TRUE(StartDevice());
        gfx = static_cast<GfxThreadableDevice*>(&GetGfxDevice());
        BuiltinTextures::Initialize();
        GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, kSize, kSize));
        if (GetLightManagerPtr() == nullptr)
            CreateLightManager();
        m_Services.reset(new ScopedServiceOverride<ShaderServices>(GetShaderServicesSlot(), GetShaderModuleServices()));
        Shader* shader = ShaderFromText(GameShaderText("Shaders/Standard.shader"));
        ASSERT_NE(nullptr, shader);
        standardShader = shader->GetInstanceID();
    }
    // The device the scene draws with: OpenGL ES 3 unless a fixture starts another.
    virtual bool StartDevice()
    {
        CapturedConsole quiet;
        if (!StartGraphicsDevice(kRenderingAPIOpenGLES3))
            return false;
        device = &GetGLESDevice();
        return true;
    }
    // Every shader of the fixture is made here, so a fixture for another
    // device can give it the programs that device takes.
    virtual Shader* ShaderFromText(const std::string& text) { return Shader::CreateFromText(EngineString(text.c_str())); }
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
        // A light without a texture of its own keeps the last light's, and
        // these scenes have no default spot cookie: the next test starts
        // without one, as a new process does.
        Glintor::GetGlobalShaderState().m_Sheet.m_Textures.erase(FastPropertyName::Intern("_LightTexture0"));
        CameraTest::CameraDeviceTest::TearDown();
    }

    void UseFlatAmbientScene() { m_Scene.reset(new FlatAmbientScene()); }
    // Destroyed with the fixture, before the shader.
    void KeepAsset(int instanceID) { m_Assets.push_back(instanceID); }
    // A material over a shader made from its text, both kept.
    Orvix::Material* MaterialFromText(const char* text)
    {
        Shader* shader = ShaderFromText(text);
        EXPECT_NE(nullptr, shader);
        if (shader == nullptr)
            return nullptr;
        KeepAsset(shader->GetInstanceID());
        Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
        KeepAsset(material->GetInstanceID());
        return material;
    }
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

// Meshes for a ground and a unit cube, and renderers of them in "m_Material";
// flat ambient 0.2 and a temporary render-texture pool; frames of m_Camera
// (set by the test) read back from the dump.
class GroundAndCubePixelTest : public StandardPixelTest
{
protected:
    void SetUp() override
    {
        StandardPixelTest::SetUp();
        if (HasFatalFailure())
            return;
        UseFlatAmbientScene();
        if (GetTempRenderTextureManager() == nullptr)
        {
            GetTextureServices().CreateTempRenderTextureManager();
            m_OwnsPool = true;
        }
    }
    void TearDown() override
    {
        if (m_Mapper != nullptr)
        {
            SetManagerInContext(kScriptMapperIndex, m_PreviousMapper);
            DestroySingleObject(m_Mapper);
            m_Mapper = nullptr;
        }
        if (m_OwnsPool)
            GetTextureServices().DestroyTempRenderTextureManager();
        StandardPixelTest::TearDown();
    }

    // A script mapper of the test's own, for shader lookups by name; the
    // previous one comes back at tear-down.
    ScriptMapper& UseScriptMapper()
    {
        if (m_Mapper == nullptr)
        {
            m_Mapper = static_cast<ScriptMapper*>(
                Object::CreateByClassID(ClassID_ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
            m_PreviousMapper = GetManagerPtrFromContext(kScriptMapperIndex);
            SetManagerInContext(kScriptMapperIndex, m_Mapper);
        }
        return *m_Mapper;
    }
    // The game's shaders "Shaders/<file>.shader", kept and found by name.
    void LoadGameShaders(std::initializer_list<const char*> files)
    {
        for (const char* file : files)
        {
            const std::string path = std::string("Shaders/") + file + ".shader";
            Shader* shader = ShaderFromText(GameShaderText(path.c_str()));
            ASSERT_NE(nullptr, shader) << file;
            KeepAsset(shader->GetInstanceID());
            UseScriptMapper().AddShader(shader->GetInstanceID(), shader->GetName());
        }
    }

    // The shadow collector shader, kept and found by name, so suns' cascaded
    // maps are collected into the screen; returns its instance ID.
    int LoadShadowCollector()
    {
        Shader* collector = ShaderFromText(GameShaderText("DefaultResources/Internal-PrePassCollectShadows.shader"));
        EXPECT_NE(nullptr, collector);
        if (collector == nullptr)
            return 0;
        KeepAsset(collector->GetInstanceID());
        UseScriptMapper().AddShader(collector->GetInstanceID(), collector->GetName());
        return collector->GetInstanceID();
    }

    Mesh* NewMesh(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& normals,
                  const std::vector<uint32_t>& indices)
    {
        Mesh* mesh = Mesh::Create();
        KeepAsset(mesh->GetInstanceID());
        EXPECT_TRUE(mesh->SetVertices(positions.data(), static_cast<int>(positions.size())));
        mesh->SetNormals(normals.data(), static_cast<int>(normals.size()));
        EXPECT_TRUE(mesh->SetIndicesFromInts(0, indices.data(), static_cast<int>(indices.size()), kMeshTopologyTriangles));
        return mesh;
    }

    // Both windings unless asked: the tests read light and shadow, not culling.
    // One winding faces where u x v points.
    static void AddQuad(std::vector<Vector3f>& p, std::vector<Vector3f>& n, std::vector<uint32_t>& idx,
                        const Vector3f& centre, const Vector3f& u, const Vector3f& v, const Vector3f& normal,
                        bool bothWindings = true)
    {
        const uint32_t base = static_cast<uint32_t>(p.size());
        p.push_back(centre - u - v);
        p.push_back(centre + u - v);
        p.push_back(centre + u + v);
        p.push_back(centre - u + v);
        for (int i = 0; i < 4; ++i)
            n.push_back(normal);
        const uint32_t tri[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        for (int t = 0; t < (bothWindings ? 12 : 6); ++t)
            idx.push_back(base + tri[t]);
    }

    Mesh* MakeGround()
    {
        std::vector<Vector3f> p, n;
        std::vector<uint32_t> idx;
        AddQuad(p, n, idx, Vector3f(0, 0, 0), Vector3f(5, 0, 0), Vector3f(0, 0, 5), Vector3f(0, 1, 0));
        return NewMesh(p, n, idx);
    }

    // A unit cube; with one winding each face is wound outwards.
    Mesh* MakeCube(bool bothWindings = true)
    {
        std::vector<Vector3f> p, n;
        std::vector<uint32_t> idx;
        const Vector3f axes[3] = {Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0), Vector3f(0, 0, 0.5f)};
        for (int a = 0; a < 3; ++a)
        {
            for (int sign = -1; sign <= 1; sign += 2)
            {
                const Vector3f centre = axes[a] * static_cast<float>(sign);
                AddQuad(p, n, idx, centre, axes[(a + 1) % 3] * static_cast<float>(sign), axes[(a + 2) % 3],
                        Normalize(centre), bothWindings);
            }
        }
        return NewMesh(p, n, idx);
    }

    MeshRenderer* MakeRenderer(const char* name, Mesh* mesh, const Vector3f& position)
    {
        Orvix::GameObject* go = MakeObject(name, "MeshFilter", "MeshRenderer");
        go->GetTransform().SetPosition(position);
        static_cast<MeshFilter*>(go->QueryComponentExactClassID(ClassID_MeshFilter))->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(go->QueryComponentExactClassID(ClassID_MeshRenderer));
        renderer->SetMaterial(m_Material, 0);
        return renderer;
    }

    // Frames go to the dump; m_Camera looks straight down on the ground
    // from 10 units above (screen up is +z); the ground is drawn with the
    // material, which becomes m_Material.
    void LookDownOnGround(Orvix::Material* groundMaterial)
    {
        StartFrameDump();
        m_Camera = &MakeCamera(Vector3f(0.0f, 10.0f, 0.0f), AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
        m_Material = PPtr<Orvix::Material>(groundMaterial);
        MakeRenderer("ground", MakeGround(), Vector3f(0.0f, 0.0f, 0.0f));
    }
    // A unit cube drawn with the material.
    void AddCube(Orvix::Material* material, const Vector3f& position)
    {
        MakeRenderer("cube", MakeCube(), position)->SetMaterial(PPtr<Orvix::Material>(material), 0);
    }

    // Eight unit cubes in m_Material standing on the ground two units apart
    // around the origin, whose cell is left out.
    void AddCubesAroundCentre()
    {
        Mesh* cube = MakeCube();
        for (int x = -2; x <= 2; x += 2)
            for (int z = -2; z <= 2; z += 2)
                if (x != 0 || z != 0)
                    MakeRenderer("cube", cube, Vector3f(static_cast<float>(x), 0.5f, static_cast<float>(z)));
    }

    // An image filter of the camera's own: a final one unless asked.
    void AddCameraFilter(ImageFilterCallback callback, bool afterOpaque = false, bool transformsToLDR = false)
    {
        ImageFilter filter;
        filter.owner = m_Camera;
        filter.callback = callback;
        filter.transformsToLDR = transformsToLDR;
        filter.afterOpaque = afterOpaque;
        m_Camera->AddImageFilter(filter);
    }

    FramePixels RenderFrame()
    {
        RunPreRenderUpdates();
        m_Camera->StandaloneRender(kRenderFlagSetRenderTarget);
        GetGLESDevice().PresentFrame();
        const int index = m_Frame++;
        FramePixels frame = ReadDumpedFrame(index);
        if (const char* keep = getenv("ORVIX_KEEP_SHADOW_FRAMES"))
            WriteFramePNG(std::string(keep) + "/frame_" + std::to_string(index) + ".png", frame);
        return frame;
    }

    // The distinct pixels of m_Camera's frame along the line from `from` to
    // `to` whose red lies more than 8 inside (low, high): the width of a
    // shadow's edge between those two greys.
    int CountPixelsBetween(const FramePixels& frame, const Vector3f& from, const Vector3f& to, int low, int high) const
    {
        int count = 0;
        std::vector<int> last;
        for (float t = 0.0f; t <= 1.0f; t += 0.002f)
        {
            const Vector3f screen = m_Camera->WorldToScreenPoint(from + (to - from) * t);
            const std::vector<int> at = {static_cast<int>(screen.x), kSize - 1 - static_cast<int>(screen.y)};
            if (at == last || !frame.Contains(at[0], at[1]))
                continue;
            last = at;
            const int red = frame.RGBA(at[0], at[1])[0];
            count += red > low + 8 && red < high - 8;
        }
        return count;
    }

    // The pixel where a point of the ground (y = 0) lands.
    static std::vector<int> Ground(const FramePixels& frame, float x, float z)
    {
        const float pixelsPerUnit = (kSize / 2) / (10.0f * std::tan(30.0f * 3.14159265f / 180.0f));
        return frame.RGBA(static_cast<int>(kSize / 2 + x * pixelsPerUnit), static_cast<int>(kSize / 2 - z * pixelsPerUnit));
    }

    PPtr<Orvix::Material> m_Material;
    Camera* m_Camera = nullptr;
    MeshRenderer* m_Cube = nullptr;
    int m_Frame = 0;

private:
    bool m_OwnsPool = false;
    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_PreviousMapper = nullptr;
};

// A build-settings manager of the test's own, so a frame can be drawn with
// dynamic batching off; the previous one comes back at the end.
class BuildSettingsScope
{
public:
    BuildSettingsScope()
        : m_Settings(static_cast<BuildSettings*>(
              Object::CreateByClassID(ClassID_BuildSettings, 0, kMemBaseObject, kCreateObjectDefault))),
          m_Previous(GetManagerFromContext(kBuildSettingsIndex))
    {
        SetManagerInContext(kBuildSettingsIndex, m_Settings);
    }
    ~BuildSettingsScope()
    {
        SetManagerInContext(kBuildSettingsIndex, m_Previous);
        DestroyObjectWithChecks(m_Settings);
    }
    BuildSettingsScope(const BuildSettingsScope&) = delete;
    BuildSettingsScope& operator=(const BuildSettingsScope&) = delete;
    void SetDynamicBatching(bool on) { m_Settings->enableDynamicBatching = on; }

private:
    BuildSettings* m_Settings;
    GameManager* m_Previous;
};

// A quality-settings manager of the test's own in the context while it
// lives: one level of 4 pixel lights with the shadows of SetShadows (1 to
// begin with), very high resolution and close fit, at a distance of 40.
// The level's LOD bias and largest LOD level reach the LOD groups' manager;
// the ones it had before come back when the scope ends.
class ShadowQualityScope
{
public:
    ShadowQualityScope()
        : m_Quality(static_cast<QualitySettings*>(
              Object::CreateByClassID(ClassID_QualitySettings, 0, kMemBaseObject, kCreateObjectDefault))),
          m_Previous(GetManagerPtrFromContext(kQualitySettingsIndex))
    {
        if (const LODGroupManager* lods = GetLODGroupManagerPtr())
        {
            m_LODBias = lods->GetLODBias();
            m_MaximumLODLevel = lods->GetMaximumLODLevel();
        }
        SetManagerInContext(kQualitySettingsIndex, m_Quality);
        SetShadows(1);
    }
    ~ShadowQualityScope()
    {
        SetManagerInContext(kQualitySettingsIndex, m_Previous);
        if (m_Quality != nullptr)
            DestroySingleObject(m_Quality);
        if (LODGroupManager* lods = GetLODGroupManagerPtr())
        {
            lods->SetLODBias(m_LODBias);
            lods->SetMaximumLODLevel(m_MaximumLODLevel);
        }
    }
    ShadowQualityScope(const ShadowQualityScope&) = delete;
    ShadowQualityScope& operator=(const ShadowQualityScope&) = delete;

    QualitySettings* Get() const { return m_Quality; }
    void SetShadows(int shadows)
    {
        QualitySetting level;
        level.name = "Shadows";
        level.pixelLightCount = 4;
        level.shadows = shadows;
        level.shadowResolution = 3;
        level.shadowProjection = 0;
        level.shadowDistance = 40.0f;
        m_Quality->SetLevels(std::vector<QualitySetting>{level});
        m_Quality->SetCurrentIndex(0, false);
    }

private:
    QualitySettings* m_Quality;
    GameManager* m_Previous;
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
};

// The ground and cube seen from 10 units above (screen up is +z) under a
// white sun shining along (1, -1, 0) (no shadows until a test asks), grey
// "Standard" on both; a quality level of its own with the shadows of
// SetQualityShadows (1 to begin with) at a distance of 40.
class SunAndCubePixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_QualityScope.reset(new ShadowQualityScope());
        m_Quality = m_QualityScope->Get();

        m_Sun = &MakeWhiteSun(AxisRotation(Vector3f(0.0f, 1.0f, 0.0f), 90.0f) *
                              AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 45.0f));
        m_Camera = &MakeCamera(Vector3f(0.0f, 10.0f, 0.0f), AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
        m_Material = MakeGreyMaterial();

        m_Ground = MakeRenderer("ground", MakeGround(), Vector3f(0.0f, 0.0f, 0.0f));
        m_Cube = MakeRenderer("cube", MakeCube(), Vector3f(0.0f, 0.5f, 0.0f));
        StartFrameDump();
    }
    void TearDown() override
    {
        m_QualityScope.reset();
        m_Quality = nullptr;
        GroundAndCubePixelTest::TearDown();
    }

    void SetQualityShadows(int shadows) { m_QualityScope->SetShadows(shadows); }
    // The grey ground under the sun's Lambert term (cos 45 degrees) and the
    // ambient 0.2 in 8 bits, lit or in full shadow.
    static int Expected(bool lit) { return static_cast<int>(std::lround(255.0f * 0.5f * ((lit ? 0.70710678f : 0.0f) + 0.2f))); }

    // A point light of intensity 1 at the position.
    Light& MakeLamp(const Vector3f& position, const ColorRGBAf& color, float range)
    {
        Orvix::GameObject* go = MakeObject("lamp", "Light");
        Light& lamp = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        lamp.SetType(kLightTypePoint);
        lamp.SetColor(color);
        lamp.SetIntensity(1.0f);
        lamp.SetRange(range);
        go->GetTransform().SetPosition(position);
        lamp.OnTransformChanged();
        return lamp;
    }

    // A white spot light of intensity 1 at the position, pointing along the rotation's forward.
    Light& MakeSpot(const Vector3f& position, const Quaternionf& rotation, float range, float angle)
    {
        Orvix::GameObject* go = MakeObject("spot", "Light");
        Light& spot = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        spot.SetType(kLightTypeSpot);
        spot.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        spot.SetIntensity(1.0f);
        spot.SetRange(range);
        spot.SetSpotAngle(angle);
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetRotation(rotation);
        spot.OnTransformChanged();
        return spot;
    }

    Light* m_Sun = nullptr;
    MeshRenderer* m_Ground = nullptr;
    QualitySettings* m_Quality = nullptr;

private:
    std::unique_ptr<ShadowQualityScope> m_QualityScope;
};
