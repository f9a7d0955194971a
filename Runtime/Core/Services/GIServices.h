#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// What the engine asks of realtime global illumination. Until it exists the
// system is never active.
class GIServices
{
public:
    virtual ~GIServices() {}

    virtual bool IsSystemActive() { return false; }
    virtual void NotifyLevelLoaded(const char* /*levelName*/) {}
    virtual void StopRuntimeManagers() {}
};

EngineServiceSlot<GIServices>& GetGIServicesSlot();
inline GIServices& GetGIServices()
{
    return GetGIServicesSlot().Get();
}
