/*
 * Creates and destroys the records, textures and renderbuffers behind GL render surfaces, and
 * copies pixels out of the current target. A create call fills a GLRenderSurface and then gives it
 * storage; RenderTargetsGLES later attaches that record to framebuffers, which it caches by record
 * address. The colour copies start from the active set: when it is multisampled they resolve it
 * first and read from the single-sample result. GL bindings are global state, so a copy has to put
 * the framebuffer binding back before it returns. External surfaces take a separate path that
 * manages the record and the texture-name mapping and leaves the GL objects alone.
 */
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"

#include <cstring>
#include <limits>

#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"

namespace
{
const float kSurfaceNoBias = std::numeric_limits<float>::infinity();

// Fills the part that colour and depth surfaces share. The caller still has to set format and
// internalFormat and then allocate storage before the surface can be rendered to.
GLRenderSurface* NewSurfaceRecord(TextureID texture, GLuint renderbuffer, TextureDimension dimension, uint32_t flags,
                                  const SurfaceDescriptionGLES& description, bool color)
{
    GLRenderSurface* surface = new GLRenderSurface();
    InitRenderSurface(*surface);
    surface->width = description.width;
    surface->height = description.height;
    surface->colorSurface = color;
    surface->backBuffer = description.backBuffer;
    surface->renderbuffer = 0;
    surface->internalFormat = 0;
    // A never-used surface keeps its size but gets no texture id, renderbuffer or storage; both
    // create functions test the same flag and return straight after this.
    if (flags & kSurfaceCreateNeverUsed)
    {
        surface->samples = 1;
        surface->flags = kSurfaceCreateNeverUsed;
        return surface;
    }
    // With a device limit of 4, a request for 8 samples gives 4 and a request for 0 gives 1. The
    // lower bound is applied last, so a limit of 0 still yields 1.
    const int maxSamples = GetGraphicsCaps().gles.maxSamples;
    surface->samples = description.samples < maxSamples ? description.samples : maxSamples;
    if (surface->samples < 1)
        surface->samples = 1;
    surface->textureID = texture;
    surface->renderbuffer = renderbuffer;
    surface->dimension = dimension;
    surface->flags = flags;
    if (texture.IsValid() && renderbuffer == 0)
        GetOrCreateGLTextureName(texture);
    return surface;
}

// Works from the size, samples and internalFormat already in the record, so those must be set
// first. A valid texture id wins over a renderbuffer. The texture is left bound, and
// CreateDepthSurfaceGLES relies on that for its compare parameters.
void AllocateSurfaceStorage(GfxDeviceGLES& device, GLRenderSurface& surface)
{
    GLFunctions& gl = GL();
    const TextureDimension dimension = static_cast<TextureDimension>(surface.dimension);
    if (surface.textureID.IsValid())
    {
        device.SetTexture(kShaderFragment, 0, 0, surface.textureID, dimension, kSurfaceNoBias);
        AllocateRenderSurfaceTexture(device, dimension, surface.internalFormat, surface.width, surface.height,
                                     (surface.flags & kSurfaceCreateMipmap) != 0);
        // GL's default minification filter expects mipmaps, and a texture without them would be
        // incomplete when sampled, so plain linear filtering is set.
        if (dimension == kTexDim2D)
        {
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        return;
    }
    // A renderbuffer supplied by the caller is reused and given new storage. Either way
    // DestroySurfaceGLES deletes it with the record.
    if (surface.renderbuffer == 0)
        gl.glGenRenderbuffers(1, &surface.renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer);
    if (surface.samples >= 2 && gl.glRenderbufferStorageMultisample != nullptr)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.samples, surface.internalFormat, surface.width, surface.height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, surface.internalFormat, surface.width, surface.height);
}

// IsResolveNeeded compares the answers for source and destination, so a format that is not listed
// here is treated as non-float.
bool IsFloatInternalFormat(GLenum format)
{
    switch (format)
    {
        case GL_R16F: case GL_RG16F: case GL_R32F: case GL_RG32F: case GL_RGBA32F: case GL_RGB32F: case GL_RGBA16F:
        case GL_RGB16F:
            return true;
        default:
            return false;
    }
}

bool CanResolve()
{
    const GpuCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    return gles.hasBlitFramebuffer || gles.hasAppleMSAA;
}

// Takes the active set, the one last applied to GL, and not a pending one that is still unbound.
// The result is null for a set without colour surfaces.
GLRenderSurface* CurrentColorSurface(GfxDeviceGLES& device)
{
    const RenderTargetSetup& active = device.GetRenderTargets().GetActive();
    return active.colorCount > 0 ? static_cast<GLRenderSurface*>(active.color[0]) : nullptr;
}

// A single-sample copy of the current colour surface, bound as the
// framebuffer; null when no resolve is needed or possible.
GLRenderSurface* MakeResolvedCopy(GfxDeviceGLES& device)
{
    GLRenderSurface* source = CurrentColorSurface(device);
    if (source == nullptr || !IsResolveNeeded(source, nullptr) || !CanResolve())
        return nullptr;
    // GL refuses glReadPixels and glCopyTexSubImage2D on a multisampled framebuffer, hence one
    // sample. The back-buffer flag must be false even when the source is the back buffer:
    // RenderTargetsGLES::DestroySurface ignores records that carry it, and the copy would leak.
    SurfaceDescriptionGLES description = {source->width, source->height, 1, false};
    // Setup leaves the back buffer's internalFormat at 0, so there is no GL format to look up and
    // a fixed one is used.
    const int format = source->backBuffer ? static_cast<int>(kRTFormatARGB32) : GetRenderTextureFormatOfInternal(source->internalFormat);
    GLRenderSurface* copy = CreateColorSurfaceGLES(device, format, device.CreateTextureID(), 0, kTexDim2D, 0, description);
    if (!ResolveIntoSurface(device, copy))
    {
        RenderSurfaceBase* base = copy;
        device.GetRenderTargets().DestroySurface(base);
        return nullptr;
    }
    // This sets the read side as well, so the caller's next read comes from the copy until
    // DropResolvedCopy runs.
    GL().glBindFramebuffer(GL_FRAMEBUFFER, device.GetRenderTargets().GetSingleSurfaceFramebuffer(copy));
    return copy;
}

void DropResolvedCopy(GfxDeviceGLES& device, GLRenderSurface* copy, GLuint previousFramebuffer)
{
    if (copy == nullptr)
        return;
    // The copy's framebuffer must be unbound before it is destroyed: DestroySurface notes the
    // current binding and falls back to framebuffer 0 when it deletes that very one.
    GL().glBindFramebuffer(GL_FRAMEBUFFER, previousFramebuffer);
    RenderSurfaceBase* base = copy;
    device.GetRenderTargets().DestroySurface(base);
    device.GetRenderTargets().RestoreFramebufferBinding();
}

GLuint CurrentFramebuffer()
{
    GLint binding = 0;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return static_cast<GLuint>(binding);
}
}

