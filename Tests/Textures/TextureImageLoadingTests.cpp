/*
 * Checks how an encoded image replaces the data of a texture while another holder may still need
 * the old bytes. The tests encode images in memory, pass them with a SharedTextureData pointer
 * that the load may replace, then compare pointers, reference counts and pixels. Unshared data of
 * the same size and format is reused; otherwise the pointer ends up at new data and the old loses
 * one reference. Bytes that cannot be decoded leave a placeholder image and a console report.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Data/TextureData.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/ImageCodecs.h"
#include "Runtime/Textures/Images/TextureImageLoading.h"
#include "Tests/Common/CapturedConsole.h"

namespace texture_image_loading_tests
{
using namespace Orvix;

// Data a texture had before the load, also held by an upload in flight.
struct HeldData
{
    HeldData()
    {
        // Create returns the data with one reference, owned by texture; AddRef adds the second for
        // upload. The pointers start equal, and a load given texture may change that one.
        texture = SharedTextureData::Create(2, 2, kTexFormatAlpha8, 4, 1, false, true, kMemTexture);
        upload = texture;
        upload->AddRef();
    }
    ~HeldData()
    {
        // The load may have repointed texture, so the two releases can reach different objects;
        // upload still names the original.
        if (texture != nullptr)
            texture->Release();
        upload->Release();
    }
    SharedTextureData* texture;
    SharedTextureData* upload;
};

std::vector<uint8_t> EncodeOpaqueGreyPNG(int side, uint8_t grey)
{
    OwnedImage source(side, side, kTexFormatRGB24);
    memset(source.GetData(), grey, size_t(source.GetRowBytes()) * size_t(side));
    dynamic_array<uint8_t> bytes;
    EXPECT_TRUE(EncodeImageToPNG(source, bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(LoadImageIntoTextureData, DecodedImageReplacesTheDataWithItsMipChain)
{
    HeldData held;
    const std::vector<uint8_t> png = EncodeOpaqueGreyPNG(4, 0x40);
    ASSERT_TRUE(LoadImageIntoTextureData(png.data(), png.size(), true, held.texture));
    SharedTextureData* data = held.texture;
    ASSERT_NE(held.upload, data);
    EXPECT_EQ(kTexFormatARGB32, data->GetFormat());
    EXPECT_EQ(4, data->GetWidth());
    EXPECT_EQ(3, data->GetMipCount());
    // Level 2 of a 4 x 4 image is its 1 x 1 level. ARGB32 stores alpha at byte 0 and blue at byte
    // 3.
    const uint8_t* smallest = data->GetData() + data->GetLevelOffset(0, 2);
    EXPECT_EQ(255, smallest[0]);
    EXPECT_EQ(0x40, smallest[1]);
    EXPECT_EQ(0x40, smallest[3]);
    // The load gave back the texture's reference, leaving the upload's.
    EXPECT_EQ(1, held.upload->GetRefCount());
    // Nothing in the test writes to the held bytes, so 0xCD is what they contained from creation.
    EXPECT_EQ(0xCD, held.upload->GetData()[0]) << "the upload's bytes are untouched";
}

// Loading again into data of the same size and format reuses its bytes when
// no one else holds them; a second holder keeps the bytes it was given.
TEST(LoadImageIntoTextureData, ALoadOverUnsharedDataOfTheSameShapeDecodesInPlace)
{
    const std::vector<uint8_t> dark = EncodeOpaqueGreyPNG(4, 0x20);
    const std::vector<uint8_t> light = EncodeOpaqueGreyPNG(4, 0x90);
    // Null is accepted as the starting state; the load then creates the data with one reference.
    SharedTextureData* data = nullptr;
    ASSERT_TRUE(LoadImageIntoTextureData(dark.data(), dark.size(), true, data));
    SharedTextureData* first = data;
    ASSERT_TRUE(LoadImageIntoTextureData(light.data(), light.size(), true, data));
    EXPECT_EQ(first, data) << "the same bytes";
    EXPECT_EQ(1, data->GetRefCount());
    EXPECT_EQ(0x90, data->GetData()[1]);
    EXPECT_EQ(0x90, (data->GetData() + data->GetLevelOffset(0, 2))[1]) << "the chain is rebuilt";

    // A second reference rules out reuse, even though size and format still match.
    data->AddRef();
    SharedTextureData* upload = data;
    ASSERT_TRUE(LoadImageIntoTextureData(dark.data(), dark.size(), true, data));
    EXPECT_NE(upload, data);
    EXPECT_EQ(0x90, upload->GetData()[1]) << "the upload's bytes are untouched";
    EXPECT_EQ(0x20, data->GetData()[1]);
    upload->Release();

    // Another size: new bytes.
    const std::vector<uint8_t> larger = EncodeOpaqueGreyPNG(8, 0x90);
    ASSERT_TRUE(LoadImageIntoTextureData(larger.data(), larger.size(), true, data));
    EXPECT_EQ(8, data->GetWidth());
    EXPECT_EQ(0x90, data->GetData()[1]);
    data->Release();
}

void ExpectPlaceholder(const SharedTextureData* data)
{
    // ASSERT_NE returns from this function alone, so the function must return void and the caller
    // carries on after a failure.
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(kTexFormatRGB24, data->GetFormat());
    EXPECT_EQ(8, data->GetWidth());
    EXPECT_EQ(8, data->GetHeight());
    EXPECT_FALSE(data->HasMipMaps());
    const uint8_t* row0 = data->GetData();
    EXPECT_EQ(255, row0[0 * 3 + 1]); // white
    EXPECT_EQ(0, row0[3 * 3 + 1]);   // red
}

TEST(LoadImageIntoTextureData, UndecodableDataLeavesThePlaceholderAndFails)
{
    std::vector<uint8_t> badCrc = EncodeOpaqueGreyPNG(4, 0x40);
    // Eight signature bytes and eight of chunk length and type come first, so index 19 is the low
    // byte of the IHDR width. Flipping its lowest bit turns 4 into 5, and the stored CRC no longer
    // matches.
    badCrc[8 + 8 + 3] ^= 0x01;
    std::vector<uint8_t> truncated = EncodeOpaqueGreyPNG(64, 0x40);
    // The closing IEND chunk is 12 bytes, so a cut of 20 also takes the last 8 bytes of the chunk
    // in front of it.
    truncated.resize(truncated.size() - 20);
    // The first 0xFF selects the JPEG decoder, which then fails because 0xD8 does not follow.
    const std::vector<uint8_t> garbageJPEG = {0xFF, 0x12, 0x34, 0x56};
    const std::vector<uint8_t> empty;

    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* bytes;
        const char* message;
    };
    const Case cases[] = {
        {"crc", &badCrc, "IHDR: CRC error"},
        {"truncated", &truncated, "PNG decode failed: data truncated"},
        {"garbage jpeg", &garbageJPEG, "JPEG decode failed: Not a JPEG file"},
        {"empty", &empty, "LoadImage: no image data"},
    };
    for (const Case& c : cases)
    {
        HeldData held;
        CapturedConsole console;
        EXPECT_FALSE(LoadImageIntoTextureData(c.bytes->empty() ? nullptr : c.bytes->data(), c.bytes->size(), true,
                                              held.texture))
            << c.what;
        EXPECT_TRUE(console.Contains(c.message)) << c.what << ": " << console.Text();
        ExpectPlaceholder(held.texture);
        EXPECT_EQ(0xCD, held.upload->GetData()[0]) << c.what;
    }
}

TEST(LoadImageIntoTextureData, TruncatedJPEGStillLoadsAtFullSize)
{
    OwnedImage source(32, 32, kTexFormatRGB24);
    // A varied pattern gives the scan enough coded bytes for the cut below; a flat image could
    // compress to fewer.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32 * 3; ++x)
            source.GetRowPtr(y)[x] = uint8_t(x * 7 + y * 13);
    dynamic_array<uint8_t> jpeg;
    ASSERT_TRUE(EncodeImageToJPEG(source, jpeg, 90));
    const uint8_t startOfScan[2] = {0xFF, 0xDA};
    const size_t scan = size_t(std::search(jpeg.begin(), jpeg.end(), startOfScan, startOfScan + 2) - jpeg.begin());
    // This also fails when the marker is not found, since scan then equals the size.
    ASSERT_LT(scan + 40, jpeg.size());
    HeldData held;
    CapturedConsole console;
    // Cut inside the entropy-coded data, after every table.
    ASSERT_TRUE(LoadImageIntoTextureData(jpeg.data(), scan + 40, false, held.texture)) << console.Text();
    EXPECT_EQ(kTexFormatRGB24, held.texture->GetFormat());
    EXPECT_EQ(32, held.texture->GetWidth());
    EXPECT_EQ(32, held.texture->GetHeight());
    EXPECT_TRUE(console.Contains("Premature end of JPEG file"));
}
}
