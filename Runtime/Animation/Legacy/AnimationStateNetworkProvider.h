#pragma once
#include "Runtime/Core/Managers/Interfaces/IAnimationStateNetworkProvider.h"

// Reads and writes the legacy states of an Animation component for network
// views. The count a caller passes comes from the network: it is clamped to
// the component's states.
class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetStateCount(Object& animation) override;
    int GetStates(Object& animation, AnimationStateNetworkRecord* records, int count) override;
    int SetStates(Object& animation, const AnimationStateNetworkRecord* records, int count) override;
};
