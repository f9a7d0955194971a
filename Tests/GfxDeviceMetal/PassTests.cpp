/*
 * Checks when the Metal device begins a render pass and with which load and store actions, by
 * setting targets, clearing, discarding or drawing and then reading the committed frame's log.
 * Setting targets begins nothing by itself, so what is called between that and the start of the
 * pass decides the log's first line. The lifetime test at the end does without the fixture,
 * because it has to destroy the device itself while a completion handler is still pending.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "Tests/GfxDeviceMetal/MetalTestSupport.h"

namespace
{
const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};

TEST_F(MetalDeviceTest, AClearRightAfterSettingTargetsBecomesThePassLoadAction)
{
    SetTargets(color, depth);
    EXPECT_EQ(device->GetPassState(), 0);
    // The pass state goes from 0 to 1 here: the clear itself opens the pass, which is what lets
    // its values become the load action.
    device->Clear(kGfxClearAll, kRed, 1.0f, 0);
    EXPECT_EQ(device->GetPassState(), 1);
    const std::vector<std::string> lines = CommitFrame();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("commandBuffer.renderCommandEncoder color0=#", 0), 0u);
    EXPECT_NE(lines[0].find("load=Clear store=Store clear=(1,0,0,1)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("depth=#"), std::string::npos);
    EXPECT_EQ(CountLines(lines, "renderEncoder.draw"), 0) << "the clear draws nothing";
    EXPECT_EQ(lines.back(), "commandBuffer.commit");
    // The clear ran on the target's memory (BGRA in memory).
    const uint8_t* pixel = color->texture->imageBytes(0, 0);
    // In that byte order index 2 is red and index 0 is blue.
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[0], 0);
}

// Once the pass has drawn, a clear cannot become a load action: it stays in
// the open pass (drawn as the clearing quad), no new pass begins.
TEST_F(MetalDeviceTest, AClearAfterADrawStaysInTheOpenPass)
{
    device->StartFrameRendering(color, depth, 1);
    BindPrograms();
    Mesh mesh = MakeMesh();
    Draw(mesh);
    device->Clear(kGfxClearAll, kRed, 1.0f, 0);
    EXPECT_EQ(device->GetPassState(), 1);
    Draw(mesh);
    const std::vector<std::string> lines = CommitFrame();
    EXPECT_EQ(CountLines(lines, "commandBuffer.renderCommandEncoder"), 1);
    // The first draw opened this pass, so the later clear's colour must not appear in the line
    // that began it.
    EXPECT_EQ(lines[0].find("clear=(1,0,0,1)"), std::string::npos) << lines[0];
    // The two mesh draws; the clear between them must not add a line with this start.
    EXPECT_EQ(CountLines(lines, "renderEncoder.drawPrimitives"), 2);
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, IdenticalTargetsChangeNothingAndFacesAreClamped)
{
    struct Case
    {
        int first;
        int second;
        bool same;
    };
    // Faces run from 0 to 5. Face 7 is clamped to 5, so setting 5 next changes nothing, and -1 is
    // the same as 0. 2 and 3 are both valid and differ, so that pair is a real change.
    const Case cases[] = {{0, 0, true}, {7, 5, true}, {-1, 0, true}, {2, 3, false}};
    for (const Case& c : cases)
    {
        SetTargets(color, depth, c.first);
        // Opens a pass, so that the second SetTargets has one to keep or to end.
        device->Clear(kGfxClearColor, kRed, 1.0f, 0);
        // Read after the first SetTargets, so the comparison below sees the effect of the second
        // one alone.
        const int changes = device->GetFrameStats().GetDrawStats().renderTargetChanges;
        SetTargets(color, depth, c.second);
        // Identical targets leave the pass open, state 1; a real change ends it.
        EXPECT_EQ(device->GetPassState() == 1, c.same) << c.first << " then " << c.second;
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().renderTargetChanges == changes, c.same);
        CommitFrame();
        // Unbinding makes the first SetTargets of the next round a real change again.
        SetTargets(nullptr, nullptr);
    }
}

TEST_F(MetalDeviceTest, TheActiveCubeFaceIsTheClampedFaceOfTheTargets)
{
    // The face given and the face expected: 3 is in range and stays, 7 comes down to 5, -1 goes up
    // to 0.
    const int faces[][2] = {{3, 3}, {7, 5}, {-1, 0}};
    for (const auto& face : faces)
    {
        SetTargets(color, depth, face[0]);
        EXPECT_EQ(face[1], device->GetActiveCubemapFace()) << face[0];
    }
    SetTargets(nullptr, nullptr);
}

TEST_F(MetalDeviceTest, AMultisampledTargetResolvesAndItsDepthIsNotStored)
{
    RenderSurfaceBase* msaa = device->CreateRenderColorSurface(TextureID(5), 8, 4, 4, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceBase* msaaDepth = device->CreateRenderDepthSurface(TextureID(), 8, 4, 4, kTexDim2D, kDepthFormat24, 0);
    RenderSurfaceMetal* metalColor = static_cast<RenderSurfaceMetal*>(msaa);
    // A surface with four samples has two textures: the one drawn to and the single-sample one it
    // resolves into. Both are dereferenced below, so the test stops here if either is missing.
    ASSERT_TRUE(metalColor->texture && metalColor->secondTexture);
    EXPECT_EQ(metalColor->texture->textureType(), MTLTextureType2DMultisample);
    EXPECT_EQ(metalColor->secondTexture->textureType(), MTLTextureType2D);
    SetTargets(msaa, msaaDepth);
    device->Clear(kGfxClearAll, kRed, 1.0f, 0);
    const std::vector<std::string> lines = CommitFrame();
    ASSERT_FALSE(lines.empty());
    // Matched by object id, which proves that the resolve goes to this surface's own second
    // texture.
    EXPECT_NE(lines[0].find("store=MultisampleResolve resolve=#" + std::to_string(metalColor->secondTexture->objectId())),
              std::string::npos) << lines[0];
    // Cut at the depth part, since the colour part has a store action of its own that the search
    // would find first.
    const std::string depthPart = lines[0].substr(lines[0].find(" depth="));
    EXPECT_NE(depthPart.find("store=DontCare"), std::string::npos) << depthPart;
    // The resolve texture got the cleared colour.
    EXPECT_EQ(metalColor->secondTexture->imageBytes(0, 0)[2], 255);
    device->DestroyRenderSurface(msaa);
    device->DestroyRenderSurface(msaaDepth);
}

TEST_F(MetalDeviceTest, DiscardingContentsAfterSettingTargetsOpensWithDontCare)
{
    SetTargets(color, depth);
    device->DiscardContents(color);
    // Nothing is cleared or drawn, so the pass has to be opened by hand for the discard to show in
    // the log.
    device->EnsurePass();
    const std::vector<std::string> lines = CommitFrame();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("color0=#" + std::to_string(color->texture->objectId()) + " 8x4 load=DontCare"),
              std::string::npos) << lines[0];
    // Just the colour was discarded, so the depth still loads its contents.
    EXPECT_NE(lines[0].find(" depth=#" + std::to_string(depth->texture->objectId()) + " 8x4 load=Load"), std::string::npos)
        << lines[0];
}

TEST_F(MetalDeviceTest, AFrameStartsOnTheBackBufferAndSetsTheViewport)
{
    device->StartFrameRendering(color, depth, 1);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    EXPECT_EQ(device->GetViewport(), RectInt(0, 0, 8, 4));
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);
    const std::vector<std::string> lines = CommitFrame();
    // Four lines at least: the encoder, its viewport, its scissor and the commit.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "renderEncoder.setViewport 0 0 8 4 0 1");
    EXPECT_EQ(lines[2], "renderEncoder.setScissorRect 0 0 8 4");
    // The colour had no clear flag for depth: the back buffer's depth does not keep its contents.
    EXPECT_NE(lines[0].find("load=DontCare store=Store"), std::string::npos) << lines[0];
}
} // namespace

namespace
{
// A completion handler that reaches the device must not outlive it.
TEST(MetalDeviceLifetime, TheDeviceWaitsForTheLastFramesCompletionHandlers)
{
    MTLDeviceRef metal = std::make_shared<MTLDevice>(std::string());
    std::unique_ptr<GfxDeviceMetal> device(new GfxDeviceMetal(metal));
    device->BeginFrame();
    MTLCommandBufferRef buffer = device->TakeCommandBuffer();
    std::atomic<bool> ran(false);
    GfxDeviceMetal* target = device.get();
    // The delay makes it likely that the handler is still waiting when the device is reset. It
    // holds a raw device pointer and a reference to `ran`, so both have to live until it has
    // finished.
    buffer->addCompletedHandler([target, &ran](MTLCommandBuffer&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        target->SetCompletedFrame(1);
        ran = true;
    });
    buffer->commit();
    // The destructor has to block until the handler has run; `ran` is read straight after it with
    // no other wait.
    device.reset();
    EXPECT_TRUE(ran.load());
}
} // namespace
