#pragma once
#include <cstdarg>
#include <string>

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
// The common form: a message of one mode at a line, about an object (its
// instance ID; 0 for none), without error number, file or identifier.
inline void ReportMessageAtLine(const char* message, int mode, int line, int context = 0)
{
    ReportMessage(message, 0, "", line, mode, context, 0, 0);
}
// The same with the source file the console line names.
inline void ReportMessageAtFileLine(const char* message, int mode, const char* file, int line, int context = 0)
{
    ReportMessage(message, 0, file != nullptr ? file : "", line, mode, context, 0, 0);
}

// printf-style console output (log type 5). The format is never outside text.
void PrintConsoleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Behind every printer: hands the line to the console print hook, then, unless
// the hook handled it, writes it to standard output and flushes.
void ConsolePrintV(LogType type, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// Console print hook: returns 1 to let the line also reach standard output,
// anything else when it handled the line itself.
typedef int (*ConsolePrintHook)(LogType type, const char* format, va_list args);
void SetConsolePrintHook(ConsolePrintHook hook);
ConsolePrintHook GetConsolePrintHook();

// The logger's forms of a message with a file: its text (with the stack
// trace when there is one), the file and the line, and an error's number.
constexpr char kLogMessageMultiLineFormat[] = "%s \n(Filename: %s Line: %i)\n\n";
constexpr char kLogMessageFormat[] = "%s (Filename: %s Line: %i)\n";
constexpr char kLogErrorMultiLineFormat[] = "%s \n(Error: %i Filename: %s Line: %i)\n\n";
constexpr char kLogErrorFormat[] = "%s (Error: %i Filename: %s Line: %i)\n";

// A console hook's line in the form a program's normal run prints: the
// message's text alone, with an error's, an assert's or an exception's file
// and line after it (a script's log names the binding's file, never the
// script's). False, with `out` untouched, for a format not of the forms above.
bool ShortLogMessage(LogType type, const char* format, va_list args, std::string& out);

// Details a normal run keeps quiet (the driver's extension list and the
// like) are printed only when verbose logging is on; off by default.
void SetVerboseLogging(bool verbose);
bool IsVerboseLogging();

// ReportMessage after the pre-hook. A null stack trace means none (the console
// line is then one line); an empty one still adds a newline. Messages made
// while this thread is already logging (from a hook) are dropped.
void LogMessageCore(const char* message, const char* strippedStackTrace, const char* stackTrace,
                    int errorNumber, const char* file, int line, int mode, int context,
                    int identifier, int extra);

// The log type ReportMessage gives a mode: exception, error, assert, warning, else log.
LogType LogTypeForMode(int mode);

// Prints a long text line by line, cutting lines longer than maximumLength
// bytes (-1: 1023) into several console lines.
void PrintLongTextToConsole(const char* text, int maximumLength = -1);

// Forgets every message ReportMessageOnce has reported.
void ClearReportMessageOnce();

// Callers pass error number 0, an empty file text and their line.
#define ErrorString(msg)                       ReportMessageAtLine((msg), kLogModeError, __LINE__)
#define ErrorStringWithContext(msg, context)   ReportMessageAtLine((msg), kLogModeError, __LINE__, (context))
#define WarningString(msg)                     ReportMessageAtLine((msg), kLogModeWarning, __LINE__)
#define WarningStringWithContext(msg, context) ReportMessageAtLine((msg), kLogModeWarning, __LINE__, (context))
#define LogString(msg)                         ReportMessageAtLine((msg), kLogModeLog, __LINE__)
// Reports and stops the program (fatal mode).
#define FatalErrorString(msg)                  ReportMessageAtLine((msg), kLogModeFatal, __LINE__)

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void InitializeReportedMessages();
void CleanupReportedMessages();
