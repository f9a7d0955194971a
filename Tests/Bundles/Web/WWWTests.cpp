// Plain web requests: creation through the platform factory, the version
// header, a transfer fed in pieces feeding its web stream, plain downloads,
// failures and the default request that fails honestly.
#include <chrono>
#include <cstring>
#include <thread>
#include "Runtime/Bundles/Web/WWWScriptInterface.h"
#include "Runtime/Bundles/Web/WebRequestURL.h"
#include "Tests/Bundles/Web/WebTestSupport.h"
#include "Runtime/Bundles/Web/WebRequestServices.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace www_tests
{
using namespace webtest;

namespace
{
const Hash128 kNoVersion;

std::string Bytes(WWW& request)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WWWScriptInterface::get_bytes(request, bytes));
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> MemoryFileContents(const WebStream& stream)
{
    std::vector<StreamFileEntry> directory;
    stream.GetDirectory(directory);
    std::vector<std::string> contents;
    for (const StreamFileEntry& entry : directory)
        contents.push_back(ReadMemoryFile(entry.path.c_str()));
    return contents;
}

std::vector<std::string> Contents(const NamedFiles& files)
{
    std::vector<std::string> contents;
    for (const auto& file : files)
        contents.push_back(file.second);
    return contents;
}

typedef WebTest WWWRequest;
} // namespace

TEST(WebRequestURL, TheUserPartNeverReachesALog)
{
    const struct
    {
        const char* url;
        const char* logged;
    } cases[] = {
        {"https://user:secret@host/a/b.bundle", "https://host/a/b.bundle"},
        {"http://user@host:8080/x?y=1", "http://host:8080/x?y=1"},
        {"ftp://a:b@c@host/x", "ftp://host/x"},         // the last '@' of the authority ends it
        {"https://host/path@x/y", "https://host/path@x/y"}, // an '@' in the path is no user part
        {"https://host?q=a@b", "https://host?q=a@b"},
        {"https://u:p@host", "https://host"},
        {"//u:p@host/x", "//host/x"},
        {"file:///data/bundle", "file:///data/bundle"},
        {"no scheme@all", "no scheme@all"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.logged, S(URLWithoutUserPart(c.url))) << c.url;
}

TEST_F(WWWRequest, WithoutABackendTheRequestFailsAtOnceAndClearly)
{
    UninstallService(GetWebRequestServicesSlot());
    WWW* request = Keep(WWWScriptInterface::InitWWW("https://host/data.bin", "body", 4, nullptr, nullptr, 0));
    ASSERT_NE(nullptr, request);
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsResultReady());
    EXPECT_EQ(kWWWErrorNoBackend, S(WWWScriptInterface::get_error(*request)));
    EXPECT_EQ(0, WWWScriptInterface::get_size(*request));
    EXPECT_EQ("", Bytes(*request));
    EXPECT_EQ(nullptr, request->GetWebStream());
    EXPECT_EQ(nullptr, WWWScriptInterface::get_assetBundle(*request));
    EXPECT_EQ(kWWWRequestPlatform, request->GetRequestKind());
    EXPECT_EQ("https://host/data.bin", S(WWWScriptInterface::get_url(*request)));
}

TEST_F(WWWRequest, HTTPRequestsCarryTheVersionHeaderAndTheCallersHeadersInNameOrder)
{
    const struct
    {
        const char* url;
        bool versioned;
    } cases[] = {
        {"http://host/a", true}, {"https://host/a", true}, {"http", true},
        {"htt", false},          {"file:///tmp/a", false}, {"HTTP://host/a", false},
    };
    const char* names[] = {"X-Orvix-Version", "b-header", "A-Header", "b-header"};
    const char* values[] = {"caller's", "first", "a", "second"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        RequestRecorder::Made().clear();
        WWW* request = Keep(WWWScriptInterface::InitWWW(c.url, "payload", 7, names, values, 4));
        ASSERT_EQ(1u, RequestRecorder::Made().size());
        const MadeRequest& made = RequestRecorder::Made()[0];
        EXPECT_EQ(made.request, request);
        EXPECT_EQ(c.url, made.url);
        EXPECT_EQ("payload", made.body);
        EXPECT_FALSE(made.cached);
        EXPECT_EQ(0u, made.crc);
        const std::vector<std::pair<std::string, std::string> > expected = {
            {"A-Header", "a"},
            {"X-Orvix-Version", c.versioned ? "5.0.0f4" : "caller's"},
            {"b-header", "second"}};
        EXPECT_EQ(expected, made.headers);
        // The recorder's list is cleared next round; its reference goes with the test's.
        made.request->Complete();
        made.request->Release();
    }
    RequestRecorder::Made().clear();
}

