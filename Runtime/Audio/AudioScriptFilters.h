#pragma once
#include <vector>

namespace FMOD
{
class ChannelGroup;
class DSP;
}
namespace Orvix
{
class GameObject;
}

// A script component's OnAudioFilterRead as a unit of the kit: its mixer
// thread hands the method each block (ScriptingServices' filter reader).
struct AudioScriptFilter
{
    int componentID;
    FMOD::DSP* unit;
    void* reader; // the scripting side's (ScriptingServices::CreateAudioFilterReader)
};

// Adds a unit to `group` for each script component of `go` with the method
// that has none in `filters` yet, in component order: each new unit goes
// below the group's head, nearer the voices, so earlier components filter
// first. A unit starts bypassed while its component is disabled. Main thread.
void AddAudioScriptFilters(Orvix::GameObject& go, FMOD::ChannelGroup& group, std::vector<AudioScriptFilter>& filters);
// Whether a script component of `go` has the method (units or not).
bool HasAudioScriptFilterComponents(Orvix::GameObject& go);
// A disabled component's unit passes the block as it is.
void SetAudioScriptFilterBypass(std::vector<AudioScriptFilter>& filters, int componentID, bool bypass);
// The units' release waits for a block being mixed, so the readers are no
// longer called when they go.
void ReleaseAudioScriptFilters(std::vector<AudioScriptFilter>& filters);
