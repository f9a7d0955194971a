// Script components from sources: the builder program hosts the managed
// runtime on the data folder's "Managed", looks each script class up in the
// assemblies ProjectSettings.json lists, and writes the behaviours with their
// script assets; the player runs the scripts on that data. The program runs
// in a child process: the runtime starts once per process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace script_component_tests
{
using namespace data_builder_test_support;
namespace fs = std::filesystem;

namespace
{
// Builds a project with script components through the builder program, then examines the result in
// three ways: by reading the stored objects back, by running the player on them, and by matching
// the builder's error output. ScriptProject supplies a complete working project, and most tests
// replace one or two of its files before calling RunBuilder. The builder and the player each work
// in child processes, so the tests see them only through exit codes, captured output and the files
// in the data folder. Sources and assemblies must therefore be in place before RunBuilder is
// called.
const char kScriptProjectSettings[] = R"({
  "levels": ["Scenes/Main.scene.json", "Scenes/Second.scene.json"],
  "assemblies": ["Assembly-CSharp.dll"],
  "scriptExecutionOrder": {"BuilderScripts.Inventory": -50}
})";

// Hero carries an Inventory with its script fields set and a Marker; Chest
// a second Inventory that keeps the script's initial values (one script
// asset serves both) but names a prefab asset in another file, and a Marker
// that Hero's Inventory names, stored after it.
const char kScriptScene[] = R"({
  "gameObjects": [
    {"name": "Hero", "components": [
      {"class": "Transform", "fields": {"m_LocalPosition": [1, 2, 3]}},
      {"script": "BuilderScripts.Inventory", "id": "inventory", "fields": {
        "gold": 120, "owner": "Ada",
        "rewards": [{"item": "gem", "amount": 3}, {"item": "key"}],
        "chest": {"ref": "chest"}, "partner": {"ref": "chestMarker"}}},
      {"script": "BuilderScripts.Marker"}]},
    {"name": "Chest", "id": "chest", "components": [{"script": "BuilderScripts.Inventory", "fields": {
        "chest": {"asset": "Prefabs/Lid.prefab.json", "ref": "lid"}}},
      {"script": "BuilderScripts.Marker", "id": "chestMarker"}]}
  ]
})";

// A later level uses a script asset that "mainData" stores.
const char kSecondScene[] = R"({"gameObjects": [{"name": "Flag", "components": [{"script": "BuilderScripts.Marker"}]}]})";

// A project with the script scenes and the assemblies installed in Data/Managed.
class ScriptProject : public SourceProject
{
public:
    // Leaves a project that builds as it stands. A test that later writes only
    // "Scenes/Main.scene.json" still has the second level, the prefab and the settings from here,
    // so a changed scene is built together with them.
    ScriptProject()
    {
        Write("ProjectSettings.json", kScriptProjectSettings);
        Write("Scenes/Main.scene.json", kScriptScene);
        Write("Scenes/Second.scene.json", kSecondScene);
        Write("Prefabs/Lid.prefab.json", R"({"root": {"name": "Lid", "id": "lid", "components": [{"class": "Transform"}]}})");
        // The assemblies go below the same data folder that the builder writes to, because that is
        // where it looks for "Managed"; they have to be there before it starts.
        const fs::path managed = fs::path(Data()) / "Managed";
        fs::create_directories(managed);
        // Without copy options, copy_file throws when the source is absent or the target already
        // exists, so an assembly that was not built stops the test here and not later as a
        // confusing builder error.
        fs::copy_file(BuildFolder() / "Data" / "Managed" / "OrvixEngine.dll", managed / "OrvixEngine.dll");
        // The test scripts take the name that the "assemblies" list in the project settings gives.
        // The stored script assets and the "looked up in" error texts show this name, not the name
        // of the file copied.
        fs::copy_file(BuildFolder() / "Tests" / "Tools" / "BuilderScripts.dll", managed / "Assembly-CSharp.dll");
    }

