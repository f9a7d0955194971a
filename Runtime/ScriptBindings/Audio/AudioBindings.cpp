// Internal calls of OrvixEngine.AudioSource, AudioListener and AudioClip. A
// managed object whose native object is gone raises the null-reference
// exception; the listener's static members work on the audio manager.

#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// Delayed Play counts samples at this rate.
const double kLegacyDelayRate = 44100.0;

// The elements of a managed float array; null and 0 for a null or empty one.
float* FloatElements(ScriptingArrayPtr array, size_t* count)
{
    *count = GetScriptingArrayLength(array);
    // Points straight into the managed array, so what the kit writes there is what the script
    // sees, without a copy back. The length is tested first because an empty array has no element
    // 0 to point at.
    return *count != 0 ? static_cast<float*>(GetScriptingArrayElementPtr(array, 0, sizeof(float))) : nullptr;
}

// Logs the error shared by the removed settings minVolume, maxVolume and rolloffFactor; the name
// is the managed property's name as the script author knows it.
void ReportRemovedSetting(const char* name)
{
    // The fixed words take 73 characters and the longest name passed, rolloffFactor, 13, so the
    // text fits with room to spare; snprintf would cut a longer one short.
    char text[160];
    snprintf(text, sizeof(text), "%s is not supported anymore. Use min-, maxDistance and rolloffMode instead.", name);
    ErrorString(text);
}
}

// --- AudioSource --------------------------------------------------------------------------------

ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropVolume, float, native->GetVolume())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropVolume, float, native->SetVolume(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropPitch, float, native->GetPitch())
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropTime, float, native->GetTime())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropTime, float, native->SetTime(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropTimeSamples, int, native->GetTimeSamples())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropTimeSamples, int, native->SetTimeSamples(static_cast<unsigned int>(value)))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropClip, ScriptingRef<AudioClip>,
                  ObjectToScriptingObject(native->GetAudioClip()))
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropClip, ScriptingRef<AudioClip>, native->SetAudioClip(value.Native()))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropOutputAudioMixerGroup, ScriptingRef<AudioMixerGroup>,
                  ObjectToScriptingObject(native->GetOutputAudioMixerGroup()))
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropOutputAudioMixerGroup, ScriptingRef<AudioMixerGroup>,
                  native->SetOutputAudioMixerGroup(ScriptingObjectToObject(value)))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropLoop, bool, native->GetLoop())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropLoop, bool, native->SetLoop(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropIgnoreListenerVolume, bool, native->GetIgnoreListenerVolume())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropIgnoreListenerVolume, bool, native->SetIgnoreListenerVolume(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropPlayOnAwake, bool, native->GetPlayOnAwake())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropPlayOnAwake, bool, native->SetPlayOnAwake(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropIgnoreListenerPause, bool, native->GetIgnoreListenerPause())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropIgnoreListenerPause, bool, native->SetIgnoreListenerPause(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropVelocityUpdateMode, ScriptingEnum<ManagedEnum::AudioVelocityUpdateMode>, native->GetVelocityUpdateMode())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropVelocityUpdateMode, ScriptingEnum<ManagedEnum::AudioVelocityUpdateMode>, native->SetVelocityUpdateMode(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropPanStereo, float, native->GetPan())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropPanStereo, float, native->SetPan(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropSpatialBlend, float, native->GetSpatialBlend())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropSpatialBlend, float, native->SetSpatialBlend(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropReverbZoneMix, float, native->GetReverbZoneMix())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropReverbZoneMix, float, native->SetReverbZoneMix(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropBypassEffects, bool, native->GetBypassEffects())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropBypassEffects, bool, native->SetBypassEffects(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropBypassListenerEffects, bool, native->GetBypassListenerEffects())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropBypassListenerEffects, bool, native->SetBypassListenerEffects(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropBypassReverbZones, bool, native->GetBypassReverbZones())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropBypassReverbZones, bool, native->SetBypassReverbZones(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropDopplerLevel, float, native->GetDopplerLevel())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropDopplerLevel, float, native->SetDopplerLevel(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropSpread, float, native->GetSpread())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropSpread, float, native->SetSpread(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropPriority, int, native->GetPriority())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropPriority, int, native->SetPriority(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropMute, bool, native->GetMute())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropMute, bool, native->SetMute(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropMinDistance, float, native->GetMinDistance())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropMinDistance, float, native->SetMinDistance(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropMaxDistance, float, native->GetMaxDistance())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropMaxDistance, float, native->SetMaxDistance(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropRolloffMode, ScriptingEnum<ManagedEnum::AudioRolloffMode>, native->GetRolloffMode())
ORVIX_BINDING_SET(AudioSource, AudioSource_Set_Custom_PropRolloffMode, ScriptingEnum<ManagedEnum::AudioRolloffMode>, native->SetRolloffMode(value))
ORVIX_BINDING_GET(AudioSource, AudioSource_Get_Custom_PropIsPlaying, bool, native->IsPlaying())

