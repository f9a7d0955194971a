#pragma once
#include <vector>

class AudioCustomFilter;
namespace FMOD
{
class ChannelGroup;
class DSP;
}
namespace Orvix
{
class GameObject;
}

// One unit of a game object's filter chain: a built-in filter's, or the one
// a script component's OnAudioFilterRead filters through.
struct AudioFilterUnit
{
    FMOD::DSP* dsp;
    AudioCustomFilter* custom; // the script component's filter; null for a built-in filter
};

// Logged when a source and a listener on one object both ask for a script filter's unit; the first keeps it.
inline const char* const kScriptFilterHasOneOwnerWarning =
    "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are instantiated "
    "separately, the custom script DSP filter components may only be used by either the AudioSource or AudioListener at a "
    "time. In this case it was attached to the AudioListener first, so it remains connected to this.";

// The units of `go`'s built-in filters and script components, in component
// order. With `createScriptDSPs` a script component's unit is made on demand
// (MonoBehaviour::GetAudioFilterDSP), otherwise only one that exists is taken.
// Main thread.
std::vector<AudioFilterUnit> CollectAudioFilterDSPs(Orvix::GameObject& go, bool createScriptDSPs);

// Whether the unit already sits in a chain.
bool IsAudioFilterUnitPlaced(FMOD::DSP& unit);

// Takes the unit out of wherever it is and puts it into `group`'s chain,
// below the units placed before it, so earlier components filter first.
// Kit errors are logged with `source`.
void PlaceAudioFilterUnit(FMOD::DSP& unit, FMOD::ChannelGroup& group, const char* source);
