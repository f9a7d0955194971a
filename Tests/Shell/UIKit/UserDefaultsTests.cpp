#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>

#include "Platform/UIKit/Foundation/NSUserDefaults.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Shell/UIKit/StoreFolderFixture.h"

namespace user_defaults_tests
{
namespace fs = std::filesystem;

class UserDefaults : public StoreFolderFixture
{
protected:
    static std::string ReadAll(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteAll(const fs::path& file, const std::string& bytes)
    {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
};

TEST_F(UserDefaults, EveryKindOfValueSurvivesAWriteAndANewStore)
{
    {
        NSUserDefaults store(path.c_str());
        store.SetInteger("int", -7);
        store.SetInteger64("long", 1234567890123LL);
        store.SetBool("flag", true);
        store.SetFloat("float", 0.1f);
        store.SetDouble("double", 0.1);
        store.SetString("text", "tab\there\nnew line 100% = done");
        store.SetString("key\twith=odd%chars\n", "");
        ASSERT_TRUE(store.Synchronize());
    }
    NSUserDefaults store(path.c_str());
    ASSERT_NE(nullptr, store.ObjectForKey("int"));
    EXPECT_STREQ("i", store.ObjectForKey("int")->ObjCType());
    EXPECT_EQ(-7, store.ObjectForKey("int")->IntValue());
    EXPECT_STREQ("q", store.ObjectForKey("long")->ObjCType());
    EXPECT_EQ(1234567890123LL, store.ObjectForKey("long")->integer);
    EXPECT_STREQ("c", store.ObjectForKey("flag")->ObjCType());
    EXPECT_EQ(1, store.ObjectForKey("flag")->IntValue());
    EXPECT_STREQ("f", store.ObjectForKey("float")->ObjCType());
    EXPECT_EQ(0.1f, store.ObjectForKey("float")->FloatValue()) << "floats keep every bit";
    EXPECT_STREQ("d", store.ObjectForKey("double")->ObjCType());
    EXPECT_EQ(0.1, store.ObjectForKey("double")->real) << "doubles keep every bit";
    ASSERT_TRUE(store.ObjectForKey("text") != nullptr && store.ObjectForKey("text")->IsString());
    EXPECT_EQ("tab\there\nnew line 100% = done", std::string(store.ObjectForKey("text")->text.c_str()));
    ASSERT_NE(nullptr, store.ObjectForKey("key\twith=odd%chars\n"));
    EXPECT_EQ(7u, store.GetKeys().size());
}

TEST_F(UserDefaults, NothingReachesTheFileBeforeSynchronizeAndNoTemporaryFileStays)
{
    NSUserDefaults store(path.c_str());
    store.SetInteger("a", 1);
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(store.Synchronize());
    store.SetInteger("a", 2);
    ASSERT_TRUE(store.Synchronize());
    int entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        EXPECT_EQ("store.defaults", entry.path().filename().string());
        ++entries;
    }
    EXPECT_EQ(1, entries);
    EXPECT_EQ(2, NSUserDefaults(path.c_str()).ObjectForKey("a")->IntValue());
}

TEST_F(UserDefaults, AFailedWriteIsReportedAndKeepsTheValuesForTheNextTry)
{
    // A file stands where the store's folder should be made.
    WriteAll(folder / "blocker", "x");
    const std::string blocked = (folder / "blocker" / "store.defaults").string();
    CapturedConsole console;
    NSUserDefaults store(blocked.c_str());
    store.SetString("name", "kept");
    EXPECT_FALSE(store.Synchronize());
    EXPECT_EQ(1, console.Count("Could not write the user defaults")) << console.Text();
    EXPECT_EQ("kept", std::string(store.ObjectForKey("name")->text.c_str()));
    fs::remove(folder / "blocker");
    EXPECT_TRUE(store.Synchronize()) << "the next write tries again";
    EXPECT_EQ("kept", std::string(NSUserDefaults(blocked.c_str()).ObjectForKey("name")->text.c_str()));
}

TEST_F(UserDefaults, AFailedWriteLeavesTheOldFileWhole)
{
    {
        NSUserDefaults store(path.c_str());
        store.SetInteger("a", 1);
        ASSERT_TRUE(store.Synchronize());
    }
    const std::string before = ReadAll(path);
    // No file may grow past 4 bytes, whatever the process's rights: the
    // replacement's write fails part way, as on a full disk.
    rlimit limit{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &limit));
    const rlimit small{4, limit.rlim_max};
    NSUserDefaults store(path.c_str());
    store.SetInteger("a", 2);
    CapturedConsole console;
    void (*const oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const bool written = store.Synchronize();
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(1, console.Count("Could not write the user defaults")) << console.Text();
    EXPECT_EQ(before, ReadAll(path));
    EXPECT_EQ(1, NSUserDefaults(path.c_str()).ObjectForKey("a")->IntValue());
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        EXPECT_EQ("store.defaults", entry.path().filename().string()) << "no temporary file stays";
}

TEST_F(UserDefaults, DamagedLinesAreReportedSkippedAndTheFileIsKeptAside)
{
    const std::string damaged = "OrvixUserDefaults 1\n"
                                "i\tgood\t5\n"
                                "i\tbad\tfive\n"
                                "x\tunknown\t1\n"
                                "s\tescape\t%Z1\n"
                                "no tabs at all\n"
                                "s\talso good\tyes\n";
    WriteAll(path, damaged);
    CapturedConsole console;
    NSUserDefaults store(path.c_str());
    EXPECT_EQ(5, store.ObjectForKey("good")->IntValue());
    ASSERT_NE(nullptr, store.ObjectForKey("also good"));
    EXPECT_EQ(nullptr, store.ObjectForKey("bad"));
    EXPECT_EQ(2u, store.GetKeys().size());
    for (int line = 3; line <= 6; ++line)
    {
        const std::string message = "damaged at line " + std::to_string(line);
        EXPECT_EQ(1, console.Count(message.c_str())) << console.Text();
    }
    store.SetInteger("new", 1);
    ASSERT_TRUE(store.Synchronize());
    EXPECT_EQ(damaged, ReadAll(path + ".damaged")) << "what could not be read is not lost";
    NSUserDefaults reread(path.c_str());
    EXPECT_EQ(3u, reread.GetKeys().size());
}

TEST_F(UserDefaults, AFileOfAnotherFormatIsNotReadNorOverwritten)
{
    WriteAll(path, "<plist>something else</plist>\n");
    CapturedConsole console;
    NSUserDefaults store(path.c_str());
    EXPECT_TRUE(store.GetKeys().empty());
    EXPECT_EQ(1, console.Count("not in a known format")) << console.Text();
    store.SetInteger("a", 1);
    ASSERT_TRUE(store.Synchronize());
    EXPECT_EQ("<plist>something else</plist>\n", ReadAll(path + ".damaged"));
    EXPECT_EQ(1, NSUserDefaults(path.c_str()).ObjectForKey("a")->IntValue());
}

// Each damage is kept under a name of its own: a later one never replaces an earlier.
TEST_F(UserDefaults, ALaterDamagedFileIsKeptBesideTheEarlierOnes)
{
    const std::string damages[] = {"<plist>first</plist>\n", "<plist>second</plist>\n", "<plist>third</plist>\n"};
    for (const std::string& damage : damages)
    {
        WriteAll(path, damage);
        CapturedConsole console;
        NSUserDefaults store(path.c_str());
        store.SetInteger("a", 1);
        ASSERT_TRUE(store.Synchronize()) << console.Text();
    }
    EXPECT_EQ(damages[0], ReadAll(path + ".damaged"));
    EXPECT_EQ(damages[1], ReadAll(path + ".damaged.1"));
    EXPECT_EQ(damages[2], ReadAll(path + ".damaged.2"));
    EXPECT_EQ(1, NSUserDefaults(path.c_str()).ObjectForKey("a")->IntValue());
}

TEST_F(UserDefaults, TheStandardFileIsNamedAfterAPlainBundleIdentifier)
{
    NSUserDefaults::SetStandardUserDefaultsPath(nullptr);
    const std::string standard = NSUserDefaults::GetStandardUserDefaultsPath().c_str();
    EXPECT_NE(std::string::npos, standard.find("/orvix/")) << standard;
    EXPECT_EQ(".defaults", standard.substr(standard.size() - 9)) << standard;
    NSUserDefaults::SetStandardUserDefaultsPath(path.c_str());
    EXPECT_EQ(path, std::string(NSUserDefaults::GetStandardUserDefaultsPath().c_str()));
    NSUserDefaults::StandardUserDefaults().SetInteger("standard", 3);
    ASSERT_TRUE(NSUserDefaults::StandardUserDefaults().Synchronize());
    NSUserDefaults::SetStandardUserDefaultsPath(path.c_str());
    EXPECT_EQ(3, NSUserDefaults::StandardUserDefaults().ObjectForKey("standard")->IntValue());
    NSUserDefaults::SetStandardUserDefaultsPath(nullptr);
}
} // namespace user_defaults_tests
