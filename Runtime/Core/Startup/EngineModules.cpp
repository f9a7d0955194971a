#include "Runtime/Core/Startup/EngineModules.h"

// The registration functions are referenced weakly: a program that does not
// link a subsystem's library finds a null address and skips it, so the core
// names every subsystem without depending on any. A weak reference does not
// pull an object file out of a static library, which is why programs link the
// engine libraries whole (cmake/OrvixArea.cmake): nothing else refers to a
// registration function.
#define ORVIX_ENGINE_MODULE(Name) extern void RegisterEngineModule_##Name() __attribute__((weak));
#include "Runtime/Core/Startup/EngineModules.def"
#undef ORVIX_ENGINE_MODULE

namespace
{
struct EngineModuleEntry
{
    const char* name;
    void (*registerModule)();
};

const EngineModuleEntry kEngineModules[] = {
#define ORVIX_ENGINE_MODULE(Name) {#Name, &RegisterEngineModule_##Name},
#include "Runtime/Core/Startup/EngineModules.def"
#undef ORVIX_ENGINE_MODULE
};
const int kEngineModuleCount = sizeof(kEngineModules) / sizeof(kEngineModules[0]);

bool s_EngineModulesRegistered = false;
const char* s_RegisteredNames[kEngineModuleCount];
int s_RegisteredCount = 0;
}

void RegisterEngineModules()
{
    if (s_EngineModulesRegistered)
        return;
    s_EngineModulesRegistered = true;
    for (const EngineModuleEntry& module : kEngineModules)
    {
        if (module.registerModule == nullptr)
            continue;
        s_RegisteredNames[s_RegisteredCount++] = module.name;
        module.registerModule();
    }
}

int GetRegisteredEngineModuleCount()
{
    return s_RegisteredCount;
}

const char* GetRegisteredEngineModuleName(int index)
{
    return index >= 0 && index < s_RegisteredCount ? s_RegisteredNames[index] : nullptr;
}
