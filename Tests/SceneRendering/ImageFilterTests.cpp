#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
#include "Tests/Camera/CameraTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace image_filter_tests
{
using namespace CameraTest;

// Every pixel becomes one minus the centre texel of _MainTex (the frames here are uniform).
const char* const kInvertShader =
    "Shader \"Test/Invert\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader {\n"
    " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nout lowp vec4 c;\n"
    "void main() { c = vec4(vec3(1.0) - texture(_MainTex, vec2(0.5, 0.5)).rgb, 1.0); }\n#endif\n\" } } }\n"
    "} }\n";

// Samples the fixed point (0.5, 0.5) like the inverting shader, so no texture coordinates are
// needed. A flipped or shifted image would therefore go unnoticed; these tests check colours and
// routing, not orientation.
const char* const kCopyShader =
    "Shader \"Test/Copy\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader {\n"
    " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nout lowp vec4 c;\n"
    "void main() { c = texture(_MainTex, vec2(0.5, 0.5)); }\n#endif\n\" } } }\n"
    "} }\n";

// One filter call. The texture pointers are kept for comparing identity only: the tests read them
// after the frame, when temporaries have already gone back to their manager, so they must not be
// dereferenced then.
struct Step
{
    const char* name;
    Object* source;
    Object* destination;
};
std::vector<Step> s_Steps;
// Owned by ImageFilterPixelTest, which creates it in SetUp and sets it back to null in TearDown.
// Callbacks are plain function pointers without user data, so the material has to reach
// InvertFilter through a global.
Orvix::Material* s_Invert = nullptr;

void Record(const char* name, Object* source, Object* destination)
{
    s_Steps.push_back({name, source, destination});
}
void CopyFilter(Orvix::Component*, Object* source, Object* destination)
{
    Record("copy", source, destination);
    GetTextureServices().Blit(source, destination, nullptr, -1);
}
void InvertFilter(Orvix::Component*, Object* source, Object* destination)
{
    Record("invert", source, destination);
    GetTextureServices().Blit(source, destination, s_Invert, 0);
}
// Draws the same as CopyFilter, but has its own address and name, so a test can tell which of the
// two was listed or run.
void OpaqueFilter(Orvix::Component*, Object* source, Object* destination)
{
    Record("opaque", source, destination);
    GetTextureServices().Blit(source, destination, nullptr, -1);
}

// Leaves its destination unwritten. It is registered only in the order test, which compares
// callback addresses and never runs the chain.
void NoOwnerFilter(Orvix::Component*, Object* source, Object* destination)
{
    Record("no owner", source, destination);
}

// Builds the value used both to register a filter and to remove it. Removal compares owner and
// callback, so a second Filter() call with the same two arguments finds the registered entry even
// if afterOpaque differs.
ImageFilter Filter(Orvix::Component* owner, ImageFilterCallback callback, bool afterOpaque = false)
{
    ImageFilter filter;
    filter.owner = owner;
    filter.callback = callback;
    filter.transformsToLDR = false;
    filter.afterOpaque = afterOpaque;
    return filter;
}

// Reduces a list to its callbacks, so that its order can be compared with an expected vector in
// one step.
std::vector<ImageFilterCallback> Callbacks(const std::vector<ImageFilter>& list)
{
    std::vector<ImageFilterCallback> callbacks;
    for (const ImageFilter& filter : list)
        callbacks.push_back(filter.callback);
    return callbacks;
}

// Records without blitting, which is enough for the chain test: that one looks at the targets
// handed to each filter, not at pixels.
void LDRFilter(Orvix::Component*, Object* source, Object* destination)
{
    Record("ldr", source, destination);
}

// Hands out a fresh object for every temporary and counts those not yet returned.
class CountingTextures : public TextureServices
{
public:
    // The size and format arguments are ignored. No object is handed out twice, and made keeps
    // them all alive, so two equal pointers in s_Steps really mean the same temporary.
    Object* AcquireTemporaryRenderTexture(int, int, int, int, int, int, int) override
    {
        made.emplace_back(new Object(kMemBaseObject));
        ++inUse;
        return made.back().get();
    }
    // Only the count changes; the object lives on until the service is destroyed. Returning one
    // temporary twice would push the count below zero, which the closing check for zero also
    // catches unless a leak evens it out.
    void ReleaseTemporaryRenderTexture(Object* texture) override
    {
        if (texture != nullptr)
            --inUse;
    }
    std::vector<std::unique_ptr<Object>> made;
    int inUse = 0;
};

TEST(ImageFilterChain, AnHDRChainTurnedLDRByTheFirstOpaqueFilterStillRunsItsFinalFilters)
{
    // Declared first so that it is destroyed last: the filters and the override that points at
    // this service both go before it does.
    CountingTextures textures;
    ScopedServiceOverride<TextureServices> install(GetTextureServicesSlot(), textures);
    s_Steps.clear();
    ImageFilters filters;
    // Sits first in the after-opaque list and is the one filter here marked as turning the image
    // to LDR, so the switch happens while another opaque filter and a final one are still to come.
    ImageFilter ldr = Filter(nullptr, &LDRFilter, true);
    ldr.transformsToLDR = true;
    filters.AddImageFilter(ldr);
    filters.AddImageFilter(Filter(nullptr, &OpaqueFilter, true));
    filters.AddImageFilter(Filter(nullptr, &CopyFilter));
    filters.Prepare(false, true, 1);
    // Taken before any filter runs, so the checks below can tell whether the later filters still
    // use the target chosen at preparation.
    Object* b = filters.GetWorkTarget(false, false);
    ASSERT_NE(nullptr, b);
    // The first call runs the two after-opaque filters, the second the final one. Expected path:
    // ldr, then opaque writing b, then copy reading b and writing to the screen. Had the LDR
    // switch lost track of b, the copy filter would be skipped or read another texture.
    filters.DoRender(nullptr, false, true, false, true);
    filters.DoRender(nullptr, false, false, false, true);

    ASSERT_EQ(3u, s_Steps.size());
    EXPECT_STREQ("ldr", s_Steps[0].name);
    EXPECT_STREQ("opaque", s_Steps[1].name);
    EXPECT_EQ(b, s_Steps[1].destination);
    EXPECT_STREQ("copy", s_Steps[2].name);
    EXPECT_EQ(b, s_Steps[2].source);
    EXPECT_EQ(nullptr, s_Steps[2].destination);
    EXPECT_EQ(0, textures.inUse);
}

// Registration order is deliberately not component order: copy (1), invert (0), opaque (1), no
// owner. Sorted, that gives no owner, invert, copy, opaque, where copy stays ahead of opaque
// because both belong to component 1 and copy came first.
TEST(ImageFilterOrder, FiltersRunInTheOrderOfTheirComponentsEqualPlacesKeepRegistrationOrder)
{
    EnsureClassesReady();
    CameraObjects cameras;
    Camera& camera = cameras.Make("filtered");
    Orvix::Component* transform = &camera.GetGameObject().GetTransform(); // component 0
    ImageFilters filters;
    filters.AddImageFilter(Filter(&camera, &CopyFilter));    // component 1
    filters.AddImageFilter(Filter(transform, &InvertFilter)); // component 0
    filters.AddImageFilter(Filter(&camera, &OpaqueFilter));  // component 1, after the first
    filters.AddImageFilter(Filter(nullptr, &NoOwnerFilter));    // no game object: first
    filters.AddImageFilter(Filter(&camera, &CopyFilter, true));
    EXPECT_EQ((std::vector<ImageFilterCallback>{&NoOwnerFilter, &InvertFilter, &CopyFilter, &OpaqueFilter}),
              Callbacks(filters.GetFinalFilters()));
    EXPECT_EQ((std::vector<ImageFilterCallback>{&CopyFilter}), Callbacks(filters.GetAfterOpaqueFilters()));

    // Removal matches owner and callback together, in both lists.
    filters.RemoveImageFilter(Filter(&camera, &CopyFilter));
    // The key was built with afterOpaque false, yet the after-opaque copy entry has gone as well.
    EXPECT_EQ((std::vector<ImageFilterCallback>{&NoOwnerFilter, &InvertFilter, &OpaqueFilter}),
              Callbacks(filters.GetFinalFilters()));
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
    // OpaqueFilter is registered, but for the camera and not the transform, so nothing matches and
    // the three entries stay.
    filters.RemoveImageFilter(Filter(transform, &OpaqueFilter));
    EXPECT_EQ(3u, filters.GetFinalFilters().size());
}

// A camera clearing to a solid colour on the 64 x 64 back buffer, with the
// test's copy and inverting materials.
class ImageFilterPixelTest : public CameraDeviceTest
{
protected:
    // A failed ASSERT here skips the test body but still runs TearDown, which is why TearDown
    // checks each pointer before destroying it.
    void SetUp() override
    {
        CameraDeviceTest::SetUp();
        CreateTempRenderTextureManager();
        // The after-opaque filters run inside the scene loop, which needs the renderer scene.
        if (GetRendererScenePtr() == nullptr)
        {
            CreateRendererScene();
            // Remembers that this fixture made the scene, so that TearDown leaves a scene that
            // already existed in place.
            ownsScene = true;
        }
        s_Steps.clear();
        copyShader = Shader::CreateFromText(EngineString(kCopyShader));
        invertShader = Shader::CreateFromText(EngineString(kInvertShader));
        ASSERT_NE(nullptr, copyShader);
        ASSERT_NE(nullptr, invertShader);
        UseAsBlitCopyShader(*copyShader);
        s_Invert = Orvix::Material::CreateFromShader(invertShader->GetInstanceID(), 0);
        ASSERT_NE(nullptr, s_Invert);
    }
    // Undoes SetUp from the users down: cameras go while the texture manager and scene still
    // exist, and the material goes before the shader it was created from. The base class comes
    // last.
    void TearDown() override
    {
        cameras.DestroyAll();
        DestroyTempRenderTextureManager();
        if (ownsScene)
            DestroyRendererScene();
        if (s_Invert != nullptr)
            DestroyObjectWithChecks(s_Invert);
        s_Invert = nullptr;
        if (invertShader != nullptr)
            DestroyObjectWithChecks(invertShader);
        if (copyShader != nullptr)
            DestroyObjectWithChecks(copyShader);
        CameraDeviceTest::TearDown();
    }
    // No geometry is drawn, so the clear colour fills the frame: red is (255, 0, 0), and one
    // inversion makes it (0, 255, 255).
    Camera& MakeRedCamera()
    {
        Camera& camera = cameras.Make("filtered");
        PlaceAtOrigin(camera);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        return camera;
    }
    // Leaves the device frame open. The caller reads its pixels first and then calls EndFrame
    // itself. Clearing to black beforehand means a red or cyan pixel must come from this frame,
    // and the last line makes the screen the active target again for ReadPixel.
    void RenderFrame()
    {
        device->BeginFrame();
        ClearToBlack();
        GetCameraManager().RenderOffscreenCameras();
        GetCameraManager().RenderCameras();
        RenderTexture::SetActive(nullptr, 0, -1, 0);
    }
    Shader* copyShader = nullptr;
    Shader* invertShader = nullptr;
    bool ownsScene = false;
};

TEST_F(ImageFilterPixelTest, AnInvertingFilterInvertsTheFrameAndReturnsItsTargets)
{
    Camera& camera = MakeRedCamera();
    RenderFrame();
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {255, 0, 0, 255}));
    device->EndFrame();

    camera.AddImageFilter(Filter(&camera, &InvertFilter));
    RenderFrame();
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {0, 255, 255, 255}));
    // A corner as well as the centre, so a blit covering only part of the 64 x 64 frame would
    // fail.
    EXPECT_TRUE(PixelNear(ReadPixel(0, 63), {0, 255, 255, 255}));
    device->EndFrame();
    // The first frame ran without filters, so this single step belongs to the second. Its source
    // is a texture because the camera had to draw somewhere readable before the filter could write
    // to the screen.
    ASSERT_EQ(1u, s_Steps.size());
    EXPECT_NE(nullptr, s_Steps[0].source);
    EXPECT_EQ(nullptr, s_Steps[0].destination);
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());

    // Removed, the camera draws straight to the screen again.
    camera.RemoveImageFilter(Filter(&camera, &InvertFilter));
    s_Steps.clear();
    RenderFrame();
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {255, 0, 0, 255}));
    device->EndFrame();
    EXPECT_TRUE(s_Steps.empty());
}

