#pragma once
#include <cstdint>

// What a compute dispatch binds besides constant buffers, as the device's
// UpdateComputeResources receives it: its `textures` and `buffers` arguments
// point at this record, `samplers` at its samplers.
enum
{
    kMaxComputeSlots = 16,
    // An output slot holding a texture rather than a buffer.
    kComputeOutputIsTexture = 0x80000000u
};

struct ComputeKernelResources
{
    int textureCount;
    int textureBindPoints[kMaxComputeSlots];
    uint32_t textureValues[kMaxComputeSlots]; // texture IDs, 0 for none
    int samplerCount;
    uint32_t samplers[kMaxComputeSlots]; // bind point in the low 16 bits, sampler above
    int inBufferCount;
    int inBindPoints[kMaxComputeSlots];
    uint32_t inBufferValues[kMaxComputeSlots]; // compute buffer handles
    int outCount;
    uint32_t outBindPoints[kMaxComputeSlots]; // kComputeOutputIsTexture marks a texture
    uint32_t outBufferValues[kMaxComputeSlots];
    uint32_t outTextureValues[kMaxComputeSlots];
};
