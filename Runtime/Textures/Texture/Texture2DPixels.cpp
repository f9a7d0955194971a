// Texture2D's pixel access for scripts: reads and writes of one level,
// image decoding and encoding, and applying script changes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/ImageCodecs.h"
#include "Runtime/Textures/Images/PixelAccess.h"
#include "Runtime/Textures/Images/SoftwareDecompression.h"
#include "Runtime/Textures/Images/TextureImageLoading.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// Opaque white stands in when GetPixel or GetPixelBilinear finds no level. A caller can't tell it
// from a real white pixel; the logged error is the sign of failure.
const ColorRGBAf kMissingPixelColor = {1.0f, 1.0f, 1.0f, 1.0f};

int LevelSide(int size, int mip)
{
    // Shifting an int by its full width or more is undefined, so from mip 31 on the side is taken
    // as 0 and then raised to 1. A side of 100 gives 12 at mip 3 and 1 at mip 7.
    const int side = mip < 31 ? size >> mip : 0;
    return side > 1 ? side : 1;
}

// One level's bytes and size; false (with a message) for an image or level outside the data.
struct Level
{
    // Points into the texture's own data and is not owned, so a Level is meant for use within one
    // call and not for keeping.
    uint8_t* data;
    int width;
    int height;
    int format;
};

void ReportPixelError(const Texture2D& texture, const char* message)
{
    ErrorStringWithContext(message, texture.GetInstanceID());
}

// The level's bytes after the checks every pixel operation makes; `operation`
// names the call in the message of an image outside the data.
bool FindLevel(const Texture2D& texture, const Orvix::SharedTextureData* data, const char* operation, int image, int mip,
               Level& level)
{
    char message[384];
    // Null data is tested before anything is read from it. Both message variants take the name as
    // their one argument, so they can share the call.
    if (data == nullptr)
    {
        snprintf(message, sizeof(message),
                 texture.IsReadable() ? "Texture '%s' has no data"
                                      : "Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                                        "You can make the texture readable in the Texture Import Settings.",
                 texture.GetName());
        ReportPixelError(texture, message);
        return false;
    }
    if (mip < 0 || mip >= data->GetMipCount())
    {
        ReportPixelError(texture, "Invalid mip level");
        return false;
    }
    // With the level in range, only the image can put the offset outside the data.
    const int64_t offset = data->GetLevelOffset(image, mip);
    if (offset < 0)
    {
        snprintf(message, sizeof(message), "%s called on an undefined image (valid values are 0 - %d", operation,
                 data->GetImageCount() - 1);
        ReportPixelError(texture, message);
        return false;
    }
    // The const is dropped so that one lookup serves readers and writers. Writers pass in the
    // result of MakeDataUnique; the const methods pass m_TexData and must not write through this
    // pointer.
    level.data = const_cast<uint8_t*>(data->GetData()) + offset;
    level.width = LevelSide(data->GetWidth(), mip);
    level.height = LevelSide(data->GetHeight(), mip);
    level.format = data->GetFormat();
    return true;
}

const char kCompressedWriteRefused[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// Returns true when the write must stop, the opposite sense of FindLevel, and has then already
// logged the reason.
bool RefuseCompressedWrite(const Texture2D& texture, int format)
{
    if (!Orvix::IsCompressedTextureFormat(format))
        return false;
    ReportPixelError(texture, kCompressedWriteRefused);
    return true;
}

// Converts a block of RGBA32 pixels into a rectangle of the level. A block not
// wholly inside the level is refused (false) and, as the script call asks, not reported.
bool WriteBlock32(const Texture2D& texture, const Level& level, int x, int y, int blockWidth, int blockHeight,
                  const ColorRGBA32* pixels)
{
    // The format is tested before the rectangle, so a compressed texture is reported even when the
    // block is out of range as well.
    if (RefuseCompressedWrite(texture, level.format))
        return false;
    // The sums are made in 64 bits because x + blockWidth could overflow an int for a large x and
    // slip past the comparison.
    if (x < 0 || y < 0 || blockWidth < 1 || blockHeight < 1 || int64_t(x) + blockWidth > level.width ||
        int64_t(y) + blockHeight > level.height)
        return false;
    const Orvix::ImageView whole(level.width, level.height, int(Orvix::RowBytesOfFormat(level.width, level.format)),
                                 level.format, level.data);
    // The sub-view addresses the level's own memory, so the converting copy below writes straight
    // into the texture. The source rows are tightly packed, four bytes per pixel.
    const Orvix::ImageView target = Orvix::MakeSubImageView(whole, x, y, blockWidth, blockHeight);
    const Orvix::ImageView source(blockWidth, blockHeight, blockWidth * 4, Orvix::kTexFormatRGBA32,
                                  const_cast<ColorRGBA32*>(pixels));
    Orvix::CopyImageConverted(target, source, Orvix::kBlitCopy);
    return true;
}

// The top level of image 0 as an image the encoders take.
bool TopLevelView(const Texture2D& texture, const Orvix::SharedTextureData* data, Orvix::ImageView& view)
{
    Level level;
    // The order matters: level.format is filled in only once FindLevel has succeeded. A compressed
    // texture is turned away here with the same message as a refused write.
    if (!FindLevel(texture, data, "Encode", 0, 0, level) || RefuseCompressedWrite(texture, level.format))
        return false;
    // The view refers to the texture's bytes without copying them, so the encoder has to finish
    // before the data changes.
    view = Orvix::ImageView(level.width, level.height, int(Orvix::RowBytesOfFormat(level.width, level.format)),
                            level.format, level.data);
    return true;
}
}

ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
    Level level;
    if (!FindLevel(*this, m_TexData, "GetPixel", image, 0, level))
        return kMissingPixelColor;
    // x and y are not range-checked here; they go on together with the wrap flag, which decides
    // how coordinates are treated.
    return Orvix::GetTexturePixel(level.data, level.width, level.height, level.format,
                                  m_TextureSettings.m_WrapMode == 1, x, y);
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    Level level;
    if (!FindLevel(*this, m_TexData, "GetPixelBilinear", image, 0, level))
        return kMissingPixelColor;
    return Orvix::GetTexturePixelBilinear(level.data, level.width, level.height, level.format,
                                          m_TextureSettings.m_WrapMode == 1, u, v);
}

