// The camera's depth and depth-normals textures: which renders make them,
// and what they hold, read back through an image filter that shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/SceneRendering/RenderLoops/DepthPasses.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
#include "Tests/SceneRendering/RendererNodeClient.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace depth_texture_tests
{
// Shows a depth texture as grey (1 - depth) x 4, so depths near 1 spread over the 8 bits.
const char* const kShowDepthShader =
    "Shader \"Test/ShowDepth\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader {\n"
    " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\nout highp vec2 t0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; t0 = _glesMultiTexCoord0.xy; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform highp sampler2D _MainTex;\nin highp vec2 t0;\nout lowp vec4 c;\n"
    "void main() { c = vec4(vec3((1.0 - texture(_MainTex, t0).r) * 4.0), 1.0); }\n#endif\n\" } } }\n"
    "} }\n";

// Passes texels through unscaled. The filter uses it to show the depth-normals texture as stored,
// and to hand on the source image when the wanted texture is missing.
const char* const kCopyShader =
    "Shader \"Test/CopyAll\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader {\n"
    " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\nout highp vec2 t0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; t0 = _glesMultiTexCoord0.xy; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nin highp vec2 t0;\nout lowp vec4 c;\n"
    "void main() { c = texture(_MainTex, t0); }\n#endif\n\" } } }\n"
    "} }\n";

// Shared by the camera and ShownDepth; the expected greys hold only while both use the same
// planes.
const float kNear = 1.0f;
const float kFar = 20.0f;

// What the filter saw of the camera while it ran, and what it shows.
struct FilterProbe
{
    Camera* camera = nullptr;
    bool showNormals = false;
    Orvix::Material* showDepth = nullptr;
    Orvix::Material* copy = nullptr;
    bool ran = false;
    // Recorded while the filter runs, because the camera no longer returns its depth texture once
    // the render is over.
    bool hadDepth = false;
    bool hadDepthNormals = false;
};
// File-wide because the filter is a plain function that gets no pointer to the test. SetUp
// replaces it whole, so no flag survives from an earlier test.
FilterProbe s_Probe;

// Notes which textures the camera offers, then blits one of three images: the normals, the scaled
// depth or the unchanged source. Each path writes the destination, so a missing texture shows up
// in the flags and not as an undefined image.
void ShowDepthTextureFilter(Orvix::Component*, Object* source, Object* destination)
{
    s_Probe.ran = true;
    Object* depth = s_Probe.camera->GetDepthTexture();
    Object* normals = s_Probe.camera->GetDepthNormalsTexture();
    s_Probe.hadDepth = depth != nullptr;
    s_Probe.hadDepthNormals = normals != nullptr;
    TextureServices& textures = GetTextureServices();
    if (s_Probe.showNormals && normals != nullptr)
        textures.Blit(normals, destination, s_Probe.copy, 0);
    else if (!s_Probe.showNormals && depth != nullptr)
        textures.Blit(depth, destination, s_Probe.showDepth, 0);
    else
        textures.Blit(source, destination, s_Probe.copy, 0);
}

// The ground and the cube of the shared scene under a camera 10 above the
// origin looking down, near 1, far 20; no lights, no shadows.
class DepthTexturePixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before its objects are used.
        if (HasFatalFailure())
            return;
        Shader* depthNormals = Shader::CreateFromText(
            EngineString(GameShaderText("DefaultResources/Camera-DepthNormalTexture.shader").c_str()));
        ASSERT_NE(nullptr, depthNormals);
        KeepAsset(depthNormals->GetInstanceID());
        // Registered by name because the replacement pass test looks the shader up under this same
        // name.
        UseScriptMapper().AddShader(depthNormals->GetInstanceID(), "Hidden/Camera-DepthNormalTexture");

        s_Probe = FilterProbe();
        s_Probe.showDepth = MaterialFromText(kShowDepthShader);
        s_Probe.copy = MaterialFromText(kCopyShader);

        // The quaternion is a quarter turn about x, which swings the view from +z to straight
        // down.
        m_Camera = &MakeCamera(Vector3f(0.0f, 10.0f, 0.0f), Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f));
        m_Camera->SetNear(kNear);
        m_Camera->SetFar(kFar);
        s_Probe.camera = m_Camera;
        m_Material = MakeGreyMaterial();
        MakeRenderer("ground", MakeGround(), Vector3f(0.0f, 0.0f, 0.0f));
        // The centre at 0.5 puts the cube's top at height 1, which is 9 from the camera, while the
        // ground at height 0 is 10 away. These two distances are the ones the tests expect.
        m_Cube = MakeRenderer("cube", MakeCube(), Vector3f(0.0f, 0.5f, 0.0f));
        StartFrameDump();
    }

    void AddShowingFilter(bool normals)
    {
        s_Probe.showNormals = normals;
        AddCameraFilter(&ShowDepthTextureFilter);
    }

    // The stored depth of a point `distance` in front of the camera, shown as the filter shows it.
    static int ShownDepth(float distance)
    {
        // Perspective depth is 0 at the near plane and 1 at the far one. At distance 10 it is
        // 20/19 x 0.9 = 0.947, shown as 0.0526 x 4 x 255 = 54; at distance 9 it is 0.936, shown as
        // 66. The gap of 12 is well beyond the tolerance of 2, so the tests can tell cube from
        // ground. Depths below 0.75, nearer than about 3.5 units, all clamp to 255.
        const float depth = kFar / (kFar - kNear) * (1.0f - kNear / distance);
        return static_cast<int>(std::lround(255.0f * std::min(1.0f, (1.0f - depth) * 4.0f)));
    }

