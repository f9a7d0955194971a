/*
 * Routes engine messages to installed hooks and to stdout. ReportMessage gives the pre-hook a
 * chance to supply stack traces, then LogMessageCore classifies the mode bits, calls the log hook
 * and formats the text, and ConsolePrintV offers it to the console hook before writing it. Hooks
 * are process-wide atomics, while two thread-local guards keep a hook's own output from recursing.
 * ReportMessageOnce filters repeats through a mutex-guarded set, which works only between
 * InitializeReportedMessages and CleanupReportedMessages.
 */
#include "Runtime/Core/Logging/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

namespace
{
// Mode masks the logger interprets; all other bits pass through untouched.
const int kModeExceptionMask = 0x20000;
const int kModeErrorMask = 0x102951;
const int kModeAssertMask = 0x2;
const int kModeWarningMask = 0x1280;
const int kModeLogPrinterMask = 0x404;
const int kModeWarningPrinterMask = 0x280;

const int kDefaultLongTextPiece = 1023;
// Longer log texts take a heap string.
const size_t kLogStackTextLength = 2048;

// Installed on the main thread at start-up and shutdown, read by any thread.
std::atomic<ConsolePrintHook> s_ConsolePrintHook(nullptr);
std::atomic<bool> s_VerboseLogging(false);
std::atomic<LogMessageHook> s_LogMessageHook(nullptr);
std::atomic<bool> s_LogMessageHookAnyThread(false);
std::atomic<ReportMessagePreHook> s_ReportMessagePreHook(nullptr);

// Per-thread re-entry guard: 1 while this thread is logging, so a message made
// by a hook (or by anything a hook calls) is dropped instead of recursing.
thread_local int t_LoggingGuard = 0;
// Set while the console print hook runs: nested console output is dropped.
thread_local bool t_InConsolePrintHook = false;

// ---------------------------------------------------------------------------
// ReportMessageOnce bookkeeping

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemUtility, 16> > UtilityString;

struct ReportedMessage
{
    // Owns a copy of the bytes, so the entry outlives the caller's message.
    UtilityString text;
    int mode;
    int context;
};

// Ordered by context, then mode, then text (bytewise, shorter first on a tie).
struct ReportedMessageLess
{
    bool operator()(const ReportedMessage& a, const ReportedMessage& b) const
    {
        if (a.context != b.context)
            return a.context < b.context;
        if (a.mode != b.mode)
            return a.mode < b.mode;
        return a.text.compare(b.text) < 0;
    }
};

typedef std::set<ReportedMessage, ReportedMessageLess, stl_allocator<ReportedMessage, kMemUtility, 16> > ReportedMessageSet;

// Any thread may report once; the set is only touched under this lock.
Mutex& ReportedMessagesMutex()
{
    // Built on first use, so the lock is ready even for a caller that runs during static
    // initialization.
    static Mutex s_Mutex;
    return s_Mutex;
}
// Null before initialization and after cleanup; ReportMessageOnce then lets every message through
// unfiltered.
ReportedMessageSet* s_ReportedMessages = nullptr;
}

void InitializeReportedMessages()
{
    MutexAutoLock lock(ReportedMessagesMutex());
    if (s_ReportedMessages != nullptr)
        return;
    // If the allocation fails the pointer stays null, and the only effect is that repeats are no
    // longer suppressed.
    void* memory = MallocInternal(sizeof(ReportedMessageSet), alignof(ReportedMessageSet), kMemUtility, 0, "", __LINE__);
    if (memory != nullptr)
        s_ReportedMessages = new (memory) ReportedMessageSet();
}

void CleanupReportedMessages()
{
    MutexAutoLock lock(ReportedMessagesMutex());
    if (s_ReportedMessages == nullptr)
        return;
    // The set was built with placement new, so it is destroyed by hand before its memory goes back
    // under the same label. Nulling the pointer afterwards lets a later initialization start
    // afresh.
    s_ReportedMessages->~ReportedMessageSet();
    FreeWithLabel(s_ReportedMessages, kMemUtility);
    s_ReportedMessages = nullptr;
}

