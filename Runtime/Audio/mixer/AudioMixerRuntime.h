#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixerEffects.h"

namespace FMOD
{
class System;
class ChannelGroup;
class DSP;
class DSPConnection;
}

// The live side of a mixer: one kit channel group per group, one DSP per
// effect, a fader per group, and the value tables snapshots blend into.
namespace audiomixer
{
struct AudioMixerConstant;
struct MixerGUID;

// Kit effects (types 1-999) and plug-ins (1000 and above) come from the
// effect layer; until one is installed they cannot be created.
struct MixerKitEffectHooks
{
    // A new kit DSP for the effect type (`pluginName` set for plug-ins, which
    // may read `sideChain` of `sideChainSamples` floats); null when it cannot be made.
    FMOD::DSP* (*create)(FMOD::System* system, int type, const char* pluginName, float* sideChain, size_t sideChainSamples);
    void (*setParameter)(FMOD::DSP* dsp, int index, float value);
    // Whether a plug-in definition of that name reads a side-chain.
    bool (*pluginHasSideChain)(const char* pluginName);
};
// Installed by the audio module's managers; empty, kit effects are not made.
EngineHookSlot<const MixerKitEffectHooks*>& GetMixerKitEffectHook();
// Kit effects as the kit's built-in units; plug-ins from the registered
// effect definitions.
const MixerKitEffectHooks& GetBuiltInKitEffectHooks();

enum MixerTransitionCurve
{
    kCurveLinear,
    kCurveSmoothStep,
    kCurveSquared,
    kCurveSquareRoot,
    kCurveJumpAtStart,
    kCurveJumpAtEnd
};

struct AudioMixerMemory;

// The context the mixer's own DSPs read on the kit's mixer thread.
struct MixerDSPContext
{
    int kind; // effect type, or 0 for a "VUFader"
    MixerFaderState* fader;
    const std::atomic<float>* sendGain;
    DuckVolumeState* duck;
    float* sideChain;
    unsigned sideChainSamples; // what one side-chain buffer holds
    float sampleRate;
};

struct MixerEffectRecord
{
    FMOD::DSP* dsp = nullptr;
    bool hasDryPath = false; // both links below are set
    FMOD::DSPConnection* wetConnection = nullptr;
    FMOD::DSPConnection* dryConnection = nullptr;
    std::atomic<float> wetGain{0.0f};
    float dryMix = 1.0f; // the share its dry path carries
    float* sideChain = nullptr;
    DuckVolumeState duck;
    MixerDSPContext context = {};
};

struct AudioMixerMemory
{
    std::vector<FMOD::ChannelGroup*> groupChannelGroups;
    std::vector<FMOD::DSP*> groupFaderDSPs;
    std::vector<MixerFaderState> embeddedFaders;
    std::vector<MixerFaderState> faders;
    std::vector<MixerDSPContext> faderContexts;
    std::vector<MixerDSPContext> embeddedContexts;
    std::vector<MixerEffectRecord> effects;
    uint32_t valueCount = 0;
    std::vector<float> startValues;
    std::vector<float> currentValues;
    std::vector<float> previousValues;
    std::vector<uint8_t> changed;
    std::vector<float> exposedValues;
    float transitionProgress = 1.0f;
    float transitionTime = 0.0f;
    std::vector<float> targetValues;
    bool weighted = false;
    int targetSnapshot = 0;
    std::vector<uint8_t> groupMuted;
    FMOD::ChannelGroup* muteGroup = nullptr;
    std::vector<float> sideChainPool;
    float sampleRate = 48000.0f;
    const AudioMixerConstant* constant = nullptr;

    AudioMixerMemory(uint32_t groupCount, uint32_t effectCount)
        : embeddedFaders(groupCount), faders(groupCount), effects(effectCount)
    {
    }
};

// The value tables alone, without the kit: what the blending steps run on.
void InitializeMixerValues(const AudioMixerConstant& constant, AudioMixerMemory& memory, int startSnapshot);
// Progress, blend, exposed overrides and the changed flags of one update.
void BlendMixerValues(const AudioMixerConstant& constant, AudioMixerMemory& memory, float elapsedSeconds);

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System* system, int startSnapshot, bool enableSuspend);
void DestroyAudioMixerMemory(AudioMixerMemory* memory, FMOD::System* system);
void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, float elapsedSeconds, FMOD::System* system,
                            float suspendThresholdPower);
void StartSnapshotTransition(AudioMixerMemory& memory, int snapshot, float seconds);
void StartWeightedTransition(const AudioMixerConstant& constant, AudioMixerMemory& memory, const int* snapshots, const float* weights,
                             int count, float seconds);
void SetExposedValue(AudioMixerMemory& memory, int exposed, float value);
void ClearExposedValue(AudioMixerMemory& memory, int exposed);
void ClearExposedValues(AudioMixerMemory& memory);
float GetCurrentValueOfExposed(const AudioMixerConstant& constant, const AudioMixerMemory& memory, int exposed);
// The group's channel group; the mute group for a muted group; null for an unknown GUID.
FMOD::ChannelGroup* FindGroupChannelGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory, const MixerGUID& guid);
void ConnectMixerOutput(AudioMixerMemory& memory, FMOD::ChannelGroup* target);
void SetMixerSuspended(AudioMixerMemory& memory, bool suspend);
bool IsMixerSuspended(const AudioMixerMemory& memory);
bool IsChannelGroupPlaying(FMOD::ChannelGroup* group);
void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory);
void SetGroupMuted(AudioMixerMemory& memory, uint32_t group, bool muted);
// Mute and solo from the constant, applied to every group.
void ApplyMuteSolo(const AudioMixerConstant& constant, AudioMixerMemory& memory);
// The threshold power of a suspend level in dB (0 when suspension is off).
float SuspendThresholdPower(float thresholdDecibels, bool enableSuspend);
}
