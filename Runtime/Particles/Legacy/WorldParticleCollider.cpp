/*
 * Moves an emitter's particles out of whatever 3D collider they crossed this step, then tells both
 * game objects about each hit. CollideParticles works backwards from the already moved position,
 * casts along the path just travelled, and on a hit writes a bounced velocity and a corrected
 * position back into the emitter's own array. Spent or slow particles are removed during the same
 * walk. The walk gathers only instance IDs of the objects hit, and messages start once it has
 * ended, because handlers may invalidate every pointer used before.
 */
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

#include <cmath>
#include <vector>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Particles/ParticleCollisionMessage.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* WorldParticleColliderFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<WorldParticleCollider>(label);
}

Orvix::GameObject* GameObjectByID(int instanceID)
{
    return ObjectCast<Orvix::GameObject>(Object::IDToPointer(instanceID));
}
}

WorldParticleCollider::WorldParticleCollider(MemLabelIdentifier label)
    : Orvix::Component(label), m_BounceFactor(0.5f), m_CollisionEnergyLoss(0.0f), m_CollidesWith(0xFFFFFFFFu), m_SendCollisionMessage(false),
      m_MinKillVelocity(0.0f)
{
}

void WorldParticleCollider::Reset()
{
    Orvix::Component::Reset();
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith = BitField(0xFFFFFFFFu);
    m_SendCollisionMessage = false;
    m_MinKillVelocity = 0.0f;
}

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    // The one-byte flag is followed by an alignment step before the next float, so the order of
    // these calls is the stored layout.
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}

IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)
INSTANTIATE_OBJECT_TRANSFER(WorldParticleCollider)

void WorldParticleCollider::CollideParticles(ParticleEmitter& emitter, float dt)
{
    IRaycast& raycast = GetRaycastModuleSlot().Get();
    ParticleArray& particles = emitter.GetParticles();
    EmitterParticleInfo& info = emitter.GetInfo();
    const float killSq = m_MinKillVelocity * m_MinKillVelocity;
    const Transform* transform = GetTransformPtr();
    // Particles are simulated in world space when the emitter says so or has no transform.
    // Otherwise they are converted for the ray and back afterwards.
    const bool local = !info.useWorldSpace && transform != nullptr;
    Matrix4x4f toWorld, toLocal;
    if (local)
    {
        // The matrices leave out scale, so speeds and particle sizes keep the same length in both
        // frames.
        toWorld = transform->GetLocalToWorldMatrixNoScale();
        toLocal = transform->GetWorldToLocalMatrixNoScale();
    }
    // The game objects hit, one entry per collision, told after the walk.
    std::vector<int> hitObjects;

    size_t i = 0;
    while (i < particles.size())
    {
        Particle& p = particles[i];
        Vector3f position = local ? toWorld.MultiplyPoint3(p.position) : p.position;
        Vector3f velocity = local ? toWorld.MultiplyVector3(p.velocity) : p.velocity;
        const Vector3f moved = velocity * dt;
        const float length = Magnitude(moved);
        // This keeps the division by length below from using zero. A particle that hardly moved is
        // left untouched and loses no energy.
        if (length < 0.00001f)
        {
            ++i;
            continue;
        }
        RaycastHit hit;
        // The position is already the one after the move, so the ray starts where the particle
        // came from. It reaches half a size further, so the particle's edge collides rather than
        // its centre.
        const Ray ray(position - moved, moved / length);
        if (!raycast.Raycast(ray, length + p.size * 0.5f, m_CollidesWith.m_Bits, hit))
        {
            ++i;
            continue;
        }
        const Vector3f v = velocity * m_BounceFactor;
        // Mirrors the damped velocity about the surface. With velocity (0,-10,0), bounce factor
        // 0.5 and normal (0,1,0), v is (0,-5,0), the dot product is -5 and the result is (0,5,0).
        velocity = v - hit.normal * (2.0f * Dot(v, hit.normal));
        // 0.51 rather than 0.5 of the size leaves a small gap between the particle's edge and the
        // surface.
        position = hit.point + hit.normal * (p.size * 0.51f);
        p.position = local ? toLocal.MultiplyPoint3(position) : position;
        p.velocity = local ? toLocal.MultiplyVector3(velocity) : velocity;
        if (m_SendCollisionMessage)
        {
            const Orvix::GameObject* other = raycast.GetHitGameObject(hit);
            // Recorded before the kill test, so a particle that dies on impact still reports its
            // hit.
            hitObjects.push_back(other != nullptr ? other->GetInstanceID() : 0);
        }
        p.energy -= m_CollisionEnergyLoss;
        if (p.energy <= 0.0f || SqrMagnitude(velocity) < killSq)
        {
            // The last particle takes the freed slot and i stays put, so that particle is tested
            // next. Particle order is not kept.
            p = particles.back();
            particles.resize_uninitialized(particles.size() - 1);
            continue;
        }
        // The corrected position may lie outside the bounds found earlier, so they grow in the
        // same space the particles are stored in.
        info.aabb.Encapsulate(p.position);
        ++i;
    }

    // Handlers run script code that may change the particles or destroy
    // either side: both are looked up again before every message.
    const int selfID = GetInstanceID();
    // From here on the loop reads only locals and never a member, since this component may be gone
    // after the first message.
    for (size_t k = 0; k < hitObjects.size(); ++k)
    {
        WorldParticleCollider* self = ObjectCast<WorldParticleCollider>(Object::IDToPointer(selfID));
        Orvix::GameObject* own = self != nullptr ? self->GetGameObjectPtr() : nullptr;
        Orvix::GameObject* other = GameObjectByID(hitObjects[k]);
        if (own == nullptr)
            return;
        if (other == nullptr)
            continue;
        SendParticleCollision(*own, *other);
        self = ObjectCast<WorldParticleCollider>(Object::IDToPointer(selfID));
        own = self != nullptr ? self->GetGameObjectPtr() : nullptr;
        other = GameObjectByID(hitObjects[k]);
        if (own == nullptr || other == nullptr)
            continue;
        SendParticleCollision(*other, *own);
    }
}

void RegisterClass_WorldParticleCollider()
{
    // The base class record has to exist before a class can name it as its parent.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_WorldParticleCollider, ClassID_Component, "WorldParticleCollider", sizeof(WorldParticleCollider),
                          &WorldParticleColliderFactory, false, false);
}