TEST_F(WWWRequest, AContainerFedInPiecesUnpacksIntoMemoryWhileItArrives)
{
    const NamedFiles files = SampleFiles();
    for (const StreamedContainer& container : {MakeRawContainer(files), MakeWebContainer(files)})
    {
        SCOPED_TRACE(container.form.signature);
        RequestRecorder::Made().clear();
        const std::string bytes = container.Build();
        const size_t headerSize = container.Header().size();
        WWW* request = Keep(CreateWWW("https://host/level.bundle", nullptr, 0, nullptr, false, kNoVersion,
                                      container.FilesCRC()));
        TestTransferWWW* transfer = RequestRecorder::Made().back().request;
        RequestRecorder::Made().clear();
        request->SetThreadPriority(Thread::kBelowNormalPriority);

        // No stream until the whole header is there.
        transfer->ReceiveInPieces(bytes.substr(0, headerSize - 1), 1);
        EXPECT_FALSE(request->IsStreamStarted());
        EXPECT_EQ(nullptr, request->GetWebStream());
        EXPECT_EQ(0u, request->StreamExpectedSize());

        transfer->ReceiveInPieces(bytes.substr(headerSize - 1), 4093);
        ASSERT_NE(nullptr, request->GetWebStream());
        EXPECT_TRUE(request->IsStreamStarted());
        if (bytes.size() > 0x20000)
        {
            // The stream's thread parses the header from its first full chunk;
            // progress then counts against the container's own size.
            ASSERT_TRUE(WaitUntil([&] { return request->StreamExpectedSize() != 0; }));
            EXPECT_EQ(bytes.size(), request->StreamExpectedSize());
            EXPECT_FLOAT_EQ(1.0f, request->GetProgress());
        }
        EXPECT_FALSE(request->IsDone()); // with a CRC the stream waits for the end
        EXPECT_FALSE(request->IsResultReady());

        transfer->Complete();
        request->WaitUntilFinished();
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ("", S(request->GetError()));
        EXPECT_FALSE(request->StoresInCache());
        EXPECT_EQ(Contents(files), MemoryFileContents(*request->GetWebStream()));
        EXPECT_TRUE(Bytes(*request) == bytes);
        EXPECT_EQ(int(bytes.size()), WWWScriptInterface::get_bytesDownloaded(*request));
        transfer->Release();
    }
}

TEST_F(WWWRequest, BytesThatAreNoContainerStayAPlainDownload)
{
    WWW* request = Keep(CreateWWW("https://host/readme.txt", nullptr, 0, nullptr, false, kNoVersion, 0));
    TestTransferWWW* transfer = Transfer(0);
    transfer->ContentLength(20);
    transfer->ResponseHeaders("Content-Length: 20\r\n");
    transfer->Receive("Hello");
    EXPECT_TRUE(request->IsStreamStarted());
    EXPECT_EQ(nullptr, request->GetWebStream());
    EXPECT_FLOAT_EQ(0.25f, request->GetProgress());
    EXPECT_FALSE(request->IsDone());
    transfer->Receive(", plain web world.");
    transfer->Complete();
    EXPECT_TRUE(request->IsDone());
    EXPECT_FLOAT_EQ(1.0f, request->GetProgress());
    EXPECT_EQ(0.0f, request->GetRemainingTime());
    EXPECT_EQ("Hello, plain web world.", Bytes(*request));
    EXPECT_EQ("Content-Length: 20\r\n", S(WWWScriptInterface::get_responseHeadersString(*request)));
    EXPECT_EQ(nullptr, WWWScriptInterface::get_assetBundle(*request));
    EXPECT_EQ("", S(request->GetError()));
}

TEST_F(WWWRequest, AContainerCutShortBeforeItsHeaderEndedIsAPlainDownload)
{
    const std::string bytes = MakeRawContainer(SampleFiles()).Build();
    WWW* request = Keep(CreateWWW("https://host/cut", nullptr, 0, nullptr, false, kNoVersion, 0));
    Transfer(0)->Receive(bytes.substr(0, 20));
    EXPECT_FALSE(request->IsStreamStarted());
    Transfer(0)->Complete("connection reset");
    EXPECT_TRUE(request->IsStreamStarted());
    EXPECT_EQ(nullptr, request->GetWebStream());
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ("connection reset", S(request->GetError()));
}

