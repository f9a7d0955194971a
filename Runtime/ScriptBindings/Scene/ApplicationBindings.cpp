// Internal calls of OrvixEngine.Application: levels, quitting, the player's
// state and folders, the outside world, camera and microphone rights, and the
// scripts' log callback.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utilities/Files/Folders.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Environment/VersionNumber.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/Interop/AsyncOperationObjects.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Player/EngineInitialization.h"
#include "Runtime/Scene/Player/FrameRate.h"
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Scripting/UserAuthorization.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
// This system's platform code.
const int kApplicationPlatformCode = 8;

// An operation that is over when it is made: the answer of a request the
// platform decided at once.
class FinishedAsyncOperation : public AsyncOperation
{
public:
    // Done from the first query, with full progress, so a script that waits on the operation goes
    // on without any work being scheduled. RequestUserAuthorization makes one when the platform
    // accepts a request but has no operation to offer.
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }
};

// The engine version without its revision: "5.0.0f4 (rev)" -> "5.0.0f4".
EngineString ApplicationEngineVersionText()
{
    // The cut is at the first space, and the pointer difference is the length kept: in the example
    // above the space is at offset 7, so 7 characters remain. A version text without a space is
    // returned whole.
    const char* full = GetEngineVersionWithRevision();
    const char* space = strchr(full, ' ');
    return space != nullptr ? EngineString(full, space - full) : EngineString(full);
}

// Takes a pointer to a member, so the product name, company name and cloud project id share one
// null check. Without player settings the script gets a string made from an empty EngineString,
// not a null reference.
ScriptingStringPtr PlayerSettingsText(EngineString PlayerSettings::*field)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return ScriptingStringFromEngineString(settings != nullptr ? settings->*field : EngineString());
}

// The logger's hook: every message goes to Application.CallLogCallback
// while the runtime and this thread's domain exist.
void ApplicationForwardLogMessage(const EngineString& message, const EngineString& stackTrace, LogType type)
{
    // The method is looked up again for each message because the logger can report while scripts
    // are not yet, or no longer, able to run. In that case the message is dropped for the callback
    // and nothing is queued for later.
    const ScriptingMethod* method = GetCommonMethodWhileScriptsRun(&CommonScriptingClasses::application_CallLogCallback);
    if (method == nullptr)
        return;
    // The arguments are added by position and must keep the order of CallLogCallback's parameters:
    // message, stack trace, type as an integer, then the thread flag.
    ScriptingInvocation invocation(*method);
    invocation.AddString(message.c_str());
    invocation.AddString(stackTrace.c_str());
    invocation.AddInt(static_cast<int>(type));
    // Tells the managed side whether the message was logged on the main thread, as this hook runs
    // on whichever thread the logger calls it from.
    invocation.AddBoolean(CurrentThreadIsMainThread());
    // An exception thrown by the script's callback is caught in this variable and goes no further.
    // Logging it from here would lead back into this same hook.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
}

// --- Quitting and levels ------------------------------------------------------------------

void Application_CUSTOM_Quit()
{
    GetInputManager().QuitApplication();
}

void Application_CUSTOM_CancelQuit()
{
    GetInputManager().CancelQuitApplication();
}

int Application_Get_Custom_PropLoadedLevel()
{
    return GetLoadedLevelIndex();
}

