/*
 * Gathers facts about the device, its graphics and the build, joins them into one form-encoded
 * text and posts that text to a statistics endpoint. SendHardwareStatistics reads the analytics
 * switch and hands over to SendHardwareStatisticsWith, which makes every check before it collects
 * facts, builds the body and calls the current poster. The body builder relies on the hashing,
 * shortening and encoding helpers. Two statics are shared by the calls: the poster in use, and the
 * request kept alive after sending until it is replaced or released.
 */
#include "Runtime/iOSPlatform/Services/HardwareStatistics.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <openssl/evp.h>

#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Utilities/Environment/CommandLine.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"

namespace
{
const char kStatsEngineVersion[] = "5.0.0f4";
const int kStatsPlatformCode = 8;
const char kStatsFormContentType[] = "application/x-www-form-urlencoded";

HardwareStatisticsPoster s_DefaultStatsPoster;
// Never null: SetHardwareStatisticsPoster turns null into the default, so the send path can call
// through it without a test.
HardwareStatisticsPoster* s_StatsPoster = &s_DefaultStatsPoster;
std::unique_ptr<HardwareStatisticsRequest> s_StatsRequest;

const char kStatsHexDigits[] = "0123456789abcdef";

// Writes the high half of each byte first and keeps leading zeros, so byte 0x0A becomes "0a" and
// 16 bytes always give 32 digits.
EngineString StatsHex(const unsigned char* bytes, size_t count)
{
    EngineString text;
    for (size_t i = 0; i < count; ++i)
    {
        text += kStatsHexDigits[bytes[i] >> 4];
        text += kStatsHexDigits[bytes[i] & 15];
    }
    return text;
}

// A blank (0x20) is not reported here because UrlFormEncode turns it into '+' first. The range
// tests also keep a zero byte away from strchr, which would match it against the list's
// terminator.
bool StatsNeedsPercent(unsigned char byte)
{
    return byte < 0x20 || byte > 0x7E || strchr("@&;:<=>?\"'/\\!#%+", byte) != nullptr;
}

// The key brings its own '=' and, after the first field, its leading '&'. The value is appended as
// it is, so the caller must have encoded it already.
void AppendStatsField(EngineString& body, const char* key, const EngineString& encodedValue)
{
    body += key;
    body += encodedValue;
}

EngineString StatsDecimal(long long value)
{
    // The longest value, -9223372036854775808, takes 20 characters and a terminator, so 32 is
    // enough.
    char text[32];
    snprintf(text, sizeof(text), "%lld", value);
    return EngineString(text);
}
}

EngineString UrlFormEncode(const char* text)
{
    EngineString encoded;
    // Null and empty text both give an empty result. Reading as unsigned char keeps the shifted
    // table index within 0 to 15; a signed negative byte would index before the table. For
    // example, "A/B c" becomes "A%2fB+c".
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); at != nullptr && *at != 0; ++at)
    {
        if (*at == ' ')
            encoded += '+';
        else if (StatsNeedsPercent(*at))
        {
            encoded += '%';
            encoded += kStatsHexDigits[*at >> 4];
            encoded += kStatsHexDigits[*at & 15];
        }
        else
            encoded += static_cast<char>(*at);
    }
    return encoded;
}

EngineString ShortenGraphicsVersion(const EngineString& version, const EngineString& driver)
{
    if (driver.empty())
        return version;
    const size_t at = version.find(driver);
    // The erase below starts one character before the match, so index 0 would wrap around, and
    // index 1 would remove the very start of the version.
    if (at == EngineString::npos || at < 2)
        return version;
    EngineString shortened = version;
    // With version "ES 3.0 drv7" and driver "drv7" the match is at 7, so five characters from
    // index 6 go and "ES 3.0" remains. Text after the driver would be kept.
    shortened.erase(at - 1, driver.size() + 1);
    return shortened;
}

int HardwareStatisticsFlags(bool depth24, bool nonlinearDepth)
{
    // The four bits do not overlap. With neither depth format the result is 0x840, sent as decimal
    // 2112; with both it is 0x3000840.
    return 0x40 | 0x800 | (depth24 ? 0x1000000 : 0) | (nonlinearDepth ? 0x2000000 : 0);
}

