#pragma once
// Collects every console line (log reports and plain console output) while
// alive, instead of printing it.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"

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
    int Count(const char* text) const
    {
        int n = 0;
        for (size_t at = Buffer().find(text); at != std::string::npos; at = Buffer().find(text, at + 1))
            ++n;
        return n;
    }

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
        // Worker threads may print at once; read the text once they are done.
        static std::mutex appending;
        std::lock_guard<std::mutex> lock(appending);
        Buffer() += line;
        return 0; // handled: keep it off standard output
    }
};