ScriptingStringPtr Application_Get_Custom_PropLoadedLevelName()
{
    // The return after ORVIX_ICALL_GUARD_END is reached only when the guarded body ended without
    // returning; it gives the script a defined value. The other guarded calls use the same shape
    // with their own fallback.
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(GetLoadedLevelName());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<ManagedClass::AsyncOperation> Application_CUSTOM_LoadLevelAsync(ScriptingStringPtr levelName, int index, bool additive,
                                                     bool mustCompleteNextFrame)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString name = ICallStringToCpp(levelName);
    // These three are filled in by GetLevelLoadPaths. A name takes precedence over an index:
    // "Arena" with index 3 is looked up with -1 in place of the 3, and only an empty name lets the
    // 3 through.
    EngineString levelPath;
    EngineString sharedAssetsPath;
    int resolvedIndex = -1;
    // By name unless an index is given; the error is reported there.
    if (!GetLevelLoadPaths(name, name.empty() ? index : -1, levelPath, sharedAssetsPath, resolvedIndex))
        return nullptr;
    // Checked after the paths are resolved, so an unknown level is still reported when there is no
    // preload manager. Either failure returns null, and the managed caller gets no operation to
    // wait on.
    if (GetPreloadManagerPtr() == nullptr)
        return nullptr;
    const int mode = additive ? LoadLevelOperation::kLoadAdditiveLevel : LoadLevelOperation::kLoadSingleLevel;
    LoadLevelOperation* operation = LoadLevelOperation::LoadLevel(levelPath.c_str(), sharedAssetsPath.c_str(),
                                                                  resolvedIndex, mode, mustCompleteNextFrame);
    // The script receives a managed object around the running operation. The load itself was
    // already started by LoadLevel in the line above, so this step affects only what the script
    // can observe.
    return CreateAsyncOperationObject(operation, kCommon_asyncOperation);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

bool Application_Get_Custom_PropIsLoadingLevel()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    // Asks whether the preload manager has any work, not whether that work is a level. Without a
    // manager nothing can be loading, so the answer is false.
    return preload != nullptr && preload->HasWork();
}

int Application_Get_Custom_PropLevelCount()
{
    return GetLevelCount();
}

// --- Streaming: every level of this player is on disk --------------------------------------

float Application_CUSTOM_GetStreamProgressForLevelByName(ScriptingStringPtr)
{
    // The name is not looked at, so even an unknown level reports full progress; the form that
    // takes an index does check its range.
    return 1.0f;
}

float Application_CUSTOM_GetStreamProgressForLevel(int levelIndex)
{
    // With 4 levels, the indices 0 to 3 give 1 and both -1 and 4 give 0. There is nothing in
    // between, as no level arrives piece by piece.
    return levelIndex >= 0 && levelIndex < GetLevelCount() ? 1.0f : 0.0f;
}

int Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}

bool Application_CUSTOM_CanStreamedLevelBeLoaded(int levelIndex)
{
    // The same range test as the progress call above, so the two agree for every index: progress 1
    // goes with true, progress 0 with false.
    return levelIndex >= 0 && levelIndex < GetLevelCount();
}

bool Application_CUSTOM_CanStreamedLevelBeLoadedByName(ScriptingStringPtr levelName)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString name = ICallStringToCpp(levelName);
    // The levels built into the player are asked first, and index 0 is a valid hit, hence the
    // comparison with >= 0. A name not found there can still belong to a streamed level, which the
    // second query answers.
    if (GetPlayerSettingsAccess().GetLevelIndexByName(name.c_str()) >= 0)
        return true;
    return IsStreamedLevelAvailable(name);
    ORVIX_ICALL_GUARD_END
    return false;
}

// --- State and platform ------------------------------------------------------------------

bool Application_Get_Custom_PropIsPlaying()
{
    return IsPlayModeActive();
}

bool Application_Get_Custom_PropIsEditor()
{
    return false;
}

bool Application_Get_Custom_PropIsWebPlayer()
{
    // Worked out from the platform constant, so it is false for the present code 8. Keeping the
    // comparison instead of a plain false means that this property and get_platform cannot
    // disagree if the constant changes.
    return kApplicationPlatformCode == 3 || kApplicationPlatformCode == 5;
}

ScriptingEnum<ManagedEnum::RuntimePlatform> Application_Get_Custom_PropPlatform()
{
    // The number reaches scripts as a RuntimePlatform value, so the constant has to be the one
    // which that managed enum uses for this system.
    return kApplicationPlatformCode;
}

bool Application_Get_Custom_PropRunInBackground()
{
    return GetRunInBackground();
}

void Application_Set_Custom_PropRunInBackground(bool value)
{
    SetRunInBackground(value);
}

int Application_Get_Custom_PropTargetFrameRate()
{
    return GetTargetFrameRate();
}

