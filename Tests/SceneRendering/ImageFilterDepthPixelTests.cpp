// Image filters in a camera's render with geometry: what the scene drawn
// after the opaque filters still sees of the opaque scene.
#include <string>

#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace image_filter_depth_tests
{
const std::string kRedShader =
    "Shader \"Test/OpaqueRed\" { SubShader {\n" + FlatColourPassText("", "1.0, 0.0, 0.0, 1.0") + "} }\n";
const std::string kGreenTransparentShader =
    "Shader \"Test/TransparentGreen\" { SubShader { Tags { \"Queue\" = \"Transparent\" }\n" +
    FlatColourPassText("ZWrite Off", "0.0, 1.0, 0.0, 1.0") + "} }\n";

const char* const kCopyShader =
    "Shader \"Test/Copy\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader {\n"
    " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\nout highp vec2 uv;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nin highp vec2 uv;\nout lowp vec4 c;\n"
    "void main() { c = texture(_MainTex, uv); }\n#endif\n\" } } }\n"
    "} }\n";

void CopyFilter(Orvix::Component*, Object* source, Object* destination)
{
    GetTextureServices().Blit(source, destination, nullptr, -1);
}

// The same copy under a second callback: a camera keeps one entry per owner and callback.
void SecondCopyFilter(Orvix::Component* owner, Object* source, Object* destination)
{
    CopyFilter(owner, source, destination);
}

// A red opaque cube above a green transparent ground, seen from 10 units up.
class ImageFilterDepthPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        Shader* copy = ShaderFromText(kCopyShader);
        ASSERT_NE(nullptr, copy);
        KeepAsset(copy->GetInstanceID());
        UseAsBlitCopyShader(*copy);
        LookDownOnGround(MaterialFromText(kGreenTransparentShader.c_str()));
        AddCube(MaterialFromText(kRedShader.c_str()), Vector3f(0.0f, 1.0f, 0.0f));
    }
};

struct FilterCase
{
    const char* name;
    int afterOpaque; // after-opaque filters
    bool final;
    bool hdrToLDR; // an HDR camera whose first after-opaque filter turns the image LDR
};

class TransparentAfterOpaqueFilterTest : public ImageFilterDepthPixelTest,
                                         public ::testing::WithParamInterface<FilterCase>
{
};

// The transparent ground lies behind the cube: it must not cover it, with
// or without filters, whichever list they are in.
TEST_P(TransparentAfterOpaqueFilterTest, TransparentObjectsStillTestAgainstTheOpaqueDepth)
{
    m_Camera->SetHDR(GetParam().hdrToLDR);
    for (int i = 0; i < GetParam().afterOpaque; ++i)
        AddCameraFilter(i == 0 ? &CopyFilter : &SecondCopyFilter, true, i == 0 && GetParam().hdrToLDR);
    if (GetParam().final)
        AddCameraFilter(&CopyFilter);
    const FramePixels frame = RenderFrame();
    EXPECT_EQ(GetParam().hdrToLDR, m_Camera->GetUsingHDR());
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), frame.RGBA(kSize / 2, kSize / 2)) << "the cube";
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), frame.RGBA(kSize / 2 + 40, kSize / 2)) << "the ground";
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}

INSTANTIATE_TEST_SUITE_P(Filters, TransparentAfterOpaqueFilterTest,
                         ::testing::Values(FilterCase{"none", 0, false, false}, FilterCase{"final", 0, true, false},
                                           FilterCase{"afterOpaque", 1, false, false},
                                           FilterCase{"both", 1, true, false},
                                           FilterCase{"afterOpaqueToLDR", 1, false, true},
                                           FilterCase{"twoAfterOpaqueFirstToLDR", 2, false, true},
                                           FilterCase{"bothWithTwoFirstToLDR", 2, true, true}),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });
}

