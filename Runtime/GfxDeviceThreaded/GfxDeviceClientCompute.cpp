/*
 * Passes compute calls to the real device, or writes them to the command stream with their
 * variable-sized data behind the fixed payload. A compute program is handed out as the address of
 * a heap cell that holds the device's handle, so the caller has a usable value before the create
 * command is played. Create, dispatch and destroy share that cell, and stream order keeps it alive
 * between them. Reading a buffer back is the one call here that waits for its answer.
 */
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include <cstddef>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"

// --- Compute (no device here implements it; the commands keep the stream whole) ---------------------------------

void GfxDeviceClient::SetComputeBufferData(uint32_t id, const void* data, size_t size)
{
    if (!m_Serializing)
    {
        m_RealDevice->SetComputeBufferData(id, data, size);
        return;
    }
    // The upload carries the bytes of this one call, and a display list would replay them later,
    // so any recording is marked first.
    MarkUnrecordable();
    Send<kGfxCmd_SetComputeBufferData>(GfxCmdComputeData{id, static_cast<uint32_t>(size)});
    WriteStreamedData(data, static_cast<uint32_t>(size));
    Publish();
}

void GfxDeviceClient::GetComputeBufferData(uint32_t id, void* destination, size_t size)
{
    // The caller expects the bytes on return, so the path depends on who can answer now and not on
    // whether calls are being serialized.
    if (!AnswersOnWorker())
    {
        m_RealDevice->GetComputeBufferData(id, destination, size);
        return;
    }
    // The command holds the caller's own destination pointer. That works only because this call
    // does not return until the command has been answered.
    SendAndWait<kGfxCmd_GetComputeBufferData>(GfxCmdComputeRead{id, static_cast<uint32_t>(size), destination});
}

intptr_t GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    // The cell starts at 0 and is what the caller receives, so the returned value is nonzero even
    // while the handle inside is still 0. A nonzero result does not prove that the device made a
    // program.
    intptr_t* handle = new intptr_t(0);
    if (!m_Serializing)
    {
        *handle = m_RealDevice->CreateComputeProgram(code, codeSize);
        return reinterpret_cast<intptr_t>(handle);
    }
    MarkUnrecordable();
    // The cell's address goes with the command, so that the handle can be stored there on
    // playback.
    Send<kGfxCmd_CreateComputeProgram>(GfxCmdComputeProgram{handle, static_cast<uint32_t>(codeSize)});
    WriteStreamedData(code, static_cast<uint32_t>(codeSize));
    Publish();
    return reinterpret_cast<intptr_t>(handle);
}

void GfxDeviceClient::DestroyComputeProgram(intptr_t& program)
{
    intptr_t* handle = reinterpret_cast<intptr_t*>(program);
    // The caller's variable is cleared before anything else, so destroying the same variable twice
    // ends at the null test.
    program = 0;
    if (handle == nullptr)
        return;
    if (m_Serializing)
    {
        // Queued create and dispatch commands may still use the cell, so it is passed on with this
        // command and not deleted here.
        Send<kGfxCmd_DestroyComputeProgram>(GfxCmdRef{handle});
        return;
    }
    m_RealDevice->DestroyComputeProgram(*handle);
    delete handle;
}

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, uint32_t* outIDs)
{
    if (count <= 0)
        return;
    if (!m_Serializing)
    {
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, outIDs);
        return;
    }
    // The ids stay 0: no device here makes constant buffers.
    for (int i = 0; i < count; ++i)
        outIDs[i] = 0;
    Send<kGfxCmd_CreateComputeConstantBuffers>(GfxCmdInt{count});
    // The sizes are copied one by one behind the count: three buffers give the count 3 and then
    // three 32-bit values.
    for (int i = 0; i < count; ++i)
        DirectStream().WriteValueType(sizes[i]);
    Publish();
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, const uint32_t* ids)
{
    if (count <= 0)
        return;
    if (!m_Serializing)
    {
        m_RealDevice->DestroyComputeConstantBuffers(count, ids);
        return;
    }
    // The ids follow the count by value, so the caller's array may change after the call.
    Send<kGfxCmd_DestroyComputeConstantBuffers>(GfxCmdInt{count});
    for (int i = 0; i < count; ++i)
        DirectStream().WriteValueType(ids[i]);
    Publish();
}