void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    Level level;
    // MakeDataUnique is called only when there is data, so an empty texture reaches FindLevel as
    // null and gets its usual message. The write uses the pointer it returned, not a pointer taken
    // earlier. It runs before the image check, so even a refused call has gone through it.
    if (!FindLevel(*this, m_TexData != nullptr ? MakeDataUnique() : nullptr, "SetPixel", image, 0, level) ||
        RefuseCompressedWrite(*this, level.format))
        return;
    const Orvix::ImageView view(level.width, level.height, int(Orvix::RowBytesOfFormat(level.width, level.format)),
                                level.format, level.data);
    Orvix::SetImagePixel(view, x, y, m_TextureSettings.m_WrapMode == 1, color);
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mip, ColorRGBAf* out, int image) const
{
    // An empty block succeeds without looking at the texture, even one with no data. SetPixels
    // answers false for the same input.
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    Level level;
    if (!FindLevel(*this, m_TexData, "GetPixels", image, mip, level))
        return false;
    // No buffer length is passed along: out must have room for blockWidth * blockHeight colours.
    return Orvix::GetTexturePixels(level.data, level.width, level.height, level.format, x, y, blockWidth, blockHeight, out);
}

bool Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int count, const ColorRGBAf* pixels, int mip,
                          int image)
{
    // Returns before MakeDataUnique, so an empty write leaves the data as it was.
    if (blockWidth == 0 || blockHeight == 0)
        return false;
    Level level;
    if (!FindLevel(*this, m_TexData != nullptr ? MakeDataUnique() : nullptr, "SetPixels", image, mip, level))
        return false;
    return Orvix::SetTexturePixels(level.data, level.width, level.height, level.format, x, y, blockWidth, blockHeight,
                                   count, pixels);
}

