// Internal calls of OrvixEngine.Time.

#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Scene/TimeManager.h"

// Answers the managed delta time getter from the time manager, and binds the two through a one-row
// table handed to the internal call registry.
float Time_CUSTOM_get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

void RegisterInternalCalls_OrvixEngineTime()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Time::get_deltaTime", reinterpret_cast<const void*>(&Time_CUSTOM_get_deltaTime)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
