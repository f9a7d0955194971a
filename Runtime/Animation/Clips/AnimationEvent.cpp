#include "Runtime/Animation/Clips/AnimationEvent.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

template<class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(data, "data");
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}
INSTANTIATE_OBJECT_TRANSFER(AnimationEvent)

namespace
{
// A time that is not a number goes after every number: a plain `<` is no
// ordering once NaN is among the times, and the sort may then run past the range.
bool AnimationEventTimeBefore(const AnimationEvent& a, const AnimationEvent& b)
{
    const bool aNaN = std::isnan(a.time), bNaN = std::isnan(b.time);
    if (aNaN || bNaN)
        return !aNaN && bNaN;
    return a.time < b.time;
}
}

void SortAnimationEvents(AnimationEvent* first, AnimationEvent* last)
{
    std::sort(first, last, AnimationEventTimeBefore);
}

size_t FindAnimationEventInsertIndex(const AnimationEvent* events, size_t count, float time)
{
    AnimationEvent probe;
    probe.time = time;
    const AnimationEvent* at = std::lower_bound(events, events + count, probe, AnimationEventTimeBefore);
    return static_cast<size_t>(at - events);
}
