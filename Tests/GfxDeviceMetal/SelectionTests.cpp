#include <unistd.h>

#include "Platform/Media/VideoTextureCache.h"
#include "Platform/Metal/MTLDeviceLoader.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/GfxDeviceGLES/RenderingAPISelection.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/GfxDeviceMetal/MetalTestSupport.h"

namespace
{
// With a recording folder the layer has a device: Metal is chosen first and
// the factory makes the Metal device for it.
TEST(MetalSelection, ARecordingFolderMakesMetalTheChosenInterface)
{
    // The process makes its Metal device once: after an earlier test the
    // selection finds that one, recording where it was made to.
    const std::string folder =
        GetMetalDevice() ? GetMetalDevice()->recordingFolder() : MakeTestTempFolder("metalsel");
    setenv("ORVIX_METAL_RECORDING", folder.c_str(), 1);
    ASSERT_TRUE(SelectRenderingAPI());
    EXPECT_EQ(OrvixSelectedRenderingAPI(), kRenderingAPIMetal);
    ASSERT_TRUE(GetMetalDevice());
    EXPECT_EQ(GetMetalDevice()->recordingFolder(), folder);
    ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIMetal));
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(GetCurrentGfxDeviceMetal(), &GetGfxDevice());

    // Video frames become textures of the chosen device, which the device adopts.
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    std::shared_ptr<MediaFrame> frame(new MediaFrame);
    frame->width = frame->height = 2;
    frame->pixels.assign(16, 90);
    unsigned width = 0, height = 0;
    const intptr_t texture = CMVideoSampling_SampleBuffer(&sampling, frame, &width, &height);
    ASSERT_NE(texture, 0);
    EXPECT_EQ(reinterpret_cast<MTLTexture*>(texture)->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    GetGfxDevice().RegisterNativeTexture(TextureID(70), texture);
    EXPECT_EQ(GetGfxDevice().GetNativeTexturePointer(TextureID(70)), texture);
    GetGfxDevice().UnregisterNativeTexture(TextureID(70));
    CMVideoSampling_Uninitialize(&sampling);
    DestroyGfxDevice();
    unsetenv("ORVIX_METAL_RECORDING");
    rmdir(folder.c_str());
}
} // namespace
