/*
 * Hands a pass's programs to the device along one of two paths. A device that is not threadable
 * gets the sheet and context directly; for a threadable one the values of each stage are first
 * packed one after another into a shared buffer, and the device receives a pointer into it for
 * each stage.
 */
#include "Runtime/GfxDevice/GraphicsHelper.h"

#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace GraphicsHelper
{
void SetShaders(GfxDevice& device, GpuProgram* const programs[kShaderTypeCount],
                GpuParameterSet* const params[kShaderTypeCount], const Glintor::PropertySheet* sheet,
                const void* context)
{
    GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device);
    if (threadable == nullptr)
    {
        device.SetShadersMainThread(programs, sheet, context);
        return;
    }
    // One buffer for every call: the device consumes the values before the
    // next pass is set up (main thread only).
    static dynamic_array<uint8_t> s_Values(kMemGfxDevice);
    s_Values.clear();
    size_t offsets[kShaderTypeCount] = {};
    bool prepared[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (programs[stage] == nullptr || params[stage] == nullptr)
            continue;
        // Offsets are kept rather than pointers, because the buffer can move as later stages add
        // their values.
        offsets[stage] = s_Values.size();
        params[stage]->PrepareValues(sheet, context, device.GetBuiltinParamValues(), s_Values, nullptr, nullptr);
        prepared[stage] = true;
    }
    // Pointers are taken only now that the buffer has its final size. The prepared flag tells a
    // skipped stage, which gets null, from one that really starts at offset 0.
    const uint8_t* values[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        values[stage] = prepared[stage] ? s_Values.data() + offsets[stage] : nullptr;
    const GpuParameterSet* constParams[kShaderTypeCount];
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        constParams[stage] = params[stage];
    threadable->SetShadersThreadable(programs, constParams, values);
}
}
