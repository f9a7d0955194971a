/*
 * Forwards buffer, draw, skinning and batching calls either straight to the real device or as
 * commands in a stream that is played back later. Callers hold wrappers: the direct path unwraps
 * them before calling the device, while commands carry the wrapper itself, since its real buffer
 * may not exist yet at the time of the call. Index and vertex buffer methods choose their path by
 * m_Serializing, the draw, skinning and batching methods by m_Threaded. On the serialized path, a
 * buffer write is staged in wrapper memory from Begin until End sends it. Data of variable length
 * follows its command, so it must be read in the order written.
 */
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ThreadSharedObject.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"

// --- Buffers --------------------------------------------------------------------------------------------

// Index and vertex buffers behave alike: the wrappers differ only in type,
// command ids and the real device's operations.
template <DeviceCommandId Id, class Wrapper>
void GfxDeviceClient::WriteBufferUpdate(Wrapper* wrapper, int usage, int mode, size_t size, const void* data,
                                        uint32_t flags)
{
    // The flag travels in the command because the data block is optional: with null data the size
    // still goes out, but no bytes follow, and the reader must not look for them.
    const int hasData = data != nullptr ? 1 : 0;
    Send<Id>(GfxCmdUpdateBuffer{wrapper, usage, mode, static_cast<uint32_t>(size), flags, hasData});
    if (hasData)
        WriteBufferData(data, static_cast<uint32_t>(size), (flags & 1) != 0);
}

// Gives the caller plain memory to fill in place of device memory. The wrapper owns the block, and
// the pointer lasts only until the matching End, another Begin on the same buffer, or the delete.
template <class Wrapper>
void* GfxDeviceClient::StageBufferWrite(Wrapper* wrapper, size_t offset, size_t size)
{
    // Zero offset with zero size means the whole buffer. Offset 64 with size 0 is not widened: it
    // stays an empty write, and End then sends nothing for it.
    if (offset == 0 && size == 0)
        size = wrapper->GetBufferSize();
    // A Begin that was never ended leaves its block behind; it is freed here, before the pointer
    // is overwritten and the memory lost. The unsent bytes are dropped.
    ReleaseStaging(wrapper->staging, wrapper->stagingOffset, wrapper->stagingSize);
    // An empty range still gets one byte of memory, while stagingSize stays 0, so that byte can
    // never be sent.
    wrapper->staging = new uint8_t[size > 0 ? size : 1];
    wrapper->stagingOffset = offset;
    wrapper->stagingSize = size;
    return wrapper->staging;
}

template <DeviceCommandId Id, class Wrapper>
void GfxDeviceClient::WriteStagedBuffer(Wrapper* wrapper, size_t bytesWritten)
{
    // The count comes from the caller and is held to what was staged: 300 bytes reported for a
    // 256-byte block become 256. Without this the copy would read past the end of the block.
    if (bytesWritten > wrapper->stagingSize)
        bytesWritten = wrapper->stagingSize;
    // An End with no Begin before it, or with nothing written, sends no command and only resets
    // the staging fields.
    if (bytesWritten != 0 && wrapper->staging != nullptr)
    {
        // The offset is the one remembered from Begin, as End is told only how many bytes were
        // written. The bytes sent are always the first ones of the staged range.
        Send<Id>(GfxCmdWriteBuffer{wrapper, static_cast<uint32_t>(wrapper->stagingOffset),
                                           static_cast<uint32_t>(bytesWritten)});
        WriteBufferData(wrapper->staging, static_cast<uint32_t>(bytesWritten), false);
    }
    // The block goes as soon as the write call returns, so the command holds offset and size but
    // not the address of the staging memory.
    ReleaseStaging(wrapper->staging, wrapper->stagingOffset, wrapper->stagingSize);
}

