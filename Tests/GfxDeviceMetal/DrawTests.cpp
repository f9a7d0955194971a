/*
 * Checks how the Metal device turns bound state, programs, parameters and buffers into draws. Most
 * tests start a frame, bind programs, draw a small mesh and commit; `CommitFrame` returns the
 * recorded command lines, which are searched for what was bound and drawn. Pipelines,
 * depth-stencil states and vertex declarations are cached by content, so several tests count
 * creations or compare pointers. Buffer tests rely on frame numbers: a buffer drawn in a frame may
 * be overwritten only once `SetCompletedFrame` has reached that frame. Arrays indexed by shader
 * type hold the vertex stage at 1 and the fragment stage at 2.
 */
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Tests/GfxDeviceMetal/MetalTestSupport.h"

namespace
{
TEST_F(MetalDeviceTest, BufferUpdatesReuseTheMetalBufferOnlyForDynamicUsages)
{
    struct Case
    {
        int usage;
        bool kept;
    };
    // The second update has the same size and no frame has used the buffer, so usage alone
    // decides: static gets a new Metal buffer, dynamic and stream write into the one they have.
    const Case cases[] = {{kGfxBufferUsageStatic, false}, {kGfxBufferUsageDynamic, true}, {kGfxBufferUsageStream, true}};
    for (const Case& c : cases)
    {
        VertexBuffer* buffer = device->CreateVertexBuffer();
        const uint8_t first[16] = {1};
        const uint8_t second[16] = {2};
        device->UpdateVertexBuffer(buffer, c.usage, 0, 16, first, 0);
        const MTLBuffer* before = static_cast<VertexBufferMetal*>(buffer)->metalBuffer.get();
        device->UpdateVertexBuffer(buffer, c.usage, 0, 16, second, 0);
        // This is a reference to the field, not a copy, so it shows whichever Metal buffer the
        // vertex buffer holds at the time of reading.
        const MTLBufferRef& after = static_cast<VertexBufferMetal*>(buffer)->metalBuffer;
        EXPECT_EQ(after.get() == before, c.kept) << "usage " << c.usage;
        EXPECT_EQ(static_cast<const uint8_t*>(after->contents())[0], 2);
        if (c.kept)
        {
            device->UpdateVertexBuffer(buffer, c.usage, 0, 16, nullptr, 0);
            EXPECT_EQ(static_cast<const uint8_t*>(after->contents())[0], 2) << "an update without data keeps the bytes";
            device->UpdateVertexBuffer(buffer, c.usage, 0, 32, nullptr, 0);
            EXPECT_NE(static_cast<VertexBufferMetal*>(buffer)->metalBuffer.get(), before) << "another size replaces it";
        }
        // The kept buffers have just been resized from 16 to 32 bytes, even though that update
        // brought no data. The static one was never resized.
        EXPECT_EQ(buffer->GetBufferSize(), c.kept ? 32u : 16u);
        device->DeleteVertexBuffer(buffer);
    }
}

TEST_F(MetalDeviceTest, UploadsAreCountedPerBufferKindWithTheirBytes)
{
    device->ResetFrameStats();
    VertexBuffer* vertices = device->CreateVertexBuffer();
    IndexBuffer* indices = device->CreateIndexBuffer();
    const uint8_t bytes[48] = {};
    device->UpdateVertexBuffer(vertices, kGfxBufferUsageDynamic, 0, 48, bytes, 0);
    device->UpdateVertexBuffer(vertices, kGfxBufferUsageDynamic, 0, 48, nullptr, 0); // no data: no upload
    device->UpdateIndexBuffer(indices, kGfxBufferUsageStatic, 0, 12, bytes, 0);
    // Writes only 8 bytes at offset 16, yet the statistics below must grow by the buffer's full
    // 48.
    ASSERT_NE(device->BeginVertexBufferWrite(vertices, 16, 8), nullptr);
    device->EndVertexBufferWrite(vertices, 8);
    ASSERT_NE(device->BeginIndexBufferWrite(indices, 0, 4), nullptr);
    device->EndIndexBufferWrite(indices, 4);
    const GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.vertexUploads, 2);
    // The update with data and the write count 48 bytes each, 96 in all; the update without data
    // adds neither a count nor bytes. The index buffer works the same way, with 12 + 12.
    EXPECT_EQ(stats.vertexUploadBytes, 48 + 48) << "a write counts the whole buffer";
    EXPECT_EQ(stats.indexUploads, 2);
    EXPECT_EQ(stats.indexUploadBytes, 12 + 12);
    device->ResetFrameStats();
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().vertexUploads, 0);
    device->DeleteVertexBuffer(vertices);
    device->DeleteIndexBuffer(indices);
}

