/*
 * Copies enabled flag, weight and time between an Animation's states and an array of network
 * records. Records match states by index alone, so both sides need the same states in the same
 * order. An object that is not an Animation, or a null array, yields 0.
 */
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"

#include <algorithm>

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"

namespace
{
// The records that fit the component's states.
int ClampedCount(Animation& animation, int count)
{
    // With four states, a count of 10 becomes 4 and a count of -3 becomes 0.
    return std::max(0, std::min(count, animation.GetStateCount()));
}
}

int AnimationStateNetworkProvider::GetStateCount(Object& object)
{
    Animation* animation = ObjectCast<Animation>(&object);
    return animation != nullptr ? animation->GetStateCount() : 0;
}

int AnimationStateNetworkProvider::GetStates(Object& object, AnimationStateNetworkRecord* records, int count)
{
    Animation* animation = ObjectCast<Animation>(&object);
    if (animation == nullptr || records == nullptr)
        return 0;
    const int n = ClampedCount(*animation, count);
    for (int i = 0; i < n; ++i)
    {
        const AnimationState& state = *animation->GetStateAtIndex(i);
        records[i].enabled = state.GetEnabled() ? 1 : 0;
        records[i].weight = state.GetWeight();
        // The state keeps its time as a double, so long running times lose precision here.
        records[i].time = static_cast<float>(state.GetTime());
    }
    return n;
}

int AnimationStateNetworkProvider::SetStates(Object& object, const AnimationStateNetworkRecord* records, int count)
{
    Animation* animation = ObjectCast<Animation>(&object);
    if (animation == nullptr || records == nullptr)
        return 0;
    const int n = ClampedCount(*animation, count);
    for (int i = 0; i < n; ++i)
    {
        AnimationState& state = *animation->GetStateAtIndex(i);
        state.SetEnabled(records[i].enabled != 0);
        state.SetWeight(records[i].weight);
        // Makes the state search its event cursor again, so events between the old and received
        // time do not fire.
        state.SetTime(records[i].time);
    }
    return n;
}