// The colour goes red, red after the copy, cyan after the first inversion, red after the second.
// That equals an unfiltered frame, so the pixel alone proves little; the recorded steps show the
// route a to t, t to a, a to screen.
TEST_F(ImageFilterPixelTest, ThreeFinalFiltersPingPongBetweenTheSceneTargetAndOneTemporary)
{
    Camera& camera = MakeRedCamera();
    camera.AddImageFilter(Filter(&camera, &CopyFilter));
    camera.AddImageFilter(Filter(&camera, &InvertFilter));
    camera.AddImageFilter(Filter(&camera, &InvertFilter));
    RenderFrame();
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {255, 0, 0, 255}));
    device->EndFrame();
    ASSERT_EQ(3u, s_Steps.size());
    Object* a = s_Steps[0].source;
    Object* t = s_Steps[0].destination;
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, t);
    EXPECT_NE(a, t);
    EXPECT_EQ(t, s_Steps[1].source);
    EXPECT_EQ(a, s_Steps[1].destination);
    EXPECT_EQ(a, s_Steps[2].source);
    EXPECT_EQ(nullptr, s_Steps[2].destination);
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}

// The inverting filter is registered first on purpose: the opaque one must still run before it,
// because its stage and not its registration decides.
TEST_F(ImageFilterPixelTest, AnOpaqueFilterRunsBeforeTheFinalOnesAndFeedsThem)
{
    Camera& camera = MakeRedCamera();
    camera.AddImageFilter(Filter(&camera, &InvertFilter));
    camera.AddImageFilter(Filter(&camera, &OpaqueFilter, true));
    RenderFrame();
    device->EndFrame();
    ASSERT_EQ(2u, s_Steps.size());
    EXPECT_STREQ("opaque", s_Steps[0].name);
    EXPECT_STREQ("invert", s_Steps[1].name);
    // The opaque filter writes the texture the final chain then reads.
    EXPECT_NE(nullptr, s_Steps[0].destination);
    EXPECT_EQ(s_Steps[0].destination, s_Steps[1].source);
    EXPECT_EQ(nullptr, s_Steps[1].destination);
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}

