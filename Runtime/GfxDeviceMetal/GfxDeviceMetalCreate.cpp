#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCapabilities.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

namespace
{
MTLDeviceRef& MetalDeviceSlot()
{
    static MTLDeviceRef s_Device;
    return s_Device;
}
} // namespace

MTLDeviceRef GetMetalDevice()
{
    return MetalDeviceSlot();
}

bool LoadMetalDevice()
{
    if (!MetalDeviceSlot())
        MetalDeviceSlot() = MTLCreateSystemDefaultDevice();
    return MetalDeviceSlot() != nullptr;
}

GfxDevice* CreateGfxDeviceMetal()
{
    int width = 0;
    int height = 0;
    GetHeadlessDisplaySize(width, height);
    PrintConsoleLog("Init: screen size %ix%i\n", width, height);
    if (!LoadMetalDevice())
        return nullptr;
    InitMetalCaps(GetGraphicsCaps(), *MetalDeviceSlot());
    return new GfxDeviceMetal(MetalDeviceSlot());
}
