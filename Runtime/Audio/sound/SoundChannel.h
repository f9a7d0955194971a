#pragma once
#include <atomic>
#include <cstdint>
#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/sound/SoundManager.h"

class AudioSource;

// One playing channel of the kit. It exists before the kit channel does (a
// sound still opening), so every setting is buffered and handed to the kit
// channel, in a fixed order, once it is bound. A bound wrapper lives as long
// as its kit channel: the kit's end callback deletes it.
class SoundChannelInstance
{
public:
    SoundChannelInstance(const SoundHandle& sound, bool paused);
    ~SoundChannelInstance();

    // The settings; each answers the kit's result (0 while buffered).
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT set3DConeSettings(float insideConeAngle, float outsideConeAngle, float outsideVolume);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    FMOD_RESULT set3DPanLevel(float level); // bound: clamped to 0..1; buffered: kept as given
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned int high, unsigned int low);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT SetPositionPCM(unsigned int samples); // always 0; "not ready" keeps it pending
    FMOD_RESULT SetPositionMS(unsigned int ms);
    FMOD_RESULT SetLoop(bool loop);

    FMOD_RESULT getDelay(FMOD_DELAYTYPE type, unsigned int* high, unsigned int* low) const;
    FMOD_RESULT isPlaying(bool* playing) const;
    unsigned int GetPositionPCM() const;
    unsigned int GetPositionMS() const;
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties) const;

    void SetVolume(float volume) { m_Volume = volume; UpdateVolume(); }
    void SetOneShotVolumeScale(float scale, bool apply);
    void SetPitch(float pitch) { m_Pitch = pitch; UpdatePitch(); }
    void SetPaused(bool paused) { m_Paused = paused; UpdatePauseState(); }
    bool IsBound() const { return m_FMODChannel != nullptr; }
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    float GetBaseFrequency() const { return m_BaseFrequency; }
    bool WasStoppedWhileWaiting() const { return m_StoppedWhileWaiting; }

    void SetFMODChannel(FMOD::Channel* channel);
    void ApplyBufferedParameters();
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    // Bound: stops the kit channel, whose end callback deletes this wrapper.
    void Stop();
    // Once a frame: retries a pending position.
    void Update();

    static FMOD_RESULT FMODChannelCallback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* data1, void* data2);

    // The buffered settings and their pending bits.
    enum PendingBits : uint32_t
    {
        kPosition = 1u << 0,
        kVelocity = 1u << 1,
        kConeOrientation = 1u << 2,
        kConeInside = 1u << 3,
        kConeOutside = 1u << 4,
        kConeOutsideVolume = 1u << 5,
        kDopplerLevel = 1u << 6,
        kMinDistance = 1u << 7,
        kMaxDistance = 1u << 8,
        kPanLevel = 1u << 9,
        kSpread = 1u << 10,
        kChannelGroup = 1u << 12,
        kDelayHigh0 = 1u << 13, // +type
        kDelayLow0 = 1u << 17,  // +type
        kPan = 1u << 21,
        kPositionPCM = 1u << 22,
        kPositionMS = 1u << 23,
        kPriority = 1u << 24,
        kReverb = 1u << 25,
        kMute = 1u << 26,
        kLoop = 1u << 27,
        kAnyPending = 1u << 28
    };

    struct ParameterBuffer
    {
        FMOD_VECTOR position, velocity, coneOrientation;
        float coneInside, coneOutside, coneOutsideVolume;
        float dopplerLevel, minDistance, maxDistance, panLevel, spread;
        FMOD::ChannelGroup* channelGroup;
        unsigned int delayHigh[FMOD_DELAYTYPE_MAX];
        unsigned int delayLow[FMOD_DELAYTYPE_MAX];
        float pan;
        unsigned int positionPCM, positionMS;
        int priority;
        FMOD_REVERB_CHANNELPROPERTIES reverb;
        uint8_t mute;
        uint8_t loop;
        uint32_t pending;

        // Applies every pending value, in the fixed order, and clears its bits.
        void Apply(FMOD::Channel* channel);
    };

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    FMOD::Channel* m_FMODChannel; // null until bound
    SoundHandle m_Sound;
    AudioListNode<SoundChannelInstance> m_SoundLink;   // the sound's channel list
    AudioListNode<SoundChannelInstance> m_WaitingLink; // the sound's waiting list
    AudioListNode<SoundChannelInstance> m_ManagerLink; // the manager's list of all wrappers
    float m_Volume;
    float m_OneShotVolume;
    float m_Pitch;
    float m_BaseFrequency; // the kit channel's frequency when bound; 1 before
    bool m_Paused;
    bool m_StoppedWhileWaiting;
    uint32_t m_Flags; // bit 0: apply the one-shot volume scale
    // The source playing it, told when the wrapper goes; the source clears
    // it when it stops or goes first, so a late end never reaches it. Atomic:
    // the rolloff callback may read it on a thread other than the one that
    // clears it.
    std::atomic<AudioSource*> m_Owner;
    WeakPtr<SoundChannelInstance>::SharedData* m_Shared;

private:
    template<class Setter>
    FMOD_RESULT SetBuffered(uint32_t bits, Setter kitCall);
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;
};

// A counted handle on a channel wrapper; yields null once it was deleted.
class SoundChannel
{
public:
    SoundChannel() : m_Shared(nullptr) {}
    explicit SoundChannel(WeakPtr<SoundChannelInstance>::SharedData* shared);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    SoundChannelInstance* operator->() const { return m_Shared != nullptr ? m_Shared->m_Target : nullptr; }
    SoundChannelInstance* Get() const { return operator->(); }
    bool IsNull() const { return Get() == nullptr; }

    static SoundChannel Create(const SoundHandle& sound, bool paused);

private:
    WeakPtr<SoundChannelInstance>::SharedData* m_Shared;
};
