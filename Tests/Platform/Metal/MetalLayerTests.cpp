/*
 * Exercises a C++ implementation of the Metal API by reading back texture and buffer bytes,
 * command log lines and console text. The usual path is descriptor, command buffer, encoder,
 * endEncoding, commit, then a check of the memory or of logLines. Encoding alone leaves the target
 * memory untouched; the work takes effect at commit, so results are read after it. Whatever a
 * completion handler writes, and the log files of a recording device, are read only after
 * waitUntilCompleted as well. Refused calls are checked through their null or false result,
 * together with an MTLError or a CapturedConsole that has to exist before the message is printed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLLayer.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/TestTempFolder.h"

namespace
{
// The texture type follows the sample count: 1 gives a plain 2D texture and anything above 1 a
// multisample one. The device's result is passed on unchecked, so an invalid format or a zero
// width comes back as an empty reference, which the region test relies on.
MTLTextureRef MakeTexture(MTLDevice& device, MTLPixelFormat format, int width, int height, int samples = 1, int mips = 1)
{
    MTLTextureDescriptor d;
    d.pixelFormat = format;
    d.width = width;
    d.height = height;
    d.sampleCount = samples;
    d.mipmapLevelCount = mips;
    d.textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
    return device.newTextureWithDescriptor(d);
}

// Binary mode keeps newlines untouched, so recorded files compare byte for byte. A file that can't
// be opened gives an empty string, so a comparison with expected text fails instead of throwing.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for each test, so devices, queues and their state aren't shared
// between tests. The device must stay declared above the queue, because members are initialised in
// declaration order and the queue is made from it.
struct MetalLayerTest : ::testing::Test
{
    MTLDeviceRef device = std::make_shared<MTLDevice>(std::string());
    MTLCommandQueueRef queue = device->newCommandQueue();
};

TEST_F(MetalLayerTest, EveryDescriptorClassIsFoundByNameAndUnknownNamesAreNot)
{
    const char* names[] = {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
                           "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor",
                           "MTLRenderPassAttachmentDescriptor", "MTLRenderPassColorAttachmentDescriptor",
                           "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
                           "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor",
                           "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor"};
    for (const char* name : names)
    {
        const MTLClass* cls = MTLLookupClass(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_STREQ(cls->name, name);
        // Both instances are alive when their ids are compared, so equal ids could not be excused
        // by one object having been freed before the other was made.
        MTLObjectRef a = cls->New();
        MTLObjectRef b = cls->New();
        ASSERT_TRUE(a && b);
        EXPECT_NE(a->objectId(), b->objectId()) << "each instance is its own object";
    }
    EXPECT_EQ(MTLLookupClass("MTLComputePipelineDescriptor"), nullptr);
    EXPECT_EQ(MTLLookupClass(nullptr), nullptr);
    // The typed factory must hand back a descriptor with usable defaults: a 2D texture with one
    // mip level, before any field is set.
    auto texture = MTLNewInstance<MTLTextureDescriptor>(MTLLookupClass("MTLTextureDescriptor"));
    EXPECT_EQ(texture->textureType, MTLTextureType2D);
    EXPECT_EQ(texture->mipmapLevelCount, 1);
}

// Clear fills, Load keeps, DontCare poisons; Store keeps what the pass left.
TEST_F(MetalLayerTest, CommitRunsEachLoadActionOnTheTexturesMemory)
{
    struct Case
    {
        MTLLoadAction action;
        uint8_t expected[4];
    };
    // Clear turns (0.6, 0.4, 0.2, 1) into bytes by scaling with 255: 0.2 gives 51 (0x33), 0.4
    // gives 102 (0x66), 0.6 gives 153 (0x99). Load expects the starting bytes, which differ from
    // the other two patterns, so no action can pass by behaving like another.
    const Case cases[] = {
        {MTLLoadActionClear, {0x33, 0x66, 0x99, 0xff}}, // BGRA order in memory for (0.6, 0.4, 0.2, 1)
        {MTLLoadActionLoad, {1, 2, 3, 4}},
        {MTLLoadActionDontCare, {0xCD, 0xCD, 0xCD, 0xCD}},
    };
    for (const Case& c : cases)
    {
        // A new texture for each case keeps the bytes left by one load action from satisfying the
        // next.
        MTLTextureRef target = MakeTexture(*device, MTLPixelFormatBGRA8Unorm, 2, 2);
        const uint8_t start[16] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
        // The last argument is the source row stride: 2 pixels of 4 bytes make 8.
        ASSERT_TRUE(target->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, start, 8));
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = target;
        pass.colorAttachments[0].loadAction = c.action;
        pass.colorAttachments[0].storeAction = MTLStoreActionStore;
        pass.colorAttachments[0].clearColor = {0.6, 0.4, 0.2, 1.0};
        MTLCommandBufferRef buffer = queue->commandBuffer();
        MTLRenderCommandEncoderRef encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        ASSERT_TRUE(encoder);
        encoder->endEncoding();
        // Nothing runs before commit.
        EXPECT_EQ(target->imageBytes(0, 0)[0], 1);
        buffer->commit();
        // The pixels are read before waitUntilCompleted, so this requires commit itself to have
        // run the pass by the time it returns.
        const uint8_t* pixels = target->imageBytes(0, 0);
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(pixels[p * 4 + i], c.expected[i]) << MTLLoadActionName(c.action) << " pixel " << p;
        buffer->waitUntilCompleted();
    }
}

// No colour attachment is bound and the store actions stay at their defaults, so the pass has to
// work with depth and stencil alone.
TEST_F(MetalLayerTest, DepthAndStencilClearsFillTheirTextures)
{
    MTLTextureRef depth = MakeTexture(*device, MTLPixelFormatDepth32Float, 2, 1);
    MTLTextureRef stencil = MakeTexture(*device, MTLPixelFormatStencil8, 2, 1);
    MTLRenderPassDescriptor pass;
    pass.depthAttachment.texture = depth;
    pass.depthAttachment.loadAction = MTLLoadActionClear;
    pass.depthAttachment.clearDepth = 0.25;
    pass.stencilAttachment.texture = stencil;
    pass.stencilAttachment.loadAction = MTLLoadActionClear;
    pass.stencilAttachment.clearStencil = 7;
    MTLCommandBufferRef buffer = queue->commandBuffer();
    buffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    buffer->commit();
    float d[2];
    // Two 32-bit depth texels are 8 bytes. Copying them out avoids reading floats through a byte
    // pointer.
    std::memcpy(d, depth->imageBytes(0, 0), 8);
    EXPECT_FLOAT_EQ(d[0], 0.25f);
    EXPECT_FLOAT_EQ(d[1], 0.25f);
    EXPECT_EQ(stencil->imageBytes(0, 0)[0], 7);
    EXPECT_EQ(stencil->imageBytes(0, 0)[1], 7);
    // The first log line is the one written when the encoder is opened, and it carries the
    // attachment settings.
    EXPECT_NE(buffer->logLines()[0].find("depth=#"), std::string::npos);
    EXPECT_NE(buffer->logLines()[0].find("clear=0.25"), std::string::npos);
}

TEST_F(MetalLayerTest, MultisampleResolveAveragesTheSamplesIntoTheResolveTexture)
{
    MTLTextureRef msaa = MakeTexture(*device, MTLPixelFormatRGBA8Unorm, 1, 1, 4);
    MTLTextureRef resolved = MakeTexture(*device, MTLPixelFormatRGBA8Unorm, 1, 1);
    ASSERT_TRUE(msaa && resolved);
    EXPECT_EQ(msaa->textureType(), MTLTextureType2DMultisample);
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = msaa;
    // Load keeps the samples written below; a clear would replace them before the resolve could
    // average them.
    pass.colorAttachments[0].loadAction = MTLLoadActionLoad;
    pass.colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
    pass.colorAttachments[0].resolveTexture = resolved;
    // One pixel with four RGBA samples. Red averages (0 + 100 + 200 + 100) / 4 = 100, blue (0 + 0
    // + 40 + 0) / 4 = 10, and alpha stays 255.
    const uint8_t samples[16] = {0, 0, 0, 255, 100, 0, 0, 255, 200, 0, 40, 255, 100, 0, 0, 255};
    // The samples of a pixel lie next to each other in memory, so the single pixel takes 4 samples
    // of 4 bytes, 16 in all.
    std::memcpy(msaa->imageBytes(0, 0), samples, 16);
    MTLCommandBufferRef buffer = queue->commandBuffer();
    buffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    buffer->commit();
    const uint8_t* out = resolved->imageBytes(0, 0);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[3], 255);
    EXPECT_NE(buffer->logLines()[0].find("store=MultisampleResolve resolve=#" + std::to_string(resolved->objectId())),
              std::string::npos);
}

TEST_F(MetalLayerTest, BlitsCopyBuffersAndTexturesAndBuildMipmaps)
{
    MTLBufferRef from = device->newBufferWithBytes("abcdefgh", 8);
    MTLBufferRef to = device->newBufferWithLength(8);
    MTLTextureRef source = MakeTexture(*device, MTLPixelFormatR8Unorm, 2, 2);
    MTLTextureRef copy = MakeTexture(*device, MTLPixelFormatR8Unorm, 4, 4);
    // Two mip levels: the 2x2 base filled below and a 1x1 level that generateMipmapsForTexture has
    // to compute.
    MTLTextureRef mipped = MakeTexture(*device, MTLPixelFormatRGBA8Unorm, 2, 2, 1, 2);
    const uint8_t texels[4] = {10, 20, 30, 40};
    source->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, texels, 2);
    const uint8_t rgba[16] = {0, 0, 0, 0, 100, 0, 0, 0, 0, 200, 0, 0, 0, 0, 40, 255};
    mipped->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, rgba, 8);

    MTLCommandBufferRef buffer = queue->commandBuffer();
    MTLBlitCommandEncoderRef blit = buffer->blitCommandEncoder();
    // Four bytes from offset 2 of "abcdefgh" are "cdef", written to the start of the target
    // buffer.
    blit->copyFromBuffer(from, 2, to, 0, 4);
    // The 2x2 source lands at x 1, y 2 of the 4x4 copy. Row 2 therefore starts 0, 10, 20 and row 3
    // holds 30, 40 in columns 1 and 2. The leading 0 also requires texels that nobody wrote to
    // read as zero.
    blit->copyFromTexture(source, 0, 0, {0, 0, 0}, {2, 2, 1}, copy, 0, 0, {1, 2, 0});
    blit->generateMipmapsForTexture(mipped);
    blit->endEncoding();
    buffer->commit();

    EXPECT_EQ(std::memcmp(to->contents(), "cdef", 4), 0);
    uint8_t row[4];
    copy->getBytes(row, 4, MTLRegionMake2D(0, 2, 4, 1), 0);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 10);
    EXPECT_EQ(row[2], 20);
    copy->getBytes(row, 4, MTLRegionMake2D(0, 3, 4, 1), 0);
    EXPECT_EQ(row[1], 30);
    EXPECT_EQ(row[2], 40);
    // The 1x1 level is the average of the four base pixels: red 100 / 4 = 25, green 200 / 4 = 50,
    // blue 40 / 4 = 10. Alpha is 255 / 4 = 63.75 and must come out as 64, so the average is
    // rounded, not truncated.
    const uint8_t* level1 = mipped->imageBytes(1, 0);
    EXPECT_EQ(level1[0], 25);
    EXPECT_EQ(level1[1], 50);
    EXPECT_EQ(level1[2], 10);
    EXPECT_EQ(level1[3], 64);
    const std::vector<std::string>& lines = buffer->logLines();
    // Six lines: opening the encoder, three blits, endEncoding and commit.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "commandBuffer.blitCommandEncoder");
    EXPECT_EQ(lines.back(), "commandBuffer.commit");
}

TEST_F(MetalLayerTest, CompletionHandlersRunOnAnotherThreadAfterCommit)
{
    MTLCommandBufferRef buffer = queue->commandBuffer();
    // The handler writes these plain locals from another thread. They may be read only after
    // waitUntilCompleted, which orders those writes before the checks.
    std::thread::id ranOn;
    int calls = 0;
    buffer->addCompletedHandler([&](MTLCommandBuffer& done) {
        ranOn = std::this_thread::get_id();
        ++calls;
        EXPECT_EQ(done.status(), MTLCommandBufferStatusCompleted);
    });
    EXPECT_EQ(buffer->status(), MTLCommandBufferStatusNotEnqueued);
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    CapturedConsole console;
    // A second commit is reported and must not run the handlers again, so the count is still 1
    // after another wait.
    buffer->commit();
    EXPECT_TRUE(console.Contains("committed before"));
    buffer->waitUntilCompleted();
    EXPECT_EQ(calls, 1);
}

// What a handler holds is let go of on the helper thread; waiting for the
// buffer waits for that too, so the waiter may tear down what it reached
// (the thread checker reports the release and the waiter's next read as a
// race otherwise).
TEST_F(MetalLayerTest, WaitingForABufferWaitsUntilItsHandlersAreLetGo)
{
    // The destructor reports through a reference, so the flag has to outlive the last owner.
    // Declaring it before the buffer and the shared pointer in each round ensures that on the
    // test's side.
    struct Held
    {
        explicit Held(bool& released) : released(released) {}
        ~Held() { released = true; }
        bool& released;
    };
    // A wrong order between the two threads could go unnoticed in a single run, so the check is
    // repeated.
    for (int round = 0; round < 20; ++round)
    {
        bool released = false;
        MTLCommandBufferRef buffer = queue->commandBuffer();
        std::shared_ptr<Held> held = std::make_shared<Held>(released);
        buffer->addCompletedHandler([held](MTLCommandBuffer&) {});
        // Drops the test's own reference and leaves ownership to the handler. Without this the
        // object would stay alive until the end of the round and the flag would still be false at
        // the check.
        held.reset();
        buffer->commit();
        buffer->waitUntilCompleted();
        // The buffer is still in scope here, so the handler must have been released by completion
        // and not by the buffer's destruction.
        EXPECT_TRUE(released) << "round " << round;
    }
}

// A draw logs the bytes its buffers hold when the frame runs, so a write
// between encoding and commit shows in its digest.
TEST_F(MetalLayerTest, DrawLinesNameTheStateAndTheBytesSeenAtCommit)
{
    MTLTextureRef target = MakeTexture(*device, MTLPixelFormatBGRA8Unorm, 4, 4);
    MTLLibraryRef library = device->newLibraryWithSource(
        "vertex float4 vs(uint v [[vertex_id]]) { return float4(0); }\nfragment half4 fs() { return half4(1); }\n", nullptr);
    ASSERT_TRUE(library);
    MTLRenderPipelineDescriptor pd;
    pd.vertexFunction = library->newFunctionWithName("vs");
    pd.fragmentFunction = library->newFunctionWithName("fs");
    // Attribute 0 takes three floats from buffer slot 1, whose stride of 12 bytes is exactly 3 *
    // 4. The draw line must show this as a0:30@0/b1,l1:12, that is format 30 at offset 0 from
    // buffer 1, then layout 1 with stride 12.
    pd.vertexDescriptor = std::make_shared<MTLVertexDescriptor>();
    pd.vertexDescriptor->attributes[0].format = MTLVertexFormatFloat3;
    pd.vertexDescriptor->attributes[0].bufferIndex = 1;
    pd.vertexDescriptor->layouts[1].stride = 12;
    MTLRenderPipelineStateRef pipeline = device->newRenderPipelineStateWithDescriptor(pd, nullptr);
    ASSERT_TRUE(pipeline);

    // Encodes one triangle into its own command buffer and returns that buffer's log. Slot 1 in
    // setVertexBuffer has to match the bufferIndex of the vertex descriptor.
    auto encodeDraw = [&](MTLBufferRef vertices, bool overwriteBeforeCommit) {
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = target;
        pass.colorAttachments[0].loadAction = MTLLoadActionClear;
        pass.colorAttachments[0].storeAction = MTLStoreActionStore;
        MTLCommandBufferRef buffer = queue->commandBuffer();
        MTLRenderCommandEncoderRef encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        encoder->setRenderPipelineState(pipeline);
        encoder->setVertexBuffer(vertices, 0, 1);
        encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
        encoder->endEncoding();
        if (overwriteBeforeCommit)
            std::memset(vertices->contents(), 0x7f, vertices->length());
        buffer->commit();
        // The lambda's deduced return type is a value, so the caller gets a copy of the lines that
        // outlives the local command buffer.
        return buffer->logLines();
    };
    // Nine floats are 36 bytes, enough for three vertices at a stride of 12.
    std::vector<float> bytes(9, 1.0f);
    const std::vector<std::string> clean = encodeDraw(device->newBufferWithBytes(bytes.data(), 36), false);
    // The order is open encoder, set pipeline, set vertex buffer, draw, endEncoding, commit, which
    // puts the draw at index 3.
    ASSERT_EQ(clean.size(), 6u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The clear colour in the next check was never set and is the descriptor's default.
    EXPECT_EQ(clean[0].rfind("commandBuffer.renderCommandEncoder color0=#", 0), 0u);
    EXPECT_NE(clean[0].find("load=Clear store=Store clear=(0,0,0,1)"), std::string::npos);
    const std::string& draw = clean[3];
    EXPECT_EQ(draw.rfind("renderEncoder.drawPrimitives Triangle start=0 count=3 pipeline=#" +
                             std::to_string(pipeline->objectId()), 0), 0u) << draw;
    EXPECT_NE(draw.find("vertexDescriptor=[a0:30@0/b1,l1:12]"), std::string::npos) << draw;
    EXPECT_EQ(clean.back(), "commandBuffer.commit");

    const std::vector<std::string> again = encodeDraw(device->newBufferWithBytes(bytes.data(), 36), false);
    const std::vector<std::string> overwritten = encodeDraw(device->newBufferWithBytes(bytes.data(), 36), true);
    auto digest = [](const std::string& line) { return line.substr(line.find("vertexBuffers=")); };
    // Each call above uses a new vertex buffer, so object ids differ even when the contents agree.
    // Keeping only the text from the last colon of the vertexBuffers part leaves the portion that
    // depends on the bytes. If either marker were absent, substr would throw and the test would
    // fail.
    auto withoutIds = [&](const std::string& line) {
        const std::string d = digest(line);
        return d.substr(d.rfind(':'));
    };
    EXPECT_EQ(withoutIds(clean[3]), withoutIds(again[3]));
    EXPECT_NE(withoutIds(clean[3]), withoutIds(overwritten[3]));
}

TEST_F(MetalLayerTest, LibrariesNeedBalancedBracesAndDeclaredFunctionKinds)
{
    MTLError error;
    // One brace is left open here and one too many is closed in the next source; both must give no
    // library and a reason in the error.
    EXPECT_FALSE(device->newLibraryWithSource("vertex float4 f() { return 0; ", &error));
    EXPECT_NE(error.localizedDescription.find("expected '}'"), std::string::npos);
    EXPECT_FALSE(device->newLibraryWithSource("fragment float4 f() { return 0; }}", &error));
    EXPECT_NE(error.localizedFailureReason.find("extraneous closing brace"), std::string::npos);

    // The brace inside the comment has no partner, so this source compiles only if comments are
    // skipped while braces are counted.
    MTLLibraryRef library = device->newLibraryWithSource(
        "/* { */ struct S { float4 p; };\n"
        "vertex S xlatMtlMain(S i [[stage_in]]) { return i; }\n"
        "fragment float4 frag_main(S i [[stage_in]], constant S& u [[buffer(0)]]) { return i.p; }\n"
        "float4 helper() { return float4(0); }\n",
        &error);
    ASSERT_TRUE(library);
    MTLFunctionRef vs = library->newFunctionWithName("xlatMtlMain");
    MTLFunctionRef fs = library->newFunctionWithName("frag_main");
    ASSERT_TRUE(vs && fs);
    EXPECT_EQ(vs->functionType, MTLFunctionTypeVertex);
    EXPECT_EQ(fs->functionType, MTLFunctionTypeFragment);
    // A function with neither the vertex nor the fragment qualifier can't be looked up, although
    // it is in the source.
    EXPECT_FALSE(library->newFunctionWithName("helper"));

    // Both functions exist, but each sits in the other's slot, so the pipeline must be refused
    // because of the function kind.
    MTLRenderPipelineDescriptor swapped;
    swapped.vertexFunction = fs;
    swapped.fragmentFunction = vs;
    EXPECT_FALSE(device->newRenderPipelineStateWithDescriptor(swapped, &error));
    EXPECT_NE(error.localizedFailureReason.find("vertex function"), std::string::npos);
}

