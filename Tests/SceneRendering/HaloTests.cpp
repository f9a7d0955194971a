// Halos: the manager's handles, which halos a camera draws, and lights'
// halos reaching the manager.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/SceneRendering/Effects/Halo.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace halo_tests
{
// Puts a fresh halo manager in the engine's manager slot for each test, then checks it directly
// through its handles, through the pixels a camera renders, and through a light that adds and
// removes its own halo. The fixture restores the previous manager afterwards, so the slot is
// shared state that must be set before any halo is made and handed back after the scene is torn
// down. Only the rendering test needs the halo shader, so it loads that itself.
Quaternionf LookDown()
{
    // A quaternion takes half the rotation angle, hence 360 and not 180: 90 degrees gives 0.785
    // radians, and sine and cosine are both about 0.707. The turn about x takes forward (+z) to
    // down (-y).
    const float half = 90.0f * 3.14159265f / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

class HaloTest : public GroundAndCubePixelTest
{
protected:
    // A fatal failure in the base SetUp returns before the manager exists, leaving m_Manager null
    // for TearDown to test.
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Manager = static_cast<HaloManager*>(
            Object::CreateByClassID(ClassID_HaloManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Previous = GetManagerPtrFromContext(kHaloManagerIndex);
        SetManagerInContext(kHaloManagerIndex, m_Manager);
        m_Manager->OnCreatedOrLoaded(kAwakeDefault);
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
        {
            // The base goes first, with the manager still in its slot, so whatever it destroys can
            // still reach the manager. The slot is then restored before the manager is destroyed,
            // so it never holds a dead pointer.
            GroundAndCubePixelTest::TearDown();
            m_Manager->MainThreadCleanup();
            SetManagerInContext(kHaloManagerIndex, m_Previous);
            DestroySingleObject(m_Manager);
            return;
        }
        GroundAndCubePixelTest::TearDown();
    }
    void LoadHaloShader()
    {
        Shader* shader = Shader::CreateFromText(EngineString(GameShaderText("DefaultResources/Internal-Halo.shader").c_str()));
        ASSERT_NE(nullptr, shader);
        KeepAsset(shader->GetInstanceID());
        // Registers the shader under the name it is looked up by.
        UseScriptMapper().AddShader(shader->GetInstanceID(), "Hidden/Internal-Halo");
        // The falloff the render settings give the shader from the built-in resources.
        ShaderServices& shaders = GetShaderServices();
        shaders.SetPropertyTexture(shaders.GetGlobalProperties(), FastPropertyName::Intern("_HaloFalloff"),
                                   BuiltinTextures::GetHaloTexture());
    }
    // Reads the middle row, dx pixels to the right of the image centre.
    static std::vector<int> Centre(const FramePixels& frame, int dx = 0)
    {
        return frame.RGBA(kSize / 2 + dx, kSize / 2);
    }
    // Owned by the fixture and destroyed in TearDown; m_Previous is only kept to be put back.
    HaloManager* m_Manager = nullptr;
    GameManager* m_Previous = nullptr;
};

TEST_F(HaloTest, HandlesGrowAlongTheListAndTheLastIsGivenOutAgain)
{
    EXPECT_EQ(1, m_Manager->AddHalo());
    EXPECT_EQ(2, m_Manager->AddHalo());
    EXPECT_EQ(3, m_Manager->AddHalo());
    m_Manager->DeleteHalo(3);
    EXPECT_EQ(3, m_Manager->AddHalo());
    // Leaves handles 2 and 3. The freed 1 is not reused: the next handle is 4, one past the last
    // in the list. Handle 42 was never given out, and deleting or updating it must change nothing.
    m_Manager->DeleteHalo(1);
    m_Manager->DeleteHalo(42);
    m_Manager->UpdateHalo(42, Vector3f(1, 1, 1), ColorRGBA32(1, 2, 3, 4), 9.0f, 1u);
    ASSERT_EQ(2u, m_Manager->GetHalos().size());
    EXPECT_EQ(2, m_Manager->GetHalos()[0].handle);
    EXPECT_EQ(3, m_Manager->GetHalos()[1].handle);
    EXPECT_EQ(4, m_Manager->AddHalo());
    // Handle 3 sits at index 1 by now, so an update has to find its entry by handle and not by
    // position.
    m_Manager->UpdateHalo(3, Vector3f(1, 2, 3), ColorRGBA32(10, 20, 30, 40), 2.5f, 8u);
    EXPECT_FLOAT_EQ(2.5f, m_Manager->GetHalos()[1].size);
    EXPECT_EQ(8u, m_Manager->GetHalos()[1].layerMask);
}

TEST_F(HaloTest, TheManagerDrawsAtTheStartOfTheTransparentQueues)
{
    // Stays -1 if the manager is not among the renderables, which fails the check below.
    int queue = -1;
    for (const auto& entry : GetCameraManager().GetRenderables())
        if (entry.second == m_Manager)
            queue = entry.first;
    EXPECT_EQ(3000, queue);
}

// A white halo of radius 1 at the origin under a camera 10 above, on the
// blue background: red appears only where the halo is, and only for cameras
// whose culling mask holds its layer and that are at least its radius away.
TEST_F(HaloTest, ACameraDrawsTheHalosItsMaskHoldsAndNoneCloserThanTheirRadius)
{
    LoadHaloShader();
    StartFrameDump();
    m_Camera = &MakeCamera(Vector3f(0, 10, 0), LookDown());
    Orvix::GameObject* go = MakeObject("glow", "Halo");
    Halo& halo = *static_cast<Halo*>(go->QueryComponentExactClassID(ClassID_Halo));
    halo.SetColor(ColorRGBA32(255, 255, 255, 255));
    halo.SetSize(1.0f);
    halo.UpdateHalo();
    // Handles start at 1, so 0 means the halo was not added to the manager.
    ASSERT_NE(0, halo.GetHandle());

    const FramePixels lit = RenderFrame();
    EXPECT_GT(Centre(lit)[0], 150) << "the halo's centre";
    EXPECT_EQ(0, Centre(lit, kSize / 2 - 2)[0]) << "far outside the radius";

    // Clears bit 0 alone, leaving the other layers visible. The full mask is restored afterwards
    // so that only distance can hide the halo in the next step.
    m_Camera->SetCullingMask(~1u);
    EXPECT_EQ(0, Centre(RenderFrame())[0]) << "layer 0 is not drawn";
    m_Camera->SetCullingMask(~0u);

    // The camera is at height 10, so the distance is 0.5, less than the radius of 1. UpdateHalo is
    // not called here: the render itself has to pick up the new position.
    go->GetTransform().SetPosition(Vector3f(0, 9.5f, 0));
    EXPECT_EQ(0, Centre(RenderFrame())[0]) << "nearer than the radius";

    halo.SetEnabled(false);
    EXPECT_TRUE(m_Manager->GetHalos().empty());
}

TEST_F(HaloTest, ALightsHaloFollowsItsSwitch)
{
    Light& light = MakeWhiteSun(Quaternionf::identity());
    light.SetType(kLightTypePoint);
    light.SetRange(4.0f);
    light.SetDrawHalo(true);
    // No frame is rendered in this test, so the switch alone must add the halo and, below, remove
    // it.
    ASSERT_EQ(1u, m_Manager->GetHalos().size());
    EXPECT_GT(m_Manager->GetHalos()[0].size, 0.0f);
    light.SetDrawHalo(false);
    EXPECT_TRUE(m_Manager->GetHalos().empty());
}
} // namespace halo_tests
