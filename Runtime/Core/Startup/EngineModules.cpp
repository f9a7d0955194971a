#include "Runtime/Core/Startup/EngineModules.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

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

struct DeclaredModule
{
    EngineModuleDefinition definition;
    bool started;
};
DeclaredModule s_Declared[kEngineModuleCount];
int s_DeclaredCount = 0;
// While RegisterEngineModules walks the list: its caller runs the runtime
// initialisations afterwards, in order.
bool s_RegisteringModules = false;

DeclaredModule* FindDeclared(const EngineModuleDefinition& module)
{
    for (int i = 0; i < s_DeclaredCount; ++i)
        if (s_Declared[i].definition.start == module.start && s_Declared[i].definition.stop == module.stop)
            return &s_Declared[i];
    return nullptr;
}
}

void DeclareEngineModule(const EngineModuleDefinition& module)
{
    if (module.start == nullptr || module.stop == nullptr || FindDeclared(module) != nullptr)
        return;
    if (s_DeclaredCount == kEngineModuleCount)
    {
        ErrorString(Format("The engine module %s is one more than the module list holds; it is refused.",
                           module.name).c_str());
        return;
    }
    s_Declared[s_DeclaredCount++] = DeclaredModule{module, false};
}

int GetDeclaredEngineModuleCount()
{
    return s_DeclaredCount;
}

const EngineModuleDefinition* GetDeclaredEngineModule(int index)
{
    return index >= 0 && index < s_DeclaredCount ? &s_Declared[index].definition : nullptr;
}

bool IsEngineModuleStarted(const EngineModuleDefinition& module)
{
    const DeclaredModule* declared = FindDeclared(module);
    return declared != nullptr && declared->started;
}

void StartEngineModule(const EngineModuleDefinition& module)
{
    DeclaredModule* declared = FindDeclared(module);
    if (declared == nullptr || declared->started)
        return;
    declared->started = true;
    SetInstallingEngineModule(declared->definition.name);
    declared->definition.start();
    SetInstallingEngineModule(nullptr);
    if (!s_RegisteringModules)
        ExecuteRuntimeInitializations();
}

void StopEngineModule(const EngineModuleDefinition& module)
{
    DeclaredModule* declared = FindDeclared(module);
    if (declared == nullptr || !declared->started)
        return;
    declared->started = false;
    declared->definition.stop();
}

void RegisterEngineModules()
{
    if (s_EngineModulesRegistered)
        return;
    s_EngineModulesRegistered = true;
    s_RegisteringModules = true;
    for (const EngineModuleEntry& module : kEngineModules)
    {
        if (module.registerModule == nullptr)
            continue;
        s_RegisteredNames[s_RegisteredCount++] = module.name;
        const int declaredBefore = s_DeclaredCount;
        module.registerModule();
        for (int i = declaredBefore; i < s_DeclaredCount; ++i)
            StartEngineModule(s_Declared[i].definition);
    }
    s_RegisteringModules = false;
}

int GetRegisteredEngineModuleCount()
{
    return s_RegisteredCount;
}

const char* GetRegisteredEngineModuleName(int index)
{
    return index >= 0 && index < s_RegisteredCount ? s_RegisteredNames[index] : nullptr;
}
