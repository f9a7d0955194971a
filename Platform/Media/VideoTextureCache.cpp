/*
 * Turns BGRA frames into GPU textures, as GL names or as Metal textures, depending on whether a
 * maker was installed when the cache was made. A CMVideoSampling owns one cache and at most one
 * texture: a new frame releases the previous texture, makes another over the image and hands back
 * its handle. Render targets go the other way: a texture is made over a fresh buffer, drawn into,
 * then read back into that buffer. GL textures are created only while the cache's own context is
 * current, and a process-wide counter follows textures from creation to release.
 */
#include "Platform/Media/VideoTextureCache.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <atomic>
#include <cstdio>
#include <utility>

#include "Platform/Log/PlatformLog.h"

struct VideoTextureCache
{
    // Only compared with the current context, never made current here. It is EGL_NO_CONTEXT for a
    // Metal cache, which skips that comparison.
    EGLContext context;
    VideoMetalTextureMaker metal; // set for a Metal cache
};

struct VideoCacheTexture
{
    // 0 for a Metal texture, whose handle is metalTexture instead.
    GLuint name;
    std::shared_ptr<MTLTexture> metalTexture;
    VideoImageBuffer image; // the pixel buffer stays alive as long as its texture
};

namespace
{
// Raised only once a texture is fully made and lowered on release, so failed creations do not
// count.
std::atomic<int> s_LiveTextures(0);
VideoMetalTextureMaker s_MetalMaker = nullptr;

void ReportStatus(const char* what, int status)
{
    char line[128];
    snprintf(line, sizeof(line), "Error at %s: %d\n", what, status);
    PlatformLog(kPlatformLogConsole, line, __LINE__);
}

// True when the call before it failed (reported).
bool CheckGLError(int line)
{
    const GLenum error = glGetError();
    // glGetError clears the flag it returns, so an error reported here does not turn up again at
    // the next check.
    if (error == GL_NO_ERROR)
        return false;
    char text[128];
    snprintf(text, sizeof(text), "OpenGLES error 0x%04X in %s:%i\n", unsigned(error), __FILE__, line);
    PlatformLog(kPlatformLogConsole, text, line);
    return true;
}
}

void SetVideoTextureCacheMetalMaker(VideoMetalTextureMaker maker)
{
    s_MetalMaker = maker;
}

VideoTextureCache* CreateCVTextureCache()
{
    // The maker is copied into the cache, so a later change of s_MetalMaker leaves existing caches
    // as they are.
    if (s_MetalMaker != nullptr)
        return new VideoTextureCache{EGL_NO_CONTEXT, s_MetalMaker};
    const EGLContext context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT)
    {
        ReportStatus("CVOpenGLESTextureCacheCreate", -6661); // no context to bind to
        return nullptr;
    }
    return new VideoTextureCache{context, nullptr};
}

void ReleaseCVTextureCache(VideoTextureCache* cache)
{
    delete cache;
}

void FlushCVTextureCache(VideoTextureCache*)
{
    // Textures are released one by one as frames replace them; nothing is pooled.
}