void Application_Set_Custom_PropTargetFrameRate(int value)
{
    // The value is handed on as it comes; what zero or a negative rate means is decided by
    // SetTargetFrameRate, not by this binding.
    SetTargetFrameRate(value);
}

ScriptingEnum<ManagedEnum::SystemLanguage> Application_Get_Custom_PropSystemLanguage()
{
    // The platform services answer with a plain number that becomes the managed enum unchanged.
    // The same holds for reachability and install mode: a new value on one side needs its
    // counterpart on the other.
    return GetPlatformShellServices().GetSystemLanguage();
}

ScriptingEnum<ManagedEnum::NetworkReachability> Application_Get_Custom_PropInternetReachability()
{
    return GetPlatformShellServices().GetInternetReachability();
}

ScriptingEnum<ManagedEnum::ThreadPriority> Application_Get_Custom_PropBackgroundLoadingPriority()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    // Reads 0 while there is no preload manager, which a script cannot tell from a manager whose
    // priority is 0.
    return preload != nullptr ? preload->GetLoadingPriority() : 0;
}

void Application_Set_Custom_PropBackgroundLoadingPriority(ScriptingEnum<ManagedEnum::ThreadPriority> priority)
{
    // Without a preload manager the value is dropped and not remembered, so a priority has to be
    // set once the manager exists.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->SetLoadingPriority(priority);
}

bool Application_Get_Custom_PropSubmitAnalytics()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // Missing settings count as no consent to analytics: the answer is true only when the settings
    // are there and say so.
    return settings != nullptr && settings->GetSubmitAnalytics();
}

// --- Objects and screen ------------------------------------------------------------------

void Application_CUSTOM_DontDestroyOnLoad(ScriptingRef<Object> object)
{
    // A reference with no native object behind it is ignored without an error, so only live
    // objects are added to the set that survives a level change.
    if (Object* target = ScriptingObjectToObject(object))
        AddDontDestroyOnLoad(target);
}

void Application_CUSTOM_CaptureScreenshot(ScriptingStringPtr fileName, int superSize)
{
    // Only a request is made here. The converted file name is a temporary that lives until the end
    // of this statement, so the pointer may be used during the call but not kept for a capture
    // that happens later.
    ORVIX_ICALL_GUARD_BEGIN
    GetGfxDeviceServices().RequestScreenshot(ICallStringToCpp(fileName).c_str(), superSize);
    ORVIX_ICALL_GUARD_END
}

// --- Folders and identity ------------------------------------------------------------------

ScriptingStringPtr Application_Get_Custom_PropDataPath()
{
    return ScriptingStringFromEngineString(GetAppDataPath());
}

ScriptingStringPtr Application_Get_Custom_PropStreamingAssetsPath()
{
    return ScriptingStringFromEngineString(GetStreamingAssetsPath());
}

ScriptingStringPtr Application_Get_Custom_PropPersistentDataPath()
{
    return ScriptingStringFromEngineString(GetPersistentDataPath());
}

ScriptingStringPtr Application_Get_Custom_PropTemporaryCachePath()
{
    return ScriptingStringFromEngineString(GetTemporaryCachePath());
}

ScriptingStringPtr Application_Get_Custom_PropEmptyText()
{
    // Bound to three properties in the table below: srcValue, absoluteURL and webSecurityHostUrl.
    // A change made for one of them changes all three, so a property that needs its own answer
    // needs its own function.
    return ScriptingStringNew("");
}

