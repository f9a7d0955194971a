/*
 * Checks the light cull for one camera: which directional light leads, which point and spot lights
 * are kept on screen or just off it, and which screen rectangle, near-plane flag and shadow flag
 * they get. A camera is built from matrices, its frustum planes are taken from the combined
 * matrix, and Light components are placed around it. CullLightsForCamera refills the same
 * ActiveLights and sphere array on each call, and the allocation tests depend on that reuse. Tests
 * that destroy a light early also take it off the fixture's list, so teardown does not destroy it
 * again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace light_culling_tests
{
// A camera at the origin with no rotation (it looks along +z), 60 degrees, square, near 0.3, far 1000.
LightCullingCamera MakeCamera()
{
    LightCullingCamera camera;
    Matrix4x4f projection, view;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // The projection looks down -z, so z is negated to put points with positive world z in front
    // of the camera.
    view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(projection, view, camera.worldToClip);
    // The planes are taken from worldToClip, so that matrix has to be complete first. Changing it
    // later means computing the planes again.
    ComputeFrustumPlanes(camera.worldToClip, camera.cullingPlanes);
    camera.position = Vector3f(0.0f, 0.0f, 0.0f);
    camera.forward = Vector3f(0.0f, 0.0f, 1.0f);
    camera.nearClip = 0.3f;
    camera.farClip = 1000.0f;
    camera.projectionNear = 0.3f;
    camera.shadowDistance = 150.0f;
    camera.cullingMask = 0xFFFFFFFFu;
    return camera;
}

class LightCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        if (GetLightManagerPtr() == nullptr)
            CreateLightManager();
        camera = MakeCamera();
    }
    void TearDown() override
    {
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
    }

    // Creates a light, applies type, intensity and position, and then tells it that its transform
    // changed. The game object in m_Objects owns the light, so the reference holds until that
    // object is destroyed, however many lights are added after it.
    Light& Make(int type, const Vector3f& position, float intensity = 1.0f)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("light", true, 0, "Transform", "Light", nullptr);
        m_Objects.push_back(go);
        Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        go->GetTransformComponent()->SetLocalPosition(position);
        light.SetType(type);
        light.SetIntensity(intensity);
        light.OnTransformChanged();
        return light;
    }

    // A point in the frustum's right plane at depth 50, and the plane's inward normal.
    void RightPlanePoint(Vector3f& onPlane, Vector3f& inward) const
    {
        const CameraPlane& p = camera.cullingPlanes[kFrustumPlaneRight];
        inward = Vector3f(p.a, p.b, p.c);
        const Vector3f inside(0.0f, 0.0f, 50.0f);
        // Moves the inner point back along the normal by its signed distance to the plane, which
        // needs a normal of unit length. With a half angle of 30 degrees the distance is 50 * sin
        // 30 = 25, and the foot of the perpendicular lies at depth 50 - 25 * 0.5 = 37.5.
        onPlane = inside - inward * (Dot(inward, inside) + p.d);
    }

    // Heap allocations made by one more cull.
    uint32_t AllocationsOfOneCull()
    {
        // Counting wraps the cull alone, and the counts of all labels are summed. `active` and
        // `spheres` keep their storage between calls, so a caller expecting zero has to cull at
        // least once beforehand.
        SetAllocationCounting(true);
        CullLightsForCamera(camera, active, spheres);
        SetAllocationCounting(false);
        uint32_t allocations = 0;
        for (int label = 0; label < kMemLabelCount; ++label)
            allocations += GetAllocationCount(label);
        return allocations;
    }

    LightCullingCamera camera;
    ActiveLights active;
    dynamic_array<Vector4f> spheres;
    std::vector<Orvix::GameObject*> m_Objects;
};

TEST_F(LightCullingTest, TheBrightestDirectionalLightLeadsUnlessNotImportant)
{
    Light& white = Make(kLightTypeDirectional, Vector3f(0, 0, 0), 1.0f);
    Light& grey = Make(kLightTypeDirectional, Vector3f(0, 0, 0), 1.2f);
    // The score follows intensity times colour: 1.2 * 0.5 = 0.6. Grey therefore loses to white's
    // 1.0 in spite of its higher intensity.
    grey.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_NEAR(1.0f, ComputeMainLightScore(white), 1e-6f);
    EXPECT_NEAR(0.6f, ComputeMainLightScore(grey), 1e-6f);
    CullLightsForCamera(camera, active, spheres);
    ASSERT_EQ(2, active.numDirectionalLights);
    EXPECT_TRUE(active.hasMainLight);
    EXPECT_EQ(&white, active.lights[0].light);
    EXPECT_FALSE(active.anyDirectionalShadows);

    // Shadows multiply the score by 16: 0.6 * 16 = 9.6. Grey now beats white, and the cull moves
    // it to slot 0 although it was created second.
    grey.SetShadows(1);
    EXPECT_NEAR(9.6f, ComputeMainLightScore(grey), 1e-5f);
    CullLightsForCamera(camera, active, spheres);
    EXPECT_EQ(&grey, active.lights[0].light);
    EXPECT_EQ(&white, active.lights[1].light);
    EXPECT_TRUE(active.anyDirectionalShadows);
    EXPECT_EQ(&grey, FindBrightestDirectionalLight(true));

    // Render mode 2 bars a light from leading whatever its score. It stays in the list, which is
    // why both lights are still counted at the end, when neither can lead.
    grey.SetRenderMode(2);
    CullLightsForCamera(camera, active, spheres);
    EXPECT_EQ(&white, active.lights[0].light);
    // With only a not-important light there is no main light.
    white.SetRenderMode(2);
    CullLightsForCamera(camera, active, spheres);
    EXPECT_FALSE(active.hasMainLight);
    EXPECT_EQ(2, active.numDirectionalLights);
}

TEST_F(LightCullingTest, ASpotJustOutsideTheFrustumFadesAndFartherOutIsDropped)
{
    Vector3f onPlane, inward;
    RightPlanePoint(onPlane, inward);
    struct Case
    {
        float radiiOutside;
        int offscreen;
        float fade;
    };
    // The fade runs from 1 at one radius outside to 0 at two, so it is 2 minus the distance in
    // radii: 1.25 gives 0.75 and 1.5 gives 0.5. At 2.0 nothing is left and no record is kept.
    const Case cases[] = {{1.5f, 1, 0.5f}, {2.0f, 0, 0.0f}, {1.25f, 1, 0.75f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.radiiOutside << " radii outside");
        Light& spot = Make(kLightTypeSpot, Vector3f(0, 0, 0));
        spot.SetRange(4.0f);
        spot.SetSpotAngle(30.0f);
        // The sphere is centred on the spot's tip and has to reach the rim of the cone's base,
        // which is range / cos(half angle) away: 4 / cos 15 is about 4.14.
        const float radius = 4.0f * spot.GetInvCosHalfSpotAngle();
        // Stepping against the inward normal leaves the frustum at a right angle to the plane, so
        // the distance from the plane is exactly the chosen number of radii.
        spot.GetTransformPtr()->SetLocalPosition(onPlane - inward * (c.radiiOutside * radius));
        spot.OnTransformChanged();
        CullLightsForCamera(camera, active, spheres);
        // One sphere, because the light of the previous case was destroyed at the end of its pass.
        ASSERT_EQ(1u, spheres.size());
        EXPECT_NEAR(radius, spheres[0].w, 1e-5f);
        EXPECT_EQ(0, active.numOnscreenSpotLights);
        EXPECT_EQ(c.offscreen, active.numOffscreenSpotLights);
        ASSERT_EQ(size_t(c.offscreen), active.lights.size());
        if (c.offscreen == 1)
        {
            const ActiveLight& record = active.lights[0];
            EXPECT_TRUE(record.isOffscreen);
            EXPECT_FALSE(record.visibleOnScreen);
            EXPECT_NEAR(c.fade, record.fade, 1e-4f);
            EXPECT_EQ(0.0f, record.screenRect[2]);
        }
        // Each case needs the scene to itself. The pointer is popped as well, or TearDown would
        // destroy the object a second time.
        DestroyGameObjectHierarchy(*m_Objects.back());
        m_Objects.pop_back();
    }
}

TEST_F(LightCullingTest, VisibleLightsGetScreenRectsAndNearFlags)
{
    Light& point = Make(kLightTypePoint, Vector3f(0.0f, 0.0f, 5.0f));
    point.SetRange(10.0f);
    // A small sphere far away, for contrast. At depth 100 the view is about 115 units across, so a
    // diameter of 2 covers roughly 0.017 of it, well under the 0.05 checked below.
    Light& far = Make(kLightTypePoint, Vector3f(0.0f, 0.0f, 100.0f));
    far.SetRange(1.0f);
    CullLightsForCamera(camera, active, spheres);
    ASSERT_EQ(2, active.numOnscreenPointLights);
    const ActiveLight& near = active.lights[0];
    EXPECT_EQ(&point, near.light);
    EXPECT_TRUE(near.intersectsNear) << "range 10 at 5 units reaches the near plane at 0.3";
    EXPECT_TRUE(near.visibleOnScreen);
    EXPECT_EQ(0, near.lightIndex);
    // A light that fills the view covers the whole screen.
    EXPECT_LE(near.screenRect[0], 0.0f);
    EXPECT_GE(near.screenRect[2], 1.0f);
    const ActiveLight& small = active.lights[1];
    EXPECT_FALSE(small.intersectsNear);
    // A screen rectangle is x, y, width, height in fractions of the screen, so x plus half the
    // width is its centre.
    EXPECT_NEAR(0.5f, small.screenRect[0] + small.screenRect[2] * 0.5f, 1e-3f) << "centred";
    EXPECT_LT(small.screenRect[2], 0.05f);
}

TEST_F(LightCullingTest, ManyLightsCullTheSameWithAndWithoutWorkers)
{
    // 100 point lights on a line through and beside the frustum: the result
    // does not depend on how the spheres are sliced.
    for (int i = 0; i < 100; ++i)
    {
        // x runs from -50 to 49. The side planes stand at 30 degrees to the view axis, so a light
        // at x lies (|x| - 11.55) * cos 30 outside. With radius 1 that keeps |x| up to 12 on
        // screen, 25 lights, and leaves x = -13 and x = 13 between one and two radii out.
        Light& light = Make(kLightTypePoint, Vector3f(float(i) - 50.0f, 0.0f, 20.0f));
        light.SetRange(1.0f);
    }
    // A scheduler that already runs is left alone, and both passes then use it. Otherwise the
    // first pass has no scheduler, and the second creates one with three workers and destroys it
    // after its cull.
    const bool ownScheduler = GetJobScheduler() == nullptr;
    std::vector<std::vector<int> > results;
    for (int workers : {0, 3})
    {
        if (ownScheduler && workers > 0)
        {
            ASSERT_TRUE(CreateJobScheduler(workers));
        }
        CullLightsForCamera(camera, active, spheres);
        if (ownScheduler && workers > 0)
            DestroyJobScheduler();
        std::vector<int> indices;
        for (const ActiveLight& light : active.lights)
            indices.push_back(light.lightIndex);
        results.push_back(indices);
        const int visible = active.numOnscreenPointLights;
        // At depth 20 a 60-degree square view spans x within about +-11.5.
        EXPECT_GE(visible, 22);
        EXPECT_LE(visible, 26);
        EXPECT_EQ(2, active.numOffscreenPointLights) << "one light each side lies between one and two radii out";
        // Only the first `visible` entries are checked for rising order; the comparison of the two
        // passes below covers the whole list.
        for (int i = 1; i < visible; ++i)
            EXPECT_LT(indices[i - 1], indices[i]) << "slice order is sphere order";
    }
    EXPECT_EQ(results[0], results[1]);
}

// Once warm, a cull of suns takes no heap room, and its kept lists start
// empty: it finds what the first did.
TEST_F(LightCullingTest, AWarmCullAllocatesNothingAndFindsWhatTheFirstFound)
{
    Make(kLightTypeDirectional, Vector3f(0.0f, 0.0f, 0.0f), 0.5f);
    Make(kLightTypeDirectional, Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    CullLightsForCamera(camera, active, spheres);
    std::vector<int> first;
    for (const ActiveLight& light : active.lights)
        first.push_back(light.lightIndex);
    // A second uncounted cull lets the kept storage settle before the measured one.
    CullLightsForCamera(camera, active, spheres);

    EXPECT_EQ(0u, AllocationsOfOneCull());
    std::vector<int> warm;
    for (const ActiveLight& light : active.lights)
        warm.push_back(light.lightIndex);
    // Equal lists also show that no entries were carried over: leftovers from the two earlier
    // culls would make this one longer.
    EXPECT_EQ(first, warm);
    EXPECT_EQ(2, active.numDirectionalLights);
    EXPECT_EQ(2, static_cast<int>(warm.size()));
}

TEST_F(LightCullingTest, AnUnknownLightTypeIsReportedOncePerLight)
{
    Make(5, Vector3f(0.0f, 0.0f, 5.0f));
    // Capturing starts before the first cull, so the one expected message may come from any of the
    // three frames. The light itself is left out of the result each time.
    CapturedConsole console;
    for (int frame = 0; frame < 3; ++frame)
        CullLightsForCamera(camera, active, spheres);
    EXPECT_EQ(1, console.Count("Unsupported light type"));
    EXPECT_TRUE(active.lights.empty());
}

// With stable fit only lights whose volume reaches the sphere the shadows
// fill cast shadows in view; with close fit the shadow distance alone decides.
TEST_F(LightCullingTest, WithStableFitOnlyLightsReachingTheShadowSphereCastInView)
{
    Light& inside = Make(kLightTypePoint, Vector3f(0.0f, 0.0f, 30.0f));
    inside.SetRange(5.0f);
    // This light is 100 units from the fade centre (60 across, 80 deep), so with range 5 it comes
    // within 95 of it. That misses a radius of 50 and reaches one of 200. It is about 134 from the
    // camera, inside the shadow distance of 150. The other light is 10 from the centre and is
    // reached by both radii.
    Light& beside = Make(kLightTypePoint, Vector3f(60.0f, 0.0f, 120.0f));
    beside.SetRange(5.0f);
    inside.OnTransformChanged();
    beside.OnTransformChanged();
    const struct
    {
        bool stable;
        float radius;
        bool insideCasts, besideCasts;
    } cases[] = {{false, 0.0f, true, true}, {true, 50.0f, true, false}, {true, 200.0f, true, true}};
    for (const auto& c : cases)
    {
        camera.shadowStableFit = c.stable;
        camera.shadowFadeCenter = Vector3f(0.0f, 0.0f, 40.0f);
        camera.shadowFadeRadius = c.radius;
        CullLightsForCamera(camera, active, spheres);
        ASSERT_EQ(2u, active.lights.size());
        for (const ActiveLight& light : active.lights)
        {
            // Matched by address, so the test does not depend on the order of the two records.
            const bool expected = light.light == &inside ? c.insideCasts : c.besideCasts;
            EXPECT_EQ(expected, light.castsShadowsInView)
                << (light.light == &inside ? "inside" : "beside") << ", stable " << c.stable << ", radius " << c.radius;
        }
    }
}
}

namespace light_culling_tests
{
// A camera at `position` turned `yaw` degrees about y from +z.
LightCullingCamera MakeTurnedCamera(const Vector3f& position, float yaw, float fov, float aspect, float nearClip)
{
    // Starts from the plain camera to inherit the far plane, layer mask and shadow distance.
    // Everything that depends on the pose or the projection is replaced below.
    LightCullingCamera camera = MakeCamera();
    // The factor is pi / 180, since the rotation takes radians.
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), yaw * 0.01745329252f);
    Matrix4x4f projection, flip, worldToCamera, view;
    projection.SetPerspective(fov, aspect, nearClip, 1000.0f);
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    worldToCamera.SetTRInverse(position, rotation);
    // A point goes through worldToCamera first, then the z flip, then the projection. The flip has
    // to come after the inverse pose because it negates depth along the camera's own axis, not the
    // world's.
    MultiplyMatrices4x4(flip, worldToCamera, view);
    MultiplyMatrices4x4(projection, view, camera.worldToClip);
    ComputeFrustumPlanes(camera.worldToClip, camera.cullingPlanes);
    camera.position = position;
    camera.forward = rotation * Vector3f(0.0f, 0.0f, 1.0f);
    // Both near distances have to match the one given to the projection, or they would keep the
    // 0.3 of the plain camera.
    camera.nearClip = camera.projectionNear = nearClip;
    return camera;
}

// One light, the camera that views it and the expected result. `camera` is an index into the array
// in the test, so the order of that array matters. `rect` is x, y, width, height in fractions of
// the screen and is not clamped, so values below 0 and above 1 are normal.
struct ScreenRectCase
{
    int type;
    Vector3f position;
    float yaw;          // degrees about y; spots look along their +z
    float range;
    float spotAngle;
    int camera;
    bool onScreen;
    float rect[4];
};

// Each light against each camera: whether any of its volume lies before the
// near plane, and its rectangle, bit for bit.
// Nothing in front of the near plane leaves the bounds empty.
const float kInf = std::numeric_limits<float>::infinity();
// Nine lights, repeated for each of three cameras. Hexadecimal literals state the floats exactly,
// with no decimal rounding. In rows with nothing in front, the minimum is still +infinity and the
// maximum -infinity, so the size, maximum minus minimum, is -infinity. The point light at z = -5
// with range 2 is such a row for camera 0: it reaches only to z = -3.
const ScreenRectCase kScreenRectCases[] = {
    {kLightTypePoint, Vector3f(0.0f, 0.0f, 5.0f), 0.0f, 10.0f, 30.0f, 0, true, {-0x1.c5d59ap+4, -0x1.c5d59ap+4, 0x1.cdd59ap+5, 0x1.cdd59ap+5}},
    {kLightTypePoint, Vector3f(0.0f, 0.0f, 100.0f), 0.0f, 1.0f, 30.0f, 0, true, {0x1.f70ad6p-2, 0x1.f70ad6p-2, 0x1.1ea54ap-6, 0x1.1ea54ap-6}},
    {kLightTypePoint, Vector3f(3.0f, -2.0f, 20.0f), 0.0f, 4.0f, 30.0f, 0, true, {0x1.c8930ap-2, 0x1.66e47cp-3, 0x1.bb67aep-2, 0x1.bb67aep-2}},
    {kLightTypePoint, Vector3f(0.0f, 0.0f, -5.0f), 0.0f, 2.0f, 30.0f, 0, false, {kInf, kInf, -kInf, -kInf}},
    {kLightTypePoint, Vector3f(12.0f, 0.0f, 20.0f), 0.0f, 3.0f, 30.0f, 0, true, {0x1.ad819cp-1, 0x1.63810ep-2, 0x1.b37782p-2, 0x1.38fde4p-2}},
    {kLightTypeSpot, Vector3f(0.0f, 0.0f, 0.0f), 0.0f, 4.0f, 30.0f, 0, true, {0x1.126146p-2, 0x1.126146p-2, 0x1.db3d74p-2, 0x1.db3d74p-2}},
    {kLightTypeSpot, Vector3f(2.0f, 1.0f, 10.0f), 90.0f, 6.0f, 60.0f, 0, true, {0x1.58ae56p-1, 0x1.6353a4p-3, 0x1.c60d02p-1, 0x1.d60504p-1}},
    {kLightTypeSpot, Vector3f(0.0f, 0.0f, -3.0f), 0.0f, 10.0f, 45.0f, 0, true, {-0x1.b907fap+1, -0x1.b907fap+1, 0x1.f907fap+2, 0x1.f907fap+2}},
    {kLightTypeSpot, Vector3f(-6.0f, 0.0f, 15.0f), 200.0f, 8.0f, 120.0f, 0, true, {-0x1.0aaca4p+0, -0x1.efe97p+1, 0x1.727854p+1, 0x1.17f4b8p+3}},
    {kLightTypePoint, Vector3f(0.0f, 0.0f, 5.0f), 0.0f, 10.0f, 30.0f, 1, true, {-0x1.ec62dcp+2, -0x1.bf6ad2p+3, 0x1.816724p+3, 0x1.822e5ap+4}},
    {kLightTypePoint, Vector3f(0.0f, 0.0f, 100.0f), 0.0f, 1.0f, 30.0f, 1, true, {0x1.e71248p-3, 0x1.d96a1cp-2, 0x1.ecbdcp-7, 0x1.a0ecd2p-6}},
    {kLightTypePoint, Vector3f(3.0f, -2.0f, 20.0f), 0.0f, 4.0f, 30.0f, 1, true, {0x1.627064p-3, -0x1.104acp-5, 0x1.26ae5p-2, 0x1.1104acp-1}},
    {kLightTypePoint, Vector3f(0.0f, 0.0f, -5.0f), 0.0f, 2.0f, 30.0f, 1, true, {0x1.85e46ep-2, -0x1.14f1d4p+2, 0x1.3063aap-1, 0x1.34f1d4p+2}},
    {kLightTypePoint, Vector3f(12.0f, 0.0f, 20.0f), 0.0f, 3.0f, 30.0f, 1, true, {0x1.d586f4p-2, 0x1.d9e44p-3, 0x1.a7adc8p-3, 0x1.4a10a6p-2}},
    {kLightTypeSpot, Vector3f(0.0f, 0.0f, 0.0f), 0.0f, 4.0f, 30.0f, 1, true, {0x1.0e5d1p-5, -0x1.a71458p-3, 0x1.d05d36p-3, 0x1.1db544p-1}},
    {kLightTypeSpot, Vector3f(2.0f, 1.0f, 10.0f), 90.0f, 6.0f, 60.0f, 1, true, {0x1.39c07p-2, 0x1.f982ap-5, 0x1.6e74bp-2, 0x1.5c45fcp-1}},
    {kLightTypeSpot, Vector3f(0.0f, 0.0f, -3.0f), 0.0f, 10.0f, 45.0f, 1, true, {-0x1.3dafep-1, -0x1.1538e8p+1, 0x1.1282f4p+0, 0x1.7bcebcp+1}},
    {kLightTypeSpot, Vector3f(-6.0f, 0.0f, 15.0f), 200.0f, 8.0f, 120.0f, 1, true, {-0x1.f38c4cp+0, -0x1.0869c6p+1, 0x1.42dd02p+1, 0x1.1efd62p+2}},
    {kLightTypePoint, Vector3f(0.0f, 0.0f, 5.0f), 0.0f, 10.0f, 30.0f, 2, true, {-0x1.6c4eaap+7, -0x1.9d571cp+6, 0x1.18a1ep+8, 0x1.8b8feap+7}},
    {kLightTypePoint, Vector3f(0.0f, 0.0f, 100.0f), 0.0f, 1.0f, 30.0f, 2, true, {0x1.3b1fdcp+1, 0x1.e3ef5cp-2, 0x1.3cbedp-3, 0x1.2b5c2p-5}},
    {kLightTypePoint, Vector3f(3.0f, -2.0f, 20.0f), 0.0f, 4.0f, 30.0f, 2, true, {0x1.b5558p+1, -0x1.fe3b18p+5, 0x1.bab17p+7, 0x1.3c7322p+6}},
    {kLightTypePoint, Vector3f(0.0f, 0.0f, -5.0f), 0.0f, 2.0f, 30.0f, 2, false, {kInf, kInf, -kInf, -kInf}},
    {kLightTypePoint, Vector3f(12.0f, 0.0f, 20.0f), 0.0f, 3.0f, 30.0f, 2, false, {kInf, kInf, -kInf, -kInf}},
    {kLightTypeSpot, Vector3f(0.0f, 0.0f, 0.0f), 0.0f, 4.0f, 30.0f, 2, false, {kInf, kInf, -kInf, -kInf}},
    {kLightTypeSpot, Vector3f(2.0f, 1.0f, 10.0f), 90.0f, 6.0f, 60.0f, 2, false, {kInf, kInf, -kInf, -kInf}},
    {kLightTypeSpot, Vector3f(0.0f, 0.0f, -3.0f), 0.0f, 10.0f, 45.0f, 2, true, {-0x1.ad5dbp+4, -0x1.6b402ep+5, 0x1.a1f5d6p+4, 0x1.47b1c8p+6}},
    {kLightTypeSpot, Vector3f(-6.0f, 0.0f, 15.0f), 200.0f, 8.0f, 120.0f, 2, true, {-0x1.fc7d94p+4, -0x1.1af14ep+7, 0x1.08ba6p+6, 0x1.120db4p+8}},
};

TEST_F(LightCullingTest, ScreenRectsOfPointAndSpotLightsForSeveralCameras)
{
    const LightCullingCamera cameras[] = {
        MakeCamera(),
        MakeTurnedCamera(Vector3f(1.0f, 2.0f, -4.0f), 20.0f, 45.0f, 16.0f / 9.0f, 1.0f),
        MakeTurnedCamera(Vector3f(-3.0f, 0.5f, 8.0f), -70.0f, 90.0f, 0.75f, 0.05f),
    };
    for (const ScreenRectCase& c : kScreenRectCases)
    {
        Light& light = Make(c.type, c.position);
        light.SetRange(c.range);
        light.SetSpotAngle(c.spotAngle);
        light.GetTransformPtr()->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), c.yaw * 0.01745329252f));
        // Make already sent this once, but range, angle and rotation were set after it, so it is
        // sent again before the rectangle is calculated.
        light.OnTransformChanged();
        SCOPED_TRACE(testing::Message() << "case " << (&c - kScreenRectCases));
        float rect[4] = {};
        // Calls the rectangle calculation directly, without a cull. The rectangle is compared for
        // lights that are not on screen too, so it has to be written even when the result is
        // false.
        const bool onScreen = CalculateLightScreenRect(cameras[c.camera], light, rect);
        EXPECT_EQ(c.onScreen, onScreen);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.rect[k], rect[k]) << k;
        DestroyGameObjectHierarchy(*m_Objects.back());
        m_Objects.pop_back();
    }
}

// Forty point lights in view: once warm, the cull and their rectangles take no heap room.
TEST_F(LightCullingTest, AWarmCullOfManyPointAndSpotLightsAllocatesNothing)
{
    for (int i = 0; i < 40; ++i)
    {
        // Every fourth light is a spot, which gives 30 points and 10 spots. They stand in rows of
        // eight, x from -4 to 3 and y from -2 to 2, and each is one unit deeper than the last. The
        // nearest, at depth 10, has a view about 5.8 units to each side, so all centres are in
        // view.
        Light& light = Make(i % 4 == 3 ? kLightTypeSpot : kLightTypePoint,
                            Vector3f(float(i % 8) - 4.0f, float(i / 8) - 2.0f, 10.0f + float(i)));
        light.SetRange(1.5f);
    }
    CullLightsForCamera(camera, active, spheres);
    const size_t firstCount = active.lights.size();
    CullLightsForCamera(camera, active, spheres);

    EXPECT_EQ(0u, AllocationsOfOneCull());
    EXPECT_EQ(firstCount, active.lights.size());
    // 30 and 10 account for all forty lights, so none was dropped or counted as offscreen.
    EXPECT_EQ(30, active.numOnscreenPointLights);
    EXPECT_EQ(10, active.numOnscreenSpotLights);
}
}
