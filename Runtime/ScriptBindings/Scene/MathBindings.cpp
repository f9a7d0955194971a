// Internal calls of the managed value types Vector3, Quaternion, Matrix4x4,
// Bounds and Mathf. Value types arrive by reference; results are returned
// by value in the platform's C layout, which the runtime's struct returns
// follow (12 and 16 bytes in registers, 24 and 64 through memory).
// Single precision throughout.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/VectorOperations.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
float ClampUnitInterval(float t)
{
    if (t < 0.0f)
        t = 0.0f;
    // The argument order matters for NaN: std::min returns its first argument when the comparison
    // is false, so a NaN t comes out as 1 and not as NaN.
    return std::min(1.0f, t);
}

// Normalised, or the identity when shorter than 0.00001.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    // Checked before the division so that a zero or nearly zero quaternion can't yield infinities
    // or NaN.
    if (length < 0.00001f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return q / length;
}

// Shared by AngleAxis and AxisAngle, which differ only in the unit of their angle. The caller
// passes half the rotation angle in radians, since a quaternion holds the sine and cosine of the
// half angle.
Quaternionf AxisAngleWithHalfAngle(const Vector3f& axis, float halfAngle)
{
    const float m = Magnitude(axis);
    // An axis this short has no usable direction, so the rotation falls back to the identity.
    if (m > 0.000001f)
    {
        const float s = std::sin(halfAngle);
        // Dividing by m normalises the axis on the way, so callers may pass an axis of other than
        // unit length. Axis (0, 2, 0) with a half angle of 0.7854 has s = 0.7071 and m = 2, which
        // gives (0, 0.7071, 0, 0.7071), a quarter turn about y.
        return Quaternionf(axis.x * s / m, axis.y * s / m, axis.z * s / m, std::cos(halfAngle));
    }
    return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

// Removes from v its parts along the unit vectors a and b and normalises it.
Vector3f OrthoNormalizeAgainst(const Vector3f& v, const Vector3f& a, const Vector3f& b)
{
    // The projections subtract the right amount only if a and b already have unit length. The
    // second one works on the reduced r, not on v, which keeps the rounding error smaller.
    Vector3f r = v - a * Dot(a, v);
    r = r - b * Dot(b, r);
    const float length = Magnitude(r);
    if (length > Vector3f::epsilon)
        return r / length;
    // Here v lay almost in the plane of a and b, so nothing usable is left of it. The cross
    // product is perpendicular to both and has unit length when a and b are orthonormal.
    return Cross(a, b);
}
}

// --- Vector3 ------------------------------------------------------------------------------
Vector3f Vector3_CUSTOM_INTERNAL_CALL_Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    return SlerpVector3(a, b, ClampUnitInterval(t));
}

void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f& a, Vector3f& b)
{
    // Both vectors are rewritten in place; the references carry the result back to the caller.
    OrthoNormalize(a, b);
}

void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f& a, Vector3f& b, Vector3f& c)
{
    // Has to run before the next line: c is projected against a and b as they stand after this
    // call, and the helper relies on their being unit vectors.
    OrthoNormalize(a, b);
    c = OrthoNormalizeAgainst(c, a, b);
}

Vector3f Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta,
                                                    float maxMagnitudeDelta)
{
    // Both limits are passed on as given, without the clamping that Slerp applies to its factor.
    return RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta);
}

// --- Quaternion ---------------------------------------------------------------------------
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f& axis)
{
    const float pi = 3.1415927f;
    // Converts degrees to radians and halves the result: 90 becomes 0.25 of a turn, then 1.5708
    // radians, then a half angle of 0.7854.
    return AxisAngleWithHalfAngle(axis, angle / 360.0f * 2.0f * pi * 0.5f);
}

// The counterpart of AngleAxis with the arguments swapped and the angle in radians, so it needs
// only the halving.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle(const Vector3f& axis, float angle)
{
    return AxisAngleWithHalfAngle(axis, angle * 0.5f);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to)
{
    return FromToQuaternion(from, to);
}

