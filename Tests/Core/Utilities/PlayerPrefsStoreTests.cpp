/*
 * Checks the preferences store against a real file in a fresh temporary folder, then the default
 * preferences path and the opening of URLs. Tests set values through one store, save, and read
 * them back through a second store on the same path, so what they compare has passed through the
 * file. Others write the file by hand first, or put something in its way, and count the reports in
 * the captured console. The URL tests build on the same folder: a small script stands in for the
 * opener and records what it was given.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/Core/Utilities/PlayerPrefsStore.h"
#include "Tests/Common/CapturedConsole.h"

namespace player_prefs_store_tests
{
// Each test gets its own folder and console capture, so files and message counts from one test do
// not reach the next.
class PlayerPrefsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orvix_prefsXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // Neither "deep" nor "er" exists yet, so a store that saves here has to create both
        // folders itself.
        m_Path = m_Folder + "/deep/er/prefs";
    }
    void TearDown() override
    {
        // With an error code remove_all reports through it instead of throwing, so a failed
        // clean-up does not turn into a test failure.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    // Returns the file's bytes unchanged. A file that cannot be opened also gives empty text.
    std::string FileText() const
    {
        std::ifstream in(m_Path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteText(const std::string& text)
    {
        // An output stream creates a file but not its folders, so those come first.
        std::filesystem::create_directories(std::filesystem::path(m_Path).parent_path());
        // The unnamed stream is destroyed at the end of this statement, which closes the file; a
        // store opened next sees the whole text.
        std::ofstream(m_Path, std::ios::binary) << text;
    }
    std::string m_Folder;
    std::string m_Path;
    CapturedConsole console;
};

TEST_F(PlayerPrefsStoreTest, ValuesKeepTheirKindAcrossASaveAndANewStore)
{
    {
        PlayerPrefsStore store(m_Path);
        // The smallest int is written as a subtraction because 2147483648 does not fit an int
        // before the minus sign is applied.
        ASSERT_TRUE(store.SetInt("level", -2147483647 - 1));
        ASSERT_TRUE(store.SetFloat("volume", 0.1f));
        ASSERT_TRUE(store.SetString("name", "Zoë"));
        // The '@' is stored as '_': this value is read back below as "mail_home".
        ASSERT_TRUE(store.SetInt("mail@home", 3));
        EXPECT_FALSE(std::filesystem::exists(m_Path)) << "nothing is written before a save";
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.IsDirty());
    }
    PlayerPrefsStore restarted(m_Path);
    EXPECT_EQ(-2147483647 - 1, restarted.GetInt("level", 0));
    // Compared exactly, so the text form of a float must carry enough digits to give back the same
    // bits for 0.1f.
    EXPECT_EQ(0.1f, restarted.GetFloat("volume", 0.0f));
    EXPECT_EQ("Zoë", restarted.GetString("name", ""));
    EXPECT_EQ(3, restarted.GetInt("mail_home", 0));
    // No read converts another kind.
    EXPECT_EQ(7, restarted.GetInt("volume", 7));
    EXPECT_EQ(2.0f, restarted.GetFloat("level", 2.0f));
    EXPECT_EQ("d", restarted.GetString("level", "d"));
    EXPECT_EQ(9, restarted.GetInt("name", 9));
    // The mismatched reads above returned their defaults and left the entry in place.
    EXPECT_TRUE(restarted.HasKey("volume"));
}

// A key or value holding the file's separators cannot create or overwrite another entry.
TEST_F(PlayerPrefsStoreTest, SeparatorsInKeysAndValuesForgeNothing)
{
    // Written raw, the first key would end its line after "a" and start a new line "i victim",
    // tab, 1, which would replace the 5 stored below. Other rows put the same trick in a value, or
    // use backslashes and line ends that an escape could confuse.
    const char* const kTable[][2] = {
        {"a\ni victim\t1", "x"},
        {"b", "1\ni victim\t99"},
        {"c\\", "\\n"},
        {"d\tf", "\r\n"},
        {"", "empty key"},
    };
    PlayerPrefsStore store(m_Path);
    ASSERT_TRUE(store.SetInt("victim", 5));
    for (const auto& row : kTable)
        ASSERT_TRUE(store.SetString(row[0], row[1]));
    ASSERT_TRUE(store.Save());
    PlayerPrefsStore reread(m_Path);
    EXPECT_EQ(5, reread.GetInt("victim", 0));
    for (const auto& row : kTable)
        EXPECT_EQ(row[1], reread.GetString(row[0], "missing")) << row[0];
    // A line the second store could not read would have made it set the file aside under this
    // name.
    EXPECT_FALSE(std::filesystem::exists(m_Path + ".damaged"));
}

TEST_F(PlayerPrefsStoreTest, EscapeRoundTripsAndUnescapeRefusesBrokenEscapes)
{
    const std::string text = "a\\b\tc\nd\re";
    std::string back;
    ASSERT_TRUE(PlayerPrefsStore::Unescape(PlayerPrefsStore::Escape(text), back));
    EXPECT_EQ(text, back);
    // Escaped text holds no raw tab or line end, which is what lets a tab part key from value and
    // a newline end the entry.
    EXPECT_EQ(std::string::npos, PlayerPrefsStore::Escape(text).find_first_of("\t\n\r"));
    // A backslash with nothing after it is refused, as is one before an unknown letter.
    EXPECT_FALSE(PlayerPrefsStore::Unescape("dangling\\", back));
    EXPECT_FALSE(PlayerPrefsStore::Unescape("\\x", back));
}

TEST_F(PlayerPrefsStoreTest, DamagedLinesAreReportedTheRestKeptAndTheFileSetAside)
{
    // Two of the seven lines are good. The five bad ones are a line with no entry form, an int out
    // of range, a float that is no number, an unknown kind letter and a value with a broken
    // escape.
    const std::string damaged = "i good\t4\nthis is not an entry\ni big\t99999999999\nf bad\tone\nq odd\t1\ns s\tok\\q\ns fine\tyes\n";
    WriteText(damaged);
    PlayerPrefsStore store(m_Path);
    EXPECT_EQ(4, store.GetInt("good", 0));
    EXPECT_EQ("yes", store.GetString("fine", ""));
    EXPECT_FALSE(store.HasKey("big"));
    EXPECT_FALSE(store.HasKey("s"));
    EXPECT_EQ(1, console.Count("has 5 unreadable line(s)")) << console.Text();
    // Nothing is lost: the damaged file is kept beside the store.
    std::ifstream kept(m_Path + ".damaged", std::ios::binary);
    std::stringstream keptText;
    keptText << kept.rdbuf();
    EXPECT_EQ(damaged, keptText.str());
    ASSERT_TRUE(store.Save());
    // The two good entries survive, with "fine" now ahead of "good": a save does not keep the
    // order of the file it read.
    EXPECT_EQ("s fine\tyes\ni good\t4\n", FileText());
}

TEST_F(PlayerPrefsStoreTest, DeletesAndWholeStoreClearing)
{
    PlayerPrefsStore store(m_Path);
    ASSERT_TRUE(store.SetInt("a@1", 1));
    ASSERT_TRUE(store.SetInt("b", 2));
    // Deletes the entry set as "a@1", since both spellings lead to the same key. Deleting a key
    // that is not there does no harm.
    store.DeleteKey("a_1");
    store.DeleteKey("missing");
    EXPECT_FALSE(store.HasKey("a@1"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ("", FileText());
}

TEST_F(PlayerPrefsStoreTest, AStoreThatCannotBeWrittenRefusesAndReports)
{
    // The folder the file needs is a plain file.
    WriteText("");
    // The path runs through the plain file written above, so its folder cannot be created.
    PlayerPrefsStore blocked(m_Path + "/below/prefs");
    EXPECT_FALSE(blocked.SetInt("a", 1));
    // A refused set must leave no value behind, or the game would read back something that can
    // never be saved.
    EXPECT_FALSE(blocked.HasKey("a"));
    EXPECT_EQ(1, console.Count("Player preferences cannot be stored: the folder")) << console.Text();

    PlayerPrefsStore nowhere("");
    EXPECT_FALSE(nowhere.SetString("a", "b"));
    EXPECT_EQ(1, console.Count("no preferences file is configured")) << console.Text();

    // A save that cannot replace the file reports and keeps the values.
    PlayerPrefsStore store(m_Path);
    ASSERT_TRUE(store.SetInt("kept", 1));
    std::filesystem::remove(m_Path);
    std::filesystem::create_directory(m_Path);
    // A folder with something in it now stands where the file belongs, so the save cannot put its
    // file there.
    std::filesystem::create_directory(m_Path + "/occupied");
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(1, console.Count("Player preferences could not be saved to")) << console.Text();
    EXPECT_EQ(1, store.GetInt("kept", 0));
    // Staying dirty tells the caller that the values have not reached the disk.
    EXPECT_TRUE(store.IsDirty());
}

TEST(PlayerPrefsDefaultPath, FollowsTheConfigurationFolder)
{
    const char* saved = getenv("XDG_CONFIG_HOME");
    // Copied because the setenv calls below may invalidate the pointer that getenv returned.
    const std::string restore = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ("/tmp/cfg/orvix/playerprefs", std::string(GetDefaultPlayerPrefsPath().c_str()));
    // A relative setting is not a configuration folder: the home's .config is.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    const char* home = getenv("HOME");
    // Without an absolute HOME there is no expected path to compare, so this check is left out.
    if (home != nullptr && home[0] == '/')
    {
        EXPECT_EQ(std::string(home) + "/.config/orvix/playerprefs", std::string(GetDefaultPlayerPrefsPath().c_str()));
    }
    // A variable that was unset is removed again, because an empty one is not the same as none.
    if (saved != nullptr)
        setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// The default opener gets the URL as its one argument; nothing reaches a shell.
class URLOpenerTest : public PlayerPrefsStoreTest
{
protected:
    void SetUp() override
    {
        // The base class creates m_Folder, which the script's path is built from, so it runs
        // first.
        PlayerPrefsStoreTest::SetUp();
        m_Opener = m_Folder + "/opener.sh";
        std::ofstream script(m_Opener);
        // The script records its argument count and first argument as "count|argument".
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << m_Folder << "/opened'\n";
        // Closing flushes the script to disk before anything tries to run it.
        script.close();
        chmod(m_Opener.c_str(), 0755);
        SetURLOpenerProgram(m_Opener.c_str());
    }
    void TearDown() override
    {
        // The opener setting outlives this fixture, so it is put back for tests that follow.
        SetURLOpenerProgram("xdg-open");
        PlayerPrefsStoreTest::TearDown();
    }
    std::string Opened() const
    {
        std::ifstream in(m_Folder + "/opened");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string m_Opener;
};

TEST_F(URLOpenerTest, TheURLIsOneArgumentAndAnOptionLikeURLIsRefused)
{
    // A shell would split this at the space, the ';' and the '&', and would run touch and id.
    const std::string url = "https://example.org/a b?q=1;touch " + m_Folder + "/pwned&x=$(id)";
    EXPECT_TRUE(GetPlatformShellServices().OpenURL(url.c_str()));
    // The leading 1 shows that the whole URL arrived as a single argument. The record is read
    // straight after the call, so the script must have finished when OpenURL returns.
    EXPECT_EQ("1|" + url, Opened());
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/pwned"));

    // Removes the first record, so a file found below could come only from the refused call.
    std::filesystem::remove(m_Folder + "/opened");
    EXPECT_FALSE(GetPlatformShellServices().OpenURL("--help"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/opened"));
    EXPECT_EQ(1, console.Count("OpenURL refused a URL that starts with '-'")) << console.Text();
    EXPECT_FALSE(GetPlatformShellServices().OpenURL(""));
}
}
