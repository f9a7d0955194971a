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
        {
            std::lock_guard<std::mutex> lock(Lock());
            Buffer().clear();
        }
        SetConsolePrintHook(&Hook);
    }
    ~CapturedConsole() { SetConsolePrintHook(nullptr); }

    // Read under the lock the hook appends under: worker threads that are
    // still running may print meanwhile.
    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(Lock());
        return Buffer();
    }
    bool Contains(const char* text) const { return Text().find(text) != std::string::npos; }
    int Count(const char* text) const
    {
        const std::string all = Text();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }

private:
    static std::string& Buffer()
    {
        static std::string buffer;
        return buffer;
    }
    static std::mutex& Lock()
    {
        static std::mutex appending;
        return appending;
    }

    static int Hook(LogType, const char* format, va_list args)
    {
        char line[4096];
        vsnprintf(line, sizeof(line), format, args);
        std::lock_guard<std::mutex> lock(Lock());
        Buffer() += line;
        return 0; // handled: keep it off standard output
    }
};
