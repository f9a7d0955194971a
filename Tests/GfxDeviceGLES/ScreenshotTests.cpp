#include <gtest/gtest.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/GfxDevice/Capture/ScreenshotCapture.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/Scene/Player/FramePhases.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/FileSizeLimit.h"
#include "Tests/Common/FramePixels.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace screenshot_tests
{
// The camera's window is the whole 64 x 64 back buffer.
class WholeScreenCameras : public CameraServices
{
public:
    bool GetScreenRect(Rectf& out) override
    {
        out = Rectf(0, 0, 64, 64);
        return true;
    }
};

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScreenshotTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        shell.documents = documents.Path();
        shellOverride.reset(new ScopedServiceOverride<PlatformShellServices>(GetPlatformShellServicesSlot(), shell));
        cameraOverride.reset(new ScopedServiceOverride<CameraServices>(GetCameraServicesSlot(), cameras));
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        // A request left pending would reach the next test run in this process.
        if (IsScreenshotPending())
        {
            CaptureScreenshot();
            WaitForScreenshotThread();
        }
        SetGLESFrameDumpFolder(nullptr);
        SetPresentCallback(nullptr);
        GLESDeviceTest::TearDown();
        cameraOverride.reset();
        shellOverride.reset();
    }

    // Orange above, the colour program's blue over the lower half.
    void RenderTwoBandFrame()
    {
        gfx->BeginFrame();
        const float orange[4] = {200 / 255.0f, 100 / 255.0f, 30 / 255.0f, 1.0f};
        gfx->Clear(kGfxClearColor, orange, 1.0f, 0);
        gfx->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize / 2));
        const float blue[4] = {0, 0, 1, 1};
        ASSERT_TRUE(DrawQuadInColor(blue));
        gfx->EndFrame();
    }

    TemporaryFolder documents;
    FolderShell shell;
    WholeScreenCameras cameras;
    std::unique_ptr<ScopedServiceOverride<PlatformShellServices>> shellOverride;
    std::unique_ptr<ScopedServiceOverride<CameraServices>> cameraOverride;
};

// Screenshots and frame dumps through the threaded client and without its thread.
class ScreenshotModesTest : public ScreenshotTest, public ::testing::WithParamInterface<int>
{
protected:
    int Mode() const override { return GetParam(); }
};
ORVIX_GLES_DEVICE_MODES(ScreenshotModesTest);

