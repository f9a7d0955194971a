#pragma once
#include <cstddef>
#include <cstdint>

namespace Orvix
{
class SharedTextureData;

// Replaces *data (one reference released) with the decoded PNG or JPEG image:
// ARGB32 for PNG, RGB24 for JPEG, with its mip chain rebuilt when mipMaps is
// set. Data that cannot be decoded leaves the 8x8 RGB24 placeholder picture
// without mip maps and gives false; the reason was logged by the decoder.
// The bytes an upload in flight holds are never written.
[[nodiscard]] bool LoadImageIntoTextureData(const uint8_t* bytes, size_t size, bool mipMaps, SharedTextureData*& data);
}
