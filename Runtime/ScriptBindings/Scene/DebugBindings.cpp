// Internal calls of OrvixEngine.Debug. Script log messages carry a fixed
// source name and line, not this file's path: log readers match on them.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/GameObject/GameObjectLookup.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Settings/BuildSettings.h"

namespace
{
const char* const kDebugLogSourceFile = "artifacts/generated/common/runtime/OrvixEngineDebug";
const int kDebugLogSourceLine = 56;
// Longer messages, or any with other than ASCII text, take a heap string.
const size_t kDebugLogStackTextLength = 1024;

// Level 0 log, 1 warning, anything else error.
int DebugLogMode(int level)
{
    if (level == 0)
        return kLogModeScriptingLog;
    if (level == 1)
        return kLogModeScriptingWarning;
    return kLogModeScriptingError;
}

void ReportScriptLogLine(const char* text, int level, ScriptingObjectPtr context)
{
    ReportMessage(text, 0, kDebugLogSourceFile, kDebugLogSourceLine, DebugLogMode(level),
                  GetInstanceIDFromScriptingObject(context), 0, 0);
}
}

// A script's log lines come every frame: short ASCII ones are copied to the
// stack rather than into a heap string.
void Debug_CUSTOM_Internal_Log(int level, ScriptingStringPtr message, ScriptingRef<Object> context)
{
    ORVIX_ICALL_GUARD_BEGIN
    char local[kDebugLogStackTextLength + 1];
    size_t length = 0;
    if (CopyShortAsciiString(message, local, kDebugLogStackTextLength, length))
    {
        local[length] = '\0';
        ReportScriptLogLine(local, level, context);
        return;
    }
    const EngineString text = ICallStringToCpp(message);
    ReportScriptLogLine(text.c_str(), level, context);
    ORVIX_ICALL_GUARD_END
}

// The first `length` characters of a script's buffer, by the short ASCII way
// of Internal_Log; false, with nothing reported, for any other text, which
// the script then logs as a string.
bool Debug_CUSTOM_Internal_LogChars(int level, ScriptingArrayOf<char16_t> chars, int length, ScriptingRef<Object> context)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (length < 0 || static_cast<size_t>(length) > kDebugLogStackTextLength ||
        static_cast<size_t>(length) > GetScriptingArrayLength(chars))
        return false;
    char local[kDebugLogStackTextLength + 1];
    const uint16_t* units =
        length > 0 ? static_cast<const uint16_t*>(GetScriptingArrayElementPtr(chars, 0, sizeof(uint16_t))) : nullptr;
    if (!CopyUtf16ToAscii(local, units, static_cast<size_t>(length)))
        return false;
    local[length] = '\0';
    ReportScriptLogLine(local, level, context);
    return true;
    ORVIX_ICALL_GUARD_END
    return false;
}

// A null exception logs nothing.
void Debug_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ScriptingRef<Object> context)
{
    LogScriptingExceptionWithInstanceID(exception, GetInstanceIDFromScriptingObject(context));
}

// No lines are drawn in the player.
void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*, const ColorRGBAf*, float, bool)
{
}

// Break, DebugBreak and ClearDeveloperConsole: no debugger or console here.
void Debug_CUSTOM_DoNothing()
{
}

bool Debug_Get_Custom_PropDeveloperConsoleVisible()
{
    return false;
}

void Debug_Set_Custom_PropDeveloperConsoleVisible(bool)
{
}

// Plain output: no mode, file, line or context.
void Debug_CUSTOM_WriteLineToLogFile(ScriptingStringPtr message)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString text = ICallStringToCpp(message);
    PrintConsoleLog("%s\n", text.c_str());
    ORVIX_ICALL_GUARD_END
}

bool Debug_Get_Custom_PropIsDebugBuild()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild;
}

void Debug_CUSTOM_OpenConsoleFile()
{
    OpenConsoleFile();
}

void RegisterInternalCalls_OrvixEngineDebug()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Debug::Internal_Log", &Debug_CUSTOM_Internal_Log),
        BindInternalCall("OrvixEngine.Debug::Internal_LogChars", &Debug_CUSTOM_Internal_LogChars),
        BindInternalCall("OrvixEngine.Debug::Internal_LogException", &Debug_CUSTOM_Internal_LogException),
        BindInternalCall("OrvixEngine.Debug::INTERNAL_CALL_DrawLine", &Debug_CUSTOM_INTERNAL_CALL_DrawLine),
        BindInternalCall("OrvixEngine.Debug::Break", &Debug_CUSTOM_DoNothing),
        BindInternalCall("OrvixEngine.Debug::DebugBreak", &Debug_CUSTOM_DoNothing),
        BindInternalCall("OrvixEngine.Debug::ClearDeveloperConsole", &Debug_CUSTOM_DoNothing),
        BindInternalCall("OrvixEngine.Debug::get_developerConsoleVisible",
                         &Debug_Get_Custom_PropDeveloperConsoleVisible),
        BindInternalCall("OrvixEngine.Debug::set_developerConsoleVisible",
                         &Debug_Set_Custom_PropDeveloperConsoleVisible),
        BindInternalCall("OrvixEngine.Debug::WriteLineToLogFile", &Debug_CUSTOM_WriteLineToLogFile),
        BindInternalCall("OrvixEngine.Debug::get_isDebugBuild", &Debug_Get_Custom_PropIsDebugBuild),
        BindInternalCall("OrvixEngine.Debug::OpenConsoleFile", &Debug_CUSTOM_OpenConsoleFile),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
