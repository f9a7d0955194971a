#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"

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
[[nodiscard]] bool WriteSubstanceCacheFile(const std::string& path, const SubstanceOutputImage& image);
[[nodiscard]] bool WriteSubstanceCacheFile(const std::string& path, const SubstanceOutputImage& record, const void* pixels,
                             uint32_t size);

// Reads a cache file for an output of `textureFormat`. The file must be
// exactly size + 16 bytes long and the size must be the record's mip-chain
// size; otherwise, or on a short read, the file is deleted and false returned
// with `damage` saying what was wrong (left empty when the file is missing).
[[nodiscard]] bool ReadSubstanceCacheFile(const std::string& path, int textureFormat, SubstanceOutputImage& image);
[[nodiscard]] bool ReadSubstanceCacheFile(const std::string& path, int textureFormat, SubstanceOutputImage& image,
                            std::string& damage);

// Whether the file opens and its length is its size field plus 16.
bool IsSubstanceCacheFileValid(const std::string& path);

// The output cache of materials with loading behaviour 4 or 5, one folder
// per material in the current download cache, kept across runs. Files are
// outside input: a damaged one is deleted and its output computed again.
namespace SubstanceCache
{
// Folder of the material's cached outputs; empty without a cache.
std::string FolderPath(const ProceduralMaterial& material, bool create);
// Reads every output it can and makes them the results of the computation
// on this thread, adding their package UIDs to `loaded`. True when every
// output came from the cache.
[[nodiscard]] bool Load(ProceduralMaterial& material, std::set<unsigned>& loaded);
// Writes the results not read from the cache, then lists the files in
// "__info" and sets the outputs-cached flag.
void Save(ProceduralMaterial& material, const std::vector<ProceduralMaterial::OutputResult>& results,
          const std::set<unsigned>& loaded);
// Whether the folder lists files and every output's file is whole.
bool IsAvailable(const ProceduralMaterial& material);
} // namespace SubstanceCache
