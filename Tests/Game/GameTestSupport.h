#pragma once
// Shared by the game's suites. Each test case runs in its own process (ctest)
// and starts the player once: the data builder writes a data folder from the
// game's Assets/ whose "Managed" holds the engine's assembly, the game
// (Assembly-CSharp.dll) and the game's check scripts (Tests/Game/Scripts,
// built as GameChecks.dll).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/iOSPlatform/Services/ShellServiceAdapters.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ManagedCheckGroup.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace GameTest
{
inline std::filesystem::path GameAssembly()
{
    return MonoTest::BuildFolder() / "Data" / "Managed" / "Assembly-CSharp.dll";
}

inline std::filesystem::path ChecksAssembly()
{
    return MonoTest::BuildFolder() / "Tests" / "Game" / "GameChecks.dll";
}

// The game keeps its progress in the player preferences, which the player
// has from the shell's user defaults; the tests run no shell, so they install
// its preferences alone, in this test's own configuration folder unless the
// test chose one.
inline void InstallShellPlayerPrefs()
{
    static ShellPlayerPrefsServices s_Prefs;
    if (getenv("XDG_CONFIG_HOME") == nullptr)
        setenv("XDG_CONFIG_HOME", (MonoTest::AppFolder() + "/config").c_str(), 1);
    if (GetPlatformShellServicesSlot().GetInstalled() == nullptr)
        static_cast<void>(GetPlatformShellServicesSlot().Install(&s_Prefs));
}

// Builds the data from the game's Assets/ (whose settings list the game's
// assembly; extra builder arguments after the check assembly), installs the
// four assemblies and the shell's player preferences, and launches the
// player on the first level.
inline bool LaunchPlayerWithGame(const std::vector<std::string>& extra = std::vector<std::string>())
{
    InstallShellPlayerPrefs();
    std::vector<std::string> arguments = {"--assets", ORVIX_GAME_ASSETS, "--assembly", "GameChecks.dll"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    MonoTest::InstallAssembly(MonoTest::EngineAssembly());
    MonoTest::InstallAssembly(MonoTest::UIAssembly());
    MonoTest::InstallAssembly(GameAssembly());
    MonoTest::InstallAssembly(ChecksAssembly());
    if (!MonoTest::BuildData(arguments))
        return false;
    return PlayerLaunchEngine(EngineString(MonoTest::AppFolder().c_str())) == 0;
}

inline ScriptingClassPtr ChecksClass(const char* name)
{
    return GetMonoManager().GetScriptingClass(name, "GameChecks", "GameChecks.dll");
}

// Runs a static check group (no arguments, returns its failures as one text,
// "" when everything held). A managed exception is logged with its trace.
inline std::string RunCheckGroup(const char* className, const char* group)
{
    ScriptingInvocation invocation(ChecksClass(className), group);
    if (invocation.method.method == nullptr)
        return std::string("no check group ") + className + "." + group;
    ScriptingObjectPtr report = invocation.Invoke();
    if (report == nullptr)
        return std::string("no report from ") + className + "." + group + " (an exception is in the log)";
    return MonoTest::ToText(report);
}

// A loaded battle scene's deployment: frames until the squad waits to be
// placed, then the squad tapped round the start and the deployment ended
// (Tests/Game/Scripts/BattleSceneChecks.cs). "" when all of it held.
inline std::string DeployTheSquad(int maxFrames)
{
    for (int i = 0; i < maxFrames && RunCheckGroup("BattleSceneChecks", "Deploying") != ""; ++i)
        PlayerRunFrameLoop(true, 1);
    const std::string waiting = RunCheckGroup("BattleSceneChecks", "Deploying");
    return waiting != "" ? waiting : RunCheckGroup("BattleSceneChecks", "DeployRoundTheStart");
}

// A scenario that plays out over frames (each a fixed 1/50 s of game time,
// Tests/Game/Scripts/SequenceRig.cs): started by its check group, run until it
// has finished, then its report.
inline void RunScenario(const char* checkClass, const char* start)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithGame()) << console.Text();
    ASSERT_EQ("", RunCheckGroup(checkClass, start)) << console.Text();
    for (int i = 0; i < 3000 && RunCheckGroup("SequenceRig", "Finished") != ""; ++i)
        PlayerRunFrameLoop(true, 1);
    EXPECT_EQ("", RunCheckGroup("SequenceRig", "Finished")) << console.Text();
    EXPECT_EQ("", RunCheckGroup("SequenceRig", "Report")) << console.Text();
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}

// The game's check groups: each suite file instantiates this fixture with its
// own table (the one test body is in GameCheckTests.cpp).
class GameCheckTest : public ::testing::TestWithParam<ManagedCheckGroup>
{
};
}
