// The uncaught-exception log of the process entry and the listeners of
// view-controller and orientation events.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "Classes/ShellEntry.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Runtime/iOSPlatform/Display/ViewControllerListener.h"
#include "Tests/Common/ChildProcess.h"

namespace exception_and_listener_tests
{
[[noreturn]] void ThrowUncaught()
{
    throw std::runtime_error("the level file is gone");
}

TEST(UncaughtException, IsLoggedWithTypeReasonAndStackAndFlushedBeforeTheProcessEnds)
{
    const ChildResult result = RunInChild([]() {
        InstallUncaughtExceptionHandler();
        InstallUncaughtExceptionHandler(); // a second install keeps the first's previous handler
        // Unflushed output must survive the end too.
        printf("before the exception\n");
        // Out of a noexcept frame: nothing above (the test runner) can catch it.
        []() noexcept { ThrowUncaught(); }();
        return 0;
    });
    EXPECT_TRUE(result.signalled) << "the previous handler ends the process";
    EXPECT_NE(std::string::npos, result.output.find("before the exception\n"));
    EXPECT_NE(std::string::npos, result.output.find("Uncaught exception: std::runtime_error: the level file is gone\n"))
        << result.output;
    // The call stack follows, one frame a line (addresses; names where the program exports them).
    const size_t stack = result.output.find("gone\n") + 5;
    EXPECT_NE(std::string::npos, result.output.find("[0x", stack)) << result.output;
}

TEST(ViewControllerListeners, HearOnlyTheEventsTheyHandleAndNothingOnceGone)
{
    std::string heard;
    std::unique_ptr<OrvixViewControllerListener> listener(new OrvixViewControllerListener());
    listener->viewWillAppear = [&heard](const NSNotification& n) { heard += std::string(n.name) + ";"; };
    listener->interfaceDidChangeOrientation = [&heard](const NSNotification&) { heard += "turned;"; };
    RegisterViewControllerListener(listener.get());

    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    const char* const all[] = {kOrvixViewDidDisappear, kOrvixViewWillDisappear, kOrvixViewDidAppear,
                               kOrvixViewWillAppear, kOrvixInterfaceWillChangeOrientation,
                               kOrvixInterfaceDidChangeOrientation};
    for (const char* name : all)
        center.PostNotification(name, nullptr);
    EXPECT_EQ("kOrvixViewWillAppear;turned;", heard);

    UnregisterViewControllerListener(listener.get());
    center.PostNotification(kOrvixViewWillAppear, nullptr);
    EXPECT_EQ("kOrvixViewWillAppear;turned;", heard);

    // Destroyed while registered: it unregisters itself.
    RegisterViewControllerListener(listener.get());
    listener.reset();
    heard.clear();
    for (const char* name : all)
        center.PostNotification(name, nullptr);
    EXPECT_EQ("", heard);
}
}