private:
};

TEST_F(DepthTexturePixelTest, AForwardCameraWithModeZeroMakesNoDepthTexture)
{
    // Turned on by hand first, so finding it off afterwards shows that the render itself cleared
    // it.
    SetCameraKeywordEnabled(kCameraKeywordSoftParticles, true);
    AddShowingFilter(false);
    RenderFrame();
    // Without this the two checks below would also pass if the filter had never been called.
    EXPECT_TRUE(s_Probe.ran);
    EXPECT_FALSE(s_Probe.hadDepth);
    EXPECT_FALSE(s_Probe.hadDepthNormals);
    EXPECT_FALSE(IsCameraKeywordEnabled(kCameraKeywordSoftParticles));
}

TEST_F(DepthTexturePixelTest, TheDepthTextureStartsAtOneAndHoldsTheNearestSurface)
{
    m_Camera->SetDepthTextureMode(kDepthTextureModeDepth);
    AddShowingFilter(false);
    const FramePixels frame = RenderFrame();
    EXPECT_TRUE(s_Probe.hadDepth);
    EXPECT_FALSE(s_Probe.hadDepthNormals);
    // Past the ground nothing was drawn: depth 1.
    EXPECT_NEAR(0, frame.RGBA(1, 1)[0], 1);
    EXPECT_NEAR(ShownDepth(10.0f), Ground(frame, 3.0f, 3.0f)[0], 2) << "the ground";
    EXPECT_NEAR(ShownDepth(9.0f), Ground(frame, 0.0f, 0.0f)[0], 2) << "the cube's top";
    EXPECT_EQ(nullptr, m_Camera->GetDepthTexture()) << "returned to the pool after the render";
    // Counts the temporary textures still handed out, so one kept by the render or by the filter
    // chain would show here.
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}

TEST_F(DepthTexturePixelTest, ATransparentQueueWritesNoDepth)
{
    m_Camera->SetDepthTextureMode(kDepthTextureModeDepth);
    // A material of the cube's own, so that changing its queue leaves the ground opaque and still
    // writing depth.
    PPtr<Orvix::Material> cubeMaterial = MakeGreyMaterial();
    m_Cube->SetMaterial(cubeMaterial, 0);
    Orvix::Material* material = cubeMaterial.Dereference();
    material->SetCustomRenderQueue(2501);
    AddShowingFilter(false);
    FramePixels frame = RenderFrame();
    EXPECT_NEAR(ShownDepth(10.0f), Ground(frame, 0.0f, 0.0f)[0], 2) << "the ground shows through the cube";

    // Moves the same material one queue down, across the boundary: the centre pixel goes from the
    // ground's 54 to the cube top's 66.
    material->SetCustomRenderQueue(2500);
    frame = RenderFrame();
    EXPECT_NEAR(ShownDepth(9.0f), Ground(frame, 0.0f, 0.0f)[0], 2) << "queue 2500 is opaque";
}

