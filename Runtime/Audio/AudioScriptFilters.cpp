/*
 * Hangs script components' audio callbacks into an FMOD channel group as DSP units, and bypasses
 * or releases them later. The caller's vector is the record: an entry joins a component's instance
 * ID to its unit and its reader, and adding, bypassing and releasing work from it. FMOD then calls
 * the read callback, which passes each block to the scripting side. An entry owns both its handles
 * until the release function ends the unit, then the reader, and empties the vector.
 */
#include "Runtime/Audio/AudioScriptFilters.h"

#include <algorithm>
#include <cstring>

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/Component.h"
#include "Runtime/Scene/GameObject.h"

namespace
{
const char* const kAudioScriptFiltersSource = "Runtime/Audio/AudioScriptFilters";

// Runs on the kit's mixer thread: `out` holds the block, changed in place.
FMOD_RESULT ReadThroughScriptFilter(FMOD_DSP_STATE* state, float*, float* out, unsigned int length, int, int outchannels)
{
    // FMOD counts `length` in frames, so the float count is length times channels: 1024 stereo
    // frames are 2048 floats.
    GetScriptingServices().InvokeAudioFilterRead(state->plugindata, out, static_cast<size_t>(length) * outchannels, outchannels);
    return FMOD_OK;
}
}

void AddAudioScriptFilters(Orvix::GameObject& go, FMOD::ChannelGroup& group, std::vector<AudioScriptFilter>& filters)
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvix::Component& component = go.GetComponentAtIndex(i);
        if (!Object::IsDerivedFromClassID(component.GetClassID(), ClassID_MonoBehaviour))
            continue;
        const int componentID = component.GetInstanceID();
        // A component already listed keeps its unit, so calling this again adds only newcomers.
        if (std::any_of(filters.begin(), filters.end(), [componentID](const AudioScriptFilter& filter) { return filter.componentID == componentID; }))
            continue;
        void* reader = GetScriptingServices().CreateAudioFilterReader(component);
        if (reader == nullptr)
            continue;
        const Behaviour* behaviour = ObjectCast<Behaviour>(&component);
        const bool bypass = behaviour != nullptr && !behaviour->GetEnabled();
        FMOD_DSP_DESCRIPTION description;
        // Zeroing leaves the callbacks not set here null and the name terminated, as strncpy stops
        // one byte short.
        memset(&description, 0, sizeof(description));
        strncpy(description.name, "ScriptFilter", sizeof(description.name) - 1);
        description.read = &ReadThroughScriptFilter;
        description.userdata = reader;
        FMOD::DSP* unit = nullptr;
        if (!AUDIO_KIT_CALL(kAudioScriptFiltersSource, system->createDSP(&description, &unit)))
        {
            // Until push_back the reader belongs to this function, so each failing path must give
            // it back.
            GetScriptingServices().ReleaseAudioFilterReader(reader);
            continue;
        }
        // Bypass is set before the unit joins the group, so a disabled component does not filter a
        // first block.
        if (!AUDIO_KIT_CALL(kAudioScriptFiltersSource, unit->setBypass(bypass)) ||
            !AUDIO_KIT_CALL(kAudioScriptFiltersSource, group.addDSP(unit, nullptr)))
        {
            AUDIO_KIT_CALL(kAudioScriptFiltersSource, unit->release());
            GetScriptingServices().ReleaseAudioFilterReader(reader);
            continue;
        }
        filters.push_back(AudioScriptFilter{componentID, unit, reader});
    }
}

// Finds out by making a reader and releasing it at once; it needs neither the FMOD system nor a
// group.
bool HasAudioScriptFilterComponents(Orvix::GameObject& go)
{
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvix::Component& component = go.GetComponentAtIndex(i);
        if (!Object::IsDerivedFromClassID(component.GetClassID(), ClassID_MonoBehaviour))
            continue;
        if (void* reader = GetScriptingServices().CreateAudioFilterReader(component))
        {
            GetScriptingServices().ReleaseAudioFilterReader(reader);
            return true;
        }
    }
    return false;
}

void SetAudioScriptFilterBypass(std::vector<AudioScriptFilter>& filters, int componentID, bool bypass)
{
    for (const AudioScriptFilter& filter : filters)
        if (filter.componentID == componentID)
            AUDIO_KIT_CALL(kAudioScriptFiltersSource, filter.unit->setBypass(bypass));
}

void ReleaseAudioScriptFilters(std::vector<AudioScriptFilter>& filters)
{
    for (const AudioScriptFilter& filter : filters)
    {
        AUDIO_KIT_CALL(kAudioScriptFiltersSource, filter.unit->release());
        GetScriptingServices().ReleaseAudioFilterReader(filter.reader);
    }
    // An emptied list lets a later add make new units for the same components.
    filters.clear();
}
