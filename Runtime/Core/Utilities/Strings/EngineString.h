#pragma once
#include <string>
#include "Platform/Memory/PlatformString.h"
#include "Runtime/Core/Allocator/STLAllocator.h"

// The engine's string: memory under label String. It is the platform layers'
// text type, whose allocations the core routes to that label
// (Platform/Memory/PlatformMemory.h), so texts cross between them uncopied.
// TempString lives on the calling thread's temporary stack and must be freed
// on that thread.
typedef PlatformString EngineString;
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAlloc, 16> > TempString;
