#pragma once
// The class and message tables set up once per process, for suites that make
// engine objects without starting the player.
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/ClassIDs.h"

// Registers every engine class once per test process, as engine
// initialisation does: class callbacks, class tables, message IDs, manager
// class IDs, class initialise callbacks. The message table is left to build.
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

// `registerHandlers`, when given, registers a suite's own message handlers
// before the table is built; only the first call of a process sets up. A
// binary mixing this with EnsureClassesRegistered registers the classes once,
// so a later suite does not empty the table an earlier one built.
inline void EnsureClassesAndMessagesReady(void (*registerHandlers)() = nullptr)
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    EnsureClassesRegistered();
    if (registerHandlers != nullptr)
        registerHandlers();
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}

// The modules' managers, as engine start-up makes them, once per process (a
// suite that starts the engine itself has made them already).
inline void EnsureModuleManagersStarted()
{
    if (!AreModuleManagersStarted())
        RunModuleCallbacks(kModuleStartList, nullptr);
}

// Engine start-up as the player runs it (the modules' start list too), with
// `handler` registered for script components' `messages` before the message
// table is built. Once per process: suites call it from their fixtures.
inline void StartEngineWithMessageHandlers(const MessageDescriptor* const* messages, size_t count,
                                           MessageHandlerFunction handler)
{
    RegisterAllClasses();
    Object::InitializeAllClasses();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    RunModuleCallbacks(kModuleStartList, nullptr);
    Object::CallInitializeClassCallbacks();
    for (size_t i = 0; i < count; ++i)
        RegisterMessageHandler(ClassID_MonoBehaviour, *messages[i], handler, 0);
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}
