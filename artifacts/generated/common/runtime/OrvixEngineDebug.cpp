// Internal calls of OrvixEngine.Debug. Script log messages name this file as
// their source: "artifacts/generated/common/runtime/OrvixEngineDebug", line 56.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
const char* const kDebugLogSourceFile = "artifacts/generated/common/runtime/OrvixEngineDebug";
// A fixed number sent with each message. It does not follow the position of the code below, so
// moving lines here leaves it unchanged.
const int kDebugLogSourceLine = 56;

// Level 0 log, 1 warning, anything else error.
int DebugLogMode(int level)
{
    if (level == 0)
        return kLogModeScriptingLog;
    if (level == 1)
        return kLogModeScriptingWarning;
    // Levels 2, 7 and -1 all land here and are reported as errors.
    return kLogModeScriptingError;
}
}

void Debug_CUSTOM_Internal_Log(int level, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString text = ICallStringToCpp(message);
    // The text is a named local so that its characters stay valid for the whole call. The context
    // object goes along only as an instance ID.
    ReportMessage(text.c_str(), 0, kDebugLogSourceFile, kDebugLogSourceLine, DebugLogMode(level),
                  GetInstanceIDFromScriptingObject(context), 0, 0);
    ORVIX_ICALL_GUARD_END
}

// A null exception logs nothing.
void Debug_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    LogScriptingExceptionWithInstanceID(exception, GetInstanceIDFromScriptingObject(context));
}

void RegisterInternalCalls_OrvixEngineDebug()
{
    // The casts drop the signatures, so a change to a body's parameters must be matched in the
    // managed declaration.
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Debug::Internal_Log", reinterpret_cast<const void*>(&Debug_CUSTOM_Internal_Log)},
        {"OrvixEngine.Debug::Internal_LogException", reinterpret_cast<const void*>(&Debug_CUSTOM_Internal_LogException)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
