// The device's generation, density and language from the model and the
// user's language, the rendering size a target-resolution setting asks
// for, and the facts read from the running system.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "Platform/UIKit/Foundation/NSUserDefaults.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"
#include "Tests/Common/TestTempFolder.h"

namespace device_settings_tests
{
// A model that is not listed but has a known family name gets that family's own number: 10001 for
// iPhone, 10002 for iPad and 10003 for iPod, each with a density. Thus "iPad5,1" and the bare
// "iPad5" give 10002, while "iPad5,3" is listed as 24. A name outside the families gives 0 and -1.
TEST(DeviceSettings, ModelsGiveTheirGenerationAndDensity)
{
    const struct
    {
        const char* model;
        int generation;
        float dpi;
    } cases[] = {
        {"iPhone2,1", 3, 163.0f},   {"iPhone2,2", 10001, 326.0f}, {"iPhone3,3", 8, 326.0f},
        {"iPhone5,2", 13, 326.0f},  {"iPhone5,3", 17, 326.0f},    {"iPhone7,1", 22, 401.0f},
        {"iPhone7,2", 21, 326.0f},  {"iPod4,1", 9, 326.0f},       {"iPod4,2", 10003, 326.0f},
        {"iPad2,4", 10, 132.0f},    {"iPad2,5", 15, 163.0f},      {"iPad3,3", 12, 264.0f},
        {"iPad3,4", 16, 264.0f},    {"iPad4,1", 19, 264.0f},      {"iPad4,4", 20, 326.0f},
        {"iPad4,7", 23, 326.0f},    {"iPad5,1", 10002, 264.0f},   {"iPad5,3", 24, 264.0f},
        {"x86_64", 0, -1.0f},       {"", 0, -1.0f},               {"iPad5", 10002, 264.0f},
    };
    for (const auto& c : cases)
    {
        const int generation = DeviceGenerationFromModel(c.model);
        EXPECT_EQ(c.generation, generation) << c.model;
        EXPECT_EQ(c.dpi, ScreenDPIForGeneration(generation)) << c.model;
    }
}

TEST(DeviceSettings, AnUnknownModelsDensityIsLookedUpAgainEveryTime)
{
    setenv("ORVIX_DEVICE_MODEL", "Workstation1,1", 1);
    EXPECT_EQ("Workstation1,1", GetDeviceModel());
    EXPECT_EQ(0, GetDeviceGeneration());
    // Asked twice because -1 stands for an unknown density and must not turn into another answer
    // on the second call.
    EXPECT_EQ(-1.0f, GetScreenDPI());
    EXPECT_EQ(-1.0f, GetScreenDPI());
    EXPECT_FALSE(IsDeviceIPhone());
}

TEST(DeviceSettings, TheConfiguredModelIsKeptForTheRun)
{
    setenv("ORVIX_DEVICE_MODEL", "iPhone5,2", 1);
    EXPECT_EQ(13, GetDeviceGeneration());
    EXPECT_EQ(326.0f, GetScreenDPI());
    EXPECT_TRUE(IsDeviceIPhone());
    // Has no effect any more: the first question fixed the model. Tests that set this variable
    // therefore need separate processes.
    setenv("ORVIX_DEVICE_MODEL", "iPad4,7", 1);
    EXPECT_EQ("iPhone5,2", GetDeviceModel()) << "read once";
}

TEST(DeviceSettings, WithoutAConfiguredModelTheMachineNameIsTheModel)
{
    // Cleared because a value from the surrounding environment would win over the machine's name.
    unsetenv("ORVIX_DEVICE_MODEL");
    EXPECT_EQ(GetProcessorTypeText(), GetDeviceModel());
    EXPECT_FALSE(GetDeviceModel().empty());
}

// What follows the language part is not needed: "pt-BR" gives 28 and "in_ID" gives 20, with either
// separator. The older codes "iw" and "in" are still known, and "hr" and "sr" share 31. Unknown,
// too short, empty and null codes all give 42.
TEST(DeviceSettings, LanguageCodesGiveTheEnginesLanguageNumber)
{
    const struct
    {
        const char* code;
        int number;
    } cases[] = {{"pt-BR", 28}, {"en", 10}, {"iw", 17}, {"in_ID", 20}, {"nb", 26}, {"hr", 31}, {"sr", 31},
                 {"xx", 42},    {"p", 42},  {"", 42},   {"zh-Hans", 6}, {"vi", 39}};
    for (const auto& c : cases)
        EXPECT_EQ(c.number, SystemLanguageFromCode(c.code)) << c.code;
    EXPECT_EQ(42, SystemLanguageFromCode(nullptr));
}

// The order is LANGUAGE, of which the first entry before a colon counts, then LC_ALL, then LANG.
// Empty values and the neutral locales C, POSIX and C.UTF-8 are passed over, so the last row ends
// with no language at all.
TEST(DeviceSettings, ThePreferredLanguageFallsBackThroughTheLocaleVariables)
{
    const struct
    {
        const char* language;
        const char* lcAll;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"fr:de", "it_IT.UTF-8", "es_ES.UTF-8", "fr"},
        {"", "it_IT.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"},
        {"", "C", "pt_BR.UTF-8", "pt_BR.UTF-8"},
        {"", "POSIX", "C.UTF-8", ""},
    };
    const std::string folder = MakeTestTempFolder("orvix-language-");
    ASSERT_FALSE(folder.empty());
    const std::string defaultsPath = folder + "/prefs.defaults";
    // Points the preferences at a temporary file, so that the language list of the person running
    // the test plays no part.
    NSUserDefaults::SetStandardUserDefaultsPath(defaultsPath.c_str());
    // Another locale variable that could get in between LC_ALL and LANG; the table has no column
    // for it.
    unsetenv("LC_MESSAGES");
    for (const auto& c : cases)
    {
        setenv("LANGUAGE", c.language, 1);
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(c.expected, GetPreferredLanguage()) << c.language << "|" << c.lcAll << "|" << c.lang;
    }
    // The user's own list comes first.
    NSUserDefaults::StandardUserDefaults().SetString("AppleLanguages", "pt-BR,en");
    EXPECT_EQ("pt-BR", GetPreferredLanguage());
    // The first lookup fixes the number. The change to "de" below has no effect on it.
    EXPECT_EQ(28, LookupSystemLanguage());
    NSUserDefaults::StandardUserDefaults().SetString("AppleLanguages", "de");
    EXPECT_EQ(28, LookupSystemLanguage()) << "kept for the run";
    // The file goes first because rmdir removes only an empty folder.
    unlink(defaultsPath.c_str());
    rmdir(folder.c_str());
}

