// The one run that registers every internal call of the engine interface,
// core bindings first, each file's registrar once.

#include "Runtime/Mono/InternalCalls.h"

void RegisterInternalCalls_OrvixEngineObject();
void RegisterInternalCalls_OrvixEngineBehaviour();
void RegisterInternalCalls_OrvixEngineDebug();
void RegisterInternalCalls_OrvixEngineScriptableObject();
void RegisterInternalCalls_OrvixEngineSupport();
void RegisterInternalCalls_OrvixEngineMath();
void RegisterInternalCalls_OrvixEngineTime();
void RegisterInternalCalls_OrvixEngineGameObject();
void RegisterInternalCalls_OrvixEngineTransform();
void RegisterInternalCalls_OrvixEngineRectTransform();
void RegisterInternalCalls_OrvixEngineCoroutine();

void RegisterAllInternalCalls()
{
    RegisterInternalCalls_OrvixEngineObject();
    RegisterInternalCalls_OrvixEngineBehaviour();
    RegisterInternalCalls_OrvixEngineDebug();
    RegisterInternalCalls_OrvixEngineScriptableObject();
    RegisterInternalCalls_OrvixEngineSupport();
    RegisterInternalCalls_OrvixEngineMath();
    RegisterInternalCalls_OrvixEngineTime();
    RegisterInternalCalls_OrvixEngineGameObject();
    RegisterInternalCalls_OrvixEngineTransform();
    RegisterInternalCalls_OrvixEngineRectTransform();
    RegisterInternalCalls_OrvixEngineCoroutine();
}
