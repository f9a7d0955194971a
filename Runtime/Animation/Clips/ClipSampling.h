#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class AnimationClip;
namespace Orvix
{
class GameObject;
class Component;
}

// Posing a game object with one clip at one moment, outside any playing
// animation (scripts' AnimationClip.SampleAnimation). Main thread.

// Maps a time into [start, stop] by the wrap mode: 1 and 8 clamp, 2 loops,
// 4 ping-pongs, others keep the time. A range of zero length samples its
// start under every mode.
float WrapClipTime(float time, float start, float stop, int wrapMode);

// Offers the clip to the game object's Animator first (through the installed
// hook); when none takes it, writes the clip's rotation, position, scale and
// float curves at the wrapped time into the objects they name below the game
// object. Curves that bind to nothing are passed over.
void SampleAnimation(Orvix::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);

// The Animator's own sampling: true when it sampled the clip. While the hook
// is empty every clip is sampled from its curves.
typedef bool (*AnimatorSampleMotionFunction)(Orvix::Component& animator, AnimationClip& clip, float time);
EngineHookSlot<AnimatorSampleMotionFunction>& GetAnimatorSampleMotionHook();
