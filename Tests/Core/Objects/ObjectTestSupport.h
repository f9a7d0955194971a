#pragma once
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

// Collects every console line (log reports and plain console output) while
// alive, instead of printing it.
class CapturedConsole
{
public:
    CapturedConsole()
    {
        Buffer().clear();
        SetConsolePrintHook(&Hook);
    }
    ~CapturedConsole() { SetConsolePrintHook(nullptr); }

    const std::string& Text() const { return Buffer(); }
    bool Contains(const char* text) const { return Buffer().find(text) != std::string::npos; }

private:
    static std::string& Buffer()
    {
        static std::string buffer;
        return buffer;
    }

    static int Hook(LogType, const char* format, va_list args)
    {
        char line[4096];
        vsnprintf(line, sizeof(line), format, args);
        Buffer() += line;
        return 0; // handled: keep it off standard output
    }
};
