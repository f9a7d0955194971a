/*
 * Implements the engine's small text helpers: comparison, number conversion, formatting, hex,
 * splitting, trimming and the copy buffer. Most are independent and return a new string, working
 * byte by byte with ASCII rules. The variants lean on one core each: Format on FormatV, SplitText
 * on SplitTextCount. Only the copy buffer keeps state between calls, in one string created by the
 * first set and deleted by the cleanup.
 */
#include "Runtime/Core/Utilities/Strings/Word.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool BeginsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap to a
    // huge position.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    return EndsWith(std::string_view(text, length), std::string_view(suffix, suffixLength));
}

int StrCmp(const char* a, const char* b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    // Checking only `a` for the terminator is enough, because if `b` ends first the bytes differ
    // and the loop stops. Reading bytes as unsigned puts 0xE9 after 'z' even where char is signed.
    while (*p != 0 && *p == *q)
    {
        ++p;
        ++q;
    }
    return static_cast<int>(*p) - static_cast<int>(*q);
}

int StrICmp(const char* a, const char* b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q)
    {
        unsigned char x = static_cast<unsigned char>(ToLowerASCII(static_cast<char>(*p)));
        unsigned char y = static_cast<unsigned char>(ToLowerASCII(static_cast<char>(*q)));
        // Once x equals y, a zero x means both texts ended together, and the difference returned
        // is 0.
        if (x != y || x == 0)
            return static_cast<int>(x) - static_cast<int>(y);
    }
}

EngineString ToLower(std::string_view text)
{
    EngineString result(text.data(), text.size());
    for (char& c : result)
        c = ToLowerASCII(c);
    return result;
}

int StringToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    // strtol clamps where atol's overflow is undefined; clamp again to int.
    errno = 0;
    // Where long is wider than int, "3000000000" arrives intact and is cut to 2147483647 below.
    // Where both have 32 bits, strtol has already clamped it.
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

EngineString IntToString(int value)
{
    // The longest result, "-2147483648", needs 11 characters and a terminator.
    char buffer[16];
    int length = snprintf(buffer, sizeof(buffer), "%i", value);
    return EngineString(buffer, static_cast<size_t>(length));
}

float SimpleStringToFloat(const char* text, int* charactersRead)
{
    if (text == nullptr)
        text = "";
    const char* p = text;
    double sign = 1.0;
    if (*p == '-' || *p == '+')
    {
        sign = *p == '-' ? -1.0 : 1.0;
        ++p;
    }
    // Accumulate all digits as one integer and scale once at the end: that
    // rounds once, where adding digit * 0.1^k rounds on every digit.
    double mantissa = 0.0;
    int fractionDigits = 0;
    bool anyDigit = false;
    while (*p >= '0' && *p <= '9')
    {
        mantissa = mantissa * 10.0 + (*p - '0');
        anyDigit = true;
        ++p;
    }
    if (*p == '.')
    {
        // The dot is consumed only if a digit stands on either side of it. "5." reads two
        // characters and ".5" gives 0.5, while "." alone counts as no number.
        const char* afterDot = p + 1;
        const char* q = afterDot;
        while (*q >= '0' && *q <= '9')
        {
            mantissa = mantissa * 10.0 + (*q - '0');
            ++fractionDigits;
            ++q;
        }
        if (anyDigit || q != afterDot)
        {
            anyDigit = true;
            p = q;
        }
    }
    // A lone sign also ends here, and reports 0 characters although `p` has moved past it.
    if (!anyDigit)
    {
        if (charactersRead != nullptr)
            *charactersRead = 0;
        return 0.0f;
    }
    // For "-12.5" the mantissa is 125 with one fraction digit, so the scale is 10, the result
    // -12.5 and the characters read 5.
    double scale = 1.0;
    for (int i = 0; i < fractionDigits; ++i)
        scale *= 10.0;
    if (charactersRead != nullptr)
        *charactersRead = static_cast<int>(p - text);
    return static_cast<float>(sign * (mantissa / scale));
}

