/*
 * Holds the settings of six sound filters and sends them by index to the kit unit whose type each
 * constructor names. The filters share one path: the constructor calls Reset for the defaults,
 * Transfer reads or writes the fields, CheckConsistency brings fields into range, and Update hands
 * them over through SetParameter. The low-pass filter can also derive its cutoff from a distance
 * curve, and the reverb filter copies a preset row over its fields before sending. The order of
 * the Transfer calls and the parameter indices in Update are separate orders, so changing one must
 * not disturb the other.
 */
#include "Runtime/Audio/AudioBuiltInFilters.h"

#include <algorithm>

#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Brings a value into low..high, both ends included: with the range 0..20, 30 becomes 20 and -1
// becomes 0.
float ClampFilterValue(float value, float low, float high)
{
    return std::max(low, std::min(high, value));
}

// The curve's default: one key at 0 with the level of the cutoff.
void SetDefaultLowPassCurve(AnimationCurve& curve, float cutoff)
{
    // With the default cutoff of 5000 the level is 1 - 5000 / 22000, about 0.773. A single key
    // also keeps ApplyDistance from touching the cutoff, as that needs at least two.
    const Keyframe key(0.0f, 1.0f - cutoff / 22000.0f);
    curve.Assign(&key, &key + 1);
}

// Curve times were world distances before this class version.
const int kLowPassFilterVersion = 3;
const int kLowPassWorldDistanceVersion = 2;

// One instance per filter class gives the class registration a plain function pointer; the
// creation mode plays no part.
template<class T>
Object* BuiltInFilterFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<T>(label);
}

void RegisterBuiltInFilter(int classID, const char* name, int size, ObjectFactoryFunction factory)
{
    // Whichever filter is registered first brings in the shared base class, so the six
    // registration functions can be called in any order.
    if (Object::GetClassRecord(ClassID_AudioFilter) == nullptr)
        RegisterClass_AudioFilter();
    Object::RegisterClass(classID, ClassID_AudioFilter, name, size, factory, false, true);
}
}

// --- Chorus -----------------------------------------------------------------------------------------

AudioChorusFilter::AudioChorusFilter(MemLabelIdentifier label) : AudioFilter(label, FMOD_DSP_TYPE_CHORUS)
{
    // The constructor gives the fields no values of its own, so they depend on this call. The
    // qualified name makes it a direct call to this class's Reset, not a virtual one.
    AudioChorusFilter::Reset();
}

void AudioChorusFilter::Reset()
{
    AudioFilter::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    // The transfer sees these strings and this order, not the C++ member names, so a member can be
    // renamed as long as its string stays.
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)
INSTANTIATE_OBJECT_TRANSFER(AudioChorusFilter)

void AudioChorusFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // The four mix levels share the range 0..1; the delay and the rate have wider limits of their
    // own.
    m_DryMix = ClampFilterValue(m_DryMix, 0.0f, 1.0f);
    m_WetMix1 = ClampFilterValue(m_WetMix1, 0.0f, 1.0f);
    m_WetMix2 = ClampFilterValue(m_WetMix2, 0.0f, 1.0f);
    m_WetMix3 = ClampFilterValue(m_WetMix3, 0.0f, 1.0f);
    m_Delay = ClampFilterValue(m_Delay, 0.1f, 100.0f);
    m_Rate = ClampFilterValue(m_Rate, 0.0f, 20.0f);
    m_Depth = ClampFilterValue(m_Depth, 0.0f, 1.0f);
}

void AudioChorusFilter::Update()
{
    // The position in the array is the parameter index: the delay goes out as 4 and the depth as
    // 6. A new value in the middle would shift all those after it, and the loop bound has to match
    // the array's length.
    const float values[] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        SetParameter(i, values[i]);
}

// --- Distortion -------------------------------------------------------------------------------------

AudioDistortionFilter::AudioDistortionFilter(MemLabelIdentifier label) : AudioFilter(label, FMOD_DSP_TYPE_DISTORTION)
{
    AudioDistortionFilter::Reset();
}

void AudioDistortionFilter::Reset()
{
    AudioFilter::Reset();
    m_DistortionLevel = 0.5f;
}

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)
INSTANTIATE_OBJECT_TRANSFER(AudioDistortionFilter)

void AudioDistortionFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // The level is the only setting of this filter, and Update sends it as parameter 0.
    m_DistortionLevel = ClampFilterValue(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Update() { SetParameter(0, m_DistortionLevel); }

// --- Echo -------------------------------------------------------------------------------------------

AudioEchoFilter::AudioEchoFilter(MemLabelIdentifier label) : AudioFilter(label, FMOD_DSP_TYPE_ECHO)
{
    AudioEchoFilter::Reset();
}

void AudioEchoFilter::Reset()
{
    AudioFilter::Reset();
    // The delay is an unsigned integer, unlike the other settings, and is turned into a float only
    // when Update sends it.
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_DryMix = 1.0f;
    m_WetMix = 1.0f;
}

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)
INSTANTIATE_OBJECT_TRANSFER(AudioEchoFilter)

void AudioEchoFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // Compared as signed, so a wrapped negative delay becomes the minimum.
    const int delay = static_cast<int>(m_Delay);
    // A stored 4294967295 reads as -1 and becomes 10, while 6000 becomes 5000. Clamped as
    // unsigned, the first would have ended at 5000.
    m_Delay = static_cast<unsigned int>(std::max(10, std::min(5000, delay)));
    m_DecayRatio = ClampFilterValue(m_DecayRatio, 0.0f, 1.0f);
    m_DryMix = ClampFilterValue(m_DryMix, 0.0f, 1.0f);
    m_WetMix = ClampFilterValue(m_WetMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Update()
{
    SetParameter(0, static_cast<float>(m_Delay));
    SetParameter(1, m_DecayRatio);
    // Index 2 is not sent, so the unit keeps its own value there; the dry and wet mix go to 3 and
    // 4.
    SetParameter(3, m_DryMix);
    SetParameter(4, m_WetMix);
}

// --- High-pass --------------------------------------------------------------------------------------

AudioHighPassFilter::AudioHighPassFilter(MemLabelIdentifier label) : AudioFilter(label, FMOD_DSP_TYPE_HIGHPASS)
{
    AudioHighPassFilter::Reset();
}

void AudioHighPassFilter::Reset()
{
    AudioFilter::Reset();
    // This default lies inside the 10..22000 that CheckConsistency allows, as the resonance of 1
    // lies at the lower end of its range.
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)
INSTANTIATE_OBJECT_TRANSFER(AudioHighPassFilter)

void AudioHighPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // The clamp runs only in this check; Update sends whatever the field holds at that moment.
    m_CutoffFrequency = ClampFilterValue(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = ClampFilterValue(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Update()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_HighpassResonanceQ);
}

// --- Low-pass ---------------------------------------------------------------------------------------

AudioLowPassFilter::AudioLowPassFilter(MemLabelIdentifier label) : AudioFilter(label, FMOD_DSP_TYPE_LOWPASS), m_NeedToNormalizeCurve(false)
{
    // Reset does not touch m_NeedToNormalizeCurve, which is why the initialiser list has to clear
    // it. Only reading older data sets it.
    AudioLowPassFilter::Reset();
}

void AudioLowPassFilter::Reset()
{
    AudioFilter::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    m_LowpassLevelCustomCurve.Assign(nullptr, nullptr);
    // The cutoff must have its default before this call, because the level of the key is worked
    // out from it.
    SetDefaultLowPassCurve(m_LowpassLevelCustomCurve, m_CutoffFrequency);
}

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    // The version goes with the data, so that a later read can tell whether the curve times are
    // distances or already fractions of the maximum distance.
    transfer.SetVersion(kLowPassFilterVersion);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    // This name has no m_ prefix, unlike the others here; it is the name the transfer is given for
    // the curve, so it must not be changed to match the member.
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    // Only a read decides the flag; writing leaves it alone. Data of version 2 or lower sets it
    // and so asks OnCreatedOrLoaded to rescale the curve, while version 3 clears it.
    if (transfer.IsReading())
        m_NeedToNormalizeCurve = transfer.IsVersionSmallerOrEqual(kLowPassWorldDistanceVersion);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)
INSTANTIATE_OBJECT_TRANSFER(AudioLowPassFilter)

