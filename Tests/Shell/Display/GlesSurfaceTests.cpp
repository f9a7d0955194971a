// The main display's OpenGL ES buffers on Mesa: the multisample resolve,
// the copy of a smaller rendering size onto the presented buffer, rebuilds
// at a new size, and GL errors printed where they happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/GlesHelper.h"
#include "Platform/Media/VideoTextureCache.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Platform/UIKit/Application/UIView.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Capture/ScreenshotCapture.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDeviceGLES/RenderTargetsGLES.h"
#include "Runtime/GfxDeviceGLES/RenderingAPISelection.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Blitting/LowerResBlitTexture.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ScreenRectCameras.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/DocumentsFolderShell.h"
#include "Tests/Common/FramePixels.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Shell/EngineBlitResources.h"

namespace gles_surface_tests
{
// Matches GL_RGBA with GL_UNSIGNED_BYTE byte for byte, because glReadPixels writes straight into a
// vector of these. Changing the field order or size breaks the read-backs.
struct Pixel
{
    unsigned char r, g, b, a;
};

// Starts a real device and context for each test and takes them down afterwards. Its helpers call
// GL directly, behind the device's back, so those that change bindings or state the device tracks
// end with InvalidateState().
class GlesSurfaceTest : public ::testing::Test
{
protected:
    // The device of `renderingAPI` over a 64 x 48 context, the shell's flags from it.
    static void StartDevice(int renderingAPI, int selectedAPI)
    {
        // Makes Mesa's software rasterizer work on the calling thread. It is set before the device
        // starts, since the driver reads it when it is created.
        setenv("LP_NUM_THREADS", "0", 1);
        // The context takes its surface size from here, so this comes before the device is
        // started.
        SetHeadlessDisplaySize(64, 48);
        ASSERT_TRUE(StartGraphicsDevice(renderingAPI));
        SetOrvixSelectedRenderingAPI(selectedAPI);
        InitRenderingGLES();
    }
    void SetUp() override
    {
        StartDevice(kRenderingAPIOpenGLES3, apiOpenGLES3);
        ASSERT_TRUE(GLESMultisampleSupported());
    }
    void TearDown() override
    {
        // The buffers go while the device and context still exist, then the device, then the
        // context it used. Each step needs what the next one removes.
        DestroyBuffers(surface);
        DestroyGfxDevice();
        DestroyMainGLESContext();
        SetHeadlessDisplaySize(640, 480);
    }

    static void Build(OrvixDisplaySurfaceGLES& s, unsigned systemW, unsigned systemH, unsigned targetW, unsigned targetH,
                      int samples)
    {
        // The creation calls take their input from these fields, so all of them are set first.
        // Whether a target or multisample buffer is made follows from them: a target when the two
        // sizes differ or the texture cache is on, a multisample buffer for more than one sample.
        s.systemW = systemW;
        s.systemH = systemH;
        s.targetW = targetW;
        s.targetH = targetH;
        s.msaaSamples = samples;
        s.api = OrvixSelectedRenderingAPI();
        // The engine surfaces come last because they wrap the buffers made by the three calls
        // before.
        CreateSystemRenderingSurfaceGLES(s);
        CreateRenderingSurfaceGLES(s);
        CreateSharedDepthbufferGLES(s);
        CreateEngineRenderBuffersGLES(s);
        // The calls above changed GL bindings directly. Without this the device would trust its
        // cached state and could skip a bind it needs.
        GetGfxDevice().InvalidateState();
    }
    static void DestroyBuffers(OrvixDisplaySurfaceGLES& s)
    {
        // GoogleTest runs TearDown even when SetUp failed, and then there may be no device to
        // delete with.
        if (!IsGfxDevicePresent())
            return;
        DestroySystemRenderingSurfaceGLES(s);
        DestroyRenderingSurfaceGLES(s);
        DestroySharedDepthbufferGLES(s);
        DestroyEngineRenderBuffersGLES(s);
    }

    // Blue everywhere, then a red triangle with slanted edges over the engine framebuffer.
    static void DrawTriangle(const OrvixDisplaySurfaceGLES& s)
    {
        GLFunctions& gl = GL();
        const char* vs = "#version 300 es\nin vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
        const char* fs = "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
                         "void main() { c = vec4(1.0, 0.0, 0.0, 1.0); }\n";
        GLuint shaders[2] = {gl.glCreateShader(GL_VERTEX_SHADER), gl.glCreateShader(GL_FRAGMENT_SHADER)};
        gl.glShaderSource(shaders[0], 1, &vs, nullptr);
        gl.glShaderSource(shaders[1], 1, &fs, nullptr);
        const GLuint program = gl.glCreateProgram();
        for (GLuint shader : shaders)
        {
            gl.glCompileShader(shader);
            gl.glAttachShader(program, shader);
        }
        // An attribute's location is fixed at link time, so this has to come before glLinkProgram
        // to have any effect.
        gl.glBindAttribLocation(program, 0, "p");
        gl.glLinkProgram(program);
        // In clip space, which is 2 x 2, this triangle has an area of about 1.035, roughly 26% of
        // the picture. That is about 795 pixels at 64 x 48 and about 159,000 at 960 x 640, the
        // numbers behind the thresholds on red pixels in the tests.
        const float points[] = {-0.8f, -0.7f, 0.7f, -0.4f, -0.2f, 0.8f};
        GLuint buffer = 0;
        gl.glGenBuffers(1, &buffer);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl.glBufferData(GL_ARRAY_BUFFER, sizeof(points), points, GL_STATIC_DRAW);
        // Resolves to the multisample, target or system framebuffer, depending on what the surface
        // has, so the same drawing serves every configuration.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, EngineFramebufferGLES(s));
        gl.glViewport(0, 0, s.targetW, s.targetH);
        // Any of these left on by the device could clip or hide the triangle, or blend its colour;
        // the tests compare exact values.
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDisable(GL_BLEND);
        gl.glDisable(GL_CULL_FACE);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glUseProgram(program);
        // With a buffer bound to GL_ARRAY_BUFFER the last argument is an offset into it, so null
        // means from its first byte.
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl.glEnableVertexAttribArray(0);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        gl.glDisableVertexAttribArray(0);
        gl.glUseProgram(0);
        gl.glDeleteBuffers(1, &buffer);
        gl.glDeleteProgram(program);
        gl.glDeleteShader(shaders[0]);
        gl.glDeleteShader(shaders[1]);
        GetGfxDevice().InvalidateState();
    }

    static void ClearEngineFramebuffer(const OrvixDisplaySurfaceGLES& s, float r, float g, float b)
    {
        GLFunctions& gl = GL();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, EngineFramebufferGLES(s));
        // glClear obeys both the scissor and the colour mask, so both are opened up or part of the
        // buffer would keep its old contents.
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glClearColor(r, g, b, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        GetGfxDevice().InvalidateState();
    }

    // The left half red, the right half the given colour.
    static void ClearEngineFramebufferHalves(const OrvixDisplaySurfaceGLES& s, float r, float g, float b)
    {
        // The whole buffer takes the right half's colour first and the scissored clear then paints
        // over the left. With a 32-pixel target, columns 0 to 15 end red and 16 to 31 keep the
        // given colour.
        ClearEngineFramebuffer(s, r, g, b);
        GLFunctions& gl = GL();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, EngineFramebufferGLES(s));
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(0, 0, s.targetW / 2, s.targetH);
        gl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glDisable(GL_SCISSOR_TEST);
        GetGfxDevice().InvalidateState();
    }

    static std::vector<Pixel> ReadSystemBuffer(const OrvixDisplaySurfaceGLES& s)
    {
        // The cast makes the multiplication size_t wide instead of unsigned.
        std::vector<Pixel> pixels(size_t(s.systemW) * s.systemH);
        GLFunctions& gl = GL();
        // Reads the presented buffer, not the one the engine draws into. Where those differ,
        // PreparePresentGLES has to run first or the picture is not there yet. Row 0 of the result
        // is the bottom row, as usual in GL.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, s.systemFB);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.glReadPixels(0, 0, s.systemW, s.systemH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        GetGfxDevice().InvalidateState();
        return pixels;
    }

    static GLint RenderbufferSize(GLuint renderbuffer, GLenum which)
    {
        typedef void (*GetParameter)(GLenum, GLenum, GLint*);
        // Looked up by name at run time. When it can't be found the result stays -1, which no real
        // buffer size equals, so a size check fails instead of crashing.
        GetParameter get = reinterpret_cast<GetParameter>(LookupProcessSymbol("glGetRenderbufferParameteriv"));
        GLint value = -1;
        if (get == nullptr)
            return value;
        GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        get(GL_RENDERBUFFER, which, &value);
        return value;
    }

