#pragma once
#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

// Class 181 (abstract): a component that puts one of the kit's built-in
// units on the sound of the AudioSource or AudioListener beside it. It owns
// the unit, bypasses it while disabled and releases it with itself; the
// concrete filters add the unit type, their fields and how those reach the
// unit's numbered parameters (Update). Stores only the Behaviour part.
class AudioFilter : public Behaviour
{
public:
    // A type that makes no unit.
    static const int kNoDSP = 0x10000;

    AudioFilter(MemLabelIdentifier label, FMOD_DSP_TYPE type) : Behaviour(label), m_Type(type) {}
    ~AudioFilter() override;
    ORVIX_DECLARE_CLASS_ID(AudioFilter)
    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    // The unit, made on demand (null without a running kit or for kNoDSP).
    FMOD::DSP* GetDSP();
    // The unit if made, else null.
    FMOD::DSP* PeekDSP() const { return m_DSP; }
    // Releases the unit (audio shutdown); it is made again on the next need.
    void ReleaseDSP();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
    // Sends the fields to the unit's numbered parameters; nothing without one.
    void SetParameter(int index, float value);

private:
    void CreateDSP();

    FMOD_DSP_TYPE m_Type;
    FMOD::DSP* m_DSP = nullptr; // null until made
};

void RegisterClass_AudioFilter();
