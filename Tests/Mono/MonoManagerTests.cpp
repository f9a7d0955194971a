/*
 * Tests the start of the managed runtime in a launched player, from the listed assemblies through
 * their loading to the class lookups that follow. A test prepares the data folder, launches the
 * player, then asks the manager for images, classes or result codes and compares console text.
 * Broken or stray files must be in place before the launch, which does the loading, and a console
 * capture must exist before the messages it counts. Assembly indices follow the list: 0 is the
 * engine, 1 a placeholder, and scripts start at 2 in argument order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Mono/Embedding/MonoAotModules.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace mono_manager_tests
{
using namespace MonoTest;

// Asks the managed side how many handlers are registered. The answer comes back as a boxed int; a
// null answer, as after an exception, becomes -1, so it can't pass for a real count.
int UnhandledExceptionCatchers()
{
    ScriptingInvocation invocation;
    ScriptingObjectPtr boxed = CallProbe("Probes", "UnhandledExceptionHandlerCount", invocation);
    return boxed != nullptr ? *static_cast<int*>(ScriptingValueUnbox(boxed)) : -1;
}

// This build compiles scripts just in time: no ahead-of-time module is
// linked, so none is registered and the runtime loads the assemblies itself.
TEST(MonoManagerStart, AJitBuildRegistersNoAheadOfTimeModule)
{
    // The table pointer is valid even with nothing linked, so emptiness shows only in the count of
    // 0.
    EXPECT_NE(nullptr, GetAheadOfTimeModuleTable());
    EXPECT_EQ(0, RegisterAheadOfTimeModules());
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_NE(nullptr, TestClass("Probes"));
}

TEST(MonoManagerStart, PrintsThePathsAndTheReloadAndRegistersTheCatcherOnce)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    const std::string& text = console.Text();
    EXPECT_NE(std::string::npos, text.find("Mono path[0] = '" + ManagedFolder() + "'\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Mono config path = '" + ManagedFolder() + "'\n")) << text;
    // Exactly one of each: the launch does a single reload, and that reload reaches its end.
    EXPECT_EQ(1, console.Count("Begin MonoManager ReloadAssembly\n"));
    EXPECT_EQ(1, console.Count("- Completed reload, in "));
    EXPECT_NE(std::string::npos, text.find("Loading " + ManagedFolder() + "/OrvixEngine.dll into Orvix Child Domain\n"));
    EXPECT_NE(std::string::npos, text.find("Loading " + ManagedFolder() + "/TestScripts.dll into Orvix Child Domain\n"));
    // A clean start: every required common class was found.
    EXPECT_EQ(0, console.Count("Unable to find")) << text;
    EXPECT_EQ(0, console.Count("couldn't be found")) << text;

    EXPECT_EQ(1, UnhandledExceptionCatchers()) << "registered once, after the engine assembly";
    MonoManager& manager = GetMonoManager();
    EXPECT_NE(nullptr, manager.GetEngineImage());
    // An entry that was not loaded has a null image too, so null has to give -1 rather than match
    // such an entry.
    EXPECT_EQ(-1, manager.GetAssemblyIndexFromImage(nullptr));
    // TestScripts.dll is the first listed script, after the engine at 0 and the placeholder at 1.
    EXPECT_EQ(2, manager.GetAssemblyIndexFromImage(ScriptingClassGetImage(TestClass("Probes"))));
}

TEST(MonoManagerStart, AnotherReloadInThePlayerIsReportedAndGoesOn)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // The launch already did the first reload, so this is the second. It logs the complaint but
    // still loads everything and returns the full-success code.
    EXPECT_EQ(MonoManager::kEverythingLoaded, GetMonoManager().ReloadAssembly());
    EXPECT_EQ(1, console.Count("Reload Assembly may not be called multiple times in the player"));
    EXPECT_NE(nullptr, TestClass("Probes")) << "the assemblies are there again";
}

TEST(MonoManagerStart, AMissingListedAssemblyIsSkippedQuietly)
{
    CapturedConsole console;
    // The extra name goes after TestScripts.dll in the list and no file is installed for it. A
    // missing file is no failure: nothing is logged and the result code stays at success, unlike a
    // file that is present but unreadable.
    ASSERT_TRUE(LaunchPlayerWithTestScripts({"--assembly", "NotThere.dll"}));
    EXPECT_EQ(0, console.Count("NotThere")) << console.Text();
    EXPECT_NE(nullptr, TestClass("Probes"));
    EXPECT_EQ(MonoManager::kEverythingLoaded, GetMonoManager().ReloadAssembly());
}

TEST(MonoManagerStart, ACorruptScriptAssemblyFailsAloneWithResultOne)
{
    // The steps of LaunchPlayer are spelled out here because the corrupt file has to be written
    // between building the data and launching.
    CapturedConsole console;
    ASSERT_TRUE(BuildData({"--assembly", "Corrupt.dll", "--assembly", "TestScripts.dll"}));
    InstallAssembly(EngineAssembly());
    InstallAssembly(TestScriptsAssembly());
    WriteFile(ManagedFolder() + "/Corrupt.dll", "MZ this is not an assembly");
    // The launch itself still succeeds; the failed script assembly shows only in the log, the
    // empty image and the reload's result.
    ASSERT_EQ(0, PlayerLaunchEngine(EngineString(AppFolder().c_str())));
    EXPECT_EQ(1, console.Count("Loading script assembly \"Managed/Corrupt.dll\" failed!")) << console.Text();
    EXPECT_NE(nullptr, TestClass("Probes")) << "the others still load";
    MonoManager& manager = GetMonoManager();
    // Corrupt.dll is listed first and so has index 2, TestScripts.dll index 3. The failed entry
    // keeps its place, so later indices don't shift.
    EXPECT_EQ(nullptr, manager.GetAssemblyImage(2));
    EXPECT_NE(nullptr, manager.GetAssemblyImage(3));
    EXPECT_EQ(MonoManager::kFailedLoadingScriptAssemblies, manager.ReloadAssembly());
}

TEST(MonoManagerStart, ABadEngineAssemblyGivesResultTwoAndEmptyTables)
{
    CapturedConsole console;
    ASSERT_TRUE(BuildData(WithTestScripts()));
    InstallAssembly(TestScriptsAssembly());
    std::filesystem::create_directories(ManagedFolder());
    // The file exists but holds no assembly, so this is a failed load and not a missing file.
    WriteFile(ManagedFolder() + "/OrvixEngine.dll", std::string(4096, '\x7f'));
    ASSERT_EQ(0, PlayerLaunchEngine(EngineString(AppFolder().c_str())));
    EXPECT_EQ(1, console.Count("Loading script assembly \"Managed/OrvixEngine.dll\" failed!")) << console.Text();
    // The text matches the end of the path in a "Loading ... into" line, so a count of 0 means
    // that loading TestScripts.dll was not even begun, though it is listed and installed.
    EXPECT_EQ(0, console.Count("TestScripts.dll into")) << "nothing else is loaded";
    MonoManager& manager = GetMonoManager();
    EXPECT_EQ(nullptr, manager.GetEngineImage());
    // With no engine image, lookups have to answer null instead of reading a table that was never
    // filled.
    EXPECT_EQ(nullptr, manager.ClassIDToScriptingClass(ClassID_Transform));
    EXPECT_EQ(nullptr, manager.GetCommonClasses().monoBehaviour);
    EXPECT_EQ(MonoManager::kFailedLoadingEngineAssembly, manager.ReloadAssembly());
}

// Names come from data and are joined to "Managed": only plain file names load.
TEST(MonoManagerStart, AssemblyNamesThatLeaveTheFolderAreRefused)
{
    CapturedConsole console;
    const std::string outside = AppFolder() + "/Outside.dll";
    // WithTestScripts puts TestScripts.dll first, at index 2, so "../Outside.dll" is 3, the
    // absolute path 4 and ".." 5.
    ASSERT_TRUE(BuildData(WithTestScripts({"--assembly", "../Outside.dll", "--assembly", outside, "--assembly", ".."})));
    InstallAssembly(EngineAssembly());
    InstallAssembly(TestScriptsAssembly());
    std::filesystem::copy_file(TestScriptsAssembly(), outside);
    // "Managed/../Outside.dll" leads to this copy. With real assemblies at both outside places,
    // the names are refused for their form and not because a file is missing.
    std::filesystem::copy_file(TestScriptsAssembly(), DataFolder() + "/Outside.dll");
    ASSERT_EQ(0, PlayerLaunchEngine(EngineString(AppFolder().c_str())));
    EXPECT_EQ(1, console.Count("Loading script assembly \"Managed/../Outside.dll\" failed!")) << console.Text();
    EXPECT_EQ(1, console.Count("Loading script assembly \"Managed/..\" failed!")) << console.Text();
    // One failure for each of the three bad names, and none for the engine or TestScripts.dll.
    EXPECT_EQ(3, console.Count("\" failed!")) << console.Text();
    EXPECT_EQ(0, console.Count("Outside.dll into")) << console.Text();
    EXPECT_EQ(nullptr, GetMonoManager().GetAssemblyImage(3));
    EXPECT_EQ(nullptr, GetMonoManager().GetAssemblyImage(4));
}

TEST(MonoManagerClasses, ClassIDsMapToTheNearestAncestorsManagedClass)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    MonoManager& manager = GetMonoManager();
    struct Case
    {
        int classID;
        const char* managedClass;
    };
    // Nearly all rows expect a managed class of the same name. TimeManager is the fallback case
    // and climbs to Object.
    const Case cases[] = {
        {ClassID_Object, "Object"},
        {ClassID_Transform, "Transform"},
        {ClassID_GameObject, "GameObject"},
        {ClassID_MonoBehaviour, "MonoBehaviour"},
        {ClassID_Camera, "Camera"},
        {ClassID_MeshRenderer, "MeshRenderer"},
        {ClassID_SkinnedMeshRenderer, "SkinnedMeshRenderer"},
        {ClassID_BoxCollider, "BoxCollider"},
        {ClassID_MeshCollider, "MeshCollider"},
        {ClassID_WheelCollider, "WheelCollider"},
        {ClassID_TimeManager, "Object"},
    };
    for (const Case& c : cases)
    {
        ScriptingClassPtr klass = manager.ClassIDToScriptingClass(c.classID);
        ASSERT_NE(nullptr, klass) << c.classID;
        EXPECT_STREQ(c.managedClass, ScriptingClassGetName(klass)) << c.classID;
        EXPECT_STREQ("OrvixEngine", ScriptingClassGetNamespace(klass)) << c.classID;
    }
    // An ID outside the table gives null; it does not fall back to Object as TimeManager does.
    EXPECT_EQ(nullptr, manager.ClassIDToScriptingClass(100000)) << "past the table";

    // A class of an engine class's name counts only in agreement with it.
    EXPECT_EQ(ClassID_Transform, ClassIDOfScriptingClass(EngineClass("Transform")));
    EXPECT_EQ(ClassID_MonoBehaviour, ClassIDOfScriptingClass(TestClass("Transform")));
    EXPECT_EQ(ClassID_MonoBehaviour, ClassIDOfScriptingClass(EngineClass("ScriptableObject")));
    // A class that belongs to no engine class gives -1, not the ID of Object.
    EXPECT_EQ(-1, ClassIDOfScriptingClass(TestClass("PlainClass")));

    // The engine word: class ID * 4 + 1, plus 2 for the second registration flag.
    EXPECT_EQ(uintptr_t(ClassID_Transform * 4 + 1), ScriptingClassGetTag(EngineClass("Transform")));
    // For example, an ID of 10 gives 41 without the second flag and 43 with it; shifting right by
    // two gives back 10 either way.
    EXPECT_EQ(uintptr_t(ClassID_MonoBehaviour * 4 + 3), ScriptingClassGetTag(EngineClass("MonoBehaviour")));
    // Engine words are odd because of the added 1, so 0 can't be mistaken for one and marks a
    // script's class.
    EXPECT_EQ(0u, ScriptingClassGetTag(TestClass("LifeCycle")));
}

TEST(MonoManagerClasses, ClassesAreFoundByAssemblyFileName)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    MonoManager& manager = GetMonoManager();
    EXPECT_NE(nullptr, manager.GetScriptingClass("String", "System", "mscorlib.dll"));
    EXPECT_NE(nullptr, manager.GetScriptingClass("Probes", "TestScripts", "TestScripts.dll"));
    // Not in the list: an assembly the runtime loaded, by name; ".dll" is
    // dropped only when the extension is exactly that.
    EXPECT_NE(nullptr, manager.GetScriptingClass("Debug", "OrvixEngine", "OrvixEngine"));
    // The upper-case extension stays part of the name, and no loaded assembly is called
    // "OrvixEngine.DLL".
    EXPECT_EQ(nullptr, manager.GetScriptingClass("Debug", "OrvixEngine", "OrvixEngine.DLL"));
    EXPECT_EQ(nullptr, manager.GetScriptingClass("Missing", "TestScripts", "TestScripts.dll"));

    EXPECT_NE(nullptr, manager.FindEngineStaticMethod("UnhandledExceptionHandler", "RegisterUECatcher"));
    EXPECT_EQ(nullptr, manager.FindEngineStaticMethod("UnhandledExceptionHandler", "NoSuchMethod"));
    // The second argument decides whether a missing class is logged. The quiet lookup comes first
    // because the console count adds up over the test: 0 after this call, 1 after the next.
    EXPECT_EQ(nullptr, manager.GetEngineClass("NoSuchClass", true));
    EXPECT_EQ(0, console.Count("NoSuchClass"));
    EXPECT_EQ(nullptr, manager.GetEngineClass("NoSuchClass", false));
    EXPECT_EQ(1, console.Count("Mono Class NoSuchClass couldn't be found! This might lead to random crashes later on!"));
}

TEST(MonoManagerClasses, TheCommonTableLeavesOptionalModulesQuietlyEmpty)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    EXPECT_NE(nullptr, common.monoBehaviour);
    EXPECT_NE(nullptr, common.iEnumerator_MoveNext.method) << "an interface's method";
    EXPECT_NE(nullptr, common.iEnumerator_Current.method);
    EXPECT_NE(nullptr, common.stackTraceUtility_ExtractStringFromExceptionInternal.method);
    EXPECT_NE(nullptr, common.floatSingleArray);
    EXPECT_EQ(common.engineImage, GetMonoManager().GetEngineImage());
    EXPECT_NE(nullptr, common.bitStream) << "scripts' network state stream is there";
    EXPECT_NE(nullptr, common.hostData);
    EXPECT_NE(nullptr, common.rpc) << "the networking classes are there";
    EXPECT_NE(nullptr, common.networkViewID);
    EXPECT_NE(nullptr, common.controllerColliderHit) << "character controllers are there";
    EXPECT_NE(nullptr, common.collision2D) << "the 2D physics module is there";
    EXPECT_EQ(0, console.Count("Unable to find")) << console.Text();
    // Lookup by index gives the same pointer as the field for a class row; a method row holds no
    // class and gives null.
    EXPECT_EQ(common.systemString, GetCommonScriptingClassByIndex(common, kCommon_systemString));
    EXPECT_EQ(nullptr, GetCommonScriptingClassByIndex(common, kCommon_iEnumerator_MoveNext)) << "a method row";
}

TEST(MonoManagerRuntime, FloatsKeepDoublePrecisionAndFormattingIgnoresTheLocale)
{
    // Set before the launch so that the runtime starts under a German locale, where 1.5 would be
    // written "1,5".
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation sum;
    ScriptingObjectPtr boxed = CallProbe("Probes", "FloatIntermediate", sum);
    ASSERT_NE(nullptr, boxed);
    // The comparison is exact, as a tolerance would hide rounding in the intermediate steps.
    EXPECT_EQ(1.0f, *static_cast<float*>(ScriptingValueUnbox(boxed)));
    EXPECT_EQ("1.5", CallStringProbe("Probes", "FormatFloat")) << console.Text();
}

TEST(MonoManagerRuntime, PlatformAssembliesAreThoseOfTheAssemblyFolders)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_TRUE(IsPlatformAssembly((ManagedFolder() + "/OrvixEngine.dll").c_str()));
    // A backslash before the file name is accepted as well as a slash.
    EXPECT_TRUE(IsPlatformAssembly((ManagedFolder() + "\\TestScripts.dll").c_str()));
    EXPECT_FALSE(IsPlatformAssembly("/usr/lib/mono/4.5/mscorlib.dll"));
    // Only files directly in an assembly folder count; a subfolder of it does not.
    EXPECT_FALSE(IsPlatformAssembly((ManagedFolder() + "/Sub/Other.dll").c_str()));
    // The capital P keeps the "Non platform assembly" lines out of this count, leaving the two
    // accepted paths.
    EXPECT_EQ(2, console.Count("Platform assembly: "));
    EXPECT_EQ(1, console.Count("Non platform assembly: /usr/lib/mono/4.5/mscorlib.dll (this message is harmless)\n"));
}
} // namespace mono_manager_tests

namespace mono_manager_tests
{
// Entry 1 is the engine's placeholder: whatever it names is never loaded.
TEST(MonoManagerStart, AssemblyIndexOneIsNeverLoaded)
{
    CapturedConsole launch;
    ASSERT_TRUE(LaunchPlayer({}, false));
    // The file is installed so that index 1 names an assembly that could be loaded; otherwise the
    // quiet skipping of missing files would explain the empty image.
    InstallAssembly(TestScriptsAssembly());
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(ClassID_MonoManager, 0, kMemBaseObject,
                                                                             kCreateObjectDefault));
    ASSERT_NE(nullptr, manager);
    ASSERT_EQ(manager, GetMonoManagerPtr()) << "a scripting manager takes slot 5 when made";
    manager->m_AssemblyNames.assign({EngineString("OrvixEngine.dll"), EngineString("TestScripts.dll")});
    // A second capture, begun after the launch, so the counts below cover this manager's reload
    // alone.
    CapturedConsole console;
    EXPECT_EQ(MonoManager::kEverythingLoaded, manager->ReloadAssembly());
    // Neither a loading line nor a failure line: the entry is passed over without a word, and the
    // reload still reports full success.
    EXPECT_EQ(0, console.Count("TestScripts.dll")) << console.Text();
    EXPECT_EQ(nullptr, manager->GetAssemblyImage(1));
    EXPECT_EQ(nullptr, manager->GetScriptingClass("Probes", "TestScripts", "TestScripts.dll"));
    EXPECT_EQ(0, console.Count("Reload Assembly may not be called multiple times")) << "a fresh manager";
}
} // namespace mono_manager_tests