// The 24-bit format falls back step by step: packed depth and stencil when the device has stencil,
// else plain 24-bit depth, else the 16-bit choice. An unknown format gives 0, which
// CreateDepthSurfaceGLES takes to mean no storage.
GLenum GetDepthInternalFormat(int depthFormat)
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    const GLenum format16 = caps.gles.hasNVDepthNonlinear ? GLenum(GL_DEPTH_COMPONENT16_NONLINEAR_NV) : GLenum(GL_DEPTH_COMPONENT16);
    switch (depthFormat)
    {
        case kDepthFormat16: return format16;
        case kDepthFormat24:
            if (caps.hasStencil)
                return GL_DEPTH24_STENCIL8;
            return caps.gles.hasDepth24 ? GLenum(GL_DEPTH_COMPONENT24) : format16;
        default: return 0;
    }
}

GLRenderSurface* CreateColorSurfaceGLES(GfxDeviceGLES& device, int renderTextureFormat, TextureID texture, GLuint renderbuffer,
                                        TextureDimension dimension, uint32_t flags, const SurfaceDescriptionGLES& description)
{
    GLRenderSurface* surface = NewSurfaceRecord(texture, renderbuffer, dimension, flags, description, true);
    if (flags & kSurfaceCreateNeverUsed)
        return surface;
    surface->format = renderTextureFormat;
    // Must be in the record before AllocateSurfaceStorage reads it. With the sRGB flag the
    // device's sRGB format is used, whatever renderTextureFormat says.
    surface->internalFormat = (flags & kSurfaceCreateSRGB) ? GetGraphicsCaps().gles.sRGBAlphaFormat
                                                           : GetRenderTextureInternalFormat(renderTextureFormat);
    AllocateSurfaceStorage(device, *surface);
    return surface;
}

