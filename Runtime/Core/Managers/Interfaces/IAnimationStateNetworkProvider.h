#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// Interface of the animation state network provider (installed by the Animation class initialise
// callback). The module that implements it declares the operations core code calls; core code
// reaches it through GetAnimationStateNetworkProviderSlot(); until the module installs its
// implementation this base answers, doing nothing.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
};

EngineServiceSlot<IAnimationStateNetworkProvider>& GetAnimationStateNetworkProviderSlot();
