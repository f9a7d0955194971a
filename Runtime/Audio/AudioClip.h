#pragma once
#include <cstdint>

#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/FileSystems/StreamedResource.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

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

class WWW;

// Class 83: a clip loaded from the data files, made by a script
// (AudioClipScript.cpp) or read from a web download (AudioClipWeb.cpp).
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
    // Clips made by scripts or over downloads carry the record of those
    // extensions; clips of the data files do not.
    bool HasLegacyRecord() const { return m_ScriptClip || m_Download != nullptr; }
    // The kit's sample callbacks of script clips: the script's reader fills
    // the block, its position handler follows a seek. Without a clip behind
    // the sound: end of file (read) and could-not-seek (position).
    static FMOD_RESULT ScriptPCMReadCallback(FMOD_SOUND* sound, void* data, unsigned int datalen);
    static FMOD_RESULT ScriptPCMSetPositionCallback(FMOD_SOUND* sound, int subsound, unsigned int position, FMOD_TIMEUNIT postype);
    // The clip plays the kit sound a recording writes into (mono); it owns it from now on.
    [[nodiscard]] bool SetSoundFromRecording(FMOD::Sound* sound);
    // A clip over a download. `audioType` 0 takes the type from the URL's
    // extension. False (with an error) for a type it cannot tell, a
    // streamed tracker module or Ogg Vorbis; else the clip retains the
    // download and makes its sound once the download allows.
    [[nodiscard]] bool InitWWWStream(WWW* download, bool stream, bool compressed, int audioType);
    WWW* GetDownload() const { return m_Download; }
    // Played while its download is still arriving.
    bool IsWebStream() const { return m_Download != nullptr && m_WebStream; }

private:
    void LoadSound();
    void LoadWebSound();
    void ReleaseDownload();

    WWW* m_Download = nullptr; // retained while the clip holds it
    bool m_WebStream = false;
    bool m_WebCompressed = false;
    int m_AudioType = 0;      // FMOD_SOUND_TYPE of the download
    int m_NotReady = 0;       // the kit's "not ready" while the download cannot make a sound yet
};

// The kit's sound type a file extension names ("wav", "mp3", ...; any
// case), 0 for none.
int AudioTypeOfExtension(const char* extension);
// An extension whose type the engine plays from a download (Ogg Vorbis is not).
bool IsPlayableExtension(const char* extension);
// A new clip over the download, or null (the clip destroyed) when it cannot be made.
AudioClip* CreateAudioClipFromDownload(WWW& download, bool stream, bool compressed, int audioType);

void RegisterClass_SampleClip();
void RegisterClass_AudioClip();
