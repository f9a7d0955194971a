#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace light_tests
{
class LightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        if (GetLightManagerPtr() == nullptr)
            CreateLightManager();
    }
    void TearDown() override
    {
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
    }

    Light& Make(const char* name, bool active = true)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents(name, active, 0, "Transform", "Light", nullptr);
        m_Objects.push_back(go);
        return *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
    }

    std::vector<Orvix::GameObject*> m_Objects;
};

TEST_F(LightTest, SettersKeepValuesInTheirRanges)
{
    struct Case
    {
        void (Light::*set)(float);
        float (Light::*get)() const;
        float given;
        float stored;
    };
    const Case cases[] = {
        {&Light::SetIntensity, &Light::GetIntensity, -3.0f, 0.0f},
        {&Light::SetIntensity, &Light::GetIntensity, 20.0f, 8.0f},
        {&Light::SetIntensity, &Light::GetIntensity, 2.5f, 2.5f},
        {&Light::SetRange, &Light::GetRange, -1.0f, 0.0f},
        {&Light::SetRange, &Light::GetRange, NAN, 0.0f},
        {&Light::SetRange, &Light::GetRange, 4.0f, 4.0f},
        {&Light::SetSpotAngle, &Light::GetSpotAngle, 0.5f, 1.0f},
        {&Light::SetSpotAngle, &Light::GetSpotAngle, 200.0f, 179.0f},
        {&Light::SetCookieSize, &Light::GetCookieSize, -2.0f, 0.0f},
    };
    Light& light = Make("light");
    for (const Case& c : cases)
    {
        (light.*c.set)(c.given);
        EXPECT_EQ(c.stored, (light.*c.get)()) << "given " << c.given;
    }
}

TEST_F(LightTest, ConsistencyCheckFixesTypeAndLightmappingMode)
{
    Light& light = Make("light");
    const int modes[][2] = {{3, 4}, {0, 4}, {1, 1}, {2, 2}, {4, 4}, {-7, 4}};
    for (const auto& mode : modes)
    {
        light.SetLightmapping(mode[0]);
        light.CheckConsistency();
        EXPECT_EQ(mode[1], light.GetLightmapping()) << "mode " << mode[0];
    }
    light.SetType(9);
    light.CheckConsistency();
    EXPECT_EQ(kLightTypeArea, light.GetType());
    light.SetType(-2);
    light.CheckConsistency();
    EXPECT_EQ(kLightTypeSpot, light.GetType());
    EXPECT_EQ(4, light.GetLightmappingForBake());
    light.SetType(kLightTypeArea);
    EXPECT_EQ(2, light.GetLightmappingForBake());
}

TEST_F(LightTest, DerivedValuesFollowTheSettings)
{
    Light& light = Make("light");
    light.SetSpotAngle(30.0f);
    EXPECT_NEAR(3.7320507f, light.GetCotanHalfSpotAngle(), 1e-5f);
    EXPECT_NEAR(1.0352762f, light.GetInvCosHalfSpotAngle(), 1e-6f);

    light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    light.SetIntensity(2.0f);
    const ColorRGBAf& c = light.GetFinalColor();
    EXPECT_FLOAT_EQ(1.0f, c.r);
    EXPECT_FLOAT_EQ(0.5f, c.g);
    EXPECT_FLOAT_EQ(2.0f, c.b);
    EXPECT_FLOAT_EQ(2.0f, c.a);

    struct KeywordCase
    {
        int type;
        int keyword;
        int kind;
    };
    const KeywordCase keywords[] = {{kLightTypePoint, kLightKeywordPoint, kLightTexturePoint},
                                    {kLightTypeDirectional, kLightKeywordDirectional, kLightTextureDirectional},
                                    {kLightTypeSpot, kLightKeywordSpot, kLightTextureSpot}};
    for (const KeywordCase& k : keywords)
    {
        light.SetType(k.type);
        EXPECT_EQ(k.keyword, light.GetLightKeyword()) << "type " << k.type;
        EXPECT_EQ(k.kind, light.GetLightTextureKind()) << "type " << k.type;
    }
    // An area light leaves the keyword and texture kind as they were.
    light.SetType(kLightTypeArea);
    EXPECT_EQ(kLightKeywordSpot, light.GetLightKeyword());
    EXPECT_TRUE(light.IsValidToRender());
}

TEST_F(LightTest, ValidityNeedsARangeAndASpotAngle)
{
    Light& light = Make("light");
    light.SetType(kLightTypePoint);
    light.SetRange(0.0f);
    EXPECT_FALSE(light.IsValidToRender());
    light.SetRange(0.5f);
    EXPECT_TRUE(light.IsValidToRender());
    light.SetType(kLightTypeDirectional);
    light.SetRange(0.0f);
    EXPECT_TRUE(light.IsValidToRender());
    light.SetType(kLightTypeSpot);
    EXPECT_FALSE(light.IsValidToRender());
}