ScriptingStringPtr Application_Get_Custom_PropOrvixVersion()
{
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(ApplicationEngineVersionText());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingStringPtr Application_Get_Custom_PropVersion()
{
    // This is the version of the game's bundle as the platform reports it; the version of the
    // engine is the separate property above.
    return ScriptingStringFromEngineString(GetPlatformShellServices().GetBundleVersion());
}

ScriptingStringPtr Application_Get_Custom_PropBundleIdentifier()
{
    return ScriptingStringFromEngineString(GetPlatformShellServices().GetBundleIdentifier());
}

ScriptingStringPtr Application_Get_Custom_PropProductName()
{
    return PlayerSettingsText(&PlayerSettings::productName);
}

ScriptingStringPtr Application_Get_Custom_PropCompanyName()
{
    return PlayerSettingsText(&PlayerSettings::companyName);
}

ScriptingStringPtr Application_Get_Custom_PropCloudProjectId()
{
    return PlayerSettingsText(&PlayerSettings::cloudProjectId);
}

ScriptingEnum<ManagedEnum::ApplicationInstallMode> Application_Get_Custom_PropInstallMode()
{
    return GetPlatformShellServices().GetInstallMode();
}

bool Application_Get_Custom_PropWebSecurityEnabled()
{
    return false;
}

int Application_CUSTOM_GetBuildOrvixVersion()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    // Gives 0 when no build settings are loaded, so a caller that compares versions should treat 0
    // as unknown and not as a very old build.
    return settings != nullptr ? static_cast<int>(settings->GetNumericVersion()) : 0;
}

int Application_CUSTOM_GetNumericOrvixVersion(ScriptingStringPtr version)
{
    // Parses a version text that the script supplies, where GetBuildOrvixVersion reads the number
    // stored with the build. If the guarded body does not return, the result is 0.
    ORVIX_ICALL_GUARD_BEGIN
    return static_cast<int>(VersionStringToNumber(ICallStringToCpp(version).c_str()));
    ORVIX_ICALL_GUARD_END
    return 0;
}

// --- Outside world ------------------------------------------------------------------------

void Application_CUSTOM_OpenURL(ScriptingStringPtr url)
{
    // The outcome is discarded on purpose with the void cast: the managed call returns nothing, so
    // a script cannot learn from it whether the address was opened.
    ORVIX_ICALL_GUARD_BEGIN
    (void)GetPlatformShellServices().OpenURL(ICallStringToCpp(url).c_str());
    ORVIX_ICALL_GUARD_END
}

// No host page runs scripts here: the call is only logged.
void Application_CUSTOM_Internal_ExternalCall(ScriptingStringPtr script)
{
    // A script text of "Foo()" is logged as "External Call: Foo()". The text is passed as an
    // argument of the format, so percent signs inside it are printed and not interpreted.
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString message = Format("External Call: %s", ICallStringToCpp(script).c_str());
    ReportMessageAtLine(message.c_str(), kLogModeLog, __LINE__);
    ORVIX_ICALL_GUARD_END
}