// Scripts get their own words for a pitch that is not a number.
void AudioSource_Set_Custom_PropPitch(ScriptingRef<AudioSource> self, float value)
{
    AudioSource* source = self.NativeOrRaise();
    if (source == nullptr)
        return;
    // Infinity and NaN are turned away here with a warning that names the source, and the old
    // pitch stays in place. Finite values, negative ones included, go on to SetPitch.
    if (std::isinf(value))
        WarningStringWithContext("Attempt to set pitch to infinite value from script ignored!", source->GetInstanceID());
    else if (std::isnan(value))
        WarningStringWithContext("Attempt to set pitch to NaN value from script ignored!", source->GetInstanceID());
    else
        source->SetPitch(value);
}

namespace
{
// A setting the source no longer has: reading or writing it reports so and reads 0.
float UseRemovedSetting(ScriptingRef<AudioSource> self, const char* name)
{
    // The source is resolved although the setting no longer exists, so a destroyed source raises
    // as it does for the other properties, and the removal message is logged for a living one.
    if (self.NativeOrRaise() != nullptr)
        ReportRemovedSetting(name);
    return 0.0f;
}
}

float AudioSource_Get_Custom_PropMinVolume(ScriptingRef<AudioSource> self)
{
    // Reads as 0 whatever the source's state; the name is passed on just for the message. The
    // getters of maxVolume and rolloffFactor work the same way.
    return UseRemovedSetting(self, "minVolume");
}

void AudioSource_Set_Custom_PropMinVolume(ScriptingRef<AudioSource> self, float)
{
    // The value has no parameter name because it is dropped: the script gets the error in the log
    // and the source does not change.
    UseRemovedSetting(self, "minVolume");
}

float AudioSource_Get_Custom_PropMaxVolume(ScriptingRef<AudioSource> self)
{
    return UseRemovedSetting(self, "maxVolume");
}

void AudioSource_Set_Custom_PropMaxVolume(ScriptingRef<AudioSource> self, float)
{
    UseRemovedSetting(self, "maxVolume");
}

float AudioSource_Get_Custom_PropRolloffFactor(ScriptingRef<AudioSource> self)
{
    return UseRemovedSetting(self, "rolloffFactor");
}

void AudioSource_Set_Custom_PropRolloffFactor(ScriptingRef<AudioSource> self, float)
{
    UseRemovedSetting(self, "rolloffFactor");
}