TEST_F(LightTest, TheManagerHoldsEnabledActiveLightsInOrder)
{
    Light& a = Make("a");
    Light& b = Make("b");
    Light& hidden = Make("hidden", false);
    a.SetType(kLightTypeDirectional);
    b.SetType(kLightTypeDirectional);
    hidden.SetType(kLightTypeDirectional);
    b.SetCullingMask(1u << 3);

    EXPECT_TRUE(a.IsInLightManager());
    EXPECT_FALSE(hidden.IsInLightManager());
    EXPECT_EQ((std::vector<Light*>{&a, &b}), GetLightManager().GetLights(kLightTypeDirectional, 3));
    EXPECT_EQ((std::vector<Light*>{&a}), GetLightManager().GetLights(kLightTypeDirectional, 4));
    EXPECT_TRUE(GetLightManager().GetLights(kLightTypeDirectional, 32).empty());
    EXPECT_TRUE(GetLightManager().GetLights(kLightTypePoint, 0).empty());

    a.SetEnabled(false);
    EXPECT_FALSE(a.IsInLightManager());
    EXPECT_EQ((std::vector<Light*>{&b}), GetLightManager().GetLights(kLightTypeDirectional, 3));
    a.SetEnabled(true);
    EXPECT_EQ((std::vector<Light*>{&b, &a}), GetLightManager().GetLights(kLightTypeDirectional, 3));
}

TEST_F(LightTest, MovingALightRefreshesItsMatrixAndInvalidatesTheVertexRecord)
{
    Light& light = Make("light");
    light.SetType(kLightTypePoint);
    light.SetRange(5.0f);
    GfxVertexLight record = {};
    light.FillFixedFunctionLight(record);
    EXPECT_FLOAT_EQ(1.0f, record.position[3]);
    EXPECT_FLOAT_EQ(1.0f, record.quadAtten);
    EXPECT_FLOAT_EQ(-1.0f, record.spotAngle);

    light.SetupVertexLight(0, 1.0f);
    EXPECT_TRUE(light.HasValidFixedFunctionLight());
    light.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(light.HasValidFixedFunctionLight());
    EXPECT_FLOAT_EQ(2.0f, light.GetWorldPosition().y);
    const Vector3f local = light.GetWorldToLightMatrix().MultiplyPoint3(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(0.0f, local.x, 1e-6f);
    EXPECT_NEAR(0.0f, local.z, 1e-6f);

    // A directional light shines along its forward axis.
    light.SetType(kLightTypeDirectional);
    light.FillFixedFunctionLight(record);
    EXPECT_FLOAT_EQ(1.0f, record.position[2]);
    EXPECT_FLOAT_EQ(0.0f, record.position[3]);
    EXPECT_FLOAT_EQ(0.0f, record.quadAtten);
}

TEST_F(LightTest, LightTextureMatrixScalesByRangeAndProjectsSpots)
{
    Light& light = Make("light");
    light.SetRange(4.0f);
    const Matrix4x4f identity;
    Matrix4x4f out;
    light.SetType(kLightTypePoint);
    light.ComputeLightTextureMatrix(identity, out);
    EXPECT_FLOAT_EQ(0.25f, out.Get(0, 0));
    EXPECT_FLOAT_EQ(0.25f, out.Get(2, 2));

    light.SetType(kLightTypeSpot);
    light.SetSpotAngle(90.0f);
    light.ComputeLightTextureMatrix(identity, out);
    EXPECT_NEAR(0.5f, out.Get(3, 2), 1e-6f); // 2·tan(45°) / range
    EXPECT_FLOAT_EQ(0.0f, out.Get(3, 3));

    // Directional without a cookie: the matrix is left as it was.
    light.SetType(kLightTypeDirectional);
    Matrix4x4f untouched;
    untouched.Get(0, 3) = 7.0f;
    light.ComputeLightTextureMatrix(identity, untouched);
    EXPECT_FLOAT_EQ(7.0f, untouched.Get(0, 3));
}

TEST_F(LightTest, ACopyCarriesEverySerializedSetting)
{
    Light& light = Make("light");
    light.SetType(kLightTypeSpot);
    light.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    light.SetIntensity(3.0f);
    light.SetRange(12.0f);
    light.SetSpotAngle(45.0f);
    light.SetCookieSize(6.0f);
    light.SetShadows(2);
    light.GetShadowSettings().m_Bias = 0.2f;
    light.SetRenderMode(1);
    light.SetCullingMask(0x55u);
    light.SetLightmapping(1);
    light.SetBounceIntensity(0.5f);

    Light& copy = Make("copy");
    ASSERT_TRUE(CopySerialized(light, copy));
    EXPECT_EQ(kLightTypeSpot, copy.GetType());
    EXPECT_FLOAT_EQ(0.3f, copy.GetColor().b);
    EXPECT_FLOAT_EQ(3.0f, copy.GetIntensity());
    EXPECT_FLOAT_EQ(12.0f, copy.GetRange());
    EXPECT_FLOAT_EQ(45.0f, copy.GetSpotAngle());
    EXPECT_FLOAT_EQ(6.0f, copy.GetCookieSize());
    EXPECT_EQ(2, copy.GetShadows());
    EXPECT_FLOAT_EQ(0.2f, copy.GetShadowSettings().m_Bias);
    EXPECT_EQ(1, copy.GetRenderMode());
    EXPECT_EQ(0x55u, copy.GetCullingMask());
    EXPECT_EQ(1, copy.GetLightmapping());
    EXPECT_FLOAT_EQ(0.5f, copy.GetBounceIntensity());
}

TEST_F(LightTest, UnknownTypeInTheVertexRecordIsReported)
{
    CapturedConsole console;
    Light& light = Make("light");
    light.SetType(7); // stored as given; the consistency check is what clamps
    GfxVertexLight record = {};
    record.position[0] = 9.0f;
    light.FillFixedFunctionLight(record);
    EXPECT_NE(std::string::npos, console.Text().find("Unsupported light type"));
    EXPECT_FLOAT_EQ(9.0f, record.position[0]);
    EXPECT_FLOAT_EQ(light.GetRange(), record.range);
}
}
