// Cascaded shadows of a sun: the splits, the cascades' matrices and casters,
// where shadows are drawn, the jobbed caster cull, and on Mesa the shadows
// of a near and a far cube collected into the screen with 2 and 4 cascades.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/RenderLoops/HiddenMaterials.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/SceneRendering/Shadows/Shadows.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace shadow_cascades_tests
{
// --- Splits --------------------------------------------------------------------------------------

TEST(ShadowCascadeSplits, FollowTheQualityLevelsSplitsForOneTwoAndFourCascades)
{
    CameraTest::EnsureClassesReady();
    ShadowQualityScope quality;
    quality.Get()->SetShadowCascade2Split(0.25f);
    quality.Get()->SetShadowCascade4Split(Vector3f(0.1f, 0.3f, 0.6f));
    const struct
    {
        int count;
        float distances[5];
        float fractions[5];
    } cases[] = {
        {1, {1.0f, 41.0f, -1.0f, -1.0f, -1.0f}, {0.0f, 1.0f, -1.0f, -1.0f, -1.0f}},
        {2, {1.0f, 11.0f, 41.0f, -1.0f, -1.0f}, {0.0f, 0.25f, 1.0f, -1.0f, -1.0f}},
        {4, {1.0f, 5.0f, 13.0f, 25.0f, 41.0f}, {0.0f, 0.1f, 0.3f, 0.6f, 1.0f}},
        // Three is no layout of its own: one cascade.
        {3, {1.0f, 41.0f, -1.0f, -1.0f, -1.0f}, {0.0f, 1.0f, -1.0f, -1.0f, -1.0f}},
    };
    for (const auto& c : cases)
    {
        float distances[5] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
        float fractions[5] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
        CalculateCascadeSplits(1.0f, 41.0f, c.count == 3 ? 1 : c.count, distances, fractions);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(c.distances[i], distances[i], 1e-5f) << c.count << " cascades, distance " << i;
            EXPECT_NEAR(c.fractions[i], fractions[i], 1e-6f) << c.count << " cascades, fraction " << i;
        }
    }
}

// --- Cascades ------------------------------------------------------------------------------------

// A camera at (0, 6, -4) looking along +z, tilted 30 degrees down, 60 degree
// field of view, square, near 0.3, shadows to 40; a sun shining along (1, -1, 0).
struct CascadeScene
{
    ShadowCullData cull;
    Vector3f right, up, forward;
    AABB casters;

    explicit CascadeScene(bool stableFit)
    {
        const float pitch = 30.0f * 3.14159265f / 180.0f;
        cull.cameraPosition = Vector3f(0.0f, 6.0f, -4.0f);
        cull.cameraForward = Vector3f(0.0f, -std::sin(pitch), std::cos(pitch));
        cull.cameraRight = Vector3f(1.0f, 0.0f, 0.0f);
        cull.cameraUp = Cross(cull.cameraForward, cull.cameraRight);
        cull.nearClip = 0.3f;
        cull.fieldOfView = 60.0f;
        cull.aspect = 1.0f;
        cull.viewportWidth = cull.viewportHeight = 128.0f;
        cull.shadowDistance = 40.0f;
        cull.farClip = 100.0f;
        cull.stableFit = stableFit;
        Matrix4x4f projection, view, worldToClip;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 40.0f);
        view.SetIdentity();
        const Vector3f back = -cull.cameraForward;
        const Vector3f rows[3] = {cull.cameraRight, cull.cameraUp, back};
        for (int r = 0; r < 3; ++r)
        {
            view[0 * 4 + r] = rows[r].x;
            view[1 * 4 + r] = rows[r].y;
            view[2 * 4 + r] = rows[r].z;
            view[12 + r] = -Dot(rows[r], cull.cameraPosition);
        }
        worldToClip = projection * view;
        ComputeFrustumPlanes(worldToClip, cull.frustumPlanes);
        EXPECT_TRUE(Matrix4x4f::Invert(worldToClip, cull.shadowClipToWorld));
        if (stableFit)
        {
            const float k = GetShadowSphereOffset(false, 60.0f);
            cull.shadowFadeCenter = cull.cameraPosition + cull.cameraForward * (k * 40.0f);
            cull.shadowFadeRadius = (1.0f - k) * 40.0f;
        }
        forward = Normalize(Vector3f(1.0f, -1.0f, 0.0f));
        right = Vector3f(0.0f, 0.0f, 1.0f);
        up = Cross(forward, right);
        // Ground and cubes from z -5 to 45.
        casters = AABB(Vector3f(0.0f, 1.0f, 20.0f), Vector3f(12.0f, 1.0f, 25.0f));
    }

    // The ground point (x = 0) at this view depth.
    Vector3f GroundAtDepth(float depth) const
    {
        const Vector3f& f = cull.cameraForward;
        return Vector3f(0.0f, 0.0f, (depth + 6.0f * f.y) / f.z - 4.0f);
    }
};

