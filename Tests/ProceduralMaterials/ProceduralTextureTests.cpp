#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Textures/Images/Image.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace proceduraltexture_tests
{
namespace
{
class UploadRecordingDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        std::vector<uint8_t> data;
        int width, height, format, mipCount;
        uint32_t flags;
    };
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t* data, size_t size, int width, int height, int format,
                         int mipCount, uint32_t flags, int, int) override
    {
        uploads.push_back(Upload{std::vector<uint8_t>(data, data + size), width, height, format, mipCount, flags});
    }
    void DeleteTexture(TextureID) override { ++deletes; }
    std::vector<Upload> uploads;
    int deletes = 0;
};

class Owner : public ProceduralTextureOwner
{
public:
    const char* GetOwnerName() const override { return "Bricks"; }
    bool IsOwnerReadable() const override { return readable; }
    bool readable = true;
};

class ProceduralTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        SetGfxDevice(&device);
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    void TearDown() override
    {
        for (ProceduralTexture* t : m_Textures)
            DestroyObjectWithChecks(t);
        SetGfxDevice(nullptr);
    }
    ProceduralTexture& Make()
    {
        Object* object = Object::CreateByClassID(ClassID_ProceduralTexture, 0, kMemBaseObject, ObjectCreationMode(0));
        ProceduralTexture* texture = ObjectCast<ProceduralTexture>(object);
        EXPECT_NE(nullptr, texture);
        texture->Reset();
        m_Textures.push_back(texture);
        return *texture;
    }
    // A RAW output of the owner; with generated, the checker below uploaded.
    ProceduralTexture& MakeRawOutput(ProceduralTextureOwner& owner, bool generated)
    {
        ProceduralTexture& t = Make();
        t.SetOwner(&owner);
        t.SetOutputFormat(1);
        t.RefreshFormat();
        if (generated)
        {
            int w = 0, h = 0;
            std::vector<uint8_t> chain = Checker(w, h);
            t.UploadGeneratedData(ProceduralOutputPixels{chain.data(), w, h, 0});
        }
        return t;
    }
    // A 4x4 black and white checker computed by the kit, RGBA8 with its full chain.
    static std::vector<uint8_t> Checker(int& width, int& height)
    {
        ProceduralKit::Output graph;
        graph.log2Width = graph.log2Height = 2;
        ProceduralKit::Node checker;
        checker.kind = ProceduralKit::kNodeChecker;
        checker.param = 2;
        graph.nodes = {checker};
        width = height = 4;
        std::vector<float> rgba = ProceduralKit::EvaluateGraph(graph, 4, 4, ProceduralKit::EvaluationInputs());
        std::vector<uint8_t> chain(ProceduralKit::MipChainBytes(4, 4, 0));
        for (size_t i = 0; i < rgba.size(); ++i)
            chain[i] = static_cast<uint8_t>(rgba[i] * 255.0f + 0.5f);
        ProceduralKit::BuildMips(chain.data(), 4, 4, 0);
        return chain;
    }
    UploadRecordingDevice device;
    std::vector<ProceduralTexture*> m_Textures;
};

TEST_F(ProceduralTextureTest, WithoutDataItShowsOneOpaqueBlueTexel)
{
    ProceduralTexture& t = Make();
    t.OnCreatedOrLoaded(kAwakeDefault);
    ASSERT_EQ(1u, device.uploads.size());
    const UploadRecordingDevice::Upload& u = device.uploads[0];
    EXPECT_EQ(1, u.width);
    EXPECT_EQ(1, u.height);
    EXPECT_EQ(Orvix::kTexFormatARGB32, u.format);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}), u.data); // alpha 255, blue 255
    EXPECT_EQ(ProceduralTexture::kUploadPlaceholder, t.GetUploadState());
    EXPECT_FALSE(t.HasBeenGenerated());
}

TEST_F(ProceduralTextureTest, GenerationsOfOneSizeUpdateInPlaceAndAnotherSizeRecreates)
{
    ProceduralTexture& t = Make();
    t.SetOutputFormat(1);
    t.OnCreatedOrLoaded(kAwakeDefault);
    int w = 0, h = 0;
    std::vector<uint8_t> chain = Checker(w, h);
    device.uploads.clear();
    device.deletes = 0;
    t.UploadGeneratedData(ProceduralOutputPixels{chain.data(), w, h, 0});
    t.UploadGeneratedData(ProceduralOutputPixels{chain.data(), w, h, 0});
    ProceduralOutputPixels small{chain.data(), 2, 2, 1};
    t.UploadGeneratedData(small);
    ASSERT_EQ(3u, device.uploads.size());
    EXPECT_EQ(2u, device.uploads[0].flags);
    EXPECT_EQ(3, device.uploads[0].mipCount);
    EXPECT_EQ(chain, device.uploads[0].data);
    EXPECT_EQ(0u, device.uploads[1].flags);
    EXPECT_EQ(2u, device.uploads[2].flags);
    EXPECT_EQ(2, device.deletes); // the placeholder, then the 4x4 texture
    EXPECT_TRUE(t.HasBeenGenerated());
    EXPECT_EQ(2, t.GetDataWidth());
    EXPECT_EQ(1, t.CountMipmaps());
}

