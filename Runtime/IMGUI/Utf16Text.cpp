/*
 * Converts UTF-8 to UTF-16 and manages the buffer that holds the result. A Utf16Text either owns
 * its units or borrows them, and m_Owned decides whether Release frees them. Copies go through
 * CopyFrom and always allocate, while moves go through TakeFrom and keep the source's kind of
 * ownership. Neither helper frees what the object held before, so the assignments call Release
 * first.
 */
#include "Runtime/IMGUI/Utf16Text.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

namespace
{
const uint16_t kReplacementCharacter = 0xFFFD;

// Continuation bytes after the lead of a sequence, by its lead byte; leads
// of five and six bytes are counted so their truncation is recognised.
int TrailingBytes(unsigned char lead)
{
    // A stray continuation byte (0x80 to 0xBF) also counts as a sequence of one; IsLegalSequence
    // then rejects it because it is not below 0x80.
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    return lead < 0xFC ? 4 : 5;
}

// Whether the bytes of one sequence (lead included) form UTF-8. Surrogates
// and values past U+10FFFF pass: the conversion replaces them.
bool IsLegalSequence(const unsigned char* s, int length)
{
    if (length > 4)
        return false;
    // The loop covers the third and fourth bytes only; the second is checked further down, where
    // its allowed range also depends on the lead.
    for (int i = 2; i < length; ++i)
    {
        if ((s[i] & 0xC0) != 0x80)
            return false;
    }
    if (length == 1)
        return s[0] < 0x80;
    // 0xC0 and 0xC1 could only encode values below 0x80, which fit in one byte.
    if (s[0] < 0xC2)
        return false; // overlong two-byte form
    const unsigned char second = s[1];
    if ((second & 0xC0) != 0x80)
        return false;
    if (s[0] == 0xE0 && second < 0xA0)
        return false; // overlong three-byte form
    if (s[0] == 0xF0 && second < 0x90)
        return false; // overlong four-byte form
    return true;
}
}

bool ConvertUTF8ToUTF16(const char* source, size_t byteCount, uint16_t* destination, int& count)
{
    // The count is set only at the end, so a failure leaves 0 even though units may already have
    // been written to the destination.
    count = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    int written = 0;
    size_t i = 0;
    while (i < byteCount)
    {
        const int extra = TrailingBytes(s[i]);
        // This test comes before the legality check so that no byte past the end is read. With two
        // bytes left and a three-byte lead, extra is 2, 2 >= 2 holds, and the text converted so
        // far is kept.
        if (static_cast<size_t>(extra) >= byteCount - i)
            break; // cut off by the end: dropped
        if (!IsLegalSequence(s + i, extra + 1))
            return false;
        // The mask strips the length bits from the lead: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        uint32_t code = extra == 0 ? s[i] : s[i] & (0x7F >> (extra + 1));
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | (s[i + k] & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            destination[written++] = kReplacementCharacter;
        else if (code >= 0x10000)
        {
            // Example: F0 9F 98 80 decodes to 0x1F600. Less 0x10000 that is 0xF600, whose top bits
            // 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
            code -= 0x10000;
            destination[written++] = static_cast<uint16_t>(0xD800 + (code >> 10));
            destination[written++] = static_cast<uint16_t>(0xDC00 + (code & 0x3FF));
        }
        else
            destination[written++] = static_cast<uint16_t>(code);
    }
    count = written;
    return true;
}

Utf16Text::Utf16Text(const char* utf8) : Utf16Text(utf8, utf8 != nullptr ? std::strlen(utf8) : 0)
{
}

Utf16Text::Utf16Text(const char* utf8, size_t byteCount)
{
    if (utf8 == nullptr || byteCount == 0)
        return;
    // Never more units than bytes.
    uint16_t* buffer = static_cast<uint16_t*>(ORVIX_MALLOC(kMemUTF16String, byteCount * sizeof(uint16_t)));
    int count = 0;
    // A count of 0 without failure happens when the input is just a cut-off sequence, such as the
    // single byte 0xC3. The buffer is freed then too, since the empty text must have none.
    if (!ConvertUTF8ToUTF16(utf8, byteCount, buffer, count) || count == 0)
    {
        ORVIX_FREE(kMemUTF16String, buffer);
        return;
    }
    m_Chars = buffer;
    m_Length = count;
    m_Owned = true;
}

Utf16Text::Utf16Text(const uint16_t* units, int length)
{
    CopyFrom(units, length);
}

Utf16Text::Utf16Text(const Utf16Text& other)
{
    CopyFrom(other.m_Chars, other.m_Length);
}

Utf16Text& Utf16Text::operator=(const Utf16Text& other)
{
    // Self-assignment would free the units before they are copied.
    if (this != &other)
    {
        Release();
        CopyFrom(other.m_Chars, other.m_Length);
    }
    return *this;
}

Utf16Text::Utf16Text(Utf16Text&& other) noexcept
{
    TakeFrom(other);
}

Utf16Text& Utf16Text::operator=(Utf16Text&& other) noexcept
{
    if (this != &other)
    {
        Release();
        TakeFrom(other);
    }
    return *this;
}

void Utf16Text::TakeFrom(Utf16Text& other)
{
    m_Chars = other.m_Chars;
    m_Length = other.m_Length;
    m_Owned = other.m_Owned;
    // The source must forget the buffer, or both destructors would free it.
    other.m_Chars = nullptr;
    other.m_Length = 0;
    other.m_Owned = false;
}

void Utf16Text::CopyFrom(const uint16_t* units, int length)
{
    // Returning early leaves the members as they are, which is the empty text only because callers
    // come here freshly constructed or released.
    if (units == nullptr || length <= 0)
        return;
    uint16_t* buffer = static_cast<uint16_t*>(ORVIX_MALLOC(kMemUTF16String, static_cast<size_t>(length) * sizeof(uint16_t)));
    std::memcpy(buffer, units, static_cast<size_t>(length) * sizeof(uint16_t));
    m_Chars = buffer;
    m_Length = length;
    m_Owned = true;
}

void Utf16Text::Release()
{
    if (m_Owned)
        ORVIX_FREE(kMemUTF16String, const_cast<uint16_t*>(m_Chars));
    m_Chars = nullptr;
    m_Length = 0;
    m_Owned = false;
}

void Utf16Text::Borrow(const uint16_t* units, int length)
{
    // An owned buffer is freed before the new units are taken, so they must not point into this
    // text's own buffer.
    Release();
    if (units == nullptr || length <= 0)
        return;
    m_Chars = units;
    m_Length = length;
}

void Utf16Text::BorrowScriptingString(ScriptingStringPtr string)
{
    if (string == nullptr)
    {
        Release();
        return;
    }
    IScriptingRuntime& runtime = GetScriptingRuntime();
    Borrow(runtime.GetStringChars(string), static_cast<int>(runtime.GetStringLength(string)));
}

ScriptingStringPtr Utf16Text::ToScriptingString() const
{
    if (IsEmpty())
        return nullptr;
    return ScriptingStringNewUtf16(m_Chars, static_cast<size_t>(m_Length));
}
