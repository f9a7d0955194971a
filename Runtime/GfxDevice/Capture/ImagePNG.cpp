#include "Runtime/GfxDevice/Capture/ImagePNG.h"

#include <png.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"

namespace
{
// A new file beside `path`, named after it and this process; its descriptor,
// or -1 with errno set. Made as any new file is (the umask applies), and
// never over an entry that exists.
int OpenFileBeside(const char* path, std::string& name)
{
    static std::atomic<unsigned> s_Counter(0);
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        name = std::string(path) + ".writing-" + std::to_string(getpid()) + "-" + std::to_string(s_Counter++);
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}
}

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
    // Written beside the file under a name of its own and renamed over it:
    // a write that fails (a full disk) leaves the file that was there, where
    // writing in place had already cut it. The library says only "Write
    // Error" when the file cannot take the bytes: the system's reason (a
    // full disk, a folder in the way) is kept instead.
    std::string temporary;
    const int descriptor = OpenFileBeside(path, temporary);
    FILE* file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    int error = errno;
    bool written = false;
    if (file != nullptr)
    {
        // A negative stride: the bottom row comes first in memory.
        errno = 0;
        written = png_image_write_to_stdio(&png, file, 0, image.data, -image.rowBytes, nullptr) != 0 && fflush(file) == 0;
        error = errno;
        if (fclose(file) != 0 && written)
        {
            written = false;
            error = errno;
        }
        if (written && rename(temporary.c_str(), path) != 0)
        {
            written = false;
            error = errno;
        }
        if (!written)
            unlink(temporary.c_str());
    }
    else if (descriptor >= 0)
    {
        close(descriptor);
        unlink(temporary.c_str());
    }
    if (!written)
    {
        const std::string why = error != 0 ? strerror(error) : (png.message[0] != 0 ? png.message : "the file cannot be made");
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