TEST_F(MetalLayerTest, RegionsOutsideATextureAreRefusedAndReported)
{
    MTLTextureRef texture = MakeTexture(*device, MTLPixelFormatRGBA8Unorm, 2, 2, 1, 2);
    // Room for the largest region tried, 4 * 4 pixels of 4 bytes, so the refusals concern the
    // texture's bounds and not the source data.
    const uint8_t bytes[64] = {};
    CapturedConsole console;
    EXPECT_FALSE(texture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, bytes, 16));
    EXPECT_FALSE(texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 1, bytes, 8)) << "level 1 is 1x1";
    EXPECT_FALSE(texture->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 2, bytes, 4)) << "no level 2";
    EXPECT_EQ(console.Count("region outside texture"), 3);
    // The same level accepts a region that fits, which shows the refusal above came from the size
    // and not from the level.
    EXPECT_TRUE(texture->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 1, bytes, 4));
    EXPECT_FALSE(MakeTexture(*device, MTLPixelFormatInvalid, 2, 2));
    EXPECT_FALSE(MakeTexture(*device, MTLPixelFormatRGBA8Unorm, 0, 2));
}

TEST_F(MetalLayerTest, ARecordingFolderReceivesFrameLogsAndLibraries)
{
    const std::string folder = MakeTestTempFolder("metal");
    ASSERT_FALSE(folder.empty());
    {
        // The inner scope lets go of the device, queue and command buffers before their files are
        // deleted.
        MTLDeviceRef recording = std::make_shared<MTLDevice>(folder);
        const std::string source = "fragment float4 f() { return float4(1); }\n";
        ASSERT_TRUE(recording->newLibraryWithSource(source, nullptr));
        MTLCommandQueueRef q = recording->newCommandQueue();
        for (int frame = 0; frame < 2; ++frame)
        {
            // An empty command buffer still counts as a frame, and its log holds just the commit
            // line. Numbering starts at 1, so two commits give frames 1 and 2 and no third file.
            MTLCommandBufferRef buffer = q->commandBuffer();
            buffer->commit();
            buffer->waitUntilCompleted();
        }
        EXPECT_EQ(ReadFile(folder + "/library_0001.metal"), source);
        EXPECT_EQ(ReadFile(folder + "/frame_00001.log"), "commandBuffer.commit\n");
        EXPECT_EQ(ReadFile(folder + "/frame_00002.log"), "commandBuffer.commit\n");
        EXPECT_EQ(access((folder + "/frame_00003.log").c_str(), F_OK), -1);
    }
    // rmdir removes only an empty directory, so the recorded files have to go first.
    std::remove((folder + "/library_0001.metal").c_str());
    std::remove((folder + "/frame_00001.log").c_str());
    std::remove((folder + "/frame_00002.log").c_str());
    rmdir(folder.c_str());
}