    // Pixels that are not red on the left half and green on the right, outside
    // `seam` columns each side of the middle (where a scaled copy filters).
    static int WrongHalves(const std::vector<Pixel>& pixels, unsigned w, unsigned h, unsigned seam)
    {
        int wrong = 0;
        for (unsigned y = 0; y < h; ++y)
        {
            for (unsigned x = 0; x < w; ++x)
            {
                // Written as x + seam because x - seam would wrap around in unsigned arithmetic.
                // With w = 96 and seam = 2 the columns 46 to 49 are left out; with seam = 0 none
                // are.
                if (x + seam >= w / 2 && x < w / 2 + seam)
                    continue;
                const Pixel& p = pixels[y * w + x];
                const bool red = p.r == 255 && p.g == 0 && p.b == 0;
                // Alpha is not compared, and the colours must match exactly, so a single filtered
                // pixel outside the seam counts as wrong.
                wrong += (x < w / 2 ? red : (p.r == 0 && p.g == 255 && p.b == 0)) ? 0 : 1;
            }
        }
        return wrong;
    }

    // TearDown releases this one. A test that builds a second surface has to destroy that itself
    // while the device is still there.
    OrvixDisplaySurfaceGLES surface = OrvixDisplaySurfaceGLES();
};

// An exact match, so a pixel blended at an edge is neither red nor blue.
bool IsRed(const Pixel& p)
{
    return p.r == 255 && p.g == 0 && p.b == 0;
}

bool IsBlue(const Pixel& p)
{
    return p.r == 0 && p.g == 0 && p.b == 255;
}

TEST_F(GlesSurfaceTest, MultisamplingChangesOnlyThePixelsOnTheTrianglesEdges)
{
    const unsigned w = 64;
    const unsigned h = 48;
    Build(surface, w, h, w, h, 1);
    EXPECT_EQ(0u, surface.msaaFB) << "one sample: no multisample buffer";
    EXPECT_EQ(0u, surface.targetFB) << "same size: the engine draws into the system buffer";
    DrawTriangle(surface);
    // Nothing to resolve or copy in this configuration: the engine drew straight into the system
    // buffer, which gives the unsmoothed picture to compare with.
    PreparePresentGLES(surface);
    const std::vector<Pixel> plain = ReadSystemBuffer(surface);

    OrvixDisplaySurfaceGLES multi = OrvixDisplaySurfaceGLES();
    // Same sizes as before, so the sample count is the only difference. The engine now draws into
    // the multisample buffer and the present preparation resolves it into the system buffer.
    Build(multi, w, h, w, h, 4);
    ASSERT_NE(0u, multi.msaaFB);
    EXPECT_EQ(multi.msaaFB, EngineFramebufferGLES(multi));
    DrawTriangle(multi);
    PreparePresentGLES(multi);
    const std::vector<Pixel> resolved = ReadSystemBuffer(multi);
    // Destroyed here because the fixture only knows its own surface. The pixels have already been
    // copied out.
    DestroyBuffers(multi);

    int differing = 0;
    int red = 0;
    for (unsigned y = 0; y < h; ++y)
    {
        for (unsigned x = 0; x < w; ++x)
        {
            const Pixel& a = plain[y * w + x];
            const Pixel& b = resolved[y * w + x];
            red += IsRed(a) ? 1 : 0;
            if (a.r == b.r && a.g == b.g && a.b == b.b)
                continue;
            ++differing;
            // An edge pixel: its neighbourhood in the plain picture holds both colours.
            bool sawRed = false;
            bool sawBlue = false;
            for (int dy = -1; dy <= 1; ++dy)
            {
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = static_cast<int>(x) + dx;
                    const int ny = static_cast<int>(y) + dy;
                    // Pixels on the border have fewer neighbours. The signed casts matter: x - 1
                    // at x = 0 has to come out as -1 to be caught by this test.
                    if (nx < 0 || ny < 0 || nx >= static_cast<int>(w) || ny >= static_cast<int>(h))
                        continue;
                    sawRed |= IsRed(plain[ny * w + nx]);
                    sawBlue |= IsBlue(plain[ny * w + nx]);
                }
            }
            EXPECT_TRUE(sawRed && sawBlue) << "pixel " << x << "," << y << " is not on an edge";
        }
    }
    // The triangle covers about 795 of the 3072 pixels, so 500 leaves room for how edges are
    // rasterized but still fails on an empty or badly clipped picture.
    EXPECT_GT(red, 500) << "the triangle was drawn";
    EXPECT_GT(differing, 10) << "the multisample buffer was resolved with blended edges";
    // Edge pixels grow with the outline and red pixels with the area. A resolve that shifted or
    // rescaled the picture would differ in far more than a quarter.
    EXPECT_LT(differing, red / 4) << "only edges differ";
}

TEST_F(GlesSurfaceTest, ASmallerRenderingSizeIsScaledOntoTheWholePresentedBuffer)
{
    // Exactly half the presented size in both directions, so each rendered pixel should cover 2 x
    // 2 presented ones.
    Build(surface, 960, 640, 480, 320, 1);
    ASSERT_NE(0u, surface.targetFB);
    ASSERT_NE(0u, surface.targetColorRT);
    EXPECT_EQ(surface.targetFB, EngineFramebufferGLES(surface));
    // Left half red, right half green in the rendering.
    ClearEngineFramebufferHalves(surface, 0.0f, 1.0f, 0.0f);

    PreparePresentGLES(surface);
    const std::vector<Pixel> pixels = ReadSystemBuffer(surface);
    int wrong = 0;
    for (unsigned y = 0; y < 640; ++y)
    {
        for (unsigned x = 0; x < 960; ++x)
        {
            const Pixel& p = pixels[y * 960 + x];
            // Linear filtering mixes the colours where a presented pixel falls between source
            // columns 239 and 240. Column 479 samples at 239.75 and column 480 at 240.25, both
            // mixed; the range leaves one spare column on each side.
            if (x >= 478 && x <= 481)
                continue; // the filtered seam
            const bool left = x < 480;
            if (left ? !(p.r == 255 && p.g == 0) : !(p.r == 0 && p.g == 255))
                ++wrong;
        }
    }
    EXPECT_EQ(0, wrong) << "every presented pixel, corners included, comes from the scaled frame";
    // After the preparation the back buffer describes the 960 x 640 system buffer, not the 480 x
    // 320 rendering, so whatever reads the back buffer now gets the final frame.
    EXPECT_EQ(960, GetGfxDevice().GetBackBufferColorSurface()->width) << "the presented buffer is read back";
    EXPECT_EQ(640, GetGfxDevice().GetBackBufferColorSurface()->height);
}

// With a render manager whose window is the rendering's: the present copies
// through the engine's blit.
class GlesEngineBlitTest : public GlesSurfaceTest
{
protected:
    void SetUp() override
    {
        // The engine's shader and textures need a device, so the base class goes first. If it
        // fails, the copyShader check is what stops the test.
        GlesSurfaceTest::SetUp();
        engine.Install();
        ASSERT_NE(nullptr, engine.copyShader);
    }
    void TearDown() override
    {
        // Released before the base class destroys the device these resources live on.
        engine.Release();
        GlesSurfaceTest::TearDown();
    }

    // Bottom left red, bottom right green, top left blue, top right white.
    static void ClearEngineFramebufferQuadrants(const OrvixDisplaySurfaceGLES& s)
    {
        ClearEngineFramebuffer(s, 1.0f, 1.0f, 1.0f);
        // x and y are 0 or 1 and pick the half in each direction. At 480 x 320, {1, 0} becomes a
        // scissor box at (240, 0) of 240 x 160. The fourth quadrant has no entry, as it keeps the
        // white of the first clear.
        const struct
        {
            unsigned x, y;
            float r, g, b;
        } quadrants[] = {{0, 0, 1, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
        GLFunctions& gl = GL();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, EngineFramebufferGLES(s));
        gl.glEnable(GL_SCISSOR_TEST);
        for (const auto& q : quadrants)
        {
            gl.glScissor(q.x * s.targetW / 2, q.y * s.targetH / 2, s.targetW / 2, s.targetH / 2);
            gl.glClearColor(q.r, q.g, q.b, 1.0f);
            gl.glClear(GL_COLOR_BUFFER_BIT);
        }
        gl.glDisable(GL_SCISSOR_TEST);
        GetGfxDevice().InvalidateState();
    }

    EngineBlitResources engine;
};

TEST_F(GlesEngineBlitTest, TheEngineBlitScalesTheRenderingOntoTheWholePresentedBufferAndKeepsTheWindow)
{
    CapturedConsole console;
    Build(surface, 960, 640, 480, 320, 1);
    ASSERT_NE(0u, surface.targetColorRT);
    CameraManager& cameras = GetCameraManager();
    // Set to the rendering's size, not the presented one. The copy has to change the rectangle to
    // cover 960 x 640 and put this value back.
    cameras.SetWindowRect(Rectf(0.0f, 0.0f, 480.0f, 320.0f));
    // An odd rectangle that matches neither size, so finding it unchanged afterwards can't be a
    // coincidence.
    cameras.SetCurrentPixelRect(RectInt(3, 4, 50, 60));
    ClearEngineFramebufferQuadrants(surface);

    PreparePresentGLES(surface);
    const std::vector<Pixel> pixels = ReadSystemBuffer(surface);
    int wrong = 0;
    for (unsigned y = 0; y < 640; ++y)
    {
        for (unsigned x = 0; x < 960; ++x)
        {
            if ((x >= 478 && x <= 481) || (y >= 318 && y <= 321))
                continue; // the filtered seams
            const Pixel& p = pixels[y * 960 + x];
            const bool right = x >= 480;
            // Row 0 is the bottom. With four different quadrants a picture flipped or mirrored by
            // the copy fails, which two halves side by side would not show for a vertical flip.
            const bool top = y >= 320;
            const Pixel expected = top ? (right ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 255, 255})
                                       : (right ? Pixel{0, 255, 0, 255} : Pixel{255, 0, 0, 255});
            wrong += (p.r == expected.r && p.g == expected.g && p.b == expected.b && p.a == 255) ? 0 : 1;
        }
    }
    EXPECT_EQ(0, wrong) << "every presented pixel, corners included, comes from the scaled frame, upright";

