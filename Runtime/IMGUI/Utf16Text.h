#pragma once
#include <cstddef>
#include <cstdint>

typedef struct _MonoString* ScriptingStringPtr;

// Converts UTF-8 into UTF-16 as the reference conversion does: code points
// past U+FFFF become surrogate pairs, surrogate code points and values past
// U+10FFFF become U+FFFD, a sequence cut off by the end is dropped. An
// illegal sequence (a stray continuation byte, a bad continuation, an
// overlong form, a lead byte of five or more) fails the whole conversion:
// false with count 0. `destination` holds byteCount units; never more are
// written, and nothing past source + byteCount is read.
[[nodiscard]] bool ConvertUTF8ToUTF16(const char* source, size_t byteCount, uint16_t* destination, int& count);

// The UTF-16 text in which GUI contents, tooltips and window titles travel
// and in which text rendering receives text: code units (no terminator) and
// their count. The empty text has no buffer and owns nothing. Owned buffers
// come from the UTF-16 string memory label; a borrowed view points at a
// managed string's own characters and lives only as long as that string is
// reachable (the internal call that borrowed it).
class Utf16Text
{
public:
    Utf16Text() = default;
    // An owned copy of UTF-8 text; empty or illegal UTF-8 gives the empty text.
    explicit Utf16Text(const char* utf8);
    Utf16Text(const char* utf8, size_t byteCount);
    // An owned copy of existing code units.
    Utf16Text(const uint16_t* units, int length);
    // Copies own their units, whatever the source did.
    Utf16Text(const Utf16Text& other);
    Utf16Text& operator=(const Utf16Text& other);
    Utf16Text(Utf16Text&& other) noexcept;
    Utf16Text& operator=(Utf16Text&& other) noexcept;
    ~Utf16Text() { Release(); }

    // Frees an owned buffer; the text becomes empty.
    void Release();
    // Becomes a view of the units (not owned); a null or empty run gives the empty text.
    void Borrow(const uint16_t* units, int length);
    // A view of the managed string's characters; null or "" gives the empty text.
    void BorrowScriptingString(ScriptingStringPtr string);
    // A new managed string; null for the empty text.
    ScriptingStringPtr ToScriptingString() const;

    const uint16_t* GetChars() const { return m_Chars; }
    int GetLength() const { return m_Length; }
    bool IsEmpty() const { return m_Length == 0; }
    bool IsOwned() const { return m_Owned; }

private:
    void CopyFrom(const uint16_t* units, int length);
    // Moves the other's buffer and ownership here; the other becomes empty.
    void TakeFrom(Utf16Text& other);

    const uint16_t* m_Chars = nullptr; // null exactly when m_Length is 0
    int32_t m_Length = 0;              // code units
    bool m_Owned = false;              // m_Chars is ours to free
};
