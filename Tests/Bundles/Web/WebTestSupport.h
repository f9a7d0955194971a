#pragma once
// Shared by the web-request suites: a platform request that the test feeds
// by hand (the bytes in pieces, then the end), a factory that records every
// request it makes, and a fixture with its own cache folder, bundle table
// and persistent manager. Containers are made by the stream suites' writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Containers/WebStream.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Tests/Bundles/Cache/CacheTestSupport.h"
#include "Tests/Bundles/Loading/BundleLoadingTestSupport.h"
#include "Tests/Containers/Streams/StreamTestSupport.h"
#include "Runtime/Bundles/Web/WebRequestServices.h"

namespace webtest
{
using namespace cachetest;

// A platform request whose transfer is the test.
class TestTransferWWW : public BufferedWWW
{
public:
    TestTransferWWW(const char* url, bool cached, const Hash128& version, uint32_t crc)
        : BufferedWWW(url, cached, version, crc)
    {
    }

    void Receive(const std::string& bytes) { ReceiveBytes(bytes.data(), bytes.size()); }
    void ReceiveInPieces(const std::string& bytes, size_t piece)
    {
        for (size_t at = 0; at < bytes.size(); at += piece)
            ReceiveBytes(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    void Complete(const char* error = nullptr) { CompleteTransfer(error); }
    void ContentLength(uint64_t length) { SetExpectedContentLength(length); }
    void ResponseHeaders(const char* text) { SetResponseHeaders(text); }

    bool cancelled = false;

protected:
    void CancelTransfer() override { cancelled = true; }
};

// What the factory was asked for, and the request it made (retained here).
struct MadeRequest
{
    std::string url;
    std::string body;
    std::vector<std::pair<std::string, std::string> > headers;
    bool cached;
    Hash128 version;
    uint32_t crc;
    TestTransferWWW* request;
};

class RequestRecorder
{
public:
    static std::vector<MadeRequest>& Made()
    {
        static std::vector<MadeRequest> made;
        return made;
    }

    static WWW* Factory(const char* url, const void* body, size_t bodyLength, const WWWHeaders& headers, bool cached,
                        const Hash128& version, uint32_t crc)
    {
        MadeRequest made;
        made.url = url;
        made.body = body != nullptr ? std::string(static_cast<const char*>(body), bodyLength) : std::string();
        for (const auto& header : headers)
            made.headers.push_back({S(header.first), S(header.second)});
        made.cached = cached;
        made.version = version;
        made.crc = crc;
        made.request = new TestTransferWWW(url, cached, version, crc);
        made.request->Retain(); // the test's own reference
        Made().push_back(made);
        return made.request;
    }

    // The transfer backend the engine asks for platform requests.
    class TestBackend : public WebRequestServices
    {
    public:
        WWW* CreatePlatformRequest(const char* url, const void* body, size_t bodyLength, const WWWHeaders& headers,
                                   bool cached, const Hash128& version, uint32_t crc) override
        {
            return Factory(url, body, bodyLength, headers, cached, version, crc);
        }
    };
    static TestBackend& Backend()
    {
        static TestBackend backend;
        return backend;
    }

    static void Install()
    {
        Made().clear();
        GetWebRequestServicesSlot().Install(&Backend());
    }

    // Ends transfers the test left open (their streams would wait forever)
    // and gives back the test's references.
    static void Uninstall()
    {
        GetWebRequestServicesSlot().Uninstall(&Backend());
        for (MadeRequest& made : Made())
        {
            made.request->Complete("test over");
            made.request->Release();
        }
        Made().clear();
    }
};

// Polls as the player loop would (preload manager, web streams) until the
// condition holds; false after a generous limit.
template<typename Condition>
bool PumpUntil(Condition condition, double seconds = 30.0)
{
    for (int i = 0; i < int(seconds * 500); ++i)
    {
        if (condition())
            return true;
        GetPreloadManager().Tick();
        WebStream::UpdateAllStreams();
        Thread::Sleep(0.002);
    }
    return condition();
}

class WebTest : public CacheTestOn<bundletest::BundleLoadingTest>
{
protected:
    void SetUp() override
    {
        CacheTestOn<bundletest::BundleLoadingTest>::SetUp();
        RequestRecorder::Install();
    }

    void TearDown() override
    {
        RequestRecorder::Uninstall();
        for (WWW* request : m_Requests)
            request->Release();
        m_Requests.clear();
        CacheTestOn<bundletest::BundleLoadingTest>::TearDown();
        // Memory streams must have deleted their files with their requests.
        const std::vector<std::string> left = ListMemoryFiles();
        EXPECT_TRUE(left.empty()) << "left in memory: " << (left.empty() ? "" : left[0]);
    }

    // Released after the test.
    WWW* Keep(WWW* request)
    {
        m_Requests.push_back(request);
        return request;
    }

    static TestTransferWWW* Transfer(size_t index)
    {
        EXPECT_LT(index, RequestRecorder::Made().size());
        return index < RequestRecorder::Made().size() ? RequestRecorder::Made()[index].request : nullptr;
    }

    // Files directly in a folder, sorted (names only).
    static std::vector<std::string> FolderNames(const std::string& folder)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string TempFolder() const { return Root() + "/Temp"; }

    std::vector<WWW*> m_Requests;
};
}