// Settings 3 and 4 scale by a factor that depends on the generation, and fractions are cut off: 3
// on generation 8 is 0.6, so 1136 gives 681.6 and then 681. On generation 13 setting 3 is 0.75 and
// 4 is the full size. Settings 5, 6 and 7 are fixed sizes that ignore the screen, and 0 and 9
// leave it as it is.
TEST(DeviceSettings, TargetResolutionSettingsScaleTheScreenOrFixTheSize)
{
    const struct
    {
        int setting;
        int generation;
        int width, height;
    } cases[] = {
        {3, 13, 480, 852}, {3, 8, 384, 681}, {4, 8, 512, 908}, {4, 13, 640, 1136}, {5, 13, 320, 480},
        {6, 13, 640, 960}, {7, 13, 768, 1024}, {0, 13, 640, 1136}, {9, 8, 640, 1136},
    };
    for (const auto& c : cases)
    {
        int width = 0;
        int height = 0;
        ComputeRequestedRenderingSize(c.setting, c.generation, 640, 1136, width, height);
        EXPECT_EQ(c.width, width) << c.setting << " on " << c.generation;
        EXPECT_EQ(c.height, height) << c.setting << " on " << c.generation;
    }
}

TEST(DeviceSettings, TheRunningSystemsFacts)
{
    // Compares the name together with the space after it, so a longer name that merely begins the
    // same way does not match.
    EXPECT_EQ(GetSystemName() + " ", GetOperatingSystemText().substr(0, GetSystemName().size() + 1));
    EXPECT_GT(QueryProcessorCount(), 0);
}
}

