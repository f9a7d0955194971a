#pragma once
#include "Tests/Common/CapturedConsole.h"
// Shared by the object, message, manager and pool suites.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"

// Registers every engine class once per test process, as engine
// initialisation does: class callbacks, class tables, message IDs, manager
// class IDs, class initialise callbacks.
inline void EnsureClassesRegistered()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterAllClasses();
    Object::InitializeAllClasses();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    Object::CallInitializeClassCallbacks();
}