// Does the part of a delete that both modes share, then returns true if the delete went out as a
// command. In that case the wrapper belongs to the reader of the stream, and the caller must not
// touch it again.
template <DeviceCommandId Id, class Wrapper>
bool GfxDeviceClient::SendBufferDelete(Wrapper* wrapper)
{
    wrapper->UnlinkFromDevice();
    ReleaseStaging(wrapper->staging, wrapper->stagingOffset, wrapper->stagingSize);
    if (!m_Serializing)
        return false;
    Send<Id>(GfxCmdRef{wrapper});
    Publish();
    return true;
}

// Returns the wrapper at once in both modes. When serializing, realBuffer is not set here: the
// command carries the wrapper's address so that the real buffer can be attached on playback. Code
// on this side must therefore not count on realBuffer after a create.
template <DeviceCommandId Id, class Wrapper, class Base>
Base* GfxDeviceClient::CreateBufferProxy(Base* (GfxDevice::*create)())
{
    Wrapper* buffer = new Wrapper();
    LinkBuffer(buffer);
    if (m_Serializing)
    {
        Send<Id>(GfxCmdRef{buffer});
        Publish();
    }
    else
        buffer->realBuffer = (m_RealDevice->*create)();
    return buffer;
}

template <DeviceCommandId Id, class Wrapper, class Base>
void GfxDeviceClient::UpdateBufferProxy(Base* buffer, int usage, int mode, size_t size, const void* data,
                                        uint32_t flags, void (GfxDevice::*update)(Base*, int, int, size_t, const void*, uint32_t))
{
    Wrapper* wrapper = static_cast<Wrapper*>(buffer);
    // The parameters are recorded on the calling side in both modes, without waiting for the
    // command to be played.
    wrapper->SetParams(usage, mode, size);
    if (m_Serializing)
        WriteBufferUpdate<Id>(wrapper, usage, mode, size, data, flags);
    else
        (m_RealDevice->*update)(wrapper->realBuffer, usage, mode, size, data, flags);
}

template <class Wrapper, class Base>
void* GfxDeviceClient::BeginBufferProxyWrite(Base* buffer, size_t offset, size_t size, void* (GfxDevice::*begin)(Base*, size_t, size_t))
{
    Wrapper* wrapper = static_cast<Wrapper*>(buffer);
    // In direct mode the pointer comes from the real device and no staging is made, so the
    // matching End must run in the same mode as this Begin.
    if (!m_Serializing)
        return (m_RealDevice->*begin)(wrapper->realBuffer, offset, size);
    return StageBufferWrite(wrapper, offset, size);
}

template <DeviceCommandId Id, class Wrapper, class Base>
void GfxDeviceClient::EndBufferProxyWrite(Base* buffer, size_t bytesWritten, void (GfxDevice::*end)(Base*, size_t))
{
    Wrapper* wrapper = static_cast<Wrapper*>(buffer);
    if (m_Serializing)
        WriteStagedBuffer<Id>(wrapper, bytesWritten);
    else
        (m_RealDevice->*end)(wrapper->realBuffer, bytesWritten);
}

template <DeviceCommandId Id, class Wrapper, class Base>
void GfxDeviceClient::DeleteBufferProxy(Base* buffer, void (GfxDevice::*remove)(Base*))
{
    Wrapper* wrapper = static_cast<Wrapper*>(buffer);
    // The null test comes first, so deleting null does nothing. If the command was sent, cleanup
    // ends here, because queued commands may still name this wrapper.
    if (wrapper == nullptr || SendBufferDelete<Id>(wrapper))
        return;
    // Only direct mode gets this far, with the wrapper already unlinked and its staging freed. The
    // real buffer goes before the wrapper, which holds the only pointer to it used here.
    if (wrapper->realBuffer != nullptr)
        (m_RealDevice->*remove)(wrapper->realBuffer);
    delete wrapper;
}

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    return CreateBufferProxy<kGfxCmd_CreateIndexBuffer, ThreadedIndexBuffer, IndexBuffer>(&GfxDevice::CreateIndexBuffer);
}