TEST_F(ProceduralTextureTest, GetPixels32ReturnsTheAskedBlockOfAReadableRawOutput)
{
    Owner owner;
    ProceduralTexture& t = MakeRawOutput(owner, true);

    ColorRGBA32 block[4];
    ASSERT_TRUE(t.GetPixels32(1, 1, 2, 2, block));
    // The block straddles the four cells: black, white / white, black.
    EXPECT_EQ(0, block[0].r);
    EXPECT_EQ(255, block[1].r);
    EXPECT_EQ(255, block[2].r);
    EXPECT_EQ(0, block[3].r);
    EXPECT_EQ(255, block[3].a);

    ColorRGBA32 all[16];
    ASSERT_TRUE(t.GetPixels32(0, 0, 4, 4, all));
    EXPECT_EQ(255, all[2].r);
    EXPECT_FALSE(t.GetPixels32(3, 3, 2, 2, all));
    EXPECT_FALSE(t.GetPixels32(-1, 0, 1, 1, all));
    EXPECT_FALSE(t.GetPixels32(0, 0, 0x7FFFFFFF, 0x7FFFFFFF, all));

    CapturedConsole console;
    owner.readable = false;
    EXPECT_FALSE(t.GetPixels32(0, 0, 1, 1, all));
    EXPECT_TRUE(console.Contains("The isReadable property of Substance Bricks should be set to true"));
    owner.readable = true;
    t.SetOutputFormat(0);
    EXPECT_FALSE(t.GetPixels32(0, 0, 1, 1, all));
    EXPECT_TRUE(console.Contains("Substance Bricks should be set to RAW in order to use GetPixels32"));
}

// What reads a texture as an image (encoders, image inputs of other
// materials) gets the readable copy, converted to the image's format.
TEST_F(ProceduralTextureTest, ExtractingAnImageConvertsTheReadableCopy)
{
    Owner owner;
    CapturedConsole console;
    Orvix::OwnedImage argb(4, 4, Orvix::kTexFormatARGB32);
    EXPECT_FALSE(MakeRawOutput(owner, false).ExtractImage(argb, 0)) << "nothing generated yet";
    EXPECT_TRUE(console.Contains("Texture data not accessible.")) << console.Text();

    ProceduralTexture& t = MakeRawOutput(owner, true);
    ASSERT_TRUE(t.ExtractImage(argb, 0));
    const uint8_t* white = argb.GetRowPtr(0) + 2 * 4; // the second cell of the first row
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 255}), std::vector<uint8_t>(white, white + 4));
    const uint8_t* black = argb.GetRowPtr(0);
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 0}), std::vector<uint8_t>(black, black + 4)) << "alpha first";

    owner.readable = false;
    EXPECT_FALSE(t.ExtractImage(argb, 0));
}

TEST_F(ProceduralTextureTest, FormatsAreRefreshedAndOddStoredFormatsFallBack)
{
    ProceduralTexture& normal = Make();
    normal.SetUsageMode(3);
    normal.SetOutputFormat(1);
    normal.RefreshFormat();
    EXPECT_EQ(4, normal.GetUsageMode());
    EXPECT_EQ(Orvix::kTexFormatRGBA32, normal.GetTextureFormat());

    ProceduralTexture& odd = Make();
    odd.SetOutputFormat(7);
    odd.SetSubstanceTextureUID(0x0000000500000009ull);
    ProceduralTexture& read = Make();
    ASSERT_TRUE(CopySerialized(odd, read));
    read.RefreshFormat();
    EXPECT_EQ(0, read.GetOutputFormat());
    EXPECT_EQ(33, read.GetTextureFormat());
    EXPECT_EQ(5u, read.GetPackageUID());
    EXPECT_EQ(9u, read.GetCurrentUID());
}

TEST_F(ProceduralTextureTest, BakedDataUploadsOnceAndBadBakedSizesAreRefused)
{
    ProceduralTexture& t = Make();
    std::vector<uint8_t> pixels(2 * 2 * 4, 7);
    TextureParameters p;
    p.width = p.height = 2;
    p.mipLevels = 1;
    p.textureFormat = Orvix::kTexFormatRGBA32;
    t.SetBakedData(pixels.data(), pixels.size(), p);
    t.OnCreatedOrLoaded(kAwakeLoadedFromFile);
    ASSERT_EQ(1u, device.uploads.size());
    EXPECT_EQ(pixels, device.uploads[0].data);
    EXPECT_EQ(ProceduralTexture::kUploadBaked, t.GetUploadState());
    EXPECT_TRUE(t.GetBakedData().empty());
    EXPECT_EQ(2, t.GetDataWidth());

    CapturedConsole console;
    ProceduralTexture& bad = Make();
    p.width = 64; // claims more than the 16 bytes it holds
    bad.SetBakedData(pixels.data(), pixels.size(), p);
    device.uploads.clear();
    bad.UploadBakedData();
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_TRUE(console.Contains("baked data does not match its size"));
}
} // namespace
} // namespace proceduraltexture_tests
