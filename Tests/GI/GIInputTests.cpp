/*
 * Checks how engine settings become inputs of the GI kit: linearised colours, the light falloff
 * table, the worker thread count, light records and a flat ambient environment. The light tests
 * build real Light components and convert them into one reused record, so a conversion also has to
 * overwrite what the previous light left there. Light and ambient colours are expected in linear
 * space, which is why an input of 0.5 appears as 0.21404 in several tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/GI/Enlighten/GIInputs.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Tests/Common/ClassesReady.h"

namespace gi_input_tests
{
TEST(GIInputs, LinearisingFollowsTheThreeBranches)
{
    // 0.04045 is the last value of the straight segment, which divides by 12.92.
    EXPECT_FLOAT_EQ(0.04045f / 12.92f, LinearizeGIColor(0.04045f));
    EXPECT_FLOAT_EQ(0.0f, LinearizeGIColor(0.0f));
    EXPECT_FLOAT_EQ(1.0f, LinearizeGIColor(1.0f));
    // The sRGB curve applies between the segment and 1; a plain power of 2.2 would give about
    // 0.2176 here. Above 1 that plain power is used, so 2 becomes about 4.59.
    EXPECT_NEAR(0.21404f, LinearizeGIColor(0.5f), 1e-5f);
    EXPECT_NEAR(std::pow(2.0f, 2.2f), LinearizeGIColor(2.0f), 1e-5f);
}

TEST(GIInputs, TheFalloffTableHoldsTheEngineAttenuation)
{
    const Enlighten::LightFalloffTable& table = GetGILightFalloffTable();
    const Enlighten::LightFalloffTable kit;
    // Values rise with the index: the first two entries are 0, and entry 8 is 1 / 2.5625, about
    // 0.39.
    EXPECT_EQ(0.0f, table.values[0]);
    EXPECT_EQ(0.0f, table.values[1]);
    EXPECT_FLOAT_EQ(1.0f / (1.0f + 25.0f * 0.25f * 0.25f), table.values[8]);
    EXPECT_FLOAT_EQ(LightAttenuation(0.0714286f * 0.0714286f), table.values[14]);
    // The last entry keeps the value that the kit's own default table has.
    EXPECT_EQ(kit.values[15], table.values[15]);
    // Repeated calls return the same table, so light records can point to it instead of holding a
    // copy.
    EXPECT_EQ(&table, &GetGILightFalloffTable());
}

TEST(GIInputs, WorkerThreadsFollowTheCPUUsage)
{
    const struct
    {
        int usage, processors, threads;
    } cases[] = {{25, 8, 2}, {25, 4, 1}, {100, 8, 8}, {150, 8, 8}, {-5, 8, 1}, {50, 3, 1}, {75, 16, 12}};
    // The count is the percentage of the processors, rounded down and kept between 1 and the
    // processor count: 50% of 3 is 1.5 and gives 1, 150% of 8 stays at 8, and -5% still gives 1.
    for (const auto& c : cases)
        EXPECT_EQ(c.threads, ComputeGIWorkerThreadCount(c.usage, c.processors)) << c.usage << " " << c.processors;
}

class GILightConversionTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesAndMessagesReady(); }
    void TearDown() override
    {
        for (Orvix::GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
    }
    Light& NewLight(int type)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("light", true, 0, "Transform", "Light", nullptr);
        objects.push_back(go);
        Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        light.SetType(type);
        return light;
    }
    std::vector<Orvix::GameObject*> objects;
};

TEST_F(GILightConversionTest, TypesAndSpotAngles)
{
    Enlighten::InputLight record;
    const struct
    {
        int engine, kit;
    } types[] = {{kLightTypeSpot, Enlighten::kInputLightTypeSpot},
                 {kLightTypeDirectional, Enlighten::kInputLightTypeDirectional},
                 {kLightTypePoint, Enlighten::kInputLightTypePoint}};
    for (const auto& t : types)
    {
        EXPECT_TRUE(ConvertLightToInputLight(NewLight(t.engine), record)) << t.engine;
        EXPECT_EQ(t.kit, record.type);
        EXPECT_EQ(&GetGILightFalloffTable(), record.falloff);
    }
    // An area light is refused, and the type becomes -1 rather than staying that of the point
    // light converted just before.
    EXPECT_FALSE(ConvertLightToInputLight(NewLight(kLightTypeArea), record));
    EXPECT_EQ(-1, record.type);

    Light& spot = NewLight(kLightTypeSpot);
    spot.SetSpotAngle(90.0f);
    ASSERT_TRUE(ConvertLightToInputLight(spot, record));
    // The record holds full cone angles in radians.
    EXPECT_FLOAT_EQ(static_cast<float>(M_PI) / 2.0f, record.spotAngle);
    // The inner cone scales the tangent of the half angle: tan(45 degrees) = 1 becomes 0.71875,
    // and twice its arctangent is about 71.4 degrees.
    EXPECT_FLOAT_EQ(2.0f * std::atan(0.71875f), record.spotInnerAngle);
}

TEST_F(GILightConversionTest, PlacementAndLinearColour)
{
    Light& spot = NewLight(kLightTypeSpot);
    Transform& transform = *spot.GetGameObjectPtr()->GetTransformComponent();
    transform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    transform.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), static_cast<float>(M_PI) / 2.0f));
    spot.SetColor(ColorRGBAf(0.5f, 1.0f, 0.0f, 1.0f));
    spot.SetIntensity(2.0f);
    // Intensity 2 times bounce intensity 0.5 is 1, so the expected colour is just the linearised
    // one; applying only one of the two would show up as a wrong colour.
    spot.SetBounceIntensity(0.5f);
    spot.SetRange(7.0f);
    Enlighten::InputLight record;
    ASSERT_TRUE(ConvertLightToInputLight(spot, record));
    EXPECT_FLOAT_EQ(1.0f, record.position[0]);
    EXPECT_FLOAT_EQ(3.0f, record.position[2]);
    // The fourth component is 1 for a position and 0 for a direction, as usual for homogeneous
    // coordinates.
    EXPECT_FLOAT_EQ(1.0f, record.position[3]);
    EXPECT_NEAR(1.0f, record.direction[0], 1e-5f); // +z turned a quarter about y
    EXPECT_NEAR(0.0f, record.direction[2], 1e-5f);
    EXPECT_EQ(0.0f, record.direction[3]);
    EXPECT_NEAR(0.21404f, record.color[0], 1e-5f);
    EXPECT_FLOAT_EQ(1.0f, record.color[1]);
    EXPECT_FLOAT_EQ(1.0f, record.color[3]);
    EXPECT_FLOAT_EQ(7.0f, record.range);

    Light& point = NewLight(kLightTypePoint);
    ASSERT_TRUE(ConvertLightToInputLight(point, record));
    // The record still held the spot's direction and angle, so these zeros show that converting a
    // point light clears them.
    EXPECT_EQ(0.0f, record.direction[0] + record.direction[1] + record.direction[2]);
    EXPECT_EQ(0.0f, record.spotAngle);
}

TEST_F(GILightConversionTest, AFlatAmbientFillsEveryEnvironmentTexel)
{
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, settings);
    settings->m_AmbientMode = 3;
    // Red and green fall on different branches of the linearising, and blue is its fixed point 1.
    // Alpha 0.5 is expected back unchanged, not as 0.21404.
    settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.04045f, 1.0f, 0.5f);
    settings->m_AmbientIntensity = 1.0f;
    // Six faces of 8 x 8 RGBA texels; the -1 filling makes a texel that was not written fail the
    // checks below.
    std::vector<float> buffer(6 * 8 * 8 * 4, -1.0f);
    EXPECT_FALSE(FillFlatEnvironment(*settings, 8, nullptr));
    ASSERT_TRUE(FillFlatEnvironment(*settings, 8, buffer.data()));
    for (size_t texel = 0; texel < 6 * 8 * 8; ++texel)
    {
        ASSERT_NEAR(0.21404f, buffer[texel * 4 + 0], 1e-5f) << texel;
        ASSERT_FLOAT_EQ(0.04045f / 12.92f, buffer[texel * 4 + 1]) << texel;
        ASSERT_FLOAT_EQ(1.0f, buffer[texel * 4 + 2]) << texel;
        ASSERT_FLOAT_EQ(0.5f, buffer[texel * 4 + 3]) << texel;
    }
    // The settings object is not in the fixture's list of game objects, so TearDown would not
    // destroy it.
    DestroySingleObject(settings);
}
}
