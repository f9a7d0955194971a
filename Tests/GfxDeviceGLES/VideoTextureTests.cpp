#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Platform/Media/VideoPlayer.h"
#include "Platform/Media/VideoTextureCache.h"
#include "Tests/Common/PlatformHookTestSupport.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Common/TestVideoClip.h"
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

double s_ClipNow = 0.0;
double ClipClock()
{
    return s_ClipNow;
}

// Played to a texture, every frame of the lossless clip reaches the texture
// the player hands out at its time: the engine texture that adopts each
// one draws that frame's colour, not the first frame's.
TEST_F(GLESDeviceTest, EachFrameOfAPlayedClipReachesItsTexture)
{
    const std::string folder = MakeTestTempFolder("video-gl");
    ASSERT_FALSE(folder.empty());
    const std::string clip = folder + "/clip.mkv";
    const int kFps = 4, kFrames = 8;
    ASSERT_TRUE(WriteTestVideoClip(clip, 8, 6, kFrames, kFps));
    s_ClipNow = 50.0;
    {
        ScopedPlatformHook<VideoPlayerClock> clock(GetVideoPlayerClockHook(), &ClipClock);
        VideoPlayer player;
        ASSERT_TRUE(player.loadVideo("file://" + clip));
        ASSERT_TRUE(player.playToTexture());
        const TextureID texture = device->CreateTextureID();
        const int live = CountLiveCVCacheTextures();
        for (int k = 0; k < kFrames; ++k)
        {
            s_ClipNow = 50.0 + (k + 0.5) / kFps;
            const intptr_t native = player.curFrameTexture();
            ASSERT_NE(0, native) << "frame " << k;
            EXPECT_EQ(native, player.curFrameTexture()) << "the same time, the same texture";
            gfx->RegisterNativeTexture(texture, native);
            ClearToBlack();
            ASSERT_TRUE(DrawQuadWithTexture(texture));
            const ClipColor expected = ClipFrameColor(k);
            EXPECT_EQ((std::vector<int>{expected.r, expected.g, expected.b, 255}),
                      ReadPixel(kTargetSize / 2, kTargetSize / 2))
                << "frame " << k;
            EXPECT_LE(CountLiveCVCacheTextures(), live + 1) << "one frame's texture at a time";
        }
        gfx->UnregisterNativeTexture(texture);
    }
    std::filesystem::remove_all(folder);
}
}
