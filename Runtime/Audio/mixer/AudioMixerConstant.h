#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"

namespace trovel
{
namespace memory
{
class Allocator;
}
}

// The compiled, read-only description of one mixer: its group tree, the
// effects of each group, the snapshots (complete value tables) and the names
// scripts address. Every varying value is a slot of one flat float table;
// groups and effects hold slot indices, snapshots hold whole tables.
namespace audiomixer
{
const uint32_t kNoIndex = 0xFFFFFFFFu;

enum MixerEffectType
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectEmbeddedFader = -2,
    kMixerEffectFirstPlugin = 1000
};

struct MixerGUID
{
    uint32_t data[4];
};
inline bool operator==(const MixerGUID& a, const MixerGUID& b)
{
    return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
}

struct GroupConstant
{
    int32_t parentConstantIndex; // -1 for the master group
    uint32_t volumeIndex;        // slot of the volume in dB
    uint32_t pitchIndex;         // slot of the pitch factor
    bool mute;
    bool solo;
    bool bypassEffects;
};

struct EffectConstant
{
    int32_t type;
    uint32_t groupConstantIndex;
    uint32_t sendTargetEffectIndex;
    uint32_t wetMixLevelIndex;
    uint32_t prevEffectIndex;
    bool bypass;
    uint32_t parameterCount;
    trovel::OffsetPtr<uint32_t> parameterIndices;
};

struct SnapshotConstant
{
    uint32_t nameHash;
    uint32_t valueCount;
    trovel::OffsetPtr<float> values;
    uint32_t transitionCount;
    trovel::OffsetPtr<uint32_t> transitionTypes;
    trovel::OffsetPtr<uint32_t> transitionIndices;
};

// One relocatable block: every array lives in the same allocation.
struct AudioMixerConstant
{
    uint32_t groupCount;
    trovel::OffsetPtr<GroupConstant> groups;
    trovel::OffsetPtr<MixerGUID> groupGUIDs;
    uint32_t effectCount;
    trovel::OffsetPtr<EffectConstant> effects;
    trovel::OffsetPtr<MixerGUID> effectGUIDs;
    uint32_t numSideChainBuffers;
    uint32_t snapshotCount;
    trovel::OffsetPtr<SnapshotConstant> snapshots;
    trovel::OffsetPtr<MixerGUID> snapshotGUIDs;
    uint32_t groupNameBytes;
    trovel::OffsetPtr<char> groupNameBuffer;
    uint32_t snapshotNameBytes;
    trovel::OffsetPtr<char> snapshotNameBuffer;
    uint32_t pluginNameBytes;
    trovel::OffsetPtr<char> pluginEffectNameBuffer;
    uint32_t exposedParameterCount;
    trovel::OffsetPtr<uint32_t> exposedParameterNames;
    trovel::OffsetPtr<uint32_t> exposedParameterIndices;
};

// The same description in growable form: what the reader parses into, the
// writer and the data builder start from, and the block is laid out from.
struct AudioMixerConstantData
{
    struct Effect
    {
        int32_t type = 0;
        uint32_t groupConstantIndex = 0;
        uint32_t sendTargetEffectIndex = kNoIndex;
        uint32_t wetMixLevelIndex = kNoIndex;
        uint32_t prevEffectIndex = kNoIndex;
        bool bypass = false;
        std::vector<uint32_t> parameterIndices;
    };
    struct Snapshot
    {
        uint32_t nameHash = 0;
        std::vector<float> values;
        std::vector<uint32_t> transitionTypes;
        std::vector<uint32_t> transitionIndices;
    };

    std::vector<GroupConstant> groups;
    std::vector<MixerGUID> groupGUIDs;
    std::vector<Effect> effects;
    std::vector<MixerGUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    std::vector<Snapshot> snapshots;
    std::vector<MixerGUID> snapshotGUIDs;
    std::vector<char> groupNameBuffer;
    std::vector<char> snapshotNameBuffer;
    std::vector<char> pluginEffectNameBuffer;
    std::vector<uint32_t> exposedParameterNames;
    std::vector<uint32_t> exposedParameterIndices;
};

// CRC-32 of a name's bytes, without the terminator.
uint32_t MixerNameHash(const char* name);

// Parses the serialized member order (each array a SInt32 size then its
// elements; bool and char arrays padded to 4 bytes). `swapped` reads data of
// the other byte order. Counts beyond the bytes, indices out of range and a
// cyclic group tree are refused with an error naming `mixerName`.
[[nodiscard]] bool ParseAudioMixerConstant(const uint8_t* bytes, size_t size, bool swapped, const char* mixerName, AudioMixerConstantData& out,
                             size_t* bytesRead = nullptr);
// The checks of ParseAudioMixerConstant on data from any source.
[[nodiscard]] bool ValidateAudioMixerConstant(const AudioMixerConstantData& data, const char* mixerName);
// The serialized form, in the order ParseAudioMixerConstant reads.
void WriteAudioMixerConstant(const AudioMixerConstantData& data, bool swapped, std::vector<uint8_t>& out);

// Lays the data out as one block from `allocator`; null when out of memory.
AudioMixerConstant* BuildAudioMixerConstant(const AudioMixerConstantData& data, trovel::memory::Allocator& allocator);
// Parse, validate and lay out in one step; null (error logged) on bad input.
AudioMixerConstant* ReadAudioMixerConstant(const uint8_t* bytes, size_t size, bool swapped, const char* mixerName,
                                           trovel::memory::Allocator& allocator);
void FreeAudioMixerConstant(AudioMixerConstant* constant, trovel::memory::Allocator& allocator);
// Back to growable form (for writing a loaded constant).
void CopyAudioMixerConstant(const AudioMixerConstant& constant, AudioMixerConstantData& out);

int FindSnapshotFromName(const AudioMixerConstant& constant, const char* name);
int FindExposedParameterIndex(const AudioMixerConstant& constant, const char* name);
int FindGroupIndexFromGUID(const AudioMixerConstant& constant, const MixerGUID& guid);
// The plug-in effect name of `type` (1000 and above); null when the buffer has none.
const char* GetPluginEffectName(const AudioMixerConstant& constant, int type);
// The k-th zero-terminated name of a name buffer; null past its end.
const char* GetNameFromBuffer(const char* buffer, uint32_t bytes, uint32_t index);
const char* GetGroupName(const AudioMixerConstant& constant, uint32_t group);

// GUIDs of the groups whose path ("/Master/Child/...") contains `text`
// (byte comparison; "" matches every group), parents before children.
void FindMatchingGroupGUIDs(const AudioMixerConstant& constant, const char* text, std::vector<MixerGUID>& result);
// Each group's muted state from mute, solo and its ancestors.
void ComputeGroupMuteStates(const AudioMixerConstant& constant, std::vector<bool>& muted);
}