// Across the light only: points the casters' box does not reach along it
// fall before or past the map's depth range.
bool InsideTile(const Matrix4x4f& worldToShadow, const Vector3f& point, float x0, float y0, float x1, float y1)
{
    Vector3f uv;
    worldToShadow.PerspectiveMultiplyPoint3(point, uv);
    return uv.x > x0 && uv.x < x1 && uv.y > y0 && uv.y < y1;
}

bool InsideDepthRange(const Matrix4x4f& worldToShadow, const Vector3f& point)
{
    Vector3f uv;
    worldToShadow.PerspectiveMultiplyPoint3(point, uv);
    return uv.z > 0.0f && uv.z < 1.0f;
}

// Each cascade's slice corners land inside its own tile of the map, and
// nowhere else; with 2 cascades the tiles sit side by side, with 4 in a 2 x 2
// grid; the spheres and depths of stable fit follow one another.
TEST(ShadowCascadeMatrices, EachSliceLandsInItsOwnTile)
{
    const struct
    {
        int count;
        bool stable;
        int width, height;
    } cases[] = {{1, false, 512, 512}, {2, false, 512, 256}, {4, false, 512, 512}, {2, true, 512, 256}, {4, true, 512, 512}};
    for (const auto& c : cases)
    {
        const CascadeScene scene(c.stable);
        CameraTest::EnsureClassesReady();
    ShadowQualityScope quality;
        float distances[5], fractions[5];
        CalculateCascadeSplits(0.3f, 40.0f, c.count, distances, fractions);
        ShadowCascadeInfo cascades[4];
        ASSERT_EQ(c.count, CalculateDirectionalCascades(scene.cull, scene.right, scene.up, scene.forward, scene.casters,
                                                        c.width, c.height, c.count, fractions, cascades))
            << c.count << " stable " << c.stable;
        int columns = 0, rows = 0;
        GetCascadeLayout(c.count, columns, rows);
        EXPECT_EQ(c.count == 1 ? 1 : 2, columns);
        EXPECT_EQ(c.count == 4 ? 2 : 1, rows);
        Vector3f frustum[8];
        for (int k = 0; k < 8; ++k)
        {
            Vector3f clip((k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f);
            scene.cull.shadowClipToWorld.PerspectiveMultiplyPoint3(clip, frustum[k]);
        }
        for (int i = 0; i < c.count; ++i)
        {
            const ShadowCascadeInfo& cascade = cascades[i];
            const std::string what = std::to_string(c.count) + " cascades, stable " + std::to_string(c.stable) +
                                     ", cascade " + std::to_string(i);
            EXPECT_TRUE(cascade.valid) << what;
            if (!c.stable)
            {
                EXPECT_NEAR(distances[i], cascade.minViewDistance, 1e-3f) << what;
                EXPECT_NEAR(distances[i + 1], cascade.maxViewDistance, 1e-3f) << what;
            }
            const float x0 = float(i % columns) / columns, y0 = float(i / columns) / rows;
            const float x1 = x0 + 1.0f / columns, y1 = y0 + 1.0f / rows;
            // The slice's corners at the cascade's near and far depths, on the
            // ground plane's side of the view, and its middle.
            const float t0 = fractions[i], t1 = fractions[i + 1];
            for (int k = 0; k < 4; ++k)
            {
                const Vector3f nearCorner = frustum[k] + (frustum[k + 4] - frustum[k]) * t0;
                const Vector3f farCorner = frustum[k] + (frustum[k + 4] - frustum[k]) * t1;
                const Vector3f middle = (nearCorner + farCorner) * 0.5f;
                // With one cascade the map covers only the casters' part of the view.
                if (c.count == 1 && std::fabs(middle.x) > 10.0f)
                    continue;
                EXPECT_TRUE(InsideTile(cascade.worldToShadow, middle, x0, y0, x1, y1)) << what << " corner " << k;
            }
            // The ground in view at the cascade's middle depth can read its shadows.
            const float middleDepth = 0.5f * (cascade.minViewDistance + cascade.maxViewDistance);
            if (middleDepth > 6.5f)
            {
                const Vector3f ground = scene.GroundAtDepth(middleDepth);
                EXPECT_TRUE(InsideTile(cascade.worldToShadow, ground, x0, y0, x1, y1)) << what << " ground";
                EXPECT_TRUE(InsideDepthRange(cascade.worldToShadow, ground)) << what << " ground";
            }
            // Nearer cascades are finer.
            if (i > 0)
            {
                EXPECT_LT(cascades[i - 1].texelSizeX, cascade.texelSizeX) << what;
            }
            if (c.stable)
            {
                EXPECT_GT(cascade.sphereRadius, 0.0f) << what;
                EXPECT_LE(cascade.maxViewDistance, 40.0f + 1e-3f) << what;
            }
        }
    }
}

TEST(ShadowCascadeMatrices, WithoutCastersNoCascadeIsValid)
{
    const CascadeScene scene(false);
    const float fractions[5] = {0.0f, 0.5f, 1.0f, 1.01f, 1.0201f};
    const float inf = std::numeric_limits<float>::infinity();
    const AABB empty(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-inf, -inf, -inf));
    ShadowCascadeInfo cascades[4];
    EXPECT_EQ(0, CalculateDirectionalCascades(scene.cull, scene.right, scene.up, scene.forward, empty, 512, 256, 2,
                                              fractions, cascades));
    EXPECT_FALSE(cascades[0].valid);
    EXPECT_FALSE(cascades[1].valid);
}

