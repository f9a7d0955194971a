#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Float4Lanes.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/MathConstants.h"
#include <cmath>
#include <cstring>

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    Matrix4x4FromMatrix3x3(m, *this);
}

Matrix4x4f& Matrix4x4f::operator=(const Matrix3x3f& m)
{
    Matrix4x4FromMatrix3x3(m, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    SetIdentity();
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = xAxis[r];
        Get(r, 1) = yAxis[r];
        Get(r, 2) = zAxis[r];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetAxes(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = xAxis[c];
        Get(1, c) = yAxis[c];
        Get(2, c) = zAxis[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisTranslate(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    SetBasis(xAxis, yAxis, zAxis);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(rotation, *this);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix4x4(rotation, *this);
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= scale.x;
        m_Data[4 + r] *= scale.y;
        m_Data[8 + r] *= scale.z;
    }
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovDegrees, float aspect, float zNear, float zFar)
{
    // The half angle is formed in exactly this order so projections match across callers.
    float halfAngle = ((fovDegrees * 0.5f) / 360.0f) * kTwoPI;
    float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    float deltaZ = zNear - zFar;
    SetZero();
    Get(0, 0) = cotangent / aspect;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / deltaZ;
    Get(2, 3) = 2.0f * zNear * zFar / deltaZ;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    float deltaZ = zNear - zFar;
    SetZero();
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / deltaZ;
    Get(2, 3) = 2.0f * zNear * zFar / deltaZ;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f * zNear / (right - left);
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zFar + zNear) / (zFar - zNear);
    Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(0, 3) = -(right + left) / (right - left);
    Get(1, 3) = -(top + bottom) / (top - bottom);
    Get(2, 3) = -(zFar + zNear) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] += m_Data[r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
        {
            float t = Get(r, c);
            Get(r, c) = Get(c, r);
            Get(c, r) = t;
        }
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    double m00 = Get(0, 0), m01 = Get(0, 1), m02 = Get(0, 2), m03 = Get(0, 3);
    double m10 = Get(1, 0), m11 = Get(1, 1), m12 = Get(1, 2), m13 = Get(1, 3);
    double m20 = Get(2, 0), m21 = Get(2, 1), m22 = Get(2, 2), m23 = Get(2, 3);
    double m30 = Get(3, 0), m31 = Get(3, 1), m32 = Get(3, 2), m33 = Get(3, 3);

    return m03 * m12 * m21 * m30 - m02 * m13 * m21 * m30 - m03 * m11 * m22 * m30 + m01 * m13 * m22 * m30
         + m02 * m11 * m23 * m30 - m01 * m12 * m23 * m30 - m03 * m12 * m20 * m31 + m02 * m13 * m20 * m31
         + m03 * m10 * m22 * m31 - m00 * m13 * m22 * m31 - m02 * m10 * m23 * m31 + m00 * m12 * m23 * m31
         + m03 * m11 * m20 * m32 - m01 * m13 * m20 * m32 - m03 * m10 * m21 * m32 + m00 * m13 * m21 * m32
         + m01 * m10 * m23 * m32 - m00 * m11 * m23 * m32 - m02 * m11 * m20 * m33 + m01 * m12 * m20 * m33
         + m02 * m10 * m21 * m33 - m00 * m12 * m21 * m33 - m01 * m10 * m22 * m33 + m00 * m11 * m22 * m33;
}

namespace
{
// Row of the Gauss-Jordan work array: the input row followed by the identity row.
typedef float WorkRow[8];

inline void SwapRows(float*& a, float*& b)
{
    float* t = a;
    a = b;
    b = t;
}

// target -= factor * pivot over columns [first, 4), then the identity columns where the
// pivot row is non-zero (a zero there leaves the target exactly as it was).
inline void EliminateRow(float* target, const float* pivot, float factor, int first)
{
    for (int c = first; c < 4; ++c)
        target[c] -= factor * pivot[c];
    for (int c = 4; c < 8; ++c)
    {
        float s = pivot[c];
        if (s != 0.0f)
            target[c] -= factor * s;
    }
}
}

bool Matrix4x4f::Invert(const Matrix4x4f& in, Matrix4x4f& out)
{
    WorkRow work[4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            work[r][c] = in.Get(r, c);
            work[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    // All of the input has been read: out may be the same matrix from here on.
    float* r0 = work[0];
    float* r1 = work[1];
    float* r2 = work[2];
    float* r3 = work[3];

    bool singular = false;
    do
    {
        if (std::fabs(r3[0]) > std::fabs(r2[0])) SwapRows(r3, r2);
        if (std::fabs(r2[0]) > std::fabs(r1[0])) SwapRows(r2, r1);
        if (std::fabs(r1[0]) > std::fabs(r0[0])) SwapRows(r1, r0);
        if (r0[0] == 0.0f) { singular = true; break; }
        {
            float m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
            EliminateRow(r1, r0, m1, 1);
            EliminateRow(r2, r0, m2, 1);
            EliminateRow(r3, r0, m3, 1);
        }

        if (std::fabs(r3[1]) > std::fabs(r2[1])) SwapRows(r3, r2);
        if (std::fabs(r2[1]) > std::fabs(r1[1])) SwapRows(r2, r1);
        if (r1[1] == 0.0f) { singular = true; break; }
        {
            float m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
            EliminateRow(r2, r1, m2, 2);
            EliminateRow(r3, r1, m3, 2);
        }

        if (std::fabs(r3[2]) > std::fabs(r2[2])) SwapRows(r3, r2);
        if (r2[2] == 0.0f) { singular = true; break; }
        EliminateRow(r3, r2, r3[2] / r2[2], 3);

        if (r3[3] == 0.0f) { singular = true; break; }
    }
    while (false);

    if (singular)
    {
        out.SetZero();
        return false;
    }

    // Back substitution, bottom row first.
    float s = 1.0f / r3[3];
    for (int c = 4; c < 8; ++c)
        r3[c] *= s;

    float m2 = r2[3];
    s = 1.0f / r2[2];
    for (int c = 4; c < 8; ++c)
        r2[c] = s * (r2[c] - r3[c] * m2);
    float m1 = r1[3];
    for (int c = 4; c < 8; ++c)
        r1[c] -= r3[c] * m1;
    float m0 = r0[3];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r3[c] * m0;

    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int c = 4; c < 8; ++c)
        r1[c] = s * (r1[c] - r2[c] * m1);
    m0 = r0[2];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r2[c] * m0;

    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int c = 4; c < 8; ++c)
        r0[c] = s * (r0[c] - r1[c] * m0);

    const float* rows[4] = { r0, r1, r2, r3 };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = rows[r][4 + c];
    return true;
}

bool Matrix4x4f::IsIdentity(float tolerance) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float expected = r == c ? 1.0f : 0.0f;
            // Written so that a NaN fails the test.
            if (!(std::fabs(Get(r, c) - expected) <= tolerance))
                return false;
        }
    return true;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const
{
    float w = m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15];
    if (w == 0.0f)
        return false;
    float invW = 1.0f / w;
    out = MultiplyPoint3(v) * invW;
    return true;
}