TEST_F(MetalDeviceTest, ANativeTextureIsKeptAndBoundUnderItsIdUntilUnregistered)
{
    device->StartFrameRendering(color, depth, 1);
    MTLTextureRef native;
    {
        auto descriptor = MTLNewInstance<MTLTextureDescriptor>(MTLLookupClass("MTLTextureDescriptor"));
        descriptor->pixelFormat = MTLPixelFormatBGRA8Unorm;
        descriptor->width = descriptor->height = 2;
        native = metal->newTextureWithDescriptor(*descriptor);
    }
    const TextureID id(33);
    // The texture is passed as a plain integer, so no ownership is visible in the call. The device
    // must still take a share in it, which the reset of `native` below puts to the test.
    device->RegisterNativeTexture(id, reinterpret_cast<intptr_t>(native.get()));
    EXPECT_EQ(device->GetNativeTexturePointer(id), reinterpret_cast<intptr_t>(native.get()));
    EXPECT_EQ(device->GetTextureHandle(id), reinterpret_cast<intptr_t>(native.get()));
    const std::weak_ptr<MTLTexture> watch = native;
    native.reset();
    EXPECT_FALSE(watch.expired()) << "the device holds the texture while the id names it";

    GpuParameterSet params;
    params.AddTextureParam(0, 0, FastPropertyName::Intern("_MetalNativeTex"), kTexDim2D, nullptr);
    params.Finalize();
    GpuProgram* bound[kShaderTypeCount] = {};
    MakePrograms(bound, "n");
    // The parameter set sits at index 2, so the texture belongs to the fragment stage.
    const GpuParameterSet* paramList[kShaderTypeCount] = {nullptr, nullptr, &params};
    GpuTextureBinding binding;
    // The binding is handed over as raw bytes, so the fields that are not set below must have
    // defined values too.
    std::memset(&binding, 0, sizeof(binding));
    binding.textureID = id.m_ID;
    binding.dimension = kTexDim2D;
    const uint8_t* values[kShaderTypeCount] = {nullptr, nullptr, reinterpret_cast<const uint8_t*>(&binding)};
    device->SetShadersThreadable(bound, paramList, values);
    Mesh mesh = MakeMesh();
    Draw(mesh);
    const std::vector<std::string> lines = CommitFrame();
    // The draw's record lists textures as slot and object number, so this shows that slot 0 held
    // exactly the registered object, not just some texture.
    EXPECT_NE(FindLine(lines, "renderEncoder.drawPrimitives").find("fragmentTextures=[0:#" +
                                                                    std::to_string(watch.lock()->objectId()) + "]"),
              std::string::npos)
        << FindLine(lines, "renderEncoder.drawPrimitives");
    device->DeleteVertexBuffer(mesh.buffer);

    device->UnregisterNativeTexture(id);
    EXPECT_EQ(device->GetNativeTexturePointer(id), 0);
    // The texture was bound and drawn, so unregistering must also release what the binding held;
    // otherwise the weak pointer would still find it.
    EXPECT_TRUE(watch.expired());
    // A pointer no reference owns registers nothing.
    MTLTexture* stray = nullptr;
    device->RegisterNativeTexture(TextureID(34), reinterpret_cast<intptr_t>(stray));
    EXPECT_EQ(device->GetNativeTexturePointer(TextureID(34)), 0);
}