// With four cascades a caster goes to the cascades whose caster planes hold
// it: the last one's far cap (it faces this sun) drops what lies past the
// shadow distance away from the light. With stable fit a caster goes only to
// the cascades whose split circle it meets across the light.
TEST(ShadowCascadeCasters, EachCasterGoesToTheCascadesItCanShadow)
{
    CameraTest::EnsureClassesReady();
    ShadowQualityScope quality;
    for (bool stable : {false, true})
    {
        const CascadeScene scene(stable);
        float distances[5], fractions[5];
        CalculateCascadeSplits(0.3f, 40.0f, 4, distances, fractions);
        ShadowCascadeInfo cascades[4];
        ASSERT_EQ(4, CalculateDirectionalCascades(scene.cull, scene.right, scene.up, scene.forward, scene.casters, 512,
                                                  512, 4, fractions, cascades));
        const Vector3f half(0.5f, 0.5f, 0.5f);
        const std::vector<AABB> boxes = {
            AABB(scene.cull.cameraPosition + scene.cull.cameraForward * 1.6f, half), // in the first slice
            AABB(scene.GroundAtDepth(30.0f) + Vector3f(0, 0.5f, 0), half), // in the last slice
            AABB(Vector3f(0.0f, 0.5f, -60.0f), half),                      // far behind the camera
            AABB(Vector3f(0.0f, 0.5f, 200.0f), half),                      // far past the shadow distance
        };
        std::vector<uint8_t> masks(boxes.size());
        AssignCastersToCascades(boxes.data(), static_cast<int>(boxes.size()), cascades, 4, scene.cull, scene.right,
                                scene.up, scene.forward, masks.data());
        const char* what = stable ? "stable fit" : "close fit";
        EXPECT_TRUE(masks[0] & 1u) << what;
        EXPECT_TRUE(masks[1] & 8u) << what;
        EXPECT_FALSE(masks[3] & 8u) << what << ": past the shadow distance";
        if (stable)
        {
            EXPECT_EQ(0u, masks[2]) << "behind the camera: outside every split circle";
            EXPECT_FALSE(masks[1] & 1u) << "the far caster is outside the first split circle";
        }
        else
            EXPECT_EQ(15u, masks[2]) << "behind the camera: no cap faces this sun";
    }
    // One cascade with close fit: every caster draws into it.
    const CascadeScene scene(false);
    const float fractions[5] = {0.0f, 1.0f, 1.01f, 1.0201f, 1.0303f};
    ShadowCascadeInfo cascades[4];
    ASSERT_EQ(1, CalculateDirectionalCascades(scene.cull, scene.right, scene.up, scene.forward, scene.casters, 512, 512, 1,
                                              fractions, cascades));
    const AABB box(Vector3f(0.0f, 0.5f, 200.0f), Vector3f(0.5f, 0.5f, 0.5f));
    uint8_t mask = 0;
    AssignCastersToCascades(&box, 1, cascades, 1, scene.cull, scene.right, scene.up, scene.forward, &mask);
    EXPECT_EQ(1u, mask);
}

