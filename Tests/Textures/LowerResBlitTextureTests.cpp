/*
 * Checks that a LowerResBlitTexture behaves as a plain 2D texture on the CPU side while its
 * settings and reloads cause no device calls. The device counts parameter, upload and delete calls
 * for one watched id, which a test sets once its texture exists.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Textures/Blitting/LowerResBlitTexture.h"
#include "Tests/Common/ClassesReady.h"

namespace lower_res_blit_texture_tests
{
// Counts what reaches the device for the watched texture. Other textures of
// the process (the built-ins an earlier test made) are reloaded too and are
// not the subject here.
class TextureCallDevice : public RecordingGfxDevice
{
public:
    // The three overrides count and stop there: nothing is forwarded to the base recorder.
    void SetTextureParams(TextureID id, TextureDimension, int, int, int, bool, int) override { Count(id); }
    void UploadTexture2D(TextureID id, TextureDimension, const uint8_t*, size_t, int, int, int, int, uint32_t, int,
                         int) override
    {
        Count(id);
    }
    void DeleteTexture(TextureID id) override { Count(id); }
    void Count(TextureID id)
    {
        if (id == watched)
            ++calls;
    }
    // Calls made before a test sets this id are not counted for its texture.
    TextureID watched;
    int calls = 0;
};

class LowerResBlitTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        SetGfxDevice(&device);
    }
    void TearDown() override { SetGfxDevice(nullptr); }
    TextureCallDevice device;
};

TEST_F(LowerResBlitTextureTest, ItIsATwoDimensionalTextureOfItsOwnersSize)
{
    LowerResBlitTexture* texture = LowerResBlitTexture::Create();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(ClassID_Texture, texture->GetClassIDVirtual());
    EXPECT_EQ(61, texture->GetHideFlags());
    EXPECT_NE(0, texture->GetInstanceID());
    texture->SetSize(320, 240);
    EXPECT_EQ(kTexDim2D, texture->GetDimension());
    EXPECT_EQ(320, texture->GetDataWidth());
    EXPECT_EQ(240, texture->GetDataHeight());
    // A texture without mipmaps still counts its base level, hence 1 and not 0.
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(1, texture->CountMipmaps());
    DestroyObjectWithChecks(texture);
}

TEST_F(LowerResBlitTextureTest, SettingsAndReloadsSendNothingToTheDevice)
{
    LowerResBlitTexture* texture = LowerResBlitTexture::Create();
    ASSERT_NE(nullptr, texture);
    device.watched = texture->GetTextureID();
    // A zero count means something only if the id being watched is a real one.
    ASSERT_TRUE(device.watched.IsValid());
    texture->SetSize(64, 64);
    texture->SetFilterMode(2);
    texture->SetWrapMode(1);
    texture->SetAnisoLevel(4);
    EXPECT_EQ(2, texture->GetSettings().m_FilterMode) << "the settings are kept for binding";
    EXPECT_EQ(1, texture->GetSettings().m_WrapMode);
    ReloadAllTextures(true, true, true);
    // Read before the texture is destroyed, so the count covers the settings and the reload but
    // not the destruction.
    EXPECT_EQ(0, device.calls);
    DestroyObjectWithChecks(texture);
}
}