void GfxDeviceClient::UpdateIndexBuffer(IndexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags)
{
    UpdateBufferProxy<kGfxCmd_UpdateIndexBuffer, ThreadedIndexBuffer>(buffer, usage, mode, size, data, flags,
                                           &GfxDevice::UpdateIndexBuffer);
}

void* GfxDeviceClient::BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t size)
{
    return BeginBufferProxyWrite<ThreadedIndexBuffer>(buffer, offset, size, &GfxDevice::BeginIndexBufferWrite);
}

void GfxDeviceClient::EndIndexBufferWrite(IndexBuffer* buffer, size_t bytesWritten)
{
    EndBufferProxyWrite<kGfxCmd_WriteIndexBuffer, ThreadedIndexBuffer>(buffer, bytesWritten, &GfxDevice::EndIndexBufferWrite);
}

void GfxDeviceClient::DeleteIndexBuffer(IndexBuffer* buffer)
{
    DeleteBufferProxy<kGfxCmd_DeleteIndexBuffer, ThreadedIndexBuffer>(buffer, &GfxDevice::DeleteIndexBuffer);
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    return CreateBufferProxy<kGfxCmd_CreateVertexBuffer, ThreadedVertexBuffer, VertexBuffer>(&GfxDevice::CreateVertexBuffer);
}

void GfxDeviceClient::UpdateVertexBuffer(VertexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags)
{
    UpdateBufferProxy<kGfxCmd_UpdateVertexBuffer, ThreadedVertexBuffer>(buffer, usage, mode, size, data, flags,
                                            &GfxDevice::UpdateVertexBuffer);
}

void* GfxDeviceClient::BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size)
{
    return BeginBufferProxyWrite<ThreadedVertexBuffer>(buffer, offset, size, &GfxDevice::BeginVertexBufferWrite);
}

void GfxDeviceClient::EndVertexBufferWrite(VertexBuffer* buffer, size_t bytesWritten)
{
    EndBufferProxyWrite<kGfxCmd_WriteVertexBuffer, ThreadedVertexBuffer>(buffer, bytesWritten, &GfxDevice::EndVertexBufferWrite);
}

void GfxDeviceClient::DeleteVertexBuffer(VertexBuffer* buffer)
{
    DeleteBufferProxy<kGfxCmd_DeleteVertexBuffer, ThreadedVertexBuffer>(buffer, &GfxDevice::DeleteVertexBuffer);
}

// Takes the three fields by reference and clears them together, so a second release finds null,
// which delete[] ignores, and a later End finds a staged size of 0.
void GfxDeviceClient::ReleaseStaging(uint8_t*& staging, size_t& offset, size_t& size)
{
    delete[] staging;
    staging = nullptr;
    offset = 0;
    size = 0;
}

void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                  const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  const VertexInputBindings& bindings)
{
    // Negative counts are refused before any size is computed from them; multiplied by sizeof, -1
    // would turn into a huge unsigned byte count. Zero is let through and sends a header with
    // nothing after it.
    if (streamCount < 0 || rangeCount < 0)
        return;
    if (!m_Threaded)
    {
        // The caller's streams are const and hold wrappers, so the real pointers go into a local
        // array. It has room for twice kMaxStreams entries, and streams beyond that are left out
        // of the draw.
        VertexStreamSource real[MeshDrawBuffers::kMaxStreams * 2];
        const int count = streamCount < int(sizeof(real) / sizeof(real[0])) ? streamCount : int(sizeof(real) / sizeof(real[0]));
        for (int i = 0; i < count; ++i)
            real[i] = VertexStreamSource{RealVertexBuffer(streams[i].buffer), streams[i].stride};
        m_RealDevice->DrawBuffers(RealIndexBuffer(indexBuffer), real, count, ranges, rangeCount, RealDeclaration(declaration),
                                  bindings);
        return;
    }
    {
        // The header, streams and ranges are written with the position in registers.
        CommandStreamBuffer::WriteCursor out(DirectStream());
        // The header states how many stream and range records follow. With 2 streams and 3 ranges,
        // the reader meets the header, two stream records and then three ranges in one block.
        out.WritePair(int32_t(kGfxCmd_DrawBuffers),
                      GfxCmdDrawBuffersHeader{indexBuffer, streamCount, rangeCount, declaration, bindings});
        // Buffers are written as wrappers here, not unwrapped as on the direct path, because a
        // create command for one of them may still be waiting in the stream.
        for (int i = 0; i < streamCount; ++i)
            out.Write(GfxCmdDrawStream{streams[i].buffer, streams[i].stride});
        // The same block either way; the common single range is a fixed-size copy, not a library call.
        if (rangeCount == 1)
            out.Write(ranges[0]);
        else if (rangeCount > 1)
            memcpy(out.Reserve(rangeCount * sizeof(DrawBuffersRange)), ranges, rangeCount * sizeof(DrawBuffersRange));
    }
    // Stands outside the block above so that the cursor, which held the write position, is gone
    // before the commands are published.
    Publish();
}

