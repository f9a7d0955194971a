#include <gtest/gtest.h>

#include <memory>

#include "Platform/Media/VideoTextureCache.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace video_texture_tests
{
// A frame sampled into the texture cache is a GL texture that the device
// draws under an engine texture ID once adopted; BGRA bytes read as RGBA.
TEST_F(GLESDeviceTest, ASampledVideoFrameDrawsThroughAnAdoptedTexture)
{
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    ASSERT_NE(nullptr, sampling.cvTextureCache);
    std::shared_ptr<MediaFrame> frame(new MediaFrame);
    frame->width = 4;
    frame->height = 2;
    for (int i = 0; i < 8; ++i)
        frame->pixels.insert(frame->pixels.end(), {10, 20, 200, 255});
    unsigned width = 0, height = 0;
    const intptr_t native = CMVideoSampling_SampleBuffer(&sampling, frame, &width, &height);
    ASSERT_NE(0, native);
    EXPECT_EQ(4u, width);
    EXPECT_EQ(2u, height);
    EXPECT_EQ(native, CMVideoSampling_LastSampledTexture(&sampling));
    const int live = CountLiveCVCacheTextures();
    // A second frame replaces the first texture: one is held at a time.
    CMVideoSampling_SampleBuffer(&sampling, frame, &width, &height);
    EXPECT_EQ(live, CountLiveCVCacheTextures());

    const TextureID texture = device->CreateTextureID();
    gfx->RegisterNativeTexture(texture, CMVideoSampling_LastSampledTexture(&sampling));
    ClearToBlack();
    ASSERT_TRUE(DrawQuadWithTexture(texture));
    const std::vector<int> pixel = ReadPixel(kTargetSize / 2, kTargetSize / 2);
    EXPECT_EQ((std::vector<int>{200, 20, 10, 255}), pixel);
    gfx->UnregisterNativeTexture(texture);
    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(live - 1, CountLiveCVCacheTextures());
}
}
