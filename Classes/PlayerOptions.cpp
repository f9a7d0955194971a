/*
 * Turns the argument list into a PlayerOptions record, driven by one table that also produces the
 * usage text. ParsePlayerOptions looks each argument up in the table; a switch goes to
 * StoreSwitch, while an option with a value takes the following argument and hands it to
 * StoreValue, which checks it by kind before storing. The first bad argument ends the parse with a
 * message. Apart from the constant table there is no shared state, so results travel only through
 * the caller's record and error string.
 */
#include "Classes/PlayerOptions.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
// The longest frame step the time manager takes (SetFixedFrameStep).
const double kMaximumFixedStepSeconds = 10.0;

// The kind picks both the check and, in StoreValue, the destination field. kPositiveCount always
// writes `frames` and kFrameIndex always writes `dumpFrom`, so a second option of either kind
// needs a test on its name there.
enum ValueKind
{
    kNoValue,
    kPositiveCount, // a whole number >= 1
    kFrameIndex,    // a whole number >= 0
    kWholeNumber,   // a signed 32-bit whole number
    kSeconds,       // a positive finite number
    kText           // any non-empty text
};

// `valueName` is "" for a switch, not null: PlayerUsageText reads its first character to decide
// whether to print it.
struct OptionSpec
{
    const char* name;
    ValueKind kind;
    const char* valueName;
    const char* help;
};

// The row order is the order of the help text. A new row is accepted by the parser at once, but
// its value reaches the record only after StoreSwitch or StoreValue learns the name.
const OptionSpec kOptions[] = {
    {"help", kNoValue, "", "print this list and exit"},
    {"batchmode", kNoValue, "", "run without a window, even when a display exists"},
    {"automated", kNoValue, "", "mark the run as automated (no interaction expected)"},
    {"runUnitTests", kNoValue, "", "mark the run as a unit-test run"},
    {"verbose", kNoValue, "", "also print the details a normal run keeps quiet"},
    {"frames", kPositiveCount, "<n>", "render exactly n frames, then exit"},
    {"dumpframes", kText, "<folder>", "write every presented frame there as frame_NNNNN.png (the folder is made)"},
    {"dumpfrom", kFrameIndex, "<n>", "with -dumpframes, write frames from frame_n.png on (frames count from 0)"},
    {"inputevents", kText, "<file>", "play the input events of the file into the frames (see README.md)"},
    {"dumpaudio", kText, "<file.wav>", "write the sound mix to this 16-bit WAV file instead of playing it"},
    {"fixedstep", kSeconds, "<seconds>", "advance time by this positive step each frame"},
    {"seed", kWholeNumber, "<n>", "seed the random number generators with this whole number"},
    {"fmoddebuglevel", kWholeNumber, "<n>", "the sound kit's debug level"},
    {"fmodprofiler", kNoValue, "", "start the sound kit's profiler"},
    {"threadedgfx", kNoValue, "", "run the graphics device on its worker thread"},
};

// Null means the argument is no known option. An empty argument fails the first test, and a lone
// "-" leaves an empty name that matches no row. "--verbose" is looked up as "-verbose" and so is
// refused.
const OptionSpec* FindOption(const char* argument)
{
    if (argument[0] != '-')
        return nullptr;
    // "--help" is the one double-dash spelling taken.
    const char* name = StrICmp(argument, "--help") == 0 ? argument + 2 : argument + 1;
    for (const OptionSpec& option : kOptions)
    {
        if (StrICmp(name, option.name) == 0)
            return &option;
    }
    return nullptr;
}

