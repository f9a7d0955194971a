// The shell's web requests over libcurl against a loopback server: URL
// credentials (kept out of URLs, logs, cache entries and crash reports),
// methods, progress, status errors, cancelling, the delegate and provider
// classes by name, certificate trust, redirects and request texts.
#include <gtest/gtest.h>
#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/CrashReporter/CrashReporter.h"
#include "Runtime/Bundles/Open/AssetBundleOpening.h"
#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachingManager.h"
#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Bundles/Web/WWWScriptInterface.h"
#include "Runtime/Containers/WebStream.h"
#include "Runtime/iOSPlatform/Services/CrashReports.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Tests/Bundles/Cache/CacheTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/CrashReportFolder.h"
#include "Tests/Containers/Streams/StreamTestSupport.h"
#include "Tests/Shell/Web/WebConnectionSupport.h"

namespace www_connection_tests
{
using loopback_server::LoopbackServer;
using loopback_server::TestRequest;
using loopback_server::TestResponse;
using WebConnectionTest::ConnectionTest;
using WebConnectionTest::TurnRunLoopFor;
using WebConnectionTest::TurnRunLoopUntil;
using cachetest::Exists;
using cachetest::S;

const Hash128 kNoCacheVersion;

// A started request through the engine's factory; released by the holder.
struct Request
{
    WWW* www = nullptr;

    explicit Request(const std::string& url, const void* body = nullptr, size_t length = 0,
                     const WWWHeaders* headers = nullptr)
        : www(CreateWWW(url.c_str(), body, length, headers, false, kNoCacheVersion, 0))
    {
    }
    ~Request() { www->Release(); }

    bool Finish() { return TurnRunLoopUntil([this]() { return www->IsDone(); }); }
    std::string Body()
    {
        const uint8_t* bytes = www->GetBytes();
        return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), www->GetSize()) : std::string();
    }
    std::string Error() { return www->GetError().c_str(); }
    iPhoneWWW& Platform() { return *static_cast<iPhoneWWW*>(www); }
};

TestResponse Text(const std::string& body, int status = 200, const char* reason = "OK")
{
    TestResponse response;
    response.status = status;
    response.reason = reason;
    response.body = body;
    return response;
}

// "Basic " and base64 of "alice:s3cret".
const char kAliceAuthorization[] = "Basic YWxpY2U6czNjcmV0";

TestResponse Challenge()
{
    TestResponse response = Text("who are you", 401, "Unauthorized");
    response.headers.push_back(std::make_pair("WWW-Authenticate", "Basic realm=\"test\""));
    return response;
}

// Answers with `body` once alice's credentials came along, with a challenge before.
LoopbackServer::Handler AliceOnlyAnswering(const std::string& body)
{
    return [body](const TestRequest& request) {
        std::string authorization;
        if (request.Header("Authorization", &authorization) && authorization == kAliceAuthorization)
            return Text(body);
        return Challenge();
    };
}

TestResponse AliceOnly(const TestRequest& request)
{
    return AliceOnlyAnswering("welcome alice")(request);
}

typedef ConnectionTest WWWConnection;

TEST_F(WWWConnection, URLCredentialsAnswerTheFirstChallengeAndNeverShow)
{
    LoopbackServer server(&AliceOnly, &certificates);
    ASSERT_TRUE(server.IsListening());
    TrustTestCA(certificates.caFile);
    const std::string port = std::to_string(server.Port());
    CapturedConsole console;

    Request request("https://alice:s3cret@localhost:" + port + "/inbox/list?sort=new#top");
    ASSERT_TRUE(request.Finish());
    EXPECT_EQ("", request.Error());
    EXPECT_EQ("welcome alice", request.Body());
    EXPECT_EQ("https://localhost:" + port + "/inbox/list?sort=new#top", std::string(request.www->GetUrl()));

    const std::vector<TestRequest> seen = server.Requests();
    ASSERT_EQ(2u, seen.size());
    EXPECT_FALSE(seen[0].Header("Authorization"));
    EXPECT_EQ("/inbox/list?sort=new", seen[0].target);
    std::string authorization;
    EXPECT_TRUE(seen[1].Header("Authorization", &authorization));
    EXPECT_EQ(kAliceAuthorization, authorization);
    EXPECT_EQ("/inbox/list?sort=new", seen[1].target);
    EXPECT_FALSE(console.Contains("s3cret"));
}