// Tries three results in turn: the rotation built from forward and up, then one that takes the z
// axis onto forward alone, and last the identity with a log message.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& up)
{
    Quaternionf result(0.0f, 0.0f, 0.0f, 1.0f);
    if (LookRotationToQuaternion(forward, up, result))
        return result;
    const float length = Magnitude(forward);
    // Reached when no rotation came from the pair of vectors. If forward itself is long enough, it
    // still fixes a direction, and up is left out of the calculation.
    if (length > 0.00001f)
    {
        Matrix3x3f m;
        // Forward is divided by its length first, so both arguments are unit vectors.
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
        MatrixToQuaternion(m, result);
        return result;
    }
    LogString("Look rotation viewing vector is zero");
    // Built anew, so the answer doesn't depend on what the failed call left in result.
    return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    return Slerp(a, b, ClampUnitInterval(t));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    // The only difference from Slerp above: t is handed on unclamped, so values below 0 or above 1
    // reach the interpolation.
    return Slerp(a, b, t);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    t = ClampUnitInterval(t);
    // q and -q describe the same rotation. Flipping b when the dot product is negative makes the
    // blend take the shorter way. With a = (0, 0, 0, 1) and b = (0, 0, 0, -1), the unflipped
    // midpoint would be all zeros and could not be normalised.
    Quaternionf to = Dot(a, b) < 0.0f ? -b : b;
    const Quaternionf r = a + (to - a) * t;
    // A straight blend cuts inside the unit sphere and has to be scaled back. Two unit quaternions
    // with a dot product of 0 have a midpoint of length 0.7071, which is the shortest that can
    // occur for unit inputs after the flip.
    return r / Magnitude(r);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf& q)
{
    // The conjugate equals the inverse only for a unit quaternion, so callers need to pass a
    // normalised one.
    return Conjugate(q);
}

Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& q)
{
    Vector3f euler;
    // Normalised first, so a scaled quaternion gives the angles of its rotation and a nearly zero
    // one gives those of the identity.
    QuaternionToEuler(NormalizedOrIdentity(q), euler);
    return euler;
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler)
{
    return EulerToQuaternion(euler);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf& q, Vector3f& axis, float& angle)
{
    const Quaternionf n = NormalizedOrIdentity(q);
    // After normalising, w is the cosine of half the angle. For (0, 0.7071, 0, 0.7071), acos gives
    // 0.7854 and the angle is 1.5708.
    angle = 2.0f * std::acos(n.w);
    if (std::fabs(angle) > 0.000001f)
    {
        // The sine of the half angle, taken from w. Dividing x, y and z by it recovers the unit
        // axis: 0.7071 / 0.7071 gives (0, 1, 0) in the example above.
        const float s = std::sqrt(1.0f - n.w * n.w);
        axis = Vector3f(n.x / s, n.y / s, n.z / s);
    }
    else
    {
        // At a zero angle the axis has no influence and x, y and z hold no direction, so the x
        // axis is reported to give the caller a unit vector.
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    }
}

// --- Matrix4x4 ----------------------------------------------------------------------------
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f& m)
{
    // The inversion runs in place on this copy, which leaves the caller's matrix untouched.
    Matrix4x4f result = m;
    // A singular matrix leaves the zero matrix.
    (void)Matrix4x4f::Invert(result, result);
    return result;
}

bool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Unlike Inverse, this hands the success flag back to the caller along with the matrix.
    return Matrix4x4f::Invert(in, out);
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f& m)
{
    Matrix4x4f result = m;
    // Transposes in place, hence the copy of the const argument.
    result.Transpose();
    return result;
}

// An instance member of a value type: the runtime passes the receiver's address.
bool Matrix4x4_CUSTOM_get_isIdentity(const Matrix4x4f* self)
{
    return self->IsIdentity(0.00001f);
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix4x4f result;
    result.SetTRS(position, rotation, scale);
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetPerspective(fov, aspect, zNear, zFar);
    return result;
}

// --- Bounds -------------------------------------------------------------------------------
bool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB& bounds, const Vector3f& point)
{
    return bounds.IsInside(point);
}

float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB& bounds, const Vector3f& point)
{
    // The helper takes the point first, the reverse of the binding's own order. The result stays
    // squared.
    return SqrDistancePointAABB(point, bounds);
}

bool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const AABB& bounds, float& distance)
{
    // The managed call has room for one distance only, so the second output is declined with a
    // null pointer.
    return IntersectRayAABB(ray, bounds, &distance, nullptr);
}

Vector3f Bounds_CUSTOM_INTERNAL_CALL_Internal_GetClosestPoint(const AABB& bounds, const Vector3f& point)
{
    Vector3f closest(0.0f, 0.0f, 0.0f);
    // Required by the helper as an output, but not returned.
    float sqrDistance = 0.0f;
    CalculateClosestPointOnAABB(point, bounds, closest, sqrDistance);
    return closest;
}

// --- Mathf --------------------------------------------------------------------------------
int Mathf_CUSTOM_NextPowerOfTwo(int value)
{
    // Subtracting 1 first lets a power of two map to itself: 8 becomes 7 and ends as 8 again.
    // Unsigned arithmetic makes the wrap well defined for 0, which turns into all ones and comes
    // back as 0 after the final addition.
    uint32_t v = static_cast<uint32_t>(value) - 1u;
    // The shifts copy the highest set bit into every lower position, and adding 1 then carries
    // into the next power. For 5, v starts as 4 (binary 100), fills up to 7 (111) and returns 8.
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return static_cast<int>(v + 1u);
}

int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint32_t next = static_cast<uint32_t>(Mathf_CUSTOM_NextPowerOfTwo(value));
    const uint32_t previous = next / 2u;
    // The strict comparison sends ties upward: 6 is 2 away from both 4 and 8 and gives 8, while 5
    // gives 4. An exact power such as 8 has next equal to itself, at distance 0, and is kept.
    return static_cast<int>(v - previous < next - v ? previous : next);
}