TEST_F(DepthTexturePixelTest, TheDepthNormalsTextureHoldsViewNormalsAndLinearDepth)
{
    m_Camera->SetDepthTextureMode(kDepthTextureModeDepthNormals);
    AddShowingFilter(true);
    const FramePixels frame = RenderFrame();
    EXPECT_FALSE(s_Probe.hadDepth);
    EXPECT_TRUE(s_Probe.hadDepthNormals);
    // Nothing drawn: (0.5, 0.5, 1, 1).
    const std::vector<int> empty = frame.RGBA(1, 1);
    // 0.5 x 255 is 127.5, which may round either way, hence the tolerance of 1; the two channels
    // at 1.0 are exact.
    EXPECT_NEAR(128, empty[0], 1);
    EXPECT_NEAR(128, empty[1], 1);
    EXPECT_EQ(255, empty[2]);
    EXPECT_EQ(255, empty[3]);
    // Surfaces facing the camera encode the normal (0, 0, 1) as (0.5, 0.5);
    // depth over the far plane is z + w / 255.
    const struct
    {
        float x, z, distance;
    } points[] = {{3.0f, 3.0f, 10.0f}, {0.0f, 0.0f, 9.0f}};
    for (const auto& point : points)
    {
        const std::vector<int> pixel = Ground(frame, point.x, point.z);
        EXPECT_NEAR(128, pixel[0], 1) << point.distance;
        EXPECT_NEAR(128, pixel[1], 1) << point.distance;
        // The third channel holds the coarse part and the fourth refines it in steps of 1/255 of a
        // coarse step. For the ground 10 / 20 = 0.5, and bytes such as 127 and 128 give 0.498 +
        // 0.002. The cube's top expects 9 / 20 = 0.45, far outside the tolerance of about 0.006.
        const float depth = pixel[2] / 255.0f + pixel[3] / (255.0f * 255.0f);
        EXPECT_NEAR(point.distance / kFar, depth, 1.5f / 255.0f) << point.distance;
    }
}

TEST_F(DepthTexturePixelTest, BothBitsMakeBothTexturesAndTheFrameIsUnchanged)
{
    // Rendered before any mode or filter is set, as the reference for the frame with both
    // textures.
    const FramePixels plain = RenderFrame();
    m_Camera->SetDepthTextureMode(kDepthTextureModeDepth | kDepthTextureModeDepthNormals);
    const FramePixels withTextures = RenderFrame();
    // Compared exactly, without a tolerance: making the textures must not disturb the state the
    // colour passes draw with.
    for (const auto& point : {std::make_pair(0.0f, 0.0f), std::make_pair(3.0f, 3.0f), std::make_pair(-5.5f, 5.5f)})
        EXPECT_EQ(Ground(plain, point.first, point.second), Ground(withTextures, point.first, point.second));
    // Added only after the comparison, because the filter replaces the image with the depth
    // texture.
    AddShowingFilter(false);
    RenderFrame();
    EXPECT_TRUE(s_Probe.hadDepth);
    EXPECT_TRUE(s_Probe.hadDepthNormals);
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}

TEST_F(DepthTexturePixelTest, AShadowsOnlyRendererWritesNoDepth)
{
    m_Camera->SetDepthTextureMode(kDepthTextureModeDepth);
    m_Cube->SetCastShadows(3);
    AddShowingFilter(false);
    const FramePixels frame = RenderFrame();
    // The centre pixel shows the ground at distance 10, grey 54; the cube's top would have given
    // 66.
    EXPECT_NEAR(ShownDepth(10.0f), Ground(frame, 0.0f, 0.0f)[0], 2);
}

// Each object is drawn into the depth and depth-normals textures with its
// own LOD fade set up, as the frame's passes draw it, so a cross-faded
// object dithers the same way in both.
TEST_F(DepthTexturePixelTest, TheDepthAndReplacementPassesSetUpEachObjectsLODFade)
{
    // Wraps the cube so that a hand-built node can go straight to the pass functions, without a
    // camera cull choosing the fade.
    RendererNodeClient client(*m_Cube);
    VisibleRenderNode node;
    node.renderer = &client;
    node.worldBounds = m_Cube->GetWorldBounds();
    node.layer = 0;
    Shader* depthNormals = UseScriptMapper().LookupShaderByName("Hidden/Camera-DepthNormalTexture");
    ASSERT_NE(nullptr, depthNormals);
    // Both this and the keyword mask are references to live state, so the checks in the loop read
    // what the latest pass left.
    const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    const int percentage = GetOrCreateShaderKeyword("LOD_FADE_PERCENTAGE");
    struct Case
    {
        bool replacement;
        float fade;
    } const cases[] = {{false, 0.5f}, {false, -0.25f}, {true, 0.75f}, {true, -0.25f}};
    for (const Case& c : cases)
    {
        // Clears the fade before each case, so a value left by the previous one cannot satisfy the
        // check.
        SetupLODFade(0.0f);
        node.lodFade = c.fade;
        if (c.replacement)
            RenderReplacementPass(&node, 1, *depthNormals, "RenderType");
        else
            RenderDepthPass(&node, 1, nullptr, "");
        // The shader gets the size of the fade without its sign: -0.25 arrives as 0.25. The sign
        // only chooses the keyword, checked below. The fades used are exact in binary, so plain
        // equality works.
        EXPECT_EQ(std::fabs(c.fade), values.GetVector(kShaderVecLODFade).x) << c.replacement << " " << c.fade;
        // The depth pass puts the frame's keywords back after it; the replacement pass leaves the last object's.
        if (c.replacement)
        {
            // A negative fade turns the percentage keyword on and a positive one turns it off, so
            // the pair 0.75 and -0.25 covers both.
            EXPECT_EQ(c.fade < 0.0f, keywords.Has(percentage)) << c.fade;
        }
    }
    // The fade is device and global shader state, so it is reset for whatever draws next.
    SetupLODFade(0.0f);
}

