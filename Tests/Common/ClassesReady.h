#pragma once
// The class and message tables set up once per process, for suites that make
// engine objects without starting the player.
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"

inline void EnsureClassesAndMessagesReady()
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
