// Internal calls of the small support classes: the unhandled-exception
// handler, the console log writer, the event queue and the weak listener bindings.

#include <cstdint>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Scene/ScriptingHelpers.h"

// The managed handler has logged the exception chain already: the shell
// ends the process (without one the run goes on).
void UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler()
{
    GetPlatformShellServices().NativeUnhandledExceptionHandler();
}

// Plain console output, not through the engine's log: no log callback sees it.
void OrvixLogWriter_CUSTOM_WriteStringToOrvixLog(ScriptingStringPtr text)
{
    if (text == nullptr)
        return;
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString utf8 = ICallStringToCpp(text);
    PrintConsoleLog("%s", utf8.c_str());
    ORVIX_ICALL_GUARD_END
}

// There is no platform event queue on this system.
void* OrvixEventQueueSystem_CUSTOM_GetGlobalEventQueue()
{
    return nullptr;
}

// `methods` is a garbage-collector handle (the managed GCHandle passed by
// value: its handle number in the low bits) whose target is an array of
// method handles.
void WeakListenerBindings_CUSTOM_InvokeCallbacks(ScriptingObjectPtr inst, intptr_t methods, ScriptingArrayPtr parameters)
{
    if (inst == nullptr)
        return;
    ScriptingArrayPtr handles =
        reinterpret_cast<ScriptingArrayPtr>(ScriptingGCHandleGetTarget(static_cast<uint32_t>(methods)));
    const size_t count = GetScriptingArrayLength(handles);
    for (size_t i = 0; i < count; ++i)
    {
        ScriptingMethodPtr method =
            *static_cast<ScriptingMethodPtr*>(GetScriptingArrayElementPtr(handles, i, sizeof(ScriptingMethodPtr)));
        if (method == nullptr)
            continue;
        ScriptingExceptionPtr exception = nullptr;
        InvokeMethodWithArgumentArray(method, inst, parameters, &exception);
        if (exception != nullptr)
            LogScriptingExceptionWithInstanceID(exception, 0, "Error Invoking OrvixEvent: ");
    }
}

void RegisterInternalCalls_OrvixEngineSupport()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
         reinterpret_cast<const void*>(&UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler)},
        {"OrvixEngine.OrvixLogWriter::WriteStringToOrvixLog",
         reinterpret_cast<const void*>(&OrvixLogWriter_CUSTOM_WriteStringToOrvixLog)},
        {"OrvixEngine.OrvixEventQueueSystem::GetGlobalEventQueue",
         reinterpret_cast<const void*>(&OrvixEventQueueSystem_CUSTOM_GetGlobalEventQueue)},
        {"OrvixEngine.WeakListenerBindings::InvokeCallbacks",
         reinterpret_cast<const void*>(&WeakListenerBindings_CUSTOM_InvokeCallbacks)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
