#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// Interface of realtime global illumination. The module that implements it declares the operations
// core code calls; core code reaches it through GetEnlightenModuleSlot(); until the module installs
// its implementation this base answers, doing nothing.
class Object;

class IEnlighten
{
public:
    virtual ~IEnlighten() {}
    // An animated emission colour (r, g, b, a) of a renderer with realtime lighting.
    virtual void UpdateDynamicEmission(Object& /*renderer*/, const float* /*color*/) {}
};

EngineServiceSlot<IEnlighten>& GetEnlightenModuleSlot();
