#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Utilities/Environment/CommandLine.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Player/BroadcastMessages.h"
#include "Runtime/Scene/Player/FrameRate.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Player/PlayerLoop.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iOSPlatform/Services/HardwareStatistics.h"
#include "Runtime/iOSPlatform/Input/MotionSensors.h"
#include "Runtime/iOSPlatform/Services/PlayerPrefs.h"
#include "Runtime/iOSPlatform/Display/RenderingCallbacks.h"
#include "Runtime/iOSPlatform/Input/TouchInput.h"

namespace
{
// The first file of the bundle's data folder that could not be read. Files
// elsewhere (downloaded bundles, caches) are the scripts' business.
struct DataFolderFailure
{
    std::mutex mutex;
    char dataFolder[1024] = {};
    char unreadableFile[1024] = {};
};
DataFolderFailure s_DataFailure;

void NoteUnreadableSerializedFile(const char* path)
{
    std::lock_guard<std::mutex> lock(s_DataFailure.mutex);
    const size_t folderLength = strlen(s_DataFailure.dataFolder);
    if (s_DataFailure.unreadableFile[0] != '\0' || folderLength == 0 || path == nullptr ||
        strncmp(path, s_DataFailure.dataFolder, folderLength) != 0 || path[folderLength] != '/')
        return;
    snprintf(s_DataFailure.unreadableFile, sizeof(s_DataFailure.unreadableFile), "%s", path);
}

void WatchDataFolder(const EngineString& dataFolder)
{
    std::lock_guard<std::mutex> lock(s_DataFailure.mutex);
    snprintf(s_DataFailure.dataFolder, sizeof(s_DataFailure.dataFolder), "%s", dataFolder.c_str());
    s_DataFailure.unreadableFile[0] = '\0';
    GetUnreadableSerializedFileHandlerHook().Install(&NoteUnreadableSerializedFile);
}

// Damaged data ends the run: whatever else was logged, the last line names the file.
bool PrintDataFailure()
{
    std::lock_guard<std::mutex> lock(s_DataFailure.mutex);
    if (s_DataFailure.unreadableFile[0] == '\0')
        return false;
    PrintConsoleLog("The data file \"%s\" cannot be read; the player stops.\n", s_DataFailure.unreadableFile);
    return true;
}

bool HasDataFailure()
{
    std::lock_guard<std::mutex> lock(s_DataFailure.mutex);
    return s_DataFailure.unreadableFile[0] != '\0';
}

// Start-up failures and fatal errors have printed their line; the process ends here.
[[noreturn]] void ExitAfterFailure(int exitCode)
{
    fflush(stdout);
    exit(exitCode);
}

void ExitIfLaunchFailed(int exitCode)
{
    if (exitCode == 0)
        return;
    PrintDataFailure();
    ExitAfterFailure(exitCode);
}

[[noreturn]] void ExitNamingMissingAssembly(const EngineString& assembly)
{
    PrintConsoleLog("The managed assembly \"%s\" is missing; the player stops.\n", assembly.c_str());
    ExitAfterFailure(1);
}

// Without the engine's assembly no script can run, and without a game
// assembly the data lists its scripts are missing: a start-up failure, said
// with the file it looked for (after the engine's own start-up, whose
// failures come first). The script manager itself passes over a listed game
// assembly whose file is absent.
void ExitIfAssemblyMissing(const EngineString& dataFolder)
{
    const EngineString managed = JoinPath(dataFolder, "Managed");
    const EngineString engine = JoinPath(managed, "OrvixEngine.dll");
    if (!FileExists(engine.c_str()))
        ExitNamingMissingAssembly(engine);
    const MonoManager* scripts = GetMonoManagerPtr();
    if (scripts == nullptr)
        return;
    // Index 1 is the placeholder that is never loaded.
    for (size_t i = 2; i < scripts->m_AssemblyNames.size(); ++i)
    {
        const EngineString& name = scripts->m_AssemblyNames[i];
        const EngineString assembly = JoinPath(managed, name);
        if (!name.empty() && !FileExists(assembly.c_str()))
            ExitNamingMissingAssembly(assembly);
    }
}

bool StartDeviceAndTellDelegate()
{
    if (!StartGraphicsDevice(OrvixSelectedRenderingAPI()))
        return false;
    NotifyGfxInited();
    return true;
}
}

