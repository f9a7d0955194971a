/*
 * Checks 4x4 and 3x3 matrices with gtest: storage order, inversion, scale classes, conversion to
 * quaternions, projections, products and batch transforms. The helpers at the top build a matrix
 * from values in reading order, fill one with a sentinel and compare element by element, while
 * kGeneral is a shared operand that is not affine. Tests compare within a tolerance where rounding
 * may differ, and with memcmp where two routes must agree to the bit. Short tests at the end cover
 * the combining of scale kinds and the encoding of angle constants.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/TransformType.h"

namespace matrix_tests
{
namespace
{
// Lets a literal be laid out as a matrix is read on paper, although storage runs down the columns.
// The seventh value, i = 6, goes to row 1, column 2, which is element 9. A list shorter than 16
// leaves the rest as the default constructor set it; a longer one would index past row 3.
Matrix4x4f MakeMatrix(std::initializer_list<float> rowMajor)
{
    Matrix4x4f m;
    int i = 0;
    for (float v : rowMajor)
    {
        m.Get(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

// Gives outputs a known non-zero content, so a test can tell an element that the callee wrote from
// one it left alone.
Matrix4x4f Filled(float v)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = v;
    return m;
}

void ExpectAllZero(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, m[i]) << "element " << i;
}

void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Invertible, with determinant -47.8125, and with a bottom row other than 0, 0, 0, 1, so a routine
// that takes its input as affine gives a different result. Changing a value means checking the
// determinant again.
const Matrix4x4f kGeneral = MakeMatrix({ 2.0f, 1.0f, 0.5f, 3.0f,
                                         0.0f, -1.5f, 4.0f, 1.0f,
                                         1.0f, 0.25f, 3.0f, -2.0f,
                                         0.5f, 2.0f, -1.0f, 1.0f });
}

TEST(Matrix4x4, StorageIsColumnMajorWithTranslationInElements12To14)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(4.0f, m[12]);
    EXPECT_EQ(5.0f, m[13]);
    EXPECT_EQ(6.0f, m[14]);
    EXPECT_EQ(&m.Get(1, 3), &m[13]);
    Vector3f p = m.MultiplyPoint3(Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Vector3f(5.0f, 6.0f, 7.0f), p);
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), m.MultiplyVector3(Vector3f(1.0f, 1.0f, 1.0f)));
}

TEST(Matrix4x4, InvertGivesTheInverseAndWorksInPlace)
{
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::Invert(kGeneral, inverse));
    ExpectMatrixNear(Matrix4x4f(), kGeneral * inverse, 1e-5f);
    ExpectMatrixNear(Matrix4x4f(), inverse * kGeneral, 1e-5f);

    Matrix4x4f inPlace = kGeneral;
    ASSERT_TRUE(Matrix4x4f::Invert(inPlace, inPlace));
    // Input and output were the same object in the second call. Equal bits show that no input
    // element was overwritten before its last use.
    EXPECT_EQ(0, std::memcmp(inverse.m_Data, inPlace.m_Data, sizeof(inverse.m_Data)));
}

TEST(Matrix4x4, InvertNeedsPivotingForZeroLeadingElement)
{
    // A permutation: the first pivot of row 0 is zero, so rows must be swapped.
    Matrix4x4f m = MakeMatrix({ 0.0f, 1.0f, 0.0f, 0.0f,
                                1.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, 1.0f,
                                0.0f, 0.0f, 1.0f, 0.0f });
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::Invert(m, inverse));
    // Swapping two pairs of rows is undone by the same swap, so the matrix is its own inverse, and
    // zeros and ones leave nothing to round.
    EXPECT_TRUE(CompareApproximately(m, inverse, 0.0f));
}

TEST(Matrix4x4, SingularInvertReturnsFalseAndZeros)
{
    // Row 2 is twice row 0.
    Matrix4x4f singular = MakeMatrix({ 1.0f, 2.0f, 3.0f, 4.0f,
                                       0.0f, 1.0f, 5.0f, 2.0f,
                                       2.0f, 4.0f, 6.0f, 8.0f,
                                       1.0f, 0.0f, 1.0f, 1.0f });
    Matrix4x4f out = Filled(7.0f);
    EXPECT_FALSE(Matrix4x4f::Invert(singular, out));
    ExpectAllZero(out);

    // The aliased call has to come last, as it wipes the singular matrix that the first call
    // needs.
    EXPECT_FALSE(Matrix4x4f::Invert(singular, singular));
    ExpectAllZero(singular);
}

TEST(Matrix4x4, InvertHasNoToleranceForTinyButNonZeroPivots)
{
    Matrix4x4f m;
    // The pivot 1e-20 is far below the limit at which InvertMatrix3x4 gives up, yet this general
    // inverse must accept it. Its reciprocal, 1e20, still fits a float.
    m.SetScale(Vector3f(1e-20f, 1.0f, 1.0f));
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::Invert(m, inverse));
    EXPECT_FLOAT_EQ(1e20f, inverse[0]);
}

TEST(Matrix3x3, InvertSingularLeavesZeroBlock)
{
    Matrix3x3f m(1.0f, 2.0f, 3.0f,
                 2.0f, 4.0f, 6.0f,
                 0.0f, 1.0f, 1.0f);
    EXPECT_FALSE(m.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0.0f, m[i]);

    // Values are given row by row. Entry (1, 0) of the inverse is -1 / (2 * 4) = -0.125; the
    // transpose moves it to (0, 1), so the checks on those two entries tell the inverse transpose
    // from a plain inverse.
    Matrix3x3f n(2.0f, 0.0f, 0.0f,
                 1.0f, 4.0f, 0.0f,
                 0.0f, 0.0f, 0.5f);
    Matrix3x3f normal = n;
    ASSERT_TRUE(InvertTransposeMatrix3x3(normal));
    // (n^-1)^T: n^-1 = [[0.5, 0, 0], [-0.125, 0.25, 0], [0, 0, 2]].
    EXPECT_FLOAT_EQ(0.5f, normal.Get(0, 0));
    EXPECT_FLOAT_EQ(-0.125f, normal.Get(0, 1));
    EXPECT_FLOAT_EQ(0.0f, normal.Get(1, 0));
    EXPECT_FLOAT_EQ(0.25f, normal.Get(1, 1));
    EXPECT_FLOAT_EQ(2.0f, normal.Get(2, 2));
}

TEST(Matrix4x4, InvertMatrix3x4DeterminantThreshold)
{
    // With scale (s, 1, 1) the determinant is s itself, and the limit applies to its square.
    // sqrt(1e-25) is about 3.2e-13, so 1e-12 passes and 1e-13 does not.
    struct Case { float s; bool succeeds; };
    const Case cases[] = {
        { 0.000001f, true },   // det^2 = 1e-12
        { 1e-12f, true },      // det^2 = 1e-24
        { 1e-13f, false },     // det^2 = 1e-26 < 1e-25
        { 0.0f, false },
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(c.s, 1.0f, 1.0f));
        Matrix4x4f out = Filled(3.0f);
        EXPECT_EQ(c.succeeds, InvertMatrix3x4(m, out)) << c.s;
        if (c.succeeds)
        {
            EXPECT_FLOAT_EQ(1.0f / c.s, out[0]);
            EXPECT_EQ(1.0f, out[15]);
        }
        else
            ExpectAllZero(out);
    }
}

TEST(Matrix4x4, InvertMatrix3x4IgnoresBottomRowAndInvertsTRS)
{
    Quaternionf rotation = Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.8f));
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(3.0f, -2.0f, 5.0f), rotation, Vector3f(2.0f, 0.5f, -3.0f));
    Matrix4x4f withGarbage = trs;
    // Elements 3, 7, 11 and 15 form the bottom row, since row 3 of column k is stored at 3 + 4k.
    // The affine inverse must act as if they were 0, 0, 0, 1, whatever they hold.
    withGarbage[3] = 9.0f;
    withGarbage[7] = -4.0f;
    withGarbage[11] = 2.0f;
    withGarbage[15] = 0.0f;

    Matrix4x4f inverse, inverseOfGarbage;
    ASSERT_TRUE(InvertMatrix3x4(trs, inverse));
    ASSERT_TRUE(InvertMatrix3x4(withGarbage, inverseOfGarbage));
    EXPECT_EQ(0, std::memcmp(inverse.m_Data, inverseOfGarbage.m_Data, sizeof(inverse.m_Data)));
    ExpectMatrixNear(Matrix4x4f(), trs * inverse, 1e-5f);

    Matrix4x4f general;
    ASSERT_TRUE(Matrix4x4f::Invert(trs, general));
    ExpectMatrixNear(general, inverse, 1e-5f);
}

TEST(Matrix4x4, IsIdentityChecksEveryElement)
{
    EXPECT_TRUE(Matrix4x4f().IsIdentity(Vector3f::epsilon));
    for (int i = 0; i < 16; ++i)
    {
        Matrix4x4f m;
        m[i] += 0.00002f;
        EXPECT_FALSE(m.IsIdentity(Vector3f::epsilon)) << "element " << i;
        m[i] -= 0.00002f;
        m[i] += 0.000005f;
        EXPECT_TRUE(m.IsIdentity(Vector3f::epsilon)) << "element " << i;
        // An ordered comparison with NaN is false, so a check that just looks for a difference
        // above epsilon would let NaN through as identity.
        m[i] = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE(m.IsIdentity(Vector3f::epsilon)) << "element " << i;
    }
}

TEST(Matrix4x4, CompareApproximatelyFailsOnNaN)
{
    Matrix4x4f a, b;
    EXPECT_TRUE(CompareApproximately(a, b, 0.0f));
    // Element 9 is row 1, column 2, which starts at 0, so the difference is exactly the 0.001f
    // stored. The limit is inclusive: a tolerance equal to the difference still passes.
    b[9] = 0.001f;
    EXPECT_FALSE(CompareApproximately(a, b, 0.0001f));
    EXPECT_TRUE(CompareApproximately(a, b, 0.001f));
    b[9] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(CompareApproximately(a, b, 1e30f));
}

TEST(Matrix4x4, ComputeScaleClassTable)
{
    // The sign of a scale does not count: (-2, 2, -2) is uniform because the three columns are
    // each 2 long. A zero does count, and three equal zeros are classed as non-uniform, so equal
    // lengths alone are not enough.
    struct Case { Vector3f scale; ScaleClass expected; };
    const Case cases[] = {
        { Vector3f(1.0f, 1.0f, 1.0f), kNoScale },
        { Vector3f(1.000005f, 0.999995f, 1.0f), kNoScale },
        { Vector3f(2.0f, 2.0f, 2.0f), kUniformScale },
        { Vector3f(-2.0f, 2.0f, -2.0f), kUniformScale },
        { Vector3f(1.0f, 2.0f, 1.0f), kNonUniformScale },
        { Vector3f(2.0f, 2.0f, 0.0f), kNonUniformScale },
        { Vector3f(0.0f, 0.0f, 0.0f), kNonUniformScale },
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        // The rotation spreads the scale over the off-diagonal elements, so the class cannot be
        // read from the diagonal; the translation must have no influence.
        m.SetTRS(Vector3f(5.0f, 6.0f, 7.0f), Normalize(Quaternionf(0.3f, 0.1f, -0.2f, 0.9f)), c.scale);
        EXPECT_EQ(c.expected, ComputeScaleClass(m, Vector3f::epsilon))
            << c.scale.x << ", " << c.scale.y << ", " << c.scale.z;
    }
}

TEST(Matrix4x4, MatrixToQuaternionBranches)
{
    // A unit quaternion gives a matrix with trace 4w^2 - 1. For w = 0.3741657 that is 4 * 0.14 - 1
    // = -0.44. In the first case the diagonal is 0, 0.26, -0.7, so y leads. The matrix is the same
    // for q and -q, so the expected values also fix which sign comes back.
    struct Case { Quaternionf in; Quaternionf expected; };
    const Case cases[] = {
        // trace <= 0, largest diagonal m11.
        { Quaternionf(0.6f, 0.7f, 0.1f, 0.3741657f), Quaternionf(0.6f, 0.7f, 0.1f, 0.3741657f) },
        // Positive trace always gives w > 0.
        { Quaternionf(0.1f, 0.2f, 0.3f, -0.9273618f), Quaternionf(-0.1f, -0.2f, -0.3f, 0.9273618f) },
        // Largest diagonal m00 and m22.
        { Quaternionf(0.9f, 0.1f, 0.2f, 0.3741657f), Quaternionf(0.9f, 0.1f, 0.2f, 0.3741657f) },
        { Quaternionf(0.1f, 0.2f, 0.9f, 0.3741657f), Quaternionf(0.1f, 0.2f, 0.9f, 0.3741657f) },
        // Half turns (w = 0).
        { Quaternionf(0.0f, 0.0f, 1.0f, 0.0f), Quaternionf(0.0f, 0.0f, 1.0f, 0.0f) },
        { Quaternionf(1.0f, 0.0f, 0.0f, 0.0f), Quaternionf(1.0f, 0.0f, 0.0f, 0.0f) },
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        QuaternionToMatrix3x3(c.in, m);
        Quaternionf q;
        MatrixToQuaternion(m, q);
        EXPECT_NEAR(c.expected.x, q.x, 1e-6f);
        EXPECT_NEAR(c.expected.y, q.y, 1e-6f);
        EXPECT_NEAR(c.expected.z, q.z, 1e-6f);
        EXPECT_NEAR(c.expected.w, q.w, 1e-6f);
    }
}

TEST(Matrix4x4, MatrixToQuaternionNormalisesScaledInput)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.0f, 0.7071068f, 0.7071068f), Vector3f(1.0f, 1.0f, 1.0f));
    Quaternionf q;
    Matrix4x4ToQuaternion(m, q);
    EXPECT_NEAR(1.0f, Magnitude(q), 1e-6f);
    EXPECT_NEAR(0.7071068f, q.z, 1e-6f);
}

TEST(Matrix4x4, RotationSenseIsRightHanded)
{
    Quaternionf quarterTurnZ = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), kHalfPI);
    Matrix4x4f m;
    QuaternionToMatrix4x4(quarterTurnZ, m);
    Vector3f v = m.MultiplyVector3(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(0.0f, v.x, 1e-6f);
    EXPECT_NEAR(1.0f, v.y, 1e-6f);
    EXPECT_EQ(0.0f, m[3]);
    EXPECT_EQ(0.0f, m[12]);
    EXPECT_EQ(1.0f, m[15]);

    Vector3f axis = Normalize(Vector3f(1.0f, -2.0f, 0.5f));
    Matrix3x3f fromAxisAngle, fromQuaternion;
    // The same turn is made along three routes: straight from axis and angle, through a quaternion
    // to a matrix, and by rotating a vector with the quaternion.
    fromAxisAngle.SetAxisAngle(axis, 0.8f);
    QuaternionToMatrix3x3(AxisAngleToQuaternion(axis, 0.8f), fromQuaternion);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(fromQuaternion[i], fromAxisAngle[i], 1e-6f) << i;

    Vector3f rotated = RotateVectorByQuat(AxisAngleToQuaternion(axis, 0.8f), Vector3f(0.3f, 0.4f, -2.0f));
    Vector3f viaMatrix = fromAxisAngle.MultiplyVector3(Vector3f(0.3f, 0.4f, -2.0f));
    EXPECT_NEAR(viaMatrix.x, rotated.x, 1e-5f);
    EXPECT_NEAR(viaMatrix.y, rotated.y, 1e-5f);
    EXPECT_NEAR(viaMatrix.z, rotated.z, 1e-5f);
}

TEST(Matrix4x4, TRSComposesAndTRInverseUndoesTR)
{
    Vector3f position(1.0f, -2.0f, 3.0f);
    Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.5f, -0.3f, 0.8f));
    Vector3f scale(2.0f, 3.0f, -1.0f);

    Matrix4x4f trs, t, r, s;
    trs.SetTRS(position, rotation, scale);
    t.SetTranslate(position);
    QuaternionToMatrix4x4(rotation, r);
    s.SetScale(scale);
    ExpectMatrixNear(t * r * s, trs, 1e-6f);

    // Scale and Translate multiply on the right.
    Matrix4x4f scaled = kGeneral;
    scaled.Scale(scale);
    ExpectMatrixNear(kGeneral * s, scaled, 1e-6f);
    Matrix4x4f translated = kGeneral;
    // Because kGeneral has a full bottom row, the corner element changes as well: 0.5 * 1 + 2 * -2
    // + -1 * 3 + 1 = -5.5. Code that updated just the upper three rows would miss that.
    translated.Translate(position);
    ExpectMatrixNear(kGeneral * t, translated, 1e-6f);

    Matrix4x4f tr, trInverse;
    tr.SetTR(position, rotation);
    trInverse.SetTRInverse(position, rotation);
    ExpectMatrixNear(Matrix4x4f(), tr * trInverse, 1e-6f);
    ExpectMatrixNear(Matrix4x4f(), trInverse * tr, 1e-6f);
}

TEST(Matrix4x4, BasisAxesAndTranspose)
{
    Vector3f x(1.0f, 2.0f, 3.0f), y(4.0f, 5.0f, 6.0f), z(7.0f, 8.0f, 9.0f);
    Matrix4x4f basis, axes;
    basis.SetBasis(x, y, z);
    axes.SetAxes(x, y, z);
    EXPECT_EQ(x, basis.GetAxisX());
    EXPECT_EQ(z, basis.GetAxisZ());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), basis.GetPosition());
    EXPECT_EQ(1.0f, basis[15]);
    // Transpose works in place, so the checks on axes and position have to come before it.
    basis.Transpose();
    EXPECT_EQ(0, std::memcmp(basis.m_Data, axes.m_Data, sizeof(axes.m_Data)));

    Matrix4x4f withPosition;
    withPosition.SetBasisTranslate(Vector3f(-1.0f, -2.0f, -3.0f), x, y, z);
    EXPECT_EQ(Vector3f(-1.0f, -2.0f, -3.0f), withPosition.GetPosition());
    EXPECT_EQ(y, withPosition.GetAxisY());
    EXPECT_EQ(0.0f, withPosition[3]);
    EXPECT_EQ(0.0f, withPosition[7]);
    EXPECT_EQ(0.0f, withPosition[11]);
    EXPECT_EQ(1.0f, withPosition[15]);
}

TEST(Matrix4x4, Matrix3x3RoundTrip)
{
    Matrix3x3f block(kGeneral);
    EXPECT_EQ(kGeneral.Get(2, 1), block.Get(2, 1));
    EXPECT_EQ(kGeneral.Get(0, 2), block.Get(0, 2));
    Matrix4x4f wide = Filled(5.0f);
    // Assigning a 3x3 block replaces the whole 4x4 matrix: the 5s in the bottom row and the
    // translation must give way to those of an identity.
    wide = block;
    for (int i : { 3, 7, 11, 12, 13, 14 })
        EXPECT_EQ(0.0f, wide[i]);
    EXPECT_EQ(1.0f, wide[15]);
    EXPECT_EQ(kGeneral.Get(1, 2), wide.Get(1, 2));
}

TEST(Matrix4x4, FrustumSymmetricAndFlipped)
{
    Matrix4x4f m;
    // The vertical edges are passed top before bottom, unlike SetOrtho: 2 * near / (1 - -1) = 1
    // gives the positive scale in (1, 1), and exchanging them flips its sign. Depth follows -(far
    // + near) / (far - near) = -11/9 and -2 * far * near / (far - near) = -20/9.
    m.SetFrustum(-1.0f, 1.0f, 1.0f, -1.0f, 1.0f, 10.0f);
    EXPECT_FLOAT_EQ(1.0f, m.Get(0, 0));
    EXPECT_FLOAT_EQ(1.0f, m.Get(1, 1));
    EXPECT_FLOAT_EQ(0.0f, m.Get(0, 2));
    EXPECT_FLOAT_EQ(0.0f, m.Get(1, 2));
    EXPECT_FLOAT_EQ(-11.0f / 9.0f, m.Get(2, 2));
    EXPECT_FLOAT_EQ(-20.0f / 9.0f, m.Get(2, 3));
    EXPECT_EQ(-1.0f, m.Get(3, 2));
    EXPECT_EQ(0.0f, m.Get(3, 3));

    Matrix4x4f flipped;
    flipped.SetFrustum(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 10.0f);
    EXPECT_FLOAT_EQ(-1.0f, flipped.Get(1, 1));
    EXPECT_FLOAT_EQ(1.0f, flipped.Get(0, 0));
}

TEST(Matrix4x4, PerspectiveMapsFieldOfViewEdgeToClipEdge)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 2.0f, 0.5f, 100.0f);
    // Half of 60 degrees is 0.5236 radians, with a cotangent of about 1.732. The exact comparisons
    // below depend on this order of operations, since another grouping could round differently.
    float halfAngle = ((60.0f * 0.5f) / 360.0f) * kTwoPI;
    float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    EXPECT_EQ(cotangent, m.Get(1, 1));
    EXPECT_EQ(cotangent / 2.0f, m.Get(0, 0));
    EXPECT_EQ(0.0f, m.Get(3, 3));

    // A point on the top edge of the view at the near plane lands on y = 1, z = -1.
    float top = std::tan(halfAngle) * 0.5f;
    Vector3f clip;
    ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(0.0f, top, -0.5f), clip));
    EXPECT_NEAR(1.0f, clip.y, 1e-5f);
    EXPECT_NEAR(-1.0f, clip.z, 1e-5f);
    // The far plane is 200 times as distant as the near one (100 / 0.5), so the half height grows
    // by 200, and the aspect ratio doubles it to the right edge.
    ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(2.0f * top * 200.0f, 0.0f, -100.0f), clip));
    EXPECT_NEAR(1.0f, clip.x, 1e-4f);
    EXPECT_NEAR(1.0f, clip.z, 1e-5f);

    Matrix4x4f cotan;
    cotan.SetPerspectiveCotan(cotangent, 0.5f, 100.0f);
    EXPECT_EQ(cotangent, cotan.Get(0, 0));
    EXPECT_EQ(m.Get(2, 2), cotan.Get(2, 2));
    EXPECT_EQ(m.Get(2, 3), cotan.Get(2, 3));
}

TEST(Matrix4x4, OrthoMapsBoxToClipCube)
{
    Matrix4x4f m;
    // Near and far are positive distances while the view looks down -z, so near = 0.5 is the plane
    // z = -0.5. In x the box is 6 wide: scale 1/3 and offset 1/3 take -4 to -1 and 2 to 1.
    m.SetOrtho(-4.0f, 2.0f, -1.0f, 3.0f, 0.5f, 10.5f);
    Vector3f low = m.MultiplyPoint3(Vector3f(-4.0f, -1.0f, -0.5f));
    Vector3f high = m.MultiplyPoint3(Vector3f(2.0f, 3.0f, -10.5f));
    EXPECT_FLOAT_EQ(-1.0f, low.x);
    EXPECT_FLOAT_EQ(-1.0f, low.y);
    EXPECT_FLOAT_EQ(-1.0f, low.z);
    EXPECT_FLOAT_EQ(1.0f, high.x);
    EXPECT_FLOAT_EQ(1.0f, high.y);
    EXPECT_FLOAT_EQ(1.0f, high.z);
    EXPECT_EQ(1.0f, m.Get(3, 3));
}

TEST(Matrix4x4, MultiplyAllowsAliasingAndMatchesReference)
{
    Matrix4x4f b;
    b.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Normalize(Quaternionf(0.3f, 0.2f, 0.1f, 0.9f)), Vector3f(2.0f, 1.0f, 0.5f));
    Matrix4x4f reference;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += kGeneral.Get(r, k) * b.Get(k, c);
            reference.Get(r, c) = sum;
        }
    Matrix4x4f product;
    MultiplyMatrices4x4(kGeneral, b, product);
    ExpectMatrixNear(reference, product, 1e-5f);

    // Output and operand share storage from here on. A product that stored results before it had
    // read what it needs would spoil its own input, so each variant is compared bit for bit.
    Matrix4x4f aliasA = kGeneral;
    MultiplyMatrices4x4(aliasA, b, aliasA);
    EXPECT_EQ(0, std::memcmp(product.m_Data, aliasA.m_Data, sizeof(product.m_Data)));
    Matrix4x4f aliasB = b;
    MultiplyMatrices4x4(kGeneral, aliasB, aliasB);
    EXPECT_EQ(0, std::memcmp(product.m_Data, aliasB.m_Data, sizeof(product.m_Data)));
    Matrix4x4f inPlace = kGeneral;
    MultiplyMatrices4x4InPlace(inPlace, b);
    EXPECT_EQ(0, std::memcmp(product.m_Data, inPlace.m_Data, sizeof(product.m_Data)));
}

TEST(Matrix4x4, Multiply3x4TreatsBottomRowsAsAffine)
{
    Matrix4x4f a, b;
    a.SetTRS(Vector3f(1.0f, 0.0f, -1.0f), Normalize(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f)), Vector3f(1.0f, 2.0f, 3.0f));
    b.SetTRS(Vector3f(4.0f, 5.0f, 6.0f), Normalize(Quaternionf(0.5f, 0.0f, 0.1f, 0.8f)), Vector3f(0.5f, 0.5f, 2.0f));
    // Must be computed before the bottom rows are spoilt, as the full product does use them.
    Matrix4x4f full = a * b;
    // Garbage in the bottom rows must not leak into the affine product.
    a[3] = 5.0f; a[7] = 6.0f; a[11] = 7.0f; a[15] = 8.0f;
    b[3] = -5.0f; b[15] = 0.0f;
    Matrix4x4f affine = Filled(9.0f);
    MultiplyMatrices3x4(a, b, affine);
    ExpectMatrixNear(full, affine, 1e-5f);
    EXPECT_EQ(0.0f, affine[3]);
    EXPECT_EQ(1.0f, affine[15]);
}

TEST(Matrix4x4, DeterminantInDouble)
{
    EXPECT_DOUBLE_EQ(1.0, Matrix4x4f().GetDeterminant());
    Matrix4x4f m;
    m.SetScale(Vector3f(2.0f, -3.0f, 0.5f));
    EXPECT_DOUBLE_EQ(-3.0, m.GetDeterminant());
    // Row 2 = 2 * row 0 exactly: zero, not a float rounding residue.
    Matrix4x4f singular = MakeMatrix({ 1.0f, 2.0f, 3.0f, 4.0f,
                                       0.0f, 1.0f, 5.0f, 2.0f,
                                       2.0f, 4.0f, 6.0f, 8.0f,
                                       1.0f, 0.0f, 1.0f, 1.0f });
    EXPECT_EQ(0.0, singular.GetDeterminant());
    Matrix4x4f tiny;
    tiny.SetScale(Vector3f(1e-20f, 1e-20f, 1e-20f));
    // The determinant is 1e-60, below the smallest float, so it would become 0 if the products
    // were formed in single precision.
    EXPECT_GT(tiny.GetDeterminant(), 0.0);
    EXPECT_NEAR(kGeneral.GetDeterminant(), 1.0 / [] { Matrix4x4f inv; (void)Matrix4x4f::Invert(kGeneral, inv); return inv.GetDeterminant(); }(), 1e-4);
}

TEST(Matrix4x4, BatchTransformsWalkStrides)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(10.0f, 20.0f, 30.0f), AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), kHalfPI), Vector3f(2.0f, 2.0f, 2.0f));

    // Interleaved vertices: position then a 12-byte payload that must stay untouched.
    struct Vertex { Vector3f position; float payload[3]; };
    Vertex vertices[3] = {
        { Vector3f(1.0f, 0.0f, 0.0f), { 1.0f, 2.0f, 3.0f } },
        { Vector3f(0.0f, 1.0f, 0.0f), { 4.0f, 5.0f, 6.0f } },
        { Vector3f(0.0f, 0.0f, 1.0f), { 7.0f, 8.0f, 9.0f } },
    };
    // Source and destination are the same array, and both strides are in bytes. The first vertex
    // shows the steps: (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), moved to (10, 22, 30).
    TransformPointArrayStrided(m, vertices, sizeof(Vertex), vertices, sizeof(Vertex), 3);
    EXPECT_NEAR(10.0f, vertices[0].position.x, 1e-5f);
    EXPECT_NEAR(22.0f, vertices[0].position.y, 1e-5f);
    EXPECT_NEAR(8.0f, vertices[1].position.x, 1e-5f);
    EXPECT_NEAR(32.0f, vertices[2].position.z, 1e-5f);
    EXPECT_EQ(4.0f, vertices[1].payload[0]);
    EXPECT_EQ(9.0f, vertices[2].payload[2]);

    Vector3f directions[2] = { Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f) };
    Vector3f out[2] = { Vector3f(-7.0f, -7.0f, -7.0f), Vector3f(-7.0f, -7.0f, -7.0f) };
    TransformDirectionArray(m, directions, out, 0);
    EXPECT_EQ(Vector3f(-7.0f, -7.0f, -7.0f), out[0]);
    TransformDirectionArray(m, directions, out, 2);
    EXPECT_NEAR(0.0f, out[0].x, 1e-5f);
    EXPECT_NEAR(2.0f, out[0].y, 1e-5f);
    EXPECT_NEAR(2.0f, out[1].z, 1e-5f);

    float packedOut[8] = { 0 };
    // A destination stride of 16 bytes leaves a gap of one float after each direction: the second
    // one starts at index 4, so its z is at 6, and index 3 has to keep its 0.
    TransformDirectionArrayStrided(m, directions, sizeof(Vector3f), packedOut, 16, 2);
    EXPECT_NEAR(2.0f, packedOut[1], 1e-5f);
    EXPECT_EQ(0.0f, packedOut[3]);
    EXPECT_NEAR(2.0f, packedOut[6], 1e-5f);
}

// The batch forms run in vector lanes; each vertex must come out as the
// single products make it, to the bit (signed zeros included), and the
// last vertex of a packed array must be read and written without touching
// what follows it.
TEST(Matrix4x4, BatchTransformsEqualTheSingleProductsBitForBit)
{
    Matrix4x4f negative = MakeMatrix({ -1.5f, -0.25f, -3.0f, 7.0f,
                                       -2.0f, -1.0f, -0.5f, -9.0f,
                                       -0.75f, -4.0f, -1.25f, 0.125f,
                                       0.0f, 0.0f, 0.0f, 1.0f });
    const std::vector<Vector3f> inputs = {
        Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-0.0f, 0.0f, -0.0f), Vector3f(1.0f, -2.0f, 3.0f),
        Vector3f(1e-30f, 3e20f, -7.7f), Vector3f(0.1f, 0.2f, 0.3f), Vector3f(-123.456f, 0.5f, 9.75f),
        Vector3f(std::numeric_limits<float>::infinity(), 1.0f, 0.0f),
    };
    for (const Matrix4x4f& m : { kGeneral, negative })
    {
        std::vector<Vector3f> points(inputs.size()), directions(inputs.size());
        TransformPointArrayStrided(m, inputs.data(), sizeof(Vector3f), points.data(), sizeof(Vector3f),
                                   static_cast<int>(inputs.size()));
        TransformDirectionArray(m, inputs.data(), directions.data(), static_cast<int>(inputs.size()));
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const Vector3f point = m.MultiplyPoint3(inputs[i]);
            const Vector3f direction = m.MultiplyVector3(inputs[i]);
            // The infinite x meets the 0 in row 1 of kGeneral, and 0 * infinity is NaN. Hence
            // memcmp: == would call NaN unequal to itself and would not see the sign of a zero.
            EXPECT_EQ(0, std::memcmp(&point, &points[i], sizeof(point))) << i;
            EXPECT_EQ(0, std::memcmp(&direction, &directions[i], sizeof(direction))) << i;
        }
    }
}

TEST(TransformType, CombinesScaleKindsAlongTheChain)
{
    // The results are no plain OR: a 2 displaces a 1, as { 1, 2 } gives 2, not 3. The bit of value
    // 4 cancels in pairs: two 6s give 2, three give 6 again. An empty chain gives 0.
    struct Case { std::vector<uint8_t> kinds; uint32_t expected; };
    const Case cases[] = {
        { { 0, 0 }, 0 },
        { { 0, 1 }, 1 },
        { { 1, 2 }, 2 },
        { { 6, 0 }, 6 },
        { { 6, 6 }, 2 },
        { { 6, 6, 6 }, 6 },
        { { 1, 6, 1, 6 }, 2 },
        { {}, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CombineScaleKinds(c.kinds.data(), static_cast<int>(c.kinds.size())));
}

TEST(MathConstants, DegreeFactorsHaveTheExactBits)
{
    // Compares the encoding, so a constant that is off by a single unit in the last place fails,
    // which a tolerance would hide.
    EXPECT_EQ(0x3C8EFA36u, FloatBits(kDeg2Rad));
    EXPECT_EQ(0x42652EE0u, FloatBits(kRad2Deg));
    EXPECT_EQ(0x40490FDBu, FloatBits(kPI));
}
} // namespace matrix_tests
