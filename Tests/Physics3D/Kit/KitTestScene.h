#pragma once
// A kit scene of a test's own, beside the engine's, with earth's gravity.
#include "Platform/PhysicsKit/PxKitInternal.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace KitTest
{
// Null when the kit's physics is not there or refuses the description.
inline physx::PxScene* MakeScene(physx::PxSimulationFilterShader shader, physx::PxSimulationEventCallback* callback)
{
    physx::PxPhysics* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    physx::PxSceneDesc desc(sdk->getTolerancesScale());
    desc.gravity = physx::PxVec3(0.0f, -9.81f, 0.0f);
    desc.filterShader = shader;
    desc.simulationEventCallback = callback;
    return sdk->createScene(desc);
}
}
