#pragma once

#include "Runtime/Core/Startup/EngineService.h"

// The player entry points: how the application shell drives the engine.
// All run on the main thread. A start-up step that fails prints
// "   <reason>\n" to the console and ends the process with exit code 1; a
// script's quit ends it with exit code 0 after the frame that asked. From
// PlayerEarlyInit on, a reported fatal error (ExitAfterFatalError) ends it
// the way a failed start-up step does.

// The first engine call: the engine runtime's start-up, then the command line.
void PlayerEarlyInit(int argc, const char* const* argv);
// The managed runtime on "<bundle>/Data/Managed", then the engine without
// graphics on "<bundle>/Data", then the screen's orientations from the
// player settings. Returns only on success.
void PlayerInitNoGraphics(const char* bundlePath);
// The screen manager's autorotation permissions from the player settings'
// allowed flags, then a request for the default orientation (setting 0-3 a
// fixed one, 4 automatic rotation; others request nothing).
void ConfigureScreenOrientations();
// The graphics device for the selected rendering API, the delegate's
// callbackGfxInited, the engine's graphics. Returns only on success.
void PlayerInitGraphics();
// The first level, then the device's start-up-finished step.
void PlayerStartFirstLevel();
// One frame: PlayerLoopStep with batch mode off.
void PlayerLoopOnce();
// One PlayerLoop (rendering exactly when not in batch mode); then, when a
// script asked to quit, the player's cleanup, the runtime's shutdown and
// exit code 0.
void PlayerLoopStep(bool batchMode);
// The player's cleanup (OnApplicationQuit to the scripts) and the runtime's shutdown.
void PlayerShutdown();
// Ends the process with the exit code at once: output flushed, no exit
// handlers and no cleanup (the unhandled-exception path).
[[noreturn]] void PlayerExitAtOnce(int exitCode);

void PlayerSetFocus(bool focused);
// Pause state 2 (paused by the platform) or 0, then the preferences are written.
void PlayerSetPaused(bool paused);
// True exactly in pause state 2.
bool PlayerIsPaused();
// OnApplicationPause(true) and OnApplicationPause(false) to every active game object.
void PlayerSendPauseTrue();
void PlayerSendPauseFalse();

// The movie hooks: the first starts a full-screen movie (path or URL, the
// background colour as 0-1 floats, the engine's control and scaling modes),
// the second ends the playing one. Installed by the shell's movie player;
// empty for none.
typedef void (*PlayMovieHook)(const char* path, float r, float g, float b, float a, int controlMode, int scalingMode);
typedef void (*StopMovieHook)();
EngineHookSlot<PlayMovieHook>& GetPlayMovieHook();
EngineHookSlot<StopMovieHook>& GetStopMovieHook();
// Starts a movie through the first hook; false when none is registered.
bool InvokePlayMovieHook(const char* path, float r, float g, float b, float a, int controlMode, int scalingMode);
// Ends a playing full-screen movie (the second hook) when one is registered.
void InvokeResignActiveCallback();

// The input step before every rendered frame, while the player runs.
void PlayerPreFrameInput();

// The engine's target frame rate for the display link: 30 below 1, at most 60.
int GetDisplayLinkTargetFrameRate();

// Player settings the shell reads (0 or false before the settings load).
int GetAppInBackgroundBehavior();
bool GetDisableDepthAndStencil();
// Whether rotations animate (the settings' OS autorotation switch).
bool GetUseAnimatedAutorotation();
// The activity indicator's style; negative shows none.
int GetActivityIndicatorStyle();
int GetTargetResolutionSetting();
int GetAccelerometerFrequency();
