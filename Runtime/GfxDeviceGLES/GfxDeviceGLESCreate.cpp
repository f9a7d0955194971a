// The two creation paths of the OpenGL ES device, one per API level.

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
// The two levels share every operation; they differ in the context, the
// function table and the capabilities they were set up for.
class GfxDeviceGLES20 : public GfxDeviceGLES
{
public:
    GfxDeviceGLES20() { SetRenderer(kGfxRendererOpenGLES20); }
};

class GfxDeviceGLES30 : public GfxDeviceGLES
{
public:
    GfxDeviceGLES30() { SetRenderer(kGfxRendererOpenGLES30); }
};

// The platform prepares the view and the context for the level, the tables
// and capabilities are filled, then the device is made.
bool PrepareGLESLevel(int majorVersion, int renderer)
{
    if (!PrepareGLESView(majorVersion))
        return false;
    GpuCapabilities& caps = GetGraphicsCaps();
    LoadGLFunctions(renderer, caps);
    if (renderer == kGfxRendererOpenGLES30)
        InitGLES30Caps(caps);
    else
        InitGLES20Caps(caps);
    return true;
}
}

GfxDevice* CreateGfxDeviceGLES20()
{
    if (!PrepareGLESLevel(2, kGfxRendererOpenGLES20))
        return nullptr;
    GfxDevice* device = new GfxDeviceGLES20();
    PrintConsoleLog("Creating OpenGLES2.0 graphics device\n");
    return device;
}

GfxDevice* CreateGfxDeviceGLES30()
{
    if (!PrepareGLESLevel(3, kGfxRendererOpenGLES30))
        return nullptr;
    GfxDevice* device = new GfxDeviceGLES30();
    PrintConsoleLog("Creating OpenGL ES 3.0 graphics device\n");
    return device;
}
