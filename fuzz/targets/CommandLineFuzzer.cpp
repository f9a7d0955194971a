// Fuzz target "commandline": the process's command line and its queries.
//
// Input: the arguments, each ended by a NUL (a last one without). The first
// is the program. Every argument that looks like a switch is asked for, as
// are the switches the engine knows.
//
// Checked: a switch that is there is found (in any ASCII case), and no
// value of a switch starts with '-'.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Environment/CommandLine.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const char* const kKnownSwitches[] = {"batchmode", "automated", "runUnitTests", "logFile", ""};

void AskFor(const char* name)
{
    const std::vector<EngineString> values = GetArgumentValues(name);
    for (const EngineString& value : values)
    {
        if (!value.empty() && value[0] == '-')
            abort();
    }
    if (GetArgumentValue(name) != (values.empty() ? EngineString() : values[0]))
        abort();
    if (!values.empty() && !HasArgument(name))
        abort();
}
}

void InitializeCommandLineFuzzTarget()
{
    SilenceFuzzConsole();
}

void RunCommandLineFuzzTarget(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return;
    // The command line keeps the pointers: the arguments live until the next input.
    static std::vector<std::string> arguments;
    static std::vector<const char*> argv;
    arguments.clear();
    argv.clear();
    std::string current;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            arguments.push_back(current);
            current.clear();
        }
        else
            current += char(data[i]);
    }
    if (!current.empty())
        arguments.push_back(current);
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    SetCommandLine(int(argv.size()), argv.empty() ? nullptr : argv.data());

    for (const char* name : kKnownSwitches)
        AskFor(name);
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        if (arguments[i].empty() || arguments[i][0] != '-')
            continue;
        std::string name = arguments[i].substr(1);
        if (!HasArgument(name.c_str()))
            abort();
        for (char& c : name)
        {
            const unsigned char letter = static_cast<unsigned char>(c);
            c = char(isupper(letter) ? tolower(letter) : toupper(letter));
        }
        if (!HasArgument(name.c_str()))
            abort(); // ASCII case does not matter
        AskFor(name.c_str());
    }
    IsBatchmode();
    IsInteractiveRun();
}