// Starts playback after a delay given in samples. AudioSource::Play takes a single number for two
// purposes: the callers here pass a delay as negative seconds and a scheduled time as a positive
// value.
void AudioSource_CUSTOM_Play(ScriptingRef<AudioSource> self, unsigned long long delay)
{
    AudioSource* source = self.NativeOrRaise();
    if (source == nullptr)
        return;
    // A non-zero delay is still honoured; the warning only points scripts to PlayDelayed.
    if (delay != 0)
        WarningStringWithContext("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                                 source->GetInstanceID());
    // Samples become seconds at the fixed legacy rate, not at the clip's or the output's rate, and
    // the sign marks them as a delay: 22050 samples become -0.5. The conversion to double comes
    // before the minus, as negating the unsigned value would wrap round to a huge number.
    source->Play(-static_cast<double>(delay) / kLegacyDelayRate);
}

// The delay is in seconds here, so unlike in Play no sample rate is involved.
void AudioSource_CUSTOM_PlayDelayed(ScriptingRef<AudioSource> self, float delay)
{
    // A delay of 1.5 is passed as -1.5. A negative delay becomes 0, since negating it would give a
    // positive number, which Play would take for a scheduled time: -2 would turn into time 2.
    if (AudioSource* source = self.NativeOrRaise())
        source->Play(delay < 0.0f ? 0.0 : -static_cast<double>(delay));
}

// Passes the time with its sign kept, which is what sets a scheduled start apart from the delays
// of Play and PlayDelayed.
void AudioSource_CUSTOM_PlayScheduled(ScriptingRef<AudioSource> self, double time)
{
    // A negative time becomes 0, because Play would read it as a delay: -2 would start the sound
    // two seconds later instead of at once.
    if (AudioSource* source = self.NativeOrRaise())
        source->Play(time < 0.0 ? 0.0 : time);
}

void AudioSource_CUSTOM_SetScheduledStartTime(ScriptingRef<AudioSource> self, double time)
{
    // Changes the start through its own setter and not through Play, so the time is passed as
    // given, without the clamping that PlayScheduled applies.
    if (AudioSource* source = self.NativeOrRaise())
        source->SetScheduledStartTime(time);
}

void AudioSource_CUSTOM_SetScheduledEndTime(ScriptingRef<AudioSource> self, double time)
{
    // Sets the end time alone; the start set by PlayScheduled or SetScheduledStartTime is not
    // touched from here.
    if (AudioSource* source = self.NativeOrRaise())
        source->SetScheduledEndTime(time);
}

void AudioSource_CUSTOM_Stop(ScriptingRef<AudioSource> self)
{
    // Scripts have no say in the flag, which is always true on this path.
    if (AudioSource* source = self.NativeOrRaise())
        source->Stop(true);
}

void AudioSource_CUSTOM_INTERNAL_CALL_Pause(ScriptingRef<AudioSource> self)
{
    // The free NativeOrRaise behaves like the member of the same name used above: null comes back
    // for a source that is gone, and the call then does nothing more.
    if (AudioSource* source = NativeOrRaise<AudioSource>(self))
        source->Pause();
}

void AudioSource_CUSTOM_INTERNAL_CALL_UnPause(ScriptingRef<AudioSource> self)
{
    if (AudioSource* source = NativeOrRaise<AudioSource>(self))
        source->UnPause();
}

// A null clip, or one whose native object is gone, plays nothing and raises nothing.
void AudioSource_CUSTOM_PlayOneShot(ScriptingRef<AudioSource> self, ScriptingRef<AudioClip> clip, float volumeScale)
{
    // The source is resolved first and raises when it is gone, even if the clip is null as well.
    // The clip goes through Native, which does not raise.
    AudioSource* source = self.NativeOrRaise();
    // The null reference is tested before Native is called on it; a clip that was destroyed gives
    // null from Native itself, and both cases end in silence.
    AudioClip* native = clip != nullptr ? clip.Native() : nullptr;
    if (source != nullptr && native != nullptr)
        source->PlayOneShot(native, volumeScale);
}

// Kit failures (a length the kit does not analyse) leave the array as it was.
void AudioSource_CUSTOM_GetOutputDataHelper(ScriptingRef<AudioSource> self, ScriptingArrayOf<float> samples, int channel)
{
    AudioSource* source = self.NativeOrRaise();
    size_t count = 0;
    // The array is looked at only if the source exists; otherwise data stays null and count 0, and
    // the call ends after the exception.
    float* data = source != nullptr ? FloatElements(samples, &count) : nullptr;
    // The kit takes the length as an int, so a longer array is skipped instead of being passed
    // with a length that turned negative. The result is dropped on purpose, hence the cast to
    // void.
    if (data != nullptr && count <= 0x7FFFFFFFu)
        static_cast<void>(source->GetOutputData(data, static_cast<int>(count), channel));
}

// Works like GetOutputDataHelper, with the analysis window passed on as well. The length of the
// array sets how many values are asked for.
void AudioSource_CUSTOM_GetSpectrumDataHelper(ScriptingRef<AudioSource> self, ScriptingArrayOf<float> samples, int channel, ScriptingEnum<ManagedEnum::FFTWindow> window)
{
    AudioSource* source = self.NativeOrRaise();
    size_t count = 0;
    float* data = source != nullptr ? FloatElements(samples, &count) : nullptr;
    if (data != nullptr && count <= 0x7FFFFFFFu)
        static_cast<void>(source->GetSpectrumData(data, static_cast<int>(count), channel, window));
}

// --- AudioListener ------------------------------------------------------------------------------

namespace
{
// The master group's data queries: nothing while the kit is not running; a
// channel the output does not have raises `failure`.
void ReadMasterGroup(ScriptingArrayPtr samples, int channel, int window, bool spectrum, const char* failure)
{
    // Both the manager and its FMOD system can be missing, and either case returns quietly: the
    // array keeps its contents and no exception is raised, even for a bad channel.
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    FMOD::ChannelGroup* master = nullptr;
    if (system->getMasterChannelGroup(&master) != FMOD_OK || master == nullptr)
        return;
    // Starts at 0, so if the format query writes nothing, each channel index is refused below.
    int outputChannels = 0;
    // Just the third value, the number of output channels, is wanted; FMOD accepts null for the
    // ones that are not.
    system->getSoftwareFormat(nullptr, nullptr, &outputChannels, nullptr, nullptr, nullptr);
    // With stereo output channels 0 and 1 pass, while 2 and -1 raise. The check comes before the
    // array is looked at, so a bad channel raises even when the array is null or empty.
    if (channel < 0 || channel >= outputChannels)
    {
        // The message goes in as an argument of a plain format, so a percent sign in it would be
        // printed and not interpreted.
        RaiseArgumentException("%s", failure);
        return;
    }
    size_t count = 0;
    float* data = FloatElements(samples, &count);
    // A null or empty array ends the call without an exception, as does a length that does not fit
    // the int FMOD takes.
    if (data == nullptr || count > 0x7FFFFFFFu)
        return;
    // The window matters for the spectrum alone; the wave data query has no such parameter.
    // Failures of either query are ignored, as in the source's own helpers.
    if (spectrum)
        static_cast<void>(master->getSpectrum(data, static_cast<int>(count), channel, window));
    else
        static_cast<void>(master->getWaveData(data, static_cast<int>(count), channel));
}
}

void AudioListener_CUSTOM_GetOutputDataHelper(ScriptingArrayOf<float> samples, int channel)
{
    // The 0 for the window is a filler, since the wave data branch does not read it.
    ReadMasterGroup(samples, channel, 0, false, "AudioListener.GetOutputDataHelper failed; invalid channel");
}

void AudioListener_CUSTOM_GetSpectrumDataHelper(ScriptingArrayOf<float> samples, int channel, ScriptingEnum<ManagedEnum::FFTWindow> window)
{
    // The array receives the spectrum of the master group, which means the whole mix and not a
    // single source.
    ReadMasterGroup(samples, channel, window, true, "AudioListener.GetSpectrumDataHelper failed; invalid channel");
}

// A static member with no listener object behind it, so there is nothing to raise for: without an
// audio manager the volume reads 0 and setting it has no effect.
float AudioListener_Get_Custom_PropVolume()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetVolume() : 0.0f;
}

