#pragma once
#include <vector>

#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Hashing/GUID.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

namespace FMOD
{
class ChannelGroup;
}
namespace audiomixer
{
struct AudioMixerConstant;
struct AudioMixerMemory;
}

class AudioMixer;
class AudioMixerGroup;
class AudioMixerSnapshot;
ORVIX_PPTR_TYPE_STRING(AudioMixer)
ORVIX_PPTR_TYPE_STRING(AudioMixerSnapshot)

// A group of a mixer's tree; sources and other mixers route into it.
class AudioMixerGroup : public NamedObject
{
public:
    explicit AudioMixerGroup(MemLabelIdentifier label) : NamedObject(label) {}
    ORVIX_DECLARE_CLASS_ID(AudioMixerGroup)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    AudioMixer* GetAudioMixer() const;

    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;
    std::vector<PPtr<AudioMixerGroup> > m_Children;
};

// A named snapshot scripts transition to.
class AudioMixerSnapshot : public NamedObject
{
public:
    explicit AudioMixerSnapshot(MemLabelIdentifier label) : NamedObject(label) {}
    ORVIX_DECLARE_CLASS_ID(AudioMixerSnapshot)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    AudioMixer* GetAudioMixer() const;

    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID;
};

// A mixer asset: the compiled constant and, once needed, its runtime.
class AudioMixer : public NamedObject
{
public:
    explicit AudioMixer(MemLabelIdentifier label);
    ~AudioMixer() override;
    ORVIX_DECLARE_CLASS_ID(AudioMixer)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void CheckConsistency() override;

    bool EnsureRuntime();
    void UnloadRuntime();
    // Only the runtime, keeping the constant (audio system shutdown).
    void DestroyRuntime();
    bool HasConstant() const { return m_Constant != nullptr; }
    const audiomixer::AudioMixerConstant* GetConstant() const { return m_Constant; }
    audiomixer::AudioMixerMemory* GetRuntime() const { return m_Runtime; }
    // Takes a laid-out constant from the embedded allocator's blocks (see ReadConstant).
    bool SetConstantFromBytes(const uint8_t* bytes, size_t size);

    void ApplyMuteSolo();
    void ApplyOutputRouting();
    FMOD::ChannelGroup* GetGroupChannelGroup(const AudioMixerGroup& group);
    void ResumeProcessing();
    bool SetFloat(const char* name, float value);
    bool ClearFloat(const char* name);
    bool GetFloat(const char* name, float* value);
    int GetSnapshotIndex(const AudioMixerSnapshot* snapshot);
    int GetStartSnapshotIndex();
    void TransitionToSnapshot(const AudioMixerSnapshot* snapshot, float seconds);
    void TransitionToSnapshots(const std::vector<const AudioMixerSnapshot*>& snapshots, const std::vector<float>& weights, float seconds);
    void ResetRuntimeState();
    void ClearAllFloats();
    void FindMatchingGroups(const char* text, std::vector<AudioMixerGroup*>& result);
    AudioMixerSnapshot* FindSnapshot(const char* name) const;
    AudioMixerGroup* GetOutputAudioMixerGroup() const;
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);
    void Update(float elapsedSeconds);

    // Every loaded mixer, for the audio manager's per-frame update and shutdown.
    static void UpdateAll(float elapsedSeconds);
    static void DestroyAllRuntimes();
    // ApplyOutputRouting of every mixer that has a runtime.
    static void ApplyAllOutputRouting();

    PPtr<AudioMixerGroup> m_OutputGroup;
    PPtr<AudioMixerGroup> m_MasterGroup;
    std::vector<PPtr<AudioMixerSnapshot> > m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    float m_SuspendThreshold;
    bool m_EnableSuspend;

private:
    void UnloadMixersRoutedTo();
    // The exposed index of `name` for a script request; -1 (reported) without a runtime or name.
    int FindExposedForScript(const char* name);

    trovel::memory::TrovelAllocator m_Allocator;
    audiomixer::AudioMixerConstant* m_Constant;
    audiomixer::AudioMixerMemory* m_Runtime;
};

// The channel group a source routed to `group` (an AudioMixerGroup, or null) plays into; null for none.
FMOD::ChannelGroup* GetMixerGroupChannelGroup(Object* group);

void RegisterClass_AudioMixer();
void RegisterClass_AudioMixerGroup();
void RegisterClass_AudioMixerSnapshot();
