/*
 * Checks the settings a camera stores and what becomes of them: default values, repair of bad
 * ones, a round trip through the serializer, an older stored mask version, and the effect of
 * setters on the projection and the on-screen camera list. Loose cameras, built without a game
 * object, serve the storage tests, and the test that creates one also destroys it. Tests that need
 * a transform or the camera manager use cameras on game objects, which the fixture owns. The last
 * tests compare a stored setting with what the device lets the camera use, so they depend on the
 * shared graphics caps.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Tests/Camera/CameraTestSupport.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"

namespace camera_settings_tests
{
using namespace CameraTest;

// The cameras member is destroyed with the fixture, and its destructor destroys the game objects
// it made, so a test that uses Make needs no cleanup even when an ASSERT ends it early.
class CameraSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesReady(); }
    CameraObjects cameras;
};

// The result has no game object and is not tracked by the fixture, so the caller must pass it to
// DestroySingleObject. Reset has not run yet either, which leaves the viewport rectangle empty
// until the caller runs it.
Camera* NewLooseCamera()
{
    return static_cast<Camera*>(Object::CreateByClassID(ClassID_Camera, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST_F(CameraSettingsTest, RunTimeCameraTakesTheResetDefaults)
{
    Camera& camera = cameras.Make("cam");
    EXPECT_EQ(Rectf(0, 0, 1, 1), camera.GetNormalizedViewportRect());
    EXPECT_FLOAT_EQ(0.3f, camera.GetNear());
    EXPECT_FLOAT_EQ(1000.0f, camera.GetFar());
    EXPECT_FLOAT_EQ(60.0f, camera.GetFov());
    EXPECT_FLOAT_EQ(5.0f, camera.GetOrthographicSize());
    EXPECT_FLOAT_EQ(0.0f, camera.GetDepth());
    EXPECT_EQ(1u, camera.GetClearFlags());
    const ColorRGBAf background = camera.GetBackgroundColor();
    EXPECT_FLOAT_EQ(49 / 255.0f, background.r);
    EXPECT_FLOAT_EQ(77 / 255.0f, background.g);
    EXPECT_FLOAT_EQ(121 / 255.0f, background.b);
    EXPECT_FLOAT_EQ(5 / 255.0f, background.a);
    EXPECT_EQ(0xFFFFFFFFu, camera.GetCullingMask());
    EXPECT_EQ(0xFFFFFFFFu, camera.GetEventMask());
    EXPECT_FALSE(camera.GetHDR());
    EXPECT_EQ(-1, camera.GetRenderingPath());
    EXPECT_FLOAT_EQ(0.022f, camera.GetStereoSeparation());
    EXPECT_FLOAT_EQ(10.0f, camera.GetStereoConvergence());
    EXPECT_TRUE(camera.GetUseOcclusionCulling());
}

TEST_F(CameraSettingsTest, ConstructionLeavesTheViewportEmptyUntilReset)
{
    Camera* camera = NewLooseCamera();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(Rectf(0, 0, 0, 0), camera->GetNormalizedViewportRect());
    EXPECT_EQ(0xFFFFFFFFu, camera->GetCullingMask());
    // A value other than the default is needed here: if Reset wrote the mask, 0x3 would turn back
    // into 0xFFFFFFFF.
    camera->SetCullingMask(0x3);
    camera->Reset();
    EXPECT_EQ(Rectf(0, 0, 1, 1), camera->GetNormalizedViewportRect());
    EXPECT_EQ(0x3u, camera->GetCullingMask()) << "Reset leaves the masks alone";
    DestroySingleObject(camera);
}

// The first four values go in through the setters, and the expected ones are read back after
// CheckConsistency.
struct RepairCase
{
    bool orthographic;
    float zNear, zFar;
    int path;
    float expectedNear, expectedFar;
    int expectedPath;
};

TEST_F(CameraSettingsTest, CheckConsistencyRepairsPlanesAndPath)
{
    // Rows one and two share their planes and differ only in projection. In perspective, near
    // 0.001 is raised to 0.01 and far 0.005 then becomes 0.01 + 0.01 = 0.02. In orthographic, near
    // stays 0.001, or even -5, and far only moves to 0.001 + 0.01 = 0.011. The path is clamped to
    // -1 through 3, so 7 gives 3 and -5 gives -1.
    const RepairCase cases[] = {
        {false, 0.001f, 0.005f, 1, 0.01f, 0.02f, 1},
        {true, 0.001f, 0.005f, 1, 0.001f, 0.011f, 1},
        {true, -5.0f, 10.0f, 1, -5.0f, 10.0f, 1},
        {false, 0.3f, 1000.0f, 7, 0.3f, 1000.0f, 3},
        {false, 0.3f, 1000.0f, -5, 0.3f, 1000.0f, -1},
        {false, 0.3f, 1000.0f, 2, 0.3f, 1000.0f, 2},
    };
    for (const RepairCase& c : cases)
    {
        // A new camera for each row keeps a repaired value from leaking into the next one.
        Camera* camera = NewLooseCamera();
        camera->Reset();
        camera->SetOrthographic(c.orthographic);
        camera->SetNear(c.zNear);
        camera->SetFar(c.zFar);
        camera->SetRenderingPath(c.path);
        camera->CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedNear, camera->GetNear()) << c.zNear << " ortho " << c.orthographic;
        EXPECT_FLOAT_EQ(c.expectedFar, camera->GetFar()) << c.zFar << " ortho " << c.orthographic;
        EXPECT_EQ(c.expectedPath, camera->GetRenderingPath()) << c.path;
        DestroySingleObject(camera);
    }
}

TEST_F(CameraSettingsTest, SerializedFieldsRoundTripInOrder)
{
    Camera* source = NewLooseCamera();
    // Reset gives a full set of defaults, and the setters then move the fields away from them. A
    // field dropped by the transfer would show up in the copy as something other than the value
    // set here, for example a near plane that is not 0.5.
    source->Reset();
    source->SetClearFlags(2);
    source->SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    source->SetViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetNear(0.5f);
    source->SetFar(50.0f);
    source->SetFov(45.0f);
    source->SetOrthographic(true);
    source->SetOrthographicSize(7.0f);
    source->SetDepth(3.0f);
    source->SetCullingMask(0x55);
    source->SetRenderingPath(1);
    source->SetHDR(true);
    source->SetUseOcclusionCulling(false);
    source->SetStereoConvergence(4.0f);
    source->SetStereoSeparation(0.5f);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    Camera* copy = NewLooseCamera();
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, 0));
    EXPECT_EQ(2u, copy->GetClearFlags());
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), copy->GetBackgroundColor());
    EXPECT_EQ(Rectf(0.1f, 0.2f, 0.3f, 0.4f), copy->GetNormalizedViewportRect());
    EXPECT_FLOAT_EQ(0.5f, copy->GetNear());
    EXPECT_FLOAT_EQ(50.0f, copy->GetFar());
    EXPECT_FLOAT_EQ(45.0f, copy->GetFov());
    EXPECT_TRUE(copy->GetOrthographic());
    EXPECT_FLOAT_EQ(7.0f, copy->GetOrthographicSize());
    EXPECT_FLOAT_EQ(3.0f, copy->GetDepth());
    EXPECT_EQ(0x55u, copy->GetCullingMask());
    EXPECT_TRUE(copy->GetHDR());
    EXPECT_FALSE(copy->GetUseOcclusionCulling());
    EXPECT_FLOAT_EQ(4.0f, copy->GetStereoConvergence());
    EXPECT_FLOAT_EQ(0.5f, copy->GetStereoSeparation());

    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    const char* const keys[] = {"m_ClearFlags", "m_BackGroundColor", "m_NormalizedViewPortRect", "near clip plane",
                                "far clip plane", "field of view", "orthographic", "orthographic size", "m_Depth",
                                "m_CullingMask", "m_RenderingPath", "m_TargetTexture", "m_TargetDisplay", "m_HDR",
                                "m_OcclusionCulling", "m_StereoConvergence", "m_StereoSeparation"};
    // The comparison below is strict, so each key must sit at a higher index than the one before
    // it, and the first must lie beyond index 0. Stored data depends on this order, so moving a
    // field in the transfer function fails here.
    size_t previous = 0;
    for (const char* key : keys)
    {
        TypeTreeIterator node = tree.Root().FindByPath(key);
        ASSERT_FALSE(node.IsNull()) << key;
        EXPECT_GT(node.GetIndex(), previous) << key << " out of order";
        previous = node.GetIndex();
    }
    EXPECT_STREQ("PPtr<RenderTexture>", tree.Root().FindByPath("m_TargetTexture").Type());
    EXPECT_EQ(2, tree.Root().FindByPath("m_CullingMask").GetNode().m_Version);
    EXPECT_EQ(2, tree.Root().FindByPath("m_NormalizedViewPortRect").GetNode().m_Version);
    // Only the align bit is tested, so other meta flags on the node do not matter. The bool is
    // followed by a float, and the flag pads the stream between them.
    EXPECT_NE(0u, tree.Root().FindByPath("orthographic").GetNode().m_MetaFlag & kMetaFlagAlignBytes);
    DestroySingleObject(source);
    DestroySingleObject(copy);
}

// A stored culling mask of type version 1: bit 5 widens it to the upper layers.
uint32_t ReadMaskThroughStoredVersion(uint32_t mask, int storedVersion)
{
    // The bytes are written in the current layout and only the version number in the type tree is
    // changed. The reader therefore meets the same mask value under an older version, which sets
    // the conversion apart from any difference in layout.
    Camera* source = NewLooseCamera();
    source->Reset();
    source->SetCullingMask(mask);
    dynamic_array<uint8_t> bytes;
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a uint32_t.
    EXPECT_TRUE(WriteObjectToVector(*source, bytes, 0));
    TypeTree stored;
    GenerateTypeTree(*source, stored, 0);
    const size_t maskNode = stored.Root().FindByPath("m_CullingMask").GetIndex();
    stored.GetNode(maskNode).m_Version = static_cast<uint16_t>(storedVersion);
    Camera* copy = NewLooseCamera();
    MemoryCacheReader cache(bytes);
    // The reader works on the altered tree and on the cache over bytes. All of these are locals
    // that outlive the reads, and the transfer has to stay between BeginReading and End.
    TypeTreeReader reader(stored.Root(), 0, static_cast<uint32_t>(bytes.size()), 0, copy->GetMemoryLabel());
    reader.BeginReading(cache);
    copy->TransferTypeTreeRead(reader);
    reader.End();
    const uint32_t result = copy->GetCullingMask();
    DestroySingleObject(source);
    DestroySingleObject(copy);
    return result;
}

TEST_F(CameraSettingsTest, VersionOneCullingMaskWithBitFiveGainsTheUpperHalf)
{
    // 0x21 has bits 0 and 5 set, so version 1 adds 0xFFFF0000 and gives 0xFFFF0021. 0x1 lacks bit
    // 5 and stays as it is, and at version 2 even 0x21 is read unchanged.
    EXPECT_EQ(0xFFFF0021u, ReadMaskThroughStoredVersion(0x21u, 1));
    EXPECT_EQ(0x1u, ReadMaskThroughStoredVersion(0x1u, 1));
    EXPECT_EQ(0x21u, ReadMaskThroughStoredVersion(0x21u, 2));
}

TEST_F(CameraSettingsTest, SettersMarkTheProjectionDirtyAndDepthResorts)
{
    Camera& a = cameras.Make("a");
    Camera& b = cameras.Make("b");
    // Element 5 is the vertical scale, 1 / tan(fov / 2): about 1.732 at the default 60 degrees and
    // exactly 1 at 90. Reading it before SetFov makes sure a matrix has already been computed, so
    // the second read shows that it was recomputed.
    const float before = a.GetProjectionMatrix()[5];
    a.SetFov(90.0f);
    EXPECT_NE(before, a.GetProjectionMatrix()[5]);
    EXPECT_NEAR(1.0f, a.GetProjectionMatrix()[5], 1e-6f);

    // Kept as a reference, so the checks below see the manager's list change without fetching it
    // again.
    const std::list<int>& onScreen = GetCameraManager().GetOnScreenCameras();
    ASSERT_EQ(2u, onScreen.size());
    EXPECT_EQ(a.GetInstanceID(), onScreen.front());
    // Both cameras start at depth 0 with a in front, as it was made first. Depth 5 moves a behind
    // b, because the list runs from low depth to high.
    a.SetDepth(5.0f);
    EXPECT_EQ(b.GetInstanceID(), onScreen.front());
    EXPECT_EQ(a.GetInstanceID(), onScreen.back());

    // A disabled camera only stores its depth; enabling inserts it in place.
    b.SetEnabled(false);
    EXPECT_EQ(1u, onScreen.size());
    b.SetDepth(10.0f);
    EXPECT_EQ(1u, onScreen.size());
    b.SetEnabled(true);
    // Depth 10 was stored while b was off the list. It exceeds a's 5, so b now enters at the back.
    EXPECT_EQ(b.GetInstanceID(), onScreen.back());
}

TEST_F(CameraSettingsTest, TargetDisplayThatDoesNotExistDisablesTheCamera)
{
    Camera& camera = cameras.Make("cam");
    // The camera is switched off before its display changes, so that the later SetEnabled(true) is
    // the step that meets the missing display. That call leaves the camera disabled and off the
    // on-screen list.
    camera.SetEnabled(false);
    camera.SetTargetDisplay(3);
    camera.SetEnabled(true);
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_TRUE(GetCameraManager().GetOnScreenCameras().empty());
}

TEST_F(CameraSettingsTest, CopyFromKeepsTheDestinationsHDR)
{
    Camera& source = cameras.Make("source");
    Camera& destination = cameras.Make("destination");
    // The destination keeps its default of false, so a copied HDR flag would show as true. Field
    // of view, mask and position do carry over, the position from the source's transform.
    source.SetHDR(true);
    source.SetFov(33.0f);
    source.SetCullingMask(0x7);
    source.GetGameObject().GetTransform().SetPosition(Vector3f(1, 2, 3));
    destination.CopyFrom(source);
    EXPECT_FALSE(destination.GetHDR());
    EXPECT_FLOAT_EQ(33.0f, destination.GetFov());
    EXPECT_EQ(0x7u, destination.GetCullingMask());
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 2, 3), destination.GetPosition()));
}

// The light pre-pass path needs a stencil buffer and depth textures; deferred
// shading also four targets at once. Without them the camera renders forward.
TEST_F(CameraSettingsTest, ScreenSpaceLightingPathsFallBackToForwardWithoutTheirDeviceFeatures)
{
    Camera& camera = cameras.Make("cam");
    GpuCapabilities& caps = GetGraphicsCaps();
    // The caps are changed in place through a reference, so this copy is written back at the end.
    // The loop uses EXPECT and not ASSERT, since an early return would leave the altered caps to
    // later tests.
    const GpuCapabilities saved = caps;
    struct Case
    {
        bool stencil;
        bool depthTextures;
        int targets;
        int expected[4]; // for paths 0 to 3
    };
    // With a single target only path 3 drops to 1, while path 2 stays. Losing either stencil or
    // depth textures drops both 2 and 3 to 1. Paths 0 and 1 are the same in each row.
    const Case cases[] = {
        {true, true, 4, {0, 1, 2, 3}},
        {true, true, 1, {0, 1, 2, 1}},
        {false, true, 4, {0, 1, 1, 1}},
        {true, false, 4, {0, 1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        caps.hasRenderToTexture = true;
        caps.hasStencil = c.stencil;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = c.depthTextures;
        caps.maxMRTs = c.targets;
        for (int path = 0; path < 4; ++path)
        {
            camera.SetRenderingPath(path);
            EXPECT_EQ(c.expected[path], camera.CalculateRenderingPath())
                << "path " << path << " stencil " << c.stencil << " depth " << c.depthTextures << " targets " << c.targets;
        }
    }
    caps = saved;
}

TEST_F(CameraSettingsTest, HDRWithoutASupportedFormatWarnsOnLoadAndRendersWithout)
{
    Camera& camera = cameras.Make("cam");
    camera.SetHDR(true);
    // Capture starts after SetHDR, so the count covers only what OnCreatedOrLoaded and the later
    // calls log.
    CapturedConsole console;
    camera.OnCreatedOrLoaded(kAwakeDefault);
    EXPECT_EQ(1, console.Count("HDR RenderTexture format is not supported on this platform. This camera will render "
                               "without HDR buffers."));
    EXPECT_EQ(0, console.Count("MultisampleAntiAliasing"));
    EXPECT_FALSE(camera.CalculateUsingHDR());
    // The stored flag survives; only the computed answer above is false. A camera saved on such a
    // device thus keeps its HDR setting.
    EXPECT_TRUE(camera.GetHDR());
}
}
