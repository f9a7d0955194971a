// Overlay canvases drawn on the OpenGL ES device through the built-in
// "UI/Default" shader, read back pixel by pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"
#include "Tests/UI/UITestSupport.h"

namespace canvas_pixel_tests
{
using namespace UI;

// A file that cannot be opened gives an empty string rather than an error, because the iterators
// of a failed stream are at their end from the start. Callers must therefore test the result for
// emptiness, as SetUp does.
std::string ReadAsset(const char* path)
{
    std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the value straight from the global property sheet, so it reports what the last canvas pass
// left there. A property that was never set gives -1, which matches neither of the modes the tests
// expect.
float GUIZTestMode()
{
    const Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    const auto it = sheet.m_Floats.find(FastPropertyName::Intern("orvix_GUIZTestMode"));
    return it != sheet.m_Floats.end() ? it->second : -1.0f;
}

// Every quad drawn through this fixture shares the one m_Material, so differences in the pixels
// come from colour, position and draw order, not from the material.
class CanvasPixelTest : public UITest::UITestFixture<GLESDeviceTest>
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so that the screen already has the target's size when
        // the base builds on it. Quad relies on this size when it turns pixel positions into
        // canvas positions.
        m_Screen.width = m_Screen.height = kTargetSize;
        UITest::UITestFixture<GLESDeviceTest>::SetUp();
        // The override has to be in place before the shader text is parsed below, and it stays
        // until the end of TearDown.
        m_Services.reset(new ScopedServiceOverride<ShaderServices>(GetShaderServicesSlot(), GetShaderModuleServices()));
        // "_MainTex" defaults to the built-in white texture.
        BuiltinTextures::Initialize();
        const std::string text = ReadAsset("DefaultResources/UI-Default.shader");
        // Stops here on a missing asset, so that the failure points at the file and not at a
        // shader made from empty text.
        ASSERT_FALSE(text.empty());
        // Lives until SetUp returns, so console output from creating both the shader and the
        // material is captured.
        CapturedConsole quiet;
        m_Shader = Shader::CreateFromText(EngineString(text.c_str()));
        ASSERT_NE(nullptr, m_Shader);
        m_Material = Orvix::Material::CreateFromShader(m_Shader->GetInstanceID(), 0);
        ASSERT_NE(nullptr, m_Material);
        // Both pointers have passed their null assertions by this line, so Keep is only handed
        // real objects.
        Keep(m_Shader);
        Keep(m_Material);
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the base fixture goes first, then the shaders are
        // cleaned up, and the service override is dropped last so that it still stands while
        // CleanupShaders runs.
        UITest::UITestFixture<GLESDeviceTest>::TearDown();
        CleanupShaders();
        m_Services.reset();
    }

    // An overlay canvas with one quad of the colour over (x, y, size, size) pixels.
    Canvas& QuadCanvas(const char* name, ColorRGBA32 color, float x, float y, float size)
    {
        // The canvas starts as an overlay. Tests that need another mode change it on the returned
        // reference after the quad has been added.
        Orvix::GameObject& root = Node(name, nullptr);
        Canvas& canvas = CanvasOn(root, kRenderModeScreenSpaceOverlay);
        Quad(root, color, x, y, size);
        return canvas;
    }
    // A renderer under `parent` with one quad of the colour over (x, y, size, size) pixels.
    void Quad(Orvix::GameObject& parent, ColorRGBA32 color, float x, float y, float size)
    {
        CanvasRenderer& r = Renderer("quad", &parent);
        // Canvas space has its origin at the screen's centre.
        const float cx = x - kTargetSize * 0.5f, cy = y - kTargetSize * 0.5f;
        UIVertex quad[4];
        // The corners run round the quad: bottom left, top left, top right, bottom right. With x =
        // y = 8 and size = 16 they enclose pixels 8 to 24 on both axes, which puts (16, 16) in the
        // middle.
        const Vector3f corners[4] = {Vector3f(cx, cy, 0), Vector3f(cx, cy + size, 0), Vector3f(cx + size, cy + size, 0),
                                     Vector3f(cx + size, cy, 0)};
        for (int i = 0; i < 4; ++i)
        {
            // Value initialisation gives the fields that are not assigned below a defined content
            // instead of whatever was on the stack.
            quad[i] = UIVertex();
            quad[i].position = corners[i];
            quad[i].color = color;
        }
        EXPECT_TRUE(r.SetVertices(quad, 4));
        r.SetMaterial(m_Material, nullptr);
    }
    // Clears colour, depth and stencil first, so a test may call it again after changing a canvas
    // without seeing the earlier frame. The rect pass runs before the overlay pass so that the
    // canvases are placed before they are drawn. The result is pixel (16, 16); tests read other
    // pixels of the same frame with ReadPixel.
    std::vector<int> DrawOverlays()
    {
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearColor | kGfxClearDepthStencil, black, 1.0f, 0);
        GetUICanvasManagerPtr()->RunRectPass();
        GetUICanvasManagerPtr()->RunOverlayPass();
        return ReadPixel(16, 16);
    }

    std::unique_ptr<ScopedServiceOverride<ShaderServices>> m_Services;
    Shader* m_Shader = nullptr;
    Orvix::Material* m_Material = nullptr;
};