// The depth surfaces a filter's blit into its destination would draw with,
// and its source's own.
RenderSurfaceBase* s_BlitDepth = nullptr;
RenderSurfaceBase* s_SourceDepth = nullptr;
// Looks up both depth surfaces before its own blit, while the chain is still running. The colour
// result is overwritten and dropped. With a null source, s_SourceDepth would keep the null set by
// the test, and the test would stop at its null check.
void DepthRecordingFilter(Orvix::Component*, Object* source, Object* destination)
{
    Record("depths", source, destination);
    RenderSurfaceBase* color = nullptr;
    GetTextureServices().GetBlitSurfaces(destination, color, s_BlitDepth);
    if (source != nullptr)
    {
        EXPECT_TRUE(GetTextureServices().GetRenderTextureSurfaces(*source, color, s_SourceDepth));
    }
    GetTextureServices().Blit(source, destination, nullptr, -1);
}

// A filter drawing into the chain's destination meets the scene's depth;
// outside the chain the destination has its own again.
TEST_F(ImageFilterPixelTest, WhileAFilterRunsItsDestinationDrawsWithTheScenesDepth)
{
    // A target with a depth surface of its own, so that borrowing the scene's depth can be told
    // apart from using the target's.
    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, ObjectCreationMode(0)));
    target->SetWidth(64);
    target->SetHeight(64);
    target->SetDepthFormat(2);
    target->OnCreatedOrLoaded(kAwakeInstantiated);
    Camera& camera = MakeRedCamera();
    camera.SetTargetTexture(target);
    camera.AddImageFilter(Filter(&camera, &DepthRecordingFilter));
    s_BlitDepth = s_SourceDepth = nullptr;
    RenderFrame();
    device->EndFrame();
    ASSERT_EQ(1u, s_Steps.size());
    EXPECT_EQ(target, s_Steps[0].destination);
    ASSERT_NE(nullptr, s_SourceDepth);
    EXPECT_EQ(s_SourceDepth, s_BlitDepth);
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // The same query as inside the filter, now after the frame: it must give back the target's own
    // pair, so the borrowed depth did not outlast the chain.
    GetTextureServices().GetBlitSurfaces(target, color, depth);
    EXPECT_EQ(target->GetColorSurface(), color);
    EXPECT_EQ(target->GetDepthSurface(), depth);
    EXPECT_NE(s_SourceDepth, depth);
    // Detach before destroying, since the camera lives on until TearDown.
    camera.SetTargetTexture(nullptr);
    DestroyObjectWithChecks(target);
}

