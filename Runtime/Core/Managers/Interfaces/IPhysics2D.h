#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// Interface of 2D physics (owns the 2D world). The module that implements it declares the
// operations core code calls; core code reaches it through GetPhysics2DModuleSlot(); until the
// module installs its implementation this base answers, doing nothing.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
};

EngineServiceSlot<IPhysics2D>& GetPhysics2DModuleSlot();