    // Each call starts a new process on the same source and data folders, so a project can be
    // built again in place. A failed build is reported through the exit code and output of the
    // result, and callers have to check them.
    ProgramResult RunBuilder() { return RunProgram(Root(), {"--assets", Assets(), Data()}); }
};

// Looks at the stored form only: object order, script assets, the scripting manager's lists and
// references between files. No script runs in this test.
TEST(ScriptComponents, AreStoredWithOneScriptAssetPerClassListedByTheScriptingManager)
{
    ScriptProject project;
    const ProgramResult run = project.RunBuilder();
    ASSERT_EQ(0, run.exitCode) << run.output;

    // The build above ran in another process, so nothing it set up exists in this one. This has to
    // come before the view reads objects here.
    EnsureBuilderReady();
    DataView view(project.Data());
    // Managers, then Hero (game object, Transform, two behaviours), Chest
    // (game object, Transform, two behaviours), then the script assets by
    // assembly, namespace and class.
    const std::vector<std::pair<int64_t, int> > stored = view.List("mainData");
    // Must hold before ten is subtracted below: the size is unsigned, and a shorter list would
    // wrap round to a huge index.
    ASSERT_GE(stored.size(), 10u);
    // Chest has a Transform here although its source lists only scripts. Four behaviours share two
    // script assets, which come last.
    const int tail[] = {ClassID_GameObject, ClassID_Transform,     ClassID_MonoBehaviour, ClassID_MonoBehaviour,
                        ClassID_GameObject, ClassID_Transform,     ClassID_MonoBehaviour, ClassID_MonoBehaviour,
                        ClassID_MonoScript, ClassID_MonoScript};
    // Counting back from the end keeps the test independent of how many managers come first. With
    // 14 stored objects, first is 4, the behaviours of Hero are at 6 and 7, and the script assets
    // are at 12 and 13.
    const size_t first = stored.size() - 10;
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(tail[i], stored[first + i].second) << "object " << first + i;

    struct ExpectedScript
    {
        const char* className;
        int executionOrder;
    };
    // In the order of storage, which is by class name here. Inventory takes -50 from
    // "scriptExecutionOrder" in the project settings; Marker is not listed there and gets 0.
    const ExpectedScript expected[] = {{"Inventory", -50}, {"Marker", 0}};
    Hash128 hashes[2];
    for (size_t i = 0; i < 2; ++i)
    {
        // The script assets start eight places into the tail, after the two groups of four objects
        // for Hero and Chest.
        MonoScript* script = ObjectCast<MonoScript>(view.Read("mainData", stored[first + 8 + i].first));
        ASSERT_NE(nullptr, script);
        EXPECT_STREQ(expected[i].className, script->m_ClassName.c_str());
        // The asset's object name is the bare class name too; the namespace is kept only in its
        // own field.
        EXPECT_STREQ(expected[i].className, script->GetName());
        EXPECT_STREQ("BuilderScripts", script->m_Namespace.c_str());
        EXPECT_STREQ("Assembly-CSharp.dll", script->m_AssemblyName.c_str());
        EXPECT_EQ(expected[i].executionOrder, script->m_ExecutionOrder);
        EXPECT_FALSE(script->m_IsEditorScript);
        EXPECT_TRUE(script->m_PropertiesHash.IsValid()) << expected[i].className;
        hashes[i] = script->m_PropertiesHash;
    }

    MonoManager* scripting = nullptr;
    // Searched by class and not by position, since the place of a manager in the file is not
    // something this test fixes. The pointer stays null when none is stored, which the next check
    // catches.
    for (const std::pair<int64_t, int>& entry : stored)
        if (entry.second == ClassID_MonoManager)
            scripting = ObjectCast<MonoManager>(view.Read("mainData", entry.first));
    ASSERT_NE(nullptr, scripting);
    // The size is asserted first because the lines below index the list directly. The engine's
    // assembly comes first and the project's own after it.
    ASSERT_EQ(3u, scripting->m_AssemblyNames.size());
    EXPECT_STREQ("OrvixEngine.dll", scripting->m_AssemblyNames[0].c_str());
    EXPECT_STREQ("", scripting->m_AssemblyNames[1].c_str());
    EXPECT_STREQ("Assembly-CSharp.dll", scripting->m_AssemblyNames[2].c_str());
    // Counts script classes, not uses: Inventory and Marker are used by four behaviours in the
    // first level and one more in the second.
    EXPECT_EQ(2u, scripting->GetScriptCount());

    // The later level's behaviour refers to the script asset in "mainData".
    const std::vector<std::pair<int64_t, int> > second = view.List("level0");
    // The second listed level is stored as "level0", the first being "mainData". Flag accounts for
    // all three objects, its behaviour last, and no script asset is stored beside it.
    ASSERT_EQ(3u, second.size());
    ASSERT_EQ(ClassID_MonoBehaviour, second[2].second);
    // Has to be constructed before the behaviour is read, because the message it is there to catch
    // comes from that read.
    CapturedConsole console; // without a runtime here, the behaviour reports its script missing
    MonoBehaviour* flag = ObjectCast<MonoBehaviour>(view.Read("level0", second[2].first));
    ASSERT_NE(nullptr, flag);
    // Index first + 9 is the Marker asset. Comparing file name and stored ID, not just the class
    // name, shows that the reference crosses files to that very object and not to a second copy of
    // it.
    EXPECT_EQ(std::make_pair(std::string("mainData"), stored[first + 9].first),
              view.IdentityOf(flag->GetScript().GetInstanceID()));

    // Built again from the same sources: the same bytes, hashes included.
    const Bytes before = project.ReadData("mainData");
    const ProgramResult again = project.RunBuilder();
    ASSERT_EQ(0, again.exitCode) << again.output;
    EXPECT_EQ(before, project.ReadData("mainData"));
}