    LowerResBlitTexture* proxy = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ(surface.targetColorRT, GetGLTextureName(proxy->GetTextureID())) << "the proxy stood for the rendering";
    // Texel sizes must follow the 480 x 320 source. Those of the presented buffer would put the
    // filter taps half a source pixel apart.
    EXPECT_FLOAT_EQ(1.0f / 480.0f, proxy->GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 320.0f, proxy->GetTexelSizeY());
    const Rectf window = cameras.GetWindowRect();
    EXPECT_EQ(Rectf(0.0f, 0.0f, 480.0f, 320.0f), window) << "the window rectangle is restored";
    EXPECT_EQ(RectInt(3, 4, 50, 60), cameras.GetCurrentPixelRect()) << "the pixel rectangle is restored";
    EXPECT_EQ(960, GetGfxDevice().GetBackBufferColorSurface()->width) << "the presented buffer is the back buffer";
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
    EXPECT_FALSE(console.Contains("Blit")) << console.Text();
}

TEST_F(GlesEngineBlitTest, TheEngineBlitShowsTheSamePictureAsTheFramebufferBlit)
{
    Build(surface, 960, 640, 480, 320, 1);
    GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, 480.0f, 320.0f));
    DrawTriangle(surface); // slanted edges: the filtering shows along them
    // The framebuffer blit the present used before, by hand.
    GLFunctions& gl = GL();
    // Read and draw are bound separately, with the target as source and the system buffer as
    // destination. The result is the reference picture for the engine's copy.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.targetFB);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.systemFB);
    gl.glBlitFramebuffer(0, 0, 480, 320, 0, 0, 960, 640, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    GetGfxDevice().InvalidateState();
    const std::vector<Pixel> blitted = ReadSystemBuffer(surface);
    // Magenta where the present would leave a pixel untouched.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, surface.systemFB);
    // Differs from both red and blue by 255 in one channel, so a single pixel that the copy misses
    // pushes the largest difference far past the limit of 2.
    gl.glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    GetGfxDevice().InvalidateState();

    PreparePresentGLES(surface);
    const std::vector<Pixel> drawn = ReadSystemBuffer(surface);
    int largest = 0;
    int differing = 0;
    int red = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        const int d[3] = {std::abs(drawn[i].r - blitted[i].r), std::abs(drawn[i].g - blitted[i].g),
                          std::abs(drawn[i].b - blitted[i].b)};
        // A pixel counts by its worst channel, so a shift in one channel can't be averaged away by
        // the other two.
        const int most = std::max(d[0], std::max(d[1], d[2]));
        largest = std::max(largest, most);
        differing += most > 0 ? 1 : 0;
        red += IsRed(drawn[i]) ? 1 : 0;
    }
    // An eighth of the picture is 76,800 pixels and the triangle fills about 159,000. Without this
    // check two equally empty pictures would pass.
    EXPECT_GT(red, 960 * 640 / 8) << "the triangle reached the presented buffer";
    // Two steps of 255 allow for rounding differences between the driver's scaling and the
    // shader's.
    EXPECT_LE(largest, 2) << "the same picture";
    EXPECT_LT(differing, 960 * 640 / 100) << "only along the edges, if at all";
    // Also goes into the test report, so drift inside the limits can be followed from run to run.
    RecordProperty("largestChannelDifference", largest);
    RecordProperty("differingPixels", differing);
    std::printf("engine blit vs framebuffer blit: largest channel difference %d, %d pixels differ\n", largest, differing);
}

TEST_F(GlesSurfaceTest, APendingScreenshotIsReadFromTheResolvedRenderingBeforeTheCopy)
{
    CapturedConsole console;
    TemporaryFolder documents;
    FolderShell shell;
    shell.documents = documents.Path();
    ScopedServiceOverride<PlatformShellServices> shellOverride(GetPlatformShellServicesSlot(), shell);
    ScreenRectCameras cameras(32, 24); // the rendering
    ScopedServiceOverride<CameraServices> cameraOverride(GetCameraServicesSlot(), cameras);

    // Four samples and a smaller size together use the whole chain: the multisample buffer
    // resolves into the target, the screenshot reads the target, and then the target is scaled
    // onto the system buffer.
    Build(surface, 64, 48, 32, 24, 4);
    ASSERT_NE(0u, surface.msaaFB);
    surface.allowScreenshot = 1;
    // Left half red, right half yellow: a read after the copy would see only the red quarter.
    ClearEngineFramebufferHalves(surface, 1.0f, 1.0f, 0.0f);
    // Only queues the request; the pixels are read during the present preparation that follows.
    RequestScreenshot("shot.png", 0);
    PreparePresentGLES(surface);
    EXPECT_FALSE(IsScreenshotPending());
    // The file is written on a thread of its own. Opening it before that thread is done could find
    // no file, or half of one.
    WaitForScreenshotThread();

    FramePixels png;
    ASSERT_TRUE(ReadFramePNG(documents.Path() + "/shot.png", png)) << console.Text();
    EXPECT_EQ(32, png.width) << "the rendering's size, not the presented one";
    EXPECT_EQ(24, png.height);
    int expected = 0;
    for (int y = 0; y < png.height; ++y)
    {
        for (int x = 0; x < png.width; ++x)
        {
            const std::vector<int> colour = x < 16 ? std::vector<int>{255, 0, 0, 255} : std::vector<int>{255, 255, 0, 255};
            // All four channels are compared, alpha included. 32 x 24 makes 768 matches for a
            // correct file.
            expected += png.RGBA(x, y) == colour ? 1 : 0;
        }
    }
    EXPECT_EQ(32 * 24, expected) << "read from the resolved frame";
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
}

TEST_F(GlesSurfaceTest, WithTheTextureCacheTheEngineDrawsIntoACacheTextureThatIsCopiedAtPresent)
{
    CapturedConsole console;
    // Measured as a difference, so textures still alive from elsewhere don't disturb the check.
    const int liveBefore = CountLiveCVCacheTextures();
    // Has to be set before Build, which reads it through the creation calls but does not set it
    // itself.
    surface.useCVTextureCache = 1;
    Build(surface, 64, 48, 64, 48, 1);
    ASSERT_NE(nullptr, surface.cvTextureCache);
    ASSERT_NE(nullptr, surface.cvTextureCacheTexture);
    ASSERT_NE(nullptr, surface.cvPixelBuffer);
    // A reference into the surface's record, as is the pixel vector taken from it further down.
    // Both are used only until the target is destroyed.
    const VideoImageBuffer& pixelBuffer = *static_cast<VideoImageBuffer*>(surface.cvPixelBuffer);
    ASSERT_TRUE(pixelBuffer);
    EXPECT_EQ(64, pixelBuffer->width);
    EXPECT_EQ(48, pixelBuffer->height);
    EXPECT_EQ(liveBefore + 1, CountLiveCVCacheTextures());
    EXPECT_EQ(GetGLTextureFromCVTextureCache(static_cast<VideoCacheTexture*>(surface.cvTextureCacheTexture)),
              surface.targetColorRT) << "the target is the cache's texture";
    ASSERT_NE(0u, surface.targetFB) << "same size, but the engine draws off-screen into the cache texture";
    EXPECT_EQ(surface.targetFB, EngineFramebufferGLES(surface));
    GL().glBindFramebuffer(GL_FRAMEBUFFER, surface.targetFB);
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), GL().glCheckFramebufferStatus(GL_FRAMEBUFFER));

    ClearEngineFramebufferHalves(surface, 0.0f, 1.0f, 0.0f);
    PreparePresentGLES(surface);
    // No seam is needed here: the sizes are equal, so the copy does no filtering between columns.
    EXPECT_EQ(0, WrongHalves(ReadSystemBuffer(surface), 64, 48, 0)) << "every pixel comes from the cache texture";
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();

    // The pixel buffer follows what each frame rendered into its texture, as BGRA.
    const std::vector<uint8_t>& bgra = pixelBuffer->pixels;
    // Byte offsets in row 10, four bytes per pixel. Column 5 gives (640 + 5) * 4 = 2580, in the
    // red half, and column 60 gives (640 + 60) * 4 = 2800, in the green one.
    const size_t left = (10 * 64 + 5) * 4, right = (10 * 64 + 60) * 4;
    // Red in BGRA order, with the 255 in the third byte; an RGBA copy would have it in the first.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), std::vector<uint8_t>(bgra.begin() + left, bgra.begin() + left + 4));
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), std::vector<uint8_t>(bgra.begin() + right, bgra.begin() + right + 4));
    ClearEngineFramebuffer(surface, 0.0f, 0.0f, 1.0f);
    PreparePresentGLES(surface);
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(bgra.begin() + left, bgra.begin() + left + 4))
        << "the next frame, not the first one";

    // TearDown destroys the same surface again, so the call must leave the fields at null or 0 and
    // accept them in that state.
    DestroyRenderingSurfaceGLES(surface);
    EXPECT_EQ(nullptr, surface.cvTextureCache);
    EXPECT_EQ(nullptr, surface.cvTextureCacheTexture);
    EXPECT_EQ(nullptr, surface.cvPixelBuffer);
    EXPECT_EQ(0u, surface.targetColorRT);
    EXPECT_EQ(liveBefore, CountLiveCVCacheTextures()) << "the cache texture went with the target";
    EXPECT_EQ(0, console.Count("OpenGLES error")) << "the cache's texture is not deleted twice: " << console.Text();
}