void Matrix4x4FromMatrix3x3(const Matrix3x3f& in, Matrix4x4f& out)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = in.Get(r, c);
        out.Get(3, c) = 0.0f;
        out.Get(c, 3) = 0.0f;
    }
    out.m_Data[15] = 1.0f;
}

// The terms of QuaternionToMatrix3x3, written straight into the 4x4 matrix
// (every local matrix of a Transform is built here).
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
    const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    float* m = out.m_Data;
    m[0] = 1.0f - (yy + zz);
    m[1] = xy + wz;
    m[2] = xz - wy;
    m[3] = 0.0f;
    m[4] = xy - wz;
    m[5] = 1.0f - (xx + zz);
    m[6] = yz + wx;
    m[7] = 0.0f;
    m[8] = xz + wy;
    m[9] = yz - wx;
    m[10] = 1.0f - (xx + yy);
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void Matrix4x4ToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    Matrix3x3f rotation;
    Matrix3x3FromMatrix4x4(m, rotation);
    MatrixToQuaternion(rotation, q);
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Column j of out = sum over k of column k of a * b(k, j); read everything first.
    float pa[16], pb[16], po[16];
    std::memcpy(pa, a.m_Data, sizeof(pa));
    std::memcpy(pb, b.m_Data, sizeof(pb));
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
            po[j * 4 + r] = pa[r] * pb[j * 4] + pa[4 + r] * pb[j * 4 + 1] + pa[8 + r] * pb[j * 4 + 2] + pa[12 + r] * pb[j * 4 + 3];
    std::memcpy(out.m_Data, po, sizeof(po));
}