// --- Where shadows are drawn ---------------------------------------------------------------------

TEST(ShadowRegion, CloseFitStopsAtTheFarPlaneAndStableFitAtTheFadeSphere)
{
    const Vector3f half(0.5f, 0.5f, 0.5f);
    const CascadeScene close(false);
    const CascadeScene stable(true);
    const struct
    {
        const char* what;
        const CascadeScene& scene;
        AABB box;
        bool inside;
    } cases[] = {
        {"close: in the view", close, AABB(close.GroundAtDepth(10.0f), half), true},
        {"close: behind the camera (only the far plane counts)", close, AABB(Vector3f(0, 0, -50.0f), half), true},
        {"close: wholly past the shadow distance", close, AABB(close.GroundAtDepth(60.0f), half), false},
        {"close: across the far plane", close,
         AABB(close.cull.cameraPosition + close.cull.cameraForward * 40.0f, half), true},
        {"stable: at the sphere's centre", stable, AABB(stable.cull.shadowFadeCenter, half), true},
        {"stable: crossing the sphere", stable,
         AABB(stable.cull.shadowFadeCenter + Vector3f(stable.cull.shadowFadeRadius + 0.4f, 0, 0), half), true},
        {"stable: outside the sphere", stable,
         AABB(stable.cull.shadowFadeCenter + Vector3f(0, 0, stable.cull.shadowFadeRadius + 2.0f), half), false},
        {"stable: behind the camera, within the sphere's reach", stable,
         AABB(stable.cull.cameraPosition - stable.cull.cameraForward * 5.0f, half), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, IsInsideShadowRegion(c.scene.cull, c.box)) << c.what;
}

// --- Jobbed caster cull --------------------------------------------------------------------------

// 50,000 boxes over a 400-unit field: the jobbed cull (several ranges of at
// least 4096) keeps the same boxes, in the same order, as one pass over all.
TEST(ShadowCasterJobs, TheJobbedCullKeepsWhatOnePassKeeps)
{
    const bool ownScheduler = GetJobScheduler() == nullptr;
    if (ownScheduler)
    {
        ASSERT_TRUE(CreateJobScheduler(3));
    }
    const CascadeScene scene(false);
    CameraPlane planes[kMaxShadowCasterPlanes];
    const int planeCount = CalculateShadowCasterCullingPlanes(scene.cull.frustumPlanes, scene.cull.shadowClipToWorld, true,
                                                              scene.forward, 0, planes);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-200.0f, 200.0f), height(0.0f, 20.0f);
    for (int count : {1, 4095, 4097, 50000})
    {
        std::vector<AABB> boxes;
        for (int i = 0; i < count; ++i)
            boxes.push_back(AABB(Vector3f(across(random), height(random), across(random)), Vector3f(1.0f, 1.0f, 1.0f)));
        std::vector<int> single(count), jobbed(count, -1);
        const int singleCount = CullShadowCasterBoxes(boxes.data(), count, planes, planeCount, single.data());
        const int jobbedCount = CullShadowCasterBoxesInJobs(boxes.data(), count, planes, planeCount, jobbed.data());
        ASSERT_EQ(singleCount, jobbedCount) << count << " boxes";
        single.resize(singleCount);
        jobbed.resize(jobbedCount);
        EXPECT_EQ(single, jobbed) << count << " boxes";
        if (count == 50000)
        {
            EXPECT_GT(singleCount, 100) << "some boxes kept";
            EXPECT_LT(singleCount, count) << "some boxes culled";
        }
    }
    JobRange ranges[kMaxJobRanges];
    EXPECT_GT(GetJobScheduler()->CalculateJobCount(ranges, 50000, kMinimumShadowCastersPerJob), 1) << "split into jobs";
    if (ownScheduler)
        DestroyJobScheduler();
}

