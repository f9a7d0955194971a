#pragma once
#include "Runtime/Core/Math/Vector3.h"

struct Matrix3x3f;
struct Quaternionf;

// 4x4 matrix, column-major: element (row r, column c) is m_Data[c * 4 + r]; the
// translation is elements 12, 13, 14 and the bottom row 3, 7, 11, 15. Column vectors
// multiply on the right (p' = M * p), so A * B applies B first. The graphics devices
// upload this storage as it is. 64 bytes.
struct Matrix4x4f
{
    float m_Data[16];

    // Default-constructs to the identity.
    Matrix4x4f() { SetIdentity(); }
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& m);
    Matrix4x4f& operator=(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& p) { m_Data[12] = p.x; m_Data[13] = p.y; m_Data[14] = p.z; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // Columns 0-2 are the axes.
    Matrix4x4f& SetBasis(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    // Rows 0-2 are the axes (the transpose of SetBasis).
    Matrix4x4f& SetAxes(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix4x4f& SetBasisTranslate(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // The exact inverse of SetTR.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    // Vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    // Note the argument order: top before bottom (unlike SetOrtho).
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // this = this * diag(s, 1).
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this * T(t).
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();

    // Full cofactor expansion in double.
    double GetDeterminant() const;
    // Gauss-Jordan with partial pivoting; in and out may be the same matrix. Only an
    // exactly zero pivot counts as singular: out becomes all zeros and the result is false.
    [[nodiscard]] static bool Invert(const Matrix4x4f& in, Matrix4x4f& out);
    // Every element within tolerance of the identity's (a NaN fails).
    bool IsIdentity(float tolerance = Vector3f::epsilon) const;

    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // Full 4x4 product with (v, 1) and division by w; false (output untouched) when w is 0.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const;
};
static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f is sixteen packed floats");

// Upper 3x3 copied, translation zero, bottom row (0, 0, 0, 1).
void Matrix4x4FromMatrix3x3(const Matrix3x3f& in, Matrix4x4f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
void Matrix4x4ToQuaternion(const Matrix4x4f& m, Quaternionf& q);

// out = a * b (column-major). Both inputs are read completely first, so out may alias a or b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// self = self * other.
void MultiplyMatrices4x4InPlace(Matrix4x4f& self, const Matrix4x4f& other);
// Affine product using rows 0-2 only; out's bottom row becomes (0, 0, 0, 1). out must not alias a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

// Affine inverse: the bottom row of in is taken as (0, 0, 0, 1) and never read. Fails
// (out all zeros) when the squared determinant is below 1e-25. in and out must differ.
[[nodiscard]] bool InvertMatrix3x4(const Matrix4x4f& in, Matrix4x4f& out);
// All sixteen elements within tolerance (a NaN fails).
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = Vector3f::epsilon);

// Scale class of the matrix's upper 3x3.
enum ScaleClass
{
    kNoScale = 0,
    kUniformScale = 1,
    kNonUniformScale = 2
};
ScaleClass ComputeScaleClass(const Matrix4x4f& m, float tolerance);

// Batch transforms over 12-byte vectors; nothing happens for count < 1.
void TransformDirectionArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformDirectionArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count);
// Rotation, scale and translation; no projective division.
void TransformPointArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count);
