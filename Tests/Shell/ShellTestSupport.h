#pragma once
// Shared by the shell's suites: a player data folder with the engine's
// assembly and the test scripts (the scripting bridge's TestScripts.dll),
// and an application run driven by the test in place of the platform.
#include <string>
#include <vector>

#include "Classes/OrvixAppController.h"
#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Platform/UIKit/Foundation/NSUserDefaults.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/iOSPlatform/Services/ShellServiceAdapters.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace ShellTest
{
// Data with the test scripts, the application folder pointing at it and the
// preferences in a file of this test's folder.
inline bool PrepareShellData(const std::vector<std::string>& extraBuilderArguments = std::vector<std::string>())
{
    if (!MonoTest::BuildData(MonoTest::WithTestScripts(extraBuilderArguments)))
        return false;
    MonoTest::InstallAssembly(MonoTest::EngineAssembly());
    MonoTest::InstallAssembly(MonoTest::UIAssembly());
    MonoTest::InstallAssembly(MonoTest::TestScriptsAssembly());
    SetApplicationContentsPath(MonoTest::AppFolder().c_str());
    NSBundle::MainBundle().Reload();
    NSUserDefaults::SetStandardUserDefaultsPath((MonoTest::AppFolder() + "/prefs.defaults").c_str());
    return true;
}

// One application with the shell's controller; the test is the platform:
// it launches, activates, turns the run loop and steps display refreshes.
class ShellRun
{
public:
    ShellRun() : application(&controller)
    {
        NSRunLoop::Main().Reset();
        NSRunLoop::Main().SetManualRefresh(true);
        GetShellState() = OrvixShellState();
        installed = InstallShellServices();
    }
    ~ShellRun()
    {
        UninstallShellServices();
        NSRunLoop::Main().Reset();
        NSRunLoop::Main().SetManualRefresh(false);
    }

    // Launch, first activation and the run-loop turn that starts the engine.
    bool Start()
    {
        if (!installed || !application.Launch())
            return false;
        application.BecomeActive();
        NSRunLoop::Main().RunOnce();
        return GetShellState().engineStarted;
    }

    OrvixAppController controller;
    UIApplication application;
    bool installed = false;
};
}
