#pragma once
#include <cstddef>
#include <cstdint>

// The checks and layout rules 2D texture data obeys, apart from any texture
// object: parameter checks of a new texture, the check of a stored record
// against its mip chain, the levels an upload skips, and the image a failed
// image load leaves behind. Stateless.
namespace Orvix
{
class ImageView;
class ImageDecodeTarget;

// Largest width and height of a 2D texture.
const int kMaxTextureSide = 16384;

// Reports "Texture has out of range width / height" or "TextureFormat is
// invalid!", naming the texture `context` (an instance ID, 0 for none), and
// gives false when a new texture cannot have these parameters.
[[nodiscard]] bool CheckTextureParameters(int width, int height, int format, int context = 0);

// Bytes of one image: the whole mip chain with mipMaps, else the top level.
// False (no message) when the size or imageCount of them do not fit the
// stored 32-bit sizes.
bool ComputeTextureImageSize(int width, int height, int format, bool mipMaps, int imageCount, int64_t& imageSize);

// A stored 2D texture's header against its pixel bytes. Uploads and pixel
// reads walk the mip chain by width, height and format, so a complete image
// size below the chain's would read past the buffer, and a byte count other
// than imageCount x completeImageSize leaves images short. Reports what
// disagrees (naming the texture) and gives false.
bool CheckStoredTextureData(const char* textureName, int width, int height, int format, bool mipMaps,
                            int completeImageSize, int imageCount, uint64_t byteCount);

// Which part of a mip chain a 2D upload sends: the master texture limit
// skips top levels (never below 8 pixels a side), then levels larger than
// the device's maximum are skipped; when even the last level is too large a
// single placeholder pixel goes instead (fallbackPixel).
struct Texture2DUploadLevels
{
    int skippedLevels;
    int width;         // of the first level sent
    int height;
    int mipCount;      // levels sent
    int64_t byteOffset; // of the first level sent, from the image start
    bool fallbackPixel;
};
Texture2DUploadLevels ComputeTexture2DUploadLevels(int width, int height, int format, int mipCount, int masterLimit,
                                                   int maxTextureSize);

// The 8x8 RGB24 picture (a red question mark, bottom row first) a texture
// shows after image data could not be decoded.
const int kLoadImagePlaceholderSize = 8;
void FillLoadImagePlaceholder(const ImageView& image);

// Decodes PNG (first byte 0x89) or JPEG (first byte 0xFF) data; anything
// else is refused with a message naming its first byte.
[[nodiscard]] bool DecodeImageData(const uint8_t* data, size_t size, ImageDecodeTarget& target);
}
