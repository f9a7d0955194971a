#pragma once

// Interface of a frame-timing override (no module of the engine provides one). The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetFrameTimingOverride() and treats null as an absent module.
class IFrameTimingOverride
{
public:
    virtual ~IFrameTimingOverride() {}

    // Start of each frame: the player updates its time only when this answers 1.
    virtual int BeginFrameTiming() { return 1; }
};
