/*
 * Starts particles inside an ellipsoid around the emitter and gives them speed that depends on
 * where they start. The base emitter grows the array and calls InitNewParticles for the new tail.
 * That method draws from one random sequence shared by all emitters of this class, so ResetRandom
 * makes later emission repeatable. Each offset is drawn in the emitter's frame, rotated, and added
 * to a start position that the base class sets first.
 */
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"

#include <cmath>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kEllipsoidSeed = 3;
ParticleRandom s_EllipsoidRandom(kEllipsoidSeed);

Object* EllipsoidParticleEmitterFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<EllipsoidParticleEmitter>(label);
}

// The unit direction of v, or zero when v is too short to have one.
Vector3f DirectionOr0(const Vector3f& v, float length)
{
    // The cut-off avoids dividing by zero, or by a length so small that rounding would decide the
    // direction.
    return length > 0.00001f ? v / length : Vector3f::zero;
}
}

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelIdentifier label)
    : ParticleEmitter(label), m_Ellipsoid(1.0f, 1.0f, 1.0f), m_MinEmitterRange(0.0f)
{
}

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", 2048 | 0x200000);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}

IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)
INSTANTIATE_OBJECT_TRANSFER(EllipsoidParticleEmitter)

void EllipsoidParticleEmitter::ResetRandom() { s_EllipsoidRandom.SetSeed(kEllipsoidSeed); }

void EllipsoidParticleEmitter::InitNewParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                                                size_t first)
{
    ParticleRandom& random = s_EllipsoidRandom;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (size_t i = first; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        // The order of these calls is also the order of the random draws; changing it changes the
        // sequence that a reset reproduces.
        StartParticleEnergy(random, p, dt);
        StartParticlePosition(random, p, velocity, dt);
        const Vector3f offset = RandomBallVector(random, m_Ellipsoid, m_MinEmitterRange);
        // StartParticlePosition assigns the position, so the offset has to be added after it.
        p.position += rotation.MultiplyVector3(offset);
        // The negative range selects the branch of RandomBallVector that fills the ball down to
        // its centre.
        p.velocity = velocity + rotation.MultiplyVector3(RandomBallVector(random, m_RndVelocity, -1.0f));
        StartParticleTail(random, p);
        const float x = offset.x, y = offset.y, z = offset.z;
        // Level and at right angles to the offset: (3, 0, 4) gives (0.8, 0, -0.6). On the y axis
        // the length is 0, so this part drops out.
        const Vector3f a = DirectionOr0(Vector3f(z, 0.0f, -x), std::sqrt(x * x + z * z));
        const Vector3f b = DirectionOr0(Vector3f(x, 0.0f, -y), std::sqrt(x * x + y * y));
        const Vector3f c = DirectionOr0(offset, Magnitude(offset));
        p.velocity += rotation.MultiplyVector3(a * m_TangentVelocity.x) + rotation.MultiplyVector3(b * m_TangentVelocity.y) +
                      rotation.MultiplyVector3(c * m_TangentVelocity.z);
        GetInfo().aabb.Encapsulate(p.position);
    }
}

void RegisterClass_EllipsoidParticleEmitter()
{
    if (Object::GetClassRecord(ClassID_ParticleEmitter) == nullptr)
        RegisterClassByID(ClassID_ParticleEmitter);
    Object::RegisterClass(ClassID_EllipsoidParticleEmitter, ClassID_ParticleEmitter, "EllipsoidParticleEmitter",
                          sizeof(EllipsoidParticleEmitter), &EllipsoidParticleEmitterFactory, false, false);
}
