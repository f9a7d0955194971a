/*
 * Checks how a property block stores shader values: 16-byte descriptors that point by word offset
 * into one shared array of 32-bit words. The tests add or set values by interned name and read
 * descriptors, words and lookups back. They pin down the layout, the difference between Add and
 * Set, what the hash covers, the colour conversion and the checks on descriptors handed in from
 * outside. Colour results also depend on the current colour space, which a LinearColorSpace object
 * switches, so the place where that object is created matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Hashing/MurmurHash.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/LinearColorSpace.h"

namespace property_block_tests
{
// Has to match the logged text, because the tests count its occurrences in the console.
const char* const kShapeError = "The material property is different from already stored property.";

// The block keys its entries by this integer, so adding and looking up must intern the same text.
int Name(const char* text)
{
    return FastPropertyName::Intern(text);
}

TEST(MaterialPropertyBlock, EntriesAreSixteenBytesAndValuesPackByShape)
{
    // Rows, columns, dimension and a padding byte share the four bytes between name and array
    // size.
    static_assert(offsetof(MaterialPropertyDesc, rows) == 4, "rows follow the name");
    static_assert(offsetof(MaterialPropertyDesc, arraySize) == 8, "array size after the padded shape");
    static_assert(offsetof(MaterialPropertyDesc, offset) == 12, "offset last");
    MaterialPropertyBlock block;
    const float vector[4] = {1, 2, 3, 4};
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.GetPtr()[i] = float(i);
    block.AddFloat(Name("_BlockF"), 0.5f);
    block.AddVector(Name("_BlockV"), vector);
    block.AddMatrix(Name("_BlockM"), matrix);
    block.AddTexture(Name("_BlockT"), kTexDim3D, TextureID(77));

    struct ShapeCase
    {
        int rows, cols, dimension, offset;
    };
    // Rows, columns, dimension and word offset. An offset is the sum of the sizes before it: 1
    // word for the float, 4 for the vector and 16 for the matrix give 0, 1, 5 and 21.
    const ShapeCase expected[] = {{1, 1, 0, 0}, {1, 4, 0, 1}, {4, 4, 0, 5}, {1, 1, kTexDim3D, 21}};
    ASSERT_EQ(4, block.GetPropertyCount());
    for (int i = 0; i < 4; ++i)
    {
        const MaterialPropertyDesc& desc = block.GetProperty(i);
        EXPECT_EQ(expected[i].rows, desc.rows) << i;
        EXPECT_EQ(expected[i].cols, desc.cols) << i;
        EXPECT_EQ(expected[i].dimension, desc.dimension) << i;
        EXPECT_EQ(1, desc.arraySize) << i;
        EXPECT_EQ(expected[i].offset, desc.offset) << i;
    }
    // A texture is one word: its id.
    EXPECT_EQ(22u, block.GetValues().size());
    EXPECT_EQ(77u, block.GetValues()[21]);
    EXPECT_EQ(77u, block.GetTextureID(Name("_BlockT")).m_ID);
    // The float's bits are not zero, so id 0 shows that the lookup rejects an entry that is no
    // texture.
    EXPECT_EQ(0u, block.GetTextureID(Name("_BlockF")).m_ID);
    // Matrices come back column-major as given.
    const float* stored = block.GetMatrix(Name("_BlockM"));
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(0, memcmp(matrix.GetPtr(), stored, 64));
    // A lookup matches the shape too.
    EXPECT_EQ(nullptr, block.GetVector(Name("_BlockF")));
    EXPECT_EQ(nullptr, block.GetFloat(Name("_BlockMissing")));
}

TEST(MaterialPropertyBlock, AddKeepsEveryEntryAndLookupsTakeTheFirst)
{
    MaterialPropertyBlock block;
    const int name = Name("_BlockTwice");
    // Add appends without looking for the name, so the second value takes up space but stays
    // hidden from lookups. Replacing a value needs Set.
    block.AddFloat(name, 1.0f);
    block.AddFloat(name, 2.0f);
    EXPECT_EQ(2, block.GetPropertyCount());
    ASSERT_NE(nullptr, block.GetFloat(name));
    EXPECT_EQ(1.0f, *block.GetFloat(name));
}

TEST(MaterialPropertyBlock, SetReplacesInPlaceAndRefusesAnotherShape)
{
    CapturedConsole console;
    MaterialPropertyBlock block;
    const int vectorName = Name("_BlockSetV");
    const float first[4] = {1, 2, 3, 4};
    const float second[4] = {5, 6, 7, 8};
    block.SetVector(vectorName, first);
    // Same name and same 1 by 4 shape, so the four words are overwritten and no descriptor is
    // added.
    block.SetVector(vectorName, second);
    EXPECT_EQ(1, block.GetPropertyCount());
    EXPECT_EQ(0, memcmp(second, block.GetVector(vectorName), 16));
    EXPECT_EQ(0, console.Count(kShapeError));

    // A float set over the vector: reported, nothing changes.
    block.SetFloat(vectorName, 9.0f);
    // A matrix needs 16 words where the vector owns 4, so writing it in place would run over
    // whatever follows.
    block.SetMatrix(vectorName, Matrix4x4f());
    EXPECT_EQ(2, console.Count(kShapeError));
    EXPECT_EQ(1, block.GetPropertyCount());
    EXPECT_EQ(4u, block.GetValues().size());
    EXPECT_EQ(0, memcmp(second, block.GetVector(vectorName), 16));

    // A component of an absent vector appends zeros around it.
    const int partial = Name("_BlockPartial");
    // The last argument is the component index, so 3 lands in z.
    block.SetVectorComponent(partial, 3.0f, 4, 2);
    const float expected[4] = {0, 0, 3, 0};
    EXPECT_EQ(0, memcmp(expected, block.GetVector(partial), 16));

    // A texture set again takes the new dimension with the new id.
    const int texture = Name("_BlockSetT");
    block.SetTexture(texture, kTexDim2D, TextureID(3));
    block.SetTexture(texture, kTexDimCUBE, TextureID(4));
    // Lookups take the first entry, so reading id 4 also proves that the second call replaced the
    // entry and did not append another.
    EXPECT_EQ(4u, block.GetTextureID(texture).m_ID);
    EXPECT_EQ(kTexDimCUBE, block.GetProperty(block.GetPropertyCount() - 1).dimension);
}

TEST(MaterialPropertyBlock, HashCoversValuesOnlyAndClearRestoresTheEmptyHash)
{
    MaterialPropertyBlock a;
    MaterialPropertyBlock b;
    // A new block already carries the hash of zero bytes, before any ComputeHash.
    EXPECT_EQ(MurmurHash2A(nullptr, 0, 0x9747b28cu), a.GetHash());
    const float value[4] = {0.25f, 1, 2, 3};
    a.AddVector(Name("_HashA"), value);
    b.AddVector(Name("_HashB"), value);
    // The names differ and the 16 value bytes agree. Equal hashes therefore do not mean equal
    // blocks, and a caller that needs that must compare the descriptors too.
    EXPECT_EQ(a.ComputeHash(), b.ComputeHash());
    // Read after ComputeHash has run, so this does not tell whether an Add alone refreshes the
    // stored hash.
    EXPECT_EQ(MurmurHash2A(value, 16, 0x9747b28cu), a.GetHash());
    b.SetVectorComponent(Name("_HashB"), 5.0f, 4, 3);
    EXPECT_NE(a.GetHash(), b.ComputeHash());

    const size_t capacity = a.GetValues().capacity();
    a.Clear();
    EXPECT_EQ(MaterialPropertyBlock::GetEmptyHash(), a.GetHash());
    EXPECT_EQ(0, a.GetPropertyCount());
    // Clear keeps the allocation, so refilling the block to the same size needs no new memory.
    EXPECT_EQ(capacity, a.GetValues().capacity());
}

TEST(MaterialPropertyBlock, ColoursGoToLinearSpaceAndComeBack)
{
    EnsureClassesAndMessagesReady();
    const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    MaterialPropertyBlock gamma;
    // Linear space is not switched on yet, so the colour is stored bit for bit.
    gamma.AddColor(Name("_BlockColor"), grey);
    EXPECT_EQ(0, memcmp(grey, gamma.GetVector(Name("_BlockColor")), 16));

    // Has to exist before AddColor, because the conversion happens on the way in. Grey 0.5 becomes
    // ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214.
    LinearColorSpace linear;
    MaterialPropertyBlock block;
    block.AddColor(Name("_BlockColor"), grey);
    const float* stored = block.GetVector(Name("_BlockColor"));
    ASSERT_NE(nullptr, stored);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(0.214f, stored[i], 0.001f);
    // Alpha is not converted, hence the exact comparison.
    EXPECT_EQ(0.5f, stored[3]);
    float back[4];
    ASSERT_TRUE(block.GetColor(Name("_BlockColor"), back));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(0.5f, back[i], 0.0001f);
    EXPECT_FALSE(block.GetColor(Name("_BlockNoColor"), back));
}

TEST(MaterialPropertyBlock, GetColorReadsBackWithTheMaterialCurve)
{
    // The way back uses the exponent 0.41666, not 1/2.4: a block and a
    // material holding the same linear value must report the same colour.
    EnsureClassesAndMessagesReady();
    LinearColorSpace linear;
    // The first row lies on the power part of the curve. The second takes the other branches:
    // 0.002 on the straight foot gives 0.002 * 12.92 = 0.02584, 0 stays 0, and 2 lies above 1,
    // where the exponent is 1/2.2 without the 0.055 offset.
    const float values[][4] = {{0.2140411f, 0.5f, 0.9f, 0.25f}, {0.002f, 0.0f, 2.0f, 1.0f}};
    const float expected[][3] = {
        {1.055f * std::pow(0.2140411f, 0.41666f) - 0.055f, 1.055f * std::pow(0.5f, 0.41666f) - 0.055f,
         1.055f * std::pow(0.9f, 0.41666f) - 0.055f},
        {0.002f * 12.92f, 0.0f, std::pow(2.0f, 0.45454547f)}};
    for (int row = 0; row < 2; ++row)
    {
        MaterialPropertyBlock block;
        block.AddVector(Name("_BlockColor"), values[row]);
        float back[4];
        ASSERT_TRUE(block.GetColor(Name("_BlockColor"), back));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(expected[row][i], back[i]) << row << "," << i;
            // Exact, unlike the line before: the block must return the same bits as this function.
            EXPECT_EQ(MaterialLinearToGamma(values[row][i]), back[i]) << row << "," << i;
        }
        EXPECT_EQ(values[row][3], back[3]);
    }
    // 1/2.4 is far more than four units in the last place away here.
    EXPECT_GT(std::fabs(1.055f * std::pow(0.2140411f, 1.0f / 2.4f) - 0.055f - expected[0][0]), 4e-6f);
}

TEST(MaterialPropertyBlock, RecordedEntriesAreCheckedBeforeTheyAreTaken)
{
    MaterialPropertyBlock source;
    const float vector[4] = {1, 2, 3, 4};
    source.AddVector(Name("_RecordedV"), vector);
    source.AddTexture(Name("_RecordedT"), kTexDim2D, TextureID(9));
    MaterialPropertyBlock copy;
    // The counts are in entries and in words: two descriptors, and 4 + 1 = 5 words.
    ASSERT_TRUE(copy.Assign(source.GetDescs().data(), source.GetPropertyCount(), source.GetValues().data(),
                            int(source.GetValues().size())));
    EXPECT_EQ(9u, copy.GetTextureID(Name("_RecordedT")).m_ID);

    struct BadCase
    {
        const char* what;
        MaterialPropertyDesc desc;
    };
    const int name = Name("_RecordedBad");
    // Fields run name, rows, columns, dimension, padding, array size, offset. With five words, the
    // first case would read words 2 to 5, one past the end, and the array would need 2 * 4 = 8.
    const BadCase cases[] = {{"words past the end", {name, 1, 4, 0, 0, 1, 2}},
                             {"negative offset", {name, 1, 1, 0, 0, 1, -1}},
                             {"array", {name, 1, 4, 0, 0, 2, 0}},
                             {"unknown shape", {name, 2, 3, 0, 0, 1, 0}},
                             {"texture of four words", {name, 1, 4, kTexDim2D, 0, 1, 0}}};
    const uint32_t words[5] = {};
    for (const BadCase& c : cases)
    {
        EXPECT_FALSE(copy.Assign(&c.desc, 1, words, 5)) << c.what;
        // The block still holds the two entries taken above when the first case runs, so a refused
        // Assign has to empty it and not keep the old contents.
        EXPECT_TRUE(copy.IsEmpty()) << c.what;
    }
}
}
