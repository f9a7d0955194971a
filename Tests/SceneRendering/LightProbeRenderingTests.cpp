// What the lightmap settings give the forward base pass: a renderer that
// uses probes takes its ambient from the scene's probes instead of the
// render settings'; a lightmapped one its lightmap at its scale-offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/LightmapShaderText.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace light_probe_rendering_tests
{
// One inner cell over four probes around the origin, all of one colour.
LightProbeData OneCell(const Vector3f positions[4])
{
    LightProbeData data;
    data.m_Positions.assign(positions, positions + 4);
    Tetrahedron cell;
    const Vector3f v3 = positions[3];
    const Vector3f a = positions[0] - v3, b = positions[1] - v3, c = positions[2] - v3;
    const float det = Dot(a, Cross(b, c));
    const Vector3f rows[3] = {Cross(b, c) / det, Cross(c, a) / det, Cross(a, b) / det};
    for (int i = 0; i < 4; ++i)
    {
        cell.indices[i] = i;
        cell.neighbors[i] = 0;
    }
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            cell.matrix.Get(r, k) = rows[r][k];
    data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    return data;
}

class LightProbeRenderingTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        StartFrameDump();
        m_Settings = static_cast<LightmapSettings*>(
            Object::CreateByClassID(ClassID_LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
        m_Previous = GetManagerPtrFromContext(kLightmapSettingsIndex);
        SetManagerInContext(kLightmapSettingsIndex, m_Settings);
        m_Probes = static_cast<LightProbes*>(
            Object::CreateByClassID(ClassID_LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[4] = {Vector3f(-10, -5, -10), Vector3f(10, -5, -10), Vector3f(0, -5, 10),
                                       Vector3f(0, 10, 0)};
        SphericalHarmonicsL2 red;
        red.SetZero();
        red.AddAmbient(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        ASSERT_TRUE(m_Probes->SetData(OneCell(positions), std::vector<SphericalHarmonicsL2>(4, red)));
        m_Settings->SetLightProbes(m_Probes);
    }
    void TearDown() override
    {
        GroundAndCubePixelTest::TearDown();
        SetManagerInContext(kLightmapSettingsIndex, m_Previous);
        DestroySingleObject(m_Settings);
        DestroySingleObject(m_Probes);
    }
    LightmapSettings* m_Settings = nullptr;
    LightProbes* m_Probes = nullptr;
    GameManager* m_Previous = nullptr;
};

// No lights: the grey cube shows only its ambient. Through the probes it is
// red (0.5 x 1 in red); without them the flat ambient grey (0.5 x 0.2); as
// a probe user whose probe is missing, black.
TEST_F(LightProbeRenderingTest, AProbeUsingCubeTakesItsAmbientFromTheProbes)
{
    m_Material = MakeGreyMaterial();
    MeshRenderer* cube = MakeRenderer("cube", MakeCube(), Vector3f(0.0f, 0.0f, 0.0f));
    m_Camera = &MakeCamera(Vector3f(0.0f, 0.0f, -3.0f), Quaternionf::identity());
    ASSERT_EQ(1, cube->GetLightProbeUsage());
    const std::vector<int> probed = RenderFrame().RGBA(kSize / 2, kSize / 2);
    EXPECT_NEAR(0.5f * 255.0f, probed[0], 8.0f);
    EXPECT_LT(probed[1], 6);
    EXPECT_LT(probed[2], 6);

    cube->SetLightProbeUsage(0);
    const std::vector<int> flat = RenderFrame().RGBA(kSize / 2, kSize / 2);
    EXPECT_NEAR(0.1f * 255.0f, flat[0], 6.0f);
    EXPECT_NEAR(flat[0], flat[1], 2.0f);

    // Naming a probe the scene does not hold still leaves the ambient out.
    cube->SetLightProbeUsage(2);
    const std::vector<int> unnamed = RenderFrame().RGBA(kSize / 2, kSize / 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(unnamed[c], 6) << "channel " << c;

    // Lightmapped renderers never take probes.
    cube->SetLightProbeUsage(1);
    cube->SetLightmapIndex(0, kLightmapStatic);
    const std::vector<int> lightmapped = RenderFrame().RGBA(kSize / 2, kSize / 2);
    EXPECT_NEAR(lightmapped[0], lightmapped[1], 2.0f) << "no red from the probes";
}
// A baked sun reaches a probe-using cube through the probes only: it is
// neither its main light nor any other light of it, so the cube's face
// towards the sun stays the probes' red.
TEST_F(LightProbeRenderingTest, ABakedSunLightsAProbeUsingCubeOnlyThroughItsProbes)
{
    m_Material = MakeGreyMaterial();
    MakeRenderer("cube", MakeCube(), Vector3f(0.0f, 0.0f, 0.0f));
    m_Camera = &MakeCamera(Vector3f(0.0f, 0.0f, -3.0f), Quaternionf::identity());
    Light& sun = MakeWhiteSun(Quaternionf::identity()); // shines on the face the camera sees
    sun.SetLightmapping(1);
    const std::vector<int> realtime = RenderFrame().RGBA(kSize / 2, kSize / 2);
    EXPECT_GT(realtime[1], 100) << "a realtime sun lights it";

    sun.SetActuallyLightmapped(true);
    const std::vector<int> baked = RenderFrame().RGBA(kSize / 2, kSize / 2);
    EXPECT_NEAR(0.5f * 255.0f, baked[0], 8.0f);
    EXPECT_LT(baked[1], 6);
    EXPECT_LT(baked[2], 6);
}

// The camera's cull lists baked lights for neither lightmapped nor
// probe-lit renderers; other renderers still get them.
TEST_F(LightProbeRenderingTest, TheCameraCullLeavesBakedLightsToLightmapsAndProbes)
{
    m_Material = MakeGreyMaterial();
    MeshRenderer* probed = MakeRenderer("probed", MakeCube(), Vector3f(-1.2f, 0.0f, 0.0f));
    MeshRenderer* lightmapped = MakeRenderer("lightmapped", MakeCube(), Vector3f(0.0f, 0.0f, 0.0f));
    MeshRenderer* plain = MakeRenderer("plain", MakeCube(), Vector3f(1.2f, 0.0f, 0.0f));
    lightmapped->SetLightmapIndex(0, kLightmapStatic);
    plain->SetLightProbeUsage(0);
    m_Camera = &MakeCamera(Vector3f(0.0f, 0.0f, -3.0f), Quaternionf::identity());
    Light& sun = MakeWhiteSun(Quaternionf::identity());
    Orvix::GameObject* lampObject = MakeObject("lamp", "Light");
    Light& lamp = *static_cast<Light*>(lampObject->QueryComponentExactClassID(ClassID_Light));
    lamp.SetType(kLightTypePoint);
    lamp.SetRange(10.0f);
    lampObject->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -1.0f));
    lamp.OnTransformChanged();
    for (Light* light : {&sun, &lamp})
    {
        light->SetLightmapping(1);
        light->SetActuallyLightmapped(true);
    }
    RunPreRenderUpdates();
    CameraCullingResults results;
    m_Camera->Cull(results);
    ASSERT_NE(nullptr, results.sceneOutput);
    const CameraSceneCullOutput& out = *results.sceneOutput;
    auto lightsOf = [&](BaseRenderer* renderer) {
        std::vector<const Light*> lights;
        for (size_t n = 0; n < out.scene.nodes.size(); ++n)
        {
            if (out.scene.nodes[n].renderer->GetSceneRenderer() != renderer)
                continue;
            const ObjectLightLists& lists = out.objectLights;
            for (int i = lists.objectLightOffsets[n]; i < lists.objectLightOffsets[n + 1]; ++i)
                lights.push_back(out.lights.lights[lists.objectLights[i].lightIndex].light);
        }
        return lights;
    };
    EXPECT_TRUE(lightsOf(probed).empty());
    EXPECT_TRUE(lightsOf(lightmapped).empty());
    std::vector<const Light*> plainLights = lightsOf(plain);
    std::sort(plainLights.begin(), plainLights.end());
    std::vector<const Light*> both = {&sun, &lamp};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, plainLights);

    // The vertex-lit path takes no probes: a probe user is lit as any other.
    m_Camera->SetRenderingPath(kRenderPathVertexLit);
    m_Camera->Cull(results);
    std::vector<const Light*> vertexLit = lightsOf(probed);
    std::sort(vertexLit.begin(), vertexLit.end());
    EXPECT_EQ(both, vertexLit);
    EXPECT_TRUE(lightsOf(lightmapped).empty());
}

// The deferred paths light per object only what they hand to the forward
// loop: here a transparent material. Nodes without a renderer always.
TEST_F(LightProbeRenderingTest, DeferredPathsListLightsOnlyForWhatTheyDrawForward)
{
    m_Material = MakeGreyMaterial();
    MeshRenderer* opaque = MakeRenderer("opaque", MakeCube(), Vector3f(0.0f, 0.0f, 0.0f));
    PPtr<Orvix::Material> glass = MakeGreyMaterial();
    glass->SetCustomRenderQueue(3000);
    MakeRenderer("transparent", MakeCube(), Vector3f(1.0f, 0.0f, 0.0f))->SetMaterial(glass, 0);
    m_Camera = &MakeCamera(Vector3f(0.0f, 0.0f, -3.0f), Quaternionf::identity());
    RunPreRenderUpdates();
    CameraCullingResults results;
    m_Camera->Cull(results);
    ASSERT_NE(nullptr, results.sceneOutput);
    const dynamic_array<VisibleRenderNode>& seen = results.sceneOutput->scene.nodes;
    std::vector<VisibleRenderNode> nodes(seen.begin(), seen.end());
    ASSERT_EQ(2u, nodes.size());
    struct Bare : SceneNodeClient
    {
        AABB GetSceneWorldBounds() override { return AABB(); }
        void SetSceneHandle(int) override {}
        void OnSceneBecameVisible() override {}
        void OnSceneBecameInvisible() override {}
        void OnSceneWillRender() override {}
    } bare;
    nodes.push_back(VisibleRenderNode{&bare, AABB(), 0, 0.0f});
    const Glintor::RuntimeShader& opaqueShader = *m_Material->GetRuntimeShader();
    dynamic_array<ObjectLightNodeInfo> info;
    for (int path : {kRenderPathForward, kRenderPathPrePass, kRenderPathDeferred})
    {
        BuildObjectLightNodeInfo(nodes.data(), static_cast<int>(nodes.size()), path, info);
        ASSERT_EQ(nodes.size(), info.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            bool handedForward = nodes[i].renderer->GetSceneRenderer() != opaque || path == kRenderPathForward;
            // This device's Standard has a light pre-pass subshader but no
            // deferred one (the device drops deferred passes).
            if (path == kRenderPathDeferred)
                handedForward = handedForward || opaqueShader.m_PathSubShader[4] < 0;
            EXPECT_EQ(handedForward, info[i].needsLights) << "path " << path << ", node " << i;
        }
    }
    EXPECT_GE(opaqueShader.m_PathSubShader[3], 0) << "the light pre-pass draws the opaque cube itself";
}

// A drawable that takes one given probe (as a terrain's baked tree does)
// gets that probe whole, wherever it stands; one past the probes gets none.
TEST_F(LightProbeRenderingTest, ARendererNamingOneProbeTakesThatProbe)
{
    struct OneProbe : IntermediateRenderer
    {
        void Destroy() override {}
    };
    SphericalHarmonicsL2 probes[4];
    for (int i = 0; i < 4; ++i)
    {
        probes[i].SetZero();
        probes[i].AddAmbient(i == 2 ? ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f) : ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    }
    m_Probes->SetBakedCoefficients(probes, 4);
    SphericalHarmonicsL2 green, red;
    m_Probes->GetProbeSHForShading(2, 1.0f, green);
    m_Probes->GetProbeSHForShading(0, 1.0f, red);

    OneProbe renderer;
    renderer.SetLightProbe(2, 2);
    SphericalHarmonicsL2 out;
    ASSERT_TRUE(GetRendererLightProbeSH(renderer, Vector3f(0, 0, 0), out));
    for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
        EXPECT_FLOAT_EQ(green.sh[k], out.sh[k]) << k;
    EXPECT_TRUE(RendererUsesLightProbes(renderer, true, true));

    // Blending at the same place mixes the four: not the green probe alone.
    renderer.SetLightProbe(1, -1);
    ASSERT_TRUE(GetRendererLightProbeSH(renderer, Vector3f(0, 0, 0), out));
    bool differs = false;
    for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
        differs = differs || std::fabs(out.sh[k] - green.sh[k]) > 1e-4f;
    EXPECT_TRUE(differs);

    for (int missing : {4, -1})
    {
        renderer.SetLightProbe(2, missing);
        EXPECT_FALSE(GetRendererLightProbeSH(renderer, Vector3f(0, 0, 0), out)) << missing;
    }
    renderer.SetLightProbe(0, 2);
    EXPECT_FALSE(GetRendererLightProbeSH(renderer, Vector3f(0, 0, 0), out));
}
} // namespace light_probe_rendering_tests

namespace lightmap_rendering_tests
{
// Shows the lightmap texel at the renderer's lightmap scale-offset applied
// to the UV (0.5, 0.5) with LIGHTMAP_ON, magenta without.
const std::string kLightmapShader = LightmapOnlyShaderText(
    "Test/LightmapOnly", "LIGHTMAP_ON",
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "uniform highp vec4 orvix_LightmapST;\nout highp vec2 lmuv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; lmuv = vec2(0.5) * orvix_LightmapST.xy + "
    "orvix_LightmapST.zw; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform lowp sampler2D orvix_Lightmap;\nin highp vec2 lmuv;\nout lowp vec4 fragColor;\n"
    "void main() { fragColor = texture(orvix_Lightmap, lmuv); }\n#endif\n");

// A 2 x 1 lightmap, red then green, point-filtered, as lightmap 0 of the
// settings: the renderer's index and scale-offset pick the texel drawn.
using LightmapRenderingTest = light_probe_rendering_tests::LightProbeRenderingTest;

TEST_F(LightmapRenderingTest, TheRenderersLightmapAndScaleOffsetReachTheShader)
{
    Texture2D* lightmap = Texture2D::Create(2, 1, Orvix::kTexFormatRGBA32, false, true);
    ASSERT_NE(nullptr, lightmap);
    KeepAsset(lightmap->GetInstanceID());
    const ColorRGBA32 texels[2] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)};
    ASSERT_TRUE(lightmap->SetPixels32(0, texels, 2));
    lightmap->SetFilterMode(0);
    lightmap->UpdateImageData();
    m_Settings->SetLightmaps({{lightmap->GetInstanceID(), 0}});

    Shader* shader = Shader::CreateFromText(EngineString(kLightmapShader.c_str()));
    ASSERT_NE(nullptr, shader);
    KeepAsset(shader->GetInstanceID());
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
    KeepAsset(material->GetInstanceID());
    m_Material = PPtr<Orvix::Material>(material->GetInstanceID());
    MeshRenderer* cube = MakeRenderer("cube", MakeCube(), Vector3f(0.0f, 0.0f, 0.0f));
    m_Camera = &MakeCamera(Vector3f(0.0f, 0.0f, -3.0f), Quaternionf::identity());

    EXPECT_EQ((std::vector<int>{255, 0, 255, 255}), RenderFrame().RGBA(kSize / 2, kSize / 2)) << "not lightmapped";
    cube->SetLightmapIndex(0, kLightmapStatic);
    cube->SetLightmapST(Vector4f(0.0f, 0.0f, 0.25f, 0.5f), kLightmapStatic);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), RenderFrame().RGBA(kSize / 2, kSize / 2));
    cube->SetLightmapST(Vector4f(0.0f, 0.0f, 0.75f, 0.5f), kLightmapStatic);
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), RenderFrame().RGBA(kSize / 2, kSize / 2));
}
} // namespace lightmap_rendering_tests
