#include <unistd.h>

#include "Platform/Metal/MTLDeviceLoader.h"
#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/GfxDeviceGLES/RenderingAPISelection.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/GfxDeviceMetal/MetalTestSupport.h"

namespace
{
// With a recording folder the layer has a device: Metal is chosen first and
// the factory makes the Metal device for it.
TEST(MetalSelection, ARecordingFolderMakesMetalTheChosenInterface)
{
    const std::string folder = MakeTestTempFolder("metalsel");
    setenv("ORVIX_METAL_RECORDING", folder.c_str(), 1);
    ASSERT_TRUE(SelectRenderingAPI());
    EXPECT_EQ(OrvixSelectedRenderingAPI(), kRenderingAPIMetal);
    ASSERT_TRUE(GetMetalDevice());
    EXPECT_EQ(GetMetalDevice()->recordingFolder(), folder);
    ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIMetal));
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(GetCurrentGfxDeviceMetal(), &GetGfxDevice());
    DestroyGfxDevice();
    unsetenv("ORVIX_METAL_RECORDING");
    rmdir(folder.c_str());
}
} // namespace
