#include <gtest/gtest.h>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace component_index_tests
{
TEST(ComponentIndex, EachVector3IndexNamesItsComponent)
{
    Vector3f v(1.0f, 2.0f, 3.0f);
    const Vector3f& constant = v;
    float* const members[3] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(members[i], &v[i]) << i;
        EXPECT_EQ(members[i], &constant[i]) << i;
        EXPECT_EQ(float(i + 1), constant[i]) << i;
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

// An index outside the components is a caller's bug; it must stay inside
// the value instead of reaching the neighbouring one.
TEST(ComponentIndex, IndicesOutsideTheRangeStayInsideTheValue)
{
    struct Pair
    {
        Vector3f vector;
        Quaternionf rotation;
    } pair = {Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(5.0f, 6.0f, 7.0f, 8.0f)};
    for (int index : {-1, 3, 4, 1000})
    {
        EXPECT_EQ(&pair.vector.z, &pair.vector[index]) << index;
        EXPECT_EQ(&pair.rotation.w, &pair.rotation[index]) << index;
    }
    pair.vector[3] = 9.0f;
    EXPECT_EQ(Quaternionf(5.0f, 6.0f, 7.0f, 8.0f), pair.rotation);
}
} // namespace component_index_tests