GLRenderSurface* CreateDepthSurfaceGLES(GfxDeviceGLES& device, int depthFormat, TextureID texture, GLuint renderbuffer,
                                        TextureDimension dimension, uint32_t flags, const SurfaceDescriptionGLES& description)
{
    GLRenderSurface* surface = NewSurfaceRecord(texture, renderbuffer, dimension, flags, description, false);
    if (flags & kSurfaceCreateNeverUsed)
        return surface;
    surface->format = depthFormat;
    surface->internalFormat = GetDepthInternalFormat(depthFormat);
    if (surface->internalFormat == 0)
        return surface; // no depth buffer asked for
    AllocateSurfaceStorage(device, *surface);
    if (surface->textureID.IsValid() && (flags & kSurfaceCreateShadowmap))
    {
        // The texture is still bound from AllocateSurfaceStorage. With GL_LEQUAL a lookup passes
        // when the reference is not greater than the stored depth: 0.4 against a stored 0.5 gives
        // 1, and 0.6 gives 0.
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return surface;
}

// Frees the GL objects and the record, but not framebuffers that attach them.
// RenderTargetsGLES::DestroySurface removes those first, so a surface that may have been rendered
// to goes through it.
void DestroySurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    GLRenderSurface* record = static_cast<GLRenderSurface*>(surface);
    if (record->textureID.IsValid())
        device.DeleteTexture(record->textureID);
    if (record->renderbuffer != 0)
        GL().glDeleteRenderbuffers(1, &record->renderbuffer);
    delete record;
}

namespace
{
// Zeroes a record for a refill, keeping what identifies its GL texture.
void ResetExternalRecord(GLRenderSurface& surface, bool color, const SurfaceDescriptionGLES& description)
{
    const TextureID texture = surface.textureID;
    InitRenderSurface(surface);
    surface.renderbuffer = 0;
    surface.internalFormat = 0;
    surface.textureID = texture;
    surface.width = description.width;
    surface.height = description.height;
    surface.colorSurface = color;
    surface.backBuffer = description.backBuffer;
}
}

// Builds or refills a record over GL objects that exist already, so no storage is allocated. An
// existing record must really be a GLRenderSurface, because it is cast down unchecked.
GLRenderSurface* CreateExternalSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* existing, bool color, GLuint texture,
                                           GLuint renderbuffer, GLenum internalFormat,
                                           const SurfaceDescriptionGLES& description)
{
    GLRenderSurface* surface = existing != nullptr ? static_cast<GLRenderSurface*>(existing) : new GLRenderSurface();
    if (existing == nullptr)
        InitRenderSurface(*surface);
    // The framebuffers made for the old objects would still attach them.
    if (existing != nullptr)
        device.GetRenderTargets().ForgetDisplaySurface(existing);
    const TextureID previousTexture = surface->textureID;
    ResetExternalRecord(*surface, color, description);
    if (texture != 0)
    {
        // An id from an earlier fill is kept and pointed at the new GL name, so whoever holds the
        // id sees the new texture.
        if (!surface->textureID.IsValid())
            surface->textureID = device.CreateTextureID();
        SetGLTextureName(surface->textureID, texture);
    }
    else
    {
        if (previousTexture.IsValid())
            RemoveGLTextureName(previousTexture);
        surface->textureID = TextureID();
    }
    const int maxSamples = GetGraphicsCaps().gles.maxSamples;
    surface->samples = description.samples < maxSamples ? description.samples : maxSamples;
    if (surface->samples < 1)
        surface->samples = 1;
    surface->depth = 1;
    surface->dimension = kTexDim2D;
    // A record holds one kind of object: when both names are given, the texture wins and the
    // renderbuffer is ignored.
    surface->renderbuffer = texture != 0 ? 0 : renderbuffer;
    surface->internalFormat = internalFormat;
    // Depth surfaces are recorded as 24-bit whatever the GL format is; framebuffer creation reads
    // internalFormat, not this field, to decide on stencil.
    surface->format = color ? GetRenderTextureFormatOfInternal(internalFormat) : static_cast<int>(kDepthFormat24);
    return surface;
}

