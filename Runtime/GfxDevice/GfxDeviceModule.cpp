// The graphics device interface's registration (see Core/Startup/EngineModules.def).
// The device itself is made by the platform's start-up (StartGraphicsDevice),
// which installs the engine's device services once it exists.

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"

namespace
{
void CleanupGfxDeviceModule()
{
    DestroyGfxDevice();
    CleanupBuiltinShaderParamNames();
}

void StartGfxDevice()
{
    // The device goes before the logger's and the pools' tables, which it may still use.
    AddRuntimeInitializeAndCleanup(nullptr, &CleanupGfxDeviceModule, kRuntimeOrderPoolUsers);
}

// The cleanup has no start step (the platform makes the device), so the stop
// runs it itself.
void StopGfxDevice()
{
    RemoveRuntimeInitializeAndCleanup(nullptr, &CleanupGfxDeviceModule);
    CleanupGfxDeviceModule();
}
}

void RegisterEngineModule_GfxDevice()
{
    DeclareEngineModule({"GfxDevice", &StartGfxDevice, &StopGfxDevice});
}