namespace image_filter_depth_tests
{
// A camera that clears only depth draws straight over the screen; its
// final filters then read what is on the screen, its drawing included.
TEST_F(ImageFilterDepthPixelTest, ADepthOnlyScreenCameraFiltersWhatIsOnTheScreen)
{
    Camera& under = MakeCamera(Vector3f(0.0f, 10.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    under.SetCullingMask(0);
    under.SetDepth(-1.0f);
    m_Camera->SetClearFlags(kCameraClearDepthOnly);
    AddCameraFilter(&CopyFilter);
    RunPreRenderUpdates();
    GetCameraManager().RenderCameras();
    GetGLESDevice().PresentFrame();
    const FramePixels frame = ReadDumpedFrame(m_Frame++);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), frame.RGBA(kSize / 2, kSize / 2)) << "the cube";
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), frame.RGBA(kSize / 2 + 40, kSize / 2)) << "the ground";
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), frame.RGBA(1, 1)) << "the first camera's clear";
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}
}

namespace image_filter_depth_tests
{
// Red shows the static lightmap scale.
const std::string kLightmapScaleShader =
    "Shader \"Test/TransparentLightmapScale\" { SubShader { Tags { \"Queue\" = \"Transparent\" }\n" +
    FragmentPassText("ZWrite Off", "uniform highp vec4 orvix_LightmapST;\n", "c = vec4(orvix_LightmapST.x, 0.0, 0.0, 1.0);") +
    "} }\n";

MeshRenderer* s_ScaledByFilter = nullptr;

// Copies, then changes a renderer the transparent pass draws next.
void CopyAndRescaleFilter(Orvix::Component* owner, Object* source, Object* destination)
{
    CopyFilter(owner, source, destination);
    s_ScaledByFilter->SetLightmapST(Vector4f(0.75f, 1.0f, 0.0f, 0.0f), kLightmapStatic);
}

// Two transparent cubes with the same lightmap scale; an after-opaque filter
// changes one's. The transparent pass of the same frame draws each with
// what it holds then, whichever of the two it draws first.
TEST_F(ImageFilterDepthPixelTest, TheTransparentPassDrawsWhatAnAfterOpaqueFilterChanged)
{
    Orvix::Material* scaled = MaterialFromText(kLightmapScaleShader.c_str());
    ASSERT_NE(nullptr, scaled);
    MeshRenderer* renderers[2] = {};
    const float sides[2] = {-3.0f, 3.0f};
    for (int i = 0; i < 2; ++i)
    {
        renderers[i] = MakeRenderer("scaled", MakeCube(), Vector3f(sides[i], 0.5f, 0.0f));
        renderers[i]->SetMaterial(PPtr<Orvix::Material>(scaled), 0);
        renderers[i]->SetLightmapST(Vector4f(0.25f, 1.0f, 0.0f, 0.0f), kLightmapStatic);
    }
    const FramePixels before = RenderFrame();
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(64, Ground(before, sides[i] * 1.03f, 0.0f)[0], 2) << "cube " << i << " before the filter";
    for (int changed = 0; changed < 2; ++changed)
    {
        s_ScaledByFilter = renderers[changed];
        AddCameraFilter(&CopyAndRescaleFilter, true);
        const FramePixels frame = RenderFrame();
        m_Camera->RemoveImageFilter(ImageFilter{m_Camera, &CopyAndRescaleFilter, false, true});
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(i == changed ? 191 : 64, Ground(frame, sides[i] * 1.03f, 0.0f)[0], 2)
                << "cube " << i << " in the frame whose filter changed cube " << changed;
        renderers[changed]->SetLightmapST(Vector4f(0.25f, 1.0f, 0.0f, 0.0f), kLightmapStatic);
    }
    s_ScaledByFilter = nullptr;
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}
}

