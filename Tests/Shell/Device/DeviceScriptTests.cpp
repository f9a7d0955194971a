// The scripts' device facts in a running shell: the platform layer's answers
// and the backup-exclusion mark on files.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace device_script_tests
{
class DeviceScriptTest : public ::testing::Test
{
protected:
    // A failed assertion here skips the test's body, but TearDown still runs, so it has to cope
    // with a run that was not started.
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::PrepareShellData());
        run.reset(new ShellTest::ShellRun());
        ASSERT_TRUE(run->Start());
    }
    // Stops the shell before its files are removed. The folder name is empty in a test that made
    // none, and then nothing is deleted.
    void TearDown() override
    {
        run.reset();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    // Calls a static check in the scripts with a path. The check returns text that is empty when
    // all went well and otherwise names the trouble. The string is a script object, so the shell
    // must be running.
    std::string Probe(const char* method, const std::string& path)
    {
        return MonoTest::CallStringProbe("DeviceChecks", method,
                                         reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(path.c_str())));
    }
    std::unique_ptr<ShellTest::ShellRun> run;
    std::string folder;
};

TEST_F(DeviceScriptTest, AnswersComeFromThePlatformLayer)
{
    EXPECT_EQ("", MonoTest::CallStringProbe("DeviceChecks", "Values"));
    // Compared with the native answer rather than a fixed number, so the test holds whatever model
    // is configured.
    EXPECT_EQ(std::to_string(GetDeviceGeneration()), MonoTest::CallStringProbe("DeviceChecks", "Generation"));
}

TEST_F(DeviceScriptTest, FilesAreMarkedAndUnmarkedForBackups)
{
    // Kept in the fixture's member, so TearDown removes it even when the test is skipped below.
    folder = MakeTestTempFolder("orvix-device-");
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "/save.dat";
    std::ofstream(file) << "x";
    const unsigned char probe = 1;
    // Tries an attribute of its own first, so that a file system without user attributes leads to
    // a skip and not to a failure of the marking.
    if (setxattr(file.c_str(), "user.orvix.probe", &probe, 1, 0) != 0)
        GTEST_SKIP() << "the file system keeps no user attributes";
    EXPECT_EQ("", Probe("MarkForNoBackup", file));
    unsigned char value = 0;
    // The return value is the attribute's size, so the mark is one byte, with the value 1.
    ASSERT_EQ(1, getxattr(file.c_str(), "user.com.apple.MobileBackup", &value, 1));
    EXPECT_EQ(1, value);
    EXPECT_EQ("", Probe("UnmarkForNoBackup", file));
    // Reads as 0 > result: getxattr answers -1 because the attribute has been removed, not set to
    // 0.
    EXPECT_GT(0, getxattr(file.c_str(), "user.com.apple.MobileBackup", &value, 1));
    EXPECT_EQ("", Probe("UnmarkForNoBackup", file)) << "unmarking twice is quiet";
}
}