GLRenderSurface* CreatePlaceholderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* existing, bool color,
                                              const SurfaceDescriptionGLES& description)
{
    GLRenderSurface* surface = existing != nullptr ? static_cast<GLRenderSurface*>(existing) : new GLRenderSurface();
    if (existing != nullptr)
    {
        device.GetRenderTargets().ForgetDisplaySurface(existing);
        if (existing->textureID.IsValid())
            RemoveGLTextureName(existing->textureID);
    }
    // Cleared before the reset, because ResetExternalRecord carries the texture id over and a
    // placeholder must not have one.
    surface->textureID = TextureID();
    ResetExternalRecord(*surface, color, description);
    surface->depth = 1;
    // One sample, as the device's own placeholders have, so a refilled
    // record and a new one are alike.
    surface->samples = 1;
    surface->flags = kSurfaceCreateNeverUsed;
    return surface;
}

// The record must leave the framebuffer cache before it is freed: a later record allocated at the
// same address could otherwise match a stale entry. The delete therefore comes last.
void ReleaseExternalSurfaceGLES(GfxDeviceGLES* device, RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (device != nullptr)
        device->GetRenderTargets().ForgetDisplaySurface(surface);
    if (surface->textureID.IsValid())
        RemoveGLTextureName(surface->textureID);
    delete static_cast<GLRenderSurface*>(surface);
}

bool IsResolveNeeded(const GLRenderSurface* source, const GLRenderSurface* destination)
{
    if (source == nullptr)
        return false;
    // A float source with a non-float destination, or the reverse, counts as needing a resolve
    // even with one sample: GL_RGBA16F into GL_RGBA8 returns true. A null destination skips this
    // test.
    if (GetGraphicsCaps().gles.hasBlitFramebuffer && destination != nullptr &&
        IsFloatInternalFormat(destination->internalFormat) != IsFloatInternalFormat(source->internalFormat))
        return true;
    if (!source->backBuffer)
        return source->samples > 1;
    // For the back buffer the sample count is asked of GL, not taken from the record. The answer
    // describes the framebuffer bound at this moment, so the source has to be bound when this is
    // called.
    GLint samples = 0;
    GL().glGetIntegerv(GL_SAMPLES, &samples);
    return samples > 0;
}

bool ResolveIntoSurface(GfxDeviceGLES& device, GLRenderSurface* destination)
{
    if (destination == nullptr || !CanResolve())
        return false;
    GLFunctions& gl = GL();
    // The scissor rectangle also clips glBlitFramebuffer, so with it enabled part of the
    // destination would keep its old pixels.
    if (device.IsScissorEnabled())
        device.DisableScissor();
    RenderTargetsGLES& targets = device.GetRenderTargets();
    const GLuint read = targets.GetBoundFramebuffer();
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets.GetSingleSurfaceFramebuffer(destination));
    // The read side is bound second because GetSingleSurfaceFramebuffer may have to create a
    // framebuffer, and that rebinds both sides before it returns.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    // Both rectangles have the destination's size, as GL does not scale while resolving samples.
    // The Apple call takes no rectangles and works from the two bindings made above.
    if (GetGraphicsCaps().gles.hasBlitFramebuffer && gl.glBlitFramebuffer != nullptr)
        gl.glBlitFramebuffer(0, 0, destination->width, destination->height, 0, 0, destination->width, destination->height,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
    else if (GLExt().glResolveMultisampleFramebufferAPPLE != nullptr)
        GLExt().glResolveMultisampleFramebufferAPPLE();
    targets.RestoreFramebufferBinding();
    return true;
}