TEST_F(WWWRequest, WaitingForAPlainTransferSleepsUntilItEnds)
{
    WWW* request = Keep(CreateWWW("https://host/notes.txt", nullptr, 0, nullptr, false, kNoVersion, 0));
    TestTransferWWW* transfer = Transfer(0);
    ASSERT_NE(nullptr, transfer);
    // No container: the request never gets a stream, so only the transfer's end can wake the wait.
    std::thread sender([transfer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        transfer->Receive("plain text");
        transfer->Complete();
    });
    request->WaitUntilFinished();
    const bool doneAfterWait = request->IsDone();
    sender.join();
    EXPECT_TRUE(doneAfterWait);
    EXPECT_EQ(nullptr, request->GetWebStream());
    EXPECT_EQ("plain text", std::string(reinterpret_cast<const char*>(request->GetBytes()), request->GetSize()));
}

TEST_F(WWWRequest, ATransferThatFailsMidContainerEndsItsStream)
{
    const std::string bytes = MakeRawContainer(SampleFiles()).Build();
    WWW* request = Keep(CreateWWW("https://host/level", nullptr, 0, nullptr, false, kNoVersion, 0));
    Transfer(0)->Receive(bytes.substr(0, bytes.size() / 2));
    ASSERT_NE(nullptr, request->GetWebStream());
    Transfer(0)->Complete("connection reset");
    request->WaitUntilFinished();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ("connection reset", S(request->GetError()));
    EXPECT_TRUE(request->GetWebStream()->HasError());
}

TEST_F(WWWRequest, AStreamThatRejectsTheDataMakesTheRequestFail)
{
    const StreamedContainer container = MakeRawContainer(SampleFiles());
    WWW* request =
        Keep(CreateWWW("https://host/level", nullptr, 0, nullptr, false, kNoVersion, container.FilesCRC() + 1));
    Transfer(0)->ReceiveInPieces(container.Build(), 0x8000);
    Transfer(0)->Complete();
    request->WaitUntilFinished();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(0u, request->GetError().find("CRC Mismatch.")) << request->GetError().c_str();
}

TEST_F(WWWRequest, AbortEndsTheTransferAndItsStream)
{
    const std::string bytes = MakeRawContainer(SampleFiles()).Build();
    WWW* request = WWWScriptInterface::InitWWW("https://host/level", nullptr, 0, nullptr, nullptr, 0);
    TestTransferWWW* transfer = Transfer(0);
    transfer->Receive(bytes.substr(0, 5000));
    WebStream* stream = request->GetWebStream();
    ASSERT_NE(nullptr, stream);
    stream->Retain();

    request->Abort();
    EXPECT_TRUE(transfer->cancelled);
    // The stream learnt that no more bytes come, and fails on its thread.
    EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(kWWWErrorAborted, S(request->GetError()));
    transfer->Receive(bytes.substr(5000)); // a late delivery is dropped
    EXPECT_EQ(5000, WWWScriptInterface::get_size(*request));

    // Destroying the request gives its stream back.
    const int before = stream->GetReferenceCount();
    WWWScriptInterface::DestroyWWW(request, false); // the managed reference
    stream->WaitAndUpdateStream();
    EXPECT_TRUE(stream->HasError());
    EXPECT_EQ(before, stream->GetReferenceCount()); // the recorder still holds the request
    stream->Release();
}

TEST_F(WWWRequest, ACachedDownloadUnpacksIntoTheCache)
{
    GetCachingManager().GetCurrentCache().WaitForIndex();
    const NamedFiles files = SampleFiles();
    const StreamedContainer container = MakeWebContainer(files);
    const Hash128 version = Version(1, 2, 3, 4);
    const char url[] = "https://host/bundles/sample.bundle";
    WWW* request = Keep(CreateWWW(url, nullptr, 0, nullptr, true, version, 0));
    EXPECT_TRUE(request->StoresInCache());
    EXPECT_TRUE(RequestRecorder::Made()[0].cached);
    EXPECT_TRUE(RequestRecorder::Made()[0].version == version);
    Transfer(0)->ReceiveInPieces(container.Build(), 30000);
    Transfer(0)->Complete();
    request->WaitUntilFinished();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ("", S(request->GetError()));
    EXPECT_TRUE(request->StoresInCache());
    const std::string entry = SharedEntryFor(url, version);
    for (const auto& file : files)
        EXPECT_TRUE(ReadText(entry + "/" + file.first) == file.second) << file.first;
    EXPECT_TRUE(Caching::IsVersionCached(url, version));
}
} // namespace www_tests
