// The one run that registers every internal call of the engine interface,
// core bindings first, each file's registrar once.

#include "Runtime/Mono/InternalCalls.h"

void RegisterInternalCalls_OrvixEngineObject();
void RegisterInternalCalls_OrvixEngineBehaviour();
void RegisterInternalCalls_OrvixEngineDebug();
void RegisterInternalCalls_OrvixEngineScriptableObject();
void RegisterInternalCalls_OrvixEngineSupport();

void RegisterAllInternalCalls()
{
    RegisterInternalCalls_OrvixEngineObject();
    RegisterInternalCalls_OrvixEngineBehaviour();
    RegisterInternalCalls_OrvixEngineDebug();
    RegisterInternalCalls_OrvixEngineScriptableObject();
    RegisterInternalCalls_OrvixEngineSupport();
}
