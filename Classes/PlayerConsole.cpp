#include "Classes/PlayerConsole.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

namespace
{
// The start-up's line for a global manager made from code (the format, not
// the text, is compared: it is a literal of the engine's).
const char kManagerFromCodeFormat[] = "Loading manager failed, creating from code %d\n";

// The script runtime's note on each assembly it loads from outside the data
// (the system assemblies): harmless, as it says, so only verbose runs show it.
const char kPlatformAssemblyFormat[] = "Platform assembly: %s (this message is harmless)\n";
const char kNonPlatformAssemblyFormat[] = "Non platform assembly: %s (this message is harmless)\n";

struct PlayerConsoleState
{
    std::mutex mutex;
    ConsolePrintHook previous = nullptr;
    bool atLineStart = true;
    std::string managersFromCode; // class IDs not said yet, blank-separated
};
PlayerConsoleState s_Console;
std::atomic<int> s_FrameNumber(kNoConsoleFrame);
std::atomic<bool> s_Installed(false);

int CallPrevious(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
int CallPrevious(LogType type, const char* format, ...)
{
    if (s_Console.previous == nullptr)
        return 1;
    va_list args;
    va_start(args, format);
    const int result = s_Console.previous(type, format, args);
    va_end(args);
    return result;
}

std::string FormatText(const char* format, va_list args)
{
    char buffer[512];
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    if (size_t(length) < sizeof(buffer))
        return std::string(buffer, size_t(length));
    std::string text(size_t(length) + 1, '\0');
    vsnprintf(&text[0], text.size(), format, args);
    text.resize(size_t(length));
    return text;
}

// Writes the text with the frame prefix at each line start (mutex held).
void WriteLines(LogType type, const std::string& text)
{
    // Another thread's line (loading, audio) falls in whichever frame its timing
    // gives: it carries no frame number, so repeated runs log the same text.
    const int frame = CurrentThreadIsMainThread() ? s_FrameNumber.load() : kNoConsoleFrame;
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text)
    {
        if (s_Console.atLineStart && frame != kNoConsoleFrame)
            out += "[frame " + std::to_string(frame) + "] ";
        s_Console.atLineStart = c == '\n';
        out += c;
    }
    if (out.empty())
        return;
    fwrite(out.data(), 1, out.size(), stdout);
    fflush(stdout);
    CallPrevious(type, "%s", out.c_str());
}

void SayManagersFromCode()
{
    if (s_Console.managersFromCode.empty())
        return;
    const std::string line = "Global managers the data does not hold, made from code (class IDs):" +
                             s_Console.managersFromCode + "\n";
    s_Console.managersFromCode.clear();
    WriteLines(kLogTypeLog, line);
}

int PlayerConsoleHook(LogType type, const char* format, va_list args)
{
    std::lock_guard<std::mutex> lock(s_Console.mutex);
    if (format != nullptr && strcmp(format, kManagerFromCodeFormat) == 0)
    {
        if (IsVerboseLogging())
        {
            va_list copy;
            va_copy(copy, args);
            s_Console.managersFromCode += " " + std::to_string(va_arg(copy, int));
            va_end(copy);
        }
        return 0;
    }
    if (format != nullptr && !IsVerboseLogging() &&
        (strcmp(format, kPlatformAssemblyFormat) == 0 || strcmp(format, kNonPlatformAssemblyFormat) == 0))
        return 0;
    SayManagersFromCode();
    std::string message;
    if (!IsVerboseLogging() && ShortLogMessage(type, format, args, message))
        WriteLines(type, message);
    else
        WriteLines(type, FormatText(format != nullptr ? format : "", args));
    return 0;
}
}

void InstallPlayerConsole()
{
    if (s_Installed.exchange(true))
        return;
    s_Console.previous = GetConsolePrintHook();
    SetConsolePrintHook(&PlayerConsoleHook);
}

void UninstallPlayerConsole()
{
    if (!s_Installed.exchange(false))
        return;
    {
        std::lock_guard<std::mutex> lock(s_Console.mutex);
        SayManagersFromCode();
    }
    SetConsolePrintHook(s_Console.previous);
    s_Console.previous = nullptr;
}

void SetConsoleFrameNumber(int frame)
{
    s_FrameNumber.store(frame);
}
