#pragma once
#include <cstdint>
#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/FileSystems/StreamedResource.h"

class Object;
class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;

// The queries of a sound through its handle. Every query answers 0 (or
// false) unless the sound is loaded.
class SoundHandleAPI
{
public:
    int GetLoadState() const;
    [[nodiscard]] bool SetData(const float* samples, unsigned int count, unsigned int offset);
    [[nodiscard]] bool GetData(float* samples, unsigned int count, unsigned int offset) const;
    unsigned int GetLengthPCM() const;
    float GetLengthMS() const;
    int GetNumChannels() const;
    int GetFrequency() const;

protected:
    SoundHandleAPI() {}
};

// A counted handle on one sound of the sound manager. Letting go of the last
// outside reference of a loaded or failed sound queues it for disposal.
class SoundHandle : public SoundHandleAPI
{
public:
    enum LoadState
    {
        kNone = 0,        // no instance
        kLoadingFSB = 1,  // opening the container
        kLoadingSub = 2,  // opening the sub-sound
        kLoaded = 3,
        kFailed = 4
    };
    enum Flags : uint32_t
    {
        kShared = 1u << 0,                 // found and reused by requests for the same resource
        kOneSoundPerChannel = 1u << 1      // each further channel gets its own instance
    };

    class Instance;

    SoundHandle() : m_Shared(nullptr) {}
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    void Release() { *this = SoundHandle(); }
    Instance* GetInstance() const;
    bool IsNull() const { return GetInstance() == nullptr; }
    const SoundHandleAPI* operator->() const { return this; }
    SoundHandleAPI* operator->() { return this; }
    // A channel for the sound (null when there is no instance or it failed).
    SoundChannel CreateChannel(bool paused);

private:
    void Drop();
    WeakPtr<Instance>::SharedData* m_Shared;
};

// One kit sound.
class SoundHandle::Instance
{
public:
    explicit Instance(SoundManager& manager);
    ~Instance();

    void Dispose();
    void ReleaseIfNotReferenced();
    void UpdateLoadState();
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    // Plays m_Sound paused and binds the wrapper; false (reported) when the kit has no channel.
    [[nodiscard]] bool StartKitChannel(SoundChannelInstance& channel);

    SoundManager& m_Manager;
    AudioListNode<Instance> m_Link; // loading, loaded or disposal list
    SoundUserDataGeneric m_UserData;
    int m_SubSoundIndex;             // -1 when none is asked for
    AudioList<SoundChannelInstance> m_Channels;
    FMOD::Sound* m_FSB;              // the container while it is examined
    FMOD::Sound* m_Sound;            // the playable sound
    LoadState m_LoadState;
    FMOD_MODE m_Mode;
    int m_ClipInstanceID;            // message context; 0 for none
    Object* m_Clip;                  // the owning clip, for the clip's sample callbacks
    uint32_t m_Flags;
    StreamedResource m_Resource;
    AudioList<SoundChannelInstance> m_WaitingChannels;
    Instance* m_PreviousSibling;     // ring of instances made for one-sound-per-channel play
    Instance* m_NextSibling;
    bool m_Disposed;
    WeakPtr<Instance>::SharedData* m_Shared;

private:
    void DetachHandlesAndRing();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
};

// Owns every kit sound: opens resources (shared among the clips that ask for
// the same one), hands out handles, starts channels and releases sounds that
// nobody references. Main thread only.
class SoundManager
{
public:
    explicit SoundManager(FMOD::System* system);
    ~SoundManager();

    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t flags, Object* clip,
                          bool noShare = false);
    FMOD_RESULT createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, SoundHandle& handle, uint32_t flags,
                            Object* clip);
    SoundHandle GetHandleFromFMODSound(FMOD::Sound* sound, uint32_t flags, Object* clip);
    [[nodiscard]] bool AwaitLoading(SoundHandle::Instance& instance);
    void Update();
    void UpdateChannels();
    void FlushDisposedSounds();
    void DisposeSound(SoundHandle::Instance* instance);
    // Disposes the instance and every sibling around its ring.
    void DynamicUnload(SoundHandle::Instance* instance);
    // The clips whose data a script changed or loaded on request.
    void RegisterModifiedClip(SampleClip& clip);
    // Unloads the clip's sound (and its siblings); the clip leaves the list.
    void UnloadDynamicClip(SampleClip& clip);
    AudioList<SampleClip>& GetModifiedClips() { return m_ModifiedClips; }

    FMOD::System* GetFMODSystem() const { return m_System; }
    AudioList<SoundChannelInstance>& GetAllChannels() { return m_AllChannels; }
    AudioList<SoundHandle::Instance>& GetLoadingList() { return m_Loading; }
    AudioList<SoundHandle::Instance>& GetLoadedList() { return m_Loaded; }
    AudioList<SoundHandle::Instance>& GetDisposalQueue() { return m_Disposal; }

private:
    SoundHandle::Instance* MakeInstance(FMOD_MODE mode, uint32_t flags, Object* clip);
    void DestroyInstance(SoundHandle::Instance* instance);

    FMOD::System* m_System;
    AudioList<SoundChannelInstance> m_AllChannels;
    AudioList<SoundHandle::Instance> m_Loading;
    AudioList<SoundHandle::Instance> m_Loaded;
    AudioList<SoundHandle::Instance> m_Disposal;
    AudioList<SampleClip> m_ModifiedClips;
};

// The kit's answer to starting a channel: false, with the warning or error
// logged against object `instanceID`, unless it is FMOD_OK.
[[nodiscard]] bool ReportChannelStart(FMOD_RESULT result, int instanceID);

// The main-thread check every sound operation begins with: from another
// thread it reports "Function <signature> may only be called from main
// thread!" and halts.
void CheckSoundMainThread(const char* signature);
