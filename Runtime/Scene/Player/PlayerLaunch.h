#pragma once
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The shell's part of the player's life, as far as the engine offers it
// today: launch, the frame loop with its quit check, and termination. The
// application controller calls the same entry points in the same order.
// Each function returns the process exit code the shell ends with.

// The platform's creation of the graphics device, between the engine's
// start-up without and with graphics. False when no device could be made.
typedef bool (*PlayerGraphicsDeviceStarter)();

// Launch: the "Data" folder of the application folder, engine start-up
// without graphics, the graphics device (none without a starter: headless),
// start-up with graphics, the first level and focus. A failure prints
// "   <reason>\n" after the failing step's own line and answers 1; a device
// that cannot be made gives "gfx device intialization failed".
[[nodiscard]] int PlayerLaunchEngine(const EngineString& applicationFolder, PlayerGraphicsDeviceStarter startGraphicsDevice = nullptr);

// The steps of PlayerLaunchEngine, for a shell that runs them at different
// moments: the managed runtime and the engine without graphics; the device
// and the engine's graphics; the first level and the end of start-up for
// the device's statistics. The first two answer the exit code as above.
int PlayerLaunchNoGraphics(const EngineString& applicationFolder);
int PlayerLaunchGraphics(PlayerGraphicsDeviceStarter startGraphicsDevice);
void PlayerLaunchFirstLevel();

// Runs frames until a script requests the quit (CleanupPlayer(true), answer
// 0), termination is requested (the same), or maxFrames frames ran (answer
// 0 without cleanup; -1: no limit). No frame runs while the player is paused.
// Outside batch mode frames are paced like the display link at 60 Hz.
int PlayerRunFrameLoop(bool batchMode, int maxFrames);

// Async-signal-safe: asks the frame loop to clean up and end.
void RequestPlayerTermination();
bool IsPlayerTerminationRequested();
