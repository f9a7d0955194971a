/*
 * Gives memory tests a recorder for log output, a line splitter and three replacement heaps with
 * the same static Malloc, Calloc, Realloc and Free. The recorder's hooks are plain static
 * functions, so they reach the live object through a static pointer and append under its mutex,
 * while readers take copies under the same mutex. The limited and shifting heaps keep their
 * settings in static members, which carry over from one test to the next until they are set again.
 */
#pragma once
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"

// Captures console output and reported messages through the logger's hooks
// while it lives; nothing reaches standard output meanwhile.
class LogCapture
{
public:
    struct Message
    {
        LogType type;
        std::string text;
    };

    LogCapture()
    {
        // Set before the hooks go in, because both hooks dereference it without a null check. The
        // destructor undoes this in reverse order.
        s_Active = this;
        SetConsolePrintHook(&ConsoleHook);
        SetLogMessageHook(&MessageHook, true);
    }
    ~LogCapture()
    {
        SetConsolePrintHook(nullptr);
        SetLogMessageHook(nullptr, false);
        s_Active = nullptr;
    }

    std::string Console()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Console;
    }
    std::vector<Message> Messages()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Messages;
    }
    int CountErrors()
    {
        int count = 0;
        // Messages() locks and returns a copy, so this loop runs unlocked. Holding m_Lock here
        // would lock the non-recursive mutex twice.
        for (const Message& m : Messages())
            count += m.type == kLogTypeError ? 1 : 0;
        return count;
    }
    bool AnyMessageContains(const std::string& text)
    {
        for (const Message& m : Messages())
            if (m.text.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static int ConsoleHook(LogType, const char* format, va_list args)
    {
        char buffer[65536];
        // Formatting happens before the lock is taken. Output beyond 65535 characters is cut off,
        // and the buffer stays terminated.
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(s_Active->m_Lock);
        s_Active->m_Console += buffer;
        return 0; // handled: keep the test output clean
    }
    static void MessageHook(const EngineString& message, const EngineString&, LogType type)
    {
        std::lock_guard<std::mutex> lock(s_Active->m_Lock);
        s_Active->m_Messages.push_back(Message{type, message.c_str()});
    }

    static inline LogCapture* s_Active = nullptr;
    std::mutex m_Lock;
    std::string m_Console;
    std::vector<Message> m_Messages;
};

// Splits at '\n' and drops it. "a\n\nb\n" gives "a", "", "b": inner empty lines are kept, but a
// final newline adds no extra entry, and empty text gives no lines.
inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n')
        {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Stand-in system heap that refuses every block (table nodes still succeed).
struct FailingLowLevelAllocator
{
    static void* Malloc(size_t) { return nullptr; }
    static void* Calloc(size_t count, size_t size) { return calloc(count, size); }
    static void* Realloc(void*, size_t) { return nullptr; }
    static void Free(void* p, size_t) { free(p); }
};

// Stand-in system heap that refuses blocks above a limit and counts requests.
struct LimitedLowLevelAllocator
{
    // The largest size still granted; the default, the highest size_t value, refuses nothing.
    static inline size_t s_Limit = ~size_t(0);
    static inline int s_MallocCalls = 0;
    static inline size_t s_LastMallocSize = 0;

    static void* Malloc(size_t size)
    {
        // Counted before the limit is checked, so refused requests show up too. Calloc and Realloc
        // leave both counters alone, and Calloc also ignores the limit.
        ++s_MallocCalls;
        s_LastMallocSize = size;
        return size > s_Limit ? nullptr : malloc(size);
    }
    static void* Calloc(size_t count, size_t size) { return calloc(count, size); }
    static void* Realloc(void* p, size_t size) { return size > s_Limit ? nullptr : realloc(p, size); }
    static void Free(void* p, size_t) { free(p); }
    static void Reset()
    {
        s_Limit = ~size_t(0);
        s_MallocCalls = 0;
        s_LastMallocSize = 0;
    }
};

// Stand-in system heap whose blocks start at a chosen offset from a 64-byte
// boundary (s_Offset, a multiple of 16), and whose Realloc always moves the
// block, as a system heap may. Lets a test change the header's alignment gap.
struct ShiftingLowLevelAllocator
{
    static inline size_t s_Offset = 0;

    static void* Malloc(size_t size)
    {
        char* base = static_cast<char*>(malloc(size + 128));
        if (base == nullptr)
            return nullptr;
        // Adding 16 first leaves room below the block for the two saved values, even at offset 0.
        // A base of 0x1010 gives 0x1040; with s_Offset 16 the block starts at 0x1050, the base
        // pointer sits at 0x1048 and the size at 0x1040. The start lies at most 79 + s_Offset
        // bytes past base, so offsets up to 48 fit in the 128 extra bytes.
        uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + 16 + 63) & ~uintptr_t(63);
        char* p = reinterpret_cast<char*>(aligned) + s_Offset;
        memcpy(p - 8, &base, sizeof(base));
        memcpy(p - 16, &size, sizeof(size));
        return p;
    }
    static void* Calloc(size_t count, size_t size)
    {
        void* p = Malloc(count * size);
        if (p != nullptr)
            memset(p, 0, count * size);
        return p;
    }
    static void* Realloc(void* p, size_t size)
    {
        // The new block is obtained while the old one is still held, so the address must differ.
        // On failure the old block stays valid and unchanged.
        void* q = Malloc(size);
        if (q == nullptr)
            return nullptr;
        size_t oldSize;
        // The old size comes from the value Malloc stored, so p must be a live block from this
        // heap, not null.
        memcpy(&oldSize, static_cast<char*>(p) - 16, sizeof(oldSize));
        memcpy(q, p, oldSize < size ? oldSize : size);
        Free(p, oldSize);
        return q;
    }
    static void Free(void* p, size_t)
    {
        if (p == nullptr)
            return;
        char* base;
        // p is not what malloc returned, so the saved base pointer is what must be freed.
        memcpy(&base, static_cast<char*>(p) - 8, sizeof(base));
        free(base);
    }
};
