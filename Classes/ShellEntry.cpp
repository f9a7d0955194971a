#include "Classes/ShellEntry.h"

#include <cstdio>
#include <syslog.h>

#include "Platform/UIKit/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"

const char* const kScriptModuleOrder[9] = {"Assembly-CSharp", "Assembly-OrvixScript", "Boo.Lang",
                                           "Mono.Security", "System.Core", "System",
                                           "OrvixEngine.UI", "OrvixEngine", "mscorlib"};

namespace
{
int ConsoleToSystemLog(LogType type, const char* format, va_list args)
{
    return LogToSystemLog(type, format, args);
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

void InitPlatformEarly()
{
    InitPlatformVersionFlags(GetSystemVersion().c_str());
    fputc('\n', stdout);
    fflush(stdout);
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
    WriteToSystemLog("-> registered mono modules %p\n", static_cast<const void*>(kScriptModuleOrder));
}