EngineString HashDeviceIdentifier(const EngineString& identifier)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The buffer fits the largest digest the library supports, and size receives the bytes
    // actually written, 32 for SHA-256. A failure gives an empty text, which leaves the uuid field
    // without a value.
    if (EVP_Digest(identifier.data(), identifier.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        return EngineString();
    return StatsHex(digest, size);
}

EngineString BuildHardwareStatisticsBody(const HardwareStatisticsFacts& facts, const char* checksumKey)
{
    // The shortened version goes into both the checksum and the gfxversion field, so the two
    // agree.
    const EngineString version = ShortenGraphicsVersion(facts.gfxVersion, facts.gfxDriver);
    const EngineString deviceHash = HashDeviceIdentifier(facts.deviceId);

    // The checksum covers the key, the device hash and five texts, joined raw, before form
    // encoding, and without separators. Changing this order, or encoding a part first, changes the
    // digest for the same facts. A null key counts as empty.
    EngineString checked = checksumKey != nullptr ? checksumKey : "";
    checked += deviceHash;
    checked += facts.os;
    checked += facts.cpu;
    checked += facts.gfxName;
    checked += facts.gfxVendor;
    checked += version;
    unsigned char digest[16];
    ComputeMD5(checked.data(), checked.size(), digest);

    char screen[48];
    // Two 32-bit numbers and " x " need at most 24 characters with the terminator. The blanks are
    // encoded later, so 1920 by 1080 is sent as "1920+x+1080".
    snprintf(screen, sizeof(screen), "%u x %u", facts.screenWidth, facts.screenHeight);

    EngineString body;
    AppendStatsField(body, "os=", UrlFormEncode(facts.os.c_str()));
    AppendStatsField(body, "&cpu=", UrlFormEncode(facts.cpu.c_str()));
    AppendStatsField(body, "&gfxname=", UrlFormEncode(facts.gfxName.c_str()));
    AppendStatsField(body, "&gfxvendor=", UrlFormEncode(facts.gfxVendor.c_str()));
    AppendStatsField(body, "&gfxversion=", UrlFormEncode(version.c_str()));
    AppendStatsField(body, "&gfxdriver=", UrlFormEncode(facts.gfxDriver.c_str()));
    AppendStatsField(body, "&cpucount=", StatsDecimal(facts.cpuCount));
    AppendStatsField(body, "&ram=", StatsDecimal(facts.ramMB));
    AppendStatsField(body, "&vram=", StatsDecimal(facts.vramMB));
    AppendStatsField(body, "&screen=", UrlFormEncode(screen));
    AppendStatsField(body, "&platform=", StatsDecimal(kStatsPlatformCode));
    AppendStatsField(body, "&flags=", StatsDecimal(facts.flags));
    // Hex digits and decimal numbers contain nothing that form encoding would change, so these
    // values skip UrlFormEncode.
    AppendStatsField(body, "&hash=", StatsHex(digest, sizeof(digest)));
    AppendStatsField(body, "&appId=", UrlFormEncode(facts.appId.c_str()));
    // Encoded too: these come from outside (environment, bundle) and could
    // otherwise add fields of their own.
    AppendStatsField(body, "&uuid=", deviceHash);
    AppendStatsField(body, "&model=", UrlFormEncode(facts.model.c_str()));
    AppendStatsField(body, "&orvix=", UrlFormEncode(kStatsEngineVersion));
    AppendStatsField(body, "&build=", UrlFormEncode(facts.build.c_str()));
    return body;
}

HardwareStatisticsFacts CollectHardwareStatisticsFacts()
{
    HardwareStatisticsFacts facts;
    facts.os = GetOperatingSystemText();
    facts.cpu = GetProcessorTypeText();
    // An empty processor name is replaced here, so both the checksum and the cpu field see
    // "UNKNOWN".
    if (facts.cpu.empty())
        facts.cpu = "UNKNOWN";
    const GpuCapabilities& caps = GetGraphicsCaps();
    facts.gfxName = caps.rendererString;
    facts.gfxVendor = caps.vendorString;
    facts.gfxVersion = caps.driverVersionString;
    facts.gfxDriver = caps.driverDetailString;
    facts.cpuCount = GetProcessorCount();
    facts.ramMB = GetPhysicalMemoryMB();
    facts.vramMB = static_cast<int>(caps.videoMemoryMB);
    ScreenServices& screen = GetScreenServices();
    facts.screenWidth = static_cast<unsigned>(screen.GetWidth());
    facts.screenHeight = static_cast<unsigned>(screen.GetHeight());
    facts.flags = HardwareStatisticsFlags(caps.gles.hasDepth24, caps.gles.hasNVDepthNonlinear);
    const PlayerSettings* player = GetPlayerSettingsPtr();
    // Without player settings the appId field is still sent, with an empty value; a missing build
    // version becomes "0.0.0" below.
    facts.appId = player != nullptr ? player->bundleIdentifier : EngineString();
    facts.deviceId = GetDeviceUniqueIdentifier();
    facts.model = GetDeviceModel();
    const BuildSettings* build = GetBuildSettingsPtr();
    facts.build = build != nullptr ? build->m_Version : EngineString("0.0.0");
    return facts;
}

EngineString GetHardwareStatisticsEndpointSetting()
{
    return NSBundle::MainBundle().ObjectForInfoDictionaryKey("OrvixStatsEndpoint");
}

EngineString GetHardwareStatisticsChecksumKeySetting()
{
    return NSBundle::MainBundle().ObjectForInfoDictionaryKey("OrvixStatsChecksumKey");
}

namespace
{
// The engine's web request for the report; its answer is never read.
class WWWHardwareStatisticsRequest : public HardwareStatisticsRequest
{
public:
    // Takes over the caller's hold on the request, which must not be null because the destructor
    // calls Release without a test.
    explicit WWWHardwareStatisticsRequest(WWW* request) : m_Request(request) {}
    ~WWWHardwareStatisticsRequest() override { m_Request->Release(); }

private:
    WWW* m_Request;
};
}

// The caller owns the returned object. An override must return one that can be deleted, since it
// ends up in a unique_ptr.
HardwareStatisticsRequest* HardwareStatisticsPoster::Post(const char* url, const EngineString& body,
                                                          const char* contentType)
{
    WWWHeaders headers;
    headers["Content-Type"] = contentType;
    return new WWWHardwareStatisticsRequest(
        CreateWWW(url, body.data(), body.size(), &headers, false, Hash128(), 0));
}

void SetHardwareStatisticsPoster(HardwareStatisticsPoster* poster)
{
    // Only the pointer is kept, so an installed poster must outlive its use or be replaced first.
    s_StatsPoster = poster != nullptr ? poster : &s_DefaultStatsPoster;
}

void SendHardwareStatistics(const char* endpoint, const char* checksumKey)
{
    const PlayerSettings* player = GetPlayerSettingsPtr();
    // Missing player settings count as analytics switched off, so nothing is sent.
    SendHardwareStatisticsWith(endpoint, checksumKey, player != nullptr && player->GetSubmitAnalytics(),
                               &CollectHardwareStatisticsFacts);
}

void SendHardwareStatisticsWith(const char* endpoint, const char* checksumKey, bool submitAnalytics,
                                HardwareStatisticsFacts (*collect)())
{
    if (!IsInteractiveRun() || !submitAnalytics)
        return;
    if (GetPlayerPrefSwitch("StatsDone", false))
        return;
    // Nowhere safe to send it: the report stays unsent and may go once the
    // settings name an https endpoint.
    if (endpoint == nullptr || strncmp(endpoint, "https://", 8) != 0 || checksumKey == nullptr ||
        checksumKey[0] == '\0')
        return;

    SetPlayerPrefSwitch("StatsDone", true);
    const EngineString body = BuildHardwareStatisticsBody(collect(), checksumKey);
    // Takes ownership of the new request and deletes one kept from before.
    s_StatsRequest.reset(s_StatsPoster->Post(endpoint, body, kStatsFormContentType));
}

void ReleaseHardwareStatisticsRequest()
{
    // Harmless when no request is kept, so it may be called repeatedly.
    s_StatsRequest.reset();
}

bool HasHardwareStatisticsRequest()
{
    return s_StatsRequest != nullptr;
}
