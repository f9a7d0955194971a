// Internal calls of OrvixEngine.Coroutine.

#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

// Called by the handle's finalizer, on the runtime's finalizer thread: the
// record belongs to the main thread, so its release is queued there.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    Coroutine::ReleaseManagedHandleFromAnyThread(static_cast<Coroutine*>(GetNativeHandleRecord(self)));
}

void RegisterInternalCalls_OrvixEngineCoroutine()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Coroutine::ReleaseCoroutine", &Coroutine_CUSTOM_ReleaseCoroutine),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
