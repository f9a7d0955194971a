/*
 * Draws displays through Metal: the backend class near the end takes the display connection's
 * calls, keeps a Metal record per display and hands it to the functions above it. Colour and depth
 * textures are made before the engine's surfaces, because which textures exist decides what those
 * surfaces name. A frame takes a drawable, points a surface at its texture, lets the engine
 * render, copies an off-screen target onto the drawable when there is one, and queues the present
 * on the device's current command buffer before that buffer is committed. One frame counter
 * numbers the frames of the whole backend.
 */
#include "Classes/Orvix/MetalHelper.h"

#include <atomic>
#include <map>
#include <memory>

#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/RenderPluginDelegate.h"
#include "Classes/Orvix/GlesHelper.h"
#include "Platform/Metal/MTLDeviceLoader.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Capture/ScreenshotCapture.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
// The number of the latest frame begun, 0 before the first. BeginMainDisplayFrameMTL raises it and
// EndMainDisplayFrameMTL reads it again, so both ends of a frame use the same number as long as
// they are called in pairs.
std::atomic<uint32_t> s_FrameCounter(0);

// Metal ties the texture type to the sample count, so the count picks it: 1 gives a plain 2D
// texture, 4 a multisample one. The result can be null, which is why callers test it before they
// set a label.
MTLTextureRef NewTexture(const MTLDeviceRef& device, MTLPixelFormat format, int width, int height, int samples)
{
    static const MTLClass* s_DescriptorClass = MTLLookupClass("MTLTextureDescriptor");
    auto descriptor = MTLNewInstance<MTLTextureDescriptor>(s_DescriptorClass);
    descriptor->pixelFormat = format;
    descriptor->width = width;
    descriptor->height = height;
    descriptor->sampleCount = samples;
    descriptor->textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
    return device->newTextureWithDescriptor(*descriptor);
}

// A device surface record over textures; updated in place when it exists.
RenderSurfaceMetal* PointSurface(RenderSurfaceMetal*& surface, bool color, const MTLTextureRef& texture,
                                 const MTLTextureRef& second, int width, int height, int samples)
{
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    const DisplaySurfaceDesc desc = {unsigned(width), unsigned(height), samples, 1};
    if (device == nullptr)
        return surface; // the records belong to the device: none without it
    // The result goes back through the reference, so a record made here lands in the caller's
    // field and the next call refills that same record.
    surface = color ? CreateColorSurfaceMTL(*device, surface, texture, second, desc)
                    : CreateDepthSurfaceMTL(*device, surface, texture, second, desc);
    return surface;
}

// A surface without a texture (the shell's dummy surface, refilled in place
// when it exists), of the presented size; a frame points it at its drawable.
void PointDummySurface(RenderSurfaceMetal*& surface, bool color, int width, int height)
{
    // The refill forgets the texture ID: its binding goes first.
    if (surface != nullptr && surface->textureID.m_ID != 0)
        if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
            device->UnregisterNativeTexture(surface->textureID);
    const DisplaySurfaceDesc desc = {unsigned(width), unsigned(height), 1, 1};
    surface = static_cast<RenderSurfaceMetal*>(CreateDummySurface(apiMetal, surface, color, desc));
    if (surface == nullptr)
        return;
    // The refill keeps the Metal fields: the textures it named go.
    surface->texture.reset();
    surface->secondTexture.reset();
}

// Clearing the caller's pointer matters: PointSurface and PointDummySurface refill whatever the
// pointer names, and after this they must make a new record instead.
void DeleteSurface(RenderSurfaceMetal*& surface)
{
    DestroySurface(apiMetal, surface);
    surface = nullptr;
}
} // namespace

