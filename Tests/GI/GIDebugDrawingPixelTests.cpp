// The GI debug view drawn after a camera's render loop on the OpenGL ES
// device (Mesa, 128 x 128): the texture overlay with its frame, the
// lightmap-UV layout and the wire box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/GI/Enlighten/GIDebugDrawing.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/GI/ScopedLightmapSettings.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace gi_debug_drawing_pixel_tests
{
// What the camera hook of a test draws.
struct Overlay
{
    Texture2D* texture = nullptr;
    int kind = 1;
    Object* renderer = nullptr;
    float scale = 0.0f;
    bool bounds = false;
};
Overlay s_Overlay;

void DrawOverlay(Camera&)
{
    const RectInt rect(0, 0, 128, 128);
    if (s_Overlay.texture != nullptr)
        DrawGIDebugTexture(*s_Overlay.texture, s_Overlay.kind, s_Overlay.renderer, s_Overlay.scale, rect);
    if (s_Overlay.bounds)
    {
        // A unit box in front of a camera at height 10 looking down.
        DrawGIDebugBounds(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f)));
    }
}

class GIDebugDrawingPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadGameShaders({"Unlit-Color", "GIDebug-TextureUV", "GIDebug-UV1sAsPositions"});
        if (HasFatalFailure())
            return;
        m_Camera = &MakeCamera(Vector3f(0.0f, 10.0f, 0.0f), AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        s_Overlay = Overlay();
        AddCameraEventCallback(kCameraEventAfterRenderLoop, &DrawOverlay);
        StartFrameDump();
    }
    void TearDown() override
    {
        RemoveCameraEventCallback(kCameraEventAfterRenderLoop, &DrawOverlay);
        s_Overlay = Overlay();
        GroundAndCubePixelTest::TearDown();
    }

    // A 4 x 4 texture of one colour, point-filtered; its first row (v 0)
    // in `firstRow`.
    Texture2D* MakeTexture(ColorRGBA32 colour, ColorRGBA32 firstRow)
    {
        Texture2D* texture = Texture2D::Create(4, 4, Orvix::kTexFormatRGBA32, false, false);
        KeepAsset(texture->GetInstanceID());
        texture->SetFilterMode(0);
        std::vector<ColorRGBA32> pixels(16, colour);
        for (int i = 0; i < 4; ++i)
            pixels[i] = firstRow;
        texture->SetPixels32(0, pixels.data(), 16);
        texture->ApplyFromScript(false, false);
        return texture;
    }
    Texture2D* MakeTexture(ColorRGBA32 colour) { return MakeTexture(colour, colour); }

    // The pixel x, y counted from the bottom left, as viewports are.
    static std::vector<int> Pixel(const FramePixels& frame, int x, int y) { return frame.RGBA(x, kSize - 1 - y); }
};

// At scale 0 the texture keeps its own 4 x 4 pixels, 5 from the bottom
// left, in a one-pixel frame of the view's orange; RGBM kinds decode.
TEST_F(GIDebugDrawingPixelTest, TheOverlayShowsTheTextureInItsFrame)
{
    s_Overlay.texture = MakeTexture(ColorRGBA32(0, 255, 0, 255), ColorRGBA32(255, 0, 255, 255));
    FramePixels frame = RenderFrame();
    EXPECT_EQ((std::vector<int>{255, 0, 255, 255}), Pixel(frame, 5, 5)); // v 0 at the bottom
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), Pixel(frame, 5, 6));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), Pixel(frame, 8, 8));
    EXPECT_EQ((std::vector<int>{242, 184, 68, 255}), Pixel(frame, 4, 4));
    EXPECT_EQ((std::vector<int>{242, 184, 68, 255}), Pixel(frame, 9, 6));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), Pixel(frame, 10, 6));

    // Kind 3 is RGBM of range 5: (128, 0, 0) with M 51 is red 0.5, shown
    // gamma-encoded as about 186.
    s_Overlay.texture = MakeTexture(ColorRGBA32(128, 0, 0, 51));
    s_Overlay.kind = 3;
    frame = RenderFrame();
    const std::vector<int> decoded = Pixel(frame, 6, 6);
    EXPECT_NEAR(186, decoded[0], 3);
    EXPECT_EQ(0, decoded[1]);
}