void AudioListener_Set_Custom_PropVolume(float value)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(value);
}

bool AudioListener_Get_Custom_PropPause()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Without a manager the audio counts as not paused.
    return manager != nullptr && manager->GetPause();
}

void AudioListener_Set_Custom_PropPause(bool value)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(value);
}

// Unlike volume and pause, this property belongs to one listener object, so it goes through the
// object binding and raises when that listener is gone.
ORVIX_BINDING_GET(AudioListener, AudioListener_Get_Custom_PropVelocityUpdateMode, ScriptingEnum<ManagedEnum::AudioVelocityUpdateMode>, native->GetVelocityUpdateMode())
ORVIX_BINDING_SET(AudioListener, AudioListener_Set_Custom_PropVelocityUpdateMode, ScriptingEnum<ManagedEnum::AudioVelocityUpdateMode>, native->SetVelocityUpdateMode(value))

// --- AudioClip ----------------------------------------------------------------------------------

ORVIX_BINDING_GET(AudioClip, AudioClip_Get_Custom_PropLength, float, native->GetLength())
ORVIX_BINDING_GET(AudioClip, AudioClip_Get_Custom_PropSamples, int, native->GetSampleCount())
ORVIX_BINDING_GET(AudioClip, AudioClip_Get_Custom_PropChannels, int, native->GetChannelCount())
ORVIX_BINDING_GET(AudioClip, AudioClip_Get_Custom_PropFrequency, int, native->GetFrequency())
ORVIX_BINDING_GET(AudioClip, AudioClip_Get_Custom_PropIsReadyToPlay, bool, native->IsReadyToPlay())
ORVIX_BINDING_GET(AudioClip, AudioClip_Get_Custom_PropLoadType, ScriptingEnum<ManagedEnum::AudioLoadType>, native->m_LoadType)
ORVIX_BINDING_GET(AudioClip, AudioClip_Get_Custom_PropPreloadAudioData, bool, native->m_PreloadAudioData)
ORVIX_BINDING_GET(AudioClip, AudioClip_Get_Custom_PropLoadInBackground, bool, native->m_LoadInBackground)

// The sound's load state (none, loading its bank, loading, loaded, failed) as scripts count it.
ScriptingEnum<ManagedEnum::AudioLoadState> AudioClip_Get_Custom_PropLoadState(ScriptingRef<AudioClip> self)
{
    AudioClip* clip = self.NativeOrRaise();
    // A clip without a sound reports 0, the same as one that has not been loaded.
    if (clip == nullptr || clip->GetSound().IsNull())
        return 0;
    // Clips made by a script are judged by readiness alone: they are either loaded (2) or not (0),
    // so neither loading nor failed is reported for them.
    if (clip->IsScriptClip())
        return clip->IsReadyToPlay() ? 2 : 0;
    // Indexed by the native state. Scripts do not tell loading the bank from loading the sound, so
    // native 1 and 2 both become 1, loaded goes from 3 to 2 and failed from 4 to 3.
    static const int kScriptStates[] = {0, 1, 1, 2, 3};
    const int state = clip->GetLoadState();
    // A state outside the table reads as 0 instead of reaching past its end; the 5 must follow the
    // table's size.
    return state >= 0 && state < 5 ? kScriptStates[state] : 0;
}

bool AudioClip_CUSTOM_LoadAudioData(ScriptingRef<AudioClip> self)
{
    AudioClip* clip = self.NativeOrRaise();
    // False covers both a clip that is gone, where the exception has been raised, and a load that
    // LoadAudioData itself reports as not done.
    return clip != nullptr && clip->LoadAudioData();
}

bool AudioClip_CUSTOM_UnloadAudioData(ScriptingRef<AudioClip> self)
{
    AudioClip* clip = self.NativeOrRaise();
    // Same pattern as loading: the clip's own answer is returned, and false if there is no clip.
    return clip != nullptr && clip->UnloadAudioData();
}

