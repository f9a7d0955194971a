#pragma once
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Core/Math/AnimationCurve.h"

// The six built-in filters: each puts one kit unit type on the sound beside
// it. Fields are clamped by the consistency check; their setters (scripts)
// store the value and send the fields to the unit without it.

// Class 166, unit type 12.
class AudioChorusFilter : public AudioFilter
{
public:
    explicit AudioChorusFilter(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(AudioChorusFilter)
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3;
    float m_Delay; // ms
    float m_Rate;  // Hz
    float m_Depth;
};

// Class 170, unit type 8.
class AudioDistortionFilter : public AudioFilter
{
public:
    explicit AudioDistortionFilter(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(AudioDistortionFilter)
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float m_DistortionLevel;
};

// Class 168, unit type 6. Stored wet before dry.
class AudioEchoFilter : public AudioFilter
{
public:
    explicit AudioEchoFilter(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(AudioEchoFilter)
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    unsigned int m_Delay; // ms
    float m_DecayRatio, m_DryMix, m_WetMix;
};

// Class 165, unit type 5.
class AudioHighPassFilter : public AudioFilter
{
public:
    explicit AudioHighPassFilter(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(AudioHighPassFilter)
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float m_CutoffFrequency, m_HighpassResonanceQ;
};

// Class 169, unit type 3. The curve holds the level against the source's
// normalised distance; the source beside turns it into the cutoff.
class AudioLowPassFilter : public AudioFilter
{
public:
    explicit AudioLowPassFilter(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(AudioLowPassFilter)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    // The source beside at `distance` of its maximum `maxDistance`: a curve
    // of more than one key sets the cutoff, then the unit follows.
    void ApplyDistance(float distance, float maxDistance);

    AnimationCurve m_LowpassLevelCustomCurve;
    float m_CutoffFrequency, m_LowpassResonanceQ;
    bool m_NeedToNormalizeCurve; // read from data whose curve times were world distances
};

// Class 164, unit type 17. A preset 0..26 overwrites the room values on
// every update (27 and above: the fields as they are).
class AudioReverbFilter : public AudioFilter
{
public:
    explicit AudioReverbFilter(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(AudioReverbFilter)
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    void SetReverbPreset(int preset);
    void ApplyPreset();

    float m_DryLevel, m_Room, m_RoomHF, m_RoomRolloff, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay;
    float m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF, m_LFReference;
    int m_ReverbPreset;
};

void RegisterClass_AudioChorusFilter();
void RegisterClass_AudioDistortionFilter();
void RegisterClass_AudioEchoFilter();
void RegisterClass_AudioHighPassFilter();
void RegisterClass_AudioLowPassFilter();
void RegisterClass_AudioReverbFilter();
