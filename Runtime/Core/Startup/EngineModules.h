#pragma once

// The registration functions of the subsystems listed in EngineModules.def.
#define ORVIX_ENGINE_MODULE(Name) void RegisterEngineModule_##Name();
#include "Runtime/Core/Startup/EngineModules.def"
#undef ORVIX_ENGINE_MODULE

// Runs the registration of every subsystem this program links, in the order
// of EngineModules.def, the first time it is called; later calls do nothing.
void RegisterEngineModules();

// The subsystems registered so far, in order, for diagnostics and tests.
int GetRegisteredEngineModuleCount();
const char* GetRegisteredEngineModuleName(int index);

// One subsystem's life in one object. `RegisterEngineModule_Name()` declares
// it; RegisterEngineModules then starts it. Its start installs everything the
// subsystem offers (classes, phase and event callbacks, the module callbacks
// that make and delete its managers, service slots and hooks); its stop undoes
// all of it in reverse, deleting the managers its module start made. Slots
// installed during the start record the module as their owner.
struct EngineModuleDefinition
{
    const char* name;
    void (*start)();
    void (*stop)();
};

// Called by a module's registration function, once: the module is started
// right after the registration function returns.
void DeclareEngineModule(const EngineModuleDefinition& module);

// The modules declared so far, in module order.
int GetDeclaredEngineModuleCount();
const EngineModuleDefinition* GetDeclaredEngineModule(int index);
bool IsEngineModuleStarted(const EngineModuleDefinition& module);
// Start and stop one declared module (tests; start-up and shutdown use the list).
void StartEngineModule(const EngineModuleDefinition& module);
void StopEngineModule(const EngineModuleDefinition& module);
