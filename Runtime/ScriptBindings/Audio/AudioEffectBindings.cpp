// Internal calls of OrvixEngine's built-in audio filters, AudioReverbZone
// and Microphone. Filter setters store the value unclamped and send the
// filter's parameters again; zone setters store, bring every value into
// range and send the zone to its reverb.

#include "Runtime/Audio/AudioBuiltInFilters.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// A float field of a filter: the setter stores and re-sends.
// A zone field: the setter stores, checks every value and re-sends.

ORVIX_BINDING_GET(AudioLowPassFilter, AudioLowPassFilter_Get_Custom_Prop_cutoffFrequency, float,
                  native->m_CutoffFrequency)
ORVIX_BINDING_SET(AudioLowPassFilter, AudioLowPassFilter_Set_Custom_Prop_cutoffFrequency, float,
                  native->m_CutoffFrequency = value; native->Update())
ORVIX_BINDING_GET(AudioLowPassFilter, AudioLowPassFilter_Get_Custom_Prop_lowpassResonanceQ, float,
                  native->m_LowpassResonanceQ)
ORVIX_BINDING_SET(AudioLowPassFilter, AudioLowPassFilter_Set_Custom_Prop_lowpassResonanceQ, float,
                  native->m_LowpassResonanceQ = value; native->Update())
ORVIX_BINDING_GET(AudioHighPassFilter, AudioHighPassFilter_Get_Custom_Prop_cutoffFrequency, float,
                  native->m_CutoffFrequency)
ORVIX_BINDING_SET(AudioHighPassFilter, AudioHighPassFilter_Set_Custom_Prop_cutoffFrequency, float,
                  native->m_CutoffFrequency = value; native->Update())
ORVIX_BINDING_GET(AudioHighPassFilter, AudioHighPassFilter_Get_Custom_Prop_highpassResonanceQ, float,
                  native->m_HighpassResonanceQ)
ORVIX_BINDING_SET(AudioHighPassFilter, AudioHighPassFilter_Set_Custom_Prop_highpassResonanceQ, float,
                  native->m_HighpassResonanceQ = value; native->Update())
ORVIX_BINDING_GET(AudioDistortionFilter, AudioDistortionFilter_Get_Custom_Prop_distortionLevel, float,
                  native->m_DistortionLevel)
ORVIX_BINDING_SET(AudioDistortionFilter, AudioDistortionFilter_Set_Custom_Prop_distortionLevel, float,
                  native->m_DistortionLevel = value; native->Update())
ORVIX_BINDING_GET(AudioEchoFilter, AudioEchoFilter_Get_Custom_Prop_decayRatio, float, native->m_DecayRatio)
ORVIX_BINDING_SET(AudioEchoFilter, AudioEchoFilter_Set_Custom_Prop_decayRatio, float,
                  native->m_DecayRatio = value; native->Update())
ORVIX_BINDING_GET(AudioEchoFilter, AudioEchoFilter_Get_Custom_Prop_dryMix, float, native->m_DryMix)
ORVIX_BINDING_SET(AudioEchoFilter, AudioEchoFilter_Set_Custom_Prop_dryMix, float,
                  native->m_DryMix = value; native->Update())
ORVIX_BINDING_GET(AudioEchoFilter, AudioEchoFilter_Get_Custom_Prop_wetMix, float, native->m_WetMix)
ORVIX_BINDING_SET(AudioEchoFilter, AudioEchoFilter_Set_Custom_Prop_wetMix, float,
                  native->m_WetMix = value; native->Update())
ORVIX_BINDING_GET(AudioChorusFilter, AudioChorusFilter_Get_Custom_Prop_dryMix, float, native->m_DryMix)
ORVIX_BINDING_SET(AudioChorusFilter, AudioChorusFilter_Set_Custom_Prop_dryMix, float,
                  native->m_DryMix = value; native->Update())
ORVIX_BINDING_GET(AudioChorusFilter, AudioChorusFilter_Get_Custom_Prop_wetMix1, float, native->m_WetMix1)
ORVIX_BINDING_SET(AudioChorusFilter, AudioChorusFilter_Set_Custom_Prop_wetMix1, float,
                  native->m_WetMix1 = value; native->Update())
