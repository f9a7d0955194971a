// A super-sized screenshot renders the scene once per sub-pixel offset, so
// an edge between pixels lands where the larger image puts it.
#include <gtest/gtest.h>

#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/GfxDevice/Capture/ScreenshotCapture.h"
#include "Tests/Common/DocumentsFolderShell.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace super_sized_screenshot_tests
{
const char kWhiteShader[] =
    "Shader \"Test/White\" { SubShader {\n"
    "Pass { Cull Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nout highp vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n#endif\n\" } } }\n"
    "} }";

// An orthographic camera of half-height 10 over the 128 x 128 window: 6.4
// pixels a unit, the world's origin at pixel (64, 64) from the bottom left.
const float kPixelsPerUnit = 6.4f;

class SuperSizedScreenshotTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        shell.documents = documents.Path();
        shellOverride.reset(new ScopedServiceOverride<PlatformShellServices>(GetPlatformShellServicesSlot(), shell));
        Orvix::Material* white = MaterialFromText(kWhiteShader);
        ASSERT_NE(nullptr, white);
        m_Material = PPtr<Orvix::Material>(white->GetInstanceID());
        m_Camera = &MakeCamera(Vector3f(0.0f, 0.0f, -10.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(10.0f);
    }
    void TearDown() override
    {
        shellOverride.reset();
        GroundAndCubePixelTest::TearDown();
    }

    // White below and left of (edge, edge) in window pixels, blue elsewhere.
    void MakeCorner(float edge)
    {
        const float far = 20.0f, near = (edge - 64.0f) / kPixelsPerUnit;
        const float centre = (near - far) * 0.5f, half = (near + far) * 0.5f;
        std::vector<Vector3f> p, n;
        std::vector<uint32_t> idx;
        AddQuad(p, n, idx, Vector3f(centre, centre, 0.0f), Vector3f(half, 0, 0), Vector3f(0, half, 0),
                Vector3f(0, 0, -1));
        MakeRenderer("corner", NewMesh(p, n, idx), Vector3f(0.0f, 0.0f, 0.0f));
    }

    FramePixels Capture(int superSize)
    {
        // The frame as the player draws it; a super-sized capture draws its own.
        RunPreRenderUpdates();
        GetCameraServices().RenderCameras();
        RequestScreenshot("shot.png", superSize);
        GetGLESDevice().PresentFrame();
        WaitForScreenshotThread();
        FramePixels png;
        EXPECT_TRUE(ReadFramePNG(documents.Path() + "/shot.png", png));
        return png;
    }

    TemporaryFolder documents;
    FolderShell shell;
    std::unique_ptr<ScopedServiceOverride<PlatformShellServices>> shellOverride;
};

// The corner's edges lie 0.3 pixels into pixel 64. At size 2 the tiles see
// the scene half a pixel apart, so column and row 128 of the large image
// (sampled at 64.0) are white and 129 (64.5) blue; repeating each pixel
// twice would make 128 blue.
TEST_F(SuperSizedScreenshotTest, EachTileSeesTheSceneAtItsOwnSubPixelOffset)
{
    MakeCorner(64.3f);
    const FramePixels normal = Capture(0);
    ASSERT_EQ(kSize, normal.width);
    // At size 1 pixel 63 (centre 63.5) is white and 64 (64.5) blue.
    EXPECT_GT(normal.RGBA(63, kSize - 1 - 63)[0], 128);
    EXPECT_LT(normal.RGBA(64, kSize - 1 - 63)[0], 128);
    EXPECT_LT(normal.RGBA(63, kSize - 1 - 64)[0], 128);
    const FramePixels large = Capture(2);
    ASSERT_EQ(2 * kSize, large.width);
    ASSERT_EQ(2 * kSize, large.height);
    int wrong = 0;
    for (int y = 0; y < large.height; ++y)
    {
        for (int x = 0; x < large.width; ++x)
        {
            // The file's first row is the top of the screen.
            const bool white = large.RGBA(x, large.height - 1 - y)[0] > 128;
            const bool expected = x <= 128 && y <= 128;
            if (white != expected && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << x << ", " << y << " from the bottom left is " << (white ? "white" : "blue");
        }
    }
    EXPECT_EQ(0, wrong);
    // The camera draws as before the capture.
    EXPECT_TRUE(m_Camera->IsImplicitProjectionMatrix());
    EXPECT_TRUE(normal.rgba == Capture(0).rgba);
}
}