// The paths a request with alice's credentials can take, each on servers of
// its own: answered at the URL's host (with `body` once the credentials
// came), refused before it is sent, redirected to another host (which
// answers with `body`), failed with a status, failed to connect.
struct CredentialPaths
{
    struct Case
    {
        const char* label;
        std::string url;
        std::string shown; // what the script reads as url
        bool failed;
    };

    CredentialPaths(const loopback_server::TestCertificates& certificates, const std::string& body)
        : answering(AliceOnlyAnswering(body), &certificates)
        , elsewhere([body](const TestRequest&) { return Text(body); }, &certificates)
        , redirecting(
              [this](const TestRequest&) {
                  TestResponse response = Text("", 302, "Found");
                  response.headers.push_back(std::make_pair("Location", elsewhere.BaseURL() + "/moved"));
                  return response;
              },
              &certificates)
        , failing([](const TestRequest&) { return Text("broken", 500, "Internal Server Error"); }, &certificates)
    {
        const std::string credentials = "https://alice:s3cret@localhost:";
        const std::string plain = "https://localhost:";
        const auto add = [&](const char* label, const std::string& rest, bool failed) {
            cases.push_back({label, credentials + rest, plain + rest, failed});
        };
        add("sent", std::to_string(answering.Port()) + "/inbox", false);
        add("refused before sending", "1/a\nb", true);
        add("redirected to another host", std::to_string(redirecting.Port()) + "/start", false);
        add("failed with a status", std::to_string(failing.Port()) + "/x", true);
        add("failed to connect", "1/nothing-listens", true);
    }

    // Neither half of the user part is in the text.
    static void ExpectNoUserPart(const std::string& text, const std::string& label)
    {
        EXPECT_EQ(std::string::npos, text.find("s3cret")) << label << ": " << text;
        EXPECT_EQ(std::string::npos, text.find("alice")) << label << ": " << text;
    }

    LoopbackServer answering;
    LoopbackServer elsewhere;
    LoopbackServer redirecting;
    LoopbackServer failing;
    std::vector<Case> cases;
};

// Whatever becomes of a request, the URL's user part shows nowhere: not in
// the URL scripts read, not in the error, not in a log line.
TEST_F(WWWConnection, TheUserPartShowsNowhereWhateverBecomesOfTheRequest)
{
    TrustTestCA(certificates.caFile);
    CredentialPaths paths(certificates, "welcome");
    for (const auto& c : paths.cases)
    {
        CapturedConsole console;
        Request request(c.url);
        ASSERT_TRUE(request.Finish()) << c.label;
        EXPECT_EQ(c.failed, !request.Error().empty()) << c.label << ": " << request.Error();
        EXPECT_EQ(c.shown, std::string(WWWScriptInterface::get_url(*request.www).c_str())) << c.label;
        for (const std::string& text : {std::string(WWWScriptInterface::get_url(*request.www).c_str()), request.Error(),
                                        console.Text()})
            CredentialPaths::ExpectNoUserPart(text, c.label);
    }
}

// Stands in for the bundle opener of cached loads (these tests load no
// engine data): the stored entry is refused, so the request ends with its message.
class RefusingOpener : public CachedBundleOpener
{
public:
    AssetBundle* OpenCachedBundle(const char*, const CacheFileNameArray&, const char*, EngineString& errorMessage,
                                  bool& sameNameConflict) override
    {
        errorMessage = "no bundle in this entry";
        sameNameConflict = false;
        return nullptr;
    }
};

class CachedConnection : public cachetest::CacheTestOn<ConnectionTest>
{
protected:
    void SetUp() override
    {
        cachetest::CacheTestOn<ConnectionTest>::SetUp();
        SetCachedBundleOpener(&m_Opener);
    }

    void TearDown() override
    {
        cachetest::CacheTestOn<ConnectionTest>::TearDown();
        InstallCachedBundleOpener();
    }

    RefusingOpener m_Opener;
};

