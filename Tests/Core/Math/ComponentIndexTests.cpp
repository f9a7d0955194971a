/*
 * Checks that indexing a vector or quaternion reaches the named component, for reading and
 * writing, and that a bad index ends up at the last component. The tests compare addresses as well
 * as values, so an operator that returned a copy or a neighbour would be noticed.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

namespace component_index_tests
{
TEST(ComponentIndex, EachVector3IndexNamesItsComponent)
{
    Vector3f v(1.0f, 2.0f, 3.0f);
    // Indexing through this reference picks the const overload, which has to lead to the same
    // component as the writable one.
    const Vector3f& constant = v;
    float* const members[3] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(members[i], &v[i]) << i;
        EXPECT_EQ(members[i], &constant[i]) << i;
        EXPECT_EQ(float(i + 1), constant[i]) << i;
        // Written after the checks of this pass, so the components still to come keep their first
        // values. The comparison after the loop then shows that each write went to its own
        // component.
        v[i] = 10.0f * float(i + 1);
    }
    EXPECT_EQ(Vector3f(10.0f, 20.0f, 30.0f), v);
    EXPECT_EQ(v.GetPtr() + 2, &v.z) << "GetPtr still reads the components as packed floats";
}

TEST(ComponentIndex, EachQuaternionIndexNamesItsComponent)
{
    Quaternionf q(1.0f, 2.0f, 3.0f, 4.0f);
    const Quaternionf& constant = q;
    float* const members[4] = {&q.x, &q.y, &q.z, &q.w};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(members[i], &q[i]) << i;
        EXPECT_EQ(members[i], &constant[i]) << i;
        EXPECT_EQ(float(i + 1), constant[i]) << i;
        q[i] = -float(i + 1);
    }
    EXPECT_EQ(Quaternionf(-1.0f, -2.0f, -3.0f, -4.0f), q);
}

TEST(ComponentIndex, EachVector2IndexNamesItsComponent)
{
    Vector2f v(1.0f, 2.0f);
    const Vector2f& constant = v;
    float* const members[2] = {&v.x, &v.y};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(members[i], &v[i]) << i;
        EXPECT_EQ(members[i], &constant[i]) << i;
        EXPECT_EQ(float(i + 1), constant[i]) << i;
        v[i] = 10.0f * float(i + 1);
    }
    EXPECT_EQ(Vector2f(10.0f, 20.0f), v);
    EXPECT_EQ(v.GetPtr() + 1, &v.y) << "GetPtr still reads the components as packed floats";
}

TEST(ComponentIndex, EachVector4IndexNamesItsComponent)
{
    Vector4f v(1.0f, 2.0f, 3.0f, 4.0f);
    const Vector4f& constant = v;
    float* const members[4] = {&v.x, &v.y, &v.z, &v.w};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(members[i], &v[i]) << i;
        EXPECT_EQ(members[i], &constant[i]) << i;
        EXPECT_EQ(float(i + 1), constant[i]) << i;
        v[i] = 10.0f * float(i + 1);
    }
    EXPECT_EQ(Vector4f(10.0f, 20.0f, 30.0f, 40.0f), v);
    EXPECT_EQ(v.GetPtr() + 3, &v.w) << "GetPtr still reads the components as packed floats";
}

// An index outside the components is a caller's bug; it must stay inside
// the value instead of reaching the neighbouring one.
TEST(ComponentIndex, IndicesOutsideTheRangeStayInsideTheValue)
{
    // The values lie side by side so that an index past one would land in the next: unchecked,
    // flat[2] would typically be vector.x.
    struct Values
    {
        Vector2f flat;
        Vector3f vector;
        Quaternionf rotation;
        Vector4f four;
        Vector2f last;
    } values = {Vector2f(-1.0f, -2.0f), Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(5.0f, 6.0f, 7.0f, 8.0f),
                Vector4f(11.0f, 12.0f, 13.0f, 14.0f), Vector2f(21.0f, 22.0f)};
    // These indices are invalid for all four types. Even -1 leads to the last component, not the
    // first. 2 and 3 are left out because they are valid for the larger types, so they are tried
    // separately below.
    for (int index : {-1, 4, 5, 1000})
    {
        EXPECT_EQ(&values.flat.y, &values.flat[index]) << index;
        EXPECT_EQ(&values.vector.z, &values.vector[index]) << index;
        EXPECT_EQ(&values.rotation.w, &values.rotation[index]) << index;
        EXPECT_EQ(&values.four.w, &values.four[index]) << index;
    }
    EXPECT_EQ(&values.vector.z, &values.vector[3]);
    EXPECT_EQ(&values.flat.y, &values.flat[2]);
    // Each write uses the first index past the end, and the 9 has to arrive in the value's own
    // last component.
    values.flat[2] = 9.0f;
    values.vector[3] = 9.0f;
    values.four[4] = 9.0f;
    // Had flat[2] reached its neighbour, x would be 9 here; likewise vector[3] would have changed
    // the rotation's x from 5, and four[4] the x of the last value.
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 9.0f), values.vector);
    EXPECT_EQ(Quaternionf(5.0f, 6.0f, 7.0f, 8.0f), values.rotation);
    EXPECT_EQ(Vector2f(21.0f, 22.0f), values.last);
}
} // namespace component_index_tests
