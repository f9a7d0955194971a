/*
 * Takes texture combiners, shader programs, material properties and lights to the real device or
 * into the command stream. Combiners are handed out as client records that keep their own copy of
 * the stage descriptions, so SetTextureCombiners can resolve sheet values on the calling side and
 * pass plain arrays to SetTextureCombinersThreadable. SetShadersMainThread likewise ends in
 * SetShadersThreadable, which also notes the active stages that IsShaderActive reports. Light and
 * ambient calls update the built-in parameters on this side before they are forwarded. Creating a
 * GPU program when threaded waits for its result.
 */
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"

// --- Combiners, textures, programs ------------------------------------------------------------------

TextureCombiners* GfxDeviceClient::CreateTextureCombiners(int count, const TextureCombinerDesc* descs,
                                                          const Glintor::PropertySheet* sheet, int flags)
{
    // A count of 0 is valid, even with null descriptions, and gives a record without stages.
    if (count < 0 || (count > 0 && descs == nullptr))
        return nullptr;
    // Refused here in both modes: a serialized creation would hand the pass a
    // record whose stages the device cannot all sample.
    if (count > GetGraphicsCaps().maxTexCoords)
        return nullptr;
    // Stays null for a missing or non-threadable device, which skips the readiness test below. The
    // cast is valid only after IsThreadable has said yes.
    GfxThreadableDevice* real = m_RealDevice != nullptr && m_RealDevice->IsThreadable()
                                    ? static_cast<GfxThreadableDevice*>(m_RealDevice)
                                    : nullptr;
    if (real != nullptr && !real->IsThreadableReady())
        return nullptr;
    ClientCombinerRecord* record = new ClientCombinerRecord();
    record->count = count;
    // The descriptions are copied because later SetTextureCombiners calls read them, long after
    // the caller's array may be gone. At least one element is allocated, so the pointer is not
    // null for a count of 0.
    record->descriptions = new TextureCombinerDesc[count > 0 ? count : 1];
    if (count > 0)
        memcpy(record->descriptions, descs, sizeof(TextureCombinerDesc) * count);
    record->realCombiners = nullptr;
    if (!m_Serializing)
    {
        record->realCombiners = m_RealDevice->CreateTextureCombiners(count, record->descriptions, sheet, flags);
        // Only direct mode can report that the device refused: the copy and the record are freed
        // and the caller gets null. A serialized create returns its record before the device has
        // seen it.
        if (record->realCombiners == nullptr)
        {
            delete[] record->descriptions;
            delete record;
            return nullptr;
        }
    }
    else
    {
        MarkUnrecordable();
        // The record goes by address, giving playback the copied descriptions and a place for the
        // real combiners. The property sheet is not part of the command.
        Send<kGfxCmd_CreateTextureCombiners>(GfxCmdCreateCombiners{record, count, static_cast<uint32_t>(flags)});
    }
    return reinterpret_cast<TextureCombiners*>(record);
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    ClientCombinerRecord* record = reinterpret_cast<ClientCombinerRecord*>(combiners);
    // Clears the caller's pointer first, so a second delete through the same variable does
    // nothing.
    combiners = nullptr;
    if (record == nullptr)
        return;
    if (m_Serializing)
    {
        // Set commands already in the stream may still point to this record, so it is not freed on
        // this side.
        Send<kGfxCmd_DeleteTextureCombiners>(GfxCmdRef{record});
        return;
    }
    // The real combiners were created from record->descriptions, so they are deleted before that
    // array and the record are freed.
    m_RealDevice->DeleteTextureCombiners(record->realCombiners);
    delete[] record->descriptions;
    delete record;
}

