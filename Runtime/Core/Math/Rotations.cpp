/*
 * Converts between Euler angles, matrices and quaternions, and builds look, from-to and
 * interpolated rotations. Angles are in radians throughout, and Euler rotations apply z first,
 * then x, then y. Several quaternion results are reached by building a 3x3 matrix first and
 * converting it.
 */
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/MathConstants.h"
#include <cmath>

namespace
{
// Brings an angle from asin/atan2 into [-0.0001, 2pi - 0.0001] with one correction.
inline float MakeAnglePositive(float angle)
{
    // Tiny negatives pass unchanged, so rounding noise around zero does not jump to almost a full
    // turn. -pi/2 becomes 3pi/2.
    if (angle < -0.0001f)
        return angle + kTwoPI;
    if (angle > 6.2830853f)
        return angle - kTwoPI;
    return angle;
}

const float kThreeHalfPI = 4.712389f;
}

// Inverts the y * x * z product, where element (1, 2) is -sin(x). The other pairs share the factor
// cos(x), positive here, which cancels inside atan2. Euler is written even when the result is
// false.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    float m12 = m.Get(1, 2);
    // 0.999 is reached about 2.6 degrees short of +-90, where cos(x) is too small to give y and z
    // reliably.
    if (m12 < 0.999f && m12 > -0.999f)
    {
        euler.x = MakeAnglePositive(std::asin(-m12));
        euler.y = MakeAnglePositive(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        euler.z = MakeAnglePositive(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    // Gimbal lock: x is +-90 degrees and only y - z (or y + z) is known; all of it goes to y.
    if (m12 <= -0.999f)
    {
        euler.x = kHalfPI;
        // With x at 90 degrees the first row holds cos(y - z) and sin(y - z), so y = 50, z = 20
        // comes back as y = 30, z = 0.
        euler.y = MakeAnglePositive(std::atan2(m.Get(0, 1), m.Get(0, 0)));
    }
    else
    {
        euler.x = kThreeHalfPI;
        euler.y = MakeAnglePositive(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    }
    euler.z = 0.0f;
    return false;
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    float hx = euler.x * 0.5f, hy = euler.y * 0.5f, hz = euler.z * 0.5f;
    float cx = std::cos(hx), sx = std::sin(hx);
    float cy = std::cos(hy), sy = std::sin(hy);
    float cz = std::cos(hz), sz = std::sin(hz);
    // qy * qx * qz written out.
    return Quaternionf(cy * sx * cz + sy * cx * sz,
                       sy * cx * cz - cy * sx * sz,
                       cy * cx * sz - sy * sx * cz,
                       cy * cx * cz + sy * sx * sz);
}

// False signals gimbal lock, not a failed conversion: euler still holds a usable answer with z =
// 0.
bool QuaternionToEuler(const Quaternionf& q, Vector3f& euler)
{
    euler = Vector3f::zero;
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return MatrixToEuler(m, euler);
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    float forwardLength = Magnitude(forward);
    if (forwardLength < Vector3f::epsilon)
    {
        out.SetIdentity();
        return false;
    }
    Vector3f z = forward / forwardLength;
    // Forward is kept exactly and up only settles the roll, so up need not be perpendicular to it.
    // This cross product vanishes when up is zero or parallel to forward, which is the failure
    // tested next.
    Vector3f x = Cross(up, z);
    float xLength = Magnitude(x);
    if (xLength < Vector3f::epsilon)
    {
        out.SetIdentity();
        return false;
    }
    x = x / xLength;
    Vector3f y = Cross(z, x);
    // On this exit out keeps its previous contents, whereas the earlier failures write the
    // identity.
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 0.000001f)
        return false;
    out.SetColumn(0, x);
    out.SetColumn(1, y);
    out.SetColumn(2, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& result)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    MatrixToQuaternion(m, result);
    return true;
}

// Both inputs must be unit length, since e is used as the cosine of the angle between them. The
// matrix is indexed [row][column] and multiplies column vectors.
void FromToRotation(const float from[3], const float to[3], float mtx[3][3])
{
    Vector3f f(from[0], from[1], from[2]);
    Vector3f t(to[0], to[1], to[2]);
    float e = Dot(f, t);
    Vector3f v = Cross(f, t);

    // Nearly parallel vectors (within about 0.08 degrees) leave v close to zero, and h below would
    // divide by its squared length.
    if (static_cast<double>(e) > 0.999999)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mtx[r][c] = r == c ? 1.0f : 0.0f;
        return;
    }
    if (static_cast<double>(e) < -0.999999)
    {
        // Opposite vectors: a half turn about any axis perpendicular to from.
        Vector3f u = Cross(f, Vector3f(1.0f, 0.0f, 0.0f));
        // The squared length of the first cross product is y² + z², so a from vector along x needs
        // the y axis instead.
        if (f.y * f.y + f.z * f.z < 0.000001f)
            u = Cross(f, Vector3f(0.0f, 1.0f, 0.0f));
        u = u / Magnitude(u);
        Vector3f w = Cross(u, f);
        // w, f and u are orthonormal; keeping w and negating the other two is the half turn about
        // w. For f = (1, 0, 0) this gives diag(-1, 1, -1).
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mtx[r][c] = w[r] * w[c] - f[r] * f[c] - u[r] * u[c];
        return;
    }

    // Rodrigues' formula without trigonometry: v already carries the sine, and h equals 1 / (1 +
    // e). Turning x onto y gives e = 0, v = (0, 0, 1), h = 1.
    float h = (1.0f - e) / Dot(v, v);
    float hvx = h * v.x;
    float hvz = h * v.z;
    float hvxy = hvx * v.y;
    float hvxz = hvx * v.z;
    float hvyz = hvz * v.y;
    mtx[0][0] = e + hvx * v.x;
    mtx[0][1] = hvxy - v.z;
    mtx[0][2] = hvxz + v.y;
    mtx[1][0] = hvxy + v.z;
    mtx[1][1] = e + h * v.y * v.y;
    mtx[1][2] = hvyz - v.x;
    mtx[2][0] = hvxz - v.y;
    mtx[2][1] = hvyz + v.x;
    mtx[2][2] = e + hvz * v.z;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    float fromLength = Magnitude(from);
    float toLength = Magnitude(to);
    if (fromLength < Vector3f::epsilon || toLength < Vector3f::epsilon)
        return Quaternionf::identity();
    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

// Expects unit quaternions. t is not clamped, so values outside 0 to 1 extrapolate.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    float d = Dot(q1, q2);
    Quaternionf target = q2;
    // Take the shorter arc: q and -q are the same rotation.
    if (d < 0.0f)
    {
        d = -d;
        target = -q2;
    }
    // d is the cosine of half the rotation between the two, so 0.95 corresponds to about 36
    // degrees of rotation.
    if (d < 0.95f)
    {
        float angle = std::acos(d);
        float invSin = 1.0f / std::sin(angle);
        return (q1 * std::sin((1.0f - t) * angle) + target * std::sin(t * angle)) * invSin;
    }
    // Nearly parallel: the normalised linear blend avoids dividing by a tiny sine.
    Quaternionf blend = q1 + (target - q1) * t;
    // The straight blend cuts inside the unit sphere, so its length must be restored; the sine
    // weights above keep unit length by themselves.
    return Normalize(blend);
}

float AngularDistance(const Quaternionf& q1, const Quaternionf& q2)
{
    float d = std::fabs(Dot(q1, q2));
    // Rounding can push the dot product of unit quaternions just above 1, where acos gives
    // not-a-number. The factor 2 undoes the half angle: d = 0.7071 yields pi/2.
    return 2.0f * std::acos(d < 1.0f ? d : 1.0f);
}
