/*
 * Checks how a scene's render settings turn into fog shader values, fog keywords, an ambient probe
 * and pushed reflection state, and how they come through clamping, old data and a round trip. The
 * fixture installs a recording device, then creates and resets one settings object. A test writes
 * fields or calls setters and reads the outcome back from the device, the global keyword mask or
 * the object. Fog fields are plain data, so the shader value checks call SetFogMode to send them
 * on. The keyword mask, current device and scene fog mode outlive a test, so TearDown has to undo
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace render_settings_tests
{
using namespace SceneTransferTest;

class RenderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // The mask is copied before any fog call of the test can switch a keyword, so TearDown can
        // put back exactly what was there.
        m_GlobalKeywords = Glintor::GetGlobalShaderState().m_Keywords;
        SetGfxDevice(&device);
        settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, settings);
        settings->Reset();
    }
    // Fog keywords and the scene's fog mode are process-wide: the tests
    // that follow must not draw with this fixture's fog.
    void TearDown() override
    {
        // A failed creation in SetUp skips the test body but still runs TearDown, with settings
        // null.
        if (settings != nullptr)
        {
            // Fog goes off while the recording device is still current and the object still
            // exists. The keyword mask is restored afterwards, so whatever this call does to the
            // keywords is overwritten.
            settings->SetFog(false);
            DestroySingleObject(settings);
        }
        Glintor::GetGlobalShaderState().m_Keywords = m_GlobalKeywords;
        SetGfxDevice(nullptr);
    }

    Vector4f Builtin(const char* name) const
    {
        // An unknown name fails the test and yields a zero vector, so the value array is not
        // indexed with -1.
        int index = -1;
        EXPECT_TRUE(LookupBuiltinVector(name, index)) << name;
        return index >= 0 ? device.GetBuiltinParamValues().GetVector(index) : Vector4f(0, 0, 0, 0);
    }
    static bool KeywordOn(const char* name)
    {
        return Glintor::GetGlobalShaderState().m_Keywords.Has(FindShaderKeyword(name));
    }

    RecordingGfxDevice device;
    RenderSettings* settings = nullptr;

private:
    KeywordMask m_GlobalKeywords;
};

TEST_F(RenderSettingsTest, ResetGivesTheDefaultsAndKeepsSkyAndProbes)
{
    // SetUp has already called Reset, so these are the values of a newly created and reset object.
    EXPECT_FALSE(settings->m_Fog);
    EXPECT_EQ(kFogExponentialSquared, settings->m_FogMode);
    EXPECT_FLOAT_EQ(300.0f, settings->m_LinearFogEnd);
    EXPECT_FLOAT_EQ(0.01f, settings->m_FogDensity);
    EXPECT_EQ(ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f), settings->m_AmbientSkyColor);
    EXPECT_EQ(kAmbientSkybox, settings->m_AmbientMode);
    EXPECT_FLOAT_EQ(0.5f, settings->m_HaloStrength);
    EXPECT_EQ(128, settings->m_DefaultReflectionResolution);
    EXPECT_EQ(0, settings->GetSkyboxMaterialInstanceID());
    EXPECT_EQ(0, settings->GetSunInstanceID());
    for (float c : settings->m_AmbientProbe.sh)
        EXPECT_EQ(0.0f, c);
}

TEST_F(RenderSettingsTest, FogValuesAndKeywords)
{
    struct Case
    {
        bool fog;
        int mode;
        float start, end, density;
        Vector4f params;
        float expectStart, expectEnd;
        const char* keyword; // null: none of the three
        int sceneMode;
    };
    // For density 0.01, x is 0.01 / sqrt(ln 2) = 0.0120112 and y is 0.01 / ln 2 = 0.0144270.
    // Linear fog from 10 to 110 adds z = -1 / (110 - 10) = -0.01 and w = 110 / 100 = 1.1; with
    // start and end both 50 these stay 0, as the range has no length to divide by. Fog that is
    // off, or on with kFogNone, gives zero params and the range 10000 to 20000. Mode 5 counts as
    // fog but switches on none of the keywords.
    const Case cases[] = {
        {false, kFogLinear, 10.0f, 110.0f, 0.01f, Vector4f(0, 0, 0, 0), 10000.0f, 20000.0f, nullptr, 0},
        {true, kFogLinear, 10.0f, 110.0f, 0.01f, Vector4f(0.0120112f, 0.0144270f, -0.01f, 1.1f), 10.0f, 110.0f,
         "FOG_LINEAR", 1},
        {true, kFogExponential, 0.0f, 300.0f, 0.01f, Vector4f(0.0120112f, 0.0144270f, 0, 0), 0.0f, 300.0f, "FOG_EXP", 2},
        {true, kFogExponentialSquared, 0.0f, 300.0f, 0.01f, Vector4f(0.0120112f, 0.0144270f, 0, 0), 0.0f, 300.0f,
         "FOG_EXP2", 3},
        {true, kFogNone, 10.0f, 110.0f, 0.01f, Vector4f(0, 0, 0, 0), 10000.0f, 20000.0f, nullptr, 0},
        {true, 5, 10.0f, 110.0f, 0.01f, Vector4f(0.0120112f, 0.0144270f, 0, 0), 10.0f, 110.0f, nullptr, 5},
        {true, kFogLinear, 50.0f, 50.0f, 0.01f, Vector4f(0.0120112f, 0.0144270f, 0, 0), 50.0f, 50.0f, "FOG_LINEAR", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fog " << c.fog << " mode " << c.mode);
        settings->m_LinearFogStart = c.start;
        settings->m_LinearFogEnd = c.end;
        settings->m_FogDensity = c.density;
        settings->m_Fog = c.fog;
        // The fields above are written directly, so this call has to send them all, even when the
        // mode is the one already set: the first two cases differ in the fog flag but not in the
        // mode.
        settings->SetFogMode(c.mode);
        const Vector4f params = Builtin("orvix_FogParams");
        EXPECT_NEAR(c.params.x, params.x, 1e-7f);
        EXPECT_NEAR(c.params.y, params.y, 1e-7f);
        EXPECT_NEAR(c.params.z, params.z, 1e-7f);
        EXPECT_NEAR(c.params.w, params.w, 1e-6f);
        EXPECT_EQ(c.expectStart, Builtin("orvix_FogStart").y);
        EXPECT_EQ(c.expectEnd, Builtin("orvix_FogEnd").w);
        EXPECT_EQ(c.fog && c.mode != 0 ? c.density : 0.0f, Builtin("orvix_FogDensity").x);
        // All three keywords are checked in each case, so one left on by the case before is caught
        // as well.
        for (const char* keyword : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
            EXPECT_EQ(c.keyword != nullptr && strcmp(c.keyword, keyword) == 0, KeywordOn(keyword)) << keyword;
        EXPECT_EQ(c.sceneMode, GetSceneFogMode());
        // The colour is written whether or not fog is on.
        EXPECT_EQ(0.5f, Builtin("orvix_FogColor").x);
    }
    // At distance 60 linear fog from 10 to 110 is half way.
    settings->m_LinearFogStart = 10.0f;
    settings->m_LinearFogEnd = 110.0f;
    settings->m_Fog = true;
    settings->SetFogMode(kFogLinear);
    const Vector4f p = Builtin("orvix_FogParams");
    // -0.01 * 60 + 1.1 = 0.5, the same as (110 - 60) / 100.
    EXPECT_NEAR(0.5f, p.z * 60.0f + p.w, 1e-6f);
}

TEST_F(RenderSettingsTest, FlatAmbientFillsOnlyTheConstantCoefficients)
{
    settings->SetAmbientMode(kAmbientFlat);
    settings->SetAmbientSkyColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    const SphericalHarmonicsL2& probe = settings->GetEffectiveAmbientProbe();
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
    {
        // Red, green and blue each own a run of nine coefficients, so their constant terms sit at
        // 0, 9 and 18. A flat colour has no direction and leaves the others at zero.
        const float expected = i == 0 ? 0.2f : i == 9 ? 0.4f : i == 18 ? 0.6f : 0.0f;
        EXPECT_NEAR(expected, probe.sh[i], 1e-6f) << "coefficient " << i;
    }
    // Trilight with three equal colours gives the same probe.
    SphericalHarmonicsL2 flat = probe;
    // probe is a reference, so flat was copied by value before these setters can change what it
    // refers to.
    settings->SetAmbientEquatorColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    settings->SetAmbientGroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    settings->SetAmbientMode(kAmbientTrilight);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(flat.sh[i], settings->GetEffectiveAmbientProbe().sh[i], 1e-6f) << "coefficient " << i;
    // Trilight with a brighter sky tilts the probe upward.
    settings->SetAmbientSkyColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // The sky is now 1.0 in red against a ground of 0.2, so this directional term of the red run
    // must be positive.
    EXPECT_GT(settings->GetEffectiveAmbientProbe().sh[1], 0.0f) << "the y band carries the sky";
}

TEST_F(RenderSettingsTest, CustomAmbientScalesTheBakedProbe)
{
    SphericalHarmonicsL2 baked;
    baked.SetZero();
    baked.sh[4] = 0.25f;
    settings->SetAmbientProbes(baked, baked);
    settings->SetAmbientIntensity(2.0f);
    settings->SetAmbientMode(kAmbientCustom);
    // Custom mode multiplies the baked coefficient by the intensity: 0.25 * 2 = 0.5.
    EXPECT_FLOAT_EQ(0.5f, settings->GetEffectiveAmbientProbe().sh[4]);

    // A change within the tolerance keeps the stored probes.
    SphericalHarmonicsL2 close = baked;
    // A float near 0.25 can represent this step, so reading back exactly 0.25 shows that the new
    // probes were ignored and not merely rounded.
    close.sh[4] += 0.000005f;
    settings->SetAmbientProbes(close, close);
    EXPECT_EQ(0.25f, settings->GetBakedAmbientProbe().sh[4]);
    close.sh[4] = 0.25f;
    SphericalHarmonicsL2 gamma = baked;
    gamma.sh[7] = 0.00002f;
    // Only the second probe differs, by 0.00002, and that is enough for the change to be stored.
    settings->SetAmbientProbes(close, gamma);
    EXPECT_EQ(0.00002f, settings->GetBakedAmbientProbe().sh[7]);
}

TEST_F(RenderSettingsTest, CheckConsistencyClampsOutOfRangeValues)
{
    settings->m_LinearFogStart = 100.0f;
    settings->m_LinearFogEnd = 50.0f;
    settings->m_FogDensity = -1.0f;
    settings->m_HaloStrength = 3.0f;
    settings->m_DefaultReflectionResolution = 1;
    settings->m_ReflectionBounces = 9;
    // The fog end is kept at least 0.01 beyond the start, so 50 with a start of 100 becomes
    // 100.01. The other values go to the nearest limit: density 0, halo strength 1, resolution 2,
    // bounces 5.
    settings->CheckConsistency();
    EXPECT_FLOAT_EQ(100.01f, settings->m_LinearFogEnd);
    EXPECT_EQ(0.0f, settings->m_FogDensity);
    EXPECT_EQ(1.0f, settings->m_HaloStrength);
    EXPECT_EQ(2, settings->m_DefaultReflectionResolution);
    EXPECT_EQ(5, settings->m_ReflectionBounces);
    // The setter clamps by itself, without CheckConsistency; the lower limit is 1.
    settings->SetReflectionBounces(0);
    EXPECT_EQ(1, settings->m_ReflectionBounces);
}

// Render settings as version-1 data stored them: one ambient colour.
struct VersionOneSettings
{
    ColorRGBAf ambient;
    float reflectionIntensity;
    static const char* GetTypeString() { return "RenderSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The same function describes the type tree and writes the bytes, so both agree on names,
        // types and order.
        transfer.Transfer(ambient, "m_AmbientLight");
        transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
    }
};

TEST_F(RenderSettingsTest, VersionOneAmbientLightBecomesFlatAmbient)
{
    // The intensity 0.5 is expected to come back gamma encoded: 1.055 * 0.5^0.41666 - 0.055, about
    // 0.735.
    VersionOneSettings old{ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f), 0.5f};
    TypeTree tree;
    GenerateValueTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
    // Starting from another mode means that flat can come only from the read.
    settings->SetAmbientMode(kAmbientTrilight);
    ReadObjectGuided(*settings, tree, bytes, 0);
    EXPECT_EQ(kAmbientFlat, settings->m_AmbientMode);
    EXPECT_EQ(old.ambient, settings->m_AmbientSkyColor);
    EXPECT_EQ(old.ambient, settings->m_AmbientEquatorColor);
    EXPECT_EQ(old.ambient, settings->m_AmbientGroundColor);
    // Older reflection intensities were linear.
    EXPECT_NEAR(1.055f * std::pow(0.5f, 0.41666001f) - 0.055f, settings->m_ReflectionIntensity, 1e-6f);
}

TEST_F(RenderSettingsTest, RoundTripKeepsEveryField)
{
    // Fog, fog mode, ambient mode, probe and sun are set away from what Reset gives, so a value
    // lost on the way shows up as a default in the copy.
    settings->m_Fog = true;
    settings->m_FogMode = kFogLinear;
    settings->m_FogColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    settings->m_AmbientMode = kAmbientTrilight;
    settings->m_AmbientProbe.sh[26] = 0.75f;
    settings->m_ReflectionBounces = 3;
    settings->SetSun(settings->GetInstanceID());
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        const RoundTripCase& c = cases[i];
        SCOPED_TRACE(c.label);
        // Each case gets a new copy, so nothing carries over from the transfer before it.
        RenderSettings* copy = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        copy->Reset();
        CopyThrough(*settings, *copy, c);
        EXPECT_TRUE(copy->m_Fog);
        EXPECT_EQ(kFogLinear, copy->m_FogMode);
        EXPECT_EQ(settings->m_FogColor, copy->m_FogColor);
        EXPECT_EQ(kAmbientTrilight, copy->m_AmbientMode);
        EXPECT_EQ(0.75f, copy->m_AmbientProbe.sh[26]);
        EXPECT_EQ(3, copy->m_ReflectionBounces);
        EXPECT_EQ(settings->GetInstanceID(), copy->GetSunInstanceID());
        DestroySingleObject(copy);
    }
}

TEST_F(RenderSettingsTest, ClearingTheSkyDropsItsGeneratedReflection)
{
    settings->SetGeneratedSkyboxReflection(settings->GetInstanceID()); // any object that resolves
    // Setting the mode also pushes the reflection state; with mode 0 the generated sky reflection
    // is what gets pushed.
    settings->SetDefaultReflectionMode(0);
    EXPECT_EQ(settings->GetInstanceID(), settings->GetPushedDefaultReflection());
    // No material was set before, yet setting 0 must still drop the generated reflection and take
    // it out of the pushed state.
    settings->SetSkyboxMaterial(0);
    EXPECT_EQ(0, settings->GetGeneratedSkyboxReflectionInstanceID());
    EXPECT_EQ(0, settings->GetPushedDefaultReflection());
    // The intensity alone reaches the probes only with the next push.
    settings->SetReflectionIntensity(0.25f);
    EXPECT_EQ(1.0f, settings->GetPushedReflectionIntensity());
    settings->SetDefaultReflectionMode(1);
    EXPECT_EQ(0.25f, settings->GetPushedReflectionIntensity());
}

TEST_F(RenderSettingsTest, FogAmountFollowsTheSquaredExponential)
{
    settings->m_FogDensity = 0.01f;
    settings->m_FogMode = kFogLinear;
    EXPECT_EQ(0.0f, settings->GetFogAmountAtDistance(100.0f));
    settings->m_Fog = true;
    // 0.01 * 100 = 1, so the amount is 1 - e^-1, about 0.632. The mode is still linear, yet the
    // exponential formula applies; the zero above came from the fog flag being off.
    EXPECT_NEAR(1.0f - std::exp(-1.0f), settings->GetFogAmountAtDistance(100.0f), 1e-6f);
}
}
