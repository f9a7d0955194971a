#pragma once
#include <cstdint>
#include <vector>

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class AudioClip;
class AudioMixerGroup;
class AudioSource;
ORVIX_PPTR_TYPE_STRING(AudioClip)
ORVIX_PPTR_TYPE_STRING(AudioMixerGroup)

// A one-shot channel of a source.
struct AudioOneShot
{
    explicit AudioOneShot(AudioSource* source) : link(this), owner(source) {}
    AudioListNode<AudioOneShot> link;
    SoundChannel channel;
    AudioSource* owner;
};

// Class 82: plays clips at its game object's position. It owns a main
// channel and one-shot channels, two kit channel groups of its own (dry and
// wet) routed into the audio manager's groups, and the 3D attenuation of
// its sound (four curves over the distance divided by the maximum distance).
// The audio manager schedules its starts and runs its per-frame updates.
// Main thread. RolloffCallback runs on the thread that calls the kit (the
// audio manager's update, a start), never on the mixer's, and only reads.
class AudioSource : public AudioBehaviour
{
public:
    enum RolloffMode
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2
    };

    explicit AudioSource(MemLabelIdentifier label);
    ~AudioSource() override;

    ORVIX_DECLARE_CLASS_ID(AudioSource)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void FixedUpdate() override;

    // --- Settings (clamped; each reaches the live channels) ----------------------------------------
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    void SetPitch(float pitch); // NaN and infinity are refused with a warning
    float GetPitch() const { return m_Pitch; }
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    void SetDopplerLevel(float level);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetPan(float pan);
    float GetPan() const { return m_Pan; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetBypassEffects(bool bypass);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassReverbZones(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetIgnoreListenerVolume(bool ignore);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerPause(bool ignore);
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    // Single-key curves as scripts see them.
    void SetSpatialBlend(float blend);
    float GetSpatialBlend() const;
    void SetReverbZoneMix(float mix);
    float GetReverbZoneMix() const;
    void SetSpread(float degrees);
    float GetSpread() const;
    AnimationCurve& GetCustomCurve(int index); // 0 rolloff, 1 spatial blend, 2 spread, 3 reverb zone mix
    AudioClip* GetAudioClip() const;
    // The mixer group the sound goes to (null, or an AudioMixerGroup); null
    // sends it through the manager's groups. A change re-routes at once.
    Object* GetOutputAudioMixerGroup() const;
    void SetOutputAudioMixerGroup(Object* group);
    void SetAudioClip(AudioClip* clip); // a different clip stops the source first

    // --- Playback ---------------------------------------------------------------------------------
    // 0: now; negative: after -time seconds; positive: at that DSP time.
    void Play(double time = 0.0);
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    void Stop(bool stopOneShots);
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    double GetTime() const;
    void SetTime(double seconds);
    unsigned int GetTimeSamples() const;
    void SetTimeSamples(unsigned int samples);
    // The main channel's recent output or its spectrum (`count` values of
    // output channel `channel`); nothing without a bound main channel. The
    // kit's result, which callers do not report.
    FMOD_RESULT GetOutputData(float* samples, int count, int channel) const;
    FMOD_RESULT GetSpectrumData(float* samples, int count, int channel, FMOD_DSP_FFT_WINDOW window) const;
    // Re-evaluates the pause of every channel (player and listener pause,
    // the source's own), moving scheduled delays by the time paused.
    void UpdatePauseState();
    void UpdateGroupRouting();
    // At audio shutdown or restart: stops everything and releases its groups.
    void ReleaseKitObjects()
    {
        Stop(true);
        ReleaseGroups();
    }
    const SoundChannel& GetMainChannel() const { return m_Channel; }
    int GetOneShotCount() const { return m_OneShots.Count(); }
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }

    // --- 3D ---------------------------------------------------------------------------------------
    // The volume factor (0..1) at `distance` by the rolloff mode.
    float RolloffAttenuation(float distance) const;
    // The kit's 3D rolloff callback: the owning source's attenuation, else 1.
    static float RolloffCallback(FMOD_CHANNEL* channel, float distance);

    // --- The audio manager's side -----------------------------------------------------------------
    AudioListNode<AudioSource>& GetSourceLink() { return m_SourceLink; }
    AudioListNode<AudioSource>& GetScheduleLink() { return m_ScheduleLink; }
    void SetScheduledTime(double time) { m_ScheduledTime = time; }
    double GetScheduledTime() const { return m_ScheduledTime; }
    // Sets the main channel's DSP-clock start delay and marks it scheduled.
    void ApplyScheduledStart(uint64_t tick);
    // A wrapper this source owned is being deleted.
    void ChannelDestroyed(SoundChannelInstance* channel);
    // A filter or listener came or went beside the source: its filters are
    // looked for again on the next update.
    void RefreshFilters() { m_FiltersPending = true; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void ApplyParameters();
    void BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume);
    bool SetupGroups();
    void ReleaseGroups();
    // The units of the game object's filters and script components, in
    // component order, on the effects group; a script component's stays in
    // the chain of a listener beside that took it first.
    void AttachFilterDSPs();
    // Script components' units go with the groups (a listener's stay).
    void ReleaseScriptFilterDSPs();
    void UpdateAllChannels();
    void UpdateChannel(SoundChannelInstance& channel);
    void ShiftScheduledDelays(uint64_t offset);
    void SetScheduledDelay(FMOD_DELAYTYPE type, bool& scheduled, double time);
    bool CanPlay();
    // No clip: the first filter unit of the game object, a script's, becomes
    // the main channel. False (warned) when nothing can play.
    bool PlayScriptFilter();
    static void AskForClipData(AudioClip& clip);
    // Calls `apply` for the main channel's wrapper and every one-shot's.
    template<class Apply>
    void ForEachChannel(Apply apply);
    void Disown(SoundChannelInstance* channel);

    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
    float m_ConeInside, m_ConeOutside, m_ConeOutsideVolume;
    int m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan;
    float m_Pitch;
    float m_Volume;
    int m_RolloffMode;
    bool m_Loop, m_Mute, m_BypassEffects, m_BypassListenerEffects, m_BypassReverbZones, m_IgnoreListenerPause;
    AudioList<AudioOneShot> m_OneShots;
    PPtr<AudioClip> m_AudioClip;
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup; // the mixer group the wet group hangs under; none: the manager's groups
    AudioListNode<AudioSource> m_SourceLink;
    SoundChannel m_Channel;
    FMOD::DSP* m_PlayingDSP = nullptr; // the script unit the main channel plays, when there is no clip
    AudioListNode<AudioSource> m_ScheduleLink;
    double m_ScheduledTime;
    FMOD::ChannelGroup* m_DryGroup;
    FMOD::ChannelGroup* m_WetGroup;
    bool m_IgnoreListenerVolume;
    bool m_PlayOnAwake;
    bool m_HasScheduledStart, m_HasScheduledEnd;
    int m_VelocityUpdateMode;
    Vector3f m_LastPosition;
    uint64_t m_PauseStart; // DSP clock when a pause began; 0 = none
    unsigned int m_SamplePosition;
    bool m_Paused;
    bool m_LoadedFromOlderData = false; // read from a stored layout before the current one
    // Script components awake after the source (which may play on its own
    // awake): the next update looks for their filters once more.
    bool m_FiltersPending = false;
    bool m_WarnedListenerKeepsScriptFilters = false;
};

void RegisterClass_AudioSource();
void InitializeClass_AudioSource();
