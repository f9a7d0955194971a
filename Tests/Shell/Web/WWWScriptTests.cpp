// Scripts' web requests end to end: a coroutine yields a WWW of the shell's
// connection to a loopback server and resumes in a later frame once it is
// done; the text follows the response's charset; a stopped coroutine is not
// resumed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Shell/Web/WebConnectionSupport.h"

namespace www_script_tests
{
using loopback_server::LoopbackServer;
using loopback_server::TestRequest;
using loopback_server::TestResponse;

TestResponse Answer(const TestRequest& request)
{
    TestResponse response;
    if (request.target == "/utf16")
    {
        response.headers.push_back(std::make_pair("Content-Type", "text/plain; CHARSET = 'utf-16'"));
        response.body = std::string("h\0i\0", 4);
    }
    else if (request.target == "/bogus")
    {
        response.headers.push_back(std::make_pair("Content-Type", "text/plain; charset=x-nonsense"));
        response.body = "plain";
    }
    else if (request.target == "/fail")
    {
        response.status = 500;
        response.reason = "Internal Server Error";
        response.body = "broken";
    }
    else
    {
        // A slow answer, for stopping a coroutine while it waits.
        response.body = "late";
        response.chunkSize = 1;
        response.chunkPauseMilliseconds = 150;
    }
    return response;
}

class WWWScript : public WebConnectionTest::ConnectionTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts()) << console.Text();
        WebConnectionTest::ConnectionTest::SetUp();
    }

    MonoBehaviour* NewFetcher()
    {
        Orvix::GameObject* go = MonoTest::NewGameObject("Fetcher");
        return ObjectCast<MonoBehaviour>(MonoTest::AddScript(*go, "WWWFetcher"));
    }

    void StartFetching(MonoBehaviour* fetcher, const std::string& urls)
    {
        ScriptingInvocation invocation;
        invocation.AddObject(fetcher->GetInstance());
        invocation.AddString(urls.c_str());
        MonoTest::CallProbe("WWWProbes", "Start", invocation);
    }

    static std::string State() { return MonoTest::CallStringProbe("WWWProbes", "State"); }

    // Turns the run loop (the transfers) and runs frames (the coroutines).
    bool RunFramesUntil(const char* prefix, double seconds = 20.0)
    {
        return WebConnectionTest::TurnRunLoopUntil(
            [&]() {
                PlayerRunFrameLoop(true, 1);
                return State().compare(0, strlen(prefix), prefix) == 0;
            },
            seconds);
    }

    CapturedConsole console;
};

TEST_F(WWWScript, ACoroutineYieldingAWWWResumesWhenItIsDone)
{
    LoopbackServer server(&Answer);
    MonoBehaviour* fetcher = NewFetcher();
    ASSERT_NE(nullptr, fetcher);
    const std::string base = server.BaseURL();
    StartFetching(fetcher, base + "/utf16 " + base + "/bogus " + base + "/fail");
    EXPECT_EQ("running\n", State());
    ASSERT_TRUE(RunFramesUntil("finished")) << State() << console.Text();
    EXPECT_EQ("finished\n"
              "done||hi\n"
              "done||plain\n"
              "done|500: internal server error|", // a refused status ends the transfer before its body
              State());
    EXPECT_TRUE(console.Contains("Unsupported encoding: 'x-nonsense'")) << console.Text();
    // Each request resumed in a frame after the one that yielded it.
    EXPECT_LE(3, atoi(MonoTest::CallStringProbe("WWWProbes", "FramesWaited").c_str()));
}

TEST_F(WWWScript, AStoppedCoroutineIsNotResumedWhenItsRequestEnds)
{
    LoopbackServer server(&Answer);
    MonoBehaviour* fetcher = NewFetcher();
    ASSERT_NE(nullptr, fetcher);
    StartFetching(fetcher, server.BaseURL() + "/slow");
    ASSERT_TRUE(WebConnectionTest::TurnRunLoopUntil([&]() {
        PlayerRunFrameLoop(true, 1);
        return server.RequestCount() == 1;
    }));
    ScriptingInvocation invocation;
    invocation.AddObject(fetcher->GetInstance());
    MonoTest::CallProbe("WWWProbes", "Stop", invocation);
    // Long enough for the whole answer to arrive.
    EXPECT_FALSE(RunFramesUntil("finished", 1.5));
    EXPECT_EQ("running\n", State());
    EXPECT_FALSE(console.Contains("Coroutine continue failure")) << console.Text();
    EXPECT_EQ(0u, fetcher->GetCoroutineCount());
}
}
