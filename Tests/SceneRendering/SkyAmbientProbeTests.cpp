// The ambient probe of the sky: faces integrated into spherical harmonics,
// and the sky material drawn into them on the OpenGL ES device (Mesa).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneRendering/Sky/SkyAmbientProbe.h"
#include "Runtime/SceneRendering/Sky/SkyboxMeshes.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/Common/SixColourSky.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace sky_ambient_probe_tests
{
// Checks the sky's ambient probe from the arithmetic up to the render settings. The first tests
// hand made-up cube faces to AccumulateFaceIntoSphericalHarmonics, which adds one face at a time
// to a probe the caller has zeroed. The later ones let RenderSkyToSphericalHarmonics draw a sky
// material on the device and do the whole job, clearing included, and the last goes through
// RenderSettings. A probe is 27 floats, nine coefficients for each of red, green and blue, so
// channel c starts at sh[9 * c]. The constant here is the side in texels of the larger hand-made
// faces.
const int kFace = 128;
// Probe faces +X, -X, +Y, -Y, +Z, -Z: u axis, v axis, centre direction.
const Vector3f kAxes[6][3] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)}, {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},   {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},  {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)}};

using Sky = std::function<float(const Vector3f& direction)>;

// The six float faces of a grey sky, each texel the value in its direction.
SphericalHarmonicsL2 FloatProbe(const Sky& sky, bool linear)
{
    // Accumulation adds to what the probe holds, so it has to start from zero.
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    std::vector<float> texels(kFace * kFace * 4);
    // Sample positions are texel centres: start is 1/128 - 1 = -0.9921875, step comes to 2/128 =
    // 0.015625, and texel 127 lands on +0.9921875. No centre falls on 0, so a sky split at an axis
    // lights exactly half of a side face.
    const float step = 2.0f * (1.0f - 1.0f / kFace) / (kFace - 1), start = 1.0f / kFace - 1.0f;
    for (const auto& axes : kAxes)
    {
        for (int y = 0; y < kFace; ++y)
            for (int x = 0; x < kFace; ++x)
            {
                // The direction is not normalised; its length runs from about 1 at the centre to
                // about 1.73 in the corners. A sky function that needs a unit vector has to
                // normalise it itself.
                const Vector3f d = axes[0] * (start + step * x) + axes[1] * (start + step * y) + axes[2];
                const float value = sky(d);
                float* texel = &texels[(y * kFace + x) * 4];
                texel[0] = 1.0f; // alpha
                texel[1] = texel[2] = texel[3] = value;
            }
        // A row is kFace texels of four 4-byte floats, hence kFace * 16 bytes. The view points
        // into texels, which the next face overwrites, so each face is accumulated before the loop
        // moves on.
        ImageView face(kFace, kFace, kFace * 16, Orvix::kTexFormatARGBFloat, reinterpret_cast<uint8_t*>(texels.data()));
        AccumulateFaceIntoSphericalHarmonics(SkyProbeTarget{probe, linear}, face, axes[0], axes[1], axes[2]);
    }
    return probe;
}

// Per channel: coefficient 0 and the one given hold their values, the rest 0.
void ExpectProbe(const SphericalHarmonicsL2& probe, float c0, int other, float value, const char* what)
{
    // Passing -1 as the other coefficient matches no k, which leaves the constant term as the only
    // non-zero one. The chosen coefficient gets the looser tolerance, 1e-4 instead of 1e-5.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
        {
            const float expected = k == 0 ? c0 : k == other ? value : 0.0f;
            EXPECT_NEAR(expected, probe.sh[9 * c + k], k == other ? 1e-4f : 1e-5f) << what << ", channel " << c << " k " << k;
        }
}

