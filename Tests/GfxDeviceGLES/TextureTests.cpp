/*
 * Uploads small textures through the OpenGL ES device, draws them over the render target and
 * compares single pixels, or reads the texture's GL parameters where the sampling state is what
 * matters. Textures from NewTexture stay with the fixture until TearDown; a test that deletes one
 * itself creates it on the device directly. Uploads that must be refused are checked by the
 * message they leave on a captured console. The last test follows a volume from its script-side
 * pixels through ApplyTexture3D to a shader that samples one slice.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Textures/Texture/Texture3D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Core/Math/Color.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace texture_tests
{
// Fixture that collects the texture IDs it hands out and deletes them through the device before
// the base TearDown.
class TextureTest : public GLESDeviceTest
{
protected:
    void TearDown() override
    {
        for (TextureID texture : textures)
            device->DeleteTexture(texture);
        GLESDeviceTest::TearDown();
    }

    TextureID NewTexture()
    {
        // This only makes an ID; size, format and storage come with the first UploadTexture2D.
        textures.push_back(device->CreateTextureID());
        return textures.back();
    }

    // A texture parameter of the texture, read through GL.
    GLint TextureParameter(TextureID texture, GLenum parameter)
    {
        GL().glBindTexture(GL_TEXTURE_2D, GetGLTextureName(texture));
        // GL leaves the value alone when a query fails, so -1 in a failure message means that the
        // parameter could not be read.
        GLint value = -1;
        GL().glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        // The bind above went straight to GL, past the device's record of what is bound. Without
        // this call the device could take its old binding for current and skip the next one.
        device->InvalidateState();
        return value;
    }

    std::vector<TextureID> textures;
};

TEST_F(TextureTest, AnRGBA32TextureIsSampledTexelForTexel)
{
    // Rows bottom first: red, green / blue, white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const TextureID texture = NewTexture();
    device->UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, Orvix::kTexFormatRGBA32, 1, 0, 0, 0);
    device->BeginFrame();
    ClearToBlack();
    ASSERT_TRUE(DrawQuadWithTexture(texture));
    // The four points lie one in each quarter of the image, so a flipped or transposed upload
    // would put a wrong colour in at least one. The tolerance of 0 asks for exact values.
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(50, 10), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(10, 50), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(50, 50), {255, 255, 255, 255}, 0));
    device->EndFrame();
}

TEST_F(TextureTest, ARectangleUploadReplacesOnlyItsTexels)
{
    // The black texels have alpha 0 as well, so an untouched texel reads {0, 0, 0, 0} and differs
    // from the white ones in all four channels.
    const std::vector<uint8_t> black(4 * 4 * 4, 0);
    const TextureID texture = NewTexture();
    device->UploadTexture2D(texture, kTexDim2D, black.data(), black.size(), 4, 4, Orvix::kTexFormatRGBA32, 1, 0, 0, 0);
    const std::vector<uint8_t> white(2 * 2 * 4, 255);
    // The rectangle starts at column 2, row 2 and is 2 x 2 texels. Rows run from the bottom, so it
    // covers the top right quarter: of the three points below only (50, 50) turns white.
    device->UploadTextureSubData2D(texture, white.data(), white.size(), 0, 2, 2, 2, 2, Orvix::kTexFormatRGBA32, 0);
    device->BeginFrame();
    ASSERT_TRUE(DrawQuadWithTexture(texture));
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(50, 10), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(50, 50), {255, 255, 255, 255}, 0));
    device->EndFrame();
}

TEST_F(TextureTest, AnS3TCBlockIsUploadedCompressed)
{
    // Without native support the data would not reach GL in compressed form and the test would
    // prove nothing about that path.
    ASSERT_TRUE(GetGraphicsCaps().supportsTextureFormat[Orvix::kTexFormatDXT1]);
    // One 4 x 4 block: colour 0 pure red (5:6:5), colour 1 blue, every texel colour 0.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    const TextureID texture = NewTexture();
    // The size passed is that of the compressed data: a 4 x 4 DXT1 image is one block of 8 bytes,
    // not 16 texels of 4 bytes.
    device->UploadTexture2D(texture, kTexDim2D, block, sizeof(block), 4, 4, Orvix::kTexFormatDXT1, 1, 0, 0, 0);
    device->BeginFrame();
    ClearToBlack();
    ASSERT_TRUE(DrawQuadWithTexture(texture));
    EXPECT_TRUE(PixelNear(ReadPixel(30, 30), {255, 0, 0, 255}, 0));
    device->EndFrame();
}

TEST_F(TextureTest, StorageKeepsTheLevelsDownToTwoTexels)
{
    // 16 x 16 with five levels (16 to 1): the 1 x 1 level is not sampled.
    std::vector<uint8_t> texels;
    // Levels lie one after another, largest first: 256 + 64 + 16 + 4 + 1 = 341 texels, 1364 bytes.
    // An exact total keeps any level from being skipped for want of data.
    for (int size = 16; size >= 1; size >>= 1)
        texels.resize(texels.size() + size_t(size) * size * 4, 128);
    const TextureID texture = NewTexture();
    device->UploadTexture2D(texture, kTexDim2D, texels.data(), texels.size(), 16, 16, Orvix::kTexFormatRGBA32, 5, 0, 0, 0);
    // The storage holds all five levels, but sampling is limited to level 3, where the side is 16
    // >> 3 = 2 texels.
    EXPECT_EQ(5, TextureParameter(texture, GL_TEXTURE_IMMUTABLE_LEVELS));
    EXPECT_EQ(3, TextureParameter(texture, GL_TEXTURE_MAX_LEVEL));
}

TEST_F(TextureTest, LevelsPastTheEndOfTheDataAreReportedAndSkipped)
{
    // The capture has to be in place before the upload, since the messages are written during that
    // call.
    CapturedConsole console;
    // Data for the 8 x 8 level only; the 4 x 4 and 2 x 2 levels are announced too.
    const std::vector<uint8_t> texels(8 * 8 * 4, 255);
    const TextureID texture = NewTexture();
    // Four levels are announced, with sides 8, 4, 2 and 1, but the 256 bytes end with the first.
    // Two reports are expected: the 1 x 1 level brings none.
    device->UploadTexture2D(texture, kTexDim2D, texels.data(), texels.size(), 8, 8, Orvix::kTexFormatRGBA32, 4, 0, 0, 0);
    EXPECT_EQ(2, console.Count("Texture upload skipped: the data ends before the level (texture format 4)"));
    device->BeginFrame();
    ASSERT_TRUE(DrawQuadWithTexture(texture));
    // The quad is far larger than 8 pixels, so the texture is magnified and level 0 is sampled;
    // the skipped levels do not disturb it.
    EXPECT_TRUE(PixelNear(ReadPixel(30, 30), {255, 255, 255, 255}, 0));
    device->EndFrame();
}

TEST_F(TextureTest, ACompressedFormatTheDeviceLacksIsNotUploadedFromUndecodedData)
{
    // ATC: neither Mesa nor the software decoder takes it.
    ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[Orvix::kTexFormatATC_RGB]);
    CapturedConsole console;
    // 32 bytes are the full size of an 8 x 8 image at half a byte per texel, so the refusal must
    // come from the format and not from missing data.
    const std::vector<uint8_t> data(8 * 8 / 2, 0x55);
    const TextureID texture = NewTexture();
    device->UploadTexture2D(texture, kTexDim2D, data.data(), data.size(), 8, 8, Orvix::kTexFormatATC_RGB, 1, 0, 0, 0);
    EXPECT_TRUE(console.Contains("Texture upload skipped: the software decoder does not handle it (texture format 35)"));
}

// Data shorter than the first level of a format decoded in software is
// reported and never read past its end: it sits right before a page that
// cannot be read.
TEST_F(TextureTest, ASoftwareDecodedTextureShorterThanItsFirstLevelIsNotReadPastItsEnd)
{
    // A reference into the capabilities: clearing it makes the device decode the format in
    // software even where the driver supports it. The old value is put back at the end.
    bool& supported = GetGraphicsCaps().supportsTextureFormat[Orvix::kTexFormatETC2_RGB8];
    const bool savedSupport = supported;
    supported = false;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Two pages are mapped and the second then loses all access, so a read that crosses the
    // boundary stops the process at once instead of quietly returning stray bytes.
    uint8_t* pages = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(MAP_FAILED, static_cast<void*>(pages));
    ASSERT_EQ(0, mprotect(pages + page, page, PROT_NONE));
    // One 4 x 4 block of the four an 8 x 8 level needs.
    const size_t dataSize = 8;
    // The data ends exactly where the unreadable page begins: its last byte is readable and the
    // next one is not. The whole level would take four blocks of 8 bytes, 32 in all.
    uint8_t* data = pages + page - dataSize;
    memset(data, 0, dataSize);
    {
        CapturedConsole console;
        const TextureID texture = NewTexture();
        device->UploadTexture2D(texture, kTexDim2D, data, dataSize, 8, 8, Orvix::kTexFormatETC2_RGB8, 1, 0, 0, 0);
        EXPECT_TRUE(console.Contains("Texture upload skipped: the data ends before the level (texture format 45)"));
    }
    supported = savedSupport;
    munmap(pages, 2 * page);
}

// The sampler state each filter, anisotropy and mip choice leaves on the GL
// texture: anisotropy above the device's maximum reads back as the maximum,
// trilinear without mips is bilinear, and the minifying filter uses mips only
// when there are some.
TEST_F(TextureTest, SamplingParametersFollowTheFilterTheAnisotropyAndTheMips)
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    ASSERT_TRUE(caps.hasAnisoFilter);
    // The last case asks for more than the maximum and expects the maximum back; with a maximum of
    // 1 it could not be told from no anisotropy.
    ASSERT_LT(1, caps.maxAnisoLevel);
    // The first three fields go into SetTextureParams, the other three are what GL should then
    // report. Filter 0 is nearest, 1 bilinear and 2 trilinear.
    struct Case
    {
        int filter, aniso;
        bool mips;
        GLint magnify, minify, sampledAniso;
    };
    // Without mips, filters 1 and 2 give the same pair of linear filters. With mips, the minifying
    // filter also says how levels are chosen: the nearest one for filters 0 and 1, a blend of two
    // for filter 2. Magnifying has no mip variants in GL.
    const Case cases[] = {
        {0, 1, false, GL_NEAREST, GL_NEAREST, 1},
        {1, 9, false, GL_LINEAR, GL_LINEAR, 9},
        {2, 2, false, GL_LINEAR, GL_LINEAR, 2},
        {0, 1, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, 1},
        {1, 1, true, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, 1},
        {2, caps.maxAnisoLevel + 8, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, caps.maxAnisoLevel},
    };
    // The texture is never drawn, so one texel and one level are enough. Whether mips are used
    // comes from the flag in the case, not from the level count of the upload.
    const uint8_t texel[4] = {1, 2, 3, 4};
    for (const Case& c : cases)
    {
        const TextureID texture = NewTexture();
        device->UploadTexture2D(texture, kTexDim2D, texel, sizeof(texel), 1, 1, Orvix::kTexFormatRGBA32, 1, 0, 0, 0);
        device->SetTextureParams(texture, kTexDim2D, c.filter, 1, c.aniso, c.mips, 0);
        const std::string what = "filter " + std::to_string(c.filter) + (c.mips ? " with mips" : " without mips");
        EXPECT_EQ(c.magnify, TextureParameter(texture, GL_TEXTURE_MAG_FILTER)) << what;
        EXPECT_EQ(c.minify, TextureParameter(texture, GL_TEXTURE_MIN_FILTER)) << what;
        EXPECT_EQ(c.sampledAniso, TextureParameter(texture, GL_TEXTURE_MAX_ANISOTROPY_EXT)) << what;
        // The wrap argument is 1 in each case and must give clamping to the edge, whatever the
        // filter.
        EXPECT_EQ(GL_CLAMP_TO_EDGE, TextureParameter(texture, GL_TEXTURE_WRAP_S)) << what;
    }
}

// A texture's storage keeps the shape it was made with: an upload of
// another size, format or mip count (a loaded image, a resize) is drawn
// whole, where it was written into the old storage and refused.
TEST_F(TextureTest, AnUploadOfAnotherShapeReplacesTheStorage)
{
    // The three properties that fix a texture's storage; each case below changes at least one of
    // them between two uploads to the same texture.
    struct Shape
    {
        int side;
        int format;
        int mipCount;
    };
    // The first shapes are RGBA32.
    const struct
    {
        const char* label;
        Shape first;
        Shape second;
    } cases[] = {
        {"a larger image", {2, Orvix::kTexFormatRGBA32, 2}, {16, Orvix::kTexFormatRGBA32, 5}},
        {"a smaller image", {16, Orvix::kTexFormatRGBA32, 1}, {4, Orvix::kTexFormatRGBA32, 1}},
        {"another format", {8, Orvix::kTexFormatRGBA32, 1}, {8, Orvix::kTexFormatRGB24, 1}},
        {"fewer levels", {8, Orvix::kTexFormatRGBA32, 4}, {8, Orvix::kTexFormatRGBA32, 1}},
    };
    // Every level of `shape` in one colour.
    auto upload = [&](TextureID texture, const Shape& shape, const std::vector<uint8_t>& colour) {
        std::vector<uint8_t> texels;
        // The side halves per level and stops at 1. For side 2 with two levels this gives 4 + 1 =
        // 5 texels. `colour` holds the bytes of one texel, so its length of 4 or 3 has to match
        // the format.
        for (int level = 0, side = shape.side; level < shape.mipCount; ++level, side = side > 1 ? side / 2 : 1)
            for (int i = 0; i < side * side; ++i)
                texels.insert(texels.end(), colour.begin(), colour.end());
        device->UploadTexture2D(texture, kTexDim2D, texels.data(), texels.size(), shape.side, shape.side, shape.format,
                                shape.mipCount, 0, 0, 0);
    };
    for (const auto& c : cases)
    {
        const TextureID texture = NewTexture();
        // Red goes in first and green second, so any red in the drawn result would come from the
        // old storage.
        upload(texture, c.first, {255, 0, 0, 255});
        const std::vector<uint8_t> green = c.second.format == Orvix::kTexFormatRGB24 ? std::vector<uint8_t>{0, 255, 0}
                                                                                     : std::vector<uint8_t>{0, 255, 0, 255};
        upload(texture, c.second, green);
        // Writing a larger image into storage of the old size raises a GL error, so this catches
        // an upload that GL refused even before the pixel is looked at.
        EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError()) << c.label;
        // The sampling a texture's owner sets after each upload.
        device->SetTextureParams(texture, kTexDim2D, 0, 1, 1, c.second.mipCount > 1, 0);
        device->BeginFrame();
        ClearToBlack();
        ASSERT_TRUE(DrawQuadWithTexture(texture)) << c.label;
        EXPECT_TRUE(PixelNear(ReadPixel(30, 30), {0, 255, 0, 255}, 0)) << c.label;
        device->EndFrame();
    }
}

TEST_F(TextureTest, DeletingATextureForgetsItsName)
{
    const uint8_t texel[4] = {1, 2, 3, 4};
    // Created on the device and not through NewTexture, because TearDown would otherwise delete it
    // a second time.
    const TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, kTexDim2D, texel, sizeof(texel), 1, 1, Orvix::kTexFormatRGBA32, 1, 0, 0, 0);
    const GLuint name = GetGLTextureName(texture);
    // Without a real name before the deletion, the zero expected after it would prove nothing.
    ASSERT_NE(0u, name);
    device->DeleteTexture(texture);
    EXPECT_EQ(0u, GetGLTextureName(texture));
}
}

namespace texture3d_sampling_tests
{
// One text holds both stages, chosen by the VERTEX and FRAGMENT defines. The precision line is
// required, as GLSL ES 3.00 has no default precision for sampler3D. The depth 0.625 is the centre
// of slice 2 of four: (2 + 0.5) / 4.
const char* const kVolumeProgram =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "out vec2 uv;\n"
    "void main() { gl_Position = _glesVertex; uv = _glesVertex.xy * 0.5 + 0.5; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision highp sampler3D;\n"
    "uniform sampler3D _Volume;\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = texture(_Volume, vec3(uv, 0.625)); }\n"
    "#endif\n";

// A 4 x 4 x 4 volume whose slice 2 is green and whose other slices are red,
// applied like a script does, then sampled in slice 2 on the device.
TEST_F(GLESDeviceTest, AnAppliedVolumeIsSampledByItsSlices)
{
    // The class and message registration has to be ready before the first engine object is made.
    EnsureClassesAndMessagesReady();
    ASSERT_TRUE(GetGraphicsCaps().has3DTexture);
    Texture3D* texture = NewObjectWithLabel<Texture3D>(kMemBaseObject);
    // The texture is built by hand in the order an engine object needs: an instance ID, default
    // values, its size and format, and last the notice that it is complete.
    Object::AssignNewInstanceID(texture);
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture3D(4, 4, 4, Orvix::kTexFormatRGBA32, true));
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
    std::vector<ColorRGBAf> colors(64, ColorRGBAf(1, 0, 0, 1));
    // A slice has 4 x 4 = 16 texels and slices follow one another, so slice 2 covers the indices
    // 32 to 47.
    for (int i = 32; i < 48; ++i)
        colors[i] = ColorRGBAf(0, 1, 0, 1);
    texture->SetPixels3D(colors.data(), colors.size(), 0);
    // SetPixels3D changes only the copy in memory; the texture counts as uploaded once
    // ApplyTexture3D has sent it to the device.
    EXPECT_FALSE(texture->IsUploaded());
    texture->ApplyTexture3D(false);
    ASSERT_TRUE(texture->IsUploaded());

    // Filter 0 is nearest, so the shader reads slice 2 alone; no red from slices 1 or 3 can mix
    // into the result.
    gfx->SetTextureParams(texture->GetTextureID(), kTexDim3D, 0, 1, 1, false, 0);
    // The output is kept in the fixture's list because the program's parameters and bindings are
    // read from it again for the draw.
    outputs.emplace_back(new CreateGpuProgramOutput());
    GpuProgram* program = MakeProgram(kVolumeProgram, *outputs.back());
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    GpuTextureBinding binding;
    // Zeroing first gives the fields that are not set below a defined value, since the struct is
    // handed on as raw bytes.
    memset(&binding, 0, sizeof(binding));
    binding.textureID = texture->GetTextureID().m_ID;
    binding.dimension = kTexDim3D;
    // The volume is the program's only parameter, so this one binding serves as its whole block of
    // parameter values.
    BindProgram(program, &outputs.back()->GetParams(), reinterpret_cast<const uint8_t*>(&binding));
    ClearToBlack();
    DrawFullScreenQuad(outputs.back()->GetBindings());
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(32, 32));
    // The fixture looks after device textures and programs, not engine objects, so the test
    // destroys the volume itself, after the last draw that samples it.
    DestroyObjectWithChecks(texture);
}
}
