#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"

#include <csignal>

namespace
{
void OnTerminationSignal(int)
{
    RequestPlayerTermination();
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
    int exitCode = PlayerLaunchEngine(GetApplicationContentsPath());
    if (exitCode == 0)
        exitCode = PlayerRunFrameLoop(batchMode, -1);

    EngineRuntimeShutdown();
    return exitCode;
}
