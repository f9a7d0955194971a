/*
 * Tests compute shaders and compute buffers without a GPU, using a device that keeps programs and
 * buffers in memory and records what it is told. Loading a shader picks the variant for the
 * device's renderer and creates its programs; SetParam, SetTexture and SetBuffer then gather
 * state, and Dispatch hands constants, resources and the program to the device. The device
 * collects these in one pending record, which it files when the dispatch arrives. The fixture
 * installs that device and switches compute support on before shaders are made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace compute_shader_tests
{
// The recording device with compute: programs and buffers in memory, each
// upload, binding and dispatch recorded.
class ComputeRecordingDevice : public RecordingGfxDevice
{
public:
    using GfxDevice::SetRenderer;
    // What one dispatch amounts to, including the uploads that came before it.
    struct Dispatched
    {
        intptr_t program;
        int x, y, z;
        uint32_t dirtyMask;
        std::vector<uint8_t> constants;
        std::vector<uint32_t> bindings;
        ComputeKernelResources resources;
    };

    // The handle is the number of programs so far, so the first is 1 and 0 stays free to mean
    // none. With one shader loaded, kernel 0 has program 1 and kernel 1 has program 2.
    intptr_t CreateComputeProgram(const uint8_t* code, size_t size) override
    {
        programs.push_back(std::vector<uint8_t>(code, code + size));
        return static_cast<intptr_t>(programs.size());
    }
    // Leaves the bytes in programs, since removing an entry would make later handles repeat.
    void DestroyComputeProgram(intptr_t& program) override
    {
        ++destroyedPrograms;
        program = 0;
    }
    // Numbering restarts at 100 on each call, so ids are distinct within a shader but not between
    // shaders. Sizes pile up across calls.
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, uint32_t* ids) override
    {
        for (int i = 0; i < count; ++i)
        {
            ids[i] = 100 + i;
            constantSizes.push_back(sizes[i]);
        }
    }
    // The constants of all buffers lie back to back in data, so their length is the sum of the
    // sizes: 16 + 8 = 24 for the usual shader. Everything is copied, whatever the dirty mask says,
    // and bindings has one entry per buffer.
    void UpdateComputeConstantBuffers(int count, const uint32_t*, uint32_t dirtyMask, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* bindings) override
    {
        pending.dirtyMask = dirtyMask;
        size_t total = 0;
        for (int i = 0; i < count; ++i)
            total += sizes[i];
        pending.constants.assign(data, data + total);
        pending.bindings.assign(bindings, bindings + count);
    }
    // Copies a whole ComputeKernelResources starting at textures, so the caller must pass the
    // start of such a struct; the other arguments are ignored.
    void UpdateComputeResources(int, const void* textures, const void*, int, const void*) override
    {
        memcpy(&pending.resources, textures, sizeof(ComputeKernelResources));
    }
    // Closes the record. Resetting pending keeps the constants and bindings of this dispatch from
    // leaking into the next one, so uploads must come before the dispatch they belong to.
    void DispatchComputeProgram(intptr_t program, int x, int y, int z) override
    {
        pending.program = program;
        pending.x = x;
        pending.y = y;
        pending.z = z;
        dispatches.push_back(pending);
        pending = Dispatched();
    }
    // The contents start as zeros, count times stride bytes long; a stride of 0 gives an empty
    // buffer.
    void CreateComputeBuffer(uint32_t id, size_t count, size_t stride, uint32_t) override
    {
        buffers[id].assign(count * stride, 0);
    }
    void DestroyComputeBuffer(uint32_t id) override { buffers.erase(id); }
    // A size past the buffer fails the test and returns before the copy, leaving lastDataSize
    // unchanged.
    void SetComputeBufferData(uint32_t id, const void* data, size_t size) override
    {
        ASSERT_LE(size, buffers[id].size());
        memcpy(buffers[id].data(), data, size);
        lastDataSize = size;
    }
    void GetComputeBufferData(uint32_t id, void* destination, size_t size) override
    {
        ASSERT_LE(size, buffers[id].size());
        memcpy(destination, buffers[id].data(), size);
        lastDataSize = size;
    }
    void CopyComputeBufferCount(uint32_t source, uint32_t destination, uint32_t offset) override
    {
        // Stored in the order source, destination, offset, which the counter test compares
        // against.
        counterCopies.push_back({source, destination, offset});
    }

    std::vector<std::vector<uint8_t>> programs;
    int destroyedPrograms = 0;
    std::vector<uint32_t> constantSizes;
    std::vector<Dispatched> dispatches;
    Dispatched pending = Dispatched();
    std::map<uint32_t, std::vector<uint8_t>> buffers;
    size_t lastDataSize = 0;
    std::vector<std::vector<uint32_t>> counterCopies;
};

// Fills both the text and the interned id. ID interns the same text and so gets the same number,
// which is what the shader is asked by.
ComputePropertyName Name(const char* text)
{
    ComputePropertyName name;
    name.name = text;
    name.id = FastPropertyName::Intern(text);
    return name;
}

ComputeShaderResource Resource(const char* name, int bindPoint)
{
    ComputeShaderResource resource;
    resource.name = Name(name);
    resource.bindPoint = bindPoint;
    return resource;
}

// The params are pairs of a name and a byte offset within this buffer, not within the combined
// constants.
ComputeShaderCB Buffer(const char* name, int byteSize, std::vector<std::pair<const char*, int>> params)
{
    ComputeShaderCB cb;
    cb.name = Name(name);
    cb.byteSize = byteSize;
    for (const auto& p : params)
    {
        ComputeShaderParam param;
        param.name = Name(p.first);
        param.offset = p.second;
        cb.params.push_back(param);
    }
    return cb;
}

ComputeShaderKernel Kernel(const char* name, std::vector<ComputeShaderResource> cbs)
{
    ComputeShaderKernel kernel;
    kernel.name = Name(name);
    kernel.cbs = cbs;
    // Arbitrary bytes will do, as the recording device stores code without running it.
    kernel.code = {1, 2, 3};
    return kernel;
}

int ID(const char* name)
{
    return FastPropertyName::Intern(name);
}

// Owns the recording device and the shaders that tests make, and keeps the global graphics state
// as it was found.
class ComputeShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        SetGfxDevice(&device);
        // The capabilities are global, so the old value is kept and restored for other suites.
        savedCompute = GetGraphicsCaps().hasComputeShaders;
        GetGraphicsCaps().hasComputeShaders = true;
    }
    void TearDown() override
    {
        // Shaders go while the recording device is still installed, so that whatever they release
        // on the device reaches it.
        for (ComputeShader* shader : made)
            DestroyObjectWithChecks(shader);
        GetGraphicsCaps().hasComputeShaders = savedCompute;
        SetGfxDevice(nullptr);
    }

    // Kernel "KA" uses buffer "CB0"; "KB" uses "CB0" and "CB1". CB0 has
    // "p" at 12 of 16 bytes, CB1 has "p" at 0 and "q" at 4 of 8.
    ComputeShaderVariant TwoKernels(int renderer)
    {
        ComputeShaderVariant variant;
        variant.targetRenderer = renderer;
        variant.constantBuffers = {Buffer("CB0", 16, {{"p", 12}}), Buffer("CB1", 8, {{"p", 0}, {"q", 4}})};
        // KB lists its buffers in the reverse of their declared order, so a test can tell a
        // position in the kernel's list from a buffer's own index.
        variant.kernels = {Kernel("KA", {Resource("CB0", 3)}), Kernel("KB", {Resource("CB1", 1), Resource("CB0", 0)})};
        return variant;
    }

    // The variants must be in place before OnCreatedOrLoaded, which chooses one and creates its
    // programs. The fixture destroys the result, so callers just borrow the reference.
    ComputeShader& Make(std::vector<ComputeShaderVariant> variants)
    {
        ComputeShader* shader = NewObjectWithLabel<ComputeShader>(kMemBaseObject);
        Object::AssignNewInstanceID(shader);
        shader->Reset();
        shader->SetName("Check");
        shader->GetVariants() = variants;
        shader->OnCreatedOrLoaded(kAwakeInstantiated);
        made.push_back(shader);
        return *shader;
    }

    ComputeRecordingDevice device;
    std::vector<ComputeShader*> made;
    bool savedCompute = false;
};

TEST_F(ComputeShaderTest, KernelsAreFoundByNameInTheDevicesVariant)
{
    // The Metal variant comes first, so picking the first variant would not do. Two programs and
    // two constant sizes, not four, show that just the chosen variant was set up.
    ComputeShader& shader = Make({TwoKernels(kGfxRendererMetal), TwoKernels(device.GetRenderer())});
    EXPECT_EQ(0, shader.FindKernel(ID("KA")));
    EXPECT_EQ(1, shader.FindKernel(ID("KB")));
    EXPECT_EQ(-1, shader.FindKernel(ID("KC")));
    EXPECT_EQ(2, shader.GetKernelCount());
    EXPECT_EQ(2u, device.programs.size());
    EXPECT_EQ((std::vector<uint32_t>{16, 8}), device.constantSizes);
}

// The missing variant is appended with no kernels, so lookups return -1 and dispatching index 0
// has no effect.
TEST_F(ComputeShaderTest, AShaderForAnotherRendererGainsAnEmptyVariant)
{
    ComputeShader& shader = Make({TwoKernels(kGfxRendererMetal)});
    EXPECT_EQ(-1, shader.FindKernel(ID("KA")));
    ASSERT_EQ(2u, shader.GetVariants().size());
    EXPECT_EQ(device.GetRenderer(), shader.GetVariants()[1].targetRenderer);
    EXPECT_TRUE(shader.GetVariants()[1].kernels.empty());
    shader.Dispatch(0, 1, 1, 1);
    EXPECT_TRUE(device.dispatches.empty());
}

TEST_F(ComputeShaderTest, AParameterIsWrittenOnlyWhereItFits)
{
    ComputeShader& shader = Make({TwoKernels(device.GetRenderer())});
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // In CB0 the value would end at 12 + 8 = 20, past 16. It would fit CB1, at 0 + 8 = 8, but that
    // buffer is left alone too.
    shader.SetParam(ID("p"), 8, bytes);
    EXPECT_EQ(0u, shader.GetDirtyMask()) << "8 bytes at 12 of 16 stop the whole call";
    EXPECT_EQ(std::vector<uint8_t>(24, 0), shader.GetConstantData());

    // Now 12 + 4 = 16 fits exactly. The mask has one bit per buffer, so writing to both gives 1 +
    // 2 = 3.
    shader.SetParam(ID("p"), 4, bytes);
    EXPECT_EQ(3u, shader.GetDirtyMask()) << "both buffers declare p";
    const std::vector<uint8_t>& data = shader.GetConstantData();
    EXPECT_EQ(0, memcmp(data.data() + 12, bytes, 4));
    EXPECT_EQ(0, memcmp(data.data() + 16, bytes, 4)) << "CB1 starts at 16";
    // The first byte after CB1's p, at 16 + 4, which belongs to q, must be untouched.
    EXPECT_EQ(0, data[20]);

    shader.SetParam(ID("unknown"), 4, bytes);
    EXPECT_EQ(3u, shader.GetDirtyMask());
}

// Dispatching uploads every dirty buffer and cleans the ones the kernel binds.
TEST_F(ComputeShaderTest, DispatchCleansOnlyTheBuffersTheKernelBinds)
{
    ComputeShader& shader = Make({TwoKernels(device.GetRenderer())});
    const float value = 2.5f;
    shader.SetParam(ID("p"), 4, &value);
    shader.SetParam(ID("q"), 4, &value);
    ASSERT_EQ(3u, shader.GetDirtyMask());

    shader.Dispatch(shader.FindKernel(ID("KA")), 4, 2, 1);
    ASSERT_EQ(1u, device.dispatches.size());
    const ComputeRecordingDevice::Dispatched& first = device.dispatches[0];
    EXPECT_EQ(1, first.program);
    EXPECT_EQ(4, first.x);
    EXPECT_EQ(2, first.y);
    EXPECT_EQ(1, first.z);
    EXPECT_EQ(3u, first.dirtyMask);
    // Indexed by constant buffer: CB0 goes to bind point 3 of KA, and CB1, which KA does not use,
    // gets all bits set to mean unbound.
    EXPECT_EQ((std::vector<uint32_t>{3, 0xFFFFFFFFu}), first.bindings);
    float read = 0;
    memcpy(&read, first.constants.data() + 12, 4);
    EXPECT_EQ(2.5f, read);
    // Bit 0 for CB0 is cleared from 3, leaving 2. The upload carried CB1 as well, but being
    // uploaded is not enough to make it clean.
    EXPECT_EQ(2u, shader.GetDirtyMask()) << "CB1 waits for a kernel that binds it";

    shader.Dispatch(shader.FindKernel(ID("KB")), 1, 1, 1);
    // Again in buffer order: CB0 at 0 and CB1 at 1, although KB lists CB1 first.
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), device.dispatches[1].bindings);
    EXPECT_EQ(0u, shader.GetDirtyMask());

    // One index below the range and one just past it, as there are two kernels.
    shader.Dispatch(-1, 1, 1, 1);
    shader.Dispatch(2, 1, 1, 1);
    EXPECT_EQ(2u, device.dispatches.size()) << "indexes outside the kernels are ignored";
}

// A name declared as an output accepts either a texture or a buffer, and the last one set decides
// which kind is bound.
TEST_F(ComputeShaderTest, TexturesAndBuffersBindByNameAndOutputsSwitchKind)
{
    ComputeShaderVariant variant = TwoKernels(device.GetRenderer());
    ComputeShaderKernel& kernel = variant.kernels[0];
    kernel.textures = {Resource("Src", 2)};
    kernel.inBuffers = {Resource("In", 5)};
    kernel.outBuffers = {Resource("Out", 7)};
    ComputeShaderBuiltinSampler sampler;
    sampler.sampler = 3;
    sampler.bindPoint = 9;
    kernel.builtinSamplers = {sampler};
    ComputeShader& shader = Make({variant});

    shader.SetTexture(0, ID("Src"), 11);
    shader.SetBuffer(0, ID("In"), 12);
    shader.SetTexture(0, ID("Out"), 13);
    // There is no kernel 5, so 99 must not turn up in the dispatch below.
    shader.SetTexture(5, ID("Src"), 99);
    shader.Dispatch(0, 1, 1, 1);
    ASSERT_EQ(1u, device.dispatches.size());
    const ComputeKernelResources& r = device.dispatches[0].resources;
    EXPECT_EQ(1, r.textureCount);
    EXPECT_EQ(2, r.textureBindPoints[0]);
    EXPECT_EQ(11u, r.textureValues[0]);
    // The bind point fills the low 16 bits and the sampler the bits above: 9 + 3 x 65536 = 196617.
    EXPECT_EQ(9u | (3u << 16), r.samplers[0]);
    EXPECT_EQ(5, r.inBindPoints[0]);
    EXPECT_EQ(12u, r.inBufferValues[0]);
    // A flag in the bind point tells the device that the output is a texture; setting a buffer
    // afterwards leaves the plain 7.
    EXPECT_EQ(7u | kComputeOutputIsTexture, r.outBindPoints[0]);
    EXPECT_EQ(13u, r.outTextureValues[0]);

    shader.SetBuffer(0, ID("Out"), 14);
    shader.Dispatch(0, 1, 1, 1);
    EXPECT_EQ(7u, device.dispatches[1].resources.outBindPoints[0]);
    EXPECT_EQ(14u, device.dispatches[1].resources.outBufferValues[0]);
}

// The kernel states were laid out from the variant chosen at load; after the
// device's renderer changes, bindings never reach past those states.
TEST_F(ComputeShaderTest, BindingsAfterARendererChangeStayWithinTheLoadedKernels)
{
    const int loadedRenderer = device.GetRenderer();
    ComputeShaderVariant loaded = TwoKernels(loadedRenderer);
    loaded.kernels[0].textures = {Resource("Src", 2)};
    loaded.kernels[0].inBuffers = {Resource("In", 5)};
    ComputeShaderVariant other = TwoKernels(kGfxRendererMetal);
    // With a single kernel here against two in the loaded variant, index 1 is valid for the loaded
    // states but not for the current variant.
    other.kernels.resize(1);
    // Sixteen entries ahead of the names: their first match lies past every
    // list the loaded kernel holds.
    for (int i = 0; i < int(kMaxComputeSlots); ++i)
    {
        other.kernels[0].textures.push_back(Resource("Pad", i));
        other.kernels[0].inBuffers.push_back(Resource("Pad", i));
        other.kernels[0].outBuffers.push_back(Resource("Pad", i));
    }
    // This name is found at position 16, while the loaded kernel has one texture and room for 16
    // slots. Using the position unchecked would write past the end.
    other.kernels[0].textures.push_back(Resource("Src", 30));
    other.kernels[0].inBuffers.push_back(Resource("In", 31));
    other.kernels[0].outBuffers.push_back(Resource("Out", 32));
    ComputeShader& shader = Make({loaded, other});
    ASSERT_EQ(2, shader.GetKernelCount());

    device.SetRenderer(kGfxRendererMetal);
    shader.SetTexture(0, ID("Src"), 11);
    shader.SetBuffer(0, ID("In"), 12);
    shader.SetTexture(0, ID("Out"), 13);
    shader.SetBuffer(0, ID("Out"), 14);
    shader.SetTexture(1, ID("Src"), 15); // the current variant has one kernel
    shader.SetBuffer(1, ID("In"), 16);
    // Back to the first renderer, so that the dispatches use the variant that the programs were
    // created from.
    device.SetRenderer(loadedRenderer);

    shader.Dispatch(0, 1, 1, 1);
    shader.Dispatch(1, 1, 1, 1);
    ASSERT_EQ(2u, device.dispatches.size());
    const ComputeKernelResources& r = device.dispatches[0].resources;
    // The counts still come from the loaded kernel, one texture and one input buffer, and their
    // values are 0 because none of the sets above found a place.
    EXPECT_EQ(1, r.textureCount);
    EXPECT_EQ(0u, r.textureValues[0]);
    EXPECT_EQ(0, r.samplerCount);
    EXPECT_EQ(1, r.inBufferCount);
    EXPECT_EQ(0u, r.inBufferValues[0]);
    EXPECT_EQ(0, r.outCount);
    EXPECT_EQ(0u, r.outBindPoints[0]);
    const ComputeKernelResources& second = device.dispatches[1].resources;
    EXPECT_EQ(2, device.dispatches[1].program);
    EXPECT_EQ(0, second.textureCount);
    EXPECT_EQ(0, second.inBufferCount);
}

TEST_F(ComputeShaderTest, WithoutComputeEveryDispatchReportsIt)
{
    ComputeShader& shader = Make({TwoKernels(device.GetRenderer())});
    // Switched off after loading, which shows that Dispatch looks at the capability on each call.
    GetGraphicsCaps().hasComputeShaders = false;
    CapturedConsole console;
    shader.Dispatch(0, 1, 1, 1);
    shader.Dispatch(0, 1, 1, 1);
    EXPECT_EQ(2, console.Count("Platform does not support compute shaders"));
    EXPECT_TRUE(device.dispatches.empty());
}

// More than the 16 slots: the variant is refused when it loads.
TEST_F(ComputeShaderTest, VariantsPastTheSlotLimitsAreRefusedOnLoad)
{
    ComputeShaderVariant tooManyBuffers = TwoKernels(device.GetRenderer());
    // Keeps CB0 and CB1 and adds fifteen copies of Extra.
    tooManyBuffers.constantBuffers.resize(17, Buffer("Extra", 4, {}));
    ComputeShaderVariant tooManyTextures = TwoKernels(device.GetRenderer());
    tooManyTextures.kernels[1].textures.assign(17, Resource("T", 0));
    ComputeShaderVariant negativeSize = TwoKernels(device.GetRenderer());
    // A negative size could otherwise upset the sum from which the constant data is sized.
    negativeSize.constantBuffers[1].byteSize = -8;
    for (const ComputeShaderVariant& variant : {tooManyBuffers, tooManyTextures, negativeSize})
    {
        CapturedConsole console;
        // A refused variant leaves the shader usable but empty: no kernels, and parameters and
        // dispatches that have no effect.
        ComputeShader& shader = Make({variant});
        EXPECT_TRUE(console.Contains("Compute shader 'Check'")) << console.Text();
        EXPECT_EQ(0, shader.GetKernelCount());
        const float value = 1.0f;
        shader.SetParam(ID("p"), 4, &value);
        shader.Dispatch(0, 1, 1, 1);
        EXPECT_EQ(0u, shader.GetDirtyMask());
    }
    EXPECT_TRUE(device.dispatches.empty());
    EXPECT_TRUE(device.programs.empty());
}

TEST_F(ComputeShaderTest, TheStoredFormRoundTrips)
{
    ComputeShader& source = Make({TwoKernels(kGfxRendererMetal), TwoKernels(device.GetRenderer())});
    // Changed after loading, so these bytes exist in the stored form alone and cannot be confused
    // with the default code.
    source.GetVariants()[1].kernels[1].code = {9, 8, 7, 6, 5};
    size_t count = 0;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        ComputeShader& copy = Make({});
        // The copy was already loaded once with no variants, so finding exactly two also shows
        // that reading replaces the list. It has to be loaded again before FindKernel can see the
        // new kernels.
        SceneTransferTest::CopyThrough(source, copy, cases[i]);
        copy.OnCreatedOrLoaded(kAwakeLoadedFromFile);
        ASSERT_EQ(2u, copy.GetVariants().size()) << cases[i].label;
        EXPECT_EQ(1, copy.FindKernel(ID("KB"))) << cases[i].label;
        const ComputeShaderVariant& variant = copy.GetVariants()[1];
        EXPECT_EQ((std::vector<uint8_t>{9, 8, 7, 6, 5}), variant.kernels[1].code) << cases[i].label;
        ASSERT_EQ(2u, variant.constantBuffers.size()) << cases[i].label;
        EXPECT_EQ(4, variant.constantBuffers[1].params[1].offset) << cases[i].label;
        // The first constant buffer of KB is CB1 at bind point 1, so list order survives as well.
        EXPECT_EQ(1, variant.kernels[1].cbs[0].bindPoint) << cases[i].label;
    }
}

TEST_F(ComputeShaderTest, BufferDataMovesWholeElementsWithinTheBuffer)
{
    // offered is the number of bytes passed in and moved the number expected to reach the device:
    // whole strides, capped at count x stride. For 10 bytes and stride 4 that is 10 / 4 = 2
    // elements, or 8 bytes.
    struct Case
    {
        int count;
        int stride;
        size_t offered;
        size_t moved;
    } cases[] = {
        {8, 4, 10, 8},   // 10 bytes into stride 4: two elements
        {4, 16, 48, 48}, // four 12-byte elements: three whole elements
        {2, 4, 64, 8},   // more than the buffer: count x stride
    };
    for (const Case& c : cases)
    {
        ComputeBuffer buffer(c.count, c.stride, 0);
        std::vector<uint8_t> bytes(c.offered);
        // Starts at 1 so that the first bytes differ from the zeros that back is filled with.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i + 1);
        device.lastDataSize = 0;
        buffer.SetData(bytes.data(), bytes.size());
        EXPECT_EQ(c.moved, device.lastDataSize) << c.offered;
        std::vector<uint8_t> back(c.offered, 0);
        buffer.GetData(back.data(), back.size());
        EXPECT_EQ(0, memcmp(bytes.data(), back.data(), c.moved)) << c.offered;
        // When everything moves, as with 48 of 48, back[c.moved] would lie past the end.
        if (c.moved < c.offered)
        {
            EXPECT_EQ(0, back[c.moved]) << "nothing past the moved bytes";
        }
    }
    ComputeBuffer empty(4, 0, 0);
    // A marker other than 0, so that even a call with a size of 0 would be noticed. Dividing by
    // this stride must be avoided as well.
    device.lastDataSize = 7;
    empty.SetData("abcd", 4);
    EXPECT_EQ(7u, device.lastDataSize) << "a stride of 0 moves nothing";
}

// A plain source and a null destination are both ignored without reaching the device.
TEST_F(ComputeShaderTest, CountersAreCopiedOnlyFromAppendAndCounterBuffers)
{
    ComputeBuffer plain(4, 4, 0);
    ComputeBuffer append(4, 4, ComputeBuffer::kTypeAppend);
    ComputeBuffer counter(4, 4, ComputeBuffer::kTypeCounter);
    ComputeBuffer target(4, 4, 0);
    ComputeBuffer::CopyCount(&plain, &target, 0);
    ComputeBuffer::CopyCount(&append, nullptr, 0);
    EXPECT_TRUE(device.counterCopies.empty());
    ComputeBuffer::CopyCount(&append, &target, 4);
    ComputeBuffer::CopyCount(&counter, &target, 8);
    ASSERT_EQ(2u, device.counterCopies.size());
    EXPECT_EQ((std::vector<uint32_t>{append.GetHandle(), target.GetHandle(), 4}), device.counterCopies[0]);
    EXPECT_EQ(8u, device.counterCopies[1][2]);
}

// New buffers go to the front of a global list, so b comes before a. Deleting one unlinks it and
// also removes its storage from the device.
TEST_F(ComputeShaderTest, BuffersAreListedWhileTheyLive)
{
    const size_t before = device.buffers.size();
    ComputeBuffer* a = new ComputeBuffer(1, 4, 0);
    ComputeBuffer* b = new ComputeBuffer(1, 4, 0);
    EXPECT_EQ(b, ComputeBuffer::First());
    EXPECT_EQ(a, b->Next());
    EXPECT_NE(a->GetHandle(), b->GetHandle());
    EXPECT_EQ(before + 2, device.buffers.size());
    delete b;
    EXPECT_EQ(a, ComputeBuffer::First());
    delete a;
    EXPECT_EQ(before, device.buffers.size());
}
}
