/*
 * Creates strings only from bytes that pass a full UTF-8 check, so callers test the reference for
 * null instead of checking the text.
 */
#include "Platform/UIKit/Foundation/NSString.h"

bool IsWellFormedUTF8(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0)
    {
        const unsigned char lead = *p;
        int length = 0;
        unsigned int value = 0;
        // The smallest value that needs this length; C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        unsigned int minimum = 0;
        if (lead < 0x80)
        {
            ++p;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
        {
            length = 2;
            value = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            length = 3;
            value = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            length = 4;
            value = lead & 0x07;
            minimum = 0x10000;
        }
        else
        {
            return false;
        }
        // The terminating zero is no continuation byte, so a sequence cut short fails here before
        // anything past the end is read.
        for (int i = 1; i < length; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // E2 82 AC goes 0x02, 0x82, 0x20AC.
            value = (value << 6) | (p[i] & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

NSStringRef NSString::stringWithUTF8String(const char* text)
{
    if (text == nullptr || !IsWellFormedUTF8(text))
        return NSStringRef();
    // Uses new because the constructor is private and std::make_shared could not call it.
    return NSStringRef(new NSString(text));
}

NSStringRef NSString::emptyString()
{
    return NSStringRef(new NSString(""));
}
