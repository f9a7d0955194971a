// Script behaviours with OnRenderImage become image filters of their game
// object's camera: the frame the camera shows has gone through the script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace image_filter_script_tests
{
using namespace MonoTest;

// A script class and the two flags that the cache must hold for it.
struct AttributeCase
{
    const char* className;
    bool transformsToLDR;
    bool opaque;
};

TEST(ImageFilterScriptCache, TheCacheRecordsOnRenderImagesAttributes)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    const AttributeCase cases[] = {
        {"InvertsImage", false, false},
        {"OpaqueLDRCopy", true, true},
        {"LDRCopy", true, false},
        {"LifeCycle", false, false}, // no OnRenderImage at all
    };
    for (const AttributeCase& c : cases)
    {
        MonoScriptCache* cache = MonoScriptCache::Create(TestClass(c.className), nullptr);
        ASSERT_NE(nullptr, cache) << c.className;
        // The test keeps its own reference while it reads the flags, and the Release below pairs
        // with it.
        cache->Retain();
        EXPECT_EQ(c.transformsToLDR, cache->renderImageTransformsToLDR) << c.className;
        EXPECT_EQ(c.opaque, cache->renderImageOpaque) << c.className;
        cache->Release();
    }
}

// The test board's main camera with an inverting script on it, rendered
// on a 32 x 32 headless screen.
class ImageFilterScriptDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The argument reads as object=class@assembly, and puts the script on the board's camera
        // without a change to the scene.
        ASSERT_TRUE(LaunchPlayerWithTestScripts({"--script", "Main Camera=TestScripts.InvertsImage@TestScripts.dll"}))
            << console.Text();
        // Mesa's software rasteriser reads this variable when it starts, so it is set before the
        // device is created; 0 keeps the rasterising on the calling thread.
        setenv("LP_NUM_THREADS", "0", 1);
        // Set before the device starts, so the screen has this size from the beginning;
        // RenderCentre relies on it when it reads pixel (16, 16).
        SetHeadlessDisplaySize(32, 32);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        Transform* transform = Transform::FindFromRoot("Main Camera");
        ASSERT_NE(nullptr, transform);
        Orvix::GameObject& go = transform->GetGameObject();
        // Both pointers are borrowed from the game object; the fixture does not delete them.
        camera = ObjectCast<Camera>(go.QueryComponentByType(ClassID_Camera));
        script = ObjectCast<MonoBehaviour>(go.QueryComponentByType(ClassID_MonoBehaviour));
        ASSERT_NE(nullptr, camera);
        ASSERT_NE(nullptr, script);
    }
    void TearDown() override
    {
        // The device goes first, while the context that it draws with still exists.
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }

    // The centre of a frame of every camera.
    std::vector<int> RenderCentre()
    {
        // The steps depend on their order. A filter may leave its own texture active, so the
        // screen is made the target again before the read, and the pixel is read before EndFrame
        // closes the frame.
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        GetCameraServices().RenderCameras();
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        std::vector<int> pixel = ReadTargetPixel(16, 16);
        device.EndFrame();
        return pixel;
    }

    // Colour only: the plain frame keeps the background's alpha.
    static bool Near(const std::vector<int>& pixel, const std::vector<int>& wanted)
    {
        // Each channel may be off by one for rounding: 207 passes for a wanted 206, and 208 does
        // not.
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(pixel[c] - wanted[c]) > 1)
                return false;
        return true;
    }

    // Asks the camera on each call, so a test sees filters that were added or removed since its
    // last look.
    const ImageFilters& Filters() { return camera->GetRenderLoop().GetImageFilters(); }

    CapturedConsole console;
    Camera* camera = nullptr;
    MonoBehaviour* script = nullptr;
};

const std::vector<int> kBackground = {49, 77, 121};
// Each channel is 255 minus the background's: 255 - 49 = 206, 255 - 77 = 178 and 255 - 121 = 134.
const std::vector<int> kInverted = {206, 178, 134};

