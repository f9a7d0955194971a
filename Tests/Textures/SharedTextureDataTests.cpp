/*
 * Checks the reference-counted pixel buffer shared by textures and uploads: its size and layout,
 * the requests it refuses, and its copy-on-write behaviour. Create returns a buffer with one
 * reference, and each holder gives up its own through Release or through the device. A writer
 * first calls MakeSharedTextureDataUnique, which may swap its pointer for a private copy, so code
 * that shares the data has to keep a pointer and a reference of its own.
 */
#include <gtest/gtest.h>
#include <cstdint>

#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Images/Image.h"
#include "Tests/Common/CapturedConsole.h"

namespace shared_texture_data_tests
{
using namespace Orvix;
using Orvix::ImageView; // not the device's image record

TEST(SharedTextureData, BufferHoldsEveryImageAndASparePixelForUncompressedFormats)
{
    struct Case
    {
        int width;
        int height;
        int format;
        bool mipMaps;
        int imageCount;
        size_t bufferSize;
    };
    // A 4x4 RGBA32 chain takes 64 + 16 + 4 = 84 bytes. The spare pixel is added once per buffer,
    // not per image, so six images need 508. DXT5 rounds 5x4 up to two 16-byte blocks and gets no
    // spare.
    const Case cases[] = {
        {4, 4, kTexFormatRGBA32, true, 1, 84 + 4},
        {4, 4, kTexFormatRGBA32, true, 6, 6 * 84 + 4},
        {5, 4, kTexFormatDXT5, false, 2, 2 * 32},
        {3, 1, kTexFormatRGB24, false, 1, 9 + 3},
    };
    for (const Case& c : cases)
    {
        // This is the size of one image; Create multiplies it by the image count.
        const int64_t imageSize = c.mipMaps ? GetFullMipChainByteSize(c.width, c.height, c.format)
                                            : GetTextureByteSize(c.width, c.height, c.format);
        SharedTextureData* data =
            SharedTextureData::Create(c.width, c.height, c.format, imageSize, c.imageCount, c.mipMaps, true, kMemTexture);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(c.bufferSize, data->GetBufferSize()) << c.width << "x" << c.height << " format " << c.format;
        // The fill has to reach the last byte, spare pixel included.
        for (size_t i = 0; i < data->GetBufferSize(); ++i)
            ASSERT_EQ(0xCD, data->GetData()[i]) << "byte " << i;
        data->Release();
    }
}

TEST(SharedTextureData, ImageSizesThatCannotHoldTheChainAreRefused)
{
    CapturedConsole console;
    // 64 bytes hold level 0 alone, while the full chain needs 84.
    EXPECT_EQ(nullptr, SharedTextureData::Create(4, 4, kTexFormatRGBA32, 64, 1, true, false, kMemTexture));
    // The image size is right for one image, but nine of them come to 2415919104 bytes, more than
    // a signed 32-bit integer can hold.
    EXPECT_EQ(nullptr, SharedTextureData::Create(8192, 8192, kTexFormatARGB32, 8192 * 8192 * 4, 9, false, false,
                                                 kMemTexture));
    EXPECT_EQ(2, console.Count("Texture data of "));
}

TEST(SharedTextureData, LevelsAndImagesAreFoundByTheChainLayout)
{
    // The levels are 4x2, 2x1 and 1x1, taking 32, 8 and 4 bytes, so the second image starts at
    // byte 44.
    SharedTextureData* data = SharedTextureData::Create(4, 2, kTexFormatRGBA32, 32 + 8 + 4, 2, true, true, kMemTexture);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(3, data->GetMipCount());
    EXPECT_EQ(0, data->GetLevelOffset(0, 0));
    EXPECT_EQ(32, data->GetLevelOffset(0, 1));
    EXPECT_EQ(40, data->GetLevelOffset(0, 2));
    EXPECT_EQ(44 + 32, data->GetLevelOffset(1, 1));
    // An image or level out of range gives -1, since 0 is a valid offset.
    EXPECT_EQ(-1, data->GetLevelOffset(2, 0));
    EXPECT_EQ(-1, data->GetLevelOffset(0, 3));
    // The view points into the buffer without copying, so it must not be used after the Release
    // below.
    const ImageView level = data->GetImageView(1, 1);
    EXPECT_EQ(2, level.GetWidth());
    EXPECT_EQ(1, level.GetHeight());
    EXPECT_EQ(data->GetData() + 44 + 32, level.GetData());
    EXPECT_EQ(nullptr, data->GetImageView(0, 3).GetData());
    data->Release();

    SharedTextureData* compressed = SharedTextureData::Create(4, 4, kTexFormatDXT1, 8, 1, false, true, kMemTexture);
    ASSERT_NE(nullptr, compressed);
    // The data itself is valid, but block-compressed pixels cannot be addressed one by one, so the
    // view comes back empty.
    EXPECT_EQ(nullptr, compressed->GetImageView(0, 0).GetData());
    compressed->Release();
}

TEST(SharedTextureData, WritersTakeACopyWhileOthersHoldTheData)
{
    SharedTextureData* texture = SharedTextureData::Create(2, 2, kTexFormatAlpha8, 4, 1, false, true, kMemTexture);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, MakeSharedTextureDataUnique(texture)) << "sole holder writes in place";

    SharedTextureData* upload = texture; // an upload in flight holds it too
    upload->AddRef();
    // The count is 2 here, so a copy is made. The call takes the pointer by reference, moves it to
    // the copy and drops its reference on the original, leaving each buffer with a count of 1.
    SharedTextureData* writable = MakeSharedTextureDataUnique(texture);
    ASSERT_NE(upload, writable);
    EXPECT_EQ(texture, writable);
    EXPECT_EQ(1, upload->GetRefCount());
    EXPECT_EQ(1, writable->GetRefCount());
    EXPECT_EQ(upload->GetBufferSize(), writable->GetBufferSize());
    EXPECT_EQ(upload->GetFormat(), writable->GetFormat());
    EXPECT_EQ(upload->GetImageSize(), writable->GetImageSize());
    // Writing to the copy must not show through in the buffer the upload still reads.
    writable->GetWritableData()[0] = 7;
    EXPECT_EQ(0xCD, upload->GetData()[0]) << "the upload keeps the bytes it was given";
    upload->Release();
    writable->Release();
}

// An upload hands its reference to the device, which may hold the last one:
// the device frees the record (and a copy) where they were made, with no
// report of a pointer no allocator owns.
TEST(SharedTextureData, TheDeviceFreesTheLastReferenceOfTheDataAndOfItsCopy)
{
    CapturedConsole console;
    RecordingGfxDevice device;
    SharedTextureData* texture = SharedTextureData::Create(2, 2, kTexFormatAlpha8, 4, 1, false, true, kMemTexture);
    ASSERT_NE(nullptr, texture);
    SharedTextureData* upload = texture;
    upload->AddRef();
    // The return value can be ignored because the call updates the pointer itself; from here the
    // two pointers name separate buffers with one reference each.
    MakeSharedTextureDataUnique(texture);
    ASSERT_NE(upload, texture);
    // Both calls drop a last reference, so the device frees the original first and then the copy.
    device.ReleaseSharedTextureData(upload);
    device.ReleaseSharedTextureData(texture);
    EXPECT_EQ("", console.Text());
}
}
