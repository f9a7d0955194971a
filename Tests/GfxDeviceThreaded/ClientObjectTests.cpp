// Client-side objects, display lists and the dynamic vertex buffer.
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDeviceThreaded/ThreadedTestSupport.h"

// Drives a graphics device client and compares three things: how far its command stream moved,
// what its own mirrors answer, and what arrived at the real device behind it. The fixtures build
// on each other: one adds a helper that records a display list, and another swaps in a table of
// named properties so that values can change between recording and play. Tests pick a client that
// serializes with or without a worker thread, or one that calls the device directly. Commands have
// to be published or finished before the real device is read, unless the call under test already
// guarantees that they have run.
class ClientObjectTest : public ThreadedClientTest
{
};

// Records are shared by content: a description equal to an earlier one returns the same pointer
// and adds nothing to the stream, while a change in a single field makes a new record.
TEST_F(ClientObjectTest, EqualStateDescriptionsShareOneRecordAndOneCommand)
{
    MakeThreadless();
    GfxBlendState blend = MakeDefaultBlendState();
    const uint32_t from = Stream().GetWritePosition();
    DeviceBlendState* first = client->CreateBlendState(blend);
    const uint32_t afterFirst = Stream().GetWritePosition();
    DeviceBlendState* second = client->CreateBlendState(blend);
    EXPECT_EQ(first, second);
    // The first request moves the stream by 12 bytes. The position is sampled between the two
    // calls, so the next check can show that the second one wrote nothing.
    EXPECT_EQ(afterFirst - from, 12u);
    EXPECT_EQ(Stream().GetWritePosition(), afterFirst);
    blend.srcBlend = kBlendOne + 1;
    EXPECT_NE(client->CreateBlendState(blend), first);
    // Three requests leave two states on the real device, the original and the changed one,
    // because the repeated request is answered from the client's record.
    EXPECT_EQ(Real().GetBlendStateCount(), 2u);
    // The worker filled in the real state behind the record.
    EXPECT_NE(reinterpret_cast<ClientBlendRecord*>(first)->realState, nullptr);
}

TEST_F(ClientObjectTest, OneLayoutIsDeclaredOnce)
{
    MakeThreadless();
    ChannelLayout layout = {};
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    const uint32_t from = Stream().GetWritePosition();
    VertexDeclaration* first = client->GetVertexDeclaration(layout);
    VertexDeclaration* second = client->GetVertexDeclaration(layout);
    EXPECT_EQ(first, second);
    // The distance spans both calls, so it has room for exactly one command: a 4-byte id and its
    // payload. A second declaration would make it larger.
    EXPECT_EQ(Stream().GetWritePosition() - from, 4u + sizeof(GfxCmdVertexDeclaration));
    EXPECT_NE(static_cast<ThreadedVertexDeclaration*>(first)->realDeclaration, nullptr);
}

TEST_F(ClientObjectTest, BufferDeletedRightAfterCreationIsMadeAndFreedOnTheWorker)
{
    MakeThreaded();
    const int before = client->CountVertexBuffers();
    VertexBuffer* buffer = client->CreateVertexBuffer();
    // The client's count is read before any wait, so it has to change within the call itself and
    // not when the worker gets to the command.
    EXPECT_EQ(client->CountVertexBuffers(), before + 1);
    client->DeleteVertexBuffer(buffer);
    EXPECT_EQ(client->CountVertexBuffers(), before);
    // The worker may still have both commands ahead of it here, so the real device is read only
    // after this wait.
    client->FinishRendering();
    // Made and deleted on the real device: none of its buffers is left.
    EXPECT_EQ(Real().CountVertexBuffers(), 0);
}

// Getters are served from copies the client keeps as it issues commands, so state can be read back
// at once without a round trip.
TEST_F(ClientObjectTest, MirrorsAnswerWithoutTheWorker)
{
    MakeThreadless();
    EXPECT_FALSE(client->IsScissorEnabled());
    // Setting a rectangle also turns the scissor on; there is no separate enable call.
    client->SetScissorRect(RectInt(1, 1, 2, 2));
    EXPECT_TRUE(client->IsScissorEnabled());
    client->DisableScissor();
    EXPECT_FALSE(client->IsScissorEnabled());
    client->SetWireframe(true);
    EXPECT_TRUE(client->GetWireframe());

    const uint32_t from = Stream().GetWritePosition();
    GfxVertexLight light = {};
    // Light index 8 has to be dropped on the client: the write position stays at from, so the
    // worker gets no command for it.
    client->SetLight(8, light);
    EXPECT_EQ(Stream().GetWritePosition(), from);

    client->SetLightmapScaleOffset(Vector4f(1, 2, 3, 4));
    // The scale and offset are also kept among the built-in shader values, so z of (1, 2, 3, 4)
    // reads back as 3.
    EXPECT_EQ(client->GetBuiltinParamValues().GetVector(kShaderVecLightmapST).z, 3.0f);
}

