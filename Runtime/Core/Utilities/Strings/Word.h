#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// Text helpers shared by the whole engine. Functions taking std::string_view
// accept engine strings and C texts alike.

bool BeginsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);

// Difference of the first differing bytes (as unsigned), 0 when equal.
int StrCmp(const char* a, const char* b);
// The same after mapping ASCII A-Z to a-z.
int StrICmp(const char* a, const char* b);

inline char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
inline char ToUpperASCII(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

// A copy with ASCII A-Z lower-cased; other bytes are kept.
EngineString ToLower(std::string_view text);

// Decimal integer with optional leading spaces and sign; values beyond the
// int range clamp to its ends, text without digits gives 0.
int StringToInt(const char* text);
EngineString IntToString(int value);

// Optional sign, digits, optional '.' and digits; no exponent. `charactersRead`
// (may be null) receives how many characters formed the number, 0 when none.
float SimpleStringToFloat(const char* text, int* charactersRead = nullptr);

// printf-style formatting through a 10,240-byte buffer: longer results are
// cut at 10,239 characters. The format is never outside text.
enum { kFormatBufferSize = 10240 };
EngineString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

EngineString ConcatStrings(const char* a, const char* b);
EngineString ConcatStringAndText(const EngineString& a, const char* b);

// 2 * count lower-case hex characters, high nibble first.
EngineString BytesToHexText(const void* bytes, size_t count);
// Reads up to `count` bytes from pairs of hex digits (either case; any other
// character counts as 0). Stops at the end of the text and zeroes the bytes
// it could not read. Returns the number of bytes read.
size_t HexTextToBytes(std::string_view text, size_t count, void* out);

// The non-empty pieces between separators.
std::vector<EngineString> SplitText(const char* characters, size_t length, char separator);
// At most `maxCount` non-empty pieces into `out` (cleared first); when the
// limit is reached the rest of the text, from the next non-separator, is the
// last piece. A negative count means no limit.
void SplitTextCount(std::string_view text, char separator, std::vector<EngineString>& out, int maxCount);

// The text without leading and trailing characters of the set.
EngineString TrimText(std::string_view text, std::string_view characters);

// The process-wide copy buffer (one thread at a time).
EngineString GetCopyBufferText();
void SetCopyBufferText(std::string_view text);

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void CleanupCopyBuffer();
