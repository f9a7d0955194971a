// The application's identifier, version and install mode from the bundle's
// information and its embedded provisioning profile.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/PropertyList.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/iOSPlatform/Device/ApplicationInfo.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Shell/BundleFolderFixture.h"

namespace application_info_tests
{
namespace fs = std::filesystem;

// A profile's bytes: signed binary around the property list's text.
std::string Profile(const std::string& dictionaryBody)
{
    // The lengths are given because both parts hold a zero byte, at which a plain C string would
    // end. The first is 5 bytes and 15 characters of text, 20 in all; a change to the text needs a
    // new count.
    return std::string("0\x82\x1f\x00\xff binary header ", 20) +
           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + dictionaryBody + "</dict></plist>" +
           std::string("\x00\x01 signature \xfe", 14);
}

// Takes the same two steps as the application: find and parse the property list, then classify it.
// A failed parse gives null and so the unknown mode, which differs from the modes expected in the
// table.
int ModeOf(const std::string& bytes)
{
    const std::unique_ptr<PlistValue> profile = ProvisioningProfileFromBytes(bytes.data(), bytes.size(), nullptr);
    return InstallModeFromProfile(profile.get());
}

// The rules apply in order. ProvisionsAllDevices set to true wins over the rest. Next, a device
// list with entries means developer when get-task-allow is true, and ad hoc when it is false or
// absent. An empty list counts as none, so with task-allow it still gives the store mode.
TEST(ApplicationInfo, TheProfileDecidesTheInstallMode)
{
    const std::string devices = "<key>ProvisionedDevices</key><array><string>00008030-001</string></array>";
    const std::string taskAllow = "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>";
    const std::string noTaskAllow = "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>";
    const struct
    {
        std::string body;
        int mode;
    } cases[] = {
        {"<key>ProvisionsAllDevices</key><true/>" + devices + taskAllow, kInstallModeEnterprise},
        {devices + taskAllow, kInstallModeDeveloper},
        {devices + noTaskAllow, kInstallModeAdHoc},
        {devices, kInstallModeAdHoc},
        {"<key>ProvisionedDevices</key><array/>" + taskAllow, kInstallModeStore},
        {"<key>ProvisionsAllDevices</key><false/>", kInstallModeStore},
        {"", kInstallModeStore},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mode, ModeOf(Profile(c.body))) << c.body;
    // A missing profile is unknown, which is not the same as a readable but empty one; that is the
    // store mode.
    EXPECT_EQ(kInstallModeUnknown, InstallModeFromProfile(nullptr));
    // Without "</plist>" there is no property list.
    const std::string cut = Profile("").substr(0, 60);
    // The header is 20 characters, the XML declaration 21 and the opening plist tag 21, so a cut
    // at 60 ends two characters before that tag closes.
    EngineString error;
    EXPECT_FALSE(ProvisioningProfileFromBytes(cut.data(), cut.size(), &error));
    EXPECT_EQ("no property list in the profile", error);
}

// A typedef is enough to give these tests a suite name of their own. The values they read are kept
// for the run, so each test needs a fresh process.
typedef BundleFolderFixture ApplicationBundle;

TEST_F(ApplicationBundle, TheVersionPrefersTheBundleVersionAndEverythingIsKept)
{
    WriteInfo("CFBundleIdentifier = com.example.tactics\nCFBundleShortVersionString = 1.2\nCFBundleVersion = 1.2.7\n");
    // The stream is a temporary that closes at the end of the statement, so the profile is on disk
    // before it is read.
    std::ofstream(folder / "embedded.mobileprovision", std::ios::binary)
        << Profile("<key>ProvisionsAllDevices</key><true/>");
    EXPECT_EQ("com.example.tactics", GetApplicationBundleIdentifier());
    EXPECT_EQ("1.2.7", GetApplicationVersion());
    EXPECT_EQ(kInstallModeEnterprise, GetInstallMode());

    // Both sources are now gone or changed. Reading them again would give version 9 and the
    // unknown mode.
    fs::remove(folder / "embedded.mobileprovision");
    WriteInfo("CFBundleShortVersionString = 9\n");
    EXPECT_EQ("1.2.7", GetApplicationVersion()) << "kept for the run";
    EXPECT_EQ(kInstallModeEnterprise, GetInstallMode());
}

TEST_F(ApplicationBundle, OnlyTheShortVersionOrNone)
{
    // With no CFBundleVersion the short version is used; without either the version is empty, as
    // the next test shows.
    WriteInfo("CFBundleShortVersionString = 3.1\n");
    EXPECT_EQ("3.1", GetApplicationVersion());
}

TEST_F(ApplicationBundle, WithoutAProfileTheModeIsUnknownEveryTime)
{
    EXPECT_EQ("", GetApplicationVersion());
    EXPECT_EQ(kInstallModeUnknown, GetInstallMode());
    // This profile would give the store mode if it were read, so the unknown answer below shows
    // that a failed lookup is kept too.
    std::ofstream(folder / "embedded.mobileprovision") << Profile("");
    EXPECT_EQ(kInstallModeUnknown, GetInstallMode()) << "worked out once";
}

TEST_F(ApplicationBundle, ADamagedProfileIsReportedWithoutItsContents)
{
    CapturedConsole console;
    // The key has no value after it, so the parser stops there with that key at hand. The message
    // names the kind of damage and leaves the key out.
    std::ofstream(folder / "embedded.mobileprovision") << Profile("<key>UDID-secret</key>");
    EXPECT_EQ(kInstallModeUnknown, GetInstallMode());
    EXPECT_EQ(1, console.Count("embedded.mobileprovision cannot be read: a dictionary key without a value"))
        << console.Text();
    EXPECT_FALSE(console.Contains("UDID-secret"));
}

// The application's folders are its own under the user's data and cache
// folders, with the identifier made one plain folder name.
TEST_F(ApplicationBundle, FoldersLieUnderTheUsersDataAndCacheFoldersAndTheStoryboardIsReadOnce)
{
    // Each slash becomes an underscore, and one more goes in front of the leading dot:
    // "../com.example/x" turns into "_.._com.example_x". The result cannot climb out of its parent
    // folder.
    WriteInfo("CFBundleIdentifier = ../com.example/x\nUILaunchStoryboardName = LaunchScreen\n");
    setenv("XDG_DATA_HOME", "/data/home", 1);
    // A relative path here is passed over and the cache folder falls back to .cache under HOME,
    // while the absolute data path above is used as given.
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ("/data/home/orvix/_.._com.example_x/Documents", GetDocumentsPath());
    EXPECT_EQ("/data/home/orvix/_.._com.example_x/Library", GetLibraryPath());
    EXPECT_EQ("/home/player/.cache/orvix/_.._com.example_x", GetCachesPath()) << "a relative variable is not used";
    EXPECT_EQ(folder.string(), std::string(GetBundlePath().c_str()));
    EXPECT_EQ("LaunchScreen", GetLaunchStoryboardName());
    WriteInfo("UILaunchStoryboardName = Other\n");
    EXPECT_EQ("LaunchScreen", GetLaunchStoryboardName()) << "read once";

    const char* const* fonts = GetSystemFontFolders();
    int count = 0;
    // The list ends with a null pointer. The index moves on inside the check, so each entry is
    // tested once for being an absolute path, and count ends as the number of folders.
    while (fonts[count] != nullptr)
        EXPECT_EQ('/', fonts[count++][0]);
    EXPECT_GT(count, 0);
}
}
