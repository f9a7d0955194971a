#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Files/PlatformFileHost.h"
#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/NSUserDefaults.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Shell/BundleFolderFixture.h"

namespace device_and_bundle_tests
{
namespace fs = std::filesystem;

TEST(SystemVersion, TextsCompareNumericallyComponentByComponent)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {{"8.0.2", "8.1", -1}, {"10.0", "8.2", 1}, {"8.0", "8", 0},  {"8.0.0", "8.0", 0},
                          {"7.1", "7.0", 1},    {"9", "10", -1},    {"8.1b2", "8.1", 0}, {"", "0", 0}};
    for (const Case& c : cases)
    {
        const int result = CompareVersionTexts(c.a, c.b);
        EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.a << " vs " << c.b;
    }
}

TEST(SystemVersion, TheFlagsSayWhichVersionsTheSystemReaches)
{
    struct Case
    {
        const char* version;
        bool at70, at80, at81, at82;
    };
    const Case cases[] = {{"8.0.2", true, true, false, false},
                          {"10.0", true, true, true, true},
                          {"6.1.6", false, false, false, false},
                          {"8.1", true, true, true, false}};
    for (const Case& c : cases)
    {
        InitPlatformVersionFlags(c.version);
        const PlatformVersionFlags& flags = GetPlatformVersionFlags();
        EXPECT_EQ(c.at70, flags.ios70orNewer) << c.version;
        EXPECT_EQ(c.at80, flags.ios80orNewer) << c.version;
        EXPECT_EQ(c.at81, flags.ios81orNewer) << c.version;
        EXPECT_EQ(c.at82, flags.ios82orNewer) << c.version;
    }
}

typedef BundleFolderFixture Bundle;

TEST_F(Bundle, InformationComesFromTheFileBesideData)
{
    CapturedConsole console;
    WriteInfo("# the player's bundle\n"
              "CFBundleIdentifier = com.example.tactics\n"
              "\n"
              "  CFBundleVersion=1.2.3  \n"
              "a line without the sign\n"
              "Empty =\n");
    NSBundle& bundle = NSBundle::MainBundle();
    EXPECT_EQ(folder.string(), std::string(bundle.GetBundlePath().c_str()));
    EXPECT_EQ("com.example.tactics", std::string(bundle.GetBundleIdentifier().c_str()));
    EXPECT_EQ("1.2.3", std::string(bundle.ObjectForInfoDictionaryKey("CFBundleVersion").c_str()));
    EXPECT_EQ("", std::string(bundle.ObjectForInfoDictionaryKey("Empty").c_str()));
    EXPECT_EQ("", std::string(bundle.ObjectForInfoDictionaryKey("Missing").c_str()));
    EXPECT_EQ(1, console.Count("BundleInfo.txt line 5 has no '='")) << console.Text();
}

TEST_F(Bundle, WithoutTheFileTheDefaultsAnswer)
{
    EXPECT_EQ("com.orvix.player", std::string(NSBundle::MainBundle().GetBundleIdentifier().c_str()));
    EXPECT_EQ("", std::string(NSBundle::MainBundle().ObjectForInfoDictionaryKey("CFBundleVersion").c_str()));
}

// The shell's layer asks the engine's application folder and file query
// through the host the core installs at start; without a host, the
// executable's folder and the file on disk answer.
TEST_F(Bundle, TheFolderAndFileQueriesAreTheEnginesOnceItStarted)
{
    const PlatformFileHost* engineHost = PlatformFileHostSlot().load();
    ASSERT_NE(nullptr, engineHost);
    EXPECT_EQ(folder.string(), std::string(PlatformApplicationFolder().c_str()));
    WriteInfo("CFBundleIdentifier = com.example.host\n");
    const std::string info = (folder / "BundleInfo.txt").string();
    EXPECT_TRUE(PlatformFileExists(info.c_str()));
    EXPECT_FALSE(PlatformFileExists(folder.string().c_str())) << "a folder is no file";

    SetPlatformFileHost(nullptr);
    const std::string fallbackFolder = PlatformApplicationFolder().c_str();
    const bool fallbackSeesTheFile = PlatformFileExists(info.c_str());
    const bool fallbackSeesTheFolder = PlatformFileExists(folder.string().c_str());
    SetPlatformFileHost(engineHost);
    EXPECT_EQ(std::filesystem::canonical("/proc/self/exe").parent_path().string(), fallbackFolder);
    EXPECT_TRUE(fallbackSeesTheFile);
    EXPECT_FALSE(fallbackSeesTheFolder);
}

TEST_F(Bundle, AnIdentifierNamesAFileInThePreferencesFolderNeverAnother)
{
    WriteInfo("CFBundleIdentifier = ../../elsewhere/x\n");
    NSUserDefaults::SetStandardUserDefaultsPath(nullptr);
    const fs::path standard = NSUserDefaults::GetStandardUserDefaultsPath().c_str();
    EXPECT_EQ("orvix", standard.parent_path().filename().string()) << standard;
    EXPECT_EQ("_.._.._elsewhere_x.defaults", standard.filename().string());
}

TEST_F(Bundle, TheSystemVersionCanComeFromTheBundle)
{
    WriteInfo("OrvixSystemVersion = 7.1\n");
    const char* configured = getenv("ORVIX_SYSTEM_VERSION");
    if (configured != nullptr)
        GTEST_SKIP() << "the environment names the version";
    EXPECT_EQ("7.1", std::string(GetSystemVersion().c_str()));
    WriteInfo("");
    EXPECT_EQ("8.2", std::string(GetSystemVersion().c_str()));
}
} // namespace device_and_bundle_tests
