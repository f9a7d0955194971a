#pragma once
#include "Platform/PhysicsKit/PxScene.h"

// Filter-data bits the colliders write and the filter shader reads.
enum PhysicsFilterWord2Bits
{
    kFilterStaticActor = 1,
    kFilterDynamicActor = 2,
    kFilterContinuousStatic = 4,
    kFilterContinuousDynamic = 8,
    kFilterCollisionsDisabled = 16
};

enum
{
    kFilterLayerMask = 0xFF,         // word0 bits 0-7: the layer
    kReportRequestCollisionStay = 0x21C00, // word0 bits 8-23: pair flags << 8
    kReportRequestCollisionEnterExit = 0x21400
};

// The main scene's filter shader.
physx::PxFilterFlags PhysicsFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData filterData0,
                                         physx::PxFilterObjectAttributes attributes1, physx::PxFilterData filterData1,
                                         physx::PxPairFlags& pairFlags, const void* constantBlock, physx::PxU32 constantBlockSize);
// Whether the first word-1 collider ignores the second (false when either is missing).
bool IsCollisionIgnored(const physx::PxFilterData& filterData1, const physx::PxFilterData& filterData2);