// The player runs in a fresh process of this binary (the launch makes the
// process's engine), on the application folder named by this variable.
const char kPlayerAppVariable[] = "ORVIX_SCRIPT_COMPONENT_APP";

// The test body runs in two processes. The parent builds the project and starts this same test
// again in a fresh process; there the first branch launches the player and exits. What the scripts
// print is then searched in the parent. In Hero's expected line the reward "key" shows as keyx0
// because its source gives no amount.
TEST(ScriptComponents, RunInThePlayerOnTheBuiltData)
{
    // True only in the child. This check has to come first, or the child would build a project of
    // its own and start yet another process.
    if (InFreshTestProcess())
    {
        const char* app = getenv(kPlayerAppVariable);
        // A missing variable gives exit code 1 without launching anything, since the && stops at
        // the null check. The call to _exit ends the child at once, so the rest of the test body,
        // static destructors and exit handlers do not run there.
        _exit(app != nullptr && PlayerLaunchEngine(EngineString(app)) == 0 ? 0 : 1);
    }
    ScriptProject project;
    const ProgramResult run = project.RunBuilder();
    ASSERT_EQ(0, run.exitCode) << run.output;

    // The child inherits the environment, which is how it learns the folder. The variable has to
    // be set before the child starts and is removed once it has finished, so later tests in this
    // process do not see it.
    setenv(kPlayerAppVariable, project.Root().c_str(), 1);
    // The text must match the suite and test name above exactly. Renaming the test without
    // changing it here would leave the child without this test to run.
    const ChildResult player = RunTestInFreshProcess("ScriptComponents.RunInThePlayerOnTheBuiltData");
    unsetenv(kPlayerAppVariable);
    ASSERT_EQ(0, player.exitCode) << player.output;
    // Each behaviour got its script's instance with the fields the sources
    // give (the level is read on the loading thread, before the instance
    // exists); values the sources leave out are the script's own initial ones.
    // References and lookups reach script components stored later in the
    // level: every script has its instance and fields before any wakes.
    EXPECT_NE(std::string::npos,
              player.output.find("Inventory.Awake on Hero: gold 120, owner Ada, rewards [ gemx3 keyx0 ], chest Chest, "
                                 "partner Chest, markers 2"))
        << player.output;
    // Chest's source sets nothing but "chest", so gold 5, owner nobody, the empty rewards and the
    // absent partner are what the script starts with. Lid comes from the prefab file. The two
    // markers are those on Hero and Chest; Flag's Marker belongs to the second level.
    EXPECT_NE(std::string::npos,
              player.output.find("Inventory.Awake on Chest: gold 5, owner nobody, rewards [ ], chest Lid, partner none, "
                                 "markers 2"))
        << player.output;
    // Finds the line anywhere in the output, so the order in which the scripts wake is not fixed
    // by this test.
    EXPECT_NE(std::string::npos, player.output.find("Marker.Awake on Hero")) << player.output;
    // The bare word is searched, so any output containing "missing" fails the test, including a
    // line that one of the test scripts might print.
    EXPECT_EQ(std::string::npos, player.output.find("missing")) << player.output;
    EXPECT_EQ(std::string::npos, player.output.find("serialization layout")) << player.output;
}

