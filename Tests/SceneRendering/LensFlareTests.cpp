// Lens flares: slots and their reuse, the fade per camera, the sub-image
// layouts, and what a camera with a flare layer draws.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/SceneRendering/Effects/LensFlare.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace lens_flare_tests
{
// Checks lens flares from the manager's slots up to the drawn pixels. The slot tests drive
// FlareManager directly: a camera is added and made current, UpdateFlare describes a source, and
// Update moves that camera's visibility value for the slot. The drawing tests go through a Flare
// asset and a LensFlare component instead, and read the red channel, which the blue background
// leaves at 0. They register the flare shader under its name before rendering a frame.
Quaternionf LookDown()
{
    // Half of 90 degrees in radians: 90 * pi / 360 = 0.785, whose sine and cosine are both about
    // 0.707. The result turns forward from +z to -y.
    const float half = 90.0f * 3.14159265f / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

class LensFlareTest : public GroundAndCubePixelTest
{
protected:
    void TearDown() override
    {
        for (int handle : m_Handles)
            GetFlareManager().DeleteFlare(handle);
        GroundAndCubePixelTest::TearDown();
    }
    Flare& MakeFlare()
    {
        Flare* flare = static_cast<Flare*>(Object::CreateByClassID(ClassID_Flare, 0, kMemBaseObject, kCreateObjectDefault));
        flare->Reset();
        flare->OnCreatedOrLoaded(kAwakeDefault);
        KeepAsset(flare->GetInstanceID());
        flare->SetTexture(BuiltinTextures::GetWhiteTexture()->GetInstanceID());
        flare->SetUseFog(false);
        // Edits the element the new asset already has. White texture, no fog and no light colour
        // leave the red as set, so tests can expect exactly 255.
        FlareElement& element = flare->GetElements()[0];
        element.m_Color = ColorRGBAf(1, 0, 0, 1); // red over the blue background
        element.m_UseLightColor = false;
        element.m_Zoom = false;
        element.m_Size = 5.0f; // half of 5% of the depth: 0.5 units at 10
        flare->SetTextureLayout(2); // one image
        return *flare;
    }
    LensFlare& MakeSource(Flare& flare, const Vector3f& position)
    {
        Orvix::GameObject* go = MakeObject("flare", "LensFlare");
        go->GetTransform().SetPosition(position);
        LensFlare& source = *static_cast<LensFlare*>(go->QueryComponentExactClassID(ClassID_LensFlare));
        source.SetFlare(flare.GetInstanceID());
        m_Handles.push_back(source.GetHandle());
        return source;
    }
    static std::vector<int> Centre(const FramePixels& frame) { return frame.RGBA(kSize / 2, kSize / 2); }
    std::vector<int> m_Handles;
};

TEST_F(LensFlareTest, FreedSlotsAreReusedLowestFirstAndStartInvisible)
{
    FlareManager& manager = GetFlareManager();
    const int a = manager.AddFlare(), b = manager.AddFlare(), c = manager.AddFlare();
    m_Handles = {a, b, c};
    EXPECT_EQ(a + 1, b);
    EXPECT_EQ(b + 1, c);
    m_Camera = &MakeCamera(Vector3f(0, 10, 0), LookDown());
    manager.AddCamera(m_Camera);
    manager.UpdateFlare(a, nullptr, Vector3f(0, 0, 0), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 0u);
    GetCameraManager().SetCurrentCamera(m_Camera);
    manager.Update();
    // One Update at speed 3 brings a to full visibility, so the 0 read further down shows that
    // reuse resets the slot.
    EXPECT_FLOAT_EQ(1.0f, (*manager.GetVisibility(m_Camera))[static_cast<size_t>(a)]);
    // The slot c is freed first, yet a is handed out first: the lowest free number counts, not the
    // order of freeing. Both numbers come back into use, so m_Handles again lists only live slots
    // for TearDown.
    manager.DeleteFlare(c);
    manager.DeleteFlare(a);
    EXPECT_EQ(a, manager.AddFlare());
    EXPECT_FLOAT_EQ(0.0f, (*manager.GetVisibility(m_Camera))[static_cast<size_t>(a)]);
    EXPECT_EQ(c, manager.AddFlare());
    manager.RemoveCamera(m_Camera);
    EXPECT_EQ(nullptr, manager.GetVisibility(m_Camera));
}

// Without physics nothing occludes: on screen fades in at the fade speed,
// off screen fades out at half of it.
TEST_F(LensFlareTest, ASourceFadesInOnScreenAndOutAtHalfTheSpeedOffScreen)
{
    FlareManager& manager = GetFlareManager();
    const int h = manager.AddFlare();
    m_Handles = {h};
    m_Camera = &MakeCamera(Vector3f(0, 10, 0), LookDown());
    manager.AddCamera(m_Camera);
    GetCameraManager().SetCurrentCamera(m_Camera);
    const float dt = GetTimeManagerPtr() != nullptr ? GetTimeManagerPtr()->GetDeltaTime() : 1.0f;
    // Scaled by the frame time so that one Update adds speed * dt = 0.25. Two on-screen updates
    // give 0.5; one off screen takes away half a step, 0.125, and leaves 0.375.
    const float speed = 0.25f / dt;
    manager.UpdateFlare(h, nullptr, Vector3f(0, 0, 0), false, 1.0f, ColorRGBAf(1, 1, 1, 1), speed, 1u, 0u);
    // Points into the camera's visibility values, so no flare or camera should be added or removed
    // until the last read of v.
    const float* v = &(*manager.GetVisibility(m_Camera))[static_cast<size_t>(h)];
    manager.Update();
    EXPECT_FLOAT_EQ(0.25f, *v);
    manager.Update();
    EXPECT_FLOAT_EQ(0.5f, *v);
    manager.UpdateFlare(h, nullptr, Vector3f(50, 0, 0), false, 1.0f, ColorRGBAf(1, 1, 1, 1), speed, 1u, 0u);
    manager.Update();
    EXPECT_FLOAT_EQ(0.375f, *v) << "off screen";
    manager.RemoveCamera(m_Camera);
}

TEST(FlareLayout, SubImagesOfEachLayout)
{
    // Layout 0 has one full-width cell in v 0 to 0.5, then cells of 0.5 by 0.25: index 3 is the
    // third of these, first in the second row, so v starts at 0.5 + 0.25. Layout 3 has two
    // columns: index 5 is column 1, row 2, so v runs from 1 to 1.5, neither wrapped nor clamped.
    // Layout 4 is 3 by 3, with index 4 in the middle.
    struct Case
    {
        int layout, index;
        float u0, v0, u1, v1;
    } const cases[] = {
        {0, 0, 0.0f, 0.0f, 1.0f, 0.5f},      {0, 3, 0.0f, 0.75f, 0.5f, 1.0f},
        {1, 1, 0.0f, 0.5f, 0.5f, 0.75f},     {1, 4, 0.75f, 0.5f, 1.0f, 0.625f},
        {2, 0, 0.0f, 0.0f, 1.0f, 1.0f},      {3, 5, 0.5f, 1.0f, 1.0f, 1.5f},
        {4, 4, 1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3},
    };
    for (const Case& c : cases)
    {
        float u0, v0, u1, v1;
        FlareSubImage(c.layout, c.index, 0.0f, 0.0f, u0, v0, u1, v1);
        EXPECT_FLOAT_EQ(c.u0, u0) << c.layout << "/" << c.index;
        EXPECT_FLOAT_EQ(c.v0, v0) << c.layout << "/" << c.index;
        EXPECT_FLOAT_EQ(c.u1, u1) << c.layout << "/" << c.index;
        EXPECT_FLOAT_EQ(c.v1, v1) << c.layout << "/" << c.index;
    }
    float u0, v0, u1, v1;
    // The insets pull the edges inwards: u starts at 0 + 0.01 and v ends at 0.5 - 0.02 = 0.48.
    FlareSubImage(0, 0, 0.01f, 0.02f, u0, v0, u1, v1);
    EXPECT_FLOAT_EQ(0.01f, u0);
    EXPECT_FLOAT_EQ(0.48f, v1);
}

// A red flare over the point below the camera: only a camera with a flare
// layer whose mask shows the source's layer draws it.
TEST_F(LensFlareTest, OnlyACameraWithAFlareLayerDrawsTheSourcesItsMaskShows)
{
    Shader* shader = Shader::CreateFromText(EngineString(GameShaderText("DefaultResources/Internal-Flare.shader").c_str()));
    ASSERT_NE(nullptr, shader);
    KeepAsset(shader->GetInstanceID());
    UseScriptMapper().AddShader(shader->GetInstanceID(), "Hidden/Internal-Flare");
    StartFrameDump();
    m_Camera = &MakeCamera(Vector3f(0, 10, 0), LookDown());
    Flare& flare = MakeFlare();
    MakeSource(flare, Vector3f(0, 0, 0));

    EXPECT_EQ(0, Centre(RenderFrame())[0]) << "no flare layer";
    AddComponentsByName(m_Camera->GetGameObject(), "FlareLayer", nullptr);
    const FramePixels frame = RenderFrame();
    EXPECT_EQ(255, Centre(frame)[0]) << "the flare";
    EXPECT_EQ(0, frame.RGBA(kSize / 2 + 20, kSize / 2)[0]) << "outside the sprite";
    // Clears bit 0 only. The flare layer is still on the camera, so it is the mask that hides the
    // source.
    m_Camera->SetCullingMask(~1u);
    EXPECT_EQ(0, Centre(RenderFrame())[0]) << "layer 0 hidden";
}
// A directional source whose light travels up towards a camera looking down
// is drawn in the middle of the view; turned to travel down, it is behind.
TEST_F(LensFlareTest, ADirectionalFlareIsDrawnOppositeToTheWayItsLightTravels)
{
    Shader* shader = Shader::CreateFromText(EngineString(GameShaderText("DefaultResources/Internal-Flare.shader").c_str()));
    ASSERT_NE(nullptr, shader);
    KeepAsset(shader->GetInstanceID());
    UseScriptMapper().AddShader(shader->GetInstanceID(), "Hidden/Internal-Flare");
    StartFrameDump();
    m_Camera = &MakeCamera(Vector3f(0, 10, 0), LookDown());
    AddComponentsByName(m_Camera->GetGameObject(), "FlareLayer", nullptr);
    Flare& flare = MakeFlare();
    flare.GetElements()[0].m_Size = 50.0f; // the quad sits at twice the near plane
    // At (30, 0, 0) a flare placed by position would be far off centre, so red in the middle shows
    // that the direction places it.
    LensFlare& source = MakeSource(flare, Vector3f(30, 0, 0));
    source.GetGameObject().GetTransform().SetRotation(Inverse(LookDown())); // forward (0, 1, 0)
    source.SetDirectional(true);
    EXPECT_EQ(255, Centre(RenderFrame())[0]) << "towards the sun";
    source.GetGameObject().GetTransform().SetRotation(LookDown()); // forward (0, -1, 0)
    source.UpdateFlare();
    EXPECT_EQ(0, Centre(RenderFrame())[0]) << "the sun is behind";
}
} // namespace lens_flare_tests
