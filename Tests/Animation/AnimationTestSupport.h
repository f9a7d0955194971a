#pragma once
// Shared by the animation suites: the kernel's heap allocator, small
// skeleton builders and comparisons worked out with the standard library's
// own trigonometry, independent of the kernel's approximations.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Animation/Kernel/Shared/KernelMath.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"
#include "Tests/Common/ClassesReady.h"

namespace AnimationTest
{
inline trovel::memory::TrovelAllocator& HeapAllocator()
{
    static trovel::memory::TrovelAllocator allocator(kMemAnimation);
    return allocator;
}

// Rotation by `angle` radians about the axis (x, y, z), normalised here.
inline trovel::float4 AxisAngle(double x, double y, double z, double angle)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    const double s = std::sin(angle * 0.5) / length;
    return trovel::float4(float(x * s), float(y * s), float(z * s), float(std::cos(angle * 0.5)));
}

// Hamilton product in double precision.
inline trovel::float4 Multiply(const trovel::float4& a, const trovel::float4& b)
{
    const double ax = a.x, ay = a.y, az = a.z, aw = a.w, bx = b.x, by = b.y, bz = b.z, bw = b.w;
    return trovel::float4(float(aw * bx + ax * bw + ay * bz - az * by), float(aw * by + ay * bw + az * bx - ax * bz),
                          float(aw * bz + az * bw + ax * by - ay * bx), float(aw * bw - ax * bx - ay * by - az * bz));
}

// v rotated by the unit quaternion q through its rotation matrix.
inline trovel::float4 Rotate(const trovel::float4& q, const trovel::float4& v)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double m00 = 1 - 2 * (y * y + z * z), m01 = 2 * (x * y - z * w), m02 = 2 * (x * z + y * w);
    const double m10 = 2 * (x * y + z * w), m11 = 1 - 2 * (x * x + z * z), m12 = 2 * (y * z - x * w);
    const double m20 = 2 * (x * z - y * w), m21 = 2 * (y * z + x * w), m22 = 1 - 2 * (x * x + y * y);
    return trovel::float4(float(m00 * v.x + m01 * v.y + m02 * v.z), float(m10 * v.x + m11 * v.y + m12 * v.z),
                          float(m20 * v.x + m21 * v.y + m22 * v.z), 0.0f);
}

inline void ExpectNear3(const trovel::float4& expected, const trovel::float4& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

inline void ExpectNear4(const trovel::float4& expected, const trovel::float4& actual, float tolerance)
{
    ExpectNear3(expected, actual, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// The same rotation: q and -q are one rotation.
inline void ExpectSameRotation(const trovel::float4& expected, const trovel::float4& actual, float tolerance)
{
    const float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
    ExpectNear4(expected, dot < 0.0f ? -actual : actual, tolerance);
}

inline float Distance(const trovel::float4& a, const trovel::float4& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Records every reference the walk visits and moves it by 1000.
struct RecordingRemap : GenerateIDFunctor
{
    std::vector<int32_t> seen;
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        seen.push_back(id);
        return id + 1000;
    }
};

// A skeleton whose node i has parent parents[i] and ID 100 + i, with
// `axesCount` default joint frames; freed by the caller's SkeletonDestroy.
inline trovel::Skeleton* MakeSkeleton(const std::vector<int>& parents, uint32_t axesCount = 0)
{
    trovel::Skeleton* skeleton = trovel::SkeletonCreate(uint32_t(parents.size()), axesCount, HeapAllocator());
    for (size_t i = 0; i < parents.size(); ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        skeleton->m_ID[i] = uint32_t(100 + i);
    }
    return skeleton;
}

// The suites of this executable share one class and message start-up; each
// adds the message handlers it needs here at static initialisation, so
// whichever suite starts first installs them all.
inline std::vector<void (*)()>& MessageHandlerRegistrars()
{
    static std::vector<void (*)()> registrars;
    return registrars;
}

inline void RegisterAllSuiteHandlers()
{
    for (void (*registrar)() : MessageHandlerRegistrars())
        registrar();
}

// The modules' managers too (the Animator's and the legacy animation's), as
// the player starts them.
inline void EnsureAnimationClassesReady()
{
    EnsureClassesAndMessagesReady(&RegisterAllSuiteHandlers);
    EnsureModuleManagersStarted();
}
}