// A replacement whose subshader casts with the shader's caster from another
// subshader draws that caster, wherever it stands in its own subshader.
TEST_F(DepthTexturePixelTest, TheDepthPassDrawsAReplacementsBorrowedCaster)
{
    // The first subshader has a single plain pass. The second has a plain pass and then the
    // caster, so the caster's index there, 1, matches no pass of the first.
    const std::string text = std::string("Shader \"Test/BorrowedCaster\" {\n SubShader {") +
                             FlatColourPassText("", "1.0, 1.0, 1.0, 1.0") + "}\n SubShader {" +
                             FlatColourPassText("", "1.0, 1.0, 1.0, 1.0") +
                             FlatColourPassText("Tags { \"LightMode\" = \"ShadowCaster\" }", "1.0, 1.0, 1.0, 1.0") +
                             "}\n}\n";
    Shader* replacement = ShaderFromText(text);
    ASSERT_NE(nullptr, replacement);
    KeepAsset(replacement->GetInstanceID());
    int index = -1;
    // Asks on behalf of subshader 0 and gets the second subshader's caster. The index is the
    // pass's place in its own subshader and is only meaningful together with the returned pass.
    ASSERT_NE(nullptr, replacement->GetShadowCasterPass(0, index));
    ASSERT_EQ(1, index);
    RendererNodeClient client(*m_Cube);
    VisibleRenderNode node;
    node.renderer = &client;
    node.worldBounds = m_Cube->GetWorldBounds();
    node.layer = 0;
    node.lodFade = 0.0f;
    // The draw counter keeps running, so the test compares the difference. Exactly one call means
    // the borrowed caster was drawn, and drawn once.
    const int before = GetGfxDevice().GetFrameStats().GetDrawStats().calls;
    RenderDepthPass(&node, 1, replacement, "");
    EXPECT_EQ(1, GetGfxDevice().GetFrameStats().GetDrawStats().calls - before);
}

// Within one subshader and static batch nearer objects (view z closer to
// 0 from below) sort first; the subshader outranks the batch, the batch the depth.
TEST(DepthPassSortKey, SubshaderThenBatchThenNearToFar)
{
    const uint32_t near = DepthPassSortKey(0, 0, -1.0f, 2);
    const uint32_t far = DepthPassSortKey(0, 0, -100.0f, 2);
    EXPECT_LT(near, far);
    // A higher batch in subshader 0 still sorts before batch 0 of subshader 1.
    EXPECT_LT(DepthPassSortKey(0, 1, -1.0f, 2), DepthPassSortKey(1, 0, -1.0f, 2));
    // Even an object 100 units away in batch 0 sorts before one a unit away in batch 1.
    EXPECT_LT(far, DepthPassSortKey(0, 1, -1.0f, 2));
    // Bits 1-5 of the material's ID land in bits 4-8, bits 0-3 stay clear.
    EXPECT_EQ(0x1Fu << 4, DepthPassSortKey(0, 0, 0.0f, 0x3E));
    // 0x41 has only bits 0 and 6 set, both outside the five that are kept, so the material part is
    // 0. Materials whose IDs differ only in such bits share a key.
    EXPECT_EQ(0u, DepthPassSortKey(0, 0, 0.0f, 0x41) & 0x1F0u);
    // The subshader index fills the top five bits, 27 to 31, so 31 is the largest that fits.
    EXPECT_EQ(31u << 27, DepthPassSortKey(31, 0, 0.0f, 0) & 0xF8000000u);
    // Only the low eight bits of the batch are kept, in bits 19 to 26: 0x1AB becomes 0xAB. Batches
    // 256 apart therefore sort as equal. Bits 9 to 18 are left for the depth.
    EXPECT_EQ(0xABu << 19, DepthPassSortKey(0, 0x1AB, 0.0f, 0) & (0xFFu << 19));
}
}
