#pragma once
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Scene/ComponentTransfer.h"
#include "Runtime/Serialization/BitField.h"
#include "Runtime/Serialization/PPtr.h"

class Transform;

// Collision settings: planes given by transforms, or the physics world.
class CollisionModule : public ParticleSystemModule
{
public:
    enum { kMaxPlanes = 6 };
    enum { kCollisionPlanes = 0, kCollisionWorld = 1 };

    CollisionModule();
    DECLARE_PARTICLE_MODULE(CollisionModule)

    void Validate();

    int type;
    PPtr<Transform> planes[kMaxPlanes];
    float dampen;                // 0..1
    float bounce;                // 0..2
    float energyLossOnCollision; // 0..1
    float minKillSpeed;
    float particleRadius;        // >= 0.01
    BitField collidesWith;
    int quality;                 // 0 exact, 1 cached, 2 cached with rays every fifth frame
    float voxelSize;
    bool collisionMessages;
};
