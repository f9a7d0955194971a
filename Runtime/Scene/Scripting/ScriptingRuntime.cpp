#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

#include <atomic>

namespace
{
// Stateless, so one process-wide instance serves every thread.
NullScriptingRuntime s_NullScriptingRuntime;
std::atomic<IScriptingRuntime*> s_ScriptingRuntime(nullptr);
}

IScriptingRuntime& GetScriptingRuntime()
{
    IScriptingRuntime* runtime = s_ScriptingRuntime.load(std::memory_order_acquire);
    return runtime != nullptr ? *runtime : s_NullScriptingRuntime;
}

void SetScriptingRuntime(IScriptingRuntime* runtime)
{
    // Release pairs with the acquire loads: a thread that sees this pointer also sees writes made
    // before the store.
    s_ScriptingRuntime.store(runtime, std::memory_order_release);
}

bool IsScriptingRuntimeInstalled()
{
    return s_ScriptingRuntime.load(std::memory_order_acquire) != nullptr;
}
