#pragma once

// Interface of the animation state network provider (filled by the Animation class initialise callback). The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetAnimationStateNetworkProvider() and treats null as an absent module.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
};
