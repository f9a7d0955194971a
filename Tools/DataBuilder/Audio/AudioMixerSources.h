#pragma once
#include <string>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Tools/DataBuilder/Sources/SourceValue.h"

// An AudioMixer of an asset file describes its mixer with "mixer": a group
// tree, snapshots and exposed parameters (Assets/SourceFormat.md). The
// builder compiles it into the mixer's constant and makes one AudioMixerGroup
// per group and one AudioMixerSnapshot per snapshot.
struct AudioMixerSourceLayout
{
    std::vector<std::string> groupNames;  // in group order; group 0 is the root
    std::vector<int> groupParents;        // -1 for the root
    std::vector<std::string> snapshotNames;
};

// False with the reason on a malformed description.
bool CompileAudioMixerSource(const SourceValue& mixer, audiomixer::AudioMixerConstantData& data, AudioMixerSourceLayout& layout,
                             std::string& problem);
