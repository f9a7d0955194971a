/*
 * Copies text between platform strings and engine strings as UTF-8, turning nil or undecodable
 * input into empty text.
 */
#include "Runtime/iOSPlatform/Services/StringBridging.h"

void NSStringToEngineString(EngineString& out, const NSStringRef& string)
{
    const char* bytes = string != nullptr ? string->UTF8String() : nullptr;
    if (bytes != nullptr)
        out.assign(bytes);
    else
        out.clear();
}

NSStringRef EngineStringToNSString(const EngineString& text)
{
    // c_str is read up to its first zero byte; text after an embedded zero is not carried over.
    return CStringToNSString(text.c_str());
}

NSStringRef CStringToNSString(const char* text)
{
    NSStringRef string = NSString::stringWithUTF8String(text);
    return string != nullptr ? string : NSString::emptyString();
}