TEST_F(MetalDeviceTest, EqualLayoutsShareOneDeclaration)
{
    ChannelLayout a;
    // Clears the channels that are not set, so that the layouts differ only where the test makes
    // them differ.
    std::memset(&a, 0, sizeof(a));
    a.channels[0] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    ChannelLayout b = a;
    ChannelLayout c = a;
    // The normal starts at byte 12, right after the position's three 4-byte floats. `b` is a copy
    // at another address and must still get the same declaration, so the lookup goes by content.
    c.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    EXPECT_EQ(device->GetVertexDeclaration(a), device->GetVertexDeclaration(b));
    EXPECT_NE(device->GetVertexDeclaration(a), device->GetVertexDeclaration(c));
}

// A frame still in flight keeps the bytes its draws read: the update and a
// write through Begin...Write go to new Metal buffers.
TEST_F(MetalDeviceTest, WritesIntoABufferAFrameStillReadsDoNotChangeThatFrame)
{
    device->StartFrameRendering(color, depth, 1);
    BindPrograms();
    Mesh mesh = MakeMesh(kGfxBufferUsageDynamic);
    Draw(mesh);
    // Holds the drawn Metal buffer itself, so its bytes can still be compared after the vertex
    // buffer has switched to another one.
    MTLBufferRef drawn = static_cast<VertexBufferMetal*>(mesh.buffer)->metalBuffer;
    std::vector<uint8_t> drawnBytes(static_cast<const uint8_t*>(drawn->contents()),
                                    static_cast<const uint8_t*>(drawn->contents()) + drawn->length());
    // Nine floats make 36 bytes, the same size as the mesh. Size is thus no reason for a new
    // buffer, and only the frame in flight can force one.
    const float moved[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
    device->UpdateVertexBuffer(mesh.buffer, kGfxBufferUsageDynamic, 0, sizeof(moved), moved, 0);
    EXPECT_NE(static_cast<VertexBufferMetal*>(mesh.buffer)->metalBuffer, drawn);
    std::memset(device->BeginVertexBufferWrite(mesh.buffer, 0, 36), 0, 36);
    EXPECT_EQ(std::memcmp(drawn->contents(), drawnBytes.data(), drawnBytes.size()), 0);
    CommitFrame();

    // Once the frame completed, an update of equal size writes in place again.
    device->SetCompletedFrame(1);
    device->StartFrameRendering(color, depth, 2);
    MTLBufferRef current = static_cast<VertexBufferMetal*>(mesh.buffer)->metalBuffer;
    device->UpdateVertexBuffer(mesh.buffer, kGfxBufferUsageDynamic, 0, sizeof(moved), moved, 0);
    EXPECT_EQ(static_cast<VertexBufferMetal*>(mesh.buffer)->metalBuffer, current);
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, ABufferDrawnAfterAReadBackStaysInFlightUntilItsFrameCompletes)
{
    device->StartFrameRendering(color, depth, 3);
    BindPrograms();
    Mesh mesh = MakeMesh(kGfxBufferUsageDynamic);
    std::vector<uint8_t> rgba(8 * 4 * 4);
    // The read-back comes before the draw. It finishes the work recorded so far, but must not make
    // the device treat all of frame 3 as done.
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 8, 4, rgba.data()));
    Draw(mesh);
    const MTLBufferRef drawn = static_cast<VertexBufferMetal*>(mesh.buffer)->metalBuffer;
    const float moved[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
    device->UpdateVertexBuffer(mesh.buffer, kGfxBufferUsageDynamic, 0, sizeof(moved), moved, 0);
    EXPECT_NE(static_cast<VertexBufferMetal*>(mesh.buffer)->metalBuffer, drawn);
    // Float 3 is the x of the second vertex. The mesh has 1 there and the update writes 5, so a 5
    // would mean that the pending draw had lost its data.
    EXPECT_EQ(static_cast<const float*>(drawn->contents())[3], 1.0f) << "the draw's vertices are kept";
    CommitFrame();
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, DrawsWithEqualStateShareOnePipelineAndLogTheirCounts)
{
    device->StartFrameRendering(color, depth, 1);
    BindPrograms();
    Mesh mesh = MakeMesh();
    Draw(mesh);
    Draw(mesh);
    EXPECT_EQ(device->GetPipelineCacheSize(), 1u);
    // The cache size could be 1 even if a second pipeline had been built and dropped. The creation
    // counter rules that out.
    EXPECT_EQ(metal->counters().pipelineStates.load(), 1);
    const std::vector<std::string> lines = CommitFrame();
    // The second draw finds its pipeline already set on the encoder, so the command is recorded
    // once while the draw is recorded twice.
    EXPECT_EQ(CountLines(lines, "renderEncoder.setRenderPipelineState"), 1);
    EXPECT_EQ(CountLines(lines, "renderEncoder.drawPrimitives Triangle start=0 count=3"), 2);
    EXPECT_NE(FindLine(lines, "renderEncoder.drawPrimitives").find("vertexDescriptor=[a0:30@0/b1,l1:12]"), std::string::npos)
        << FindLine(lines, "renderEncoder.drawPrimitives");
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().draws, 2);
    // Each draw has three vertices as a triangle list, so it adds one triangle.
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().triangles, 2);
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, TrivialBlendingIsOffOnlyWithAllChannelsWritten)
{
    struct Case
    {
        uint32_t mask;
        bool blending;
    };
    // Mask 15 has all four channel bits set; 7 leaves one out. The factors One and Zero with Add
    // give source * 1 + target * 0, the plain source, so blending can be turned off when all
    // channels are written.
    const Case cases[] = {{15, false}, {7, true}};
    for (const Case& c : cases)
    {
        device->StartFrameRendering(color, depth, 1);
        BindPrograms();
        GfxBlendState blend = MakeDefaultBlendState();
        blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
        blend.dstBlend = blend.dstBlendAlpha = kBlendZero;
        blend.blendOp = blend.blendOpAlpha = kBlendOpAdd;
        blend.renderTargetWriteMask = c.mask;
        device->SetBlendState(device->CreateBlendState(blend), 0.0f);
        Mesh mesh = MakeMesh();
        Draw(mesh);
        // The pipeline is chosen while drawing, so the state set above can only be seen in it
        // after `Draw`.
        const MTLRenderPipelineState* pipeline = device->GetLastPipelineState();
        ASSERT_NE(pipeline, nullptr);
        const MTLRenderPipelineColorAttachmentDescriptor& a = pipeline->descriptor.colorAttachments[0];
        EXPECT_EQ(a.blendingEnabled, c.blending) << "mask " << c.mask;
        EXPECT_EQ(a.pixelFormat, MTLPixelFormatBGRA8Unorm);
        // The factors and the mask are checked only for the case that keeps blending on.
        if (c.blending)
        {
            EXPECT_EQ(a.writeMask, 7u);
            EXPECT_EQ(a.sourceRGBBlendFactor, MTLBlendFactorOne);
            EXPECT_EQ(a.destinationRGBBlendFactor, MTLBlendFactorZero);
        }
        CommitFrame();
        device->DeleteVertexBuffer(mesh.buffer);
    }
}

