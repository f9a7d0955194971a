/*
 * Starts the graphics device through the engine's own entry points and checks what comes out: the
 * renderer level, the capabilities, the console lines, the installed services and the frame
 * statistics. The fixture only fixes the display size beforehand and clears up afterwards, so a
 * test may start a device, be refused one or destroy it early. The present test collects its
 * result in file-level variables, which a plain callback function fills and the test reads back
 * after presenting.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDeviceGLES/RenderingAPISelection.h"
#include "Tests/Common/CapturedConsole.h"

namespace creation_tests
{
// The device is made by each test itself.
class GLESCreationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mesa's llvmpipe reads this variable when it starts up, so it has to be set before a test
        // makes a context. Zero worker threads makes it rasterise on the calling thread.
        setenv("LP_NUM_THREADS", "0", 1);
        SetHeadlessDisplaySize(48, 32);
    }
    void TearDown() override
    {
        // The callback goes first, so it cannot carry over into the next test. The context goes
        // last, so it still exists while the device is torn down. Tests that made no device, or
        // already destroyed it, pass through here too.
        SetPresentCallback(nullptr);
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }
};

OrvixFrameStats s_Presented;
int s_PresentCount = 0;
void RecordPresent(const OrvixFrameStats& stats)
{
    s_Presented = stats;
    ++s_PresentCount;
}

TEST_F(GLESCreationTest, OpenGLES3MakesTheLevelThreeDeviceAndInstallsTheDeviceServices)
{
    // Capturing has to begin before the device starts, because the lines checked below are printed
    // during creation.
    CapturedConsole console;
    ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    ASSERT_TRUE(IsGfxDevicePresent());
    EXPECT_EQ(kGfxRendererOpenGLES30, GetGfxDevice().GetRenderer());
    EXPECT_NE(nullptr, GetGfxDeviceServicesSlot().GetInstalled());
    // Camera rectangles are not flipped again; fixed-function passes are accepted.
    EXPECT_TRUE(GetGfxDevice().SkipsRectFlip());
    EXPECT_TRUE(GetGfxDevice().SupportsFixedFunction());

    const GpuCapabilities& caps = GetGraphicsCaps();
    EXPECT_EQ(3, caps.gles.majorVersion);
    EXPECT_EQ(300, caps.gles.featureLevel);
    // Mesa offers 16 attributes; the device uses at most 11.
    EXPECT_EQ(11, caps.gles.maxAttributes);
    // Mesa's llvmpipe: 192 combined units, cut to 32; 8 draw buffers; 4 samples.
    EXPECT_EQ(32, caps.maxTexImageUnits);
    EXPECT_EQ(8, caps.maxMRTs);
    EXPECT_EQ(4, caps.gles.maxSamples);
    EXPECT_TRUE(caps.gles.hasUniformBuffers);
    EXPECT_TRUE(caps.gles.hasTexStorage);
    EXPECT_TRUE(caps.hasGPUSkinning) << "transform feedback is core in 3.0";
    EXPECT_NE(EngineString::npos, caps.rendererString.find("llvmpipe"));

    EXPECT_TRUE(console.Contains("GLES:     3\n"));
    EXPECT_TRUE(console.Contains("Creating OpenGL ES 3.0 graphics device\n"));
    EXPECT_FALSE(console.Contains("GL_OES_")) << "the extension list is printed only at verbose level";

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevicePresent());
    EXPECT_EQ(nullptr, GetGfxDeviceServicesSlot().GetInstalled());
}

TEST_F(GLESCreationTest, OpenGLES2MakesTheLevelTwoDevice)
{
    CapturedConsole console;
    ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES2));
    EXPECT_EQ(kGfxRendererOpenGLES20, GetGfxDevice().GetRenderer());
    EXPECT_EQ(200, GetGraphicsCaps().gles.featureLevel);
    // Uniform buffers and transform feedback entered the core with OpenGL ES 3.0, so the level-two
    // device reports neither them nor the skinning built on them.
    EXPECT_FALSE(GetGraphicsCaps().gles.hasUniformBuffers);
    EXPECT_FALSE(GetGraphicsCaps().hasGPUSkinning);
    EXPECT_TRUE(console.Contains("Creating OpenGLES2.0 graphics device\n"));
}

TEST_F(GLESCreationTest, AnInterfaceWithoutADeviceMakesNone)
{
    EXPECT_FALSE(StartGraphicsDevice(0));
    EXPECT_FALSE(IsGfxDevicePresent());
    EXPECT_EQ(nullptr, GetGfxDeviceServicesSlot().GetInstalled());
    EXPECT_FALSE(StartGraphicsDevice(kRenderingAPIMetal));
    EXPECT_FALSE(IsGfxDevicePresent());
}

TEST_F(GLESCreationTest, SelectingTheInterfacePrefersOpenGLES3)
{
    ASSERT_TRUE(SelectRenderingAPI());
    EXPECT_EQ(3, OrvixSelectedRenderingAPI());
    ASSERT_TRUE(StartGraphicsDevice(OrvixSelectedRenderingAPI()));
    EXPECT_EQ(kGfxRendererOpenGLES30, GetGfxDevice().GetRenderer());
}

TEST_F(GLESCreationTest, TheBackBufferHasTheDisplaySize)
{
    ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    int width = 0;
    int height = 0;
    GetRenderingResolution(width, height);
    EXPECT_EQ(48, width);
    EXPECT_EQ(32, height);
    EXPECT_EQ(48, GetGfxDevice().GetFrameStats().GetScreenWidth());
    EXPECT_EQ(32, GetGfxDevice().GetFrameStats().GetScreenHeight());
}

TEST_F(GLESCreationTest, PresentHandsTheFrameStatisticsToTheCallback)
{
    ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    SetPresentCallback(&RecordPresent);
    // The counter outlives a single test, so it is reset before the one present that is counted.
    s_PresentCount = 0;
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    const float color[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearColor, color, 1.0f, 0);
    device.EndFrame();
    device.PresentFrame();
    EXPECT_EQ(1, s_PresentCount);
    EXPECT_EQ(48, s_Presented.screenWidth);
    EXPECT_EQ(32, s_Presented.screenHeight);
    // 48 x 32 pixels of 4 resolved, 4 colour and 4 depth bytes.
    EXPECT_EQ(48u * 32u * 12u, s_Presented.screenBytes);
}

TEST_F(GLESCreationTest, TheContextCanBeReleasedAndMadeCurrentAgain)
{
    ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    GLESClearCurrentContext();
    EXPECT_TRUE(GLESMakeContextCurrent(0));
    EXPECT_TRUE(GLESIsContextValid());
    // Starts as true so that a call that never writes its result fails the check below. The return
    // value and the written flag are checked separately.
    bool lost = true;
    EXPECT_TRUE(GLESIsDeviceLost(lost));
    EXPECT_FALSE(lost);
}
}