namespace
{
// Logs the error against the clip and returns false in every case, so a caller can return its
// result directly.
bool ReportEmptyClip(AudioClip& clip, const char* call)
{
    // The clip's name can have any length; snprintf cuts the message at the buffer's size instead
    // of writing past it.
    char text[512];
    snprintf(text, sizeof(text), "AudioClip.%s failed; AudioClip %s contains no data", call, clip.GetName());
    ErrorStringWithContext(text, clip.GetInstanceID());
    return false;
}
}

// Whole frames only: an array whose length is not a multiple of the channels leaves the rest.
bool AudioClip_CUSTOM_GetData(ScriptingRef<AudioClip> self, ScriptingArrayOf<float> data, int offsetSamples)
{
    AudioClip* clip = self.NativeOrRaise();
    if (clip == nullptr)
        return false;
    const int channels = clip->GetChannelCount();
    // Also guards the division further down, which would divide by zero for a clip without
    // channels.
    if (channels <= 0)
        return ReportEmptyClip(*clip, "GetData");
    size_t count = 0;
    float* samples = FloatElements(data, &count);
    // The length is counted in frames, one value per channel: 7 floats for a stereo clip ask for 3
    // frames and leave the last float alone. The offset is in frames too, so it is not multiplied
    // by the channels.
    return clip->GetData(samples, static_cast<unsigned int>(count / static_cast<size_t>(channels)), static_cast<unsigned int>(offsetSamples));
}

// Checks in a fixed order: the clip, its channels, the offset, then the array. The first failure
// decides what the script sees: a log entry for a clip without channels, an exception for a bad
// offset or an empty array.
bool AudioClip_CUSTOM_SetData(ScriptingRef<AudioClip> self, ScriptingArrayOf<float> data, int offsetSamples)
{
    AudioClip* clip = self.NativeOrRaise();
    if (clip == nullptr)
        return false;
    const int channels = clip->GetChannelCount();
    if (channels < 1)
        return ReportEmptyClip(*clip, "GetData");
    // The negative case is tested first, since the cast would turn it into a large unsigned
    // number. In a clip of 1000 frames the offset 999 is the last one accepted, and a clip of 0
    // frames accepts none.
    if (offsetSamples < 0 || static_cast<unsigned int>(offsetSamples) >= clip->GetSampleCount())
    {
        RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
        return false;
    }
    size_t count = 0;
    const float* samples = FloatElements(data, &count);
    // Null and empty arrays both give a count of 0 and raise the same exception, whereas GetData
    // passes them on as a request for 0 frames.
    if (count == 0)
    {
        RaiseArgumentException("AudioClip.SetData failed; invalid data");
        return false;
    }
    // As in GetData, the division drops an incomplete last frame: 9 floats for two channels write
    // 4 frames. Whether they fit behind the offset is left to the clip.
    return clip->SetData(samples, static_cast<unsigned int>(count / static_cast<size_t>(channels)), static_cast<unsigned int>(offsetSamples));
}

// A new, empty clip; Init_Internal gives it its sound.
ScriptingRef<AudioClip> AudioClip_CUSTOM_Construct_Internal()
{
    AudioClip* clip = NewObjectWithLabel<AudioClip>(kMemAudio);
    // The instance ID has to exist before the clip is set up and wrapped for the script; without
    // one the script receives null.
    if (clip == nullptr || Object::AssignNewInstanceID(clip) == nullptr)
        return nullptr;
    // Defaults first, then the creation callback, then the managed wrapper: the script gets hold
    // of the clip once it is fully set up.
    clip->Reset();
    clip->OnCreatedOrLoaded(kAwakeInstantiated);
    return ObjectToScriptingObject(clip);
}

// The sound's bytes (frames x channels x 4) must fit the kit's 32-bit sizes.
void AudioClip_CUSTOM_Init_Internal(ScriptingRef<AudioClip> self, ScriptingStringPtr name, int lengthSamples, int channels, int frequency,
                                    bool stream)
{
    AudioClip* clip = self.NativeOrRaise();
    if (clip == nullptr)
        return;
    // Converted before the size check because the message at the end needs the name too; it lives
    // until the function returns, which keeps the pointers from c_str valid.
    const EngineString text = ScriptingStringToUtf8(name);
    // Computed in 64 bits, where even the two largest ints times 4 still fit. In mono 1073741823
    // frames give 4294967292 bytes and pass, while one frame more gives 4294967296 and raises.
    // Negative values count as 0 here, so they pass this check and reach InitScriptClip.
    if (static_cast<uint64_t>(lengthSamples > 0 ? lengthSamples : 0) * static_cast<uint64_t>(channels > 0 ? channels : 0) * 4u > 0xFFFFFFFFu)
    {
        RaiseArgumentException("Length of created clip times its channels is too large (%d frames of %d channels)", lengthSamples,
                               channels);
        return;
    }
    // Other unusable arguments are judged by the clip itself, and its refusal becomes an exception
    // carrying the clip's name.
    if (!clip->InitScriptClip(text.c_str(), lengthSamples, channels, frequency, stream))
        RaiseArgumentException("AudioClip %s could not be created", text.c_str());
}

