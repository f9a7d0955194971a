#pragma once
#include <cstdint>

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLLayer.h"

class GfxDeviceMetal;
struct DisplaySurfaceDesc;
struct RenderSurfaceBase;
struct RenderSurfaceMetal;

// The Metal display surface of a display: the layer handing out a drawable
// each frame, the persistent textures the engine renders into when it does
// not render straight into the drawable, and the engine's device surfaces.
struct OrvixDisplaySurfaceMTL
{
    MTLDeviceRef device;
    CAMetalLayerRef layer;
    MTLCommandQueueRef commandQueue; // made with the surface; the device's frames go through it
    CAMetalDrawableRef drawable;
    MTLTextureRef systemColorRT;   // the drawable's texture, this frame only
    MTLTextureRef targetColorRT;   // off-screen target when the rendering size differs
    MTLTextureRef targetAAColorRT; // multisampled target
    MTLTextureRef depthTex;
    MTLTextureRef stencilTex;
    MTLPixelFormat colorFormat = MTLPixelFormatBGRA8Unorm;
    int systemW = 0, systemH = 0;
    int targetW = 0, targetH = 0;
    int msaaSamples = 1;
    bool srgb = false;
    bool allowScreenshot = false;
    RenderSurfaceMetal* engineColorBuffer = nullptr;
    RenderSurfaceMetal* engineDepthBuffer = nullptr;
    RenderSurfaceMetal* systemColorBuffer = nullptr;
    RenderSurfaceMetal* systemDepthBuffer = nullptr;
    // No drawable this frame: the engine does not render into the display.
    bool buffersReleased = false;
};

// --- Device surfaces over Metal textures ------------------------------------------------------
// A 2D colour surface over `texture` (refilled in place when `existing` is
// given), its texture ID the existing one or a new one of the device, bound
// to the texture; the surface keeps the texture and the resolve texture
// (null without multisampling) beside it.
RenderSurfaceMetal* CreateColorSurfaceMTL(GfxDeviceMetal& device, RenderSurfaceMetal* existing, const MTLTextureRef& texture,
                                          const MTLTextureRef& resolveTexture, const DisplaySurfaceDesc& desc);
// The same for depth, keeping the stencil texture beside it.
RenderSurfaceMetal* CreateDepthSurfaceMTL(GfxDeviceMetal& device, RenderSurfaceMetal* existing, const MTLTextureRef& depth,
                                          const MTLTextureRef& stencil, const DisplaySurfaceDesc& desc);
// The pair becomes the device's back buffer.
void SetBackBufferMTL(GfxDeviceMetal& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The pair becomes the current target: one colour surface, mip 0, all faces.
void SetRenderTargetMTL(GfxDeviceMetal& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Starts the device's frame: the pair is the back buffer and the current
// target, and the frame counter is recorded.
void BeginFrameMTL(GfxDeviceMetal& device, RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frame);
// The device's current command buffer, leaving it none; null when there is none.
MTLCommandBufferRef TakeCommandBufferMTL(GfxDeviceMetal& device);
// The frame with that counter finished on the GPU (from a command buffer's
// completion handler, on a Metal thread).
void FrameCompletedMTL(GfxDeviceMetal& device, uint32_t frame);

void CreateSystemRenderingSurfaceMTL(OrvixDisplaySurfaceMTL& surface);
void DestroySystemRenderingSurfaceMTL(OrvixDisplaySurfaceMTL& surface);
void CreateRenderingSurfaceMTL(OrvixDisplaySurfaceMTL& surface);
void DestroyRenderingSurfaceMTL(OrvixDisplaySurfaceMTL& surface);
void CreateSharedDepthbufferMTL(OrvixDisplaySurfaceMTL& surface);
void DestroySharedDepthbufferMTL(OrvixDisplaySurfaceMTL& surface);
void CreateEngineRenderBuffersMTL(OrvixDisplaySurfaceMTL& surface);
void DestroyEngineRenderBuffersMTL(OrvixDisplaySurfaceMTL& surface);
void StartFrameRenderingMTL(OrvixDisplaySurfaceMTL& surface);
void EndFrameRenderingMTL(OrvixDisplaySurfaceMTL& surface);
// Once per frame, after the per-display steps; the device is the Metal device.
void BeginMainDisplayFrameMTL(OrvixDisplaySurfaceMTL& mainSurface, GfxDeviceMetal& device);
void EndMainDisplayFrameMTL(GfxDeviceMetal& device);
// Copies the Metal texture (`sourceWidth` x `sourceHeight`) onto the whole
// current target (`targetWidth` x `targetHeight`) through the engine's blit,
// as the OpenGL ES copy does, the proxy texture bound to it with its texel
// height negative (the texture's rows start at the top, the blit reads them
// so the picture stays upright); the device's pass ends with it. The caller
// made the drawable's pair the back buffer and the current target. False,
// with nothing drawn, where the engine cannot blit yet.
bool CopyTextureToBackBufferMTL(const MTLTextureRef& texture, int sourceWidth, int sourceHeight, int targetWidth,
                                int targetHeight, GfxDeviceMetal& device);
// With an off-screen target: the drawable's pair becomes the back buffer and
// the target is scaled onto the whole drawable (the area both share, unscaled,
// until the engine can blit).
void PreparePresentMTL(OrvixDisplaySurfaceMTL& surface, GfxDeviceMetal& device);
void PresentMTL(OrvixDisplaySurfaceMTL& surface, GfxDeviceMetal& device);
// The command queue of the main display's surface; none before it is made.
MTLCommandQueueRef GetMainDisplayCommandQueue();
// The frame counter BeginMainDisplayFrameMTL increases.
uint32_t GetMetalFrameCounter();

class DisplaySurfaceBackend;
// The display backend when the selected API is Metal: it keeps an
// OrvixDisplaySurfaceMTL beside each display's record and runs the steps
// above at the display manager's calls.
DisplaySurfaceBackend& GetMetalDisplaySurfaceBackend();
