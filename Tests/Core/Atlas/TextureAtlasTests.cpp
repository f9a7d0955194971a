/*
 * Runs PackTextures on in-memory textures and checks the atlas it produces: size, format,
 * rectangles, copied pixels or blocks, and reported messages. The same fake class plays the inputs
 * and the atlas; as the atlas it records the packer's calls instead of touching a device. The
 * fixture owns the atlas, marks the rectangles before packing so that untouched ones can be told
 * apart, and collects messages through a global hook that it installs and removes around each
 * test. The last tests use the packing tree directly, without textures.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/Geometry/TextureAtlas.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Core/Math/Rect.h"

namespace texture_atlas_tests
{
namespace
{
const int kARGB4444 = 2;
const int kARGB32 = 5;
const int kDXT1 = 10;
const int kDXT5 = 12;
const int kRGBA4444 = 13;

bool IsBlockFormat(int format) { return format == kDXT1 || format == kDXT5; }

// Halves the longer side until it reaches 1 and counts the sizes on the way: 64 gives 64, 32, 16,
// 8, 4, 2, 1, so seven levels.
int MipCountFor(int w, int h)
{
    int levels = 1;
    for (int s = std::max(w, h); s > 1; s /= 2)
        levels++;
    return levels;
}

// Block formats store 4 x 4 pixel blocks, so both sides are rounded up: an 8 x 8 DXT1 level has 2
// x 2 blocks of 8 bytes, 32 in all, and a 1 x 1 level still takes a whole block. Any format not
// named here counts as four bytes per pixel.
size_t LevelBytes(int w, int h, int format)
{
    if (IsBlockFormat(format))
        return (size_t)((w + 3) / 4) * ((h + 3) / 4) * (format == kDXT1 ? 8 : 16);
    return (size_t)w * h * (format == kARGB4444 || format == kRGBA4444 ? 2 : 4);
}

// Adds up the levels, which lie one after another in the buffer, and keeps each side at 1 or more.
// An 8 x 8 DXT1 image with four levels takes 32 + 8 + 8 + 8 = 56 bytes, and its level 1 starts at
// byte 32.
size_t ImageBytes(int w, int h, int format, int mips)
{
    size_t total = 0;
    for (int level = 0; level < mips; level++)
        total += LevelBytes(std::max(w >> level, 1), std::max(h >> level, 1), format);
    return total;
}

// The arguments of one CopyPixelsFrom call. The source is kept as a plain pointer for comparing
// addresses and is not owned.
struct PixelCopy
{
    const PackableTexture* source;
    int level, x, y, width, height, fallbackWidth, fallbackHeight;
};

// An in-memory texture: a source with raw levels, or the atlas recording what the packer does.
class FakeTexture : public PackableTexture
{
public:
    FakeTexture(const char* name, int width, int height, int format, bool mips, bool hasData = true, uint8_t fill = 0)
        : m_Name(name), m_Width(width), m_Height(height), m_Format(format), m_HasData(hasData),
          m_MipCount(mips ? MipCountFor(width, height) : 1)
    {
        // Without data the texture still reports its size and format but has no bytes, like a
        // texture that cannot be read.
        if (hasData)
        {
            m_Data.resize(ImageBytes(width, height, format, m_MipCount));
            // Every byte depends on its position, so a block copied from the wrong place shows up.
            // Different fill values keep two textures apart: in the DXT5 test one holds 0x10 to
            // 0x47 and the other 0x80 to 0xEF.
            for (size_t i = 0; i < m_Data.size(); i++)
                m_Data[i] = (uint8_t)(fill + i);
        }
    }

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetTextureFormat() const override { return m_Format; }
    bool HasPixelData() const override { return m_HasData; }
    bool HasMipMap() const override { return m_MipCount > 1; }
    int GetMipCount() const override { return m_MipCount; }
    const char* GetName() const override { return m_Name.c_str(); }
    const uint8_t* GetRawImageData() const override { return m_HasData && !withholdBytes ? m_Data.data() : nullptr; }
    size_t GetRawImageDataSize() const override { return m_HasData ? m_Data.size() : 0; }

    bool InitTexture(int width, int height, int format, int flags, int imageCount, const void* data) override
    {
        // Counted before the failure check, so a refused call is recorded too. A refusal leaves
        // the old size, format and data in place.
        initCalls++;
        EXPECT_EQ(1, imageCount);
        EXPECT_EQ(nullptr, data);
        if (failInit)
            return false;
        m_Width = width;
        m_Height = height;
        m_Format = format;
        m_HasData = true;
        m_MipCount = (flags & 1) ? MipCountFor(width, height) : 1;
        // The non-zero fill lets a test tell memory that the packer cleared from memory it did not
        // touch.
        m_Data.assign(ImageBytes(width, height, format, m_MipCount), 0xCD);
        return true;
    }
    void MakeDataUnique() override { madeUnique++; }
    uint8_t* GetWritableRawImageData() override { return m_HasData && !withholdBytes ? m_Data.data() : nullptr; }
    // Records the request and copies nothing, so after a pixel-mode pack the atlas bytes are still
    // the cleared ones.
    void CopyPixelsFrom(PackableTexture& source, int level, int x, int y, int width, int height,
                        int fallbackWidth, int fallbackHeight) override
    {
        copies.push_back({&source, level, x, y, width, height, fallbackWidth, fallbackHeight});
    }
    void RebuildMipMap() override { mipRebuilds++; }
    void ClearReadableFlags() override { readable = false; }
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override { createdOrLoadedModes.push_back(mode); }
    int GetDeviceMaxTextureSize() const override { return deviceMaxSize; }
    // The set is empty by default, so a device supports no listed format unless a test says so.
    bool IsDeviceFormatSupported(int format) const override { return supportedFormats.count(format) != 0; }

    const std::vector<uint8_t>& Data() const { return m_Data; }

    // Atlas-side records and settings.
    int initCalls = 0;
    int madeUnique = 0;
    int mipRebuilds = 0;
    bool readable = true;
    bool failInit = false;
    // Claims pixel data (and its size) but hands out no bytes.
    bool withholdBytes = false;
    // Above the 2048 that most tests pass as the maximum, so the device sets the limit only where
    // a test lowers it.
    int deviceMaxSize = 4096;
    std::set<int> supportedFormats;
    std::vector<PixelCopy> copies;
    std::vector<int> createdOrLoadedModes;

private:
    std::string m_Name;
    int m_Width, m_Height, m_Format;
    bool m_HasData;
    int m_MipCount;
    std::vector<uint8_t> m_Data;
};

// The hook is a plain function without a context argument, so it finds the running test's message
// list through this pointer. It is null between tests.
std::vector<std::string>* g_Captured = nullptr;

void CaptureReport(const EngineString& message, EngineString&, EngineString&, int, EngineString&, int&, int mode, int context)
{
    // Joins text, mode and context into one string, so one comparison covers all three.
    if (g_Captured != nullptr)
        g_Captured->push_back(std::string(message.c_str()) + "|mode " + std::to_string(mode) + "|context " + std::to_string(context));
}

class TextureAtlasPacking : public ::testing::Test
{
protected:
    // The 4 x 4 starting size shows whether the packer initialised the atlas at all.
    TextureAtlasPacking() : atlas("atlas", 4, 4, kARGB32, false) {}
    void SetUp() override
    {
        // The list is set before the hook goes in, and TearDown removes the hook before clearing
        // the pointer.
        g_Captured = &messages;
        SetReportMessagePreHook(CaptureReport);
    }
    void TearDown() override
    {
        SetReportMessagePreHook(nullptr);
        g_Captured = nullptr;
    }
    bool Pack(std::vector<PackableTexture*> list, int maxSize, int padding, bool makeNoLongerReadable = false)
    {
        // No packed rectangle has negative values, so -1 marks entries the packer did not write.
        // The 1 passed below is the finish flag; the all-null test also covers 0.
        rects.assign(list.size(), Rectf(-1.0f, -1.0f, -1.0f, -1.0f));
        return PackTextures(&atlas, maxSize, (int)list.size(), list.data(), rects.data(), padding, 1, makeNoLongerReadable);
    }
    FakeTexture atlas;
    std::vector<Rectf> rects;
    std::vector<std::string> messages;
};

::testing::AssertionResult RectIs(const Rectf& r, float x, float y, float w, float h)
{
    // The comparison is exact, so expected values must come from the same float arithmetic as the
    // packer's, or from fractions that floats hold exactly.
    if (r.x == x && r.y == y && r.width == w && r.height == h)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect (" << r.x << ", " << r.y << ", " << r.width << ", " << r.height
                                         << "), expected (" << x << ", " << y << ", " << w << ", " << h << ")";
}

TEST_F(TextureAtlasPacking, TwoEqualTexturesSitSideBySide)
{
    FakeTexture a("a", 64, 64, kARGB32, false), b("b", 64, 64, kARGB32, false);
    ASSERT_TRUE(Pack({&a, &b}, 2048, 0));
    EXPECT_EQ(128, atlas.GetDataWidth());
    EXPECT_EQ(64, atlas.GetDataHeight());
    EXPECT_EQ(kARGB32, atlas.GetTextureFormat());
    EXPECT_EQ(1, atlas.GetMipCount());
    EXPECT_TRUE(RectIs(rects[0], 0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_TRUE(RectIs(rects[1], 0.5f, 0.0f, 0.5f, 1.0f));

    // Cleared, then one pixel copy per texture.
    EXPECT_EQ(1, atlas.madeUnique);
    // InitTexture left 0xCD in each byte, so the zeros prove that the packer cleared the atlas.
    for (uint8_t byte : atlas.Data())
        ASSERT_EQ(0, byte);
    ASSERT_EQ(2u, atlas.copies.size());
    EXPECT_EQ(&a, atlas.copies[0].source);
    EXPECT_EQ(0, atlas.copies[0].x);
    EXPECT_EQ(&b, atlas.copies[1].source);
    EXPECT_EQ(64, atlas.copies[1].x);
    EXPECT_EQ(64, atlas.copies[1].width);
    EXPECT_EQ(64, atlas.copies[1].height);

    // Finished: mip maps rebuilt (uncompressed), still readable, uploaded with mode 0.
    EXPECT_EQ(1, atlas.mipRebuilds);
    EXPECT_TRUE(atlas.readable);
    ASSERT_EQ(1u, atlas.createdOrLoadedModes.size());
    EXPECT_EQ(kAwakeDefault, atlas.createdOrLoadedModes[0]);
    EXPECT_TRUE(messages.empty());
}

TEST_F(TextureAtlasPacking, NullEntriesGetEmptyRectsAndRepeatsPackOnce)
{
    FakeTexture a("a", 32, 32, kARGB32, false);
    // The same texture at two indexes is placed and copied once, and both entries get its
    // rectangle. Null entries take no space and get a zero rectangle. The final argument makes the
    // atlas unreadable after packing.
    ASSERT_TRUE(Pack({nullptr, &a, nullptr, &a}, 2048, 0, true));
    EXPECT_TRUE(RectIs(rects[0], 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(RectIs(rects[2], 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(RectIs(rects[1], 0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(RectIs(rects[3], 0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(32, atlas.GetDataWidth());
    EXPECT_EQ(32, atlas.GetDataHeight());
    EXPECT_EQ(1u, atlas.copies.size());
    EXPECT_FALSE(atlas.readable);
}

TEST_F(TextureAtlasPacking, AllNullStillFinishesWithoutTouchingTheAtlas)
{
    // With nothing to place the pack succeeds without initialising the atlas, yet the finishing
    // step still runs because the flag is set.
    ASSERT_TRUE(Pack({nullptr, nullptr}, 2048, 0));
    EXPECT_TRUE(RectIs(rects[0], 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(RectIs(rects[1], 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0, atlas.initCalls);
    EXPECT_EQ(4, atlas.GetDataWidth());
    EXPECT_EQ(1u, atlas.createdOrLoadedModes.size());

    FakeTexture untouched("u", 4, 4, kARGB32, false);
    Rectf r;
    PackableTexture* none = nullptr;
    EXPECT_TRUE(PackTextures(&untouched, 2048, 1, &none, &r, 0, 0, false));
    EXPECT_TRUE(untouched.createdOrLoadedModes.empty()); // finish flag 0
}

TEST_F(TextureAtlasPacking, OversizedTextureIsHalvedAndForcesPixelCopies)
{
    // The texture has no bytes, which does not matter here: it must be scaled, blocks cannot be
    // scaled by copying, and the pixel copies that replace them are only recorded.
    FakeTexture big("big", 4096, 4096, kDXT1, false, false);
    ASSERT_TRUE(Pack({&big}, 2048, 0));
    EXPECT_EQ(2048, atlas.GetDataWidth());
    EXPECT_EQ(2048, atlas.GetDataHeight());
    EXPECT_EQ(kARGB32, atlas.GetTextureFormat());
    ASSERT_EQ(1u, atlas.copies.size());
    EXPECT_EQ(2048, atlas.copies[0].width);
    EXPECT_EQ(2048, atlas.copies[0].fallbackWidth);

    // The device's maximum limits the atlas the same way.
    FakeTexture wide("wide", 256, 32, kARGB32, false);
    // The sides are reduced separately: the width drops from 256 to 64, while the height of 32
    // already fits and stays.
    atlas.deviceMaxSize = 64;
    ASSERT_TRUE(Pack({&wide}, 2048, 0));
    EXPECT_EQ(64, atlas.GetDataWidth());
    EXPECT_EQ(32, atlas.GetDataHeight());
    // The atlas keeps its records across packs, so the newest copy is at the back.
    EXPECT_EQ(64, atlas.copies.back().width);
    EXPECT_EQ(32, atlas.copies.back().height);
}

TEST_F(TextureAtlasPacking, MaximumBelowEightBehavesAsEight)
{
    FakeTexture t("t", 8, 8, kARGB32, false);
    // A limit of 2 could not hold the texture; it is raised to 8, so the texture fits unscaled.
    ASSERT_TRUE(Pack({&t}, 2, 0));
    EXPECT_EQ(8, atlas.GetDataWidth());
    EXPECT_EQ(8, atlas.GetDataHeight());
    EXPECT_TRUE(RectIs(rects[0], 0.0f, 0.0f, 1.0f, 1.0f));
}

TEST_F(TextureAtlasPacking, TexturesShrinkByQuartersUntilTheyFit)
{
    FakeTexture a("a", 64, 64, kARGB32, false), b("b", 64, 64, kARGB32, false), c("c", 64, 64, kARGB32, false);
    FakeTexture tiny("tiny", 4, 4, kARGB32, false);
    ASSERT_TRUE(Pack({&a, &b, &c, &tiny}, 64, 0));
    EXPECT_EQ(64, atlas.GetDataWidth());
    EXPECT_EQ(64, atlas.GetDataHeight());
    // 64 -> 48 -> 36 -> 27: three 27-pixel squares fit in 64 x 64; the 4 x 4 never shrinks.
    for (int i = 0; i < 3; i++)
    {
        // Two squares side by side need 96 pixels at 48 and 72 at 36, both over 64. At 27 they
        // need 54, which leaves room for the small texture too.
        EXPECT_FLOAT_EQ(27.0f / 64.0f, rects[i].width) << i;
        EXPECT_FLOAT_EQ(27.0f / 64.0f, rects[i].height) << i;
    }
    EXPECT_FLOAT_EQ(4.0f / 64.0f, rects[3].width);
    EXPECT_TRUE(RectIs(rects[0], 0.0f, 0.0f, 27.0f / 64.0f, 27.0f / 64.0f));
    EXPECT_FLOAT_EQ(27.0f / 64.0f, rects[1].x);
    EXPECT_FLOAT_EQ(27.0f / 64.0f, rects[2].y);
}

TEST_F(TextureAtlasPacking, GivesUpAfterAHundredShrinkRounds)
{
    // Five 4 x 4 textures never shrink and never fit in the 8 x 8 minimum atlas.
    std::vector<FakeTexture> tiny;
    for (int i = 0; i < 5; i++)
        tiny.emplace_back("tiny", 4, 4, kARGB32, false);
    std::vector<PackableTexture*> list;
    // The pointers are taken after the last emplace_back, because a growing vector moves its
    // elements and would leave earlier pointers dangling.
    for (FakeTexture& t : tiny)
        list.push_back(&t);
    // The 8 x 8 atlas has room for four of the five, and since none of them shrinks, further
    // rounds change nothing. The failure leaves the atlas and the rectangles as they were.
    EXPECT_FALSE(Pack(list, 8, 0));
    EXPECT_EQ(0, atlas.initCalls);
    EXPECT_TRUE(atlas.createdOrLoadedModes.empty());
    for (const Rectf& r : rects)
        EXPECT_TRUE(RectIs(r, -1.0f, -1.0f, -1.0f, -1.0f));
}

TEST_F(TextureAtlasPacking, LimitThatIsNotAPowerOfTwoIsNeverPassed)
{
    // 64 x 64 is too small; doubling the height would give 128, past the limit of 100.
    FakeTexture a("a", 40, 40, kARGB32, false), b("b", 40, 40, kARGB32, false);
    ASSERT_TRUE(Pack({&a, &b}, 100, 0));
    EXPECT_EQ(64, atlas.GetDataWidth());
    // Stacked, the two textures need 80 pixels, so a height cut to the limit of 100 is enough.
    EXPECT_EQ(100, atlas.GetDataHeight());
    EXPECT_TRUE(RectIs(rects[0], 0.0f, 0.0f, 40.0f / 64.0f, 0.4f));
    // The height is the far edge minus the near edge, 0.8 - 0.4, written this way to get the
    // packer's float rounding.
    EXPECT_TRUE(RectIs(rects[1], 0.0f, 0.4f, 40.0f / 64.0f, 80.0f / 100.0f - 0.4f));
}

TEST_F(TextureAtlasPacking, InitFailureIsReportedAndNotFinished)
{
    FakeTexture a("a", 16, 16, kARGB32, false);
    atlas.failInit = true;
    // The packing itself worked, but the refused atlas must end the call before the finishing
    // step, so no upload is recorded.
    EXPECT_FALSE(Pack({&a}, 2048, 0));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("Unable to init atlas texture|mode 1|context 0", messages[0]);
    EXPECT_TRUE(atlas.createdOrLoadedModes.empty());
}

struct FormatCase
{
    int inputFormat;
    std::set<int> supported;
    int expectedAtlasFormat;
};

TEST_F(TextureAtlasPacking, AtlasFormatFollowsInputsAndDevice)
{
    // A 16-bit input format is kept if the device supports it and otherwise becomes ARGB32. ARGB32
    // inputs are not reduced to a supported 16-bit format. The DXT formats are kept even with an
    // empty set of supported formats.
    const FormatCase cases[] = {
        {kARGB4444, {kARGB4444, kRGBA4444}, kARGB4444},
        {kRGBA4444, {kRGBA4444}, kRGBA4444},
        {kARGB4444, {}, kARGB32},
        {kARGB32, {kARGB4444}, kARGB32},
        {kDXT1, {}, kDXT1},
        {kDXT5, {}, kDXT5},
    };
    for (const FormatCase& c : cases)
    {
        FakeTexture a("a", 16, 16, c.inputFormat, false), b("b", 16, 16, c.inputFormat, false);
        atlas.supportedFormats = c.supported;
        ASSERT_TRUE(Pack({&a, &b}, 2048, 0));
        EXPECT_EQ(c.expectedAtlasFormat, atlas.GetTextureFormat()) << "input " << c.inputFormat;
    }
    // Mixing mip-mapped and plain block textures forces pixel copies into a mip-mapped atlas.
    FakeTexture m("m", 16, 16, kDXT1, true), p("p", 16, 16, kDXT1, false);
    ASSERT_TRUE(Pack({&m, &p}, 2048, 0));
    EXPECT_EQ(kARGB32, atlas.GetTextureFormat());
    EXPECT_TRUE(atlas.HasMipMap());
    // A block-compressed atlas keeps its levels: no rebuild at the finish.
    atlas.mipRebuilds = 0;
    FakeTexture d("d", 16, 16, kDXT1, false);
    ASSERT_TRUE(Pack({&d}, 2048, 0));
    EXPECT_EQ(kDXT1, atlas.GetTextureFormat());
    EXPECT_EQ(0, atlas.mipRebuilds);
}

// DXT1 and DXT5 inputs, both 8 x 8 with mip maps: a 16 x 8 DXT5 atlas, DXT1 blocks
// gaining an opaque alpha block, levels copied while the nodes stay on block bounds.
TEST_F(TextureAtlasPacking, BlockCopyIntoDXT5Atlas)
{
    FakeTexture dxt1("dxt1", 8, 8, kDXT1, true, true, 0x10);
    FakeTexture dxt5("dxt5", 8, 8, kDXT5, true, true, 0x80);
    ASSERT_TRUE(Pack({&dxt1, &dxt5}, 2048, 0));
    ASSERT_EQ(kDXT5, atlas.GetTextureFormat());
    ASSERT_EQ(16, atlas.GetDataWidth());
    ASSERT_EQ(8, atlas.GetDataHeight());
    EXPECT_TRUE(atlas.HasMipMap());
    EXPECT_TRUE(atlas.copies.empty());
    EXPECT_TRUE(RectIs(rects[0], 0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_TRUE(RectIs(rects[1], 0.5f, 0.0f, 0.5f, 1.0f));

    const std::vector<uint8_t>& d = atlas.Data();
    const std::vector<uint8_t>& s1 = dxt1.Data();
    const std::vector<uint8_t>& s5 = dxt5.Data();
    // A DXT1 block has 8 colour bytes and a DXT5 block has 16, alpha first. The converted block
    // must therefore be eight 0xFF bytes followed by the source's colour bytes.
    auto expectDXT1Block = [&](size_t atlasOffset, size_t sourceOffset)
    {
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(0xFF, d[atlasOffset + i]) << "alpha byte at " << atlasOffset + i;
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(s1[sourceOffset + i], d[atlasOffset + 8 + i]) << "colour byte at " << atlasOffset + 8 + i;
    };
    auto expectDXT5Block = [&](size_t atlasOffset, size_t sourceOffset)
    {
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(s5[sourceOffset + i], d[atlasOffset + i]) << "byte at " << atlasOffset + i;
    };
    // Level 0: four blocks per row, 64 bytes per row.
    expectDXT1Block(0, 0);
    expectDXT1Block(16, 8);
    expectDXT1Block(64, 16);
    expectDXT1Block(80, 24);
    expectDXT5Block(32, 0);
    expectDXT5Block(48, 16);
    expectDXT5Block(96, 32);
    expectDXT5Block(112, 48);
    // Level 1 (8 x 4, at byte 128): one block each.
    expectDXT1Block(128, 32);
    expectDXT5Block(144, 64);
    // Level 2 is below the 8-pixel node size: left cleared.
    for (size_t i = 160; i < d.size(); i++)
        EXPECT_EQ(0, d[i]) << i;
    EXPECT_EQ(0, atlas.mipRebuilds);
}

TEST_F(TextureAtlasPacking, UnreadableBlockTextureIsReportedAndLeftEmpty)
{
    FakeTexture good("good", 8, 8, kDXT1, false, true, 0x10);
    FakeTexture unreadable("secret", 8, 8, kDXT1, false, false);
    // A texture without readable data does not fail the pack. It keeps its place and rectangle,
    // and its blocks stay cleared.
    ASSERT_TRUE(Pack({&good, &unreadable}, 2048, 0));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("Could not read texture data for texture 'secret'. Make sure that Read/Write access is enabled in the "
              "texture importer advanced settings\n|mode 1|context 0", messages[0]);
    EXPECT_TRUE(RectIs(rects[1], 0.5f, 0.0f, 0.5f, 1.0f));
    const std::vector<uint8_t>& d = atlas.Data();
    EXPECT_EQ(0x10, d[0]);
    // The atlas is 16 x 8 in DXT1, with 4 blocks of 8 bytes or 32 bytes per row. The second
    // texture owns bytes 16 to 31 of both rows.
    for (size_t row = 0; row < 2; row++)
        for (size_t i = 16; i < 32; i++)
            EXPECT_EQ(0, d[row * 32 + i]);

    // A name with a format directive is copied as text.
    FakeTexture tricky("%s%n", 8, 8, kDXT1, false, false);
    messages.clear();
    ASSERT_TRUE(Pack({&good, &tricky}, 2048, 0));
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("'%s%n'"));
}

TEST_F(TextureAtlasPacking, BlockCopiesWithoutBytesCopyNothing)
{
    FakeTexture good("good", 8, 8, kDXT1, false, true, 0x10);
    FakeTexture withheld("withheld", 8, 8, kDXT1, false, true, 0x20);
    // The texture still claims to have pixel data, so no message is reported; the copy just finds
    // a null pointer and has to skip it.
    withheld.withholdBytes = true;
    ASSERT_TRUE(Pack({&good, &withheld}, 2048, 0));
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(kDXT1, atlas.GetTextureFormat());
    const std::vector<uint8_t>& d = atlas.Data();
    EXPECT_EQ(good.Data()[0], d[0]);
    for (size_t row = 0; row < 2; row++)
        for (size_t i = 16; i < 32; i++)
            EXPECT_EQ(0, d[row * 32 + i]) << "the withheld texture's blocks stay cleared";

    // An atlas without writable bytes is neither cleared nor written.
    FakeTexture other("other", 8, 8, kDXT1, false, true, 0x30);
    atlas.withholdBytes = true;
    ASSERT_TRUE(Pack({&good, &other}, 2048, 0));
    EXPECT_TRUE(messages.empty());
    // InitTexture's fill has survived in full, so neither the clearing nor the block copy wrote
    // anything.
    for (size_t i = 0; i < atlas.Data().size(); i++)
        EXPECT_EQ(0xCD, atlas.Data()[i]) << i;
}

// Pixel mode walks the mip levels, halving position, copy size and fallback size.
TEST_F(TextureAtlasPacking, PixelCopiesWalkTheMipLevelsWithPadding)
{
    FakeTexture a("a", 64, 64, kARGB32, true), b("b", 64, 64, kARGB32, true);
    ASSERT_TRUE(Pack({&a, &b}, 2048, 2));
    // With padding the two do not fit 128 x 64 or 128 x 128; they stack in 128 x 256.
    EXPECT_EQ(128, atlas.GetDataWidth());
    EXPECT_EQ(256, atlas.GetDataHeight());
    EXPECT_TRUE(RectIs(rects[0], 0.0f, 0.0f, 0.5f, 0.25f));
    // The second texture starts at 64 plus the padding of 2 and ends at 130, so its height is
    // again 64 pixels of 256.
    EXPECT_TRUE(RectIs(rects[1], 0.0f, 66.0f / 256.0f, 0.5f, 130.0f / 256.0f - 66.0f / 256.0f));

    ASSERT_EQ(14u, atlas.copies.size()); // seven levels each
    for (int level = 0; level < 7; level++)
    {
        const PixelCopy& ca = atlas.copies[level];
        // Copies come texture by texture, so the second texture's seven levels follow the first's.
        const PixelCopy& cb = atlas.copies[7 + level];
        EXPECT_EQ(&a, ca.source);
        EXPECT_EQ(level, ca.level);
        EXPECT_EQ(0, ca.x);
        EXPECT_EQ(0, ca.y);
        EXPECT_EQ(64 >> level, ca.width);
        EXPECT_EQ(64 >> level, ca.fallbackWidth);
        EXPECT_EQ(&b, cb.source);
        // The position is halved and rounded down at each level: 66, 33, 16, 8, 4, 2, 1. Odd
        // positions such as 33 are fine for pixel copies, which are not bound to blocks.
        EXPECT_EQ(66 >> level, cb.y);
        EXPECT_EQ(64 >> level, cb.height);
    }
}

TEST(TexturePackNode, SplitsAlignToFourInBlockMode)
{
    struct Case { bool align; int padding; int size; float expectedX[3]; };
    // With alignment, a width of 6 makes the next node start at 8, and 8 + 6 = 14 is rounded up to
    // 16. Without it the nodes start at 6 and 12. A padding of 2 turns a width of 8 into steps of
    // 10.
    const Case cases[] = {
        {true, 0, 6, {0.0f, 8.0f, 16.0f}},
        {false, 0, 6, {0.0f, 6.0f, 12.0f}},
        {false, 2, 8, {0.0f, 10.0f, 20.0f}},
    };
    for (const Case& c : cases)
    {
        // Zeroing the root gives it no children and marks it unused, the state Insert starts from
        // and Reset returns to.
        TexturePackNode root = {};
        root.width = 32.0f;
        root.height = 32.0f;
        for (int i = 0; i < 3; i++)
        {
            TexturePackNode* node = root.Insert(c.size, c.size, c.padding, c.align);
            ASSERT_NE(nullptr, node);
            EXPECT_EQ(c.expectedX[i], node->x) << "align " << c.align << " padding " << c.padding << " #" << i;
            EXPECT_EQ(0.0f, node->y);
            EXPECT_TRUE(node->used);
        }
        root.Reset();
        EXPECT_EQ(nullptr, root.child[0]);
        EXPECT_EQ(nullptr, root.child[1]);
        EXPECT_FALSE(root.used);
    }
}

TEST(TexturePackNode, RefusesWhatDoesNotFit)
{
    TexturePackNode root = {};
    root.width = 16.0f;
    root.height = 16.0f;
    EXPECT_EQ(nullptr, root.Insert(17, 4, 0, false));
    // The texture alone would fit, but 15 plus the padding of 2 comes to 17, one more than the
    // node has.
    EXPECT_EQ(nullptr, root.Insert(15, 15, 2, false));
    TexturePackNode* whole = root.Insert(16, 16, 0, false);
    // An exact fit takes the node itself without splitting it, so the root is returned and even a
    // 1 x 1 request finds no room afterwards.
    EXPECT_EQ(&root, whole);
    EXPECT_EQ(nullptr, root.Insert(1, 1, 0, false));
    root.Reset();
    // The 2 pixels left over on each side equal twice the padding of 1, too little to be worth a
    // split.
    EXPECT_EQ(&root, root.Insert(14, 14, 1, false)); // within twice the padding: taken whole
}
} // namespace
} // namespace texture_atlas_tests
