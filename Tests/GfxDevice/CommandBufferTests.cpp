/*
 * Records commands into a RenderingCommandBuffer, executes it and checks what reaches the device
 * and the services. The buffer is a byte stream of a 4-byte command id followed by that command's
 * record, which lets tests measure it and overwrite an id in place. Fake texture, camera, shader
 * and renderer services are installed for each test and log the calls they receive. Recording and
 * execution are separate: bad arguments can be refused when recorded, while names, targets and
 * objects are looked up during Execute.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace command_buffer_tests
{
// Render textures of the fake texture subsystem: opaque objects, numbered.
struct FakeRenderTexture
{
    int number;
};

// Activations and restores are logged apart: a target set by a command arrives through
// SetActiveRenderTexture, and the former target comes back through SetActiveRenderTargets. Both
// update the active texture.
class FakeTextures : public TextureServices
{
public:
    Object* GetActiveRenderTexture() override { return active; }
    void SetActiveRenderTexture(Object* renderTexture, int, int, int) override
    {
        active = renderTexture;
        activations.push_back(renderTexture);
    }
    void SetActiveRenderTargets(int, RenderSurfaceBase* const*, RenderSurfaceBase*, Object* activeTexture, int,
                                int face) override
    {
        active = activeTexture;
        restores.push_back(activeTexture);
        restoredFaces.push_back(face);
    }
    Object* AcquireTemporaryRenderTexture(int, int, int, int, int, int, int) override
    {
        // The number is the pool size before the push, so textures are numbered 0, 1 and so on in
        // the order they were acquired.
        pool.push_back(std::unique_ptr<FakeRenderTexture>(new FakeRenderTexture{static_cast<int>(pool.size())}));
        return reinterpret_cast<Object*>(pool.back().get());
    }
    // Releasing only logs the texture. The pool keeps owning it, so pointers in the logs stay
    // valid for the checks.
    void ReleaseTemporaryRenderTexture(Object* texture) override { released.push_back(texture); }

    Object* active = nullptr;
    std::vector<Object*> activations;
    std::vector<Object*> restores;
    std::vector<int> restoredFaces;
    std::vector<Object*> released;
    std::vector<std::unique_ptr<FakeRenderTexture>> pool;
};

class FakeCameras : public CameraServices
{
public:
    Object* GetBuiltinRenderTarget(int type) override { return type == 5 ? builtinFive : nullptr; }
    Object* builtinFive = nullptr;
};

// A material of `passes` passes (the object registered under its ID); its
// passes always set up.
class FakeShaders : public ShaderServices
{
public:
    int GetMaterialPassCount(Object&) override { return passes; }
    const VertexInputBindings* SetMaterialPass(Object&, int pass, Glintor::PropertySheet*) override
    {
        passesSet.push_back(pass);
        // Reads the global stencil switch at the moment the pass is set, which is how a test can
        // see its value in the middle of Execute.
        stencilFromPass.push_back(GetPassStencilFromPass());
        // The result is not null, so the caller takes the pass as set up and goes on to draw.
        return &bindings;
    }
    void SetPropertyTexture(Glintor::PropertySheet*, int name, Object* texture) override
    {
        textures.push_back(std::make_pair(name, texture));
    }
    void SetPropertyFloat(Glintor::PropertySheet*, int name, float value) override
    {
        floats.push_back(std::make_pair(name, value));
    }

    int passes = 1;
    VertexInputBindings bindings;
    std::vector<int> passesSet;
    std::vector<bool> stencilFromPass;
    std::vector<std::pair<int, Object*>> textures;
    std::vector<std::pair<int, float>> floats;
};

class FakeRenderers : public RendererServices
{
public:
    // Answers a single configured ID. Before a test sets one up, the lookup yields null for every
    // ID, 0 included.
    Object* FindRendererByInstanceID(int id) override { return id == rendererID ? renderer : nullptr; }
    void DrawRendererSubmesh(Object&, int submesh, const VertexInputBindings&) override { drawnSubmeshes.push_back(submesh); }
    int rendererID = 0;
    Object* renderer = nullptr;
    std::vector<int> drawnSubmeshes;
};

class CommandBufferTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        // NewObjectID creates objects by class ID, which needs the classes to be registered.
        EnsureClassesRegistered();
        textureOverride.reset(new ScopedServiceOverride<TextureServices>(GetTextureServicesSlot(), textures));
        cameraOverride.reset(new ScopedServiceOverride<CameraServices>(GetCameraServicesSlot(), cameras));
        shaderOverride.reset(new ScopedServiceOverride<ShaderServices>(GetShaderServicesSlot(), shaders));
        rendererOverride.reset(new ScopedServiceOverride<RendererServices>(GetRendererServicesSlot(), renderers));
        // The fixture holds the buffer's first reference, and TearDown gives it back.
        buffer = new RenderingCommandBuffer();
        ClearReportMessageOnce();
    }

    void TearDown() override
    {
        // The buffer goes first, while the fake services are still installed; the overrides then
        // come out in the reverse of the order they went in.
        buffer->Release();
        for (int id : objects)
            DestroyObjectByInstanceID(id);
        rendererOverride.reset();
        shaderOverride.reset();
        cameraOverride.reset();
        textureOverride.reset();
        RecordingDeviceTest::TearDown();
    }

    int NewObjectID(int classID)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        EXPECT_NE(nullptr, object);
        // A failed creation is noted as ID 0, so the test reports the failure and carries on
        // without reading through a null pointer.
        objects.push_back(object != nullptr ? object->GetInstanceID() : 0);
        return objects.back();
    }

    FakeTextures textures;
    FakeCameras cameras;
    FakeShaders shaders;
    FakeRenderers renderers;
    std::unique_ptr<ScopedServiceOverride<TextureServices>> textureOverride;
    std::unique_ptr<ScopedServiceOverride<CameraServices>> cameraOverride;
    std::unique_ptr<ScopedServiceOverride<ShaderServices>> shaderOverride;
    std::unique_ptr<ScopedServiceOverride<RendererServices>> rendererOverride;
    RenderingCommandBuffer* buffer = nullptr;
    std::vector<int> objects;
};

// The sizes pin down the stream format that Execute walks through. For the globals they follow
// from a 4-byte name and the value: a float gives 8 bytes, a vector 4 + 16 = 20 and a matrix 4 +
// 64 = 68. A property block adds 16 bytes for each entry and 4 for each word, so one vector adds
// 32.
TEST_F(CommandBufferTest, RecordsHaveTheirFixedSizes)
{
    struct SizeCase
    {
        const char* command;
        int id;
        size_t bytes; // id and record
    };
    const float color[4] = {1, 0, 0, 1};
    MaterialPropertyBlock block;
    block.AddVector(FastPropertyName::Intern("_Tint"), color);
    const RenderTargetIdentifier target = RenderTargetIdentifier::FromBuiltin(2);
    const std::vector<SizeCase> cases = {
        {"DrawRenderer", 0, 4 + 12},      {"DrawMesh", 1, 4 + 84},          {"DrawMesh with a block", 1, 4 + 84 + 16 + 4 * 4},
        {"SetRenderTarget", 2, 4 + 12},   {"SetRenderTargets", 3, 4 + 112}, {"Blit", 4, 4 + 32},
        {"ClearRenderTarget", 5, 4 + 28}, {"GetTemporaryRT", 6, 4 + 32},    {"ReleaseTemporaryRT", 7, 4 + 4},
        {"SetGlobalFloat", 8, 4 + 8},     {"SetGlobalVector", 9, 4 + 20},   {"SetGlobalMatrix", 10, 4 + 68},
        {"SetGlobalTexture", 11, 4 + 16}};
    for (const SizeCase& c : cases)
    {
        // Clearing puts the next command at byte 0, where its id is read below.
        buffer->Clear();
        const std::string command = c.command;
        if (command == "DrawRenderer")
            buffer->DrawRenderer(1, 2, 0, 0);
        else if (command == "DrawMesh")
            buffer->DrawMesh(Matrix4x4f(), 1, 2, 0, 0, nullptr);
        else if (command == "DrawMesh with a block")
            buffer->DrawMesh(Matrix4x4f(), 1, 2, 0, 0, &block);
        else if (command == "SetRenderTarget")
            buffer->SetRenderTarget(target);
        else if (command == "SetRenderTargets")
            buffer->SetRenderTarget(target, target);
        else if (command == "Blit")
            buffer->Blit(target, target, 0, 0);
        else if (command == "ClearRenderTarget")
            buffer->ClearRenderTarget(true, true, color, 1.0f);
        else if (command == "GetTemporaryRT")
            buffer->GetTemporaryRT(1, 64, 64, 24, 1, 0, 0, 1);
        else if (command == "ReleaseTemporaryRT")
            buffer->ReleaseTemporaryRT(1);
        else if (command == "SetGlobalFloat")
            buffer->SetGlobalFloat(1, 2.0f);
        else if (command == "SetGlobalVector")
            buffer->SetGlobalVector(1, color);
        else if (command == "SetGlobalMatrix")
            buffer->SetGlobalMatrix(1, Matrix4x4f());
        else
            buffer->SetGlobalTexture(1, target);
        EXPECT_EQ(c.bytes, buffer->GetSizeInBytes()) << c.command;
        int32_t id = -1;
        memcpy(&id, buffer->GetData(), 4);
        EXPECT_EQ(c.id, id) << c.command;
    }
}

// A recorded block is its 16-byte entries, then its words: a texture takes
// one word, its id.
TEST_F(CommandBufferTest, DrawMeshRecordsTheBlockAsItsEntriesThenItsWords)
{
    MaterialPropertyBlock block;
    const float tint[4] = {1, 2, 3, 4};
    block.AddVector(FastPropertyName::Intern("_Tint"), tint);
    block.AddTexture(FastPropertyName::Intern("_Detail"), kTexDim2D, TextureID(31));
    buffer->DrawMesh(Matrix4x4f(), 1, 2, 0, 0, &block);
    const size_t fixedBytes = 4 + 84;
    // Two entries and five words follow the fixed part: four words for the vector and one for the
    // texture, 88 + 32 + 20 = 140 bytes.
    ASSERT_EQ(fixedBytes + 2 * 16 + 5 * 4, buffer->GetSizeInBytes());
    const uint8_t* entries = buffer->GetData() + fixedBytes;
    MaterialPropertyDesc texture;
    memcpy(&texture, entries + 16, sizeof(texture));
    EXPECT_EQ(FastPropertyName::Intern("_Detail"), texture.name);
    EXPECT_EQ(1, texture.rows);
    EXPECT_EQ(1, texture.cols);
    EXPECT_EQ(kTexDim2D, texture.dimension);
    // Offsets count words, not bytes: the texture's word comes after the vector's four.
    EXPECT_EQ(4, texture.offset);
    uint32_t word = 0;
    memcpy(&word, entries + 2 * 16 + 4 * 4, 4);
    EXPECT_EQ(31u, word);
}

TEST_F(CommandBufferTest, AnUnknownCommandIsReportedWithThePreviousOneAndEndsTheBuffer)
{
    buffer->SetGlobalFloat(FastPropertyName::Intern("_First"), 1.0f);
    const float color[4] = {0, 0, 0, 1};
    buffer->ClearRenderTarget(true, true, color, 1.0f);
    const int32_t unknown = 99;
    // Overwrites the id of the first command. Its length can then no longer be known, so Execute
    // stops there and neither the float nor the clear behind it is carried out.
    memcpy(buffer->GetDataForWrite(), &unknown, 4);
    CapturedConsole console;
    SetPassStencilFromPass(false);
    buffer->Execute(nullptr);
    // The switch is global, so its value is saved and the switch set back to true before the
    // checks.
    const bool stencilFromPassAfter = GetPassStencilFromPass();
    SetPassStencilFromPass(true);
    // With no command run yet, the previous command is given as 12, one past the highest command
    // id, 11.
    EXPECT_TRUE(console.Contains("Unknown RenderingCommandBuffer command: 99 (previous command: 12) in Unnamed command buffer"))
        << console.Text();
    EXPECT_TRUE(device.GetClears().empty());
    EXPECT_TRUE(shaders.floats.empty());
    EXPECT_FALSE(stencilFromPassAfter) << "the loop's stencil switch comes back after a buffer that stopped early";

    // After a known command the previous command is that one.
    buffer->Clear();
    buffer->SetName("Second");
    buffer->SetGlobalFloat(1, 1.0f);
    buffer->SetGlobalFloat(1, 1.0f);
    // A float command takes 4 + 8 = 12 bytes, so the second command's id lies at byte 12. The
    // first one, id 8, runs normally and is the one reported as previous.
    memcpy(buffer->GetDataForWrite() + 12, &unknown, 4);
    buffer->Execute(nullptr);
    EXPECT_TRUE(console.Contains("Unknown RenderingCommandBuffer command: 99 (previous command: 8) in Second"));
}

// The first argument asks for depth and the second for colour. Colour is flag 1, and depth brings
// stencil along as 6, so both together give 7.
TEST_F(CommandBufferTest, ClearsReachTheDeviceWithDepthAndStencilTogether)
{
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    buffer->ClearRenderTarget(true, true, color, 0.5f);
    buffer->ClearRenderTarget(false, true, color, 0.5f);
    buffer->Execute(nullptr);
    ASSERT_EQ(2u, device.GetClears().size());
    EXPECT_EQ(7u, device.GetClears()[0].flags);
    EXPECT_EQ(1u, device.GetClears()[1].flags);
    EXPECT_EQ(0.3f, device.GetClears()[0].color[2]);
    EXPECT_EQ(0.5f, device.GetClears()[0].depth);
}

// A clear in a viewport smaller than the target keeps its values and the
// pixels outside: the device clears under a scissor of the viewport, and the
// scissor is as before afterwards.
TEST_F(CommandBufferTest, ClearsInAPartialViewportAreScissoredToIt)
{
    struct Case
    {
        const char* name;
        RectInt viewport;
        bool scissorBefore;
        RectInt scissor;          // before, when on
        bool scissoredClear;
        RectInt clearScissor;     // during the clear, when scissored
    };
    const Case cases[] = {
        {"whole target", RectInt(0, 0, 64, 64), false, RectInt(), false, RectInt()},
        {"left half", RectInt(0, 0, 32, 64), false, RectInt(), true, RectInt(0, 0, 32, 64)},
        {"left half under a scissor", RectInt(0, 0, 32, 64), true, RectInt(16, 8, 48, 40), true, RectInt(16, 8, 16, 40)},
        {"outside the scissor", RectInt(0, 0, 16, 16), true, RectInt(32, 32, 32, 32), true, RectInt(32, 32, 0, 0)},
    };
    RenderSurfaceBase* target = device.GetActiveRenderColorSurface(0);
    ASSERT_NE(nullptr, target);
    // Gives the target a known size, since a viewport counts as partial in comparison with it.
    target->width = 64;
    target->height = 64;
    const float color[4] = {1, 0, 0, 1};
    // Recorded once and executed for every case: running a buffer does not use up its commands.
    buffer->ClearRenderTarget(true, false, color, 0.25f);
    for (const Case& c : cases)
    {
        device.ClearRecords();
        device.SetViewport(c.viewport);
        if (c.scissorBefore)
            device.SetScissorRect(c.scissor);
        else
            device.DisableScissor();
        buffer->Execute(nullptr);
        ASSERT_EQ(1u, device.GetClears().size()) << c.name;
        const RecordingGfxDevice::RecordedClear& clear = device.GetClears()[0];
        EXPECT_EQ(6u, clear.flags) << c.name;
        EXPECT_EQ(0.25f, clear.depth) << c.name;
        // The whole-target case is the one without a scissor: a clear that covers everything does
        // not turn one on.
        EXPECT_EQ(c.scissoredClear || c.scissorBefore, clear.scissorEnabled) << c.name;
        if (c.scissoredClear)
        {
            EXPECT_TRUE(clear.scissor == c.clearScissor) << c.name;
        }
        EXPECT_EQ(c.scissorBefore, device.IsScissorEnabled()) << c.name;
        if (c.scissorBefore)
        {
            EXPECT_TRUE(device.GetScissorRect() == c.scissor) << c.name;
        }
        EXPECT_TRUE(device.GetViewport() == c.viewport) << c.name;
    }
}

// The count is checked while recording. Both 9 and 0 return false with a message, and nothing is
// written, so the buffer has no half-finished command for Execute to meet.
TEST_F(CommandBufferTest, TooManyOrNoColorTargetsAreRefusedWhenRecorded)
{
    const RenderTargetIdentifier targets[9] = {};
    CapturedConsole console;
    EXPECT_FALSE(buffer->SetRenderTargets(targets, 9, targets[0]));
    EXPECT_FALSE(buffer->SetRenderTargets(targets, 0, targets[0]));
    EXPECT_EQ(2, console.Count("Invalid color buffer count for SetRenderTarget"));
    EXPECT_EQ(0u, buffer->GetSizeInBytes());
}

// With no commands, Execute does not even restore the former target, unlike the runs below that
// log one restore.
TEST_F(CommandBufferTest, EmptyBuffersChangeNothing)
{
    buffer->Execute(nullptr);
    EXPECT_TRUE(textures.restores.empty());
    EXPECT_TRUE(shaders.passesSet.empty());
}

// The fake camera service returns null for both types, so the difference lies in the command
// buffer: type 2 falls back to the back buffer, a null texture, while type 3 is reported and its
// command skipped. That leaves one activation. The former texture is restored once, after the
// whole buffer and not after each command.
TEST_F(CommandBufferTest, BuiltinTargetsResolveAndTheFormerTargetsComeBack)
{
    FakeRenderTexture before = {100};
    textures.active = reinterpret_cast<Object*>(&before);
    // Type 2 without a camera target is the back buffer; type 3 is missing.
    buffer->SetRenderTarget(RenderTargetIdentifier::FromBuiltin(2));
    buffer->SetRenderTarget(RenderTargetIdentifier::FromBuiltin(3));
    CapturedConsole console;
    buffer->Execute(nullptr);
    ASSERT_EQ(1u, textures.activations.size());
    EXPECT_EQ(nullptr, textures.activations[0]);
    EXPECT_TRUE(console.Contains(
        "CommandBuffer: built-in render texture type 3 not found while executing Unnamed command buffer (SetRenderTarget)"));
    ASSERT_EQ(1u, textures.restores.size());
    EXPECT_EQ(reinterpret_cast<Object*>(&before), textures.restores[0]);
}

// The face of a cube target set before the buffer ran is current again after it.
TEST_F(CommandBufferTest, TheFormerCubeFaceComesBack)
{
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = device.GetActiveRenderColorSurface(0);
    setup.depth = device.GetActiveRenderDepthSurface();
    setup.colorCount = 1;
    // The face is set on the device directly and the texture fake knows nothing of it, so a
    // restored 3 must have been read from the device before the buffer changed targets.
    setup.cubemapFace = 3;
    device.SetRenderTargets(setup);
    buffer->SetRenderTarget(RenderTargetIdentifier::FromBuiltin(2));
    buffer->Execute(nullptr);
    EXPECT_EQ((std::vector<int>{3}), textures.restoredFaces);
}

// Two textures are requested under one name. The lookup finds the older one, and the release takes
// that one as well, leaving the newer for ReleaseTemporaries. The unknown name is reported and
// activates nothing, which is why one activation is logged.
TEST_F(CommandBufferTest, TemporaryTexturesAreFoundByNameAndReleasedFirstInFirstOut)
{
    const int name = FastPropertyName::Intern("_TempTarget");
    buffer->GetTemporaryRT(name, 32, 32, 0, 1, 0, 0, 1);
    buffer->GetTemporaryRT(name, 32, 32, 0, 1, 0, 0, 1);
    buffer->SetRenderTarget(RenderTargetIdentifier::FromName(name));
    buffer->ReleaseTemporaryRT(name);
    buffer->SetRenderTarget(RenderTargetIdentifier::FromName(FastPropertyName::Intern("_NoSuchTarget")));
    CapturedConsole console;
    buffer->Execute(nullptr);
    ASSERT_EQ(2u, textures.pool.size());
    Object* first = reinterpret_cast<Object*>(textures.pool[0].get());
    Object* second = reinterpret_cast<Object*>(textures.pool[1].get());
    ASSERT_EQ(1u, textures.activations.size());
    EXPECT_EQ(first, textures.activations[0]);
    ASSERT_EQ(1u, textures.released.size());
    EXPECT_EQ(first, textures.released[0]);
    EXPECT_TRUE(console.Contains(
        "CommandBuffer: temporary render texture _NoSuchTarget not found while executing Unnamed command buffer (SetRenderTarget)"));
    // Both were set as the property of that name.
    ASSERT_EQ(2u, shaders.textures.size());
    EXPECT_EQ(name, shaders.textures[1].first);
    // Execute does not release what the commands left over; the second texture stays with the
    // buffer until ReleaseTemporaries is called.
    EXPECT_EQ(1, buffer->GetTemporaryCount());
    buffer->ReleaseTemporaries();
    ASSERT_EQ(2u, textures.released.size());
    EXPECT_EQ(second, textures.released[1]);
    EXPECT_EQ(0, buffer->GetTemporaryCount());
}

TEST_F(CommandBufferTest, DrawRendererDrawsEveryPassOrReportsABadOne)
{
    // Plain GameObjects do for both the material and the renderer, because the buffer needs IDs
    // that resolve to an object and the fakes do not look inside it.
    const int material = NewObjectID(ClassID_GameObject);
    const int rendererObject = NewObjectID(ClassID_GameObject);
    renderers.rendererID = rendererObject;
    renderers.renderer = Object::IDToPointer(rendererObject);
    shaders.passes = 2;
    // Pass -1 stands for every pass, so submesh 3 is drawn once with pass 0 and once with pass 1.
    buffer->DrawRenderer(rendererObject, material, 3, -1);
    buffer->Execute(nullptr);
    EXPECT_EQ((std::vector<int>{0, 1}), shaders.passesSet);
    EXPECT_EQ((std::vector<int>{3, 3}), renderers.drawnSubmeshes);

    // Inside a loop that owns the stencil, the buffer's passes still set their own.
    shaders.stencilFromPass.clear();
    // The caller's false must be back after Execute, yet both passes have to see true while the
    // buffer runs.
    SetPassStencilFromPass(false);
    buffer->Execute(nullptr);
    EXPECT_FALSE(GetPassStencilFromPass());
    SetPassStencilFromPass(true);
    EXPECT_EQ((std::vector<bool>{true, true}), shaders.stencilFromPass);

    shaders.passes = 1;
    shaders.passesSet.clear();
    renderers.drawnSubmeshes.clear();
    buffer->Clear();
    // With one pass only index 0 is valid, so pass 2 is reported and draws nothing.
    buffer->DrawRenderer(rendererObject, material, 0, 2);
    // A missing material skips the draw without a message.
    buffer->DrawRenderer(rendererObject, 0, 0, 0);
    CapturedConsole console;
    buffer->Execute(nullptr);
    EXPECT_TRUE(console.Contains("RenderingCommandBuffer: invalid pass index 2 in DrawRenderer"));
    // A single message for two commands shows that the draw without a material stayed silent.
    EXPECT_EQ(1, console.Count("RenderingCommandBuffer"));
    EXPECT_TRUE(renderers.drawnSubmeshes.empty());
}

// Adding the same buffer twice under event 4 makes two entries, each with its own reference: 1
// from the fixture and 2 from the camera give 3. Event 4 runs the buffer twice, event 5 has no
// entry and adds no clear, and one Remove drops both entries with their references.
TEST_F(CommandBufferTest, CameraEventsRunEveryEntryAndRemovalDropsAllOfABuffer)
{
    const float color[4] = {0, 0, 0, 1};
    buffer->ClearRenderTarget(false, true, color, 1.0f);
    CameraCommandBuffers camera;
    camera.Add(4, buffer);
    camera.Add(4, buffer);
    EXPECT_EQ(3, buffer->GetRefCount());
    EXPECT_EQ(2, camera.GetCount());
    camera.Execute(4, nullptr);
    EXPECT_EQ(2u, device.GetClears().size());
    camera.Execute(5, nullptr);
    EXPECT_EQ(2u, device.GetClears().size());
    camera.Remove(4, buffer);
    EXPECT_EQ(0, camera.GetCount());
    EXPECT_EQ(1, buffer->GetRefCount());
}
}
