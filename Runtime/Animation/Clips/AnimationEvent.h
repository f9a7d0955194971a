#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class AnimationState;

// What an Animator hands along with an event it fires: the firing state's
// information (its fields are the Animator's; 28 bytes) and the clip's.
struct AnimatorStateInfo
{
    uint32_t m_Words[7];
};
static_assert(sizeof(AnimatorStateInfo) == 28, "the Animator's state information value");

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID; // 0 when the clip is not a live object
    float m_Weight;
};
static_assert(sizeof(AnimatorClipInfo) == 8, "instance ID and weight");

// A call of a script method, named by the event, at a time of a clip. The
// last three fields exist only while the event is dispatched and are never stored.
struct AnimationEvent
{
    float time = 0.0f; // seconds from the clip's start
    EngineString functionName;
    EngineString data; // the string argument
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0; // also the argument of enum parameters
    int32_t messageOptions = 0; // carried to scripts unchanged

    AnimationState* eventState = nullptr;              // the legacy state firing it, or none
    const AnimatorStateInfo* eventStateInfo = nullptr; // the firing Animator's state, or none
    const AnimatorClipInfo* eventClipInfo = nullptr;   // the firing Animator's clip, or none

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Orders events by time only (events at equal times keep no guaranteed
// order); times that are not numbers go last.
void SortAnimationEvents(AnimationEvent* first, AnimationEvent* last);
// The index at which an event at `time` joins a time-ordered list: after
// every earlier event, before every event at the same time (a time that is
// not a number joins at the end).
size_t FindAnimationEventInsertIndex(const AnimationEvent* events, size_t count, float time);
