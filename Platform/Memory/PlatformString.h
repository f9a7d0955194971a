#pragma once
#include <string>
#include "Platform/Memory/PlatformMemory.h"

// The platform layers' text, counted under the engine's String label; the
// engine's EngineString is this type, so texts pass between them as they are.
typedef std::basic_string<char, std::char_traits<char>, PlatformAllocator<char, kPlatformMemoryString> > PlatformString;