TEST_F(ImageFilterScriptDeviceTest, TheScriptInvertsTheCamerasImageWhileEnabled)
{
    // The script was attached at launch, so its filter must be registered before any frame is
    // drawn.
    ASSERT_EQ(1u, Filters().GetFinalFilters().size());
    EXPECT_TRUE(Filters().GetAfterOpaqueFilters().empty());
    const ImageFilter& filter = Filters().GetFinalFilters()[0];
    EXPECT_EQ(script, filter.owner);
    EXPECT_EQ(&MonoBehaviour::RenderImage, filter.callback);
    EXPECT_FALSE(filter.transformsToLDR);

    // Drops what was recorded earlier, so the comparison below sees this frame alone.
    ClearRecordedEvents();
    std::vector<int> pixel = RenderCentre();
    EXPECT_TRUE(Near(pixel, kInverted)) << pixel[0] << "," << pixel[1] << "," << pixel[2] << "\n" << console.Text();
    // The script read the scene's texture and wrote the screen.
    EXPECT_EQ("invert:source:screen", RecordedEvents());

    // Disabling must take the filter out of the camera's lists at once, without waiting for a
    // frame. The recorded events are deliberately not cleared here: a second inversion would
    // lengthen the text compared below.
    script->SetEnabled(false);
    EXPECT_FALSE(Filters().HasFilters());
    pixel = RenderCentre();
    EXPECT_TRUE(Near(pixel, kBackground)) << pixel[0] << "," << pixel[1] << "," << pixel[2];
    EXPECT_EQ("invert:source:screen", RecordedEvents()) << "a disabled script filters nothing";

    script->SetEnabled(true);
    EXPECT_TRUE(Near(RenderCentre(), kInverted));
    // Leaves out the first letter so that both "Error" and "error" are counted.
    EXPECT_EQ(0, console.Count("rror")) << console.Text();
}

// A filter added at run time takes its list and HDR hand-over from the
// attributes on its OnRenderImage; it runs before the final inversion.
TEST_F(ImageFilterScriptDeviceTest, AttributesChooseTheListOfAFilterAddedAtRunTime)
{
    ScriptingInvocation opaque;
    opaque.AddString("opaque");
    CallProbe("ImageFilterProbes", "AddToMainCamera", opaque);
    ScriptingInvocation ldr;
    ldr.AddString("ldr");
    CallProbe("ImageFilterProbes", "AddToMainCamera", ldr);

    // The opaque copy goes to the list that runs after opaque geometry, while the LDR copy joins
    // the inverting script in the final list, which makes one and two.
    ASSERT_EQ(1u, Filters().GetAfterOpaqueFilters().size()) << console.Text();
    EXPECT_TRUE(Filters().GetAfterOpaqueFilters()[0].transformsToLDR);
    ASSERT_EQ(2u, Filters().GetFinalFilters().size());
    EXPECT_EQ(script, Filters().GetFinalFilters()[0].owner) << "the components' order";
    EXPECT_TRUE(Filters().GetFinalFilters()[1].transformsToLDR);

    ClearRecordedEvents();
    const std::vector<int> pixel = RenderCentre();
    EXPECT_TRUE(Near(pixel, kInverted)) << pixel[0] << "," << pixel[1] << "," << pixel[2] << "\n" << console.Text();
    // The inversion now writes a texture, not the screen, because the LDR copy follows it in the
    // final list. Both added filters copy, so the pixel is still inverted exactly once.
    EXPECT_EQ("opaque-copy,invert:source:texture", RecordedEvents());
    EXPECT_EQ(0, console.Count("rror")) << console.Text();
}

// A filter whose script throws is reported with its exception; the chain
// after it still runs, and the frame's temporaries all go back.
TEST_F(ImageFilterScriptDeviceTest, AThrowingFilterIsReportedAndTheFrameStillEnds)
{
    ScriptingInvocation throws;
    throws.AddString("throws");
    CallProbe("ImageFilterProbes", "AddToMainCamera", throws);
    ASSERT_EQ(2u, Filters().GetFinalFilters().size()) << console.Text();

    ClearRecordedEvents();
    RenderCentre();
    // The throwing filter is last in the list, so the inversion before it writes a texture. The
    // failing script still records its own event before the exception ends it.
    EXPECT_EQ("invert:source:texture,throws", RecordedEvents());
    EXPECT_EQ(1, console.Count("the filter failed")) << console.Text();
    ASSERT_NE(nullptr, GetTempRenderTextureManager());
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());

    RenderCentre();
    // The count runs over the whole test: one message from the first frame and one from this one.
    // A failure therefore does not remove the filter.
    EXPECT_EQ(2, console.Count("the filter failed")) << "each frame tries again";
}
}
