#pragma once
#include <atomic>

class AudioListener;
class AudioSource;
class Behaviour;
namespace FMOD
{
class DSP;
}

// A script behaviour's OnAudioFilterRead as one kit unit of its own, made for
// the scripting bridge through the audio module. The unit starts bypassed;
// its bypass follows the behaviour. Main thread, except the read callback.
class AudioCustomFilter
{
public:
    // `reader` is the scripting side's (ScriptingServices::CreateAudioFilterReader),
    // owned from here on.
    AudioCustomFilter(Behaviour& behaviour, void* reader);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    // Waits for a block being read, so the behaviour is never used after.
    void ReleaseDSP();
    Behaviour& GetBehaviour() const { return *m_Behaviour; }
    // The filter a unit made here belongs to (its user data); null for a
    // unit made elsewhere is the caller's to rule out.
    static AudioCustomFilter* FromDSP(FMOD::DSP* unit);
    // The listener whose chain holds the unit; a source beside it leaves it
    // there. Cleared when the unit goes.
    AudioListener* GetOwningListener() const { return m_OwningListener; }
    void SetOwningListener(AudioListener* listener) { m_OwningListener = listener; }
    // The source that plays the unit as its main channel (a source without
    // a clip); releasing the unit stops that source first.
    AudioSource* GetOwningSource() const { return m_OwningSource; }
    void SetOwningSource(AudioSource* source) { m_OwningSource = source; }
    // The kit's mixer thread: the behaviour's script reads the block.
    void ReadBlock(float* in, float* out, unsigned int frames, int inChannels, int outChannels);

private:
    void CreateDSP();

    FMOD::DSP* m_DSP = nullptr;
    Behaviour* m_Behaviour;
    void* m_Reader;
    std::atomic<bool> m_InCallback{false};
    AudioListener* m_OwningListener = nullptr;
    AudioSource* m_OwningSource = nullptr;
};