ORVIX_BINDING_GET(AudioChorusFilter, AudioChorusFilter_Get_Custom_Prop_wetMix2, float, native->m_WetMix2)
ORVIX_BINDING_SET(AudioChorusFilter, AudioChorusFilter_Set_Custom_Prop_wetMix2, float,
                  native->m_WetMix2 = value; native->Update())
ORVIX_BINDING_GET(AudioChorusFilter, AudioChorusFilter_Get_Custom_Prop_wetMix3, float, native->m_WetMix3)
ORVIX_BINDING_SET(AudioChorusFilter, AudioChorusFilter_Set_Custom_Prop_wetMix3, float,
                  native->m_WetMix3 = value; native->Update())
ORVIX_BINDING_GET(AudioChorusFilter, AudioChorusFilter_Get_Custom_Prop_delay, float, native->m_Delay)
ORVIX_BINDING_SET(AudioChorusFilter, AudioChorusFilter_Set_Custom_Prop_delay, float,
                  native->m_Delay = value; native->Update())
ORVIX_BINDING_GET(AudioChorusFilter, AudioChorusFilter_Get_Custom_Prop_rate, float, native->m_Rate)
ORVIX_BINDING_SET(AudioChorusFilter, AudioChorusFilter_Set_Custom_Prop_rate, float,
                  native->m_Rate = value; native->Update())
ORVIX_BINDING_GET(AudioChorusFilter, AudioChorusFilter_Get_Custom_Prop_depth, float, native->m_Depth)
ORVIX_BINDING_SET(AudioChorusFilter, AudioChorusFilter_Set_Custom_Prop_depth, float,
                  native->m_Depth = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_dryLevel, float, native->m_DryLevel)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_dryLevel, float,
                  native->m_DryLevel = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_room, float, native->m_Room)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_room, float,
                  native->m_Room = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_roomHF, float, native->m_RoomHF)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_roomHF, float,
                  native->m_RoomHF = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_roomRolloff, float, native->m_RoomRolloff)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_roomRolloff, float,
                  native->m_RoomRolloff = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_decayTime, float, native->m_DecayTime)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_decayTime, float,
                  native->m_DecayTime = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_decayHFRatio, float, native->m_DecayHFRatio)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_decayHFRatio, float,
                  native->m_DecayHFRatio = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_reflectionsLevel, float,
                  native->m_ReflectionsLevel)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_reflectionsLevel, float,
                  native->m_ReflectionsLevel = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_reflectionsDelay, float,
                  native->m_ReflectionsDelay)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_reflectionsDelay, float,
                  native->m_ReflectionsDelay = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_reverbLevel, float, native->m_ReverbLevel)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_reverbLevel, float,
                  native->m_ReverbLevel = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_reverbDelay, float, native->m_ReverbDelay)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_reverbDelay, float,
                  native->m_ReverbDelay = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_diffusion, float, native->m_Diffusion)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_diffusion, float,
                  native->m_Diffusion = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_density, float, native->m_Density)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_density, float,
                  native->m_Density = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_hfReference, float, native->m_HFReference)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_hfReference, float,
                  native->m_HFReference = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_roomLF, float, native->m_RoomLF)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_roomLF, float,
                  native->m_RoomLF = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_lfReference, float, native->m_LFReference)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_lfReference, float,
                  native->m_LFReference = value; native->Update())
ORVIX_BINDING_GET(AudioReverbFilter, AudioReverbFilter_Get_Custom_Prop_reverbPreset,
                  ScriptingEnum<ManagedEnum::AudioReverbPreset>, native->m_ReverbPreset)
ORVIX_BINDING_SET(AudioReverbFilter, AudioReverbFilter_Set_Custom_Prop_reverbPreset,
                  ScriptingEnum<ManagedEnum::AudioReverbPreset>, native->SetReverbPreset(value))