TEST(MetalLayerDevice, TheDefaultDeviceExistsOnlyForAWritableRecordingFolder)
{
    const std::string folder = MakeTestTempFolder("metaldev");
    ASSERT_FALSE(folder.empty());
    const std::string blocker = folder + "/file";
    // The temporary stream closes at the end of this statement, so the file exists on disk before
    // it is used. As a regular file it can't hold a subfolder, which makes the path below it
    // impossible to create.
    std::ofstream(blocker) << "x";
    unsetenv("ORVIX_METAL_RECORDING");
    EXPECT_FALSE(MTLCreateSystemDefaultDevice());

    setenv("ORVIX_METAL_RECORDING", (blocker + "/sub").c_str(), 1);
    {
        CapturedConsole console;
        EXPECT_FALSE(MTLCreateSystemDefaultDevice());
        EXPECT_TRUE(console.Contains("cannot be made")) << console.Text();
    }
    // The folder doesn't exist yet and must be created on demand. The trailing slash is dropped
    // from the path the device reports.
    setenv("ORVIX_METAL_RECORDING", (folder + "/made/").c_str(), 1);
    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->recordingFolder(), folder + "/made");
    // Environment variables belong to the whole process, so leaving this one set would reach later
    // tests in the same run.
    unsetenv("ORVIX_METAL_RECORDING");
    rmdir((folder + "/made").c_str());
    std::remove(blocker.c_str());
    rmdir(folder.c_str());
}