// --- Pixels --------------------------------------------------------------------------------------

// 128 x 128: the camera of CascadeScene over a grey ground from z -5 to 45;
// a unit cube at z = 4 (about 10 units deep) and a cube three units across
// at z = 24 (about 27 deep); the sun along (1, -1, 0) throws each cube's
// shadow its own width to +x. The collector shader is loaded, so the
// forward loop collects the sun's cascades into the screen.
class CascadedShadowPixelTest : public SunAndCubePixelTest
{
protected:
    void SetUp() override
    {
        SunAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Sun->SetShadows(1);
        LoadCollector();

        // The fixture's ground and cube make way for a long ground and two cubes.
        m_Ground->GetGameObject().SetActive(false);
        m_Cube->GetGameObject().SetActive(false);
        std::vector<Vector3f> p, n;
        std::vector<uint32_t> idx;
        AddQuad(p, n, idx, Vector3f(0, 0, 20), Vector3f(12, 0, 0), Vector3f(0, 0, 25), Vector3f(0, 1, 0));
        m_LongGround = MakeRenderer("long ground", NewMesh(p, n, idx), Vector3f(0, 0, 0));
        MakeRenderer("near cube", MakeCube(), Vector3f(0.0f, 0.5f, 4.0f));
        MeshRenderer* far = MakeRenderer("far cube", MakeCube(), Vector3f(0.0f, 1.5f, 24.0f));
        far->GetGameObject().GetTransform().SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));

        Transform& t = m_Camera->GetGameObject().GetTransform();
        t.SetPosition(Vector3f(0.0f, 6.0f, -4.0f));
        t.SetRotation(AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 30.0f));
        m_Camera->SetFar(100.0f);
    }

    // The pixel where a world point lands.
    std::vector<int> At(const FramePixels& frame, const Vector3f& world) const
    {
        const Vector3f screen = m_Camera->WorldToScreenPoint(world);
        return frame.RGBA(static_cast<int>(screen.x), kSize - 1 - static_cast<int>(screen.y));
    }


    MeshRenderer* m_LongGround = nullptr;
    int m_Collector = 0;

    void LoadCollector()
    {
        m_Collector = LoadShadowCollector();
        ASSERT_NE(0, m_Collector);
    }

    void ExpectShadowsOfBothCubes(const FramePixels& frame, const std::string& what)
    {
        const struct
        {
            const char* where;
            Vector3f point;
            bool lit;
        } points[] = {
            {"near cube's shadow", Vector3f(1.0f, 0.0f, 4.0f), false},
            {"before the near cube", Vector3f(-1.5f, 0.0f, 4.0f), true},
            {"past the near cube's shadow", Vector3f(2.5f, 0.0f, 4.0f), true},
            {"far cube's shadow", Vector3f(3.0f, 0.0f, 24.0f), false},
            {"before the far cube", Vector3f(-3.5f, 0.0f, 24.0f), true},
            {"past the far cube's shadow", Vector3f(6.0f, 0.0f, 24.0f), true},
            {"between the cubes", Vector3f(1.0f, 0.0f, 14.0f), true},
        };
        for (const auto& p : points)
        {
            const std::vector<int> pixel = At(frame, p.point);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(Expected(p.lit), pixel[c], 4) << what << ": " << p.where << ", channel " << c;
        }
    }
};

TEST_F(CascadedShadowPixelTest, NearAndFarShadowsFallWhereTheCubesBlockTheSunWithTwoAndFourCascades)
{
    for (int projection : {0, 1})
    {
        for (int cascades : {1, 2, 4})
        {
            m_Quality->SetShadowProjection(projection);
            m_Quality->SetShadowCascades(cascades);
            const FramePixels frame = RenderFrame();
            const std::string what =
                std::to_string(cascades) + " cascades, " + (projection == 0 ? "close fit" : "stable fit (split spheres)");
            ExpectShadowsOfBothCubes(frame, what);
            // The camera's depth texture, the map and the collected texture went back.
            EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount()) << what;
        }
    }
}

