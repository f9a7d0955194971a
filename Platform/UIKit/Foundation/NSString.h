#pragma once
#include <memory>
#include "Platform/Memory/PlatformString.h"

class NSString;
// A platform string; a null reference stands for nil.
typedef std::shared_ptr<const NSString> NSStringRef;

// The platform's immutable text: always valid UTF-8.
class NSString
{
public:
    // Nil for a null text or one that is not valid UTF-8 (overlong forms,
    // surrogates and values past U+10FFFF included).
    static NSStringRef stringWithUTF8String(const char* text);
    static NSStringRef emptyString();

    const char* UTF8String() const { return m_Text.c_str(); }

private:
    explicit NSString(const char* text) : m_Text(text) {}
    PlatformString m_Text;
};

// Whether the zero-terminated bytes are well-formed UTF-8.
bool IsWellFormedUTF8(const char* text);
