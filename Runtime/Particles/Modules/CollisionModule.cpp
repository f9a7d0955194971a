#include "Runtime/Particles/Modules/CollisionModule.h"

#include "Runtime/Serialization/MathTransfer.h"
#include "Runtime/Serialization/SerializeMacros.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
float ClampCollisionSetting(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}
}

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), type(kCollisionPlanes), dampen(0.0f), bounce(1.0f), energyLossOnCollision(0.0f), minKillSpeed(0.0f),
      particleRadius(0.01f), collidesWith(0xFFFFFFFFu), quality(0), voxelSize(0.5f), collisionMessages(false)
{
}

template<class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    TransferBase(transfer);
    transfer.Transfer(type, "type");
    for (int i = 0; i < kMaxPlanes; ++i)
        transfer.Transfer(planes[i], kPlaneNames[i]);
    transfer.Transfer(dampen, "dampen");
    transfer.Transfer(bounce, "bounce");
    transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(particleRadius, "particleRadius");
    transfer.Align();
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(quality, "quality");
    transfer.Align();
    transfer.Transfer(voxelSize, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(CollisionModule)

void CollisionModule::Validate()
{
    dampen = ClampCollisionSetting(dampen, 0.0f, 1.0f);
    bounce = ClampCollisionSetting(bounce, 0.0f, 2.0f);
    energyLossOnCollision = ClampCollisionSetting(energyLossOnCollision, 0.0f, 1.0f);
    if (!(particleRadius >= 0.01f))
        particleRadius = 0.01f;
}
