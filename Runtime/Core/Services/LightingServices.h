#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// What the engine asks of lights, probes and projectors. Until they exist
// there is nothing to update.
class LightingServices
{
public:
    virtual ~LightingServices() {}

    // The pre-render updates (light probes, reflection probes) after the
    // scripts ran and after a level was integrated.
    virtual void RunPreRenderUpdates() {}
};

EngineServiceSlot<LightingServices>& GetLightingServicesSlot();
inline LightingServices& GetLightingServices()
{
    return GetLightingServicesSlot().Get();
}
