#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Core/Startup/EngineService.h"

// The transfer behind web requests, installed by the application shell's web
// connection. The implementation must verify server certificates, send
// credentials from the URL only to that URL's host, and never log the URL
// with its user part. Until one is installed, every request fails at once
// with kWWWErrorNoBackend.
class WebRequestServices
{
public:
    virtual ~WebRequestServices() {}

    // A started platform request for the URL, or null when the transfer could not start.
    virtual WWW* CreatePlatformRequest(const char* /*url*/, const void* /*body*/, size_t /*bodyLength*/,
                                       const WWWHeaders& /*headers*/, bool /*cached*/, const Hash128& /*version*/,
                                       uint32_t /*crc*/)
    {
        return nullptr;
    }
};

EngineServiceSlot<WebRequestServices>& GetWebRequestServicesSlot();