// Whole milliseconds, toward zero; a negative delay is 0.
unsigned int EchoDelayOf(float value)
{
    // Written as a negated test so that NaN is caught together with zero and negative values: each
    // comparison with NaN is false, so value <= 0.0f would let it through. Converting NaN or a
    // value of -1 or below to unsigned is undefined behaviour in C++, so they have to leave here,
    // before the cast. For example -5 and NaN both give 0, while 0.4 passes this test and becomes
    // 0 through the cast below.
    if (!(value > 0.0f))
        return 0;
    // A float has 24 significant bits, so the literal 4294967295.0f is really 4294967296, one more
    // than a 32-bit unsigned int can hold. The largest float below it is 4294967040, which fits,
    // so >= sends exactly the values that do not fit, infinity included, to the top value and
    // leaves the cast with a valid input. For example 500.9 becomes 500 and 1e10 becomes
    // 0xFFFFFFFF.
    return value >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<unsigned int>(value);
}
// The echo delay stands apart from the plain float fields above because it is held as a whole
// number, so a script can read back something other than what it wrote: 250.7 is stored as 250 and
// read as 250, -3 is read as 0, and infinity is stored as 0xFFFFFFFF and read as 4294967296, the
// nearest float. The setter stores before it calls Update, since Update takes no argument and can
// find the new delay only in the field.
ORVIX_BINDING_GET(AudioEchoFilter, AudioEchoFilter_Get_Custom_Prop_delay, float, static_cast<float>(native->m_Delay))
ORVIX_BINDING_SET(AudioEchoFilter, AudioEchoFilter_Set_Custom_Prop_delay, float, native->m_Delay = EchoDelayOf(value);
                  native->Update())

// Not a setting of this chorus: reads 0, and neither side looks at the object.
float AudioChorusFilter_Get_Custom_Prop_feedback(ScriptingRef<AudioChorusFilter>) { return 0.0f; }
// The value is dropped, so a script that writes 0.5 here still reads 0 afterwards, and no Update
// is sent because no parameter has changed. The pair is written as plain functions, not with the
// binding macros, as there is no native field to reach. Both must stay as long as the table below
// binds the feedback property to them.
void AudioChorusFilter_Set_Custom_Prop_feedback(ScriptingRef<AudioChorusFilter>, float) {}

// Distances and the preset go through the zone's own accessors; the other zone settings are
// written straight to the field. For those the order matters: VerifyValues has to run after the
// store, to see the new value, and before SetFMODValues, or a value out of range would be sent to
// the reverb. A read can therefore differ from the last write: a reflectionsDelay set to 0.5 ends
// up within 0..0.3. Room, roomHF and roomLF are int here but float on AudioReverbFilter, so the
// two sets of bindings cannot be swapped.
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_minDistance, float, native->GetMinDistance())
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_minDistance, float, native->SetMinDistance(value))
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_maxDistance, float, native->GetMaxDistance())
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_maxDistance, float, native->SetMaxDistance(value))
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_reverbPreset,
                  ScriptingEnum<ManagedEnum::AudioReverbPreset>, native->GetReverbPreset())
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_reverbPreset,
                  ScriptingEnum<ManagedEnum::AudioReverbPreset>, native->SetReverbPreset(value))
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_room, int, native->m_Room)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_room, int, native->m_Room = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_roomHF, int, native->m_RoomHF)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_roomHF, int, native->m_RoomHF = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_roomLF, int, native->m_RoomLF)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_roomLF, int, native->m_RoomLF = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_reflections, int, native->m_Reflections)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_reflections, int, native->m_Reflections = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_reverb, int, native->m_Reverb)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_reverb, int, native->m_Reverb = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_decayTime, float, native->m_DecayTime)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_decayTime, float, native->m_DecayTime = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_decayHFRatio, float, native->m_DecayHFRatio)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_decayHFRatio, float, native->m_DecayHFRatio = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_HFReference, float, native->m_HFReference)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_HFReference, float, native->m_HFReference = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_LFReference, float, native->m_LFReference)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_LFReference, float, native->m_LFReference = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_roomRolloffFactor, float,
                  native->m_RoomRolloffFactor)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_roomRolloffFactor, float,
                  native->m_RoomRolloffFactor = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_diffusion, float, native->m_Diffusion)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_diffusion, float, native->m_Diffusion = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_density, float, native->m_Density)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_density, float, native->m_Density = value;
                  native->VerifyValues(); native->SetFMODValues())
