#pragma once
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

class Object;

// What a network view sends of one legacy animation state, in state-list order.
struct AnimationStateNetworkRecord
{
    uint8_t enabled;
    float weight;
    float time;
};

// Interface of the animation state network provider (installed by the Animation class initialise
// callback). The module that implements it declares the operations core code calls; core code
// reaches it through GetAnimationStateNetworkProviderSlot(); until the module installs its
// implementation this base answers, doing nothing.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
    // The number of states of an Animation component (0 for other objects).
    virtual int GetStateCount(Object& /*animation*/) { return 0; }
    // Fills `count` records from the first states; returns how many were filled.
    virtual int GetStates(Object& /*animation*/, AnimationStateNetworkRecord* /*records*/, int /*count*/) { return 0; }
    // Applies `count` records to the first states; returns how many were applied.
    virtual int SetStates(Object& /*animation*/, const AnimationStateNetworkRecord* /*records*/, int /*count*/)
    {
        return 0;
    }
};

EngineServiceSlot<IAnimationStateNetworkProvider>& GetAnimationStateNetworkProviderSlot();
