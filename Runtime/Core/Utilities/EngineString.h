#pragma once
#include <string>
#include "Runtime/Core/Allocator/STLAllocator.h"

// The engine's string: memory under label String. TempString lives on the
// calling thread's temporary stack and must be freed on that thread.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemString, 16> > EngineString;
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAlloc, 16> > TempString;