EngineString FormatV(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    int length = vsnprintf(buffer, sizeof(buffer), format, args);
    if (length < 0)
        return EngineString();
    // vsnprintf returns the length the full text would have had, not what it wrote. A result of
    // 12000 must be cut to 10239, or the string would be built from bytes past the buffer.
    if (length >= kFormatBufferSize)
        length = kFormatBufferSize - 1;
    return EngineString(buffer, static_cast<size_t>(length));
}

EngineString Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineString result = FormatV(format, args);
    va_end(args);
    return result;
}

EngineString ConcatStrings(const char* a, const char* b)
{
    EngineString result(a != nullptr ? a : "");
    result += (b != nullptr ? b : "");
    return result;
}

EngineString ConcatStringAndText(const EngineString& a, const char* b)
{
    EngineString result(a);
    result += (b != nullptr ? b : "");
    return result;
}

static const char kHexDigits[] = "0123456789abcdef";

EngineString BytesToHexText(const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // The string gets its final size first, so the loop can write by index; byte 0x3C becomes
    // "3c".
    EngineString result(count * 2, '\0');
    for (size_t i = 0; i < count; ++i)
    {
        result[i * 2] = kHexDigits[p[i] >> 4];
        result[i * 2 + 1] = kHexDigits[p[i] & 0xF];
    }
    return result;
}

static uint8_t HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    return 0;
}

size_t HexTextToBytes(std::string_view text, size_t count, void* out)
{
    uint8_t* p = static_cast<uint8_t*>(out);
    // Halving drops an odd last digit. "abc" with a count of 3 yields one byte, 0xAB, then two
    // zero bytes, and returns 1.
    size_t available = text.size() / 2;
    size_t read = count < available ? count : available;
    for (size_t i = 0; i < read; ++i)
        p[i] = static_cast<uint8_t>((HexDigitValue(text[i * 2]) << 4) | HexDigitValue(text[i * 2 + 1]));
    if (read < count)
        memset(p + read, 0, count - read);
    return read;
}

std::vector<EngineString> SplitText(const char* characters, size_t length, char separator)
{
    std::vector<EngineString> pieces;
    SplitTextCount(std::string_view(characters, length), separator, pieces, -1);
    return pieces;
}

void SplitTextCount(std::string_view text, char separator, std::vector<EngineString>& out, int maxCount)
{
    out.clear();
    size_t i = 0;
    const size_t n = text.size();
    while (maxCount < 0 || static_cast<int>(out.size()) < maxCount)
    {
        // Skipping whole runs of separators is what keeps empty pieces out, including at the start
        // and end of the text.
        while (i < n && text[i] == separator)
            ++i;
        if (i == n)
            break;
        // The last allowed piece takes the remainder with its separators: "a,,b,c" split at ','
        // with a limit of 2 gives "a" and "b,c". A limit of 0 never enters the loop.
        if (maxCount >= 0 && static_cast<int>(out.size()) == maxCount - 1)
        {
            out.emplace_back(text.data() + i, n - i);
            break;
        }
        size_t start = i;
        while (i < n && text[i] != separator)
            ++i;
        out.emplace_back(text.data() + start, i - start);
    }
}

EngineString TrimText(std::string_view text, std::string_view characters)
{
    size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return EngineString();
    // A kept character exists at this point, so this search cannot fail. Both positions are
    // inclusive, hence the + 1: trimming spaces from "  ab " finds 2 and 3, a length of 2.
    size_t last = text.find_last_not_of(characters);
    return EngineString(text.data() + first, last - first + 1);
}

// Created on first use, released by the runtime cleanup.
static EngineString* s_CopyBuffer = nullptr;

EngineString GetCopyBufferText()
{
    // Returns a copy, so a later set or cleanup does not affect text already handed out.
    return s_CopyBuffer != nullptr ? *s_CopyBuffer : EngineString();
}

void SetCopyBufferText(std::string_view text)
{
    if (s_CopyBuffer == nullptr)
        s_CopyBuffer = new EngineString();
    s_CopyBuffer->assign(text.data(), text.size());
}

void CleanupCopyBuffer()
{
    delete s_CopyBuffer;
    // Clearing the pointer makes a second cleanup harmless and lets a later set create the buffer
    // again.
    s_CopyBuffer = nullptr;
}

