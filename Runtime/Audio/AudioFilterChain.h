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
