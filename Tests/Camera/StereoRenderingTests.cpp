// Stereo rendering: the eye matrices, and a camera culled and rendered once
// per eye when the screen reports stereo output, its matrices kept.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Tests/Camera/CameraTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace stereo_rendering_tests
{
TEST(StereoEyeMatrices, EachEyeShiftsOneViewAndOneProjectionElement)
{
    Matrix4x4f view, projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    // Half the 0.022 separation over the half width of the view at distance 10: 0.011 / (10 * 1.5
    // * tan 30°) = 0.00127017. The view moves by that same 0.011 with the opposite sign.
    const float projectionShift[2] = {0.0012701706f, -0.0012701706f};
    const float viewShift[2] = {-0.011f, 0.011f};
    for (int eye = 0; eye < 2; ++eye)
    {
        Matrix4x4f eyeView, eyeProjection;
        CalculateStereoEyeMatrices(eye, 0.022f, 10.0f, 1.5f, 60.0f, view, projection, eyeView, eyeProjection);
        for (int i = 0; i < 16; ++i)
        {
            // Elements are stored column by column, so 8 is row 0, column 2 (x skew by depth) and
            // 12 below is row 0, column 3 (x translation). The other 14 of each matrix must stay
            // as they were.
            EXPECT_NEAR(projection.m_Data[i] + (i == 8 ? projectionShift[eye] : 0.0f), eyeProjection.m_Data[i], 1e-8f)
                << "eye " << eye << " projection " << i;
            EXPECT_NEAR(view.m_Data[i] + (i == 12 ? viewShift[eye] : 0.0f), eyeView.m_Data[i], 1e-7f)
                << "eye " << eye << " view " << i;
        }
    }
}

class StereoScreen : public ScreenServices
{
public:
    bool IsStereoEnabled() override { return true; }
};

// One entry per camera render, in render order. It is global because the callback is a plain
// function, so SetUp empties it for each test.
std::vector<float> s_RenderedViewX;

void RecordView(Camera& camera)
{
    s_RenderedViewX.push_back(camera.GetWorldToCameraMatrix().m_Data[12]);
}

class StereoRenderingTest : public CameraTest::CameraDeviceTest
{
protected:
    void SetUp() override
    {
        CameraTest::CameraDeviceTest::SetUp();
        s_RenderedViewX.clear();
        AddCameraEventCallback(kCameraEventBeforeCameraRender, &RecordView);
    }
};

TEST_F(StereoRenderingTest, AStereoScreenRendersTheCameraOncePerEyeAndKeepsItsMatrices)
{
    Camera& camera = cameras.Make("stereo");
    // Copies, not references, so rendering cannot change the values compared afterwards.
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();
    const Matrix4x4f projection = camera.GetProjectionMatrix();
    {
        // Declared before the override, so it is destroyed after it and outlives its use as the
        // service.
        StereoScreen screen;
        ScopedServiceOverride<ScreenServices> install(GetScreenServicesSlot(), screen);
        ASSERT_TRUE(camera.GetStereoEnabled());
        GetCameraManager().RenderCameras();
    }
    // Fatal on a mismatch, since the next lines index both entries.
    ASSERT_EQ(2u, s_RenderedViewX.size()) << "one render per eye";
    EXPECT_NEAR(view.m_Data[12] - 0.011f, s_RenderedViewX[0], 1e-6f) << "left first";
    EXPECT_NEAR(view.m_Data[12] + 0.011f, s_RenderedViewX[1], 1e-6f);
    for (int i = 0; i < 16; ++i)
    {
        // Exact equality: shifting the view back by arithmetic could leave a rounding error.
        EXPECT_EQ(view.m_Data[i], camera.GetWorldToCameraMatrix().m_Data[i]) << i;
        EXPECT_EQ(projection.m_Data[i], camera.GetProjectionMatrix().m_Data[i]) << i;
    }
    // Equal values would not prove this, as explicitly set matrices could hold the same numbers.
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_TRUE(camera.IsImplicitProjectionMatrix());

    // Without stereo output: one render.
    s_RenderedViewX.clear();
    GetCameraManager().RenderCameras();
    EXPECT_EQ(1u, s_RenderedViewX.size());
}
} // namespace stereo_rendering_tests