void GfxDeviceClient::ScheduleSkinningJobs(JobFunc* function, SkinningJobRecord* jobs, int count)
{
    if (!m_Threaded)
    {
        // The caller's own records are changed in place: after a direct call they hold real
        // buffers instead of wrappers, so the same array must not be unwrapped a second time.
        for (int i = 0; i < count; ++i)
            jobs[i].buffer = RealVertexBuffer(jobs[i].buffer);
        m_RealDevice->ScheduleSkinningJobs(function, jobs, count);
        return;
    }
    // The count goes first, and one record per job follows it. The records are copied by value, so
    // the job array is not needed for playback; the function is passed as a plain address.
    Send<kGfxCmd_ScheduleSkinningJobs>(GfxCmdScheduleSkinning{reinterpret_cast<const void*>(function), count});
    for (int i = 0; i < count; ++i)
        DirectStream().WriteValueType(
            GfxCmdSkinJob{jobs[i].jobIndex, jobs[i].destinationAddress, jobs[i].buffer, jobs[i].writeOffset, jobs[i].writeSize});
    Publish();
}

void GfxDeviceClient::WaitSkinningJob(uint32_t fence)
{
    if (!m_Threaded)
    {
        m_RealDevice->WaitSkinningJob(fence);
        return;
    }
    // Only the low 24 bits of the fence are sent: 0x02000005 travels as 5. The direct path hands
    // on the full value.
    Send<kGfxCmd_WaitSkinningJob>(GfxCmdInt{static_cast<int32_t>(fence & 0xFFFFFFu)});
}

void GfxDeviceClient::WaitAllSkinningJobs()
{
    // Unlike the wait for a single fence, this may be called with no real device, and then does
    // nothing.
    if (m_RealDevice == nullptr)
        return;
    if (!m_Threaded)
    {
        m_RealDevice->WaitAllSkinningJobs();
        return;
    }
    // The wait is itself a command and takes effect at its place in the stream. The caller does
    // not wait here for the jobs to finish.
    Send<kGfxCmd_WaitAllSkinningJobs>();
    Publish();
}

// --- Batching and statistics hooks -----------------------------------------------------------------------

void GfxDeviceClient::AddBatchStats(int primitives, int vertices, int ranges)
{
    // Sent as a command, the counts keep their order relative to the batches and draws around
    // them.
    if (m_Threaded)
        Send<kGfxCmd_AddBatchStats>(GfxCmdInt3{primitives, vertices, ranges});
    else
        m_RealDevice->AddBatchStats(primitives, vertices, ranges);
}