VideoCacheTexture* CreateTextureFromCVTextureCache(VideoTextureCache* cache, const VideoImageBuffer& image,
                                                   unsigned width, unsigned height)
{
    // The null tests come first because later terms dereference both pointers. The last term keeps
    // the upload from reading past the pixels: 1920 x 1080 needs 1920 * 1080 * 4 = 8294400 bytes.
    // A larger buffer passes and its tail is ignored.
    if (cache == nullptr || !image || (!cache->metal && eglGetCurrentContext() != cache->context) || width == 0 ||
        height == 0 || image->pixels.size() < size_t(width) * height * 4)
    {
        ReportStatus("CVOpenGLESTextureCacheCreateTextureFromImage", -6661);
        return nullptr;
    }
    if (cache->metal != nullptr)
    {
        std::shared_ptr<MTLTexture> texture = cache->metal(image->pixels.data(), width, height);
        if (!texture)
        {
            ReportStatus("CVOpenGLESTextureCacheCreateTextureFromImage", -6661);
            return nullptr;
        }
        ++s_LiveTextures;
        return new VideoCacheTexture{0, std::move(texture), image};
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are packed without padding. At 4 bytes a pixel any row is a multiple of 4, so alignment
    // 4 fits every width; with 8, a row of 3 pixels (12 bytes) would be stepped as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, GLsizei(width), GLsizei(height), 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                 image->pixels.data());
    const GLenum error = glGetError();
    // Done on success and failure alike: the 2D binding is 0 afterwards, whatever was bound
    // before.
    glBindTexture(GL_TEXTURE_2D, 0);
    if (error != GL_NO_ERROR)
    {
        glDeleteTextures(1, &name);
        ReportStatus("CVOpenGLESTextureCacheCreateTextureFromImage", int(error));
        return nullptr;
    }
    ++s_LiveTextures;
    return new VideoCacheTexture{name, nullptr, image};
}

void ReleaseCVCacheTexture(VideoCacheTexture* texture)
{
    if (texture == nullptr)
        return;
    // GL calls need a current context, so without one the delete is skipped. A Metal texture has
    // name 0 and goes with its shared_ptr when the struct is deleted.
    if (texture->name != 0 && eglGetCurrentContext() != EGL_NO_CONTEXT)
        glDeleteTextures(1, &texture->name);
    --s_LiveTextures;
    delete texture;
}

intptr_t GetTextureFromCVTextureCache(const VideoCacheTexture* texture)
{
    if (texture == nullptr)
        return 0;
    return texture->metalTexture ? reinterpret_cast<intptr_t>(texture->metalTexture.get()) : intptr_t(texture->name);
}

uint32_t GetGLTextureFromCVTextureCache(const VideoCacheTexture* texture)
{
    // A null texture quietly gives 0; only one of the other flavour is logged.
    if (texture != nullptr && texture->metalTexture)
    {
        PlatformLog(kPlatformLogError, "OrvixSelectedRenderingAPI() != apiMetal", __LINE__);
        return 0;
    }
    return texture != nullptr ? texture->name : 0;
}

MTLTexture* GetMetalTextureFromCVTextureCache(const VideoCacheTexture* texture)
{
    if (texture != nullptr && !texture->metalTexture)
    {
        PlatformLog(kPlatformLogError, "OrvixSelectedRenderingAPI() == apiMetal", __LINE__);
        return nullptr;
    }
    return texture != nullptr ? texture->metalTexture.get() : nullptr;
}

int CountLiveCVCacheTextures()
{
    return s_LiveTextures.load();
}

VideoImageBuffer CreatePixelBufferForCVTextureCache(unsigned width, unsigned height)
{
    if (width == 0 || height == 0)
        return VideoImageBuffer();
    std::shared_ptr<MediaFrame> frame = std::make_shared<MediaFrame>();
    frame->width = int(width);
    frame->height = int(height);
    frame->pixels.assign(size_t(width) * height * 4, 0);
    return frame;
}

VideoCacheTexture* CreateReadableRTFromCVTextureCache(VideoTextureCache* cache, unsigned width, unsigned height,
                                                      VideoImageBuffer* pixelBuffer)
{
    *pixelBuffer = CreatePixelBufferForCVTextureCache(width, height);
    // For an empty size the buffer is null here, which the creation refuses and reports. If
    // creation fails for another reason, the caller still receives the buffer.
    return CreateTextureFromCVTextureCache(cache, *pixelBuffer, width, height);
}

bool SyncPixelBufferFromCVCacheTexture(const VideoCacheTexture* texture, uint32_t framebuffer)
{
    if (texture == nullptr || texture->metalTexture || texture->name == 0 || !texture->image ||
        eglGetCurrentContext() == EGL_NO_CONTEXT)
        return false;
    // The cache made the buffer itself (CreatePixelBufferForCVTextureCache):
    // it is written only here, as the GPU would write shared memory.
    MediaFrame& buffer = const_cast<MediaFrame&>(*texture->image);
    const size_t bytes = size_t(buffer.width) * size_t(buffer.height) * 4;
    // The sign tests must come before the size comparison: a negative width or height was
    // converted to a huge size_t in the product above.
    if (buffer.width <= 0 || buffer.height <= 0 || buffer.pixels.size() < bytes)
        return false;
    // The caller's framebuffer binding is saved and put back even when the read fails, so its
    // later drawing keeps its target.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    CheckGLError(__LINE__);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // RGBA is the read format every context has; the buffer's is BGRA.
    glReadPixels(0, 0, buffer.width, buffer.height, GL_RGBA, GL_UNSIGNED_BYTE, buffer.pixels.data());
    const bool failed = CheckGLError(__LINE__);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (failed)
        return false;
    // Swaps red and blue in place: a pixel read as 10, 20, 30, 255 (RGBA) becomes 30, 20, 10, 255
    // (BGRA).
    for (size_t i = 0; i < bytes; i += 4)
        std::swap(buffer.pixels[i], buffer.pixels[i + 2]);
    return true;
}

void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    // Old pointers are overwritten, not released, so a sampling in use must go through
    // CMVideoSampling_Uninitialize first.
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvImageBuffer.reset();
    sampling->cvTextureCache = CreateCVTextureCache();
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer.reset();
    // Releasing accepts null and both pointers are cleared, so a second call does nothing.
    ReleaseCVCacheTexture(sampling->cvTextureCacheTexture);
    sampling->cvTextureCacheTexture = nullptr;
    ReleaseCVTextureCache(sampling->cvTextureCache);
    sampling->cvTextureCache = nullptr;
}

intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const VideoImageBuffer& image, unsigned* width,
                                      unsigned* height)
{
    // Image and size are stored before anything can fail, so they are valid even when 0 is
    // returned. A null image gives size 0 x 0, for which no texture is made.
    sampling->cvImageBuffer = image;
    *width = image ? unsigned(image->width) : 0;
    *height = image ? unsigned(image->height) : 0;
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        // The old texture goes before the new one is made, so a sampling never holds two; if
        // creation then fails, it holds none.
        ReleaseCVCacheTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    if (sampling->cvTextureCache == nullptr)
        return 0;
    sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, image, *width, *height);
    const intptr_t texture = GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
    // Metal samples through the device's sampler states; GL textures carry their own.
    if (texture != 0 && sampling->cvTextureCache->metal == nullptr)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        CheckGLError(__LINE__);
        // The default minifying filter wants mipmaps and only level 0 exists, so without a plain
        // filter the texture would be incomplete. OpenGL ES 2 also asks for edge clamping when a
        // size is not a power of two, as with many video frames.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        CheckGLError(__LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        CheckGLError(__LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        CheckGLError(__LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        CheckGLError(__LINE__);
        glBindTexture(GL_TEXTURE_2D, 0);
        CheckGLError(__LINE__);
    }
    return texture;
}

intptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    return GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
}
