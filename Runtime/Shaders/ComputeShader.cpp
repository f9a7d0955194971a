/*
 * Turns a stored compute shader into device programs and constant buffers, takes values by name
 * and dispatches kernels. Loading picks the variant for the current renderer, checks that it fits
 * the fixed arrays, then lays out m_Kernels and one shared block of constant bytes. The setters
 * change only this CPU-side state; Dispatch hands it to the device and runs the program. A kernel
 * index from FindKernel serves both the variant's list and m_Kernels, because loading keeps their
 * order the same. m_DirtyMask links SetParam to Dispatch, with one bit for each constant buffer.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

template<class TransferFunction>
void ComputePropertyName::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name", kMetaFlagAlignBytes);
    // The id is not stored: it is interned again from the name on each read, and later lookups
    // compare ids rather than strings.
    if (transfer.IsReading())
        id = FastPropertyName::Intern(name.c_str());
}

template<class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    // Here and in the Transfer methods below, the call order is the stored layout and must not
    // change on its own.
    transfer.Transfer(name, "name");
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template<class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}

template<class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Transfer(code, "code", kMetaFlagAlignBytes);
}

template<class TransferFunction>
void ComputeShaderVariant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetRenderer, "targetRenderer");
    transfer.Transfer(targetLevel, "targetLevel");
    transfer.Transfer(kernels, "kernels");
    transfer.Transfer(constantBuffers, "constantBuffers", kMetaFlagAlignBytes);
}

namespace
{
Object* ComputeShaderFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ComputeShader>(label);
}

// The slots of a kernel and the constant buffers of a variant are fixed
// arrays of 16; a variant naming more is refused whole rather than cut.
bool FitsTheSlots(const ComputeShaderVariant& variant)
{
    // Exactly 16 buffers pass and 17 are refused. CreateDeviceObjects fills its fixed arrays
    // without further checks, so it relies on this function having run first.
    if (variant.constantBuffers.size() > kMaxComputeSlots)
        return false;
    for (const ComputeShaderCB& cb : variant.constantBuffers)
    {
        // A negative size would turn huge when cast to unsigned: -4 would count as 4294967292
        // bytes.
        if (cb.byteSize < 0)
            return false;
    }
    for (const ComputeShaderKernel& kernel : variant.kernels)
    {
        if (kernel.cbs.size() > kMaxComputeSlots || kernel.textures.size() > kMaxComputeSlots ||
            kernel.builtinSamplers.size() > kMaxComputeSlots || kernel.inBuffers.size() > kMaxComputeSlots ||
            kernel.outBuffers.size() > kMaxComputeSlots)
            return false;
    }
    return true;
}

// Returns the position in the list, which is also the slot in the kernel's resource arrays, or -1.
// When a name is repeated, the first entry wins.
int FirstResourceNamed(const std::vector<ComputeShaderResource>& list, int nameID)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].name.id == nameID)
            return static_cast<int>(i);
    }
    return -1;
}
}

ComputeShader::ComputeShader(MemLabelIdentifier label)
    : NamedObject(label), m_DirtyMask(0), m_ConstantBufferCount(0), m_BufferOffsets(), m_BufferSizes(), m_DeviceBuffers()
{
}

ComputeShader::~ComputeShader()
{
    // Frees CPU memory only; programs and device buffers are released by MainThreadCleanup.
    FreeRuntimeData();
}

template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Variants, "variants");
}

IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)
INSTANTIATE_OBJECT_TRANSFER(ComputeShader)

void ComputeShader::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    // Device objects go first because their program handles live in m_Kernels, which
    // FreeRuntimeData empties. Releasing before creating also lets a repeated load replace the old
    // programs instead of leaking them.
    ReleaseDeviceObjects();
    FreeRuntimeData();
    CreateDeviceObjects();
}

void ComputeShader::MainThreadCleanup()
{
    // Done before the base class cleans up, while the kernel states still hold their program
    // handles.
    ReleaseDeviceObjects();
    NamedObject::MainThreadCleanup();
}

// Matches on the renderer alone; the level is only recorded in a variant that has to be added.
// Adding may move the vector's elements, so a reference from an earlier call must not be kept
// across a call that could add one.
ComputeShaderVariant& ComputeShader::GetVariant(int renderer, int level)
{
    if (renderer == kCurrentRenderer)
        renderer = IsGfxDevicePresent() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    for (ComputeShaderVariant& variant : m_Variants)
    {
        if (variant.targetRenderer == renderer)
            return variant;
    }
    // An unknown renderer gets an empty variant. It passes the checks and loads as a shader with
    // no kernels, so FindKernel answers -1 without an error message.
    m_Variants.emplace_back();
    m_Variants.back().targetRenderer = renderer;
    m_Variants.back().targetLevel = level;
    return m_Variants.back();
}

void ComputeShader::CreateDeviceObjects()
{
    const ComputeShaderVariant& variant = GetVariant(kCurrentRenderer, 0);
    // Refusal leaves m_Kernels empty, as FreeRuntimeData left it when called from
    // OnCreatedOrLoaded.
    if (!FitsTheSlots(variant))
    {
        ErrorString(Format("Compute shader '%s' has more than %d constant buffers or kernel resources, or a negative "
                           "buffer size; its kernels are not loaded",
                           GetName(), static_cast<int>(kMaxComputeSlots))
                        .c_str());
        return;
    }
    // Summed in 64 bits so that the check itself cannot wrap. Two buffers of 0x40000000 bytes
    // reach 0x80000000 and are refused, which keeps the 32-bit offsets computed below valid.
    uint64_t total = 0;
    for (const ComputeShaderCB& cb : variant.constantBuffers)
        total += static_cast<uint32_t>(cb.byteSize);
    if (total > 0x7FFFFFFFu)
    {
        ErrorString(Format("Compute shader '%s' has constant buffers too large to hold; its kernels are not loaded", GetName())
                        .c_str());
        return;
    }
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    m_Kernels.resize(variant.kernels.size());
    for (size_t k = 0; k < variant.kernels.size(); ++k)
    {
        const ComputeShaderKernel& source = variant.kernels[k];
        KernelState& state = m_Kernels[k];
        // Textures and buffers that are never set therefore reach the device as 0.
        memset(&state, 0, sizeof(state));
        // Program 0 stands for none, when there is no device or no code; ReleaseDeviceObjects
        // skips it.
        state.program = device != nullptr && !source.code.empty()
                            ? device->CreateComputeProgram(source.code.data(), source.code.size())
                            : 0;
        // Bind point 0 counts as bound, so unused entries need -1 in place of the zero left by
        // memset.
        for (int& binding : state.cbBindings)
            binding = -1;
        for (const ComputeShaderResource& cb : source.cbs)
        {
            // The entry is indexed by the buffer's position in the variant, not in the kernel's
            // own list. A kernel that uses only the variant's third buffer at bind point 0 gets
            // -1, -1, 0 and then -1 for the rest. A name the variant lacks is ignored.
            for (size_t i = 0; i < variant.constantBuffers.size(); ++i)
            {
                if (variant.constantBuffers[i].name.id == cb.name.id)
                {
                    state.cbBindings[i] = cb.bindPoint;
                    break;
                }
            }
        }
        ComputeKernelResources& r = state.resources;
        r.textureCount = static_cast<int>(source.textures.size());
        for (int i = 0; i < r.textureCount; ++i)
            r.textureBindPoints[i] = source.textures[i].bindPoint;
        r.samplerCount = static_cast<int>(source.builtinSamplers.size());
        // Packs the bind point into the low 16 bits and the sampler into the high 16: bind point 2
        // with sampler 5 gives 0x00050002.
        for (int i = 0; i < r.samplerCount; ++i)
            r.samplers[i] = (static_cast<uint32_t>(source.builtinSamplers[i].bindPoint) & 0xFFFFu) |
                            (static_cast<uint32_t>(source.builtinSamplers[i].sampler) << 16);
        r.inBufferCount = static_cast<int>(source.inBuffers.size());
        for (int i = 0; i < r.inBufferCount; ++i)
            r.inBindPoints[i] = source.inBuffers[i].bindPoint;
        r.outCount = static_cast<int>(source.outBuffers.size());
        // Clearing the flag makes each output start as a buffer; SetTexture sets it when a texture
        // is bound there.
        for (int i = 0; i < r.outCount; ++i)
            r.outBindPoints[i] = static_cast<uint32_t>(source.outBuffers[i].bindPoint) & ~kComputeOutputIsTexture;
    }
    m_ConstantBufferCount = static_cast<int>(variant.constantBuffers.size());
    // Buffers are packed end to end in one block: sizes 64, 16 and 32 get offsets 0, 64 and 80,
    // for a total of 112 bytes.
    uint32_t offset = 0;
    for (int i = 0; i < m_ConstantBufferCount; ++i)
    {
        m_BufferOffsets[i] = offset;
        m_BufferSizes[i] = static_cast<uint32_t>(variant.constantBuffers[i].byteSize);
        offset += m_BufferSizes[i];
    }
    m_ConstantData.assign(offset, 0);
    // A set bit means SetParam has touched that buffer since it was last cleared; the mask starts
    // clear along with the zeroed data.
    m_DirtyMask = 0;
    if (device != nullptr && m_ConstantBufferCount > 0)
        device->CreateComputeConstantBuffers(m_ConstantBufferCount, m_BufferSizes, m_DeviceBuffers);
}

void ComputeShader::ReleaseDeviceObjects()
{
    // Without a device the handles are left alone, since nothing could be destroyed through them.
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    for (KernelState& kernel : m_Kernels)
    {
        if (kernel.program != 0)
            device.DestroyComputeProgram(kernel.program);
        // Zeroing the handle makes a second call harmless, as happens when cleanup follows an
        // earlier release.
        kernel.program = 0;
    }
    if (m_ConstantBufferCount > 0)
        device.DestroyComputeConstantBuffers(m_ConstantBufferCount, m_DeviceBuffers);
    // Reset only after the destroy call, which needs the count; at 0, Dispatch skips the constant
    // upload.
    m_ConstantBufferCount = 0;
    memset(m_DeviceBuffers, 0, sizeof(m_DeviceBuffers));
}

void ComputeShader::FreeRuntimeData()
{
    // Swapping with an empty temporary gives the memory back, where clear would keep the capacity.
    std::vector<KernelState>().swap(m_Kernels);
    std::vector<uint8_t>().swap(m_ConstantData);
    m_DirtyMask = 0;
}

// Searches the variant rather than m_Kernels, because the kernel states hold no names. A name that
// is not found gives -1, which SetTexture, SetBuffer and Dispatch ignore.
int ComputeShader::FindKernel(int nameID)
{
    const ComputeShaderVariant& variant = GetVariant(kCurrentRenderer, 0);
    for (size_t i = 0; i < variant.kernels.size(); ++i)
    {
        if (variant.kernels[i].name.id == nameID)
            return static_cast<int>(i);
    }
    return -1;
}

void ComputeShader::SetParam(int nameID, size_t size, const void* data)
{
    const ComputeShaderVariant& variant = GetVariant(kCurrentRenderer, 0);
    // The buffers laid out at load; a variant refused then has none.
    const size_t count = std::min(variant.constantBuffers.size(), static_cast<size_t>(m_ConstantBufferCount));
    for (size_t i = 0; i < count; ++i)
    {
        const ComputeShaderCB& cb = variant.constantBuffers[i];
        // The search goes on after a match, so a name that occurs in several buffers is written in
        // each of them.
        for (const ComputeShaderParam& param : cb.params)
        {
            if (param.name.id != nameID)
                continue;
            // Added in 64 bits so that a large stored offset cannot wrap past the check.
            const int64_t end = static_cast<int64_t>(param.offset) + static_cast<int64_t>(size);
            // In a 32-byte buffer, offset 16 with 16 bytes ends at 32 and fits, while 20 bytes
            // would end at 36. A value that does not fit ends the whole call; matches already
            // written keep their new value.
            if (param.offset < 0 || param.offset >= cb.byteSize || end > cb.byteSize)
                return;
            // The shift stays below 16, because a loaded variant has at most that many constant
            // buffers. A size of 0 still marks the buffer, though nothing is copied.
            m_DirtyMask |= 1u << i;
            if (size > 0)
                memcpy(m_ConstantData.data() + m_BufferOffsets[i] + param.offset, data, size);
        }
    }
}

const ComputeShaderKernel* ComputeShader::CurrentKernel(int kernel)
{
    if (kernel < 0 || kernel >= GetKernelCount())
        return nullptr;
    // The kernel states were laid out from the variant of the renderer at
    // load; once the device's renderer differs, its variant may have fewer
    // kernels or longer lists than those states hold.
    const ComputeShaderVariant& variant = GetVariant(kCurrentRenderer, 0);
    // Null makes SetTexture and SetBuffer do nothing.
    return size_t(kernel) < variant.kernels.size() ? &variant.kernels[kernel] : nullptr;
}

void ComputeShader::SetTexture(int kernel, int nameID, uint32_t textureID)
{
    const ComputeShaderKernel* source = CurrentKernel(kernel);
    if (source == nullptr)
        return;
    ComputeKernelResources& r = m_Kernels[kernel].resources;
    const int texture = FirstResourceNamed(source->textures, nameID);
    // The count dates from load and guards the arrays if the current variant's list is longer.
    if (texture >= 0 && texture < r.textureCount)
        r.textureValues[texture] = textureID;
    // Textures and outputs are searched separately, so a name present in both lists is set in
    // both.
    const int output = FirstResourceNamed(source->outBuffers, nameID);
    if (output >= 0 && output < r.outCount)
    {
        r.outTextureValues[output] = textureID;
        // Tells the device to take the texture value for this output. SetBuffer clears the same
        // flag, so whichever was called last decides.
        r.outBindPoints[output] |= kComputeOutputIsTexture;
    }
}

void ComputeShader::SetBuffer(int kernel, int nameID, uint32_t bufferHandle)
{
    const ComputeShaderKernel* source = CurrentKernel(kernel);
    if (source == nullptr)
        return;
    ComputeKernelResources& r = m_Kernels[kernel].resources;
    const int input = FirstResourceNamed(source->inBuffers, nameID);
    if (input >= 0 && input < r.inBufferCount)
        r.inBufferValues[input] = bufferHandle;
    const int output = FirstResourceNamed(source->outBuffers, nameID);
    if (output >= 0 && output < r.outCount)
    {
        r.outBufferValues[output] = bufferHandle;
        // The texture value stays in its own array but no longer applies, since the flag now
        // selects the buffer.
        r.outBindPoints[output] &= ~kComputeOutputIsTexture;
    }
}

void ComputeShader::Dispatch(int kernel, int x, int y, int z)
{
    if (!GetGraphicsCaps().hasComputeShaders)
    {
        ErrorString("Platform does not support compute shaders");
        return;
    }
    if (kernel < 0 || kernel >= GetKernelCount() || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    KernelState& state = m_Kernels[kernel];
    if (m_ConstantBufferCount > 0)
    {
        uint32_t bindings[kMaxComputeSlots];
        // An unused buffer's -1 becomes 0xFFFFFFFF in the unsigned array.
        for (unsigned i = 0; i < kMaxComputeSlots; ++i)
            bindings[i] = static_cast<uint32_t>(state.cbBindings[i]);
        device.UpdateComputeConstantBuffers(m_ConstantBufferCount, m_DeviceBuffers, m_DirtyMask, m_ConstantData.data(),
                                            m_BufferSizes, bindings);
    }
    // Constants and resources are handed over before the dispatch, so the kernel runs with the
    // values set up to this call.
    device.UpdateComputeResources(state.resources.textureCount, &state.resources, state.resources.samplers,
                                  state.resources.inBufferCount + state.resources.outCount, &state.resources);
    device.DispatchComputeProgram(state.program, x, y, z);
    for (int i = 0; i < m_ConstantBufferCount; ++i)
    {
        // Only buffers this kernel binds are marked clean. With buffers 0 and 2 dirty and only 0
        // bound, the mask goes from 5 to 4, so buffer 2 is still dirty when a kernel that uses it
        // is dispatched.
        if (state.cbBindings[i] >= 0)
            m_DirtyMask &= ~(1u << i);
    }
}

void RegisterClass_ComputeShader()
{
    // The parent's record has to exist before this class can be registered under it.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_ComputeShader, ClassID_NamedObject, "ComputeShader", sizeof(ComputeShader),
                          &ComputeShaderFactory, false, false);
}