// Opens a batch that the mesh, billboard or sprite calls fill and EndDynamicBatching closes.
// Stream order keeps these steps in sequence on playback.
void GfxDeviceClient::BeginDynamicBatching(const VertexInputBindings& bindings, uint32_t channelMask, uint32_t stride,
                                           VertexDeclaration* declaration, uint32_t vertexCount, uint32_t indexCount,
                                           int topology)
{
    if (!m_Threaded)
    {
        // The declaration is the only argument that needs unwrapping for the real device; the
        // command sends it as the caller gave it.
        m_RealDevice->BeginDynamicBatching(bindings, channelMask, stride, RealDeclaration(declaration), vertexCount,
                                           indexCount, topology);
        return;
    }
    Send<kGfxCmd_BeginDynamicBatching>(GfxCmdBeginBatching{bindings, channelMask, stride, declaration, vertexCount, indexCount, topology});
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, int flags)
{
    if (!m_Threaded)
    {
        m_RealDevice->DynamicBatchMesh(matrix, source, firstVertex, vertexCount, indices, indexCount, flags);
        return;
    }
    // The matrix, strides and layout are copied into the payload, but the indices go as a pointer.
    // The index array must stay alive and unchanged until the command has been played.
    GfxCmdBatchMesh payload;
    payload.matrix = matrix;
    for (int i = 0; i < 4; ++i)
    {
        payload.streams[i] = source.streams[i];
        payload.strides[i] = source.strides[i];
    }
    payload.layout = source.layout;
    payload.firstVertex = firstVertex;
    payload.vertexCount = vertexCount;
    payload.indices = indices;
    payload.indexCount = indexCount;
    payload.flags = flags;
    Send<kGfxCmd_DynamicBatchMesh>(payload);
    Publish();
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (!m_Threaded)
    {
        m_RealDevice->EndDynamicBatching(transformType);
        return;
    }
    Send<kGfxCmd_EndDynamicBatching>(GfxCmdInt{transformType});
    Publish();
}

void GfxDeviceClient::DynamicBatchBillboards(const void* items, int itemCount, const void* templates, int count,
                                             BillboardWriter writer)
{
    if (!m_Threaded)
    {
        m_RealDevice->DynamicBatchBillboards(items, itemCount, templates, count, writer);
        return;
    }
    // Negative counts become 0 before they reach the header or a size calculation. Left alone, a
    // count of -1 would become 4294967292 bytes in the 32-bit multiplication below.
    itemCount = itemCount > 0 ? itemCount : 0;
    count = count > 0 ? count : 0;
    Send<kGfxCmd_DynamicBatchBillboards>(GfxCmdBatchBillboards{itemCount, count, reinterpret_cast<const void*>(writer)});
    // items is read as an array of pointers. The pointers are copied into the stream, but what
    // they point to is not, so the items must outlive playback.
    for (int i = 0; i < itemCount; ++i)
        DirectStream().WriteValueType(GfxCmdRef{static_cast<const void* const*>(items)[i]});
    // Each template entry takes 4 bytes, so a count of 6 sends 24 bytes.
    WriteBufferData(templates, uint32_t(count) * 4u, false);
}

void GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f& matrix, const void* vertices, uint32_t vertexCount,
                                         const uint16_t* indices, uint32_t indexCount, uint32_t color)
{
    if (!m_Threaded)
    {
        m_RealDevice->DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
        return;
    }
    // The matrix and colour travel by value, the vertices and indices as pointers, so both arrays
    // must last until the sprite has been played.
    Send<kGfxCmd_DynamicBatchSprite>(GfxCmdBatchSprite{matrix, vertices, vertexCount, indices, indexCount, color});
    Publish();
}

void GfxDeviceClient::AddDrawCallStats(int primitives, int vertices, int objects)
{
    if (m_Threaded)
        Send<kGfxCmd_AddDrawCallStats>(GfxCmdInt3{primitives, vertices, objects});
    else
        m_RealDevice->AddDrawCallStats(primitives, vertices, objects);
}

void GfxDeviceClient::AddImmediateDrawStats()
{
    if (m_Threaded)
        Send<kGfxCmd_AddImmediateDrawStats>();
    else
        m_RealDevice->AddImmediateDrawStats();
}

// --- Shared data and skinning ------------------------------------------------------------------------------

