#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"

namespace log_assert_tests
{
namespace
{
struct ConsoleLine
{
    LogType type;
    std::string text;
};

struct HookedMessage
{
    std::string message;
    std::string strippedStackTrace;
    LogType type;
};

// Hooks are plain function pointers, so what they see goes to globals guarded
// by one lock (some tests log from several threads).
std::mutex g_RecordLock;
std::vector<ConsoleLine> g_ConsoleLines;
std::vector<HookedMessage> g_HookedMessages;
int g_ConsoleHookResult = 0;

std::string FormatV(const char* format, va_list args)
{
    char buffer[8192];
    vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

int RecordingConsoleHook(LogType type, const char* format, va_list args)
{
    std::string text = FormatV(format, args);
    std::lock_guard<std::mutex> lock(g_RecordLock);
    g_ConsoleLines.push_back(ConsoleLine{type, text});
    return g_ConsoleHookResult;
}

void RecordingMessageHook(const EngineString& message, const EngineString& stripped, LogType type)
{
    std::lock_guard<std::mutex> lock(g_RecordLock);
    g_HookedMessages.push_back(HookedMessage{message.c_str(), stripped.c_str(), type});
}

class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetHooks();
        g_ConsoleLines.clear();
        g_HookedMessages.clear();
        g_ConsoleHookResult = 0;
    }
    void TearDown() override { ResetHooks(); }

    static void ResetHooks()
    {
        SetConsolePrintHook(nullptr);
        SetLogMessageHook(nullptr, false);
        SetReportMessagePreHook(nullptr);
    }

    // Lines that reached the console hook (which suppresses them from stdout).
    static void Record()
    {
        SetConsolePrintHook(RecordingConsoleHook);
        SetLogMessageHook(RecordingMessageHook, true);
    }
};

TEST_F(LoggerTest, ReportMessageWithoutPreHookPrintsMessageNewlineAndLocation)
{
    testing::internal::CaptureStdout();
    ReportMessage("x", 0, "", 12, 1, 0, 0, 0);
    EXPECT_EQ("x\n", testing::internal::GetCapturedStdout()) << "no empty location suffix without a file";
}

TEST_F(LoggerTest, LineHelpersPrintWhatTheFullCallPrints)
{
    struct Case
    {
        void (*viaHelper)();
        void (*viaFullCall)();
    };
    const Case cases[] = {
        {[] { ReportMessageAtLine("x", kLogModeError, 12); }, [] { ReportMessage("x", 0, "", 12, kLogModeError, 0, 0, 0); }},
        {[] { ReportMessageAtLine("w", kLogModeWarning, 3, 0); },
         [] { ReportMessage("w", 0, "", 3, kLogModeWarning, 0, 0, 0); }},
        {[] { ReportMessageAtFileLine("f", kLogModeError, "Source.cpp", 7); },
         [] { ReportMessage("f", 0, "Source.cpp", 7, kLogModeError, 0, 0, 0); }},
        {[] { ReportMessageAtFileLine("n", kLogModeLog, nullptr, 9); },
         [] { ReportMessage("n", 0, "", 9, kLogModeLog, 0, 0, 0); }},
        {[] { ErrorString("e"); }, [] { ReportMessage("e", 0, "", __LINE__, kLogModeError, 0, 0, 0); }},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        c.viaHelper();
        const std::string helper = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        c.viaFullCall();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), helper);
        EXPECT_FALSE(helper.empty());
    }
}

TEST_F(LoggerTest, ReportMessageWithErrorNumberNamesIt)
{
    testing::internal::CaptureStdout();
    ReportMessage("x", 5, "Source.cpp", 12, 1, 0, 0, 0);
    EXPECT_EQ("x\n \n(Error: 5 Filename: Source.cpp Line: 12)\n\n", testing::internal::GetCapturedStdout());
}

TEST_F(LoggerTest, LogMessageCoreChoosesFormatByStackTraceAndErrorNumber)
{
    struct Case
    {
        const char* message;
        const char* stackTrace;
        int errorNumber;
        const char* expected;
    };
    const Case cases[] = {
        {"x", nullptr, 0, "x (Filename: f.cpp Line: 3)\n"},
        {"x", nullptr, 5, "x (Error: 5 Filename: f.cpp Line: 3)\n"},
        {"x", "", 0, "x\n \n(Filename: f.cpp Line: 3)\n\n"},
        {"x", "at A()", 7, "x\nat A() \n(Error: 7 Filename: f.cpp Line: 3)\n\n"},
        // A message that already spans lines takes the multi-line form without a stack trace.
        {"a\nb", nullptr, 0, "a\nb \n(Filename: f.cpp Line: 3)\n\n"},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        LogMessageCore(c.message, nullptr, c.stackTrace, c.errorNumber, "f.cpp", 3, 1, 0, 0, 0);
        EXPECT_EQ(c.expected, testing::internal::GetCapturedStdout()) << c.message << " / " << c.errorNumber;
    }
}

