// Internal calls of OrvixEngine.Audio.AudioMixer, AudioMixerSnapshot and
// AudioMixerGroup: find the native object, convert, call one mixer operation.

#include <cstdio>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// Lets managed scripts drive the native audio mixer through a table of internal calls. A call
// arrives with a typed managed reference, which NativeOrRaise turns into the native object; if
// that fails, a managed exception is raised and the body returns a neutral value without touching
// the mixer. Otherwise strings and arrays are copied into C++ form, one mixer operation runs and
// its result is converted back. The bodies keep no state between calls. They become reachable from
// managed code once the registrar at the end has handed its table over.
ScriptingObjectPtr ArrayObject(ScriptingArrayPtr array, size_t index)
{
    // The index is not tested here; the caller loops below GetScriptingArrayLength.
    return *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(array, index, sizeof(ScriptingObjectPtr)));
}
}

// --- AudioMixer -----------------------------------------------------------------------------------

ORVIX_BINDING_GET(AudioMixer, AudioMixer_Get_Custom_PropOutputAudioMixerGroup, ScriptingRef<AudioMixerGroup>,
                  ObjectToScriptingObject(native->GetOutputAudioMixerGroup()))
ORVIX_BINDING_SET(AudioMixer, AudioMixer_Set_Custom_PropOutputAudioMixerGroup, ScriptingRef<AudioMixerGroup>,
                  native->SetOutputAudioMixerGroup(ObjectCast<AudioMixerGroup>(ScriptingObjectToObject(value))))

ScriptingArrayOf<AudioMixerGroup> AudioMixer_CUSTOM_FindMatchingGroups(ScriptingRef<AudioMixer> self, ScriptingStringPtr subPath)
{
    AudioMixer* mixer = self.NativeOrRaise();
    if (mixer == nullptr)
        return nullptr;
    std::vector<AudioMixerGroup*> found;
    // The character pointer belongs to the string converted in this expression, so it serves for
    // this call only.
    mixer->FindMatchingGroups(ScriptingStringToCpp(subPath).c_str(), found);
    std::vector<ScriptingObjectPtr> managed;
    for (AudioMixerGroup* group : found)
        managed.push_back(ObjectToScriptingObject(group));
    // With no match the size passed is 0; the early null return is kept for a missing mixer, where
    // an exception has been raised as well.
    return CreateScriptingArray(managed.data(), managed.size(), GetScriptingClassOfClassID(ClassID_AudioMixerGroup));
}

ScriptingRef<AudioMixerSnapshot> AudioMixer_CUSTOM_FindSnapshot(ScriptingRef<AudioMixer> self, ScriptingStringPtr name)
{
    AudioMixer* mixer = self.NativeOrRaise();
    return mixer != nullptr ? ObjectToScriptingObject(mixer->FindSnapshot(ScriptingStringToCpp(name).c_str())) : nullptr;
}

// Every snapshot must be one of this mixer's, and the lists equally long;
// otherwise the call is reported and changes nothing.
void AudioMixer_CUSTOM_TransitionToSnapshots(ScriptingRef<AudioMixer> self, ScriptingArrayOf<AudioMixerSnapshot> snapshots, ScriptingArrayOf<float> weights, float timeToReach)
{
    AudioMixer* mixer = self.NativeOrRaise();
    if (mixer == nullptr)
        return;
    const size_t count = GetScriptingArrayLength(snapshots);
    std::vector<const AudioMixerSnapshot*> natives;
    for (size_t i = 0; i < count; ++i)
    {
        // A null element, a destroyed snapshot and an object of another class all come out as null
        // here, so one test below covers them.
        const AudioMixerSnapshot* snapshot = ObjectCast<AudioMixerSnapshot>(ScriptingObjectToObject(ArrayObject(snapshots, i)));
        // The null test must come first, since GetAudioMixer is called on the pointer. With three
        // snapshots and a foreign one at index 1, the loop reports it and returns before index 2
        // is read.
        if (snapshot == nullptr || snapshot->GetAudioMixer() != mixer)
        {
            char text[512];
            snprintf(text, sizeof(text), "Snapshot '%s' passed to AudioMixer.SetWeightedMix is not a snapshot from AudioMixer '%s'",
                     snapshot != nullptr ? snapshot->GetName() : "null", mixer->GetName());
            ErrorString(text);
            return;
        }
        natives.push_back(snapshot);
    }
    const size_t weightCount = GetScriptingArrayLength(weights);
    // Checked after the snapshots, so a call wrong in both ways reports the snapshot. Three
    // snapshots with two weights stop here; two empty lists pass, as 0 equals 0, and reach the
    // mixer as empty vectors.
    if (weightCount != count)
    {
        ErrorString("Number of items in name and weight lists don't match!");
        return;
    }
    // Same order as natives: values[i] is the weight given for natives[i].
    std::vector<float> values(weightCount);
    for (size_t i = 0; i < weightCount; ++i)
        values[i] = *static_cast<float*>(GetScriptingArrayElementPtr(weights, i, sizeof(float)));
    mixer->TransitionToSnapshots(natives, values, timeToReach);
}

