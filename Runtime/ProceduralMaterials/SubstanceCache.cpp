/*
 * Keeps computed outputs of procedural materials on disk, in one folder per material hash, with
 * one file per output and a list of the file names. Load turns these files into results for the
 * current job and notes in a set which outputs it found; Save takes that set and writes the
 * others. IsAvailable makes the same header checks as Load without reading pixels. A file is a
 * 12-byte record, a 4-byte pixel size with the low byte first, and then the pixels. Damaged or
 * half-written files are removed, so that their outputs are computed again.
 */
#include "Runtime/ProceduralMaterials/SubstanceCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachingInfo.h"
#include "Runtime/Bundles/Cache/CachingManager.h"
#include "Runtime/Bundles/Cache/CachingPaths.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"

namespace
{
// Within the record, width is at byte 4, height at 6, the fill bytes at 8 and the mip count at 10;
// the writer leaves the remaining bytes 0.
const size_t kRecordBytes = 12;
const size_t kHeaderBytes = kRecordBytes + 4;

struct File
{
    explicit File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    ~File()
    {
        // The pointer is null when the file could not be opened, or when the writer has closed it
        // already.
        if (f)
            std::fclose(f);
    }
    FILE* f;
};

// Measures the length by seeking to the end, then returns to the start for the header. On success
// the file is left at byte 16, where the pixels begin.
bool ReadHeader(FILE* f, uint8_t (&header)[kHeaderBytes], uint32_t& size, int64_t& length)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0)
        return false;
    if (std::fread(header, 1, kHeaderBytes, f) != kHeaderBytes)
        return false;
    // Bytes 0, 1, 0, 0 give 256. Each byte is widened before its shift, as shifting a promoted int
    // by 24 could reach the sign bit.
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
    // The largest 32-bit number has 10 digits, so with ".cache" and the terminator a name takes at
    // most 17 characters.
    char name[32];
    std::snprintf(name, sizeof(name), "%u.cache", packageUID);
    return name;
}

// A mip count of 0 means the full chain. The result 0 for an empty image is what callers take as
// invalid.
int64_t SubstanceOutputDataSize(int width, int height, int textureFormat, int mipmapCount)
{
    if (width <= 0 || height <= 0)
        return 0;
    return mipmapCount == 0 ? Orvix::GetFullMipChainByteSize(width, height, textureFormat)
                            : Orvix::GetMipChainByteSize(width, height, textureFormat, mipmapCount);
}

bool WriteSubstanceCacheFile(const std::string& path, const SubstanceOutputImage& image)
{
    return WriteSubstanceCacheFile(path, image, image.pixels.data(), static_cast<uint32_t>(image.pixels.size()));
}

bool WriteSubstanceCacheFile(const std::string& path, const SubstanceOutputImage& record, const void* pixels,
                             uint32_t size)
{
    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header + 4, &record.width, 2);
    std::memcpy(header + 6, &record.height, 2);
    std::memcpy(header + 8, record.fill, 2);
    header[10] = record.mipmapCount;
    for (int i = 0; i < 4; ++i)
        header[12 + i] = static_cast<uint8_t>(size >> (8 * i));
    bool ok;
    {
        File file(path, "wb");
        // A short write counts as failure. With size 0 the pixel pointer is not used, so it may be
        // null.
        ok = file.f && std::fwrite(header, 1, kHeaderBytes, file.f) == kHeaderBytes &&
             (size == 0 || std::fwrite(pixels, 1, size, file.f) == size);
        // Closing flushes buffered bytes, so a full disk may show up only here; that is why the
        // result is checked instead of leaving the close to the destructor.
        if (file.f && std::fclose(file.f) != 0)
            ok = false;
        // Keeps the destructor from closing the same file again.
        file.f = nullptr;
    }
    // A partly written file must not stay behind for a later load to find.
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

bool ReadSubstanceCacheFile(const std::string& path, int textureFormat, SubstanceOutputImage& image)
{
    std::string damage;
    return ReadSubstanceCacheFile(path, textureFormat, image, damage);
}

namespace
{
// Opens the file and checks its header against its length and the output's
// mip chain; on success the file is positioned at the pixels.
bool OpenCacheFile(File& file, int textureFormat, SubstanceOutputImage& image, uint32_t& size, std::string& damage)
{
    uint8_t header[kHeaderBytes];
    int64_t length = 0;
    // A missing file leaves the damage text empty, which is how callers tell it from a damaged
    // one.
    if (!file.f)
        return false;
    if (!ReadHeader(file.f, header, size, length))
    {
        damage = "it is shorter than its 16-byte header";
        return false;
    }
    // Catches files cut short or with bytes added: a header that announces 64 bytes of pixels
    // needs a file of exactly 80.
    if (length != static_cast<int64_t>(size) + 16)
    {
        damage = Format("it holds %lld bytes where its header announces %u + 16", static_cast<long long>(length), size).c_str();
        return false;
    }
    std::memcpy(&image.width, header + 4, 2);
    std::memcpy(&image.height, header + 6, 2);
    std::memcpy(image.fill, header + 8, 2);
    image.mipmapCount = header[10];
    const int64_t expected = SubstanceOutputDataSize(image.width, image.height, textureFormat, image.mipmapCount);
    // The file does not record its texture format, so the size is worked out with the caller's. A
    // file written in another format is refused only if its byte count differs. The record fields
    // are already in the image by now, so after a failure they must not be used.
    if (expected <= 0 || expected != size)
    {
        damage = Format("its %u bytes of pixels do not fit a %ux%u image of %u mip levels", size, image.width, image.height,
                        image.mipmapCount).c_str();
        return false;
    }
    return true;
}
} // namespace