// The two delays are fractions of a second (0..0.3 and 0..0.1): kept as given, then brought into range.
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_reflectionsDelay, float, native->m_ReflectionsDelay)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_reflectionsDelay, float,
                  native->m_ReflectionsDelay = value;
                  native->VerifyValues(); native->SetFMODValues())
ORVIX_BINDING_GET(AudioReverbZone, AudioReverbZone_Get_Custom_Prop_reverbDelay, float, native->m_ReverbDelay)
ORVIX_BINDING_SET(AudioReverbZone, AudioReverbZone_Set_Custom_Prop_reverbDelay, float, native->m_ReverbDelay = value;
                  native->VerifyValues(); native->SetFMODValues())

// --- Microphone -----------------------------------------------------------------------------

int DeviceOf(AudioManager& manager, ScriptingStringPtr name)
{
    // A null name is replaced by a literal before the lookup, so ScriptingStringToUtf8 is not
    // called on null. The converted text is created and used within one expression and so lives
    // until the lookup returns; keeping just its c_str() in a variable first could leave a pointer
    // to freed text. The Microphone calls that take a name resolve it here each time, so no device
    // id is kept between calls.
    return manager.GetMicrophoneDeviceIDFromName(name != nullptr ? ScriptingStringToUtf8(name).c_str() : "");
}

// Turns the device name into an id, asks the audio manager to record, and hands the resulting clip
// back as a script object. The script gets null in two cases it cannot tell apart: there is no
// audio manager, or StartRecording returned no clip. Length and frequency are not checked here, so
// any limits on them are up to the manager.
ScriptingRef<AudioClip> Microphone_CUSTOM_Start(ScriptingStringPtr deviceName, bool loop, int lengthSec, int frequency)
{
    // The manager is fetched again on each call and not cached, so these bindings hold no pointer
    // that could outlive it. The result can be null, and each Microphone function here handles
    // that itself.
    AudioManager* manager = GetAudioManagerPtr();
    // This must come before the name is resolved, because DeviceOf takes the manager by reference
    // and the call below dereferences the pointer to supply it.
    if (manager == nullptr)
        return nullptr;
    // DeviceOf is an argument, so the name is resolved to an id before StartRecording is entered.
    // Both steps use the same manager, which matters because the id is that manager's answer to
    // the name.
    AudioClip* clip = manager->StartRecording(DeviceOf(*manager, deviceName), loop, lengthSec, frequency);
    // A null clip is turned into a null reference here, so the conversion to a script object only
    // sees a real clip.
    return clip != nullptr ? ObjectToScriptingObject(clip) : nullptr;
}

// Stops recording on the device with the given name. It returns nothing, so a script cannot learn
// from this call whether there was anything to stop; IsRecording is the call that answers that.
void Microphone_CUSTOM_End(ScriptingStringPtr deviceName)
{
    // Declaring the pointer in the condition limits it to the guarded statement. With no manager
    // the name is not even resolved and the call does nothing.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->EndRecording(DeviceOf(*manager, deviceName));
}

// Builds the array of device names in three steps: the manager fills a list of std::string, each
// one is converted to an EngineString, and that block is turned into a script array. Nothing is
// cached, so each read of the property asks the manager again and builds the array anew. Scripts
// that read it in a loop pay for that on every pass.
ScriptingArrayOf<ScriptingStringPtr> Microphone_Get_Custom_PropDevices()
{
    // Declared outside the guard so that it also exists, empty, when there is no manager. The
    // steps below then run unchanged on zero names, and that case needs no return of its own.
    std::vector<std::string> names;
    // GetRecordDevices hands its result back through the vector passed in, so the names are
    // available only after this statement.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetRecordDevices(names);
    // A second list is needed because the array builder is given a pointer to consecutive
    // EngineString objects, and the manager supplies std::string.
    std::vector<EngineString> texts;
    // Order and duplicates are kept, so entry i of the script array belongs to entry i of the
    // manager's list; two devices that share a name show up as two equal entries. Only a pointer
    // to zero-terminated text is passed on, not a length, so a name holding a zero character would
    // be cut there. The loop variable is a reference, which avoids copying each string once more.
    for (const std::string& name : names)
        texts.push_back(EngineString(name.c_str()));
    // The pointer and the count must come from the same vector and be taken after the last
    // push_back, since growing the vector can move its storage. For an empty vector data() may be
    // null, and the count of 0 is then what says that there is nothing to read.
    return StringsToScriptingArray(texts.data(), texts.size());
}