// Hands back an empty pointer, which the cache takes as a texture that could not be made.
std::shared_ptr<MTLTexture> MakeNoMetalTexture(const uint8_t*, unsigned, unsigned)
{
    return std::shared_ptr<MTLTexture>();
}

TEST_F(GlesSurfaceTest, ACacheThatMakesNoTextureLeavesAnOrdinaryTarget)
{
    CapturedConsole console;
    // A cache whose textures all fail: the target falls back to a texture of its own.
    SetVideoTextureCacheMetalMaker(&MakeNoMetalTexture);
    surface.useCVTextureCache = 1;
    Build(surface, 64, 48, 32, 24, 1);
    // Taken out before the first ASSERT, since a failed ASSERT leaves the test at once and would
    // leave the failing maker in place for later tests.
    SetVideoTextureCacheMetalMaker(nullptr);
    EXPECT_EQ(nullptr, surface.cvTextureCacheTexture);
    EXPECT_EQ(nullptr, surface.cvPixelBuffer);
    ASSERT_NE(0u, surface.targetColorRT);
    ASSERT_NE(0u, surface.targetFB);
    ClearEngineFramebufferHalves(surface, 0.0f, 1.0f, 0.0f);
    PreparePresentGLES(surface);
    const std::vector<Pixel> pixels = ReadSystemBuffer(surface);
    // Row 10, columns 5 and 60: one pixel well inside each half, away from the filtered seam of
    // the 2x copy.
    EXPECT_TRUE(IsRed(pixels[10 * 64 + 5]));
    EXPECT_EQ(255, pixels[10 * 64 + 60].g);
    EXPECT_TRUE(console.Contains("Error at CVOpenGLESTextureCacheCreateTextureFromImage")) << console.Text();
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
}

// The level-two device, and a driver without a framebuffer blit: the copies draw.
class GlesTwoSurfaceTest : public GlesSurfaceTest
{
protected:
    void SetUp() override
    {
        // Replaces the base class's SetUp instead of calling it, because that one starts the
        // level-three device and insists on multisampling.
        StartDevice(kRenderingAPIOpenGLES2, apiOpenGLES2);
        // A failed ASSERT inside StartDevice only leaves that function. This check stops the
        // set-up before GL() is used without a device.
        ASSERT_TRUE(IsGfxDevicePresent());
        savedBlit = GL().glBlitFramebuffer;
        // With the entry empty, the present code has to take the path that draws a textured copy,
        // even on a driver that does offer the blit.
        GL().glBlitFramebuffer = nullptr;
    }
    void TearDown() override
    {
        // Put back before the base class takes the device down, so the function table is whole
        // again for the next test.
        if (IsGfxDevicePresent())
            GL().glBlitFramebuffer = savedBlit;
        GlesSurfaceTest::TearDown();
        // The selection outlives the device, so it is returned to level three for whatever runs
        // next.
        SetOrvixSelectedRenderingAPI(apiOpenGLES3);
    }

    static std::vector<Pixel> ReadDefaultFramebuffer(unsigned w, unsigned h)
    {
        // Framebuffer 0 is the context's own surface, the last stop of a frame after PresentGLES.
        // Its size is the headless display's 64 x 48, not the surface's.
        std::vector<Pixel> pixels(size_t(w) * h);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GL().glPixelStorei(GL_PACK_ALIGNMENT, 4);
        GL().glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        GetGfxDevice().InvalidateState();
        return pixels;
    }

    decltype(GLFunctions::glBlitFramebuffer) savedBlit = nullptr;
};

TEST_F(GlesTwoSurfaceTest, WithoutABlitASmallerRenderingIsDrawnOntoThePresentedBufferAndShown)
{
    CapturedConsole console;
    EXPECT_EQ(200, GetGraphicsCaps().gles.featureLevel);
    EXPECT_EQ(GLESMultisampleSupported(), GetGraphicsCaps().gles.hasAppleMSAA)
        << "OpenGL ES 2 multisamples only through the extension";
    Build(surface, 96, 64, 48, 32, 1);
    ASSERT_NE(0u, surface.targetFB);
    ClearEngineFramebufferHalves(surface, 0.0f, 1.0f, 0.0f);
    PreparePresentGLES(surface);
    // A seam of 2 leaves out columns 46 to 49, where the doubled picture mixes red and green.
    EXPECT_EQ(0, WrongHalves(ReadSystemBuffer(surface), 96, 64, 2)) << "the whole presented buffer holds the scaled frame";

    PresentGLES(surface);
    // The second copy shrinks 96 x 64 to 64 x 48, so the middle is filtered again; here the seam
    // leaves out columns 30 to 33.
    EXPECT_EQ(0, WrongHalves(ReadDefaultFramebuffer(64, 48), 64, 48, 2)) << "the system buffer reached the context's surface";
    // The program and its texture exist now because the copies had to be drawn.
    EXPECT_NE(0u, surface.copyProgram);
    EXPECT_NE(0u, surface.presentCopyRT);
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();

    DestroySystemRenderingSurfaceGLES(surface);
    EXPECT_EQ(0u, surface.copyProgram) << "the copy program goes with the system buffer";
    EXPECT_EQ(0u, surface.presentCopyRT);
}

TEST_F(GlesTwoSurfaceTest, WithTheEnginesCopyShaderTheLevelTwoDeviceStillDrawsTheScaledFrame)
{
    CapturedConsole console;
    EngineBlitResources engine;
    engine.Install();
    ASSERT_NE(nullptr, engine.copyShader);
    // Matches the 48 x 32 rendering, so the window rectangle gives no reason to turn the engine's
    // copy down. The frame must still arrive by another way, because the shader has nothing for
    // this device.
    GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, 48.0f, 32.0f));
    Build(surface, 96, 64, 48, 32, 1);
    ClearEngineFramebufferHalves(surface, 0.0f, 1.0f, 0.0f);
    PreparePresentGLES(surface);
    EXPECT_EQ(0, WrongHalves(ReadSystemBuffer(surface), 96, 64, 2)) << "the shader has no program for this device";
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
    // By hand, since this fixture knows nothing of the engine's resources and its TearDown
    // destroys the device under them.
    engine.Release();
}

TEST_F(GlesTwoSurfaceTest, MultisamplingWithoutTheExtensionMakesNoMultisampleBuffer)
{
    // The result depends on the driver, so the test only runs where the extension is missing.
    // TearDown still runs after a skip.
    if (GLESMultisampleSupported())
        GTEST_SKIP() << "this driver has the multisample extension";
    CapturedConsole console;
    Build(surface, 64, 48, 64, 48, 4);
    EXPECT_EQ(0u, surface.msaaFB);
    EXPECT_EQ(0u, surface.msaaColorRB);
    // Four samples were asked for and quietly dropped. Equal sizes mean no target either, so the
    // engine draws into the system buffer as if one sample had been requested.
    EXPECT_EQ(surface.systemFB, EngineFramebufferGLES(surface));
    ClearEngineFramebufferHalves(surface, 0.0f, 1.0f, 0.0f);
    PreparePresentGLES(surface);
    EXPECT_EQ(0, WrongHalves(ReadSystemBuffer(surface), 64, 48, 0));
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
}

