// Internal calls of OrvixEngine.GeometryUtility. Both work on the storage of
// a managed Plane array, which has the layout of CameraPlane. The arrays are
// checked: extraction writes six planes, and the box test's plane mask is one
// 32-bit word.

#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// An exclusive bound: 31 planes pass the box test's entry point and 32 raise. Extraction has its
// own lower bound and does not use this one.
const size_t kMaxTestedPlanes = 32;

// Address of the first element, with CameraPlane's size as the stride, so the result can be
// indexed like a native array. Callers check for null and length first; an empty array has no
// element 0 to point at.
CameraPlane* PlaneStorage(ScriptingArrayPtr planes)
{
    return static_cast<CameraPlane*>(GetScriptingArrayElementPtr(planes, 0, sizeof(CameraPlane)));
}

// True unless some plane has the whole box on its negative side. The test is conservative: a box
// outside the volume near a corner can still straddle each plane and pass. With no planes the loop
// never runs and the answer is true.
bool TestPlanesAABB(const CameraPlane* planes, size_t count, const AABB& bounds)
{
    const Vector3f& centre = bounds.GetCenter();
    const Vector3f& extent = bounds.GetExtent();
    for (size_t i = 0; i < count; ++i)
    {
        const CameraPlane& p = planes[i];
        const float distance = p.a * centre.x + p.b * centre.y + p.c * centre.z + p.d;
        // The box's reach along the plane normal. For a plane a=1, b=c=d=0 and extent.x=2, a
        // centre at x=-3 gives -3+2=-1 and is rejected, while x=-1 gives 1 and is kept. Both sums
        // scale with the normal's length, so planes need not be normalised.
        const float radius = std::fabs(p.a) * extent.x + std::fabs(p.b) * extent.y + std::fabs(p.c) * extent.z;
        if (distance + radius < 0.0f)
            return false;
    }
    return true;
}
}

void GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes(ScriptingArrayPtr planes, const Matrix4x4f* matrix)
{
    // The null test must come before the length query. Raising does not leave the function, so the
    // return is what keeps the planes from being written past a short array.
    if (planes == nullptr || GetScriptingArrayLength(planes) < kFrustumPlaneCount)
    {
        RaiseArgumentException("Planes array must hold at least %d planes", static_cast<int>(kFrustumPlaneCount));
        return;
    }
    ComputeFrustumPlanes(*matrix, PlaneStorage(planes));
}

bool GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB(ScriptingArrayPtr planes, const AABB* bounds)
{
    // A null array counts as zero planes instead of raising, so it gives the same true as an empty
    // one.
    const size_t count = planes != nullptr ? GetScriptingArrayLength(planes) : 0;
    if (count >= kMaxTestedPlanes)
    {
        RaiseArgumentException("Planes array must hold fewer than %d planes", static_cast<int>(kMaxTestedPlanes));
        return false;
    }
    // PlaneStorage asks for element 0, which an empty array does not have, so null is passed
    // instead; with a count of 0 it is never read.
    return TestPlanesAABB(count != 0 ? PlaneStorage(planes) : nullptr, count, *bounds);
}

void RegisterInternalCalls_OrvixEngineGeometryUtility()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
                         &GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes),
        BindInternalCall("OrvixEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB",
                         &GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