namespace image_filter_depth_tests
{
const std::string kBlueTransparentShader =
    "Shader \"Test/TransparentBlue\" { SubShader { Tags { \"Queue\" = \"Transparent\" }\n" +
    FlatColourPassText("ZWrite Off", "0.0, 0.0, 1.0, 1.0") + "} }\n";

MeshRenderer* s_MeshSwappedByFilter = nullptr;
Mesh* s_SwappedInMesh = nullptr;

// Copies, then gives a renderer the transparent pass draws next another mesh (or none).
void CopyAndSwapMeshFilter(Orvix::Component* owner, Object* source, Object* destination)
{
    CopyFilter(owner, source, destination);
    MeshFilter* filter =
        static_cast<MeshFilter*>(s_MeshSwappedByFilter->GetGameObject().QueryComponentExactClassID(ClassID_MeshFilter));
    filter->SetSharedMesh(PPtr<Mesh>(s_SwappedInMesh));
}

// Two transparent cubes of one material, drawn as one run; an after-opaque
// filter gives one of them a box top three units wide, or no mesh. The
// transparent pass of the same frame draws the wide top, or leaves the
// renderer out, and the other cube as before, whichever it draws first.
TEST_F(ImageFilterDepthPixelTest, TheTransparentPassDrawsTheMeshAnAfterOpaqueFilterGaveARenderer)
{
    Orvix::Material* blue = MaterialFromText(kBlueTransparentShader.c_str());
    ASSERT_NE(nullptr, blue);
    Mesh* cube = MakeCube();
    std::vector<Vector3f> p, n;
    std::vector<uint32_t> idx;
    AddQuad(p, n, idx, Vector3f(0.0f, 0.5f, 0.0f), Vector3f(1.5f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.5f),
            Vector3f(0.0f, 1.0f, 0.0f));
    Mesh* wideTop = NewMesh(p, n, idx);
    MeshRenderer* renderers[2] = {};
    const float sides[2] = {-3.0f, 3.0f};
    for (int i = 0; i < 2; ++i)
    {
        renderers[i] = MakeRenderer("swapped", cube, Vector3f(sides[i], 0.5f, 0.0f));
        renderers[i]->SetMaterial(PPtr<Orvix::Material>(blue), 0);
    }
    const std::vector<int> kBlue = {0, 0, 255, 255};
    const std::vector<int> kGreen = {0, 255, 0, 255};
    // On the ground's plane: the centre of a cube's top, and a point the
    // wide top covers but neither the cube nor its sides do.
    const float centre = 3.3f, beside = 2.0f;
    const FramePixels before = RenderFrame();
    for (int i = 0; i < 2; ++i)
    {
        const float side = sides[i] < 0.0f ? -1.0f : 1.0f;
        EXPECT_EQ(kBlue, Ground(before, side * centre, 0.0f)) << "cube " << i << " before the filter";
        EXPECT_EQ(kGreen, Ground(before, side * beside, 0.0f)) << "beside cube " << i << " before the filter";
    }
    Mesh* const swaps[2] = {wideTop, nullptr};
    for (Mesh* swap : swaps)
    {
        for (int changed = 0; changed < 2; ++changed)
        {
            s_MeshSwappedByFilter = renderers[changed];
            s_SwappedInMesh = swap;
            AddCameraFilter(&CopyAndSwapMeshFilter, true);
            const FramePixels frame = RenderFrame();
            m_Camera->RemoveImageFilter(ImageFilter{m_Camera, &CopyAndSwapMeshFilter, false, true});
            for (int i = 0; i < 2; ++i)
            {
                const float side = sides[i] < 0.0f ? -1.0f : 1.0f;
                const bool gone = i == changed && swap == nullptr;
                const bool wide = i == changed && swap == wideTop;
                EXPECT_EQ(gone ? kGreen : kBlue, Ground(frame, side * centre, 0.0f))
                    << "cube " << i << " when cube " << changed << (swap ? " got the wide top" : " lost its mesh");
                EXPECT_EQ(wide ? kBlue : kGreen, Ground(frame, side * beside, 0.0f))
                    << "beside cube " << i << " when cube " << changed << (swap ? " got the wide top" : " lost its mesh");
            }
            static_cast<MeshFilter*>(renderers[changed]->GetGameObject().QueryComponentExactClassID(ClassID_MeshFilter))
                ->SetSharedMesh(PPtr<Mesh>(cube));
        }
    }
    s_MeshSwappedByFilter = nullptr;
    s_SwappedInMesh = nullptr;
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}
}