TEST_F(GlesSurfaceTest, AForcedGLErrorIsPrintedOnceWithItsPlaceAndTheBuildGoesOn)
{
    CapturedConsole console;
    // Wider than any texture the context allows: the target's storage fails.
    surface.systemW = 64;
    surface.systemH = 48;
    // 1,048,576 pixels wide, which makes the storage call fail with GL_INVALID_VALUE, 0x0501. The
    // system buffer keeps a normal size so that the error can only come from the target.
    surface.targetW = 1u << 20;
    surface.targetH = 4;
    CreateSystemRenderingSurfaceGLES(surface);
    CreateRenderingSurfaceGLES(surface);
    EXPECT_EQ(1, console.Count("OpenGLES error 0x0501 in ")) << console.Text();
    // The message carries the source file of the failing call, which is what makes it useful when
    // several calls follow each other.
    EXPECT_EQ(1, console.Count("GlesHelper.cpp:")) << console.Text();
    EXPECT_EQ(1, console.Count("OpenGLES error")) << "one failing call, one message";
    EXPECT_NE(0u, surface.targetFB) << "the calls after the failing one still ran";
}

TEST_F(GlesSurfaceTest, TheMainDisplayRebuildsItsBuffersAtANewSizeAndTheEngineDrawsThere)
{
    UIWindow window(CGRect{0.0f, 0.0f, 64.0f, 48.0f});
    UIView view(CGRect{0.0f, 0.0f, 64.0f, 48.0f});
    DisplayConnection connection(&UIScreen::MainScreen());
    connection.createWithWindow(&window, &view);
    const RenderingSurfaceParams params = {0, -1, -1, 0, 0, 0};
    connection.recreateSurface(params);
    // Held across every rebuild below and past the final destruction, so the connection has to
    // refill this one record in place and not allocate a new one.
    const OrvixDisplaySurfaceGLES& s = *connection.surfaceGLES();
    ASSERT_NE(0u, s.systemColorRB);
    EXPECT_EQ(64, RenderbufferSize(s.systemColorRB, GL_RENDERBUFFER_WIDTH));
    EXPECT_EQ(48, RenderbufferSize(s.systemColorRB, GL_RENDERBUFFER_HEIGHT));
    // The display renders through a pair of its own, which the back buffer takes.
    ASSERT_NE(nullptr, s.engineColorBuffer);
    ASSERT_NE(nullptr, s.engineDepthBuffer);
    EXPECT_NE(GetGfxDevice().GetBackBufferColorSurface(), s.engineColorBuffer);
    // With equal sizes and no samples the engine's colour surface is just a wrapper around the
    // system renderbuffer.
    EXPECT_EQ(s.systemColorRB, static_cast<const GLRenderSurface*>(s.engineColorBuffer)->renderbuffer);
    EXPECT_EQ(s.depthRB, static_cast<const GLRenderSurface*>(s.engineDepthBuffer)->renderbuffer);

    struct Step
    {
        const char* what;
        float viewW, viewH;
        int msaa, renderW, renderH, depthOff;
        // The expected results: the presented size, the size and sample count the engine sees, and
        // whether a target and a multisample buffer exist.
        int systemW, systemH, engineW, engineH, engineSamples;
        bool target, multisample;
    };
    // The order matters, because each step starts from the buffers the one before left. The rows
    // add and drop the target, the multisample buffer and the depth buffer in turn, so a buffer
    // that is not released when it stops being needed shows up in the next row.
    const Step steps[] = {
        {"turned view", 48, 64, 0, -1, -1, 0, 48, 64, 48, 64, 1, false, false},
        {"smaller rendering size", 48, 64, 0, 24, 32, 0, 48, 64, 24, 32, 1, true, false},
        {"multisampled", 48, 64, 2, 24, 32, 0, 48, 64, 24, 32, 2, true, true},
        {"multisampled at the presented size", 48, 64, 4, -1, -1, 0, 48, 64, 48, 64, 4, false, true},
        {"without depth and stencil", 48, 64, 0, -1, -1, 1, 48, 64, 48, 64, 1, false, false},
        {"back to the presented size", 48, 64, 0, -1, -1, 0, 48, 64, 48, 64, 1, false, false},
        {"smaller again, then destroyed", 48, 64, 0, 24, 32, 0, 48, 64, 24, 32, 1, true, false},
    };
    for (const Step& step : steps)
    {
        view.SetFrame(CGRect{0.0f, 0.0f, step.viewW, step.viewH});
        const RenderingSurfaceParams p = {step.msaa, step.renderW, step.renderH, 0, step.depthOff, 0};
        connection.recreateSurface(p);
        EXPECT_EQ(step.systemW, RenderbufferSize(s.systemColorRB, GL_RENDERBUFFER_WIDTH)) << step.what;
        EXPECT_EQ(step.systemH, RenderbufferSize(s.systemColorRB, GL_RENDERBUFFER_HEIGHT)) << step.what;
        EXPECT_EQ(step.target, s.targetFB != 0) << step.what;
        EXPECT_EQ(step.multisample, s.msaaFB != 0) << step.what;
        // Without depth and stencil the buffer must really be gone, not merely unused.
        EXPECT_EQ(step.depthOff == 0, s.depthRB != 0) << step.what;
        if (s.depthRB != 0)
        {
            // The depth buffer follows the engine's size, not the presented one, as it is attached
            // next to the buffer the engine draws into.
            EXPECT_EQ(step.engineW, RenderbufferSize(s.depthRB, GL_RENDERBUFFER_WIDTH)) << step.what;
            EXPECT_EQ(step.engineH, RenderbufferSize(s.depthRB, GL_RENDERBUFFER_HEIGHT)) << step.what;
        }
        const GLRenderSurface& engine = *static_cast<const GLRenderSurface*>(s.engineColorBuffer);
        // The multisample buffer comes first, then the target, then the system buffer. A plain
        // target is a texture, so its surface has no renderbuffer and the expected name is 0.
        const GLuint engineRB = step.multisample ? s.msaaColorRB : step.target ? 0u : s.systemColorRB;
        EXPECT_EQ(engineRB, engine.renderbuffer) << step.what;
        // When the rendering is multisampled the engine draws into a renderbuffer, and the target
        // texture only receives the resolve; the engine's surface then carries no texture.
        EXPECT_EQ(step.target && !step.multisample, engine.textureID.IsValid()) << step.what;
        // The presented buffer needs a surface of its own as soon as the engine draws somewhere
        // else. Otherwise the engine's pair already stands for it.
        EXPECT_EQ(step.target || step.multisample, s.systemColorBuffer != nullptr) << step.what;
        // The device keeps one back buffer record and changes its fields, so this pointer stays
        // good through the present below and shows the new sizes.
        const RenderSurfaceBase* backColor = GetGfxDevice().GetBackBufferColorSurface();
        EXPECT_EQ(step.engineW, backColor->width) << step.what;
        EXPECT_EQ(step.engineH, backColor->height) << step.what;
        EXPECT_EQ(step.engineSamples, backColor->samples) << step.what;
        EXPECT_EQ(step.engineSamples, engine.samples) << step.what;

        // A clear through the device lands in the engine framebuffer and reaches the presented buffer.
        GfxDevice& device = GetGfxDevice();
        RenderTargetSetup back = MakeRenderTargetSetup();
        back.color[0] = device.GetBackBufferColorSurface();
        back.depth = device.GetBackBufferDepthSurface();
        back.colorCount = 1;
        back.cubemapFace = -1;
        device.SetRenderTargets(back);
        const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
        device.Clear(kGfxClearAll, yellow, 1.0f, 0);
        // Resolves and scales as the step requires, then points the back buffer at the system
        // buffer. In the "smaller rendering size" step the width goes from 24 to 48 here, and back
        // to 24 after Present.
        GetDisplaySurfaceBackend().PreparePresent(*connection.surfaceGLESRecord());
        EXPECT_EQ(step.systemW, backColor->width) << step.what << ": the presented buffer is read back";
        EXPECT_EQ(step.systemH, backColor->height) << step.what;
        const std::vector<Pixel> pixels = ReadSystemBuffer(s);
        int yellowPixels = 0;
        for (const Pixel& px : pixels)
            yellowPixels += (px.r == 255 && px.g == 255 && px.b == 0) ? 1 : 0;
        // Every pixel is checked, 48 x 64 = 3072 of them, so a copy that covers only the 24 x 32
        // corner fails.
        EXPECT_EQ(static_cast<int>(pixels.size()), yellowPixels) << step.what;
        GetDisplaySurfaceBackend().Present(*connection.surfaceGLESRecord(), true);
        EXPECT_EQ(step.engineW, backColor->width) << step.what << ": the engine's pair is the back buffer again";
    }
    // After this the back buffer must let go of the display's surfaces too, or the next draw would
    // use names that have been deleted.
    GetDisplaySurfaceBackend().DestroySurface(*connection.surfaceGLESRecord(), true);
    EXPECT_EQ(0u, s.systemFB);
    EXPECT_EQ(0u, s.depthRB);
    EXPECT_EQ(nullptr, s.engineColorBuffer);
    EXPECT_EQ(nullptr, s.systemColorBuffer);
    EXPECT_EQ(0u, GetGfxDevice().GetBackBufferColorSurface()->textureID.m_ID) << "the back buffer holds nothing of the display";
}
}

