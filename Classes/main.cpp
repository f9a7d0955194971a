#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"

#include <csignal>
#include <cstdlib>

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

// "-frames <n>": stop after n frames (-1, the default, runs until stopped).
int GetFrameLimit()
{
    const EngineString value = GetArgumentValue("frames");
    if (value.empty())
        return -1;
    char* end = nullptr;
    const long frames = strtol(value.c_str(), &end, 10);
    return end != value.c_str() && *end == 0 && frames > 0 && frames < 0x7FFFFFFF ? static_cast<int>(frames) : -1;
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
    // "-dumpframes <folder>": every presented frame is written there as
    // frame_00000.png, frame_00001.png, ... so a person can look at them.
    const EngineString dumpFolder = GetArgumentValue("dumpframes");
    if (!dumpFolder.empty())
        SetGLESFrameDumpFolder(dumpFolder.c_str());
    int exitCode = PlayerLaunchEngine(GetApplicationContentsPath(), &StartPlayerGraphicsDevice);
    if (exitCode == 0)
        exitCode = PlayerRunFrameLoop(batchMode, GetFrameLimit());

    EngineRuntimeShutdown();
    DestroyMainGLESContext();
    return exitCode;
}
