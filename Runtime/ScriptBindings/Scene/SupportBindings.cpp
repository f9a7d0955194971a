// Internal calls of the small support classes: the unhandled-exception
// handler, the console log writer, the event queue and the weak listener bindings.

#include <cstdint>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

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

// The managed GCHandle, passed by value: its one field is the handle number.
struct ManagedGCHandle
{
    static constexpr const char* kManagedName = "System.Runtime.InteropServices.GCHandle";
    uint32_t handle;
};
static_assert(sizeof(ManagedGCHandle) == 4, "GCHandle is one 32-bit handle");

// `methods` holds an array of method handles.
void WeakListenerBindings_CUSTOM_InvokeCallbacks(ScriptingObjectPtr inst, ManagedGCHandle methods, ScriptingArrayOf<ScriptingObjectPtr> parameters)
{
    if (inst == nullptr)
        return;
    ScriptingArrayPtr handles = reinterpret_cast<ScriptingArrayPtr>(ScriptingGCHandleGetTarget(methods.handle));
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
        BindInternalCall("OrvixEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                         &UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler),
        BindInternalCall("OrvixEngine.OrvixLogWriter::WriteStringToOrvixLog",
                         &OrvixLogWriter_CUSTOM_WriteStringToOrvixLog),
        BindInternalCall("OrvixEngine.OrvixEventQueueSystem::GetGlobalEventQueue",
                         &OrvixEventQueueSystem_CUSTOM_GetGlobalEventQueue),
        BindInternalCall("OrvixEngine.WeakListenerBindings::InvokeCallbacks",
                         &WeakListenerBindings_CUSTOM_InvokeCallbacks),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
