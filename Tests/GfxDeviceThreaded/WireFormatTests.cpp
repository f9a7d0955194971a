/*
 * Checks the byte format of the commands that the threaded graphics client writes into its stream,
 * and that the worker reads them back in step. The tests call MakeThreadless, note the write
 * position, call one client method, and compare the bytes added since then with the expected
 * cells. Whether the reader has caught up shows that both sides agree on a command's length, and
 * the device behind Real() shows what was carried out. Commands may stay unpublished until Publish
 * or a publishing command follows, so a check on Real() must come after one of these. The last
 * test runs a table over the whole id range and compares it with IsHandledDeviceCommand.
 */
#include <functional>
#include <set>
#include <string>

#include "Runtime/Core/Objects/ThreadSharedObject.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Tests/GfxDeviceThreaded/ThreadedTestSupport.h"

namespace
{
// Adds nothing to its base: the table test needs a concrete object whose reference count it can
// watch while the worker releases it.
class SharedData : public ThreadSharedObject
{
};
}

class WireFormatTest : public ThreadedClientTest
{
};

// The eight cells are the id, the flags, four colour floats, the depth and the stencil value.
// Floats travel as their raw bits, so they are compared through Bits and not converted to
// integers.
TEST_F(WireFormatTest, ClearIsEightCellsAndPublishedAtOnce)
{
    MakeThreadless();
    // The position must be taken before the call, because BytesSince returns what was written from
    // there on.
    const uint32_t from = Stream().GetWritePosition();
    const float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    client->Clear(3, color, 1.0f, 0);
    const std::vector<uint8_t> bytes = BytesSince(from);
    ASSERT_EQ(bytes.size(), 8u * 4u);
    const uint32_t expected[8] = {10004, 3, Bits(0.0f), Bits(0.0f), Bits(0.0f), Bits(1.0f), Bits(1.0f), 0};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(Cell(bytes, i), expected[i]) << "cell " << i;
    // Published: the worker has run it.
    EXPECT_TRUE(ReaderCaughtUp());
    // ASSERT stops the test here if no clear arrived, so that the next line does not index an
    // empty list.
    ASSERT_EQ(Real().GetClears().size(), 1u);
    EXPECT_EQ(Real().GetClears()[0].flags, 3u);
}

// Pins the lazy half of the protocol. The viewport's 20 bytes enter the stream, but the published
// position stays put, so the worker cannot see them yet. The Clear that follows publishes both,
// and the reader takes them in the order written.
TEST_F(WireFormatTest, ViewportWaitsForTheNextPublishedCommand)
{
    MakeThreadless();
    const uint32_t published = Stream().GetWriterPublishedPosition();
    const uint32_t from = Stream().GetWritePosition();
    client->SetViewport(RectInt(0, 0, 640, 480));
    const std::vector<uint8_t> bytes = BytesSince(from);
    ASSERT_EQ(bytes.size(), 5u * 4u);
    const uint32_t expected[5] = {10027, 0, 0, 640, 480};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Cell(bytes, i), expected[i]) << "cell " << i;
    EXPECT_EQ(Stream().GetWriterPublishedPosition(), published);
    // A width of 0 is the device's state before any viewport reached it, which shows that writing
    // alone has no effect there.
    EXPECT_EQ(Real().GetViewport().width, 0);
    const float color[4] = {0, 0, 0, 0};
    client->Clear(kGfxClearColor, color, 1.0f, 0);
    // No Publish call comes before this check: the one made by Clear must carry the earlier
    // viewport with it.
    EXPECT_EQ(Real().GetViewport(), RectInt(0, 0, 640, 480));
}