TEST_F(MetalDeviceTest, AForcedCullModeOfOffWindsClockwiseWhateverTheFlags)
{
    device->StartFrameRendering(color, depth, 1);
    BindPrograms();
    GfxRasterState raster = MakeDefaultRasterState();
    raster.cullMode = kCullBack;
    device->SetRasterState(device->CreateRasterState(raster));
    device->SetInvertCulling(true);
    // The forced mode must win over both the back culling of the raster state and the inverted
    // culling set just before.
    device->SetForcedCullMode(kCullOff);
    Mesh mesh = MakeMesh();
    Draw(mesh);
    // `kCullUnknown` lifts the forced mode, so the second draw goes back to the raster state and
    // the inverted flag, neither of which has to be set again.
    device->SetForcedCullMode(kCullUnknown);
    Draw(mesh);
    const std::vector<std::string> lines = CommitFrame();
    std::vector<std::string> windings;
    for (const std::string& line : lines)
        if (line.rfind("renderEncoder.setFrontFacingWinding", 0) == 0 || line.rfind("renderEncoder.setCullMode", 0) == 0)
            windings.push_back(line);
    // Each draw records a cull mode and then a winding, so entries 0 and 1 belong to the forced
    // draw and 2 and 3 to the normal one. Collecting both kinds in one list also checks their
    // order.
    ASSERT_EQ(windings.size(), 4u);
    EXPECT_EQ(windings[0], "renderEncoder.setCullMode 0");
    EXPECT_EQ(windings[1], "renderEncoder.setFrontFacingWinding 0");
    // Back culling with inverted culling and no other flag: the mirrored and
    // inverted flags differ, projection is not inverted, so counter-clockwise.
    EXPECT_EQ(windings[2], "renderEncoder.setCullMode 2");
    EXPECT_EQ(windings[3], "renderEncoder.setFrontFacingWinding 1");
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, InvertedProjectionSwapsStencilFacesOnlyBeforeSystem81)
{
    struct Case
    {
        const char* version;
        bool swapped;
    };
    const Case cases[] = {{"8.0", true}, {"8.1", false}};
    for (const Case& c : cases)
    {
        // The version is set before the device is built again, so that the new device runs under
        // it from the start.
        InitPlatformVersionFlags(c.version);
        // Destroys the old device before the new one is constructed. With the second `reset`
        // alone, the new device would be built while the old one still existed.
        device.reset();
        device.reset(new GfxDeviceMetal(metal));
        SetGfxDevice(device.get());
        RenderSurfaceBase* target = device->CreateRenderColorSurface(TextureID(), 4, 4, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
        SetTargets(target, nullptr);
        BindPrograms();
        GfxStencilState stencil = MakeDefaultStencilState();
        stencil.stencilEnable = 1;
        // The two faces get opposite functions, so a swap is visible from the front face alone:
        // version 8.0 must show Greater there, and 8.1 must show Less.
        stencil.stencilFuncFront = kFuncLess;
        stencil.stencilFuncBack = kFuncGreater;
        device->SetStencilState(device->CreateStencilState(stencil), 1);
        device->SetDepthState(device->CreateDepthState(MakeDefaultDepthState()));
        device->SetInvertProjection(true);
        Mesh mesh = MakeMesh();
        Draw(mesh);
        ASSERT_TRUE(device->GetLastDepthStencilState());
        const MTLDepthStencilDescriptor& d = device->GetLastDepthStencilState()->descriptor;
        ASSERT_TRUE(d.frontFaceStencil && d.backFaceStencil);
        EXPECT_EQ(d.frontFaceStencil->stencilCompareFunction,
                  c.swapped ? MTLCompareFunctionGreater : MTLCompareFunctionLess) << c.version;
        // Number 0 means the first depth-stencil state of this device; the device is new in each
        // case, so the numbering starts over.
        EXPECT_EQ(d.label, "DepthState_#0");
        CommitFrame();
        device->DeleteVertexBuffer(mesh.buffer);
        device->DestroyRenderSurface(target);
    }
}

TEST_F(MetalDeviceTest, AFailedPipelineIsReportedOnceAndItsDrawsAreSkipped)
{
    device->StartFrameRendering(color, depth, 1);
    // Two fragment programs: the pipeline has no vertex function.
    BindPrograms(kMetalFragmentProgram, kMetalFragmentProgram);
    Mesh mesh = MakeMesh();
    CapturedConsole console;
    Draw(mesh);
    Draw(mesh);
    // Both draws need the same failing pipeline. The failure has to be remembered, or the second
    // draw would try again and report it a second time.
    EXPECT_EQ(console.Count("Metal: Error creating pipeline state"), 1) << console.Text();
    EXPECT_EQ(device->GetSkippedDrawCount(), 2);
    // The shortened name matches any kind of draw command, so no draw may have reached the encoder
    // at all.
    EXPECT_EQ(CountLines(CommitFrame(), "renderEncoder.draw"), 0);
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, ProgramTextsNameTheirStageAndBadTextsAreNotSupported)
{
    CapturedConsole console;
    std::unique_ptr<GpuProgramMetal> vertex(GpuProgramMetal::CreateFromText(metal, kMetalVertexProgram, "a"));
    std::unique_ptr<GpuProgramMetal> fragment(GpuProgramMetal::CreateFromText(metal, kMetalFragmentProgram, "a"));
    EXPECT_EQ(vertex->GetStage(), kShaderVertex);
    EXPECT_EQ(fragment->GetStage(), kShaderFragment);
    EXPECT_TRUE(vertex->IsSupported());
    EXPECT_TRUE(fragment->IsSupported());
    // Checked before the bad texts are tried, since the same capture goes on to collect their
    // errors.
    EXPECT_EQ(console.Text(), "");

    std::unique_ptr<GpuProgramMetal> unnamed(
        GpuProgramMetal::CreateFromText(metal, "metal_fs\nfragment half4 other() { return half4(1); }\n", "b"));
    // A text that cannot be used still yields a program object; callers have to ask `IsSupported`
    // rather than test for null. This one compiles a fragment function, but not under the entry
    // name that is looked up.
    EXPECT_FALSE(unnamed->IsSupported());
    EXPECT_TRUE(console.Contains("has no xlatMtlMain")) << console.Text();
    std::unique_ptr<GpuProgramMetal> broken(
        GpuProgramMetal::CreateFromText(metal, "metal_fs\nfragment half4 xlatMtlMain() { return half4(1);\n", "c"));
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_TRUE(console.Contains("Compilation failed")) << console.Text();
    EXPECT_TRUE(console.Contains("\nfragment half4 xlatMtlMain() { return half4(1);\n")) << "the source follows, line by line";

    // Declared, but not as a vertex or fragment function: no entry point.
    std::unique_ptr<GpuProgramMetal> helper(
        GpuProgramMetal::CreateFromText(metal, "metal_vs\nfloat4 xlatMtlMain() { return float4(1); }\n", "d"));
    EXPECT_FALSE(helper->IsSupported());
    EXPECT_TRUE(console.Contains("Metal: Failed to get shader entry point 'xlatMtlMain'")) << console.Text();
}
} // namespace

