/*
 * Plays a clip, or a script filter's unit, on one main channel, with one-shots on channels of
 * their own beside it. Settings live in fields and are sent to whichever channels exist; playing
 * makes the groups, then the channel, sends the settings and unpauses last. Sound runs from a
 * channel through the dry group and, unless effects are bypassed, the wet group with the filters,
 * to a mixer group or one of the manager's. Frame or physics steps refresh position and distance
 * curves. Channels point back to the source through an owner, which stopping clears first.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Audio/AudioBuiltInFilters.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilterChain.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const char* const kAudioSourceSource = "Runtime/Audio/AudioSource";
// Transfer compares stored data with the older layouts' numbers, so a changed layout needs a new
// number here and a reading path there.
const int kAudioSourceVersion = 4;
const uint32_t kHideInEditorFlag = 2048;

Object* AudioSourceFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<AudioSource>(label); }

// A NaN comes out as `high`, since std::min returns its first argument when the comparison is
// false: a NaN volume loaded from data becomes 1.
float ClampSourceValue(float value, float low, float high) { return std::max(low, std::min(high, value)); }

// A curve of one key (0, value).
void SetSingleKey(AnimationCurve& curve, float value)
{
    const Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

// For curves used as a single setting: an empty curve reads as 0, and a drawn one gives its first
// key.
float FirstKeyValue(const AnimationCurve& curve) { return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f; }

// The curve's single key, or the curve at `t` held to its time range.
float ValueAt(AnimationCurve& curve, float t)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    // With keys from 0 to 1, a t of 1.7 is evaluated at 1, so beyond the maximum distance the end
    // of the curve holds.
    const std::pair<float, float> range = curve.GetRange();
    float value = 0.0f;
    curve.EvaluateWithoutCache(ClampSourceValue(t, range.first, range.second), value);
    return value;
}

// A count of milliseconds or samples from a script's time: a negative or NaN
// time counts from 0, and a count the type cannot hold is held at its most.
template<class T>
T CountFromTime(double value)
{
    if (!(value > 0.0))
        return 0;
    const T most = std::numeric_limits<T>::max();
    // Converting a double the type cannot hold is undefined in C++, so the bound is tested first.
    // For uint64_t the maximum rounds up to 2^64 as a double, hence >= and not >.
    return value >= static_cast<double>(most) ? most : static_cast<T>(value);
}

// FMOD hands its 64-bit DSP clock over as two 32-bit halves: high 1 and low 5 make 4294967301.
// Both start at 0, so a call that writes nothing reads as tick 0.
uint64_t DelayTick(const SoundChannelInstance& channel, FMOD_DELAYTYPE type)
{
    unsigned int high = 0, low = 0;
    channel.getDelay(type, &high, &low);
    return (static_cast<uint64_t>(high) << 32) | low;
}

void SetDelayTick(SoundChannelInstance& channel, FMOD_DELAYTYPE type, uint64_t tick)
{
    channel.setDelay(type, static_cast<unsigned int>(tick >> 32), static_cast<unsigned int>(tick & 0xFFFFFFFFu));
}

// A listener counts once it is added to its manager; one that is merely present does not.
bool HasEnabledListener(const Orvix::GameObject& go)
{
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        const AudioListener* listener = ObjectCast<AudioListener>(&go.GetComponentAtIndex(i));
        if (listener != nullptr && listener->IsAddedToManager())
            return true;
    }
    return false;
}
}

// The groups stay null until SetupGroups makes them at the first play, and m_Paused holds until
// something plays or unpauses.
AudioSource::AudioSource(MemLabelIdentifier label)
    : AudioBehaviour(label), m_ConeInside(360.0f), m_ConeOutside(360.0f), m_ConeOutsideVolume(1.0f), m_Priority(128),
      m_DopplerLevel(1.0f), m_MinDistance(1.0f), m_MaxDistance(500.0f), m_Pan(0.0f), m_Pitch(1.0f), m_Volume(1.0f),
      m_RolloffMode(kRolloffLogarithmic), m_Loop(false), m_Mute(false), m_BypassEffects(false), m_BypassListenerEffects(false),
      m_BypassReverbZones(false), m_IgnoreListenerPause(false), m_SourceLink(this), m_ScheduleLink(this), m_ScheduledTime(0.0),
      m_DryGroup(nullptr), m_WetGroup(nullptr), m_IgnoreListenerVolume(false), m_PlayOnAwake(true), m_HasScheduledStart(false),
      m_HasScheduledEnd(false), m_VelocityUpdateMode(kVelocityUpdateAuto), m_LastPosition(Vector3f::zero), m_PauseStart(0),
      m_SamplePosition(0), m_Paused(true)
{
    // A new source is fully 3D here, while Reset empties this curve and CheckConsistency refills
    // it with 0.
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
}

AudioSource::~AudioSource()
{
    m_ScheduleLink.RemoveFromList();
    m_SourceLink.RemoveFromList();
    // Wrappers that outlive the source (still opening) must not reach it.
    Disown(m_Channel.Get());
    m_Channel = SoundChannel();
    // The loop relies on a deleted shot taking its own link out of the list; otherwise Front would
    // return it again.
    while (AudioOneShot* shot = m_OneShots.Front())
    {
        Disown(shot->channel.Get());
        delete shot;
    }
}

namespace
{
// Key times of a curve stored as world distances, made relative to the
// maximum distance (the slopes scale the other way).
void NormaliseDistanceCurve(AnimationCurve& curve, float maxDistance)
{
    // The negated test refuses a NaN maximum along with 0 and negatives, which would spoil the key
    // times.
    if (!(maxDistance > 0.0f))
        return;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        Keyframe& key = curve.GetKey(i);
        key.time /= maxDistance;
        // Time shrinks by the factor, so value per unit of time grows by it: with a maximum of
        // 500, time 250 and slope -0.002 become 0.5 and -1.
        key.inSlope *= maxDistance;
        key.outSlope *= maxDistance;
    }
    // The keys were changed through references, so a cached segment could still hold the old
    // times.
    curve.InvalidateCache();
}
}

// The first stored layout's rolloff (a factor between volume limits) as a
// curve over distance: keys at 0, then 0.1 doubling below the maximum
// distance, and at the maximum distance itself.
void AudioSource::BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Volume;
    auto value = [=](float x) {
        // At factor 0.1, distance 1 gives the full volume and distance 11 half of it (denominator
        // 2). A factor above 1 makes the denominator negative at distance 0, where the full volume
        // stands in. The volume limits are applied afterwards.
        const float denominator = 1.0f + rolloffFactor * (x - 1.0f);
        const float r = denominator > 0.0f ? 1.0f / denominator : 1.0f;
        return ClampSourceValue(volume * r, minVolume, maxVolume);
    };
    std::vector<Keyframe> keys;
    keys.push_back(Keyframe(0.0f, value(0.0f)));
    // With a maximum of 500 this puts keys at 0.1, 0.2, 0.4 and so on to 409.6, so they lie
    // densest near the source, where the level changes fastest.
    for (float x = 0.1f; x < m_MaxDistance; x *= 2.0f)
    {
        Keyframe key(x, value(x));
        const float step = x / 10.0f;
        // Each side's slope is measured over a tenth of the distance, so a corner where a volume
        // limit sets in keeps different slopes on its two sides.
        key.inSlope = (value(x) - value(x - step)) / step;
        key.outSlope = (value(x + step) - value(x)) / step;
        keys.push_back(key);
    }
    keys.push_back(Keyframe(m_MaxDistance, value(m_MaxDistance)));
    m_RolloffCustomCurve.Assign(keys.data(), keys.data() + keys.size());
}

namespace
{
// Layouts before the current one, read through their type trees.
const int kAudioSourceVolumeLimitsVersion = 1; // rolloff as factor and volume limits
const int kAudioSourceDistanceCurvesVersion = 2; // curve times in world distances
}

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // Comes before the IsOldVersion tests. The order of the transfers below is the stored layout,
    // so moving one line shifts what binary data is read into.
    transfer.SetVersion(kAudioSourceVersion);
    if (transfer.IsOldVersion(kAudioSourceVolumeLimitsVersion))
    {
        m_LoadedFromOlderData = true;
        float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 0.1f;
        transfer.Transfer(m_AudioClip, "m_audioClip");
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kHideInEditorFlag);
        transfer.Align();
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(m_Loop, "Loop");
        transfer.Align();
        // Needs m_Volume, read above, as the volume is baked into the curve. Its keys are world
        // distances, so the next step makes them relative to the maximum, which is how
        // RolloffAttenuation looks them up.
        BuildLegacyRolloffCurve(rolloffFactor, minVolume, maxVolume);
        NormaliseDistanceCurve(m_RolloffCustomCurve, m_MaxDistance);
        m_RolloffMode = kRolloffCustom;
        // This layout ends here; the fields not read above keep the values they had.
        return;
    }
    // CheckConsistency reads this flag to decide whether a clip from older data stays 2D.
    if (transfer.IsReading() && !transfer.IsCurrentVersion())
        m_LoadedFromOlderData = true;
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kHideInEditorFlag);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    // Has to follow the reading of both m_MaxDistance and the curves, since it rescales one by the
    // other.
    if (transfer.IsOldVersion(kAudioSourceDistanceCurvesVersion))
    {
        NormaliseDistanceCurve(m_RolloffCustomCurve, m_MaxDistance);
        NormaliseDistanceCurve(m_PanLevelCustomCurve, m_MaxDistance);
        NormaliseDistanceCurve(m_SpreadCustomCurve, m_MaxDistance);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
INSTANTIATE_OBJECT_TRANSFER(AudioSource)

void AudioSource::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    if ((mode & kAwakeLoadedFromFile) != 0)
        CheckConsistency(); // loading wakes objects without it
    // Outside the manager there is nothing sounding to update, since RemoveFromManager stops the
    // channels and releases the groups.
    if (IsAddedToManager())
    {
        ApplyParameters();
        // Taking the current place as the last one keeps the jump to it out of the next velocity,
        // which is worked out from the difference of the two.
        if ((mode & (0x1 | 0x4 | 0x8)) != 0)
            m_LastPosition = GetWorldPosition();
    }
    AudioBehaviour::OnCreatedOrLoaded(mode);
}

// Works on fields and sends nothing to channels itself, so a caller with live channels must send
// afterwards, as OnCreatedOrLoaded does with ApplyParameters.
void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    m_Volume = ClampSourceValue(m_Volume, 0.0f, 1.0f);
    m_Priority = std::max(0, std::min(256, m_Priority));
    m_Pitch = ClampSourceValue(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = ClampSourceValue(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(0.0f, m_MinDistance);
    // Keeps the maximum above 0 even when both distances are 0, so dividing a distance by it is
    // defined.
    m_MaxDistance = std::max(m_MinDistance + 0.000001f, m_MaxDistance);
    // An empty custom rolloff gets full level at the source and silence at the maximum distance;
    // curve times are fractions of that distance.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        const Keyframe keys[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
        m_RolloffCustomCurve.Assign(keys, keys + 2);
    }
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_PanLevelCustomCurve, 0.0f);
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_SpreadCustomCurve, 0.0f);
    if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    AnimationCurve* unitCurves[] = {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve};
    // One key means a plain setting, so its value is held to range; a curve with more keys is left
    // as drawn.
    for (AnimationCurve* curve : unitCurves)
        if (curve->GetKeyCount() == 1)
            curve->GetKey(0).value = ClampSourceValue(curve->GetKey(0).value, 0.0f, 1.0f);
    // The mix may go up to 1.1 because UpdateChannel turns the part above 1 into extra reverb
    // level.
    if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 1)
        m_ReverbZoneMixCustomCurve.GetKey(0).value = ClampSourceValue(m_ReverbZoneMixCustomCurve.GetKey(0).value, 0.0f, 1.1f);
    // Older data played a clip that is not legacy 3D in 2D: keep it so.
    const AudioClip* clip = m_AudioClip;
    if (m_LoadedFromOlderData && clip != nullptr && !clip->m_Legacy3D && m_PanLevelCustomCurve.GetKeyCount() == 1)
    {
        m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
        m_PanLevelCustomCurve.InvalidateCache();
        // Key 0 exists here, since an empty mix curve was given its key above.
        m_ReverbZoneMixCustomCurve.GetKey(0).value = 0.0f;
        m_ReverbZoneMixCustomCurve.InvalidateCache();
    }
}

// Emptying the curves makes CheckConsistency at the end fill in the defaults: rolloff from 1 to 0,
// blend 0, spread 0, reverb mix 1. Without that call they would stay without keys.
void AudioSource::Reset()
{
    AudioBehaviour::Reset();
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Priority = 128;
    m_Loop = false;
    m_Pan = 0.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_ConeInside = m_ConeOutside = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_IgnoreListenerPause = false;
    m_Mute = false;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_PlayOnAwake = true;
    AnimationCurve* curves[] = {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve};
    for (AnimationCurve* curve : curves)
        curve->Assign(nullptr, nullptr);
    CheckConsistency();
}

// Resolved from the stored ID at each call, so no pointer to the group is kept in between.
Object* AudioSource::GetOutputAudioMixerGroup() const
{
    return Object::IDToPointer(m_OutputAudioMixerGroup.GetInstanceID());
}

// Anything but a mixer group is refused (stored as none). A playing source
// moves to the new group at once; one without groups yet routes at its play.
void AudioSource::SetOutputAudioMixerGroup(Object* group)
{
    const bool isGroup = group != nullptr && Object::IsDerivedFromClassID(group->GetClassID(), ClassID_AudioMixerGroup);
    if (group != nullptr && !isGroup)
        ErrorStringWithContext("AudioSource.outputAudioMixerGroup takes an AudioMixerGroup or null", GetInstanceID());
    const int id = isGroup ? group->GetInstanceID() : 0;
    // The comparison is by ID, with 0 for none, so repeating the same group does no routing work.
    if (m_OutputAudioMixerGroup.GetInstanceID() == id)
        return;
    m_OutputAudioMixerGroup = PPtr<AudioMixerGroup>(id);
    UpdateGroupRouting();
}

void AudioSource::Update()
{
    // SetupGroups raises this flag, so filters that were not ready at a play are placed with the
    // next update. AttachFilterDSPs passes over units already placed, so the repeat adds nothing
    // twice.
    if (m_FiltersPending)
    {
        m_FiltersPending = false;
        AttachFilterDSPs();
    }
    // Update and FixedUpdate test the same resolved mode for different values, so at most one of
    // them refreshes the channels and movement is not measured by two kinds of step.
    if (ResolveVelocityUpdateMode(m_VelocityUpdateMode) == kVelocityUpdateDynamic)
        UpdateAllChannels();
}

void AudioSource::FixedUpdate()
{
    if (ResolveVelocityUpdateMode(m_VelocityUpdateMode) == kVelocityUpdateFixed)
        UpdateAllChannels();
}

void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && IsPlayModeActive())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    // The channels, one-shots included, end before the groups they play into are released.
    Stop(true);
    ReleaseGroups();
}

// --- Settings ---------------------------------------------------------------------------------------

template<class Apply>
void AudioSource::ForEachChannel(Apply apply)
{
    // The second argument tells the main channel from a one-shot. The next node is read after the
    // call, so `apply` must not end a channel in a way that deletes its shot.
    if (SoundChannelInstance* main = m_Channel.Get())
        apply(*main, true);
    for (AudioListNode<AudioOneShot>* node = m_OneShots.Begin(); node != m_OneShots.End(); node = node->GetNext())
        if (SoundChannelInstance* shot = node->GetData()->channel.Get())
            apply(*shot, false);
}

// The usual pattern of the channel setters: hold to range, store, send to live channels. With no
// channel the field alone changes, and ApplyParameters sends it at the next play.
void AudioSource::SetVolume(float volume)
{
    m_Volume = ClampSourceValue(volume, 0.0f, 1.0f);
    ForEachChannel([this](SoundChannelInstance& c, bool) { c.SetVolume(m_Volume); });
}

void AudioSource::SetPitch(float pitch)
{
    // Refusing infinity here and NaN below leaves the earlier pitch in place, so neither reaches
    // m_Pitch or a channel.
    if (std::isinf(pitch))
    {
        WarningStringWithContext("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringWithContext("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (AudioClip* clip = GetAudioClip())
    {
        // Both fields must be non-zero for a refusal: a clip with either at 0 may take a negative
        // pitch.
        if (pitch < 0.0f && clip->m_CompressionFormat != 0 && clip->m_LoadType != 0)
        {
            WarningStringWithContext("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for "
                                     "AudioClips which are stored in an uncompressed format or will be decompressed at load time.",
                                     GetInstanceID());
            return;
        }
        // A stream read as it downloads cannot be played faster than three times.
        if (clip->IsWebStream())
            pitch = std::max(0.0f, std::min(3.0f, pitch));
    }
    // Other pitches are stored as given: the limit of -3 to 3 is CheckConsistency's, and a web
    // stream's -1 has become 0 above.
    m_Pitch = pitch;
    ForEachChannel([this](SoundChannelInstance& c, bool) { c.SetPitch(m_Pitch); });
}

// For FMOD, 0 is the most important priority and 256 the least.
void AudioSource::SetPriority(int priority)
{
    m_Priority = std::max(0, std::min(256, priority));
    ForEachChannel([this](SoundChannelInstance& c, bool) { c.setPriority(m_Priority); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = ClampSourceValue(level, 0.0f, 5.0f);
    ForEachChannel([this](SoundChannelInstance& c, bool) { c.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(0.0f, distance);
    // m_MaxDistance stays as stored: a minimum of 600 over a maximum of 500 sends 600 and 600, so
    // FMOD does not get the pair reversed.
    ForEachChannel([this](SoundChannelInstance& c, bool) { c.set3DMinMaxDistance(m_MinDistance, std::max(m_MinDistance, m_MaxDistance)); });
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(m_MinDistance, distance);
    ForEachChannel([this](SoundChannelInstance& c, bool) { c.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetPan(float pan)
{
    m_Pan = ClampSourceValue(pan, -1.0f, 1.0f);
    ForEachChannel([this](SoundChannelInstance& c, bool) { c.setPan(m_Pan); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    // One-shots never loop.
    ForEachChannel([this](SoundChannelInstance& c, bool main) { c.SetLoop(main && m_Loop); });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([this](SoundChannelInstance& c, bool) { c.setMute(m_Mute); });
}

// Effects are bypassed by hanging the dry group past the wet one, not by touching the filter
// units.
void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    UpdateGroupRouting();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    UpdateGroupRouting();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    UpdateGroupRouting();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (m_IgnoreListenerVolume == ignore)
        return;
    m_IgnoreListenerVolume = ignore;
    UpdateGroupRouting();
}

void AudioSource::SetIgnoreListenerPause(bool ignore)
{
    if (m_IgnoreListenerPause == ignore)
        return;
    m_IgnoreListenerPause = ignore;
    // A listener pause already going on may now start or cease to hold this source, so the
    // channels are set at once.
    UpdatePauseState();
}

// Replaces a drawn curve by one key. Nothing is sent here: UpdateChannel reads the curve at its
// next run. The mix and spread setters work alike.
void AudioSource::SetSpatialBlend(float blend) { SetSingleKey(m_PanLevelCustomCurve, ClampSourceValue(blend, 0.0f, 1.0f)); }
float AudioSource::GetSpatialBlend() const { return FirstKeyValue(m_PanLevelCustomCurve); }
void AudioSource::SetReverbZoneMix(float mix) { SetSingleKey(m_ReverbZoneMixCustomCurve, ClampSourceValue(mix, 0.0f, 1.1f)); }
float AudioSource::GetReverbZoneMix() const { return FirstKeyValue(m_ReverbZoneMixCustomCurve); }
// Stored as a fraction of the full circle, so 90 degrees become 0.25, and UpdateChannel multiplies
// by 360 again.
void AudioSource::SetSpread(float degrees) { SetSingleKey(m_SpreadCustomCurve, ClampSourceValue(degrees, 0.0f, 360.0f) / 360.0f); }
float AudioSource::GetSpread() const { return FirstKeyValue(m_SpreadCustomCurve) * 360.0f; }

// Gives the live curve, not a copy; an index other than 1 to 3 means the rolloff curve.
AnimationCurve& AudioSource::GetCustomCurve(int index)
{
    switch (index)
    {
        case 1: return m_PanLevelCustomCurve;
        case 2: return m_SpreadCustomCurve;
        case 3: return m_ReverbZoneMixCustomCurve;
        default: return m_RolloffCustomCurve;
    }
}

AudioClip* AudioSource::GetAudioClip() const { return m_AudioClip; }

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Assigning the same clip again leaves the sound running; a different one ends the main
    // channel and the one-shots, even those playing other clips.
    if (m_AudioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_AudioClip = clip;
}

// Reuses the setters with the stored values, so their limits apply once more and one-shots get the
// values too. The cone is sent directly, and the pause state is left to UpdatePauseState.
void AudioSource::ApplyParameters()
{
    UpdateGroupRouting();
    ForEachChannel([this](SoundChannelInstance& c, bool) { c.set3DConeSettings(m_ConeInside, m_ConeOutside, m_ConeOutsideVolume); });
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    // The minimum goes first, since SetMaxDistance raises the stored maximum to it.
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
}

// --- 3D ----------------------------------------------------------------------------------------------

float AudioSource::RolloffAttenuation(float distance) const
{
    // Full level stands when a mode has no usable distances, such as a linear span or custom
    // maximum of 0, and for an unknown mode. FMOD asks through RolloffCallback, so this must
    // change no fields.
    float factor = 1.0f;
    switch (m_RolloffMode)
    {
        case kRolloffLogarithmic:
        {
            float d = distance;
            const AudioManager* manager = GetAudioManagerPtr();
            const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
            // The scale stretches only the part beyond the minimum: minimum 1, distance 4 and
            // scale 2 give d = 7, so the level is 1/7 and not 1/4.
            if (m_MinDistance < distance && scale != 1.0f)
                d = m_MinDistance + scale * (distance - m_MinDistance);
            // The floor keeps distance 0 from dividing by zero; results above 1 inside the minimum
            // distance are cut to 1 at the end.
            factor = m_MinDistance / std::max(d, 0.000001f);
            break;
        }
        case kRolloffLinear:
            // From minimum 1 to maximum 500, a distance of 250.5 gives 0.5; beyond the maximum the
            // negative result becomes 0 at the end.
            if (m_MaxDistance - m_MinDistance > 0.0f)
                factor = (m_MaxDistance - distance) / (m_MaxDistance - m_MinDistance);
            break;
        case kRolloffCustom:
            if (m_MaxDistance > 0.0f)
                m_RolloffCustomCurve.EvaluateWithoutCache(distance / m_MaxDistance, factor); // reads, never fills the cache
            break;
        default: break;
    }
    return ClampSourceValue(factor, 0.0f, 1.0f);
}

// Finds the source from the channel's user data by way of the wrapper and its owner. A gap in that
// chain, such as a disowned wrapper, gives 1: no attenuation.
float AudioSource::RolloffCallback(FMOD_CHANNEL* kitChannel, float distance)
{
    FMOD::Channel* channel = reinterpret_cast<FMOD::Channel*>(kitChannel);
    void* userData = nullptr;
    if (channel == nullptr || channel->getUserData(&userData) != FMOD_OK)
        return 1.0f;
    const SoundChannelInstance* wrapper = SoundUserDataGeneric::Get<SoundChannelInstance>(userData);
    if (wrapper == nullptr)
        return 1.0f;
    // Read once: the main thread may clear it between a check and a use.
    const AudioSource* owner = wrapper->m_Owner.load(std::memory_order_acquire);
    return owner != nullptr ? owner->RolloffAttenuation(distance) : 1.0f;
}

void AudioSource::UpdateAllChannels()
{
    if (!IsAddedToManager())
        return;
    for (AudioListNode<AudioOneShot>* node = m_OneShots.Begin(); node != m_OneShots.End();)
    {
        AudioOneShot* shot = node->GetData();
        // Moves on before the update, so the walk survives a shot being deleted should its channel
        // end meanwhile.
        node = node->GetNext();
        if (SoundChannelInstance* channel = shot->channel.Get())
            UpdateChannel(*channel);
    }
    if (SoundChannelInstance* main = m_Channel.Get())
        UpdateChannel(*main);
}

void AudioSource::UpdateChannel(SoundChannelInstance& channel)
{
    bool playing = false;
    // Other results, errors included, do not stop the update, and `playing` itself is not looked
    // at.
    if (channel.isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
        return;
    const Vector3f position = GetWorldPosition();
    Vector3f velocity = Vector3f::zero;
    const Orvix::GameObject* go = GetGameObjectPtr();
    // A Rigidbody's own velocity is preferred to one measured from positions.
    Object* body = go != nullptr ? go->QueryComponentExactClassID(ClassID_Rigidbody) : nullptr;
    if (body != nullptr)
        velocity = GetPhysicsModuleSlot().Get().GetRigidbodyVelocity(*body);
    else
        velocity = (position - m_LastPosition) * InverseStepTime();
    const FMOD_VECTOR kitPosition = KitVector(position), kitVelocity = KitVector(velocity);
    channel.set3DAttributes(&kitPosition, &kitVelocity);
    // Without a listener both stay 0, so the curves are read at the source itself.
    float t = 0.0f, distance = 0.0f;
    AudioManager* manager = GetAudioManagerPtr();
    if (AudioListener* listener = manager != nullptr ? manager->GetListener() : nullptr)
    {
        const Transform* ears = listener->GetTransformPtr();
        distance = ears != nullptr ? Magnitude(position - ears->GetPosition()) : 0.0f;
        t = m_MaxDistance > 0.0f ? distance / m_MaxDistance : 0.0f;
    }
    channel.set3DPanLevel(ValueAt(m_PanLevelCustomCurve, t));
    float mix = m_BypassReverbZones ? 0.0f : ValueAt(m_ReverbZoneMixCustomCurve, t);
    FMOD_REVERB_CHANNELPROPERTIES reverb{};
    // The channel's present values are read first, so that sending the record back changes Room
    // alone.
    channel.getReverbProperties(&reverb);
    // Room is in hundredths of a decibel: a mix of 0.5 gives about -602, 1 gives 0 and 1.1 gives
    // 1000. Mixes of 0 and below skip the logarithm, which has no value there, and get -10000,
    // FMOD's lowest level.
    if (mix > 1.0f)
        reverb.Room = static_cast<int>((mix - 1.0f) * 10000.0f);
    else if (mix > 0.0f)
        reverb.Room = static_cast<int>(2000.0f * std::log10(mix));
    else
        reverb.Room = -10000;
    channel.setReverbProperties(&reverb);
    // A script filter played without a clip keeps the spread its channel has.
    if (GetAudioClip() != nullptr)
        channel.set3DSpread(ValueAt(m_SpreadCustomCurve, t) * 360.0f);
    // The low-pass beside closes with distance along its curve.
    if (go != nullptr)
        if (AudioLowPassFilter* lowPass = ObjectCast<AudioLowPassFilter>(go->QueryComponentExactClassID(ClassID_AudioLowPassFilter)))
            lowPass->ApplyDistance(distance, m_MaxDistance);
    m_LastPosition = position;
}

// --- Groups -----------------------------------------------------------------------------------------

bool AudioSource::SetupGroups()
{
    // Runs at each play: a group that exists is kept, and one that could not be made stays null
    // and is tried again next time.
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return false;
    if (m_DryGroup == nullptr && !AUDIO_KIT_CALL(kAudioSourceSource, system->createChannelGroup("ASrcDryGroup", &m_DryGroup)))
        m_DryGroup = nullptr;
    if (m_WetGroup == nullptr && !AUDIO_KIT_CALL(kAudioSourceSource, system->createChannelGroup("ASrcWetGroup", &m_WetGroup)))
        m_WetGroup = nullptr;
    // Routing needs both groups and the filters need the wet one, so these calls follow the making
    // of the groups.
    UpdateGroupRouting();
    AttachFilterDSPs();
    m_FiltersPending = true;
    // The dry group alone decides the result, since channels play into it; CanPlay goes on
    // whatever the answer.
    return m_DryGroup != nullptr;
}

// Places the object's filter units into the wet group in the order they are collected, and does
// nothing until that group exists.
void AudioSource::AttachFilterDSPs()
{
    Orvix::GameObject* go = GetGameObjectPtr();
    if (m_WetGroup == nullptr || go == nullptr)
        return;
    // An enabled listener beside puts the built-in filters on the whole mix.
    const bool listenerBeside = HasEnabledListener(*go);
    for (const AudioFilterUnit& unit : CollectAudioFilterDSPs(*go, true))
    {
        // Only built-in filters give way to a listener beside; script filters are judged by their
        // owner below.
        if (unit.custom == nullptr && listenerBeside)
            continue;
        if (unit.dsp == m_PlayingDSP)
            continue; // the main channel plays it
        if (unit.custom != nullptr && unit.custom->GetOwningListener() != nullptr)
        {
            // One unit per script, and the listener's acts on the whole mix.
            if (!m_WarnedListenerKeepsScriptFilters)
            {
                m_WarnedListenerKeepsScriptFilters = true;
                WarningStringWithContext(kScriptFilterHasOneOwnerWarning, GetInstanceID());
            }
            continue;
        }
        // A unit placed already stays where it is: in this chain, or in the
        // chain of a listener that was beside.
        if (!IsAudioFilterUnitPlaced(*unit.dsp))
            PlaceAudioFilterUnit(*unit.dsp, *m_WetGroup, kAudioSourceSource);
    }
}

// ReleaseGroups calls this while the wet group still exists. A unit owned by a listener stays, for
// it acts on that listener's mix and not in this chain.
void AudioSource::ReleaseScriptFilterDSPs()
{
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    for (const AudioFilterUnit& unit : CollectAudioFilterDSPs(*go, false))
        if (unit.custom != nullptr && unit.custom->GetOwningListener() == nullptr)
            unit.custom->ReleaseDSP();
}

void AudioSource::UpdateGroupRouting()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Before the first play there are no groups, so the setters may call this at any time;
    // SetupGroups routes once they exist.
    if (m_DryGroup == nullptr || m_WetGroup == nullptr || manager == nullptr)
        return;
    FMOD::ChannelGroup* target = nullptr;
    if (m_BypassListenerEffects)
        target = m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume();
    else
        target = m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume();
    // A mixer group overrides the four choices above, so with one set the listener flags do not
    // pick the target.
    if (FMOD::ChannelGroup* mixerGroup = GetMixerGroupChannelGroup(GetOutputAudioMixerGroup()))
        target = mixerGroup;
    if (target == nullptr)
        return;
    // Adds `child` under `parent` unless it is there already.
    auto hang = [](FMOD::ChannelGroup* parent, FMOD::ChannelGroup* child) {
        FMOD::ChannelGroup* current = nullptr;
        child->getParentGroup(&current);
        if (current != parent)
            AUDIO_KIT_CALL(kAudioSourceSource, parent->addGroup(child));
    };
    // Bypassed, the dry group hangs straight under the target and leaves the wet group, with its
    // filters, without its input. Otherwise sound goes dry, wet, target.
    if (m_BypassEffects)
        hang(target, m_DryGroup);
    else
    {
        hang(m_WetGroup, m_DryGroup);
        hang(target, m_WetGroup);
    }
}

void AudioSource::ReleaseGroups()
{
    // Script units go before the groups they may sit in. Both pointers end null, so a later play
    // makes new groups, and routing calls return early until then.
    ReleaseScriptFilterDSPs();
    if (m_DryGroup != nullptr)
        AUDIO_KIT_CALL(kAudioSourceSource, m_DryGroup->release());
    if (m_WetGroup != nullptr)
        AUDIO_KIT_CALL(kAudioSourceSource, m_WetGroup->release());
    m_DryGroup = m_WetGroup = nullptr;
}

// --- Playback ---------------------------------------------------------------------------------------

// A clip not loaded yet is asked for its data; one that is preloaded or
// already asked for is opening, and its channel waits for it.
void AudioSource::AskForClipData(AudioClip& clip)
{
    if (clip.IsReadyToPlay())
        return;
    const bool asked = clip.LoadAudioData(); // false when preloaded or asked before: it opens all the same
    (void)asked;
}

// Steps shared by Play and PlayOneShot: audio on, the source active and
// enabled, its groups made and the clip's data asked for.
bool AudioSource::CanPlay()
{
    // A disabled source is warned about, while missing or disabled audio returns quietly. The
    // callers ask for the clip's data themselves once this has succeeded.
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetDisableAudio() || manager->GetFMODSystem() == nullptr)
        return false;
    if (!IsAddedToManager())
    {
        WarningStringWithContext("Can not play a disabled audio source", GetInstanceID());
        return false;
    }
    SetupGroups();
    return true;
}

void AudioSource::Play(double time)
{
    if (!CanPlay())
        return;
    AudioClip* clip = GetAudioClip();
    if (clip != nullptr)
        AskForClipData(*clip);
    // A paused main channel is resumed where it stands: no new channel is made and `time` is not
    // used. One that is running is stopped and made anew, while one-shots go on.
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        main->setChannelGroup(m_DryGroup);
        if (main->m_Paused)
        {
            ApplyParameters();
            // Has to be cleared first, because UpdatePauseState pauses the channels for as long as
            // it is set.
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        Stop(false); // a playing source starts again
    }
    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel(true);
        // Without an owner the rolloff callback would answer 1, and the channel's end would not
        // reach this source.
        if (SoundChannelInstance* made = m_Channel.Get())
            made->m_Owner = this;
    }
    else if (!PlayScriptFilter())
        return;
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return;
    main->setChannelGroup(m_DryGroup);
    // Repeated because the stop or the filter start above can change which unit the main channel
    // plays, and that one must stay out of the wet group.
    AttachFilterDSPs();
    ApplyParameters();
    // Position, levels, start sample and schedule are set before the unpausing below, so the sound
    // starts with them in place.
    UpdateChannel(*main);
    main->SetPositionPCM(m_SamplePosition);
    GetAudioManager().ScheduleSource(*this, time);
    m_Paused = false;
    UpdatePauseState();
}

bool AudioSource::PlayScriptFilter()
{
    Orvix::GameObject* go = GetGameObjectPtr();
    const std::vector<AudioFilterUnit> units = go != nullptr ? CollectAudioFilterDSPs(*go, true) : std::vector<AudioFilterUnit>();
    // Having no filters is an ordinary case: a source without a clip then stays silent without a
    // warning.
    if (units.empty())
        return false;
    // Only the first unit is considered, so a built-in filter ahead of a script's ends in the
    // warning.
    AudioCustomFilter* custom = units[0].custom;
    if (custom == nullptr)
    {
        char text[512];
        snprintf(text, sizeof(text),
                 "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).", go->GetName());
        WarningString(text);
        return false;
    }
    if (custom->GetOwningListener() != nullptr)
    {
        WarningStringWithContext(kScriptFilterHasOneOwnerWarning, GetInstanceID());
        return false;
    }
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    FMOD::DSP* unit = units[0].dsp;
    // Takes the unit out of the chain it may sit in, as it is about to feed a channel of its own.
    AUDIO_KIT_CALL(kAudioSourceSource, unit->remove());
    FMOD::Channel* kitChannel = nullptr;
    // Started paused (the third argument), so that mode, rate and 3D settings are in place before
    // it is heard.
    if (!ReportChannelStart(system->playDSP(FMOD_CHANNEL_FREE, unit, true, &kitChannel), GetInstanceID()))
        return false;
    custom->SetOwningSource(this);
    m_PlayingDSP = unit;
    // The 3D mode is what lets the source's distance, pan level and Doppler settings act on a unit
    // without a sound.
    AUDIO_KIT_CALL(kAudioSourceSource, kitChannel->setMode(FMOD_LOOP_NORMAL | FMOD_3D | FMOD_SOFTWARE));
    // At the output rate one sample produced is one sample played, so pitch 1 leaves the unit's
    // sound at its own speed.
    AUDIO_KIT_CALL(kAudioSourceSource, kitChannel->setFrequency(static_cast<float>(GetAudioManager().GetOutputSampleRate())));
    // There is no sound behind this wrapper, so its handle is empty and the FMOD channel is bound
    // by hand below.
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    SoundChannelInstance* main = m_Channel.Get();
    main->m_Owner = this;
    main->SetFMODChannel(kitChannel);
    return true;
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    // The null test comes first, so a missing clip returns without the disabled-source warning.
    if (clip == nullptr || !CanPlay())
        return;
    AskForClipData(*clip);
    AudioOneShot* shot = new AudioOneShot(this);
    shot->channel = clip->CreateChannel(true);
    SoundChannelInstance* channel = shot->channel.Get();
    if (channel == nullptr)
    {
        delete shot;
        return;
    }
    // The scale is this channel's own, so overlapping one-shots can differ in loudness under one
    // m_Volume.
    channel->SetOneShotVolumeScale(volumeScale, true);
    channel->SetLoop(false);
    channel->m_Owner = this;
    if (m_DryGroup != nullptr)
        channel->setChannelGroup(m_DryGroup);
    const FMOD_VECTOR position = KitVector(GetWorldPosition());
    channel->set3DAttributes(&position, nullptr);
    // Must precede ApplyParameters and UpdatePauseState, which reach one-shots through this list.
    m_OneShots.PushBack(shot->link);
    ApplyParameters();
    GetAudioManager().AddAudioSource(*this);
    m_Paused = false;
    UpdatePauseState();
}

// Clears a wrapper's owner, so its end, whenever it comes, does not reach
// this source.
void AudioSource::Disown(SoundChannelInstance* channel)
{
    // Leaves a wrapper alone that another source owns.
    if (channel != nullptr && channel->m_Owner == this)
        channel->m_Owner = nullptr;
}

void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStart = m_HasScheduledEnd = false;
    m_PauseStart = 0; // shifts only a schedule made after it; the next play records a pause that goes on
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        // Disowned first, so that ending the channel does not call back into this source while it
        // is being changed.
        Disown(main);
        main->Stop();
    }
    m_Channel = SoundChannel();
    if (stopOneShots)
    {
        // The list is emptied before a one-shot's channel is stopped, and the copied handles keep
        // the channels reachable after their shots are deleted.
        std::vector<SoundChannel> stopping;
        while (AudioOneShot* shot = m_OneShots.Front())
        {
            Disown(shot->channel.Get());
            stopping.push_back(shot->channel);
            delete shot;
        }
        for (SoundChannel& channel : stopping)
            if (SoundChannelInstance* instance = channel.Get())
                instance->Stop();
    }
    if (FMOD::DSP* played = m_PlayingDSP)
    {
        m_PlayingDSP = nullptr;
        // With m_PlayingDSP cleared and the unit taken off its channel, a later AttachFilterDSPs
        // can put it into the wet group again.
        AUDIO_KIT_CALL(kAudioSourceSource, played->remove());
        if (AudioCustomFilter* custom = AudioCustomFilter::FromDSP(played))
            custom->SetOwningSource(nullptr);
    }
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(*this);
    else
    {
        // Without a manager the source takes itself off the lists, so that no list keeps a link to
        // it.
        m_SourceLink.RemoveFromList();
        m_ScheduleLink.RemoveFromList();
    }
}

// Keeps the channel, so a later Play or UnPause goes on from the same place. One-shots pause as
// well.
void AudioSource::Pause()
{
    m_Paused = true;
    UpdatePauseState();
}

// Makes no channel, so a stopped source stays silent; a listener pause goes on holding a source
// that is not exempt from it.
void AudioSource::UnPause()
{
    m_Paused = false;
    UpdatePauseState();
}

// Reads the main channel alone. With none bound, FMOD_OK comes back and `samples` is left as it
// was, so a caller cannot tell from the result that nothing was written. GetSpectrumData does the
// same.
FMOD_RESULT AudioSource::GetOutputData(float* samples, int count, int channel) const
{
    SoundChannelInstance* main = m_Channel.Get();
    FMOD::Channel* kit = main != nullptr ? main->GetFMODChannel() : nullptr;
    return kit != nullptr ? kit->getWaveData(samples, count, channel) : FMOD_OK;
}

FMOD_RESULT AudioSource::GetSpectrumData(float* samples, int count, int channel, FMOD_DSP_FFT_WINDOW window) const
{
    SoundChannelInstance* main = m_Channel.Get();
    FMOD::Channel* kit = main != nullptr ? main->GetFMODChannel() : nullptr;
    return kit != nullptr ? kit->getSpectrum(samples, count, channel, window) : FMOD_OK;
}

// Answers for the main channel; a sounding one-shot does not count.
bool AudioSource::IsPlaying() const
{
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return false;
    bool playing = false;
    // Still opening, it plays once its sound is there; a channel the kit has ended has stopped.
    if (main->isPlaying(&playing) != FMOD_OK)
        return !main->IsBound() && !m_Paused;
    // m_Paused is the source's own pause, so a source held by a listener pause still reports that
    // it plays.
    if (!m_Paused)
        return true;
    return playing && !main->m_Paused;
}

void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    const bool paused = manager->IsPaused(m_IgnoreListenerPause);
    // An m_PauseStart of 0 means no listener pause is being timed, so repeated calls keep the
    // first tick. The DSP clock runs on meanwhile: paused at 48000 and resumed at 96000, a
    // scheduled start moves 48000 ticks later.
    if (paused && m_PauseStart == 0)
        m_PauseStart = manager->GetDSPClock();
    else if (!paused && m_PauseStart != 0)
    {
        if (m_HasScheduledStart || m_HasScheduledEnd)
            ShiftScheduledDelays(manager->GetDSPClock() - m_PauseStart);
        m_PauseStart = 0;
    }
    // Either pause is enough to hold a channel. m_Paused is one flag for the main channel and the
    // one-shots alike, and its own duration does not shift a schedule.
    ForEachChannel([&](SoundChannelInstance& c, bool) { c.SetPaused(paused || m_Paused); });
}

void AudioSource::ShiftScheduledDelays(uint64_t offset)
{
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return;
    // Start and end move by the same offset, so the time between them stays the same.
    if (m_HasScheduledStart)
        SetDelayTick(*main, FMOD_DELAYTYPE_DSPCLOCK_START, DelayTick(*main, FMOD_DELAYTYPE_DSPCLOCK_START) + offset);
    if (m_HasScheduledEnd)
        SetDelayTick(*main, FMOD_DELAYTYPE_DSPCLOCK_END, DelayTick(*main, FMOD_DELAYTYPE_DSPCLOCK_END) + offset);
}

// The flag lets UpdatePauseState shift this start after a listener pause; without a main channel
// nothing is stored.
void AudioSource::ApplyScheduledStart(uint64_t tick)
{
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        SetDelayTick(*main, FMOD_DELAYTYPE_DSPCLOCK_START, tick);
        m_HasScheduledStart = true;
    }
}

// Start and end times are DSP times: the paused ticks plus time x rate.
void AudioSource::SetScheduledDelay(FMOD_DELAYTYPE type, bool& scheduled, double time)
{
    SoundChannelInstance* main = m_Channel.Get();
    AudioManager* manager = GetAudioManagerPtr();
    // With no main channel the time is dropped, not kept for the next play.
    if (main == nullptr || manager == nullptr)
        return;
    scheduled = true;
    // At 48000 samples per second with 1000 paused ticks, time 2.0 is tick 97000; a negative or
    // NaN time gives tick 1000.
    SetDelayTick(*main, type, manager->GetPausedTicks() + CountFromTime<uint64_t>(time * manager->GetOutputSampleRate()));
}

void AudioSource::SetScheduledStartTime(double time) { SetScheduledDelay(FMOD_DELAYTYPE_DSPCLOCK_START, m_HasScheduledStart, time); }

void AudioSource::SetScheduledEndTime(double time) { SetScheduledDelay(FMOD_DELAYTYPE_DSPCLOCK_END, m_HasScheduledEnd, time); }

double AudioSource::GetTime() const
{
    if (const SoundChannelInstance* main = m_Channel.Get())
        return main->GetPositionMS() / 1000.0;
    const AudioClip* clip = GetAudioClip();
    // Without a channel this tells where the next play will start: sample 22050 of a 44100 Hz clip
    // is 0.5. No clip, or a frequency of 0, gives 0.
    return clip != nullptr && clip->GetFrequency() > 0 ? static_cast<double>(m_SamplePosition) / clip->GetFrequency() : 0.0;
}

void AudioSource::SetTime(double seconds)
{
    // Moves the live channel, while the lines below store the start for later plays: 1.5 seconds
    // are 1500 ms and, at 44100 Hz, sample 66150. Without a clip the stored sample becomes 0.
    if (SoundChannelInstance* main = m_Channel.Get())
        main->SetPositionMS(CountFromTime<unsigned int>(seconds * 1000.0));
    const AudioClip* clip = GetAudioClip();
    m_SamplePosition = clip != nullptr ? CountFromTime<unsigned int>(seconds * clip->GetFrequency()) : 0;
}

unsigned int AudioSource::GetTimeSamples() const
{
    if (const SoundChannelInstance* main = m_Channel.Get())
        return main->GetPositionPCM();
    return m_SamplePosition;
}

// Stored without a check against the clip's length; Play hands it to the new channel.
void AudioSource::SetTimeSamples(unsigned int samples)
{
    if (SoundChannelInstance* main = m_Channel.Get())
        main->SetPositionPCM(samples);
    m_SamplePosition = samples;
}

// Drops the handle or one-shot of a channel that has ended and leaves the others playing.
// m_SamplePosition is not touched, so the next play starts from the stored sample.
void AudioSource::ChannelDestroyed(SoundChannelInstance* channel)
{
    if (channel == m_Channel.Get())
    {
        m_Channel = SoundChannel();
        m_HasScheduledStart = m_HasScheduledEnd = false;
        m_PauseStart = 0; // as at a stop
        m_ScheduleLink.RemoveFromList();
        return;
    }
    for (AudioListNode<AudioOneShot>* node = m_OneShots.Begin(); node != m_OneShots.End();)
    {
        AudioOneShot* shot = node->GetData();
        // Stepping on first matters, as deleting the shot destroys the node being visited.
        node = node->GetNext();
        if (shot->channel.Get() == channel)
            delete shot;
    }
}

namespace
{
// A script filter added beside at run time joins the chain with the next update.
void HandleSourceComponentAdded(Object* receiver, int, MessageData&)
{
    // The registration below is for AudioSource, so the receiver is cast without a check.
    static_cast<AudioSource*>(receiver)->RefreshFilters();
}
}

void InitializeClass_AudioSource()
{
    RegisterMessageHandler(ClassID_AudioSource, kOnDidAddComponent, &HandleSourceComponentAdded, ClassID_Component);
}

void RegisterClass_AudioSource()
{
    // The base record has to exist before a class derived from it is registered; the test avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_AudioBehaviour) == nullptr)
        RegisterClass_AudioBehaviour();
    Object::RegisterClass(ClassID_AudioSource, ClassID_AudioBehaviour, "AudioSource", sizeof(AudioSource), &AudioSourceFactory, false, true);
}