namespace device_settings_tests
{
TEST(DeviceSettings, TheVendorIdentifierIsAKeyedDigestOfTheMachineShapedAsAUUID)
{
    const EngineString machine = "0123456789abcdef0123456789abcdef";
    // A fixed result for fixed input: a change to the key, the digest or the shaping would give
    // each installation a new identifier.
    EXPECT_EQ("FBC20100-17CC-837C-9163-97AC4EAF2E49", VendorIdentifierFor(machine, "com.example.tactics"));
    // The same machine gives different identifiers to different applications.
    EXPECT_NE(VendorIdentifierFor(machine, "com.example.tactics"), VendorIdentifierFor(machine, "com.example.other"));
    // Without a machine identifier the answer is empty, so that machines lacking one do not all
    // share the same identifier.
    EXPECT_EQ("", VendorIdentifierFor("", "com.example.tactics"));
    // The running machine: stable, and the same for the engine's unique identifier.
    const EngineString vendor = GetVendorIdentifier();
    // The running system may have no machine identifier, and then there is nothing to compare.
    // Otherwise the length is 32 digits and 4 hyphens.
    if (!vendor.empty())
    {
        EXPECT_EQ(36u, vendor.size());
        EXPECT_EQ(vendor, GetDeviceUniqueIdentifier());
    }
    EXPECT_FALSE(GetDeviceName().empty());
}

TEST(PlatformServices, MD5DigestsFollowRFC1321)
{
    const struct
    {
        const char* text;
        const char* digest;
    } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"}, {"abc", "900150983cd24fb0d6963f7d28e17f72"}, {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"}};
    for (const auto& c : cases)
    {
        unsigned char digest[16];
        EXPECT_EQ(1, ComputeMD5(c.text, strlen(c.text), digest));
        // Two digits for each of 16 bytes and a closing zero. Each snprintf writes its own zero,
        // which the next one overwrites, and the last lands at index 32.
        char hex[33];
        for (int i = 0; i < 16; ++i)
            snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(c.digest, hex) << c.text;
    }
}
}

#include "Platform/UIKit/Foundation/PropertyList.h"
#include "Runtime/iOSPlatform/Device/PlatformHelpers.h"

namespace device_settings_tests
{
TEST(PlatformHelpers, TextMapsBecomeDictionariesInKeyOrderAndFontEntriesAreOverwritten)
{
    // No entries give an empty dictionary and not null, so the count can be read without a check.
    EXPECT_EQ(0u, StringMapToDictionary({})->GetCount());
    // Given as b, a and expected as a, b: the order comes from the keys and not from the way they
    // were written.
    std::unique_ptr<PlistValue> headers = StringMapToDictionary({{"b", "2"}, {"a", "1"}});
    ASSERT_EQ(2u, headers->GetCount());
    EXPECT_EQ("a", headers->entries[0].first);
    EXPECT_EQ("2", headers->Find("b")->text);

    SystemFontTable table;
    // File name and face index together are the key. The third call repeats index 1 and replaces
    // Bold with Heavy, so three calls leave two faces.
    AddSystemFontEntry(table, "Font.ttc", 1, "Family", "Bold", 2, 4);
    AddSystemFontEntry(table, "Font.ttc", 0, "Family", "Regular", 0, 4);
    AddSystemFontEntry(table, "Font.ttc", 1, "Family", "Heavy", 3, 5);
    ASSERT_EQ(2u, table["Font.ttc"].size());
    EXPECT_EQ("Regular", table["Font.ttc"].begin()->second.styleName) << "faces in index order";
    EXPECT_EQ("Heavy", table["Font.ttc"][1].styleName);
    EXPECT_EQ(3, table["Font.ttc"][1].styleFlags);
    EXPECT_EQ(5, table["Font.ttc"][1].fontFlags);
}
}

#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/iOSPlatform/Device/SystemFonts.h"