void MultiplyMatrices4x4InPlace(Matrix4x4f& self, const Matrix4x4f& other)
{
    Matrix4x4f temp;
    MultiplyMatrices4x4(self, other, temp);
    self = temp;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            out.Get(i, j) = a.Get(i, 0) * b.Get(0, j) + a.Get(i, 1) * b.Get(1, j) + a.Get(i, 2) * b.Get(2, j);
        out.Get(i, 3) = a.Get(i, 3) + (a.Get(i, 0) * b.Get(0, 3) + a.Get(i, 1) * b.Get(1, 3) + a.Get(i, 2) * b.Get(2, 3));
    }
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

bool InvertMatrix3x4(const Matrix4x4f& in, Matrix4x4f& out)
{
    const float* e = in.m_Data;
    // Positive and negative products are summed apart to limit cancellation.
    float products[6] = {
        e[0] * e[5] * e[10],
        e[1] * e[6] * e[8],
        e[2] * e[4] * e[9],
        -e[2] * e[5] * e[8],
        -e[1] * e[4] * e[10],
        -e[0] * e[6] * e[9],
    };
    float positive = 0.0f;
    float negative = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        if (products[i] >= 0.0f)
            positive += products[i];
        else
            negative += products[i];
    }
    float det = positive + negative;
    if (static_cast<double>(det * det) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    float inv = 1.0f / det;
    out.Get(0, 0) = (in.Get(1, 1) * in.Get(2, 2) - in.Get(1, 2) * in.Get(2, 1)) * inv;
    out.Get(0, 1) = (in.Get(0, 2) * in.Get(2, 1) - in.Get(0, 1) * in.Get(2, 2)) * inv;
    out.Get(0, 2) = (in.Get(0, 1) * in.Get(1, 2) - in.Get(0, 2) * in.Get(1, 1)) * inv;
    out.Get(1, 0) = (in.Get(1, 2) * in.Get(2, 0) - in.Get(1, 0) * in.Get(2, 2)) * inv;
    out.Get(1, 1) = (in.Get(0, 0) * in.Get(2, 2) - in.Get(0, 2) * in.Get(2, 0)) * inv;
    out.Get(1, 2) = (in.Get(0, 2) * in.Get(1, 0) - in.Get(0, 0) * in.Get(1, 2)) * inv;
    out.Get(2, 0) = (in.Get(1, 0) * in.Get(2, 1) - in.Get(1, 1) * in.Get(2, 0)) * inv;
    out.Get(2, 1) = (in.Get(0, 1) * in.Get(2, 0) - in.Get(0, 0) * in.Get(2, 1)) * inv;
    out.Get(2, 2) = (in.Get(0, 0) * in.Get(1, 1) - in.Get(0, 1) * in.Get(1, 0)) * inv;

    for (int r = 0; r < 3; ++r)
        out.Get(r, 3) = -(out.Get(r, 0) * in.Get(0, 3) + out.Get(r, 1) * in.Get(1, 3) + out.Get(r, 2) * in.Get(2, 3));
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= tolerance))
            return false;
    }
    return true;
}

ScaleClass ComputeScaleClass(const Matrix4x4f& m, float tolerance)
{
    float lengths[3] = { Magnitude(m.GetAxisX()), Magnitude(m.GetAxisY()), Magnitude(m.GetAxisZ()) };
    float minLength = lengths[0];
    float maxLength = lengths[0];
    for (int i = 1; i < 3; ++i)
    {
        if (lengths[i] < minLength)
            minLength = lengths[i];
        if (lengths[i] > maxLength)
            maxLength = lengths[i];
    }
    double eps = tolerance;
    if (minLength >= 1.0 - eps && maxLength <= 1.0 + eps)
        return kNoScale;
    if (minLength == 0.0f)
        return kNonUniformScale;
    return static_cast<double>(maxLength / minLength) < 1.0 + eps ? kUniformScale : kNonUniformScale;
}

void TransformDirectionArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformDirectionArrayStrided(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

// Lane-wise forms of MultiplyVector3 and MultiplyPoint3 (bit for bit). Each
// vertex is read before it is written, so `in` may be `out`.
void TransformDirectionArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count)
{
    const Float4 columns[3] = {Float4Load(m.m_Data), Float4Load(m.m_Data + 4), Float4Load(m.m_Data + 8)};
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
        Float4StoreXYZ(dst, Float4TransformDirection(columns, src));
}

void TransformPointArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count)
{
    const Float4 columns[4] = {Float4Load(m.m_Data), Float4Load(m.m_Data + 4), Float4Load(m.m_Data + 8),
                               Float4Load(m.m_Data + 12)};
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
        Float4StoreXYZ(dst, Float4TransformPoint(columns, src));
}
