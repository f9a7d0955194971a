/*
 * Tints particle colours in place, by a gradient over normalized age in one module and over speed
 * in the other. Both updates build the gradient's forms once, then turn a particle's age or speed
 * into a key, evaluate the gradient and multiply the result into the colour. The caller's colours
 * must therefore be filled in before either runs, and the tints of both add up when they run in
 * turn.
 */
#include "Runtime/Particles/Modules/ColorModules.h"

#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"
#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kColorModuleSalt = 0x591BC05Cu;
const uint32_t kColorBySpeedModuleSalt = 0x40EB95E4u;

// Seeding afresh from the same sum gives a particle the same byte on every call, so its random
// pick stays steady without being stored. The two salts keep the modules' picks apart.
uint8_t ParticleFixedRandomByte(uint32_t seed, uint32_t salt)
{
    ParticleRandom random(seed + salt);
    return random.GetByte();
}

void TintColor(ColorRGBA32& color, const ColorRGBA32& tint)
{
    // The added 1 lets a tint of 255 leave a channel unchanged (200 * 256 >> 8 = 200), while 0
    // still gives 0.
    for (int c = 0; c < 4; ++c)
        color[c] = static_cast<uint8_t>((color[c] * (tint[c] + 1u)) >> 8);
}
}

ColorModule::ColorModule() : ParticleSystemModule(false) {}

template<class TransferFunction>
void ColorModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(gradient, "gradient");
}

INSTANTIATE_OBJECT_TRANSFER(ColorModule)

void ColorModule::Update(const ParticleStorage& storage, ColorRGBA32* colors, size_t first, size_t end) const
{
    MinMaxGradient::Forms forms;
    gradient.BuildForms(forms);
    for (size_t i = first; i < end; ++i)
    {
        const uint32_t key = NormalizedTimeToGradientKey(ParticleNormalizedAge(storage, i));
        TintColor(colors[i], gradient.Evaluate(forms, key, ParticleFixedRandomByte(storage.randomSeed[i], kColorModuleSalt)));
    }
}

ColorBySpeedModule::ColorBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

template<class TransferFunction>
void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(gradient, "gradient");
    transfer.Transfer(range, "range", 0x200000);
}

INSTANTIATE_OBJECT_TRANSFER(ColorBySpeedModule)

void ColorBySpeedModule::Validate()
{
    // Negated so that a NaN in range.x is replaced too; (5, 5) becomes (4.999, 5).
    if (!(range.x <= range.y - 0.001f))
        range.x = range.y - 0.001f;
}

void ColorBySpeedModule::Update(const ParticleStorage& storage, ColorRGBA32* colors, size_t first, size_t end) const
{
    float scale, offset;
    RangeToScaleOffset(range, scale, offset);
    MinMaxGradient::Forms forms;
    gradient.BuildForms(forms);
    for (size_t i = first; i < end; ++i)
    {
        const uint32_t key = NormalizedTimeToGradientKey(ParticleSpeedToCurveTime(storage, i, scale, offset));
        TintColor(colors[i], gradient.Evaluate(forms, key, ParticleFixedRandomByte(storage.randomSeed[i], kColorBySpeedModuleSalt)));
    }
}