// Every path under the folder, relative to it, and the bytes of its files.
std::vector<std::string> NamesAndContents(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        found.push_back(std::filesystem::relative(it->path(), folder).string());
        if (it->is_regular_file())
            found.push_back(cachetest::ReadText(it->path().string()));
    }
    return found;
}

// Cached requests (a version given) take the same paths. A request with
// credentials is stored in the entry of the URL without them, and no name or
// file of the cache carries them. Then the paths run again in a child that
// crashes afterwards: its report and its output do not carry them either.
TEST_F(CachedConnection, TheUserPartNamesNoCacheEntryAndReachesNoCrashReport)
{
    const char* crashFolder = getenv("ORVIX_TEST_CRASH_FOLDER");
    const bool crashing = InFreshTestProcess() && crashFolder != nullptr;
    if (crashing)
    {
        // The parent removes what the crashed child leaves.
        printf("@@%s\n@@%s\n", folder.c_str(), m_Library.c_str());
        fflush(stdout);
        ASSERT_TRUE(InstallCrashReporter(crashFolder));
    }
    TrustTestCA(certificates.caFile);
    CredentialPaths paths(certificates, MakeRawContainer({{"CAB-inbox", std::string(5000, 'i')}}).Build());
    const Hash128 version = Version(0, 0, 3, 0);
    // A download stores in the cache only once the cache's index is read,
    // which its own thread does; on a busy machine that can come after the
    // first request.
    GetCachingManager().GetCurrentCache().WaitForIndex();
    for (const auto& c : paths.cases)
    {
        CapturedConsole console;
        WWW* request = WWWScriptInterface::INTERNAL_CALL_WWW(c.url.c_str(), version, 0);
        const bool done = TurnRunLoopUntil([request]() {
            GetPreloadManager().Tick();
            WebStream::UpdateAllStreams();
            return request->IsDone();
        });
        const std::string url = S(WWWScriptInterface::get_url(*request));
        const std::string error = S(request->GetError());
        request->Release();
        ASSERT_TRUE(done) << c.label;
        EXPECT_EQ(c.shown, url) << c.label;
        if (!c.failed)
        {
            EXPECT_TRUE(Exists(SharedEntryFor(c.shown.c_str(), version))) << c.label << ": " << error;
        }
        for (const std::string& text : {url, error, console.Text()})
            CredentialPaths::ExpectNoUserPart(text, c.label);
        for (const std::string& text : NamesAndContents(Root()))
            CredentialPaths::ExpectNoUserPart(text, std::string(c.label) + ", in the cache");
    }
    if (crashing)
        FaultOnAnInaccessiblePage();
    if (InFreshTestProcess())
        return;

    const std::string reports = folder + "/CrashReports";
    setenv("ORVIX_TEST_CRASH_FOLDER", reports.c_str(), 1);
    const ChildResult child =
        RunTestInFreshProcess("CachedConnection.TheUserPartNamesNoCacheEntryAndReachesNoCrashReport");
    unsetenv("ORVIX_TEST_CRASH_FOLDER");
    const std::string left = MarkedLines(child.output, "@@");
    for (size_t at = 0, end; (end = left.find('\n', at)) != std::string::npos; at = end + 1)
    {
        std::error_code ignored;
        std::filesystem::remove_all(left.substr(at, end - at), ignored);
    }
    EXPECT_TRUE(DiedOfTheFault(child)) << child.output;
    CredentialPaths::ExpectNoUserPart(child.output, "the crashed child's output");
    const std::vector<std::string> files = CrashReportFiles(reports);
    ASSERT_EQ(1u, files.size()) << child.output;
    CredentialPaths::ExpectNoUserPart(cachetest::ReadText(files[0]), "the stored report");
    double seconds = 0;
    EngineString text;
    ASSERT_TRUE(ReadCrashReportFile(files[0].c_str(), seconds, text));
    CredentialPaths::ExpectNoUserPart(S(text), "the report's text");
}

TEST_F(WWWConnection, ASecondChallengeIsCancelled)
{
    LoopbackServer server(&AliceOnly, &certificates);
    TrustTestCA(certificates.caFile);
    Request request("https://alice:wrong@localhost:" + std::to_string(server.Port()) + "/inbox");
    ASSERT_TRUE(request.Finish());
    EXPECT_EQ(kWWWErrorAuthenticationCancelled, request.Error());
    EXPECT_EQ(2u, server.RequestCount());
}