namespace system_font_tests
{
// The borders are 7.0, 8.0, 8.1 and 8.2, and a third number does not matter: "8.0.2" is still C
// and "8.1.3" still D. From 8.2 on it is E.
TEST(SystemFonts, TheVariantFollowsTheSystemVersion)
{
    struct Case
    {
        const char* version;
        char variant;
    } cases[] = {{"6.1", 'A'}, {"7.0", 'B'}, {"7.1.2", 'B'}, {"8.0.2", 'C'}, {"8.1", 'D'},
                 {"8.1.3", 'D'}, {"8.2", 'E'}, {"9.0", 'E'}};
    for (const Case& c : cases)
    {
        InitPlatformVersionFlags(c.version);
        EXPECT_EQ(c.variant, SelectSystemFontVariant(GetPlatformVersionFlags())) << c.version;
    }
    // The flags are shared by the whole process, so they go back to the real system's version for
    // whatever runs next.
    InitPlatformVersionFlags(GetSystemVersion().c_str());
}

TEST(SystemFonts, EachVariantHoldsItsRowsAndAFilledTableStaysAsItIs)
{
    int count = 0;
    // A letter past the last variant gives null and a count of 0, so a loop over the rows does
    // nothing.
    EXPECT_EQ(nullptr, GetSystemFontRows('F', count));
    EXPECT_EQ(0, count);
    const SystemFontRow* a = GetSystemFontRows('A', count);
    ASSERT_NE(nullptr, a);
    for (int i = 0; i < count; ++i)
        EXPECT_STRNE("AlNile", a[i].file) << "Al Nile comes with 7.0";

    InitPlatformVersionFlags("8.1.3");
    SystemFontTable table;
    FillSystemFontTable(table);
    // Put back right after the fill and before the first assertion, which would leave the test on
    // failure with the flags still changed.
    InitPlatformVersionFlags(GetSystemVersion().c_str());
    ASSERT_EQ(4u, table["AlNile"].size());
    EXPECT_EQ(".Al Nile PUA", table["AlNile"][3].familyName);
    EXPECT_EQ(2, table["AlNile"][3].styleFlags);
    EXPECT_EQ("Plain", table["AcademyEngraved"][0].styleName);
    EXPECT_EQ(0x219, table["AppleGothic"][0].fontFlags);
    EXPECT_EQ(0x859, table["Arial"][0].fontFlags);
    // Uses count and not the brackets of the lines above, since those would add an empty entry for
    // a missing file.
    EXPECT_EQ(0u, table.count("DejaVuSans")) << "application fonts are not listed";

    // Changes one entry as a marker. A second fill that wrote its rows again would restore the old
    // name.
    table["Arial"][0].styleName = "Changed";
    const size_t files = table.size();
    FillSystemFontTable(table);
    EXPECT_EQ("Changed", table["Arial"][0].styleName) << "filled once";
    EXPECT_EQ(files, table.size());
}

// Each system version lists the font files of its fonts: the files every
// version has, and those that come or go with a version.
TEST(SystemFonts, EachVariantListsTheFontFilesOfItsSystemVersion)
{
    // Numbers of different files, not of rows: a file with several faces has a row for each.
    const struct
    {
        char variant;
        size_t files;
    } counts[] = {{'A', 96}, {'B', 119}, {'C', 123}, {'D', 121}, {'E', 165}};
    const struct
    {
        const char* file;
        const char* variants; // the variants that list it
    } files[] = {
        {"AcademyEngraved", "ABCDE"}, {"Zapfino", "ABCDE"},      {"_H_Optima", "ABCD"},
        {"Optima", "E"},              {"ThonburiBold", "A"},     {"AppleSDGothicNeoBold", "AB"},
        {"GeezaProBold", "ABC"},      {"AlNile", "BCDE"},        {"_H_Menlo", "BCD"},
        {"GeezaProLight", "BC"},      {"Kohinoor", "CDE"},       {"AppleSDGothicNeo-UltraLight", "CD"},
        {"SanFranciscoText-RegularItalicG3", "E"}, {"AppleColorEmoji@2x", "ABCD"},
    };
    for (const auto& c : counts)
    {
        int count = 0;
        const SystemFontRow* rows = GetSystemFontRows(c.variant, count);
        ASSERT_NE(nullptr, rows) << c.variant;
        std::set<std::string> names;
        // A file may occur again with another face, but a pair of file and face may not: the table
        // is keyed by both, so a second row would silently replace the first.
        std::set<std::pair<std::string, int> > faces;
        for (int i = 0; i < count; ++i)
        {
            names.insert(rows[i].file);
            EXPECT_TRUE(faces.insert(std::make_pair(std::string(rows[i].file), rows[i].face)).second)
                << c.variant << ": " << rows[i].file << " face " << rows[i].face << " listed twice";
        }
        EXPECT_EQ(c.files, names.size()) << c.variant;
        // Checks both directions: a file must be present in the variants named and absent from the
        // others. "Optima" has to be in E and missing from A to D, where "_H_Optima" stands
        // instead.
        for (const auto& f : files)
            EXPECT_EQ(strchr(f.variants, c.variant) != nullptr, names.count(f.file) == 1) << c.variant << ": " << f.file;
    }

    // Files named for a family and style: their face 0 carries both.
    InitPlatformVersionFlags("8.2");
    SystemFontTable table;
    FillSystemFontTable(table);
    InitPlatformVersionFlags(GetSystemVersion().c_str());
    // The same number as for variant E above: the table has one entry per file, with the faces
    // inside it.
    EXPECT_EQ(165u, table.size());
    EXPECT_EQ("Georgia", table["GeorgiaBoldItalic"][0].familyName);
    EXPECT_EQ("Bold Italic", table["GeorgiaBoldItalic"][0].styleName);
    EXPECT_EQ(3, table["GeorgiaBoldItalic"][0].styleFlags);
    EXPECT_EQ("Light", table["AppleSDGothicNeo-Light"][0].styleName);
    EXPECT_EQ(0, table["AppleSDGothicNeo-Light"][0].styleFlags);
    // Four faces under one file name, as the table for 8.1.3 also has.
    EXPECT_EQ(4u, table["AlNile"].size());
}
}
