/*
 * Checks the two-way mapping between key codes and key names. One test scans the entire code range
 * for a consistent round trip, the others pin the gaps, sample names from each block and names
 * that must not resolve. The lookup tables are shared by the whole process and are built again on
 * demand after being freed.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "Runtime/Scene/Input/KeyCodes.h"

namespace key_code_tests
{
namespace
{
TEST(KeyNames, EveryNamedCodeRoundTrips)
{
    int named = 0;
    std::set<std::string> names;
    // Starts below 0 and runs past the end to show that codes outside the range simply have no
    // name.
    for (int code = -5; code < kKeyCodeCount + 5; ++code)
    {
        EngineString name = KeyToString(code);
        if (name.empty())
            continue;
        ++named;
        EXPECT_TRUE(code >= 1 && code < kKeyCodeCount) << code;
        EXPECT_EQ(code, StringToKey(name.c_str())) << name.c_str();
        EXPECT_TRUE(names.insert(name.c_str()).second) << "duplicate " << name.c_str();
        // Lookup is case-sensitive, so a name with a capital letter would be out of step with the
        // lower-case spelling used for the rest.
        for (char c : name)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << name.c_str();
    }
    // Codes 1 to 569 less the 91 in the gaps tested below leave 478.
    EXPECT_EQ(478, named);
    EXPECT_EQ(478, GetNamedKeyCount());
}

TEST(KeyNames, UnlistedCodesHaveNoName)
{
    // Both ends are inclusive. The gap from 65 to 90 is where ASCII has its capital letters;
    // letter keys use the lower-case codes 97 to 122.
    const int ranges[][2] = {{0, 7}, {10, 11}, {14, 18}, {20, 26}, {28, 31}, {37, 37}, {65, 90},
                             {123, 126}, {128, 159}, {297, 299}};
    for (const auto& range : ranges)
    {
        for (int code = range[0]; code <= range[1]; ++code)
            EXPECT_EQ("", KeyToString(code)) << code;
    }
}

TEST(KeyNames, NamesOfEachBlock)
{
    // Numbered joystick buttons come in blocks of 20 starting at 350: joystick 3 button 4 is 350 +
    // 2 * 20 + 4 = 394. Codes from 330 to 349 name a button without naming a joystick.
    struct Case { int code; const char* name; } cases[] = {
        {8, "backspace"}, {13, "return"}, {27, "escape"}, {32, "space"}, {33, "!"}, {34, "\""},
        {36, "$"}, {38, "&"}, {47, "/"}, {48, "0"}, {57, "9"}, {58, ":"}, {64, "@"}, {91, "["},
        {92, "\\"}, {96, "`"}, {97, "a"}, {122, "z"}, {127, "delete"}, {160, "world 0"},
        {255, "world 95"}, {256, "[0]"}, {265, "[9]"}, {266, "[.]"}, {270, "[+]"}, {271, "enter"},
        {272, "equals"}, {273, "up"}, {276, "left"}, {280, "page up"}, {282, "f1"}, {296, "f15"},
        {300, "numlock"}, {302, "scroll lock"}, {303, "right shift"}, {306, "left ctrl"},
        {310, "left cmd"}, {311, "left super"}, {312, "right super"}, {313, "alt gr"},
        {316, "print screen"}, {317, "sys req"}, {322, "undo"}, {323, "mouse 0"}, {329, "mouse 6"},
        {330, "joystick button 0"}, {349, "joystick button 19"}, {350, "joystick 1 button 0"},
        {394, "joystick 3 button 4"}, {569, "joystick 11 button 19"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.name, KeyToString(c.code)) << c.code;
        EXPECT_EQ(c.code, StringToKey(c.name)) << c.name;
    }
}

TEST(KeyNames, UnknownNamesGiveZero)
{
    EXPECT_EQ(0, StringToKey("Space"));
    EXPECT_EQ(0, StringToKey(""));
    EXPECT_EQ(0, StringToKey(nullptr));
    EXPECT_EQ(0, StringToKey("joystick 12 button 0"));
    // "mouse 6" is the last mouse name, at 329; the next code already belongs to a joystick
    // button.
    EXPECT_EQ(0, StringToKey("mouse 7"));
    EXPECT_EQ(0, StringToKey("%"));
}

TEST(KeyNames, TablesRebuildAfterBeingFreed)
{
    FreeKeyNameTables();
    // The first lookup after the tables are freed has to rebuild them itself, since no build call
    // comes in between.
    EXPECT_EQ(394, StringToKey("joystick 3 button 4"));
    BuildKeyNameTables();
    BuildKeyNameTables(); // later builds do nothing
    EXPECT_EQ(478, GetNamedKeyCount());
}
}
} // namespace key_code_tests
