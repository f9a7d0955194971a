/*
 * Checks what scripts get from the input, screen and system information classes, comparing one
 * joined string per probe with the expected values. Input state is set directly on the input
 * manager, while touches, sensors, screen and device come from fake services that the tests
 * install over the real slots. Some tests run without a fake, to pin down the answers given when
 * no platform or device is present. After a probe, the fakes' fields show which requests reached
 * the native side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Misc/CursorState.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace input_screen_tests
{
using namespace MonoTest;

class InputScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()); }
    // Returns the probe's values joined into one text, with a caught exception shown as its type
    // and message, so a single comparison covers many calls and their order.
    static std::string Probe(const char* method) { return CallStringProbe("InputScreenProbes", method); }
    CapturedConsole console;
};

TEST_F(InputScreenTest, KeyCodesAndMouseButtonsAreCheckedBeforeTheInputManagerIsAsked)
{
    EXPECT_EQ("False|ArgumentException:Invalid KeyCode enum.|ArgumentException:Invalid KeyCode enum.|False|"
              "ArgumentException:Input Key named: no such key is unknown|False|"
              "ArgumentException:Invalid mouse button index.|ArgumentException:Invalid mouse button index.|False",
              Probe("KeyChecks"));
}

TEST_F(InputScreenTest, KeysButtonsAxesAndTheMouseReadTheInputManager)
{
    InputManager& input = GetInputManager();
    input.SetKeyState(32, 1);  // space
    input.SetKeyState(323, 1); // mouse button 0
    EXPECT_EQ("True,True,True,True,True,True,False", Probe("HeldKeys"));

    InputAxes& axes = input.GetAxes();
    // Two axes share one name, and the script must read -0.7: the value farther from zero, neither
    // the first one found nor the sum of -0.4.
    InputAxis first("Twin");
    first.m_Value = 0.3f;
    InputAxis second("Twin");
    second.m_Value = -0.7f;
    axes.push_back(first);
    axes.push_back(second);
    EXPECT_EQ("-0.7,0,False,0", Probe("Axes"));

    input.SetMousePosition(Vector2f(12.5f, 40.0f));
    input.SetMouseScrollDelta(Vector2f(0.0f, -2.0f));
    input.SetInputString("typed");
    EXPECT_EQ("12.5,40,0,-2,3,4,1,typed", Probe("Mouse"));
}

TEST_F(InputScreenTest, WithoutThePlatformThereAreNoTouchesAndTheAccessObjectsAreShared)
{
    EXPECT_EQ("0|0|ArgumentException:Index out of bounds.|0|ArgumentException:Index out of bounds.|False|True|True|True|True|1|0|0",
              Probe("NoTouches"));
}

// A platform layer with one touch that it cannot find again at index 1.
class OneTouchPlatform : public PlatformInputServices
{
public:
    int GetActiveTouchCount() override { return touchCount; }
    bool GetTouch(int index, TouchRecord& out) override
    {
        // Fails for index 1 even when touchCount says that there are two touches, which is how the
        // lost touch is produced.
        if (index != 0)
            return false;
        // These come back as "7:10/20:460:1.5:0.25:2:Moved", where 460 is the raw position's y and
        // phase 1 is the managed name Moved. A field at the wrong offset would change that text.
        out.fingerId = 7;
        out.position = Vector2f(10.0f, 20.0f);
        out.rawPosition = Vector2f(10.0f, 460.0f);
        out.deltaPosition = Vector2f(1.5f, 0.0f);
        out.deltaTime = 0.25f;
        out.tapCount = 2;
        out.phase = 1;
        return true;
    }
    Vector3f GetAcceleration() override { return Vector3f(0.0f, 0.0f, -1.0f); }
    int GetAccelerationEventCount() override { return 2; }
    bool GetAccelerationEvent(int index, AccelerationSample& out) override
    {
        // The values depend on the index, so the test can tell which event was read: index 1 gives
        // 1.5 and 0.125.
        out.acceleration = Vector3f(0.0f, static_cast<float>(index) + 0.5f, 0.0f);
        out.deltaTime = index == 0 ? 0.0f : 0.125f;
        return true;
    }
    GyroscopeRecord GetGyroscope() override
    {
        GyroscopeRecord record;
        record.gravity = Vector3f(0.0f, 0.0f, -9.0f);
        record.attitude = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        return record;
    }
    bool IsGyroEnabled() override { return gyroEnabled; }
    void SetGyroEnabled(bool enabled) override { gyroEnabled = enabled; }
    float GetGyroUpdateInterval() override { return interval; }
    void SetGyroUpdateInterval(float seconds) override { interval = seconds; }
    int GetLocationStatus() override { return locationStatus; }
    void StartLocationService(float accuracy, float distance) override
    {
        // std::to_string writes six decimals, so 5 and 10 are kept as "5.000000/10.000000".
        startedWith = std::to_string(accuracy) + "/" + std::to_string(distance);
        // Starting changes the reported status, and the sensor probe expects to read Initializing
        // back.
        locationStatus = kSensorServiceInitializing;
    }
    LocationRecord GetLastLocation() override
    {
        // Value initialisation zeroes a plain record, so the fields that are not set below do not
        // hold leftovers.
        LocationRecord record = LocationRecord();
        record.timestamp = 1.5e9;
        record.latitude = 48.5f;
        record.longitude = -3.25f;
        record.verticalAccuracy = 4.0f;
        return record;
    }
    HeadingRecord GetHeading() override
    {
        HeadingRecord record = HeadingRecord();
        record.trueHeading = 100.0f;
        record.rawVector = Vector3f(0.5f, 0.0f, 0.0f);
        record.timestamp = 12.0;
        return record;
    }
    int GetHeadingStatus() override { return kSensorServiceRunning; }
    void GetJoystickNames(std::vector<EngineString>& out) override
    {
        out.push_back("pad one");
        out.push_back("pad two");
    }
    int GetDeviceOrientation() override { return 3; }

    // Public so that a test can change it between probes; GetTouch does not look at it.
    int touchCount = 1;
    bool gyroEnabled = false;
    float interval = 0.0f;
    int locationStatus = kSensorServiceStopped;
    std::string startedWith;
};

TEST_F(InputScreenTest, TouchesAndSensorsArriveWithTheirManagedLayouts)
{
    // Declared before the override, so it is destroyed after it and the slot does not point at a
    // dead object. The tests below keep the same order.
    OneTouchPlatform platform;
    ScopedServiceOverride<PlatformInputServices> installed(GetPlatformInputServicesSlot(), platform);
    EXPECT_EQ("7:10/20:460:1.5:0.25:2:Moved|ArgumentException:Index out of bounds.", Probe("Touches"));
    // A touch the platform cannot find although the index is in range.
    platform.touchCount = 2;
    // Index 1 now passes the range check against the count of 2, but GetTouch returns false. The
    // script must get an internal error, not the out of bounds error of the previous probe.
    EXPECT_EQ("OrvixException:Internal error.", Probe("LostTouch"));
    platform.touchCount = 1;
    // Besides the fake's constants, this text holds values that the probe sets itself and reads
    // back: the gyroscope's True and its interval of 0.5.
    EXPECT_EQ("2:1.5:0.125|-1|-9:1:True:0.5|48.5:-3.25:1500000000:4:Initializing|100:0.5:12:True|pad one,pad two|3",
              Probe("Sensors"));
    EXPECT_EQ("5.000000/10.000000", platform.startedWith);
    EXPECT_EQ(1, console.Count("Location service updates are not enabled. Check LocationService.status before querying "
                               "last location.\n"))
        << console.Text();
}

TEST_F(InputScreenTest, HeadlessScreenIsTheConfiguredSizeWithADensity)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    ASSERT_NE(nullptr, settings);
    // With no screen service installed by the test, the size that scripts see comes from these two
    // settings.
    settings->defaultScreenWidth = 1024;
    settings->defaultScreenHeight = 768;
    EXPECT_EQ("1024,768,True,1024,768,0", Probe("ScreenFacts"));
}

// A screen manager that keeps what it is asked, as the shell's does.
class RecordingScreen : public ScreenServices
{
public:
    int GetWidth() override { return 320; }
    int GetHeight() override { return 480; }
    float GetDPI() override { return 326.0f; }
    void GetResolutions(dynamic_array<ScreenResolution>& out) override
    {
        // The probe reports the number of entries and the last one, which gives "2,640x960@30".
        out.push_back(ScreenResolution{320, 480, 60});
        out.push_back(ScreenResolution{640, 960, 30});
    }
    bool IsFullscreen() override { return true; }
    // Holds -1 while nothing is pending, and 0 or 1 once a request was made.
    int GetRequestedFullscreen() override { return requestedFullscreen; }
    void RequestSetFullscreen(bool value) override
    {
        requestedFullscreen = value ? 1 : 0;
        ++fullscreenRequests;
    }
    int GetIsOrientationEnabled() override { return mask; }
    // Sets or clears one bit and leaves the others: enabling bit 4 on the initial mask of 8 gives
    // 12.
    void SetIsOrientationEnabled(int bit, bool enabled) override { mask = enabled ? (mask | bit) : (mask & ~bit); }
    int GetScreenOrientation() override { return orientation; }
    void RequestOrientation(int value) override { orientation = value; }
    // Any timeout other than -1 reads back as 15, whatever was stored, so a script that sees 15
    // got it from this call and not from a copy of its own.
    int GetScreenTimeout() override { return timeout == -1 ? -1 : 15; }
    void SetScreenTimeout(int value) override { timeout = value; }
    void RequestResolution(int width, int height, bool fullScreen, int refresh) override
    {
        // Keeps the last request as text, for example "640x480 full 0", where the final number is
        // the refresh rate.
        resolution = std::to_string(width) + "x" + std::to_string(height) + (fullScreen ? " full " : " window ") +
                     std::to_string(refresh);
    }
    void SetCursorVisible(bool visible) override { cursorVisible = visible; }
    bool GetCursorVisible() override { return cursorVisible; }
    void SetCursorLockState(int state) override { lockState = state; }
    int GetCursorLockState() override { return lockState; }

    int requestedFullscreen = -1;
    int fullscreenRequests = 0;
    int mask = 8;
    int orientation = 1;
    int timeout = -1;
    bool cursorVisible = true;
    int lockState = 0;
    std::string resolution;
};

TEST_F(InputScreenTest, ScreenRequestsReachTheScreenManagerOnce)
{
    RecordingScreen screen;
    ScopedServiceOverride<ScreenServices> installed(GetScreenServicesSlot(), screen);
    EXPECT_EQ("True,False,True,4,15,326,2,640x960@30", Probe("ScreenRequests"));
    // Full screen already: true asks nothing; false twice asks once (the pending request counts).
    EXPECT_EQ(1, screen.fullscreenRequests);
    // The pending request is the one for windowed mode. IsFullscreen still answers true, since
    // this fake does not carry requests out.
    EXPECT_EQ(0, screen.requestedFullscreen);
    EXPECT_EQ(12, screen.mask);
    EXPECT_EQ("640x480 full 0", screen.resolution);
}

TEST_F(InputScreenTest, CursorVisibilityAndLockGoThroughTheScreenManager)
{
    // The default screen manager of this platform keeps the cursor shown and unlocked.
    EXPECT_EQ("True,False,False", Probe("CursorLock"));
    RecordingScreen screen;
    ScopedServiceOverride<ScreenServices> installed(GetScreenServicesSlot(), screen);
    // The same probe now reads a hidden, locked cursor, because this fake stores what it is told.
    EXPECT_EQ("False,True,False", Probe("CursorLock"));
    // The probe shows the cursor again before it ends, so the False above came from a state in
    // between.
    EXPECT_TRUE(screen.cursorVisible);
    EXPECT_EQ(0, GetCurrentCursor().textureInstanceID);
}

TEST_F(InputScreenTest, SystemInfoChecksFormatCodesAndAnswersWithoutADevice)
{
    // Invalid format codes must raise an exception, not answer False, so a wrong code cannot be
    // mistaken for an unsupported format.
    EXPECT_EQ("none|ArgumentException:Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat|"
              "ArgumentException:Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat|"
              "ArgumentException:Failed SupportsTextureFormat; format is not a valid TextureFormat|False,False|"
              "ArgumentException:Failed SupportsTextureFormat; format is not a valid TextureFormat|1,True,True,True,-1,True",
              Probe("SystemFacts"));
    // Without a device the renderer name is empty, hence the leading comma, and the limits are 0.
    EXPECT_EQ(",True,True,False,False,0,0,False,False", Probe("GraphicsFacts"));
}

// A device that reports a few capabilities.
class CapableDevice : public GfxDeviceServices
{
public:
    // Fills in a few capabilities; the rest keep the defaults of GpuCapabilities.
    CapableDevice()
    {
        caps.rendererString = "Test Renderer";
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[21] = true;
        caps.maxMRTs = 4;
        caps.maxTextureSize = 4096;
        caps.hasNativeDepthTexture = true;
    }
    const GpuCapabilities* GetCapabilities() override { return &caps; }
    int GetThreadingMode() override { return 1; }
    // Public and handed out by address, so a change made by a test is visible to the next query.
    GpuCapabilities caps;
};

TEST_F(InputScreenTest, SystemInfoReadsTheDevicesCapabilitiesAfresh)
{
    CapableDevice device;
    ScopedServiceOverride<GfxDeviceServices> installed(GetGfxDeviceServicesSlot(), device);
    EXPECT_EQ("Test Renderer,True,True,True,True,4,4096,True,True", Probe("GraphicsFacts"));
    // Changed in place between two probes, so an answer remembered from the first would show.
    // Losing render to texture also turns the render target count from 4 to 0, although maxMRTs is
    // still 4, and makes the last value False, while the native depth texture stays True.
    device.caps.hasRenderToTexture = false;
    EXPECT_EQ("Test Renderer,True,True,False,False,0,4096,True,False", Probe("GraphicsFacts"));
}

// A build made without shadows has none to offer, whatever the device can do.
TEST_F(InputScreenTest, SystemInfoReportsNoShadowsForABuildWithoutThem)
{
    CapableDevice device;
    ScopedServiceOverride<GfxDeviceServices> installed(GetGfxDeviceServicesSlot(), device);
    BuildSettings* build = GetBuildSettingsPtr();
    ASSERT_NE(nullptr, build);
    // Only the last value of the text may change, since the device's capabilities are the same as
    // before.
    build->hasShadows = false;
    EXPECT_EQ("Test Renderer,True,True,True,True,4,4096,True,False", Probe("GraphicsFacts"));
    // Puts the setting back and probes again, which shows that the build setting is read on each
    // query.
    build->hasShadows = true;
    EXPECT_EQ("Test Renderer,True,True,True,True,4,4096,True,True", Probe("GraphicsFacts"));
}
}
