/*
 * Checks the software ETC2 decoder byte for byte against the decoder in Mesa. Each round makes one
 * set of random blocks, decodes it in software, then uploads the same blocks as a texture, draws
 * it and reads one pixel per texel. The random seed runs on through rounds and formats, so the
 * blocks differ between rounds while the whole run stays repeatable.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/Textures/Images/SoftwareDecompression.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace etc2_decoder_tests
{
// The software ETC2 decoder against Mesa's: the same random blocks (every
// mode turns up among them) drawn point-sampled and read back.
class Etc2DecoderTest : public GLESDeviceTest
{
protected:
    enum { kTexels = 16, kBlocks = kTexels / 4 };

    void TearDown() override
    {
        // The texture left from the last round is deleted while the device still exists, before
        // the base class tears it down.
        if (texture.m_ID != 0)
            device->DeleteTexture(texture);
        GLESDeviceTest::TearDown();
    }

    // Sixteen blocks make one texture: 128 bytes at 8 bytes a block, 256 at 16. The seed is
    // advanced in place, so the next call continues the sequence.
    std::vector<uint8_t> RandomBlocks(int blockBytes, uint64_t& seed)
    {
        std::vector<uint8_t> bytes(size_t(kBlocks) * kBlocks * blockBytes);
        for (uint8_t& byte : bytes)
        {
            // A linear congruential step that wraps at 64 bits. The top byte is used because the
            // low bits of such a generator repeat after short periods.
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            byte = uint8_t(seed >> 56);
        }
        return bytes;
    }

    // Mesa's decode of the blocks as RGBA, texel rows bottom first.
    std::vector<uint8_t> DrawnByMesa(const std::vector<uint8_t>& blocks, int format)
    {
        // A fresh texture each time: storage is immutable once made.
        if (texture.m_ID != 0)
            device->DeleteTexture(texture);
        texture = device->CreateTextureID();
        device->UploadTexture2D(texture, kTexDim2D, blocks.data(), blocks.size(), kTexels, kTexels,
                                format, 1, 0, 0, 0);
        device->BeginFrame();
        ClearToBlack();
        EXPECT_TRUE(DrawQuadWithTexture(texture));
        std::vector<uint8_t> frame(size_t(kTargetSize) * kTargetSize * 4);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, kTargetSize, kTargetSize, frame.data()));
        device->EndFrame();
        std::vector<uint8_t> texels(size_t(kTexels) * kTexels * 4);
        // Each texel covers a square of step by step pixels, and its middle pixel is read to stay
        // off the texel edges. With a step of 4, texel 1 would be read at pixel 1 * 4 + 2 = 6.
        const int step = kTargetSize / kTexels;
        for (int y = 0; y < kTexels; ++y)
            for (int x = 0; x < kTexels; ++x)
                for (int c = 0; c < 4; ++c)
                    texels[(size_t(y) * kTexels + x) * 4 + c] =
                        frame[(size_t(y * step + step / 2) * kTargetSize + x * step + step / 2) * 4 + c];
        return texels;
    }

    TextureID texture;
};

TEST_F(Etc2DecoderTest, MatchesMesaOnRandomBlocks)
{
    struct Case
    {
        int format;
        int blockBytes;
    };
    const Case cases[] = {{Orvix::kTexFormatETC2_RGB8, 8}, {Orvix::kTexFormatETC2_RGB8_A1, 8}, {Orvix::kTexFormatETC2_RGBA8, 16}};
    uint64_t seed = 12345;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(GetGraphicsCaps().supportsTextureFormat[c.format]) << c.format;
        for (int round = 0; round < 4; ++round)
        {
            const std::vector<uint8_t> blocks = RandomBlocks(c.blockBytes, seed);
            std::vector<uint8_t> ours(size_t(kTexels) * kTexels * 4);
            ASSERT_TRUE(Orvix::DecompressCompressedTexture(c.format, kTexels, kTexels, blocks.data(), kTexels, kTexels,
                                                           ours.data()));
            const std::vector<uint8_t> mesa = DrawnByMesa(blocks, c.format);
            int differing = 0;
            // Every differing byte is counted, but only the first eight are reported one by one.
            // Byte 70, for example, is texel 17, reported as 1,1, and its channel 2.
            for (size_t i = 0; i < ours.size(); ++i)
                if (ours[i] != mesa[i] && differing++ < 8)
                    ADD_FAILURE() << "format " << c.format << " round " << round << " texel " << i / 4 % kTexels << ","
                                  << i / 4 / kTexels << " channel " << i % 4 << ": ours " << int(ours[i]) << ", Mesa "
                                  << int(mesa[i]);
            EXPECT_EQ(0, differing) << "format " << c.format << " round " << round;
        }
    }
}
}
