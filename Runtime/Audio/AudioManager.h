#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

#include "Runtime/Audio/AudioList.h"

class AudioClip;
class AudioListener;
class AudioReverbZone;
class AudioSource;
class SoundManager;
class WWW;

// What AudioSettings.GetConfiguration and Reset exchange with scripts.
struct AudioConfiguration
{
    int speakerMode;
    int dspBufferSize;
    int sampleRate;
    int numRealVoices;
    int numVirtualVoices;
};

// The clock every effect unit reads (one per process). The "MasterDSP" unit
// on the mixer thread is the only writer of the tick; the main thread writes
// the rate and flags. Each field is atomic on its own: readers on other
// threads need no lock and never see a torn or stale-cached value.
struct AudioEffectClock
{
    enum Flags : uint32_t
    {
        kAudioRunning = 1u << 0,
        kPlayerPaused = 1u << 1
    };
    std::atomic<uint64_t> dspTick{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<int> outputSampleRate{0};
};
AudioEffectClock& GetAudioEffectClock();

// Class 11, manager 3: the project's audio settings and everything that
// exists once per process: the kit's system, its master group and the four
// engine groups below it, the "MasterDSP" unit and the sound manager. It
// starts, shuts down and restarts the kit (AudioManagerKit.cpp), keeps the
// pause state and the DSP time, and reports every failing kit result.
// Main thread.
class AudioManager : public GlobalGameManager
{
public:
    explicit AudioManager(MemLabelIdentifier label);
    ~AudioManager() override;

    ORVIX_DECLARE_CLASS_ID(AudioManager)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void MainThreadCleanup() override;

    // --- The kit (AudioManagerKit.cpp) ------------------------------------------------------------
    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVol; }
    FMOD::DSP* GetMasterDSP() const { return m_MasterDSP; }
    [[nodiscard]] bool InitFMOD();
    [[nodiscard]] bool SetupOutput();
    void RerouteMasterDSP();
    void CloseFMOD();
    void ReloadFMOD();
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    // The last start succeeded (its sound manager is made at its very end).
    bool IsKitStarted() const { return m_FMODSystem != nullptr && m_SoundManager != nullptr; }
    // The device-change callback's request: restart in the next update.
    void RequestReset() { m_ResetRequested = true; }
    void NoteDeviceChanged()
    {
        m_ConfigurationChanged = true;
        m_DeviceWasChanged = true;
    }

    // --- Configuration ---------------------------------------------------------------------------
    void GetConfiguration(AudioConfiguration& config) const;
    [[nodiscard]] bool SetConfiguration(const AudioConfiguration& config);
    const AudioConfiguration& GetActiveConfiguration() const { return m_Active; }
    int GetDriverCaps() const { return m_DriverCaps; }
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    int GetSpeakerMode() const { return m_DefaultSpeakerMode; } // the configured one
    bool IsProfilerConnected() const { return m_ProfilerConnected; }
    bool GetDisableAudio() const { return m_DisableAudio; }

    // --- The frame -------------------------------------------------------------------------------
    void Update();
    // Under a fixed frame step with the device paced by it: mixes the blocks
    // one step of game time covers (the rest of a block carries to the next).
    void MixFixedStep();
    // Each fixed step: listeners, then sources.
    void FixedUpdate();

    // --- Sources and listeners -------------------------------------------------------------------
    // Adding a listed object moves it to the end; removing a source also unschedules it.
    void AddAudioSource(AudioSource& source);
    void RemoveAudioSource(AudioSource& source);
    // Stores the start time in the source and appends it to the scheduled list.
    void ScheduleSource(AudioSource& source, double time);
    void UnscheduleSource(AudioSource& source);
    void AddAudioListener(AudioListener& listener);
    void AddReverbZone(AudioReverbZone& zone);
    void RemoveAudioListener(AudioListener& listener);
    // The listener enabled most recently; null when none is.
    AudioListener* GetListener() const;
    const AudioList<AudioSource>& GetSources() const { return m_Sources; }
    // Hangs every listed source's groups, then every mixer with a runtime,
    // where they belong: after a mixer's runtime is rebuilt, whatever was
    // routed into its old groups is routed into the new ones.
    void UpdateAllOutputRouting();
    const AudioList<AudioSource>& GetScheduledSources() const { return m_ScheduledSources; }
    uint64_t GetPausedTicks() const { return m_PausedTicks; }
    // The output rate of the running kit; 0 without one.
    int GetOutputSampleRate() const;

