#pragma once
#include <cstdarg>

// Log type handed to hooks and printers.
enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeConsole = 5 // PrintConsoleLog; never produced by ReportMessage
};

// Mode flags used across the engine.
enum LogMode
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeWarning = 0x200,
    kLogModeFatal = 0x8011, // grave error: out of memory, a subsystem that cannot start
    kLogModeScriptingError = 0x4100,
    kLogModeScriptingWarning = 0x4200,
    kLogModeScriptingLog = 0x4400,
    kLogModeException = 0x20000
};

// The one reporter: every error, warning and log line of the engine.
// context: instance ID of the object the message is about, or 0.
void ReportMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                   int context, int identifier, int extra);

// printf-style console output (log type 5). The format is never outside text.
void PrintConsoleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Callers pass error number 0, an empty file text and their line.
#define ErrorString(msg)                      ReportMessage((msg), 0, "", __LINE__, kLogModeError, 0, 0, 0)
#define ErrorStringWithContext(msg, context)  ReportMessage((msg), 0, "", __LINE__, kLogModeError, (context), 0, 0)
#define WarningString(msg)                    ReportMessage((msg), 0, "", __LINE__, kLogModeWarning, 0, 0, 0)
#define WarningStringWithContext(msg, context) ReportMessage((msg), 0, "", __LINE__, kLogModeWarning, (context), 0, 0)
#define LogString(msg)                        ReportMessage((msg), 0, "", __LINE__, kLogModeLog, 0, 0, 0)