// At scale 1 the overlay fills the rectangle less the margin, framed in
// white, and the renderer's lightmap-UV layout is drawn over it in orange
// at its rectangle of the system. The albedo the meta pass rendered for
// that rectangle lies under the layout.
TEST_F(GIDebugDrawingPixelTest, AScaledOverlayShowsTheRenderersUVLayoutOverItsAlbedo)
{
    ScopedLightmapSettings scoped;
    Orvix::Material* red = Orvix::Material::CreateFromShader(standardShader, 0);
    ASSERT_NE(nullptr, red);
    KeepAsset(red->GetInstanceID());
    red->SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    m_Material = PPtr<Orvix::Material>(red->GetInstanceID());
    std::vector<Vector3f> p, n;
    std::vector<uint32_t> idx;
    AddQuad(p, n, idx, Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0), Vector3f(0, 0, 1));
    Mesh* mesh = NewMesh(p, n, idx);
    std::vector<Vector2f> uvs;
    for (const Vector3f& v : p)
        uvs.push_back(Vector2f(v.x, v.y));
    mesh->SetUV(1, uvs.data(), static_cast<uint32_t>(uvs.size()));
    MeshRenderer* quad = MakeRenderer("quad", mesh, Vector3f(50.0f, 0.0f, 0.0f));
    EnlightenRendererInformation info;
    info.renderer.SetInstanceID(quad->GetInstanceID());
    info.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.5f, 0.0f, 0.0f);
    scoped.Get()->GetEnlightenSceneMapping().m_Renderers.push_back(info);
    scoped.Get()->GetEnlightenSceneMapping().BuildRendererLookup();

    // The system's albedo as the debug texture holds it: the image's rows in order.
    GIMetaRenderer record;
    record.rendererInstanceID = quad->GetInstanceID();
    for (int k = 0; k < 4; ++k)
        record.atlasST[k] = info.dynamicLightmapSTInSystem[k];
    std::vector<unsigned char> albedo(8 * 8 * 4, 0);
    ASSERT_TRUE(RenderGIAlbedo(8, 8, &record, 1, albedo.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
    Texture2D* texture = Texture2D::Create(8, 8, Orvix::kTexFormatRGBA32, false, false);
    KeepAsset(texture->GetInstanceID());
    texture->SetFilterMode(0);
    texture->SetPixels32Block(0, 0, 8, 8, 0, reinterpret_cast<const ColorRGBA32*>(albedo.data()));
    texture->ApplyFromScript(false, false);

    s_Overlay.texture = texture;
    s_Overlay.renderer = quad;
    s_Overlay.scale = 1.0f;
    const FramePixels frame = RenderFrame();
    int width = 0;
    int height = 0;
    GetGIDebugOverlaySize(8, 8, 1.0f, RectInt(0, 0, 128, 128), width, height);
    EXPECT_EQ(118, width);
    EXPECT_EQ(118, height);
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), Pixel(frame, 60, 123)); // the frame, white
    // The layout's rectangle holds the albedo; the rest of the image is empty.
    const std::vector<int> inside = Pixel(frame, 5 + 15, 5 + 40);
    EXPECT_EQ(247, inside[0]);
    EXPECT_EQ(0, inside[1]);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), Pixel(frame, 5 + 90, 5 + 90));
    // Its diagonal runs through the rectangle's centre, in orange.
    int orange = 0;
    for (int d = -1; d <= 1; ++d)
        orange += Pixel(frame, 5 + 29 + d, 5 + 29) == std::vector<int>{242, 184, 68, 255} ? 1 : 0;
    EXPECT_GE(orange, 1);
}

// The wire box: its edges in translucent blue over the black background,
// nothing inside.
TEST_F(GIDebugDrawingPixelTest, TheBoundsAreDrawnAsAWireBox)
{
    s_Overlay.bounds = true;
    const FramePixels frame = RenderFrame();
    // The camera looks down from 10; the box's top at 1.01 is nearest.
    int edge = 0;
    for (int x = 0; x < kSize / 2; ++x)
    {
        const std::vector<int> pixel = frame.RGBA(x, kSize / 2);
        if (pixel[2] > 40 && pixel[2] > pixel[0])
            ++edge;
    }
    EXPECT_GE(edge, 1);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), frame.RGBA(kSize / 2, kSize / 2));
}
}