// Without a file the location suffix would be empty: the message stands alone.
TEST_F(LoggerTest, WithoutAFileNoLocationSuffixIsPrinted)
{
    struct Case
    {
        const char* message;
        const char* stackTrace;
        int errorNumber;
        const char* expected;
    };
    const Case cases[] = {
        {"x", nullptr, 0, "x\n"},
        {"x", "", 0, "x\n"},
        {"x", nullptr, 5, "x (Error: 5)\n"},
        {"x", "at A()", 0, "x\nat A()\n"},
        {"a\nb", nullptr, 0, "a\nb\n"},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        LogMessageCore(c.message, nullptr, c.stackTrace, c.errorNumber, "", 3, 1, 0, 0, 0);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.expected, printed) << c.message << " / " << c.errorNumber;
        EXPECT_EQ(std::string::npos, printed.find("Filename")) << printed;
    }
}

// Short texts are put together on the stack, longer ones on the heap: both
// sides of the limit, with and without a stack trace and a file, print whole.
TEST_F(LoggerTest, TextsOnBothSidesOfTheStackLimitPrintWhole)
{
    for (size_t length : {size_t(1), size_t(2040), size_t(2047), size_t(2048), size_t(2049), size_t(6000)})
    {
        const std::string message(length, 'm');
        for (const char* trace : {static_cast<const char*>(nullptr), "", "at A()"})
        {
            const std::string text = trace != nullptr ? message + "\n" + trace : message;
            const bool multiLine = trace != nullptr;
            testing::internal::CaptureStdout();
            LogMessageCore(message.c_str(), nullptr, trace, 0, "f.cpp", 3, 1, 0, 0, 0);
            EXPECT_EQ(text + (multiLine ? " \n(Filename: f.cpp Line: 3)\n\n" : " (Filename: f.cpp Line: 3)\n"),
                      testing::internal::GetCapturedStdout())
                << length;

            std::string bare = text;
            while (!bare.empty() && bare.back() == '\n')
                bare.pop_back();
            testing::internal::CaptureStdout();
            LogMessageCore(message.c_str(), nullptr, trace, 0, "", 3, 1, 0, 0, 0);
            EXPECT_EQ(bare + "\n", testing::internal::GetCapturedStdout()) << length;
        }
    }
}

TEST_F(LoggerTest, ModeSelectsLogTypeAndPrinter)
{
    struct Case
    {
        int mode;
        LogType hookType;
        LogType printerType;
    };
    const Case cases[] = {
        {0x20000, kLogTypeException, kLogTypeError},
        {0x20004, kLogTypeException, kLogTypeLog},
        {0x200, kLogTypeWarning, kLogTypeWarning},
        {0x4, kLogTypeLog, kLogTypeLog},
        {0x1000, kLogTypeWarning, kLogTypeError},
        {0x1, kLogTypeError, kLogTypeError},
        {0x2, kLogTypeAssert, kLogTypeAssert},
        {0x8011, kLogTypeError, kLogTypeError},
        {0x4100, kLogTypeError, kLogTypeError},
        {0x4200, kLogTypeWarning, kLogTypeWarning},
        {0x4400, kLogTypeLog, kLogTypeLog},
        {0x80, kLogTypeWarning, kLogTypeWarning},
        {0x100000, kLogTypeError, kLogTypeError},
        {0x8, kLogTypeLog, kLogTypeError}, // an uninterpreted bit alone
    };
    Record();
    for (const Case& c : cases)
    {
        g_ConsoleLines.clear();
        g_HookedMessages.clear();
        ReportMessage("m", 0, "", 1, c.mode, 0, 0, 0);
        ASSERT_EQ(1u, g_HookedMessages.size()) << std::hex << c.mode;
        ASSERT_EQ(1u, g_ConsoleLines.size()) << std::hex << c.mode;
        EXPECT_EQ(c.hookType, g_HookedMessages[0].type) << std::hex << c.mode;
        EXPECT_EQ(c.hookType, LogTypeForMode(c.mode)) << std::hex << c.mode;
        EXPECT_EQ(c.printerType, g_ConsoleLines[0].type) << std::hex << c.mode;
    }
}

