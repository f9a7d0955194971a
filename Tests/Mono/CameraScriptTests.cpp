#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"
#include "Runtime/ScriptBindings/Camera/ScriptingRenderHandles.h"

namespace camera_script_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/CameraChecks.cs) runs
// inside the player on the built level's main camera and returns its failed
// expectations, one per line.
class CameraScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(CameraScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("CameraChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

INSTANTIATE_TEST_SUITE_P(Groups, CameraScriptTest,
                         ::testing::Values("Conversions", "Settings", "Lists", "Displays", "CommandBuffers"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
// A standalone render from a script sends the camera messages and runs the
// static hooks around the camera's culling and drawing; removed hooks and a
// destroyed script stay silent.
TEST(CameraScriptHooks, RenderFiresPreAndPostRender)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    setenv("LP_NUM_THREADS", "0", 1);
    SetHeadlessDisplaySize(32, 32);
    ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    ScriptingInvocation invocation;
    ScriptingObjectPtr seen = CallProbe("CameraChecks", "HooksAroundRender", invocation);
    ASSERT_NE(nullptr, seen) << console.Text();
    // Each engine message before the static hook of the same step.
    EXPECT_EQ("OnPreCull,cull:main,OnPreRender,pre:main,OnPostRender,post:main", ToText(seen));
    DestroyGfxDevice();
    DestroyMainGLESContext();
}

// A plain engine object of a class whose subsystem is not built, for scripts to hold.
Object* NewEngineObject(int classID)
{
    return Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

// Runs a check of CameraChecks that takes one engine object.
ScriptingObjectPtr CallCameraCheckWith(const char* method, Object* argument)
{
    ScriptingInvocation invocation;
    invocation.AddObject(ObjectToScriptingObject(argument));
    return CallProbe("CameraChecks", method, invocation);
}

// The player with the headless device on a 32 x 32 screen, for checks that render.
class CameraScriptDeviceTest : public PlayerDeviceTest
{
protected:

    std::vector<int> ReadPixel(int x, int y)
    {
        uint8_t pixel[4] = {};
        EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(x, y, 1, 1, pixel));
        return std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    CapturedConsole console;
};

TEST_F(CameraScriptDeviceTest, CommandBufferAddedFromAScriptRunsAfterTheCamerasClear)
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    ScriptingInvocation invocation;
    CallProbe("CameraChecks", "RenderWithRedAfterEverything", invocation);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(16, 16)) << console.Text();
    device.EndFrame();
}

TEST_F(CameraScriptDeviceTest, RenderWithShaderRunsNoRenderHooks)
{
    Object* shader = NewEngineObject(ClassID_Shader);
    ASSERT_NE(nullptr, shader);
    ScriptingObjectPtr seen = CallCameraCheckWith("ReplacementRenders", shader);
    ASSERT_NE(nullptr, seen) << console.Text();
    // With the shader: nothing; without one: both hooks; stored as the camera's own: both.
    EXPECT_EQ("|,pre,post,|,pre,post", ToText(seen));
    DestroySingleObject(shader);
}

// Two render textures the camera may take buffers of, with surfaces the test makes.
class TwoRenderTextures : public TextureServices
{
public:
    bool GetRenderTextureSurfaces(Object& renderTexture, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth) override
    {
        outColor = &renderTexture == small || &renderTexture == large ? color : nullptr;
        outDepth = &renderTexture == small ? smallDepth : (&renderTexture == large ? largeDepth : nullptr);
        return outColor != nullptr;
    }

    Object* small = nullptr;
    Object* large = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* smallDepth = nullptr;
    RenderSurfaceBase* largeDepth = nullptr;
};

TEST_F(CameraScriptDeviceTest, TargetBuffersAreCheckedAndRefusalsKeepTheTargets)
{
    GfxDevice& device = GetGfxDevice();
    TwoRenderTextures textures;
    ScopedServiceOverride<TextureServices> install(GetTextureServicesSlot(), textures);
    textures.small = NewEngineObject(ClassID_RenderTexture);
    textures.large = NewEngineObject(ClassID_RenderTexture);
    textures.color = device.CreateRenderColorSurface(device.CreateTextureID(), 64, 64, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    textures.smallDepth = device.CreateRenderDepthSurface(TextureID(), 32, 32, 1, kTexDim2D, 2, 0);
    textures.largeDepth = device.CreateRenderDepthSurface(TextureID(), 64, 64, 1, kTexDim2D, 2, 0);
    ASSERT_TRUE(textures.small && textures.large && textures.color && textures.smallDepth && textures.largeDepth);

    ScriptingInvocation invocation;
    invocation.AddObject(ObjectToScriptingObject(textures.small));
    invocation.AddObject(ObjectToScriptingObject(textures.large));
    invocation.AddInt64(reinterpret_cast<intptr_t>(textures.color));
    invocation.AddInt64(reinterpret_cast<intptr_t>(textures.smallDepth));
    invocation.AddInt64(reinterpret_cast<intptr_t>(textures.largeDepth));
    ScriptingObjectPtr report = CallProbe("CameraChecks", "TargetBuffers", invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
    EXPECT_EQ(1, console.Count("Camera.SetTargetBuffers can only accept RenderBuffers with same size.")) << console.Text();
    EXPECT_EQ(2, console.Count("Invalid color buffer count for SetTargetBuffers"));
    EXPECT_EQ(2, console.Count("Camera.SetTargetBuffers was given a RenderBuffer whose surface does not exist."));

    DestroySingleObject(textures.small);
    DestroySingleObject(textures.large);
    device.DestroyRenderSurface(textures.color);
    device.DestroyRenderSurface(textures.smallDepth);
    device.DestroyRenderSurface(textures.largeDepth);
}

TEST(CameraScriptCubemaps, RendersIntoCubeMapsReportWhyTheyFail)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    Object* cubemap = NewEngineObject(ClassID_Cubemap);
    ASSERT_NE(nullptr, cubemap);
    ASSERT_NE(nullptr, ObjectCast<Texture2D>(cubemap));
    static_cast<Texture2D*>(cubemap)->SetIsReadable(false);
    ScriptingObjectPtr report = CallCameraCheckWith("Cubemaps", cubemap);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
    EXPECT_EQ(2, console.Count("Cubemap must not be null"));
    EXPECT_EQ(1, console.Count("Unable to render to cubemap, make sure it's marked as'Readable'"));
    DestroySingleObject(cubemap);
}
// A command buffer's handle lets go of its reference from the finalizer's
// thread too; the buffer is only released on the main thread.
TEST(CameraScriptCommandBuffers, AHandleReleasedOffTheMainThreadReleasesOnIt)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    buffer->AddRef(); // a camera's entry
    DrainMainThreadReleases();
    std::thread finalizer([buffer]() { ReleaseCommandBufferFromAnyThread(buffer); });
    finalizer.join();
    EXPECT_EQ(2, buffer->GetRefCount());
    EXPECT_EQ(1u, DrainMainThreadReleases());
    EXPECT_EQ(1, buffer->GetRefCount());
    buffer->AddRef();
    ReleaseCommandBufferFromAnyThread(buffer);
    EXPECT_EQ(1, buffer->GetRefCount()) << "at once on the main thread";
    buffer->Release();
}
} // namespace camera_script_tests