// A challenge without a body is still a challenge: without credentials it
// fails, with them it is answered.
TEST_F(WWWConnection, AChallengeWithoutABodyIsAnsweredOrFails)
{
    const auto emptyChallenge = [](const TestRequest& request) {
        std::string authorization;
        if (request.Header("Authorization", &authorization) && authorization == kAliceAuthorization)
            return Text("welcome alice");
        TestResponse response = Challenge();
        response.body.clear();
        return response;
    };
    TrustTestCA(certificates.caFile);
    const struct
    {
        const char* user;
        const char* error;
        const char* body;
        size_t requests;
    } cases[] = {
        {"", kWWWErrorAuthenticationCancelled, "", 1},
        {"alice:s3cret@", "", "welcome alice", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.user);
        LoopbackServer server(emptyChallenge, &certificates);
        Request request(std::string("https://") + c.user + "localhost:" + std::to_string(server.Port()) + "/inbox");
        ASSERT_TRUE(request.Finish());
        EXPECT_EQ(c.error, request.Error());
        EXPECT_EQ(c.body, request.Body());
        EXPECT_EQ(c.requests, server.RequestCount());
    }
}

TEST_F(WWWConnection, CredentialsGoNeitherOverPlainHTTPNorToAnotherHost)
{
    LoopbackServer plain(&AliceOnly);
    Request overHTTP("http://alice:s3cret@127.0.0.1:" + std::to_string(plain.Port()) + "/inbox");
    ASSERT_TRUE(overHTTP.Finish());
    EXPECT_EQ(kWWWErrorAuthenticationCancelled, overHTTP.Error());
    ASSERT_EQ(1u, plain.RequestCount());
    EXPECT_FALSE(plain.Requests()[0].Header("Authorization"));

    // A redirect to another origin that then asks: nothing is sent there.
    TrustTestCA(certificates.caFile);
    LoopbackServer elsewhere(&AliceOnly, &certificates);
    const std::string target = elsewhere.BaseURL() + "/inbox";
    LoopbackServer redirecting(
        [target](const TestRequest&) {
            TestResponse response = Text("", 302, "Found");
            response.headers.push_back(std::make_pair("Location", target));
            return response;
        },
        &certificates);
    Request redirected("https://alice:s3cret@localhost:" + std::to_string(redirecting.Port()) + "/start");
    ASSERT_TRUE(redirected.Finish());
    EXPECT_EQ(kWWWErrorAuthenticationCancelled, redirected.Error());
    ASSERT_EQ(1u, elsewhere.RequestCount());
    EXPECT_FALSE(elsewhere.Requests()[0].Header("Authorization"));

    // Answered at the URL's host, which then sends the request elsewhere:
    // the credentials stay behind.
    LoopbackServer open([](const TestRequest&) { return Text("open"); }, &certificates);
    const std::string openTarget = open.BaseURL() + "/after";
    LoopbackServer askingThenRedirecting(
        [openTarget](const TestRequest& request) {
            if (!request.Header("Authorization"))
                return Challenge();
            TestResponse response = Text("", 302, "Found");
            response.headers.push_back(std::make_pair("Location", openTarget));
            return response;
        },
        &certificates);
    Request answered("https://alice:s3cret@localhost:" + std::to_string(askingThenRedirecting.Port()) + "/start");
    ASSERT_TRUE(answered.Finish());
    EXPECT_EQ("", answered.Error());
    EXPECT_EQ("open", answered.Body());
    EXPECT_EQ(2u, askingThenRedirecting.RequestCount());
    ASSERT_EQ(1u, open.RequestCount());
    EXPECT_FALSE(open.Requests()[0].Header("Authorization"));
}

