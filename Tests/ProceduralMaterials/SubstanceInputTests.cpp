/*
 * Exercises input normalisation, storage and lookup, then the on-disk cache for generated images.
 * MakeInput builds an input whose type code picks the component count and rounding, and Normalized
 * passes one number through NormalizeSubstanceValue. StoreSubstanceValue is a separate step that
 * copies a value into the input and reports whether it changed. The cache tests share a fixture
 * that owns one temporary folder with one file, which they write, corrupt byte by byte and read
 * back. A refused read deletes that file, so a test has to write it again before the next read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/ProceduralMaterials/SubstanceCache.h"
#include "Runtime/ProceduralMaterials/SubstanceInput.h"
#include "Tests/Common/TestTempFolder.h"

namespace substanceinput_tests
{
namespace
{
// The bounds default to the whole finite float range, and they count only when flags holds
// kSubstanceInputHasRange. Both type fields get the same code; the enumeration and texture tests
// overwrite type afterwards.
SubstanceInput MakeInput(int internalType, unsigned flags = 0, float minimum = -3.4028235e38f, float maximum = 3.4028235e38f)
{
    SubstanceInput input;
    input.name = "x";
    input.internalType = internalType;
    input.type = internalType;
    input.flags = flags;
    input.minimum = minimum;
    input.maximum = maximum;
    return input;
}

// Normalisation edits the value in place, so the result is read back from the same object. Only
// component 0 is returned.
float Normalized(const SubstanceInput& input, float v)
{
    SubstanceValue value;
    value.scalar[0] = v;
    NormalizeSubstanceValue(input, value);
    return value.scalar[0];
}

TEST(SubstanceInput, ValuesAreRoundedClampedAndSnapped)
{
    // Integers get 0.5 added before the fraction is dropped: 2.5 becomes 3.0 and stores 3, while
    // -2.5 becomes -2.0 and stores -2. Integer bounds lose their fraction first, so 0.9 to 5.7
    // acts as 0 to 5 and 9 stores 5. In the three untouched rows the range flag is set and 7 lies
    // above the maximum of 1, so any clamping would show.
    struct Case
    {
        const char* what;
        SubstanceInput input;
        float given, stored;
    } cases[] = {
        {"integer rounds half up", MakeInput(4), 2.5f, 3.0f},
        {"negative integer rounds toward zero after +0.5", MakeInput(4), -2.5f, -2.0f},
        {"integer vector", MakeInput(9), 1.4f, 1.0f},
        {"float unranged stays", MakeInput(0), 1.5f, 1.5f},
        {"float above range", MakeInput(0, kSubstanceInputHasRange, 0, 1), 1.5f, 1.0f},
        {"float below range", MakeInput(0, kSubstanceInputHasRange, 0, 1), -0.2f, 0.0f},
        {"integer clamps to truncated bounds", MakeInput(4, kSubstanceInputHasRange, 0.9f, 5.7f), 9.0f, 5.0f},
        {"integer under the low bound", MakeInput(4, kSubstanceInputHasRange, 2.0f, 5.0f), -1.0f, 2.0f},
        {"image input untouched", MakeInput(5, kSubstanceInputHasRange, 0, 1), 7.0f, 7.0f},
        {"type 6 untouched", MakeInput(6, kSubstanceInputHasRange, 0, 1), 7.0f, 7.0f},
        {"type above 10 untouched", MakeInput(11, kSubstanceInputHasRange, 0, 1), 7.0f, 7.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.stored, Normalized(c.input, c.given)) << c.what;

    // Only the first n components of a two-integer input are rounded.
    SubstanceInput pair = MakeInput(8);
    // Type 8 has two components. 1.6 and 2.2 both become 2, while 0.7 would turn into 1 if the
    // third component were rounded as well.
    SubstanceValue value;
    value.scalar[0] = 1.6f;
    value.scalar[1] = 2.2f;
    value.scalar[2] = 0.7f;
    NormalizeSubstanceValue(pair, value);
    EXPECT_EQ(2.0f, value.scalar[0]);
    EXPECT_EQ(2.0f, value.scalar[1]);
    EXPECT_EQ(0.7f, value.scalar[2]);
}

TEST(SubstanceInput, EnumerationKeepsKnownValuesAndFallsBackToTheFirstItem)
{
    // The internal type stays integer while type marks the enumeration. 15 matches no listed
    // value, so it becomes 10, the value of the first item, whereas 20 is listed and stays.
    SubstanceInput input = MakeInput(4);
    input.type = kSubstanceTypeEnum;
    input.enumValues = {{10, "ten"}, {20, "twenty"}};
    EXPECT_EQ(10.0f, Normalized(input, 15.0f));
    EXPECT_EQ(20.0f, Normalized(input, 20.0f));
    // The normalised 15 is stored as 10, which is item 0.
    SubstanceValue value;
    value.scalar[0] = 15.0f;
    NormalizeSubstanceValue(input, value);
    ASSERT_TRUE(StoreSubstanceValue(input, value));
    EXPECT_EQ(0, SubstanceEnumIndex(input));
    // Writing the field directly bypasses normalisation. That is how the unlisted 30 gets in, and
    // the index lookup answers -1 instead of falling back to the first item.
    input.value.scalar[0] = 20.0f;
    EXPECT_EQ(1, SubstanceEnumIndex(input));
    input.value.scalar[0] = 30.0f;
    EXPECT_EQ(-1, SubstanceEnumIndex(input));
}

TEST(SubstanceInput, StoreReportsChangesOnlyForDifferentComponents)
{
    // Type 1 has two components. The first store changes 0,0 to 1,2 and reports true; repeating it
    // finds nothing different.
    SubstanceInput input = MakeInput(1);
    SubstanceValue value;
    value.scalar[0] = 1;
    value.scalar[1] = 2;
    EXPECT_TRUE(StoreSubstanceValue(input, value));
    EXPECT_FALSE(StoreSubstanceValue(input, value));
    value.scalar[2] = 9; // beyond the two components
    EXPECT_FALSE(StoreSubstanceValue(input, value));
    // The 9 was neither compared nor copied, so the stored third component keeps its initial 0.
    EXPECT_EQ(0.0f, input.value.scalar[2]);

    // Texture inputs change at every store; types without components never.
    SubstanceInput texture = MakeInput(5);
    texture.type = kSubstanceTypeTexture;
    EXPECT_TRUE(StoreSubstanceValue(texture, SubstanceValue()));
    EXPECT_TRUE(StoreSubstanceValue(texture, SubstanceValue()));
    // The value still carries 1, 2 and 9 here, yet with no components to copy the stored value
    // stays at zero.
    SubstanceInput odd = MakeInput(7);
    EXPECT_FALSE(StoreSubstanceValue(odd, value));
    EXPECT_EQ(0.0f, odd.value.scalar[0]);
}

TEST(SubstanceInput, LookupTakesTheFirstOfTwoNames)
{
    // Both inputs are named "x". Comparing addresses proves that the result points at the first
    // element in the vector itself, not at a copy or at the second one. The name must match
    // exactly, so a trailing space finds nothing.
    std::vector<SubstanceInput> inputs = {MakeInput(0), MakeInput(4)};
    EXPECT_EQ(&inputs[0], FindSubstanceInput(inputs, "x"));
    EXPECT_EQ(nullptr, FindSubstanceInput(inputs, "y"));
    EXPECT_EQ(nullptr, FindSubstanceInput(inputs, "x "));
}

TEST(SubstanceCache, FolderNamesAreHexAndDoNotCollide)
{
    // Written as unpadded decimals, 1,23 and 12,3 would both start with "123". Two hex digits per
    // byte keep them apart: 0117 against 0c03, and 16 bytes always give 32 characters.
    uint8_t a[16] = {1, 23}, b[16] = {12, 3};
    std::string nameA = SubstanceCacheFolderName(BytesToHash128(a, 16));
    std::string nameB = SubstanceCacheFolderName(BytesToHash128(b, 16));
    EXPECT_EQ(32u, nameA.size());
    EXPECT_NE(nameA, nameB);
    EXPECT_EQ("01170000000000000000000000000000", nameA);
    // The largest 32-bit unsigned number must be printed as unsigned; read as signed it would come
    // out as -1.
    EXPECT_EQ("4294967295.cache", SubstanceCacheFileName(4294967295u));
}

// Gives each test a new folder and a single file path inside it. TearDown removes the file before
// the folder, because a folder that still holds a file cannot be removed.
class SubstanceCacheFiles : public ::testing::Test
{
protected:
    void SetUp() override { m_Folder = MakeTestTempFolder("substancecache"); }
    void TearDown() override
    {
        std::remove(Path().c_str());
        std::remove(m_Folder.c_str());
    }
    std::string Path() const { return m_Folder + "/7.cache"; }
    bool Exists() const
    {
        FILE* f = std::fopen(Path().c_str(), "rb");
        if (f)
            std::fclose(f);
        return f != nullptr;
    }
    // With a mip count of 0 the data size covers the full chain, here 4x2, 2x1 and 1x1. Byte i
    // holds the value i, so shifted or reordered pixel data would not compare equal.
    static SubstanceOutputImage Image()
    {
        SubstanceOutputImage image;
        image.width = 4;
        image.height = 2;
        image.mipmapCount = 0;
        image.pixels.resize(SubstanceOutputDataSize(4, 2, 4, 0));
        for (size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<uint8_t>(i);
        return image;
    }
    // Opening with "wb" empties the file first, so a shorter content leaves no tail of the
    // previous one behind.
    void Rewrite(const std::vector<uint8_t>& bytes)
    {
        FILE* f = std::fopen(Path().c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // A missing file gives an empty vector. The character is kept as an int so that a 0xFF byte is
    // not mistaken for EOF.
    std::vector<uint8_t> Bytes()
    {
        std::vector<uint8_t> bytes;
        FILE* f = std::fopen(Path().c_str(), "rb");
        int c;
        while (f && (c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        if (f)
            std::fclose(f);
        return bytes;
    }
    std::string m_Folder;
};

TEST_F(SubstanceCacheFiles, RoundTripsAnOutputWithItsMipChain)
{
    SubstanceOutputImage image = Image();
    // Four bytes per pixel give 32 + 8 + 4 = 44 bytes. With the 16-byte header the file is 60
    // bytes long.
    EXPECT_EQ(4 * 2 * 4 + 2 * 1 * 4 + 4, static_cast<int>(image.pixels.size()));
    ASSERT_TRUE(WriteSubstanceCacheFile(Path(), image));
    std::vector<uint8_t> bytes = Bytes();
    ASSERT_EQ(image.pixels.size() + 16, bytes.size());
    EXPECT_EQ(0, bytes[0] | bytes[1] | bytes[2] | bytes[3]); // no pointer on disk
    EXPECT_TRUE(IsSubstanceCacheFileValid(Path()));
    SubstanceOutputImage read;
    ASSERT_TRUE(ReadSubstanceCacheFile(Path(), 4, read));
    EXPECT_EQ(4, read.width);
    EXPECT_EQ(2, read.height);
    EXPECT_EQ(image.pixels, read.pixels);
}

TEST_F(SubstanceCacheFiles, FilesWhoseSizesDisagreeAreRefusedAndDeleted)
{
    SubstanceOutputImage image = Image();
    ASSERT_TRUE(WriteSubstanceCacheFile(Path(), image));
    // The intact 60 bytes are the base from which the damaged variants below are derived.
    const std::vector<uint8_t> good = Bytes();
    // lengthValid is the answer expected from IsSubstanceCacheFileValid, which accepts a file
    // whose size field agrees with its length. In the third row the size field goes from 44 to 48
    // and four bytes are appended, so that check passes, but a 4x2 chain needs 44 and the read
    // must still refuse it.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool lengthValid;
    } cases[] = {
        {"truncated pixels", std::vector<uint8_t>(good.begin(), good.end() - 5), false},
        {"extra bytes", [&] { auto b = good; b.resize(b.size() + 15); return b; }(), false},
        {"size field larger than the chain", [&] { auto b = good; b[12] += 4; b.resize(b.size() + 4); return b; }(), true},
        {"record claims a larger image", [&] { auto b = good; b[4] = 64; return b; }(), true},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10), false},
    };
    for (const Case& c : cases)
    {
        // The file has to be rewritten for every case, since the refused read of the case before
        // deleted it.
        Rewrite(c.bytes);
        EXPECT_EQ(c.lengthValid, IsSubstanceCacheFileValid(Path())) << c.what;
        SubstanceOutputImage read;
        EXPECT_FALSE(ReadSubstanceCacheFile(Path(), 4, read)) << c.what;
        EXPECT_TRUE(read.pixels.empty()) << c.what;
        EXPECT_FALSE(Exists()) << c.what;
    }
    // The wrong texture format for the data (2 bytes per pixel) is refused too.
    ASSERT_TRUE(WriteSubstanceCacheFile(Path(), image));
    // At 2 bytes per pixel the chain would take 16 + 4 + 2 = 22 bytes, which does not match the 44
    // stored.
    SubstanceOutputImage read;
    EXPECT_FALSE(ReadSubstanceCacheFile(Path(), 7, read));
}
} // namespace
} // namespace substanceinput_tests
