/*
 * Works on directions and lengths: building perpendicular vectors, stepping or interpolating
 * between two vectors, and normalising without overflow. The turning functions split a vector into
 * direction and length, rotate the direction about an axis and scale it by a separately computed
 * length. Nearly parallel inputs give no usable cross product, so they are handled as straight
 * lines or with an axis from OrthoNormalVector.
 */
#include "Runtime/Core/Math/VectorOperations.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/MathConstants.h"
#include <cmath>

Vector3f OrthoNormalVector(const Vector3f& n)
{
    // For a unit n, a large z means y and z hold at least half of the squared length; otherwise x
    // and y do. The root below is therefore never near zero. For (0, 0, 1), k is 1 and the result
    // is (0, -1, 0).
    if (std::fabs(n.z) > 0.70710677f)
    {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f& normal, Vector3f& tangent)
{
    float normalLength = Magnitude(normal);
    if (normalLength > 0.00001f)
        normal = normal / normalLength;
    else
        normal = Vector3f(1.0f, 0.0f, 0.0f);

    // Removes the part of tangent that lies along normal, which needs normal to have unit length
    // by now.
    tangent = tangent - normal * Dot(normal, tangent);
    float tangentLength = Magnitude(tangent);
    // Nothing is left when tangent was zero or parallel to normal, so a perpendicular is chosen.
    if (tangentLength < 0.00001f)
        tangent = OrthoNormalVector(normal);
    else
        tangent = tangent / tangentLength;
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance)
{
    Vector3f delta = target - current;
    float sqrDelta = SqrMagnitude(delta);
    // Returning target itself ends the movement exactly, without rounding error or overshoot.
    if (sqrDelta <= maxDistance * maxDistance)
        return target;
    float deltaLength = std::sqrt(sqrDelta);
    if (deltaLength <= 0.00001f)
        return current;
    return current + delta * (maxDistance / deltaLength);
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxAngle, float maxMagnitudeDelta)
{
    float currentLength = Magnitude(current);
    float targetLength = Magnitude(target);
    if (currentLength <= 0.00001f || targetLength <= 0.00001f)
        return MoveTowards(current, target, maxMagnitudeDelta);

    Vector3f currentDir = current / currentLength;
    Vector3f targetDir = target / targetLength;
    float d = Dot(currentDir, targetDir);
    // The cross product of nearly equal directions is too short to give a stable axis, so the
    // vector moves in a straight line.
    if (d > 0.99999f)
        return MoveTowards(current, target, maxMagnitudeDelta);

    Vector3f axis;
    float angle;
    if (d < -0.99999f)
    {
        // Opposite directions: any perpendicular axis will do.
        axis = OrthoNormalVector(currentDir);
        angle = maxAngle;
    }
    else
    {
        axis = Normalize(Cross(currentDir, targetDir));
        float between = std::acos(d);
        // Stops the turn at target when less than maxAngle remains.
        angle = between < maxAngle ? between : maxAngle;
    }
    Matrix3x3f rotation;
    AxisAngleToMatrix(axis, angle, rotation);
    Vector3f direction = rotation.MultiplyVector3(currentDir);

    // Length moves independently of the angle: from 2 towards 5 with a limit of 1 it becomes 3.
    float difference = targetLength - currentLength;
    float newLength;
    if (difference > 0.0f)
        newLength = currentLength + (difference < maxMagnitudeDelta ? difference : maxMagnitudeDelta);
    else
        newLength = currentLength - (-difference < maxMagnitudeDelta ? -difference : maxMagnitudeDelta);
    return direction * newLength;
}

Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t)
{
    float lengthA = Magnitude(a);
    float lengthB = Magnitude(b);
    if (lengthA < 0.00001f || lengthB < 0.00001f)
        return a * (1.0f - t) + b * t;

    float d = Dot(a, b) / (lengthA * lengthB);
    float newLength = lengthA * (1.0f - t) + lengthB * t;
    if (d > 0.99999f)
        return a * (1.0f - t) + b * t;

    Vector3f dirA = a / lengthA;
    Vector3f axis;
    float angle;
    if (d < -0.99999f)
    {
        // Opposite vectors have a zero cross product, so the half turn runs about a chosen
        // perpendicular; t = 0.5 turns by 90 degrees.
        axis = OrthoNormalVector(dirA);
        angle = t * kPI;
    }
    else
    {
        axis = Normalize(Cross(a, b));
        angle = std::acos(d) * t;
    }
    Matrix3x3f rotation;
    AxisAngleToMatrix(axis, angle, rotation);
    return rotation.MultiplyVector3(dirA) * newLength;
}

Vector3f NormalizeRobustDetailed(const Vector3f& v, float& scale, float& leaderMagnitude)
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v[i]) <= 0.00001f ? 0.0f : v[i];

    int leader = 0;
    // Strict comparisons let the earlier component lead on a tie.
    if (std::fabs(c[1]) > std::fabs(c[leader]))
        leader = 1;
    if (std::fabs(c[2]) > std::fabs(c[leader]))
        leader = 2;

    float magnitude = std::fabs(c[leader]);
    if (magnitude == 0.0f)
    {
        scale = 0.0f;
        // One instead of zero, so that NormalizeRobust divides 0 by 1 and gets an inverse length
        // of 0.
        leaderMagnitude = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    int i1 = (leader + 1) % 3;
    int i2 = (leader + 2) % 3;
    float a = c[i1] / magnitude;
    float b = c[i2] / magnitude;
    // With the leader scaled to 1 the sum lies in [1, 3]: no overflow or underflow.
    float sum = 1.0f + a * a + b * b;
    float s = static_cast<float>(1.0 / std::sqrt(static_cast<double>(sum)));

    Vector3f result;
    // The leader divided by its own magnitude is 1 or -1, so its result is just s with the sign
    // restored.
    result[leader] = c[leader] < 0.0f ? -s : s;
    result[i1] = a * s;
    result[i2] = b * s;
    scale = s;
    leaderMagnitude = magnitude;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v, float& invLength)
{
    float scale, leaderMagnitude;
    Vector3f result = NormalizeRobustDetailed(v, scale, leaderMagnitude);
    // For (3, 0, 4) the leader is 4, the sum 1.5625 and s 0.8, so the inverse length is 0.8 / 4 =
    // 0.2 and the result (0.6, 0, 0.8).
    invLength = scale / leaderMagnitude;
    return result;
}
