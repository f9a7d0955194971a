#pragma once
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleStorage;

// Colour over lifetime: tints the drawn colours by a gradient of the age.
class ColorModule : public ParticleSystemModule
{
public:
    ColorModule();
    DECLARE_PARTICLE_MODULE(ColorModule)

    void Update(const ParticleStorage& storage, ColorRGBA32* colors, size_t first, size_t end) const;

    MinMaxGradient gradient;
};

// Colour by speed: tints by a gradient of the speed mapped through range.
class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule();
    DECLARE_PARTICLE_MODULE(ColorBySpeedModule)

    void Validate();
    void Update(const ParticleStorage& storage, ColorRGBA32* colors, size_t first, size_t end) const;

    MinMaxGradient gradient;
    Vector2f range;
};