TEST_P(ScreenshotModesTest, APendingScreenshotIsWrittenAsPNGWhenTheFrameIsPresented)
{
    RenderTwoBandFrame();
    RequestScreenshot("first.png", 0);
    EXPECT_TRUE(IsScreenshotPending());
    gfx->PresentFrame();
    gfx->FinishRendering(); // the present has run, wherever the device runs
    EXPECT_FALSE(IsScreenshotPending());
    WaitForScreenshotThread();

    FramePixels png;
    ASSERT_TRUE(ReadFramePNG(documents.Path() + "/first.png", png));
    EXPECT_EQ(64, png.width);
    EXPECT_EQ(64, png.height);
    // The file's first row is the top of the screen.
    EXPECT_TRUE(PixelNear(png.RGBA(0, 0), {200, 100, 30, 255}, 0));
    EXPECT_TRUE(PixelNear(png.RGBA(63, 31), {200, 100, 30, 255}, 0));
    EXPECT_TRUE(PixelNear(png.RGBA(0, 32), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(PixelNear(png.RGBA(63, 63), {0, 0, 255, 255}, 0));
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenIsReported)
{
    CapturedConsole console;
    RenderTwoBandFrame();
    // Folders below the documents folder are not made.
    RequestScreenshot("missing/shot.png", 0);
    device->PresentFrame();
    WaitForScreenshotThread();
    EXPECT_TRUE(console.Contains("Failed to store screen shot"));
}

// A fresh install's documents folder is made when a script first asks for it;
// a screenshot can be the first thing that does.
TEST_F(ScreenshotTest, ADocumentsFolderNotMadeYetIsMadeForTheShot)
{
    CapturedConsole console;
    shell.documents = documents.Path() + "/Application/Documents";
    RenderTwoBandFrame();
    RequestScreenshot("shot.png", 0);
    device->PresentFrame();
    WaitForScreenshotThread();
    EXPECT_FALSE(console.Contains("Failed to store screen shot"));
    FramePixels png;
    ASSERT_TRUE(ReadFramePNG(shell.documents + "/shot.png", png));
    EXPECT_EQ(64, png.width);
}

// A screenshot that cannot be written whole over an earlier one of the same
// name (the disk fills; a file-size limit here) says why and leaves the
// earlier one as it was, with no file of its own beside it.
TEST_F(ScreenshotTest, AScreenshotThatCannotBeWrittenWholeKeepsTheEarlierOne)
{
    RenderTwoBandFrame();
    RequestScreenshot("shot.png", 0);
    device->PresentFrame();
    WaitForScreenshotThread();
    const std::string path = documents.Path() + "/shot.png";
    const std::vector<uint8_t> earlier = ReadFileBytes(path);
    ASSERT_FALSE(earlier.empty());

    CapturedConsole console;
    RequestScreenshot("shot.png", 0);
    {
        FileSizeLimit full(earlier.size() / 2);
        ASSERT_TRUE(full.IsActive());
        device->PresentFrame();
        WaitForScreenshotThread();
    }
    EXPECT_TRUE(console.Contains("Failed to store screen shot")) << console.Text();
    EXPECT_TRUE(console.Contains(("Could not write PNG file '" + path + "': File too large").c_str())) << console.Text();
    EXPECT_EQ(earlier, ReadFileBytes(path));
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(documents.Path()))
        EXPECT_EQ("shot.png", entry.path().filename().string());
}

TEST_F(ScreenshotTest, NamesOutsideTheDocumentsFolderAreRefused)
{
    CapturedConsole console;
    RequestScreenshot("../escape.png", 0);
    EXPECT_FALSE(IsScreenshotPending());
    RequestScreenshot("/tmp/absolute.png", 0);
    EXPECT_FALSE(IsScreenshotPending());
    EXPECT_EQ(2, console.Count("Screenshot file names must be relative paths inside the documents folder"));
}

TEST_F(ScreenshotTest, TheSizeFactorIsClampedAndALaterRequestReplacesAnEarlierOne)
{
    const int kCases[][2] = {{40, 16}, {-3, 0}, {16, 16}, {2, 2}};
    for (const auto& row : kCases)
    {
        RequestScreenshot("shot.png", row[0]);
        ASSERT_TRUE(IsScreenshotPending());
        EXPECT_EQ(row[1], GetPendingScreenshotSuperSize()) << row[0];
    }
}

// What a super-sized capture draws for each of its tiles, in order.
std::vector<std::string>& CaptureSteps()
{
    static std::vector<std::string> steps;
    return steps;
}

class RecordingCameras : public WholeScreenCameras
{
public:
    void RenderCameras() override { CaptureSteps().push_back("cameras"); }
};

void RecordOverlayCanvases()
{
    CaptureSteps().push_back("overlay");
}

// The overlay canvases are drawn into every tile, after the cameras, as in
// a frame the player draws.
TEST_F(ScreenshotTest, EveryTileOfASuperSizedShotDrawsTheOverlayCanvases)
{
    RecordingCameras recording;
    ScopedServiceOverride<CameraServices> override(GetCameraServicesSlot(), recording);
    CaptureSteps().clear();
    ASSERT_TRUE(AddFramePhaseCallback(kFramePhaseCanvasOverlay, &RecordOverlayCanvases));
    RenderTwoBandFrame();
    RequestScreenshot("large.png", 2);
    device->PresentFrame();
    WaitForScreenshotThread();
    RemoveFramePhaseCallback(kFramePhaseCanvasOverlay, &RecordOverlayCanvases);

    std::vector<std::string> expected;
    for (int tile = 0; tile < 4; ++tile)
    {
        expected.push_back("cameras");
        expected.push_back("overlay");
    }
    EXPECT_EQ(expected, CaptureSteps());
    FramePixels png;
    ASSERT_TRUE(ReadFramePNG(documents.Path() + "/large.png", png));
    EXPECT_EQ(128, png.width);
}

TEST_F(ScreenshotTest, WithoutADocumentsFolderNothingIsTaken)
{
    CapturedConsole console;
    shell.documents.clear();
    RequestScreenshot("shot.png", 0);
    EXPECT_FALSE(IsScreenshotPending());
    EXPECT_TRUE(console.Contains("Screenshot not taken: the application has no documents folder"));
}

TEST_F(ScreenshotTest, AnEmptyCameraWindowFailsTheCapture)
{
    CapturedConsole console;
    CameraServices nothing;
    ScopedServiceOverride<CameraServices> noScreen(GetCameraServicesSlot(), nothing);
    RequestScreenshot("shot.png", 0);
    device->PresentFrame();
    EXPECT_FALSE(IsScreenshotPending());
    EXPECT_TRUE(console.Contains("Failed to capture screen shot"));
}

// What the present callback saw: the thread it ran on and the shell's mark then.
std::atomic<int> s_ShellMark(0);
std::atomic<int> s_MarkSeen(0);
std::atomic<int> s_Callbacks(0);
std::atomic<int> s_ScreenWidthSeen(0);
pthread_t s_CallbackThread;
void RecordPresentCallback(const OrvixFrameStats& stats)
{
    s_CallbackThread = pthread_self();
    s_MarkSeen = s_ShellMark.load();
    s_ScreenWidthSeen = stats.screenWidth;
    ++s_Callbacks;
}

// The shell decides from its own state whether a present counts (a frame
// rendered without a present must not): the callback runs once, on the
// presenting thread, in its order, wherever the device runs.
TEST_P(ScreenshotModesTest, ThePresentCallbackRunsOnThePresentingThreadInItsOrder)
{
    SetPresentCallback(&RecordPresentCallback);
    s_Callbacks = 0;
    s_MarkSeen = 0;
    RenderTwoBandFrame();
    s_ShellMark = 1;
    gfx->PresentFrame();
    s_ShellMark = 2; // the shell's state moves on before the worker presents
    gfx->FinishRendering();
    EXPECT_EQ(1, s_Callbacks.load());
    EXPECT_TRUE(pthread_equal(s_CallbackThread, pthread_self()) != 0);
    EXPECT_EQ(1, s_MarkSeen.load());
    EXPECT_EQ(64, s_ScreenWidthSeen.load());
}

TEST_P(ScreenshotModesTest, EachPresentedFrameIsDumpedWhenAsked)
{
    TemporaryFolder dump;
    SetGLESFrameDumpFolder(dump.Path().c_str());
    RenderTwoBandFrame();
    gfx->PresentFrame();
    RenderTwoBandFrame();
    gfx->PresentFrame();
    gfx->FinishRendering();
    FramePixels png;
    ASSERT_TRUE(ReadFramePNG(dump.Path() + "/frame_00000.png", png));
    ASSERT_TRUE(ReadFramePNG(dump.Path() + "/frame_00001.png", png));
    EXPECT_TRUE(PixelNear(png.RGBA(10, 10), {200, 100, 30, 255}, 0));
    EXPECT_TRUE(PixelNear(png.RGBA(10, 50), {0, 0, 255, 255}, 0));
}
}