// The map of four cascades is one square atlas of four tiles, and of two a
// map half as high; the values the receivers read come with it.
TEST_F(CascadedShadowPixelTest, TheMapHoldsTheQualityLevelsCascadesWhenCollected)
{
    for (int count : {1, 2, 4})
    {
        m_Quality->SetShadowCascades(count);
        RunPreRenderUpdates();
        CameraSceneCullOutput* cull = CullCameraScene(*m_Camera, kCullFlagNeedsLighting, nullptr);
        ASSERT_NE(nullptr, cull);
        ASSERT_TRUE(cull->lights.hasMainLight);
        ShadowCullData shadowCull;
        SetupShadowCullData(*m_Camera, shadowCull);
        for (bool screenSpace : {false, true})
        {
            Matrix4x4f matrices[4];
            ShadowCascadeValues values;
            Object* map = RenderShadowMap(shadowCull, cull->lights.lights[0], matrices, screenSpace, &values);
            ASSERT_NE(nullptr, map);
            EXPECT_STREQ("Shadowmap", map->GetName());
            const int expected = screenSpace ? count : 1;
            EXPECT_EQ(expected, values.cascadeCount) << count << " screen space " << screenSpace;
            int width = 0, height = 0;
            ASSERT_TRUE(GetTextureServices().GetTextureSize(*map, width, height));
            EXPECT_EQ(expected == 2 ? width / 2 : width, height) << count << " screen space " << screenSpace;
            // The splits run from the near plane to the shadow distance, then grow by 1 percent.
            EXPECT_NEAR(m_Camera->GetNear(), values.splitDistances[0], 1e-5f);
            EXPECT_NEAR(40.0f, values.splitDistances[expected], 1e-4f);
            for (int i = expected + 1; i < 5; ++i)
                EXPECT_NEAR(values.splitDistances[i - 1] * 1.01f, values.splitDistances[i], 1e-3f);
            // Every cascade has its own matrix.
            for (int i = 1; i < expected; ++i)
                EXPECT_NE(matrices[0][12], matrices[i][12]) << "cascade " << i;
            GetTextureServices().ReleaseTemporaryRenderTexture(map);
        }
        ReleaseCameraSceneCull(cull);
    }
}

// A renderer that takes no shadows, or a frame whose shadow distance stops
// short of the far cube, leaves that ground lit.
TEST_F(CascadedShadowPixelTest, NoShadowOutsideTheShadowRegionOrOnARendererThatTakesNone)
{
    m_Quality->SetShadowCascades(4);
    m_Quality->SetShadowDistance(14.0f);
    FramePixels frame = RenderFrame();
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(Expected(false), At(frame, Vector3f(1.0f, 0.0f, 4.0f))[c], 4) << "near shadow, channel " << c;
        EXPECT_NEAR(Expected(true), At(frame, Vector3f(3.0f, 0.0f, 24.0f))[c], 4) << "past the distance, channel " << c;
    }
    m_Quality->SetShadowDistance(40.0f);
    m_LongGround->SetReceiveShadows(false);
    frame = RenderFrame();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(Expected(true), At(frame, Vector3f(1.0f, 0.0f, 4.0f))[c], 4) << "takes no shadows, channel " << c;
}

