// The output cache as materials use it: behaviours 4 and 5 read their
// outputs from it instead of computing them, and write what they computed;
// a damaged file is reported, deleted and computed again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/ProceduralMaterials/SubstanceCache.h"
#include "Tests/Bundles/Cache/CacheTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ProceduralCheckerPackage.h"
#include "Tests/ProceduralMaterials/ProceduralMaterialFixture.h"

namespace proceduraloutputcache_tests
{
namespace
{
using cachetest::Exists;
using cachetest::ReadText;
using cachetest::WriteText;

class ProceduralOutputCacheTest : public cachetest::CacheTestOn<ProceduralMaterialFixture>
{
protected:
    void SetUp() override
    {
        cachetest::CacheTestOn<ProceduralMaterialFixture>::SetUp();
        SetUpWithPackage(ProceduralKit::WritePackage(MakeBlackWhiteCheckerPackage()));
        m_Hash.hashData.u32[0] = 0x01020304;
        m_Hash.hashData.u32[3] = 0xA0B0C0D0;
    }
    ProceduralMaterial* MakeCached(int behavior)
    {
        ProceduralMaterial* material = MakeMaterialWith("Bricks", MixInput());
        material->SetLoadingBehavior(behavior);
        material->SetHash(m_Hash);
        return material;
    }
    std::string Folder() const { return CacheFolder("Shared") + "/" + SubstanceCacheFolderName(m_Hash); }
    std::string File() const { return Folder() + "/20.cache"; }
    // The 4x4 RGBA32 output with its three mip levels, every pixel byte `fill`.
    void WriteCacheFile(uint8_t fill) const
    {
        SubstanceOutputImage image;
        image.width = 4;
        image.height = 4;
        image.pixels.assign(SubstanceOutputDataSize(4, 4, 4, 0), fill);
        cachetest::fs::create_directories(Folder());
        ASSERT_TRUE(WriteSubstanceCacheFile(File(), image));
        // Used now: the cache deletes entries unused for longer than its expiration delay.
        WriteText(Folder() + "/__info", "-1\n" + std::to_string(Cache::Now()) + "\n1\n20.cache\n");
    }
    Hash128 m_Hash;
};

TEST_F(ProceduralOutputCacheTest, Behaviours4And5SaveWhatTheyComputeAndLaterLoadsReadIt)
{
    for (int behavior : {4, 5})
    {
        SCOPED_TRACE(behavior);
        cachetest::fs::remove_all(Folder());
        ProceduralMaterial* first = MakeCached(behavior);
        EXPECT_FALSE(SubstanceCache::IsAvailable(*first));
        ASSERT_TRUE(first->RebuildTexturesImmediately());
        EXPECT_EQ(0, device.last[0]); // computed: black first cell
        ASSERT_TRUE(Exists(File()));
        EXPECT_TRUE(IsSubstanceCacheFileValid(File()));
        EXPECT_NE(std::string::npos, ReadText(Folder() + "/__info").find("\n20.cache\n"));
        EXPECT_TRUE(first->GetFlags() & ProceduralMaterial::kFlagOutputsCached);
        EXPECT_TRUE(SubstanceCache::IsAvailable(*first));

        // A later material of that hash shows the cached pixels, not the kit's.
        WriteCacheFile(7);
        ProceduralMaterial* later = MakeCached(behavior);
        ASSERT_TRUE(later->RebuildTexturesImmediately());
        EXPECT_TRUE(later->GetTextureOutputs()[0]->HasBeenGenerated());
        EXPECT_EQ(std::vector<uint8_t>(64 + 16 + 4, 7), device.last); // all three levels
    }
}

TEST_F(ProceduralOutputCacheTest, OtherBehavioursAndChangedInputsLeaveTheCacheAlone)
{
    ProceduralMaterial* plain = MakeCached(1);
    ASSERT_TRUE(plain->RebuildTexturesImmediately());
    EXPECT_FALSE(Exists(Folder()));

    // Behaviour 1 never reads a cache that is there.
    WriteCacheFile(7);
    ProceduralMaterial* another = MakeCached(1);
    ASSERT_TRUE(another->RebuildTexturesImmediately());
    EXPECT_EQ(0, device.last[0]);

    // An input changed since the outputs were cached: computed, and the stale file is not rewritten.
    ProceduralMaterial* changed = MakeCached(4);
    changed->SetProceduralFloat("mix", 1.0f);
    EXPECT_TRUE(changed->GetFlags() & ProceduralMaterial::kFlagCacheStale);
    ASSERT_TRUE(changed->RebuildTexturesImmediately());
    EXPECT_EQ(255, device.last[0]); // red, from the kit
    SubstanceOutputImage image;
    ASSERT_TRUE(ReadSubstanceCacheFile(File(), 4, image));
    EXPECT_EQ(7, image.pixels[0]);
}

TEST_F(ProceduralOutputCacheTest, DamagedFilesAreReportedDeletedAndComputedAgain)
{
    struct Damage
    {
        const char* what;
        size_t keep;       // bytes of the whole file kept
        int sizeDelta;     // added to the size field
        bool reported;
    } cases[] = {
        {"truncated inside the header", 10, 0, true},
        {"truncated inside the pixels", 40, 0, true},
        {"size field past the file", 0, 100, true},
        {"size that is no mip chain", 0, -4, true},
        {"missing", 0, 0, false},
    };
    for (const Damage& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteCacheFile(7);
        std::string bytes = ReadText(File());
        if (c.keep)
            bytes.resize(c.keep);
        if (c.sizeDelta)
        {
            uint32_t size = static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8;
            size += c.sizeDelta;
            if (c.sizeDelta < 0)
                bytes.resize(bytes.size() + c.sizeDelta); // the length still matches the field
            for (int i = 0; i < 4; ++i)
                bytes[12 + i] = static_cast<char>(size >> (8 * i));
        }
        if (std::string(c.what) == "missing")
            cachetest::fs::remove(File());
        else
            WriteText(File(), bytes);
        EXPECT_FALSE(SubstanceCache::IsAvailable(*MakeCached(4)));

        CapturedConsole console;
        ProceduralMaterial* material = MakeCached(4);
        ASSERT_TRUE(material->RebuildTexturesImmediately());
        EXPECT_EQ(c.reported, console.Contains("The procedural output cache file '"));
        EXPECT_EQ(c.reported, console.Contains((File() + "' is damaged").c_str()));
        EXPECT_EQ(0, device.last[0]); // computed by the kit
        // Saved again whole after the computation.
        SubstanceOutputImage image;
        ASSERT_TRUE(ReadSubstanceCacheFile(File(), 4, image));
        EXPECT_EQ(0, image.pixels[0]);
        EXPECT_TRUE(SubstanceCache::IsAvailable(*material));
    }
}

TEST_F(ProceduralOutputCacheTest, AnUnreadableFileListMeansNothingIsCached)
{
    WriteCacheFile(7);
    WriteText(Folder() + "/__info", "not a list");
    ProceduralMaterial* material = MakeCached(5);
    EXPECT_FALSE(SubstanceCache::IsAvailable(*material));
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    EXPECT_EQ(0, device.last[0]);
    EXPECT_TRUE(SubstanceCache::IsAvailable(*material)); // the save wrote a good list
}
} // namespace
} // namespace proceduraloutputcache_tests
