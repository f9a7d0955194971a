#pragma once
// Reading, writing and comparing frames the player dumped as PNG files.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Capture/ImagePNG.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/Textures/Images/Image.h"

struct FramePixels
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows top first, as the file stores them

    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    std::vector<int> RGBA(int x, int y) const
    {
        const uint8_t* p = At(x, y);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

inline bool ReadFramePNG(const std::string& path, FramePixels& out)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

inline bool WriteFramePNG(const std::string& path, const FramePixels& frame)
{
    ImageView image(frame.width, frame.height, frame.width * 4, Orvix::kTexFormatRGBA32,
                    const_cast<uint8_t*>(frame.rgba.data()));
    return WriteImageToPNGFile(image, path.c_str());
}

// The largest difference of one colour channel (alpha left out).
inline int ColourDistance(const uint8_t* a, const uint8_t* b)
{
    int largest = 0;
    for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(int(a[c]) - int(b[c])));
    return largest;
}

// How many pixels are within `tolerance` of the colour in every channel.
inline size_t CountPixelsNear(const FramePixels& frame, const uint8_t colour[3], int tolerance)
{
    size_t count = 0;
    for (size_t i = 0; i + 3 < frame.rgba.size(); i += 4)
        if (ColourDistance(&frame.rgba[i], colour) <= tolerance)
            ++count;
    return count;
}

// The same within the rectangle [left, right) x [top, bottom), rows from the top.
inline size_t CountPixelsNearIn(const FramePixels& frame, const uint8_t colour[3], int tolerance, int left, int top,
                                int right, int bottom)
{
    size_t count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, frame.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, frame.width); ++x)
            if (ColourDistance(frame.At(x, y), colour) <= tolerance)
                ++count;
    return count;
}

// How many pixels of two frames of one size differ by more than `tolerance`
// in some channel; every pixel when the sizes differ.
inline size_t CountPixelsBeyond(const FramePixels& a, const FramePixels& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
        return size_t(std::max(a.width * a.height, b.width * b.height));
    size_t count = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        if (ColourDistance(&a.rgba[i], &b.rgba[i]) > tolerance)
            ++count;
    return count;
}
