#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/UIKit/NSUserDefaults.h"
#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/iOSPlatform/PlayerPrefs.h"
#include "Runtime/iOSPlatform/ShellServiceAdapters.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Shell/UIKit/StoreFolderFixture.h"

namespace player_prefs_tests
{
namespace fs = std::filesystem;

class PlayerPrefsStore : public StoreFolderFixture
{
protected:
    void SetUp() override
    {
        StoreFolderFixture::SetUp();
        NSUserDefaults::SetStandardUserDefaultsPath(path.c_str());
    }
    void TearDown() override
    {
        NSUserDefaults::SetStandardUserDefaultsPath(nullptr);
        StoreFolderFixture::TearDown();
    }
    // A new process's view of the same file.
    void Restart() { NSUserDefaults::SetStandardUserDefaultsPath(path.c_str()); }
};

TEST_F(PlayerPrefsStore, AtSignsInKeysBecomeUnderscores)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("a@1", 7));
    EXPECT_EQ(7, PlayerPrefs::GetInt("a@1", -1));
    EXPECT_EQ(7, PlayerPrefs::GetInt("a_1", -1));
    EXPECT_TRUE(PlayerPrefs::HasKey("a_1"));
    EXPECT_EQ(std::vector<EngineString>{EngineString("a_1")}, NSUserDefaults::StandardUserDefaults().GetKeys());
    EXPECT_EQ("x_y__z", std::string(PlayerPrefs::StoreKey("x@y_@z").c_str()));
}

TEST_F(PlayerPrefsStore, EachGetterReadsOnlyItsOwnKind)
{
    ASSERT_TRUE(PlayerPrefs::SetFloat("float", 2.5f));
    ASSERT_TRUE(PlayerPrefs::SetInt("int", 7));
    ASSERT_TRUE(PlayerPrefs::SetString("text", "12"));
    NSUserDefaults::StandardUserDefaults().SetBool("flag", true);
    NSUserDefaults::StandardUserDefaults().SetDouble("double", 0.25);
    NSUserDefaults::StandardUserDefaults().SetInteger64("long", 5);

    struct Case
    {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults: -1, -1.5 and "none".
    const Case cases[] = {
        {"float", -1, 2.5f, "none"},
        {"int", 7, -1.5f, "none"},
        {"text", -1, -1.5f, "12"},
        {"flag", 1, -1.5f, "none"},
        {"double", -1, 0.25f, "none"},
        {"long", 5, -1.5f, "none"},
        {"missing", -1, -1.5f, "none"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.asInt, PlayerPrefs::GetInt(c.key, -1)) << c.key;
        EXPECT_EQ(c.asFloat, PlayerPrefs::GetFloat(c.key, -1.5f)) << c.key;
        EXPECT_EQ(std::string(c.asString), PlayerPrefs::GetString(c.key, "none").c_str()) << c.key;
        EXPECT_EQ(std::string(c.key) != "missing", PlayerPrefs::HasKey(c.key)) << c.key;
    }
}

TEST_F(PlayerPrefsStore, ASetterOfAnyKindReplacesTheValue)
{
    ASSERT_TRUE(PlayerPrefs::SetString("k", "text"));
    ASSERT_TRUE(PlayerPrefs::SetInt("k", 3));
    EXPECT_EQ("default", std::string(PlayerPrefs::GetString("k", "default").c_str()));
    EXPECT_EQ(3, PlayerPrefs::GetInt("k", 0));
    EXPECT_TRUE(PlayerPrefs::SetInt("", 1)) << "an empty key is stored too";
    EXPECT_EQ(1, PlayerPrefs::GetInt("", 0));
}

TEST_F(PlayerPrefsStore, DeleteKeyAndDeleteAllRemoveEntries)
{
    ASSERT_TRUE(PlayerPrefs::SetInt("a", 1));
    ASSERT_TRUE(PlayerPrefs::SetFloat("b", 1.0f));
    ASSERT_TRUE(PlayerPrefs::SetString("c@d", "x"));
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteAll();
    for (const char* key : {"a", "b", "c@d", "c_d"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    PlayerPrefs::DeleteAll(); // nothing left: nothing happens
    EXPECT_TRUE(NSUserDefaults::StandardUserDefaults().GetKeys().empty());
}

TEST_F(PlayerPrefsStore, ValuesSurviveARestartOnceSynced)
{
    ASSERT_TRUE(PlayerPrefs::SetInt("score", 42));
    ASSERT_TRUE(PlayerPrefs::SetFloat("volume", 0.7f));
    ASSERT_TRUE(PlayerPrefs::SetString("name@player", "Ada"));
    ASSERT_TRUE(PlayerPrefs::Sync());
    ASSERT_TRUE(PlayerPrefs::SetInt("unsynced", 1));
    Restart();
    EXPECT_EQ(42, PlayerPrefs::GetInt("score", 0));
    EXPECT_EQ(0.7f, PlayerPrefs::GetFloat("volume", 0.0f));
    EXPECT_EQ("Ada", std::string(PlayerPrefs::GetString("name_player", "").c_str()));
    EXPECT_FALSE(PlayerPrefs::HasKey("unsynced"));
}

TEST_F(PlayerPrefsStore, AFailedSyncIsReportedNotAnsweredTrue)
{
    std::error_code ignored;
    fs::create_directories(path, ignored); // a folder where the file must go
    ASSERT_TRUE(PlayerPrefs::SetInt("a", 1));
    CapturedConsole console;
    EXPECT_FALSE(PlayerPrefs::Sync());
    EXPECT_EQ(1, console.Count("Could not write the user defaults")) << console.Text();
    EXPECT_EQ(1, PlayerPrefs::GetInt("a", 0)) << "the value stays for the next write";
}

// With the shell's services installed, the scripts' preferences and the
// engine's own settings share the one user-defaults store.
TEST_F(PlayerPrefsStore, TheShellRoutesScriptPreferencesToTheUserDefaults)
{
    ASSERT_TRUE(InstallShellServices());
    PlatformShellServices& services = GetPlatformShellServices();
    EXPECT_TRUE(services.PlayerPrefsSetInt("best@score", 12));
    EXPECT_TRUE(services.PlayerPrefsSetString("name", "Ada"));
    EXPECT_EQ(12, PlayerPrefs::GetInt("best_score", 0));
    EXPECT_EQ(12, services.PlayerPrefsGetInt("best@score", 0));
    EXPECT_TRUE(services.PlayerPrefsHasKey("name"));
    EXPECT_TRUE(services.PlayerPrefsSave());
    Restart();
    EXPECT_EQ("Ada", std::string(services.PlayerPrefsGetString("name", "").c_str()));
    services.PlayerPrefsDeleteKey("name");
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    UninstallShellServices();
}
} // namespace player_prefs_tests
