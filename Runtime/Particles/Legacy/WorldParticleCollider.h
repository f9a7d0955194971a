#pragma once
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class ParticleEmitter;

// Class 76: bounces the particles of the emitter on its game object off the
// 3D physics world, one ray per moving particle and frame.
class WorldParticleCollider : public Orvix::Component
{
public:
    explicit WorldParticleCollider(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(WorldParticleCollider)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;

    // Collides the emitter's particles, which moved by velocity x dt this
    // frame. Collision messages go out after the particles are settled, so a
    // handler may change or destroy the emitter safely.
    void CollideParticles(ParticleEmitter& emitter, float dt);

    float m_BounceFactor;
    float m_CollisionEnergyLoss;
    BitField m_CollidesWith;
    bool m_SendCollisionMessage;
    float m_MinKillVelocity;
};

void RegisterClass_WorldParticleCollider();
