#pragma once
#include "Runtime/Core/Math/Vector3.h"

struct Matrix4x4f;
struct Quaternionf;

// 3x3 matrix, column-major: element (row r, column c) is m_Data[c * 3 + r];
// the columns are the images of the unit axes. 36 bytes.
struct Matrix3x3f
{
    float m_Data[9];

    // Default-constructs to the identity.
    Matrix3x3f() { SetIdentity(); }
    Matrix3x3f(float m00, float m01, float m02,
               float m10, float m11, float m12,
               float m20, float m21, float m22);
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }
    Vector3f GetColumn(int c) const { return Vector3f(m_Data[c * 3], m_Data[c * 3 + 1], m_Data[c * 3 + 2]); }
    void SetColumn(int c, const Vector3f& v) { m_Data[c * 3] = v.x; m_Data[c * 3 + 1] = v.y; m_Data[c * 3 + 2] = v.z; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetScale(const Vector3f& s);
    // this = this * diag(s).
    Matrix3x3f& Scale(const Vector3f& s);
    // this = this * other.
    Matrix3x3f& Multiply(const Matrix3x3f& other);
    Matrix3x3f& SetAxisAngle(const Vector3f& unitAxis, float angle);
    // Unit from and to vectors; the matrix that turns from onto to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    Matrix3x3f& Transpose();
    // Through the 4x4 Gauss-Jordan inverse; a singular matrix becomes all zeros and returns false.
    [[nodiscard]] bool Invert();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyVector3Transpose(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }
};
static_assert(sizeof(Matrix3x3f) == 36, "Matrix3x3f is nine packed floats");

// Upper-left 3x3 block of a 4x4.
void Matrix3x3FromMatrix4x4(const Matrix4x4f& in, Matrix3x3f& out);
void AxisAngleToMatrix(const Vector3f& unitAxis, float angle, Matrix3x3f& out);
// Inverse, then transposed in place (the normal matrix); returns the inversion's result.
bool InvertTransposeMatrix3x3(Matrix3x3f& m);

// Quaternion to rotation matrix; the quaternion is not normalised first.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
// Rotation matrix to a normalised quaternion.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);

// Euler angles are radians with R = Ry(y) * Rx(x) * Rz(z). False in the two gimbal
// cases (all three angles are still written).
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);
// Columns x, y, z with z along forward and y towards up. False with the identity for a
// zero forward or an up parallel to it; false with the matrix untouched when the built
// y axis is not unit length.
[[nodiscard]] bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
// Unit from and to; writes a row-major matrix (mtx[row][column]).
void FromToRotation(const float from[3], const float to[3], float mtx[3][3]);
