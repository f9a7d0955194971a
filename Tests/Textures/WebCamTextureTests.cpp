#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/WebCamTexture.h"

namespace webcam_texture_tests
{
// A 4 x 3 frame whose pixel (x, y) has red x and green y.
std::vector<ColorRGBA32> Frame()
{
    std::vector<ColorRGBA32> frame;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            frame.push_back(ColorRGBA32(uint8_t(x), uint8_t(y), 0, 255));
    return frame;
}

// Blocks that leave the frame read only the part on it.
TEST(WebCamFrameBlock, ABlockIsClippedToTheFrame)
{
    const std::vector<ColorRGBA32> frame = Frame();
    struct Case
    {
        int x, y, width, height;
        int readCount;
    } cases[] = {
        {0, 0, 4, 3, 12}, {2, 1, 4, 4, 4}, {-2, -1, 3, 2, 1}, {4, 0, 2, 2, 0}, {0, 3, 2, 2, 0},
    };
    for (const Case& c : cases)
    {
        const ColorRGBAf untouched(-1.0f, -1.0f, -1.0f, -1.0f);
        std::vector<ColorRGBAf> out(size_t(c.width * c.height), untouched);
        CopyFrameBlock(frame.data(), 4, 3, c.x, c.y, c.width, c.height, out.data());
        int read = 0;
        for (int by = 0; by < c.height; ++by)
            for (int bx = 0; bx < c.width; ++bx)
            {
                const ColorRGBAf& value = out[size_t(by * c.width + bx)];
                if (value.a < 0.0f)
                    continue;
                ++read;
                EXPECT_FLOAT_EQ((c.x + bx) / 255.0f, value.r) << c.x << "," << c.y;
                EXPECT_FLOAT_EQ((c.y + by) / 255.0f, value.g) << c.x << "," << c.y;
            }
        EXPECT_EQ(c.readCount, read) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
}
}
