/*
 * Checks the arithmetic behind a camera: projections, pixel rects, screen and world conversions,
 * frustum planes, layer cull distances and the comparison of draw states. Tests that need a camera
 * run on a fixture with a 1024 x 768 window; the others call free functions on plain values. No
 * frame is rendered, so the expected numbers can be worked out by hand. Matrices are indexed
 * column by column: element 14 is row 2 of column 3. Some tests lean on camera defaults they do
 * not set: near 0.3, far 1000, orthographic size 5.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Tests/Camera/CameraTestSupport.h"

namespace camera_geometry_tests
{
using namespace CameraTest;

// Resets the window before each test, because pixel rects, the implicit aspect and screen
// conversions derive from it and some tests change it.
class CameraGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesReady();
        GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, 1024.0f, 768.0f));
    }
    CameraObjects cameras;
};

// With a 60 degree field of view, element 5 is 1 / tan(30) = 1.7320508 and element 0 is that
// divided by the aspect of 2. With n = 0.3 and f = 1000, element 10 is -(f + n) / (f - n) =
// -1000.3 / 999.7 and element 14 is -2fn / (f - n) = -600 / 999.7.
TEST_F(CameraGeometryTest, PerspectiveProjectionElements)
{
    Camera& camera = cameras.Make("cam");
    camera.SetFov(60.0f);
    camera.SetAspect(2.0f);
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    const Matrix4x4f& p = camera.GetProjectionMatrix();
    EXPECT_NEAR(0.8660254f, p[0], 1e-6f);
    EXPECT_NEAR(1.7320508f, p[5], 1e-6f);
    EXPECT_NEAR(-1.0006002f, p[10], 1e-6f);
    EXPECT_NEAR(-0.60018003f, p[14], 1e-6f);
    EXPECT_FLOAT_EQ(-1.0f, p[11]);
    EXPECT_FLOAT_EQ(0.0f, p[15]);
}

// CalculateProjectionWithNear goes back to the last matrix set without a skew, so the plain matrix
// has to be set before the oblique one. A non-zero element 2 is the skew: it makes depth depend on
// x.
TEST_F(CameraGeometryTest, ObliqueProjectionKeepsTheSkyOnTheLastNonObliqueOne)
{
    Camera& camera = cameras.Make("cam");
    camera.SetAspect(1.0f);
    Matrix4x4f plain;
    plain.SetPerspective(90.0f, 1.0f, 0.3f, 1000.0f);
    camera.SetProjectionMatrix(plain);
    Matrix4x4f oblique = plain;
    oblique[2] = 0.1f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_FLOAT_EQ(0.1f, camera.GetProjectionMatrix()[2]);
    EXPECT_EQ(1, camera.CalculateRenderingPath() == kRenderPathForward ? 1 : 0);
    Matrix4x4f sky;
    camera.CalculateProjectionWithNear(0.3f, sky);
    EXPECT_FLOAT_EQ(0.0f, sky[2]);
    EXPECT_NEAR(plain[0], sky[0], 1e-5f);
    EXPECT_NEAR(plain[10], sky[10], 1e-5f);

    camera.ResetProjectionMatrix();
    camera.SetFov(60.0f);
    EXPECT_NEAR(1.7320508f, camera.GetProjectionMatrix()[5], 1e-6f);
    EXPECT_FLOAT_EQ(0.0f, camera.GetProjectionMatrix()[2]);
}

// The planes are recovered from the matrix, not read from the camera's own fields. For n = 2 and f
// = 40, e10 is -42 / 38 and e14 is -160 / 38, so e14 / (e10 - 1) = 2 and e14 / (e10 + 1) = 40. The
// second divisor is small and magnifies rounding, hence the looser tolerance for far.
TEST_F(CameraGeometryTest, ProjectionNearAndFarOfAScriptSetMatrix)
{
    Camera& camera = cameras.Make("cam");
    Matrix4x4f p;
    p.SetPerspective(60.0f, 1.0f, 2.0f, 40.0f);
    camera.SetProjectionMatrix(p);
    EXPECT_NEAR(2.0f, camera.GetProjectionNear(), 1e-4f);
    EXPECT_NEAR(40.0f, camera.GetProjectionFar(), 1e-2f);
    camera.ResetProjectionMatrix();
    EXPECT_FLOAT_EQ(0.3f, camera.GetProjectionNear());
}

struct RoundCase
{
    Rectf rect;
    RectInt expected;
};

TEST(CameraRects, RoundRectToPixels)
{
    const RoundCase cases[] = {
        {Rectf(10.4f, 20.6f, 100.2f, 50.5f), RectInt(10, 21, 101, 50)},
        {Rectf(-0.6f, 0.0f, 1.0f, 1.0f), RectInt(-1, 0, 1, 1)},
        {Rectf(0.5f, 0.5f, 2.0f, 2.0f), RectInt(1, 1, 2, 2)},
        // Wholly left of the origin: the far edge clamps at 0.
        {Rectf(-10.0f, -20.0f, 5.0f, 5.0f), RectInt(-10, -20, 10, 20)},
        // A far edge before the origin keeps its negative size.
        {Rectf(5.0f, 5.0f, -3.0f, -3.0f), RectInt(5, 5, -3, -3)},
        // NaN and values past the int range convert to defined values, and
        // the size never wraps around.
        {Rectf(std::nanf(""), std::nanf(""), 5.0f, 5.0f), RectInt(0, 0, 0, 0)},
        {Rectf(-3e9f, 0.0f, 1.0f, 1.0f), RectInt(-2147483520, 0, 2147483520, 1)},
        {Rectf(3e9f, 0.0f, 1.0f, 1.0f), RectInt(2147483520, 0, 0, 1)},
        {Rectf(-3e9f, 0.0f, 6e9f, 1.0f), RectInt(-2147483520, 0, 2147483647, 1)},
    };
    for (const RoundCase& c : cases)
    {
        const RectInt r = RoundRectToPixels(c.rect);
        EXPECT_EQ(c.expected, r) << c.rect.x << ", " << c.rect.y << " -> " << r.x << ", " << r.y << ", " << r.width << ", "
                                 << r.height;
    }
}

// The viewport is clipped to the window before it becomes pixels: x from 0.5 to 1.5 is cut at 1,
// which leaves 512 of the 1024 pixels.
TEST_F(CameraGeometryTest, PixelRectFollowsTheWindowAndTheViewport)
{
    Camera& camera = cameras.Make("cam");
    camera.SetViewportRect(Rectf(0.5f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(Rectf(512.0f, 0.0f, 512.0f, 768.0f), camera.GetPixelRect());
    EXPECT_FLOAT_EQ(512.0f / 768.0f, camera.GetAspect()) << "the implicit aspect follows the pixel rect";

    GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, 400.0f, 200.0f));
    camera.SetPixelRect(Rectf(100.0f, 50.0f, 200.0f, 100.0f));
    EXPECT_EQ(Rectf(0.25f, 0.25f, 0.5f, 0.5f), camera.GetNormalizedViewportRect());

    GetCameraManager().SetWindowRect(Rectf(10.0f, 20.0f, 400.0f, 200.0f));
    camera.SetViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    // With a window that does not start at 0, the argument decides whether its origin is left out
    // (true) or added (false).
    EXPECT_EQ(Rectf(0.0f, 0.0f, 400.0f, 200.0f), camera.GetPixelRect(true));
    EXPECT_EQ(Rectf(10.0f, 20.0f, 400.0f, 200.0f), camera.GetPixelRect(false));
}

// A super-sized screenshot shifts every camera's projection by a fraction of
// its own pixels (perspective: elements 8 and 9, orthographic: the
// translation), always from the projection it had when the capture began,
// and gives every camera back its viewport and projection.
TEST_F(CameraGeometryTest, ScreenshotOffsetsShiftTheSavedProjectionsAndRestoreThem)
{
    Camera& perspective = cameras.Make("perspective"); // 1024 x 768 pixels
    Camera& orthographic = cameras.Make("orthographic");
    orthographic.SetOrthographic(true);
    orthographic.SetViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f)); // 512 x 768
    Camera& scripted = cameras.Make("scripted");
    Matrix4x4f custom = perspective.GetProjectionMatrix();
    custom[0] = 2.0f;
    scripted.SetProjectionMatrix(custom);
    // Destroyed between the save and the offsets, so offsetting and restoring both meet a saved
    // camera that is gone.
    Orvix::GameObject* doomed = CreateGameObjectWithComponents("doomed", true, 0, "Transform", "Camera", nullptr);
    const Matrix4x4f perspective0 = perspective.GetProjectionMatrix();
    const Matrix4x4f orthographic0 = orthographic.GetProjectionMatrix();

    CameraServices& services = GetCameraServices();
    services.SaveCameraViewports();
    DestroyGameObjectHierarchy(*doomed);
    // The second pass asks for the same offset; adding it to the shifted matrix would double the
    // shift.
    for (int pass = 0; pass < 2; ++pass)
    {
        services.OffsetCameraProjections(0.25f, -0.5f);
        const Matrix4x4f& p = perspective.GetProjectionMatrix();
        // Clip space is 2 wide, so one of 1024 pixels is 1 / 512 and a quarter pixel is 0.25 /
        // 512; one of 768 rows is 1 / 384.
        EXPECT_FLOAT_EQ(perspective0[8] + 0.25f / 512.0f, p[8]) << pass;
        EXPECT_FLOAT_EQ(perspective0[9] - 0.5f / 384.0f, p[9]) << pass;
        EXPECT_FLOAT_EQ(perspective0[12], p[12]) << pass;
        const Matrix4x4f& o = orthographic.GetProjectionMatrix();
        // The sign is opposite to the perspective case: there w is -z, so adding to element 8
        // moves the image the negative way, and the translation must be lowered to match. With 512
        // pixels, one pixel is 1 / 256.
        EXPECT_FLOAT_EQ(orthographic0[12] - 0.25f / 256.0f, o[12]) << pass;
        EXPECT_FLOAT_EQ(orthographic0[13] + 0.5f / 384.0f, o[13]) << pass;
        EXPECT_FLOAT_EQ(orthographic0[8], o[8]) << pass;
        EXPECT_FLOAT_EQ(custom[8] + 0.25f / 512.0f, scripted.GetProjectionMatrix()[8]) << pass;
        EXPECT_FLOAT_EQ(2.0f, scripted.GetProjectionMatrix()[0]) << pass;
    }
    perspective.SetViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    services.RestoreCameraViewports();

    EXPECT_EQ(Rectf(0.0f, 0.0f, 1.0f, 1.0f), perspective.GetNormalizedViewportRect());
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.5f, 1.0f), orthographic.GetNormalizedViewportRect());
    // Equal matrices are not enough: a camera that computed its projection must go on computing
    // it, or later changes to its field of view or size would have no effect.
    EXPECT_TRUE(perspective.IsImplicitProjectionMatrix());
    EXPECT_TRUE(orthographic.IsImplicitProjectionMatrix());
    EXPECT_FALSE(scripted.IsImplicitProjectionMatrix());
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(perspective0[i], perspective.GetProjectionMatrix()[i]) << i;
        EXPECT_FLOAT_EQ(orthographic0[i], orthographic.GetProjectionMatrix()[i]) << i;
        EXPECT_FLOAT_EQ(custom[i], scripted.GetProjectionMatrix()[i]) << i;
    }
}

struct ValidCase
{
    Rectf viewport;
    float zNear, zFar;
    bool orthographic;
    float size;
    bool valid;
};

// A camera is refused when its viewport is almost without width or lies wholly outside 0 to 1,
// when near equals far, when the orthographic size is 0, or when a perspective near plane is 0. An
// orthographic camera may have a negative near plane.
TEST_F(CameraGeometryTest, IsValidToRender)
{
    const ValidCase cases[] = {
        {Rectf(0, 0, 1, 1), 0.3f, 1000.0f, false, 5.0f, true},
        {Rectf(0, 0, 0.000005f, 1), 0.3f, 1000.0f, false, 5.0f, false},
        {Rectf(0, 0, 1, 1), 1.0f, 1.0f, false, 5.0f, false},
        {Rectf(0, 0, 1, 1), 0.3f, 1000.0f, true, 0.0f, false},
        {Rectf(1, 0, 1, 1), 0.3f, 1000.0f, false, 5.0f, false},
        {Rectf(-1, 0, 1, 1), 0.3f, 1000.0f, false, 5.0f, false},
        {Rectf(0, 0, 1, 1), -1.0f, 10.0f, true, 5.0f, true},
        {Rectf(0, 0, 1, 1), 0.0f, 10.0f, false, 5.0f, false},
    };
    Camera& camera = cameras.Make("cam");
    for (const ValidCase& c : cases)
    {
        // One camera serves all rows, so each row sets every property and nothing carries over
        // from the row before.
        camera.SetViewportRect(c.viewport);
        camera.SetNear(c.zNear);
        camera.SetFar(c.zFar);
        camera.SetOrthographic(c.orthographic);
        camera.SetOrthographicSize(c.size);
        EXPECT_EQ(c.valid, camera.IsValidToRender()) << c.viewport.x << " " << c.viewport.width << " near " << c.zNear;
    }
}

TEST_F(CameraGeometryTest, ScreenConversionsThroughACameraAtTheOrigin)
{
    Camera& camera = cameras.Make("cam");
    PlaceAtOrigin(camera);
    const CameraRay ray = camera.ScreenPointToRay(Vector3f(512.0f, 384.0f, 0.0f));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 1), ray.direction, 1e-5f));
    EXPECT_NEAR(0.3f, ray.origin.z, 1e-4f);

    const Vector3f points[] = {Vector3f(1.0f, 2.0f, 10.0f), Vector3f(-3.0f, 0.5f, 4.0f), Vector3f(0.0f, 0.0f, 500.0f)};
    for (const Vector3f& p : points)
    {
        const Vector3f screen = camera.WorldToScreenPoint(p);
        EXPECT_NEAR(p.z, screen.z, 1e-4f);
        const Vector3f back = camera.ScreenToWorldPoint(screen);
        // The error grows with distance, so the tolerance does too: 1e-4 up to depth 1, 0.05 at
        // depth 500.
        EXPECT_NEAR(p.x, back.x, 1e-4f * std::max(1.0f, p.z));
        EXPECT_NEAR(p.y, back.y, 1e-4f * std::max(1.0f, p.z));
        EXPECT_NEAR(p.z, back.z, 1e-4f * std::max(1.0f, p.z));
    }
    const Vector3f behind = camera.WorldToScreenPoint(Vector3f(0.0f, 0.0f, -5.0f));
    EXPECT_LT(behind.z, 0.0f);
    bool ok = true;
    // A point in the camera's own plane has w = 0 and cannot be divided, so the flag reports
    // failure and the result is zero.
    const Vector3f onPlane = camera.WorldToScreenPoint(Vector3f(1.0f, 0.0f, 0.0f), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Vector3f(0, 0, 0), onPlane);

    const Vector3f centre = camera.ViewportToWorldPoint(Vector3f(0.5f, 0.5f, 7.0f));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 7), centre, 1e-4f));
    EXPECT_TRUE(CompareApproximately(Vector3f(0.5f, 0.5f, 3.0f), camera.ScreenToViewportPoint(Vector3f(512, 384, 3)), 1e-6f));
}

// Orthographic rays are parallel: the corner pixel still looks straight ahead and only the origin
// moves, to one orthographic size, 5, below the centre.
TEST_F(CameraGeometryTest, OrthographicRayLooksAlongTheCameraAxis)
{
    Camera& camera = cameras.Make("cam");
    PlaceAtOrigin(camera);
    camera.SetOrthographic(true);
    const CameraRay ray = camera.ScreenPointToRay(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 1), ray.direction, 1e-5f));
    EXPECT_NEAR(-5.0f, ray.origin.y, 1e-3f);
}

// A viewport without width or height has no pixels to divide by. The point conversion fails with
// zero, and the ray falls back to the forward direction with a finite origin.
TEST_F(CameraGeometryTest, AnEmptyViewportUnprojectsNothingAndGivesTheFallbackRay)
{
    Camera& camera = cameras.Make("cam");
    PlaceAtOrigin(camera);
    const Rectf empties[] = {Rectf(0.0f, 0.0f, 0.0f, 1.0f), Rectf(0.0f, 0.0f, 1.0f, 0.0f)};
    for (bool orthographic : {false, true})
        for (const Rectf& viewport : empties)
        {
            camera.SetOrthographic(orthographic);
            camera.SetViewportRect(viewport);
            bool ok = true;
            const Vector3f point = camera.ScreenToWorldPoint(Vector3f(512.0f, 384.0f, 5.0f), &ok);
            EXPECT_FALSE(ok) << viewport.width << " x " << viewport.height << " ortho " << orthographic;
            EXPECT_EQ(Vector3f(0, 0, 0), point);
            const CameraRay ray = camera.ScreenPointToRay(Vector3f(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(Vector3f(0, 0, 1), ray.direction);
            EXPECT_TRUE(std::isfinite(ray.origin.x) && std::isfinite(ray.origin.y) && std::isfinite(ray.origin.z));
        }
}

// Each plane (a, b, c, d) has a*x + b*y + c*z + d >= 0 on its inner side. The first, (1, 0, 0, 1),
// keeps x >= -1 and the second keeps x <= 1; y and z follow in the same pairs, so the order is
// checked too.
TEST(CameraPlanes, IdentityGivesTheUnitCube)
{
    CameraPlane planes[kFrustumPlaneCount];
    ComputeFrustumPlanes(Matrix4x4f(), planes);
    const float expected[kFrustumPlaneCount][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1},
                                                   {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    for (int i = 0; i < kFrustumPlaneCount; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i][0], planes[i].a) << i;
        EXPECT_FLOAT_EQ(expected[i][1], planes[i].b) << i;
        EXPECT_FLOAT_EQ(expected[i][2], planes[i].c) << i;
        EXPECT_FLOAT_EQ(expected[i][3], planes[i].d) << i;
    }
}

// A layer distance of 0 stands for the far plane. Planar values include the camera's position
// along its view axis: at z = 10, layer 8 gives 10 + 50 and layer 0 gives 10 + 1000. Spherical
// values come out as set, 0 included. The return value, 1 or 2, tells the modes apart.
TEST_F(CameraGeometryTest, PlanarLayerDistancesAreMeasuredFromTheCameraPlane)
{
    Camera& camera = cameras.Make("cam");
    PlaceAtOrigin(camera);
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 10.0f));
    float distances[kCameraLayerCount] = {};
    distances[8] = 50.0f;
    camera.SetLayerCullDistances(distances);
    float out[kCameraLayerCount];
    EXPECT_EQ(1, camera.CalculateLayerCullDistances(out));
    EXPECT_NEAR(10.0f + 50.0f, out[8], 1e-3f);
    EXPECT_NEAR(10.0f + 1000.0f, out[0], 1e-3f);
    camera.SetLayerCullSpherical(true);
    EXPECT_EQ(2, camera.CalculateLayerCullDistances(out));
    EXPECT_FLOAT_EQ(50.0f, out[8]);
    EXPECT_FLOAT_EQ(0.0f, out[0]);
}

struct FadeCase
{
    float a, b;
    bool differs;
};

// In steps of 1/16, 0.50 is step 8 and 0.53 is 8.48, still step 8, while 0.5625 is exactly 9. Zero
// and 0.01 share step 0 but differ because only one of them is positive.
TEST(DrawStateKeys, LodFadesCompareBySignThenSixteenths)
{
    const FadeCase cases[] = {{0.50f, 0.53f, false}, {0.50f, 0.5625f, true}, {0.0f, 0.01f, true},
                              {-0.5f, -0.5f, false}, {-0.5f, -0.6f, true}};
    for (const FadeCase& c : cases)
    {
        DrawStateKey a = DrawStateKey::Empty();
        DrawStateKey b = DrawStateKey::Empty();
        a.lodFade = c.a;
        b.lodFade = c.b;
        EXPECT_EQ(c.differs, DrawStateKey::Differs(a, b)) << c.a << " vs " << c.b;
    }
    // Two objects without light lists do not count as the same, even with equal keys, but an
    // object matches itself.
    DrawStateWithLights x = {DrawStateKey::Empty(), nullptr};
    DrawStateWithLights y = {DrawStateKey::Empty(), nullptr};
    EXPECT_FALSE(SameDrawStateAndLights(x, y)) << "equal keys without light lists";
    EXPECT_TRUE(SameDrawStateAndLights(x, x));
    // Separate arrays, so a match must come from the contents and not the address. The third holds
    // the same numbers in another order, which counts as different.
    const int lightsA[] = {2, 4, 7};
    const int lightsB[] = {2, 4, 7};
    const int lightsC[] = {2, 7, 4};
    x.lights = lightsA;
    y.lights = lightsB;
    EXPECT_TRUE(SameDrawStateAndLights(x, y));
    y.lights = lightsC;
    EXPECT_FALSE(SameDrawStateAndLights(x, y));
}
}