TEST(SkyProbeFaces, AUniformOrHalfBrightSkyGivesItsKnownCoefficients)
{
    // A uniform sky has only its constant term. A half-bright one averages 0.5 and leans along one
    // axis, which shows in coefficient 1 for y and 3 for x.
    ExpectProbe(FloatProbe([](const Vector3f&) { return 0.3f; }, false), 0.3f, -1, 0.0f, "uniform");
    ExpectProbe(FloatProbe([](const Vector3f& d) { return d.y > 0.0f ? 1.0f : 0.0f; }, false), 0.5f, 1, 0.50001f, "y > 0");
    ExpectProbe(FloatProbe([](const Vector3f& d) { return d.x > 0.0f ? 1.0f : 0.0f; }, false), 0.5f, 3, 0.50001f, "x > 0");
}

// Bytes are alpha first and scaled by 1/255; the linear probe raises them to 2.2.
TEST(SkyProbeFaces, TheColourExponentFollowsTheFormatAndTheTarget)
{
    // 255 maps to 1, which no exponent changes, so it checks the scaling alone. 128 tells the
    // targets apart: 128/255 is about 0.502 in gamma and about 0.22 once raised to 2.2.
    const struct
    {
        uint8_t value;
        bool linear;
        float expected;
    } cases[] = {
        {255, true, 1.0f},
        {128, true, std::pow(128.0f / 255.0f, 2.2f)},
        {128, false, 128.0f / 255.0f},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes(kFace * kFace * 4);
        for (size_t i = 0; i < bytes.size(); i += 4)
        {
            bytes[i] = 7; // alpha, ignored
            bytes[i + 1] = bytes[i + 2] = bytes[i + 3] = c.value;
        }
        SphericalHarmonicsL2 probe;
        probe.SetZero();
        ImageView face(kFace, kFace, kFace * 4, Orvix::kTexFormatARGB32, bytes.data());
        // All six faces are needed, as each adds only its share; together they make the constant
        // term equal the uniform colour.
        for (const auto& axes : kAxes)
            AccumulateFaceIntoSphericalHarmonics(SkyProbeTarget{probe, c.linear}, face, axes[0], axes[1], axes[2]);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(c.expected, probe.sh[9 * ch], 1e-5f) << int(c.value) << (c.linear ? " linear" : " gamma");
    }
    // Other formats add nothing.
    std::vector<uint8_t> rgba(kFace * kFace * 4, 255);
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    // A non-zero start shows that the unsupported format neither adds to the probe nor clears it,
    // while sh[9] shows that green stays at 0.
    probe.sh[0] = 0.25f;
    ImageView face(kFace, kFace, kFace * 4, Orvix::kTexFormatRGBA32, rgba.data());
    AccumulateFaceIntoSphericalHarmonics(SkyProbeTarget{probe, false}, face, kAxes[0][0], kAxes[0][1], kAxes[0][2]);
    EXPECT_EQ(0.25f, probe.sh[0]);
    EXPECT_EQ(0.0f, probe.sh[9]);
}