TEST_F(WWWConnection, ABodyOfAtLeastOneByteMakesAPost)
{
    LoopbackServer server([](const TestRequest& request) { return Text(request.method + ":" + request.body); });
    const std::string url = server.BaseURL() + "/form";
    const char payload[] = "abc";
    const struct
    {
        const void* body;
        size_t length;
        const char* answer;
    } cases[] = {
        {payload, 3, "POST:abc"},
        {payload, 0, "GET:"},
        {nullptr, 5, "GET:"},
    };
    for (const auto& c : cases)
    {
        Request request(url, c.body, c.length);
        ASSERT_TRUE(request.Finish());
        EXPECT_EQ(c.answer, request.Body()) << c.length;
    }
    const std::vector<TestRequest> seen = server.Requests();
    ASSERT_EQ(3u, seen.size());
    std::string length;
    EXPECT_TRUE(seen[0].Header("Content-Length", &length));
    EXPECT_EQ("3", length);
    EXPECT_FALSE(seen[1].Header("Content-Length"));
}

// The body's length replaces a script's length header however it is spelt.
TEST_F(WWWConnection, TheBodysLengthReplacesALengthHeaderOfAnyCase)
{
    LoopbackServer server([](const TestRequest& request) { return Text(request.body); });
    WWWHeaders headers;
    headers[EngineString("content-length")] = "3";
    headers[EngineString("X-Kept")] = "yes";
    const char payload[] = "0123456789";
    Request request(server.BaseURL() + "/form", payload, 10, &headers);
    ASSERT_TRUE(request.Finish());
    EXPECT_EQ("0123456789", request.Body());
    const std::vector<TestRequest> seen = server.Requests();
    ASSERT_EQ(1u, seen.size());
    std::vector<std::string> lengths;
    for (const auto& header : seen[0].headers)
        if (strcasecmp(header.first.c_str(), "Content-Length") == 0)
            lengths.push_back(header.second);
    EXPECT_EQ(std::vector<std::string>{"10"}, lengths);
    EXPECT_TRUE(seen[0].Header("X-Kept"));
}

