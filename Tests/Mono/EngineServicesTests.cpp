/*
 * Checks the engine services that scripts reach, by calling managed methods of EngineServiceProbes
 * and comparing the one string each returns with an expected literal. The fixture points the
 * configuration folder into the test's own folder, launches the player and captures the console,
 * so a test can check the answer, the log and the native objects together. Preference tests add a
 * shell service override on top. Tests that crash or shut down the player run themselves again in
 * a child process, which reports to the parent through marked output lines, its exit code and its
 * signal.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/time.h>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "Platform/CrashReporter/CrashReporter.h"
#include "Platform/UIKit/Foundation/NSUserDefaults.h"
#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Core/Managers/RandomState.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Scene/Scripting/TextAsset.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/iOSPlatform/Services/ShellServiceAdapters.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/CrashReportFolder.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Common/TestTempFolder.h"

namespace engine_services_tests
{
using namespace MonoTest;

// Each test's process gets its own configuration folder, so the preference
// file of one never meets another's (or the user's).
std::string ConfigFolder()
{
    return AppFolder() + "/config";
}

class EngineServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the launch, so that whatever works out the preference path during or after
        // startup already sees this folder. The restart test relies on it when it checks that the
        // file's path begins with ConfigFolder().
        setenv("XDG_CONFIG_HOME", ConfigFolder().c_str(), 1);
        ASSERT_TRUE(LaunchPlayerWithTestScripts());
    }
    static std::string Probe(const char* method, ScriptingObjectPtr argument = nullptr)
    {
        return CallStringProbe("EngineServiceProbes", method, argument);
    }
    static std::string ProbeText(const char* method, const char* text)
    {
        return Probe(method, reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(text)));
    }
    // Probe passes on a single object at most, so two strings need an invocation built here; they
    // reach the method in the order they are added.
    static std::string ProbeTwoTexts(const char* method, const char* first, const char* second)
    {
        ScriptingInvocation invocation;
        invocation.AddString(first);
        invocation.AddString(second);
        return ToText(CallProbe("EngineServiceProbes", method, invocation));
    }
    CapturedConsole console;
};

TEST_F(EngineServicesTest, RandomSeedZeroGivesTheKnownStateAndFirstValue)
{
    EXPECT_EQ("0,3f158a2d,1", Probe("SeedZero"));
    // Read after the probe, because the script's draw has to advance this very state. With the
    // words shifted down by one, x holds the old second word, 1, and the starting 0 is gone. The
    // fourth word is the newly made one and is not compared.
    const RandomState& state = *GetGlobalRandomState();
    // One draw shifted (0, 1, 1812433254, 1900727103) down by a word.
    EXPECT_EQ(1u, state.x);
    EXPECT_EQ(1812433254u, state.y);
    EXPECT_EQ(1900727103u, state.z);
}

TEST_F(EngineServicesTest, RandomIntegerRangesKeepTheirBoundsAndAnEqualRangeTakesNoDraw)
{
    EXPECT_EQ("5,True", Probe("EqualRangeTakesNoDraw"));
    EXPECT_EQ("1..10,0..9", Probe("ReversedRangeBounds"));
}

TEST_F(EngineServicesTest, RandomDrawsRepeatForOneSeedAndKeepTheirShapes)
{
    EXPECT_EQ("True,True", Probe("SequenceRepeats"));
}

TEST_F(EngineServicesTest, TimeSettersClampAndRefuseOutOfRangeScales)
{
    // Refused scales keep 2; the fixed step is clamped and lifts the maximum;
    // the maximum never goes below the step.
    EXPECT_EQ("2,2,100,38d1b717,10,10,0.02", Probe("TimeSetters"));
    // The count is exact: two refused scales give two messages, and a message for an accepted
    // scale would make it three.
    EXPECT_EQ(2, console.Count("Time.timeScale is out of range. Needs to be between 0 and 100.")) << console.Text();
    EXPECT_EQ("True,True,True", Probe("Clocks"));
}

// The scripts' preferences in the shell's user defaults, the player's one store.
class ShellPrefsTest : public EngineServicesTest
{
protected:
    void SetUp() override
    {
        // Forgets a path chosen earlier in the process. The base SetUp then sets the folder and
        // launches the player, and only after that is the preference store put in the shell slot.
        NSUserDefaults::SetStandardUserDefaultsPath(nullptr); // the default file, below this test's folder
        EngineServicesTest::SetUp();
        installed.reset(new ScopedServiceOverride<PlatformShellServices>(GetPlatformShellServicesSlot(), prefs));
    }
    void TearDown() override
    {
        // The override goes first, so the slot no longer refers to prefs by the time the members
        // are destroyed; then the path is cleared for whatever runs next.
        installed.reset();
        NSUserDefaults::SetStandardUserDefaultsPath(nullptr);
    }
    // Declared before the override that is built on it, since members are destroyed in reverse
    // order and the service has to outlive its installation.
    ShellPlayerPrefsServices prefs;
    std::unique_ptr<ScopedServiceOverride<PlatformShellServices>> installed;
};

TEST_F(ShellPrefsTest, PlayerPrefsKeepKindsAndMapAtSigns)
{
    EXPECT_EQ("7,True,2,d,9,True,True,True,0,0", Probe("PrefsKinds"));
}

TEST_F(ShellPrefsTest, SavedPlayerPrefsAreInTheUserDefaultsFileAfterARestart)
{
    // A value holding the file's separators must come back whole and forge nothing.
    const std::string tricky = "line\nf\tforged\t1\\%0A";
    EXPECT_EQ(tricky, ProbeTwoTexts("PrefsSave", "key\twith\nbreaks", tricky.c_str()));
    // A second object made from the same path stands in for the restart: it has only what was
    // written to the file, not what the standard defaults hold in memory.
    NSUserDefaults restarted(NSUserDefaults::GetStandardUserDefaultsPath().c_str());
    EXPECT_EQ(0u, restarted.GetPath().find(ConfigFolder())) << restarted.GetPath().c_str();
    const UserDefaultsValue* text = restarted.ObjectForKey("key\twith\nbreaks");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(tricky, text->text.c_str());
    const UserDefaultsValue* count = restarted.ObjectForKey("count");
    ASSERT_NE(nullptr, count);
    EXPECT_EQ(5, count->IntValue());
    // The tricky value contains a line break followed by a tab, "forged" and another tab. Written
    // unescaped, that would start a new line that reads like an entry of its own, and this key
    // would then exist.
    EXPECT_EQ(nullptr, restarted.ObjectForKey("forged"));
}

TEST_F(ShellPrefsTest, KeysAndTextsHoldingNulAreRefusedAndTouchNoOtherKey)
{
    // The first four fields are refused calls, each giving the exception's name and message. The
    // values after them show that other keys kept what they held.
    const std::string refused = "PlayerPrefsStoreException:Could not store preference value";
    EXPECT_EQ(refused + "|" + refused + "|" + refused + "|" + refused + "|kept,4,default,9,2.5,False,True",
              Probe("PrefsWithNul"));
    // The doubled backslash puts a backslash and a zero in the expected log text, so the NUL is
    // printed as two visible characters. Indexes count from zero: in a, NUL, b the NUL is at 1.
    EXPECT_TRUE(console.Contains("PlayerPrefs key 'a\\0b' holds a NUL character at index 1; preference keys and texts "
                                 "cannot hold NUL, so nothing was read or stored"))
        << console.Text();
    EXPECT_TRUE(console.Contains("PlayerPrefs text for key 'a' holds a NUL character at index 6")) << console.Text();
    EXPECT_TRUE(console.Contains("holds a NUL character at index 300")) << console.Text();
}

TEST_F(EngineServicesTest, WithoutAPreferenceStoreAWriteRaisesTheStoreException)
{
    // A result of 0 from find means the text begins with the exception's name; text without it
    // gives npos. This test uses the plain fixture, so no ShellPlayerPrefsServices is installed.
    EXPECT_EQ(0u, Probe("PrefsWrite").find("PlayerPrefsStoreException:")) << Probe("PrefsWrite");
    // A lower bound, because the probe in the failure message above runs a second time when that
    // check fails, and would log again.
    EXPECT_LE(1, console.Count("Player preferences cannot be stored")) << console.Text();
}

TEST_F(EngineServicesTest, LoadingALevelThatIsNotInTheBuildLogsAndKeepsTheLevel)
{
    EXPECT_EQ("0,0,True", Probe("LoadMissingLevel"));
    EXPECT_EQ(2, console.Count("Level 'Nope' (-1) couldn't be loaded because it has not been added to the build settings.\n"
                               "To add a level to the build settings use the menu File->Build Settings..."))
        << console.Text();
}

TEST_F(EngineServicesTest, PlatformFactsOfThisPlayer)
{
    EXPECT_EQ("8,True,False,True,False,True,False,0,0", Probe("PlatformFacts"));
}

TEST_F(EngineServicesTest, ExternalCallsAreBuiltAsCallsAndOnlyLogged)
{
    Probe("ExternalCalls");
    // Without the C++ escapes the arguments read 3.5, "a\"b", "q", '"', null, "7" and [1,2]. The
    // quote inside a string gets a backslash, while the one between single quotes stands as it is.
    EXPECT_EQ(1, console.Count("External Call: f(3.5,\"a\\\"b\",\"q\",'\"',null,\"7\",[1,2]);")) << console.Text();
    EXPECT_EQ(1, console.Count("External Call: x();")) << console.Text();
    EXPECT_EQ(1, console.Count("External Call: y();\n")) << console.Text();
    // The line break right after the prefix matters: the bare prefix also begins the lines of the
    // other calls, and the count would no longer be one.
    EXPECT_EQ(1, console.Count("External Call: \n")) << console.Text();
}

TEST_F(EngineServicesTest, LogHandlersSeeMainThreadMessagesByTypeAndNothingTheyLogThemselves)
{
    // The number before each colon is the log type: 3 for a plain line, 2 for a warning, 0 for an
    // error. The order is the order in which the handler heard them.
    EXPECT_EQ("3:plain|2:warn|0:err|3:nested|3:handler", Probe("LogHandlers"));
}

// Short ASCII lines are copied on the stack, the rest through UTF-8 strings:
// each prints exactly the text it was given, whether as a string or as a
// StringBuilder.
TEST_F(EngineServicesTest, ScriptLogLinesPrintTheirWholeText)
{
    const char* const probes[] = {"LogText", "LogBuilderText"};
    // 1024 and 1025 letters are neighbouring lengths, so a copy that is off by one at that size
    // shows up. The entry with 1030 letters ends in a two-byte character, which makes it 1032
    // bytes that are long and not ASCII at once. The empty entry must still print its line end and
    // trailer.
    const std::string texts[] = {"",
                                 "short",
                                 std::string(1024, 'a'),
                                 std::string(1025, 'b'),
                                 std::string(3000, 'c'),
                                 "na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac",
                                 std::string(1030, 'd') + "\xc3\xa9",
                                 "two\nlines"};
    for (const char* probe : probes)
    {
        for (const std::string& text : texts)
        {
            // A capture of its own for each line, so that Text() can be compared as a whole; in
            // the fixture's console the earlier lines would pile up.
            CapturedConsole lines;
            EXPECT_EQ("", ProbeText(probe, text.c_str()));
            EXPECT_EQ(text + "\n \n(Filename: artifacts/generated/common/runtime/OrvixEngineDebug Line: 56)\n\n",
                      lines.Text())
                << probe << " " << text.size();
        }
    }
}

// With a handler a builder line is made a string, as the handler takes one.
TEST_F(EngineServicesTest, LogHandlersGetBuilderLinesAsTheirText)
{
    EXPECT_EQ("3:plain|2:warn|0:err|3:na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac|3:y*1500", Probe("BuilderLinesToHandlers"));
}

TEST_F(EngineServicesTest, ScriptsCannotGrantThemselvesCameraOrMicrophone)
{
    EXPECT_EQ("True,False,False", Probe("UserAuthorizationIsThePlatforms"));
}

TEST_F(EngineServicesTest, AsyncOperationHandles)
{
    EXPECT_EQ("NullReferenceException:GetRef|NullReferenceException:GetRef", Probe("HandleWithoutOperation"));
    EXPECT_EQ("finalized", Probe("FinalizeEmptyHandles"));
    EXPECT_EQ("0,3", Probe("Priority"));
    EXPECT_EQ(1, console.Count("Priority can't be set to negative value")) << console.Text();
}

TEST_F(EngineServicesTest, LayerMasksFromNames)
{
    TagManager* tags = GetTagManager();
    ASSERT_NE(nullptr, tags);
    // Both names have to exist before the probe looks them up. Layer 8 is bit 256 and layer 9 is
    // bit 512, which together give the 768 at the start of the expected text.
    tags->RegisterUserLayer(8, "Ground");
    tags->RegisterUserLayer(9, "Water9");
    // 8 and 9 give 0x300, "Default" (layer 0) gives 1; an unknown name adds nothing.
    const std::string layers = Probe("Layers");
    // A null array raises with the argument named.
    EXPECT_EQ("768,1,0,0,-1,8,Water9,True,True,NullReferenceException:LayerMask.GetMask: layerNames is null.", layers);
    EXPECT_EQ(2, console.Count("Layer index out of bounds")) << console.Text();
}

TEST_F(EngineServicesTest, Hash128TextFormAndParsing)
{
    EXPECT_EQ("01000000000000000000000000000000|01000000000000000000000000000000|True|"
              "00000000000000000000000000000000|00000000000000000000000000000000|"
              "ff000000000000000000000000000000|ff000000000000000000000000000000|"
              "0102030405060708090a0b0c0d0e0f10",
              Probe("Hashes"));
}

// Makes a text asset in memory, with an instance ID so that it can be registered with the resource
// manager by number. The size is passed along with the bytes, as a text taken from the pointer
// alone would end at the first zero byte.
TextAsset* NewTextAsset(const char* name, const std::string& bytes)
{
    TextAsset* asset = NewObjectWithLabel<TextAsset>(kMemBaseObject);
    Object::AssignNewInstanceID(asset);
    asset->SetName(name);
    asset->SetScriptRaw(EngineString(bytes.data(), bytes.size()));
    return asset;
}

TEST_F(EngineServicesTest, TextAssetTextStopsAtTheFirstZeroByteAndBytesKeepAll)
{
    // The explicit 5 keeps the bytes after the zero, which the plain string constructor would
    // drop. The answer 2:5 then tells the lengths apart: two characters of text, five bytes of
    // data.
    TextAsset* asset = NewTextAsset("ab", std::string("ab\0cd", 5));
    EXPECT_EQ("2:5:True:ab", Probe("TextOfAsset", ObjectToScriptingObject(asset)));
    TextAsset* empty = NewTextAsset("empty", std::string());
    EXPECT_EQ("0:0:True:", Probe("TextOfAsset", ObjectToScriptingObject(empty)));
    // The managed object is fetched while the asset still exists, since afterwards there is no
    // native object to ask with. The probe then gets a script object whose native side is gone.
    ScriptingObjectPtr gone = ObjectToScriptingObject(empty);
    DestroyObjectWithChecks(empty);
    EXPECT_EQ("NullReferenceException:|NullReferenceException:", Probe("TextOfDestroyedAsset", gone));
}

TEST_F(EngineServicesTest, ResourcesLoadByPathAndFolderIgnoringCase)
{
    ResourceManager& resources = GetResourceManager();
    resources.AddAsset("a/b", NewTextAsset("ab", "1")->GetInstanceID());
    resources.AddAsset("a/b/c", NewTextAsset("abc", "2")->GetInstanceID());
    resources.AddAsset("a/bc", NewTextAsset("abc-sibling", "3")->GetInstanceID());
    // A folder matches itself and what lies below it, with the slash as the border: "a/bc" begins
    // with the same letters as "a/b" but is a sibling, so "abc-sibling" must not be in the list.
    EXPECT_EQ("ab,abc", ProbeText("LoadAllNames", "a/b"));
    EXPECT_EQ("ab,abc", ProbeText("LoadAllNames", "A/B"));
    EXPECT_EQ("abc", ProbeText("LoadName", "A/b/C"));
    EXPECT_EQ("null", ProbeText("LoadName", "a/x"));
    EXPECT_EQ("ab", ProbeText("RequestAsset", "a/b"));
    EXPECT_EQ("null", ProbeText("RequestAsset", "missing"));
    EXPECT_EQ("NullReferenceException:(null)|NullReferenceException:(null)|ArgumentException:Invalid path|0|TextAsset[]",
              Probe("ResourceFailures"));
}

// Script types share one class ID: each entry is tested against the managed
// class, and a game object answers with its own component of it.
TEST_F(EngineServicesTest, ResourcesLoadOfAScriptTypeFindsItsComponentBehindAnotherScript)
{
    ScriptingInvocation make;
    Object* go = ScriptingObjectToObject(CallProbe("EngineServiceProbes", "MakeTwoScripts", make));
    ASSERT_NE(nullptr, go);
    GetResourceManager().AddAsset("two", go->GetInstanceID());
    EXPECT_EQ("found,found,found,1,0", Probe("LoadScriptComponents"));
}

TEST_F(EngineServicesTest, ProfilerUndoAndReproductionAreInertInThePlayer)
{
    ScriptingObjectPtr asset = CreateScriptableObject(ScriptingClassToSystemType(TestClass("TestAsset")));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ("False,False,True,True,True,0|OrvixException:This method only works with internal development builds.",
              Probe("InertServices", asset));
    EXPECT_EQ(2, console.Count("Profiler is not supported in this build")) << console.Text();
    // The scripting pointer is used once more after this, to show that a call on an asset already
    // destroyed raises an exception.
    DestroyObjectWithChecks(ScriptingObjectToObject(asset));
    EXPECT_EQ("NullReferenceException:", Probe("DirtyDestroyedAsset", asset));
}

// A shell whose crash reporter left its reports in a folder of the test.
class CrashFolderShell : public PlatformShellServices
{
public:
    EngineString GetCrashReportFolder() override { return EngineString(folder.c_str()); }
    // A report named "bad" cannot be decoded.
    bool FormatCrashReport(const char* path, double& outSeconds, EngineString& outText) override
    {
        // Returns before the outputs are written, which is what lets the test check that they stay
        // as they were. The search covers the whole path, so a folder or longer file name
        // beginning with "bad" would match as well.
        if (std::string(path).find("/bad") != std::string::npos)
            return false;
        return PlatformShellServices::FormatCrashReport(path, outSeconds, outText);
    }
    std::string folder;
};

// Sets the file's access and modification times to the given second. The content goes first, as
// writing afterwards would move the modification time to the present. These seconds are the
// numbers the scripts see, as in "10=ten".
void WriteReport(const std::string& path, const char* text, time_t seconds)
{
    WriteFile(path, text);
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    utimes(path.c_str(), times);
}

TEST_F(EngineServicesTest, WithoutACrashFolderThereAreNoReports)
{
    EXPECT_EQ("0,True", Probe("NoCrashReports"));
}

TEST_F(EngineServicesTest, CrashReportsOfAnEarlierRun)
{
    CrashFolderShell shell;
    shell.folder = AppFolder() + "/crashes";
    ASSERT_TRUE(std::filesystem::create_directories(shell.folder));
    // Declared after shell, so the slot is given back before the service it points to is
    // destroyed.
    ScopedServiceOverride<PlatformShellServices> installed(GetPlatformShellServicesSlot(), shell);
    // The times run 30, 10, 20 in name order, so the expected 10, 20, 30 can only come from
    // sorting by time and not from the order of names or of writing.
    WriteReport(shell.folder + "/a.crash", "thirty", 30);
    WriteReport(shell.folder + "/b.crash", "ten", 10);
    WriteReport(shell.folder + "/c.crash", "twenty", 20);
    WriteFile(AppFolder() + "/outside", "keep me");

    // A name the folder does not list never reaches the file system.
    ScriptingInvocation remove;
    // Joined to the crash folder, this name would lead to the file written just above in
    // AppFolder(), so a removal that merely pasted the paths together would delete a real file.
    remove.AddString("../outside");
    ScriptingObjectPtr removed = CallProbe("EngineServiceProbes", "RemoveById", remove);
    ASSERT_NE(nullptr, removed);
    // The probe's bool comes back as a boxed object, and unboxing gives a pointer to the value
    // inside it.
    EXPECT_FALSE(*static_cast<bool*>(ScriptingValueUnbox(removed)));
    EXPECT_TRUE(std::filesystem::exists(AppFolder() + "/outside"));

    // Names with '/', "..", empty ones and undecodable reports leave the outputs untouched.
    WriteReport(shell.folder + "/bad", "undecodable", 40);
    // The expected "5,before" is what the outputs held ahead of the call. Only "bad" is a file in
    // the folder; it passes the name check and fails in FormatCrashReport.
    for (const char* kept : {"../outside", "..", "", "a/b", "bad"})
        EXPECT_EQ("5,before", ProbeText("ReportDataOutputs", kept)) << kept;
    EXPECT_EQ("30,thirty", ProbeText("ReportDataOutputs", "a.crash"));
    // Taken away before the listing, which expects exactly three reports.
    ASSERT_EQ(0, unlink((shell.folder + "/bad").c_str()));

    // The last report is the newest, "thirty". Once it is removed two are left and "twenty" is
    // last. Its file was a.crash, so that one is gone from the disk while b.crash remains.
    EXPECT_EQ("10=ten|20=twenty|30=thirty|last:thirty|after:2:twenty", Probe("CrashReports"));
    EXPECT_FALSE(std::filesystem::exists(shell.folder + "/a.crash"));
    EXPECT_TRUE(std::filesystem::exists(shell.folder + "/b.crash"));
}

// Deliberate crashes abort the process; nothing dereferences null.
TEST(EngineServicesCrash, CommitSuicideAbortsInModesZeroAndTwo)
{
    // The parent takes this branch and starts the same test by name in a new process. The child
    // skips it and runs the code below, which ends in a signal or an _exit and never returns to
    // the test framework.
    if (!InFreshTestProcess())
    {
        // The children run in a folder of their own, which must stay empty:
        // an abort leaves our crash report only where one is installed.
        const std::string workFolder = MakeTestTempFolder("orvix-suicide-");
        ASSERT_FALSE(workFolder.empty());
        setenv("ORVIX_TEST_WORK_FOLDER", workFolder.c_str(), 1);
        for (const char* mode : {"0", "2"})
        {
            setenv("ORVIX_SUICIDE_MODE", mode, 1);
            const ChildResult child = RunTestInFreshProcess("EngineServicesCrash.CommitSuicideAbortsInModesZeroAndTwo");
            unsetenv("ORVIX_SUICIDE_MODE");
            EXPECT_TRUE(child.signalled) << child.output;
            // A child ended by a signal has no exit code, and this is the value ChildResult then
            // holds.
            EXPECT_EQ(-1, child.exitCode);
            const std::string folder = MarkedLines(child.output, "@@");
            // The child prints its player folder before it dies, as it cannot delete the folder
            // itself. The check for empty text has to come before the substr that cuts off the
            // final line break, because size() - 1 would wrap around on an empty string.
            ASSERT_FALSE(folder.empty()) << child.output;
            std::error_code ignored;
            std::filesystem::remove_all(folder.substr(0, folder.size() - 1), ignored);
            const bool announces = child.output.find("Committing suicide -- Intentionally Dereferencing NULL pointer") !=
                                   std::string::npos;
            // Mode 0 must print the announcement and mode 2 must not, though both end in a signal.
            EXPECT_EQ(std::string(mode) == "0", announces) << child.output;
        }
        unsetenv("ORVIX_TEST_WORK_FOLDER");
        EXPECT_TRUE(std::filesystem::is_empty(workFolder));
        std::filesystem::remove_all(workFolder);
        return;
    }
    // Moves into the folder the parent inspects, so a file dropped in the current directory would
    // be found there. Each early exit has a code of its own, which tells the failed steps apart.
    if (chdir(getenv("ORVIX_TEST_WORK_FOLDER")) != 0)
        _exit(5);
    if (!LaunchPlayerWithTestScripts())
        _exit(3);
    printf("@@%s\n", AppFolder().c_str());
    // An abort does not flush buffered output, so without this the folder's line could be lost and
    // the parent could not clean up.
    fflush(stdout);
    ScriptingInvocation invocation;
    invocation.AddInt(atoi(getenv("ORVIX_SUICIDE_MODE")));
    CallProbe("EngineServiceProbes", "CommitSuicide", invocation);
    // Reached only if the call returns. The child then ends normally, and the parent's check for a
    // signal fails.
    _exit(4);
}

// With the script runtime up, a null reference in script code stays the
// runtime's exception, while a fault in native code reaches the crash
// reporter installed before the runtime, which leaves its report.
TEST(EngineServicesCrash, ANativeFaultUnderTheRuntimeLeavesACrashReport)
{
    if (!InFreshTestProcess())
    {
        const std::string work = MakeTestTempFolder("orvix-crashes-");
        ASSERT_FALSE(work.empty());
        const std::string reports = work + "/CrashReports";
        setenv("ORVIX_TEST_CRASH_FOLDER", reports.c_str(), 1);
        const ChildResult child =
            RunTestInFreshProcess("EngineServicesCrash.ANativeFaultUnderTheRuntimeLeavesACrashReport");
        unsetenv("ORVIX_TEST_CRASH_FOLDER");
        EXPECT_TRUE(DiedOfTheFault(child)) << child.output;
        // Shows that the managed null reference was caught as an exception before the native
        // fault. Since only one report file is accepted further down, that exception must not have
        // left a report of its own.
        EXPECT_EQ("caught\n", MarkedLines(child.output, "%%")) << child.output;
        // The crashed child's player folder.
        const std::string folder = MarkedLines(child.output, "@@");
        ASSERT_FALSE(folder.empty()) << child.output;
        std::error_code ignored;
        std::filesystem::remove_all(folder.substr(0, folder.size() - 1), ignored);
        const std::vector<std::string> files = CrashReportFiles(reports);
        ASSERT_EQ(1u, files.size()) << child.output;
        CrashReportRecord record;
        ASSERT_TRUE(ReadCrashReportRecord(files[0], record));
        EXPECT_EQ(SIGSEGV, record.signal);
        // Parent and child are the same executable, so the parent's own build ID is the one the
        // report must carry.
        EXPECT_EQ(GetExecutableImageInfo().buildId, record.buildId);
        std::filesystem::remove_all(work);
        return;
    }
    if (!InstallCrashReporter(getenv("ORVIX_TEST_CRASH_FOLDER")))
        _exit(3);
    if (!LaunchPlayerWithTestScripts())
        _exit(4);
    const std::string nullReference = CallStringProbe("EngineServiceProbes", "ManagedNullReference");
    // In a printf format "%%%%" prints two percent signs, the mark that the parent looks for in
    // front of the probe's answer. The last %s is the answer itself.
    printf("@@%s\n%%%%%s\n", AppFolder().c_str(), nullReference.c_str());
    fflush(stdout);
    FaultOnAnInaccessiblePage();
    _exit(5);
}

// Script objects that own a native record (styles, offsets, gradients,
// curves, text generators, keyboards) free it in their finalizers; the
// runtime runs none when it shuts down, so the records still owned then are
// freed after it.
TEST(NativeHandleRecords, RecordsOfLiveScriptObjectsAreFreedWhenTheRuntimeEnds)
{
    if (!InFreshTestProcess())
    {
        const ChildResult child = RunTestInFreshProcess("NativeHandleRecords.RecordsOfLiveScriptObjectsAreFreedWhenTheRuntimeEnds");
        const std::string folder = MarkedLines(child.output, "@@");
        // A child that fails to launch leaves before printing its folder, so here an empty text
        // only skips the clean-up; the exit code below reports the failure.
        if (!folder.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder.substr(0, folder.size() - 1), ignored);
        }
        EXPECT_EQ(0, child.exitCode) << child.output;
        EXPECT_EQ("kept 7\nowned 7\nafter shutdown 0\n", MarkedLines(child.output, "%%")) << child.output;
        return;
    }
    if (!LaunchPlayerWithTestScripts())
        _exit(3);
    printf("@@%s\n", AppFolder().c_str());
    // Startup may already have created records, so the count from before is subtracted to leave
    // only those of the probe, seven in the expected output.
    const size_t before = CountOwnedNativeHandleRecords();
    printf("%%%%kept %s\n", CallStringProbe("EngineServiceProbes", "KeepRecordOwners").c_str());
    printf("%%%%owned %zu\n", CountOwnedNativeHandleRecords() - before);
    CleanupPlayer(true);
    // Compared with zero and not with the earlier count, so records that existed before the probe
    // must be gone as well.
    printf("%%%%after shutdown %zu\n", CountOwnedNativeHandleRecords());
    // Needed because _exit ends the process without flushing stdio.
    fflush(stdout);
    _exit(0);
}

TEST_F(EngineServicesTest, AssetBundleLoadsChecksAndRetiredCalls)
{
    AssetBundle* bundle = NewObjectWithLabel<AssetBundle>(kMemBaseObject);
    Object::AssignNewInstanceID(bundle);
    AssetInfo icon;
    icon.asset = PPtr<Object>(NewTextAsset("icon", "i"));
    AssetInfo notes;
    notes.asset = PPtr<Object>(NewTextAsset("notes", "n"));
    bundle->AddAsset("icon", icon);
    bundle->AddAsset("notes", notes);
    ScriptingObjectPtr managed = ObjectToScriptingObject(bundle);
    ASSERT_NE(nullptr, managed);
    EXPECT_EQ("True,True,False|icon|2:TextAsset[]|2:ArgumentException:The input asset name cannot be empty.|notes|True:0|"
              "icon,notes|True",
              Probe("BundleLoads", managed));
    EXPECT_EQ("ArgumentException:The input asset name cannot be empty.|NullReferenceException:The input asset name cannot be "
              "null.|NullReferenceException:The input type cannot be null.|NullReferenceException:The input type cannot be "
              "null.|True,True,True,True,True|True,True,True",
              Probe("BundleChecks", managed));
    // Opening a file that is no bundle reports why and answers null.
    EXPECT_EQ(1, console.Count("Error while reading AssetBundle header!")) << console.Text();
    // The managed object outlives the bundle here, and the last probe calls it with no native
    // bundle behind it.
    DestroySingleObject(bundle);
    EXPECT_EQ("NullReferenceException:|NullReferenceException:", Probe("GoneBundle", managed));
}

// Script assets share one class ID: a load by script type or interface
// answers with the entry whose managed class matches, not the first script.
TEST_F(EngineServicesTest, AssetBundleLoadOfAScriptTypeMatchesTheManagedClass)
{
    AssetBundle* bundle = NewObjectWithLabel<AssetBundle>(kMemBaseObject);
    Object::AssignNewInstanceID(bundle);
    for (const char* type : {"FirstEntry", "SecondEntry"})
    {
        AssetInfo info;
        info.asset = PPtr<Object>(ScriptingObjectToObject(CreateScriptableObject(ScriptingClassToSystemType(TestClass(type)))));
        ASSERT_NE(nullptr, info.asset.Dereference()) << type;
        // Both entries are added under the same name, so neither the name nor the shared class ID
        // can tell them apart, only the managed class. The check above stops the test if a script
        // object was not created.
        bundle->AddAsset("pair", info);
    }
    ScriptingObjectPtr managed = ObjectToScriptingObject(bundle);
    ASSERT_NE(nullptr, managed);
    EXPECT_EQ("SecondEntry,FirstEntry,SecondEntry,FirstEntry|1,1,2,0|SecondEntry", Probe("BundleScriptLoads", managed));
    DestroySingleObject(bundle);
}

TEST_F(EngineServicesTest, ALevelOfTheBuildLoadsThroughItsOperation)
{
    ScriptingInvocation load;
    ScriptingObjectPtr operation = CallProbe("EngineServiceProbes", "LoadFirstLevelAsync", load);
    ASSERT_NE(nullptr, operation) << console.Text();
    // Works through the queued loads, so that the operation's state is read after the level has
    // loaded and not part of the way through.
    ASSERT_TRUE(GetPreloadManager().DrainAll());
    EXPECT_EQ("True,1,0,1,True,False,1", Probe("OperationState", operation)) << console.Text();
}

// A message logged on a thread attached to the runtime, and one on the main thread.
std::string LogFromWorkerAndMain()
{
    ScriptingDomainPtr domain = GetScriptingRuntime().GetCurrentDomain();
    // The domain is fetched on the calling thread and handed over, as the worker must be attached
    // to it before a message can reach managed handlers. The attachment is scoped inside the
    // thread, so it ends before the thread does.
    std::thread worker([domain]() {
        ScopedScriptingThreadAttach attach(domain);
        ErrorString("from the worker");
    });
    // Joining first fixes the order of the two messages and makes sure the worker's has been
    // delivered before the probe asks what was heard.
    worker.join();
    WarningString("from the main thread");
    return CallStringProbe("EngineServiceProbes", "HeardOnEachThread");
}

TEST_F(EngineServicesTest, ThreadedLogHandlersHearOtherThreadsOnTheirThread)
{
    ScriptingInvocation listen;
    CallProbe("EngineServiceProbes", "ListenOnAnyThread", listen);
    // Messages heard on the main thread stand before the slash, those heard on other threads after
    // it. The error was logged first, yet it comes second, because the text is arranged by thread.
    EXPECT_EQ("2:from the main thread/0:from the worker", LogFromWorkerAndMain());
}

TEST_F(EngineServicesTest, WithoutAThreadedHandlerOtherThreadsReachNoScript)
{
    ScriptingInvocation listen;
    CallProbe("EngineServiceProbes", "ListenOnMainThreadOnly", listen);
    // Nothing follows the slash: with only a main-thread handler, the worker's error is neither
    // heard on its own thread nor passed on to the main one.
    EXPECT_EQ("2:from the main thread/", LogFromWorkerAndMain());
}
}