bool ReadSubstanceCacheFile(const std::string& path, int textureFormat, SubstanceOutputImage& image,
                            std::string& damage)
{
    bool ok = false;
    damage.clear();
    {
        File file(path, "rb");
        // There is nothing to delete or report for a file that cannot be opened, and the image
        // keeps its contents.
        if (!file.f)
            return false;
        uint32_t size = 0;
        if (OpenCacheFile(file, textureFormat, image, size, damage))
        {
            image.pixels.resize(size);
            ok = std::fread(image.pixels.data(), 1, size, file.f) == size;
            if (!ok)
                damage = "it could not be read to its end";
        }
    }
    // The block above has closed the file by now, which matters where an open file cannot be
    // removed. The image is reset so that no half-read pixels reach the caller.
    if (!ok)
    {
        image = SubstanceOutputImage();
        std::remove(path.c_str());
    }
    return ok;
}

// Compares only the length with the header, since the format needed to check the pixel size is not
// known here.
bool IsSubstanceCacheFileValid(const std::string& path)
{
    File file(path, "rb");
    uint8_t header[kHeaderBytes];
    uint32_t size = 0;
    int64_t length = 0;
    return file.f && ReadHeader(file.f, header, size, length) && length == static_cast<int64_t>(size) + 16;
}

namespace
{
// Attribute flag of a local file: excluded from device backups.
const uint32_t kExcludedFromBackupFlag = 8;

// Load and Save both ask this first, so a material marked stale neither reads nor writes its
// cache.
bool UsesOutputCache(const ProceduralMaterial& material)
{
    const int behavior = material.GetLoadingBehavior();
    return (behavior == 4 || behavior == 5) && !(material.GetFlags() & ProceduralMaterial::kFlagCacheStale);
}

// The folder's file list; empty when it has none or a damaged one.
CacheFileNameArray ReadFileList(const std::string& folder)
{
    CacheFileNameArray names;
    // A failed read may have filled in part of the list, so the names are dropped altogether.
    if (!folder.empty() && !ReadBundleInfo(folder.c_str(), nullptr, &names))
        names.clear();
    return names;
}

void DropName(CacheFileNameArray& names, const std::string& name)
{
    names.erase(std::remove(names.begin(), names.end(), EngineString(name.c_str())), names.end());
}

void DeleteFolder(const std::string& folder)
{
    if (!GetCachingManager().GetCurrentCache().DeleteEntryFolder(folder.c_str()))
        // Best effort: what cannot go now goes at the next clean-up.
        (void)DeleteFileOrDirectory(folder.c_str());
}
} // namespace

std::string SubstanceCache::FolderPath(const ProceduralMaterial& material, bool create)
{
    const EngineString path =
        GetCachingManager().GetCurrentCache().EntryPath(SubstanceCacheFolderName(material.GetHash()), create);
    return std::string(path.c_str(), path.size());
}

// True only when each output that is present was read. After a partial load the outputs found are
// still handed to the job and named in the set, and false tells the caller that some are left to
// compute.
bool SubstanceCache::Load(ProceduralMaterial& material, std::set<unsigned>& loaded)
{
    if (!UsesOutputCache(material))
        return false;
    const std::string folder = FolderPath(material, false);
    CacheFileNameArray names = ReadFileList(folder);
    if (names.empty())
        return false;
    bool failed = false;
    std::vector<ProceduralMaterial::OutputResult> results;
    for (ProceduralTexture* t : material.GetTextureOutputs())
    {
        if (!t)
            continue;
        const std::string name = SubstanceCacheFileName(t->GetPackageUID());
        const std::string path = folder + "/" + name;
        SubstanceOutputImage image;
        std::string damage;
        void* pixels = nullptr;
        // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes are rounded
        // up to 112. The buffer goes into the results and is not freed here.
        if (ReadSubstanceCacheFile(path, t->GetTextureFormat(), image, damage) &&
            (pixels = std::aligned_alloc(16, (image.pixels.size() + 15) & ~size_t(15))) != nullptr)
        {
            std::memcpy(pixels, image.pixels.data(), image.pixels.size());
            results.push_back(ProceduralMaterial::OutputResult{t, pixels, image.width, image.height, image.mipmapCount});
            loaded.insert(t->GetPackageUID());
            continue;
        }
        // Only damage is reported; an output that was simply never cached passes without an error.
        if (!damage.empty())
            ErrorStringWithContext(
                Format("The procedural output cache file '%s' is damaged (%s); it was deleted and its output is computed again.",
                       path.c_str(), damage.c_str()).c_str(),
                material.GetInstanceID());
        std::remove(path.c_str());
        // The list is written back below, so the name must go together with its file.
        DropName(names, name);
        failed = true;
    }
    // Set before the returns below, so that outputs already read are not lost when others failed.
    SubstanceSystem::SetCurrentJobResults(results);
    if (names.empty())
    {
        DeleteFolder(folder);
        return false;
    }
    // One time value serves both the folder's list and the cache's own record, so the two agree on
    // the last use.
    const int64_t now = Cache::Now();
    WriteBundleInfo(folder.c_str(), names, now);
    GetCachingManager().GetCurrentCache().Touch(folder.c_str(), now);
    return !failed;
}

