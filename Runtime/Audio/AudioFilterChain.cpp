/*
 * Gathers the filter units on a game object in component order and moves single units into a
 * channel group's chain. AudioListener collects first, leaves built-in units that are already
 * placed, and places the rest one by one. Nothing is kept between calls.
 */
#include "Runtime/Audio/AudioFilterChain.h"

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"

std::vector<AudioFilterUnit> CollectAudioFilterDSPs(Orvix::GameObject& go, bool createScriptDSPs)
{
    std::vector<AudioFilterUnit> units;
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvix::Component& component = go.GetComponentAtIndex(i);
        if (AudioFilter* filter = ObjectCast<AudioFilter>(&component))
        {
            if (FMOD::DSP* dsp = filter->GetDSP())
                units.push_back(AudioFilterUnit{dsp, nullptr});
            continue;
        }
        // The scripting side answers for its own components only.
        FMOD::DSP* dsp = GetScriptingServices().GetAudioFilterDSP(component, createScriptDSPs);
        AudioCustomFilter* custom = AudioCustomFilter::FromDSP(dsp);
        // A unit without an AudioCustomFilter is dropped, so a null `custom` in the result marks a
        // built-in filter.
        if (dsp != nullptr && custom != nullptr)
            units.push_back(AudioFilterUnit{dsp, custom});
    }
    return units;
}

bool IsAudioFilterUnitPlaced(FMOD::DSP& unit)
{
    int outputs = 0;
    // A failed query counts as not placed.
    return unit.getNumOutputs(&outputs) == FMOD_OK && outputs > 0;
}

void PlaceAudioFilterUnit(FMOD::DSP& unit, FMOD::ChannelGroup& group, const char* source)
{
    AUDIO_KIT_CALL(source, unit.remove());
    // Tried even when the removal failed; both results are only logged.
    AUDIO_KIT_CALL(source, group.addDSP(&unit, nullptr));
}
