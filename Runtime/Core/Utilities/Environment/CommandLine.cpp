#include "Runtime/Core/Utilities/Environment/CommandLine.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

static int s_Argc = 0;
static const char* const* s_Argv = nullptr;
static bool s_Batchmode = false;
static bool s_Automated = false;
static bool s_UnitTestRun = false;

void SetCommandLine(int argc, const char* const* argv)
{
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;
    s_Batchmode = HasArgument("batchmode");
    s_Automated = HasArgument("automated");
    s_UnitTestRun = HasArgument("runUnitTests");
}

static bool IsSwitch(const char* argument, const char* name)
{
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

// Index of the first argument that is "-name", or -1.
static int FindSwitch(const char* name)
{
    for (int i = 1; i < s_Argc; ++i)
    {
        if (IsSwitch(s_Argv[i], name))
            return i;
    }
    return -1;
}

bool HasArgument(const char* name)
{
    return FindSwitch(name) >= 0;
}

std::vector<EngineString> GetArgumentValues(const char* name)
{
    std::vector<EngineString> values;
    int index = FindSwitch(name);
    if (index < 0)
        return values;
    for (int i = index + 1; i < s_Argc; ++i)
    {
        const char* argument = s_Argv[i];
        if (argument == nullptr || argument[0] == '-')
            break;
        values.emplace_back(argument);
    }
    return values;
}

EngineString GetArgumentValue(const char* name)
{
    std::vector<EngineString> values = GetArgumentValues(name);
    return values.empty() ? EngineString() : values[0];
}

bool IsBatchmode() { return s_Batchmode; }
bool IsAutomated() { return s_Automated; }
bool IsUnitTestRun() { return s_UnitTestRun; }
bool IsInteractiveRun() { return !s_Batchmode && !s_Automated; }

EngineString GetPlayerPrefText(const char* key)
{
    return PlatformPrefsGetString(key, "");
}

void SetPlayerPrefText(const char* key, const char* text)
{
    PlatformPrefsSetString(key, text);
}

bool GetPlayerPrefSwitch(const char* key, bool defaultValue)
{
    const EngineString value = PlatformPrefsGetString(key, "");
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetPlayerPrefSwitch(const char* key, bool value)
{
    PlatformPrefsSetString(key, value ? "yes" : "no");
}
