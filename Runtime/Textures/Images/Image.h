#pragma once
#include <cstdint>

// In-memory images: the record every pixel-touching operation passes around
// ({format, width, height, rowBytes, data}, rows in their producer's order,
// bottom row first for textures), and the per-format channel description the
// blitter converts from.
namespace Orvix
{
// Kind bits of PixelLayout::flags.
const uint32_t kPixelLayoutPacked = 0x80000000u;        // packed integer channels
const uint32_t kPixelLayoutHalf = 0x40000000u;          // 16-bit float components
const uint32_t kPixelLayoutFloat = 0x20000000u;         // 32-bit float components
const uint32_t kPixelLayoutRegular = 0x10000000u;       // set by PixelLayout::Set
const uint32_t kPixelLayoutSingleChannel = 0x08000000u; // value in the blue slot, plus alpha

enum BlitMode
{
    kBlitCopy = 0,          // one to one; differing sizes copy the common top-left area
    kBlitScale = 1,         // nearest pixel
    kBlitBilinearScale = 2  // bilinear
};

struct PixelLayout
{
    uint32_t flags;    // bits per pixel in the low bits | kind | marker
    uint32_t masks[4]; // red, green, blue, alpha; for half/float layouts bit k names component k
    uint8_t widths[4]; // blue, green, red, alpha: bits from lowest to highest set bit
    uint8_t topBits[4]; // same order: highest set bit, 255 for an empty mask

    void Set(int bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, uint32_t kind);
    bool Equals(const PixelLayout& other) const; // flags and masks; widths are derived
    int BytesPerPixel() const { return int((flags >> 3) & 0x1FFF); }
    int BitsPerPixel() const { return int(flags & 0xFFF8); }
};

void ComputeMaskBits(uint32_t mask, uint8_t& width, uint8_t& topBit);
// All zero for formats without a channel layout (compressed, 9, 21, invalid).
PixelLayout GetPixelLayout(int format);
// An 8-bit single-channel layout (value in the blue slot, plus alpha): grey or Alpha8.
PixelLayout MakeSingleChannelPixelLayout(uint32_t valueMask, uint32_t alphaMask);
// Formats whose images may carry pixels in a record: 1-8 and 13-21.
bool ImageFormatCarriesPixels(int format);

class ImageView
{
public:
    ImageView() : m_Format(0), m_Width(0), m_Height(0), m_RowBytes(0), m_Data(nullptr) {}
    // data stays null unless the record can carry pixels (see ImageFormatCarriesPixels).
    ImageView(int width, int height, int rowBytes, int format, void* data);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetData() const { return m_Data; }
    uint8_t* GetRowPtr(int y) const { return m_Data + int64_t(y) * m_RowBytes; }

protected:
    int m_Format;
    int m_Width;
    int m_Height;
    int m_RowBytes;
    uint8_t* m_Data; // may be null: every operation then does nothing
};

// An image that owns its buffer: height x rowBytes pixels plus
// kImageBufferSlack spare bytes, 16-byte aligned.
class OwnedImage : public ImageView
{
public:
    OwnedImage() {}
    OwnedImage(int width, int height, int format);
    ~OwnedImage();
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;

    // Pixel contents become undefined; the buffer is kept when large enough
    // (exact: when exactly as large).
    void Reformat(int width, int height, int format, bool exact);
    void CopyFrom(const ImageView& source, bool exact);
    void ResampleFrom(const ImageView& source, int width, int height, int format, int blitMode);
    void Resample(int width, int height, int format, int blitMode);

private:
    void Free();
};

ImageView MakeSubImageView(const ImageView& source, int x, int y, int width, int height);
void CopyImageConverted(const ImageView& destination, const ImageView& source, int blitMode);
// Copies the source with its top-left pixel at (x, y), clipped, converting formats.
void BlitImageAt(const ImageView& destination, int x, int y, const ImageView& source);
void FlipImageVertically(const ImageView& image);
// channels: bit 0 colour, bit 1 alpha.
void ClearImage(const ImageView& image, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int channels);
// Fills levels 1 to n-1 of a complete chain from level 0.
void GenerateMipLevels(uint8_t* data, int width, int height, int depth, int format);

uint8_t* AllocateImageBuffer(int64_t bytes);
void FreeImageBuffer(uint8_t* buffer);
}
