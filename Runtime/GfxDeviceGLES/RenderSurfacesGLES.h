#pragma once
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/IncludesGLES.h"
#include "Runtime/GfxDeviceGLES/RenderTargetsGLES.h"

class GfxDeviceGLES;
struct ImageView;

// The GL textures and renderbuffers behind render surfaces, and the copies
// out of the current target (resolve, grab, read-back).

struct SurfaceDescriptionGLES
{
    int width;
    int height;
    int samples;
    bool backBuffer;
};

GLRenderSurface* CreateColorSurfaceGLES(GfxDeviceGLES& device, int renderTextureFormat, TextureID texture, GLuint renderbuffer,
                                        TextureDimension dimension, uint32_t flags, const SurfaceDescriptionGLES& description);
GLRenderSurface* CreateDepthSurfaceGLES(GfxDeviceGLES& device, int depthFormat, TextureID texture, GLuint renderbuffer,
                                        TextureDimension dimension, uint32_t flags, const SurfaceDescriptionGLES& description);
// Deletes the surface's texture and renderbuffer, then the record.
void DestroySurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface);

// Surfaces over GL objects the platform owns (a display's buffers). Each is
// made, or refilled in place when `existing` is given, so a pointer the
// engine holds stays valid across the display's rebuilds. A surface over a
// texture keeps its texture id, mapped to the given GL name.
GLRenderSurface* CreateExternalSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* existing, bool color, GLuint texture,
                                           GLuint renderbuffer, GLenum internalFormat,
                                           const SurfaceDescriptionGLES& description);
// A surface without GL objects: size, one slice, the colour and back-buffer
// bytes, flags 64 and one sample; every other field zero.
GLRenderSurface* CreatePlaceholderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* existing, bool color,
                                              const SurfaceDescriptionGLES& description);
// Frees a record the two calls above made, leaving its GL objects to the
// platform: its framebuffer-cache entries and its texture id's name go.
// Without a device (it went first) only the record and the name.
void ReleaseExternalSurfaceGLES(GfxDeviceGLES* device, RenderSurfaceBase* surface);
// The depth internal format of a depth format (0 none, 1 16-bit, 2 24-bit).
GLenum GetDepthInternalFormat(int depthFormat);

// Whether copying from the source needs a resolve first.
bool IsResolveNeeded(const GLRenderSurface* source, const GLRenderSurface* destination);
// Resolves the current framebuffer into the destination surface; false when
// the device cannot resolve.
[[nodiscard]] bool ResolveIntoSurface(GfxDeviceGLES& device, GLRenderSurface* destination);
void CopyTargetToSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* destination, int x, int y, int width, int height);
// Accepts image formats 1, 3, 4, 5, 6, 7, 17 and 20; false for others.
[[nodiscard]] bool ReadPixelsToImageGLES(GfxDeviceGLES& device, ImageView& image, int x, int y, int width, int height, int destX, int destY);
void CopyDepthToTextureGLES(GfxDeviceGLES& device, RenderSurfaceBase* depthSurface);
