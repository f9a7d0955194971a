#pragma once
#include "Platform/UIKit/Foundation/NSString.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// Between the platform's strings and the engine's byte strings (the player
// preferences keep their texts as platform strings).

// A copy of the string's UTF-8 bytes; empty for nil.
void NSStringToEngineString(EngineString& out, const NSStringRef& string);
// The platform string of the engine string's bytes; empty (never nil) when
// they are not valid UTF-8.
NSStringRef EngineStringToNSString(const EngineString& text);
// The same for a zero-terminated text; a null text gives the empty string.
NSStringRef CStringToNSString(const char* text);
