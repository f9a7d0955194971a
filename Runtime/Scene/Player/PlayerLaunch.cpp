/*
 * Brings the player up step by step, runs its frames and takes it down. A launch step answers 0
 * or, after printing a reason, 1, and PlayerLaunchEngine stops at the first failure, so the first
 * level loads only once both start-up steps have succeeded. PlayerRunFrameLoop then runs frames
 * until the input manager reports a quit, the termination flag is set or the frame limit is
 * reached; only the first two call CleanupPlayer.
 */
#include "Runtime/Scene/Player/PlayerLaunch.h"

#include <csignal>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Threads/HighResolutionClock.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Player/FrameRate.h"
#include "Runtime/Scene/Player/PlayerLoop.h"
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"
#include "Runtime/Scene/Player/PlayerStartup.h"

namespace
{
// A volatile sig_atomic_t may be written from a signal handler while the loop reads it, which is
// why RequestPlayerTermination does nothing but store to it.
volatile sig_atomic_t s_TerminationRequested = 0;

int FailLaunch(const char* reason)
{
    PrintConsoleLog("   %s\n", reason);
    return 1;
}

bool IsQuitRequested()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->ShouldQuit();
}
}

int PlayerLaunchNoGraphics(const EngineString& applicationFolder)
{
    const EngineString dataFolder = JoinPath(applicationFolder, "Data");
    // The player reads the settings "mainData" brings. No graphics device
    // reports itself present here, so loading never applies the cursor.
    SetPlayerSettingsAccess(&GetManagerPlayerSettingsAccess());
    // The runtime registers every internal call before any assembly loads;
    // the engine's start-up loads the assemblies with the managers.
    if (!GetScriptingServices().StartManagedRuntime(JoinPath(dataFolder, "Managed").c_str()))
        return FailLaunch("mono intialization failed");
    if (!PlayerInitEngineNoGraphics(dataFolder, applicationFolder))
        return FailLaunch("engine intialization failed");
    return 0;
}

int PlayerLaunchGraphics(PlayerGraphicsDeviceStarter startGraphicsDevice)
{
    if (startGraphicsDevice != nullptr && !startGraphicsDevice())
        return FailLaunch("gfx device intialization failed");
    if (!PlayerInitEngineGraphics())
        return FailLaunch("gfx intialization failed");
    return 0;
}

void PlayerLaunchFirstLevel()
{
    LoadFirstLevel();
    GetGfxDeviceServices().EndFrameStats();
}

int PlayerLaunchEngine(const EngineString& applicationFolder, PlayerGraphicsDeviceStarter startGraphicsDevice)
{
    int exitCode = PlayerLaunchNoGraphics(applicationFolder);
    if (exitCode == 0)
        exitCode = PlayerLaunchGraphics(startGraphicsDevice);
    if (exitCode != 0)
        return exitCode;
    PlayerLaunchFirstLevel();
    PlayerSendApplicationFocus(true);
    return 0;
}

int PlayerRunFrameLoop(bool batchMode, int maxFrames)
{
    int frames = 0;
    while (maxFrames < 0 || frames < maxFrames)
    {
        // Tested between frames, so a request never cuts a running frame short.
        if (s_TerminationRequested)
        {
            CleanupPlayer(true);
            return 0;
        }
        const uint64_t frameStart = GetHighResolutionTicks();
        if (GetPlayerPause() == kPlayerRunning)
        {
            PlayerLoop(batchMode, !batchMode, nullptr);
            // Paused rounds are not counted, so a pause does not use up maxFrames.
            ++frames;
            // Tested before the frame limit, so a quit in the last allowed frame still gets its
            // cleanup.
            if (IsQuitRequested())
            {
                CleanupPlayer(true);
                return 0;
            }
        }
        // Batch mode runs its frames back to back, but a paused player sleeps in either mode,
        // otherwise the loop would spin.
        if (!batchMode || GetPlayerPause() != kPlayerRunning)
        {
            // The display link fires every interval-th refresh of a 60 Hz screen.
            const double period = GetDisplayLinkIntervalAtCreation(GetTargetFrameRate()) / 60.0;
            // With no target set the interval is 2 refreshes, a period of about 33.3 ms: a frame
            // that took 10 ms sleeps for the remaining 23.3 ms, one slower than the period not at
            // all.
            const double spent = TicksToNanoseconds(GetHighResolutionTicks() - frameStart) * 1e-9;
            if (spent < period)
                Thread::Sleep(period - spent);
        }
    }
    return 0;
}

void RequestPlayerTermination()
{
    s_TerminationRequested = 1;
}

bool IsPlayerTerminationRequested()
{
    return s_TerminationRequested != 0;
}
