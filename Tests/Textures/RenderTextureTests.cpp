/*
 * Runs render textures and the temporary texture pool against a device that records target changes
 * and the viewport. The base fixture overwrites the global capabilities and installs that device,
 * and on teardown destroys the textures handed out by Make before undoing both. The pool fixture
 * wraps this: it creates the global pool after the device is in place and destroys it before the
 * device goes. Tests then drive textures through creation, activation and release, and read the
 * outcome from the texture, the recorded device state or the captured console. One test swaps in
 * devices of its own and has to put the fixture's device back before teardown.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace render_texture_tests
{
// A current camera of a fixed pixel size, for screen-relative requests.
class FixedCameraServices : public CameraServices
{
public:
    bool GetCurrentCameraPixelRect(RectInt& out) override
    {
        out.x = out.y = 0;
        out.width = width;
        out.height = height;
        return true;
    }
    int width = 1024;
    int height = 768;
};

// Fixture with permissive capabilities and a small size limit. Tests may alter the capabilities
// midway, because teardown restores the saved copy.
class RenderTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // The copy has to be taken before the writes below, since the reference on the next line
        // aliases the global record.
        m_SavedCaps = GetGraphicsCaps();
        GpuCapabilities& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        // Small enough to test against: 4096 has to halve once to fit, and 3000 cannot halve its
        // way in.
        caps.maxRenderTextureSize = 2048;
        caps.npotRT = 1;
        caps.hasRenderTextureMips = true;
        caps.hasMultiSample = true;
        // Without automatic resolve, a multisampled texture needs a second surface to resolve
        // into, which the multisampling test expects.
        caps.hasMultiSampleAutoResolve = false;
        for (int i = 0; i < kRTFormatCodeCount; ++i)
            caps.supportsRenderTextureFormat[i] = true;
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Textures go first, while the device that made their surfaces is still installed.
        for (RenderTexture* texture : m_Textures)
            DestroyObjectWithChecks(texture);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // Returns a loaded but not yet created texture: no surfaces exist until Create or SetActive.
    // The size is set before OnCreatedOrLoaded so that the load step sees it. The fixture owns the
    // result, so a test must not destroy it itself or teardown would destroy it twice.
    RenderTexture* Make(int width, int height)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, ObjectCreationMode(0)));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnCreatedOrLoaded(kAwakeInstantiated);
        m_Textures.push_back(texture);
        return texture;
    }

    RecordingGfxDevice device;

private:
    GpuCapabilities m_SavedCaps;
    std::vector<RenderTexture*> m_Textures;
};

TEST_F(RenderTextureTest, CreateMakesColourAndDepthSurfacesAndReleaseKeepsTheDescription)
{
    RenderTexture* texture = Make(64, 32);
    EXPECT_FALSE(texture->IsCreated());
    ASSERT_TRUE(texture->Create());
    ASSERT_NE(texture->GetColorSurface(), nullptr);
    ASSERT_NE(texture->GetDepthSurface(), nullptr);
    EXPECT_EQ(texture->GetColorSurface()->width, 64);
    EXPECT_EQ(texture->GetColorSurface()->height, 32);
    EXPECT_EQ(texture->GetColorSurface()->textureID.m_ID, texture->GetTextureID().m_ID);
    // The total is shared by all render textures, so this holds only while no other one is live:
    // 8192 bytes of colour plus 8192 of depth.
    EXPECT_EQ(RenderTexture::GetTotalMemory(), 64 * 32 * 4 + 64 * 32 * 4);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 32.0f);
    // Release drops the surfaces and their share of the memory total, but the size stays, so the
    // same object can be created again.
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetTotalMemory(), 0);
    EXPECT_EQ(texture->GetWidth(), 64);
}

TEST_F(RenderTextureTest, TooLargeSizesHalveWhenPowerOfTwoAndFailOtherwise)
{
    RenderTexture* big = Make(4096, 4096);
    // 4096 exceeds 2048 and halves once. The texture's own stored size changes too, not just that
    // of its surface.
    EXPECT_TRUE(big->Create());
    EXPECT_EQ(big->GetWidth(), 2048);
    EXPECT_EQ(big->GetHeight(), 2048);
    EXPECT_EQ(big->GetColorSurface()->width, 2048);

    CapturedConsole console;
    RenderTexture* odd = Make(3000, 3000);
    // 3000 is not a power of two, so it is refused instead of being scaled to 1500.
    EXPECT_FALSE(odd->Create());
    EXPECT_FALSE(odd->IsCreated());
    EXPECT_TRUE(console.Contains("RenderTexture.Create failed: requested size is too large."));

    GetGraphicsCaps().maxRenderTextureSize = 5;
    RenderTexture* small = Make(8, 8);
    // The limit need not be a power of two itself: 8 halves to 4, which fits under 5.
    EXPECT_TRUE(small->Create());
    EXPECT_EQ(small->GetWidth(), 4);
    GetGraphicsCaps().maxRenderTextureSize = 3;
    RenderTexture* tiny = Make(8, 8);
    // Halving 8 twice would give 2, which fits under 3, yet Create still refuses: the message
    // blames the limit and not the requested size.
    EXPECT_FALSE(tiny->Create());
    EXPECT_TRUE(console.Contains("RenderTexture.Create failed: maxRenderTextureSize is too small"));
}

TEST_F(RenderTextureTest, SettersRefuseBadValuesAndChangesOnceCreated)
{
    RenderTexture* texture = Make(16, 16);
    {
        CapturedConsole console;
        // The texture is not created yet, so this refusal is about the value alone, and the old
        // value of 1 stays.
        texture->SetAntiAliasing(3);
        EXPECT_TRUE(console.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
        EXPECT_EQ(texture->GetAntiAliasing(), 1);
    }
    ASSERT_TRUE(texture->Create());
    struct Case
    {
        // Lambdas without captures convert to a plain function pointer, which is why the texture
        // is passed in as an argument.
        void (*change)(RenderTexture&);
        const char* message;
    };
    const Case cases[] = {
        {[](RenderTexture& t) { t.SetAntiAliasing(8); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetWidth(32); }, "Can't resize already created RenderTexture"},
        {[](RenderTexture& t) { t.SetColorFormat(2); }, "Can't change color format of already created RenderTexture"},
        {[](RenderTexture& t) { t.SetDepthFormat(0); }, "Can't change depth format of already created RenderTexture"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per case keeps a message from an earlier case from satisfying this one.
        CapturedConsole console;
        c.change(*texture);
        EXPECT_TRUE(console.Contains(c.message)) << c.message;
    }
    // The refused setters must leave the description as it was, still matching the surfaces
    // already made.
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    EXPECT_EQ(texture->GetWidth(), 16);
    EXPECT_EQ(texture->GetColorFormat(), 0);
    EXPECT_EQ(texture->GetDepthFormat(), 2);

    RenderTexture* other = Make(16, 16);
    CapturedConsole console;
    // This texture is not created, so 22 and 3 are refused for being invalid values, not for
    // coming too late.
    other->SetColorFormat(22);
    other->SetDepthFormat(3);
    EXPECT_TRUE(console.Contains("Invalid RenderTextureFormat!"));
    EXPECT_TRUE(console.Contains("Invalid DepthBufferFormat!"));
    EXPECT_EQ(other->GetColorFormat(), 0);
    EXPECT_EQ(other->GetDepthFormat(), 2);
}

TEST_F(RenderTextureTest, MultisampledTexturesGetASeparateResolveSurface)
{
    RenderTexture* texture = Make(32, 32);
    // Must come before Create, since the setter refuses changes afterwards.
    texture->SetAntiAliasing(4);
    ASSERT_TRUE(texture->Create());
    ASSERT_NE(texture->GetResolvedColorSurface(), nullptr);
    EXPECT_EQ(texture->GetColorSurface()->samples, 4);
    // The multisampled surface carries no texture ID; the resolved surface holds the one that
    // GetTextureID reports.
    EXPECT_FALSE(texture->GetColorSurface()->textureID.IsValid());
    EXPECT_EQ(texture->GetResolvedColorSurface()->textureID.m_ID, texture->GetTextureID().m_ID);
    // Colour and depth take 4096 bytes each per sample, so four samples give 32768. The resolve
    // surface adds nothing to this count.
    EXPECT_EQ(texture->CountMemoryBytes(), (32 * 32 * 4 + 32 * 32 * 4) * 4);
}

TEST_F(RenderTextureTest, LoadedValuesAreClampedAfterLoad)
{
    RenderTexture* texture = Make(0, 16);
    EXPECT_EQ(texture->GetWidth(), 1);
    RenderTexture* cube = Make(32, 8);
    cube->SetDimension(kTexDimCUBE);
    // Make already ran the load step before the dimension was set, so it runs again here; the
    // cube's height of 8 then becomes its width, 32.
    cube->OnCreatedOrLoaded(kAwakeInstantiated);
    EXPECT_EQ(cube->GetHeight(), 32);
}

// --- The active target ------------------------------------------------------------------------

TEST_F(RenderTextureTest, SetActiveClampsTheMipLevelAndSizesTheViewport)
{
    RenderTexture* texture = Make(16, 16);
    texture->SetMipMap(true);
    // SetActive creates the texture on demand. A 16x16 chain has levels 0 to 4 (16, 8, 4, 2, 1),
    // so level 5 clamps to 4 and the viewport shrinks to 1x1.
    ASSERT_TRUE(RenderTexture::SetActive(texture, 5, -1, 0));
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    ASSERT_FALSE(device.GetTargetChanges().empty());
    const RenderTargetSetup& setup = device.GetTargetChanges().back();
    EXPECT_EQ(setup.color[0], texture->GetColorSurface());
    EXPECT_EQ(setup.depth, texture->GetDepthSurface());
    EXPECT_EQ(setup.mipLevel, 4);
    EXPECT_EQ(device.GetViewport().width, 1);
    EXPECT_EQ(device.GetViewport().height, 1);

    RenderTexture* plain = Make(16, 16);
    // Without mips, level 0 is the sole level, so a request for 3 clamps to 0 and the viewport
    // keeps the full width.
    RenderTexture::SetActive(plain, 3, -1, 0);
    EXPECT_EQ(device.GetTargetChanges().back().mipLevel, 0);
    EXPECT_EQ(device.GetViewport().width, 16);

    // Null selects the back buffer: the device records a real target surface while GetActive
    // reports null.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_TRUE(device.GetTargetChanges().back().color[0]->backBuffer);
}

TEST_F(RenderTextureTest, ATextureThatCannotBeCreatedActivatesTheBackBuffer)
{
    CapturedConsole console;
    RenderTexture* texture = Make(3000, 3000);
    // Activation tries to create the texture, fails on the 3000 size, and falls back to the back
    // buffer instead of leaving the previous target bound.
    RenderTexture::SetActive(texture, 0, -1, 0);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_TRUE(device.GetTargetChanges().back().color[0]->backBuffer);
}

TEST_F(RenderTextureTest, PendingLoadActionsApplyToOneActivationAndDiscardFlagsForceThem)
{
    RenderTexture* texture = Make(8, 8);
    ASSERT_TRUE(texture->Create());
    // A load action set on the surface is used by the next activation and then reset to 0, so the
    // later activation loads normally.
    texture->GetColorSurface()->loadAction = kSurfaceActionDontCare;
    RenderTexture::SetActive(texture, 0, -1, 0);
    EXPECT_EQ(device.GetTargetChanges().back().colorLoadAction[0], kSurfaceActionDontCare);
    EXPECT_EQ(texture->GetColorSurface()->loadAction, 0);
    // Switching away first makes the next call a real change of target, with a setup of its own to
    // inspect.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    RenderTexture::SetActive(texture, 0, -1, 0);
    EXPECT_EQ(device.GetTargetChanges().back().colorLoadAction[0], 0);

    RenderTexture::SetActive(nullptr, 0, -1, 0);
    // The flags passed in are translated: 4 | 8 reaches the device as 1 | 2, and both load actions
    // become DontCare without being set on the surfaces.
    RenderTexture::SetActive(texture, 0, -1, 4 | 8);
    const RenderTargetSetup& setup = device.GetTargetChanges().back();
    EXPECT_EQ(setup.colorLoadAction[0], kSurfaceActionDontCare);
    EXPECT_EQ(setup.depthLoadAction, kSurfaceActionDontCare);
    EXPECT_EQ(setup.flags, 1u | 2u);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureClearsTheDevicesActiveTexture)
{
    RenderTexture* texture = Make(8, 8);
    RenderTexture::SetActive(texture, 0, -1, 0);
    CapturedConsole console;
    // Releasing while active is allowed but reported, and the active texture is cleared so that
    // GetActive does not return one without surfaces.
    texture->Release();
    EXPECT_TRUE(console.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

// Counts the render surfaces it made that are not destroyed yet.
class SurfaceCountingDevice : public RecordingGfxDevice
{
public:
    RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                TextureDimension dim, int format, uint32_t createFlags) override
    {
        ++s_Live;
        return RecordingGfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dim, format,
                                                            createFlags);
    }
    // The check comes before forwarding, because the base call takes the pointer by reference and
    // may clear it. Null and back buffer surfaces are left out of the count.
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override
    {
        if (surface != nullptr && !surface->backBuffer)
            --s_Live;
        RecordingGfxDevice::DestroyRenderSurface(surface);
    }
    static GfxDevice* Make(int) { return new SurfaceCountingDevice(); }
    // Static so that the count outlives each device and can still be read after DestroyGfxDevice.
    static int s_Live;
};
int SurfaceCountingDevice::s_Live = 0;

TEST_F(RenderTextureTest, StoppingTheDeviceFreesTheSurfacesAndTheNextDeviceMakesThemAgain)
{
    RenderTexture* texture = Make(64, 32);
    SetGfxDevice(nullptr);
    ScopedHookOverride<GfxDeviceFactory> factory(GetGLES30DeviceFactoryHook(), &SurfaceCountingDevice::Make);
    // The second round uses the same texture object, so state left over from the first device
    // would show up as a failed Create or a wrong count.
    for (int start = 0; start < 2; ++start)
    {
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        ASSERT_TRUE(texture->Create()) << "start " << start;
        EXPECT_EQ(2, SurfaceCountingDevice::s_Live) << "colour and depth, start " << start;
        DestroyGfxDevice();
        // Nobody called Release on the texture; stopping the device alone has to drop its
        // surfaces.
        EXPECT_FALSE(texture->IsCreated()) << "start " << start;
        EXPECT_EQ(0, SurfaceCountingDevice::s_Live) << "start " << start;
    }
    // Teardown destroys the texture next and expects the fixture's device to be installed.
    SetGfxDevice(&device);
}

// --- The temporary pool -----------------------------------------------------------------------

class TempRenderTextureTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        CreateTempRenderTextureManager();
    }
    void TearDown() override
    {
        // Pooled textures are not in the fixture's own list, so the pool has to go while the
        // device is still there.
        DestroyTempRenderTextureManager();
        if (m_CameraInstalled)
            GetCameraServicesSlot().Uninstall(&camera);
        RenderTextureTest::TearDown();
    }
    // Opt-in, so that tests can also see what happens without a camera. The result is kept so that
    // teardown uninstalls only what was installed.
    void InstallCamera() { m_CameraInstalled = GetCameraServicesSlot().Install(&camera); }
    static TempRenderTextureManager& Pool() { return *GetTempRenderTextureManager(); }

    FixedCameraServices camera;

private:
    bool m_CameraInstalled = false;
};

TEST_F(TempRenderTextureTest, AReleasedTextureIsReusedForTheSameRequestOnly)
{
    RenderTexture* first = Pool().Acquire(64, 64, 2, 0, 0, 0, 1);
    ASSERT_NE(first, nullptr);
    const int firstID = first->GetInstanceID();
    EXPECT_EQ(first->GetHideFlags(), 61);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 64x64");
    Pool().Release(first);
    EXPECT_EQ(Pool().Acquire(64, 64, 2, 0, 0, 0, 1), first);
    Pool().Release(first);
    // The first texture is free at this point and differs just in the last argument, which is
    // enough to keep it from being reused.
    RenderTexture* second = Pool().Acquire(64, 64, 2, 0, 0, 0, 2);
    ASSERT_NE(second, nullptr);
    // Instance IDs are compared because the address of a destroyed object could be handed out
    // again.
    EXPECT_NE(second->GetInstanceID(), firstID);
    EXPECT_STREQ(second->GetName(), "TempBuffer 2 64x64");
}

TEST_F(TempRenderTextureTest, RefusedRequestsReturnNothing)
{
    // A cubemap needs square faces, so 256x128 is refused.
    EXPECT_EQ(Pool().Acquire(256, 128, 2, 0, TempRenderTextureManager::kFlagCubemap, 0, 1), nullptr);
    EXPECT_EQ(Pool().Acquire(64, 64, 2, 0, 0, 0, 3), nullptr);
    // Relative sizes without a current camera.
    EXPECT_EQ(Pool().Acquire(-2, -2, 2, 0, 0, 0, 1), nullptr);
    // Refused requests must not leave an entry behind in the in-use list.
    EXPECT_EQ(Pool().GetInUseCount(), 0);
}

TEST_F(TempRenderTextureTest, RelativeSizesFollowTheCurrentCamera)
{
    InstallCamera();
    // A negative size divides the camera's: 1024 / 2 = 512 and 768 / 2 = 384.
    RenderTexture* half = Pool().Acquire(-2, -2, 2, 0, 0, 0, 1);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetWidth(), 512);
    EXPECT_EQ(half->GetHeight(), 384);
    // One zero is enough to take the whole camera size; the width of 300 is ignored.
    RenderTexture* full = Pool().Acquire(300, 0, 2, 0, 0, 0, 1);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetWidth(), 1024);
    EXPECT_EQ(full->GetHeight(), 768);
}

TEST_F(TempRenderTextureTest, AFreeTextureIsDestroyedAtTheSixteenthAgeing)
{
    RenderTexture* texture = Pool().Acquire(32, 32, 0, 0, 0, 0, 1);
    ASSERT_NE(texture, nullptr);
    // The ID is kept because the pointer must not be used once the pool destroys the texture.
    const int instanceID = texture->GetInstanceID();
    Pool().Release(texture);
    for (int pass = 1; pass <= 15; ++pass)
        Pool().AgeFreeTextures(15);
    // Fifteen passes only bring the age up to the limit of 15; the sixteenth exceeds it and
    // destroys the texture.
    EXPECT_NE(Object::IDToPointer(instanceID), nullptr);
    Pool().AgeFreeTextures(15);
    EXPECT_EQ(Object::IDToPointer(instanceID), nullptr);
    EXPECT_EQ(Pool().GetFreeCount(), 0);
}

TEST_F(TempRenderTextureTest, ReleasingAForeignOrTwiceReleasedTextureIsReported)
{
    RenderTexture* foreign = Make(16, 16);
    RenderTexture* pooled = Pool().Acquire(16, 16, 0, 0, 0, 0, 1);
    Pool().Release(pooled);
    CapturedConsole console;
    Pool().Release(foreign);
    Pool().Release(pooled);
    EXPECT_EQ(console.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"), 2);
    // The second release adds no second entry and the foreign texture is not adopted. A duplicate
    // entry could hand the same texture to two users.
    EXPECT_EQ(Pool().GetFreeCount(), 1);
}

TEST_F(TempRenderTextureTest, ASRGBRequestInGammaSpaceFindsTheTextureItMade)
{
    // Gamma colour space: the texture stores no sRGB, and the match key is
    // that stored value.
    RenderTexture* texture = Pool().Acquire(16, 16, 0, 0, 0, 2, 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->GetSRGBReadWrite());
    Pool().Release(texture);
    // Matching on the requested mode instead of the stored value would miss here and make another
    // texture.
    EXPECT_EQ(Pool().Acquire(16, 16, 0, 0, 0, 2, 1), texture);
}
}
