// Scripts queueing meshes through Graphics.DrawMesh and drawing through GL
// (the checks: Tests/Mono/Scripts/GraphicsDrawChecks.cs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceStats.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace graphics_draw_script_tests
{
using namespace MonoTest;

TEST(GraphicsDrawScripts, QueuedMeshesKeepTheirArgumentsWithOutOfRangeValuesMended)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    // The queue is shared by the whole scene, so entries left from before would upset the count
    // and the indices below.
    ClearFrameIntermediateRenderers();
    EXPECT_EQ("", CallStringProbe("GraphicsDrawChecks", "QueueMeshes")) << console.Text();
    // A reference to the live list, not a snapshot: the same variable shows it empty after the
    // frame.
    const IntermediateRenderers& list = GetSceneIntermediateRenderers();
    // Fatal on purpose, as the checks below index entries 0 to 3.
    ASSERT_EQ(4, list.GetCount()) << "no camera: every camera's list";
    std::vector<MeshIntermediateRenderer*> queued;
    for (int i = 0; i < list.GetCount(); ++i)
        queued.push_back(static_cast<MeshIntermediateRenderer*>(list.GetSceneNodes()[i].renderer));

    // Position and rotation, layer 40, submesh 5 of 2.
    EXPECT_EQ(0, queued[0]->GetLayer());
    EXPECT_EQ(0, list.GetSceneNodes()[0].layer);
    // Out-of-range values fall back to 0 and not to the nearest valid one: submesh 5 of 2 becomes
    // 0 rather than 1, just as layer 40 becomes 0.
    EXPECT_EQ(0, queued[0]->GetSubMeshIndex());
    // World bounds take in the transform, so their centre shows that the script's position
    // arrived.
    EXPECT_EQ(Vector3f(1.5f, 2.5f, 3.0f), queued[0]->GetWorldBounds().GetCenter());
    EXPECT_EQ(1, queued[0]->GetCastShadows());
    EXPECT_TRUE(queued[0]->GetReceiveShadows());
    ASSERT_NE(nullptr, queued[0]->GetMesh());
    EXPECT_EQ(2u, queued[0]->GetMesh()->GetSubMeshCount());

    // The matrix form, layer 3, submesh 1.
    EXPECT_EQ(3, queued[1]->GetLayer());
    EXPECT_EQ(1, queued[1]->GetSubMeshIndex());
    EXPECT_EQ(Vector3f(4.5f, 5.5f, 6.0f), queued[1]->GetWorldBounds().GetCenter());

    // No mesh: an empty box where the mesh would be.
    EXPECT_EQ(nullptr, queued[2]->GetMesh());
    EXPECT_EQ(Vector3f(7.0f, 8.0f, 9.0f), queued[2]->GetWorldBounds().GetCenter());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), queued[2]->GetWorldBounds().GetExtent());

    // Shadows off by the bool forms.
    EXPECT_EQ(0, queued[3]->GetCastShadows());
    EXPECT_FALSE(queued[3]->GetReceiveShadows());
    // Everything about the queued renderers is read before this frame, because running it empties
    // the list that holds them.
    PlayerRunFrameLoop(true, 1);
    EXPECT_EQ(0, list.GetCount()) << "the frame's end empties the list";
}

TEST(GraphicsDrawScripts, GLRefusesUnknownModesAndNestingPastItsStacks)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    EXPECT_EQ("", CallStringProbe("GraphicsDrawChecks", "GLRefusals")) << console.Text();
    // Opposite ends of the stack: a push when it is full and a pop when it is empty, each reported
    // once. The script's own result covers the remaining checks.
    EXPECT_EQ(1, console.Count("Matrix stack full depth reached")) << console.Text();
    EXPECT_EQ(1, console.Count("Matrix stack empty")) << console.Text();
}

// Gives the drawing tests a device from the base fixture, where the plain tests here launch the
// player themselves.
class GraphicsDrawScriptDeviceTest : public PlayerDeviceTest
{
protected:
    CapturedConsole console;
};

TEST_F(GraphicsDrawScriptDeviceTest, GLMatricesAndSwitchesReachTheDevice)
{
    // The script compares the device state itself, so its returned text is the whole verdict.
    EXPECT_EQ("", CallStringProbe("GraphicsDrawChecks", "GLDeviceState")) << console.Text();
}

TEST_F(GraphicsDrawScriptDeviceTest, ACameraRenderCallsOnRenderObjectOfEnabledScripts)
{
    EXPECT_EQ("", CallStringProbe("GraphicsDrawChecks", "RenderObjects")) << console.Text();
}

TEST_F(GraphicsDrawScriptDeviceTest, AQuadUnderLoadOrthoCoversTheMiddleHalfInItsColour)
{
    EXPECT_EQ("", CallStringProbe("GraphicsDrawChecks", "GLQuad")) << console.Text();
    const int size = 32;
    // Four bytes per pixel, row after row, so pixel (x, y) starts at (y * 32 + x) * 4.
    std::vector<uint8_t> rgba(size * size * 4);
    ASSERT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, size, size, rgba.data()));
    int wrong = 0;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const uint8_t* p = &rgba[(y * size + x) * 4];
            // The middle half runs from a quarter to three quarters of 32, which is 8 up to but
            // not including 24.
            const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
            const bool red = p[0] == 255 && p[1] == 0 && p[2] == 0;
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            // Inside must be pure red and outside pure black, so a quad one pixel too large or too
            // small fails as well. Alpha is not compared.
            if (inside ? !red : !black)
            {
                // Counts every wrong pixel but prints only the first four, so a quad that is
                // missing altogether doesn't flood the log with 256 failures.
                if (wrong++ < 4)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

TEST_F(GraphicsDrawScriptDeviceTest, DrawProceduralDrawsFromVertexNumbersAndRefusesUnknownTopologies)
{
    // The counter isn't assumed to start at zero, so the test compares it with its value before
    // the script.
    const int before = GetGfxDevice().GetFrameStats().GetDrawStats().calls;
    EXPECT_EQ("", CallStringProbe("GraphicsDrawChecks", "Procedural")) << console.Text();
    EXPECT_EQ(1, console.Count("Graphics.DrawProcedural: invalid topology")) << console.Text();
    EXPECT_EQ(before + 1, GetGfxDevice().GetFrameStats().GetDrawStats().calls) << "only the known topology is drawn";
    // The screen triangle covers every pixel.
    uint8_t pixel[4] = {};
    // Both ends and the middle of the diagonal of the 32 x 32 screen.
    for (int xy : {0, 15, 31})
    {
        ASSERT_TRUE(GetGfxDevice().CaptureScreenshot(xy, xy, 1, 1, pixel));
        EXPECT_EQ((std::vector<int>{0, 255, 0}), (std::vector<int>{pixel[0], pixel[1], pixel[2]})) << "pixel " << xy;
    }
}

TEST(GraphicsDrawScripts, ASkyboxKeepsTheMaterialScriptsGiveIt)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    EXPECT_EQ("", CallStringProbe("GraphicsDrawChecks", "SkyboxMaterial")) << console.Text();
}
}
