/*
 * Checks command-line switch parsing and the player preference helpers that sit on a replaceable
 * shell service. The command-line tests install an argument vector with SetCommandLine, query it,
 * and drop it in TearDown. The preference tests put an in-memory store into the service slot, so
 * that texts written through the helpers can be read straight from its map. Both the command line
 * and the slot outlive a single test, which is why the fixtures reset them.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include "Runtime/Core/Utilities/Environment/CommandLine.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace command_line_tests
{
// The command line is kept by pointer, so every argument vector here is static.
class CommandLine : public ::testing::Test
{
protected:
    // Without this reset, the arguments of one test would still answer queries in the next.
    void TearDown() override { SetCommandLine(0, nullptr); }
};

// Converts to standard strings so that results compare directly with vector literals.
static std::vector<std::string> Plain(const std::vector<EngineString>& values)
{
    std::vector<std::string> out;
    for (const EngineString& v : values)
        out.emplace_back(v.c_str());
    return out;
}

TEST_F(CommandLine, SwitchesMatchCaseInsensitivelyAndOnlyWhole)
{
    static const char* const argv[] = {"player", "-BATCHMODE", "-automated=1", "-RunUnitTests"};
    SetCommandLine(4, argv);
    EXPECT_TRUE(IsBatchmode());
    EXPECT_FALSE(IsAutomated());
    EXPECT_TRUE(IsUnitTestRun());
    EXPECT_FALSE(IsInteractiveRun());
    // Names are passed without the dash and match regardless of case. A prefix such as "batch" is
    // not enough, and "-automated=1" is a different word from "-automated".
    EXPECT_TRUE(HasArgument("batchMode"));
    EXPECT_FALSE(HasArgument("automated"));
    EXPECT_FALSE(HasArgument("batch"));
}

TEST_F(CommandLine, ValueSuffixDoesNotCountAsTheSwitch)
{
    // Neither entry counts: the first carries a suffix, and the last lacks the dash that marks a
    // switch.
    static const char* const argv[] = {"player", "-batchmode=1", "batchmode"};
    SetCommandLine(3, argv);
    EXPECT_FALSE(IsBatchmode());
    EXPECT_TRUE(IsInteractiveRun());
}

TEST_F(CommandLine, AutomatedAloneEndsInteractiveRun)
{
    static const char* const argv[] = {"player", "-automated"};
    SetCommandLine(2, argv);
    EXPECT_FALSE(IsBatchmode());
    EXPECT_TRUE(IsAutomated());
    EXPECT_FALSE(IsInteractiveRun());
}

TEST_F(CommandLine, ProgramNameIsNeverASwitch)
{
    static const char* const argv[] = {"-batchmode"};
    // The count of 1 covers just the program name, which is skipped even though it reads like a
    // switch.
    SetCommandLine(1, argv);
    EXPECT_FALSE(IsBatchmode());
}

TEST_F(CommandLine, ArgumentValuesRunToTheNextSwitch)
{
    // "-next" is followed at once by another switch and so has no values. "-twice" appears twice
    // and the first occurrence wins, giving "1". The values of "-last" stop at the end of the
    // vector.
    static const char* const argv[] = {"player", "-values", "a", "b", "-next", "-twice", "1", "-twice", "2", "-last", "x"};
    SetCommandLine(11, argv);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Plain(GetArgumentValues("VALUES")));
    EXPECT_EQ("a", std::string(GetArgumentValue("values").c_str()));
    EXPECT_TRUE(GetArgumentValues("next").empty());
    EXPECT_EQ("", std::string(GetArgumentValue("next").c_str()));
    EXPECT_EQ((std::vector<std::string>{"1"}), Plain(GetArgumentValues("twice")));
    EXPECT_EQ((std::vector<std::string>{"x"}), Plain(GetArgumentValues("last")));
    EXPECT_TRUE(GetArgumentValues("absent").empty());
    // An absent switch and one without values both give empty text, so this call alone cannot tell
    // them apart.
    EXPECT_EQ("", std::string(GetArgumentValue("absent").c_str()));
}

// A user-defaults store that keeps texts in memory, as the shell's store does on disk.
class MemoryPrefs : public PlatformShellServices
{
public:
    EngineString PrefsGetString(const char* key, const char* defaultValue) override
    {
        // Uses find, because operator[] would add an empty entry for a key that was merely read.
        auto it = values.find(key);
        return EngineString(it != values.end() ? it->second.c_str() : defaultValue);
    }
    void PrefsSetString(const char* key, const char* value) override { values[key] = value; }
    std::map<std::string, std::string> values;
};

class PlayerPrefs : public ::testing::Test
{
protected:
    void SetUp() override { GetPlatformShellServicesSlot().Install(&m_Prefs); }
    // The slot holds the address of m_Prefs, so it must be emptied before the fixture and its
    // store are destroyed.
    void TearDown() override { UninstallService(GetPlatformShellServicesSlot()); }
    MemoryPrefs m_Prefs;
};

TEST_F(PlayerPrefs, SwitchesAreStoredAsYesAndNo)
{
    SetPlayerPrefSwitch("done", true);
    EXPECT_EQ("yes", m_Prefs.values["done"]);
    // The default is the opposite of the stored switch, so the answer can only have come from the
    // store.
    EXPECT_TRUE(GetPlayerPrefSwitch("done", false));
    SetPlayerPrefSwitch("done", false);
    EXPECT_EQ("no", m_Prefs.values["done"]);
    EXPECT_FALSE(GetPlayerPrefSwitch("done", true));
}

TEST_F(PlayerPrefs, SwitchFallsBackToDefaultForOtherTexts)
{
    struct Case { const char* stored; bool defaultValue; bool expected; };
    // Only the exact lower-case words decide. "YES" with a default of false stays false, while
    // "no" overrides a default of true.
    const Case cases[] = {
        {"maybe", true, true}, {"maybe", false, false}, {"YES", false, false}, {"", true, true}, {"no", true, false},
    };
    for (const Case& c : cases)
    {
        m_Prefs.values["flag"] = c.stored;
        EXPECT_EQ(c.expected, GetPlayerPrefSwitch("flag", c.defaultValue)) << c.stored;
    }
    EXPECT_TRUE(GetPlayerPrefSwitch("absent", true));
    EXPECT_FALSE(GetPlayerPrefSwitch("absent", false));
}

TEST_F(PlayerPrefs, TextReadsBackAndIsEmptyWhenAbsent)
{
    SetPlayerPrefText("name", "value");
    EXPECT_EQ("value", std::string(GetPlayerPrefText("name").c_str()));
    EXPECT_EQ("", std::string(GetPlayerPrefText("other").c_str()));
}

TEST(PlatformShellServicesDefault, HoldsNothingUntilTheShellInstallsItsStore)
{
    // Makes the result independent of earlier tests. With no store installed, the write below is
    // dropped and reads yield their defaults.
    UninstallService(GetPlatformShellServicesSlot());
    SetPlayerPrefText("key", "value");
    EXPECT_EQ("", std::string(GetPlayerPrefText("key").c_str()));
    EXPECT_TRUE(GetPlayerPrefSwitch("key", true));
    EXPECT_EQ("fallback", std::string(PlatformPrefsGetString("key", "fallback").c_str()));
    EXPECT_TRUE(GetPlatformDocumentsFolder().empty());
    EXPECT_TRUE(GetPlatformCachesFolder().empty());
}

TEST(PlatformShellServicesDefault, ProcessorCountAndClock)
{
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_EQ(GetProcessorCount(), GetProcessorCount());
    double a = GetTimeSinceStartup();
    double b = GetTimeSinceStartup();
    EXPECT_GE(a, 0.0);
    // Two readings may fall on the same tick, so equality is allowed; the clock just must not run
    // backwards.
    EXPECT_GE(b, a);
}
} // namespace command_line_tests