namespace
{
// Shared by the colour and depth variants. `second` is the resolve texture for colour and the
// stencil texture for depth, and may be null. An `existing` record keeps its address, so pointers
// the engine already holds stay good.
RenderSurfaceMetal* CreateSurfaceMTL(GfxDeviceMetal& device, RenderSurfaceMetal* surface, bool color,
                                     const MTLTextureRef& texture, const MTLTextureRef& second,
                                     const DisplaySurfaceDesc& desc)
{
    if (surface == nullptr)
    {
        surface = new RenderSurfaceMetal();
        InitRenderSurface(*surface);
    }
    // The ID is made once and kept across refills; only the texture bound to it changes. A record
    // whose ID was forgotten by a dummy refill gets a new one here.
    if (surface->textureID.m_ID == 0)
        surface->textureID = device.CreateTextureID();
    // The ID names the texture for the device (sampling, read-back); none: the binding goes.
    if (texture)
        device.RegisterNativeTexture(surface->textureID, reinterpret_cast<intptr_t>(texture.get()));
    else
        device.UnregisterNativeTexture(surface->textureID);
    surface->colorSurface = color;
    surface->backBuffer = desc.backBuffer != 0;
    surface->width = static_cast<int32_t>(desc.width);
    surface->height = static_cast<int32_t>(desc.height);
    surface->samples = std::max(desc.samples, 1);
    surface->depth = 1;
    surface->dimension = kTexDim2D;
    surface->flags = 0; // a buffer again, also where it was a dummy surface
    surface->texture = texture;
    surface->secondTexture = second;
    return surface;
}
} // namespace

RenderSurfaceMetal* CreateColorSurfaceMTL(GfxDeviceMetal& device, RenderSurfaceMetal* existing, const MTLTextureRef& texture,
                                          const MTLTextureRef& resolveTexture, const DisplaySurfaceDesc& desc)
{
    return CreateSurfaceMTL(device, existing, true, texture, resolveTexture, desc);
}

RenderSurfaceMetal* CreateDepthSurfaceMTL(GfxDeviceMetal& device, RenderSurfaceMetal* existing, const MTLTextureRef& depth,
                                          const MTLTextureRef& stencil, const DisplaySurfaceDesc& desc)
{
    return CreateSurfaceMTL(device, existing, false, depth, stencil, desc);
}

void SetBackBufferMTL(GfxDeviceMetal& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    device.SetBackBufferSurfaces(color, depth);
}

void SetRenderTargetMTL(GfxDeviceMetal& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    device.SetRenderTargets(MakeSurfacePairSetup(color, depth));
}

void BeginFrameMTL(GfxDeviceMetal& device, RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frame)
{
    device.StartFrameRendering(color, depth, frame);
}

MTLCommandBufferRef TakeCommandBufferMTL(GfxDeviceMetal& device)
{
    return device.TakeCommandBuffer();
}

void FrameCompletedMTL(GfxDeviceMetal& device, uint32_t frame)
{
    device.SetCompletedFrame(frame);
}

// Configures the layer but takes no drawable; that waits for StartFrameRenderingMTL. The layer is
// made once and then reconfigured, so a resize keeps the same layer object. The old drawable's
// texture is dropped first because it has the former size and format.
void CreateSystemRenderingSurfaceMTL(OrvixDisplaySurfaceMTL& surface)
{
    surface.systemColorRT.reset();
    if (!surface.layer)
        surface.layer = CAMetalLayer::New();
    CAMetalLayer& layer = *surface.layer;
    layer.presentsWithTransaction = false;
    layer.drawsAsynchronously = true;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::copy(black, black + 4, layer.backgroundColor);
    layer.device = surface.device;
    layer.pixelFormat = surface.srgb ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
    // The drawable's texture is also a blit destination in CopySharedArea, which Metal forbids for
    // framebuffer-only textures.
    layer.framebufferOnly = false;
    layer.drawableWidth = surface.systemW;
    layer.drawableHeight = surface.systemH;
    // The off-screen and multisample textures take this format, so it must be set before
    // CreateRenderingSurfaceMTL. Metal needs matching formats both to resolve into the drawable
    // and to blit onto it.
    surface.colorFormat = layer.pixelFormat;
}

