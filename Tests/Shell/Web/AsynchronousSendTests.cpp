// The asynchronous send on an operation queue: the handler runs on the
// queue's thread after the transfer, in order, with the same trust rules;
// a queue torn down runs no handler afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tests/Shell/Web/WebConnectionSupport.h"

namespace asynchronous_send_tests
{
using loopback_server::LoopbackServer;
using loopback_server::TestRequest;
using loopback_server::TestResponse;
using WebConnectionTest::ConnectionTest;

struct Outcome
{
    bool called = false;
    bool hadResponse = false;
    int status = 0;
    std::string data;
    std::string error;
    std::thread::id thread;
};

OrvixURLRequest GetRequest(const std::string& url)
{
    OrvixURLRequest request;
    request.url = url.c_str();
    request.httpMethod = "GET";
    return request;
}

typedef ConnectionTest AsynchronousSend;

TEST_F(AsynchronousSend, TheHandlerRunsOnTheQueueInOrderWithResponseDataAndError)
{
    LoopbackServer server([](const TestRequest& request) {
        TestResponse response;
        if (request.target == "/missing")
        {
            response.status = 404;
            response.reason = "Not Found";
        }
        response.body = "body of " + request.target;
        return response;
    });
    std::mutex mutex;
    std::vector<Outcome> outcomes;
    OrvixOperationQueue queue;
    const char* const paths[] = {"/first", "/missing", "/third"};
    for (const char* path : paths)
    {
        CustomSendAsynchronousRequest(GetRequest(server.BaseURL() + path), queue,
                                      [&](const OrvixHTTPURLResponse* response, const std::vector<uint8_t>& data,
                                          const char* error) {
                                          Outcome outcome;
                                          outcome.called = true;
                                          outcome.hadResponse = response != nullptr;
                                          outcome.status = response != nullptr ? response->statusCode : 0;
                                          outcome.data.assign(data.begin(), data.end());
                                          outcome.error = error != nullptr ? error : "";
                                          outcome.thread = std::this_thread::get_id();
                                          std::lock_guard<std::mutex> lock(mutex);
                                          outcomes.push_back(outcome);
                                      });
    }
    queue.waitUntilAllOperationsAreFinished();
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(3u, outcomes.size());
    const int statuses[] = {200, 404, 200};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(outcomes[i].hadResponse);
        EXPECT_EQ(statuses[i], outcomes[i].status);
        EXPECT_EQ(std::string("body of ") + paths[i], outcomes[i].data);
        EXPECT_EQ("", outcomes[i].error);
        EXPECT_NE(std::this_thread::get_id(), outcomes[i].thread);
    }
}

TEST_F(AsynchronousSend, FailuresAndUntrustedServersGiveAnErrorWithoutResponse)
{
    LoopbackServer secure([](const TestRequest&) { return TestResponse(); }, &certificates);
    OrvixOperationQueue queue;
    Outcome outcome;
    CustomSendAsynchronousRequest(GetRequest(secure.BaseURL() + "/x"), queue,
                                  [&](const OrvixHTTPURLResponse* response, const std::vector<uint8_t>&, const char* error) {
                                      outcome.called = true;
                                      outcome.hadResponse = response != nullptr;
                                      outcome.error = error != nullptr ? error : "";
                                  });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.hadResponse);
    EXPECT_NE("", outcome.error);
    EXPECT_EQ(0u, secure.RequestCount());
}

TEST_F(AsynchronousSend, AQueueTornDownRunsNoHandlerAfterwards)
{
    LoopbackServer server([](const TestRequest&) {
        TestResponse response;
        response.body = std::string(200, 's');
        response.chunkSize = 10;
        response.chunkPauseMilliseconds = 100;
        return response;
    });
    std::atomic<int> handlers{0};
    const auto started = std::chrono::steady_clock::now();
    {
        OrvixOperationQueue queue;
        for (int i = 0; i < 3; ++i)
            CustomSendAsynchronousRequest(GetRequest(server.BaseURL() + "/slow"), queue,
                                          [&](const OrvixHTTPURLResponse*, const std::vector<uint8_t>&, const char*) {
                                              ++handlers;
                                          });
        // The first transfer is under way when the queue goes.
        while (server.RequestCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int afterTeardown = handlers.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(0, afterTeardown);
    EXPECT_EQ(0, handlers.load());
    EXPECT_EQ(1u, server.RequestCount());
    // Stopped, not waited out: the whole body would take two seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
}
}