TEST_F(MetalLayerTest, TheLayerHandsOutDrawablesAndCountsThosePresented)
{
    CAMetalLayerRef layer = CAMetalLayer::New();
    layer->device = device;
    // Without a size the layer has no texture to hand out, so the result is empty until width and
    // height are set.
    EXPECT_FALSE(layer->nextDrawable()) << "no size yet";
    layer->drawableWidth = 4;
    layer->drawableHeight = 2;
    layer->pixelFormat = MTLPixelFormatBGRA8Unorm_sRGB;
    CAMetalDrawableRef drawable = layer->nextDrawable();
    ASSERT_TRUE(drawable);
    EXPECT_EQ(drawable->texture()->width(), 4);
    EXPECT_EQ(drawable->texture()->pixelFormat(), MTLPixelFormatBGRA8Unorm_sRGB);
    MTLCommandBufferRef buffer = queue->commandBuffer();
    buffer->presentDrawable(drawable);
    // presentDrawable only records the request; the layer's count and last texture change at
    // commit.
    EXPECT_EQ(layer->presentedCount(), 0);
    buffer->commit();
    EXPECT_EQ(layer->presentedCount(), 1);
    EXPECT_EQ(layer->lastPresentedTexture(), drawable->texture());
    EXPECT_EQ(buffer->logLines()[0], "commandBuffer.presentDrawable #" + std::to_string(drawable->objectId()));
}

TEST_F(MetalLayerTest, OnlyOneEncoderIsOpenAtATime)
{
    MTLCommandBufferRef buffer = queue->commandBuffer();
    MTLBlitCommandEncoderRef blit = buffer->blitCommandEncoder();
    CapturedConsole console;
    // The refused request must leave no log line, which the count of five below also checks.
    EXPECT_FALSE(buffer->renderCommandEncoderWithDescriptor(MTLRenderPassDescriptor()));
    EXPECT_TRUE(console.Contains("while another encoder is open"));
    blit->endEncoding();
    // The returned encoder is dropped at once without endEncoding. The command buffer must still
    // regard it as open, since commit has to report it and end it.
    EXPECT_TRUE(buffer->renderCommandEncoderWithDescriptor(MTLRenderPassDescriptor()));
    buffer->commit();
    EXPECT_TRUE(console.Contains("commit with an encoder still open"));
    // Five lines: blit opened, blit ended, render encoder opened, render encoder ended by commit,
    // and the commit itself. The ending therefore comes before the commit line, at index 3.
    EXPECT_EQ(buffer->logLines().size(), 5u) << "the open encoder is ended at commit";
    EXPECT_EQ(buffer->logLines()[3], "renderEncoder.endEncoding");
}
} // namespace
