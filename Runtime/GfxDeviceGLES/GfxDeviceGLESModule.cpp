// The OpenGL ES device's registration (see Core/Startup/EngineModules.def):
// it makes the devices of renderer types 8 and 11 and the programs of
// "!!GLES" and "!!GLES3" texts.

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"

namespace
{
GfxDevice* CreateGLESDeviceOfRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES30 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20();
}
}

void RegisterEngineModule_GfxDeviceGLES()
{
    SetGfxDeviceFactory(kGfxRendererOpenGLES20, &CreateGLESDeviceOfRenderer);
    SetPresentCaptureCallback(&CaptureGLESFrameForPresent);
    SetPresentNotifyCallback(&NotifyPresentOfCurrentDevice);
    SetGfxDeviceFactory(kGfxRendererOpenGLES30, &CreateGLESDeviceOfRenderer);
    SetGpuProgramFactory(kGpuProgramKindGLES3, &CreateGlslGpuProgramGLES);
    SetGpuProgramFactory(kGpuProgramKindGLES, &CreateGlslGpuProgramGLES);
}
