#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// Interface of a frame-timing override (no module of the engine provides one). The module that
// implements it declares the operations core code calls; core code reaches it through
// GetFrameTimingOverrideSlot(); until the module installs its implementation this base answers,
// doing nothing.
class IFrameTimingOverride
{
public:
    virtual ~IFrameTimingOverride() {}

    // Start of each frame: the player updates its time only when this answers 1.
    virtual int BeginFrameTiming() { return 1; }
};

EngineServiceSlot<IFrameTimingOverride>& GetFrameTimingOverrideSlot();
