/*
 * Provides the mixer data the suites share and the means to turn it into what the runtime reads.
 * MakeMixerData fills a plain description that a test may alter first; Serialize then writes it as
 * bytes, or ConstantHolder builds a constant from it and owns that block. The Slot order ties it
 * all together, since snapshot values, group indices and the exposed parameter refer to values by
 * slot number.
 */
#pragma once
// A small mixer for the mixer suites: Master with Music (and its child
// Drums) and SFX; two snapshots; one exposed parameter.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

namespace MixerTest
{
using namespace audiomixer;

// The four volumes come in group order, so a group's number is also its volume slot.
enum Slot
{
    kMasterVolume,
    kMusicVolume,
    kDrumsVolume,
    kSfxVolume,
    kPitch,
    kSlotCount
};

// Takes four consecutive numbers, so callers space n by at least 4 to keep GUIDs from overlapping.
inline MixerGUID Guid(uint32_t n) { return MixerGUID{{n, n + 1, n + 2, n + 3}}; }

inline void AppendName(std::vector<char>& buffer, const char* name)
{
    // The + 1 copies the terminating zero too, which separates names lying back to back in the
    // buffer.
    buffer.insert(buffer.end(), name, name + std::strlen(name) + 1);
}

inline AudioMixerConstantData::Snapshot Snapshot(const char* name, std::vector<float> values)
{
    AudioMixerConstantData::Snapshot s;
    s.nameHash = MixerNameHash(name);
    s.values = values;
    return s;
}

inline AudioMixerConstantData MakeMixerData()
{
    AudioMixerConstantData d;
    const char* names[] = {"Master", "Music", "Drums", "SFX"};
    // Parents are group indices, with -1 for the root: Drums names 1, which is Music.
    const int parents[] = {-1, 0, 1, 0};
    for (uint32_t g = 0; g < 4; ++g)
    {
        // All four groups share the one pitch slot.
        d.groups.push_back(GroupConstant{parents[g], g, kPitch, false, false, false});
        d.groupGUIDs.push_back(Guid(100 + g * 10));
        AppendName(d.groupNameBuffer, names[g]);
    }
    d.snapshots.push_back(Snapshot("Normal", {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
    d.snapshots.push_back(Snapshot("Quiet", {-20.0f, -40.0f, -10.0f, -80.0f, 1.0f}));
    d.snapshotGUIDs = {Guid(500), Guid(510)};
    AppendName(d.snapshotNameBuffer, "Normal");
    AppendName(d.snapshotNameBuffer, "Quiet");
    d.exposedParameterNames.push_back(MixerNameHash("MusicVolume"));
    d.exposedParameterIndices.push_back(kMusicVolume);
    return d;
}

inline std::vector<uint8_t> Serialize(const AudioMixerConstantData& data, bool swapped = false)
{
    std::vector<uint8_t> bytes;
    WriteAudioMixerConstant(data, swapped, bytes);
    return bytes;
}

// A constant laid out in one block, freed with the holder.
class ConstantHolder
{
public:
    explicit ConstantHolder(const AudioMixerConstantData& data) : m_Allocator(kMemAudio), m_Constant(BuildAudioMixerConstant(data, m_Allocator)) {}
    ~ConstantHolder() { FreeAudioMixerConstant(m_Constant, m_Allocator); }
    // A copy would free the same constant a second time.
    ConstantHolder(const ConstantHolder&) = delete;
    ConstantHolder& operator=(const ConstantHolder&) = delete;
    const AudioMixerConstant& Get() const { return *m_Constant; }

private:
    // Must stay declared before m_Constant: members are initialised in this order, and building
    // the constant already uses the allocator.
    trovel::memory::TrovelAllocator m_Allocator;
    AudioMixerConstant* m_Constant;
};
}