    // --- Pause, time and volume ------------------------------------------------------------------
    void SetPause(bool pause);
    void SetPlayerPause(bool pause);
    bool GetPause() const { return m_ListenerPause; }
    bool IsPaused(bool ignoreListenerPause) const { return m_PlayerPause || (m_ListenerPause && !ignoreListenerPause); }
    double GetDSPTime() const;
    uint64_t GetDSPClock() const;
    void SetVolume(float volume);
    float GetVolume() const { return m_CurrentVolume; }
    float GetRolloffScale() const { return m_RolloffScale; }
    void UpdateListener(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity, const FMOD_VECTOR& up, const FMOD_VECTOR& forward);

    // --- Microphone (AudioManagerMicrophone.cpp) ---------------------------------------------------
    // Record driver names made unique ("Mic", "Mic 1", ...), in driver order.
    void GetRecordDevices(std::vector<std::string>& names);
    int GetMicrophoneDeviceIDFromName(const std::string& name); // 0 for an unknown name
    void GetMicrophoneDeviceCaps(int device, int* minFrequency, int* maxFrequency);
    // A new clip "Microphone" being recorded into; null (logged) when refused.
    AudioClip* StartRecording(int device, bool loop, int lengthSec, int frequency);
    bool EndRecording(int device);
    bool IsRecording(int device);
    int GetRecordPosition(int device);

    // --- Results ---------------------------------------------------------------------------------
    // Success: true. Otherwise the description becomes the last error, and
    // the message followed by the description is logged as an error.
    [[nodiscard]] bool CheckFMODResult(FMOD_RESULT result, const char* message);
    // A kit sound read from the download's bytes through file callbacks;
    // null when the kit is not running or refuses it (then the last error).
    FMOD::Sound* CreateFMODSound(WWW* download, int audioType, FMOD_SOUND_FORMAT format, int frequency, int channels, bool stream,
                                 bool compressed);
    const EngineString& GetLastErrorText() const { return m_LastErrorText; }
    int GetLastErrorCode() const { return m_LastErrorCode; }

private:
    void ApplyLoadedSettings();
    void SetPauseFlag(bool& flag, bool pause);
    void DeliverConfigurationNotification();
    void StartScheduledSources();
    void ReleaseChannelGroups();

    // Serialized settings.
    float m_Volume;
    float m_CurrentVolume; // in effect on FX_UseVol and NoFX_UseVol
    float m_RolloffScale;
    bool m_ListenerPause;
    bool m_PlayerPause;
    bool m_ProfilerConnected;
    float m_DopplerFactor;

    FMOD::System* m_FMODSystem;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVol;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVol;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVol;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVol;
    FMOD::DSP* m_MasterDSP;
    int m_DriverCaps;
    int m_DriverSpeakerMode;
    int m_DefaultSpeakerMode; // 1..7, the kit's speaker modes
    int m_SampleRate;         // 0: the driver's rate
    int m_DSPBufferSize;      // 0: the kit's default
    // Output frames the fixed frame steps have asked for and the mixer has not
    // mixed yet (less than a block); only with the device paced by the steps.
    double m_FixedStepFramesOwed = 0.0;
    int m_VirtualVoiceCount;  // 1..4095
    int m_RealVoiceCount;     // 1..255
    AudioConfiguration m_Active; // what the running system was built with
    EngineString m_LastErrorText;
    int m_LastErrorCode;
    uint64_t m_PausedTicks; // DSP ticks spent paused so far
    uint64_t m_PauseStart;  // DSP clock when the current pause began, while either pause flag is set
    SoundManager* m_SoundManager; // made after a successful start
    bool m_DisableAudio;
    bool m_ConfigurationChanged;
    bool m_DeviceWasChanged;
    bool m_ResetRequested;
    int m_NotificationDepth;
    bool m_RoutingOutputs;     // UpdateAllOutputRouting is running
    bool m_RoutingRequested;   // and was asked for again meanwhile
    AudioList<AudioSource> m_Sources;
    AudioList<AudioSource> m_ScheduledSources;
    AudioList<AudioListener> m_Listeners;
    AudioList<AudioReverbZone> m_ReverbZones;
    std::vector<std::string> m_RecordDevices; // unique names; the index is the record driver
};

// The manager of table index 3; the second form answers null when there is none.
AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();

void RegisterClass_AudioManager();