namespace image_filter_depth_tests
{
const std::string kRedTransparentShader =
    "Shader \"Test/TransparentRed\" { SubShader { Tags { \"Queue\" = \"Transparent\" }\n" +
    FlatColourPassText("ZWrite Off", "1.0, 0.0, 0.0, 1.0") + "} }\n";

MeshRenderer* s_MaterialChangedByFilter = nullptr;
Orvix::Material* s_SwappedInMaterial = nullptr; // null: the renderer's material is destroyed

// Copies, then gives a renderer the transparent pass draws next another
// material, or destroys the one it has.
void CopyAndChangeMaterialFilter(Orvix::Component* owner, Object* source, Object* destination)
{
    CopyFilter(owner, source, destination);
    if (s_SwappedInMaterial != nullptr)
        s_MaterialChangedByFilter->SetMaterial(PPtr<Orvix::Material>(s_SwappedInMaterial), 0);
    else
        DestroyObjectWithChecks(s_MaterialChangedByFilter->GetMaterial(0));
}

// Two transparent cubes of two blue materials; an after-opaque filter gives
// one of them a red material, or destroys its material. The transparent pass
// of the same frame draws what the renderers hold then: the red material, or
// the cube as the next frame draws a renderer whose material is gone; the
// other cube as before.
TEST_F(ImageFilterDepthPixelTest, TheTransparentPassDrawsTheMaterialsAnAfterOpaqueFilterLeftTheRenderers)
{
    Orvix::Material* red = MaterialFromText(kRedTransparentShader.c_str());
    ASSERT_NE(nullptr, red);
    Mesh* cube = MakeCube();
    MeshRenderer* renderers[2] = {};
    const float sides[2] = {-3.0f, 3.0f};
    for (int i = 0; i < 2; ++i)
        renderers[i] = MakeRenderer("changed", cube, Vector3f(sides[i], 0.5f, 0.0f));
    const std::vector<int> kBlue = {0, 0, 255, 255};
    const std::vector<int> kRed = {255, 0, 0, 255};
    const float centre = 3.3f; // the centre of a cube's top on the ground's plane
    Orvix::Material* const swaps[2] = {red, nullptr};
    for (Orvix::Material* swap : swaps)
    {
        for (int changed = 0; changed < 2; ++changed)
        {
            for (MeshRenderer* renderer : renderers)
                renderer->SetMaterial(PPtr<Orvix::Material>(MaterialFromText(kBlueTransparentShader.c_str())), 0);
            const FramePixels before = RenderFrame();
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(kBlue, Ground(before, (sides[i] < 0.0f ? -1.0f : 1.0f) * centre, 0.0f)) << "cube " << i;
            s_MaterialChangedByFilter = renderers[changed];
            s_SwappedInMaterial = swap;
            AddCameraFilter(&CopyAndChangeMaterialFilter, true);
            const FramePixels frame = RenderFrame();
            m_Camera->RemoveImageFilter(ImageFilter{m_Camera, &CopyAndChangeMaterialFilter, false, true});
            const FramePixels next = RenderFrame();
            for (int i = 0; i < 2; ++i)
            {
                const float x = (sides[i] < 0.0f ? -1.0f : 1.0f) * centre;
                const std::vector<int> expected = i != changed ? kBlue : swap != nullptr ? kRed : Ground(next, x, 0.0f);
                EXPECT_EQ(expected, Ground(frame, x, 0.0f))
                    << "cube " << i << " when cube " << changed << (swap ? " got the red material" : " lost its material");
            }
            if (swap == nullptr)
            {
                EXPECT_NE(kBlue, Ground(next, (sides[changed] < 0.0f ? -1.0f : 1.0f) * centre, 0.0f));
            }
        }
    }
    s_MaterialChangedByFilter = nullptr;
    s_SwappedInMaterial = nullptr;
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}
}