void DestroySystemRenderingSurfaceMTL(OrvixDisplaySurfaceMTL& surface)
{
    surface.systemColorRT.reset();
}

// Makes only the colour textures the sizes and sample count call for. With a 1920x1080 system
// size, a 1280x720 target and 4 samples, both are made at 1280x720; with equal sizes and 1 sample
// neither is, and the engine draws into the drawable itself.
void CreateRenderingSurfaceMTL(OrvixDisplaySurfaceMTL& surface)
{
    // Later steps choose their path by testing these two textures for null, so one left from
    // earlier settings would send them down the wrong path.
    DestroyRenderingSurfaceMTL(surface);
    if (surface.targetW != surface.systemW || surface.targetH != surface.systemH)
    {
        surface.targetColorRT = NewTexture(surface.device, surface.colorFormat, surface.targetW, surface.targetH, 1);
        if (surface.targetColorRT)
            surface.targetColorRT->label = "targetColorRT";
    }
    if (surface.msaaSamples > 1)
    {
        surface.targetAAColorRT =
            NewTexture(surface.device, surface.colorFormat, surface.targetW, surface.targetH, surface.msaaSamples);
        if (surface.targetAAColorRT)
            surface.targetAAColorRT->label = "targetAAColorRT";
    }
}

void DestroyRenderingSurfaceMTL(OrvixDisplaySurfaceMTL& surface)
{
    surface.targetColorRT.reset();
    surface.targetAAColorRT.reset();
}

void CreateSharedDepthbufferMTL(OrvixDisplaySurfaceMTL& surface)
{
    DestroySharedDepthbufferMTL(surface);
    // Metal requires the attachments of a render pass to agree in sample count, so depth and
    // stencil follow the colour buffer; a count of 0 becomes 1.
    const int samples = std::max(surface.msaaSamples, 1);
    surface.depthTex = NewTexture(surface.device, MTLPixelFormatDepth32Float, surface.targetW, surface.targetH, samples);
    surface.stencilTex = NewTexture(surface.device, MTLPixelFormatStencil8, surface.targetW, surface.targetH, samples);
}

void DestroySharedDepthbufferMTL(OrvixDisplaySurfaceMTL& surface)
{
    surface.depthTex.reset();
    surface.stencilTex.reset();
}

// Needs the colour and depth textures made beforehand. The engine's colour surface names the
// multisample texture if there is one (resolving into the off-screen target, if any), else the
// off-screen target, else nothing until a frame supplies a drawable. The system pair exists only
// beside an off-screen target, since otherwise the engine's own pair already stands for the
// drawable.
void CreateEngineRenderBuffersMTL(OrvixDisplaySurfaceMTL& surface)
{
    const int samples = std::max(surface.msaaSamples, 1);
    if (surface.targetAAColorRT)
        PointSurface(surface.engineColorBuffer, true, surface.targetAAColorRT, surface.targetColorRT, surface.targetW,
                     surface.targetH, samples);
    else if (surface.targetColorRT)
        PointSurface(surface.engineColorBuffer, true, surface.targetColorRT, nullptr, surface.targetW, surface.targetH, 1);
    else
        PointDummySurface(surface.engineColorBuffer, true, surface.systemW, surface.systemH);
    PointSurface(surface.engineDepthBuffer, false, surface.depthTex, surface.stencilTex, surface.targetW, surface.targetH,
                 samples);
    if (surface.targetColorRT)
    {
        PointDummySurface(surface.systemColorBuffer, true, surface.systemW, surface.systemH);
        PointDummySurface(surface.systemDepthBuffer, false, surface.systemW, surface.systemH);
    }
    else
    {
        DeleteSurface(surface.systemColorBuffer);
        DeleteSurface(surface.systemDepthBuffer);
    }
}

void DestroyEngineRenderBuffersMTL(OrvixDisplaySurfaceMTL& surface)
{
    DeleteSurface(surface.engineColorBuffer);
    DeleteSurface(surface.engineDepthBuffer);
    DeleteSurface(surface.systemColorBuffer);
    DeleteSurface(surface.systemDepthBuffer);
}

