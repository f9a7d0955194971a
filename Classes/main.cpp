#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Runtime/Core/Utilities/Folders.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <csignal>

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    SetCommandLine(argc, argv);
    // A peer closing a socket must not end the process.
    signal(SIGPIPE, SIG_IGN);

    int exitCode = 0;
    const EngineString mainData = JoinPath(GetAppDataPath(), "mainData");
    if (!FileExists(mainData.c_str()))
    {
        ErrorString("No mainData file was found, quitting player!");
        PrintConsoleLog("   %s\n", "engine intialization failed");
        exitCode = 1;
    }

    EngineRuntimeShutdown();
    return exitCode;
}