// Outputs named in the set came from their files in this pass and are skipped. The material's flag
// keeps a finished save from being repeated.
void SubstanceCache::Save(ProceduralMaterial& material, const std::vector<ProceduralMaterial::OutputResult>& results,
                          const std::set<unsigned>& loaded)
{
    if (!UsesOutputCache(material) || (material.GetFlags() & ProceduralMaterial::kFlagOutputsCached))
        return;
    const std::string folder = FolderPath(material, true);
    if (folder.empty())
        return;
    Cache& cache = GetCachingManager().GetCurrentCache();
    CacheFileNameArray names = ReadFileList(folder);
    for (const ProceduralMaterial::OutputResult& r : results)
    {
        ProceduralTexture* t = r.texture;
        if (!t || loaded.count(t->GetPackageUID()))
            continue;
        const std::string name = SubstanceCacheFileName(t->GetPackageUID());
        const std::string path = folder + "/" + name;
        const int state = t->GetUploadState();
        // An existing file is kept only if the texture has already shown baked or generated
        // pixels; with a placeholder or nothing uploaded, it is written anew.
        bool written = FileExists(path.c_str()) &&
                       (state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated);
        if (!written)
        {
            const int64_t size = SubstanceOutputDataSize(r.width, r.height, t->GetTextureFormat(), r.mipmapCount);
            SubstanceOutputImage record;
            record.width = static_cast<uint16_t>(r.width);
            record.height = static_cast<uint16_t>(r.height);
            record.mipmapCount = static_cast<uint8_t>(r.mipmapCount);
            // The tests run in this order so that nothing is written without pixels, a valid size
            // and room. The limit keeps the size within the header's 4 bytes. A 256x256 RGBA32
            // output with one level asks for 262144 + 16 = 262160 bytes.
            written = r.pixels && size > 0 && size <= 0xFFFFFFF0 && cache.MakeRoom(static_cast<uint64_t>(size) + 16) &&
                      WriteSubstanceCacheFile(path, record, r.pixels, static_cast<uint32_t>(size));
            if (written)
                SetPathFlags(path.c_str(), kExcludedFromBackupFlag, kExcludedFromBackupFlag);
        }
        // An output that could not be written loses both its file and its name, so the list does
        // not promise it to a later load.
        if (!written)
        {
            std::remove(path.c_str());
            DropName(names, name);
        }
        else if (std::find(names.begin(), names.end(), EngineString(name.c_str())) == names.end())
            names.push_back(EngineString(name.c_str()));
    }
    if (names.empty())
    {
        DeleteFolder(folder);
        return;
    }
    // The list is written before the folder is measured, so its own size is part of the sum given
    // to the cache.
    WriteBundleInfo(folder.c_str(), names, Cache::Now());
    cache.AddFolder(folder.c_str(), SumFolderSize(folder.c_str()));
    // The early returns above leave this flag clear, so a later save tries again.
    material.SetFlags(material.GetFlags() | ProceduralMaterial::kFlagOutputsCached);
}

// Each output that is present must have a file whose header fits. Unlike Load, this deletes
// nothing and leaves the list and the times alone.
bool SubstanceCache::IsAvailable(const ProceduralMaterial& material)
{
    const std::string folder = FolderPath(material, false);
    if (ReadFileList(folder).empty())
        return false;
    // A file that a load would refuse is not available either.
    for (ProceduralTexture* t : material.GetTextureOutputs())
    {
        if (!t)
            continue;
        File file(folder + "/" + SubstanceCacheFileName(t->GetPackageUID()), "rb");
        SubstanceOutputImage image;
        uint32_t size = 0;
        std::string damage;
        if (!OpenCacheFile(file, t->GetTextureFormat(), image, size, damage))
            return false;
    }
    return true;
}