// Must run before the engine renders, as the drawable changes from frame to frame and a surface
// has to be pointed at the new texture. nextDrawable can return null; then `buffersReleased` is
// set, the surfaces stay as they were, and PreparePresentMTL skips the frame.
void StartFrameRenderingMTL(OrvixDisplaySurfaceMTL& surface)
{
    surface.drawable = surface.layer ? surface.layer->nextDrawable() : nullptr;
    surface.systemColorRT = surface.drawable ? surface.drawable->texture() : nullptr;
    surface.buffersReleased = !surface.systemColorRT;
    if (surface.buffersReleased)
        return;
    // The off-screen target is tested first: with it the engine never touches the drawable, so
    // only the system surface moves. Without it the drawable is either the resolve texture of the
    // multisample buffer or the engine's colour buffer itself.
    if (surface.targetColorRT)
        PointSurface(surface.systemColorBuffer, true, surface.systemColorRT, nullptr, surface.systemW, surface.systemH, 1);
    else if (surface.targetAAColorRT)
        PointSurface(surface.engineColorBuffer, true, surface.targetAAColorRT, surface.systemColorRT, surface.targetW,
                     surface.targetH, surface.msaaSamples);
    else
        PointSurface(surface.engineColorBuffer, true, surface.systemColorRT, nullptr, surface.targetW, surface.targetH, 1);
}

// Comes after PresentMTL, which reads `drawable`. Letting go of it matters because a layer has
// only a few drawables and nextDrawable waits when they are all in use.
void EndFrameRenderingMTL(OrvixDisplaySurfaceMTL& surface)
{
    surface.systemColorRT.reset();
    surface.drawable.reset();
}

void BeginMainDisplayFrameMTL(OrvixDisplaySurfaceMTL& mainSurface, GfxDeviceMetal& device)
{
    // fetch_add returns the value before the addition, so the first frame is number 1.
    const uint32_t frame = s_FrameCounter.fetch_add(1) + 1;
    device.SetCommandQueue(mainSurface.commandQueue);
    // The engine's pair is used only when both halves exist; otherwise the frame begins on the
    // system pair, whose pointers may be null.
    if (mainSurface.engineColorBuffer != nullptr && mainSurface.engineDepthBuffer != nullptr)
        BeginFrameMTL(device, mainSurface.engineColorBuffer, mainSurface.engineDepthBuffer, frame);
    else
        BeginFrameMTL(device, mainSurface.systemColorBuffer, mainSurface.systemDepthBuffer, frame);
}

// Presents must be queued before this, as a committed command buffer accepts no more work. Without
// a buffer there is nothing to commit, and the frame is not reported as completed from here.
void EndMainDisplayFrameMTL(GfxDeviceMetal& device)
{
    MTLCommandBufferRef buffer = TakeCommandBufferMTL(device);
    if (!buffer)
        return;
    // Copied into the handler by value: the GPU may finish after a later frame has raised the
    // counter.
    const uint32_t frame = s_FrameCounter.load();
    // The device waits for its last buffer before it goes, so the handler may hold it.
    GfxDeviceMetal* target = &device;
    // Metal takes completion handlers only before the commit, hence the order of these two calls.
    buffer->addCompletedHandler([target, frame](MTLCommandBuffer&) { FrameCompletedMTL(*target, frame); });
    buffer->commit();
}

