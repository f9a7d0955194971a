// The sky captured into the GI's environment on the OpenGL ES device (Mesa):
// each face looks along its axis and takes the sky material's face pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/GI/Enlighten/GIInputs.h"
#include "Runtime/SceneRendering/Sky/SkyboxMeshes.h"
#include "Tests/Common/SixColourSky.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace gi_environment_pixel_tests
{
class GIEnvironmentPixelTest : public GroundAndCubePixelTest
{
protected:
    void TearDown() override
    {
        ReleaseSkyboxMeshBuffers();
        GroundAndCubePixelTest::TearDown();
    }
};

// Faces +X, -X, +Y, -Y, +Z, -Z take passes 2, 3, 4, 5, 0, 1 of a six-pass
// sky: every texel the pass's colour times the linearised ambient
// intensity, alpha 1.
TEST_F(GIEnvironmentPixelTest, EachFaceTakesItsPassOfASixPassSky)
{
    Orvix::Material* material = MaterialFromText(SixColourSkyText().c_str());
    ASSERT_NE(nullptr, material);
    ASSERT_EQ(6, material->GetPassCount());
    RenderSettings* settings = GetRenderSettingsPtr();
    ASSERT_NE(nullptr, settings);
    settings->SetAmbientMode(kAmbientSkybox);
    settings->SetSkyboxMaterial(material->GetInstanceID());
    const float passColours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    const int facePasses[6] = {2, 3, 4, 5, 0, 1};
    const int n = 8;
    for (float intensity : {1.0f, 0.5f})
    {
        settings->SetAmbientIntensity(intensity);
        const float scale = LinearizeGIColor(intensity);
        std::vector<float> buffer(6 * n * n * 4, -1.0f);
        ASSERT_TRUE(CaptureEnvironment(n, buffer.data()));
        for (int face = 0; face < 6; ++face)
        {
            const float* colour = passColours[facePasses[face]];
            for (int texel = 0; texel < n * n; ++texel)
            {
                const float* got = &buffer[(static_cast<size_t>(face) * n * n + texel) * 4];
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(colour[c] * scale, got[c], 0.01f) << "face " << face << " texel " << texel << " c " << c;
                ASSERT_EQ(1.0f, got[3]);
            }
        }
    }
    EXPECT_FALSE(CaptureEnvironment(n, nullptr));
}

// Read-back texels into the environment: bytes and gamma-space floats are
// linearised, linear-space floats kept; all times the scale, alpha 1.
TEST(GIEnvironmentFace, ReadBackTexelsAreLinearisedAndScaled)
{
    const uint8_t bytes[8] = {255, 10, 0, 7, 128, 255, 255, 0};
    const float floats[8] = {1.0f, 0.5f, 0.02f, 0.3f, 2.0f, 0.0f, 0.04045f, 9.0f};
    std::vector<float> out(8, -1.0f);
    ConvertEnvironmentFace(bytes, nullptr, 2, 0.5f, false, out.data());
    EXPECT_FLOAT_EQ(0.5f, out[0]);
    EXPECT_FLOAT_EQ(10.0f / 255.0f / 12.92f * 0.5f, out[1]);
    EXPECT_FLOAT_EQ(0.0f, out[2]);
    EXPECT_FLOAT_EQ(1.0f, out[3]);
    EXPECT_FLOAT_EQ(LinearizeGIColor(128.0f / 255.0f) * 0.5f, out[4]);
    EXPECT_FLOAT_EQ(1.0f, out[7]);
    ConvertEnvironmentFace(nullptr, floats, 2, 2.0f, true, out.data());
    EXPECT_FLOAT_EQ(1.0f, out[1]);
    EXPECT_FLOAT_EQ(4.0f, out[4]);
    ConvertEnvironmentFace(nullptr, floats, 2, 2.0f, false, out.data());
    EXPECT_FLOAT_EQ(LinearizeGIColor(0.5f) * 2.0f, out[1]);
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.2f) * 2.0f, out[4]);
    EXPECT_FLOAT_EQ(0.04045f / 12.92f * 2.0f, out[6]);
    EXPECT_FLOAT_EQ(1.0f, out[7]);
}
}
