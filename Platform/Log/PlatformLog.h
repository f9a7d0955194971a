#pragma once
#include <atomic>
#include <cstdio>

// How the platform layers report. They sit below the engine, so they cannot
// call its logger; the engine's core installs a handler at start-up
// (EngineRuntimeStartup) that hands each line to the central logger. Before
// that, or in a program without the engine, lines go to standard error.
//
// Header only: the handler lives in a function-local static of an inline
// function, one instance for the whole program, so each platform library
// can report without linking a library of its own for it.

enum PlatformLogLevel
{
    kPlatformLogError = 0,   // an error report (the logger's error mode)
    kPlatformLogConsole = 1  // a plain console line
};

// line: the reporting source line, as the logger's reports carry it.
typedef void (*PlatformLogHandler)(PlatformLogLevel level, const char* message, int line);

// Atomic: mixer and worker threads of the layers report too.
inline std::atomic<PlatformLogHandler>& PlatformLogHandlerSlot()
{
    static std::atomic<PlatformLogHandler> s_Handler(nullptr);
    return s_Handler;
}

// Null restores the standard-error fallback.
inline void SetPlatformLogHandler(PlatformLogHandler handler)
{
    PlatformLogHandlerSlot().store(handler);
}

inline void PlatformLog(PlatformLogLevel level, const char* message, int line)
{
    if (PlatformLogHandler handler = PlatformLogHandlerSlot().load())
        handler(level, message, line);
    else
        fprintf(stderr, "%s\n", message);
}

#define PlatformErrorString(msg) PlatformLog(kPlatformLogError, (msg), __LINE__)
