#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include "Platform/SoundKit/FMODKit.h"

namespace audiomixer
{
namespace
{
// The mixer reports a refused type itself, so nothing is logged here.
FMOD::DSP* CreateKitEffect(FMOD::System* system, int type, const char* pluginName)
{
    FMOD::DSP* dsp = nullptr;
    if (system == nullptr || pluginName != nullptr || system->createDSPByType(type, &dsp) != FMOD_OK)
        return nullptr;
    return dsp;
}

// Indices the unit does not have are the kit's to refuse.
void SetKitEffectParameter(FMOD::DSP* dsp, int index, float value)
{
    if (dsp != nullptr)
        dsp->setParameter(index, value);
}

const MixerKitEffectHooks kBuiltInKitEffectHooks = {&CreateKitEffect, &SetKitEffectParameter, nullptr};
}

const MixerKitEffectHooks& GetBuiltInKitEffectHooks()
{
    return kBuiltInKitEffectHooks;
}
}