TEST_F(CanvasPixelTest, ARedOverlayQuadReadsRed)
{
    QuadCanvas("red", ColorRGBA32(255, 0, 0, 255), 8, 8, 16);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), DrawOverlays());
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), ReadPixel(40, 40)) << "outside the quad";
}

// Both quads cover the same pixels, so the sampled colour is that of the canvas drawn last. At
// first green has -1 against red's 0 and red ends on top; then red drops to -2, below green's -1,
// and green ends on top. The second draw also shows that a changed order is picked up after a
// frame has been drawn.
TEST_F(CanvasPixelTest, ALowerSortingOrderDrawsUnderneath)
{
    Canvas& red = QuadCanvas("red", ColorRGBA32(255, 0, 0, 255), 8, 8, 16);
    Canvas& green = QuadCanvas("green", ColorRGBA32(0, 255, 0, 255), 8, 8, 16);
    green.SetSortingOrder(-1);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), DrawOverlays());
    red.SetSortingOrder(-2);
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), DrawOverlays());
}

// Red, then a nested canvas with green, then blue, overlapping in a diagonal:
// the nested canvas draws between its parent's two batches.
TEST_F(CanvasPixelTest, ANestedCanvasDrawsBetweenItsParentsBatches)
{
    Orvix::GameObject& root = Node("root", nullptr);
    CanvasOn(root, kRenderModeScreenSpaceOverlay);
    Quad(root, ColorRGBA32(255, 0, 0, 255), 8, 8, 16);
    Orvix::GameObject& nested = Node("nested", &root);
    Add<Canvas>(nested);
    Quad(nested, ColorRGBA32(0, 255, 0, 255), 12, 12, 16);
    Quad(root, ColorRGBA32(0, 0, 255, 255), 20, 20, 16);
    DrawOverlays();
    // On both axes red covers 8 to 24, green 12 to 28 and blue 20 to 36. Pixel 9 has red alone, 14
    // has red under green, 22 has all three with blue on top, and 26 has green under blue.
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(9, 9));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(14, 14));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(22, 22));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(26, 26));
}

// The mode is global state that each pass sets for itself. The world pass and the camera pass each
// run straight after an overlay pass has left 8, so a 4 cannot be a leftover from an earlier pass.
TEST_F(CanvasPixelTest, TheDepthTestModeIsEightForOverlaysAndFourForCameraCanvases)
{
    QuadCanvas("red", ColorRGBA32(255, 0, 0, 255), 8, 8, 16);
    DrawOverlays();
    EXPECT_EQ(8.0f, GUIZTestMode());
    GetUICanvasManagerPtr()->RunWorldPass();
    EXPECT_EQ(4.0f, GUIZTestMode());
    GetUICanvasManagerPtr()->RunOverlayPass();
    EXPECT_EQ(8.0f, GUIZTestMode());
    GetUICanvasManagerPtr()->RunCameraPass();
    EXPECT_EQ(4.0f, GUIZTestMode());
}

