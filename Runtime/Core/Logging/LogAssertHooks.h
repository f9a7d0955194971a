#pragma once
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The logger's entry points that take engine strings: the message hooks, the
// once-only report and the console log path.

// Receives every reported message (scripts' log callback). Without the
// any-thread flag only messages of the main thread reach it.
typedef void (*LogMessageHook)(const EngineString& message, const EngineString& strippedStackTrace, LogType type);
void SetLogMessageHook(LogMessageHook hook, bool anyThread);

// Runs first in ReportMessage; may fill both stack traces and replace the file
// and the line. Null removes it.
typedef void (*ReportMessagePreHook)(const EngineString& message, EngineString& strippedStackTrace,
                                     EngineString& stackTrace, int errorNumber, EngineString& file,
                                     int& line, int mode, int context);
void SetReportMessagePreHook(ReportMessagePreHook hook);

// Reports (message, mode, context) unless the same triple was reported since
// the last ClearReportMessageOnce.
void ReportMessageOnce(const EngineString& message, int mode, int context);

// Empty: this platform keeps no console log file.
EngineString GetConsoleLogPath();
