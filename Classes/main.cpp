#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "Classes/InputEventFile.h"
#include "Classes/OrvixAppController.h"
#include "Classes/PlayerConsole.h"
#include "Classes/PlayerOptions.h"
#include "Platform/SoundKit/FMODNullOutput.h"
#include "Classes/Orvix/WWWConnection.h"
#include "Classes/ShellEntry.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Platform/UIKit/Display/NativeWindow.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/RandomState.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/iOSPlatform/Services/CrashReports.h"
#include "Runtime/iOSPlatform/Input/GameControllers.h"
#include "Runtime/iOSPlatform/Input/MotionSensors.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Runtime/iOSPlatform/Services/ShellServiceAdapters.h"

namespace
{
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

// Makes the frame folder; false (said with its name) when it cannot be made.
bool MakeFrameFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && std::filesystem::is_directory(folder, error))
        return true;
    fprintf(stderr, "orvix-player: cannot make the frame folder '%s': %s\n", folder.c_str(),
            error ? error.message().c_str() : "not a folder");
    return false;
}

// The WAV writer opens its file only when the sound system starts, and a
// sound system that cannot start leaves the game running silent: a file that
// cannot be written ends the run before it starts, as the frame folder does.
// A header's worth of bytes is written and flushed: a file that opens on a
// full disk is refused here too.
bool CanWriteAudioFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "wb");
    int error = errno;
    if (file != nullptr)
    {
        const char header[44] = {};
        const bool written = fwrite(header, sizeof(header), 1, file) == 1 && fflush(file) == 0;
        error = errno;
        if (fclose(file) == 0 && written)
            return true;
        if (written)
            error = errno;
    }
    fprintf(stderr, "orvix-player: cannot write the audio file '%s': %s\n", path.c_str(), strerror(error));
    return false;
}
}

int main(int argc, char** argv)
{
    PlayerOptions options;
    std::string usageError;
    if (!ParsePlayerOptions(argc, argv, options, usageError))
    {
        fprintf(stderr, "orvix-player: %s\nRun '%s -help' for the list of options.\n", usageError.c_str(), argv[0]);
        return kPlayerExitUsage;
    }
    if (options.help)
    {
        fputs(PlayerUsageText(argv[0]).c_str(), stdout);
        return kPlayerExitNormal;
    }
    if (!options.dumpFolder.empty() && !MakeFrameFolder(options.dumpFolder))
        return kPlayerExitFailure;
    if (!options.dumpAudio.empty() && !CanWriteAudioFile(options.dumpAudio))
        return kPlayerExitFailure;

    // "-dumpaudio <file.wav>": the mix goes to the WAV writer, whatever ORVIX_AUDIO_OUTPUT says.
    FMODNullOutput::DeviceSettings sound = FMODNullOutput::GetDeviceSettings();
    if (!options.dumpAudio.empty() && !FMODNullOutput::SelectOutput(("wav:" + options.dumpAudio).c_str(), sound))
        return kPlayerExitUsage;
    // Under "-fixedstep" the mix follows game time: each frame mixes one
    // step's worth, so two runs mix the same samples whatever the machine's
    // speed. A sound card keeps its own clock.
    if (options.hasFixedStep && !sound.soundCard)
        sound.pacing = FMODNullOutput::kPacingFixedStep;
    FMODNullOutput::SetDeviceSettings(sound);

    InstallUncaughtExceptionHandler();
    InitPlatformEarly();
    SetVerboseLogging(options.verbose);
    InstallPlayerConsole();
    PlayerEarlyInit(argc, argv);
    // Before the script runtime, which chains to the handlers it finds.
    (void)StartCrashReporter();
    RegisterMonoModules();
    LoadGameControllerSupport();
    // No gyroscope or device-motion updates in this player.
    SetGyroscopeSupport(false);
    // A peer closing a socket must not end the process, nor a file-size
    // limit: a write past it fails, and the writer says so.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    if (!InstallShellServices())
        return kPlayerExitFailure;
    // Without it web requests end with an error at once; the rest still runs.
    const bool webRequests = InstallWWWConnection();

    // Every presented frame is written to the dump folder as
    // frame_00000.png, frame_00001.png, ... so a person can look at them.
    if (!options.dumpFolder.empty())
    {
        SetGLESFrameDumpFolder(options.dumpFolder.c_str());
        SetGLESFrameDumpFirst(options.dumpFrom);
    }

    // "-threadedgfx": start-up makes the device client, whose worker thread
    // owns the OpenGL ES device; without it the device is made directly.
    if (options.threadedGfx)
        SetGfxClientRequest(kGfxClientThreaded);

    // "-fixedstep <seconds>" and "-seed <n>": a run that repeats itself
    // exactly. Every frame advances game time by the step, and the engine's
    // random state starts from the seed instead of the clock.
    if (options.hasFixedStep && !SetFixedFrameStep(static_cast<float>(options.fixedStep)))
        return kPlayerExitUsage;
    if (options.hasSeed)
        InitializeRandomState(*GetGlobalRandomState(), options.seed);
    // Nothing in such a run waits for the clock: frames follow each other at once.
    if (options.batchmode && options.hasFixedStep)
        NSRunLoop::Main().SetUnpacedRefresh(true);

    // The application loop: launch, activation, frames from the display
    // link until SIGINT or SIGTERM (or the frame limit), then termination
    // through the life cycle.
    PlayerAppController controller(options.frames);
    // A window when a display exists; batch mode stays headless.
    if (!options.batchmode)
    {
        int width = 0;
        int height = 0;
        GetHeadlessDisplaySize(width, height);
        // Without a display (said once) the player runs headless.
        (void)OpenNativeWindow(width, height, "orvix-player");
    }
    // Touches, keyboard, sensors and the rest played into the frames
    // (Classes/InputEventFile.h says how).
    if (!options.inputEvents.empty())
    {
        std::unique_ptr<InputEventPlayer> events(new InputEventPlayer());
        if (!events->Load(options.inputEvents.c_str()))
            return kPlayerExitFailure;
        controller.setInputEvents(std::move(events));
    }
    UIApplicationMain(argc, argv, &controller);
    if (webRequests)
        UninstallWWWConnection();
    UninstallShellServices();
    DestroyMainGLESContext();
    CloseNativeWindow();
    UninstallPlayerConsole();
    // The frames or the mix asked for were not all written: not a normal end.
    const std::string dumpFailure = GetGLESFrameDumpFailure();
    if (!dumpFailure.empty())
    {
        fprintf(stderr, "orvix-player: the frame %s; the frames after it were not written\n", dumpFailure.c_str());
        return kPlayerExitFailure;
    }
    const std::string audioFailure = options.dumpAudio.empty() ? std::string() : FMODNullOutput::GetOutputFailure();
    if (!audioFailure.empty())
    {
        fprintf(stderr, "orvix-player: %s; the rest of the mix was not written\n", audioFailure.c_str());
        return kPlayerExitFailure;
    }
    return kPlayerExitNormal;
}
