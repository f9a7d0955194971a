// The OpenGL ES device's registration (see Core/Startup/EngineModules.def):
// it makes the devices of renderer types 8 and 11 and the programs of
// "!!GLES" and "!!GLES3" texts.

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"

namespace
{
GfxDevice* CreateGLESDeviceOfRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES30 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20();
}

// The two program hooks share one factory, since the same class compiles both kinds of text.
void StartGfxDeviceGLES()
{
    GetGLES20DeviceFactoryHook().Install(&CreateGLESDeviceOfRenderer);
    GetPresentCaptureHook().Install(&CaptureGLESFrameForPresent);
    GetPresentNotifyHook().Install(&NotifyPresentOfCurrentDevice);
    GetGLES30DeviceFactoryHook().Install(&CreateGLESDeviceOfRenderer);
    GetGLES3GpuProgramFactoryHook().Install(&CreateGlslGpuProgramGLES);
    GetGLESGpuProgramFactoryHook().Install(&CreateGlslGpuProgramGLES);
}

// Undoes the start in reverse order, naming the same function for each hook. A hook added above
// needs its counterpart here, or it keeps pointing at this code after the stop.
void StopGfxDeviceGLES()
{
    GetGLESGpuProgramFactoryHook().Uninstall(&CreateGlslGpuProgramGLES);
    GetGLES3GpuProgramFactoryHook().Uninstall(&CreateGlslGpuProgramGLES);
    GetGLES30DeviceFactoryHook().Uninstall(&CreateGLESDeviceOfRenderer);
    GetPresentNotifyHook().Uninstall(&NotifyPresentOfCurrentDevice);
    GetPresentCaptureHook().Uninstall(&CaptureGLESFrameForPresent);
    GetGLES20DeviceFactoryHook().Uninstall(&CreateGLESDeviceOfRenderer);
}
}

// Only declares the pair; no hook is set until the start function runs.
void RegisterEngineModule_GfxDeviceGLES()
{
    DeclareEngineModule({"GfxDeviceGLES", &StartGfxDeviceGLES, &StopGfxDeviceGLES});
}