void ConfigureScreenOrientations()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    ScreenServices& screen = GetScreenServices();
    screen.SetIsOrientationEnabled(1, settings->allowedAutorotateToPortrait);
    screen.SetIsOrientationEnabled(2, settings->allowedAutorotateToPortraitUpsideDown);
    screen.SetIsOrientationEnabled(8, settings->allowedAutorotateToLandscapeRight);
    screen.SetIsOrientationEnabled(4, settings->allowedAutorotateToLandscapeLeft);
    // Setting 0 portrait, 1 upside down, 2 landscape right, 3 landscape left, 4 automatic.
    const int kRequestedForSetting[] = {1, 2, 4, 3, 5};
    const int setting = settings->defaultScreenOrientation;
    if (setting >= 0 && setting <= 4)
        screen.RequestOrientation(kRequestedForSetting[setting]);
}

void PlayerEarlyInit(int argc, const char* const* argv)
{
    EngineRuntimeStartup();
    SetFatalExitHandler(&ExitAfterFailure);
    SetCommandLine(argc, argv);
}

void PlayerInitNoGraphics(const char* bundlePath)
{
    // The statistics report goes only where the bundle says.
    SetHardwareStatsEndpoint(GetHardwareStatisticsEndpointSetting().c_str());
    const EngineString bundle(bundlePath != nullptr ? bundlePath : "");
    const EngineString dataFolder = JoinPath(bundle, "Data");
    WatchDataFolder(dataFolder);
    ExitIfLaunchFailed(PlayerLaunchNoGraphics(bundle));
    ExitIfAssemblyMissing(dataFolder);
    ConfigureScreenOrientations();
}

void PlayerInitGraphics()
{
    ExitIfLaunchFailed(PlayerLaunchGraphics(&StartDeviceAndTellDelegate));
    InitTouchInput();
    StartMotionSensors();
}

void PlayerStartFirstLevel()
{
    PlayerLaunchFirstLevel();
}

void PlayerLoopOnce()
{
    PlayerLoopStep(false);
}

void PlayerLoopStep(bool batchMode)
{
    PlayerLoop(batchMode, !batchMode, nullptr);
    if (HasDataFailure())
    {
        PlayerShutdown();
        PrintDataFailure();
        ExitAfterFailure(1);
    }
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->ShouldQuit())
        return;
    PlayerShutdown();
    fflush(stdout);
    exit(0);
}

void PlayerExitAtOnce(int exitCode)
{
    // Not exit(): cleanup handlers could wait on the thread that called.
    fflush(stdout);
    fflush(stderr);
    _exit(exitCode);
}

void PlayerShutdown()
{
    // The shell's process ends after this shutdown.
    SetScriptingRuntimeEndsWithProcess(true);
    CleanupPlayer(true);
    CleanupInput();
    EngineRuntimeShutdown();
}

void PlayerSetFocus(bool focused)
{
    PlayerSendApplicationFocus(focused);
}

void PlayerSetPaused(bool paused)
{
    SetPlayerPause(paused ? kPlayerPausedByPlatform : kPlayerRunning);
    // A failed write is reported by the store and must not stop the pause.
    static_cast<void>(PlayerPrefs::Sync());
}

bool PlayerIsPaused()
{
    return GetPlayerPause() == kPlayerPausedByPlatform;
}

void PlayerSendPauseTrue()
{
    BroadcastToActiveGameObjectsBool(kOnApplicationPause, true);
}

void PlayerSendPauseFalse()
{
    BroadcastToActiveGameObjectsBool(kOnApplicationPause, false);
}

ORVIX_DEFINE_HOOK_SLOT(PlayMovie, PlayMovieHook)
ORVIX_DEFINE_HOOK_SLOT(StopMovie, StopMovieHook)

bool InvokePlayMovieHook(const char* path, float r, float g, float b, float a, int controlMode, int scalingMode)
{
    PlayMovieHook play = GetPlayMovieHook().Get();
    if (play == nullptr)
        return false;
    play(path, r, g, b, a, controlMode, scalingMode);
    return true;
}

void InvokeResignActiveCallback()
{
    if (StopMovieHook stop = GetStopMovieHook().Get())
        stop();
}

void PlayerPreFrameInput()
{
    // A paused player takes no input. The touch step runs the emulated mouse.
    if (GetPlayerPause() != kPlayerRunning)
        return;
    UpdateGyroscopeReadings();
    UpdateTouchInput();
}

int GetDisplayLinkTargetFrameRate()
{
    const int target = GetTargetFrameRate();
    if (target < 1)
        return 30;
    return target > 60 ? 60 : target;
}

int GetAppInBackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}

bool GetUseAnimatedAutorotation()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->useOSAutorotation;
}

int GetActivityIndicatorStyle()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->iosShowActivityIndicatorOnLoading : -1;
}

bool GetDisableDepthAndStencil()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

int GetTargetResolutionSetting()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->targetResolution : 0;
}

int GetAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}
