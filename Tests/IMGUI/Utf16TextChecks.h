#pragma once
// The code units of a Utf16Text as a string the checks compare and print.
#include <string>

#include "Runtime/IMGUI/Utf16Text.h"

inline std::u16string Units(const Utf16Text& text)
{
    const uint16_t* chars = text.GetChars();
    return text.IsEmpty() ? std::u16string() : std::u16string(chars, chars + text.GetLength());
}

inline std::u16string Units(const uint16_t* chars, int length)
{
    return chars != nullptr && length > 0 ? std::u16string(chars, chars + length) : std::u16string();
}
