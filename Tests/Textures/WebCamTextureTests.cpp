/*
 * Exercises the camera path from the ORVIX_CAMERAS list through the choice of preset and frame
 * rate to captured frames, pixel reads and the rotation angle, then the video texture base class
 * on its own. The usual order is to set the camera list, create a texture, call Play to make the
 * capture, and call UpdateVideoTextures to bring in a frame before reading its size or pixels.
 * Much of the setup is process-wide state, such as the environment variable, platform hooks,
 * graphics device and npot capability, so it has to be reset at the end of a test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "Platform/Media/CameraCapture.h"
#include "Platform/Media/VideoPlayer.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/Textures/Video/WebCamTexture.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/PlatformHookTestSupport.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Common/TestVideoClip.h"

namespace webcam_texture_tests
{
// A 4 x 3 frame whose pixel (x, y) has red x and green y.
std::vector<ColorRGBA32> Frame()
{
    std::vector<ColorRGBA32> frame;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            frame.push_back(ColorRGBA32(uint8_t(x), uint8_t(y), 0, 255));
    return frame;
}

// Blocks that leave the frame read only the part on it.
TEST(WebCamFrameBlock, ABlockIsClippedToTheFrame)
{
    const std::vector<ColorRGBA32> frame = Frame();
    struct Case
    {
        // Block (2, 1) of 4 x 4 keeps columns 2 and 3 and rows 1 and 2, four pixels; block (-2,
        // -1) of 3 x 2 keeps just pixel (0, 0). A block starting at x = 4 or y = 3 lies wholly
        // outside and reads nothing.
        int x, y, width, height;
        int readCount;
    } cases[] = {
        {0, 0, 4, 3, 12}, {2, 1, 4, 4, 4}, {-2, -1, 3, 2, 1}, {4, 0, 2, 2, 0}, {0, 3, 2, 2, 0},
    };
    for (const Case& c : cases)
    {
        // Frame pixels have alpha 1, so a negative alpha marks entries the copy never wrote.
        const ColorRGBAf untouched(-1.0f, -1.0f, -1.0f, -1.0f);
        std::vector<ColorRGBAf> out(size_t(c.width * c.height), untouched);
        CopyFrameBlock(frame.data(), 4, 3, c.x, c.y, c.width, c.height, out.data());
        int read = 0;
        for (int by = 0; by < c.height; ++by)
            for (int bx = 0; bx < c.width; ++bx)
            {
                // The output keeps the layout of the whole block, so a clipped copy leaves gaps
                // and is not packed.
                const ColorRGBAf& value = out[size_t(by * c.width + bx)];
                if (value.a < 0.0f)
                    continue;
                ++read;
                EXPECT_FLOAT_EQ((c.x + bx) / 255.0f, value.r) << c.x << "," << c.y;
                EXPECT_FLOAT_EQ((c.y + by) / 255.0f, value.g) << c.x << "," << c.y;
            }
        EXPECT_EQ(c.readCount, read) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
}

// Sets ORVIX_CAMERAS for one test.
class CameraList
{
public:
    // A null list removes the variable, which gives the test no cameras. The object has to stay
    // alive while the list is read.
    explicit CameraList(const char* list)
    {
        if (list != nullptr)
            setenv("ORVIX_CAMERAS", list, 1);
        else
            unsetenv("ORVIX_CAMERAS");
    }
    ~CameraList()
    {
        unsetenv("ORVIX_CAMERAS");
    }
};

TEST(WebCamDevices, RepeatedNamesGetNumbersThatAccumulate)
{
    CameraList cameras("Cam:back;Cam:front;Cam:back;Other:front");
    std::vector<WebCamDeviceInfo> devices;
    EnumerateWebCamDevices(devices);
    ASSERT_EQ(4u, devices.size());
    // A repeat has a number added to the name as it then stands. The third Cam first becomes Cam
    // 1, which the second entry holds by now, and so gains a further 2 to become Cam 1 2.
    const char* names[] = {"Cam", "Cam 1", "Cam 1 2", "Other"};
    const bool front[] = {false, true, false, true};
    for (size_t i = 0; i < devices.size(); ++i)
    {
        EXPECT_EQ(names[i], devices[i].name);
        EXPECT_EQ(front[i], devices[i].frontFacing) << i;
    }
}

TEST(WebCamDevices, MalformedEntriesAreSkippedWithAReport)
{
    CapturedConsole console;
    // A:side has an unknown side, :front has no name and B has no side, which makes the three
    // reports. The empty piece between two semicolons is skipped without one.
    const std::vector<CameraEntry> entries = ParseCameraList("A:side;:front;B;C:front:/x/clip.mkv;;D:back");
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("C", entries[0].name);
    EXPECT_EQ("/x/clip.mkv", entries[0].videoFile);
    EXPECT_EQ("D", entries[1].name);
    EXPECT_TRUE(entries[1].videoFile.empty());
    EXPECT_EQ(3, console.Count("is not name:front|back[:video file]"));
}

// Without cameras the default name is the placeholder, and playing it (or
// playing with no name at all) reports the missing camera but still plays.
TEST(WebCamTextureCapture, WithoutCamerasPlayReportsAndStillPlays)
{
    CameraList cameras(nullptr);
    {
        CapturedConsole console;
        WebCamTexture texture(kMemWebCam);
        EXPECT_EQ("no camera available.", texture.GetDefaultDeviceName());
        // The placeholder is handled as a name that matches no device, so the message quotes it;
        // with no name set, the block below gets the general message instead.
        texture.SetDeviceName(texture.GetDefaultDeviceName());
        texture.Play();
        EXPECT_FALSE(texture.IsCaptureCreated());
        EXPECT_TRUE(texture.IsPlaying());
        EXPECT_FALSE(texture.IsCaptureCreated());
        EXPECT_TRUE(console.Contains("Cannot find webcam device no camera available.")) << console.Text();
    }
    {
        CapturedConsole console;
        WebCamTexture texture(kMemWebCam);
        texture.Play();
        EXPECT_TRUE(console.Contains("No available webcams are found. Either there is no webcam connected, or they "
                                     "are all in use by other applications (like Skype)."))
            << console.Text();
    }
}

// Answers the preset query from a table: data is an array of four flags, and index must be within
// it.
bool PresetTable(int index, void* data)
{
    return static_cast<const bool*>(data)[index];
}

TEST(WebCamTextureCapture, ThePresetNearestTheRequestedWidthIsPicked)
{
    // For 1000 the distances are 280 to 1280 and 360 to 640, so 1280 wins until its flag is off.
    // For 496 both 352 and 640 are 144 away. Requests beyond either end get the outermost width.
    struct Case
    {
        int width;
        bool supported[4];
        int expected;
    } cases[] = {
        {1000, {true, true, true, true}, 1280},
        {1000, {true, true, false, true}, 640},
        {100, {true, true, true, true}, 352},
        {5000, {true, true, true, true}, 1920},
        {496, {true, true, true, true}, 352}, // a tie keeps the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CapturePresetWidth(PickCapturePreset(c.width, &PresetTable, (void*)c.supported)))
            << c.width;
    // None supported: reported, and the highest quality is used.
    CapturedConsole console;
    const bool none[4] = {false, false, false, false};
    EXPECT_EQ(kCapturePresetHigh, PickCapturePreset(640, &PresetTable, (void*)none));
    EXPECT_TRUE(console.Contains("Cannot pick capture preset"));
    EXPECT_EQ(1920, CapturePresetWidth(kCapturePresetHigh));
    EXPECT_EQ(1080, CapturePresetHeight(kCapturePresetHigh));
}

TEST(WebCamTextureCapture, TheFrameRateRangeNearestTheRequestIsPicked)
{
    const FrameRateRange twoRanges[] = {{2.0f, 30.0f}, {1.0f, 24.0f}};
    const FrameRateRange oneRange[] = {{2.0f, 30.0f}};
    const FrameRateRange lowHigh[] = {{1.0f, 15.0f}, {24.0f, 60.0f}, {20.0f, 60.0f}};
    // A request inside a range has distance 0, and otherwise the distance is to the nearer end.
    // For 16 that is 1 to the range 1-15, 4 to 20-60 and 8 to 24-60. Among equal distances the
    // earlier range is kept.
    struct Case
    {
        float fps;
        const FrameRateRange* ranges;
        int count;
        int expected;
    } cases[] = {
        {30.0f, twoRanges, 2, 0},  // distance 0 in both: the first
        {60.0f, oneRange, 1, 0},   // above every range: the nearest maximum
        {20.0f, lowHigh, 3, 2},    // inside the third, 4 below the second's minimum
        {16.0f, lowHigh, 3, 0},    // 1 above the first's maximum
        {0.5f, twoRanges, 2, 1},   // below both: the nearer minimum
        {30.0f, nullptr, 0, -1},   // no active format: no range
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PickFrameRateRange(c.fps, c.ranges, c.count)) << c.fps;

    CapturedConsole console;
    // Comparisons with NaN are false, so no range can win on distance; the result is index 0
    // together with a report.
    EXPECT_EQ(0, PickFrameRateRange(std::nanf(""), twoRanges, 2));
    EXPECT_TRUE(console.Contains("Cannot pick frame rate range")) << console.Text();
    EXPECT_EQ(-1, PickFrameRateRange(30.0f, twoRanges, 0));
}

// The hooks are given plain functions, so the test's clock and frame count live in globals that
// FramesInASecond sets anew for each run.
double s_CameraNow = 0.0;
double CameraClock()
{
    return s_CameraNow;
}
int s_FramesDelivered = 0;
void CountFrame(intptr_t, void*)
{
    ++s_FramesDelivered;
}

// How many frames a capture delivers over one second of polls every millisecond.
int FramesInASecond(int requestedFps)
{
    // Time and count are set before Init so that the capture starts from this clock and not from a
    // previous run's.
    s_CameraNow = 10.0;
    s_FramesDelivered = 0;
    void* capture = OrvixCameraCaptureInit(0, 352, 288, requestedFps, nullptr);
    EXPECT_NE(nullptr, capture);
    // A fatal assertion needs a void function, so a failed Init is reported by the line above, and
    // -1 makes the caller's comparison fail too.
    if (capture == nullptr)
        return -1;
    OrvixCameraCaptureStart(capture);
    for (int ms = 0; ms < 1000; ++ms)
    {
        // Computed afresh from ms, since adding 0.001 a thousand times would build up rounding
        // error at the frame boundaries.
        s_CameraNow = 10.0 + ms / 1000.0;
        OrvixCameraCapturePoll(capture);
    }
    OrvixCameraCaptureStop(capture);
    return s_FramesDelivered;
}

// A synthetic camera's format has one range, 1-30 frames a second: it runs
// at the range's shortest frame duration whatever the request. A file camera
// has no format and delivers at the requested rate.
TEST(WebCamTextureCapture, ASyntheticCameraRunsAtItsRangesRateAFileCameraAtTheRequest)
{
    const std::string folder = MakeTestTempFolder("webcam");
    ASSERT_FALSE(folder.empty());
    const std::string clip = folder + "/cam.mkv";
    ASSERT_TRUE(WriteTestVideoClip(clip, 6, 4, 2, 30));
    // Both hooks must be in place before a capture runs: one counts the deliveries, the other
    // makes time follow s_CameraNow, so the second of polling need not last a real second.
    ScopedPlatformHook<CameraFrameCallback> frames(GetCameraFrameCallbackHook(), &CountFrame);
    ScopedPlatformHook<VideoPlayerClock> clock(GetVideoPlayerClockHook(), &CameraClock);
    {
        CameraList cameras("Cam:back");
        int count = 0;
        ASSERT_NE(nullptr, CameraFrameRateRanges(GetCameraEntries()[0], count));
        EXPECT_EQ(1, count);
        // Requests of 10 and 60 both give about 30. The tolerance of 1 allows for a frame that
        // falls on either edge of the second.
        for (int fps : {10, 30, 60})
            EXPECT_NEAR(30, FramesInASecond(fps), 1) << fps;
    }
    {
        CameraList cameras(("Desk:front:" + clip).c_str());
        int count = 0;
        EXPECT_EQ(nullptr, CameraFrameRateRanges(GetCameraEntries()[0], count));
        EXPECT_NEAR(10, FramesInASecond(10), 1);
        // Sixty frames from a two-frame clip also show that the file loops.
        EXPECT_NEAR(60, FramesInASecond(60), 1);
    }
    std::filesystem::remove_all(folder);
}

// A camera without a video file delivers synthetic frames of the preset's
// size; pixel reads see the frame with its bottom row first.
TEST(WebCamTextureCapture, SyntheticFramesReadFlipped)
{
    CameraList cameras("Cam:back");
    WebCamTexture texture(kMemWebCam);
    texture.SetRequestedWidth(1000);
    texture.Play();
    ASSERT_TRUE(texture.IsCaptureCreated());
    // Play makes the capture, but the frame arrives with this update, so size and pixels are read
    // after it.
    UpdateVideoTextures();
    EXPECT_EQ(1280, texture.GetDataWidth());
    EXPECT_EQ(720, texture.GetDataHeight());
    // Synthetic pixel (x, row) has green = row, blue = x (frame 0), rows top first.
    struct Case
    {
        // Row is 719 - y, as y counts from the bottom: y = 100 reads row 619.
        int x, y;
        int row;
    } cases[] = {{0, 0, 719}, {5, 719, 0}, {7, 100, 619}};
    for (const Case& c : cases)
    {
        // Both colours are stored in a byte and wrap at 256, so row 619 gives green 107 and row
        // 719 gives 207.
        const ColorRGBA32 expected(0, uint8_t(c.row), uint8_t(c.x), 255);
        const ColorRGBAf got = texture.GetPixel(c.x, c.y);
        EXPECT_FLOAT_EQ(expected.ToColor().g, got.g) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(expected.ToColor().b, got.b) << c.x << "," << c.y;
    }
    std::vector<ColorRGBA32> all(size_t(1280) * 720);
    texture.GetPixels32(all.data(), all.size());
    // The bulk read uses the same order: index 0 is in the bottom row, and the last row begins at
    // 719 * 1280 = 920320 with frame row 0.
    EXPECT_EQ(uint8_t(719 % 256), all[0].g);
    EXPECT_EQ(uint8_t(0), all[size_t(719) * 1280].g);
}

// A pixel outside the frame follows the texture's wrap mode.
TEST(WebCamTextureCapture, PixelsOutsideTheFrameFollowTheWrapMode)
{
    CameraList cameras("Cam:back");
    WebCamTexture texture(kMemWebCam);
    texture.SetRequestedWidth(1000);
    texture.Play();
    ASSERT_TRUE(texture.IsCaptureCreated());
    UpdateVideoTextures();
    ASSERT_EQ(1280, texture.GetDataWidth());
    struct Case
    {
        // Mode 0 repeats the frame and mode 1 clamps to its edge. So x = -1 reads column 1279 in
        // one and column 0 in the other, and y = 721 reads 1 or 719.
        int wrapMode, x, y;
        int readX, readY; // the frame pixel read
    } cases[] = {
        {0, -1, 0, 1279, 0}, {0, 1281, 721, 1, 1}, {0, 5, -2, 5, 718},
        {1, -1, 0, 0, 0}, {1, 1281, 721, 1279, 719}, {1, 5, -2, 5, 0},
    };
    for (const Case& c : cases)
    {
        texture.SetWrapMode(c.wrapMode);
        // An in-range read does not depend on the wrap mode, so it serves as the expected value.
        // Green identifies the row and blue the column, both modulo 256.
        const ColorRGBAf expected = texture.GetPixel(c.readX, c.readY);
        const ColorRGBAf got = texture.GetPixel(c.x, c.y);
        EXPECT_FLOAT_EQ(expected.g, got.g) << c.wrapMode << ": " << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(expected.b, got.b) << c.wrapMode << ": " << c.x << "," << c.y;
    }
}

TEST(WebCamTextureCapture, StoppedOrRefusedCamerasGiveNoPixels)
{
    CameraList cameras("Cam:front");
    {
        CapturedConsole console;
        WebCamTexture texture(kMemWebCam);
        texture.Play();
    ASSERT_TRUE(texture.IsCaptureCreated());
        UpdateVideoTextures();
        texture.Stop();
        EXPECT_FALSE(texture.IsPlaying());
        const ColorRGBAf pixel = texture.GetPixel(1, 1);
        // The answer after Stop is a transparent colour with a report, although a frame had been
        // delivered before.
        EXPECT_EQ(0.0f, pixel.a);
        EXPECT_TRUE(console.Contains("Cannot get pixels when webcam is not running"));
    }
    {
        // The shell's authorisation refuses the camera: no capture.
        ScopedPlatformHook<CameraAuthorizationQuery> refused(GetCameraAuthorizationHook(), []() { return 2; });
        WebCamTexture texture(kMemWebCam);
        texture.Play();
        EXPECT_FALSE(texture.IsCaptureCreated());
        EXPECT_FALSE(texture.IsCaptureCreated());
    }
}

TEST(WebCamTextureCapture, TooSmallABufferIsRefused)
{
    CameraList cameras("Cam:back");
    CapturedConsole console;
    WebCamTexture texture(kMemWebCam);
    texture.SetRequestedWidth(352);
    texture.Play();
    ASSERT_TRUE(texture.IsCaptureCreated());
    UpdateVideoTextures();
    // A single row of the frame is 352 entries, so ten cannot hold it. The fill colour lets the
    // last check see that the first entry was not written.
    std::vector<ColorRGBA32> out(10, ColorRGBA32(1, 2, 3, 4));
    texture.GetPixels32(out.data(), out.size());
    EXPECT_TRUE(console.Contains("Buffer is too small to get image data"));
    EXPECT_EQ(1, out[0].r);
}

// A camera with a video file delivers the file's frames, one per poll that
// is due, looping at the end.
TEST(WebCamTextureCapture, AFileCameraDeliversTheFilesFrames)
{
    const std::string folder = MakeTestTempFolder("webcam");
    ASSERT_FALSE(folder.empty());
    const std::string clip = folder + "/cam.mkv";
    ASSERT_TRUE(WriteTestVideoClip(clip, 6, 4, 2, 30));
    {
        CameraList cameras(("Desk:front:" + clip).c_str());
        WebCamTexture texture(kMemWebCam);
        // At 1000 frames a second the next frame is due after a millisecond, so the sleep of 3
        // below is enough. This test installs no clock hook and has to wait in real time.
        texture.SetRequestedFPS(1000.0f);
        texture.Play();
    ASSERT_TRUE(texture.IsCaptureCreated());
        // The clip has two frames, so the third update is back at frame 0.
        const int expectedFrames[] = {0, 1, 0};
        for (int k : expectedFrames)
        {
            UpdateVideoTextures();
            EXPECT_EQ(6, texture.GetDataWidth());
            EXPECT_EQ(4, texture.GetDataHeight());
            const ColorRGBAf pixel = texture.GetPixel(2, 1);
            EXPECT_FLOAT_EQ(ClipFrameColor(k).r / 255.0f, pixel.r) << k;
            EXPECT_FLOAT_EQ(ClipFrameColor(k).b / 255.0f, pixel.b) << k;
            // The next frame is due a millisecond later.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    std::filesystem::remove_all(folder);
}

// A screen turned to one orientation.
class TurnedScreen : public ScreenServices
{
public:
    int orientation = 1;
    int GetScreenOrientation() override { return orientation; }
};

TEST(WebCamTextureCapture, TheRotationFollowsTheScreenAndTheCamerasSide)
{
    TurnedScreen screen;
    ASSERT_TRUE(GetScreenServicesSlot().Install(&screen));
    // Cameras on both sides agree at orientations 1 and 2 and differ by 180 degrees at 3 and 4.
    struct Case
    {
        int orientation;
        int back, front;
    } cases[] = {{1, 90, 90}, {2, 270, 270}, {3, 0, 180}, {4, 180, 0}};
    CameraList cameras("Back:back;Front:front");
    for (const char* side : {"Back", "Front"})
    {
        WebCamTexture texture(kMemWebCam);
        EXPECT_EQ(0, texture.GetVideoRotationAngle()) << "no capture yet";
        texture.SetDeviceName(side);
        texture.Play();
        ASSERT_TRUE(texture.IsCaptureCreated()) << side;
        for (const Case& c : cases)
        {
            // The angle is worked out at the read, so turning the screen needs no new Play.
            screen.orientation = c.orientation;
            EXPECT_EQ(side[0] == 'F' ? c.front : c.back, texture.GetVideoRotationAngle())
                << side << " orientation " << c.orientation;
        }
        texture.Stop();
    }
    // The slot was given a pointer to a local object, so it must be emptied before the test
    // returns.
    GetScreenServicesSlot().Uninstall(&screen);
}

// A source that writes its frames into the frame buffer.
class BufferedVideo : public BaseVideoTexture
{
public:
    explicit BufferedVideo(bool usesFrameBuffer = true) : BaseVideoTexture(kMemWebCam)
    {
        SetUsesFrameBuffer(usesFrameBuffer);
    }
    int updates = 0;
    void Update() override { ++updates; }
};

// Records which device textures are deleted.
class DeleteRecorder : public RecordingGfxDevice
{
public:
    void DeleteTexture(TextureID texture) override { deleted.push_back(texture.m_ID); }
    std::vector<uint32_t> deleted;
};

// The device texture the frame buffer made goes with the texture; a source
// that gave the device its own texture keeps it.
TEST(BaseVideoTextureSizes, CleanupDeletesTheDeviceTextureItMade)
{
    for (bool usesFrameBuffer : {true, false})
    {
        DeleteRecorder device;
        // Becomes the global device until the reset to null below. The inner block makes the video
        // go away first, while the device is still set.
        SetGfxDevice(&device);
        {
            BufferedVideo video(usesFrameBuffer);
            video.InitVideoMemory(4, 4);
            const uint32_t id = video.GetTextureID().m_ID;
            // Drops deletions from the setup, so the list shows what the cleanup alone does.
            device.deleted.clear();
            video.MainThreadCleanup();
            if (usesFrameBuffer)
                EXPECT_EQ(std::vector<uint32_t>{id}, device.deleted);
            else
                EXPECT_TRUE(device.deleted.empty());
        }
        SetGfxDevice(nullptr);
    }
}

TEST(BaseVideoTextureSizes, TheDeviceTextureAndPaddingFollowTheNonPowerOfTwoSupport)
{
    struct Case
    {
        // Both 1 and 2 keep the picture's own size, whereas 0 rounds 5 x 3 up to 8 x 4 with a
        // padded area of 6 x 4.
        int npot;
        int width, height;
        int textureWidth, textureHeight, paddedWidth, paddedHeight;
    } cases[] = {
        {0, 5, 3, 8, 4, 6, 4}, {0, 8, 4, 8, 4, 8, 4}, {2, 5, 3, 5, 3, 5, 3}, {1, 5, 3, 5, 3, 5, 3},
    };
    // The capability is process-wide, so it is saved here and put back at the end.
    const int saved = GetGraphicsCaps().npot;
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npot = c.npot;
        BufferedVideo video;
        video.InitVideoMemory(c.width, c.height);
        const VideoTextureSizes& sizes = video.GetSizes();
        EXPECT_EQ(c.textureWidth, sizes.textureWidth) << c.npot << " " << c.width;
        EXPECT_EQ(c.textureHeight, sizes.textureHeight) << c.npot << " " << c.height;
        EXPECT_EQ(c.paddedWidth, sizes.paddedWidth);
        EXPECT_EQ(c.paddedHeight, sizes.paddedHeight);
        EXPECT_FLOAT_EQ(float(c.width) / float(c.textureWidth), video.GetUVScaleX());
        EXPECT_FLOAT_EQ(float(c.height) / float(c.textureHeight), video.GetUVScaleY());
        // Memory is counted for the device texture at four bytes a pixel: 8 x 4 gives 128, not the
        // 96 of the padded 6 x 4 area.
        EXPECT_EQ(int64_t(c.textureWidth) * c.textureHeight * 4, video.GetRuntimeMemorySize());
        EXPECT_NE(nullptr, video.GetImageBuffer());
    }
    // An empty picture makes no buffer, reported.
    CapturedConsole console;
    BufferedVideo empty;
    empty.InitVideoMemory(0, 0);
    EXPECT_EQ(nullptr, empty.GetImageBuffer());
    EXPECT_TRUE(console.Contains("at least 1 x 1 pixels")) << console.Text();
    GetGraphicsCaps().npot = saved;
}

TEST(BaseVideoTextureSizes, AFreshBufferIsOpaqueBlackAndUploadsRepeatTheEdges)
{
    const int saved = GetGraphicsCaps().npot;
    GetGraphicsCaps().npot = 0;
    BufferedVideo video;
    video.InitVideoMemory(3, 2); // texture 4 x 2: one padding column, no padding row
    uint32_t* image = video.GetImageBuffer();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0x000000FFu, image[0]);
    EXPECT_EQ(0x000000FFu, image[-1]) << "the row in front of the picture is part of the block";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image[y * video.GetSizes().paddedWidth + x] = uint32_t(10 * y + x + 1);
    EXPECT_FALSE(video.DidUpdateThisFrame());
    video.UploadTextureData();
    EXPECT_TRUE(video.DidUpdateThisFrame());
    EXPECT_EQ(3u, image[3]) << "the last column repeats";
    EXPECT_EQ(13u, image[video.GetSizes().paddedWidth + 3]);
    std::vector<uint32_t> extracted;
    // The extracted image drops the padding column: six values out of the eight in the padded
    // picture.
    ASSERT_TRUE(video.ExtractImage(extracted));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 11, 12, 13}), extracted);

    // The list reaches only playing textures, and clears the frame's mark first.
    UpdateVideoTextures();
    // The mark is cleared for a texture that is not playing too, but its Update is not called.
    EXPECT_FALSE(video.DidUpdateThisFrame());
    EXPECT_EQ(0, video.updates);
    video.Play();
    UpdateVideoTextures();
    EXPECT_EQ(1, video.updates);
    PauseVideoTextures();
    EXPECT_FALSE(video.IsPlaying());
    GetGraphicsCaps().npot = saved;
}
}
