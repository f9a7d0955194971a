#include "Runtime/ProceduralMaterials/SubstanceCache.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Textures/TextureFormats.h"

namespace
{
const size_t kRecordBytes = 12;
const size_t kHeaderBytes = kRecordBytes + 4;

struct File
{
    explicit File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    ~File()
    {
        if (f)
            std::fclose(f);
    }
    FILE* f;
};

bool ReadHeader(FILE* f, uint8_t (&header)[kHeaderBytes], uint32_t& size, int64_t& length)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0)
        return false;
    if (std::fread(header, 1, kHeaderBytes, f) != kHeaderBytes)
        return false;
    size = static_cast<uint32_t>(header[12]) | static_cast<uint32_t>(header[13]) << 8 |
           static_cast<uint32_t>(header[14]) << 16 | static_cast<uint32_t>(header[15]) << 24;
    return true;
}
} // namespace

std::string SubstanceCacheFolderName(const Hash128& hash)
{
    return Hash128ToString(hash).c_str();
}

std::string SubstanceCacheFileName(unsigned packageUID)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%u.cache", packageUID);
    return name;
}

int64_t SubstanceOutputDataSize(int width, int height, int textureFormat, int mipmapCount)
{
    if (width <= 0 || height <= 0)
        return 0;
    return mipmapCount == 0 ? Orvix::GetFullMipChainByteSize(width, height, textureFormat)
                            : Orvix::GetMipChainByteSize(width, height, textureFormat, mipmapCount);
}

bool WriteSubstanceCacheFile(const std::string& path, const SubstanceOutputImage& image)
{
    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header + 4, &image.width, 2);
    std::memcpy(header + 6, &image.height, 2);
    std::memcpy(header + 8, image.fill, 2);
    header[10] = image.mipmapCount;
    uint32_t size = static_cast<uint32_t>(image.pixels.size());
    for (int i = 0; i < 4; ++i)
        header[12 + i] = static_cast<uint8_t>(size >> (8 * i));
    bool ok;
    {
        File file(path, "wb");
        ok = file.f && std::fwrite(header, 1, kHeaderBytes, file.f) == kHeaderBytes &&
             (image.pixels.empty() || std::fwrite(image.pixels.data(), 1, size, file.f) == size);
        if (file.f && std::fclose(file.f) != 0)
            ok = false;
        file.f = nullptr;
    }
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

bool ReadSubstanceCacheFile(const std::string& path, int textureFormat, SubstanceOutputImage& image)
{
    bool ok = false;
    {
        File file(path, "rb");
        uint8_t header[kHeaderBytes];
        uint32_t size = 0;
        int64_t length = 0;
        if (file.f && ReadHeader(file.f, header, size, length) && length == static_cast<int64_t>(size) + 16)
        {
            std::memcpy(&image.width, header + 4, 2);
            std::memcpy(&image.height, header + 6, 2);
            std::memcpy(image.fill, header + 8, 2);
            image.mipmapCount = header[10];
            int64_t expected = SubstanceOutputDataSize(image.width, image.height, textureFormat, image.mipmapCount);
            if (expected > 0 && expected == size)
            {
                image.pixels.resize(size);
                ok = std::fread(image.pixels.data(), 1, size, file.f) == size;
            }
        }
    }
    if (!ok)
    {
        image = SubstanceOutputImage();
        std::remove(path.c_str());
    }
    return ok;
}

bool IsSubstanceCacheFileValid(const std::string& path)
{
    File file(path, "rb");
    uint8_t header[kHeaderBytes];
    uint32_t size = 0;
    int64_t length = 0;
    return file.f && ReadHeader(file.f, header, size, length) && length == static_cast<int64_t>(size) + 16;
}
