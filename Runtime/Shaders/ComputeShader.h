#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/GfxDevice/Shaders/ComputeResources.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// A property name stored as its text and interned when read.
struct ComputePropertyName
{
    EngineString name;
    int id = -1;

    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderResource
{
    ComputePropertyName name;
    int bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderBuiltinSampler
{
    int sampler = 0;
    int bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderParam
{
    ComputePropertyName name;
    int type = 0;
    int offset = 0; // bytes inside its constant buffer
    int arraySize = 0;
    int rowCount = 0;
    int colCount = 0;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderCB
{
    ComputePropertyName name;
    int byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderKernel
{
    ComputePropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    std::vector<uint8_t> code;

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderVariant
{
    int targetRenderer = 0;
    int targetLevel = 0;
    std::vector<ComputeShaderKernel> kernels;
    std::vector<ComputeShaderCB> constantBuffers;

    static const char* GetTypeString() { return "ComputeShaderVariant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 72: compute programs precompiled per renderer. Loading makes the
// device programs of the variant for the current device and one CPU block
// holding every constant buffer's values; scripts set values, bind
// resources and dispatch kernels.
class ComputeShader : public NamedObject
{
public:
    enum
    {
        kCurrentRenderer = 17
    };

    explicit ComputeShader(MemLabelIdentifier label);
    ~ComputeShader() override;

    ORVIX_DECLARE_CLASS_ID(ComputeShader)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    // The first variant for the renderer (kCurrentRenderer: the device's);
    // one is added, empty, when none targets it.
    ComputeShaderVariant& GetVariant(int renderer, int level);
    std::vector<ComputeShaderVariant>& GetVariants() { return m_Variants; }

    // The kernel's index in the current variant; -1 when none has the name.
    int FindKernel(int nameID);
    // Writes `size` bytes into every constant buffer declaring the name, up
    // to the first that cannot hold them there.
    void SetParam(int nameID, size_t size, const void* data);
    void SetTexture(int kernel, int nameID, uint32_t textureID);
    void SetBuffer(int kernel, int nameID, uint32_t bufferHandle);
    // "Platform does not support compute shaders" on a device without them.
    void Dispatch(int kernel, int x, int y, int z);

    int GetKernelCount() const { return static_cast<int>(m_Kernels.size()); }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }
    const std::vector<uint8_t>& GetConstantData() const { return m_ConstantData; }

private:
    struct KernelState
    {
        intptr_t program;
        int cbBindings[kMaxComputeSlots]; // per constant buffer of the variant; -1 when unused
        ComputeKernelResources resources;
    };

    // The current variant's kernel of that index, when the kernel states
    // hold it too; null otherwise.
    const ComputeShaderKernel* CurrentKernel(int kernel);
    void CreateDeviceObjects();
    void ReleaseDeviceObjects();
    void FreeRuntimeData();

    std::vector<ComputeShaderVariant> m_Variants;
    std::vector<KernelState> m_Kernels;
    std::vector<uint8_t> m_ConstantData;
    uint32_t m_DirtyMask;
    int m_ConstantBufferCount; // of the variant the device objects were made for
    uint32_t m_BufferOffsets[kMaxComputeSlots];
    uint32_t m_BufferSizes[kMaxComputeSlots];
    uint32_t m_DeviceBuffers[kMaxComputeSlots];
};

void RegisterClass_ComputeShader();
