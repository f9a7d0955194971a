#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"

#include <csignal>

namespace
{
void OnTerminationSignal(int)
{
    RequestPlayerTermination();
}

// The rendering API the platform can make a context for, then its device.
// Headless here: an EGL surfaceless display on Mesa, batch mode or not.
bool StartPlayerGraphicsDevice()
{
    if (OrvixSelectedRenderingAPI() == 0 && !SelectRenderingAPI())
        return false;
    return StartGraphicsDevice(OrvixSelectedRenderingAPI());
}
}

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    SetCommandLine(argc, argv);
    // A peer closing a socket must not end the process.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, OnTerminationSignal);
    signal(SIGINT, OnTerminationSignal);

    // "batchmode" runs without a display: no rendering, frames as fast as they come.
    const bool batchMode = IsBatchmode();
    int exitCode = PlayerLaunchEngine(GetApplicationContentsPath(), &StartPlayerGraphicsDevice);
    if (exitCode == 0)
        exitCode = PlayerRunFrameLoop(batchMode, -1);

    EngineRuntimeShutdown();
    DestroyMainGLESContext();
    return exitCode;
}