namespace
{
// The texture settings' numbers: filter 1 bilinear, wrap 1 clamp.
const int kCopyFilterBilinear = 1;
const int kCopyWrapClamp = 1;

// Matches the `standFor` callback of CopyTextureToBackBufferThroughEngineBlit. `texture` is a raw
// pointer borrowed from the caller's reference, and the proxy's ID is bound to it anew for each
// copy.
void ProxyStandsForMetalTexture(Texture& proxy, void* texture)
{
    GfxDevice& device = GetGfxDevice();
    device.RegisterNativeTexture(proxy.GetTextureID(), reinterpret_cast<intptr_t>(texture));
    // Bilinear, clamped, no mipmaps: the one level is scaled onto the target.
    device.SetTextureParams(proxy.GetTextureID(), kTexDim2D, kCopyFilterBilinear, kCopyWrapClamp, 0, false, 0);
}

// Until the engine can blit: the area both sizes share, unscaled.
void CopySharedArea(OrvixDisplaySurfaceMTL& surface, GfxDeviceMetal& device)
{
    const MTLCommandBufferRef& buffer = device.CurrentCommandBuffer();
    if (!buffer || !surface.systemColorRT)
        return;
    if (MTLBlitCommandEncoderRef blit = buffer->blitCommandEncoder())
    {
        // A blit encoder cannot scale, so the copy is limited to what fits both textures, from the
        // top left corner. A 1280x720 target on a 1920x1080 drawable fills only that corner; a
        // 2560x1440 one is cropped to 1920x1080.
        const int width = std::min(surface.targetW, surface.systemW);
        const int height = std::min(surface.targetH, surface.systemH);
        blit->copyFromTexture(surface.targetColorRT, 0, 0, {0, 0, 0}, {width, height, 1}, surface.systemColorRT, 0, 0,
                              {0, 0, 0});
        blit->endEncoding();
    }
}
} // namespace

bool CopyTextureToBackBufferMTL(const MTLTextureRef& texture, int sourceWidth, int sourceHeight, int targetWidth,
                                int targetHeight, GfxDeviceMetal& device)
{
    if (!texture)
        return false;
    // Metal textures keep their rows top first.
    const bool copied = CopyTextureToBackBufferThroughEngineBlit(sourceWidth, sourceHeight, targetWidth, targetHeight,
                                                                 true, &ProxyStandsForMetalTexture, texture.get());
    // Done after a failed copy as well: the fallback opens a blit encoder on the current command
    // buffer, and Metal allows one open encoder per buffer at a time.
    device.EndPass();
    return copied;
}

