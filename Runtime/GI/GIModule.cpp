// Global illumination's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/GI/ScriptMessageQueue.h"
#include "Runtime/Scene/Player/FramePhases.h"

namespace
{
void DeliverScriptMessages()
{
    DeliverQueuedScriptMessages(GetScriptMessageQueue());
}
}

void RegisterEngineModule_GI()
{
    AddFramePhaseCallback(kFramePhaseGlobalIllumination, &DeliverScriptMessages);
}