namespace
{
// One constant buffer of 64 bytes for the vertex stage: a float4 at 0 and a bool4 at 16.
struct ParameterFixture
{
    GpuParameterSet params;
    int vectorName = FastPropertyName::Intern("_MetalTestVector");
    int boolName = FastPropertyName::Intern("_MetalTestFlags");
    ParameterFixture()
    {
        params.AddConstantBuffer(FastPropertyName::Intern("$Globals"), 64, 0);
        params.AddVectorParam(vectorName, 0, kMetalBaseFloat, 4, 0, nullptr);
        // The vector's four floats fill bytes 0 to 15, so the bools start at 16. Declared as bool,
        // they take one byte each in the block, up to byte 19.
        params.AddVectorParam(boolName, 16, kMetalBaseBool, 4, 0, nullptr);
        // Both parameters and the buffer are added before the set is finalized and handed to the
        // device.
        params.Finalize();
    }
};

TEST_F(MetalDeviceTest, ValuesTakeTheirDeclaredBaseTypeFromProgramValuesAndProperties)
{
    device->StartFrameRendering(color, depth, 1);
    ParameterFixture fixture;
    GpuProgram* bound[kShaderTypeCount] = {};
    MakePrograms(bound, "p");
    const GpuParameterSet* params[kShaderTypeCount] = {nullptr, &fixture.params};
    // Packed program values: the vector, then the bools (16 bytes each).
    const float packed[8] = {1.5f, 2.5f, 3.5f, 4.5f, 1.0f, 0.0f, 7.0f, 0.0f};
    const uint8_t* values[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(packed)};
    device->SetShadersThreadable(bound, params, values);
    const uint8_t* block = device->GetConstantRing().StageData(kShaderVertex);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(device->GetConstantRing().GetBlockSize(), 64u);
    float vector[4];
    std::memcpy(vector, block, 16);
    EXPECT_EQ(vector[3], 4.5f);
    const uint8_t flags[4] = {1, 0, 1, 0};
    EXPECT_EQ(std::memcmp(block + 16, flags, 4), 0) << "one byte per bool";

    // A float property fills x only; bools from properties keep the one-byte width.
    MaterialPropertyBlock properties;
    properties.AddFloat(fixture.vectorName, 9.0f);
    const float noFlags[4] = {0.0f, 2.0f, 0.0f, 0.0f};
    properties.AddVector(fixture.boolName, noFlags);
    // Marks bytes 20 to 23, directly behind the four bool bytes. Writing the property as four
    // floats would cover bytes 16 to 31 and wipe the mark.
    std::memset(const_cast<uint8_t*>(block) + 20, 0xEE, 4);
    device->SetShaderProperties(properties);
    std::memcpy(vector, block, 16);
    // The earlier 2.5, 3.5 and 4.5 must not survive: a single float sets x and clears the other
    // three components.
    EXPECT_EQ(vector[0], 9.0f);
    EXPECT_EQ(vector[1], 0.0f);
    EXPECT_EQ(vector[2], 0.0f);
    EXPECT_EQ(vector[3], 0.0f);
    const uint8_t propertyFlags[4] = {0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(block + 16, propertyFlags, 4), 0);
    EXPECT_EQ(block[20], 0xEE) << "nothing past the four bool bytes";
    CommitFrame();
}

TEST_F(MetalDeviceTest, AProgramsTexturesAreBoundToItsStage)
{
    device->StartFrameRendering(color, depth, 1);
    const uint8_t texel[4] = {1, 2, 3, 4};
    device->UploadTexture2D(TextureID(21), kTexDim2D, texel, 4, 1, 1, Orvix::kTexFormatRGBA32, 1, 0, 0, 0);
    GpuParameterSet params;
    params.AddTextureParam(3, 3, FastPropertyName::Intern("_MetalTestTex"), kTexDim2D, nullptr);
    params.Finalize();
    GpuProgram* bound[kShaderTypeCount] = {};
    MakePrograms(bound, "t");
    // Index 1 is the vertex stage, and the fragment entry stays null. A device that bound every
    // texture to the fragment stage would fail both checks at the end.
    const GpuParameterSet* paramList[kShaderTypeCount] = {nullptr, &params};
    GpuTextureBinding binding;
    std::memset(&binding, 0, sizeof(binding));
    binding.textureID = 21;
    binding.mipBias = 2.0f;
    binding.dimension = kTexDim2D;
    const uint8_t* values[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(&binding)};
    device->SetShadersThreadable(bound, paramList, values);
    // No draw is made: setting the programs with their values is enough for the texture to be
    // bound in the recorded frame.
    const std::vector<std::string> lines = CommitFrame();
    EXPECT_NE(FindLine(lines, "renderEncoder.setVertexTexture #"), "") << "the vertex stage samples the texture";
    EXPECT_EQ(FindLine(lines, "renderEncoder.setFragmentTexture"), "");
}
} // namespace