namespace
{
// ---------------------------------------------------------------------------
// Printing

void PrintWithType(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintWithType(LogType type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsolePrintV(type, format, args);
    va_end(args);
}

// The console printer follows its own reading of the mode: a warning of mode
// 0x1000 goes to the hook as a warning but prints through the error printer.
LogType PrinterTypeForMode(int mode)
{
    // The log bits win over everything else here, unlike in LogTypeForMode: mode 0x401 reaches the
    // log hook as an error but prints as a plain log. An exception mode, 0x20000, matches no test
    // and prints as an error.
    if (mode & kModeLogPrinterMask)
        return kLogTypeLog;
    if (mode & kModeWarningPrinterMask)
        return kLogTypeWarning;
    if (mode & kModeAssertMask)
        return kLogTypeAssert;
    return kLogTypeError;
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}
}

// Picks the type the log hook sees. When several masks match, the first test decides: 0x202 has an
// assert bit and a warning bit and gives an assert, though PrinterTypeForMode turns the same mode
// into a warning.
LogType LogTypeForMode(int mode)
{
    if (mode & kModeExceptionMask)
        return kLogTypeException;
    if (mode & kModeErrorMask)
        return kLogTypeError;
    if (mode & kModeAssertMask)
        return kLogTypeAssert;
    if (mode & kModeWarningMask)
        return kLogTypeWarning;
    return kLogTypeLog;
}

void ConsolePrintV(LogType type, const char* format, va_list args)
{
    // PrintConsoleLog does not look at t_LoggingGuard, so this separate flag is what stops a
    // console hook from calling itself through it.
    if (t_InConsolePrintHook)
        return;

    // Loaded once, so a hook removed by another thread between the test and the call cannot turn
    // into a null call.
    ConsolePrintHook hook = s_ConsolePrintHook.load();
    if (hook != nullptr)
    {
        va_list hookArgs;
        // The hook may consume its argument list, and vfprintf below still needs an unread one.
        va_copy(hookArgs, args);
        // Saved rather than cleared afterwards: the guard is already 1 when LogMessageCore is
        // printing, but 0 when PrintConsoleLog was called directly.
        int savedGuard = t_LoggingGuard;
        t_LoggingGuard = 1;
        t_InConsolePrintHook = true;
        int result = hook(type, format, hookArgs);
        t_InConsolePrintHook = false;
        t_LoggingGuard = savedGuard;
        va_end(hookArgs);
        // Only a result of exactly 1 lets the text go on to stdout; with any other value the hook
        // has replaced the output.
        if (result != 1)
            return;
    }
    vfprintf(stdout, format, args);
    fflush(stdout);
}

void PrintConsoleLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsolePrintV(kLogTypeConsole, format, args);
    va_end(args);
}

void SetConsolePrintHook(ConsolePrintHook hook)
{
    s_ConsolePrintHook = hook;
}

ConsolePrintHook GetConsolePrintHook()
{
    return s_ConsolePrintHook.load();
}

void SetVerboseLogging(bool verbose)
{
    s_VerboseLogging = verbose;
}

bool IsVerboseLogging()
{
    return s_VerboseLogging.load();
}

void SetLogMessageHook(LogMessageHook hook, bool anyThread)
{
    // Stored before the hook, because LogMessageCore loads them in the opposite order: a thread
    // that sees the new hook also sees the flag that came with it.
    s_LogMessageHookAnyThread = anyThread;
    s_LogMessageHook = hook;
}

void SetReportMessagePreHook(ReportMessagePreHook hook)
{
    s_ReportMessagePreHook = hook;
}

void LogMessageCore(const char* message, const char* strippedStackTrace, const char* stackTrace,
                    int errorNumber, const char* file, int line, int mode, int /*context*/,
                    int /*identifier*/, int /*extra*/)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    LogType type = LogTypeForMode(mode);

    if (t_LoggingGuard == 1)
        return;
    t_LoggingGuard = 1;

    LogMessageHook hook = s_LogMessageHook.load();
    // The thread test limits the hook alone; messages from other threads are still printed below.
    if (hook != nullptr && (s_LogMessageHookAnyThread.load() || CurrentThreadIsMainThread()))
    {
        EngineString hookMessage(message);
        EngineString hookStackTrace(strippedStackTrace != nullptr ? strippedStackTrace : "");
        hook(hookMessage, hookStackTrace, type);
    }

    // The message and its stack trace as one text, on the stack when it is
    // short: every script log line passes here.
    const size_t messageLength = strlen(message);
    const size_t traceLength = stackTrace != nullptr ? strlen(stackTrace) : 0;
    // A non-null trace adds a separating newline even when it is empty: "ab" with trace "" gives
    // length 3. ReportMessage never passes a null trace, so its messages always count as
    // multi-line.
    size_t length = messageLength + (stackTrace != nullptr ? 1 + traceLength : 0);
    char local[kLogStackTextLength + 1];
    EngineString longText;
    char* text = local;
    // The buffer has one byte more than the limit for the terminator, so 2048 characters still fit
    // and 2049 go to the heap.
    if (length > kLogStackTextLength)
    {
        longText.resize(length);
        text = &longText[0];
    }
    memcpy(text, message, messageLength);
    if (stackTrace != nullptr)
    {
        text[messageLength] = '\n';
        memcpy(text + messageLength + 1, stackTrace, traceLength);
    }
    text[length] = '\0';
    bool multiLine = memchr(text, '\n', length) != nullptr;

    LogType printer = PrinterTypeForMode(mode);
    if (file == nullptr || file[0] == '\0')
    {
        // No file to name: the message alone, without an empty location suffix.
        while (length > 0 && text[length - 1] == '\n')
            text[--length] = '\0';
        if (errorNumber != 0)
            PrintWithType(printer, "%s (Error: %i)\n", text, errorNumber);
        else
            PrintWithType(printer, "%s\n", text);
    }
    else if (errorNumber != 0)
    {
        if (multiLine)
            PrintWithType(printer, kLogErrorMultiLineFormat, text, errorNumber, file, line);
        else
            PrintWithType(printer, kLogErrorFormat, text, errorNumber, file, line);
    }
    else
    {
        if (multiLine)
            PrintWithType(printer, kLogMessageMultiLineFormat, text, file, line);
        else
            PrintWithType(printer, kLogMessageFormat, text, file, line);
    }

    t_LoggingGuard = 0;
}