// Answers for the one named device, not for the microphone system as a whole. False also covers
// the case of no audio manager, so it does not prove that the device exists or could record.
bool Microphone_CUSTOM_IsRecording(ScriptingStringPtr deviceName)
{
    // The pointer is kept in a local because the line below uses it three times: for the null
    // test, for the name lookup and for the question itself.
    AudioManager* manager = GetAudioManagerPtr();
    // The order of the two operands matters: && stops at a null manager, so neither the
    // dereference for DeviceOf nor the call to IsRecording is reached. Swapping them would
    // dereference null when audio is missing.
    return manager != nullptr && manager->IsRecording(DeviceOf(*manager, deviceName));
}

// Passes on the manager's record position for the named device. With no manager the answer is 0,
// which is an ordinary position too, so a script that needs to know whether recording is running
// should ask IsRecording and not compare this with 0.
int Microphone_CUSTOM_GetPosition(ScriptingStringPtr deviceName)
{
    // As in IsRecording, no state is carried over from Start: the device is found again from its
    // name, so a script must pass the same name to each call that concerns one recording.
    AudioManager* manager = GetAudioManagerPtr();
    // Only the chosen side of the conditional is evaluated, so with a null manager neither the
    // name lookup nor the position query runs.
    return manager != nullptr ? manager->GetRecordPosition(DeviceOf(*manager, deviceName)) : 0;
}

// Gives two results through pointers, which must both be valid because they are written before
// anything else happens. Zeroing them first gives the caller defined values, 0 and 0, when there
// is no audio manager; without that, its variables would keep whatever they held before the call.
void Microphone_CUSTOM_GetDeviceCaps(ScriptingStringPtr deviceName, int* minFreq, int* maxFreq)
{
    *minFreq = 0;
    *maxFreq = 0;
    // The manager gets the caller's own pointers and can overwrite the zeros directly, with no
    // copy in between. Both are int*, so swapping the minimum and the maximum would still compile
    // and would silently exchange the two results.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetMicrophoneDeviceCaps(DeviceOf(*manager, deviceName), minFreq, maxFreq);
}
}

