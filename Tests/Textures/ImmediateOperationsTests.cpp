/*
 * Checks where the clear, blit quad and render target helpers send their work by reading back what
 * two recorders kept. A clear can end in the device's clear list, or in the shader's applied
 * passes together with four vertices, so the tests look at both sides to tell the routes apart.
 * The fixture makes both recorders current, binds a 32x16 target and empties the record before a
 * test body runs. Viewports are therefore judged against 32x16, and what is recorded afterwards
 * comes from the test itself.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/Textures/Blitting/ImmediateOperations.h"

namespace immediate_operations_tests
{
// Keeps the immediate-mode vertices and texture coordinates it is given.
class ImmediateRecordingDevice : public RecordingGfxDevice
{
public:
    struct Vertex
    {
        float x, y, z, u, v;
    };
    // The override keeps its own copy and then forwards, so the base recorder still sees the call.
    void ImmediateBegin(GfxPrimitiveType type, const VertexInputBindings* bindings) override
    {
        begins.push_back(type);
        RecordingGfxDevice::ImmediateBegin(type, bindings);
    }
    // The coordinate is latched and copied into the vertices that follow, so it has to arrive
    // before the vertex it belongs to. The third component is forwarded but not kept.
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        u = x;
        v = y;
        RecordingGfxDevice::ImmediateTexCoordAll(x, y, z);
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        vertices.push_back(Vertex{x, y, z, u, v});
        RecordingGfxDevice::ImmediateVertex(x, y, z);
    }
    std::vector<GfxPrimitiveType> begins;
    std::vector<Vertex> vertices;
    // No expected corner has a coordinate of -1, so a first vertex sent without a texture
    // coordinate fails the blit quad comparison.
    float u = -1.0f, v = -1.0f;
};

// A clear shader of a chosen pass count; records the passes it applies.
class ClearShaderServices : public ShaderServices
{
public:
    int GetClearShaderPassCount() override { return passCount; }
    const VertexInputBindings* ApplyClearShaderPass(int pass) override
    {
        applied.push_back(pass);
        return &bindings;
    }
    // The quad route needs exactly eight passes, one for each combination of the three clear flags
    // (0 to 7).
    int passCount = 8;
    std::vector<int> applied;
    VertexInputBindings bindings = {};
};

class ImmediateOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        ASSERT_TRUE(GetShaderServicesSlot().Install(&shaders));
        target = device.CreateRenderColorSurface(TextureID(), 32, 16, 1, 1, kTexDim2D, 0, 0);
        RenderTargetSetup setup = MakeRenderTargetSetup();
        setup.color[0] = target;
        setup.colorCount = 1;
        device.SetRenderTargets(setup);
        // Binding the target above is itself a recorded change. Left in place, it would be entry 0
        // of the target changes, where the last test expects its own first call.
        device.ClearRecords();
    }
    void TearDown() override
    {
        // The capabilities outlive the fixture. Resetting here, not at the end of the test that
        // sets the flag, also covers a test that stops early.
        GetGraphicsCaps().clearsAlwaysWithDevice = false;
        device.DestroyRenderSurface(target);
        GetShaderServicesSlot().Uninstall(&shaders);
        // The device is a member of the fixture, so the global pointer has to go before the member
        // is destroyed.
        SetGfxDevice(nullptr);
    }
    ImmediateRecordingDevice device;
    ClearShaderServices shaders;
    RenderSurfaceBase* target = nullptr;
    const float red[4] = {1, 0, 0, 1};
};

TEST_F(ImmediateOperationsTest, AWholeTargetViewportClearsThroughTheDevice)
{
    device.SetViewport(RectInt(0, 0, 32, 16));
    // Depth 0.5 and stencil 3 show that the caller's values arrive unchanged.
    ClearWithViewport(kGfxClearColor | kGfxClearDepth, red, 0.5f, 3);
    ASSERT_EQ(1u, device.GetClears().size());
    EXPECT_EQ(uint32_t(kGfxClearColor | kGfxClearDepth), device.GetClears()[0].flags);
    EXPECT_EQ(0.5f, device.GetClears()[0].depth);
    EXPECT_EQ(3, device.GetClears()[0].stencil);
    EXPECT_TRUE(shaders.applied.empty());
    EXPECT_TRUE(device.vertices.empty());
}

TEST_F(ImmediateOperationsTest, APartialViewportDrawsTheQuadWithThePassOfTheFlags)
{
    struct Case
    {
        uint32_t flags;
        int pass;
    };
    // The flag bits are the pass number: depth alone is 2 and all three are 7. Flags of 0 still
    // draw, with pass 0.
    const Case cases[] = {{kGfxClearDepth, 2}, {kGfxClearColor | kGfxClearDepth | kGfxClearStencil, 7}, {0, 0}, {1, 1}};
    // One column short of the target is enough to leave the device route.
    device.SetViewport(RectInt(1, 0, 31, 16));
    for (const Case& c : cases)
    {
        // Only these two lists restart for each case. The clear list has to stay empty through the
        // whole loop, and the primitive types pile up, which is why just the last one is checked.
        shaders.applied.clear();
        device.vertices.clear();
        ClearWithViewport(c.flags, red, 1.0f, 0);
        EXPECT_TRUE(device.GetClears().empty()) << c.flags;
        ASSERT_EQ(std::vector<int>{c.pass}, shaders.applied) << c.flags;
        // Fatal, because the loop below indexes four entries.
        ASSERT_EQ(4u, device.vertices.size());
        // The unit square at the far plane of the unit projection.
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(corners[i][0], device.vertices[i].x);
            EXPECT_EQ(corners[i][1], device.vertices[i].y);
            EXPECT_EQ(-100.0f, device.vertices[i].z);
        }
    }
    EXPECT_EQ(kPrimitiveQuads, device.begins.back());
}

TEST_F(ImmediateOperationsTest, TheDeviceFlagSendsPartialViewportsToTheDeviceClear)
{
    // With this flag set, an 8x8 viewport inside the target still goes to the device and the
    // shader stays idle.
    GetGraphicsCaps().clearsAlwaysWithDevice = true;
    device.SetViewport(RectInt(1, 1, 8, 8));
    ClearWithViewport(kGfxClearColor, red, 1.0f, 0);
    EXPECT_EQ(1u, device.GetClears().size());
    EXPECT_TRUE(shaders.applied.empty());
}

TEST_F(ImmediateOperationsTest, AClearShaderWithoutEightPassesLeavesPartialClearsUndone)
{
    device.SetViewport(RectInt(0, 1, 32, 15));
    // The count must match exactly: 9 is refused just like 7. Nothing falls back to the device
    // clear either, so the call has no effect at all.
    for (int count : {0, 7, 9})
    {
        shaders.passCount = count;
        ClearWithViewport(kGfxClearColor, red, 1.0f, 0);
        EXPECT_TRUE(shaders.applied.empty()) << count;
        EXPECT_TRUE(device.vertices.empty()) << count;
        EXPECT_TRUE(device.GetClears().empty()) << count;
    }
}

TEST_F(ImmediateOperationsTest, TheQuadClearLeavesTheMatricesAsTheyWere)
{
    Matrix4x4f projection;
    // Lopsided bounds make sure that a leftover identity or the quad's own projection cannot pass
    // for this matrix.
    projection.SetOrtho(-3, 5, -2, 7, 0.5f, 9);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(4, 5, 6));
    device.SetProjectionMatrix(projection);
    device.SetWorldMatrix(world);
    device.SetViewport(RectInt(2, 2, 4, 4));
    ClearWithQuad(kGfxClearColor, red);
    // Shows that the quad was really drawn; without it, untouched matrices would prove nothing.
    ASSERT_EQ(4u, device.vertices.size());
    Matrix4x4f after;
    device.GetProjectionMatrix(after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(projection.GetPtr()[i], after.GetPtr()[i]) << i;
    device.GetWorldMatrix(after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(world.GetPtr()[i], after.GetPtr()[i]) << i;
}

TEST_F(ImmediateOperationsTest, TheBlitQuadPutsTheVExtentAtTheBottomWhenFlipped)
{
    for (bool flip : {false, true})
    {
        device.vertices.clear();
        DrawBlitQuad(device, nullptr, flip, 0.5f, 0.25f);
        ASSERT_EQ(4u, device.vertices.size());
        // Only v depends on the flip. With an extent of 0.25 it runs from 0 at the bottom to 0.25
        // at the top, or from 0.25 down to 0 when flipped; u runs from 0 to 0.5 both times.
        const float bottom = flip ? 0.25f : 0.0f;
        const float top = flip ? 0.0f : 0.25f;
        const ImmediateRecordingDevice::Vertex expected[4] = {
            {0, 0, 0.1f, 0, bottom}, {0, 1, 0.1f, 0, top}, {1, 1, 0.1f, 0.5f, top}, {1, 0, 0.1f, 0.5f, bottom}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(expected[i].x, device.vertices[i].x) << flip << i;
            EXPECT_EQ(expected[i].y, device.vertices[i].y) << flip << i;
            EXPECT_EQ(expected[i].z, device.vertices[i].z) << flip << i;
            EXPECT_EQ(expected[i].u, device.vertices[i].u) << flip << i;
            EXPECT_EQ(expected[i].v, device.vertices[i].v) << flip << i;
        }
    }
}

TEST_F(ImmediateOperationsTest, PendingActionsApplyToOneSetOfTargetsOnly)
{
    RenderSurfaceBase* second = device.CreateRenderColorSurface(TextureID(), 32, 16, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(TextureID(), 32, 16, 1, kTexDim2D, 2, 0);
    // The actions wait on the surfaces until a call binds them. That call copies them into its
    // setup and sets them back to 0, so the second call with the same surfaces records zeros.
    target->loadAction = 2;
    second->storeAction = 1;
    depth->loadAction = 1;
    depth->storeAction = 2;
    RenderSurfaceBase* colors[2] = {target, second};
    // The last three arguments come back below as mip level 1, cubemap face 3 and flags 5.
    SetRenderTargetsFromSurfaces(device, 2, colors, depth, 1, 3, 5);
    SetRenderTargetsFromSurfaces(device, 2, colors, depth, 0, 0, 0);
    ASSERT_EQ(2u, device.GetTargetChanges().size());
    const RenderTargetSetup& first = device.GetTargetChanges()[0];
    EXPECT_EQ(2, first.colorCount);
    EXPECT_EQ(target, first.color[0]);
    EXPECT_EQ(second, first.color[1]);
    EXPECT_EQ(depth, first.depth);
    EXPECT_EQ(2, first.colorLoadAction[0]);
    EXPECT_EQ(1, first.colorStoreAction[1]);
    EXPECT_EQ(1, first.depthLoadAction);
    EXPECT_EQ(2, first.depthStoreAction);
    EXPECT_EQ(1, first.mipLevel);
    EXPECT_EQ(3, first.cubemapFace);
    EXPECT_EQ(5u, first.flags);
    const RenderTargetSetup& next = device.GetTargetChanges()[1];
    EXPECT_EQ(0, next.colorLoadAction[0]);
    EXPECT_EQ(0, next.colorStoreAction[1]);
    EXPECT_EQ(0, next.depthLoadAction);
    EXPECT_EQ(0, next.depthStoreAction);
    // The first colour surface belongs to the fixture, which destroys it in TearDown.
    device.DestroyRenderSurface(second);
    device.DestroyRenderSurface(depth);
}
}