// A 2 x 2 face facing +Z, summed here with the same float operations: every
// coefficient must come out scaled by exactly these band factors.
TEST(SkyProbeFaces, TheBandScalesAreTheExactFloats)
{
    const float kBandScale[9] = {0.282094777f,  -0.325734973f, 0.325734973f,  -0.325734973f, 0.273137093f,
                                 -0.273137093f, 0.0788478926f, -0.273137093f, 0.136568546f};
    // Four texels, alpha first. Their colours all differ, so that a mixed-up channel or texel
    // order would show in the sums.
    uint8_t bytes[2 * 2 * 4] = {255, 255, 10, 90, 255, 30, 200, 120, 255, 170, 60, 250, 255, 5, 140, 40};
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    ImageView face(2, 2, 8, Orvix::kTexFormatARGB32, bytes);
    AccumulateFaceIntoSphericalHarmonics(SkyProbeTarget{probe, false}, face, Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                         Vector3f(0, 0, 1));

    float sum[27] = {};
    float weightSum = 0.0f;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            // Texel centres of a face two texels wide lie at -0.5 and +0.5.
            const float u = -0.5f + x, v = -0.5f + y;
            Vector3f d(u, v, 1.0f);
            d /= std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // A texel's solid angle falls with the cube of its distance. Here r2 is 1.5 for all
            // four texels, so each weighs 4 / (1.5 * 1.2247), about 2.177.
            const float r2 = 1.0f + u * u + v * v;
            const float weight = 4.0f / (r2 * std::sqrt(r2));
            const float basis[9] = {0.282094806f,
                                    -0.488602519f * d.y,
                                    0.488602519f * d.z,
                                    -0.488602519f * d.x,
                                    1.09254849f * d.x * d.y,
                                    -1.09254849f * d.y * d.z,
                                    0.946174681f * (d.z * d.z - 0.333333343f),
                                    -1.09254849f * d.x * d.z,
                                    0.546274245f * (d.x * d.x - d.y * d.y)};
            for (int c = 0; c < 3; ++c)
            {
                const float weighted = weight * (bytes[(y * 2 + x) * 4 + 1 + c] * 0.00392156886f);
                for (int k = 0; k < 9; ++k)
                    sum[9 * c + k] += weighted * basis[k];
            }
            weightSum += weight;
        }
    // Dividing by the summed weight and by 6 gives the face a sixth of the full sphere, 4 pi. With
    // a weight sum of about 8.709 the scale is about 0.2405.
    const float scale = 12.566371f / weightSum / 6.0f;
    // The comparison is exact, so the order of the operations matters: regrouping these factors,
    // or those in the loop above, can change the last bit and fail the test. The leading 0.0f
    // stands for the zeroed probe that the face is added to.
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(0.0f + sum[i] * kBandScale[i % 9] * scale, probe.sh[i]) << "channel " << i / 9 << " k " << i % 9;
}

// One pass of a plain colour, front faces only: a probe rendered with the
// wrong winding would see nothing.
const char kPlainSky[] =
    "Shader \"Test/PlainSky\" { SubShader { Tags { \"Queue\" = \"Background\" }\n"
    "Pass { ZWrite Off Cull Back Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nout highp vec4 fragColor;\nvoid main() { fragColor = vec4(0.2, 0.4, 0.6, 1.0); }\n#endif\n\" } } }\n"
    "} }";

class SkyAmbientProbeTest : public GroundAndCubePixelTest
{
protected:
    void TearDown() override
    {
        // The sky's mesh buffers are released before the base fixture's TearDown runs.
        ReleaseSkyboxMeshBuffers();
        GroundAndCubePixelTest::TearDown();
    }
};

TEST_F(SkyAmbientProbeTest, APlainSkyGivesItsColourInTheConstantTermsOfBothProbes)
{
    Orvix::Material* material = MaterialFromText(kPlainSky);
    ASSERT_NE(nullptr, material);
    const float colour[3] = {0.2f, 0.4f, 0.6f};
    for (bool linear : {false, true})
    {
        SphericalHarmonicsL2 probe;
        // A leftover value in a coefficient that must come back as 0 shows that the render clears
        // the probe itself, unlike the accumulate call.
        probe.sh[5] = 9.0f;
        ASSERT_TRUE(RenderSkyToSphericalHarmonics(material, linear, probe));
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 9; ++k)
            {
                // The linear probe holds the colour raised to 2.2, so 0.2, 0.4 and 0.6 become
                // about 0.029, 0.133 and 0.325; the gamma probe keeps them as they are.
                const float expected = k != 0 ? 0.0f : linear ? std::pow(colour[c], 2.2f) : colour[c];
                EXPECT_NEAR(expected, probe.sh[9 * c + k], 2e-3f) << (linear ? "linear" : "gamma") << " channel " << c << " k " << k;
            }
    }
}