// Hands the functions above to the scripting layer. They sit in an unnamed namespace and cannot be
// named from another source file, so the table here is how they become reachable. A new binding
// therefore takes two edits: the function above and an entry below. Without the entry, nothing in
// this code connects the function to a script name.
void RegisterInternalCalls_OrvixEngineAudioEffects()
{
    // Being static, the table stays valid after this function returns, so a pointer to it does not
    // dangle if the receiver keeps it. Property entries name the getter first and the setter
    // second. The names are plain strings that the compiler cannot check, and case counts: the
    // reverb filter has hfReference and lfReference, while the zone has HFReference and
    // LFReference. The devices property is bound by hand as get_devices because it has a getter
    // and no setter.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioLowPassFilter", "cutoffFrequency",
                            AudioLowPassFilter_Get_Custom_Prop_cutoffFrequency, AudioLowPassFilter_Set_Custom_Prop_cutoffFrequency),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioLowPassFilter", "lowpassResonanceQ",
                            AudioLowPassFilter_Get_Custom_Prop_lowpassResonanceQ, AudioLowPassFilter_Set_Custom_Prop_lowpassResonanceQ),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioHighPassFilter", "cutoffFrequency",
                            AudioHighPassFilter_Get_Custom_Prop_cutoffFrequency, AudioHighPassFilter_Set_Custom_Prop_cutoffFrequency),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioHighPassFilter", "highpassResonanceQ",
                            AudioHighPassFilter_Get_Custom_Prop_highpassResonanceQ, AudioHighPassFilter_Set_Custom_Prop_highpassResonanceQ),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioDistortionFilter", "distortionLevel",
                            AudioDistortionFilter_Get_Custom_Prop_distortionLevel, AudioDistortionFilter_Set_Custom_Prop_distortionLevel),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioEchoFilter", "delay", AudioEchoFilter_Get_Custom_Prop_delay,
                            AudioEchoFilter_Set_Custom_Prop_delay),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioEchoFilter", "decayRatio", AudioEchoFilter_Get_Custom_Prop_decayRatio,
                            AudioEchoFilter_Set_Custom_Prop_decayRatio),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioEchoFilter", "dryMix", AudioEchoFilter_Get_Custom_Prop_dryMix,
                            AudioEchoFilter_Set_Custom_Prop_dryMix),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioEchoFilter", "wetMix", AudioEchoFilter_Get_Custom_Prop_wetMix,
                            AudioEchoFilter_Set_Custom_Prop_wetMix),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioChorusFilter", "dryMix", AudioChorusFilter_Get_Custom_Prop_dryMix,
                            AudioChorusFilter_Set_Custom_Prop_dryMix),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioChorusFilter", "wetMix1", AudioChorusFilter_Get_Custom_Prop_wetMix1,
                            AudioChorusFilter_Set_Custom_Prop_wetMix1),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioChorusFilter", "wetMix2", AudioChorusFilter_Get_Custom_Prop_wetMix2,
                            AudioChorusFilter_Set_Custom_Prop_wetMix2),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioChorusFilter", "wetMix3", AudioChorusFilter_Get_Custom_Prop_wetMix3,
                            AudioChorusFilter_Set_Custom_Prop_wetMix3),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioChorusFilter", "delay", AudioChorusFilter_Get_Custom_Prop_delay,
                            AudioChorusFilter_Set_Custom_Prop_delay),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioChorusFilter", "rate", AudioChorusFilter_Get_Custom_Prop_rate,
                            AudioChorusFilter_Set_Custom_Prop_rate),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioChorusFilter", "depth", AudioChorusFilter_Get_Custom_Prop_depth,
                            AudioChorusFilter_Set_Custom_Prop_depth),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioChorusFilter", "feedback", AudioChorusFilter_Get_Custom_Prop_feedback,
                            AudioChorusFilter_Set_Custom_Prop_feedback),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "reverbPreset",
                            AudioReverbFilter_Get_Custom_Prop_reverbPreset, AudioReverbFilter_Set_Custom_Prop_reverbPreset),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "dryLevel", AudioReverbFilter_Get_Custom_Prop_dryLevel,
                            AudioReverbFilter_Set_Custom_Prop_dryLevel),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "room", AudioReverbFilter_Get_Custom_Prop_room,
                            AudioReverbFilter_Set_Custom_Prop_room),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "roomHF", AudioReverbFilter_Get_Custom_Prop_roomHF,
                            AudioReverbFilter_Set_Custom_Prop_roomHF),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "roomRolloff",
                            AudioReverbFilter_Get_Custom_Prop_roomRolloff, AudioReverbFilter_Set_Custom_Prop_roomRolloff),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "decayTime", AudioReverbFilter_Get_Custom_Prop_decayTime,
                            AudioReverbFilter_Set_Custom_Prop_decayTime),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "decayHFRatio",
                            AudioReverbFilter_Get_Custom_Prop_decayHFRatio, AudioReverbFilter_Set_Custom_Prop_decayHFRatio),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "reflectionsLevel",
                            AudioReverbFilter_Get_Custom_Prop_reflectionsLevel, AudioReverbFilter_Set_Custom_Prop_reflectionsLevel),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "reflectionsDelay",
                            AudioReverbFilter_Get_Custom_Prop_reflectionsDelay, AudioReverbFilter_Set_Custom_Prop_reflectionsDelay),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "reverbLevel",
                            AudioReverbFilter_Get_Custom_Prop_reverbLevel, AudioReverbFilter_Set_Custom_Prop_reverbLevel),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "reverbDelay",
                            AudioReverbFilter_Get_Custom_Prop_reverbDelay, AudioReverbFilter_Set_Custom_Prop_reverbDelay),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "diffusion", AudioReverbFilter_Get_Custom_Prop_diffusion,
                            AudioReverbFilter_Set_Custom_Prop_diffusion),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "density", AudioReverbFilter_Get_Custom_Prop_density,
                            AudioReverbFilter_Set_Custom_Prop_density),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "hfReference",
                            AudioReverbFilter_Get_Custom_Prop_hfReference, AudioReverbFilter_Set_Custom_Prop_hfReference),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "roomLF", AudioReverbFilter_Get_Custom_Prop_roomLF,
                            AudioReverbFilter_Set_Custom_Prop_roomLF),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbFilter", "lfReference",
                            AudioReverbFilter_Get_Custom_Prop_lfReference, AudioReverbFilter_Set_Custom_Prop_lfReference),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "minDistance", AudioReverbZone_Get_Custom_Prop_minDistance,
                            AudioReverbZone_Set_Custom_Prop_minDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "maxDistance", AudioReverbZone_Get_Custom_Prop_maxDistance,
                            AudioReverbZone_Set_Custom_Prop_maxDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "reverbPreset", AudioReverbZone_Get_Custom_Prop_reverbPreset,
                            AudioReverbZone_Set_Custom_Prop_reverbPreset),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "room", AudioReverbZone_Get_Custom_Prop_room,
                            AudioReverbZone_Set_Custom_Prop_room),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "roomHF", AudioReverbZone_Get_Custom_Prop_roomHF,
                            AudioReverbZone_Set_Custom_Prop_roomHF),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "roomLF", AudioReverbZone_Get_Custom_Prop_roomLF,
                            AudioReverbZone_Set_Custom_Prop_roomLF),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "reflections", AudioReverbZone_Get_Custom_Prop_reflections,
                            AudioReverbZone_Set_Custom_Prop_reflections),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "reverb", AudioReverbZone_Get_Custom_Prop_reverb,
                            AudioReverbZone_Set_Custom_Prop_reverb),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "decayTime", AudioReverbZone_Get_Custom_Prop_decayTime,
                            AudioReverbZone_Set_Custom_Prop_decayTime),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "decayHFRatio", AudioReverbZone_Get_Custom_Prop_decayHFRatio,
                            AudioReverbZone_Set_Custom_Prop_decayHFRatio),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "HFReference", AudioReverbZone_Get_Custom_Prop_HFReference,
                            AudioReverbZone_Set_Custom_Prop_HFReference),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "LFReference", AudioReverbZone_Get_Custom_Prop_LFReference,
                            AudioReverbZone_Set_Custom_Prop_LFReference),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "roomRolloffFactor",
                            AudioReverbZone_Get_Custom_Prop_roomRolloffFactor, AudioReverbZone_Set_Custom_Prop_roomRolloffFactor),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "diffusion", AudioReverbZone_Get_Custom_Prop_diffusion,
                            AudioReverbZone_Set_Custom_Prop_diffusion),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "density", AudioReverbZone_Get_Custom_Prop_density,
                            AudioReverbZone_Set_Custom_Prop_density),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "reflectionsDelay",
                            AudioReverbZone_Get_Custom_Prop_reflectionsDelay, AudioReverbZone_Set_Custom_Prop_reflectionsDelay),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioReverbZone", "reverbDelay", AudioReverbZone_Get_Custom_Prop_reverbDelay,
                            AudioReverbZone_Set_Custom_Prop_reverbDelay),
        BindInternalCall("OrvixEngine.Microphone::Start", &Microphone_CUSTOM_Start),
        BindInternalCall("OrvixEngine.Microphone::End", &Microphone_CUSTOM_End),
        BindInternalCall("OrvixEngine.Microphone::get_devices", &Microphone_Get_Custom_PropDevices),
        BindInternalCall("OrvixEngine.Microphone::IsRecording", &Microphone_CUSTOM_IsRecording),
        BindInternalCall("OrvixEngine.Microphone::GetPosition", &Microphone_CUSTOM_GetPosition),
        BindInternalCall("OrvixEngine.Microphone::GetDeviceCaps", &Microphone_CUSTOM_GetDeviceCaps),
    };
    // The count is worked out from the array itself, so added or removed entries are picked up
    // without a number to maintain: a table of 160 bytes with 16-byte entries would give 10. This
    // holds only while kEntries is a real array in this scope; on a pointer, sizeof would give the
    // size of the pointer and the count would be wrong.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
