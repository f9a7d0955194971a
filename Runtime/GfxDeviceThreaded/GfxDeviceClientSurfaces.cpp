/*
 * Carries surface and texture calls from the calling thread to the real device. Where the device
 * runs behind the command stream, a call becomes a command, with any bulk data written right after
 * it; otherwise it goes straight to m_RealDevice. Callers hold ClientSurfaceRecords instead of
 * real surfaces, so a create call can return before the real surface exists, and the records are
 * translated before the device sees them. The active slots, viewport and cubemap face are mirrored
 * here, so asking for the active color surface needs no answer from the worker.
 */
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include <cstddef>

#include "Runtime/Core/Logging/LogAssert.h"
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

// --- Render surfaces ----------------------------------------------------------------------------------------

namespace
{
// The engine's record of a new surface; its real surface is still to be made.
ClientSurfaceRecord* NewClientSurfaceRecord(TextureID texture, int width, int height, int samples, TextureDimension dim,
                                            int format, uint32_t createFlags, bool colorSurface)
{
    ClientSurfaceRecord* record = new ClientSurfaceRecord();
    // Runs before the assignments, so that no default it sets can overwrite the caller's values.
    InitRenderSurface(*record);
    record->textureID = texture;
    record->width = width;
    record->height = height;
    record->samples = samples;
    record->dimension = dim;
    record->format = format;
    record->flags = createFlags;
    record->colorSurface = colorSurface;
    // Stays null until the real device has made its surface: at once on the direct path, otherwise
    // when the worker gets to the create command.
    record->realSurface = nullptr;
    record->useState = 0;
    return record;
}
}

// Returns the record at once. When serializing, the record's address travels in the command so
// that the real surface can be attached to it later; commands that use the surface come after this
// one in the stream and therefore run after the creation.
RenderSurfaceBase* GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                             TextureDimension dim, int format, uint32_t createFlags)
{
    ClientSurfaceRecord* record = NewClientSurfaceRecord(texture, width, height, samples, dim, format, createFlags, true);
    record->depth = depth;
    if (m_Serializing)
        Send<kGfxCmd_CreateRenderColorSurface>(GfxCmdCreateColorSurface{record, texture.m_ID, width, height, samples, depth, dim, format, createFlags});
    else
        record->realSurface = m_RealDevice->CreateRenderColorSurface(texture, width, height, samples, depth, dim, format, createFlags);
    return record;
}

// Works like the color version, except that the record is marked as no color surface, its format
// is the depth format, and its depth field keeps the initial value.
RenderSurfaceBase* GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                             TextureDimension dim, int depthFormat, uint32_t createFlags)
{
    ClientSurfaceRecord* record = NewClientSurfaceRecord(texture, width, height, samples, dim, depthFormat, createFlags, false);
    if (m_Serializing)
        Send<kGfxCmd_CreateRenderDepthSurface>(GfxCmdCreateDepthSurface{record, texture.m_ID, width, height, samples, dim, depthFormat, createFlags});
    else
        record->realSurface = m_RealDevice->CreateRenderDepthSurface(texture, width, height, samples, dim, depthFormat, createFlags);
    return record;
}

// Takes the caller's pointer by reference and clears it in every case. A null pointer or a
// back-buffer record ends the call there, with nothing destroyed.
void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    ClientSurfaceRecord* record = static_cast<ClientSurfaceRecord*>(surface);
    surface = nullptr;
    if (record == nullptr || record->backBuffer)
        return;
    // The slots must not keep a record that is about to be deleted, since the next
    // SetRenderTargets may read through them.
    for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        if (m_ActiveColor[i] == record)
            m_ActiveColor[i] = nullptr;
    if (m_ActiveDepth == record)
        m_ActiveDepth = nullptr;
    if (m_Serializing)
    {
        // Commands already in the stream may still name this record, so the worker deletes it once
        // it gets here. Nothing on this side may touch the record after the send.
        Send<kGfxCmd_DestroyRenderSurface>(GfxCmdRef{record});
        return;
    }
    // On the direct path the real surface goes first and the record after it, as the record holds
    // the only pointer used to reach it. A record without a real surface is simply deleted.
    if (record->realSurface != nullptr)
        m_RealDevice->DestroyRenderSurface(record->realSurface);
    delete record;
}

// Where RealSurface yields nothing, the device's own back buffer stands in, so an empty color slot
// within the count means the back buffer.
RenderSurfaceBase* GfxDeviceClient::RealColorSurface(RenderSurfaceBase* surface) const
{
    RenderSurfaceBase* real = RealSurface(surface);
    return real != nullptr ? real : m_RealDevice->GetBackBufferColorSurface();
}

