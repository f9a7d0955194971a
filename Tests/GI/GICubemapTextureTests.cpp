#include <gtest/gtest.h>

#include <thread>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GICubemapTextures.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/Cubemap.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace gi_cubemap_texture_tests
{
// The allocator's cube map: its faces lie one image apart in the texture's
// own data, rows of four bytes a texel; only the format it was made for is
// accepted; releasing the handle destroys the texture.
TEST(GICubemapTextures, TheKitWritesFacesOfATextureItsHandleOwns)
{
    EnsureClassesAndMessagesReady();
    OrvixGPUTextureAllocator allocator;
    EXPECT_EQ(nullptr, allocator.CreateTexture2D(4, 4, 1));
    Enlighten::IGpuTexture* handle = allocator.CreateCubeMapTexture(8, 3);
    ASSERT_NE(nullptr, handle);
    auto* updater = static_cast<OrvixGPUCubeMapTextureUpdater*>(handle->GetUpdater());
    ASSERT_NE(nullptr, updater);
    Cubemap* texture = ObjectCast<Cubemap>(Object::IDToPointer(updater->GetTextureInstanceID()));
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("Orvix GI cubemap", texture->GetName());
    EXPECT_EQ(61, texture->GetHideFlags());
    EXPECT_EQ(32, updater->GetRowPitch());
    EXPECT_EQ(-1, updater->GetDepthPitch());
    EXPECT_EQ(texture->GetMipCount(), updater->GetMipLevelCount());
    EXPECT_GT(updater->GetMipLevelCount(), 1);
    EXPECT_TRUE(updater->AcceptsFormat(3));
    EXPECT_FALSE(updater->AcceptsFormat(4));
    EXPECT_EQ(nullptr, updater->GetFaceAddress(6));

    const Orvix::SharedTextureData* data = texture->GetTextureData();
    ASSERT_NE(nullptr, data);
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* address = static_cast<uint8_t*>(updater->GetFaceAddress(face));
        ASSERT_NE(nullptr, address);
        EXPECT_EQ(0, address[0]);
        address[0] = static_cast<uint8_t>(10 + face);
    }
    ASSERT_EQ(data, texture->GetTextureData()); // written in place
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(10 + face, data->GetData()[data->GetImageSize() * face]) << face;

    const int id = texture->GetInstanceID();
    handle->Release();
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

// A cube map of 4 texels a side from the allocator, released at the end.
class GICubemapTextureHandle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        handle = allocator.CreateCubeMapTexture(4, 3);
        ASSERT_NE(nullptr, handle);
        updater = static_cast<OrvixGPUCubeMapTextureUpdater*>(handle->GetUpdater());
    }
    void TearDown() override
    {
        if (handle != nullptr)
            handle->Release();
    }

    OrvixGPUTextureAllocator allocator;
    Enlighten::IGpuTexture* handle = nullptr;
    OrvixGPUCubeMapTextureUpdater* updater = nullptr;
};

// A cube map destroyed by someone else (a script's DestroyImmediate) takes
// its pixels with it: the kit is given no face to write into any more.
TEST_F(GICubemapTextureHandle, ADestroyedTextureGivesTheKitNoFaces)
{
    Object* texture = Object::IDToPointer(updater->GetTextureInstanceID());
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, updater->GetFaceAddress(0));
    DestroySingleObject(texture);
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(nullptr, updater->GetFaceAddress(face)) << face;
    updater->EndUpdate();
}

// An end of update from another thread leaves the upload to the main thread.
TEST_F(GICubemapTextureHandle, AnUpdateEndedOffTheMainThreadUploadsOnIt)
{
    std::thread kit([this]() { updater->EndUpdate(); });
    kit.join();
    EXPECT_TRUE(updater->IsUploadPending());
    updater->UploadIfPending();
    EXPECT_FALSE(updater->IsUploadPending());
    updater->EndUpdate(); // on the main thread: at once
    EXPECT_FALSE(updater->IsUploadPending());
}

// A face size the device cannot take gives the kit no texture.
TEST(GICubemapTextures, ACubeMapThatCannotBeMadeIsReported)
{
    EnsureClassesAndMessagesReady();
    OrvixGPUTextureAllocator allocator;
    CapturedConsole console;
    EXPECT_EQ(nullptr, allocator.CreateCubeMapTexture(6, 3));
    EXPECT_EQ(1, console.Count("Error allocating texture for dynamic cubemap.")) << console.Text();
}

// The runtime manager hands its allocator to the update manager it makes.
TEST(GICubemapTextures, TheUpdateManagerGetsTheRuntimesAllocator)
{
    EnsureClassesAndMessagesReady();
    EnlightenRuntimeManager runtime;
    ASSERT_NE(nullptr, runtime.GetUpdateManager());
    Enlighten::IGpuTextureAllocator* allocator = runtime.GetUpdateManager()->GetTextureAllocator();
    ASSERT_NE(nullptr, dynamic_cast<OrvixGPUTextureAllocator*>(allocator));
}
}