namespace gles_surface_tests
{
// The device surfaces over a display's own buffers, and a second display
// rendering beside the main one.
class DisplayDeviceSurfaceTest : public GlesSurfaceTest
{
protected:
    void TearDown() override
    {
        // The engine surfaces go first, while the device that tracks them is alive. Then the
        // manager goes with its displays, whose GL buffers also need the device, and the base
        // class takes the device down last.
        if (IsGfxDevicePresent())
            DestroyEngineRenderBuffersGLES(surface);
        DisplayManager::Destroy();
        UIScreen::ResetExternalScreens();
        GlesSurfaceTest::TearDown();
    }

    // An unchecked cast, right only for surfaces made by the OpenGL ES code, as these are.
    static const GLRenderSurface& Record(const RenderSurfaceBase* s) { return *static_cast<const GLRenderSurface*>(s); }

    // A new rendering size and sample count: the target, depth and engine surfaces again.
    static void RebuildTarget(OrvixDisplaySurfaceGLES& s, unsigned w, unsigned h, int samples)
    {
        s.targetW = w;
        s.targetH = h;
        s.msaaSamples = samples;
        // The same order as in Build, without the system buffer, whose size has not changed. Depth
        // follows the target's size, and the engine surfaces have to come last to pick up the new
        // names.
        CreateRenderingSurfaceGLES(s);
        CreateSharedDepthbufferGLES(s);
        CreateEngineRenderBuffersGLES(s);
    }

    static bool IsGLObject(const char* query, GLuint name)
    {
        typedef GLboolean (*IsObject)(GLuint);
        IsObject is = reinterpret_cast<IsObject>(LookupProcessSymbol(query));
        return is != nullptr && is(name) == GL_TRUE;
    }

    static std::vector<Pixel> ReadFramebuffer(GLuint framebuffer, unsigned w, unsigned h)
    {
        std::vector<Pixel> pixels(size_t(w) * h);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GL().glPixelStorei(GL_PACK_ALIGNMENT, 4);
        GL().glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        GetGfxDevice().InvalidateState();
        return pixels;
    }

    // Exact values without alpha. Comparing the count with width times height proves that the
    // whole buffer has the colour.
    static int CountOf(const std::vector<Pixel>& pixels, unsigned char r, unsigned char g, unsigned char b)
    {
        int count = 0;
        for (const Pixel& p : pixels)
            count += (p.r == r && p.g == g && p.b == b) ? 1 : 0;
        return count;
    }

