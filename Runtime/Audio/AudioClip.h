#pragma once
#include <cstdint>

#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/FileSystems/StreamedResource.h"
#include "Runtime/Serialization/SerializeMacros.h"

// How a clip's data is loaded (m_LoadType).
enum AudioClipLoadType
{
    kDecompressOnLoad = 0,
    kCompressedInMemory = 1,
    kStreaming = 2
};

// Class 271: the sound asset's format, load settings and encoded data (a
// streamed resource in the data files), and the sound handle made from them.
// Transfers only its name; AudioClip transfers the rest.
class SampleClip : public NamedObject
{
public:
    explicit SampleClip(MemLabelIdentifier label);
    ~SampleClip() override;

    ORVIX_DECLARE_CLASS_ID(SampleClip)
    DECLARE_OBJECT_SERIALIZE()
    // The load state of the sound (SoundHandle::LoadState).
    virtual int GetLoadState() const { return m_Sound->GetLoadState(); }

    const SoundHandle& GetSound() const { return m_Sound; }

    int m_Frequency;        // Hz
    int m_Channels;
    int m_BitsPerSample;
    bool m_IsTrackerFormat; // XM, IT, MOD or S3M data
    float m_Length;         // seconds
    int m_LoadType;         // AudioClipLoadType
    SoundHandle m_Sound;
    int m_SubsoundIndex;    // inside its sound bank file
    bool m_PreloadAudioData;
    bool m_LoadInBackground;
    bool m_Legacy3D;        // stored only
    StreamedResource m_Resource;
    int m_CompressionFormat; // 0 = PCM
    AudioListNode<SampleClip> m_ModifiedLink; // the sound manager's list of clips whose data a script changed
    bool m_LoadRequested;   // LoadAudioData was called and not undone
    bool m_ScriptClip = false; // made by a script (AudioClip.Create)
    unsigned int m_ScriptFrames = 0; // its length in frames, exactly
};

// Class 83: a clip loaded from the data files, or made by a script
// (AudioClipScript.cpp). Clips from web downloads are not built here.
class AudioClip : public SampleClip
{
public:
    explicit AudioClip(MemLabelIdentifier label) : SampleClip(label) {}

    ORVIX_DECLARE_CLASS_ID(AudioClip)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    [[nodiscard]] bool LoadAudioData();
    [[nodiscard]] bool UnloadAudioData();
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    bool IsReadyToPlay();
    float GetLength() const { return m_Length; }
    unsigned int GetSampleCount() const { return m_ScriptClip ? m_ScriptFrames : static_cast<unsigned int>(m_Length * m_Frequency); }
    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    [[nodiscard]] bool SetData(const float* samples, unsigned int count, unsigned int offset);
    [[nodiscard]] bool GetData(float* samples, unsigned int count, unsigned int offset) const;
    // A channel for the clip's sound, with a DSP-clock start tick (0 = none).
    SoundChannel CreateChannel(bool paused, uint64_t startTime = 0);
    [[nodiscard]] bool CreateSound();
    void ReleaseSound() { m_Sound.Release(); }
    void Reload();
    // A clip a script makes: a sound of `frames` frames of `channels` floats
    // at `frequency` Hz whose samples come from SetData or the script's read
    // handlers (streamed: read while it plays). False when the shape is
    // refused (its bytes must fit 32 bits) or the sound cannot be made.
    [[nodiscard]] bool InitScriptClip(const char* name, int frames, int channels, int frequency, bool stream);
    bool IsScriptClip() const { return m_ScriptClip; }

private:
    void LoadSound();
};

void RegisterClass_SampleClip();
void RegisterClass_AudioClip();
