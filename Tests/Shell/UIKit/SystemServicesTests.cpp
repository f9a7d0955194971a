/*
 * Checks the system services behind the scripts' calls: the backup-exclusion mark on files, the
 * idle timer, network reachability and the startup clock. The file tests work on a real file and
 * read its extended attribute directly, so they confirm what was stored and not just what the
 * service answered. The others compare several routes to one answer, such as the service, the
 * application object and the script entry point. Idle timer and shell services are process-wide,
 * so those tests put them back at the end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

#include "Platform/UIKit/Application/UIApplication.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"
#include "Runtime/iOSPlatform/Services/ShellServiceAdapters.h"

// The scripts' Application.internetReachability.
int Application_Get_Custom_PropInternetReachability();

namespace system_services_tests
{
class NoBackupFlag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder beside the build's files: their file system keeps user
        // attributes more often than a memory file system does.
        char pattern[] = "orvix_nobackup_XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        path = folder + "/file";
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        fclose(file);
        const unsigned char probe = 1;
        // Without user attributes the tests would fail for reasons outside the code, so they are
        // skipped. TearDown still runs after a skip and removes the file and folder.
        if (setxattr(path.c_str(), "user.orvix.probe", &probe, 1, 0) != 0)
            GTEST_SKIP() << "the file system keeps no user attributes";
        removexattr(path.c_str(), "user.orvix.probe");
    }
    void TearDown() override
    {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
    // A size of 0 asks for the attribute's length without reading it; the answer is negative when
    // the attribute is absent.
    ssize_t AttributeSize() const { return getxattr(path.c_str(), "user.com.apple.MobileBackup", nullptr, 0); }
    std::string folder;
    std::string path;
};

TEST_F(NoBackupFlag, ExcludingSetsOneByteAndIncludingRemovesIt)
{
    ASSERT_TRUE(SetPathExcludedFromBackup(path.c_str(), true));
    unsigned char value = 0;
    ASSERT_EQ(1, getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1));
    EXPECT_EQ(1, value);
    ASSERT_TRUE(SetPathExcludedFromBackup(path.c_str(), false));
    EXPECT_LT(AttributeSize(), 0);
}

TEST_F(NoBackupFlag, LocalFileFlagsTouchTheFileOnlyForBitsZeroAndThree)
{
    struct Case
    {
        unsigned mask;
        unsigned value;
        bool result;
        bool excludedAfter;
    };
    // The mask picks the bits and the value sets them; just bits 0 (1) and 3 (8) reach the
    // attribute, so 2/2 succeeds and changes nothing. The rows share one file, so their order
    // matters: 1/0 removes the mark, and 9/2, which selects both bits with a value of 0 in each,
    // then finds none to remove and answers false.
    const Case cases[] = {{0, 1, true, false}, {2, 2, true, false}, {1, 1, true, true},
                          {8, 8, true, true},  {1, 0, true, false}, {9, 2, false, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.result, SetLocalFileFlags(path.c_str(), c.mask, c.value)) << c.mask << "/" << c.value;
        EXPECT_EQ(c.excludedAfter, AttributeSize() == 1) << c.mask << "/" << c.value;
    }
}

TEST(SystemServices, ExcludingAMissingFileFails)
{
    EXPECT_FALSE(SetPathExcludedFromBackup("/nonexistent/orvix/file", true));
    EXPECT_FALSE(SetLocalFileFlags("/nonexistent/orvix/file", 1, 1));
    EXPECT_TRUE(SetLocalFileFlags("/nonexistent/orvix/file", 0, 1)) << "no attribute bit: the file is not touched";
}

TEST(SystemServices, TheIdleTimerFollowsTheApplication)
{
    EXPECT_TRUE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());
    {
        // A new application starts with the timer enabled, whatever was set before it existed.
        // While it lives, the service reads and writes the application's own flag.
        UIApplication application(nullptr);
        EXPECT_TRUE(IsIdleTimerEnabled());
        SetIdleTimerEnabled(false);
        EXPECT_TRUE(application.IsIdleTimerDisabled());
        EXPECT_FALSE(IsIdleTimerEnabled());
    }
    // Leaves the timer enabled, as the first line of this test expects to find it.
    SetIdleTimerEnabled(true);
    EXPECT_TRUE(IsIdleTimerEnabled());
}

// Scripts read the shell's own answer, whatever the network here.
TEST(SystemServices, TheScriptsReachabilityIsTheShellsAnswer)
{
    ASSERT_TRUE(InstallShellServices());
    // The answer is taken once and compared with the other two routes, so the test needs no
    // particular network state, just a value from 0 to 2.
    const int shell = GetInternetReachability();
    EXPECT_GE(shell, 0);
    EXPECT_LE(shell, 2);
    EXPECT_EQ(shell, GetPlatformShellServices().GetInternetReachability());
    EXPECT_EQ(shell, Application_Get_Custom_PropInternetReachability());
    UninstallShellServices();
}

TEST(SystemServices, TheClockNeverGoesBackwards)
{
    double last = GetTimeSinceStartup();
    for (int i = 0; i < 1000; ++i)
    {
        const double now = GetTimeSinceStartup();
        // Equal readings are allowed, since two calls can fall within one tick of the clock.
        EXPECT_GE(now, last);
        last = now;
    }
}
} // namespace system_services_tests
