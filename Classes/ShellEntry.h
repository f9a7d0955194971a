#pragma once
#include <cstdarg>

// The process entry's platform steps (main.cpp runs them in order).

// The platform version flags from the system version, and the log route:
// one newline to standard output, then, when standard output is not
// seekable (a pipe or a terminal), every engine log entry also goes to the
// system log.
void InitPlatformEarly();

// A console print hook: the entry into the system log; answers 1, so the
// entry reaches standard output as well.
int LogToSystemLog(int type, const char* format, va_list args);

// Registers the script modules compiled ahead of time that the program
// links (Mono/Embedding/MonoAotModules.h; a JIT build links none), then logs
// "-> registered mono modules %p\n" to the system log.
void RegisterMonoModules();

// A C++ exception nothing caught stands for the platform's uncaught
// exception here: the handler installed (with std::set_terminate, the
// previous handler kept) writes "Uncaught exception: <type>: <what>" and the
// call stack to standard output and the system log, flushes both, then runs
// the previous handler (which ends the process). Installed once, first thing in main.
void InstallUncaughtExceptionHandler();
void LogUncaughtException();