// Deliberate crashes abort; nothing dereferences null on purpose.
void Application_CUSTOM_CommitSuicide(int mode)
{
    // Modes 0 and 2 both end in abort, and only mode 0 prints a line first; mode 1 goes through
    // the engine's fatal error path with its message. Any other value matches no branch and the
    // call simply returns.
    if (mode == 0)
    {
        printf("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // abort does not promise to write out buffered output, so without this flush the line just
        // printed could be lost when stdout goes to a file or a pipe.
        fflush(stdout);
        abort();
    }
    else if (mode == 1)
        FatalErrorString("Intentionally caused fatal error");
    else if (mode == 2)
        abort();
}

// --- Log callback ------------------------------------------------------------------------

void Application_CUSTOM_SetLogCallbackDefined(bool defined, bool threaded)
{
    // Passing null removes the hook, so with no callback defined the logger does not enter the
    // managed forwarding at all. The threaded flag goes to the logger unchanged; the hook itself
    // only reports which kind of thread it is on.
    SetLogMessageHook(defined ? &ApplicationForwardLogMessage : nullptr, threaded);
}

// --- Camera and microphone rights --------------------------------------------------------

ScriptingRef<ManagedClass::AsyncOperation> Application_CUSTOM_RequestUserAuthorization(ScriptingEnum<ManagedEnum::UserAuthorization> mode)
{
    // There are three outcomes. A refused request returns null; an accepted one with an operation
    // lets the script wait for the user's decision; an accepted one that leaves this pointer null
    // was settled at once and is answered with a finished operation.
    AsyncOperation* operation = nullptr;
    if (!GetPlatformShellServices().RequestUserAuthorization(mode, operation))
        return nullptr;
    return CreateAsyncOperationObject(operation != nullptr ? operation : new FinishedAsyncOperation(),
                                      kCommon_asyncOperation);
}

bool Application_CUSTOM_HasUserAuthorization(ScriptingEnum<ManagedEnum::UserAuthorization> mode)
{
    // Only a status of exactly 1 counts as having the right. Every other status reads as false, so
    // a script cannot tell the reasons apart here. A finished request does not imply the right
    // either, so scripts should ask again after waiting.
    return GetPlatformShellServices().GetUserAuthorizationStatus(mode) == 1;
}

// A script's reply closes the open request but never grants: the rights are the platform's.
void Application_CUSTOM_ReplyToUserAuthorizationRequest(bool, bool remember)
{
    // The first argument is ignored, so a reply of true has the same effect as false; only the
    // remember flag is passed on as the script gave it.
    ReplyToUserAuthorization(false, remember);
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationRequestMode();
}

void RegisterInternalCalls_OrvixEngineApplication()
{
    // The names carry no parameter list, so two overloads could not be told apart by their text;
    // this is why the by-name forms have managed names of their own. Getters and setters are bound
    // under the get_ and set_ names that C# gives to property accessors.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Application::Quit", &Application_CUSTOM_Quit),
        BindInternalCall("OrvixEngine.Application::CancelQuit", &Application_CUSTOM_CancelQuit),
        BindInternalCall("OrvixEngine.Application::get_loadedLevel", &Application_Get_Custom_PropLoadedLevel),
        BindInternalCall("OrvixEngine.Application::get_loadedLevelName", &Application_Get_Custom_PropLoadedLevelName),
        BindInternalCall("OrvixEngine.Application::LoadLevelAsync", &Application_CUSTOM_LoadLevelAsync),
        BindInternalCall("OrvixEngine.Application::get_isLoadingLevel", &Application_Get_Custom_PropIsLoadingLevel),
        BindInternalCall("OrvixEngine.Application::get_levelCount", &Application_Get_Custom_PropLevelCount),
        BindInternalCall("OrvixEngine.Application::GetStreamProgressForLevelByName",
                         &Application_CUSTOM_GetStreamProgressForLevelByName),
        BindInternalCall("OrvixEngine.Application::GetStreamProgressForLevel",
                         &Application_CUSTOM_GetStreamProgressForLevel),
        BindInternalCall("OrvixEngine.Application::get_streamedBytes", &Application_Get_Custom_PropStreamedBytes),
        BindInternalCall("OrvixEngine.Application::CanStreamedLevelBeLoaded",
                         &Application_CUSTOM_CanStreamedLevelBeLoaded),
        BindInternalCall("OrvixEngine.Application::CanStreamedLevelBeLoadedByName",
                         &Application_CUSTOM_CanStreamedLevelBeLoadedByName),
        BindInternalCall("OrvixEngine.Application::get_isPlaying", &Application_Get_Custom_PropIsPlaying),
        BindInternalCall("OrvixEngine.Application::get_isEditor", &Application_Get_Custom_PropIsEditor),
        BindInternalCall("OrvixEngine.Application::get_isWebPlayer", &Application_Get_Custom_PropIsWebPlayer),
        BindInternalCall("OrvixEngine.Application::get_platform", &Application_Get_Custom_PropPlatform),
        BindInternalCall("OrvixEngine.Application::get_runInBackground", &Application_Get_Custom_PropRunInBackground),
        BindInternalCall("OrvixEngine.Application::set_runInBackground", &Application_Set_Custom_PropRunInBackground),
        BindInternalCall("OrvixEngine.Application::get_targetFrameRate", &Application_Get_Custom_PropTargetFrameRate),
        BindInternalCall("OrvixEngine.Application::set_targetFrameRate", &Application_Set_Custom_PropTargetFrameRate),
        BindInternalCall("OrvixEngine.Application::get_systemLanguage", &Application_Get_Custom_PropSystemLanguage),
        BindInternalCall("OrvixEngine.Application::get_internetReachability",
                         &Application_Get_Custom_PropInternetReachability),
        BindInternalCall("OrvixEngine.Application::get_backgroundLoadingPriority",
                         &Application_Get_Custom_PropBackgroundLoadingPriority),
        BindInternalCall("OrvixEngine.Application::set_backgroundLoadingPriority",
                         &Application_Set_Custom_PropBackgroundLoadingPriority),
        BindInternalCall("OrvixEngine.Application::get_submitAnalytics", &Application_Get_Custom_PropSubmitAnalytics),
        BindInternalCall("OrvixEngine.Application::DontDestroyOnLoad", &Application_CUSTOM_DontDestroyOnLoad),
        BindInternalCall("OrvixEngine.Application::CaptureScreenshot", &Application_CUSTOM_CaptureScreenshot),
        BindInternalCall("OrvixEngine.Application::get_dataPath", &Application_Get_Custom_PropDataPath),
        BindInternalCall("OrvixEngine.Application::get_streamingAssetsPath",
                         &Application_Get_Custom_PropStreamingAssetsPath),
        BindInternalCall("OrvixEngine.Application::get_persistentDataPath",
                         &Application_Get_Custom_PropPersistentDataPath),
        BindInternalCall("OrvixEngine.Application::get_temporaryCachePath",
                         &Application_Get_Custom_PropTemporaryCachePath),
        BindInternalCall("OrvixEngine.Application::get_srcValue", &Application_Get_Custom_PropEmptyText),
        BindInternalCall("OrvixEngine.Application::get_absoluteURL", &Application_Get_Custom_PropEmptyText),
        BindInternalCall("OrvixEngine.Application::get_orvixVersion", &Application_Get_Custom_PropOrvixVersion),
        BindInternalCall("OrvixEngine.Application::get_version", &Application_Get_Custom_PropVersion),
        BindInternalCall("OrvixEngine.Application::get_bundleIdentifier", &Application_Get_Custom_PropBundleIdentifier),
        BindInternalCall("OrvixEngine.Application::get_productName", &Application_Get_Custom_PropProductName),
        BindInternalCall("OrvixEngine.Application::get_companyName", &Application_Get_Custom_PropCompanyName),
        BindInternalCall("OrvixEngine.Application::get_cloudProjectId", &Application_Get_Custom_PropCloudProjectId),
        BindInternalCall("OrvixEngine.Application::get_webSecurityHostUrl", &Application_Get_Custom_PropEmptyText),
        BindInternalCall("OrvixEngine.Application::get_installMode", &Application_Get_Custom_PropInstallMode),
        BindInternalCall("OrvixEngine.Application::get_webSecurityEnabled",
                         &Application_Get_Custom_PropWebSecurityEnabled),
        BindInternalCall("OrvixEngine.Application::GetBuildOrvixVersion", &Application_CUSTOM_GetBuildOrvixVersion),
        BindInternalCall("OrvixEngine.Application::GetNumericOrvixVersion", &Application_CUSTOM_GetNumericOrvixVersion),
        BindInternalCall("OrvixEngine.Application::OpenURL", &Application_CUSTOM_OpenURL),
        BindInternalCall("OrvixEngine.Application::Internal_ExternalCall", &Application_CUSTOM_Internal_ExternalCall),
        BindInternalCall("OrvixEngine.Application::CommitSuicide", &Application_CUSTOM_CommitSuicide),
        BindInternalCall("OrvixEngine.Application::SetLogCallbackDefined", &Application_CUSTOM_SetLogCallbackDefined),
        BindInternalCall("OrvixEngine.Application::RequestUserAuthorization",
                         &Application_CUSTOM_RequestUserAuthorization),
        BindInternalCall("OrvixEngine.Application::HasUserAuthorization", &Application_CUSTOM_HasUserAuthorization),
        BindInternalCall("OrvixEngine.Application::ReplyToUserAuthorizationRequest",
                         &Application_CUSTOM_ReplyToUserAuthorizationRequest),
        BindInternalCall("OrvixEngine.Application::GetUserAuthorizationRequestMode_Internal",
                         &Application_CUSTOM_GetUserAuthorizationRequestMode_Internal),
    };
    // The count comes from the array itself, so adding or removing an entry needs no other change.
    // The table is static and stays valid after this function returns.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
