/*
 * Drives the forward light set-up against a recording device and reads back the built-in shader
 * values, the VERTEXLIGHT_ON keyword and the global property sheet. AddPointLight appends to the
 * object list and to active.lights together, so a light's index in a test is its order of
 * creation. The base test packs a block with ComputeForwardLightsForObject and hands it to
 * SetupForwardBaseLights. The additive test records what SetupForwardAddLight leaves without a
 * memo, then expects the same from the overload that takes one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardBaseLights.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/ClassesReady.h"

namespace forward_base_lights_tests
{
class ForwardBaseLightsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        if (GetLightManagerPtr() == nullptr)
            CreateLightManager();
        // The device is a member of the fixture, so the global pointer set here has to be cleared
        // again in TearDown before the fixture goes away.
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The lights go while the recording device is still set. After this loop the light
        // pointers in active.lights dangle and must not be followed.
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        SetGfxDevice(nullptr);
    }
    void AddPointLight(float x)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("light", true, 0, "Transform", "Light", nullptr);
        m_Objects.push_back(go);
        Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        light.SetType(kLightTypePoint);
        light.SetRange(10.0f);
        light.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        go->GetTransformComponent()->SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        // The light is told of the move by hand, after the position is set; the base test later
        // reads that position back from orvix_4LightPosX0.
        light.OnTransformChanged();
        ActiveLight record = ActiveLight();
        record.light = &light;
        record.type = kLightTypePoint;
        // Every layer bit is set, so the mask does not exclude the test object on layer 0.
        record.cullingMask = 0xFFFFFFFFu;
        record.fade = 1.0f;
        active.lights.push_back(record);
    }
    Vector4f Builtin(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(LookupBuiltinVector(name, index));
        return device.GetBuiltinParamValues().GetVector(index);
    }

    RecordingGfxDevice device;
    ActiveLights active;
    std::vector<Orvix::GameObject*> m_Objects;
};

TEST_F(ForwardBaseLightsTest, TheFadedPixelLightLendsTheRestOfItselfToTheFirstVertexLight)
{
    for (int i = 0; i < 3; ++i)
        AddPointLight(2.0f + i);
    // Pairs of an index into active.lights and an intensity, brightest first. The lights stand at
    // x = 2, 3 and 4.
    const std::vector<ObjectLight> list = {{0, 5.0f}, {1, 4.0f}, {2, 3.0f}};
    ForwardLightsObject object;
    object.layer = 0;
    object.hasLights = true;
    object.worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    object.flags = 0;
    // Two pixel lights out of three: lights 0 and 1 are pixel lights and light 2 is left for the
    // vertices. Light 1, the last pixel light, also turns up in the first vertex slot.
    object.pixelLightCount = 2;
    object.deviceLightLimit = 8;
    object.ambient = nullptr;
    dynamic_array<uint8_t> blocks;
    ComputeForwardLightsForObject(blocks, list.data(), 3, active, object);
    // The block is read in place from the byte array, so blocks must stay alive and unchanged for
    // as long as this reference is used.
    const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(blocks.data());
    SetupForwardBaseLights(block, active);

    const float finalRed = active.lights[1].light->GetFinalColor().r;
    ASSERT_GT(finalRed, 0.0f);
    EXPECT_NEAR(finalRed * 0.50025f, Builtin("orvix_LightColor0").x, 1e-5f) << "entry 1 at x0.50025";
    EXPECT_EQ(active.lights[2].light->GetFinalColor().r, Builtin("orvix_LightColor1").x);
    EXPECT_EQ(0.0f, Builtin("orvix_LightColor2").x);
    // Slot x is light 1 at 2 + 1 = 3 and slot y is light 2 at 2 + 2 = 4.
    EXPECT_EQ(3.0f, Builtin("orvix_4LightPosX0").x);
    EXPECT_EQ(4.0f, Builtin("orvix_4LightPosX0").y);
    EXPECT_EQ(0.25f, Builtin("orvix_4LightAtten0").x) << "25 / range^2";
    EXPECT_EQ(1.0f, Builtin("orvix_4LightAtten0").z) << "empty slots";
    // Held by reference to the global state, so the check after the second set-up sees the keyword
    // as it is by then.
    const KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    EXPECT_TRUE(keywords.Has(FindShaderKeyword("VERTEXLIGHT_ON")));
    EXPECT_EQ(0.0f, Builtin("_LightColor0").x) << "no main light";

    // Without vertex lights the keyword goes off and the values stay.
    ForwardLightsBlock none = block;
    none.numPixelLights = 0;
    none.numVertexLights = 0;
    SetupForwardBaseLights(none, active);
    EXPECT_FALSE(keywords.Has(FindShaderKeyword("VERTEXLIGHT_ON")));
    EXPECT_EQ(3.0f, Builtin("orvix_4LightPosX0").x);
}

// The light texture is set once for a run of lights that share it, yet the
// global sheet always ends up holding the light's own texture as a plain set
// leaves it: after another texture, after an outside write, and after its
// companions were overwritten.
TEST_F(ForwardBaseLightsTest, AnAdditiveLightLeavesItsOwnTextureInTheGlobalSheet)
{
    // The two sizes differ so that the texel size, and not just the instance ID, can tell which
    // texture the sheet holds.
    Texture2D* cookies[2] = {Texture2D::Create(8, 8, Orvix::kTexFormatRGBA32, false, true),
                             Texture2D::Create(16, 16, Orvix::kTexFormatRGBA32, false, true)};
    ASSERT_NE(nullptr, cookies[0]);
    ASSERT_NE(nullptr, cookies[1]);
    for (Texture2D* cookie : cookies)
        cookie->ApplyFromScript(false, false);
    for (int i = 0; i < 2; ++i)
    {
        AddPointLight(1.0f + i);
        // AddPointLight made a point light; the type is changed in the component and in its record
        // so that the two agree.
        active.lights.back().light->SetType(kLightTypeSpot);
        active.lights.back().type = kLightTypeSpot;
        active.lights.back().light->SetCookie(cookies[i]->GetInstanceID());
        ASSERT_EQ(cookies[i]->GetInstanceID(), active.lights.back().light->GetLightTextureInstanceID());
    }
    const int name = FastPropertyName::Intern("_LightTexture0");
    Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    ShaderServices& shaders = GetShaderServices();
    // What a plain set leaves for each light.
    struct Left
    {
        int instanceID;
        Vector4f texelSize, st;
    } plain[2];
    for (int i = 0; i < 2; ++i)
    {
        SetupForwardAddLight(active.lights[i], 1.0f);
        const Glintor::SheetTexEnv& env = sheet.m_Textures.at(name);
        // The texel size and scale-offset are copied through their pointers, since later sets
        // write to the same sheet entry.
        plain[i] = {env.binding.m_TextureInstanceID, *env.texelSize, *env.st};
        ASSERT_EQ(cookies[i]->GetInstanceID(), plain[i].instanceID);
    }

    // One memo lives through the whole sequence below, so each step starts from what the steps
    // before it left there.
    ForwardLightTextureMemo memo;
    const auto expectLeft = [&](int light, const char* after) {
        SetupForwardAddLight(active.lights[light], 1.0f, memo);
        const Glintor::SheetTexEnv& env = sheet.m_Textures.at(name);
        EXPECT_EQ(plain[light].instanceID, env.binding.m_TextureInstanceID) << after;
        EXPECT_EQ(plain[light].texelSize, *env.texelSize) << after;
        EXPECT_EQ(plain[light].st, *env.st) << after;
    };
    expectLeft(0, "the first light");
    expectLeft(0, "the same light again");
    expectLeft(1, "the other light's texture");
    expectLeft(1, "the other light again");
    // The memo last saw light 1. If it relied on that alone, the next call would skip the set and
    // leave the first cookie in the sheet.
    shaders.SetPropertyTexture(shaders.GetGlobalProperties(), name, cookies[0]);
    expectLeft(1, "an outside write of the first texture");
    *sheet.m_Textures.at(name).texelSize = Vector4f(9.0f, 9.0f, 9.0f, 9.0f);
    expectLeft(1, "its companion overwritten");
    // With the entry gone, the lookup in expectLeft can succeed only if the set-up call puts it
    // back.
    sheet.m_Textures.erase(name);
    expectLeft(1, "the entry removed");
    expectLeft(0, "back to the first");
    for (Texture2D* cookie : cookies)
        DestroySingleObject(cookie);
}
}