void AudioLowPassFilter::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    AudioFilter::OnCreatedOrLoaded(mode);
    if (!m_NeedToNormalizeCurve)
        return;
    // The rescaling needs the maximum distance of an AudioSource on the same game object. Without
    // a game object or a source the flag stays set, so a later call looks again.
    const Orvix::GameObject* go = GetGameObjectPtr();
    for (size_t i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
        if (const AudioSource* source = ObjectCast<AudioSource>(&go->GetComponentAtIndex(i)))
        {
            // Turns distances into fractions: with a maximum distance of 500, a key at 250 moves
            // to 0.5. A maximum of zero or less would make the factor infinite or negative, so the
            // times are then left as they are.
            if (source->GetMaxDistance() > 0.0f)
                m_LowpassLevelCustomCurve.ScaleTime(1.0f / source->GetMaxDistance());
            // Cleared even when no scaling took place. If it stayed set after a scaling, the next
            // call would shrink the times a second time. The first source found decides, and the
            // loop ends with it.
            m_NeedToNormalizeCurve = false;
            break;
        }
}

void AudioLowPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    m_CutoffFrequency = ClampFilterValue(m_CutoffFrequency, 10.0f, 22000.0f);
    m_LowpassResonanceQ = ClampFilterValue(m_LowpassResonanceQ, 1.0f, 10.0f);
    // The curve must have at least one key. This comes after the cutoff's clamp, so that the
    // default level is derived from a cutoff in range: one of 22000 gives level 0.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        SetDefaultLowPassCurve(m_LowpassLevelCustomCurve, m_CutoffFrequency);
}

void AudioLowPassFilter::Update()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_LowpassResonanceQ);
}

void AudioLowPassFilter::ApplyDistance(float distance, float maxDistance)
{
    // With a single key, such as the default curve, the cutoff set in the field stays in force.
    // The negated comparison turns away a NaN as well as zero and negative maximum distances.
    if (m_LowpassLevelCustomCurve.GetKeyCount() <= 1 || !(maxDistance > 0.0f))
        return;
    const std::pair<float, float> range = m_LowpassLevelCustomCurve.GetRange();
    // Distance 50 of 100 gives 0.5. With keys from 0 to 1, 150 of 100 is held at 1, so the curve
    // is not evaluated beyond its last key; a time before the first key is held there in the same
    // way.
    const float t = std::max(range.first, std::min(range.second, distance / maxDistance));
    const float level = m_LowpassLevelCustomCurve.Evaluate(t);
    // Level 0 gives 22000 and level 1 gives 10, the two limits of the cutoff in CheckConsistency;
    // 0.5 gives 11005. The result replaces the field itself, so an earlier cutoff is lost.
    m_CutoffFrequency = 22000.0f - 21990.0f * level;
    Update();
}

// --- Reverb -----------------------------------------------------------------------------------------

AudioReverbFilter::AudioReverbFilter(MemLabelIdentifier label) : AudioFilter(label, FMOD_DSP_TYPE_SFXREVERB)
{
    AudioReverbFilter::Reset();
}

void AudioReverbFilter::Reset()
{
    AudioFilter::Reset();
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    // With this preset ApplyPreset returns early, so the defaults above are what Update sends.
    m_ReverbPreset = kReverbPresetUser;
}

template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    // Passed near the end and not beside the reflections level; this order is independent of both
    // the member order and the parameter order in Update.
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)
INSTANTIATE_OBJECT_TRANSFER(AudioReverbFilter)

void AudioReverbFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // These limits apply to the fields as they stand now. A preset row copied in later by
    // ApplyPreset does not pass through them.
    m_DryLevel = ClampFilterValue(m_DryLevel, -10000.0f, 0.0f);
    m_Room = ClampFilterValue(m_Room, -10000.0f, 0.0f);
    m_RoomHF = ClampFilterValue(m_RoomHF, -10000.0f, 0.0f);
    m_RoomLF = ClampFilterValue(m_RoomLF, -10000.0f, 0.0f);
    m_RoomRolloff = ClampFilterValue(m_RoomRolloff, 0.0f, 10.0f);
    m_DecayTime = ClampFilterValue(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = ClampFilterValue(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = ClampFilterValue(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = ClampFilterValue(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = ClampFilterValue(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = ClampFilterValue(m_Diffusion, 0.0f, 100.0f);
    m_Density = ClampFilterValue(m_Density, 0.0f, 100.0f);
    m_HFReference = ClampFilterValue(m_HFReference, 20.0f, 20000.0f);
    m_LFReference = ClampFilterValue(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::ApplyPreset()
{
    // Only presets from 0 up to, but not including, kReverbPresetUser have a row. Others leave the
    // fields untouched, and the check also keeps the row lookup below within its range.
    if (m_ReverbPreset < 0 || m_ReverbPreset >= kReverbPresetUser)
        return;
    const FMOD_REVERB_PROPERTIES& row = GetReverbPresetRow(m_ReverbPreset);
    // The row replaces twelve fields. The dry level, the room rolloff and the reflections delay
    // are not taken from it, so they keep their own values under a preset too.
    m_Room = static_cast<float>(row.Room);
    m_RoomHF = static_cast<float>(row.RoomHF);
    m_RoomLF = static_cast<float>(row.RoomLF);
    m_DecayTime = row.DecayTime;
    m_DecayHFRatio = row.DecayHFRatio;
    m_ReflectionsLevel = static_cast<float>(row.Reflections);
    m_ReverbLevel = static_cast<float>(row.Reverb);
    m_ReverbDelay = row.ReverbDelay;
    m_Diffusion = row.Diffusion;
    m_Density = row.Density;
    m_HFReference = row.HFReference;
    m_LFReference = row.LFReference;
}

void AudioReverbFilter::SetReverbPreset(int preset)
{
    // Changing from a preset with a row to kReverbPresetUser keeps that row's values in the
    // fields, as a starting point for further edits. Update then sends the fields to the unit in
    // the same call.
    m_ReverbPreset = preset;
    ApplyPreset();
    Update();
}

void AudioReverbFilter::Update()
{
    // The preset wins on every update: a script edit below preset 27 is lost.
    ApplyPreset();
    // The position is the parameter index here too: the decay time is 3, the low-frequency room
    // level 12 and its reference 13. The room rolloff is stored and clamped but has no place in
    // this list.
    const float values[] = {m_DryLevel,    m_Room,        m_RoomHF,    m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
                            m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density,   m_HFReference,  m_RoomLF,           m_LFReference};
    for (int i = 0; i < 14; ++i)
        SetParameter(i, values[i]);
}

// --- Registration -----------------------------------------------------------------------------------

void RegisterClass_AudioChorusFilter()
{
    // The ID, the name, the size and the factory must all belong to the same class, since the
    // factory is passed as an untyped creator and nothing here compares them.
    RegisterBuiltInFilter(ClassID_AudioChorusFilter, "AudioChorusFilter", sizeof(AudioChorusFilter), &BuiltInFilterFactory<AudioChorusFilter>);
}

void RegisterClass_AudioDistortionFilter()
{
    RegisterBuiltInFilter(ClassID_AudioDistortionFilter, "AudioDistortionFilter", sizeof(AudioDistortionFilter),
                          &BuiltInFilterFactory<AudioDistortionFilter>);
}

void RegisterClass_AudioEchoFilter()
{
    RegisterBuiltInFilter(ClassID_AudioEchoFilter, "AudioEchoFilter", sizeof(AudioEchoFilter), &BuiltInFilterFactory<AudioEchoFilter>);
}

void RegisterClass_AudioHighPassFilter()
{
    RegisterBuiltInFilter(ClassID_AudioHighPassFilter, "AudioHighPassFilter", sizeof(AudioHighPassFilter),
                          &BuiltInFilterFactory<AudioHighPassFilter>);
}

void RegisterClass_AudioLowPassFilter()
{
    RegisterBuiltInFilter(ClassID_AudioLowPassFilter, "AudioLowPassFilter", sizeof(AudioLowPassFilter),
                          &BuiltInFilterFactory<AudioLowPassFilter>);
}

void RegisterClass_AudioReverbFilter()
{
    RegisterBuiltInFilter(ClassID_AudioReverbFilter, "AudioReverbFilter", sizeof(AudioReverbFilter), &BuiltInFilterFactory<AudioReverbFilter>);
}
