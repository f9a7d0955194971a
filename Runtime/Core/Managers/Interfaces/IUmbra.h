#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// Interface of occlusion culling. The module that implements it declares the operations core code
// calls; core code reaches it through GetUmbraModuleSlot(); until the module installs its
// implementation this base answers, doing nothing.
class IUmbra
{
public:
    virtual ~IUmbra() {}
    // Opens or closes gate `portalIndex` of the scene's loaded occlusion data;
    // nothing without data.
    virtual void SetPortalOpen(int /*portalIndex*/, bool /*open*/) {}
};

EngineServiceSlot<IUmbra>& GetUmbraModuleSlot();
