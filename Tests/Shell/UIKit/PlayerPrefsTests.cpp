/*
 * Checks the scripts' key-value preferences from the typed setters and getters down to the
 * user-defaults file they are kept in. The fixture points the process-wide defaults at a file in a
 * fresh folder, and setting that path again stands in for a new process, so just what was synced
 * is still there afterwards. Later tests reach the same store through the shell service interface,
 * and one runs with no service installed. The last group feeds in an older line-based file, which
 * is merged into the defaults and then renamed. Values written through one route are mostly read
 * back through another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/UIKit/Foundation/NSUserDefaults.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/iOSPlatform/Services/PlayerPrefs.h"
#include "Runtime/iOSPlatform/Services/ShellServiceAdapters.h"
#include "Runtime/iOSPlatform/Services/StringBridging.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Shell/UIKit/StoreFolderFixture.h"

namespace player_prefs_tests
{
namespace fs = std::filesystem;

class PlayerPrefsStore : public StoreFolderFixture
{
protected:
    void SetUp() override
    {
        // The base class fills in path, so it must run before the defaults are pointed there.
        StoreFolderFixture::SetUp();
        NSUserDefaults::SetStandardUserDefaultsPath(path.c_str());
    }
    void TearDown() override
    {
        // This undoes SetUp in reverse: the defaults leave the file before the base class deletes
        // its folder.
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
    // Both spellings reach one entry, because the key is mapped on reading as well as on writing.
    // Two keys that differ just in "@" and "_" therefore share a value.
    EXPECT_EQ(7, PlayerPrefs::GetInt("a_1", -1));
    EXPECT_TRUE(PlayerPrefs::HasKey("a_1"));
    // The store holds a single key, the mapped one; "a@1" itself is not kept.
    EXPECT_EQ(std::vector<EngineString>{EngineString("a_1")}, NSUserDefaults::StandardUserDefaults().GetKeys());
    // Signs are replaced one for one and not merged: "y_@z" becomes "y__z".
    EXPECT_EQ("x_y__z", std::string(PlayerPrefs::StoreKey("x@y_@z").c_str()));
}

// Texts go through the platform's strings: UTF-8 survives, other bytes are stored empty.
TEST_F(PlayerPrefsStore, TextsThatAreNotUTF8AreStoredEmpty)
{
    PlayerPrefs::SetString("name", "K\xC3\xA4the \xE2\x82\xAC");
    EXPECT_EQ("K\xC3\xA4the \xE2\x82\xAC", PlayerPrefs::GetString("name", "x"));
    // C0 AF is an overlong form of "/", which UTF-8 forbids. The whole text is dropped, including
    // the valid "a" and "b", yet the key exists, so the getter gives the empty text and not the
    // default "x".
    PlayerPrefs::SetString("bad", "a\xC0\xAF" "b");
    EXPECT_TRUE(PlayerPrefs::HasKey("bad"));
    EXPECT_EQ("", PlayerPrefs::GetString("bad", "x"));
    PlayerPrefs::SetString("none", nullptr);
    EXPECT_EQ("", PlayerPrefs::GetString("none", "x"));
}

TEST(StringBridging, NilNullAndMalformedTextsBecomeEmpty)
{
    // The old content shows that a nil string clears the output instead of leaving it untouched.
    EngineString out = "stale";
    NSStringToEngineString(out, NSStringRef());
    EXPECT_EQ("", out);
    NSStringToEngineString(out, NSString::stringWithUTF8String("caf\xC3\xA9"));
    EXPECT_EQ("caf\xC3\xA9", out);
    // The bridging function turns null into an empty string object, while stringWithUTF8String
    // below answers null for null and for malformed bytes. Callers of the bridge can use the
    // result without a null check.
    ASSERT_NE(nullptr, CStringToNSString(nullptr));
    EXPECT_STREQ("", CStringToNSString(nullptr)->UTF8String());
    EXPECT_STREQ("", EngineStringToNSString("\xFF").get()->UTF8String());
    EXPECT_STREQ("plain", EngineStringToNSString("plain")->UTF8String());
    struct Case
    {
        const char* text;
        bool wellFormed;
    } cases[] = {
        {"", true},
        {"\xF0\x9F\x98\x80", true},         // U+1F600
        {"\xC0\xAF", false},                 // overlong '/'
        {"\xED\xA0\x80", false},            // a surrogate
        {"\xF4\x90\x80\x80", false},        // past U+10FFFF
        {"\xE2\x82", false},                 // cut short
        {"\x80", false},                      // a lone continuation byte
    };
    // The checker and the string constructor must agree on each text; a difference would let one
    // layer accept what the other refuses.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.wellFormed, IsWellFormedUTF8(c.text)) << c.text;
        EXPECT_EQ(c.wellFormed, NSString::stringWithUTF8String(c.text) != nullptr) << c.text;
    }
    EXPECT_EQ(nullptr, NSString::stringWithUTF8String(nullptr));
}

TEST_F(PlayerPrefsStore, EachGetterReadsOnlyItsOwnKind)
{
    ASSERT_TRUE(PlayerPrefs::SetFloat("float", 2.5f));
    ASSERT_TRUE(PlayerPrefs::SetInt("int", 7));
    ASSERT_TRUE(PlayerPrefs::SetString("text", "12"));
    // These three kinds are written straight to the defaults, since the scripts' setters above
    // store a float, an int and a text. They show how the getters treat values that came from
    // elsewhere.
    NSUserDefaults::StandardUserDefaults().SetBool("flag", true);
    NSUserDefaults::StandardUserDefaults().SetDouble("double", 0.25);
    NSUserDefaults::StandardUserDefaults().SetInteger64("long", 5);

    // Each row gives what the three getters return for one key. The defaults differ from all the
    // stored values, so a default in the table means the getter refused the kind.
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
    // GetInt takes bools and 64-bit integers (flag gives 1, long gives 5) and GetFloat takes
    // doubles, but nothing crosses between integer, real and text: "12" is not parsed to 12, and 7
    // is not widened to 7.0.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.asInt, PlayerPrefs::GetInt(c.key, -1)) << c.key;
        EXPECT_EQ(c.asFloat, PlayerPrefs::GetFloat(c.key, -1.5f)) << c.key;
        EXPECT_EQ(std::string(c.asString), PlayerPrefs::GetString(c.key, "none").c_str()) << c.key;
        // HasKey ignores the kind, so it is true even where a getter fell back to its default.
        EXPECT_EQ(std::string(c.key) != "missing", PlayerPrefs::HasKey(c.key)) << c.key;
    }
}

TEST_F(PlayerPrefsStore, ASetterOfAnyKindReplacesTheValue)
{
    ASSERT_TRUE(PlayerPrefs::SetString("k", "text"));
    // A key has one value whatever its kind. The int pushes the text out, so GetString then finds
    // the wrong kind and returns its default.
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
    // This entry is stored as "c_d"; the loop below asks for both spellings to show that neither
    // finds it after DeleteAll.
    ASSERT_TRUE(PlayerPrefs::SetString("c@d", "x"));
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteAll();
    for (const char* key : {"a", "b", "c@d", "c_d"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    PlayerPrefs::DeleteAll(); // nothing left: nothing happens
    // This asks the store itself, so an entry left under an unexpected key would show up too.
    EXPECT_TRUE(NSUserDefaults::StandardUserDefaults().GetKeys().empty());
}

TEST_F(PlayerPrefsStore, ValuesSurviveARestartOnceSynced)
{
    ASSERT_TRUE(PlayerPrefs::SetInt("score", 42));
    ASSERT_TRUE(PlayerPrefs::SetFloat("volume", 0.7f));
    ASSERT_TRUE(PlayerPrefs::SetString("name@player", "Ada"));
    ASSERT_TRUE(PlayerPrefs::Sync());
    // This is set after the sync and so lives in memory alone; the restart must lose it, which
    // also proves that Restart really reads the file again.
    ASSERT_TRUE(PlayerPrefs::SetInt("unsynced", 1));
    Restart();
    EXPECT_EQ(42, PlayerPrefs::GetInt("score", 0));
    // The comparison is exact: 0.7 has no finite binary form, so the file must keep enough digits
    // to give back the same float.
    EXPECT_EQ(0.7f, PlayerPrefs::GetFloat("volume", 0.0f));
    EXPECT_EQ("Ada", std::string(PlayerPrefs::GetString("name_player", "").c_str()));
    EXPECT_FALSE(PlayerPrefs::HasKey("unsynced"));
}

TEST_F(PlayerPrefsStore, AFailedSyncIsReportedNotAnsweredTrue)
{
    std::error_code ignored;
    // A directory at the file's own path makes the write fail even for a root user, whom file
    // permissions would not stop. If it could not be created, the Sync check below would fail and
    // show it.
    fs::create_directories(path, ignored); // a folder where the file must go
    ASSERT_TRUE(PlayerPrefs::SetInt("a", 1));
    CapturedConsole console;
    EXPECT_FALSE(PlayerPrefs::Sync());
    EXPECT_EQ(1, console.Count("Could not write the user defaults")) << console.Text();
    // A failed write does not discard the values in memory, so a later Sync can still save them.
    EXPECT_EQ(1, PlayerPrefs::GetInt("a", 0)) << "the value stays for the next write";
}

// With the shell's services installed, the scripts' preferences and the
// engine's own settings share the one user-defaults store.
TEST_F(PlayerPrefsStore, TheShellRoutesScriptPreferencesToTheUserDefaults)
{
    ASSERT_TRUE(InstallShellServices());
    // The reference is taken after the installation, so that it names the shell's services and not
    // whatever was there before.
    PlatformShellServices& services = GetPlatformShellServices();
    EXPECT_TRUE(services.PlayerPrefsSetInt("best@score", 12));
    EXPECT_TRUE(services.PlayerPrefsSetString("name", "Ada"));
    // Written through the services as "best@score" and read here under its stored name: both
    // routes apply the same key mapping.
    EXPECT_EQ(12, PlayerPrefs::GetInt("best_score", 0));
    EXPECT_EQ(12, services.PlayerPrefsGetInt("best@score", 0));
    EXPECT_TRUE(services.PlayerPrefsHasKey("name"));
    EXPECT_TRUE(services.PlayerPrefsSave());
    Restart();
    // After the restart the value can come only from the file, so this also checks that
    // PlayerPrefsSave wrote it.
    EXPECT_EQ("Ada", std::string(services.PlayerPrefsGetString("name", "").c_str()));
    services.PlayerPrefsDeleteKey("name");
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    // The services are installed for the whole process and would otherwise stay in place for the
    // tests that follow.
    UninstallShellServices();
}
// The engine reaches the preferences through its service interface; with
// the shell's preferences installed, both sides read what the other wrote.
TEST_F(PlayerPrefsStore, TheEnginesPreferencePathAndTheShellSeeTheSameValues)
{
    // Declared before the override, and so destroyed after it: the slot does not point at a dead
    // object while the override is being undone.
    ShellPlayerPrefsServices prefs;
    ScopedServiceOverride<PlatformShellServices> installed(GetPlatformShellServicesSlot(), prefs);
    PlatformShellServices& engine = GetPlatformShellServices();
    NSUserDefaults& shell = NSUserDefaults::StandardUserDefaults();

    shell.SetInteger("fromShell", 5);
    shell.SetString("shellText", "kept");
    EXPECT_EQ(5, engine.PlayerPrefsGetInt("fromShell", 0));
    // The engine's own PrefsGetString and the scripts' PlayerPrefs calls read the same store.
    EXPECT_EQ("kept", std::string(engine.PrefsGetString("shellText", "").c_str()));

    ASSERT_TRUE(engine.PlayerPrefsSetFloat("from@engine", 0.5f));
    engine.PrefsSetString("OrvixGraphicsQuality", "3");
    const UserDefaultsValue* fromEngine = shell.ObjectForKey("from_engine");
    ASSERT_NE(nullptr, fromEngine);
    // "f" is the Objective-C type code for float. The value must keep that kind and not be widened
    // to a double.
    EXPECT_STREQ("f", fromEngine->ObjCType());
    EXPECT_EQ(0.5f, fromEngine->FloatValue());
    ASSERT_NE(nullptr, shell.ObjectForKey("OrvixGraphicsQuality"));
    EXPECT_EQ("3", std::string(shell.ObjectForKey("OrvixGraphicsQuality")->text.c_str()));

    // One file holds both after a save.
    ASSERT_TRUE(engine.PlayerPrefsSave());
    Restart();
    EXPECT_EQ(0.5f, engine.PlayerPrefsGetFloat("from_engine", 0.0f));
    EXPECT_EQ(5, PlayerPrefs::GetInt("fromShell", 0));
}

TEST(PlayerPrefsWithoutStore, ReadsGiveTheDefaultAndWritesAreRefusedAndReported)
{
    // Other tests in the process may have left a service in the slot, so it is emptied here
    // instead of being assumed empty.
    UninstallService(GetPlatformShellServicesSlot());
    PlatformShellServices& engine = GetPlatformShellServices();
    CapturedConsole console;
    EXPECT_FALSE(engine.PlayerPrefsSetInt("a", 1));
    EXPECT_FALSE(engine.PlayerPrefsSetFloat("b", 1.0f));
    EXPECT_FALSE(engine.PlayerPrefsSetString("c", "x"));
    // One message for each of the three refused writes. The count is taken before the reads, which
    // must still answer with the caller's default.
    EXPECT_EQ(3, console.Count("Player preferences cannot be stored: no preference store is installed.")) << console.Text();
    EXPECT_EQ(7, engine.PlayerPrefsGetInt("a", 7));
    EXPECT_FALSE(engine.PlayerPrefsHasKey("a"));
    EXPECT_EQ("d", std::string(engine.PlayerPrefsGetString("c", "d").c_str()));
}

// --- Preferences kept by earlier builds in their own file ------------------------------------

class LegacyPlayerPrefs : public PlayerPrefsStore
{
protected:
    // Binary mode keeps the bytes as given. The temporary stream closes at the end of its
    // statement, so the file is complete before an import reads it.
    void WriteLegacy(const std::string& text)
    {
        legacy = (folder / "playerprefs").string();
        std::ofstream(legacy, std::ios::binary) << text;
    }
    std::string legacy;
};

TEST_F(LegacyPlayerPrefs, AreImportedOnceWithTheirKindsAndTheFileIsKeptAside)
{
    NSUserDefaults::StandardUserDefaults().SetInteger("kept", 1); // already in the defaults: wins
    // A line is a kind letter (i, f or s), a space, the key, a tab and the value. In texts,
    // backslash-t, backslash-n and a doubled backslash stand for a tab, a line break and one
    // backslash.
    WriteLegacy("i level\t-2147483648\n"
                "f volume\t0.25\n"
                "s name\tZo\xc3\xab\\tab\\\\\n"
                "s mail_home\tline\\nbreak\n"
                "i kept\t9\n");
    ASSERT_TRUE(PlayerPrefs::ImportLegacyFile(legacy.c_str()));
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, so the
    // plain negative literal would have a wider type.
    EXPECT_EQ(-2147483647 - 1, PlayerPrefs::GetInt("level", 0));
    EXPECT_EQ(0.25f, PlayerPrefs::GetFloat("volume", 0.0f));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("volume", -1)) << "a float stays a float";
    EXPECT_EQ("Zo\xc3\xab\tab\\", std::string(PlayerPrefs::GetString("name", "").c_str()));
    EXPECT_EQ("line\nbreak", std::string(PlayerPrefs::GetString("mail@home", "").c_str()));
    // The old file says 9, but a value already in the defaults is newer and is not overwritten.
    EXPECT_EQ(1, PlayerPrefs::GetInt("kept", 0));

    // Written to the defaults file; the old file is kept aside, never read again.
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_TRUE(fs::exists(legacy + ".imported"));
    // No Sync is called before this, so the value read next shows that the import itself wrote the
    // defaults file.
    Restart();
    EXPECT_EQ(0.25f, PlayerPrefs::GetFloat("volume", 0.0f));
    EXPECT_TRUE(PlayerPrefs::ImportLegacyFile(legacy.c_str())) << "no file: nothing to do";
}

TEST_F(LegacyPlayerPrefs, UnreadableLinesAreReportedAndTheRestIsImported)
{
    // Four lines are bad: 99999999999 exceeds the int range of 2147483647, "x" is no known kind,
    // the lone backslash at the end escapes nothing, and the last line has no tab. Each is skipped
    // by itself.
    WriteLegacy("i good\t3\n"
                "i big\t99999999999\n"
                "x odd\t1\n"
                "s dangling\tbad\\\n"
                "no tab here\n");
    CapturedConsole console;
    ASSERT_TRUE(PlayerPrefs::ImportLegacyFile(legacy.c_str()));
    // The bad lines are summed up in one message rather than reported one by one.
    EXPECT_EQ(1, console.Count("has 4 unreadable line(s)")) << console.Text();
    EXPECT_EQ(3, PlayerPrefs::GetInt("good", 0));
    EXPECT_FALSE(PlayerPrefs::HasKey("big"));
    EXPECT_FALSE(PlayerPrefs::HasKey("dangling"));
    EXPECT_TRUE(fs::exists(legacy + ".imported"));
}

TEST_F(LegacyPlayerPrefs, StaysWhereItIsWhenTheDefaultsCannotBeWritten)
{
    std::error_code ignored;
    fs::create_directories(path, ignored); // a folder where the defaults file must go
    WriteLegacy("i score\t4\n");
    CapturedConsole console;
    // The rename to ".imported" depends on the defaults being written first; renaming earlier
    // would lose the preferences when the write fails. The values are in memory all the same, so
    // this run can use them.
    EXPECT_FALSE(PlayerPrefs::ImportLegacyFile(legacy.c_str()));
    EXPECT_TRUE(fs::exists(legacy)) << "read again by the next run";
    EXPECT_EQ(4, PlayerPrefs::GetInt("score", 0));
}
} // namespace player_prefs_tests
