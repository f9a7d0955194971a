// Which renderers can shadow a camera's view, and the order casters draw in.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/SceneRendering/Shadows/ShadowCasterCulling.h"

namespace shadow_caster_culling_tests
{
// The unit cube -1..1 as a frustum: clip space is world space.
struct UnitFrustum
{
    CameraPlane planes[kFrustumPlaneCount];
    Matrix4x4f clipToWorld;
    UnitFrustum() { ComputeFrustumPlanes(Matrix4x4f(), planes); }
};

std::vector<int> Kept(const CameraPlane* planes, int count, const std::vector<AABB>& boxes)
{
    std::vector<int> indices(boxes.size());
    indices.resize(CullShadowCasterBoxes(boxes.data(), static_cast<int>(boxes.size()), planes, count, indices.data()));
    return indices;
}

TEST(ShadowCasterPlanes, ASunFromAboveKeepsWhatHangsOverTheViewAndNothingBesideOrBelowIt)
{
    const UnitFrustum frustum;
    CameraPlane planes[kMaxShadowCasterPlanes];
    const int count = CalculateShadowCasterCullingPlanes(frustum.planes, frustum.clipToWorld, true,
                                                         Vector3f(0.0f, -1.0f, 0.0f), 0, planes);
    EXPECT_GT(count, 1);
    EXPECT_LE(count, int(kMaxShadowCasterPlanes));
    const Vector3f half(0.25f, 0.25f, 0.25f);
    const std::vector<AABB> boxes = {
        AABB(Vector3f(0.0f, 0.0f, 0.0f), half),    // inside the view
        AABB(Vector3f(0.0f, 50.0f, 0.0f), half),   // far above it: its shadow falls in
        AABB(Vector3f(5.0f, 5.0f, 0.0f), half),    // above, but beside the view
        AABB(Vector3f(0.0f, -5.0f, 0.0f), half),   // below the view: the light goes away from it
        AABB(Vector3f(0.0f, 5.0f, 3.0f), half),    // above, behind the far side
        AABB(Vector3f(0.9f, 3.0f, -0.9f), half),   // above a corner
    };
    EXPECT_EQ((std::vector<int>{0, 1, 5}), Kept(planes, count, boxes));
}

TEST(ShadowCasterPlanes, ALightInsideTheViewKeepsEveryPlaneAndAddsNoEdge)
{
    const UnitFrustum frustum;
    CameraPlane planes[kMaxShadowCasterPlanes];
    EXPECT_EQ(6, CalculateShadowCasterCullingPlanes(frustum.planes, frustum.clipToWorld, false, Vector3f(0.2f, 0.1f, 0.0f),
                                                    0, planes));
    // Outside the view a point light keeps only the planes facing it, and
    // its silhouette edges close the volume towards it.
    const int count = CalculateShadowCasterCullingPlanes(frustum.planes, frustum.clipToWorld, false,
                                                         Vector3f(0.0f, 10.0f, 0.0f), 0, planes);
    const std::vector<AABB> boxes = {AABB(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.1f, 0.1f, 0.1f)),
                                     AABB(Vector3f(0.0f, 11.0f, 0.0f), Vector3f(0.1f, 0.1f, 0.1f)),
                                     AABB(Vector3f(4.0f, 5.0f, 0.0f), Vector3f(0.1f, 0.1f, 0.1f))};
    EXPECT_EQ((std::vector<int>{0}), Kept(planes, count, boxes));
}

TEST(ShadowCasterPlanes, IgnoredPlanesAreLeftOut)
{
    const UnitFrustum frustum;
    CameraPlane planes[kMaxShadowCasterPlanes];
    const uint32_t allButFar = 0x1Fu;
    const int count = CalculateShadowCasterCullingPlanes(frustum.planes, frustum.clipToWorld, true,
                                                         Vector3f(0.0f, 0.0f, 1.0f), allButFar, planes);
    ASSERT_EQ(1, count); // the far plane faces a light shining from behind the camera
    EXPECT_FLOAT_EQ(-1.0f, planes[0].c);
}

TEST(ShadowCasterKeys, DepthTakesFourteenBitsUnderTheMeshKey)
{
    EXPECT_EQ(8191u | (7u << 16), ShadowCasterDepthWord(0.5f, 7));
    EXPECT_EQ(0x3FFFu, ShadowCasterDepthWord(1.5f, 0));
    EXPECT_EQ(0u, ShadowCasterDepthWord(-2.0f, 0));
    EXPECT_EQ(0xFFFF3FFFu, ShadowCasterDepthWord(1.0f, 0xFFFF));
}

TEST(ShadowCasterKeys, SortByStateThenFrontToBack)
{
    std::vector<ShadowCasterSortKey> keys = {
        {ShadowCasterDepthWord(0.9f, 1), 5, 0, 0},
        {ShadowCasterDepthWord(0.1f, 1), 5, 1, 0},
        {ShadowCasterDepthWord(0.5f, 1), 2, 2, 0},
        {ShadowCasterDepthWord(0.2f, 1), 0x80000002u, 3, 0}, // two-sided: after every one-sided state
    };
    SortShadowCasterKeys(keys.data(), static_cast<int>(keys.size()));
    std::vector<uint32_t> order;
    for (const ShadowCasterSortKey& key : keys)
        order.push_back(key.caster);
    EXPECT_EQ((std::vector<uint32_t>{2, 1, 0, 3}), order);
}
}
