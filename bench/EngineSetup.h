#pragma once
// Engine start-up as far as scene objects need it: memory, the class
// registry, messages, manager class IDs and the modules' managers (the font
// engine among them), as engine initialisation runs them (without the
// graphics device).
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/FileSystems/AsyncReadManager.h"

// `afterModules` runs once every subsystem has registered and before the
// classes are: a benchmark's stand-in class replaces a module's there.
inline void StartEngineForScenes(void (*afterModules)() = nullptr)
{
    EngineRuntimeStartup();
    if (afterModules != nullptr)
        afterModules();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    if (GetAsyncReadManager() == nullptr)
        CreateAsyncReadManager();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    if (!AreModuleManagersStarted())
        RunModuleCallbacks(kModuleStartList, nullptr);
    Object::CallInitializeClassCallbacks();
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}
