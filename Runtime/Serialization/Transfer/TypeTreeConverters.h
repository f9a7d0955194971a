#pragma once
#include "Runtime/Serialization/Transfer/TypeTreeReader.h"

// The converter table: (stored type name, expected type name) -> converter,
// both names compared by characters. Filled at runtime start-up with the
// engine's 75 numeric converters and emptied at shutdown.
ConversionFunction* FindConverter(const char* storedType, const char* expectedType);
// A second registration of the same pair replaces the first.
void RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction* converter);
void ClearConverters();
// Registers the engine's converters (run by start-up; callable again after ClearConverters).
void RegisterDefaultConverters();
int GetConverterCount();

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void InitializeConverters();
void CleanupConverters();