void GfxDeviceClient::SetTextureCombiners(TextureCombiners* combiners, const Glintor::PropertySheet* sheet, const void* context)
{
    ClientCombinerRecord* record = reinterpret_cast<ClientCombinerRecord*>(combiners);
    if (record == nullptr)
        return;
    if (!m_Serializing)
    {
        m_RealDevice->SetTextureCombiners(record->realCombiners, sheet, context);
        return;
    }
    // The sheet cannot travel: the stage values are resolved here. Stages past
    // the resolved ones go out unbound, with identity tiling.
    const size_t count = record->count > 0 ? static_cast<size_t>(record->count) : 0u;
    std::vector<GpuTextureBinding> textures(count, GpuTextureBinding{});
    std::vector<Vector4f> scaleOffsets(count, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    std::vector<Vector4f> colors(count, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    ResolveTextureCombinerValues(record->count, record->descriptions, sheet, context, textures.data(),
                                 scaleOffsets.data(), colors.data());
    // A list would replay the values of today's textures and colours.
    if (m_RecordingDepth > 0)
        MarkUnrecordable();
    // The three vectors end with this method. That is enough for the stream, as the call copies
    // their contents into it before returning.
    SetTextureCombinersThreadable(combiners, textures.data(), scaleOffsets.data(), colors.data());
}

void GfxDeviceClient::SetTextureCombinersThreadable(TextureCombiners* combiners, const GpuTextureBinding* textures,
                                                    const Vector4f* scaleOffsets, const Vector4f* colors)
{
    ClientCombinerRecord* record = reinterpret_cast<ClientCombinerRecord*>(combiners);
    if (record == nullptr)
        return;
    if (!m_Serializing)
    {
        // A real device that is not threadable has no such entry point, and the call is then
        // dropped.
        if (m_RealDevice->IsThreadable())
            static_cast<GfxThreadableDevice*>(m_RealDevice)
                ->SetTextureCombinersThreadable(record->realCombiners, textures, scaleOffsets, colors);
        return;
    }
    const int count = record->count;
    // After the record come padding, one block with all bindings and then all scale-offsets, and
    // last one colour per stage. The stage count is not sent separately; it has to come from the
    // record.
    Send<kGfxCmd_SetTextureCombiners>(GfxCmdRef{record});
    // The binding block starts 16-aligned from the buffer start; the reader skips the same gap.
    const uint32_t pos = DirectStream().GetWritePosition();
    // Rounds the position up to the next multiple of 16: at 36 the gap is 12 bytes, at 48 it is 0.
    const uint32_t gap = ((pos + 15u) & ~15u) - pos;
    if (gap > 0)
        memset(DirectStream().GetWriteDataPointer(gap), 0, gap);
    // Each stage needs one binding plus four floats. If a binding took 12 bytes, two stages would
    // need 56 bytes, and the reservation would round that up to 64.
    const uint32_t blockSize = count * (sizeof(GpuTextureBinding) + 16);
    uint8_t* block = DirectStream().GetWriteDataPointer((blockSize + 15u) & ~15u);
    // Zeroing the whole block clears the padding at its end and leaves all-zero bindings when no
    // textures are given.
    memset(block, 0, (blockSize + 15u) & ~15u);
    for (int i = 0; i < count; ++i)
    {
        if (textures != nullptr)
            memcpy(block + i * sizeof(GpuTextureBinding), &textures[i], sizeof(GpuTextureBinding));
        const float identity[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        // Scale-offsets start after the last binding, not next to their own stage's binding.
        // Without an array, each stage gets scale 1 and offset 0.
        memcpy(block + count * sizeof(GpuTextureBinding) + i * 16, scaleOffsets != nullptr ? &scaleOffsets[i].x : identity, 16);
    }
    for (int i = 0; i < count; ++i)
    {
        GfxCmdFloat4 color = {{0.0f, 0.0f, 0.0f, 0.0f}};
        if (colors != nullptr)
            memcpy(color.v, &colors[i].x, 16);
        DirectStream().WriteValueType(color);
    }
    Publish();
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int colorSpace)
{
    // Either flag is enough to send the call through the stream; the device is called directly
    // only when both are clear.
    if (!(m_Threaded || m_Serializing))
    {
        m_RealDevice->SetTextureParams(texture, dim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
        return;
    }
    GfxCmdTextureParams payload = {texture.m_ID, dim, filter, wrap, anisoLevel, hasMipMap ? uint8_t(1) : uint8_t(0), {}, colorSpace};
    Send<kGfxCmd_SetTextureParams>(payload);
    Publish();
}

void GfxDeviceClient::SetShaderProperties(const MaterialPropertyBlock& properties)
{
    if (!m_Serializing)
    {
        m_RealDevice->SetShaderProperties(properties);
        return;
    }
    // Both counts go into the header, and a block is written only for a count above 0. With 2
    // descriptions and 20 values, two descriptions and then 80 bytes of values follow.
    const int descCount = properties.GetPropertyCount();
    const int valueCount = static_cast<int>(properties.GetValues().size());
    Send<kGfxCmd_SetShaderProperties>(GfxCmdInt2{descCount, valueCount});
    if (descCount > 0)
        memcpy(DirectStream().GetWriteDataPointer(descCount * sizeof(MaterialPropertyDesc)), properties.GetDescs().data(),
               descCount * sizeof(MaterialPropertyDesc));
    if (valueCount > 0)
        memcpy(DirectStream().GetWriteDataPointer(valueCount * sizeof(uint32_t)), properties.GetValues().data(),
               valueCount * sizeof(uint32_t));
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(const char* text, CreateGpuProgramOutput& output)
{
    // Without a real device the result is null; without threading the device compiles the program
    // directly.
    if (!m_Threaded || m_RealDevice == nullptr)
        return m_RealDevice != nullptr ? m_RealDevice->CreateGpuProgram(text, output) : nullptr;
    GpuProgram* result = nullptr;
    // The command points to the caller's text and output and to a local variable. All of them stay
    // valid because this call waits until the command has been answered.
    SendAndWait<kGfxCmd_CreateGpuProgram>(GfxCmdCreateGpuProgram{text, &output, &result});
    return result;
}

void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount], const Glintor::PropertySheet*,
                                           const void*)
{
    // Without parameter objects there are no values to send: bind the programs alone.
    const GpuParameterSet* params[kShaderTypeCount] = {};
    // Null parameters and values make every size in SetShadersThreadable 0, so no value blocks
    // follow the command.
    const uint8_t* values[kShaderTypeCount] = {};
    SetShadersThreadable(programs, params, values);
}

void GfxDeviceClient::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                           const GpuParameterSet* const params[kShaderTypeCount],
                                           const uint8_t* const values[kShaderTypeCount])
{
    ClientRecordingContext& context = *m_CurrentContext;
    // Stages are rebuilt from nothing on each call, so a stage with no program this time does not
    // stay active from the last one.
    memset(context.activeStages, 0, sizeof(context.activeStages));
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        const int type = programs[stage]->GetProgramType();
        // One GLSL program covers both the vertex and the fragment stage, whichever slot it sits
        // in. Any other program counts only if its type matches its slot.
        if (type == GpuProgram::kProgramTypeGLSL)
        {
            context.activeStages[kShaderVertex] = 1;
            context.activeStages[kShaderFragment] = 1;
        }
        else if (type == stage)
            context.activeStages[stage] = 1;
    }
    context.shadersSet = true;
    if (!m_Serializing)
    {
        if (m_RealDevice->IsThreadable())
            static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersThreadable(programs, params, values);
        return;
    }
    GfxCmdSetShaders header;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        header.programs[stage] = programs[stage];
        header.params[stage] = params[stage];
        // A stage has a size only if it has both a parameter set and values. This size also tells
        // the reader whether a value block follows for the stage.
        header.sizes[stage] = params[stage] != nullptr && values[stage] != nullptr ? params[stage]->GetValuesSize() : 0;
    }
    Send<kGfxCmd_SetShaders>(header);
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const uint32_t size = static_cast<uint32_t>(header.sizes[stage]);
        if (size == 0)
            continue;
        // Each block is padded to a whole cell with zeroed bytes. If a cell were 8 bytes, 20 bytes
        // of values would take 24, the last 4 of them zero.
        uint8_t* dest = DirectStream().GetWriteDataPointer(GfxCmdCellAlign(size));
        memcpy(dest, values[stage], size);
        memset(dest + size, 0, GfxCmdCellAlign(size) - size);
    }
}

bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    // The range is tested before the array is indexed, so an unknown type is simply inactive. The
    // answer reflects the latest set call on this side, even if its command has not been played.
    return type >= 0 && type < kShaderTypeCount && m_CurrentContext->activeStages[type] != 0;
}

void GfxDeviceClient::DestroyGpuProgramParameters(GpuParameterSet* params)
{
    if (!m_Serializing)
    {
        m_RealDevice->DestroyGpuProgramParameters(params);
        return;
    }
    // Replaying this from a list would destroy the same parameters again, so a recording must not
    // keep it.
    MarkUnrecordable();
    Send<kGfxCmd_DestroyGpuProgramParameters>(GfxCmdRef{params});
}

void GfxDeviceClient::DisableLights(int startLight)
{
    // Blacks out the built-in colours from startLight up to light 7: 5 clears lights 5, 6 and 7, a
    // negative start clears all eight, and 8 clears none. The start is forwarded as given, not
    // clamped.
    for (int i = startLight < 0 ? 0 : startLight; i < 8; ++i)
        m_BuiltinParams.SetVector(kShaderVecLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    if (m_Serializing)
        Send<kGfxCmd_DisableLights>(GfxCmdInt{startLight});
    else
        m_RealDevice->DisableLights(startLight);
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    // Only lights 0 to 7 exist here; any other index is ignored before it can reach the built-in
    // parameters or the stream.
    if (light < 0 || light > 7)
        return;
    // Runs in both modes and before forwarding, so the state on this side does not depend on
    // playback.
    SetupVertexLight(light, data);
    if (m_Serializing)
        Send<kGfxCmd_SetLight>(GfxCmdSetLight{light, data});
    else
        m_RealDevice->SetLight(light, data);
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    // The built-in value changes at once, while the command takes its own copy of the four floats,
    // so the caller's array is free after the call.
    m_BuiltinParams.SetVector(kShaderVecLightModelAmbient, Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
    if (m_Serializing)
        Send<kGfxCmd_SetAmbient>(GfxCmdFloat4{{ambient[0], ambient[1], ambient[2], ambient[3]}});
    else
        m_RealDevice->SetAmbient(ambient);
}