// The command is one id cell, a fixed header, and then count ranges packed end to end, so its
// length is 4 + header + count * range. The ranges must be copied byte for byte, as the worker
// finds them by that layout.
TEST_F(WireFormatTest, DrawRangesFollowTheHeaderAndReachTheDeviceWhateverTheirCount)
{
    MakeThreadless();
    ChannelLayout layout = {};
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    VertexDeclaration* declaration = client->GetVertexDeclaration(layout);
    for (int count = 1; count <= 3; ++count)
    {
        DrawBuffersRange ranges[3];
        // The second value is 100 * count + i, so round 2 uses 200 and 201. Ranges left over from
        // round 1, which used 100, could not pass for them.
        for (int i = 0; i < 3; ++i)
            ranges[i] = DrawBuffersRange{kPrimitiveTriangles, uint32_t(100 * count + i), 3, uint32_t(i), 0, 3};
        const uint32_t from = Stream().GetWritePosition();
        client->DrawBuffers(nullptr, nullptr, 0, ranges, count, declaration, VertexInputBindings());
        const std::vector<uint8_t> bytes = BytesSince(from);
        ASSERT_EQ(bytes.size(), 4 + sizeof(GfxCmdDrawBuffersHeader) + count * sizeof(DrawBuffersRange)) << count;
        EXPECT_EQ(Cell(bytes, 0), 10115u);
        EXPECT_EQ(memcmp(bytes.data() + 4 + sizeof(GfxCmdDrawBuffersHeader), ranges, count * sizeof(DrawBuffersRange)), 0) << count;
        // Published at once and read back range for range.
        EXPECT_TRUE(ReaderCaughtUp());
        // Draws pile up over the rounds with one call in each, so after round count the list holds
        // count draws and back() is the newest.
        ASSERT_EQ(Real().GetDraws().size(), size_t(count));
        const std::vector<DrawBuffersRange>& played = Real().GetDraws().back().ranges;
        ASSERT_EQ(played.size(), size_t(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(played[i].firstIndexByte, ranges[i].firstIndexByte) << count << " " << i;
    }
}

// The length cell counts the terminator but not the padding, while the text itself is padded to
// whole cells. "abc" has length 4 and takes 4 bytes; "abcd" has length 5 and takes 8. A reader
// must therefore round the length up to find the next command.
TEST_F(WireFormatTest, LabelsCarryTheirLengthWithTerminator)
{
    MakeThreadless();
    struct Case
    {
        const char* label;
        uint32_t lengthCell;
        size_t textBytes;
    };
    const Case cases[] = {{"abc", 4, 4}, {"abcd", 5, 8}, {"", 1, 4}};
    for (const Case& c : cases)
    {
        const uint32_t from = Stream().GetWritePosition();
        client->SetTextureName(TextureID(7), c.label);
        const std::vector<uint8_t> bytes = BytesSince(from);
        // The 12 fixed bytes are the id, the texture id and the length cell; the text starts right
        // after them.
        ASSERT_EQ(bytes.size(), 12 + c.textBytes) << c.label;
        EXPECT_EQ(Cell(bytes, 0), 10159u);
        EXPECT_EQ(Cell(bytes, 1), 7u);
        EXPECT_EQ(Cell(bytes, 2), c.lengthCell);
        // Building the string from a bare pointer relies on the terminator being in the stream.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 12)), c.label);
    }
    // Naming a texture need not publish by itself, so the three commands are handed over here.
    // Catching up then proves that the padding was skipped correctly for each label.
    client->Publish();
    EXPECT_TRUE(ReaderCaughtUp());
}

// Covers two ways to save stream space: a state that already has the requested value writes
// nothing, and a buffer update without data sends its header alone.
TEST_F(WireFormatTest, UnchangedInvertProjectionAndDatalessUpdateWriteLittle)
{
    MakeThreadless();
    uint32_t from = Stream().GetWritePosition();
    client->SetInvertProjection(false);
    // False is already the current value here, so the write position must not move. The change to
    // true below costs 8 bytes, the id and one cell.
    EXPECT_EQ(Stream().GetWritePosition(), from);
    client->SetInvertProjection(true);
    EXPECT_EQ(Stream().GetWritePosition(), from + 8);

    VertexBuffer* buffer = client->CreateVertexBuffer();
    from = Stream().GetWritePosition();
    // With a null data pointer the 64 is still sent as the size, but no 64 bytes follow. Cell 7
    // tells the reader so; if it were not 0, the reader would take later commands for buffer
    // contents.
    client->UpdateVertexBuffer(buffer, kGfxBufferUsageStatic, 0, 64, nullptr, 0);
    const std::vector<uint8_t> bytes = BytesSince(from);
    // id, two-cell reference, usage, mode, size, flags, has-data 0.
    ASSERT_EQ(bytes.size(), 4u + sizeof(GfxCmdUpdateBuffer));
    EXPECT_EQ(Cell(bytes, 0), 10111u);
    EXPECT_EQ(Cell(bytes, 7), 0u);
    client->DeleteVertexBuffer(buffer);
    // No Publish call comes before this, so deleting the buffer has to publish, along with the
    // update written earlier.
    EXPECT_TRUE(ReaderCaughtUp());
}

// The binding block must start at a stream position divisible by 16, so the writer leaves a gap
// after the header when needed. The reader has to skip the same gap, or every later cell would be
// read from the wrong place.
TEST_F(WireFormatTest, BindingBlockOfTextureCombinersStartsSixteenAligned)
{
    MakeThreadless();
    TextureCombinerDesc desc = {};
    TextureCombiners* combiners = client->CreateTextureCombiners(1, &desc, nullptr, 0);
    ASSERT_NE(combiners, nullptr);
    for (int pad = 0; pad < 4; ++pad)
    {
        // Hands over the viewport written at the end of the previous round, so the stream is
        // drained before the position is noted.
        client->Publish();
        const uint32_t from = Stream().GetWritePosition();
        GpuTextureBinding binding = {5, 0.0f, 2, {}};
        Vector4f scale(1, 1, 0, 0), color(1, 0, 0, 1);
        client->SetTextureCombinersThreadable(combiners, &binding, &scale, &color);
        // The header is the id cell and a two-cell reference to the combiners, 12 bytes in all.
        const uint32_t afterHeader = from + 4 + 8;
        // Rounds up to the next multiple of 16: a header ending at 12 gives 16, one ending at 16
        // stays at 16, and one ending at 20 gives 32.
        const uint32_t blockStart = (afterHeader + 15u) & ~15u;
        // Binding block (12 + 16 bytes, padded to 32), then one colour.
        EXPECT_EQ(Stream().GetWritePosition(), blockStart + 32 + 16) << pad;
        uint32_t texture = 0;
        // The texture id is the first member of the binding, so finding 5 at blockStart shows that
        // the block itself, and not padding, begins there.
        memcpy(&texture, Stream().GetBuffer() + blockStart, 4);
        EXPECT_EQ(texture, 5u);
        EXPECT_TRUE(ReaderCaughtUp());
        client->SetViewport(RectInt(0, 0, pad, 1)); // shifts the next command by 20 bytes
    }
    client->DeleteTextureCombiners(combiners);
}

// A bool fills a whole cell, but its value is the byte at the lowest address. Writing raw cells
// with WriteCommand puts contents in the other three bytes that a plain bool argument would not
// choose.
TEST_F(WireFormatTest, FirstByteBoolsAreReadFromTheirFirstByte)
{
    MakeThreadless();
    // Bytes 1-3 of the cell are not part of the value.
    client->WriteCommand(kGfxCmd_SetMirroredWinding, uint32_t(0x01010100u));
    client->Publish();
    // In little-endian memory 0x01010100 is stored as 00 01 01 01. The first byte is 0, so the
    // result is false although the cell as a whole is not zero.
    EXPECT_FALSE(Real().GetMirroredWinding());
    client->WriteCommand(kGfxCmd_SetMirroredWinding, uint32_t(0x00000001u));
    client->Publish();
    EXPECT_TRUE(Real().GetMirroredWinding());
    // The raw commands above left the device at true, so this call has to write a command of its
    // own for the last check to see false.
    client->SetMirroredWinding(false);
    client->Publish();
    EXPECT_FALSE(Real().GetMirroredWinding());
}

// Every id the worker handles, written through the client with sample values:
// the worker must read exactly what was written, whatever the id.
TEST_F(WireFormatTest, EveryCommandIsReadBackCellForCell)
{
    MakeThreadless();
    // Must exist before the first command runs, since the loop searches it for the worker's
    // complaint about an unhandled id.
    CapturedConsole console;
    GfxDeviceClient& c = *client;
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    Matrix4x4f matrix;
    matrix[12] = 3.0f;
    VertexBuffer* vb = c.CreateVertexBuffer();
    IndexBuffer* ib = c.CreateIndexBuffer();
    uint8_t bytes[64] = {1, 2, 3};
    // Gives both buffers 64 bytes of contents up front, because later entries write into them and
    // draw from them.
    c.UpdateVertexBuffer(vb, kGfxBufferUsageStatic, 0, 64, bytes, 0);
    c.UpdateIndexBuffer(ib, kGfxBufferUsageStatic, 0, 64, bytes, 0);
    ChannelLayout layout = {};
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    // These start empty and are filled by one table entry for use by later ones. The lambdas
    // capture them by reference, so they must be declared outside the table and outlive the loop.
    VertexDeclaration* declaration = nullptr;
    IndexBuffer* tempIndices = nullptr;
    VertexBuffer* tempVertices = nullptr;
    GPUSkinPoseBuffer* pose = nullptr;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    TextureCombiners* combiners = nullptr;
    TextureCombinerDesc desc = {};
    intptr_t computeProgram = 0;
    ThreadedDisplayList* list = nullptr;
    // The worker drops one reference of each; the test keeps the last.
    SharedData* meshData = new SharedData();
    SharedData* textureData = new SharedData();
    // The count goes from 1 to 2 here. The worker's release brings it back to 1, which leaves the
    // object alive for the check at the end of the test.
    meshData->AddRef();
    textureData->AddRef();
    CreateGpuProgramOutput output;
    MaterialPropertyBlock block;
    block.AddFloat(3, 1.5f);
    GfxVertexLight light = {};
    light.type = kLightDirectional;
    Matrix4x4f bones[2];
    bool recovered = false;

    // Pairs a command id with the client call that must write it as its first cell.
    struct Entry
    {
        int id;
        std::function<void()> write;
    };
    // The order is the order of execution and departs from the numbers where one entry needs
    // another's result. For example, 10032 uses the combiners before 10031 deletes them, and 10153
    // dispatches the program before 10145 destroys it. A new entry must go after the one that
    // creates its object and before the one that destroys it.
    const std::vector<Entry> table = {
        {10001, [&] { c.InvalidateState(); }},
        {10003, [&] { c.SetMaxQueuedFrames(2); }},
        {10004, [&] { c.Clear(7, color, 0.5f, 3); }},
        {10005, [&] { c.SetInvertCulling(true); }},
        {10006, [&] { c.SetForcedCullMode(2); }},
        {10007, [&] { c.SetInvertProjection(true); }},
        {10009, [&] { c.CreateBlendState(MakeDefaultBlendState()); }},
        {10010, [&] { c.CreateDepthState(MakeDefaultDepthState()); }},
        {10011, [&] { c.CreateStencilState(MakeDefaultStencilState()); }},
        {10012, [&] { c.CreateRasterState(MakeDefaultRasterState()); }},
        {10013, [&] { c.SetBlendState(c.CreateBlendState(MakeDefaultBlendState()), 0.5f); }},
        {10014, [&] { c.SetDepthState(c.CreateDepthState(MakeDefaultDepthState())); }},
        {10015, [&] { c.SetStencilState(c.CreateStencilState(MakeDefaultStencilState()), 4); }},
        {10016, [&] { c.SetRasterState(c.CreateRasterState(MakeDefaultRasterState())); }},
        {10017, [&] { c.SetSRGBWrite(true); }},
        {10018, [&] { c.SetWorldMatrix(matrix); }},
        {10019, [&] { c.SetViewMatrix(matrix); }},
        {10020, [&] { c.SetProjectionMatrix(matrix); }},
        {10021, [&] { c.SetLODFade(0.5f); }},
        {10022, [&] { c.SetLightmapScaleOffset(Vector4f(1, 2, 3, 4)); }},
        {10023, [&] { c.SetMirroredWinding(true); }},
        {10024, [&] { c.SetFixedFunctionLighting(true, false, 2); }},
        {10025, [&] { c.SetMaterial(color, color, color, color, 8.0f); }},
        {10026, [&] { c.SetColor(color); }},
        {10027, [&] { c.SetViewport(RectInt(1, 2, 3, 4)); }},
        {10028, [&] { c.SetScissorRect(RectInt(1, 2, 3, 4)); }},
        {10029, [&] { c.DisableScissor(); }},
        {10030, [&] { combiners = c.CreateTextureCombiners(1, &desc, nullptr, 3); }},
        {10032, [&] { c.SetTextureCombinersThreadable(combiners, nullptr, nullptr, nullptr); }},
        {10031, [&] { c.DeleteTextureCombiners(combiners); }},
        {10033, [&] { c.SetTexture(kShaderFragment, 1, 1, TextureID(9), kTexDim2D, 0.5f); }},
        {10034, [&] { c.SetTextureParams(TextureID(9), kTexDim2D, 1, 0, 2, true, 0); }},
        {10035, [&] { c.SetShaderProperties(block); }},
        {10036, [&] { c.CreateGpuProgram("not a program", output); }},
        {10037, [&] {
             // Null programs, parameters and values in every stage are a valid input: the command
             // must still be written and read back in full.
             GpuProgram* programs[kShaderTypeCount] = {};
             const GpuParameterSet* params[kShaderTypeCount] = {};
             const uint8_t* values[kShaderTypeCount] = {};
             c.SetShadersThreadable(programs, params, values);
         }},
        {10038, [&] { c.DestroyGpuProgramParameters(nullptr); }},
        {10039, [&] { c.RegisterConstantBuffer(5, 64); }},
        {10040, [&] { c.DisableLights(2); }},
        {10041, [&] { c.SetLight(1, light); }},
        {10042, [&] { c.SetAmbient(color); }},
        {10043, [&] {
             GfxFogParams fog = {1, {1, 1, 1, 1}, 1.0f, 10.0f, 0.1f};
             c.SetFog(fog);
         }},
        {10044, [&] { c.DisableFog(); }},
        {10045, [&] { c.WaitAllSkinningJobs(); }},
        {10046, [&] { c.WaitSkinningJob(0x1000005); }},
        {10047, [&] { c.ScheduleSkinningJobs(nullptr, nullptr, 0); }},
        {10048, [&] { c.BeginDynamicBatching(VertexInputBindings(), 1, 12, declaration, 0, 0, kPrimitiveTriangles); }},
        {10049, [&] { c.AddBatchStats(1, 3, 1); }},
        {10050, [&] {
             // A zeroed source with no data and zero counts still has to produce a command, whose
             // variable part is then empty.
             BatchVertexSource source = {};
             c.DynamicBatchMesh(matrix, source, 0, 0, nullptr, 0, 0);
         }},
        {10051, [&] { c.DynamicBatchBillboards(nullptr, 0, nullptr, 0, nullptr); }},
        {10052, [&] { c.DynamicBatchSprite(matrix, nullptr, 0, nullptr, 0, 0xFFFFFFFFu); }},
        {10053, [&] { c.EndDynamicBatching(0); }},
        {10054, [&] { c.AddDrawCallStats(1, 3, 1); }},
        {10055, [&] { c.AddImmediateDrawStats(); }},
        {10056, [&] { c.ReleaseSharedMeshData(meshData); }},
        {10057, [&] { c.ReleaseSharedTextureData(textureData); }},
        {10058, [&] { pose = c.CreateGPUSkinPoseBuffer(); }},
        {10060, [&] { c.UpdateSkinPoseBuffer(pose, bones, 2); }},
        {10061, [&] { c.RunGpuSkinning(VertexStreamSource{vb, 12}, vb, pose, vb, 0, 1, 1, true); }},
        {10059, [&] { c.DeleteGPUSkinPoseBuffer(pose); }},
        {10062, [&] { colorSurface = c.CreateRenderColorSurface(TextureID(11), 16, 16, 1, 1, kTexDim2D, 0, 0); }},
        {10063, [&] { depthSurface = c.CreateRenderDepthSurface(TextureID(12), 16, 16, 1, kTexDim2D, 2, 0); }},
        {10065, [&] { c.DiscardContents(colorSurface); }},
        {10066, [&] {
             // Needs both surfaces, so it stands after 10062 and 10063 and before 10064, which
             // destroys the colour surface.
             RenderTargetSetup setup = MakeRenderTargetSetup();
             setup.color[0] = colorSurface;
             setup.depth = depthSurface;
             setup.colorCount = 1;
             c.SetRenderTargets(setup);
         }},
        {10067, [&] { c.ResolveMultisampledColor(colorSurface, colorSurface); }},
        {10068, [&] { c.CopyDepthToTexture(colorSurface, nullptr); }},
        {10069, [&] { c.SetSurfaceFlags(colorSurface, 1, 2); }},
        {10160, [&] { c.SetRenderSurfaceName(colorSurface, "surface"); }},
        {10141, [&] { c.SetRandomWriteTargetTexture(0, colorSurface); }},
        {10094, [&] { c.CopyTargetToSurface(colorSurface, nullptr, 0, 0, 4, 4); }},
        {10064, [&] { c.DestroyRenderSurface(colorSurface); }},
        {10070, [&] { c.RegisterNativeTexture(TextureID(13), 77); }},
        {10071, [&] { c.UnregisterNativeTexture(TextureID(13)); }},
        {10072, [&] { c.UploadTexture2D(TextureID(9), kTexDim2D, bytes, 16, 2, 2, 4, 1, 0, 0, 0); }},
        {10073, [&] { c.UploadTextureSubData2D(TextureID(9), bytes, 4, 0, 0, 0, 1, 1, 4, 0); }},
        {10074, [&] { c.UploadTextureCube(TextureID(9), bytes, 24, 4, 1, 4, 1, 0, 0); }},
        {10075, [&] { c.UploadTexture3D(TextureID(9), bytes, 8, 1, 1, 2, 4, 1, 0); }},
        {10076, [&] { c.DeleteTexture(TextureID(9)); }},
        {10077, [&] { c.CreateSparseTexture(TextureID(14), 64, 64, 4, 1, 0); }},
        {10078, [&] { c.UploadSparseTextureTile(TextureID(14), 0, 0, 0, bytes, 16, 8); }},
        {10079, [&] { c.BeginFrame(); }},
        {10080, [&] { c.EndFrame(); }},
        {10081, [&] { c.PresentFrame(); }},
        {10082, [&] {
             // Written directly, with a reference to the flag in the test body as its payload. The
             // flag outlives the lambda, so the address stays valid while the worker runs the
             // command.
             c.WriteCommand(kGfxCmd_RecoverLostDevice, GfxCmdRef{&recovered});
             c.PublishAndWait();
         }},
        {10083, [&] { c.FinishRendering(); }},
        {10084, [&] { c.PlaceCpuFence(); }},
        {10085, [&] { c.ImmediateVertex(1, 2, 3); }},
        {10086, [&] { c.ImmediateNormal(0, 1, 0); }},
        {10087, [&] { c.ImmediateColor(1, 0, 0, 1); }},
        {10088, [&] { c.ImmediateTexCoordAll(0, 0, 0); }},
        {10089, [&] { c.ImmediateTexCoord(1, 0, 1, 0); }},
        {10090, [&] {
             VertexInputBindings bindings;
             c.ImmediateBegin(kPrimitiveTriangles, &bindings);
         }},
        {10091, [&] { c.ImmediateEnd(); }},
        {10092, [&] {
             // Room for the 2 x 2 capture at 4 bytes a pixel, 16 bytes in total.
             uint8_t pixels[16];
             // Only the encoded bytes count here.
             (void)c.CaptureScreenshot(0, 0, 2, 2, pixels);
         }},
        // Only the encoded bytes count here.
        {10093, [&] { (void)c.ReadPixelsToImage(*reinterpret_cast<ImageView*>(bytes), 0, 0, 1, 1, 0, 0); }},
        {10095, [&] { c.SetFrameFlag(1); }},
        {10096, [&] { c.ResetFrameStats(); }},
        {10097, [&] { c.BeginFrameStats(); }},
        {10098, [&] { c.EndFrameStats(); }},
        {10099, [&] { c.SaveStats(); }},
        {10100, [&] { c.RestoreStats(); }},
        {10101, [&] { c.SyncFrameStats(); }},
        {10102, [&] { c.SetGlobalDepthBias(1.0f, 2.0f); }},
        {10104, [&] { c.SetWireframe(true); }},
        {10106, [&] { tempIndices = c.CreateIndexBuffer(); }},
        {10107, [&] { c.UpdateIndexBuffer(ib, kGfxBufferUsageDynamic, 1, 32, bytes, 0); }},
        {10108, [&] {
             // The caller fills the returned memory between Begin and End, and End is told how
             // many bytes were written. The pair must yield one command with id 10108.
             void* dest = c.BeginIndexBufferWrite(ib, 0, 8);
             memset(dest, 1, 8);
             c.EndIndexBufferWrite(ib, 8);
         }},
        {10109, [&] { c.DeleteIndexBuffer(tempIndices); }},
        {10110, [&] { tempVertices = c.CreateVertexBuffer(); }},
        {10111, [&] { c.UpdateVertexBuffer(vb, kGfxBufferUsageDynamic, 1, 48, bytes, 0); }},
        {10112, [&] {
             // Same protocol as for indices, but not from the start of the buffer: 16 + 8 = 24
             // stays within the 48 bytes that the entry before gave this buffer.
             void* dest = c.BeginVertexBufferWrite(vb, 16, 8);
             memset(dest, 2, 8);
             c.EndVertexBufferWrite(vb, 8);
         }},
        {10113, [&] { c.DeleteVertexBuffer(tempVertices); }},
        {10114, [&] { declaration = c.GetVertexDeclaration(layout); }},
        {10115, [&] {
             // Two arrays of variable length travel in one command. Their counts differ, 2 and 3,
             // so neither can stand in for the other when the reader works out the length.
             VertexStreamSource streams[2] = {{vb, 12}, {vb, 16}};
             DrawBuffersRange ranges[3] = {};
             c.DrawBuffers(ib, streams, 2, ranges, 3, declaration, VertexInputBindings());
         }},
        {10116, [&] {
             void* vertices = nullptr;
             uint16_t* indices = nullptr;
             DynamicVBO& vbo = c.AcquireDynamicVBO();
             // Asks for 3 vertices of 12 bytes and no indices, hence the 36 bytes cleared below.
             // The chunk must be released before 10117 draws it.
             vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, &vertices, &indices);
             memset(vertices, 0, 36);
             vbo.ReleaseChunk(3, 0);
         }},
        {10117, [&] { c.AcquireDynamicVBO().DrawChunk(VertexInputBindings(), declaration); }},
        {10118, [&] {
             // Between Begin and End the viewport goes into the list and not into the stream.
             // Otherwise the first cell of this entry would be 10027 and not the 10118 that Call
             // writes.
             c.BeginRecording();
             c.SetViewport(RectInt(5, 6, 7, 8));
             c.EndRecording(&list, nullptr);
             list->Call(nullptr);
         }},
        {10127, [&] { c.TakeContextOwnership(); }},
        {10126, [&] { c.GiveUpContextOwnership(); }},
        {10137, [&] { c.IssuePluginEvent(4); }},
        {10138, [&] { c.SetComputeBufferData(1, bytes, 12); }},
        {10139, [&] { c.GetComputeBufferData(1, bytes, 12); }},
        {10140, [&] { c.CopyComputeBufferCount(1, 2, 3); }},
        {10142, [&] { c.SetRandomWriteTargetBuffer(1, 2); }},
        {10143, [&] { c.ClearRandomWriteTargets(); }},
        {10144, [&] { computeProgram = c.CreateComputeProgram(bytes, 10); }},
        {10153, [&] { c.DispatchComputeProgram(computeProgram, 1, 1, 1); }},
        {10145, [&] { c.DestroyComputeProgram(computeProgram); }},
        {10146, [&] {
             const uint32_t sizes[2] = {16, 32};
             uint32_t ids[2];
             c.CreateComputeConstantBuffers(2, sizes, ids);
         }},
        {10147, [&] {
             // The ids are given literally, because the array filled by the entry before is local
             // to its own lambda.
             const uint32_t ids[2] = {1, 2};
             c.DestroyComputeConstantBuffers(2, ids);
         }},
        {10148, [&] { c.CreateComputeBuffer(3, 4, 16, 0); }},
        {10149, [&] { c.DestroyComputeBuffer(3); }},
        {10150, [&] {
             const uint32_t ids[1] = {1}, sizes[1] = {8}, bindings[1] = {0};
             c.UpdateComputeConstantBuffers(1, ids, 1, bytes, sizes, bindings);
         }},
        {10151, [&] { c.DispatchComputeProgramIndirect(5); }},
        {10152, [&] { c.UpdateComputeResources(0, nullptr, nullptr, 0, nullptr); }},
        {10154, [&] { c.DrawWithoutVertices(kPrimitiveTriangles, 3, 1); }},
        {10155, [&] { c.DrawWithoutVerticesIndirect(kPrimitiveTriangles, 1, 0); }},
        {10158, [&] { c.SetStereoTarget(1); }},
        {10159, [&] { c.SetTextureName(TextureID(9), "texture"); }},
        {10161, [&] { c.SetIndexBufferName(ib, "indices"); }},
        {10162, [&] { c.SetVertexBufferName(vb, "vertices"); }},
        {10163, [&] { c.SetGpuProgramName(nullptr, "program"); }},
        {10164, [&] { c.SetActiveDisplay(0); }},
    };

    std::set<int> covered;
    for (const Entry& entry : table)
    {
        // Drains whatever the previous entry left pending, so that the bytes from here on belong
        // to this entry alone.
        c.Publish();
        ASSERT_TRUE(ReaderCaughtUp());
        const uint32_t from = Stream().GetWritePosition();
        entry.write();
        // Stops the test if nothing was written, as the cell read next would then hold old stream
        // contents.
        ASSERT_GT(Stream().GetWritePosition(), from) << entry.id << " wrote nothing";
        uint32_t first = 0;
        // The first cell decides, so helper calls inside an entry must not write before the
        // command under test. Entry 10013 creates its blend state again, which has to add nothing
        // because 10009 already made the same one. Moving 10013 ahead of 10009 would put 10009 in
        // this cell.
        memcpy(&first, Stream().GetBuffer() + from, 4);
        EXPECT_EQ(first, static_cast<uint32_t>(entry.id));
        c.Publish();
        // The reader stopped exactly where the writer did: no cell more or less.
        EXPECT_TRUE(ReaderCaughtUp()) << entry.id;
        EXPECT_FALSE(console.Contains("not handled")) << entry.id << ": " << console.Text();
        covered.insert(entry.id);
    }
    // The end of a recorded list and the quit are written by recording and destruction.
    covered.insert(10119);
    covered.insert(10105);
    // Compares in both directions: a handled id without a table entry fails, and so does an entry
    // whose id the worker does not claim to handle.
    for (int id = kGfxCmdFirst; id <= kGfxCmdLast; ++id)
        EXPECT_EQ(covered.count(id) != 0, IsHandledDeviceCommand(id)) << id;
    // Counts distinct ids: 142 from the table and the two inserted by hand. Adding or removing a
    // command means changing this number too.
    EXPECT_EQ(covered.size(), 144u);

    // What the worker made of a few of them.
    EXPECT_EQ(Real().GetViewport(), RectInt(5, 6, 7, 8)); // played from the list
    EXPECT_EQ(list->GetData().size() >= 4u, true);
    uint32_t last = 0;
    // The end marker is a single cell with no payload, so it fills the last four bytes of the
    // list.
    memcpy(&last, list->GetData().data() + list->GetData().size() - 4, 4);
    EXPECT_EQ(last, 10119u);
    EXPECT_EQ(Real().uploads, 1);
    // Back at 1: the worker has dropped its reference and the test holds the last one, which the
    // next lines give up.
    EXPECT_EQ(meshData->GetRefCount(), 1);
    meshData->Release();
    textureData->Release();
    list->Release();
    c.DeleteVertexBuffer(vb);
    c.DeleteIndexBuffer(ib);
    c.DestroyRenderSurface(depthSurface); // the table destroys only the colour one
    c.Publish();
    // Destroying the client writes the quit command. The name c refers to the same object, so it
    // must not be used from here on either, and the pointer is cleared for the same reason.
    delete client;
    client = nullptr;
    // The last command is read through the class, as the client is already gone.
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), 10105);
}
