// The Metal device's registration (see Core/Startup/EngineModules.def): it
// makes the device of renderer type 16 and the programs of "metal_vs" and
// "metal_fs" texts.

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"

namespace
{
GfxDevice* CreateMetalDeviceOfRenderer(int)
{
    return CreateGfxDeviceMetal();
}

void StartGfxDeviceMetal()
{
    GetMetalDeviceFactoryHook().Install(&CreateMetalDeviceOfRenderer);
    GetMetalGpuProgramFactoryHook().Install(&CreateGpuProgramMetal);
}

void StopGfxDeviceMetal()
{
    GetMetalGpuProgramFactoryHook().Uninstall(&CreateGpuProgramMetal);
    GetMetalDeviceFactoryHook().Uninstall(&CreateMetalDeviceOfRenderer);
}
} // namespace

void RegisterEngineModule_GfxDeviceMetal()
{
    DeclareEngineModule({"GfxDeviceMetal", &StartGfxDeviceMetal, &StopGfxDeviceMetal});
}
