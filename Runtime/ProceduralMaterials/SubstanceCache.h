#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Hash128.h"

// One computed output as the kit delivers it. In memory the pixel field is
// a pointer; on disk it is four zero bytes, so the record stays 12 bytes.
struct SubstanceOutputImage
{
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t fill[2] = {0, 0};
    uint8_t mipmapCount = 0; // 0: a full chain down to 1x1
    std::vector<uint8_t> pixels;
};

// Folder of a material's cached outputs: the 32 hex characters of its hash.
// Decimal bytes side by side collide (1,23 and 12,3 both read "123").
std::string SubstanceCacheFolderName(const Hash128& hash);

// "%u.cache" of the output's package UID.
std::string SubstanceCacheFileName(unsigned packageUID);

// Bytes of the pixel data of an output record in a texture format.
int64_t SubstanceOutputDataSize(int width, int height, int textureFormat, int mipmapCount);

// Writes the 12-byte record, the 4-byte size and the pixels; a failed write
// leaves no file.
bool WriteSubstanceCacheFile(const std::string& path, const SubstanceOutputImage& image);

// Reads a cache file for an output of `textureFormat`. The file must be
// exactly size + 16 bytes long and the size must be the record's mip-chain
// size; otherwise, or on a short read, the file is deleted and false returned.
bool ReadSubstanceCacheFile(const std::string& path, int textureFormat, SubstanceOutputImage& image);

// Whether the file opens and its length is its size field plus 16.
bool IsSubstanceCacheFileValid(const std::string& path);