bool ShortLogMessage(LogType type, const char* format, va_list args, std::string& out)
{
    if (format == nullptr)
        return false;
    const bool numbered = strcmp(format, kLogErrorMultiLineFormat) == 0 || strcmp(format, kLogErrorFormat) == 0;
    if (!numbered && strcmp(format, kLogMessageMultiLineFormat) != 0 && strcmp(format, kLogMessageFormat) != 0)
        return false;
    va_list copy;
    // Reading from a copy leaves the caller free to print `args` in full afterwards.
    va_copy(copy, args);
    // These reads must keep the order and types LogMessageCore passes: text, the error number in
    // the numbered formats only, file, line.
    const char* text = va_arg(copy, const char*);
    const int error = numbered ? va_arg(copy, int) : 0;
    const char* file = va_arg(copy, const char*);
    const int line = va_arg(copy, int);
    va_end(copy);
    out = text != nullptr ? text : "";
    // The empty stack trace of a script's log leaves a newline and blanks behind.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\r'))
        out.pop_back();
    const bool where = type == kLogTypeError || type == kLogTypeAssert || type == kLogTypeException;
    if (where && file != nullptr && file[0] != '\0')
    {
        out += out.find('\n') != std::string::npos ? "\n(" : " (";
        if (numbered)
            out += "Error: " + std::to_string(error) + " ";
        out += std::string("Filename: ") + file + " Line: " + std::to_string(line) + ")";
    }
    out += "\n";
    return true;
}

void ReportMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                   int context, int identifier, int extra)
{
    // Checked here too so a report made from inside the pre-hook cannot
    // re-enter the pre-hook.
    if (t_LoggingGuard == 1)
        return;

    EngineString strippedStackTrace;
    EngineString stackTrace;
    ReportMessagePreHook preHook = s_ReportMessagePreHook.load();
    if (preHook == nullptr)
    {
        LogMessageCore(message, strippedStackTrace.c_str(), stackTrace.c_str(), errorNumber, file, line,
                       mode, context, identifier, extra);
        return;
    }

    EngineString messageString(message != nullptr ? message : "");
    EngineString fileString(file != nullptr ? file : "");
    t_LoggingGuard = 1;
    preHook(messageString, strippedStackTrace, stackTrace, errorNumber, fileString, line, mode, context);
    // Cleared before the call below, which would otherwise take this message for a nested one and
    // drop it.
    t_LoggingGuard = 0;
    // The traces and the file are logged as the pre-hook left them, while the message text is
    // still the caller's original.
    LogMessageCore(message, strippedStackTrace.c_str(), stackTrace.c_str(), errorNumber, fileString.c_str(),
                   line, mode, context, identifier, extra);
}

void ReportMessageOnce(const EngineString& message, int mode, int context)
{
    {
        MutexAutoLock lock(ReportedMessagesMutex());
        if (s_ReportedMessages != nullptr)
        {
            ReportedMessage record;
            record.text.assign(message.data(), message.size());
            record.mode = mode;
            record.context = context;
            // Insertion fails when context, mode and text all match an earlier report; the same
            // text under another mode is reported again.
            if (!s_ReportedMessages->insert(record).second)
                return;
        }
    }
    // Reported outside the lock: hooks may report once themselves.
    ReportMessageAtLine(message.c_str(), mode, 0, context);
}

// Forgets what was reported but keeps the set, so filtering continues and each message can appear
// once more.
void ClearReportMessageOnce()
{
    MutexAutoLock lock(ReportedMessagesMutex());
    if (s_ReportedMessages != nullptr)
        s_ReportedMessages->clear();
}

// Prints one piece per line, cutting lines longer than the limit and dropping blank ones. With a
// limit of 4, "abcdef", two newlines and "gh" print as "abcd", "ef" and "gh".
void PrintLongTextToConsole(const char* text, int maximumLength)
{
    if (text == nullptr)
        return;
    // A zero or negative limit other than -1 would never advance.
    size_t limit = maximumLength > 0 ? static_cast<size_t>(maximumLength) : kDefaultLongTextPiece;

    const char* p = text;
    while (IsLineBreak(*p))
        ++p;

    EngineString piece;
    while (*p != '\0')
    {
        size_t length = 0;
        // `p` never rests on a line break here, so each piece has at least one byte and the outer
        // loop always advances.
        while (length < limit && p[length] != '\0' && !IsLineBreak(p[length]))
            ++length;
        piece.assign(p, length);
        PrintConsoleLog("%s\n", piece.c_str());
        p += length;
        while (IsLineBreak(*p))
            ++p;
    }
}

// Always empty: console output goes to stdout, and no log file is opened here.
EngineString GetConsoleLogPath()
{
    return EngineString();
}