// The same rule for depth, with the back buffer's depth surface as the substitute.
RenderSurfaceBase* GfxDeviceClient::RealDepthSurface(RenderSurfaceBase* surface) const
{
    RenderSurfaceBase* real = RealSurface(surface);
    return real != nullptr ? real : m_RealDevice->GetBackBufferDepthSurface();
}

// Ignores null, so callers can pass empty slots without testing them.
void GfxDeviceClient::SetUseState(RenderSurfaceBase* surface, int state)
{
    if (surface != nullptr)
        static_cast<ClientSurfaceRecord*>(surface)->useState = state;
}

void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup)
{
    int count = setup.colorCount;
    // Keeps the count within the slot arrays, which the loops below index with it: -1 becomes 0,
    // and anything above kMaxColorSurfaces becomes that maximum.
    if (count < 0)
        count = 0;
    if (count > RenderTargetSetup::kMaxColorSurfaces)
        count = RenderTargetSetup::kMaxColorSurfaces;
    // Has to run before the slots are overwritten, because it compares the old targets with the
    // new ones.
    if (StatsTiming())
    {
        for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        {
            ClientSurfaceRecord* active = static_cast<ClientSurfaceRecord*>(m_ActiveColor[i]);
            // The comparison is slot by slot. Going from surfaces {A, B} to {B}, A is replaced in
            // slot 0 and slot 1 falls beyond the count, so both are treated as left. A use state
            // of 0 stays 0; any other value becomes 3.
            if (active != nullptr && (i >= count || setup.color[i] != active) && active->useState != 0)
                active->useState = 3;
        }
        ClientSurfaceRecord* depth = static_cast<ClientSurfaceRecord*>(m_ActiveDepth);
        if (depth != nullptr && setup.depth != depth && depth->useState != 0)
            depth->useState = 3;
    }
    // Slots from the count on are cleared, so nothing stays behind from an earlier setup with more
    // targets.
    for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
    m_ActiveColorCount = count;
    m_CubemapFace = setup.cubemapFace;
    // As on the devices, a new target starts with all of itself as the viewport.
    const RenderSurfaceBase* whole = count > 0 && setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    // A 1024 by 512 surface in slot 0 gives (0, 0, 1024, 512). A depth-only setup takes the depth
    // surface's size, and a setup without surfaces gives a default RectInt.
    m_Viewport = whole != nullptr ? RectInt(0, 0, whole->width, whole->height) : RectInt();
    const RenderSurfaceBase* color0 = setup.color[0];
    // A mismatch is only reported; the targets are still set. Back buffers and missing surfaces
    // are left out of the check.
    if (count > 0 && color0 != nullptr && !color0->backBuffer && setup.depth != nullptr && !setup.depth->backBuffer &&
        (color0->width != setup.depth->width || color0->height != setup.depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (m_Serializing)
    {
        // The records go into the stream untranslated, because their real surfaces may not have
        // been made yet; DecodeSetRenderTargets translates them when it runs.
        Send<kGfxCmd_SetRenderTargets>(setup);
        Publish();
        return;
    }
    // Translation works on a copy, since the device must get real surfaces while the caller's
    // setup stays as it was.
    RenderTargetSetup real = setup;
    for (int i = 0; i < count; ++i)
        real.color[i] = RealColorSurface(setup.color[i]);
    real.depth = RealDepthSurface(setup.depth);
    m_RealDevice->SetRenderTargets(real);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase* surface)
{
    // Set on this side right away, possibly long before the worker discards anything. A later
    // SetRenderTargets then leaves the state at 0.
    SetUseState(surface, 0);
    if (m_Serializing)
        Send<kGfxCmd_DiscardContents>(GfxCmdRef{surface});
    else
        m_RealDevice->DiscardContents(RealSurface(surface));
}

void GfxDeviceClient::NoteActiveSurfaces()
{
    for (int i = 0; i < m_ActiveColorCount; ++i)
        SetUseState(m_ActiveColor[i], 0);
    SetUseState(m_ActiveDepth, 0);
}

void GfxDeviceClient::NoteRenderSurface(RenderSurfaceBase* surface)
{
    SetUseState(surface, 0);
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    // Answers with the client's record, not the real surface. An index out of range gives null,
    // and so does a slot the last setup did not fill.
    return index >= 0 && index < RenderTargetSetup::kMaxColorSurfaces ? m_ActiveColor[index] : nullptr;
}

bool GfxDeviceClient::IsTextureSizeSupported(int width, int height) const
{
    // Asks the real device directly, without a command; while there is none, the base class
    // answers.
    return m_RealDevice != nullptr ? m_RealDevice->IsTextureSizeSupported(width, height)
                                   : GfxDevice::IsTextureSizeSupported(width, height);
}

// --- Textures --------------------------------------------------------------------------------------------------

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    if (!m_Serializing)
    {
        m_RealDevice->RegisterNativeTexture(texture, nativeTexture);
        return;
    }
    Send<kGfxCmd_RegisterNativeTexture>(GfxCmdNativeTexture{texture.m_ID, nativeTexture, 0});
    Publish();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (!m_Serializing)
    {
        m_RealDevice->UnregisterNativeTexture(texture);
        return;
    }
    Send<kGfxCmd_UnregisterNativeTexture>(GfxCmdInt{static_cast<int32_t>(texture.m_ID)});
    Publish();
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t dataSize, int width,
                                      int height, int format, int mipCount, uint32_t uploadFlags, int usage, int colorSpace)
{
    if (!(m_Threaded || m_Serializing))
    {
        m_RealDevice->UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags, usage, colorSpace);
        return;
    }
    MarkUnrecordable();
    // The command goes first and the data right behind it, the order in which
    // DecodeUploadTexture2D reads them. Bit 0 of uploadFlags makes the worker expect a pointer in
    // place of the bytes, so both sides must test the same bit, and memory passed that way has to
    // stay valid until the worker has used it.
    Send<kGfxCmd_UploadTexture2D>(GfxCmdUpload2D{texture.m_ID, dim, static_cast<uint32_t>(dataSize), width, height,
                                                         format, mipCount, uploadFlags, usage, colorSpace});
    WriteBufferData(data, static_cast<uint32_t>(dataSize), (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y,
                                             int width, int height, int format, int colorSpace)
{
    if (!(m_Threaded || m_Serializing))
    {
        m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
        return;
    }
    MarkUnrecordable();
    Send<kGfxCmd_UploadTextureSubData2D>(GfxCmdUploadSubData{texture.m_ID, static_cast<uint32_t>(dataSize), mipLevel, x,
                                                                     y, width, height, format, colorSpace});
    // There are no upload flags here, so the data never goes by pointer; the decoder passes false
    // to match.
    WriteBufferData(data, static_cast<uint32_t>(dataSize), false);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                                        int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (!(m_Threaded || m_Serializing))
    {
        m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
        return;
    }
    MarkUnrecordable();
    // dataSize measures the block that follows the command, while faceDataSize is only handed on
    // to the device.
    Send<kGfxCmd_UploadTextureCube>(GfxCmdUploadCube{texture.m_ID, static_cast<uint32_t>(dataSize),
                                                             static_cast<uint32_t>(faceDataSize), size, format, mipCount,
                                                             uploadFlags, colorSpace});
    WriteBufferData(data, static_cast<uint32_t>(dataSize), (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                                      int format, int mipCount, uint32_t uploadFlags)
{
    if (!(m_Threaded || m_Serializing))
    {
        m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    MarkUnrecordable();
    Send<kGfxCmd_UploadTexture3D>(GfxCmdUpload3D{texture.m_ID, static_cast<uint32_t>(dataSize), width, height, depth,
                                                         format, mipCount, uploadFlags});
    // Bit 0 has the same meaning as in the 2D upload.
    WriteBufferData(data, static_cast<uint32_t>(dataSize), (uploadFlags & 1) != 0);
}

SparseTextureTileSize GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                                           int colorSpace)
{
    MarkUnrecordable();
    if (!AnswersOnWorker())
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
    // Lies on this stack frame and is filled in by the worker, so the call must wait:
    // DecodeCreateSparseTexture signals only after it has written the result.
    SparseTextureTileSize result = {1, 1};
    SendAndWait<kGfxCmd_CreateSparseTexture>(GfxCmdSparseTexture{texture.m_ID, width, height, format, mipCount, colorSpace, &result});
    return result;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                              size_t dataSize, int rowPitch)
{
    if (!m_Serializing)
    {
        m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, rowPitch);
        return;
    }
    MarkUnrecordable();
    // A null pointer or a size of 0 sends no data block, and this flag tells the worker so.
    // Without it the worker would take the next command's bytes for tile data.
    const uint32_t hasData = data != nullptr && dataSize != 0 ? 1u : 0u;
    Send<kGfxCmd_UploadSparseTextureTile>(GfxCmdSparseTile{texture.m_ID, tileX, tileY, mip, static_cast<uint32_t>(dataSize), rowPitch, hasData});
    if (hasData)
        WriteBufferData(data, static_cast<uint32_t>(dataSize), false);
}
