/*
 * Collects printed log lines into one process-wide buffer through a static print hook.
 * Construction clears the buffer before installing the hook, and destruction removes it, so only
 * one instance should live at a time.
 */
#pragma once
// Console capture that the GI worker threads may print to at once.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"

class GIConsole
{
public:
    GIConsole()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Buffer().clear();
        SetConsolePrintHook(&Hook);
    }
    ~GIConsole() { SetConsolePrintHook(nullptr); }

    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Buffer();
    }
    int Count(const char* text) const
    {
        const std::string all = Text();
        int n = 0;
        // Resuming one character after each hit counts overlapping matches: "aa" is found twice in
        // "aaa".
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::string& Buffer()
    {
        static std::string buffer;
        return buffer;
    }
    static int Hook(LogType, const char* format, va_list args)
    {
        char line[4096];
        // A longer message is cut to 4095 characters.
        vsnprintf(line, sizeof(line), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Buffer() += line;
        return 0;
    }
};
