#pragma once
#include <cstdint>

// The built-in table of common strings: 100 NUL-terminated strings back to
// back (CommonStrings.def). A type-tree string offset with bit 31 set is a
// position in this buffer, so the positions are part of the file format.
// Engine code names the common entries by pointer (CommonString(int)), which
// lets type names taken from the table compare by address.

enum CommonStringIndex
{
#define ORVIX_COMMON_STRING(id, text) kCommonStringIndex_##id,
#include "Runtime/Core/Utilities/Strings/CommonStrings.def"
#undef ORVIX_COMMON_STRING
    kCommonStringCount
};
static_assert(kCommonStringCount == 100, "the common-string table has 100 entries");

inline constexpr const char* kCommonStringTexts[kCommonStringCount] = {
#define ORVIX_COMMON_STRING(id, text) text,
#include "Runtime/Core/Utilities/Strings/CommonStrings.def"
#undef ORVIX_COMMON_STRING
};

constexpr uint32_t CommonStringOffset(int index)
{
    uint32_t offset = 0;
    for (int i = 0; i < index; ++i)
    {
        const char* s = kCommonStringTexts[i];
        while (*s++ != '\0')
            ++offset;
        ++offset; // terminator
    }
    return offset;
}

// Size of the buffer as the format counts it (the last entry is the empty string).
constexpr uint32_t kCommonStringBufferSize = 1043;
static_assert(CommonStringOffset(kCommonStringCount) == kCommonStringBufferSize, "1043-byte buffer");
static_assert(CommonStringOffset(kCommonStringIndex_Array) == 49, "format position");
static_assert(CommonStringOffset(kCommonStringIndex_Base) == 55, "format position");
static_assert(CommonStringOffset(kCommonStringIndex_data) == 106, "format position");
static_assert(CommonStringOffset(kCommonStringIndex_float) == 161, "format position");
static_assert(CommonStringOffset(kCommonStringIndex_int) == 222, "format position");
static_assert(CommonStringOffset(kCommonStringIndex_size) == 795, "format position");
static_assert(CommonStringOffset(kCommonStringIndex_string) == 840, "format position");
static_assert(CommonStringOffset(kCommonStringIndex_TypelessData) == 894, "format position");
static_assert(CommonStringOffset(kCommonStringIndex_vector) == 981, "format position");
static_assert(CommonStringOffset(kCommonStringIndex_m_ScriptingClassIdentifier) == 1015, "format position");
static_assert(CommonStringOffset(kCommonStringIndex_Empty) == 1042, "format position");

// The buffer itself (kCommonStringBufferSize bytes, plus one spare terminator).
extern const char kCommonStringBuffer[];

// The interned pointer of a common entry: CommonString(int), CommonString(Array).
#define CommonString(id) (kCommonStringBuffer + CommonStringOffset(kCommonStringIndex_##id))

// True when the pointer lies inside the common buffer.
bool IsCommonStringPointer(const char* s);
// The address of `s` inside the common buffer: `s` itself when it already
// points there, else found by hash and comparison; null when not common.
const char* FindCommonString(const char* s);
// ELF hash of the System V object-file format.
uint32_t CommonStringHash(const char* s);

// Name equality of type trees: two nulls are equal, a null and a non-null are
// not, two common pointers only when they are the same address; otherwise the
// characters decide.
bool TypeNamesEqual(const char* a, const char* b);
