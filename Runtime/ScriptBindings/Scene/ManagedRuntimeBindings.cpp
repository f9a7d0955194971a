// Internal calls of OrvixEngine.ManagedRuntime: the two calls of the runtime's
// own table, whose bodies live beside the liveness walker.

#include "Runtime/Mono/Serialization/LivenessWalker.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

void RegisterInternalCalls_OrvixEngineManagedRuntime()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.ManagedRuntime::GetRuntimeName", &ManagedRuntime_CUSTOM_GetRuntimeName),
        BindInternalCall("OrvixEngine.ManagedRuntime::WriteToStandardOutput", &ManagedRuntime_CUSTOM_WriteToStandardOutput),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
