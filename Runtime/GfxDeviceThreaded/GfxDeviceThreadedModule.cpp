// The threaded device's registration (see Core/Startup/EngineModules.def):
// start-up makes the device client through it when the worker thread is asked for.

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

void RegisterEngineModule_GfxDeviceThreaded()
{
    SetGfxDeviceClientFactory(&CreateDeviceClient);
}
