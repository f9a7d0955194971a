#pragma once
// Shared by the materials' and renderers' suites: the classes and the
// message table started once per process, as the player starts them.
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"

namespace ShadersTest
{
inline void EnsureClassesReady()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    RegisterAllClasses();
    Object::InitializeAllClasses();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    Object::CallInitializeClassCallbacks();
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}
}