// One project that must not build. The files replace those of ScriptProject with the same path or
// are added to it; everything else of that project stays as it was.
struct ScriptErrorCase
{
    const char* label;
    std::map<std::string, std::string> files; // written over the script project
    // Matched as part of the output, so it may stop short of text that varies: the case of the
    // unlisted "Game.dll" ends at "not in ", just before the folder.
    const char* line;                          // the builder's one line
};

// A scene whose script refers to the script object of "Settings.asset.json".
const char* const kSettingsUserScene =
    R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.SettingsUser",
        "fields": {"settings": {"asset": "Settings.asset.json"}}}]}]})";

// Each row breaks one thing, so that its message can have only one cause. Rows about
// "Settings.asset.json" mostly bring the scene that refers to it, while those in DefaultResources/
// fail without any scene naming them. Objects and calls are numbered from 0: "call 1" is the
// second call, the misspelt "Rnig", after a "Ring" that is accepted. In stored calls, mode 1
// passes no argument and mode 3 one int, which is why "Ring" with mode 3 is refused.
const ScriptErrorCase kScriptErrorCases[] = {
    {"a built-in script object outside DefaultResources/",
     {{"Scenes/Main.scene.json", kSettingsUserScene},
      {"Settings.asset.json", R"({"objects": [{"script": "BuilderScripts.Settings", "builtin": "GameSkin/GameSkin.guiskin"}]})"}},
     "Settings.asset.json: object 0, script \"BuilderScripts.Settings\": \"builtin\" is only for files in DefaultResources/"},
    {"a script object in DefaultResources/ naming no built-in row",
     {{"DefaultResources/Skin.asset.json", R"({"objects": [{"script": "OrvixEngine.GUISkin", "builtin": "Skins/Other.guiskin"}]})"}},
     "DefaultResources/Skin.asset.json: object 0, script \"OrvixEngine.GUISkin\": no built-in resource "
     "\"Skins/Other.guiskin\" of class MonoBehaviour"},
    {"a script object in DefaultResources/ without a row",
     {{"DefaultResources/Skin.asset.json", R"({"objects": [{"script": "OrvixEngine.GUISkin"}]})"}},
     "DefaultResources/Skin.asset.json: object 0, script \"OrvixEngine.GUISkin\": \"builtin\" names the built-in "
     "resource this object is"},
    {"a built-in row of another script class",
     {{"DefaultResources/Skin.asset.json",
       R"({"objects": [{"script": "BuilderScripts.Settings", "builtin": "GameSkin/GameSkin.guiskin"}]})"}},
     "DefaultResources/Skin.asset.json: object 0, script \"BuilderScripts.Settings\": no built-in script asset is "
     "named \"Settings\""},
    {"unknown script class",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Ghost"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.Ghost\": unknown script class "
     "\"BuilderScripts.Ghost\" (looked up in Assembly-CSharp.dll)"},
    {"a script class named without its namespace",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"script": "Inventory"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"Inventory\": unknown script class \"Inventory\" (looked up "
     "in Assembly-CSharp.dll; did you mean \"BuilderScripts.Inventory\"?)"},
    {"a script class named in another case",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.marker"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.marker\": unknown script class "
     "\"BuilderScripts.marker\" (looked up in Assembly-CSharp.dll; did you mean \"BuilderScripts.Marker\"?)"},
    {"a stored call naming a method its target does not have",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "Door", "components": [{"script": "BuilderScripts.Listener", "id": "l"},
         {"script": "BuilderScripts.Doorbell", "fields": {"rung": {"persistentCallList": {"calls": [
           {"target": {"ref": "l"}, "methodName": "Ring", "mode": 1, "callState": 2},
           {"target": {"ref": "l"}, "methodName": "Rnig", "mode": 1, "callState": 2}]}}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"Door\", script \"BuilderScripts.Doorbell\": field rung: call 1: "
     "BuilderScripts.Listener has no public method \"Rnig\" that takes no argument"},
    {"a stored call naming a method that is not public",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "Door", "components": [{"script": "BuilderScripts.Listener", "id": "l"},
         {"script": "BuilderScripts.Doorbell", "fields": {"rung": {"persistentCallList": {"calls": [
           {"target": {"ref": "l"}, "methodName": "Hush", "mode": 1, "callState": 2}]}}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"Door\", script \"BuilderScripts.Doorbell\": field rung: call 0: "
     "BuilderScripts.Listener has no public method \"Hush\" that takes no argument (its Hush is not public: a stored "
     "call reaches public methods only)"},
    {"a stored call whose mode gives an argument the method does not take",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "Door", "components": [{"script": "BuilderScripts.Listener", "id": "l"},
         {"script": "BuilderScripts.Doorbell", "fields": {"rung": {"persistentCallList": {"calls": [
           {"target": {"ref": "l"}, "methodName": "Ring", "mode": 3, "callState": 2}]}}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"Door\", script \"BuilderScripts.Doorbell\": field rung: call 0: "
     "BuilderScripts.Listener has no public method \"Ring\" that takes one int (its Ring takes no argument)"},
    {"a class that is no script",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.PlainClass"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.PlainClass\": The class named "
     "'BuilderScripts.PlainClass' is not derived from MonoBehaviour or ScriptableObject!"},
    {"an abstract script",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.AbstractPiece"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.AbstractPiece\": The class named "
     "'BuilderScripts.AbstractPiece' is abstract. The script class can't be abstract!"},
    {"a scriptable object as a component",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Settings"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.Settings\": \"BuilderScripts.Settings\" is a "
     "scriptable object, not a component"},
    {"the script reference given as a field",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Marker", "fields": {"m_Script": null}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.Marker\": field m_Script: the builder sets it "
     "from \"script\""},
    {"a listed assembly missing from Managed/",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "assemblies": ["Assembly-CSharp.dll", "Game.dll"]})"}},
     "Scenes/Main.scene.json: game object \"Hero\", script \"BuilderScripts.Inventory\": the assembly \"Game.dll\" is "
     "not in "},
    {"an unknown script field",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Inventory", "fields": {"glod": 1}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.Inventory\": field glod: unknown field of "
     "MonoBehaviour (fields: m_Enabled, m_Script, m_Name, gold, owner, rewards, chest, partner)"},
    {"a script field of the wrong type",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Inventory", "fields": {"gold": "many"}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.Inventory\": field gold: expects a whole "
     "number, got a string"},
    {"a script's game object field given a component",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "id": "t"},
           {"script": "BuilderScripts.Inventory", "fields": {"chest": {"ref": "t"}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.Inventory\": field chest: expects a reference "
     "to a GameObject, got a Transform"},
    {"a script's script field given a component of another script",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Roster", "id": "r"},
           {"script": "BuilderScripts.Inventory", "fields": {"partner": {"ref": "r"}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.Inventory\": field partner: expects a "
     "reference to a Marker, got a BuilderScripts.Roster (the player would read it as none)"},
    {"a script's script field given an engine component",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "id": "t"},
           {"script": "BuilderScripts.Inventory", "fields": {"partner": {"ref": "t"}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.Inventory\": field partner: expects a "
     "reference to a Marker, got a Transform (the player would read it as none)"},
    {"a script that refuses its authored values",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Roster", "fields": {"names": ["Ada", "Bo", "Ada"]}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.Roster\": the name \"Ada\" stands twice"},
    {"a script whose check of its authored values throws",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Roster", "fields": {"names": ["throw"]}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"BuilderScripts.Roster\": its check of the authored values "
     "threw"},
    {"a script without the engine component it requires",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Lamp"},
         {"script": "BuilderScripts.Marker"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\": script \"BuilderScripts.Lamp\" requires a Light component, which the "
     "game object lacks: list { \"class\": \"Light\" } among its components"},
    {"a script without the script it requires",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Lamp"},
         {"class": "Light"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\": script \"BuilderScripts.Lamp\" requires a Marker component, which the "
     "game object lacks: list { \"script\": \"BuilderScripts.Marker\" } among its components"},
    {"a script that is not a string",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"script": 7}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script ?: \"script\" expects a script class name "
     "(\"Namespace.Class\"), got a whole number"},
    {"a component script as an asset object",
     {{"Scenes/Main.scene.json", kSettingsUserScene}, {"Settings.asset.json", R"({"objects": [{"script": "BuilderScripts.Marker"}]})"}},
     "Settings.asset.json: object 0, script \"BuilderScripts.Marker\": \"BuilderScripts.Marker\" is a component script: "
     "it belongs on a game object in a scene or prefab"},
    {"a script object with a class",
     {{"Scenes/Main.scene.json", kSettingsUserScene},
      {"Settings.asset.json", R"({"objects": [{"script": "BuilderScripts.Settings", "class": "Material"}]})"}},
     "Settings.asset.json: object 0, script \"BuilderScripts.Settings\": a script object has \"script\", \"id\", "
     "\"name\" and \"fields\" only, not \"class\""},
    {"a script object's script reference given as a field",
     {{"Scenes/Main.scene.json", kSettingsUserScene},
      {"Settings.asset.json", R"({"objects": [{"script": "BuilderScripts.Settings", "fields": {"m_Script": null}}]})"}},
     "Settings.asset.json: object 0, script \"BuilderScripts.Settings\": field m_Script: the builder sets it from "
     "\"script\""},
};

// A scriptable object's fields are set from its asset file, and a component refers to it.
TEST(ScriptComponents, ScriptObjectsOfAssetFilesAreBuiltWithTheirFields)
{
    ScriptProject project;
    // Replaces the main scene, so Hero and Chest are gone from this build and the settings object
    // is reached only through the reference from the new scene.
    project.Write({{"Scenes/Main.scene.json", kSettingsUserScene},
                   {"Settings.asset.json",
                    R"({"objects": [{"script": "BuilderScripts.Settings", "name": "Hard", "fields": {"level": 3}}]})"}});
    const ProgramResult run = project.RunBuilder();
    ASSERT_EQ(0, run.exitCode) << run.output;
    // The object is looked for in the shared assets file, apart from "mainData", where the
    // component that refers to it is stored.
    const std::vector<uint8_t> bytes = ReadFileBytes(project.Data() + "/sharedassets0.assets");
    // Built from a pair of iterators, so zero bytes in the binary file do not cut the string
    // short. "Hard" is the name the source gives the object.
    const std::string shared(bytes.begin(), bytes.end());
    EXPECT_NE(std::string::npos, shared.find("Hard")) << "the script object is written with the level's assets";
}

// What a script requires may stand anywhere among the game object's components.
TEST(ScriptComponents, AScriptWhoseRequiredComponentsAreListedAfterItBuilds)
{
    ScriptProject project;
    // Lamp requires both a Light and a Marker, as two of the error cases show by leaving out one
    // each. Here both follow it, so a check made as soon as Lamp itself is read, before the rest
    // of the list, would wrongly refuse this scene.
    project.Write({{"Scenes/Main.scene.json",
                    R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Lamp"},
                        {"class": "Light"}, {"script": "BuilderScripts.Marker"}]}]})"}});
    const ProgramResult run = project.RunBuilder();
    EXPECT_EQ(0, run.exitCode) << run.output;
}

// A script whose check accepts its values builds like any other.
TEST(ScriptComponents, ACheckThatAcceptsItsValuesBuilds)
{
    ScriptProject project;
    // The same script as in the refused case, which lists "Ada" twice. With "Ada" and "Bo" no name
    // repeats, so the check has nothing to object to.
    project.Write({{"Scenes/Main.scene.json",
                    R"({"gameObjects": [{"name": "A", "components": [{"script": "BuilderScripts.Roster", "fields": {"names": ["Ada", "Bo"]}}]}]})"}});
    const ProgramResult run = project.RunBuilder();
    EXPECT_EQ(0, run.exitCode) << run.output;
    // The counterpart of the error cases, which require that this file does not exist after a
    // failed build.
    EXPECT_TRUE(fs::exists(project.Data() + "/mainData"));
}

// Stored calls that reach a public method of their target build; so does a
// call that is off, which never runs, whatever it names.
TEST(ScriptComponents, StoredCallsThatReachTheirMethodsBuild)
{
    ScriptProject project;
    // The calls cover, in order, a method without arguments, the same call with its mode left out,
    // a method given the int 2, and a misspelt name. The last builds only because it gives no
    // "callState" and so is off; with "callState" 2 the same name fails in the error cases.
    project.Write({{"Scenes/Main.scene.json",
                    R"({"gameObjects": [{"name": "Door", "components": [{"script": "BuilderScripts.Listener", "id": "l"},
                        {"script": "BuilderScripts.Doorbell", "fields": {"rung": {"persistentCallList": {"calls": [
                          {"target": {"ref": "l"}, "methodName": "Ring", "mode": 1, "callState": 2},
                          {"target": {"ref": "l"}, "methodName": "Ring", "callState": 2},
                          {"target": {"ref": "l"}, "methodName": "Count", "mode": 3, "arguments": {"intArgument": 2}, "callState": 2},
                          {"target": {"ref": "l"}, "methodName": "Rnig", "mode": 1}]}}}}]}]})"}});
    const ProgramResult run = project.RunBuilder();
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_TRUE(fs::exists(project.Data() + "/mainData"));
}

// Holds each case to four things: exit code 1, the expected message behind the program's name,
// that message said only once, and no "mainData" left behind.
TEST(ScriptComponents, ErrorsFailTheBuildWithOneLineNamingFileObjectAndProblem)
{
    for (const ScriptErrorCase& c : kScriptErrorCases)
    {
        // A new project for each case, so files written for one case cannot affect the next.
        ScriptProject project;
        project.Write(c.files);
        const ProgramResult run = project.RunBuilder();
        // These checks do not stop the loop, so one run reports all the cases that go wrong; the
        // label tells them apart.
        EXPECT_EQ(1, run.exitCode) << c.label << "\n" << run.output;
        // The program's name must stand directly before the message, so extra text between the two
        // fails the case even if the message itself is right.
        const std::string expected = std::string("orvix-databuilder: ") + c.line;
        EXPECT_NE(std::string::npos, run.output.find(expected)) << c.label << "\n" << run.output;
        // The second search starts one character past the first hit. When the message is absent,
        // the first search gives npos, adding 1 wraps it to 0, and the search from the start finds
        // nothing again; this check then passes and only the one above reports the case.
        EXPECT_EQ(std::string::npos, run.output.find(c.line, run.output.find(c.line) + 1)) << "said twice: " << run.output;
        // The project has not been built before, so a file found here could only come from the
        // failed run.
        EXPECT_FALSE(fs::exists(project.Data() + "/mainData")) << c.label;
    }
}
}
} // namespace script_component_tests