    // Goes through the device, so it lands in whatever render target is set. Unlike the raw clears
    // above it tests the device's own framebuffer choice.
    static void ClearThroughDevice(float r, float g, float b)
    {
        const float colour[4] = {r, g, b, 1.0f};
        GetGfxDevice().Clear(kGfxClearAll, colour, 1.0f, 0);
    }
};

TEST_F(DisplayDeviceSurfaceTest, EngineSurfacesNameTheBuffersTheEngineDrawsIntoAndAreRefilledInPlace)
{
    surface.api = apiOpenGLES3;
    Build(surface, 64, 48, 32, 24, 1);
    // Build has already made the surfaces, so this call refills existing ones and must not make a
    // second set.
    CreateEngineRenderBuffersGLES(surface);
    ASSERT_NE(nullptr, surface.engineColorBuffer);
    ASSERT_NE(nullptr, surface.systemColorBuffer) << "an off-screen target: the presented buffer has surfaces too";
    // The addresses are kept because the engine holds such pointers across rebuilds; later checks
    // compare them with what the surface has after a resize.
    RenderSurfaceBase* const color = surface.engineColorBuffer;
    RenderSurfaceBase* const depth = surface.engineDepthBuffer;
    const TextureID texture = color->textureID;
    ASSERT_TRUE(texture.IsValid());
    // The engine's surface refers to the target through a device texture id that maps to the GL
    // name, and so has no renderbuffer.
    EXPECT_EQ(surface.targetColorRT, GetGLTextureName(texture)) << "the target texture under a device texture id";
    EXPECT_EQ(0u, Record(color).renderbuffer);
    EXPECT_EQ(32, color->width);
    EXPECT_EQ(24, color->height);
    EXPECT_TRUE(color->colorSurface);
    EXPECT_TRUE(color->backBuffer) << "the platform's: the engine never destroys it";
    EXPECT_EQ(surface.depthRB, Record(depth).renderbuffer);
    EXPECT_EQ(GLenum(surface.depthFormat), Record(depth).internalFormat);
    EXPECT_FALSE(depth->colorSurface);
    EXPECT_EQ(surface.systemColorRB, Record(surface.systemColorBuffer).renderbuffer);
    EXPECT_EQ(64, surface.systemColorBuffer->width);
    EXPECT_EQ(uint32_t(kSurfaceCreateNeverUsed), surface.systemDepthBuffer->flags) << "the presented buffer has no depth";

    // A new rendering size: the same records with the new buffers' sizes and names.
    RebuildTarget(surface, 48, 40, 2);
    EXPECT_EQ(color, surface.engineColorBuffer) << "refilled in place";
    EXPECT_EQ(depth, surface.engineDepthBuffer);
    EXPECT_EQ(48, color->width);
    EXPECT_EQ(40, color->height);
    EXPECT_EQ(2, color->samples);
    EXPECT_EQ(surface.msaaColorRB, Record(color).renderbuffer) << "the engine now draws into the multisample buffer";
    EXPECT_FALSE(color->textureID.IsValid());
    EXPECT_EQ(0u, GetGLTextureName(texture)) << "the old texture's name left the device's table";
    EXPECT_EQ(surface.depthRB, Record(depth).renderbuffer);

    // The presented size again: the engine draws straight into the system buffer.
    RebuildTarget(surface, 64, 48, 0);
    // 64 x 48 equals the presented size and 0 samples asks for no multisampling, so both extra
    // buffers are gone and the separate surfaces for the presented buffer go with them.
    EXPECT_EQ(color, surface.engineColorBuffer);
    EXPECT_EQ(surface.systemColorRB, Record(color).renderbuffer);
    EXPECT_EQ(nullptr, surface.systemColorBuffer);
    EXPECT_EQ(nullptr, surface.systemDepthBuffer);

    // The pair renders into the display's framebuffer.
    SetRenderTargetGLES(surface.engineColorBuffer, surface.engineDepthBuffer);
    ClearThroughDevice(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(64 * 48, CountOf(ReadFramebuffer(surface.systemFB, 64, 48), 0, 255, 0));
}

TEST_F(DisplayDeviceSurfaceTest, ADummySurfaceHoldsOnlyItsSizeAndKind)
{
    struct Case
    {
        const char* what;
        bool color;
        DisplaySurfaceDesc desc;
    };
    // A description holds width, height, samples and whether the platform owns the surface. The
    // second row asks for four samples to show that a dummy always reports one.
    const Case cases[] = {
        {"depth of a presented buffer", false, {20, 10, 1, 1}},
        {"colour, samples asked for", true, {7, 3, 4, 1}},
        {"not the platform's", false, {5, 6, 1, 0}},
    };
    for (const Case& c : cases)
    {
        RenderSurfaceBase* s = CreateDummySurface(apiOpenGLES3, nullptr, c.color, c.desc);
        ASSERT_NE(nullptr, s) << c.what;
        EXPECT_EQ(int(c.desc.width), s->width) << c.what;
        EXPECT_EQ(int(c.desc.height), s->height) << c.what;
        EXPECT_EQ(1, s->depth) << c.what;
        EXPECT_EQ(1, s->samples) << c.what;
        EXPECT_EQ(c.color, s->colorSurface) << c.what;
        EXPECT_EQ(c.desc.backBuffer != 0, s->backBuffer) << c.what;
        // This flag together with an invalid texture id and a renderbuffer of 0 marks a surface
        // that has a size but nothing behind it.
        EXPECT_EQ(uint32_t(kSurfaceCreateNeverUsed), s->flags) << c.what;
        EXPECT_FALSE(s->textureID.IsValid()) << c.what;
        EXPECT_EQ(0, s->format) << c.what;
        EXPECT_EQ(0u, Record(s).renderbuffer) << c.what;
        EXPECT_EQ(0u, Record(s).internalFormat) << c.what;
        DestroySurface(apiOpenGLES3, s);
    }
    EXPECT_EQ(nullptr, CreateDummySurface(7, nullptr, true, DisplaySurfaceDesc{4, 4, 1, 1})) << "neither API";

    // A surface over a texture refilled as a dummy keeps its address and drops the texture.
    GLuint name = 0;
    GL().glGenTextures(1, &name);
    // glGenTextures only reserves a name; it becomes a texture object when first bound. Without
    // this glIsTexture would say no at the end even though nothing had deleted it.
    GL().glBindTexture(GL_TEXTURE_2D, name);
    GL().glBindTexture(GL_TEXTURE_2D, 0);
    GetGfxDevice().InvalidateState();
    const DisplaySurfaceDesc desc = {16, 8, 1, 1};
    // Null for the first argument asks for a new surface. Passing an existing one, as the dummy
    // call below does, refills it and returns the same address.
    RenderSurfaceBase* s = CreateColorOrDepthSurfaceGLES(nullptr, true, name, 0, GL_RGBA8, desc);
    const TextureID texture = s->textureID;
    ASSERT_EQ(name, GetGLTextureName(texture));
    EXPECT_EQ(s, CreateDummySurface(apiOpenGLES3, s, true, desc));
    // The mapping from the old id must be removed, or a later lookup would still lead to a texture
    // the surface has given up.
    EXPECT_EQ(0u, GetGLTextureName(texture));
    EXPECT_FALSE(s->textureID.IsValid());
    EXPECT_EQ(uint32_t(kSurfaceCreateNeverUsed), s->flags);
    DestroySurface(apiOpenGLES3, s);
    EXPECT_TRUE(IsGLObject("glIsTexture", name)) << "the texture is its owner's to delete";
    GL().glDeleteTextures(1, &name);
}

TEST_F(DisplayDeviceSurfaceTest, ReleasingADisplayFreesItsGLObjectsAndTheDevicesFramebuffersForThem)
{
    CapturedConsole console;
    surface.api = apiOpenGLES3;
    RenderTargetsGLES& targets = *GetGLESRenderTargets();
    // The device may have framebuffers of its own already, so the test checks for a return to this
    // number and not for zero.
    const size_t framebuffersBefore = targets.GetFramebufferCount();
    // Four samples and a smaller size, so the system, target and multisample framebuffers all
    // exist and are all covered by the release.
    Build(surface, 64, 48, 32, 24, 4);
    CreateEngineRenderBuffersGLES(surface);
    const TextureID texture = surface.systemColorBuffer != nullptr ? surface.engineColorBuffer->textureID : TextureID();
    // A single-surface framebuffer the device makes itself (as a read-back or resolve would).
    const GLuint own = targets.GetSingleSurfaceFramebuffer(surface.engineColorBuffer);
    ASSERT_NE(0u, own);
    SetRenderTargetGLES(surface.engineColorBuffer, surface.engineDepthBuffer);
    // The device has to draw into the pair once so that it holds a framebuffer for it; the growing
    // count below confirms it.
    ClearThroughDevice(1.0f, 0.0f, 0.0f);
    EXPECT_LT(framebuffersBefore, targets.GetFramebufferCount());

    // The names are copied first, because destroying the buffers clears the fields they come from.
    const GLuint framebuffers[] = {surface.systemFB, surface.targetFB, surface.msaaFB};
    const GLuint renderbuffers[] = {surface.systemColorRB, surface.msaaColorRB, surface.depthRB};
    const GLuint targetTexture = surface.targetColorRT;
    // The device forgets the pair while the surfaces and their buffers still exist. The GL buffers
    // follow, and the surface records go last, as the device's framebuffers are looked up by them.
    ReleaseRenderBuffers(surface.engineColorBuffer, surface.engineDepthBuffer);
    DestroySystemRenderingSurfaceGLES(surface);
    DestroyRenderingSurfaceGLES(surface);
    DestroySharedDepthbufferGLES(surface);
    DestroyEngineRenderBuffersGLES(surface);
    EXPECT_EQ(nullptr, surface.engineColorBuffer);
    EXPECT_EQ(nullptr, surface.systemDepthBuffer);
    for (GLuint name : framebuffers)
        EXPECT_FALSE(IsGLObject("glIsFramebuffer", name)) << name;
    for (GLuint name : renderbuffers)
        EXPECT_FALSE(IsGLObject("glIsRenderbuffer", name)) << name;
    EXPECT_FALSE(IsGLObject("glIsTexture", targetTexture));
    EXPECT_FALSE(IsGLObject("glIsFramebuffer", own)) << "the device's framebuffer over the display went with it";
    // An entry left behind would be keyed by a freed address, and a later surface allocated at the
    // same place would be given the wrong framebuffer.
    EXPECT_EQ(framebuffersBefore, targets.GetFramebufferCount()) << "no cache entry names a freed surface";
    EXPECT_EQ(0u, GetGLTextureName(texture));

    // The device goes on drawing into its back buffer.
    ClearThroughDevice(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
    EXPECT_EQ(0, console.Count("incomplete")) << console.Text();
}

TEST_F(DisplayDeviceSurfaceTest, ASecondDisplayRendersItsOwnClearColourWhileTheMainKeepsItsOwn)
{
    CapturedConsole console;
    UIScreen* external = UIScreen::ConnectExternalScreen(32, 24);
    DisplayManager& displays = DisplayManager::Instance();
    UIWindow window(CGRect{0.0f, 0.0f, 64.0f, 48.0f});
    UIView view(CGRect{0.0f, 0.0f, 64.0f, 48.0f});
    DisplayConnection& main = *displays.mainDisplay();
    main.createWithWindow(&window, &view);
    // Unlike the external screen, the main display is given its view and built explicitly here.
    main.recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
    const OrvixDisplaySurfaceGLES& mainSurface = *main.surfaceGLES();

    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // This request creates the second display's view and surface and returns its pair. The same
    // two pointers are used for the rest of the test, across the rebuild.
    DisplayManagerRenderingBuffers(external, &color, &depth);
    DisplayConnection& second = *displays.display(external);
    const OrvixDisplaySurfaceGLES& secondSurface = *second.surfaceGLES();
    ASSERT_NE(nullptr, color);
    RenderSurfaceBase* mainColor = nullptr;
    RenderSurfaceBase* mainDepth = nullptr;
    // For the main screen the call returns the device's own back buffer surfaces, so engine code
    // can treat both displays alike.
    DisplayManagerRenderingBuffers(&UIScreen::MainScreen(), &mainColor, &mainDepth);
    EXPECT_EQ(GetGfxDevice().GetBackBufferColorSurface(), mainColor) << "the main display's pair is the back buffer";
    EXPECT_EQ(GetGfxDevice().GetBackBufferDepthSurface(), mainDepth);
    ASSERT_NE(0u, secondSurface.systemColorRB) << "the second display has GL buffers of its own";
    EXPECT_NE(secondSurface.systemFB, mainSurface.systemFB);
    // The pair drawn into belongs to the second display and not to the back buffer.
    EXPECT_EQ(secondSurface.systemColorRB, Record(color).renderbuffer);
    EXPECT_EQ(32, color->width);

    // A frame: the second display cleared green through the device, the main one red.
    displays.prepareRendering();
    SetRenderTargetGLES(color, depth);
    ClearThroughDevice(0.0f, 1.0f, 0.0f);
    // Setting the target again is what moves the drawing to the main display; without it the red
    // would overwrite the green.
    SetRenderTargetGLES(GetGfxDevice().GetBackBufferColorSurface(), GetGfxDevice().GetBackBufferDepthSurface());
    ClearThroughDevice(1.0f, 0.0f, 0.0f);
    displays.teardownRendering();
    // Presents both displays; the different colours show whether a buffer of one was copied onto
    // the other.
    displays.present();
    EXPECT_EQ(32 * 24, CountOf(ReadFramebuffer(secondSurface.systemFB, 32, 24), 0, 255, 0));
    EXPECT_EQ(64 * 48, CountOf(ReadFramebuffer(mainSurface.systemFB, 64, 48), 255, 0, 0));

    // Its own rendering size: rebuilt in place after its present, copied onto its presented buffer.
    DisplayManagerSetRenderingResolution(external, 16, 12);
    // This present still shows the 32 x 24 frame and applies the request afterwards, so the
    // engine's surfaces are 16 x 12 from the next frame on.
    displays.present();
    ASSERT_EQ(16u, secondSurface.targetW);
    EXPECT_EQ(color, secondSurface.engineColorBuffer) << "the engine's pointer stays valid";
    EXPECT_EQ(16, color->width);
    ASSERT_NE(nullptr, secondSurface.systemColorBuffer);
    displays.prepareRendering();
    SetRenderTargetGLES(color, depth);
    ClearThroughDevice(0.0f, 0.0f, 1.0f);
    displays.teardownRendering();
    displays.present();
    EXPECT_EQ(32 * 24, CountOf(ReadFramebuffer(secondSurface.systemFB, 32, 24), 0, 0, 255)) << "scaled onto the whole buffer";
    // Nothing was drawn on the main display in this frame, so its red from the frame before must
    // survive the other display's rebuild, scaling and present.
    EXPECT_EQ(64 * 48, CountOf(ReadFramebuffer(mainSurface.systemFB, 64, 48), 255, 0, 0)) << "the main display untouched";

    // After the second display's present the back buffer is the main display's again.
    SetRenderTargetGLES(GetGfxDevice().GetBackBufferColorSurface(), GetGfxDevice().GetBackBufferDepthSurface());
    // Yellow has not been used on either display yet, so a hit can only come from this clear, and
    // the blue on the second display shows that it didn't go there.
    ClearThroughDevice(1.0f, 1.0f, 0.0f);
    EXPECT_EQ(64 * 48, CountOf(ReadFramebuffer(mainSurface.systemFB, 64, 48), 255, 255, 0));
    EXPECT_EQ(32 * 24, CountOf(ReadFramebuffer(secondSurface.systemFB, 32, 24), 0, 0, 255));

    // Disconnecting frees its buffers.
    const GLuint secondFB = secondSurface.systemFB;
    // The framebuffer's name was copied beforehand. The connection is removed with its screen, so
    // its surface is not read after this call.
    UIScreen::DisconnectExternalScreen(external);
    EXPECT_FALSE(IsGLObject("glIsFramebuffer", secondFB));
    // No target is set again here: the device must go on drawing into the main display although
    // the other one has just gone.
    ClearThroughDevice(0.0f, 1.0f, 1.0f);
    EXPECT_EQ(64 * 48, CountOf(ReadFramebuffer(mainSurface.systemFB, 64, 48), 0, 255, 255));
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
}
}

namespace gles_surface_tests
{
// Two pairs drawing into one platform framebuffer (the engine's and the
// system's once a display loses its target): forgetting one pair leaves the
// name the platform's, so refilling the other never deletes it.
TEST_F(DisplayDeviceSurfaceTest, AFramebufferTwoPairsShareIsNeverDeletedByTheDevice)
{
    CapturedConsole console;
    surface.api = apiOpenGLES3;
    Build(surface, 32, 24, 32, 24, 1);
    const DisplaySurfaceDesc desc = {32, 24, 1, 1};
    // A second colour surface over the renderbuffer that the engine's own pair already uses, so
    // both pairs lead to the same framebuffer.
    RenderSurfaceBase* color = CreateColorOrDepthSurfaceGLES(nullptr, true, 0, surface.systemColorRB, surface.colorFormat, desc);
    RenderSurfaceBase* depth = CreateDummySurface(apiOpenGLES3, nullptr, false, desc);
    // Tells the device to use the platform's framebuffer for this pair instead of making one
    // itself. Such a framebuffer may be forgotten by the device but not deleted.
    BindSurfacesToFramebufferGLES(color, depth, surface.systemFB);
    DestroySurface(apiOpenGLES3, color);
    DestroySurface(apiOpenGLES3, depth);
    ASSERT_TRUE(IsGLObject("glIsFramebuffer", surface.systemFB));
    // Refilling makes the device drop what it knew about the engine's pair. This is where it would
    // delete the shared framebuffer if forgetting the other pair had made it look like one of the
    // device's own.
    CreateEngineRenderBuffersGLES(surface);
    EXPECT_TRUE(IsGLObject("glIsFramebuffer", surface.systemFB)) << "the refill forgot the platform's framebuffer, not deleted it";
    SetRenderTargetGLES(surface.engineColorBuffer, surface.engineDepthBuffer);
    ClearThroughDevice(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(32 * 24, CountOf(ReadFramebuffer(surface.systemFB, 32, 24), 0, 255, 0));
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
}

TEST_F(DisplayDeviceSurfaceTest, APairMadeTheBackBufferTakesTheDevicesBackBufferDrawing)
{
    CapturedConsole console;
    surface.api = apiOpenGLES3;
    Build(surface, 32, 24, 32, 24, 1);
    CreateEngineRenderBuffersGLES(surface);
    // The device's back buffer keeps its own records and takes over the contents of the pair. The
    // drawing below uses those records, not the pair, and still has to reach the display's
    // framebuffer.
    SetBackBufferGLES(surface.engineColorBuffer, surface.engineDepthBuffer);
    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(32, device.GetBackBufferColorSurface()->width) << "the back buffer takes the pair's fields";
    EXPECT_EQ(24, device.GetBackBufferColorSurface()->height);
    SetRenderTargetGLES(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    ClearThroughDevice(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(32 * 24, CountOf(ReadFramebuffer(surface.systemFB, 32, 24), 0, 255, 0));
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
}

// glIsTexture and its kind, which the device's table does not carry.
GLboolean IsObject(const char* query, GLuint name)
{
    typedef GLboolean (*IsObjectCall)(GLuint);
    // A missing function gives GL_FALSE, so a check that expects an object fails instead of
    // calling through null.
    IsObjectCall call = reinterpret_cast<IsObjectCall>(LookupProcessSymbol(query));
    return call != nullptr ? call(name) : GLboolean(GL_FALSE);
}

// Further contexts share the main context's objects and API; the scope
// makes a surface's context current and gives the previous one back.
TEST_F(GlesSurfaceTest, ASharedContextSeesTheMainContextsObjectsAndTheScopeRestoresTheCurrentOne)
{
    void* const main = GetMainDisplayContextGLES();
    ASSERT_NE(nullptr, main);
    ASSERT_EQ(main, GetCurrentGLESContext());
    GLFunctions& gl = GL();
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    // The first bind turns the reserved name into a texture object, which is what glIsTexture
    // looks for in the other context.
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glBindTexture(GL_TEXTURE_2D, 0);

    // The context is created but not made current; the scope below does that.
    void* const second = CreateContextGLES(main);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(main, second);
    {
        OrvixDisplaySurfaceGLES other = {};
        other.context = second;
        // Declared after the surface, so it is destroyed first, and its destructor puts the main
        // context back at the end of the block.
        GLESContextScope scope(other);
        EXPECT_EQ(second, GetCurrentGLESContext());
        EXPECT_EQ(GL_TRUE, IsObject("glIsTexture", texture)) << "the share group's texture";
        // The main context's API: OpenGL ES 3 calls exist here too.
        EXPECT_NE(nullptr, reinterpret_cast<const char*>(gl.glGetString(GL_VERSION)));
        EXPECT_NE(std::string::npos, std::string(reinterpret_cast<const char*>(gl.glGetString(GL_VERSION))).find("ES 3"));
        {
            // The other form of the scope, taking a context directly. It finds that context
            // already current, and must leave it so when it ends.
            GLESContextScope same(second);
            EXPECT_EQ(second, GetCurrentGLESContext());
        }
        EXPECT_EQ(second, GetCurrentGLESContext()) << "an inner scope of the current context changes nothing";
    }
    EXPECT_EQ(main, GetCurrentGLESContext());

    // Made current on a thread of its own, it makes objects the main context sees.
    GLuint made = 0;
    std::thread worker([&]() {
        // A context can be current on only one thread at a time. The scope above has released this
        // one, so the worker may take it.
        SetCurrentContextGLES(second);
        // Leaves the name at 0, which the check after the join reports.
        if (GetCurrentGLESContext() != second)
            return;
        gl.glGenBuffers(1, &made);
        // Binding creates the buffer object behind the generated name, so that glIsBuffer can find
        // it from the main context.
        gl.glBindBuffer(GL_ARRAY_BUFFER, made);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Waits until the commands are complete, so the main context doesn't look for an object
        // that is still on its way.
        gl.glFinish();
        // Lets go of the context before the thread ends, so it can be destroyed from the main
        // thread below.
        SetCurrentContextGLES(nullptr);
    });
    // The join also makes it correct to read the name that the worker wrote.
    worker.join();
    ASSERT_NE(0u, made);
    EXPECT_EQ(main, GetCurrentGLESContext()) << "this thread's context stayed";
    EXPECT_EQ(GL_TRUE, IsObject("glIsBuffer", made));

    // A surface without a context, or with a destroyed one, leaves the current context.
    DestroyGLESContext(second);
    {
        OrvixDisplaySurfaceGLES none = {};
        GLESContextScope scope(none);
        EXPECT_EQ(main, GetCurrentGLESContext());
        // The handle no longer names a living context, so the scope has to recognize that and
        // change nothing instead of making it current.
        GLESContextScope gone(second);
        EXPECT_EQ(main, GetCurrentGLESContext());
    }
    // Shared objects belong to the whole group, so the buffer made in the destroyed context is
    // still there for the main one to delete.
    gl.glDeleteBuffers(1, &made);
    gl.glDeleteTextures(1, &texture);
    EXPECT_EQ(nullptr, CreateContextGLES(nullptr));
}

// The operations run in the surface's context: with no context current on
// this thread they make it current, and leave none current again.
TEST_F(GlesSurfaceTest, TheSurfacesOperationsRunInItsContext)
{
    void* const main = GetMainDisplayContextGLES();
    // The creation call takes the context from this field, as the thread itself has none to offer.
    surface.context = main;
    surface.systemW = surface.targetW = 16;
    surface.systemH = surface.targetH = 8;
    SetCurrentContextGLES(nullptr);
    ASSERT_EQ(nullptr, GetCurrentGLESContext());
    CapturedConsole console;
    CreateSystemRenderingSurfaceGLES(surface);
    EXPECT_EQ(nullptr, GetCurrentGLESContext());
    // The checks below and TearDown call GL directly and need a current context, which the
    // operation rightly did not leave behind.
    SetCurrentContextGLES(main);
    EXPECT_EQ(GL_TRUE, IsObject("glIsRenderbuffer", surface.systemColorRB));
    EXPECT_EQ(16, RenderbufferSize(surface.systemColorRB, GL_RENDERBUFFER_WIDTH));
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
}
}
