#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include <cmath>

Matrix3x3f::Matrix3x3f(float m00, float m01, float m02,
                       float m10, float m11, float m12,
                       float m20, float m21, float m22)
{
    Get(0, 0) = m00; Get(0, 1) = m01; Get(0, 2) = m02;
    Get(1, 0) = m10; Get(1, 1) = m11; Get(1, 2) = m12;
    Get(2, 0) = m20; Get(2, 1) = m21; Get(2, 2) = m22;
}

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    Matrix3x3FromMatrix4x4(m, *this);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = 0.0f;
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[4] = s.y;
    m_Data[8] = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[3 + r] *= s.y;
        m_Data[6 + r] *= s.z;
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::Multiply(const Matrix3x3f& other)
{
    Matrix3x3f result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = Get(r, 0) * other.Get(0, c) + Get(r, 1) * other.Get(1, c) + Get(r, 2) * other.Get(2, c);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& unitAxis, float angle)
{
    AxisAngleToMatrix(unitAxis, angle, *this);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float mtx[3][3];
    FromToRotation(from.GetPtr(), to.GetPtr(), mtx);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = mtx[r][c];
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    float t;
    t = m_Data[1]; m_Data[1] = m_Data[3]; m_Data[3] = t;
    t = m_Data[2]; m_Data[2] = m_Data[6]; m_Data[6] = t;
    t = m_Data[5]; m_Data[5] = m_Data[7]; m_Data[7] = t;
    return *this;
}

bool Matrix3x3f::Invert()
{
    // Shares the 4x4 elimination so both inverses agree bit for bit.
    Matrix4x4f wide;
    Matrix4x4FromMatrix3x3(*this, wide);
    bool success = Matrix4x4f::Invert(wide, wide);
    Matrix3x3FromMatrix4x4(wide, *this);
    return success;
}

void Matrix3x3FromMatrix4x4(const Matrix4x4f& in, Matrix3x3f& out)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = in.Get(r, c);
}

void AxisAngleToMatrix(const Vector3f& axis, float angle, Matrix3x3f& out)
{
    float s = std::sin(angle);
    float c = std::cos(angle);
    float t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    out.Get(0, 0) = c + t * (x * x);
    out.Get(1, 1) = c + t * (y * y);
    out.Get(2, 2) = c + t * (z * z);
    out.Get(1, 0) = t * (x * y) + s * z;
    out.Get(0, 1) = t * (x * y) - s * z;
    out.Get(2, 0) = t * (x * z) - s * y;
    out.Get(0, 2) = t * (x * z) + s * y;
    out.Get(2, 1) = t * (y * z) + s * x;
    out.Get(1, 2) = t * (y * z) - s * x;
}

bool InvertTransposeMatrix3x3(Matrix3x3f& m)
{
    bool success = m.Invert();
    m.Transpose();
    return success;
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
    float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    float wx = q.w * x, wy = q.w * y, wz = q.w * z;

    out.Get(0, 0) = 1.0f - (yy + zz);
    out.Get(1, 0) = xy + wz;
    out.Get(2, 0) = xz - wy;

    out.Get(0, 1) = xy - wz;
    out.Get(1, 1) = 1.0f - (xx + zz);
    out.Get(2, 1) = yz + wx;

    out.Get(0, 2) = xz + wy;
    out.Get(1, 2) = yz - wx;
    out.Get(2, 2) = 1.0f - (xx + yy);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        float r = std::sqrt(trace + 1.0f);
        q.w = 0.5f * r;
        float s = 0.5f / r;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        static const int kNext[3] = { 1, 2, 0 };
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];

        float r = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float* axes[3] = { &q.x, &q.y, &q.z };
        *axes[i] = 0.5f * r;
        float s = 0.5f / r;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        *axes[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        *axes[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    q = Normalize(q);
}