TEST_F(LoggerTest, PrintConsoleLogIsPlainConsoleLine)
{
    Record();
    PrintConsoleLog("%d-%s\n", 42, "y");
    ASSERT_EQ(1u, g_ConsoleLines.size());
    EXPECT_EQ(kLogTypeConsole, g_ConsoleLines[0].type);
    EXPECT_EQ("42-y\n", g_ConsoleLines[0].text);
    EXPECT_TRUE(g_HookedMessages.empty());
}

TEST_F(LoggerTest, ConsoleHookAnswerDecidesWhetherStdoutGetsTheLine)
{
    Record();
    g_ConsoleHookResult = 1;
    testing::internal::CaptureStdout();
    PrintConsoleLog("shown\n");
    EXPECT_EQ("shown\n", testing::internal::GetCapturedStdout());

    g_ConsoleHookResult = 0;
    testing::internal::CaptureStdout();
    PrintConsoleLog("hidden\n");
    ReportMessage("hidden too", 0, "", 1, 1, 0, 0, 0);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(3u, g_ConsoleLines.size());
}

// ---------------------------------------------------------------------------
// Re-entry: whatever a hook reports is dropped.

int g_HookCalls = 0;

void ReportingMessageHook(const EngineString& message, const EngineString& stripped, LogType type)
{
    ++g_HookCalls;
    RecordingMessageHook(message, stripped, type);
    ReportMessage("inner", 0, "", 2, 1, 0, 0, 0);
    PrintConsoleLog("inner console\n");
}

TEST_F(LoggerTest, ReportFromMessageHookPrintsNothing)
{
    g_HookCalls = 0;
    SetConsolePrintHook(RecordingConsoleHook);
    SetLogMessageHook(ReportingMessageHook, false);
    ReportMessage("outer", 0, "", 1, 1, 0, 0, 0);
    EXPECT_EQ(1, g_HookCalls);
    // The hook's own console print is not a log message: only the report is dropped.
    ASSERT_EQ(2u, g_ConsoleLines.size());
    EXPECT_EQ("inner console\n", g_ConsoleLines[0].text);
    EXPECT_EQ("outer\n", g_ConsoleLines[1].text);

    // The guard is released afterwards.
    ReportMessage("again", 0, "", 1, 1, 0, 0, 0);
    EXPECT_EQ(2, g_HookCalls);
}

int ReportingConsoleHook(LogType type, const char* format, va_list args)
{
    ++g_HookCalls;
    ReportMessage("from console hook", 0, "", 3, 1, 0, 0, 0);
    PrintConsoleLog("nested console\n");
    return RecordingConsoleHook(type, format, args);
}

TEST_F(LoggerTest, ReportFromConsoleHookPrintsNothing)
{
    g_HookCalls = 0;
    SetConsolePrintHook(ReportingConsoleHook);
    PrintConsoleLog("plain\n");
    ReportMessage("reported", 0, "", 1, 1, 0, 0, 0);
    EXPECT_EQ(2, g_HookCalls);
    ASSERT_EQ(2u, g_ConsoleLines.size());
    EXPECT_EQ("plain\n", g_ConsoleLines[0].text);
    EXPECT_EQ("reported\n", g_ConsoleLines[1].text);
}

void StackTracePreHook(const EngineString& message, EngineString& stripped, EngineString& stackTrace,
                       int /*errorNumber*/, EngineString& file, int& line, int /*mode*/, int /*context*/)
{
    ++g_HookCalls;
    // Would recurse forever if the pre-hook were not guarded.
    ReportMessage("from pre-hook", 0, "", 4, 1, 0, 0, 0);
    stripped = "Stripped()";
    stackTrace = "Full() at ";
    stackTrace += message;
    file = "Script.cs";
    line = 42;
}

TEST_F(LoggerTest, PreHookSuppliesStackTracesFileAndLine)
{
    g_HookCalls = 0;
    Record();
    SetReportMessagePreHook(StackTracePreHook);
    ReportMessage("boom", 0, "Native.cpp", 7, 0x4100, 0, 0, 0);
    EXPECT_EQ(1, g_HookCalls);
    ASSERT_EQ(1u, g_ConsoleLines.size());
    EXPECT_EQ("boom\nFull() at boom \n(Filename: Script.cs Line: 42)\n\n", g_ConsoleLines[0].text);
    ASSERT_EQ(1u, g_HookedMessages.size());
    EXPECT_EQ("boom", g_HookedMessages[0].message);
    EXPECT_EQ("Stripped()", g_HookedMessages[0].strippedStackTrace);
}