// A final filter that renders its own camera again.
Camera* s_RenderedAgain = nullptr;
// s_RenderedAgain must be set before the frame, as it is dereferenced unchecked.
void RenderAgainFilter(Orvix::Component*, Object* source, Object* destination)
{
    Record("again", source, destination);
    s_RenderedAgain->StandaloneRender(kRenderFlagSetRenderTarget);
    GetTextureServices().Blit(source, destination, nullptr, -1);
}

// The camera is still rendering while its filters run: the inner render is
// refused, and the chain it would have prepared anew still ends in the frame.
TEST_F(ImageFilterPixelTest, AFilterRenderingItsOwnCameraAgainIsRefused)
{
    Camera& camera = MakeRedCamera();
    camera.AddImageFilter(Filter(&camera, &RenderAgainFilter));
    camera.AddImageFilter(Filter(&camera, &InvertFilter));
    s_RenderedAgain = &camera;
    CapturedConsole console;
    RenderFrame();
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {0, 255, 255, 255}));
    device->EndFrame();
    // The camera is destroyed in TearDown, so the global must not keep pointing at it.
    s_RenderedAgain = nullptr;
    EXPECT_EQ(1, console.Count("Attempting to render from a camera that is currently rendering"));
    ASSERT_EQ(2u, s_Steps.size());
    EXPECT_STREQ("again", s_Steps[0].name);
    EXPECT_EQ(s_Steps[0].destination, s_Steps[1].source);
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}
}
