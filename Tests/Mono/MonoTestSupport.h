#pragma once
// Shared by the scripting bridge's suites. Each test case runs in its own
// process (ctest), and the managed runtime starts once per process: a test
// makes a player data folder with the data builder, with the engine's
// assembly and the test scripts (Tests/Mono/Scripts, built as TestScripts.dll)
// in its "Managed" folder, and launches the player on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"

namespace MonoTest
{
// build/ of this build: the suite runs as build/Tests/orvix_tests_mono.
inline std::filesystem::path BuildFolder()
{
    return TestBuildFolder();
}

inline std::filesystem::path EngineAssembly()
{
    return BuildFolder() / "Data" / "Managed" / "OrvixEngine.dll";
}

// The UI library, which the test scripts reference.
inline std::filesystem::path UIAssembly()
{
    return BuildFolder() / "Data" / "Managed" / "OrvixEngine.UI.dll";
}

inline std::filesystem::path TestScriptsAssembly()
{
    return BuildFolder() / "Tests" / "Mono" / "TestScripts.dll";
}

// The application folder of this process (made once, removed at exit).
inline const std::string& AppFolder()
{
    static std::string folder;
    if (folder.empty())
    {
        folder = MakeTestTempFolder("orvix_mono_test");
        if (folder.empty())
            abort();
        atexit([]() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }
    return folder;
}

inline std::string DataFolder()
{
    return AppFolder() + "/Data";
}

inline std::string ManagedFolder()
{
    return DataFolder() + "/Managed";
}

// Runs the data builder program into `dataFolder` with extra arguments, on
// the engine's test board unless they name another Assets/ folder.
inline bool BuildDataInto(const std::string& dataFolder, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {dataFolder};
    if (std::find(arguments.begin(), arguments.end(), "--assets") == arguments.end())
        all.insert(all.end(), {"--assets", ORVIX_TEST_ASSETS});
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunDataBuilder(all, "/dev/null").exitCode == 0;
}

// The same into this process's Data.
inline bool BuildData(const std::vector<std::string>& arguments)
{
    return BuildDataInto(DataFolder(), arguments);
}

// Copies an assembly and its debug information into Data/Managed.
inline void InstallAssembly(const std::filesystem::path& assembly, const std::string& asName = std::string())
{
    std::filesystem::create_directories(ManagedFolder());
    const std::string name = asName.empty() ? assembly.filename().string() : asName;
    std::filesystem::copy_file(assembly, ManagedFolder() + "/" + name, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::path symbols = assembly;
    symbols += ".mdb";
    if (std::filesystem::exists(symbols))
        std::filesystem::copy_file(symbols, ManagedFolder() + "/" + name + ".mdb",
                                   std::filesystem::copy_options::overwrite_existing);
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        abort();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The usual data: the engine assembly and TestScripts.dll listed and installed.
inline std::vector<std::string> WithTestScripts(std::vector<std::string> arguments = std::vector<std::string>())
{
    arguments.insert(arguments.begin(), {"--assembly", "TestScripts.dll"});
    return arguments;
}

// Builds the data, installs the assemblies and launches the player (the
// runtime, the engine, the first level). The console is captured by the caller.
inline bool LaunchPlayer(const std::vector<std::string>& builderArguments, bool installTestScripts = true)
{
    if (!BuildData(builderArguments))
        return false;
    InstallAssembly(EngineAssembly());
    InstallAssembly(UIAssembly());
    if (installTestScripts)
        InstallAssembly(TestScriptsAssembly());
    return PlayerLaunchEngine(EngineString(AppFolder().c_str())) == 0;
}

inline bool LaunchPlayerWithTestScripts(const std::vector<std::string>& extra = std::vector<std::string>())
{
    return LaunchPlayer(WithTestScripts(extra));
}

// --- Calling the test scripts -------------------------------------------------------------
inline ScriptingClassPtr TestClass(const char* name)
{
    return GetMonoManager().GetScriptingClass(name, "TestScripts", "TestScripts.dll");
}

inline ScriptingClassPtr EngineClass(const char* name)
{
    return GetMonoManager().GetEngineClass(name, true);
}

// A static method of a test class with its arguments; null on an exception.
inline ScriptingObjectPtr CallProbe(const char* className, const char* method, ScriptingInvocation& invocation)
{
    ScriptingInvocation found(TestClass(className), method);
    invocation.method = found.method;
    return invocation.Invoke();
}

inline std::string ToText(ScriptingObjectPtr string)
{
    return ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(string)).c_str();
}

// A probe that is missing, throws or answers null reads as a text no check
// expects, so an empty report always means the probe ran and found nothing.
inline std::string CallStringProbe(const char* className, const char* method, ScriptingObjectPtr argument = nullptr)
{
    ScriptingInvocation invocation;
    if (argument != nullptr)
        invocation.AddObject(argument);
    ScriptingObjectPtr result = CallProbe(className, method, invocation);
    if (result == nullptr)
        return std::string("<no answer from ") + className + "." + method + ">";
    return ToText(result);
}

inline std::string RecordedEvents()
{
    ScriptingInvocation invocation;
    return ToText(CallProbe("Recorder", "Dump", invocation));
}

// Recorded events without the fixed steps (how many run depends on the clock).
inline std::string WithoutFixedSteps(const std::string& events)
{
    std::string out;
    size_t start = 0;
    while (start <= events.size())
    {
        size_t end = events.find(',', start);
        if (end == std::string::npos)
            end = events.size();
        const std::string e = events.substr(start, end - start);
        if (!e.empty() && e.compare(0, 11, "FixedUpdate") != 0)
            out += (out.empty() ? "" : ",") + e;
        start = end + 1;
    }
    return out;
}

inline void ClearRecordedEvents()
{
    ScriptingInvocation invocation;
    CallProbe("Recorder", "Clear", invocation);
}

// A game object of this test with a Transform.
inline Orvix::GameObject* NewGameObject(const char* name, bool active = true)
{
    return CreateGameObjectWithComponents(name, active, 0, "Transform", nullptr);
}

// A script component of a test class, added the way scripts add one; null
// when it could not be added.
inline Orvix::Component* AddScript(Orvix::GameObject& go, const char* className)
{
    ScriptingObjectPtr managed = AddComponentWithType(go, ScriptingClassToSystemType(TestClass(className)));
    return ObjectCast<Orvix::Component>(ScriptingObjectToObject(managed));
}

// A launched player with the test scripts, an empty record and a captured console.
// The test player runs without a graphics device, whose texture limit of 0
// leaves dynamic fonts without a glyph texture: no glyph is measured and
// every text is 0 wide. Suites laying text out give it a device's limit.
class ScopedTextureLimit
{
public:
    explicit ScopedTextureLimit(int limit = 4096) : m_Saved(GetGraphicsCaps().maxTextureSize)
    {
        GetGraphicsCaps().maxTextureSize = limit;
    }
    ~ScopedTextureLimit() { GetGraphicsCaps().maxTextureSize = m_Saved; }
    ScopedTextureLimit(const ScopedTextureLimit&) = delete;
    ScopedTextureLimit& operator=(const ScopedTextureLimit&) = delete;

private:
    int m_Saved;
};

// A mouse down and up at one point, queued as the platform queues a tap.
inline void QueueTap(const Vector2f& at)
{
    InputEvent tap;
    tap.mousePosition = at;
    for (int type : {kGUIMouseDown, kGUIMouseUp})
    {
        tap.type = type;
        GetInputEventQueue().Add(tap);
    }
}

class PlayerScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LaunchPlayerWithTestScripts());
        ClearRecordedEvents();
    }
    static MonoBehaviour* Add(Orvix::GameObject& go, const char* className)
    {
        return ObjectCast<MonoBehaviour>(AddScript(go, className));
    }
    static void Frames(int count) { PlayerRunFrameLoop(true, count); }

    CapturedConsole console;
};
}
