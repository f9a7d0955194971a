#pragma once
#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

// The reverb preset table: row 0 is "off", rows 1..26 the environments;
// 27 ("user") means a component's own values.
const int kReverbPresetUser = 27;
const FMOD_REVERB_PROPERTIES& GetReverbPresetRow(int row); // row 0..26

// Class 167: one of the kit's 3D reverbs at the game object's position,
// heard fully within the minimum distance and fading out at the maximum.
// Its sound is a preset row, or its own values on preset 27.
class AudioReverbZone : public Behaviour
{
public:
    explicit AudioReverbZone(MemLabelIdentifier label);
    ~AudioReverbZone() override;
    ORVIX_DECLARE_CLASS_ID(AudioReverbZone)
    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Each frame: the kit follows the zone's position.
    void Update() override;

    // The kit record for `preset`: its table row, or the zone's own values.
    FMOD_REVERB_PROPERTIES GetReverbProperties(int preset) const;
    // The record of the current preset written back into the fields.
    void ChangeProperties();
    void VerifyValues();
    // Makes the kit reverb when missing and sends the zone to it.
    void Init();
    void SetFMODValues();
    void ReleaseReverb();

    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetReverbPreset(int preset);
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    int GetReverbPreset() const { return m_ReverbPreset; }
    FMOD::Reverb* GetKitReverb() const { return m_KitReverb; }
    AudioListNode<AudioReverbZone>& GetManagerLink() { return m_ManagerLink; }

    // Script-visible room values: each setter stores, verifies and sends.
    int m_Room, m_RoomHF, m_RoomLF;
    float m_DecayTime, m_DecayHFRatio;
    int m_Reflections;
    float m_ReflectionsDelay;
    int m_Reverb;
    float m_ReverbDelay, m_HFReference, m_LFReference, m_RoomRolloffFactor, m_Diffusion, m_Density;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    AudioListNode<AudioReverbZone> m_ManagerLink;
    float m_MinDistance;
    float m_MaxDistance;
    int m_ReverbPreset;
    FMOD::Reverb* m_KitReverb = nullptr; // null until the zone is first enabled with a running kit
};

void RegisterClass_AudioReverbZone();
