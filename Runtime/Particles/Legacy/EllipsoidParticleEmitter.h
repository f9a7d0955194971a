#pragma once
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

// Class 15: starts particles in an ellipsoid shell around the emitter, with
// speeds along the shell's tangents and normal.
class EllipsoidParticleEmitter : public ParticleEmitter
{
public:
    explicit EllipsoidParticleEmitter(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(EllipsoidParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()

    static void ResetRandom();

    Vector3f m_Ellipsoid;
    float m_MinEmitterRange; // 0 fills the ellipsoid, 1 only its surface

protected:
    void InitNewParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation, size_t first) override;
};

void RegisterClass_EllipsoidParticleEmitter();
