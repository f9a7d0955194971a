#pragma once
#include <vector>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The process's command line, kept as given (not copied: argv must live for
// the process). Switches are "-" followed by a name, matched ASCII
// case-insensitively; argv[0] is the program and never a switch.
void SetCommandLine(int argc, const char* const* argv);

bool HasArgument(const char* name);
// The arguments after the first "-name", up to the next argument that starts
// with '-'; empty when the switch is absent or has no values.
std::vector<EngineString> GetArgumentValues(const char* name);
// The first of those values, or an empty text.
EngineString GetArgumentValue(const char* name);

// Computed once by SetCommandLine from "batchmode", "automated" and "runUnitTests".
bool IsBatchmode();
bool IsAutomated();
bool IsUnitTestRun();
// Neither batch mode nor automated.
bool IsInteractiveRun();

// Player preferences kept by the platform. A text preference reads as empty
// when absent or not a text.
EngineString GetPlayerPrefText(const char* key);
void SetPlayerPrefText(const char* key, const char* text);
// Switches are stored as "yes" and "no"; any other stored value (or none)
// gives the default.
bool GetPlayerPrefSwitch(const char* key, bool defaultValue);
void SetPlayerPrefSwitch(const char* key, bool value);
