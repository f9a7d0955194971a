// The threaded device's registration (see Core/Startup/EngineModules.def):
// start-up makes the device client through it when the worker thread is asked for.

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

namespace
{
void StartGfxDeviceThreaded()
{
    GetGfxDeviceClientFactoryHook().Install(&CreateDeviceClient);
}

void StopGfxDeviceThreaded()
{
    GetGfxDeviceClientFactoryHook().Uninstall(&CreateDeviceClient);
}
}

void RegisterEngineModule_GfxDeviceThreaded()
{
    DeclareEngineModule({"GfxDeviceThreaded", &StartGfxDeviceThreaded, &StopGfxDeviceThreaded});
}
