#pragma once
#include <string>
#include "Tools/DataBuilder/Sources/SourceValue.h"

class AnimationClip;

// An AnimationClip of an asset file may give its animation as "clip": a
// sample rate, a loop flag, curves by path and property, and events. The
// builder writes it the way the Animator reads it: a muscle clip whose
// animated curves are streamed Hermite segments (one frame per key time,
// closed by the sentinel frame), whose curves that hold one value are
// constants, with one binding per property group identified by the CRC32 of
// its path.
//
// Fills the clip; false with the reason (naming the curve or event) when the
// source is not a clip: unknown keys, wrong types, keys out of time order,
// numbers that are not finite, an unknown property or class, a property given
// twice.
bool ReadAnimationClipSource(const SourceValue& source, AnimationClip& clip, std::string& problem);