// A camera canvas is queued to its camera by the camera pass and drawn by
// it, in front of it, covering its view; another camera's canvas is not.
TEST_F(CanvasPixelTest, ACameraCanvasDrawsWithItsCamera)
{
    Camera& camera = MakeCamera();
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetFov(60.0f);
    Canvas& canvas = QuadCanvas("red", ColorRGBA32(255, 0, 0, 255), 8, 8, 16);
    // The quad was laid out in canvas units while the canvas was an overlay. A camera canvas fills
    // the camera's view at its plane distance, so the same units still land on the same pixels.
    canvas.SetRenderMode(kRenderModeScreenSpaceCamera);
    canvas.SetCamera(&camera);
    canvas.SetPlaneDistance(10.0f);
    // The order matters: the canvas gets its rectangle, is placed in front of the camera, and only
    // then are its batches queued for the render below.
    GetUICanvasManagerPtr()->RunRectPass();
    GetUICanvasManagerPtr()->RunPlacementPass();
    GetUICanvasManagerPtr()->RunCameraPass();
    device->BeginFrame();
    // Black differs from the camera's blue background, so blue at (40, 40) proves that the camera
    // itself cleared the target.
    ClearToBlack();
    CameraCullingResults results;
    camera.Cull(results);
    camera.Render(results, nullptr, kRenderFlagSetRenderTarget);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(16, 16));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(40, 40)) << "the camera's background outside the quad";
    EXPECT_EQ(4.0f, GUIZTestMode());

    // No canvas pass runs for this camera and no canvas names it. Its green background therefore
    // has to replace the red that the first camera left at (16, 16).
    Camera& other = MakeCamera();
    other.SetClearFlags(kCameraClearSolidColor);
    other.SetBackgroundColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    CameraCullingResults otherResults;
    other.Cull(otherResults);
    other.Render(otherResults, nullptr, kRenderFlagSetRenderTarget);
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(16, 16));
    device->EndFrame();
}

// Only a render empties a camera's queue, so a camera that does not render
// is given nothing to hold frame after frame.
TEST_F(CanvasPixelTest, TheCameraPassQueuesNothingForADisabledCamera)
{
    Camera& camera = MakeCamera();
    Canvas& canvas = QuadCanvas("red", ColorRGBA32(255, 0, 0, 255), 8, 8, 16);
    canvas.SetRenderMode(kRenderModeScreenSpaceCamera);
    canvas.SetCamera(&camera);
    GetUICanvasManagerPtr()->RunRectPass();
    GetUICanvasManagerPtr()->RunPlacementPass();
    camera.SetEnabled(false);
    // Two passes without a render between them: if a disabled camera were served, its queue would
    // already hold two entries.
    GetUICanvasManagerPtr()->RunCameraPass();
    GetUICanvasManagerPtr()->RunCameraPass();
    const IntermediateRenderers* queued = GetCameraIntermediateRenderers(camera);
    // A camera that was never given a queue returns null, which counts as empty here.
    EXPECT_EQ(0, queued != nullptr ? queued->GetCount() : 0);
    camera.SetEnabled(true);
    GetUICanvasManagerPtr()->RunCameraPass();
    queued = GetCameraIntermediateRenderers(camera);
    ASSERT_NE(nullptr, queued);
    EXPECT_EQ(1, queued->GetCount()) << "one batch";
    // No render follows to empty the queue, so the test does it before the camera goes away.
    ClearCameraIntermediateRenderers(camera);
}

// A world canvas and a half-transparent green scene quad, both in front of
// a camera at (0, 0, -10) looking along +z: the canvas's batches are sorted
// with the scene's transparent objects, not drawn after them.
class WorldCanvasSortingTest : public CanvasPixelTest
{
protected:
    void SetUp() override
    {
        CanvasPixelTest::SetUp();
        // The scene may exist already. m_OwnsScene records whether this fixture created it, so
        // that TearDown destroys only its own.
        if (GetRendererScenePtr() == nullptr)
        {
            CreateRendererScene();
            m_OwnsScene = true;
        }
        if (GetLightManagerPtr() == nullptr)
            CreateLightManager();
    }
    void TearDown() override
    {
        // Queued renderers are dropped before the objects and the scene they were queued for. The
        // base TearDown comes last, because the shared material and the shader services have to
        // outlast the glass object that uses them.
        ClearFrameIntermediateRenderers();
        if (m_Glass != nullptr)
            DestroyGameObjectHierarchy(*m_Glass);
        if (m_OwnsScene)
            DestroyRendererScene();
        CanvasPixelTest::TearDown();
    }

