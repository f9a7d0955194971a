/*
 * Checks the sizes chosen for a video picture, the refusal of pictures that cannot be buffered,
 * and the uploads that follow. ComputeVideoTextureSizes feeds VideoFrameBuffer::Init, the test
 * writes pixels into the image buffer, and a device subclass records what is sent. The picture's
 * width is not the row stride: rows are paddedWidth pixels apart.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/Textures/Video/VideoFrameBuffer.h"
#include "Tests/Common/CapturedConsole.h"

namespace video_frame_buffer_tests
{
TEST(VideoTextureSizes, TextureAndPaddingFollowTheDevicesSupport)
{
    // Without non-power-of-two support each side rounds up to a power of two and gets one padding
    // pixel where there is room: 640 goes to 1024 with 641 padded, and 640 / 1024 gives the scale
    // 0.625. A side that already fits, such as 512, gets no padding. An empty picture has scale 0,
    // with no division by zero.
    struct Case
    {
        int width, height;
        bool npot;
        int textureWidth, textureHeight, paddedWidth, paddedHeight;
        float uvX, uvY;
    } cases[] = {
        {640, 480, false, 1024, 512, 641, 481, 0.625f, 0.9375f},
        {512, 512, false, 512, 512, 512, 512, 1.0f, 1.0f},
        {640, 480, true, 640, 480, 640, 480, 1.0f, 1.0f},
        {1, 3, false, 1, 4, 1, 4, 1.0f, 0.75f},
        {0, 0, false, 0, 0, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const VideoTextureSizes s = ComputeVideoTextureSizes(c.width, c.height, c.npot);
        EXPECT_EQ(c.textureWidth, s.textureWidth) << c.width << "x" << c.height;
        EXPECT_EQ(c.textureHeight, s.textureHeight) << c.width << "x" << c.height;
        EXPECT_EQ(c.paddedWidth, s.paddedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(c.paddedHeight, s.paddedHeight) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(c.uvX, s.uvScaleX) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(c.uvY, s.uvScaleY) << c.width << "x" << c.height;
    }
}

TEST(VideoFrameBuffer, EmptyOrOversizedPicturesAreRefused)
{
    struct Case
    {
        VideoTextureSizes sizes;
        const char* message;
    } cases[] = {
        {ComputeVideoTextureSizes(0, 0, false), "at least 1 x 1"},
        {ComputeVideoTextureSizes(40000, 40000, true), "integer overflow in multiplication"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        VideoFrameBuffer buffer;
        // 40000 x 40000 at four bytes a pixel is 6400000000 bytes, beyond 32 bits, so Init fails
        // and leaves no buffer.
        EXPECT_FALSE(buffer.Init(c.sizes));
        EXPECT_EQ(nullptr, buffer.GetImageBuffer());
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
    }
}

// Records the sizes of the uploads.
class UploadRecorder : public RecordingGfxDevice
{
public:
    struct Upload
    {
        bool sub;
        int width, height;
        size_t bytes;
        uint32_t firstPixel;
    };
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t* data, size_t size, int width, int height, int,
                         int, uint32_t, int, int) override
    {
        // Keeps the first pixel by value, since the buffer may change after the call; the data
        // must hold at least four bytes.
        uploads.push_back(Upload{false, width, height, size, *reinterpret_cast<const uint32_t*>(data)});
    }
    void UploadTextureSubData2D(TextureID, const uint8_t* data, size_t size, int, int, int, int width, int height, int,
                                int) override
    {
        uploads.push_back(Upload{true, width, height, size, *reinterpret_cast<const uint32_t*>(data)});
    }
    std::vector<Upload> uploads;
};

// A fresh buffer is opaque black; an upload repeats the last column and row
// into the padding and sends the padded rectangle only.
TEST(VideoFrameBuffer, UploadsPadTheEdges)
{
    VideoFrameBuffer buffer;
    ASSERT_TRUE(buffer.Init(ComputeVideoTextureSizes(3, 2, false))); // texture 4 x 2, padded 4 x 2
    uint32_t* image = buffer.GetImageBuffer();
    for (int i = 0; i < 4 * 2; ++i)
        EXPECT_EQ(0x000000FFu, image[i]);
    // The stride is 4, so column 3 is left for the upload to fill.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image[y * 4 + x] = uint32_t(10 * y + x + 1);
    UploadRecorder device;
    buffer.CreateGfxTexture(device, TextureID(), 5, 0, true);
    ASSERT_EQ(1u, device.uploads.size()); // the buffer has the texture's size: no black block
    EXPECT_EQ(4, device.uploads[0].width);
    EXPECT_EQ(4u * 2 * 4, device.uploads[0].bytes);
    buffer.UploadTextureData(device, TextureID(), 5, 0);
    // Column 3 now holds a copy of column 2: 3 in row 0 and 13 in row 1.
    EXPECT_EQ(3u, image[3]);
    EXPECT_EQ(13u, image[4 + 3]);

    VideoFrameBuffer padded;
    ASSERT_TRUE(padded.Init(ComputeVideoTextureSizes(3, 5, false))); // texture 4 x 8, padded 4 x 6
    uint32_t* rows = padded.GetImageBuffer();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            rows[y * 4 + x] = uint32_t(10 * y + x + 1);
    UploadRecorder second;
    padded.CreateGfxTexture(second, TextureID(), 5, 0, true);
    // The padded 4 x 6 area is smaller than the 4 x 8 texture, so the whole texture is first
    // filled with black and the picture follows as a sub-upload.
    ASSERT_EQ(2u, second.uploads.size());
    EXPECT_FALSE(second.uploads[0].sub);
    EXPECT_EQ(8, second.uploads[0].height);
    EXPECT_EQ(0x000000FFu, second.uploads[0].firstPixel);
    EXPECT_TRUE(second.uploads[1].sub);
    EXPECT_EQ(4, second.uploads[1].width);
    EXPECT_EQ(6, second.uploads[1].height);
    EXPECT_EQ(4u * 6 * 4, second.uploads[1].bytes);
    // CreateGfxTexture has padded the edges itself, as no UploadTextureData call was made. Row 5
    // repeats row 4 including its padded corner, so 43 appears twice.
    const uint32_t expectedPaddingRow[] = {41, 42, 43, 43};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(expectedPaddingRow[x], rows[5 * 4 + x]) << x;
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(uint32_t(10 * y + 3), rows[y * 4 + 3]) << y;
}
}
