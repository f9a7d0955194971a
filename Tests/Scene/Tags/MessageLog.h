/*
 * Records engine messages while a MessageLog lives, so a test can assert what was reported. The
 * constructor empties the record and installs two global hooks, and the destructor clears them.
 * The hooks are static functions, so the record is one static vector shared by all instances.
 */
#pragma once
// Shared by the scene's tag and scripting-helper suites.
#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssertHooks.h"

struct LoggedMessage
{
    std::string text;
    int mode;
    int context;
};

// Records every reported message (text, mode, context) and keeps the console quiet.
class MessageLog
{
public:
    MessageLog()
    {
        Messages().clear();
        SetReportMessagePreHook(&PreHook);
        SetConsolePrintHook(&QuietConsole);
    }
    ~MessageLog()
    {
        // Clears the hooks instead of restoring earlier ones, so two logs must not overlap: the
        // first one destroyed stops recording for the other.
        SetReportMessagePreHook(nullptr);
        SetConsolePrintHook(nullptr);
    }

    const std::vector<LoggedMessage>& All() const { return Messages(); }
    size_t Count(const std::string& text) const
    {
        size_t count = 0;
        for (const LoggedMessage& message : Messages())
            count += message.text == text ? 1 : 0;
        return count;
    }

private:
    static std::vector<LoggedMessage>& Messages()
    {
        static std::vector<LoggedMessage> messages;
        return messages;
    }
    static void PreHook(const EngineString& message, EngineString&, EngineString&, int, EngineString&, int&, int mode,
                        int context)
    {
        Messages().push_back(LoggedMessage{message.c_str(), mode, context});
    }
    static int QuietConsole(LogType, const char*, va_list) { return 0; }
};