TEST_F(LoggerTest, MessageHookSeesOtherThreadsOnlyWhenAsked)
{
    SetConsolePrintHook(RecordingConsoleHook);
    for (bool anyThread : {false, true})
    {
        g_ConsoleLines.clear();
        g_HookedMessages.clear();
        SetLogMessageHook(RecordingMessageHook, anyThread);
        std::thread([] { ReportMessage("worker", 0, "", 1, 4, 0, 0, 0); }).join();
        EXPECT_EQ(anyThread ? 1u : 0u, g_HookedMessages.size());
        EXPECT_EQ(1u, g_ConsoleLines.size()) << "the console line is printed either way";
    }
}

// ---------------------------------------------------------------------------
// ReportMessageOnce

TEST_F(LoggerTest, ReportMessageOnceReportsEachTripleOnceUntilCleared)
{
    ClearReportMessageOnce();
    Record();
    const EngineString text("Keyword limit reached");
    ReportMessageOnce(text, 1, 10);
    ReportMessageOnce(text, 1, 10);
    EXPECT_EQ(1u, g_ConsoleLines.size());

    ReportMessageOnce(text, 1, 11);                 // other context
    ReportMessageOnce(text, 0x200, 10);             // other mode
    ReportMessageOnce(EngineString("Keyword limit"), 1, 10); // prefix of a reported text
    EXPECT_EQ(4u, g_ConsoleLines.size());

    ClearReportMessageOnce();
    ReportMessageOnce(text, 1, 10);
    EXPECT_EQ(5u, g_ConsoleLines.size());
    // Reported with line 0 and no file.
    EXPECT_EQ("Keyword limit reached\n", g_ConsoleLines.back().text);
    ClearReportMessageOnce();
}

TEST_F(LoggerTest, ReportMessageOnceFromManyThreadsReportsEachTextOnce)
{
    ClearReportMessageOnce();
    SetConsolePrintHook(RecordingConsoleHook);
    const int kThreads = 8;
    const int kTexts = 2000;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&ready] {
            // Start together so the set is contended.
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kTexts; ++i)
            {
                char text[32];
                snprintf(text, sizeof(text), "shared message %d", i);
                ReportMessageOnce(EngineString(text), 1, 0);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(static_cast<size_t>(kTexts), g_ConsoleLines.size());
    ClearReportMessageOnce();
}

// ---------------------------------------------------------------------------
// PrintLongTextToConsole

std::vector<std::string> PrintLong(const std::string& text, int maximum)
{
    g_ConsoleLines.clear();
    PrintLongTextToConsole(text.c_str(), maximum);
    std::vector<std::string> lines;
    for (const ConsoleLine& line : g_ConsoleLines)
    {
        EXPECT_EQ(kLogTypeConsole, line.type);
        lines.push_back(line.text);
    }
    return lines;
}

TEST_F(LoggerTest, PrintLongTextCutsLongLinesAtDefaultLimit)
{
    SetConsolePrintHook(RecordingConsoleHook);
    std::string text;
    for (int i = 0; i < 2500; ++i)
        text += static_cast<char>('a' + i % 26);
    std::vector<std::string> lines = PrintLong(text, -1);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(text.substr(0, 1023) + "\n", lines[0]);
    EXPECT_EQ(text.substr(1023, 1023) + "\n", lines[1]);
    EXPECT_EQ(text.substr(2046) + "\n", lines[2]);
    EXPECT_EQ(455u, lines[2].size());
}

TEST_F(LoggerTest, PrintLongTextSplitsAtLineBreaks)
{
    SetConsolePrintHook(RecordingConsoleHook);
    EXPECT_EQ((std::vector<std::string>{"abc\n", "def\n", "g\n"}), PrintLong("\r\n\nabc\r\n\ndef\rg\n\n", -1));
    // A cut that falls on a line break does not add an empty line.
    EXPECT_EQ((std::vector<std::string>{"abc\n", "def\n"}), PrintLong("abc\ndef", 3));
    EXPECT_EQ((std::vector<std::string>{"ab\n", "c\n", "de\n"}), PrintLong("abc\nde", 2));
    EXPECT_TRUE(PrintLong("\n\r\n", -1).empty());
    // A limit that could never advance falls back to the default.
    EXPECT_EQ((std::vector<std::string>{"abc\n"}), PrintLong("abc", 0));
}
}
} // namespace log_assert_tests