// --- AudioSettings ------------------------------------------------------------------------------

double AudioSettings_Get_Custom_PropDspTime()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Without an audio manager the clock reads 0, so a script that schedules by it gets a time
    // that does not advance.
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}

int AudioSettings_Get_Custom_PropOutputSampleRate()
{
    AudioManager* manager = GetAudioManagerPtr();
    // 0 stands for no audio manager, so a script that divides by the rate has to test for it.
    return manager != nullptr ? manager->GetOutputSampleRate() : 0;
}

ScriptingEnum<ManagedEnum::AudioSpeakerMode> AudioSettings_Get_Custom_PropDriverCapabilities()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Asks what the driver offers, while the speakerMode getter below asks for the mode in use;
    // the two can differ.
    return manager != nullptr ? manager->GetDriverSpeakerMode() : 0;
}

ScriptingEnum<ManagedEnum::AudioSpeakerMode> AudioSettings_Get_Custom_PropSpeakerMode()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSpeakerMode() : 0;
}

namespace
{
// The retired setters: a warning, then the configuration in use with one
// value changed, applied as Reset applies it; a second warning when it fails.
void ApplyRetiredSetting(const char* deprecation, const char* failure, int AudioConfiguration::*field, int value)
{
    // Comes before the manager is looked up, so the deprecation warning appears even when there is
    // nothing to change.
    WarningString(deprecation);
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    AudioConfiguration config{};
    // The settings in use are read first because SetConfiguration takes the whole structure.
    // Changing only the sample rate this way keeps the speaker mode and the buffer size; from an
    // empty structure they would go in as 0.
    manager->GetConfiguration(config);
    config.*field = value;
    // A refusal ends in a warning and not in an exception, so the script runs on.
    if (!manager->SetConfiguration(config))
        WarningString(failure);
}
}

void AudioSettings_Set_Custom_PropSpeakerMode(ScriptingEnum<ManagedEnum::AudioSpeakerMode> value)
{
    // The enum reaches the configuration as its plain integer value.
    ApplyRetiredSetting("Setting AudioSettings.speakerMode is deprecated and has been replaced by audio project settings and the "
                        "AudioSettings.GetConfiguration/AudioSettings.Reset API.",
                        "Setting AudioSettings.speakerMode failed", &AudioConfiguration::speakerMode, value);
}

void AudioSettings_Set_Custom_PropOutputSampleRate(int value)
{
    // The rate is not checked here; a value the audio system does not take shows up as the second
    // warning.
    ApplyRetiredSetting("Setting AudioSettings.outputSampleRate is deprecated and has been replaced by audio project settings and the "
                        "AudioSettings.GetConfiguration/AudioSettings.Reset API.",
                        "Setting AudioSettings.outputSampleRate failed", &AudioConfiguration::sampleRate, value);
}

// The second parameter has no name because only the buffer length is passed on; the script gets
// the same two possible warnings as from the other retired setters.
void AudioSettings_CUSTOM_SetDSPBufferSize(int bufferLength, int)
{
    ApplyRetiredSetting("SetDSPBufferSize is deprecated and has been replaced by audio project settings and the "
                        "AudioSettings.GetConfiguration/AudioSettings.Reset API.",
                        "SetDSPBufferSize failed", &AudioConfiguration::dspBufferSize, bufferLength);
}

void AudioSettings_CUSTOM_GetDSPBufferSize(int* bufferLength, int* numBuffers)
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    // Both outputs keep what the caller put in them when audio is not running.
    if (system == nullptr)
        return;
    // FMOD wants an unsigned length where the managed side passes an int by reference; the two
    // have the same size, so the cast lets FMOD write straight into the caller's variable. A
    // failing call is handed to the reporter together with its text.
    ReportFMODCallResult(system->getDSPBufferSize(reinterpret_cast<unsigned int*>(bufferLength), numBuffers),
                         "artifacts/generated/common/modules/AudioBindings.gen", __LINE__,
                         "GetAudioManager().GetFMODSystem()->getDSPBufferSize((unsigned int*)bufferLength, numBuffers)");
}

void AudioSettings_CUSTOM_GetConfiguration(AudioConfiguration* config)
{
    *config = AudioConfiguration();
    // The structure has already been set to its defaults, so without a manager the script reads a
    // default configuration and not leftover memory.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetConfiguration(*config);
}

bool AudioSettings_CUSTOM_INTERNAL_CALL_Reset(AudioConfiguration* config)
{
    AudioManager* manager = GetAudioManagerPtr();
    // Applies the whole structure as given, unlike the retired setters, which start from the
    // configuration in use. False means either that there is no manager or that the configuration
    // was refused.
    return manager != nullptr && manager->SetConfiguration(*config);
}