bool Mathf_CUSTOM_IsPowerOfTwo(int value)
{
    // Subtracting 1 and masking clears the lowest set bit, so nothing remains if there was only
    // one: 8 & 7 is 0, but 6 & 5 is 4. An input of 0 also answers true.
    return (value & (value - 1)) == 0;
}

float Mathf_CUSTOM_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

float Mathf_CUSTOM_LinearToGammaSpace(float value)
{
    return LinearToGammaSpace(value);
}

float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    // Shifts and scales the noise so that -0.69 maps to 0 and 0.793 maps to 1. There is no clamp,
    // so noise beyond those values would land slightly outside 0 to 1.
    return (PerlinNoise2D(x, y) + 0.69f) / 1.483f;
}

uint16_t Mathf_CUSTOM_FloatToHalf(float value)
{
    return Orvix::FloatToHalfTruncated(value);
}

float Mathf_CUSTOM_HalfToFloat(uint16_t value)
{
    return Orvix::HalfToFloat(value);
}

void RegisterInternalCalls_OrvixEngineMath()
{
    // Each row ties a managed type and method name to its function. The name must match the
    // managed declaration exactly, and a new binding above needs its own row here to be
    // registered.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Vector3::INTERNAL_CALL_Slerp", &Vector3_CUSTOM_INTERNAL_CALL_Slerp),
        BindInternalCall("OrvixEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2",
                         &Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2),
        BindInternalCall("OrvixEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3",
                         &Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3),
        BindInternalCall("OrvixEngine.Vector3::INTERNAL_CALL_RotateTowards",
                         &Vector3_CUSTOM_INTERNAL_CALL_RotateTowards),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_AngleAxis", &Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_AxisAngle", &Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_FromToRotation",
                         &Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_LookRotation",
                         &Quaternion_CUSTOM_INTERNAL_CALL_LookRotation),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_Slerp", &Quaternion_CUSTOM_INTERNAL_CALL_Slerp),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp",
                         &Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_Lerp", &Quaternion_CUSTOM_INTERNAL_CALL_Lerp),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_Inverse", &Quaternion_CUSTOM_INTERNAL_CALL_Inverse),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
                         &Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
                         &Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad),
        BindInternalCall("OrvixEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
                         &Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad),
        BindInternalCall("OrvixEngine.Matrix4x4::INTERNAL_CALL_Inverse", &Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse),
        BindInternalCall("OrvixEngine.Matrix4x4::INTERNAL_CALL_Transpose", &Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose),
        BindInternalCall("OrvixEngine.Matrix4x4::INTERNAL_CALL_Invert", &Matrix4x4_CUSTOM_INTERNAL_CALL_Invert),
        BindInternalCall("OrvixEngine.Matrix4x4::get_isIdentity", &Matrix4x4_CUSTOM_get_isIdentity),
        BindInternalCall("OrvixEngine.Matrix4x4::INTERNAL_CALL_TRS", &Matrix4x4_CUSTOM_INTERNAL_CALL_TRS),
        BindInternalCall("OrvixEngine.Matrix4x4::Ortho", &Matrix4x4_CUSTOM_Ortho),
        BindInternalCall("OrvixEngine.Matrix4x4::Perspective", &Matrix4x4_CUSTOM_Perspective),
        BindInternalCall("OrvixEngine.Bounds::INTERNAL_CALL_Internal_Contains",
                         &Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains),
        BindInternalCall("OrvixEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
                         &Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance),
        BindInternalCall("OrvixEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
                         &Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay),
        BindInternalCall("OrvixEngine.Bounds::INTERNAL_CALL_Internal_GetClosestPoint",
                         &Bounds_CUSTOM_INTERNAL_CALL_Internal_GetClosestPoint),
        BindInternalCall("OrvixEngine.Mathf::ClosestPowerOfTwo", &Mathf_CUSTOM_ClosestPowerOfTwo),
        BindInternalCall("OrvixEngine.Mathf::GammaToLinearSpace", &Mathf_CUSTOM_GammaToLinearSpace),
        BindInternalCall("OrvixEngine.Mathf::LinearToGammaSpace", &Mathf_CUSTOM_LinearToGammaSpace),
        BindInternalCall("OrvixEngine.Mathf::IsPowerOfTwo", &Mathf_CUSTOM_IsPowerOfTwo),
        BindInternalCall("OrvixEngine.Mathf::NextPowerOfTwo", &Mathf_CUSTOM_NextPowerOfTwo),
        BindInternalCall("OrvixEngine.Mathf::PerlinNoise", &Mathf_CUSTOM_PerlinNoise),
        BindInternalCall("OrvixEngine.Mathf::FloatToHalf", &Mathf_CUSTOM_FloatToHalf),
        BindInternalCall("OrvixEngine.Mathf::HalfToFloat", &Mathf_CUSTOM_HalfToFloat),
    };
    // The count comes from the array itself, so adding or removing a row needs no other change.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
