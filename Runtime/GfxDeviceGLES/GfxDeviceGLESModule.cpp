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

void StartGfxDeviceGLES()
{
    SetGfxDeviceFactory(kGfxRendererOpenGLES20, &CreateGLESDeviceOfRenderer);
    GetPresentCaptureHook().Install(&CaptureGLESFrameForPresent);
    GetPresentNotifyHook().Install(&NotifyPresentOfCurrentDevice);
    SetGfxDeviceFactory(kGfxRendererOpenGLES30, &CreateGLESDeviceOfRenderer);
    SetGpuProgramFactory(kGpuProgramKindGLES3, &CreateGlslGpuProgramGLES);
    SetGpuProgramFactory(kGpuProgramKindGLES, &CreateGlslGpuProgramGLES);
}

void StopGfxDeviceGLES()
{
    SetGpuProgramFactory(kGpuProgramKindGLES, nullptr);
    SetGpuProgramFactory(kGpuProgramKindGLES3, nullptr);
    SetGfxDeviceFactory(kGfxRendererOpenGLES30, nullptr);
    GetPresentNotifyHook().Uninstall(&NotifyPresentOfCurrentDevice);
    GetPresentCaptureHook().Uninstall(&CaptureGLESFrameForPresent);
    SetGfxDeviceFactory(kGfxRendererOpenGLES20, nullptr);
}
}

void RegisterEngineModule_GfxDeviceGLES()
{
    DeclareEngineModule({"GfxDeviceGLES", &StartGfxDeviceGLES, &StopGfxDeviceGLES});
}
