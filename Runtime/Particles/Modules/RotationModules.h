#pragma once
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleStorage;

// Rotation over lifetime: adds a curve of the normalized age to the
// rotational speed (radians per second).
class RotationModule : public ParticleSystemModule
{
public:
    RotationModule();
    DECLARE_PARTICLE_MODULE(RotationModule)

    void Update(ParticleStorage& storage, size_t first, size_t end) const;
    // The analytic rebuild: every particle's rotation gains the integral of
    // the curve over its age.
    void UpdateProcedural(ParticleStorage& storage) const;

    MinMaxCurve curve;
};

// Rotation by speed: adds a curve of the speed mapped through range.
class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule();
    DECLARE_PARTICLE_MODULE(RotationBySpeedModule)

    void Validate();
    void Update(ParticleStorage& storage, size_t first, size_t end) const;

    MinMaxCurve curve;
    Vector2f range;
};