// Accepts decimal text only if all of it is consumed: "12abc" stops at 'a' and fails, and "" fails
// because nothing was read. `out` is left alone on failure.
bool ParseWhole(const char* text, long long low, long long high, long long& out)
{
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long long value = strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Checks the value and stores it; false with the complaint in `error`.
bool StoreValue(const OptionSpec& option, const char* text, PlayerOptions& out, std::string& error)
{
    // The start of the complaint: for -frames abc it is "-frames: 'abc' ", and each case adds the
    // rest.
    const std::string quoted = std::string("-") + option.name + ": '" + text + "' ";
    long long whole = 0;
    switch (option.kind)
    {
        case kPositiveCount:
            if (!ParseWhole(text, 1, INT_MAX, whole))
            {
                error = quoted + "is not a positive whole number";
                return false;
            }
            out.frames = static_cast<int>(whole);
            return true;
        case kFrameIndex:
            if (!ParseWhole(text, 0, INT_MAX, whole))
            {
                error = quoted + "is not a whole number from 0";
                return false;
            }
            out.hasDumpFrom = true;
            out.dumpFrom = static_cast<int>(whole);
            return true;
        case kWholeNumber:
            // A seed may be written signed or unsigned: either reading of the 32 bits.
            if (!ParseWhole(text, INT32_MIN, StrICmp(option.name, "seed") == 0 ? UINT32_MAX : INT32_MAX, whole))
            {
                error = quoted + "is not a whole number";
                return false;
            }
            // -1 and 4294967295 both pass for the seed and store the same bits, 0xFFFFFFFF. For
            // the other option of this kind the upper limit is 2147483647.
            if (StrICmp(option.name, "seed") == 0)
            {
                out.hasSeed = true;
                out.seed = static_cast<uint32_t>(whole);
            }
            else
            {
                out.hasSoundDebugLevel = true;
                out.soundDebugLevel = static_cast<int>(whole);
            }
            return true;
        case kSeconds:
        {
            char* end = nullptr;
            const double seconds = strtod(text, &end);
            // strtod also reads "inf" and "nan", and turns 1e999 into infinity; the finite test
            // refuses them. Zero is refused, exactly 10 is accepted.
            if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds <= 0.0 || seconds > kMaximumFixedStepSeconds)
            {
                // The 10 in this text is written by hand and has to follow
                // kMaximumFixedStepSeconds.
                error = quoted + "is not a positive number of seconds up to 10";
                return false;
            }
            out.hasFixedStep = true;
            out.fixedStep = seconds;
            return true;
        }
        case kText:
            if (text[0] == '\0')
            {
                error = std::string("-") + option.name + ": the value is empty";
                return false;
            }
            // The last branch takes whatever text option is not named above it, so a new one
            // without its own branch would overwrite `inputEvents`.
            if (StrICmp(option.name, "dumpframes") == 0)
                out.dumpFolder = text;
            else if (StrICmp(option.name, "dumpaudio") == 0)
                out.dumpAudio = text;
            else
                out.inputEvents = text;
            return true;
        // Not reached from ParsePlayerOptions, which sends switches to StoreSwitch.
        case kNoValue:
            break;
    }
    return true;
}

// A name without a branch here is ignored silently, although the parser has accepted it.
void StoreSwitch(const OptionSpec& option, PlayerOptions& out)
{
    const char* name = option.name;
    if (StrICmp(name, "help") == 0)
        out.help = true;
    else if (StrICmp(name, "batchmode") == 0)
        out.batchmode = true;
    else if (StrICmp(name, "automated") == 0)
        out.automated = true;
    else if (StrICmp(name, "runUnitTests") == 0)
        out.runUnitTests = true;
    else if (StrICmp(name, "threadedgfx") == 0)
        out.threadedGfx = true;
    else if (StrICmp(name, "verbose") == 0)
        out.verbose = true;
    else if (StrICmp(name, "fmodprofiler") == 0)
        out.soundProfiler = true;
}
}

bool ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& out, std::string& error)
{
    // Starting from defaults drops anything left from an earlier parse. After a failure the record
    // still holds the options read before the bad one. A repeated option keeps its last value.
    out = PlayerOptions();
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i] != nullptr ? argv[i] : "";
        const OptionSpec* option = FindOption(argument);
        if (option == nullptr)
        {
            error = argument[0] == '-' ? std::string("unknown option '") + argument + "'"
                                       : std::string("unexpected argument '") + argument + "'";
            return false;
        }
        if (option->kind == kNoValue)
        {
            // -help does not stop the parse, so a mistake after it is still a usage error.
            StoreSwitch(*option, out);
            continue;
        }
        // The next argument is the value even when it starts with '-', so
        // "-frames -1" is named as a bad value, not a missing one.
        if (i + 1 >= argc || argv[i + 1] == nullptr)
        {
            error = std::string("-") + option->name + ": missing value " + option->valueName;
            return false;
        }
        // The increment steps over the value, so the loop does not look it up as an option.
        if (!StoreValue(*option, argv[++i], out, error))
            return false;
    }
    // Checked after the loop so that -dumpfrom may come before or after -dumpframes.
    if (out.hasDumpFrom && out.dumpFolder.empty())
    {
        error = "-dumpfrom: frames are dumped only with -dumpframes <folder>";
        return false;
    }
    return true;
}

std::string PlayerUsageText(const char* program)
{
    std::string text = std::string("Usage: ") + (program != nullptr ? program : "orvix-player") + " [options]\n";
    text += "Runs the game in the \"Data\" folder beside the program. Options (case does not matter):\n";
    for (const OptionSpec& option : kOptions)
    {
        std::string left = std::string("  -") + option.name;
        if (StrICmp(option.name, "help") == 0)
            left += ", --help";
        if (option.valueName[0] != '\0')
            left += std::string(" ") + option.valueName;
        if (left.size() < 26)
            left.append(26 - left.size(), ' ');
        else
            left += "  ";
        text += left + option.help + "\n";
    }
    // These numbers repeat PlayerExitCode and must change with it.
    text += "Exit codes: 0 normal end, 1 bad data or a failed start-up, 2 a usage error.\n";
    return text;
}