// Pass i of the six-colour sky draws cube face i (+z, -z, +x, -x, +y, -y):
// each colour covers three faces, and leans towards them.
TEST_F(SkyAmbientProbeTest, ASixPassSkyDrawsEachProbeFaceFromItsCubeFace)
{
    Orvix::Material* material = MaterialFromText(SixColourSkyText().c_str());
    ASSERT_NE(nullptr, material);
    ASSERT_EQ(6, material->GetPassCount());
    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(RenderSkyToSphericalHarmonics(material, false, probe));
    // Each channel is lit on three of the six equal faces, so its average is 3/6.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(0.5f, probe.sh[9 * c], 2e-3f) << "channel " << c;
    // Coefficients 1, 2 and 3 grow along y, z and x.
    const struct
    {
        int channel, k;
        float sign;
        const char* what;
    } leans[] = {
        {0, 2, 1.0f, "red: +z"}, {1, 2, -1.0f, "green: -z"}, {1, 3, -1.0f, "green: -x"},
        {1, 1, -1.0f, "green: -y"}, {2, 3, 1.0f, "blue: +x"},
    };
    // The sign turns a lean towards a negative axis into a positive number. For "blue: +x" the
    // index is 9 * 2 + 3 = 21.
    for (const auto& lean : leans)
        EXPECT_GT(lean.sign * probe.sh[9 * lean.channel + lean.k], 0.1f) << lean.what;
}

TEST_F(SkyAmbientProbeTest, WithoutAMaterialTheProbeIsZeroAndAFrameOpenedHereIsClosed)
{
    SphericalHarmonicsL2 probe;
    // Filled with ones, so the zeros found afterwards must have been written by the failing call.
    for (float& f : probe.sh)
        f = 1.0f;
    EXPECT_FALSE(RenderSkyToSphericalHarmonics(nullptr, true, probe));
    for (float f : probe.sh)
        ASSERT_EQ(0.0f, f);

    Orvix::Material* material = MaterialFromText(kPlainSky);
    ASSERT_NE(nullptr, material);
    GfxDevice& device = GetGfxDevice();
    // With no frame open, the render has to open one of its own, and that is the one it must
    // close.
    if (device.IsInsideFrame())
        device.EndFrame();
    ASSERT_TRUE(RenderSkyToSphericalHarmonics(material, false, probe));
    EXPECT_FALSE(device.IsInsideFrame()) << "the frame opened for the faces is closed";
    // This time the frame belongs to the test, which also has to end it.
    device.BeginFrame();
    ASSERT_TRUE(RenderSkyToSphericalHarmonics(material, false, probe));
    EXPECT_TRUE(device.IsInsideFrame()) << "a frame already open stays open";
    device.EndFrame();
}

// DynamicGI.UpdateEnvironment's native side: in Skybox mode the sky fills
// both baked probes and the effective probe follows; in another mode the
// baked probes stay.
TEST_F(SkyAmbientProbeTest, UpdatingTheEnvironmentRendersTheSkyIntoTheBakedProbes)
{
    Orvix::Material* material = MaterialFromText(kPlainSky);
    ASSERT_NE(nullptr, material);
    RenderSettings* settings = GetRenderSettingsPtr();
    ASSERT_NE(nullptr, settings);
    settings->SetSkyboxMaterial(material->GetInstanceID());
    settings->SetAmbientIntensity(1.0f);
    // Material and intensity are already set, so the ambient mode is all that differs between the
    // two updates. The 0.125 is a marker that a rendered sky would replace with 0.2.
    settings->SetAmbientMode(kAmbientFlat);
    settings->m_AmbientProbeInGamma.sh[0] = 0.125f;
    settings->UpdateEnvironmentFromSkybox();
    EXPECT_EQ(0.125f, settings->m_AmbientProbeInGamma.sh[0]) << "not in Skybox mode";

    settings->SetAmbientMode(kAmbientSkybox);
    settings->UpdateEnvironmentFromSkybox();
    // Each line reads another channel's constant term: red at 0, green at 9, blue at 18. The first
    // probe is the linear one. The effective probe must give 0.6 as in the gamma one, where the
    // linear value would be about 0.325.
    EXPECT_NEAR(std::pow(0.2f, 2.2f), settings->m_AmbientProbe.sh[0], 2e-3f);
    EXPECT_NEAR(0.4f, settings->m_AmbientProbeInGamma.sh[9], 2e-3f);
    EXPECT_NEAR(0.6f, settings->GetEffectiveAmbientProbe().sh[18], 2e-3f) << "gamma space here";
}
}
