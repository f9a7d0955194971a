#pragma once
// The check of an assembly's debug symbols (the ".mdb" file beside it)
// before the script runtime reads them. The runtime's reader follows the
// file's offsets and runs its line-number programs without bounds: a damaged
// file ends the process the first time a stack trace looks up a line.
//
// What is checked is what a stack trace reads: the header, the method and
// source tables, every method's line-number program (to its end, with every
// file it names) and the names of the sources. The method and compile-unit
// data only a debugger reads is checked to start inside the file.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

enum { kSymbolFileHeaderSize = 112 }; // magic, version, the module's GUID, the offset table

// True when the runtime may read the symbols of the module whose GUID is
// `moduleGuid` (16 bytes, as the assembly's GUID heap holds it). Otherwise
// false, with what is wrong and where in `problem`.
bool CheckSymbolFile(const uint8_t* bytes, size_t size, const uint8_t* moduleGuid, EngineString& problem);

// A symbol file of the module that holds no methods and no sources: what
// the runtime is given in place of damaged symbols, so that it does not read
// the damaged file itself.
EngineString MakeEmptySymbolFile(const uint8_t* moduleGuid);
