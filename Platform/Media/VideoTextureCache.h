#pragma once
#include <cstdint>
#include <memory>

#include "Platform/Media/MediaAssetReader.h"

// Video frames reach the GPU as textures made from BGRA pixel buffers; the
// engine adopts a texture through RegisterNativeTexture. With OpenGL ES a
// cache is bound to the GL context current when it is made (without one
// there is no cache and sampling yields no texture, but still the size) and
// a texture is a GL name; with Metal a cache is bound to the Metal device
// and a texture is a BGRA8Unorm MTLTexture pointer.

struct VideoTextureCache;
struct VideoCacheTexture;
typedef std::shared_ptr<const MediaFrame> VideoImageBuffer;

class MTLTexture;

// Makes a BGRA8Unorm texture of the Metal device holding width x height BGRA
// pixels: a strong reference to it, or none on failure.
typedef std::shared_ptr<MTLTexture> (*VideoMetalTextureMaker)(const uint8_t* bgra, unsigned width, unsigned height);
// Installed when Metal is the rendering API chosen at start-up; none (the
// default) for OpenGL ES. Caches made afterwards take that flavour.
void SetVideoTextureCacheMetalMaker(VideoMetalTextureMaker maker);

VideoTextureCache* CreateCVTextureCache();
void ReleaseCVTextureCache(VideoTextureCache* cache);
void FlushCVTextureCache(VideoTextureCache* cache);
// A GL_TEXTURE_2D (GL_RGBA from GL_BGRA_EXT bytes) holding the image; null
// and "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d" on failure.
VideoCacheTexture* CreateTextureFromCVTextureCache(VideoTextureCache* cache, const VideoImageBuffer& image,
                                                   unsigned width, unsigned height);
void ReleaseCVCacheTexture(VideoCacheTexture* texture);
// The GL name or the Metal texture pointer, by the cache's flavour; 0 for none.
intptr_t GetTextureFromCVTextureCache(const VideoCacheTexture* texture);
// One flavour each; asking a texture of the other flavour is a misuse, reported.
uint32_t GetGLTextureFromCVTextureCache(const VideoCacheTexture* texture);
MTLTexture* GetMetalTextureFromCVTextureCache(const VideoCacheTexture* texture);
// Live cache textures of the process: the sampling keeps one at a time.
int CountLiveCVCacheTextures();

// A zeroed BGRA pixel buffer of width x height; none for an empty size.
VideoImageBuffer CreatePixelBufferForCVTextureCache(unsigned width, unsigned height);
// A texture a display renders into, made by the cache over a new pixel
// buffer (given back through `pixelBuffer`); null when either fails.
VideoCacheTexture* CreateReadableRTFromCVTextureCache(VideoTextureCache* cache, unsigned width, unsigned height,
                                                      VideoImageBuffer* pixelBuffer);
// The GPU shares no memory with the CPU here, so a texture rendered into
// does not change its pixel buffer by itself: this reads the GL texture back
// (through `framebuffer`, which has it as colour attachment 0) into the
// buffer as BGRA, so the buffer holds the frame last rendered, not the
// texture's first contents. False for a Metal texture or a missing buffer.
bool SyncPixelBufferFromCVCacheTexture(const VideoCacheTexture* texture, uint32_t framebuffer);

// The texture of the latest sampled frame of a stream of frames.
struct CMVideoSampling
{
    VideoTextureCache* cvTextureCache = nullptr;
    VideoCacheTexture* cvTextureCacheTexture = nullptr;
    VideoImageBuffer cvImageBuffer;
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// Keeps the image as the current frame, writes its size and returns the
// texture made from it (0 when there is no cache or creation failed).
intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const VideoImageBuffer& image, unsigned* width,
                                      unsigned* height);
intptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);