// Reads image 0. An uncompressed level needs room for exactly its own pixels, while a compressed
// one needs room for whole blocks, which can be more than is finally written.
bool Texture2D::GetPixels32(int mip, ColorRGBA32* out, int count) const
{
    Level level;
    if (!FindLevel(*this, m_TexData, "GetPixels32", 0, mip, level))
        return false;
    // Runs before any pixel is written, so a buffer that is too small stays untouched. The product
    // is made in 64 bits to keep large levels from overflowing.
    const auto fits = [count](int width, int height) {
        if (int64_t(width) * height <= count)
            return true;
        char message[160];
        snprintf(message, sizeof(message), "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                 count, width, height);
        ErrorString(message);
        return false;
    };
    if (!Orvix::IsCompressedTextureFormat(level.format))
        return fits(level.width, level.height) &&
               Orvix::GetTexturePixels32(level.data, level.width, level.height, level.format, 0, 0, level.width,
                                         level.height, out);
    // Each side at least one block; sides that are not whole blocks decode into a
    // scratch image of whole blocks, whose top left goes out as a width x height image.
    const int block = Orvix::GetTextureFormatBlockWidth(level.format);
    const int width = level.width > block ? level.width : block;
    const int height = level.height > block ? level.height : block;
    const int roundedWidth = (width + block - 1) / block * block;
    const int roundedHeight = (height + block - 1) / block * block;
    // The room asked for is the rounded size: the 6x6 level needs a buffer of 64 colours although
    // 36 are written.
    if (!fits(roundedWidth, roundedHeight))
        return false;
    // Formats without a software decoder leave the buffer alone and say so.
    const auto undecodable = [&level]() {
        char message[96];
        snprintf(message, sizeof(message), "GetPixels32 failed: texture format %d cannot be decoded", level.format);
        ErrorString(message);
        return false;
    };
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    // Whole blocks decode straight into the caller's buffer. undecodable logs and returns false,
    // so it can end the || chain as the result.
    if (width == roundedWidth && height == roundedHeight)
        return Orvix::DecompressCompressedTexture(level.format, width, height, level.data, width, height, bytes) ||
               undecodable();
    // Decoding 6x6 directly into out would leave its rows 8 pixels apart, while the caller gets
    // rows of 6.
    std::vector<ColorRGBA32> scratch(size_t(roundedWidth) * size_t(roundedHeight));
    if (!Orvix::DecompressCompressedTexture(level.format, roundedWidth, roundedHeight, level.data, roundedWidth,
                                            roundedHeight, reinterpret_cast<uint8_t*>(scratch.data())))
        return undecodable();
    // Drops the padding on the right and the surplus rows at the end: for 6x6, row 1 moves from
    // scratch pixel 8 to out pixel 6.
    for (int row = 0; row < height; ++row)
        memcpy(out + size_t(row) * width, scratch.data() + size_t(row) * roundedWidth, sizeof(ColorRGBA32) * size_t(width));
    return true;
}

bool Texture2D::SetPixels32(int mip, const ColorRGBA32* pixels, int count)
{
    Level level;
    if (!FindLevel(*this, m_TexData != nullptr ? MakeDataUnique() : nullptr, "SetPixels32", 0, mip, level))
        return false;
    // Only exactly the level's pixels replace it; any other count changes nothing, without a word.
    if (int64_t(level.width) * level.height != count)
        return false;
    return WriteBlock32(*this, level, 0, 0, level.width, level.height, pixels);
}

// There is no count to compare with: pixels must hold blockWidth * blockHeight entries. Errors
// from the level lookup carry the name SetPixels32.
bool Texture2D::SetPixels32Block(int x, int y, int blockWidth, int blockHeight, int mip, const ColorRGBA32* pixels)
{
    Level level;
    if (!FindLevel(*this, m_TexData != nullptr ? MakeDataUnique() : nullptr, "SetPixels32", 0, mip, level))
        return false;
    return WriteBlock32(*this, level, x, y, blockWidth, blockHeight, pixels);
}

bool Texture2D::LoadEncodedImage(const uint8_t* bytes, size_t size)
{
    // The result is kept until the end instead of being acted on here. Whenever there is data
    // afterwards, the sizes and the upload follow it, even if loading failed.
    const bool ok = Orvix::LoadImageIntoTextureData(bytes, size, m_HasMipMaps, m_TexData);
    if (m_TexData == nullptr)
        return false;
    m_TextureDimension = kTexDim2D;
    // The sizes are read back from the data, so the texture's own fields agree with it before
    // UploadTexture runs.
    SetSizes(m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->HasMipMaps(), m_TexData->GetFormat());
    UploadTexture(true);
    return ok;
}

bool Texture2D::EncodeToPNG(dynamic_array<uint8_t>& output) const
{
    Orvix::ImageView view;
    // TopLevelView logs its own failures; the message further down is for the encoder alone.
    if (!TopLevelView(*this, m_TexData, view))
        return false;
    if (Orvix::EncodeImageToPNG(view, output))
        return true;
    ErrorString("Failed to encode to PNG");
    return false;
}

bool Texture2D::EncodeToJPG(dynamic_array<uint8_t>& output, int quality) const
{
    Orvix::ImageView view;
    // Brings quality into 0 to 100: -5 becomes 0 and 250 becomes 100.
    quality = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
    if (!TopLevelView(*this, m_TexData, view))
        return false;
    if (Orvix::EncodeImageToJPEG(view, output, quality))
        return true;
    ErrorString("Failed to encode to JPG");
    return false;
}

void Texture2D::MarkNoLongerReadable()
{
    // Only the flags change here; no pixel memory is released by this method.
    m_IsReadable = false;
    m_IsUnreloadable = true;
}

void Texture2D::Compress(bool)
{
    if (m_IsReadable)
        return;
    char message[512];
    snprintf(message, sizeof(message),
             "Texture '%s' is not readable, Compress will not work. You can make the texture readable in the Texture "
             "Import Settings.",
             GetName());
    ErrorStringWithContext(message, GetInstanceID());
}

void Texture2D::ApplyFromScript(bool updateMips, bool makeNoLongerReadable)
{
    // The flags are set before either update runs, so the update already sees the texture as no
    // longer readable.
    if (makeNoLongerReadable)
        MarkNoLongerReadable();
    const int format = GetTextureFormatOrDefault();
    // For a compressed format updateMips has no effect: the existing levels are kept as they are.
    if (Orvix::IsCompressedTextureFormat(format) || !updateMips)
        UpdateImageDataDontTouchMipmap();
    else
        UpdateImageData();
}

bool Texture2D::Resize(int width, int height, int format, bool mipMaps)
{
    if (!m_IsReadable)
    {
        ErrorStringWithContext("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (Orvix::IsCompressedTextureFormat(format))
    {
        ErrorStringWithContext("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // Nothing here reads or rescales the old pixels, so a caller that needs them has to fetch them
    // first. The texture is set up again with a single image.
    return InitTexture(width, height, format, mipMaps ? kTextureInitMipMaps : 0, 1, 0);
}