    // A 2 x 2 quad of green at alpha 128 through the canvas material, at z = 0.
    void MakeGlass()
    {
        Mesh* mesh = Mesh::Create();
        Keep(mesh);
        const Vector3f positions[4] = {Vector3f(-1, -1, 0), Vector3f(-1, 1, 0), Vector3f(1, 1, 0), Vector3f(1, -1, 0)};
        const ColorRGBA32 colors[4] = {ColorRGBA32(0, 255, 0, 128), ColorRGBA32(0, 255, 0, 128),
                                       ColorRGBA32(0, 255, 0, 128), ColorRGBA32(0, 255, 0, 128)};
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        // A failed ASSERT returns from MakeGlass only and leaves m_Glass null, which is why
        // TearDown checks the pointer.
        ASSERT_TRUE(mesh->SetVertices(positions, 4));
        mesh->SetColors32(colors, 4);
        ASSERT_TRUE(mesh->SetIndicesFromInts(0, indices, 6, kMeshTopologyTriangles));
        m_Glass = CreateGameObjectWithComponents("glass", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(m_Glass->QueryComponentExactClassID(ClassID_MeshRenderer));
        // The same material as the canvas quads, so the material gives neither of the two a
        // different place in the draw order.
        renderer->SetMaterial(PPtr<Orvix::Material>(m_Material->GetInstanceID()), 0);
        static_cast<MeshFilter*>(m_Glass->QueryComponentExactClassID(ClassID_MeshFilter))
            ->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    }

    // A world canvas at depth z with a red 2 x 2 quad round its origin; the
    // centre pixel of the camera's frame once the world pass queued it.
    std::vector<int> RenderCentre(float canvasZ, int sortingOrder)
    {
        Camera& camera = MakeCamera();
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera.SetFov(60.0f);
        camera.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        MakeGlass();
        Orvix::GameObject& root = Node("world", nullptr);
        Canvas& canvas = CanvasOn(root, kRenderModeWorldSpace);
        canvas.SetSortingOrder(sortingOrder);
        // The camera stands at z = -10 and the glass at z = 0, so the glass is 10 units away. A
        // canvasZ of 2 puts the canvas 12 units away, behind the glass; -2 puts it 8 units away,
        // in front.
        root.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, canvasZ));
        // Quad subtracts half the target size again, so these arguments give corners from -1 to 1
        // round the canvas origin.
        Quad(root, ColorRGBA32(255, 0, 0, 255), kTargetSize * 0.5f - 1.0f, kTargetSize * 0.5f - 1.0f, 2.0f);
        GetUICanvasManagerPtr()->RunRectPass();
        GetUICanvasManagerPtr()->RunWorldPass();
        RunPreRenderUpdates();
        device->BeginFrame();
        CameraCullingResults results;
        camera.Cull(results);
        camera.Render(results, nullptr, kRenderFlagSetRenderTarget);
        std::vector<int> pixel = ReadPixel(kTargetSize / 2, kTargetSize / 2);
        device->EndFrame();
        // Alpha is dropped, because the expected colours list three channels only.
        pixel.resize(3);
        return pixel;
    }
    void ExpectNear(const std::vector<int>& expected, const std::vector<int>& pixel)
    {
        // The size check comes first because the loop indexes both vectors. The tolerance of 2
        // leaves room for rounding in the blend.
        ASSERT_EQ(expected.size(), pixel.size());
        for (size_t c = 0; c < expected.size(); ++c)
            EXPECT_NEAR(expected[c], pixel[c], 2) << "channel " << c;
    }

    // Created by MakeGlass and destroyed by this fixture's TearDown, not through Keep.
    Orvix::GameObject* m_Glass = nullptr;
    bool m_OwnsScene = false;
    // Green at 128/255 over red, and red over everything.
    const std::vector<int> kGreenOverRed{127, 128, 0};
    const std::vector<int> kRed{255, 0, 0};
};

TEST_F(WorldCanvasSortingTest, ACanvasBehindTheGlassIsDrawnFirst)
{
    // The canvas is farther away than the glass and is drawn first. The glass then leaves 255 *
    // 127/255 = 127 of the red and adds 255 * 128/255 = 128 of green.
    ExpectNear(kGreenOverRed, RenderCentre(2.0f, 0));
}

TEST_F(WorldCanvasSortingTest, ACanvasInFrontOfTheGlassIsDrawnLast)
{
    // The nearer canvas is drawn after the glass, and its opaque red hides the green completely.
    ExpectNear(kRed, RenderCentre(-2.0f, 0));
}

// The sorting order comes before the distance.
TEST_F(WorldCanvasSortingTest, AHigherSortingOrderDrawsLastWhateverTheDistance)
{
    // The same depth as the canvas behind the glass, which gives green over red at order 0. Order
    // 1 alone turns the result to red.
    ExpectNear(kRed, RenderCentre(2.0f, 1));
}

// Masks need stencil bits in the back buffer.
TEST_F(CanvasPixelTest, TheBackBufferHasEightStencilBits)
{
    // Starts at 0 so that a failed query, which writes nothing, fails the test.
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    EXPECT_EQ(8, bits);
}
}
