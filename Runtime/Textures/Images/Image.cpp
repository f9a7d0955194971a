/*
 * Describes, allocates and transforms images in memory, leaving the per-pixel work to the blitter.
 * An ImageView only points at pixels, while an OwnedImage also allocates and frees them.
 * Operations turn each view into a BlitImageRef, which pairs the size, stride and data with the
 * channel layout looked up from the format. A view that cannot carry pixels holds a null pointer,
 * and the copy, flip and clear functions test for that before they reach the blitter.
 */
#include "Runtime/Textures/Images/Image.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Blitting/Blitter.h"

namespace Orvix
{
namespace
{
// The allocation and the release below must both pass this same alignment.
const size_t kImageBufferAlignment = 16;

BlitImageRef BlitRefOf(const ImageView& image)
{
    return BlitImageRef(uint32_t(image.GetWidth()), uint32_t(image.GetHeight()), image.GetRowBytes(),
                        GetPixelLayout(image.GetFormat()), image.GetData());
}

bool CarriesPixels(const void* data, int width, int height, int format)
{
    return data != nullptr && width >= 1 && height >= 1 && ImageFormatCarriesPixels(format);
}
}

// Finds the lowest and highest set bits: 0x07E0 has them at 5 and 10, giving width 6 and topBit
// 10. Gaps inside a mask would be counted in the width, so a mask should be one unbroken run.
void ComputeMaskBits(uint32_t mask, uint8_t& width, uint8_t& topBit)
{
    // With no set bit, neither scan below would find a place to stop.
    if (mask == 0)
    {
        width = 0;
        topBit = 255;
        return;
    }
    int low = 0;
    while (((mask >> low) & 1u) == 0)
        ++low;
    int high = 31;
    while (((mask >> high) & 1u) == 0)
        --high;
    width = uint8_t(high - low + 1);
    topBit = uint8_t(high);
}

void PixelLayout::Set(int bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, uint32_t kind)
{
    flags = uint32_t(bitsPerPixel) | kind | kPixelLayoutRegular;
    masks[0] = red;
    masks[1] = green;
    masks[2] = blue;
    masks[3] = alpha;
    // widths and topBits run blue, green, red, alpha, while masks start with red. For RGB565, slot
    // 0 gets width 5 and top bit 4 from 0x001F, and slot 2 gets width 5 and top bit 15 from
    // 0xF800.
    ComputeMaskBits(blue, widths[0], topBits[0]);
    ComputeMaskBits(green, widths[1], topBits[1]);
    ComputeMaskBits(red, widths[2], topBits[2]);
    ComputeMaskBits(alpha, widths[3], topBits[3]);
}

bool PixelLayout::Equals(const PixelLayout& other) const
{
    return flags == other.flags && masks[0] == other.masks[0] && masks[1] == other.masks[1] &&
           masks[2] == other.masks[2] && masks[3] == other.masks[3];
}

PixelLayout MakeSingleChannelPixelLayout(uint32_t valueMask, uint32_t alphaMask)
{
    // No regular marker: the blitter reads value and alpha only.
    PixelLayout layout;
    memset(&layout, 0, sizeof(layout));
    layout.flags = kPixelLayoutPacked | kPixelLayoutSingleChannel | 8;
    layout.masks[2] = valueMask;
    layout.masks[3] = alphaMask;
    // With a zero valueMask, as for Alpha8, slot 0 becomes width 0 and top bit 255, and only the
    // alpha slot describes bits.
    ComputeMaskBits(valueMask, layout.widths[0], layout.topBits[0]);
    ComputeMaskBits(0, layout.widths[1], layout.topBits[1]);
    ComputeMaskBits(0, layout.widths[2], layout.topBits[2]);
    ComputeMaskBits(alphaMask, layout.widths[3], layout.topBits[3]);
    return layout;
}

PixelLayout GetPixelLayout(int format)
{
    PixelLayout layout;
    memset(&layout, 0, sizeof(layout));
    switch (format)
    {
        case kTexFormatAlpha8: layout = MakeSingleChannelPixelLayout(0, 0xFF); break;
        case kTexFormatARGB4444: layout.Set(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kPixelLayoutPacked); break;
        case kTexFormatRGB24: layout.Set(24, 0xFF, 0xFF00, 0xFF0000, 0, kPixelLayoutPacked); break;
        case kTexFormatRGBA32: layout.Set(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, kPixelLayoutPacked); break;
        case kTexFormatARGB32: layout.Set(32, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF, kPixelLayoutPacked); break;
        // Float and half masks number components instead of bits: here alpha 1 is component 0 and
        // red 2 is component 1, so alpha comes first in memory.
        case kTexFormatARGBFloat: layout.Set(128, 2, 4, 8, 1, kPixelLayoutFloat); break;
        case kTexFormatRGB565: layout.Set(16, 0xF800, 0x07E0, 0x001F, 0, kPixelLayoutPacked); break;
        case kTexFormatBGR24: layout.Set(24, 0xFF0000, 0xFF00, 0xFF, 0, kPixelLayoutPacked); break;
        case kTexFormatRGBA4444: layout.Set(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kPixelLayoutPacked); break;
        case kTexFormatBGRA32: layout.Set(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, kPixelLayoutPacked); break;
        case kTexFormatRHalf: layout.Set(16, 1, 0, 0, 0, kPixelLayoutHalf); break;
        case kTexFormatRGHalf: layout.Set(32, 1, 2, 0, 0, kPixelLayoutHalf); break;
        case kTexFormatRGBAHalf: layout.Set(64, 1, 2, 4, 8, kPixelLayoutHalf); break;
        case kTexFormatRFloat: layout.Set(32, 1, 0, 0, 0, kPixelLayoutFloat); break;
        case kTexFormatRGFloat: layout.Set(64, 1, 2, 0, 0, kPixelLayoutFloat); break;
        case kTexFormatRGBAFloat: layout.Set(128, 1, 2, 4, 8, kPixelLayoutFloat); break;
        default: break;
    }
    return layout;
}

bool ImageFormatCarriesPixels(int format)
{
    return (format >= 1 && format <= 8) || (format >= 13 && format <= 21);
}

// Null means only that bytes was zero or negative; a failed allocation throws std::bad_alloc. The
// result must go back through FreeImageBuffer.
uint8_t* AllocateImageBuffer(int64_t bytes)
{
    if (bytes <= 0)
        return nullptr;
    return static_cast<uint8_t*>(::operator new(size_t(bytes), std::align_val_t(kImageBufferAlignment)));
}

void FreeImageBuffer(uint8_t* buffer)
{
    if (buffer != nullptr)
        ::operator delete(buffer, std::align_val_t(kImageBufferAlignment));
}

// Width, height and format are kept even when the pointer is dropped, so test GetData() rather
// than the size to learn whether there are pixels.
ImageView::ImageView(int width, int height, int rowBytes, int format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes),
      m_Data(CarriesPixels(data, width, height, format) ? static_cast<uint8_t*>(data) : nullptr)
{
}

OwnedImage::OwnedImage(int width, int height, int format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = int(RowBytesOfFormat(width, format));
    if (width >= 1 && height >= 1 && ImageFormatCarriesPixels(format))
        m_Data = AllocateImageBuffer(int64_t(height) * m_RowBytes + kImageBufferSlack);
}

OwnedImage::~OwnedImage()
{
    Free();
}

void OwnedImage::Free()
{
    FreeImageBuffer(m_Data);
    m_Data = nullptr;
}

void OwnedImage::Reformat(int width, int height, int format, bool exact)
{
    // Taken before the fields change, as it measures the buffer still held. Going from 64 x 64 to
    // 32 x 32 in one 4-byte format keeps that buffer unless exact is set; 64 x 32 to 32 x 64 keeps
    // it either way.
    const int64_t oldSize = int64_t(m_Height) * m_RowBytes + BytesPerPixelOfFormat(m_Format);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = int(RowBytesOfFormat(width, format));
    const int64_t newSize = int64_t(height) * m_RowBytes + BytesPerPixelOfFormat(format);
    const bool keep = m_Data != nullptr && (exact ? oldSize == newSize : oldSize >= newSize);
    if (keep && ImageFormatCarriesPixels(format) && width >= 1 && height >= 1)
        return;
    Free();
    if (format != 0 && width >= 1 && height >= 1 && ImageFormatCarriesPixels(format))
        m_Data = AllocateImageBuffer(int64_t(height) * m_RowBytes + kImageBufferSlack);
}

void OwnedImage::CopyFrom(const ImageView& source, bool exact)
{
    // Copying onto itself needs no work. Any other source must have pixels outside this buffer,
    // because Reformat may free it before the copy reads them.
    if (&source == this)
        return;
    Reformat(source.GetWidth(), source.GetHeight(), source.GetFormat(), exact);
    CopyImageConverted(*this, source, kBlitCopy);
}

// The new pixels are finished before the old buffer is released, so source may be this image
// itself; Resample relies on that order.
void OwnedImage::ResampleFrom(const ImageView& source, int width, int height, int format, int blitMode)
{
    const int rowBytes = int(RowBytesOfFormat(width, format));
    uint8_t* buffer = nullptr;
    if (width >= 1 && height >= 1 && ImageFormatCarriesPixels(format))
        buffer = AllocateImageBuffer(int64_t(height) * rowBytes + kImageBufferSlack);
    const ImageView target(width, height, rowBytes, format, buffer);
    CopyImageConverted(target, source, blitMode);
    Free();
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    m_Data = buffer;
}

void OwnedImage::Resample(int width, int height, int format, int blitMode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    ResampleFrom(*this, width, height, format, blitMode);
}

// The result borrows the source's memory and row stride, so it must not outlive that buffer, and
// writes through it change the source.
ImageView MakeSubImageView(const ImageView& source, int x, int y, int width, int height)
{
    if (source.GetData() == nullptr)
        return ImageView(0, 0, 0, source.GetFormat(), nullptr);
    const int sx = x < 0 ? 0 : (x < source.GetWidth() ? x : source.GetWidth());
    const int sy = y < 0 ? 0 : (y < source.GetHeight() ? y : source.GetHeight());
    // The far edges are cut to the source: with a source width of 100, x 90 and width 20 give
    // right 100 and w 10. When nothing is left, the ImageView constructor drops the pointer.
    const int right = sx + width < source.GetWidth() ? sx + width : source.GetWidth();
    const int top = sy + height < source.GetHeight() ? sy + height : source.GetHeight();
    const int w = right - sx > 0 ? right - sx : 0;
    const int h = top - sy > 0 ? top - sy : 0;
    uint8_t* data = source.GetData() + int64_t(sx) * BytesPerPixelOfFormat(source.GetFormat()) +
                    int64_t(sy) * source.GetRowBytes();
    return ImageView(w, h, source.GetRowBytes(), source.GetFormat(), data);
}

void CopyImageConverted(const ImageView& destination, const ImageView& source, int blitMode)
{
    if (destination.GetData() == nullptr || source.GetData() == nullptr)
        return;
    BlitConvert(BlitRefOf(destination), BlitRefOf(source), blitMode);
}

void BlitImageAt(const ImageView& destination, int x, int y, const ImageView& source)
{
    if (destination.GetData() == nullptr || source.GetData() == nullptr)
        return;
    BlitImageRefAt(BlitRefOf(destination), x, y, BlitRefOf(source));
}

void FlipImageVertically(const ImageView& image)
{
    if (image.GetData() != nullptr)
        FlipBlitImageRows(BlitRefOf(image));
}

void ClearImage(const ImageView& image, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int channels)
{
    if (image.GetData() == nullptr)
        return;
    // Packs the colour as 0xAARRGGBB whatever the image's format: red 255, green 128, blue 0 and
    // alpha 255 give 0xFFFF8000.
    const uint32_t colour = uint32_t(blue) | (uint32_t(green) << 8) | (uint32_t(red) << 16) | (uint32_t(alpha) << 24);
    ClearBlitImage(BlitRefOf(image), colour, channels);
}

// The levels lie one after another without padding, each slice by slice, and data must have room
// for the whole chain. Each level is scaled from the one before it, so they are built in order: 8
// x 4 x 1 is followed by 4 x 2, 2 x 1 and 1 x 1.
void GenerateMipLevels(uint8_t* data, int width, int height, int depth, int format)
{
    const int levels = ComputeMipCount(width, height, depth);
    if (levels <= 1 || data == nullptr)
        return;
    const int bytesPerPixel = BytesPerPixelOfFormat(format);
    uint8_t* scratch = nullptr;
    int w = width;
    int h = height;
    int d = depth;
    uint8_t* level = data;
    for (int i = 0; i < levels - 1; ++i)
    {
        // Halves round down but stop at 1, so 5 gives 2 and 1 stays 1.
        const int nw = w / 2 > 1 ? w / 2 : 1;
        const int nh = h / 2 > 1 ? h / 2 : 1;
        const int nd = d / 2 > 1 ? d / 2 : 1;
        const int64_t sliceBytes = int64_t(w) * h * bytesPerPixel;
        const int64_t nextSliceBytes = int64_t(nw) * nh * bytesPerPixel;
        uint8_t* next = level + sliceBytes * d;
        if (d < 2)
        {
            CopyImageConverted(ImageView(nw, nh, nw * bytesPerPixel, format, next),
                               ImageView(w, h, w * bytesPerPixel, format, level), kBlitBilinearScale);
        }
        else
        {
            // Made once, at the first level, whose next slice is the largest; later levels reuse
            // it.
            if (scratch == nullptr)
                scratch = AllocateImageBuffer(nextSliceBytes + bytesPerPixel);
            // Slices 2z and 2z + 1 are scaled separately and then averaged. Depth 5 gives 2 slices
            // made from slices 0 to 3, and slice 4 does not contribute.
            for (int z = 0; z < nd; ++z)
            {
                uint8_t* target = next + nextSliceBytes * z;
                CopyImageConverted(ImageView(nw, nh, nw * bytesPerPixel, format, target),
                                   ImageView(w, h, w * bytesPerPixel, format, level + sliceBytes * (2 * z)),
                                   kBlitBilinearScale);
                CopyImageConverted(ImageView(nw, nh, nw * bytesPerPixel, format, scratch),
                                   ImageView(w, h, w * bytesPerPixel, format, level + sliceBytes * (2 * z + 1)),
                                   kBlitBilinearScale);
                for (int64_t b = 0; b < nextSliceBytes; ++b)
                    target[b] = uint8_t((unsigned(target[b]) + scratch[b]) >> 1);
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    // Still null when the image had no depth, which FreeImageBuffer accepts.
    FreeImageBuffer(scratch);
}
}