void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    // The release takes its turn in the stream, after commands already queued that may still use
    // the data. Releasing at once could free it under them. Without threading or a real device,
    // the base class does the release directly.
    if (m_Threaded && m_RealDevice != nullptr)
        Send<kGfxCmd_ReleaseSharedMeshData>(GfxCmdRef{data});
    else
        GfxDevice::ReleaseSharedMeshData(data);
}

void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    // Follows the same ordering rule as the mesh data: queued commands that use the texture data
    // come before its release.
    if (m_Threaded && m_RealDevice != nullptr)
        Send<kGfxCmd_ReleaseSharedTextureData>(GfxCmdRef{data});
    else
        GfxDevice::ReleaseSharedTextureData(data);
}

// Works like CreateBufferProxy, with the real buffer left to playback when threaded, but the
// wrapper is not linked to the device, so the delete has nothing to unlink.
GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    ThreadedGPUSkinPoseBuffer* buffer = new ThreadedGPUSkinPoseBuffer();
    if (m_Threaded)
    {
        Send<kGfxCmd_CreateGPUSkinPoseBuffer>(GfxCmdRef{buffer});
        Publish();
    }
    else
        buffer->realBuffer = m_RealDevice->CreateGPUSkinPoseBuffer();
    return buffer;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    ThreadedGPUSkinPoseBuffer* wrapper = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    if (wrapper == nullptr)
        return;
    if (m_Threaded)
    {
        // Earlier pose or skinning commands may still name the wrapper, so it is handed over with
        // this command and not deleted here.
        Send<kGfxCmd_DeleteGPUSkinPoseBuffer>(GfxCmdRef{wrapper});
        Publish();
        return;
    }
    if (wrapper->realBuffer != nullptr)
        m_RealDevice->DeleteGPUSkinPoseBuffer(wrapper->realBuffer);
    delete wrapper;
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
    ThreadedGPUSkinPoseBuffer* wrapper = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    if (wrapper == nullptr || boneCount < 0)
        return;
    // The count is kept on the wrapper at once, while the matrices may reach the real buffer
    // later. Zero bones is accepted; a negative count was refused above, before it could become a
    // byte size.
    wrapper->boneCount = boneCount;
    if (!m_Threaded)
    {
        m_RealDevice->UpdateSkinPoseBuffer(wrapper->realBuffer, bones, boneCount);
        return;
    }
    Send<kGfxCmd_UpdateSkinPoseBuffer>(GfxCmdPoseUpdate{wrapper, boneCount});
    // The header gives the number of bones, not bytes. If a matrix takes 64 bytes, 30 bones make a
    // block of 1920 bytes.
    WriteBufferData(bones, static_cast<uint32_t>(boneCount) * sizeof(Matrix4x4f), false);
    Publish();
}

void GfxDeviceClient::RunGpuSkinning(const VertexStreamSource& source, VertexBuffer* boneInfo, GPUSkinPoseBuffer* pose,
                                     VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                                     bool runNow)
{
    if (!m_Threaded)
    {
        // Every buffer argument must be unwrapped for the real device, including the one inside
        // source, which is const and so is rebuilt as a local.
        VertexStreamSource real = {RealVertexBuffer(source.buffer), source.stride};
        m_RealDevice->RunGpuSkinning(real, RealVertexBuffer(boneInfo), RealPoseBuffer(pose), RealVertexBuffer(destination),
                                     vertexCount, bonesPerVertex, channelMask, runNow);
        return;
    }
    // The bool is written as an explicit 0 or 1 byte with zeroed padding, which gives the payload
    // fixed contents.
    Send<kGfxCmd_RunGpuSkinning>(GfxCmdGpuSkinning{source.buffer, source.stride, boneInfo, pose, destination, vertexCount, bonesPerVertex,
                                   channelMask, GfxCmdBool{runNow ? uint8_t(1) : uint8_t(0), {}}});
    Publish();
}