// Runs after the engine has rendered and before PresentMTL. With an off-screen target it brings
// the image onto the drawable; without one the image is already there, directly or through the
// multisample resolve, and only the notification remains.
void PreparePresentMTL(OrvixDisplaySurfaceMTL& surface, GfxDeviceMetal& device)
{
    if (surface.buffersReleased)
        return;
    // The screenshot reads the frame the engine rendered, before any copy.
    if (surface.allowScreenshot && IsScreenshotPending())
    {
        const bool engine = surface.engineColorBuffer != nullptr && surface.engineDepthBuffer != nullptr;
        // Made the current target so that the capture reads the engine's picture at the render
        // size, not the scaled copy.
        SetRenderTargetMTL(device, engine ? surface.engineColorBuffer : surface.systemColorBuffer,
                           engine ? surface.engineDepthBuffer : surface.systemDepthBuffer);
        CaptureScreenshot();
    }
    if (!surface.targetColorRT)
    {
        NotifyFrameResolved(); // the engine drew into the drawable itself
        return;
    }
    if (surface.systemColorBuffer == nullptr || surface.systemDepthBuffer == nullptr)
    {
        ErrorString("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        return;
    }
    // A rebuild during the frame let its drawable go: nothing to copy into.
    if (!surface.systemColorRT)
        return;
    // The drawable's pair becomes the back buffer and the current target.
    SetBackBufferMTL(device, surface.systemColorBuffer, surface.systemDepthBuffer);
    SetRenderTargetMTL(device, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    // The blit scales, say, 1280x720 onto the whole 1920x1080 drawable. It returns false with
    // nothing drawn while the engine lacks what it needs, and then the unscaled copy puts at least
    // part of the image on the drawable.
    if (!CopyTextureToBackBufferMTL(surface.targetColorRT, surface.targetW, surface.targetH, surface.systemW,
                                    surface.systemH, device))
        CopySharedArea(surface, device);
    NotifyFrameResolved();
}

// Only queues the present; it takes effect through the commit in EndMainDisplayFrameMTL, so it
// must be called earlier in the frame. A display without a drawable is passed over.
void PresentMTL(OrvixDisplaySurfaceMTL& surface, GfxDeviceMetal& device)
{
    if (surface.drawable && device.CurrentCommandBuffer())
        device.CurrentCommandBuffer()->presentDrawable(surface.drawable);
}

uint32_t GetMetalFrameCounter()
{
    return s_FrameCounter.load();
}

// ---- The display backend --------------------------------------------------------------------

namespace
{
// Translates between the display record the connection knows and the Metal record used here.
// Create hooks go through Sync, which copies sizes and switches in; frame hooks go through Get, so
// a changed size takes effect with a rebuild and not in the middle of a frame. Publish carries the
// resulting surface pointers back.
class MetalDisplaySurfaceBackend : public DisplaySurfaceBackend
{
public:
    bool SupportsMultisampling() const override { return true; }
    // Without a Metal device the queue stays null. Each display gets a queue, but the frame's
    // commands go to the main display's, which BeginMainDisplayFrameMTL hands to the device.
    void InitRendering(OrvixDisplaySurfaceGLES& surface, bool mainDisplay) override
    {
        OrvixDisplaySurfaceMTL& mtl = Get(surface);
        mtl.device = GetMetalDevice();
        mtl.commandQueue = mtl.device ? mtl.device->newCommandQueue() : nullptr;
        if (mainDisplay)
            m_Main = &mtl;
    }
    const OrvixDisplaySurfaceMTL* Main() const { return m_Main; }
    void CreateSystemSurface(OrvixDisplaySurfaceGLES& surface, bool) override
    {
        OrvixDisplaySurfaceMTL& mtl = Sync(surface);
        CreateSystemRenderingSurfaceMTL(mtl);
        surface.systemFB = 1; // made: the connection rebuilds it only when the size changes
    }
    void CreateRenderingSurface(OrvixDisplaySurfaceGLES& surface) override { CreateRenderingSurfaceMTL(Sync(surface)); }
    void CreateDepthBuffer(OrvixDisplaySurfaceGLES& surface) override { CreateSharedDepthbufferMTL(Sync(surface)); }
    void CreateEngineSurfaces(OrvixDisplaySurfaceGLES& surface, bool) override
    {
        OrvixDisplaySurfaceMTL& mtl = Sync(surface);
        CreateEngineRenderBuffersMTL(mtl);
        Publish(surface, mtl);
    }
    void PreparePresent(OrvixDisplaySurfaceGLES& surface) override
    {
        OrvixDisplaySurfaceMTL& mtl = Get(surface);
        // Copied here because Sync leaves this switch out, so a change to it counts from the next
        // present without a rebuild.
        mtl.allowScreenshot = surface.allowScreenshot != 0;
        if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
            PreparePresentMTL(mtl, *device);
    }
    void Present(OrvixDisplaySurfaceGLES& surface, bool) override
    {
        if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
            PresentMTL(Get(surface), *device);
    }
    // Does nothing for a display that has no record, so a second call is harmless. It looks the
    // record up with find, as Get would create one just to destroy it.
    void DestroySurface(OrvixDisplaySurfaceGLES& surface, bool) override
    {
        auto found = m_Surfaces.find(&surface);
        if (found == m_Surfaces.end())
            return;
        DestroyEngineRenderBuffersMTL(*found->second);
        DestroySharedDepthbufferMTL(*found->second);
        DestroyRenderingSurfaceMTL(*found->second);
        DestroySystemRenderingSurfaceMTL(*found->second);
        // The Metal record's surface pointers are null by now, so this clears the display record's
        // copies, which would otherwise point to destroyed surfaces.
        Publish(surface, *found->second);
        // Compared before the erase frees the record. From then on GetMainDisplayCommandQueue
        // returns null until a main display is initialised again.
        if (m_Main == found->second.get())
            m_Main = nullptr;
        m_Surfaces.erase(found);
    }
    void StartFrame(OrvixDisplaySurfaceGLES& surface) override
    {
        OrvixDisplaySurfaceMTL& mtl = Get(surface);
        StartFrameRenderingMTL(mtl);
        // No drawable: cameras stop rendering into this display's buffers.
        if (mtl.buffersReleased)
            ReleaseRenderBuffers(mtl.engineColorBuffer, mtl.engineDepthBuffer);
        // Needed each frame, not only after a rebuild: pointing a surface at the drawable can
        // create a record that did not exist before.
        Publish(surface, mtl);
    }
    void EndFrame(OrvixDisplaySurfaceGLES& surface) override { EndFrameRenderingMTL(Get(surface)); }
    void BeginMainDisplayFrame(OrvixDisplaySurfaceGLES& surface) override
    {
        if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
            BeginMainDisplayFrameMTL(Get(surface), *device);
    }
    void EndMainDisplayFrame() override
    {
        if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
            EndMainDisplayFrameMTL(*device);
    }

private:
    // Creates the record on first use, so hooks may arrive before InitRendering; such a record has
    // a device but no command queue yet. The display's address is the key, so it must not move
    // while it is in use.
    OrvixDisplaySurfaceMTL& Get(OrvixDisplaySurfaceGLES& surface)
    {
        std::unique_ptr<OrvixDisplaySurfaceMTL>& mtl = m_Surfaces[&surface];
        if (!mtl)
        {
            mtl.reset(new OrvixDisplaySurfaceMTL());
            mtl->device = GetMetalDevice();
        }
        return *mtl;
    }
    // The sizes and switches the connection decided, copied to the Metal record.
    OrvixDisplaySurfaceMTL& Sync(OrvixDisplaySurfaceGLES& surface)
    {
        OrvixDisplaySurfaceMTL& mtl = Get(surface);
        mtl.systemW = int(surface.systemW);
        mtl.systemH = int(surface.systemH);
        mtl.targetW = int(surface.targetW);
        mtl.targetH = int(surface.targetH);
        mtl.msaaSamples = std::max(surface.msaaSamples, 1);
        mtl.srgb = surface.srgb != 0;
        return mtl;
    }
    // The engine's surfaces of the Metal record, as the display record names them.
    static void Publish(OrvixDisplaySurfaceGLES& surface, const OrvixDisplaySurfaceMTL& mtl)
    {
        surface.engineColorBuffer = mtl.engineColorBuffer;
        surface.engineDepthBuffer = mtl.engineDepthBuffer;
        surface.systemColorBuffer = mtl.systemColorBuffer;
        surface.systemDepthBuffer = mtl.systemDepthBuffer;
    }

    // Records are held by pointer and keep their address while other displays come and go, which
    // `m_Main` and the references from Get rely on.
    std::map<const OrvixDisplaySurfaceGLES*, std::unique_ptr<OrvixDisplaySurfaceMTL>> m_Surfaces;
    const OrvixDisplaySurfaceMTL* m_Main = nullptr;
};
} // namespace

namespace
{
// Built on first call and shared by both functions below, so the queue lookup sees the same
// `m_Main` that the backend's hooks set.
MetalDisplaySurfaceBackend& MetalBackend()
{
    static MetalDisplaySurfaceBackend s_Backend;
    return s_Backend;
}
} // namespace

DisplaySurfaceBackend& GetMetalDisplaySurfaceBackend()
{
    return MetalBackend();
}

// Null before the main display is initialised, after it is destroyed, and when no Metal device was
// there to make a queue.
MTLCommandQueueRef GetMainDisplayCommandQueue()
{
    const OrvixDisplaySurfaceMTL* main = MetalBackend().Main();
    return main != nullptr ? main->commandQueue : nullptr;
}
