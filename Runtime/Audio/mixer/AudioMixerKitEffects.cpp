/*
 * Supplies the mixer runtime's effect hooks: a non-null plug-in name selects a registered
 * definition, a null name a built-in kit unit by type, and an unknown name or refused type yields
 * a null DSP.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioEffectDefinition.h"

namespace audiomixer
{
namespace
{
// The mixer reports a refused type itself, so nothing is logged here.
FMOD::DSP* CreateKitEffect(FMOD::System* system, int type, const char* pluginName, float* sideChain, size_t sideChainSamples)
{
    if (system == nullptr)
        return nullptr;
    if (pluginName != nullptr)
    {
        AudioEffectHandle* handle = FindAudioEffectDefinition(pluginName);
        return handle != nullptr ? handle->CreateDSP(system, nullptr, sideChain, sideChainSamples) : nullptr;
    }
    FMOD::DSP* dsp = nullptr;
    if (system->createDSPByType(type, &dsp) != FMOD_OK)
        return nullptr;
    return dsp;
}

// Indices the unit does not have are the kit's to refuse.
void SetKitEffectParameter(FMOD::DSP* dsp, int index, float value)
{
    if (dsp != nullptr)
        dsp->setParameter(index, value);
}

bool PluginHasSideChain(const char* pluginName)
{
    // An unknown name counts as reading no side-chain, so the mixer reserves no buffer for it.
    const AudioEffectHandle* handle = FindAudioEffectDefinition(pluginName);
    return handle != nullptr && (handle->GetDefinition().flags & kAudioEffectReadsSideChain) != 0;
}

// The entries follow the member order of the hook struct; static storage lets callers keep a
// pointer to it.
const MixerKitEffectHooks kBuiltInKitEffectHooks = {&CreateKitEffect, &SetKitEffectParameter, &PluginHasSideChain};
}

const MixerKitEffectHooks& GetBuiltInKitEffectHooks()
{
    return kBuiltInKitEffectHooks;
}
}