void RegisterInternalCalls_OrvixEngineAudio()
{
    // Properties with both accessors go in through the property macro, which takes the class, the
    // property name and the two functions; read-only ones and methods are listed one at a time
    // under their full managed name. A binding missing from this table cannot be reached from
    // scripts.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "volume", AudioSource_Get_Custom_PropVolume,
                            AudioSource_Set_Custom_PropVolume),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "pitch", AudioSource_Get_Custom_PropPitch,
                            AudioSource_Set_Custom_PropPitch),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "time", AudioSource_Get_Custom_PropTime,
                            AudioSource_Set_Custom_PropTime),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "timeSamples", AudioSource_Get_Custom_PropTimeSamples,
                            AudioSource_Set_Custom_PropTimeSamples),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "clip", AudioSource_Get_Custom_PropClip,
                            AudioSource_Set_Custom_PropClip),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "outputAudioMixerGroup",
                            AudioSource_Get_Custom_PropOutputAudioMixerGroup,
                            AudioSource_Set_Custom_PropOutputAudioMixerGroup),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "loop", AudioSource_Get_Custom_PropLoop,
                            AudioSource_Set_Custom_PropLoop),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "ignoreListenerVolume",
                            AudioSource_Get_Custom_PropIgnoreListenerVolume,
                            AudioSource_Set_Custom_PropIgnoreListenerVolume),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "playOnAwake", AudioSource_Get_Custom_PropPlayOnAwake,
                            AudioSource_Set_Custom_PropPlayOnAwake),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "ignoreListenerPause",
                            AudioSource_Get_Custom_PropIgnoreListenerPause,
                            AudioSource_Set_Custom_PropIgnoreListenerPause),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "velocityUpdateMode",
                            AudioSource_Get_Custom_PropVelocityUpdateMode,
                            AudioSource_Set_Custom_PropVelocityUpdateMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "panStereo", AudioSource_Get_Custom_PropPanStereo,
                            AudioSource_Set_Custom_PropPanStereo),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "spatialBlend", AudioSource_Get_Custom_PropSpatialBlend,
                            AudioSource_Set_Custom_PropSpatialBlend),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "reverbZoneMix", AudioSource_Get_Custom_PropReverbZoneMix,
                            AudioSource_Set_Custom_PropReverbZoneMix),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "bypassEffects", AudioSource_Get_Custom_PropBypassEffects,
                            AudioSource_Set_Custom_PropBypassEffects),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "bypassListenerEffects",
                            AudioSource_Get_Custom_PropBypassListenerEffects,
                            AudioSource_Set_Custom_PropBypassListenerEffects),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "bypassReverbZones",
                            AudioSource_Get_Custom_PropBypassReverbZones,
                            AudioSource_Set_Custom_PropBypassReverbZones),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "dopplerLevel", AudioSource_Get_Custom_PropDopplerLevel,
                            AudioSource_Set_Custom_PropDopplerLevel),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "spread", AudioSource_Get_Custom_PropSpread,
                            AudioSource_Set_Custom_PropSpread),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "priority", AudioSource_Get_Custom_PropPriority,
                            AudioSource_Set_Custom_PropPriority),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "mute", AudioSource_Get_Custom_PropMute,
                            AudioSource_Set_Custom_PropMute),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "minDistance", AudioSource_Get_Custom_PropMinDistance,
                            AudioSource_Set_Custom_PropMinDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "maxDistance", AudioSource_Get_Custom_PropMaxDistance,
                            AudioSource_Set_Custom_PropMaxDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "rolloffMode", AudioSource_Get_Custom_PropRolloffMode,
                            AudioSource_Set_Custom_PropRolloffMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "minVolume", AudioSource_Get_Custom_PropMinVolume,
                            AudioSource_Set_Custom_PropMinVolume),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "maxVolume", AudioSource_Get_Custom_PropMaxVolume,
                            AudioSource_Set_Custom_PropMaxVolume),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSource", "rolloffFactor", AudioSource_Get_Custom_PropRolloffFactor,
                            AudioSource_Set_Custom_PropRolloffFactor),
        BindInternalCall("OrvixEngine.AudioSource::get_isPlaying", &AudioSource_Get_Custom_PropIsPlaying),
        BindInternalCall("OrvixEngine.AudioSource::Play", &AudioSource_CUSTOM_Play),
        BindInternalCall("OrvixEngine.AudioSource::PlayDelayed", &AudioSource_CUSTOM_PlayDelayed),
        BindInternalCall("OrvixEngine.AudioSource::PlayScheduled", &AudioSource_CUSTOM_PlayScheduled),
        BindInternalCall("OrvixEngine.AudioSource::SetScheduledStartTime", &AudioSource_CUSTOM_SetScheduledStartTime),
        BindInternalCall("OrvixEngine.AudioSource::SetScheduledEndTime", &AudioSource_CUSTOM_SetScheduledEndTime),
        BindInternalCall("OrvixEngine.AudioSource::Stop", &AudioSource_CUSTOM_Stop),
        BindInternalCall("OrvixEngine.AudioSource::INTERNAL_CALL_Pause", &AudioSource_CUSTOM_INTERNAL_CALL_Pause),
        BindInternalCall("OrvixEngine.AudioSource::INTERNAL_CALL_UnPause", &AudioSource_CUSTOM_INTERNAL_CALL_UnPause),
        BindInternalCall("OrvixEngine.AudioSource::PlayOneShot", &AudioSource_CUSTOM_PlayOneShot),
        BindInternalCall("OrvixEngine.AudioSource::GetOutputDataHelper", &AudioSource_CUSTOM_GetOutputDataHelper),
        BindInternalCall("OrvixEngine.AudioSource::GetSpectrumDataHelper", &AudioSource_CUSTOM_GetSpectrumDataHelper),
        BindInternalCall("OrvixEngine.AudioListener::GetOutputDataHelper", &AudioListener_CUSTOM_GetOutputDataHelper),
        BindInternalCall("OrvixEngine.AudioListener::GetSpectrumDataHelper",
                         &AudioListener_CUSTOM_GetSpectrumDataHelper),
        BindInternalCall("OrvixEngine.AudioListener::get_volume", &AudioListener_Get_Custom_PropVolume),
        BindInternalCall("OrvixEngine.AudioListener::set_volume", &AudioListener_Set_Custom_PropVolume),
        BindInternalCall("OrvixEngine.AudioListener::get_pause", &AudioListener_Get_Custom_PropPause),
        BindInternalCall("OrvixEngine.AudioListener::set_pause", &AudioListener_Set_Custom_PropPause),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioListener", "velocityUpdateMode",
                            AudioListener_Get_Custom_PropVelocityUpdateMode,
                            AudioListener_Set_Custom_PropVelocityUpdateMode),
        BindInternalCall("OrvixEngine.AudioClip::get_length", &AudioClip_Get_Custom_PropLength),
        BindInternalCall("OrvixEngine.AudioClip::get_samples", &AudioClip_Get_Custom_PropSamples),
        BindInternalCall("OrvixEngine.AudioClip::get_channels", &AudioClip_Get_Custom_PropChannels),
        BindInternalCall("OrvixEngine.AudioClip::get_frequency", &AudioClip_Get_Custom_PropFrequency),
        BindInternalCall("OrvixEngine.AudioClip::get_isReadyToPlay", &AudioClip_Get_Custom_PropIsReadyToPlay),
        BindInternalCall("OrvixEngine.AudioClip::get_loadType", &AudioClip_Get_Custom_PropLoadType),
        BindInternalCall("OrvixEngine.AudioClip::get_preloadAudioData", &AudioClip_Get_Custom_PropPreloadAudioData),
        BindInternalCall("OrvixEngine.AudioClip::get_loadInBackground", &AudioClip_Get_Custom_PropLoadInBackground),
        BindInternalCall("OrvixEngine.AudioClip::get_loadState", &AudioClip_Get_Custom_PropLoadState),
        BindInternalCall("OrvixEngine.AudioClip::LoadAudioData", &AudioClip_CUSTOM_LoadAudioData),
        BindInternalCall("OrvixEngine.AudioClip::UnloadAudioData", &AudioClip_CUSTOM_UnloadAudioData),
        BindInternalCall("OrvixEngine.AudioClip::GetData", &AudioClip_CUSTOM_GetData),
        BindInternalCall("OrvixEngine.AudioClip::SetData", &AudioClip_CUSTOM_SetData),
        BindInternalCall("OrvixEngine.AudioClip::Construct_Internal", &AudioClip_CUSTOM_Construct_Internal),
        BindInternalCall("OrvixEngine.AudioClip::Init_Internal", &AudioClip_CUSTOM_Init_Internal),
        BindInternalCall("OrvixEngine.AudioSettings::get_driverCapabilities",
                         &AudioSettings_Get_Custom_PropDriverCapabilities),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSettings", "speakerMode", AudioSettings_Get_Custom_PropSpeakerMode,
                            AudioSettings_Set_Custom_PropSpeakerMode),
        BindInternalCall("OrvixEngine.AudioSettings::get_dspTime", &AudioSettings_Get_Custom_PropDspTime),
        ORVIX_BIND_PROPERTY("OrvixEngine.AudioSettings", "outputSampleRate",
                            AudioSettings_Get_Custom_PropOutputSampleRate,
                            AudioSettings_Set_Custom_PropOutputSampleRate),
        BindInternalCall("OrvixEngine.AudioSettings::GetDSPBufferSize", &AudioSettings_CUSTOM_GetDSPBufferSize),
        BindInternalCall("OrvixEngine.AudioSettings::SetDSPBufferSize", &AudioSettings_CUSTOM_SetDSPBufferSize),
        BindInternalCall("OrvixEngine.AudioSettings::GetConfiguration", &AudioSettings_CUSTOM_GetConfiguration),
        BindInternalCall("OrvixEngine.AudioSettings::INTERNAL_CALL_Reset", &AudioSettings_CUSTOM_INTERNAL_CALL_Reset),
    };
    // The count comes from the finished array, so it also covers whatever number of entries the
    // property macro expands to.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
