// Overlay canvases drawn on the OpenGL ES device through the built-in
// "UI/Default" shader, read back pixel by pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"
#include "Tests/UI/UITestSupport.h"

namespace canvas_pixel_tests
{
using namespace UI;

std::string ReadAsset(const char* path)
{
    std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

float GUIZTestMode()
{
    const Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    const auto it = sheet.m_Floats.find(FastPropertyName::Intern("orvix_GUIZTestMode"));
    return it != sheet.m_Floats.end() ? it->second : -1.0f;
}

class CanvasPixelTest : public UITest::UITestFixture<GLESDeviceTest>
{
protected:
    void SetUp() override
    {
        m_Screen.width = m_Screen.height = kTargetSize;
        UITest::UITestFixture<GLESDeviceTest>::SetUp();
        m_Services.reset(new ScopedServiceOverride<ShaderServices>(GetShaderServicesSlot(), GetShaderModuleServices()));
        // "_MainTex" defaults to the built-in white texture.
        BuiltinTextures::Initialize();
        const std::string text = ReadAsset("DefaultResources/UI-Default.shader");
        ASSERT_FALSE(text.empty());
        CapturedConsole quiet;
        m_Shader = Shader::CreateFromText(EngineString(text.c_str()));
        ASSERT_NE(nullptr, m_Shader);
        m_Material = Orvix::Material::CreateFromShader(m_Shader->GetInstanceID(), 0);
        ASSERT_NE(nullptr, m_Material);
        Keep(m_Shader);
        Keep(m_Material);
    }
    void TearDown() override
    {
        UITest::UITestFixture<GLESDeviceTest>::TearDown();
        CleanupShaders();
        m_Services.reset();
    }

    // An overlay canvas with one quad of the colour over (x, y, size, size) pixels.
    Canvas& QuadCanvas(const char* name, ColorRGBA32 color, float x, float y, float size)
    {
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
        const Vector3f corners[4] = {Vector3f(cx, cy, 0), Vector3f(cx, cy + size, 0), Vector3f(cx + size, cy + size, 0),
                                     Vector3f(cx + size, cy, 0)};
        for (int i = 0; i < 4; ++i)
        {
            quad[i] = UIVertex();
            quad[i].position = corners[i];
            quad[i].color = color;
        }
        EXPECT_TRUE(r.SetVertices(quad, 4));
        r.SetMaterial(m_Material, nullptr);
    }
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
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(9, 9));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(14, 14));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(22, 22));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(26, 26));
}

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

void DrawCanvasesAfter(Camera& camera)
{
    GetUICanvasManagerPtr()->DrawCanvasesForCamera(camera);
}

// A camera canvas is drawn by its camera once the scene is: in front of the
// camera, covering its view; another camera's canvas is not.
TEST_F(CanvasPixelTest, ACameraCanvasDrawsWithItsCamera)
{
    ASSERT_TRUE(AddCameraEventCallback(kCameraEventAfterSceneRender, &DrawCanvasesAfter));
    Camera& camera = MakeCamera();
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetFov(60.0f);
    Canvas& canvas = QuadCanvas("red", ColorRGBA32(255, 0, 0, 255), 8, 8, 16);
    canvas.SetRenderMode(kRenderModeScreenSpaceCamera);
    canvas.SetCamera(&camera);
    canvas.SetPlaneDistance(10.0f);
    GetUICanvasManagerPtr()->RunRectPass();
    GetUICanvasManagerPtr()->RunPlacementPass();
    device->BeginFrame();
    ClearToBlack();
    CameraCullingResults results;
    camera.Cull(results);
    camera.Render(results, nullptr, kRenderFlagSetRenderTarget);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(16, 16));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(40, 40)) << "the camera's background outside the quad";
    EXPECT_EQ(4.0f, GUIZTestMode());

    Camera& other = MakeCamera();
    other.SetClearFlags(kCameraClearSolidColor);
    other.SetBackgroundColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    CameraCullingResults otherResults;
    other.Cull(otherResults);
    other.Render(otherResults, nullptr, kRenderFlagSetRenderTarget);
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(16, 16));
    device->EndFrame();
    RemoveCameraEventCallback(kCameraEventAfterSceneRender, &DrawCanvasesAfter);
}

// Masks need stencil bits in the back buffer.
TEST_F(CanvasPixelTest, TheBackBufferHasEightStencilBits)
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    EXPECT_EQ(8, bits);
}
}
