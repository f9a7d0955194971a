#include "Runtime/GfxDevice/Capture/ImagePNG.h"

#include <png.h>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"

bool WriteImageToPNGFile(const ImageView& image, const char* path)
{
    if (image.format != Orvix::kTexFormatRGBA32 || image.data == nullptr || image.width <= 0 || image.height <= 0 ||
        image.rowBytes < image.width * 4)
    {
        ErrorString("PNG encoding needs an RGBA32 image");
        return false;
    }
    png_image png;
    memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A negative stride: the bottom row comes first in memory.
    if (!png_image_write_to_file(&png, path, 0, image.data, -image.rowBytes, nullptr))
    {
        char message[512];
        snprintf(message, sizeof(message), "Could not write PNG file '%s': %s", path, png.message);
        ErrorString(message);
        png_image_free(&png);
        return false;
    }
    return true;
}
