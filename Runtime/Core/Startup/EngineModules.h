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
