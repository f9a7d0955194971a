/*
 * Process-level set-up for the player: early platform flags and log routing, registration of the
 * ahead-of-time script modules, and a last report when the program ends on an uncaught exception.
 * The terminate handler found at installation is kept and called after that report.
 */
#include "Classes/ShellEntry.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <syslog.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Embedding/MonoAotModules.h"

namespace
{
int ConsoleToSystemLog(LogType type, const char* format, va_list args)
{
    return LogToSystemLog(type, format, args);
}

std::terminate_handler s_PreviousTerminateHandler = nullptr;

// The exception's demangled type and its message.
void DescribeException(std::exception_ptr exception, std::string& name, std::string& reason)
{
    // Rethrowing is the way to get at the type behind an exception_ptr. Anything not derived from
    // std::exception gets a fixed name and leaves `reason` as it was.
    try
    {
        std::rethrow_exception(exception);
    }
    catch (const std::exception& e)
    {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        name = status == 0 && demangled != nullptr ? demangled : typeid(e).name();
        // __cxa_demangle allocates its result with malloc; free accepts the null of a failed call.
        free(demangled);
        reason = e.what();
    }
    catch (...)
    {
        name = "unknown exception";
    }
}

std::string CallStackText()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    std::string text;
    for (int i = 0; symbols != nullptr && i < count; ++i)
        text += std::string(symbols[i]) + "\n";
    // backtrace_symbols returns a single block holding the strings too, so one free releases
    // everything.
    free(symbols);
    return text;
}

void WriteToSystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteToSystemLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsyslog(LOG_NOTICE, format, args);
    va_end(args);
}
}

// Call before InstallPlayerConsole, which keeps the current hook to forward to; afterwards, the
// hook set here would displace the console's.
void InitPlatformEarly()
{
    InitPlatformVersionFlags(GetSystemVersion().c_str());
    fputc('\n', stdout);
    fflush(stdout);
    // ftell fails on a stream without a position, such as a pipe; engine lines then go to the
    // system log.
    if (ftell(stdout) < 0)
        SetConsolePrintHook(&ConsoleToSystemLog);
}

int LogToSystemLog(int /*type*/, const char* format, va_list args)
{
    vsyslog(LOG_NOTICE, format, args);
    return 1;
}

void RegisterMonoModules()
{
    RegisterAheadOfTimeModules();
    WriteToSystemLog("-> registered mono modules %p\n", GetAheadOfTimeModuleTable());
}

void InstallUncaughtExceptionHandler()
{
    // Without this test a second call would save the handler as its own predecessor, and it would
    // call itself endlessly.
    if (std::get_terminate() == &LogUncaughtException)
        return;
    s_PreviousTerminateHandler = std::set_terminate(&LogUncaughtException);
}

void LogUncaughtException()
{
    const std::exception_ptr exception = std::current_exception();
    // Null when terminate was called with no exception in flight; then only the flushing and the
    // hand-over below happen.
    if (exception)
    {
        std::string name;
        std::string reason;
        DescribeException(exception, name, reason);
        const std::string stack = CallStackText();
        fprintf(stdout, "Uncaught exception: %s: %s\n%s", name.c_str(), reason.c_str(), stack.c_str());
        syslog(LOG_ERR, "Uncaught exception: %s: %s\n%s", name.c_str(), reason.c_str(), stack.c_str());
    }
    // The process ends next: what was logged must reach its files first.
    fflush(stdout);
    fflush(stderr);
    closelog();
    if (s_PreviousTerminateHandler != nullptr)
        s_PreviousTerminateHandler();
    // Reached when there was no earlier handler or it returned, since a terminate handler must not
    // return.
    abort();
}