// False means either that the mixer refused the call or that there was no mixer; only the second
// also raises the exception.
bool AudioMixer_CUSTOM_SetFloat(ScriptingRef<AudioMixer> self, ScriptingStringPtr name, float value)
{
    AudioMixer* mixer = self.NativeOrRaise();
    return mixer != nullptr && mixer->SetFloat(ScriptingStringToCpp(name).c_str(), value);
}

bool AudioMixer_CUSTOM_ClearFloat(ScriptingRef<AudioMixer> self, ScriptingStringPtr name)
{
    AudioMixer* mixer = self.NativeOrRaise();
    return mixer != nullptr && mixer->ClearFloat(ScriptingStringToCpp(name).c_str());
}

// Without a mixer the && stops before the lookup, so nothing is written through value.
bool AudioMixer_CUSTOM_GetFloat(ScriptingRef<AudioMixer> self, ScriptingStringPtr name, float* value)
{
    AudioMixer* mixer = self.NativeOrRaise();
    return mixer != nullptr && mixer->GetFloat(ScriptingStringToCpp(name).c_str(), value);
}

// --- AudioMixerSnapshot and AudioMixerGroup -------------------------------------------------------

ORVIX_BINDING_GET(AudioMixerSnapshot, AudioMixerSnapshot_Get_Custom_PropAudioMixer, ScriptingRef<AudioMixer>,
                  ObjectToScriptingObject(native->GetAudioMixer()))

// A snapshot whose mixer is gone has nothing to move: it is reported.
void AudioMixerSnapshot_CUSTOM_TransitionTo(ScriptingRef<AudioMixerSnapshot> self, float timeToReach)
{
    AudioMixerSnapshot* snapshot = self.NativeOrRaise();
    if (snapshot == nullptr)
        return;
    AudioMixer* mixer = snapshot->GetAudioMixer();
    // Unlike a missing snapshot, which raises a managed exception, this case is only logged
    // through ErrorString.
    if (mixer == nullptr)
    {
        char text[256];
        // snprintf cuts a long name to fit, leaving at most 255 characters and the terminator.
        snprintf(text, sizeof(text), "AudioMixerSnapshot %s has no AudioMixer", snapshot->GetName());
        ErrorString(text);
        return;
    }
    mixer->TransitionToSnapshot(snapshot, timeToReach);
}

ORVIX_BINDING_GET(AudioMixerGroup, AudioMixerGroup_Get_Custom_PropAudioMixer, ScriptingRef<AudioMixer>,
                  ObjectToScriptingObject(native->GetAudioMixer()))

void RegisterInternalCalls_OrvixEngineAudioMixer()
{
    // Static, so the entries are built on the first call and stay in place afterwards. Each entry
    // takes its signature from the body's C++ type, so changing a parameter here also changes what
    // is compared with the managed extern.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.Audio.AudioMixer", "outputAudioMixerGroup", AudioMixer_Get_Custom_PropOutputAudioMixerGroup,
                            AudioMixer_Set_Custom_PropOutputAudioMixerGroup),
        BindInternalCall("OrvixEngine.Audio.AudioMixer::FindMatchingGroups", &AudioMixer_CUSTOM_FindMatchingGroups),
        BindInternalCall("OrvixEngine.Audio.AudioMixer::FindSnapshot", &AudioMixer_CUSTOM_FindSnapshot),
        BindInternalCall("OrvixEngine.Audio.AudioMixer::TransitionToSnapshots", &AudioMixer_CUSTOM_TransitionToSnapshots),
        BindInternalCall("OrvixEngine.Audio.AudioMixer::SetFloat", &AudioMixer_CUSTOM_SetFloat),
        BindInternalCall("OrvixEngine.Audio.AudioMixer::ClearFloat", &AudioMixer_CUSTOM_ClearFloat),
        BindInternalCall("OrvixEngine.Audio.AudioMixer::GetFloat", &AudioMixer_CUSTOM_GetFloat),
        BindInternalCall("OrvixEngine.Audio.AudioMixerSnapshot::get_audioMixer", &AudioMixerSnapshot_Get_Custom_PropAudioMixer),
        BindInternalCall("OrvixEngine.Audio.AudioMixerSnapshot::TransitionTo", &AudioMixerSnapshot_CUSTOM_TransitionTo),
        BindInternalCall("OrvixEngine.Audio.AudioMixerGroup::get_audioMixer", &AudioMixerGroup_Get_Custom_PropAudioMixer),
    };
    // The property macro expands to a getter and a setter entry, so the count is 11 for ten
    // written rows; sizeof keeps it right when rows are added.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