// Main-thread code reads the transforms before any camera has set them: a
// new client answers identities, as after InvalidateState.
TEST_F(ClientObjectTest, TransformMirrorsStartAsIdentities)
{
    MakeThreadless();
    Matrix4x4f matrix;
    client->GetViewMatrix(matrix);
    EXPECT_TRUE(matrix.IsIdentity());
    client->GetDeviceProjectionMatrix(matrix);
    EXPECT_TRUE(matrix.IsIdentity());
    client->GetWorldViewMatrix(matrix);
    EXPECT_TRUE(matrix.IsIdentity());
    // The combined view-projection has no getter in this test; it is read from the built-in shader
    // values, which have to start as identities too.
    EXPECT_TRUE(client->GetBuiltinParamValues().GetMatrix(kShaderMatViewProj).IsIdentity());
}

// A size mismatch gives a message but does not cancel the call: both surfaces still become active
// on the client and on the real device.
TEST_F(ClientObjectTest, MismatchedTargetSizesAreReportedAndBothSet)
{
    MakeThreadless();
    CapturedConsole console;
    // The colour surface is 256 by 256 and the depth surface 512 by 512, which is what triggers
    // the message.
    RenderSurfaceBase* color = client->CreateRenderColorSurface(TextureID(1), 256, 256, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceBase* depth = client->CreateRenderDepthSurface(TextureID(2), 512, 512, 1, kTexDim2D, 2, 0);
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    client->SetRenderTargets(setup);
    EXPECT_TRUE(console.Contains("Dimensions of color surface does not match dimensions of depth surface"));
    EXPECT_EQ(client->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(client->GetActiveRenderDepthSurface(), depth);
    // This has to be a fatal check, since calling back() on an empty vector is undefined.
    ASSERT_FALSE(Real().GetTargetChanges().empty());
    // The real device must receive the real surface behind each record, not the address of the
    // client's record.
    EXPECT_EQ(Real().GetTargetChanges().back().color[0], static_cast<ClientSurfaceRecord*>(color)->realSurface);
    EXPECT_EQ(Real().GetTargetChanges().back().depth, static_cast<ClientSurfaceRecord*>(depth)->realSurface);

    // The back buffer is never compared, and its record reaches the worker as the real back buffer.
    CapturedConsole second;
    // The depth surface stays at 512 by 512, so the sizes may still differ. A fresh console is
    // used because the first one already holds the message.
    setup.color[0] = client->GetBackBufferColorSurface();
    client->SetRenderTargets(setup);
    EXPECT_FALSE(second.Contains("Dimensions"));
    EXPECT_EQ(Real().GetTargetChanges().back().color[0], Real().GetBackBufferColorSurface());
    // The pointer is taken by reference and set to null. The copies held in setup are not cleared,
    // so setup must not be used again after this.
    client->DestroyRenderSurface(color);
    client->DestroyRenderSurface(depth);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(depth, nullptr);
}

// As on the devices, the viewport a caller reads back after a target change
// is the whole new target, the back buffer included.
TEST_F(ClientObjectTest, ATargetChangeMakesTheWholeTargetTheViewport)
{
    MakeThreadless();
    RenderSurfaceBase* realBack = Real().GetBackBufferColorSurface();
    ASSERT_NE(realBack, nullptr);
    // The back buffer gets its 64 by 48 size before the frame begins; the last viewport check
    // expects exactly these numbers.
    realBack->width = 64;
    realBack->height = 48;
    client->BeginFrame();
    RenderSurfaceBase* color = client->CreateRenderColorSurface(TextureID(1), 256, 128, 1, 1, kTexDim2D, 0, 0);
    // A small viewport is set first, so the full-size result after the target change cannot be a
    // leftover value.
    client->SetViewport(RectInt(2, 4, 8, 8));
    EXPECT_TRUE(RectInt(2, 4, 8, 8) == client->GetViewport());

    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = color;
    setup.colorCount = 1;
    client->SetRenderTargets(setup);
    EXPECT_TRUE(RectInt(0, 0, 256, 128) == client->GetViewport());

    // Colour and depth are both replaced, and colorCount stays 1 from the earlier setup. The
    // viewport must go from 256 by 128 to 64 by 48.
    setup.color[0] = client->GetBackBufferColorSurface();
    setup.depth = client->GetBackBufferDepthSurface();
    client->SetRenderTargets(setup);
    EXPECT_TRUE(RectInt(0, 0, 64, 48) == client->GetViewport());
    client->EndFrame();
    client->DestroyRenderSurface(color);
}

class DisplayListTest : public ThreadedClientTest
{
protected:
    // Runs body between the start and end of a recording and returns the list, which the caller
    // must release. Pass false for expectList when the recording has to be refused; the result is
    // then null. The checks here are not fatal, so a caller that goes on to use the list should
    // assert that it is not null.
    ThreadedDisplayList* Record(const std::function<void()>& body, bool expectList = true)
    {
        EXPECT_TRUE(client->BeginRecording());
        body();
        ThreadedDisplayList* list = nullptr;
        EXPECT_EQ(client->EndRecording(&list, nullptr), expectList);
        return list;
    }
};

TEST_F(DisplayListTest, FogStateFollowsWhatWasRecorded)
{
    MakeThreadless();
    ThreadedDisplayList* neither = Record([&] { client->SetViewport(RectInt(0, 0, 1, 1)); });
    ThreadedDisplayList* disabled = Record([&] { client->DisableFog(); });
    GfxFogParams fog = {1, {1, 0, 0, 1}, 2.0f, 20.0f, 0.5f};
    ThreadedDisplayList* set = Record([&] { client->SetFog(fog); });
    // The state sums up what the list does to fog: -1 when it has no fog command, -2 when it turns
    // fog off, and 0 here for the list that sets it.
    EXPECT_EQ(neither->GetFogState(), -1);
    EXPECT_EQ(disabled->GetFogState(), -2);
    EXPECT_EQ(set->GetFogState(), 0);

    // Fog is switched on directly first, so the list without a fog command can be seen to leave
    // mode 1 alone. The next two plays then turn it off and set it again, and the client's own
    // copy must follow each of them.
    client->SetFog(fog);
    neither->Call(nullptr);
    EXPECT_EQ(client->GetFogParams().mode, 1);
    disabled->Call(nullptr);
    EXPECT_EQ(client->GetFogParams().mode, 0);
    set->Call(nullptr);
    EXPECT_EQ(client->GetFogParams().end, 20.0f);
    for (ThreadedDisplayList* list : {neither, disabled, set})
        list->Release();
}

// An upload makes the recording unusable as a list, but its effect is not lost: the texture data
// reaches the device once, and the client goes back to serializing.
TEST_F(DisplayListTest, RecordingAnUploadPlaysItOnceAndGivesNoList)
{
    MakeThreadless();
    // Two by two texels of 4 bytes make the 16 bytes passed as the size.
    uint8_t pixels[16] = {};
    ThreadedDisplayList* list = Record(
        [&] { client->UploadTexture2D(TextureID(3), kTexDim2D, pixels, 16, 2, 2, 4, 1, 0, 0, 0); }, false);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(Real().uploads, 1);
    EXPECT_TRUE(client->IsSerializing());
}

TEST_F(DisplayListTest, UnthreadedClientStopsSerializingAfterRecording)
{
    // This client calls the device directly. Recording needs a stream for a while, so the client
    // must return to direct calls when the recording ends.
    MakeClient(kGfxClientNoThread); // not threaded
    ThreadedDisplayList* list = Record([&] { client->SetViewport(RectInt(0, 0, 4, 4)); });
    EXPECT_FALSE(client->IsSerializing());
    EXPECT_EQ(Real().GetViewport().width, 4); // played once on this thread
    // The width is changed to 1, so a 4 read afterwards can only come from playing the list.
    client->SetViewport(RectInt(0, 0, 1, 1));
    list->Call(nullptr);
    EXPECT_EQ(Real().GetViewport().width, 4);
    list->Release();
}

// Playing a list that calls another must return to the outer list and then to the main stream. One
// command is placed at each level to show this: the viewport in the inner list, the scissor in the
// outer one and the wireframe after the call.
TEST_F(DisplayListTest, NestedListResumesInTheOuterThenTheMainStream)
{
    MakeThreadless();
    ThreadedDisplayList* inner = Record([&] { client->SetViewport(RectInt(0, 0, 1, 1)); });
    ThreadedDisplayList* outer = Record([&] {
        // A call made while recording refers to the inner list and takes a hold on it, instead of
        // playing it and forgetting it.
        inner->Call(nullptr);
        client->SetScissorRect(RectInt(0, 0, 2, 2));
    });
    // The outer list holds the inner one: the caller may let it go.
    EXPECT_EQ(outer->GetHeldListCount(), 1);
    // This gives up only the caller's reference. The outer list's own hold keeps the inner list
    // alive for both plays below.
    inner->Release();
    // The second round shows that the first play left no nesting level behind and did not use up
    // the list.
    for (int play = 0; play < 2; ++play)
    {
        // Both values are reset before each play, so a width of 1 and an enabled scissor must come
        // from this round.
        client->SetViewport(RectInt(0, 0, 9, 9));
        client->DisableScissor();
        outer->Call(nullptr);
        client->SetWireframe(true);
        client->Publish();
        EXPECT_EQ(Real().GetViewport().width, 1) << play;
        EXPECT_TRUE(Real().IsScissorEnabled()) << play;
        // A top of 0 means that every nested level has been left again.
        EXPECT_EQ(client->GetWorker()->GetPlaybackTop(), 0);
        EXPECT_TRUE(ReaderCaughtUp());
    }
    outer->Release();
}

TEST_F(DisplayListTest, MissingPatchValuesPlayAsNeutralValues)
{
    MakeThreadless();
    ClientRecordingContext context;
    // The layout is a 64-byte matrix at 0, a float at 64 and another at 68. The 0xFF fill reads as
    // NaN in a float, so a spot that was not patched cannot pass for a neutral value.
    std::vector<uint8_t> data(80, 0xFF);
    context.patches.lists[GpuPatchList::kMatrices].push_back(GpuPatchEntry{1, 0, nullptr});
    context.patches.lists[GpuPatchList::kFloats].push_back(GpuPatchEntry{2, 64, nullptr});
    const float source = 2.5f;
    // This entry has a source address, so its value is read from there at patch time. The variable
    // must therefore outlive the call to ApplyPatchValues.
    context.patches.lists[GpuPatchList::kFloats].push_back(GpuPatchEntry{3, 68, &source});
    ThreadedDisplayList* list = new ThreadedDisplayList(*client, data.data(), static_cast<uint32_t>(data.size()), context);
    // Patches the list's own bytes without playing it, so the result can be read straight from its
    // data.
    list->ApplyPatchValues(nullptr);
    Matrix4x4f played;
    memcpy(&played, list->GetData().data(), 64);
    const Matrix4x4f identity;
    // A matrix without a value becomes the identity and a float without one becomes 0, so a
    // missing property does not leave stale bytes in the command.
    EXPECT_EQ(memcmp(&played, &identity, 64), 0);
    float value = -1.0f;
    memcpy(&value, list->GetData().data() + 64, 4);
    EXPECT_EQ(value, 0.0f);
    memcpy(&value, list->GetData().data() + 68, 4);
    EXPECT_EQ(value, 2.5f);
    list->Release();
}

// Properties by name: each has a lookup kind (0 the material's own, 1
// global, 4 not found) and one value; vectors repeat it, textures and buffers
// use it as their id.
class PropertyTable : public ShaderServices
{
public:
    // Setting a name again replaces its kind and value, which is how the tests change a property
    // between recording and play.
    void Set(int name, int kind, float value) { entries[name] = Entry{kind, value}; }
    void Clear() { entries.clear(); }
    // The value is written even when the name is not found, as 0, and the returned kind tells the
    // cases apart. The sheet and context are ignored, so passing null for them is fine.
    int ResolveFloatParam(const Glintor::PropertySheet*, const void*, int name, float& out) override
    {
        const Entry entry = Find(name);
        out = entry.value;
        return entry.kind;
    }
    int ResolveVectorParam(const Glintor::PropertySheet*, const void*, int name, float out[4]) override
    {
        const Entry entry = Find(name);
        for (int i = 0; i < 4; ++i)
            out[i] = entry.value;
        return entry.kind;
    }
    int ResolveTextureParam(const Glintor::PropertySheet*, const void*, int name, GpuTextureBinding& out) override
    {
        const Entry entry = Find(name);
        // The id comes from a float, so tests must use whole, non-negative values: 77.0 becomes
        // texture 77. A name that is not found gives 0.
        out.textureID = static_cast<uint32_t>(entry.value);
        out.dimension = 2;
        return entry.kind;
    }
    // Found textures tile by their value and are offset by (0.5, 0.25).
    int LookupTextureProperty(const Glintor::PropertySheet* sheet, const void* context, int name, GpuTextureBinding& out,
                              float scaleOffset[4]) override
    {
        const int kind = ResolveTextureParam(sheet, context, name, out);
        // Kind 3 means that no property was named and 4 that the name is unknown. Both fall back
        // to plain tiling: a value of 7 gives (7, 7, 0.5, 0.25) when found, and (1, 1, 0, 0)
        // otherwise.
        const bool found = kind != 3 && kind != 4;
        const float value = Find(name).value;
        const float result[4] = {found ? value : 1.0f, found ? value : 1.0f, found ? 0.5f : 0.0f, found ? 0.25f : 0.0f};
        memcpy(scaleOffset, result, sizeof(result));
        return kind;
    }
    int ResolveBufferParam(const Glintor::PropertySheet*, const void*, int name, int& out) override
    {
        const Entry entry = Find(name);
        out = static_cast<int>(entry.value);
        return entry.kind;
    }

private:
    struct Entry
    {
        int kind;
        float value;
    };
    Entry Find(int name) const
    {
        const auto it = entries.find(name);
        // A name of -1 stands for no property and gives kind 3; any other name not in the table
        // gives kind 4. Both carry the value 0.
        return it != entries.end() ? it->second : Entry{name == -1 ? 3 : 4, 0.0f};
    }
    std::map<int, Entry> entries;
};

class RecordedValuesTest : public DisplayListTest
{
protected:
    // The numbers only have to differ from each other. kMissing is left unset when a recording is
    // made, so that it can appear later.
    enum { kGlobal = 101, kOwn = 200, kMissing = 103, kShininess = 102 };
    // A new client of these flags, with no properties set.
    void Restart(int flags)
    {
        // Deleting a null pointer does nothing, so this also works when there is no client yet.
        delete client;
        MakeClient(flags);
        properties.Clear();
    }
    PropertyTable properties;
    // Declared after the table, so it is built after it and destroyed before it: the table
    // outlives its installation as the shader service.
    ScopedServiceOverride<ShaderServices> installed{GetShaderServicesSlot(), properties};
};

// A request that waits for its answer cannot wait inside a recording (the
// list runs only after it): it is answered at once, wherever the device runs,
// and is not part of the list.
TEST_F(DisplayListTest, WaitingRequestsInsideARecordingAreAnsweredAtOnce)
{
    // The three cases are a worker thread, a stream played without a thread, and direct calls to
    // the device.
    for (const int flags : {int(kGfxClientThreaded), int(kGfxClientThreaded | kGfxClientNoThread), int(kGfxClientNoThread)})
    {
        SCOPED_TRACE(flags);
        delete client;
        MakeClient(flags);
        uint8_t pixel[4] = {};
        ThreadedDisplayList* list = Record([&] {
            EXPECT_TRUE(client->CaptureScreenshot(0, 0, 1, 1, pixel));
            client->SetViewport(RectInt(0, 0, 3, 3));
        });
        ASSERT_NE(list, nullptr);
        // The pixel started as 0 and the list has not been called yet, so 42 shows that the
        // capture had been answered by the time the recording ended.
        EXPECT_EQ(pixel[0], 42);
        list->Call(nullptr);
        client->FinishRendering();
        // The list has been played again by now, and a count of 1 shows that the capture ran only
        // for the original request.
        EXPECT_EQ(Real().captures, 1) << "the capture is not played with the list";
        EXPECT_EQ(Real().GetViewport().width, 3);
        list->Release();

        SparseTextureTileSize tile = {};
        // Unlike the screenshot, creating a sparse texture refuses the whole list. The caller
        // still gets its tile size, and the texture is made once.
        ThreadedDisplayList* refused = Record([&] { tile = client->CreateSparseTexture(TextureID(5), 64, 64, 4, 1, 0); }, false);
        EXPECT_EQ(refused, nullptr);
        EXPECT_EQ(tile.width, 7);
        EXPECT_EQ(Real().sparseTextures, 1);
    }
}

// Values from properties that may change (global, or not found yet) are
// written anew at each play; the material's own values are kept as recorded.
// Played through the worker's stream and directly, without serializing.
TEST_F(RecordedValuesTest, RecordedMaterialTakesTheCurrentValuesAtEachPlay)
{
    for (const int flags : {int(kGfxClientThreaded | kGfxClientNoThread), int(kGfxClientNoThread)})
    {
        SCOPED_TRACE(flags);
        Restart(flags);
        properties.Set(kGlobal, 1, 0.25f);
        properties.Set(kOwn, 0, 0.5f);
        properties.Set(kShininess, 1, 8.0f);
        // The four entries cover the cases in order: global, the material's own, no property at
        // all, and a name that is not found yet.
        const RecordedVector colors[4] = {RecordedVectorProperty(kGlobal), RecordedVectorProperty(kOwn),
                                          RecordedVectorProperty(-1), RecordedVectorProperty(kMissing)};
        ThreadedDisplayList* list =
            Record([&] { client->RecordMaterial(colors, RecordedFloatProperty(kShininess), nullptr, nullptr); });
        ASSERT_NE(list, nullptr);
        // Played once when the recording ends.
        EXPECT_EQ(Real().material[0][0], 0.25f);
        EXPECT_EQ(Real().material[1][3], 0.5f);
        EXPECT_EQ(Real().material[3][0], 0.0f);
        EXPECT_EQ(Real().materialShininess, 8.0f);

        properties.Set(kGlobal, 1, 0.75f);
        // The material's own value changes as well, yet the replay must still give 0.5, the value
        // at recording. Only the global and the formerly missing names may follow the table.
        properties.Set(kOwn, 0, 0.125f);
        properties.Set(kMissing, 1, 0.375f);
        properties.Set(kShininess, 1, 16.0f);
        list->Call(nullptr);
        client->Publish();
        EXPECT_EQ(Real().material[0][0], 0.75f);
        EXPECT_EQ(Real().material[0][3], 0.75f);
        EXPECT_EQ(Real().material[1][0], 0.5f) << "the material's own value is not patched";
        EXPECT_EQ(Real().material[2][0], 0.0f) << "no property: zero";
        EXPECT_EQ(Real().material[3][2], 0.375f) << "a property not found at recording is looked up at play";
        EXPECT_EQ(Real().materialShininess, 16.0f);
        list->Release();
    }
}

// A fixed-function stage's texture, tiling and constant colour are looked up
// by the client when it serializes and by the device itself when direct, and
// reach the device the same way; the stream carries the resolved values.
TEST_F(RecordedValuesTest, TextureCombinersTakeTheirStagesValuesFromTheProperties)
{
    enum { kTexture = 300 };
    for (const int flags : {int(kGfxClientThreaded | kGfxClientNoThread), int(kGfxClientNoThread)})
    {
        SCOPED_TRACE(flags);
        Restart(flags);
        properties.Set(kTexture, 0, 7.0f);
        properties.Set(kGlobal, 1, 0.25f);
        properties.Set(kShininess, 1, 8.0f);
        TextureCombinerDesc descs[2] = {};
        descs[0].textureName = kTexture;
        descs[0].constantColor = RecordedVectorProperty(kGlobal);
        // The vector's own name is -1, so its components are resolved one by one: 0.5, the
        // shininess property (8), 0 and 1.
        descs[1].constantColor = RecordedVector{{{0.5f, -1}, {0.0f, kShininess}, {0.0f, -1}, {1.0f, -1}}, -1};
        TextureCombiners* combiners = client->CreateTextureCombiners(2, descs, nullptr, 0);
        ASSERT_NE(combiners, nullptr);
        // Sends the creation first, so that from marks the position just before the set command.
        client->Publish();
        const uint32_t from = Stream().GetWritePosition();
        client->SetTextureCombiners(combiners, nullptr, nullptr);
        client->FinishRendering();

        ASSERT_EQ(Real().stageTextures.size(), 2u);
        EXPECT_EQ(Real().stageTextures[0].textureID, 7u);
        EXPECT_EQ(Real().stageTextures[0].dimension & 0xF, 2);
        EXPECT_EQ(Real().stageTextures[1].textureID, 0u) << "a stage without a texture property binds none";
        EXPECT_EQ(Real().stageScaleOffsets[0], Vector4f(7.0f, 7.0f, 0.5f, 0.25f));
        EXPECT_EQ(Real().stageScaleOffsets[1], Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
        EXPECT_EQ(Real().stageColors[0], Vector4f(0.25f, 0.25f, 0.25f, 0.25f));
        EXPECT_EQ(Real().stageColors[1], Vector4f(0.5f, 8.0f, 0.0f, 1.0f)) << "literals and float properties per component";
        // Only a serializing client has stream bytes to inspect; the direct one was fully checked
        // above.
        if (flags & kGfxClientThreaded)
        {
            // Command, record, then the binding block from the next 16-byte boundary.
            std::vector<uint8_t> bytes(Stream().GetBuffer() + from, Stream().GetBuffer() + from + 128);
            EXPECT_EQ(Cell(bytes, 0), 10032u);
            // The boundary is counted from the start of the buffer, not of the command. With from
            // at 100, 112 is already aligned and the block starts 12 bytes in; with from at 104,
            // 116 is rounded up to 128 and it starts 24 bytes in.
            const uint32_t block = ((from + 12u + 15u) & ~15u) - from;
            GpuTextureBinding binding;
            memcpy(&binding, bytes.data() + block, sizeof(binding));
            EXPECT_EQ(binding.textureID, 7u);
            float scaleOffset[4];
            // The bindings of both stages come first and the tilings follow, so the first stage's
            // tiling lies two bindings into the block.
            memcpy(scaleOffset, bytes.data() + block + 2 * sizeof(GpuTextureBinding), sizeof(scaleOffset));
            EXPECT_EQ(scaleOffset[0], 7.0f);
            EXPECT_EQ(scaleOffset[3], 0.25f);
        }
        client->DeleteTextureCombiners(combiners);
        client->FinishRendering();
    }
}

// A list would replay the values the textures and colours had when it was
// recorded: the recording is refused, and the values still take effect now.
TEST_F(RecordedValuesTest, TextureCombinersCannotBeRecorded)
{
    MakeThreadless();
    properties.Set(kGlobal, 1, 0.25f);
    TextureCombinerDesc desc = {};
    desc.constantColor = RecordedVectorProperty(kGlobal);
    TextureCombiners* combiners = client->CreateTextureCombiners(1, &desc, nullptr, 0);
    ASSERT_NE(combiners, nullptr);
    // The creation is handed over before the recording starts, so the recording holds only the set
    // command.
    client->Publish();
    ThreadedDisplayList* list = Record([&] { client->SetTextureCombiners(combiners, nullptr, nullptr); }, false);
    EXPECT_EQ(list, nullptr);
    client->FinishRendering();
    ASSERT_EQ(Real().stageColors.size(), 1u);
    EXPECT_EQ(Real().stageColors[0], Vector4f(0.25f, 0.25f, 0.25f, 0.25f));
    client->DeleteTextureCombiners(combiners);
    client->FinishRendering();
}

// One row of the table below: a name for failure messages, the call to record, and a reader that
// fetches the resulting value from the real device.
struct RecordedValueCase
{
    const char* operation;
    std::function<void(GfxDeviceClient&)> record;
    std::function<float(CountingRecordingDevice&)> played;
};

TEST_F(RecordedValuesTest, EachRecordingOperationPatchesItsPropertyValue)
{
    MakeThreadless();
    DeviceBlendState* blend = client->CreateBlendState(MakeDefaultBlendState());
    // Only the first fog value is a property, and it is the one read back as the start. A name of
    // -1 marks the other two as constants.
    const RecordedFloat fogValues[3] = {RecordedFloatProperty(kGlobal), {0.0f, -1}, {0.0f, -1}};
    const RecordedValueCase cases[] = {
        {"RecordBlendState", [&](GfxDeviceClient& c) { c.RecordBlendState(blend, RecordedFloatProperty(kGlobal), nullptr, nullptr); },
         [](CountingRecordingDevice& d) { return d.lastAlphaRef; }},
        {"RecordColor", [](GfxDeviceClient& c) { c.RecordColor(RecordedVectorProperty(kGlobal), nullptr, nullptr); },
         [](CountingRecordingDevice& d) { return d.color[2]; }},
        {"RecordFog", [&](GfxDeviceClient& c) { c.RecordFog(1, RecordedVectorProperty(-1), fogValues, nullptr, nullptr); },
         [](CountingRecordingDevice& d) { return d.fog.start; }},
    };
    for (const RecordedValueCase& row : cases)
    {
        // The previous row left the property at 3, so it goes back to 2 before each recording.
        properties.Set(kGlobal, 1, 2.0f);
        ThreadedDisplayList* list = Record([&] { row.record(*client); });
        ASSERT_NE(list, nullptr) << row.operation;
        EXPECT_EQ(row.played(Real()), 2.0f) << row.operation;
        properties.Set(kGlobal, 1, 3.0f);
        list->Call(nullptr);
        client->Publish();
        EXPECT_EQ(row.played(Real()), 3.0f) << row.operation;
        list->Release();
    }
    // The client's fog follows the played list's patched record too.
    EXPECT_EQ(client->GetFogParams().mode, 1);
    EXPECT_EQ(client->GetFogParams().start, 3.0f);
}

// A vector of four float sources: constants stay, each property component is patched alone.
TEST_F(RecordedValuesTest, ConstantsStayAndEachPropertyComponentIsPatched)
{
    MakeThreadless();
    properties.Set(kGlobal, 1, 2.0f);
    const RecordedVector color = {{{0.25f, -1}, RecordedFloatProperty(kGlobal), {0.5f, -1}, {1.0f, -1}}, -1};
    ThreadedDisplayList* list = Record([&] { client->RecordColor(color, nullptr, nullptr); });
    ASSERT_NE(list, nullptr);
    // The expected vector is wrapped in parentheses because the macro would otherwise split its
    // arguments at the commas inside the braces.
    EXPECT_EQ((std::vector<float>{0.25f, 2.0f, 0.5f, 1.0f}), std::vector<float>(Real().color, Real().color + 4));
    properties.Set(kGlobal, 1, 3.0f);
    list->Call(nullptr);
    client->Publish();
    EXPECT_EQ((std::vector<float>{0.25f, 3.0f, 0.5f, 1.0f}), std::vector<float>(Real().color, Real().color + 4));
    list->Release();
}

TEST_F(RecordedValuesTest, OutsideARecordingTheResolvedValuesAreSet)
{
    MakeThreadless();
    properties.Set(kGlobal, 1, 5.0f);
    client->RecordColor(RecordedVectorProperty(kGlobal), nullptr, nullptr);
    client->Publish();
    EXPECT_EQ(Real().color[0], 5.0f);
    // Outside a recording the property is resolved to 5 at once, so no patch entry may be left
    // behind for a later list to pick up.
    EXPECT_EQ(client->GetCurrentContext().patches.lists[GpuPatchList::kVectors].size(), 0u);
}

// Texture and buffer patch points take the binding and handle the property
// names at play; a buffer handle fills its 4 bytes and nothing after them.
TEST_F(RecordedValuesTest, TextureAndBufferPatchesTakeTheCurrentBinding)
{
    MakeThreadless();
    properties.Set(104, 1, 77.0f);
    properties.Set(105, 1, 9.0f);
    ClientRecordingContext context;
    // The binding starts at byte 0, the handle fills bytes 12 to 15, and the last four bytes keep
    // their 0xFF fill to show any write past the handle.
    std::vector<uint8_t> data(20, 0xFF);
    context.patches.lists[GpuPatchList::kTextures].push_back(GpuPatchEntry{104, 0, nullptr});
    context.patches.lists[GpuPatchList::kBuffers].push_back(GpuPatchEntry{105, 12, nullptr});
    ThreadedDisplayList* list = new ThreadedDisplayList(*client, data.data(), static_cast<uint32_t>(data.size()), context);
    list->ApplyPatchValues(nullptr);
    GpuTextureBinding binding;
    memcpy(&binding, list->GetData().data(), sizeof(binding));
    EXPECT_EQ(binding.textureID, 77u);
    EXPECT_EQ(binding.dimension, 2);
    int32_t handle = 0;
    memcpy(&handle, list->GetData().data() + 12, 4);
    EXPECT_EQ(handle, 9);
    for (size_t i = 16; i < 20; ++i)
        EXPECT_EQ(list->GetData()[i], 0xFF) << i;
    list->Release();
}

// The batcher reuses its item and instance arrays once the call returns;
// the worker replays the copies the stream carries.
TEST_F(ClientObjectTest, BillboardBatchesCarryTheirItemsAndInstanceWords)
{
    MakeThreadless();
    int slotData[2] = {};
    // Null entries are part of the input and must arrive in their places, not be skipped.
    const void* items[4] = {&slotData[0], nullptr, &slotData[1], nullptr};
    std::vector<uint32_t> words(8 * 300);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint32_t(i * 7 + 1);
    const std::vector<uint32_t> sent = words;
    client->DynamicBatchBillboards(items, 4, words.data(), int(words.size()), nullptr);
    // Both arrays are wiped before batching ends. If the stream held only the caller's pointers,
    // the device would see nulls and zeros instead of the 4 items and 2400 words. The items
    // themselves are still compared by address.
    std::fill(std::begin(items), std::end(items), nullptr);
    std::fill(words.begin(), words.end(), 0u);
    client->EndDynamicBatching(0);
    ASSERT_EQ(4u, Real().billboardItems.size());
    EXPECT_EQ(&slotData[0], Real().billboardItems[0]);
    EXPECT_EQ(nullptr, Real().billboardItems[1]);
    EXPECT_EQ(&slotData[1], Real().billboardItems[2]);
    EXPECT_EQ(sent, Real().billboardWords);
}

class ThreadedDynamicVBOTest : public ThreadedClientTest
{
protected:
    DynamicVBO& VBO() { return client->AcquireDynamicVBO(); }
};

TEST_F(ThreadedDynamicVBOTest, VerticesWithoutIndicesSendTheVertexBlockOnly)
{
    MakeThreadless();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // Three vertices of 12 bytes make a 36-byte chunk. No indices are requested, so the index
    // pointer must come back null.
    ASSERT_TRUE(VBO().GetChunk(12, 3, 0, kPrimitiveTriangles, &vertices, &indices));
    EXPECT_EQ(indices, nullptr);
    memset(vertices, 0, 36);
    // Taken after the chunk is filled, so the bytes examined are just those written by releasing
    // it.
    const uint32_t from = Stream().GetWritePosition();
    VBO().ReleaseChunk(3, 0);
    const std::vector<uint8_t> bytes = BytesSince(from);
    // id, four header cells, size cell, 36 bytes, marker.
    ASSERT_EQ(bytes.size(), 4u * 5 + 4 + 36 + 4);
    EXPECT_EQ(Cell(bytes, 0), 10116u);
    // Cell 3 holds the index count. At 0, the vertex block is followed directly by the marker,
    // with no index block between them.
    EXPECT_EQ(Cell(bytes, 3), 0u);
    EXPECT_EQ(Cell(bytes, 5), 36u);
    EXPECT_TRUE(static_cast<ThreadedDynamicVBO&>(VBO()).IsChunkValid());
}

// Asking for 6 indices and releasing with 0 means that there is nothing to draw. The chunk is
// dropped on the client, and the draw that follows must not send a command either.
TEST_F(ThreadedDynamicVBOTest, RequestedIndicesNotWrittenSendAndDrawNothing)
{
    MakeThreadless();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    ASSERT_TRUE(VBO().GetChunk(12, 4, 6, kPrimitiveTriangles, &vertices, &indices));
    EXPECT_NE(indices, nullptr);
    const uint32_t from = Stream().GetWritePosition();
    VBO().ReleaseChunk(4, 0);
    VBO().DrawChunk(VertexInputBindings(), nullptr);
    EXPECT_EQ(Stream().GetWritePosition(), from);
    EXPECT_TRUE(Real().GetDraws().empty());
}

TEST_F(ThreadedDynamicVBOTest, TenVerticesOfStride32AnnounceOneBlockOf320Bytes)
{
    MakeThreadless();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    ASSERT_TRUE(VBO().GetChunk(32, 10, 0, kPrimitiveTriangles, &vertices, &indices));
    std::vector<uint8_t> source(320);
    // The bytes count up and wrap at 256, so a shifted or truncated copy would not compare equal.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i);
    memcpy(vertices, source.data(), source.size());
    const uint32_t from = Stream().GetWritePosition();
    VBO().ReleaseChunk(10, 0);
    const std::vector<uint8_t> bytes = BytesSince(from);
    EXPECT_EQ(Cell(bytes, 1), 32u);
    EXPECT_EQ(Cell(bytes, 2), 10u);
    EXPECT_EQ(Cell(bytes, 3), 0u);
    EXPECT_EQ(Cell(bytes, 4), static_cast<uint32_t>(kPrimitiveTriangles));
    EXPECT_EQ(Cell(bytes, 5), 320u);
    // The id, four header cells and the size cell take 6 cells, so the vertices start at byte 24.
    EXPECT_EQ(memcmp(bytes.data() + 24, source.data(), 320), 0);
    // The 320 bytes fill 80 cells after those 6, which puts the marker in cell 86.
    EXPECT_EQ(Cell(bytes, 6 + 80), static_cast<uint32_t>(CommandStreamBuffer::kStreamingChunkMarker));
    EXPECT_TRUE(ReaderCaughtUp());
}

// Combiners of more stages than the device has texture coordinates are
// refused before anything is made or sent, with and without the stream.
TEST_F(ClientObjectTest, CombinersBeyondTheTextureCoordinatesAreRefused)
{
    for (const int flags : {int(kGfxClientThreaded | kGfxClientNoThread), int(kGfxClientNoThread)})
    {
        SCOPED_TRACE(flags);
        delete client;
        MakeClient(flags);
        // With a limit of 2, three stages are refused and two are accepted, so the limit itself is
        // still allowed. It is set again after each new client is made.
        GetGraphicsCaps().maxTexCoords = 2;
        TextureCombinerDesc descs[3] = {};
        const uint32_t from = Stream().GetWritePosition();
        EXPECT_EQ(client->CreateTextureCombiners(3, descs, nullptr, 0), nullptr);
        EXPECT_EQ(Stream().GetWritePosition(), from);
        TextureCombiners* accepted = client->CreateTextureCombiners(2, descs, nullptr, 0);
        EXPECT_NE(accepted, nullptr);
        client->FinishRendering();
        // One creation for two requests shows that the refused one did not reach the device, which
        // the stream position alone cannot show for a direct client.
        EXPECT_EQ(Real().combinerCreations, 1);
        client->DeleteTextureCombiners(accepted);
        client->FinishRendering();
    }
}
