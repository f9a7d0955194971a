#pragma once
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The one-time description of the device and the build sent to a statistics
// endpoint. Nothing is sent unless the bundle names both an https endpoint
// ("OrvixStatsEndpoint") and the checksum constant the endpoint expects
// ("OrvixStatsChecksumKey"); neither has a built-in value.

// What the report says, before encoding.
struct HardwareStatisticsFacts
{
    EngineString os;
    EngineString cpu;
    EngineString gfxName;
    EngineString gfxVendor;
    EngineString gfxVersion; // as the device reports it; shortened when the body is built
    EngineString gfxDriver;
    int cpuCount = 0;
    int ramMB = 0;
    int vramMB = 0;
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    int flags = 0;
    EngineString appId;
    EngineString deviceId; // the raw identifier; only its one-way hash leaves the process
    EngineString model;
    EngineString build;
};

// Form encoding: blank to '+', control bytes, bytes above 0x7E and
// @&;:<=>?"'/\!#%+ to "%xx" (lower-case hex), everything else unchanged.
EngineString UrlFormEncode(const char* text);
// The version without a driver text found at index 2 or later, together
// with the character in front of it.
EngineString ShortenGraphicsVersion(const EngineString& version, const EngineString& driver);
// The capability bits of the report: 0x40 and 0x800 always, 0x1000000 and
// 0x2000000 for the two depth-buffer formats of render textures.
int HardwareStatisticsFlags(bool depth24, bool nonlinearDepth);
// The device identifier as the report carries it: SHA-256, 64 lower-case hex digits.
EngineString HashDeviceIdentifier(const EngineString& identifier);
// The body of the form post; every value form-encoded.
EngineString BuildHardwareStatisticsBody(const HardwareStatisticsFacts& facts, const char* checksumKey);
// Collects the facts from the device, the graphics capabilities, the screen and the settings.
HardwareStatisticsFacts CollectHardwareStatisticsFacts();

// The bundle's settings; empty when not set.
EngineString GetHardwareStatisticsEndpointSetting();
EngineString GetHardwareStatisticsChecksumKeySetting();

// A request under way; deleted when released.
class HardwareStatisticsRequest
{
public:
    virtual ~HardwareStatisticsRequest() {}
};

// Where the form post goes. The default posts it through the engine's web
// request (whichever platform transfer is installed); tests install their own.
class HardwareStatisticsPoster
{
public:
    virtual ~HardwareStatisticsPoster() {}
    virtual HardwareStatisticsRequest* Post(const char* url, const EngineString& body, const char* contentType);
};
// Null restores the default (not owned).
void SetHardwareStatisticsPoster(HardwareStatisticsPoster* poster);

// Sends the report once per installation: not in batch mode or automated
// runs, only with the player settings' "submitAnalytics" on, only while
// "StatsDone" is not "yes", and only to an https endpoint with a checksum
// constant. The flag is stored before the body is built, so a failed send is
// never retried; when nothing can be sent the flag is left as it was.
void SendHardwareStatistics(const char* endpoint, const char* checksumKey);
// The same with the player settings' switch and the facts given.
void SendHardwareStatisticsWith(const char* endpoint, const char* checksumKey, bool submitAnalytics,
                                HardwareStatisticsFacts (*collect)());
// Drops the request kept since the report was started.
void ReleaseHardwareStatisticsRequest();
// Tests: whether a request is kept.
bool HasHardwareStatisticsRequest();
