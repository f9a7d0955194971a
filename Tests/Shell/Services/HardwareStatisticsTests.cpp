// The one-time hardware statistics report: form encoding, the shortened
// graphics version, the body and when it is sent.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/Bundles/Web/WebRequestServices.h"
#include "Runtime/Core/Utilities/Environment/CommandLine.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/iOSPlatform/Services/HardwareStatistics.h"
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace hardware_statistics_tests
{
const char kKey[] = "0123456789abcdefghijklmnopqr";

HardwareStatisticsFacts SampleFacts()
{
    HardwareStatisticsFacts facts;
    facts.os = "Linux 6.1.0";
    facts.cpu = "x86_64";
    facts.gfxName = "Mesa Intel(R) UHD";
    facts.gfxVendor = "Intel";
    facts.gfxVersion = "OpenGL ES 3.2 Mesa 22.3.6";
    facts.gfxDriver = "Mesa 22.3.6";
    facts.cpuCount = 8;
    facts.ramMB = 15872;
    facts.vramMB = 512;
    facts.screenWidth = 1024;
    facts.screenHeight = 768;
    facts.flags = HardwareStatisticsFlags(true, false);
    facts.appId = "com.example.o'brien+game";
    facts.deviceId = "4F1C0B7E-1111-8222-9333-444455556666";
    facts.model = "iPhone7,2&x=1";
    facts.build = "5.0.0f4";
    return facts;
}

std::string FieldOf(const std::string& body, const std::string& key)
{
    const size_t at = body.find(key);
    if (at == std::string::npos)
        return "<none>";
    const size_t start = at + key.size();
    const size_t end = body.find('&', start);
    return body.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(HardwareStatistics, FormEncodingByteByByte)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a b", "a+b"},
        {"o'brien", "o%27brien"},
        {"1+1", "1%2b1"},
        {"@&;:<=>?", "%40%26%3b%3a%3c%3d%3e%3f"},
        {"\"'/\\!#%", "%22%27%2f%5c%21%23%25"},
        {"line\n\x7f", "line%0a%7f"},
        {"na\xc3\xafve", "na%c3%afve"},
        {"Az09-_.~*(),$[]{}|^`", "Az09-_.~*(),$[]{}|^`"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, std::string(UrlFormEncode(c.in).c_str())) << c.in;
}

TEST(HardwareStatistics, GraphicsVersionLosesTheDriverOnlyFromIndexTwo)
{
    const struct
    {
        const char* version;
        const char* driver;
        const char* expected;
    } cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"OpenGL ES 3.0 (build 7) extra", "(build 7)", "OpenGL ES 3.0 extra"},
        {"Mesa 22.3.6 OpenGL ES", "Mesa 22.3.6", "Mesa 22.3.6 OpenGL ES"},
        {"xMesa 22.3.6 OpenGL ES", "Mesa 22.3.6", "xMesa 22.3.6 OpenGL ES"},
        {"OpenGL ES 3.2", "Mesa 23", "OpenGL ES 3.2"},
        {"OpenGL ES 3.2", "", "OpenGL ES 3.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, std::string(ShortenGraphicsVersion(c.version, c.driver).c_str()))
            << c.version << " / " << c.driver;
}

TEST(HardwareStatistics, BodyFieldsInOrderEncodedWithTheChecksumOfTheShortenedVersion)
{
    const HardwareStatisticsFacts facts = SampleFacts();
    const std::string body = BuildHardwareStatisticsBody(facts, kKey).c_str();
    EXPECT_EQ(0u, body.find("os=Linux+6.1.0&cpu=x86_64&gfxname=Mesa+Intel(R)+UHD&gfxvendor=Intel"
                            "&gfxversion=OpenGL+ES+3.2&gfxdriver=Mesa+22.3.6&cpucount=8&ram=15872&vram=512"
                            "&screen=1024+x+768&platform=8&flags=16779328&hash="))
        << body;
    EXPECT_EQ("5.0.0f4", FieldOf(body, "&build="));
    EXPECT_EQ(body.size() - std::string("&build=5.0.0f4").size(), body.rfind("&build="));
    EXPECT_EQ("com.example.o%27brien%2bgame", FieldOf(body, "&appId="));
    EXPECT_EQ("5.0.0f4", FieldOf(body, "&orvix="));

    // The device identifier leaves only as its SHA-256.
    const std::string deviceHash = HashDeviceIdentifier(facts.deviceId).c_str();
    EXPECT_EQ(64u, deviceHash.size());
    EXPECT_EQ(deviceHash, FieldOf(body, "&uuid="));
    EXPECT_EQ(std::string::npos, body.find("4F1C0B7E"));
    // Outside text cannot add fields of its own.
    EXPECT_EQ("iPhone7,2%26x%3d1", FieldOf(body, "&model="));
    EXPECT_EQ("<none>", FieldOf(body, "&x="));

    const std::string checked =
        std::string(kKey) + deviceHash + "Linux 6.1.0" + "x86_64" + "Mesa Intel(R) UHD" + "Intel" + "OpenGL ES 3.2";
    unsigned char digest[16];
    ComputeMD5(checked.data(), checked.size(), digest);
    char hex[33];
    for (int i = 0; i < 16; ++i)
        snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_EQ(hex, FieldOf(body, "&hash="));
}

TEST(HardwareStatistics, FlagsCarryTheTwoDepthFormats)
{
    EXPECT_EQ(0x840, HardwareStatisticsFlags(false, false));
    EXPECT_EQ(0x1000840, HardwareStatisticsFlags(true, false));
    EXPECT_EQ(0x3000840, HardwareStatisticsFlags(true, true));
}

// Preferences kept in memory, as the shell's user defaults would.
class PrefsShell : public PlatformShellServices
{
public:
    EngineString PrefsGetString(const char* key, const char* defaultValue) override
    {
        auto found = prefs.find(key);
        return found != prefs.end() ? EngineString(found->second.c_str()) : EngineString(defaultValue);
    }
    void PrefsSetString(const char* key, const char* value) override { prefs[key] = value; }
    std::map<std::string, std::string> prefs;
};

class RecordingPoster : public HardwareStatisticsPoster
{
public:
    class Request : public HardwareStatisticsRequest
    {
    public:
        explicit Request(int& released) : m_Released(released) {}
        ~Request() override { ++m_Released; }

    private:
        int& m_Released;
    };

    HardwareStatisticsRequest* Post(const char* url, const EngineString& body, const char* contentType) override
    {
        ++posts;
        lastUrl = url;
        lastBody = body.c_str();
        lastContentType = contentType;
        flagWhenPosted = shell->prefs["StatsDone"];
        return new Request(released);
    }

    PrefsShell* shell = nullptr;
    int posts = 0;
    int released = 0;
    std::string lastUrl, lastBody, lastContentType, flagWhenPosted;
};

class HardwareStatisticsSending : public ::testing::Test
{
protected:
    void SetUp() override
    {
        poster.shell = &shell;
        SetHardwareStatisticsPoster(&poster);
        SetCommandLine(0, nullptr);
    }
    void TearDown() override
    {
        ReleaseHardwareStatisticsRequest();
        SetHardwareStatisticsPoster(nullptr);
        SetCommandLine(0, nullptr);
    }
    void Send(const char* endpoint = "https://stats.example/HWStats.cgi", const char* key = kKey,
              bool submitAnalytics = true)
    {
        SendHardwareStatisticsWith(endpoint, key, submitAnalytics, &SampleFacts);
    }

    PrefsShell shell;
    ScopedServiceOverride<PlatformShellServices> shellOverride{GetPlatformShellServicesSlot(), shell};
    RecordingPoster poster;
};

TEST_F(HardwareStatisticsSending, SentOnceWithTheFlagStoredFirstAndReleasedAtShutdown)
{
    Send();
    ASSERT_EQ(1, poster.posts);
    EXPECT_EQ("yes", poster.flagWhenPosted) << "the flag is set before sending";
    EXPECT_EQ("https://stats.example/HWStats.cgi", poster.lastUrl);
    EXPECT_EQ("application/x-www-form-urlencoded", poster.lastContentType);
    EXPECT_EQ(0u, poster.lastBody.find("os="));
    EXPECT_TRUE(HasHardwareStatisticsRequest());

    Send();
    EXPECT_EQ(1, poster.posts) << "\"StatsDone\" is \"yes\" now";
    ReleaseHardwareStatisticsRequest();
    EXPECT_EQ(1, poster.released);
    EXPECT_FALSE(HasHardwareStatisticsRequest());
}

TEST_F(HardwareStatisticsSending, AnyOtherStoredFlagStillSends)
{
    shell.prefs["StatsDone"] = "no";
    Send();
    EXPECT_EQ(1, poster.posts);
}

TEST_F(HardwareStatisticsSending, NothingSentAndTheFlagLeftAloneWhenItMustNotGo)
{
    const struct
    {
        const char* name;
        const char* switchArgument;
        const char* endpoint;
        const char* key;
        bool submitAnalytics;
    } cases[] = {
        {"batch mode", "-batchmode", "https://stats.example/s", kKey, true},
        {"automated", "-automated", "https://stats.example/s", kKey, true},
        {"analytics off", nullptr, "https://stats.example/s", kKey, false},
        {"no endpoint (the default)", nullptr, "", kKey, true},
        {"null endpoint", nullptr, nullptr, kKey, true},
        {"plain http", nullptr, "http://stats.example/s", kKey, true},
        {"no checksum constant", nullptr, "https://stats.example/s", "", true},
    };
    for (const auto& c : cases)
    {
        const char* argv[] = {"player", c.switchArgument};
        SetCommandLine(c.switchArgument != nullptr ? 2 : 1, argv);
        Send(c.endpoint, c.key, c.submitAnalytics);
        EXPECT_EQ(0, poster.posts) << c.name;
        EXPECT_EQ(0u, shell.prefs.count("StatsDone")) << c.name;
        EXPECT_FALSE(HasHardwareStatisticsRequest()) << c.name;
    }
}

// The default poster hands the form post to the engine's web request.
class RecordingWebRequests : public WebRequestServices
{
public:
    WWW* CreatePlatformRequest(const char* url, const void* body, size_t bodyLength, const WWWHeaders& headers, bool,
                               const Hash128&, uint32_t) override
    {
        ++made;
        madeUrl = url;
        madeBody.assign(static_cast<const char*>(body), bodyLength);
        for (const auto& header : headers)
            madeHeaders += std::string(header.first.c_str()) + "=" + header.second.c_str() + ";";
        return nullptr; // the request then fails at once, which the report ignores
    }
    int made = 0;
    std::string madeUrl, madeBody, madeHeaders;
};

TEST_F(HardwareStatisticsSending, TheDefaultPosterSendsThroughTheEnginesWebRequest)
{
    RecordingWebRequests web;
    ScopedServiceOverride<WebRequestServices> installed(GetWebRequestServicesSlot(), web);
    SetHardwareStatisticsPoster(nullptr);
    Send();
    EXPECT_EQ("yes", shell.prefs["StatsDone"]);
    ASSERT_EQ(1, web.made);
    EXPECT_EQ("https://stats.example/HWStats.cgi", web.madeUrl);
    EXPECT_EQ(0u, web.madeBody.find("os=")) << web.madeBody;
    EXPECT_EQ(std::string::npos, web.madeBody.find('\0'));
    EXPECT_NE(std::string::npos, web.madeHeaders.find("Content-Type=application/x-www-form-urlencoded;"))
        << web.madeHeaders;
    EXPECT_TRUE(HasHardwareStatisticsRequest());
    ReleaseHardwareStatisticsRequest();
    EXPECT_FALSE(HasHardwareStatisticsRequest());
}
}
