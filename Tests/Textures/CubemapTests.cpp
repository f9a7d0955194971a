/*
 * Drives Cubemap objects through initialisation, mipmap rebuilding, upload and serialization, and
 * judges them by console text, reported object IDs and the calls that reach a fake graphics
 * device. The fixture installs that device before a test body runs, and Make creates the cubes and
 * keeps them for destruction in TearDown. Where a cube with a wrong face count is needed, the
 * tests call the Texture2D base initialiser by its qualified name, which steps past the cube's own
 * version.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/Cubemap.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ReportedContexts.h"

namespace cubemap_tests
{
// Records every cube upload.
class CubeRecordingDevice : public RecordingGfxDevice
{
public:
    // Keeps sizes and counts but not the pixel pointer, so a record stays valid after the upload
    // call returns.
    struct Upload
    {
        size_t dataSize;
        size_t faceSize;
        int size;
        int format;
        int mipCount;
    };
    // Does not forward to the base class: the only trace of a cube upload is the entry added here.
    void UploadTextureCube(TextureID, const uint8_t*, size_t dataSize, size_t faceDataSize, int size, int format,
                           int mipCount, uint32_t, int) override
    {
        uploads.push_back(Upload{dataSize, faceDataSize, size, format, mipCount});
    }
    std::vector<Upload> uploads;
};

class CubemapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because Make creates cubes by class ID.
        EnsureClassesAndMessagesReady();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Cubes go while the device is still installed. The global device pointer is cleared
        // afterwards, since the device is a member that dies with the fixture.
        for (Cubemap* cube : m_Cubes)
            DestroyObjectWithChecks(cube);
        SetGfxDevice(nullptr);
    }
    // The fixture keeps ownership, so a test must not destroy the cube itself. The reference stays
    // good until TearDown, even when further cubes are made.
    Cubemap& Make()
    {
        Cubemap* cube = static_cast<Cubemap*>(Object::CreateByClassID(ClassID_Cubemap, 0, kMemBaseObject,
                                                                      ObjectCreationMode(0)));
        cube->Reset();
        m_Cubes.push_back(cube);
        return *cube;
    }

    CubeRecordingDevice device;

private:
    std::vector<Cubemap*> m_Cubes;
};

TEST_F(CubemapTest, FacesMustBeSquarePowersOfTwo)
{
    struct Case
    {
        int width, height;
        const char* message;
    };
    // 64x32 has two powers of two and fails only for not being square. 64x48 breaks both rules and
    // must give the power-of-two message, which pins which refusal wins.
    const Case cases[] = {{64, 32, "Cubemap faces must be square"},
                          {48, 48, "Texture has non-power of two size"},
                          {64, 48, "Texture has non-power of two size"}};
    for (const Case& c : cases)
    {
        Cubemap& cube = Make();
        CapturedConsole console;
        EXPECT_FALSE(cube.InitTexture(c.width, c.height, Orvix::kTexFormatRGBA32, 0, 1, 0));
        EXPECT_TRUE(console.Contains(c.message)) << c.width << "x" << c.height << ": " << console.Text();
        EXPECT_EQ(cube.GetTextureData(), nullptr);
    }
}

TEST_F(CubemapTest, RefusalsNameTheCubeMap)
{
    struct Case
    {
        const char* message;
        void (*act)(Cubemap&);
    } cases[] = {
        {"Texture has non-power of two size", [](Cubemap& c) { c.InitTexture(48, 48, Orvix::kTexFormatRGBA32, 0, 1, 0); }},
        {"Cubemap faces must be square", [](Cubemap& c) { c.InitTexture(64, 32, Orvix::kTexFormatRGBA32, 0, 1, 0); }},
        {"Rebuilding mipmaps of compressed textures is not supported",
         [](Cubemap& c) {
             // The setup call must report nothing itself, because the loop below expects exactly
             // one report per case.
             c.InitTexture(16, 16, Orvix::kTexFormatDXT1, kTextureInitMipMaps, 1, 0);
             c.RebuildMipMap();
         }},
        {"Cubemap must have 6 faces",
         [](Cubemap& c) {
             // The table looks at the message.
             (void)c.Texture2D::InitTexture(16, 16, Orvix::kTexFormatRGBA32, kTextureInitMipMaps, 2, 0);
             c.RebuildMipMap();
         }},
    };
    for (const Case& c : cases)
    {
        Cubemap& cube = Make();
        CapturedConsole console;
        ReportedContexts reports;
        c.act(cube);
        // Stops the test on a wrong count, because the next lines index the first report.
        ASSERT_EQ(1u, reports.All().size()) << c.message << ": " << console.Text();
        EXPECT_EQ(c.message, reports.All()[0].first);
        EXPECT_EQ(cube.GetInstanceID(), reports.All()[0].second) << c.message;
    }
}

TEST_F(CubemapTest, SixFacesUploadInOneCallAndSampleClamped)
{
    Cubemap& cube = Make();
    // The fifth argument is 1 here and 6 in the serialization test, yet both cubes must end up
    // with six images.
    ASSERT_TRUE(cube.InitTexture(16, 16, Orvix::kTexFormatRGBA32, kTextureInitMipMaps, 1, 0));
    EXPECT_EQ(cube.GetImageCount(), 6);
    EXPECT_EQ(cube.GetDimension(), 4);
    cube.UpdateImageData();
    ASSERT_EQ(device.uploads.size(), 1u);
    // One face with its chain is 4 * (256 + 64 + 16 + 4 + 1) = 1364 bytes, so the single upload
    // carries 8184. The five levels are 16, 8, 4, 2 and 1 pixels wide.
    const size_t face = size_t(Orvix::GetFullMipChainByteSize(16, 16, Orvix::kTexFormatRGBA32));
    EXPECT_EQ(device.uploads[0].faceSize, face);
    EXPECT_EQ(device.uploads[0].dataSize, face * 6);
    EXPECT_EQ(device.uploads[0].size, 16);
    EXPECT_EQ(device.uploads[0].mipCount, 5);
    EXPECT_EQ(cube.GetSettings().m_WrapMode, 1);
}

TEST_F(CubemapTest, DataWithoutSixFacesIsNeverUploaded)
{
    Cubemap& cube = Make();
    // Past the cube's own check, as a stored record could carry it.
    ASSERT_TRUE(cube.Texture2D::InitTexture(16, 16, Orvix::kTexFormatRGBA32, 0, 2, 0));
    CapturedConsole console;
    cube.UploadTexture(false);
    EXPECT_TRUE(console.Contains("GetGLWidth() != GetGLHeight() || GetImageCount() != 6"));
    EXPECT_TRUE(device.uploads.empty());
    // Nothing is asserted afterwards: the call only has to return on a cube with two images.
    cube.RebuildMipMap();
}

TEST_F(CubemapTest, WriteThenReadKeepsTheFacesAndSourceList)
{
    Cubemap& cube = Make();
    ASSERT_TRUE(cube.InitTexture(4, 4, Orvix::kTexFormatRGBA32, 0, 6, 0));
    uint8_t* bytes = cube.MakeDataUnique()->GetWritableData();
    // A 4x4 RGBA32 face without mipmaps takes 64 bytes, 384 for six. The value wraps at 256, so
    // byte 5 * 64 + 3 = 323, in the last face, holds 67.
    for (int i = 0; i < 6 * 64; ++i)
        bytes[i] = uint8_t(i);
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(cube, stored, 0));
    Cubemap& copy = Make();
    ASSERT_TRUE(ReadObjectFromVector(copy, stored, 0));
    ASSERT_NE(copy.GetTextureData(), nullptr);
    EXPECT_EQ(copy.GetImageCount(), 6);
    EXPECT_EQ(copy.GetSourceTextures().size(), 6u);
    EXPECT_EQ(copy.GetTextureData()->GetData()[5 * 64 + 3], uint8_t(5 * 64 + 3));
}
}
