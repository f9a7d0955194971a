/*
 * Creates the Metal graphics device: the Metal device is loaded first, and a failure there returns
 * null; then the global capabilities are filled before GfxDeviceMetal is constructed on the same
 * device.
 */
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Platform/Metal/MTLDeviceLoader.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

GfxDevice* CreateGfxDeviceMetal()
{
    int width = 0;
    int height = 0;
    GetHeadlessDisplaySize(width, height);
    PrintConsoleLog("Init: screen size %ix%i\n", width, height);
    if (!LoadMetalDevice())
        return nullptr;
    InitMetalCaps(GetGraphicsCaps(), *GetMetalDevice());
    return new GfxDeviceMetal(GetMetalDevice());
}
