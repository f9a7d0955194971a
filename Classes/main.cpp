#include <csignal>
#include <cstdlib>
#include <memory>

#include "Classes/InputEventFile.h"
#include "Classes/OrvixAppController.h"
#include "Classes/Orvix/WWWConnection.h"
#include "Classes/ShellEntry.h"
#include "Platform/UIKit/OrvixGLES.h"
#include "Platform/UIKit/UIApplication.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/iOSPlatform/CrashReports.h"
#include "Runtime/iOSPlatform/GameControllers.h"
#include "Runtime/iOSPlatform/MotionSensors.h"
#include "Runtime/iOSPlatform/PlayerEntryPoints.h"
#include "Runtime/iOSPlatform/ShellServiceAdapters.h"
#include "Runtime/Scene/Player/RepeatableRun.h"

namespace
{
// "-frames <n>": the run ends after n presented frames (0, the default, runs until stopped).
int GetFrameLimit()
{
    const EngineString value = GetArgumentValue("frames");
    if (value.empty())
        return 0;
    char* end = nullptr;
    const long frames = strtol(value.c_str(), &end, 10);
    return end != value.c_str() && *end == 0 && frames > 0 && frames < 0x7FFFFFFF ? static_cast<int>(frames) : 0;
}

class PlayerAppController : public OrvixAppController
{
public:
    explicit PlayerAppController(int frameLimit) : m_FrameLimit(frameLimit) {}

    void callbackPresent(const OrvixFrameStats& stats) override
    {
        OrvixAppController::callbackPresent(stats);
        if (m_FrameLimit > 0 && GetPresentedFrameCount() >= m_FrameLimit)
            UIApplication::RequestTermination();
    }

private:
    int m_FrameLimit;
};
}

int main(int argc, char** argv)
{
    InstallUncaughtExceptionHandler();
    InitPlatformEarly();
    PlayerEarlyInit(argc, argv);
    // Before the script runtime, which chains to the handlers it finds.
    (void)StartCrashReporter();
    RegisterMonoModules();
    LoadGameControllerSupport();
    // No gyroscope or device-motion updates in this player.
    SetGyroscopeSupport(false);
    // A peer closing a socket must not end the process.
    signal(SIGPIPE, SIG_IGN);
    if (!InstallShellServices())
        return 1;
    // Without it web requests end with an error at once; the rest still runs.
    const bool webRequests = InstallWWWConnection();

    // "-dumpframes <folder>": every presented frame is written there as
    // frame_00000.png, frame_00001.png, ... so a person can look at them.
    // Engine texts read here are freed before the application loop: its
    // termination ends the engine's memory manager.
    {
        const EngineString dumpFolder = GetArgumentValue("dumpframes");
        if (!dumpFolder.empty())
            SetGLESFrameDumpFolder(dumpFolder.c_str());
    }

    // "-fixedstep <seconds>" and "-seed <n>": a run that repeats itself
    // exactly (Runtime/Scene/Player/RepeatableRun.h).
    if (!ApplyFixedStepOption(GetArgumentValue("fixedstep").c_str()) || !ApplySeedOption(GetArgumentValue("seed").c_str()))
        return 1;

    // The application loop: launch, activation, frames from the display
    // link until SIGINT or SIGTERM (or the frame limit), then termination
    // through the life cycle.
    PlayerAppController controller(GetFrameLimit());
    // "-inputevents <file>": touches, keyboard, sensors and the rest played
    // into the frames (Classes/InputEventFile.h says how).
    {
        const EngineString inputEvents = GetArgumentValue("inputevents");
        if (!inputEvents.empty())
        {
            std::unique_ptr<InputEventPlayer> events(new InputEventPlayer());
            if (!events->Load(inputEvents.c_str()))
                return 1;
            controller.setInputEvents(std::move(events));
        }
    }
    UIApplicationMain(argc, argv, &controller);
    if (webRequests)
        UninstallWWWConnection();
    UninstallShellServices();
    DestroyMainGLESContext();
    return 0;
}