// Copies a rectangle of the current colour target to the corner (0, 0) of the destination
// texture's first mip level. When a resolve is needed, a whole-surface copy resolves straight into
// the destination, and a partial one takes its rectangle from a temporary resolved copy.
void CopyTargetToSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* destinationBase, int x, int y, int width, int height)
{
    GLRenderSurface* destination = static_cast<GLRenderSurface*>(destinationBase);
    GLRenderSurface* source = CurrentColorSurface(device);
    const GLuint previous = CurrentFramebuffer();
    GLRenderSurface* copy = nullptr;
    if (IsResolveNeeded(source, destination) && CanResolve())
    {
        if (x == 0 && y == 0 && source != nullptr && width == source->width && height == source->height)
        {
            // Only called when CanResolve() said yes above.
            (void)ResolveIntoSurface(device, destination);
            GL().glBindFramebuffer(GL_FRAMEBUFFER, previous);
            return;
        }
        copy = MakeResolvedCopy(device);
    }
    // This comes after MakeResolvedCopy, which binds the copy's own texture to the same unit while
    // allocating it; in the other order the pixels would land in the wrong texture.
    device.SetTexture(kShaderFragment, 0, 0, destination->textureID, kTexDim2D, kSurfaceNoBias);
    GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GL().glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    DropResolvedCopy(device, copy, previous);
}