TEST_F(MetalDeviceTest, AProgramMadeWhereADestroyedOneLivedGetsAPipelineOfItsOwn)
{
    // Two fragment functions; each program is built in the same storage, so
    // the second one has the address of the first, as a reused allocation would.
    const char* const other = "metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
                              "fragment half4 xlatMtlMain() { return half4(0.5); }\n";
    // These two own the Metal functions for the whole test, so the functions are distinct objects
    // even though the programs built from them share one address.
    std::unique_ptr<GpuProgramMetal> first(GpuProgramMetal::CreateFromText(metal, kMetalFragmentProgram, "a"));
    std::unique_ptr<GpuProgramMetal> second(GpuProgramMetal::CreateFromText(metal, other, "b"));
    ASSERT_TRUE(first->GetFunction() && second->GetFunction());
    GpuProgram* vertex = GpuProgramMetal::CreateFromText(metal, kMetalVertexProgram, "v");
    programs.push_back(vertex);
    // Raw memory that outlives both programs. Building each one here with placement new gives them
    // the same address every time.
    void* storage = ::operator new(sizeof(GpuProgramMetal));
    Mesh mesh = MakeMesh();
    device->StartFrameRendering(color, depth, 1);
    for (const MTLFunctionRef& function : {first->GetFunction(), second->GetFunction()})
    {
        GpuProgramMetal* fragment = new (storage) GpuProgramMetal(function, kShaderFragment);
        GpuProgram* bound[kShaderTypeCount] = {nullptr, vertex, fragment};
        const GpuParameterSet* params[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        device->SetShadersThreadable(bound, params, values);
        Draw(mesh);
        ASSERT_NE(device->GetLastPipelineState(), nullptr);
        // A pipeline cache that knew programs by address alone would find the first program's
        // pipeline in the second round and run the wrong function.
        EXPECT_EQ(device->GetLastPipelineState()->descriptor.fragmentFunction.get(), function.get())
            << "the pipeline runs the bound program's function";
        // An object made with placement new has to be destroyed by hand, and before its memory is
        // freed or used again. The device must notice this, so that it keeps no pointer to the
        // dead program.
        fragment->~GpuProgramMetal();
        EXPECT_FALSE(device->IsShaderActive(kShaderFragment)) << "a destroyed program is no longer bound";
    }
    ::operator delete(storage);
    CommitFrame();
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, APerDrawMatrixOutsideItsProgramsBlockIsNotWritten)
{
    device->StartFrameRendering(color, depth, 1);
    // The vertex block holds 64 bytes; its matrix is declared just past them,
    // where the fragment stage's values start.
    GpuParameterSet vertexParams;
    vertexParams.AddConstantBuffer(FastPropertyName::Intern("$Globals"), 64, 0);
    // The matrix takes 4 * 4 floats, 64 bytes, and would fill bytes 64 to 127. The vertex block
    // ends at byte 63, so none of it lies inside.
    vertexParams.AddMatrixParam(64, kMetalBaseFloat, FastPropertyName::Intern("glstate_matrix_mvp"), 4, 4, 0, nullptr);
    vertexParams.Finalize();
    ParameterFixture fragment;
    GpuProgram* bound[kShaderTypeCount] = {};
    MakePrograms(bound, "m");
    const GpuParameterSet* params[kShaderTypeCount] = {nullptr, &vertexParams, &fragment.params};
    const float fragmentValues[8] = {1.5f, 2.5f, 3.5f, 4.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    const uint8_t* values[kShaderTypeCount] = {nullptr, nullptr, reinterpret_cast<const uint8_t*>(fragmentValues)};
    device->SetShadersThreadable(bound, params, values);
    Mesh mesh = MakeMesh();
    // The matrix is a per-draw value, so it is the draw that would write it. If it did, it would
    // replace the fragment vector, whose 1.5 to 4.5 are read back below.
    Draw(mesh);
    const uint8_t* block = device->GetConstantRing().StageData(kShaderFragment);
    ASSERT_NE(block, nullptr);
    float vector[4];
    std::memcpy(vector, block, 16);
    EXPECT_EQ(vector[0], 1.5f);
    EXPECT_EQ(vector[3], 4.5f) << "the fragment values stay the fragment program's";
    CommitFrame();
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, AFragmentProgramsNameLabelsThePipelinesMadeWithIt)
{
    device->StartFrameRendering(color, depth, 1);
    GpuProgram* bound[kShaderTypeCount] = {};
    MakePrograms(bound, "l");
    // Both names are set before the first draw, because the pipeline is made during it and takes
    // its label then.
    device->SetGpuProgramName(bound[kShaderFragment], "GlowFragment");
    device->SetGpuProgramName(bound[kShaderVertex], "GlowVertex");
    EXPECT_EQ(static_cast<GpuProgramMetal*>(bound[kShaderFragment])->label, "GlowFragment");
    const GpuParameterSet* params[kShaderTypeCount] = {};
    const uint8_t* values[kShaderTypeCount] = {};
    device->SetShadersThreadable(bound, params, values);
    Mesh mesh = MakeMesh();
    Draw(mesh);
    const std::vector<std::string> lines = CommitFrame();
    const std::string line = FindLine(lines, "renderEncoder.setRenderPipelineState");
    // The space in front makes sure that the name stands as a word of its own in the recorded
    // line.
    EXPECT_NE(line.find(" GlowFragment"), std::string::npos) << line;
    EXPECT_EQ(line.find("GlowVertex"), std::string::npos) << "only the fragment program names the pipeline";
    device->DeleteVertexBuffer(mesh.buffer);
}