// The collector's material outlives a shader that is unloaded and loaded
// again: it is made anew over the new shader, so shadows still fall.
TEST_F(CascadedShadowPixelTest, ShadowsStillFallAfterTheCollectorShaderIsLoadedAgain)
{
    m_Quality->SetShadowCascades(2);
    RenderFrame();
    int cached = 0;
    Orvix::Material* before = GetHiddenMaterialForShader("Hidden/Internal-PrePassCollectShadows", cached);
    ASSERT_NE(nullptr, before);
    EXPECT_EQ(before, GetHiddenMaterialForShader("Hidden/Internal-PrePassCollectShadows", cached)) << "kept while valid";
    const int oldMaterial = before->GetInstanceID();
    DestroyObjectWithChecks(Object::IDToPointer(m_Collector));
    LoadCollector();
    Orvix::Material* after = GetHiddenMaterialForShader("Hidden/Internal-PrePassCollectShadows", cached);
    ASSERT_NE(nullptr, after);
    EXPECT_EQ(m_Collector, after->GetShaderInstanceID());
    EXPECT_EQ(nullptr, Object::IDToPointer(oldMaterial)) << "the stale material is gone";
    DestroySingleObject(after);

    const FramePixels frame = RenderFrame();
    ExpectShadowsOfBothCubes(frame, "after the reload");
}
// A soft shadow is collected through the 5 x 5 filter: the near cube's
// shadow edge fades over several pixels where a hard one turns within one
// or two, while the shadow's middle stays dark and the ground past it lit.
// Without soft shadows in the quality level, or on a device that disables
// them, the soft light draws hard.
TEST_F(CascadedShadowPixelTest, SoftShadowsFadeOverAWiderEdgeThanHardOnes)
{
    bool& deviceDisablesSoft = GetGraphicsCaps().disableSoftShadows;
    const bool deviceWasDisablingSoft = deviceDisablesSoft;
    // Across the shadow's far edge (x = 1.5) on the ground row z = 4.
    auto penumbra = [this](const FramePixels& frame) {
        return CountPixelsBetween(frame, Vector3f(0.9f, 0.0f, 4.0f), Vector3f(2.1f, 0.0f, 4.0f), Expected(false),
                                  Expected(true));
    };
    const struct
    {
        int qualityShadows;
        int lightShadows;
        bool deviceDisablesSoft;
        bool soft;
    } cases[] = {{2, 1, false, false}, {2, 2, false, true}, {1, 2, false, false}, {2, 2, true, false}};
    for (int cascades : {1, 2})
    {
        for (const auto& c : cases)
        {
            deviceDisablesSoft = c.deviceDisablesSoft;
            SetQualityShadows(c.qualityShadows);
            m_Quality->SetShadowCascades(cascades);
            m_Sun->SetShadows(c.lightShadows);
            const FramePixels frame = RenderFrame();
            const std::string what = std::to_string(cascades) + " cascades, quality shadows " +
                                     std::to_string(c.qualityShadows) + ", light shadows " +
                                     std::to_string(c.lightShadows) +
                                     (c.deviceDisablesSoft ? ", device without soft shadows" : "");
            const int width = penumbra(frame);
            if (c.soft)
                EXPECT_LE(4, width) << what;
            else
                EXPECT_GE(2, width) << what;
            const std::vector<int> middle = At(frame, Vector3f(1.0f, 0.0f, 4.0f));
            const std::vector<int> past = At(frame, Vector3f(3.0f, 0.0f, 4.0f));
            EXPECT_NEAR(Expected(false), middle[0], 4) << what << ": the shadow's middle";
            EXPECT_NEAR(Expected(true), past[0], 4) << what << ": past the shadow";
        }
    }
    deviceDisablesSoft = deviceWasDisablingSoft;
}
}

namespace shadow_cascades_tests
{
// The ground of the fixture alone, seen from above, under a low sun whose
// map is collected into the screen.
class LowSunPixelTest : public SunAndCubePixelTest
{
protected:
    void SetUp() override
    {
        SunAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(0, LoadShadowCollector());
        m_Cube->GetGameObject().SetActive(false);
    }
};

// The 5 x 5 filter of soft shadows reads the ground's own depth a few
// texels away, nearer to the light: casters move in along their normals (by
// the light's normal bias in texels, the more for the wider filter), so the
// lit ground keeps its whole Lambert term instead of shadowing itself.
TEST_F(LowSunPixelTest, SoftShadowsLeaveTheLitGroundWhole)
{
    SetQualityShadows(2);
    m_Sun->SetShadows(2);
    for (float elevation : {20.0f, 30.0f, 45.0f})
    {
        m_Sun->GetGameObject().GetTransform().SetRotation(AxisRotation(Vector3f(0.0f, 1.0f, 0.0f), 90.0f) *
                                                          AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), elevation));
        m_Sun->OnTransformChanged();
        const int lit = static_cast<int>(std::lround(255.0f * 0.5f * (std::sin(elevation * 3.14159265f / 180.0f) + 0.2f)));
        for (int cascades : {1, 2})
        {
            m_Quality->SetShadowCascades(cascades);
            const FramePixels frame = RenderFrame();
            for (float z = -4.0f; z <= 4.0f; z += 1.0f)
                for (float x = -4.0f; x <= 4.0f; x += 1.0f)
                    EXPECT_NEAR(lit, Ground(frame, x, z)[0], 3)
                        << "elevation " << elevation << ", " << cascades << " cascades, ground at " << x << ", " << z;
        }
    }
}
}
