#pragma once
// The web-request tests' fixture: the shell's connection installed, the run
// loop turned by the test, a test CA in a folder of the test.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "Classes/Orvix/WWWConnection.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Shell/Web/LoopbackServer.h"

namespace WebConnectionTest
{
// Turns the main run loop until `done` holds; false after `seconds`.
template <class Condition>
bool TurnRunLoopUntil(Condition done, double seconds = 20.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        NSRunLoop::Main().RunOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Turns the run loop for a while (to show that nothing more happens).
inline void TurnRunLoopFor(double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    TurnRunLoopUntil([&]() { return std::chrono::steady_clock::now() > end; }, seconds + 5.0);
}

class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As in the player: a peer that closes a socket must not end the process.
        signal(SIGPIPE, SIG_IGN);
        folder = MakeTestTempFolder("orvix_web");
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(certificates.Make(folder));
        NSRunLoop::Main().Reset();
        NSRunLoop::Main().SetManualRefresh(true);
        GetWWWConnectionSettings() = WWWConnectionSettings();
        ASSERT_TRUE(InstallWWWConnection());
    }

    void TearDown() override
    {
        UninstallWWWConnection();
        GetWWWConnectionSettings() = WWWConnectionSettings();
        NSRunLoop::Main().Reset();
        NSRunLoop::Main().SetManualRefresh(false);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The connection trusts the test CA (and, when given, the server's key pin).
    void TrustTestCA(const std::string& caFile, const std::string& pin = std::string())
    {
        WWWConnectionSettings& settings = GetWWWConnectionSettings();
        settings.delegateClassName = "OrvixWWWConnectionSelfSignedCertDelegate";
        settings.trustedCertificateFile = caFile.c_str();
        settings.pinnedPublicKey = pin.c_str();
    }

    std::string folder;
    loopback_server::TestCertificates certificates;
};
}
