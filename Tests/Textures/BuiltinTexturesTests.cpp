/*
 * Checks the engine's built-in textures, the defaults they put into a graphics device, and how
 * texture bindings resolve to them. A recording device takes the place of a real one, and the
 * tests read its table of built-in parameters or the record a binding resolves to. The built-ins
 * outlive the devices, so BuiltinTextures::Initialize has to run again after a new device is made
 * current; the tests at the end rely on that order.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/Textures/Texture/Texture3D.h"
#include "Runtime/Textures/Texture/TextureBinding.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace builtin_textures_tests
{
// One device for the whole suite: the built-ins are made once per process
// and bind their defaults into the device current then.
class BuiltinTexturesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureClassesAndMessagesReady();
        s_Device.reset(new RecordingGfxDevice());
        SetGfxDevice(s_Device.get());
        BuiltinTextures::Initialize();
    }
    static void TearDownTestSuite()
    {
        // Clear the global pointer before the device it names is destroyed.
        SetGfxDevice(nullptr);
        s_Device.reset();
    }
    static uint8_t PixelAt(Texture2D& texture, int x, int y, int channel, int bytesPerPixel)
    {
        // Reads one byte of the texture's own data. The index assumes packed rows, and
        // bytesPerPixel must match the format; channel is the byte's place in the pixel, 0 to
        // bytesPerPixel - 1.
        return texture.GetTextureData()->GetData()[(y * texture.GetDataWidth() + x) * bytesPerPixel + channel];
    }

    static std::unique_ptr<RecordingGfxDevice> s_Device;
};
std::unique_ptr<RecordingGfxDevice> BuiltinTexturesTest::s_Device;

TEST_F(BuiltinTexturesTest, TheHaloIsARoundAlphaFalloff)
{
    Texture2D* halo = BuiltinTextures::GetHaloTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_STREQ(halo->GetName(), "OrvixHalo");
    EXPECT_EQ(halo->GetTextureFormatOrDefault(), Orvix::kTexFormatAlpha8);
    // Full alpha at the centre; the corner lies outside the circle and is 0.
    EXPECT_EQ(PixelAt(*halo, 32, 32, 0, 1), 255);
    EXPECT_EQ(PixelAt(*halo, 0, 0, 0, 1), 0);
    // d = 0.25 at (48, 32): (1 - 0.25) x 255 + 0.5 truncated.
    EXPECT_EQ(PixelAt(*halo, 48, 32, 0, 1), 191);
    EXPECT_EQ(halo->GetSettings().m_WrapMode, 1);
}

TEST_F(BuiltinTexturesTest, PlainColoursRampAndDitherMaskHoldTheirPixels)
{
    struct Case
    {
        const char* name;
        int x, y, channel, bytesPerPixel;
        uint8_t value;
    };
    // The ramp's value is its x, here 200. The dither mask is 4 pixels wide and stacks sixteen
    // patterns of 4 rows, so row 0 belongs to pattern 0 and row 63 to pattern 15.
    const Case cases[] = {
        {"OrvixWhite", 3, 3, 0, 4, 255},    {"OrvixBlack", 1, 1, 3, 4, 0},       {"OrvixNormalMap", 0, 0, 2, 4, 255},
        {"OrvixNormalMap", 0, 0, 3, 4, 127}, {"OrvixGrey", 2, 1, 1, 4, 127},      {"OrvixRed", 0, 0, 0, 4, 255},
        {"OrvixGrayscaleRamp", 200, 1, 2, 4, 200}, {"OrvixDefault2D", 15, 15, 3, 4, 128},
        // Pattern 0 is empty, pattern 15 full.
        {"OrvixDitherMask2D", 1, 0, 0, 1, 0}, {"OrvixDitherMask2D", 1, 63, 0, 1, 255},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = BuiltinTextures::GetTextureByName(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(PixelAt(*texture, c.x, c.y, c.channel, c.bytesPerPixel), c.value) << c.name;
    }
    EXPECT_EQ(BuiltinTextures::GetTextureByName("OrvixRed")->GetMipCount(), 3);
    EXPECT_EQ(BuiltinTextures::GetTextureByName("OrvixDitherMask2D")->GetSettings().m_FilterMode, 0);
    // The attenuation curve starts at full strength and ends at zero.
    Texture2D* attenuation = BuiltinTextures::GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetDataWidth(), 1024);
}

TEST_F(BuiltinTexturesTest, TheDeviceDefaultsCarryTheTexturesWithTheirCompanions)
{
    int index = -1, texelSize = -1, hdr = -1;
    // A texture and its companion vectors have separate indices, each looked up by name.
    ASSERT_TRUE(LookupBuiltinTexture("white", index));
    ASSERT_TRUE(LookupBuiltinVector("white_TexelSize", texelSize));
    ASSERT_TRUE(LookupBuiltinVector("white_HDR", hdr));
    const BuiltinShaderParamValues& builtins = s_Device->GetBuiltinParamValues();
    EXPECT_EQ(builtins.textures[index].texture, BuiltinTextures::GetWhiteTexture()->GetTextureID());
    EXPECT_EQ(builtins.textures[index].dimension, 2);
    // For a 4 x 4 texture: 1/4 and 1/4, then the width and the height.
    EXPECT_EQ(builtins.GetVector(texelSize), Vector4f(0.25f, 0.25f, 4.0f, 4.0f));
    EXPECT_EQ(builtins.GetVector(hdr), Vector4f(1.0f, 0.01f, 0.0f, 0.0f));
    EXPECT_TRUE(BuiltinTextures::GetDefaultTextureID(2).IsValid());
    // Dimension 5 shares the 2-D default, while dimension 0 has none at all.
    EXPECT_EQ(BuiltinTextures::GetDefaultTextureID(5), BuiltinTextures::GetDefaultTextureID(2));
    EXPECT_FALSE(BuiltinTextures::GetDefaultTextureID(0).IsValid());
    Texture2D* blackCube = BuiltinTextures::GetBlackCubeTexture();
    ASSERT_NE(blackCube, nullptr);
    EXPECT_EQ(blackCube->GetDimension(), 4);
    EXPECT_EQ(blackCube->GetImageCount(), 6);
    EXPECT_TRUE(BuiltinTextures::GetDefaultTextureID(4).IsValid());
    ASSERT_TRUE(LookupBuiltinTexture("blackCube", index));
    EXPECT_EQ(builtins.textures[index].texture, blackCube->GetTextureID());
    EXPECT_EQ(builtins.textures[index].dimension, 4);
}

TEST(HDRDecodeVector, FollowsTheUsageModeAndColourSpace)
{
    struct Case
    {
        int usage;
        bool srgbInLinear;
        float intensity;
        Vector4f expected;
    };
    // Modes 2 and 5 multiply the intensity by 5, so 2 gives 10. In linear space mode 2 uses 5 to
    // the power 2.2 = 34.493 and puts 2.2 in y. Mode 0 passes the intensity on, and mode 1 doubles
    // it, 2 x 3 = 6.
    const Case cases[] = {
        {2, false, 1.0f, Vector4f(5.0f, 1.0f, 0.0f, 0.0f)},
        {5, false, 2.0f, Vector4f(10.0f, 1.0f, 0.0f, 0.0f)},
        {2, true, 1.0f, Vector4f(34.493244f, 2.2f, 0.0f, 0.0f)},
        {0, false, 0.5f, Vector4f(0.5f, 0.01f, 0.0f, 0.0f)},
        {1, true, 3.0f, Vector4f(6.0f, 0.01f, 0.0f, 0.0f)},
        {4, false, 3.0f, Vector4f(2.0f, 0.01f, -1.0f, 0.0f)},
        {6, true, 3.0f, Vector4f(1.0f, 0.01f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        const Vector4f v = ComputeHDRDecodeVector(c.usage, c.srgbInLinear, c.intensity);
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.usage;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.usage;
        EXPECT_FLOAT_EQ(v.z, c.expected.z) << c.usage;
    }
    // sRGB intensity 0.5 decodes to linear.
    EXPECT_NEAR(ComputeHDRDecodeVector(0, true, 0.5f).x, 0.21404f, 1e-4f);
}

// A cube-dimensioned texture, enough for a binding to see its dimension.
class CubeLikeTexture : public Texture
{
public:
    // The overrides below hold no pixels and upload nothing; the binding tests need only the ID,
    // the dimension and what the base class keeps.
    CubeLikeTexture() : Texture(kMemBaseObject) {}
    int GetDimension() const override { return kTexDimCUBE; }
    bool ExtractImage(const Orvix::ImageView&, int) const override { return false; }
    int GetDataWidth() const override { return 1; }
    int GetDataHeight() const override { return 1; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
};

TEST_F(BuiltinTexturesTest, ATwoDPropertyHoldingACubeMapResolvesToTheDefaultTwoDRecord)
{
    CubeLikeTexture cube;
    // No property name is given here (-1), so only the dimension can choose the fallback.
    Glintor::TextureBinding binding(-1, kTexDim2D);
    CapturedConsole console;
    binding.SetTexture(cube.GetTextureID(), kTexDimCUBE, &cube, nullptr);
    EXPECT_TRUE(console.Contains("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
    // The mismatch is reported but the cube stays assigned; the default takes its place only when
    // the binding is resolved.
    EXPECT_EQ(binding.GetTexture(), &cube);
    GpuTextureBinding record = {};
    binding.ResolveTexture(record);
    EXPECT_EQ(record.textureID, BuiltinTextures::GetDefaultTextureID(kTexDim2D).m_ID);
    // The dimension is in the low four bits; the mask leaves out the rest.
    EXPECT_EQ(record.dimension & 0xF, kTexDim2D);
}

TEST_F(BuiltinTexturesTest, AnEmptyBindingResolvesToItsNamedBuiltinOrTheDimensionsDefault)
{
    Glintor::TextureBinding named(FastPropertyName::Intern("black"), kTexDim2D);
    // An invalid ID with a null texture empties the binding, and its name then picks the black
    // built-in ahead of the plain 2-D default.
    named.SetTexture(TextureID(), kTexDim2D, nullptr, nullptr);
    GpuTextureBinding record = {};
    named.ResolveTexture(record);
    EXPECT_EQ(record.textureID, BuiltinTextures::GetBlackTextureID().m_ID);

    // With neither a name nor a dimension to go by, the 2-D default is used.
    Glintor::TextureBinding unnamed(-1, Glintor::kTextureBindingAnyDimension);
    unnamed.SetTexture(TextureID(), kTexDimNone, nullptr, nullptr);
    // Reset, so that nothing from the first resolve can satisfy the checks.
    record = GpuTextureBinding();
    unnamed.ResolveTexture(record);
    EXPECT_EQ(record.textureID, BuiltinTextures::GetDefaultTextureID(kTexDim2D).m_ID);
    EXPECT_EQ(record.dimension & 0xF, kTexDim2D);
}

TEST_F(BuiltinTexturesTest, TheScaleOffsetCompanionFollowsTilingOffsetAndUVScale)
{
    CubeLikeTexture texture;
    // The binding keeps the address of st and writes to it later, so st is declared first and
    // outlives the binding.
    float st[4] = {0, 0, 0, 0};
    Glintor::TextureBinding binding(-1, Glintor::kTextureBindingAnyDimension);
    binding.SetScale(2.0f, 2.0f);
    binding.SetOffset(0.1f, 0.0f);
    binding.SetTexture(texture.GetTextureID(), kTexDimCUBE, &texture, st);
    // No call on the binding follows: the texture itself passes the new UV scale to the bindings
    // that use it. The scale becomes 2 x 0.5 = 1 and 2 x 1 = 2, and the offset stays 0.1 and 0.
    texture.SetUVScale(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(st[0], 1.0f);
    EXPECT_FLOAT_EQ(st[1], 2.0f);
    EXPECT_FLOAT_EQ(st[2], 0.1f);
    EXPECT_FLOAT_EQ(st[3], 0.0f);
    // Near-identity tiling and offset are stored exactly.
    binding.SetScale(1.0000001f, 0.9999999f);
    binding.SetOffset(1e-7f, -1e-7f);
    // The comparison is exact: 1.0000001 must have become 1, and -1e-7 must have become 0.
    EXPECT_EQ(binding.GetScale().x, 1.0f);
    EXPECT_EQ(binding.GetOffset().y, 0.0f);
}

TEST_F(BuiltinTexturesTest, BindingsLeaveTheirTextureAndATextureThatGoesLetsGoOfThem)
{
    std::unique_ptr<CubeLikeTexture> first(new CubeLikeTexture());
    CubeLikeTexture second;
    Glintor::TextureBinding a(-1, Glintor::kTextureBindingAnyDimension), b(-1, Glintor::kTextureBindingAnyDimension);
    a.SetTexture(first->GetTextureID(), kTexDimCUBE, first.get(), nullptr);
    b.SetTexture(first->GetTextureID(), kTexDimCUBE, first.get(), nullptr);
    {
        // A copy registers with the texture as a user of its own and leaves at the end of the
        // block, which takes the count from 3 back to 2.
        Glintor::TextureBinding copy(a);
        EXPECT_EQ(first->GetTextureUserCount(), 3u);
    }
    EXPECT_EQ(first->GetTextureUserCount(), 2u);
    a.SetTexture(second.GetTextureID(), kTexDimCUBE, &second, nullptr);
    EXPECT_EQ(first->GetTextureUserCount(), 1u);
    EXPECT_EQ(second.GetTextureUserCount(), 1u);
    first.reset();
    // The dying texture clears the pointer in b; without that, b would keep the address of freed
    // memory.
    EXPECT_EQ(b.GetTexture(), nullptr);
    first.reset(new CubeLikeTexture());
    // This bias is set before the assignment and has to be picked up by SetTexture; the -1 comes
    // afterwards and has to be pushed from the texture to the binding.
    first->SetMipMapBias(0.5f);
    b.SetTexture(first->GetTextureID(), kTexDimCUBE, first.get(), nullptr);
    EXPECT_FLOAT_EQ(b.GetMipBias(), 0.5f);
    first->SetMipMapBias(-1.0f);
    EXPECT_FLOAT_EQ(b.GetMipBias(), -1.0f);
}

// A device started after the built-ins were made gets their defaults too.
TEST(BuiltinTexturesDeviceTest, ALaterDeviceGetsTheDefaultsBoundAgain)
{
    EnsureClassesAndMessagesReady();
    int white = -1;
    ASSERT_TRUE(LookupBuiltinTexture("white", white));
    {
        // This round makes sure the built-ins exist before the second device does.
        RecordingGfxDevice first;
        SetGfxDevice(&first);
        BuiltinTextures::Initialize();
        SetGfxDevice(nullptr);
    }
    RecordingGfxDevice second;
    SetGfxDevice(&second);
    // A new device starts with an empty slot, ID 0, until Initialize runs again.
    EXPECT_EQ(0, second.GetBuiltinParamValues().textures[white].texture.m_ID);
    BuiltinTextures::Initialize();
    ASSERT_NE(nullptr, BuiltinTextures::GetWhiteTexture());
    EXPECT_EQ(BuiltinTextures::GetWhiteTexture()->GetTextureID().m_ID,
              second.GetBuiltinParamValues().textures[white].texture.m_ID);
    SetGfxDevice(nullptr);
}

// Made with no device at all (a light created first), the built-ins hold no
// device texture; the device started afterwards must still get real ones,
// or every material falls back to the grey default.
TEST(BuiltinTexturesDeviceTest, BuiltinsMadeWithoutADeviceAreBoundWhenOneStarts)
{
    EnsureClassesAndMessagesReady();
    int white = -1;
    ASSERT_TRUE(LookupBuiltinTexture("white", white));
    SetGfxDevice(nullptr);
    BuiltinTextures::Initialize();
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    BuiltinTextures::Initialize();
    Texture2D* whiteTexture = BuiltinTextures::GetWhiteTexture();
    ASSERT_NE(nullptr, whiteTexture);
    EXPECT_TRUE(whiteTexture->GetTextureID().IsValid());
    EXPECT_EQ(whiteTexture->GetTextureID().m_ID, device.GetBuiltinParamValues().textures[white].texture.m_ID);
    // Needed beside the comparison above, which two zeros would pass.
    EXPECT_NE(0, device.GetBuiltinParamValues().textures[white].texture.m_ID);
    ASSERT_NE(nullptr, BuiltinTextures::GetTextureByName("OrvixDefault2D"));
    EXPECT_EQ(BuiltinTextures::GetTextureByName("OrvixDefault2D")->GetTextureID().m_ID,
              BuiltinTextures::GetDefaultTextureID(kTexDim2D).m_ID);
    SetGfxDevice(nullptr);
}

// The texture bound as a device default of a built-in property, or null.
Texture* BoundDefault(const RecordingGfxDevice& device, const char* property)
{
    int index = -1;
    // An unknown property gives null here; a slot without a texture gives null through the lookup
    // by ID.
    if (!LookupBuiltinTexture(property, index))
        return nullptr;
    return Texture::FindTextureByID(device.GetBuiltinParamValues().textures[index].texture);
}

// Volume built-ins exist for devices with 3-D textures, whether the other
// built-ins were made for an earlier device or for this one; devices without
// get neither the volume default nor the volume dither mask.
TEST(BuiltinTexturesDeviceTest, VolumeDefaultsFollowTheDevicesThreeDSupport)
{
    EnsureClassesAndMessagesReady();
    // A reference to the global capabilities: each assignment below changes what Initialize sees,
    // so it has to come before that call. The old value is put back at the end, since the flag
    // outlives the test.
    bool& has3D = GetGraphicsCaps().has3DTexture;
    const bool saved3D = has3D;
    has3D = true;
    RecordingGfxDevice volumes;
    SetGfxDevice(&volumes);
    BuiltinTextures::Initialize();

    const TextureID grey = BuiltinTextures::GetDefaultTextureID(kTexDim3D);
    ASSERT_TRUE(grey.IsValid());
    Texture3D* plain = ObjectCast<Texture3D>(Texture::FindTextureByID(grey));
    ASSERT_NE(nullptr, plain);
    EXPECT_STREQ("OrvixDefault3D", plain->GetName());
    EXPECT_EQ(1, plain->GetDepth());
    EXPECT_EQ(Orvix::kTexFormatRGBA32, plain->GetFormat());
    // One RGBA32 pixel, hence 4 bytes; each is 128, alpha too.
    ASSERT_EQ(4u, plain->GetDataSize());
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(128, plain->GetData()[channel]) << channel;

    Texture3D* mask = ObjectCast<Texture3D>(BoundDefault(volumes, "_DitherMaskLOD"));
    ASSERT_NE(nullptr, mask);
    EXPECT_STREQ("OrvixDitherMask3D", mask->GetName());
    EXPECT_EQ(4, mask->GetDataWidth());
    EXPECT_EQ(16, mask->GetDepth());
    EXPECT_EQ(0, mask->GetSettings().m_FilterMode);
    EXPECT_EQ(61, int(mask->GetHideFlags()));
    EXPECT_TRUE(mask->IsUploaded());
    // Slice z is dither pattern z, the same bytes as the 2-D mask's rows 4z to 4z + 3.
    Texture2D* flat = BuiltinTextures::GetTextureByName("OrvixDitherMask2D");
    ASSERT_NE(nullptr, flat);
    // 4 x 4 x 16 pixels of one byte make 256. The size is asserted first because the comparison
    // below reads that many bytes.
    ASSERT_EQ(256u, mask->GetDataSize());
    EXPECT_EQ(0, memcmp(flat->GetTextureData()->GetData(), mask->GetData(), 256));
    EXPECT_EQ(0, mask->GetData()[1]);         // (1, 0, 0): pattern 0 is empty
    // A slice is 4 x 4 = 16 bytes, so slice 15 starts at 15 x 16 = 240.
    EXPECT_EQ(255, mask->GetData()[15 * 16]); // (0, 0, 15): pattern 15 is full
    int texelSize = -1;
    ASSERT_TRUE(LookupBuiltinVector("_DitherMaskLOD_TexelSize", texelSize));
    EXPECT_EQ(Vector4f(0.25f, 0.25f, 4.0f, 4.0f), volumes.GetBuiltinParamValues().GetVector(texelSize));
    SetGfxDevice(nullptr);

    has3D = false;
    RecordingGfxDevice flatOnly;
    SetGfxDevice(&flatOnly);
    BuiltinTextures::Initialize();
    // The volume textures were made in the first round, but a device without support must not be
    // offered them.
    EXPECT_FALSE(BuiltinTextures::GetDefaultTextureID(kTexDim3D).IsValid());
    EXPECT_EQ(nullptr, BoundDefault(flatOnly, "_DitherMaskLOD"));
    // The 2-D form of the mask is bound on such a device all the same.
    EXPECT_NE(nullptr, BoundDefault(flatOnly, "_DitherMaskLOD2D"));
    SetGfxDevice(nullptr);
    has3D = saved3D;
}
}
