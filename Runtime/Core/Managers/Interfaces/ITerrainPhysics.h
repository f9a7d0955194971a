#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// Interface of terrain collision. The module that implements it declares the operations core code
// calls; core code reaches it through GetTerrainPhysicsModuleSlot(); until the module installs its
// implementation this base answers, doing nothing.
class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() {}
};

EngineServiceSlot<ITerrainPhysics>& GetTerrainPhysicsModuleSlot();