void GfxDeviceClient::DestroyComputeBuffer(uint32_t id)
{
    // Id 0 stands for no buffer, so there is nothing to destroy in either mode.
    if (id == 0)
        return;
    if (m_Serializing)
        Send<kGfxCmd_DestroyComputeBuffer>(GfxCmdInt{int32_t(id)});
    else
        m_RealDevice->DestroyComputeBuffer(id);
}

// Writes the count and dirty mask, one record per buffer with id, size and offset-and-binding, the
// total data size, and last the data itself. The reader has to follow the same order.
void GfxDeviceClient::UpdateComputeConstantBuffers(int count, const uint32_t* ids, uint32_t dirtyMask, const uint8_t* data,
                                                   const uint32_t* sizes, const uint32_t* offsetsAndBindings)
{
    if (count <= 0)
        return;
    if (!m_Serializing)
    {
        m_RealDevice->UpdateComputeConstantBuffers(count, ids, dirtyMask, data, sizes, offsetsAndBindings);
        return;
    }
    Send<kGfxCmd_UpdateComputeConstantBuffers>(GfxCmdInt2{count, int32_t(dirtyMask)});
    uint32_t dataSize = 0;
    for (int i = 0; i < count; ++i)
    {
        DirectStream().WriteValueType(GfxCmdInt3{int32_t(ids[i]), int32_t(sizes[i]), int32_t(offsetsAndBindings[i])});
        // The sizes add up to the length of the joined data: 64, 128 and 16 make 208. The dirty
        // mask is only passed on and leaves no buffer out of the sum.
        dataSize += sizes[i];
    }
    DirectStream().WriteValueType(dataSize);
    WriteStreamedData(data, data != nullptr ? dataSize : 0);
    Publish();
}

void GfxDeviceClient::UpdateComputeResources(int textureCount, const void* textures, const void* samplers, int bufferCount,
                                             const void* buffers)
{
    if (m_Serializing)
    {
        // Only the array addresses are sent, so the textures, samplers and buffers arrays must
        // stay valid until playback.
        Send<kGfxCmd_UpdateComputeResources>(GfxCmdComputeResources{textureCount, textures, samplers, bufferCount, buffers});
        Publish();
    }
    else
        m_RealDevice->UpdateComputeResources(textureCount, textures, samplers, bufferCount, buffers);
}

void GfxDeviceClient::DispatchComputeProgramIndirect(uint32_t handle)
{
    // This handle is a plain 32-bit value, not the address of a cell as in DispatchComputeProgram,
    // and 0 means there is nothing to dispatch.
    if (handle == 0)
        return;
    if (m_Serializing)
        Send<kGfxCmd_DispatchComputeProgramIndirect>(GfxCmdInt{int32_t(handle)});
    else
        m_RealDevice->DispatchComputeProgramIndirect(handle);
}

void GfxDeviceClient::DispatchComputeProgram(intptr_t program, int threadsX, int threadsY, int threadsZ)
{
    const intptr_t* handle = reinterpret_cast<const intptr_t*>(program);
    if (handle == nullptr)
        return;
    // The command carries the cell's address and not its contents, because the cell may still read
    // 0 until the create command ahead of it has been played. Only the direct path reads the
    // handle here.
    if (m_Serializing)
        Send<kGfxCmd_DispatchComputeProgram>(GfxCmdDispatch{program, threadsX, threadsY, threadsZ});
    else
        m_RealDevice->DispatchComputeProgram(*handle, threadsX, threadsY, threadsZ);
}