// Reads a rectangle of the current target into the image at (destX, destY). It reads directly when
// GL can produce the image's layout, and otherwise goes through a temporary buffer and, if the
// formats differ, ConvertImage. Unlisted formats and bad rectangles return false before GL is
// touched.
bool ReadPixelsToImageGLES(GfxDeviceGLES& device, ImageView& image, int x, int y, int width, int height, int destX, int destY)
{
    int bytesPerPixel = 0;
    switch (image.format)
    {
        case Orvix::kTexFormatAlpha8: bytesPerPixel = 1; break;
        case Orvix::kTexFormatRGB24: bytesPerPixel = 3; break;
        case Orvix::kTexFormatRGBA32: case Orvix::kTexFormatARGB32: bytesPerPixel = 4; break;
        case Orvix::kTexFormatARGBFloat: case Orvix::kTexFormatRGBAFloat: bytesPerPixel = 16; break;
        case Orvix::kTexFormatRGB565: bytesPerPixel = 2; break;
        case Orvix::kTexFormatRGBAHalf: bytesPerPixel = 8; break;
        default: return false;
    }
    // Keeps the write inside the image: with an image 64 wide and destX 32, a width of 32 fits and
    // 33 is refused.
    if (image.data == nullptr || width <= 0 || height <= 0 || destX < 0 || destY < 0 || destX + width > image.width ||
        destY + height > image.height)
        return false;
    GLFunctions& gl = GL();
    const GLuint previous = CurrentFramebuffer();
    GLRenderSurface* copy = MakeResolvedCopy(device);
    // By default GL pads rows to 4 bytes: 3 RGB24 pixels would take 12 bytes instead of 9 and
    // shift the rows that follow.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With 256-byte rows of RGBA32, destX 2 and destY 1 start at 256 + 2 * 4 = 264 bytes.
    uint8_t* destination = image.data + size_t(destY) * image.rowBytes + size_t(destX) * bytesPerPixel;

    GLint preferredFormat = 0;
    GLint preferredType = 0;
    // These two values depend on the bound framebuffer, so they are queried after the resolved
    // copy has been bound.
    gl.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &preferredFormat);
    gl.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &preferredType);
    const GLenum halfFloat = GetGraphicsCaps().gles.halfFloatType;
    // GL reads red first: an alpha-first image always takes a converted copy.
    const bool alphaFirst = image.format == Orvix::kTexFormatARGB32 || image.format == Orvix::kTexFormatARGBFloat;
    GLenum format = 0;
    GLenum type = 0;
    GetUploadFormatAndType(GetTextureInternalFormat(image.format, false), format, type);
    // GL packs the rows it reads one after another: straight into the image
    // only when its rows are exactly the rectangle's.
    const bool packedRows = image.rowBytes == width * bytesPerPixel;
    // The format must also be one this framebuffer can be read as: its preferred pair, or half
    // floats or floats when the preferred type matches. A 10-pixel RGB24 read can go direct with
    // 30-byte rows but not with 32-byte ones.
    const bool direct = !alphaFirst && packedRows &&
                        ((static_cast<GLint>(format) == preferredFormat && static_cast<GLint>(type) == preferredType) ||
                         (image.format == Orvix::kTexFormatRGBAHalf && static_cast<GLenum>(preferredType) == halfFloat) ||
                         (image.format == Orvix::kTexFormatRGBAFloat && preferredType == GL_FLOAT));
    bool ok = true;
    if (direct)
        gl.glReadPixels(x, y, width, height, format, type, destination);
    else
    {
        // Through a plain RGBA copy, then into the image's format. A float
        // target reads only as floats (GL refuses bytes from it), which also
        // keep a float image's range; the conversion clamps them for bytes.
        const bool floatTarget = static_cast<GLenum>(preferredType) == halfFloat || preferredType == GL_FLOAT;
        const int tempFormat = floatTarget ? static_cast<int>(Orvix::kTexFormatRGBAFloat)
                                           : static_cast<int>(Orvix::kTexFormatRGBA32);
        GLenum tempGLFormat = 0;
        GLenum tempGLType = 0;
        GetUploadFormatAndType(GetTextureInternalFormat(tempFormat, false), tempGLFormat, tempGLType);
        const int tempRowBytes = static_cast<int>(Orvix::RowBytesOfFormat(width, tempFormat));
        dynamic_array<uint8_t> temporary(kMemTempAlloc);
        temporary.resize_uninitialized(size_t(tempRowBytes) * height);
        gl.glReadPixels(x, y, width, height, tempGLFormat, tempGLType, temporary.data());
        if (tempFormat == image.format)
        {
            for (int row = 0; row < height; ++row)
                memcpy(destination + size_t(row) * image.rowBytes, temporary.data() + size_t(row) * tempRowBytes, tempRowBytes);
        }
        else
        {
            ImageView from(width, height, tempRowBytes, tempFormat, temporary.data());
            // This view starts at the rectangle's first pixel but keeps the image's own row
            // stride, so it covers the rectangle and not its surroundings.
            ImageView to(width, height, image.rowBytes, image.format, destination);
            ok = GetTextureServices().ConvertImage(from, to);
        }
    }
    // Runs after a failed conversion too, so the binding is restored before the result is
    // returned.
    if (copy != nullptr)
        DropResolvedCopy(device, copy, previous);
    return ok;
}

// Blits the depth of the device's bound framebuffer into the given surface at the same size.
// Without blit support it returns with nothing copied.
void CopyDepthToTextureGLES(GfxDeviceGLES& device, RenderSurfaceBase* depthSurface)
{
    if (!GetGraphicsCaps().gles.hasBlitFramebuffer || depthSurface == nullptr)
        return;
    GLFunctions& gl = GL();
    RenderTargetsGLES& targets = device.GetRenderTargets();
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.GetBoundFramebuffer());
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets.GetSingleSurfaceFramebuffer(depthSurface));
    if (gl.glReadBuffer != nullptr)
        gl.glReadBuffer(GL_NONE);
    const GLenum none = GL_NONE;
    if (gl.glDrawBuffers != nullptr)
        gl.glDrawBuffers(1, &none);
    gl.glBlitFramebuffer(0, 0, depthSurface->width, depthSurface->height, 0, 0, depthSurface->width, depthSurface->height,
                         GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // The read buffer is the framebuffer's own state: later colour reads of it need it back.
    if (gl.glReadBuffer != nullptr)
        gl.glReadBuffer(targets.GetBoundFramebuffer() == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    targets.RestoreFramebufferBinding();
}
