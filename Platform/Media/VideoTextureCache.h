#pragma once
#include <cstdint>
#include <memory>

#include "Platform/Media/MediaAssetReader.h"

// Video frames reach the GPU as GL textures made from BGRA pixel buffers;
// the engine adopts a texture's GL name through RegisterNativeTexture.
// A cache is bound to the GL context current when it is made: without one
// there is no cache and sampling yields no texture (but still the size).

struct VideoTextureCache;
struct VideoCacheTexture;
typedef std::shared_ptr<const MediaFrame> VideoImageBuffer;

VideoTextureCache* CreateCVTextureCache();
void ReleaseCVTextureCache(VideoTextureCache* cache);
void FlushCVTextureCache(VideoTextureCache* cache);
// A GL_TEXTURE_2D (GL_RGBA from GL_BGRA_EXT bytes) holding the image; null
// and "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d" on failure.
VideoCacheTexture* CreateTextureFromCVTextureCache(VideoTextureCache* cache, const VideoImageBuffer& image,
                                                   unsigned width, unsigned height);
void ReleaseCVCacheTexture(VideoCacheTexture* texture);
// The GL name, 0 for none.
intptr_t GetTextureFromCVTextureCache(const VideoCacheTexture* texture);
// Live cache textures of the process: the sampling keeps one at a time.
int CountLiveCVCacheTextures();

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