TEST_F(WWWConnection, RequestsStartedTogetherRunSideBySideOnTheRunLoop)
{
    LoopbackServer server([](const TestRequest& request) {
        TestResponse response = Text("answer to " + request.target);
        response.chunkSize = 4;
        response.chunkPauseMilliseconds = 20;
        return response;
    });
    std::vector<std::unique_ptr<Request> > requests;
    for (int i = 0; i < 5; ++i)
        requests.push_back(std::unique_ptr<Request>(new Request(server.BaseURL() + "/" + std::to_string(i))));
    EXPECT_EQ(5u, GetRunningWWWConnectionCount());
    ASSERT_TRUE(TurnRunLoopUntil([&]() {
        for (const auto& request : requests)
        {
            if (!request->www->IsDone())
                return false;
        }
        return true;
    }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ("answer to /" + std::to_string(i), requests[i]->Body());
    EXPECT_EQ(0u, GetRunningWWWConnectionCount());
}

TEST_F(WWWConnection, WithoutAStatedLengthProgressIsZeroUntilDone)
{
    LoopbackServer server([](const TestRequest&) {
        TestResponse response = Text(std::string(40, 'x'));
        response.sendContentLength = false;
        response.chunkSize = 8;
        response.chunkPauseMilliseconds = 60;
        return response;
    });
    Request request(server.BaseURL() + "/drip");
    std::vector<float> progressWhileRunning;
    bool uploadCompleteWithHeaders = true;
    ASSERT_TRUE(TurnRunLoopUntil([&]() {
        if (request.www->IsDone())
            return true;
        progressWhileRunning.push_back(request.www->GetProgress());
        if (request.Platform().HasReceivedResponse() && request.www->GetUploadProgress() != 1.0f)
            uploadCompleteWithHeaders = false;
        return false;
    }));
    EXPECT_FALSE(progressWhileRunning.empty());
    for (float progress : progressWhileRunning)
        EXPECT_EQ(0.0f, progress);
    EXPECT_TRUE(uploadCompleteWithHeaders);
    EXPECT_EQ(1.0f, request.www->GetProgress());
    EXPECT_EQ(1.0f, request.www->GetUploadProgress());
    EXPECT_EQ(std::string(40, 'x'), request.Body());
    EXPECT_EQ(1024u, request.Platform().GetReservedCapacity());
}

TEST_F(WWWConnection, AStatedLengthGivesProgressAndReservesAtMostOneMebibyte)
{
    LoopbackServer server([](const TestRequest& request) {
        TestResponse response = Text(std::string(100, 'y'));
        if (request.target == "/huge")
        {
            // A claim far beyond what arrives (and beyond 32 bits).
            response.sendContentLength = false;
            response.headers.push_back(std::make_pair("Content-Length", "5000000000"));
        }
        else
        {
            response.chunkSize = 25;
            response.chunkPauseMilliseconds = 80;
        }
        return response;
    });
    Request request(server.BaseURL() + "/stated");
    float halfway = -1.0f;
    ASSERT_TRUE(TurnRunLoopUntil([&]() {
        if (request.www->GetSize() > 0 && request.www->GetSize() < 100 && !request.www->IsDone())
            halfway = request.www->GetProgress();
        return request.www->IsDone();
    }));
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 1.0f);
    EXPECT_EQ(100u, request.Platform().GetReservedCapacity());

    Request huge(server.BaseURL() + "/huge");
    ASSERT_TRUE(huge.Finish());
    EXPECT_NE("", huge.Error()); // the connection closed long before the stated end
    EXPECT_EQ(5000000000ull, huge.Platform().GetExpectedLength());
    EXPECT_EQ(1024u * 1024u, huge.Platform().GetReservedCapacity());
}

TEST_F(WWWConnection, AnErrorStatusEndsTheRequestWithItsPhraseAndKeepsTheHeaders)
{
    LoopbackServer server([](const TestRequest& request) {
        TestResponse response = Text("broken", request.target == "/missing" ? 404 : 500,
                                     request.target == "/missing" ? "Not Found" : "Internal Server Error");
        response.headers.push_back(std::make_pair("X-Test", "yes"));
        return response;
    });
    const struct
    {
        const char* path;
        const char* error;
    } cases[] = {{"/fail", "500: internal server error"}, {"/missing", "404: not found"}};
    for (const auto& c : cases)
    {
        Request request(server.BaseURL() + c.path);
        ASSERT_TRUE(request.Finish());
        EXPECT_TRUE(request.www->IsDone());
        EXPECT_EQ(c.error, request.Error());
        EXPECT_NE(std::string::npos, std::string(request.www->GetResponseHeaders().c_str()).find("X-Test: yes\n"));
    }
    // Codes without a phrase of their own read as their class.
    EXPECT_STREQ("client error", LocalizedStringForStatusCode(418));
    EXPECT_STREQ("server error", LocalizedStringForStatusCode(599));
}

TEST_F(WWWConnection, CancellingBeforeTheEndReportsNothingAndNeverEnds)
{
    LoopbackServer server([](const TestRequest&) {
        TestResponse response = Text(std::string(60, 'z'));
        response.chunkSize = 10;
        response.chunkPauseMilliseconds = 100;
        return response;
    });
    Request request(server.BaseURL() + "/slow");
    ASSERT_TRUE(TurnRunLoopUntil([&]() { return request.www->GetSize() > 0; }));
    request.www->Abort();
    const size_t sizeAtCancel = request.www->GetSize();
    TurnRunLoopFor(0.8);
    EXPECT_FALSE(request.www->IsDone());
    EXPECT_EQ("", request.Error());
    EXPECT_EQ(sizeAtCancel, request.www->GetSize());
    EXPECT_EQ(0u, GetRunningWWWConnectionCount());

    // Once done, a cancel changes nothing.
    Request finished(server.BaseURL() + "/slow");
    ASSERT_TRUE(finished.Finish());
    finished.www->Abort();
    EXPECT_TRUE(finished.www->IsDone());
    EXPECT_EQ(std::string(60, 'z'), finished.Body());
}

TEST_F(WWWConnection, ClassesNamedInTheSettingsMustBeADelegateAndAProvider)
{
    LoopbackServer server([](const TestRequest&) { return Text("hello"); });
    const struct
    {
        const char* delegateClass;
        const char* providerClass;
        const char* message;
    } cases[] = {
        {"NSObject", "OrvixWWWRequestDefaultProvider", "You MUST subclass OrvixWWWConnectionDelegate"},
        {"OrvixWWWRequestDefaultProvider", "OrvixWWWRequestDefaultProvider", "You MUST subclass OrvixWWWConnectionDelegate"},
        {"OrvixWWWConnectionDelegate", "OrvixWWWConnectionDelegate", "You MUST implement OrvixWWWRequestProvider protocol"},
        {"OrvixWWWConnectionDelegate", "", "You MUST implement OrvixWWWRequestProvider protocol"},
    };
    for (const auto& c : cases)
    {
        GetWWWConnectionSettings().delegateClassName = c.delegateClass;
        GetWWWConnectionSettings().requestProviderClassName = c.providerClass;
        CapturedConsole console;
        Request request(server.BaseURL() + "/x");
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        EXPECT_TRUE(request.www->IsDone());
        EXPECT_NE("", request.Error());
    }
    EXPECT_EQ(0u, server.RequestCount());

    GetWWWConnectionSettings() = WWWConnectionSettings();
    Request fine(server.BaseURL() + "/x");
    ASSERT_TRUE(fine.Finish());
    EXPECT_EQ("hello", fine.Body());
}

TEST_F(WWWConnection, OnlyTheSystemCAsOrTheConfiguredCertificateAreTrusted)
{
    LoopbackServer server([](const TestRequest&) { return Text("secure"); }, &certificates);
    const struct
    {
        const char* name;
        const char* delegateClass;
        std::string trusted;
        std::string pin;
        bool succeeds;
    } cases[] = {
        {"system CAs", "OrvixWWWConnectionDelegate", certificates.caFile, "", false},
        {"self-signed delegate, nothing configured", "OrvixWWWConnectionSelfSignedCertDelegate", "", "", false},
        {"self-signed delegate, test CA", "OrvixWWWConnectionSelfSignedCertDelegate", certificates.caFile, "", true},
        {"self-signed delegate, other CA", "OrvixWWWConnectionSelfSignedCertDelegate", certificates.otherCAFile, "", false},
        {"test CA and the server's pin", "OrvixWWWConnectionSelfSignedCertDelegate", certificates.caFile,
         certificates.serverPublicKeyPin, true},
        {"test CA and another pin", "OrvixWWWConnectionSelfSignedCertDelegate", certificates.caFile,
         "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", false},
    };
    for (const auto& c : cases)
    {
        WWWConnectionSettings& settings = GetWWWConnectionSettings();
        settings.delegateClassName = c.delegateClass;
        settings.trustedCertificateFile = c.trusted.c_str();
        settings.pinnedPublicKey = c.pin.c_str();
        const size_t served = server.RequestCount();
        Request request(server.BaseURL() + "/secret");
        ASSERT_TRUE(request.Finish()) << c.name;
        if (c.succeeds)
        {
            EXPECT_EQ("", request.Error()) << c.name;
            EXPECT_EQ("secure", request.Body()) << c.name;
        }
        else
        {
            EXPECT_NE("", request.Error()) << c.name;
            EXPECT_EQ("", request.Body()) << c.name;
            EXPECT_EQ(served, server.RequestCount()) << c.name << ": nothing was sent";
        }
    }
}

TEST_F(WWWConnection, AServerCertificateForAnotherHostIsRefused)
{
    LoopbackServer server([](const TestRequest&) { return Text("secure"); }, &certificates, true);
    TrustTestCA(certificates.caFile);
    Request request(server.BaseURL() + "/secret");
    ASSERT_TRUE(request.Finish());
    EXPECT_NE("", request.Error());
    EXPECT_EQ("", request.Body());
    EXPECT_EQ(0u, server.RequestCount());
}

TEST_F(WWWConnection, RedirectsAreFollowedTenTimesAndOnlyToTheWeb)
{
    LoopbackServer server([](const TestRequest& request) {
        if (request.target == "/file")
        {
            TestResponse response = Text("", 302, "Found");
            response.headers.push_back(std::make_pair("Location", "file:///etc/hostname"));
            return response;
        }
        const int left = atoi(request.target.c_str() + 1);
        if (left == 0)
            return Text("arrived");
        TestResponse response = Text("", 302, "Found");
        response.headers.push_back(std::make_pair("Location", "/" + std::to_string(left - 1)));
        return response;
    });
    Request ten(server.BaseURL() + "/10");
    ASSERT_TRUE(ten.Finish());
    EXPECT_EQ("", ten.Error());
    EXPECT_EQ("arrived", ten.Body());

    Request eleven(server.BaseURL() + "/11");
    ASSERT_TRUE(eleven.Finish());
    EXPECT_NE("", eleven.Error());
    EXPECT_EQ("", eleven.Body());

    Request toFile(server.BaseURL() + "/file");
    ASSERT_TRUE(toFile.Finish());
    EXPECT_NE("", toFile.Error());
    EXPECT_EQ("", toFile.Body());
}

TEST_F(WWWConnection, HeadersWithLineBreaksAreRefusedUnsentAndTheVersionHeaderGoesAlong)
{
    LoopbackServer server([](const TestRequest&) { return Text("ok"); }, &certificates);
    TrustTestCA(certificates.caFile);
    const char* const badValues[] = {"a\r\nX-Injected: 1", "a\nb", "a\rb"};
    for (const char* bad : badValues)
    {
        WWWHeaders headers;
        headers[EngineString("X-Note")] = bad;
        CapturedConsole console;
        Request request(server.BaseURL() + "/h", nullptr, 0, &headers);
        EXPECT_TRUE(request.www->IsDone());
        EXPECT_EQ(kWWWErrorUnsafeText, request.Error());
        EXPECT_TRUE(console.Contains(kWWWErrorUnsafeText));
    }
    Request badURL(server.BaseURL() + "/h\r\nX-Injected: 1");
    EXPECT_EQ(kWWWErrorUnsafeText, badURL.Error());
    EXPECT_EQ(0u, server.RequestCount());

    WWWHeaders headers;
    headers[EngineString("X-Note")] = "fine";
    Request good(server.BaseURL() + "/h", nullptr, 0, &headers);
    ASSERT_TRUE(good.Finish());
    ASSERT_EQ(1u, server.RequestCount());
    std::string version;
    EXPECT_TRUE(server.Requests()[0].Header(kWWWVersionHeader, &version));
    EXPECT_EQ(kWWWVersionHeaderValue, version);
    EXPECT_TRUE(server.Requests()[0].Header("X-Note"));
}

TEST(WWWConnectionURL, TheUserPartIsTakenOutAndTheRestKept)
{
    const struct
    {
        const char* url;
        const char* stripped;
        const char* user;
        const char* password;
    } cases[] = {
        {"https://u:p@host:8443/a/b?x=1&y=2#frag", "https://host:8443/a/b?x=1&y=2#frag", "u", "p"},
        {"https://u:p@host/a?q", "https://host/a?q", "u", "p"},
        {"http://host/plain", "http://host/plain", "", ""},
        {"https://onlyuser@host/", "https://host/", "onlyuser", ""},
        {"https://a%40b:c%3Ad@host/%7Ex", "https://host/%7Ex", "a@b", "c:d"}, // credentials unescaped, the path not
    };
    for (const auto& c : cases)
    {
        OrvixURL url;
        ASSERT_TRUE(url.Parse(c.url)) << c.url;
        OrvixWWWConnectionDelegate delegate;
        delegate.initWithURL(url, nullptr);
        EXPECT_EQ(c.stripped, std::string(delegate.url().AbsoluteStringWithoutUser().c_str())) << c.url;
        EXPECT_EQ(c.user, std::string(delegate.user().c_str())) << c.url;
        EXPECT_EQ(c.password, std::string(delegate.password().c_str())) << c.url;
    }
    OrvixURL broken;
    EXPECT_FALSE(broken.Parse("not a url"));
}

TEST(WWWConnectionETA, TheEstimateUsesTheRateSinceTheStart)
{
    EXPECT_DOUBLE_EQ(3.0, EstimateETA(100, 400, 10.0, 11.0));  // 100 B/s, 300 left
    EXPECT_DOUBLE_EQ(0.0, EstimateETA(500, 400, 10.0, 11.0));  // more than stated: nothing left
    EXPECT_DOUBLE_EQ(0.3, EstimateETA(100, 400, 10.0, 10.0));  // at least 0.1 s elapsed
}
}
