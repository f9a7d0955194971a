#include "Runtime/GfxDevice/Capture/ImagePNG.h"

#include <png.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"

bool WriteImageToPNGFile(const ImageView& image, const char* path, std::string* reason)
{
    if (image.format != Orvix::kTexFormatRGBA32 || image.data == nullptr || image.width <= 0 || image.height <= 0 ||
        image.rowBytes < image.width * 4)
    {
        ErrorString("PNG encoding needs an RGBA32 image");
        if (reason != nullptr)
            *reason = "the image is not RGBA32";
        return false;
    }
    png_image png;
    memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A negative stride: the bottom row comes first in memory. The library
    // says only "Write Error" when the file cannot take the bytes: the
    // system's reason (a full disk, a folder in the way) is kept instead.
    errno = 0;
    if (!png_image_write_to_file(&png, path, 0, image.data, -image.rowBytes, nullptr))
    {
        const std::string why = errno != 0 ? strerror(errno) : png.message;
        char message[512];
        snprintf(message, sizeof(message), "Could not write PNG file '%s': %s", path, why.c_str());
        ErrorString(message);
        png_image_free(&png);
        if (reason != nullptr)
            *reason = why;
        return false;
    }
    return true;
}
