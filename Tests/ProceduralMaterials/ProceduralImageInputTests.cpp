/*
 * Follows a texture given to a procedural material until its pixels reach the kit and the computed
 * picture reaches the device. The fixture loads a package whose single output copies its single
 * image input, so the uploaded pixels show directly what the kit was given. Some tests rebuild the
 * material and look at the recorded upload; others call CaptureTextureInputPixels and then
 * ApplyTextureInput themselves, in that order, and read the converted pixels from the request
 * record. The rest check how long converted images live on a shared handle, which requests are
 * refused, and that results of zero size are not uploaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/ProceduralMaterials/ProceduralMaterialFixture.h"

namespace proceduralimageinput_tests
{
namespace
{
// Output 20: a 4x4 picture of image input 30 ("image"), green without one.
std::vector<uint8_t> ImagePackageBytes()
{
    using namespace ProceduralKit;
    // The uids tie the parts together: the node reads input 30, and MakeMaterial names the same 30
    // and output 20. A log2 size of 2 is 4 pixels, the size of the textures made here, so pixels
    // can be compared one to one.
    Package p;
    Input image;
    image.uid = 30;
    image.type = 5;
    image.name = "image";
    p.inputs.push_back(image);
    Output out;
    out.uid = 20;
    out.name = "picture";
    out.log2Width = 2;
    out.log2Height = 2;
    Node node;
    node.kind = kNodeImage;
    node.inputUID = 30;
    // No test expects green, so a node that fell back to its own colour would fail the
    // comparisons.
    const float green[4] = {0, 1, 0, 1};
    std::memcpy(node.a, green, sizeof(green));
    out.nodes = {node};
    p.outputs.push_back(out);
    return WritePackage(p);
}

// Builds the question the kit would ask: 32-bit width and height at bytes 12 and 16, the format at
// byte 20. The rest starts at zero, including the pixel pointer and the answer fields from byte 4
// on, so whatever is found there later was written by ApplyTextureInput.
SubstanceTextureInputRecord Request(int width, int height, uint8_t format)
{
    SubstanceTextureInputRecord r{};
    const int32_t w = width, h = height;
    std::memcpy(r.bytes + 12, &w, 4);
    std::memcpy(r.bytes + 16, &h, 4);
    r.bytes[20] = format;
    r.bytes[21] = 1;
    return r;
}

// Supplies the package, 4x4 textures and materials whose one input is wired to that package.
// Textures made here are entered in m_Objects; a test that destroys one itself must take it out of
// the list again.
class ProceduralImageInputTest : public ProceduralMaterialFixture
{
protected:
    void SetUp() override { SetUpWithPackage(ImagePackageBytes()); }
    // 4x4 RGBA32; row y (bottom row first, as textures keep them) in the colour of that row.
    Texture2D* MakeTexture(const std::vector<std::vector<uint8_t>>& rows)
    {
        Texture2D* texture = Texture2D::Create(4, 4, Orvix::kTexFormatRGBA32, false, false);
        EXPECT_NE(nullptr, texture);
        m_Objects.push_back(texture);
        Orvix::ImageView view = texture->GetWritableImageView(0, 0);
        // The given rows repeat when there are fewer than four, so a single colour fills the
        // texture. The list must not be empty, as its size is the divisor.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(view.GetRowPtr(y) + x * 4, rows[y % rows.size()].data(), 4);
        return texture;
    }
    // The name, type 5 and identifier 30 must match the input written by ImagePackageBytes. A null
    // texture is not passed here; tests clear the input later through SetProceduralTexture.
    ProceduralMaterial* MakeMaterial(Texture2D* texture)
    {
        SubstanceInput image;
        image.name = "image";
        image.internalType = 5;
        image.type = kSubstanceTypeTexture;
        image.internalIdentifier = 30;
        image.alteredTexturesUID = {20};
        image.value.texture = PPtr<Texture2D>(texture);
        ProceduralMaterial* material = MakeMaterialWith("Wall", image);
        material->ResolveReferences();
        return material;
    }
};

// The index counts pixels of 4 bytes, not bytes: index 5 is bytes 20 to 23. In a 4x4 picture that
// is the second pixel of the second row, and the chain must reach that far.
std::vector<uint8_t> Pixel(const std::vector<uint8_t>& chain, int index)
{
    return std::vector<uint8_t>(chain.begin() + index * 4, chain.begin() + index * 4 + 4);
}

TEST_F(ProceduralImageInputTest, TheKitComputesWithTheTexturesPixelsTopRowFirstAndTheFallbacks)
{
    const std::vector<uint8_t> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255}, white = {255, 255, 255, 255};
    // Bottom row red, top row white: different colours at the two ends make a missing or doubled
    // vertical flip visible.
    Texture2D* texture = MakeTexture({red, blue, blue, white});
    ProceduralMaterial* material = MakeMaterial(texture);
    ASSERT_EQ(1u, material->GetTextureInputs().size());
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    ASSERT_EQ(4, device.lastWidth);
    EXPECT_EQ(white, Pixel(device.last, 0));  // the texture's top row
    EXPECT_EQ(blue, Pixel(device.last, 4));
    EXPECT_EQ(red, Pixel(device.last, 15));   // its bottom row
    // Only the extracted image goes after a computation; the record stays for the next.
    const ProceduralTextureInput& record = material->GetTextureInputs()[0];
    EXPECT_EQ(nullptr, record.image);
    // Byte 4 is the low byte of the answered width, so 4 shows that the record kept its contents
    // although the image is gone.
    EXPECT_EQ(4, record.record.bytes[4]);

    // No texture: transparent black.
    material->SetProceduralTexture("image", nullptr);
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    EXPECT_EQ(nullptr, material->GetProceduralTexture("image"));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), Pixel(device.last, 5));

    // A texture without pixels in memory: opaque red, with what went wrong and where.
    Texture2D* empty = Make<Texture2D>(ClassID_Texture2D);
    material->SetProceduralTexture("image", empty);
    // Set up before the rebuild, since the messages are expected while the pixels are being
    // extracted.
    CapturedConsole console;
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    EXPECT_EQ(empty, material->GetProceduralTexture("image"));
    EXPECT_EQ(red, Pixel(device.last, 5));
    EXPECT_TRUE(console.Contains("Texture is not accessible."));
    EXPECT_TRUE(console.Contains("Incorrect ProceduralMaterial input"));
    EXPECT_TRUE(console.Contains("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport"));

    // The pixels a computation reads are those of the texture when it was asked
    // for. Without the substance system the value applies at once, and the
    // test takes the system's steps itself.
    DestroySubstanceSystem();
    material->SetProceduralTexture("image", texture);
    // The order of these steps is the test: capture, separate the texture's data, overwrite it
    // with 9 and destroy it, and compute last. White in the result shows that the captured pixels
    // were read; 9s would mean the texture was read late.
    material->CaptureTextureInputPixels();
    texture->MakeDataUnique();
    Orvix::ClearImage(texture->GetWritableImageView(0, 0), 9, 9, 9, 9, 3);
    DestroyObjectWithChecks(texture);
    // The texture is already destroyed, so its pointer must not stay in the list.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), texture));
    std::vector<ProceduralMaterial::OutputResult> results;
    ASSERT_TRUE(material->ComputeOutputs(results));
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(white, Pixel(std::vector<uint8_t>(static_cast<uint8_t*>(results[0].pixels),
                                                static_cast<uint8_t*>(results[0].pixels) + 16),
                           0));
    // ComputeOutputs hands the pixel buffers to the caller. These results are not uploaded, so
    // they are released here.
    ProceduralMaterial::FreeResults(results);
}

TEST_F(ProceduralImageInputTest, ExtractedImagesStayWithTheirHandleUntilItsBudgetIsReset)
{
    SubstanceSystem& system = *GetSubstanceSystem();
    Texture2D* texture = MakeTexture({{10, 20, 30, 255}});
    ProceduralMaterial* first = MakeMaterial(texture);
    ProceduralMaterial* second = MakeMaterial(texture);
    // Packing gives both materials the same handle. That changes the lifetime seen in the test
    // above: the converted image now outlives the computation.
    ProceduralMaterial::PackSubstances({first, second});
    SubstanceHandle_* handle = first->GetSubstanceHandle();
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(handle, second->GetSubstanceHandle());

    // Computed one after the other, each keeps the image converted for the shared handle.
    for (ProceduralMaterial* material : {first, second})
    {
        material->SetReadable(true);
        ASSERT_TRUE(material->RebuildTexturesImmediately());
        EXPECT_NE(nullptr, material->GetTextureInputs()[0].image);
        EXPECT_TRUE(system.HoldsInputTextures(handle, material));
    }
    // Checked again after the second material was computed: its run must not drop the image held
    // for the first.
    EXPECT_NE(nullptr, first->GetTextureInputs()[0].image);

    // The handle's budget reset frees the images of every material recorded for it; records stay.
    system.QueueSubstanceResettingBudget(second);
    system.WaitFor(second);
    for (ProceduralMaterial* material : {first, second})
    {
        EXPECT_EQ(nullptr, material->GetTextureInputs()[0].image);
        EXPECT_EQ(4, material->GetTextureInputs()[0].record.bytes[4]);
        EXPECT_FALSE(system.HoldsInputTextures(handle, material));
    }

    // A destroyed material leaves the handle's set; the next release does not reach it.
    ASSERT_TRUE(first->RebuildTexturesImmediately());
    // The reset dropped the images, so both materials are computed again to put them back into the
    // handle's set.
    ASSERT_TRUE(second->RebuildTexturesImmediately());
    ASSERT_TRUE(system.HoldsInputTextures(handle, first));
    DestroyNow(first);
    // The first material no longer exists here; its pointer may serve as a key to look up, but
    // must not be followed.
    EXPECT_FALSE(system.HoldsInputTextures(handle, first));
    ASSERT_TRUE(system.HoldsInputTextures(handle, second));
    system.ReleaseInputTextures(handle);
    EXPECT_EQ(nullptr, second->GetTextureInputs()[0].image);

    // Releasing the handle with the last material that uses it releases its images too.
    ASSERT_TRUE(second->RebuildTexturesImmediately());
    ASSERT_TRUE(system.HoldsInputTextures(handle, second));
    // With the first material destroyed, the second is the last user of the handle, so letting go
    // of the package has to free the image without a separate release call.
    second->ReleaseLinkedPackage();
    EXPECT_EQ(nullptr, second->GetTextureInputs()[0].image);
    EXPECT_FALSE(system.HoldsInputTextures(handle, second));
}

TEST_F(ProceduralImageInputTest, EachRequestedFormatGetsItsConversion)
{
    struct Case
    {
        // Format 12 averages the colours: (30 + 60 + 90) / 3 = 60. The 16-bit colour formats
        // multiply by 257, so 255 becomes 65535 and 128 becomes 32896, but format 28 shifts the
        // average by 8 bits: 60 * 256 = 15360, not 15420. Formats 8 and 24 drop alpha.
        uint8_t format;
        std::vector<uint8_t> colour;
        int bytesPerPixel;
        std::vector<unsigned> pixel; // first pixel as the kit reads it, one value a channel
    } cases[] = {
        {0, {30, 60, 90, 200}, 4, {30, 60, 90, 200}},
        {8, {30, 60, 90, 200}, 3, {30, 60, 90}},
        {12, {30, 60, 90, 200}, 1, {60}},
        {28, {30, 60, 90, 200}, 2, {15360}},
        {16, {255, 1, 0, 128}, 8, {65535, 257, 0, 32896}},
        {24, {255, 1, 0, 128}, 6, {65535, 257, 0}},
    };
    for (const Case& c : cases)
    {
        ProceduralMaterial* material = MakeMaterial(MakeTexture({c.colour}));
        material->CaptureTextureInputPixels();
        SubstanceTextureInputRecord request = Request(4, 4, c.format);
        // The request is answered in place. The size comes back as two 16-bit values at bytes 4
        // and 6, apart from the 32-bit size that was asked for.
        material->ApplyTextureInput(0, request);
        ASSERT_NE(nullptr, request.pixels) << int(c.format);
        uint16_t width = 0, height = 0;
        std::memcpy(&width, request.bytes + 4, 2);
        std::memcpy(&height, request.bytes + 6, 2);
        EXPECT_EQ(4, width);
        EXPECT_EQ(4, height);
        EXPECT_EQ(c.format, request.bytes[8]);
        EXPECT_EQ(1, request.bytes[10]);
        // Bit 0x10 is set in 16, 24 and 28, the formats of this table with two bytes a channel.
        const bool wide = c.format & 0x10;
        const uint8_t* bytes = static_cast<const uint8_t*>(request.pixels);
        // Every one of the 16 pixels, not only the first.
        for (int p = 0; p < 16; ++p)
            for (size_t i = 0; i < c.pixel.size(); ++i)
            {
                unsigned value = bytes[p * c.bytesPerPixel + i];
                if (wide)
                {
                    uint16_t v16 = 0;
                    // Pixels follow each other without padding between rows. For format 24,
                    // channel 2 of pixel 5 lies at 5 * 6 + 2 * 2 = 34.
                    std::memcpy(&v16, bytes + p * c.bytesPerPixel + i * 2, 2);
                    value = v16;
                }
                ASSERT_EQ(c.pixel[i], value) << "format " << int(c.format) << " pixel " << p << " channel " << i;
            }
    }
}

TEST_F(ProceduralImageInputTest, FallbackColoursReachTheKitConvertedLikeExtractedPixels)
{
    // Opaque red once extraction fails, then transparent black once the texture
    // is gone, each through the requested format's conversion.
    struct Case
    {
        uint8_t format;
        int bytesPerPixel;
        // The average of opaque red is 255 / 3 = 85, and its 16-bit form is 85 * 256 = 21760.
        std::vector<unsigned> red;
    } cases[] = {
        {12, 1, {85}}, {16, 8, {65535, 0, 0, 65535}}, {24, 6, {65535, 0, 0}}, {28, 2, {21760}}, {8, 3, {255, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // A texture object that was given no pixels, which makes the extraction fail and brings in
        // the red fallback.
        ProceduralMaterial* material = MakeMaterial(Make<Texture2D>(ClassID_Texture2D));
        CapturedConsole console;
        // Reads the first pixel one channel at a time, joining two bytes with the low one first
        // for formats with bit 0x10. It follows the pixel pointer unchecked, hence the assertion
        // before its first use.
        auto firstPixel = [&](const SubstanceTextureInputRecord& r) {
            std::vector<unsigned> values;
            const uint8_t* bytes = static_cast<const uint8_t*>(r.pixels);
            const int step = (c.format & 0x10) ? 2 : 1;
            for (size_t i = 0; i < c.red.size(); ++i)
            {
                unsigned v = bytes[i * step];
                if (step == 2)
                    v |= unsigned(bytes[i * 2 + 1]) << 8;
                values.push_back(v);
            }
            return values;
        };
        material->CaptureTextureInputPixels();
        SubstanceTextureInputRecord request = Request(4, 4, c.format);
        material->ApplyTextureInput(0, request);
        ASSERT_NE(nullptr, request.pixels);
        EXPECT_EQ(c.red, firstPixel(request)) << int(c.format);
        EXPECT_TRUE(console.Contains("Incorrect ProceduralMaterial input"));

        material->SetProceduralTexture("image", nullptr);
        // Captured again after the input changed, and with a fresh request, since the earlier one
        // already holds an answer. Format 16 must now give 0 for alpha as well, where red gave
        // 65535.
        material->CaptureTextureInputPixels();
        request = Request(4, 4, c.format);
        material->ApplyTextureInput(0, request);
        EXPECT_EQ(std::vector<unsigned>(c.red.size(), 0u), firstPixel(request)) << int(c.format);
    }
}

TEST_F(ProceduralImageInputTest, RequestsItCannotServeGetNoPixelsAndSayWhy)
{
    ProceduralMaterial* material = MakeMaterial(MakeTexture({{1, 2, 3, 4}}));
    material->CaptureTextureInputPixels();
    struct Case
    {
        // Besides the two unsupported formats: index 7 lies beyond the single input, a width or
        // height of 0 describes no image, and 70000 exceeds the 65535 that the 16-bit answer
        // fields can hold.
        unsigned index;
        int width, height;
        uint8_t format;
        const char* message;
    } cases[] = {
        {0, 4, 4, 4, "Failed to push Substance texture input : unsupported format 4 for input image of material Wall"},
        {0, 4, 4, 1, "Failed to push Substance texture input : unsupported format 1 for input image of material Wall"},
        {7, 4, 4, 0, "Failed to push Substance texture input"},
        {0, 0, 4, 0, "Failed to push Substance texture input"},
        {0, 4, 0, 0, "Failed to push Substance texture input"},
        {0, 70000, 4, 0, "Failed to push Substance texture input"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        SubstanceTextureInputRecord request = Request(c.width, c.height, c.format);
        material->ApplyTextureInput(c.index, request);
        EXPECT_EQ(nullptr, request.pixels) << c.message;
        // The bitwise or is 0 only if all four bytes of the answered width and height are 0. In
        // the format and index cases 4x4 was asked for, so a size filled in before the refusal
        // would show.
        EXPECT_EQ(0, request.bytes[4] | request.bytes[5] | request.bytes[6] | request.bytes[7]) << c.message;
        EXPECT_TRUE(console.Contains(c.message)) << c.message;
    }
}

TEST_F(ProceduralImageInputTest, AZeroResultRecordIsSkippedNotUploadedAs0x0)
{
    ProceduralMaterial* material = MakeMaterial(MakeTexture({{1, 2, 3, 4}}));
    // A real computation comes first, so that there is an uploaded picture which the empty results
    // could wrongly replace.
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    ProceduralTexture* output = material->GetTextureOutputs()[0];
    const int uploads = device.count;
    const std::vector<uint8_t> shown = device.last;
    // Three ways to be empty: no pixels at all, a buffer with zero sizes, and a buffer with just
    // one size set. The test frees neither buffer, so UploadResults has to take them over even for
    // results it skips.
    std::vector<ProceduralMaterial::OutputResult> results = {
        {output, nullptr, 0, 0, 0},
        {output, std::malloc(64), 0, 0, 0},
        {output, std::malloc(64), 4, 0, 0},
    };
    ProceduralMaterial::UploadResults(results);
    EXPECT_TRUE(results.empty());
    // An unchanged count rules out an upload of size 0, and the output must still count as
    // generated from the earlier run.
    EXPECT_EQ(uploads, device.count);
    EXPECT_EQ(shown, device.last);
    EXPECT_TRUE(output->HasBeenGenerated());
}
} // namespace
} // namespace proceduralimageinput_tests
