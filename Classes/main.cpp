#include <csignal>

#include "Classes/OrvixAppController.h"
#include "Classes/ShellEntry.h"
#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/iOSPlatform/PlayerEntryPoints.h"
#include "Runtime/iOSPlatform/ShellServiceAdapters.h"

int main(int argc, char** argv)
{
    InitPlatformEarly();
    PlayerEarlyInit(argc, argv);
    RegisterMonoModules();
    // A peer closing a socket must not end the process.
    signal(SIGPIPE, SIG_IGN);
    if (!InstallShellServices())
        return 1;

    // The application loop: launch, activation, frames from the display
    // link until SIGINT or SIGTERM, then termination through the life cycle.
    OrvixAppController controller;
    UIApplicationMain(argc, argv, &controller);
    UninstallShellServices();
    DestroyMainGLESContext();
    return 0;
}
