// A small skinned model of ours drawn by a camera through the forward loop
// and presented as the player presents frames: the dumped PNG frames show
// the bar where its bones put it, frame after frame.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"
#include "Tests/Common/FramePixels.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace skinned_mesh_pixel_tests
{
using Orvix::Material;

// 128 x 128: a camera at (0, 0, -5) looking down +z, cleared to blue; a sun
// shining along +z, flat ambient 0.2; the grey "Standard" material.
class SkinnedMeshPixelTest : public StandardPixelTest
{
protected:
    void SetUp() override
    {
        StandardPixelTest::SetUp();
        if (HasFatalFailure())
            return;
        UseFlatAmbientScene();
        MakeWhiteSun(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        m_Camera = &MakeCamera(Vector3f(0.0f, 0.0f, -5.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        m_Material = MakeGreyMaterial();
        StartFrameDump();
    }

    // A bar 0.5 wide from y = -1 to y = 1 facing the camera, three rows of
    // two vertices: the bottom row follows bone 0, the top row bone 1 and the
    // middle row both by half. Both bones sit at the origin.
    SkinnedMeshRenderer& MakeBar()
    {
        Mesh* mesh = Mesh::Create();
        KeepAsset(mesh->GetInstanceID());
        std::vector<Vector3f> positions, normals;
        std::vector<BoneInfluence> skin;
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 2; ++column)
            {
                positions.push_back(Vector3f(column == 0 ? -0.25f : 0.25f, row - 1.0f, 0.0f));
                normals.push_back(Vector3f(0.0f, 0.0f, -1.0f));
                BoneInfluence influence = {};
                influence.weight[0] = row == 1 ? 0.5f : 1.0f;
                influence.boneIndex[0] = row == 2 ? 1 : 0;
                influence.weight[1] = row == 1 ? 0.5f : 0.0f;
                influence.boneIndex[1] = 1;
                skin.push_back(influence);
            }
        }
        EXPECT_TRUE(mesh->SetVertices(positions.data(), 6));
        mesh->SetNormals(normals.data(), 6);
        // Both windings: the test reads colour, not culling.
        const uint32_t indices[24] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5, 0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
        EXPECT_TRUE(mesh->SetIndicesFromInts(0, indices, 24, kMeshTopologyTriangles));
        EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), 6));
        Matrix4x4f bindPoses[2];
        mesh->SetBindposes(bindPoses, 2);
        mesh->SetBoneNameHashes(std::vector<uint32_t>{1u, 2u});

        Orvix::GameObject* go = MakeObject("bar", "SkinnedMeshRenderer");
        SkinnedMeshRenderer& renderer =
            *static_cast<SkinnedMeshRenderer*>(go->QueryComponentExactClassID(ClassID_SkinnedMeshRenderer));
        m_Bone0 = &MakeObject("bone0")->GetTransform();
        m_Bone1 = &MakeObject("bone1")->GetTransform();
        renderer.SetBones({PPtr<Transform>(m_Bone0), PPtr<Transform>(m_Bone1)});
        renderer.SetMesh(mesh);
        renderer.SetQuality(2);
        renderer.SetMaterial(m_Material, 0);
        return renderer;
    }

    // One player frame: skin the visible renderers, render the camera, present.
    void RunFrame()
    {
        RunPreRenderUpdates();
        GetRendererServices().PrepareSkinnedMeshesForRendering();
        m_Camera->StandaloneRender(kRenderFlagSetRenderTarget);
        device->PresentFrame();
    }

    FramePixels ReadFrame(int index) { return ReadDumpedFrame(index); }

    // The pixel of the frame (rows top first) where a point of the plane z = 0 lands.
    static std::vector<int> At(const FramePixels& frame, float x, float y)
    {
        // 60 degrees of view over 128 pixels, 5 units away.
        const float pixelsPerUnit = (kSize / 2) / (5.0f * std::tan(30.0f * 3.14159265f / 180.0f));
        const int px = static_cast<int>(kSize / 2 + x * pixelsPerUnit);
        const int py = static_cast<int>(kSize / 2 - y * pixelsPerUnit);
        return frame.RGBA(px, py);
    }
    static bool IsBackground(const std::vector<int>& pixel) { return pixel[0] < 10 && pixel[1] < 10 && pixel[2] > 245; }
    static bool IsLitGrey(const std::vector<int>& pixel)
    {
        return pixel[0] > 100 && std::abs(pixel[0] - pixel[1]) < 3 && std::abs(pixel[0] - pixel[2]) < 3;
    }

    Camera* m_Camera = nullptr;
    Transform* m_Bone0 = nullptr;
    Transform* m_Bone1 = nullptr;
    PPtr<Material> m_Material;
};

TEST_F(SkinnedMeshPixelTest, TheBarBendsWithItsUpperBoneFromOneFrameToTheNext)
{
    MakeBar();
    RunFrame();
    // The upper bone turns a quarter to the left about the bar's middle.
    m_Bone1->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 3.14159265f / 2.0f));
    RunFrame();

    const FramePixels straight = ReadFrame(0);
    const FramePixels bent = ReadFrame(1);
    ASSERT_EQ(kSize, straight.width);
    ASSERT_EQ(kSize, bent.width);
    // Straight: the bar stands upright, nothing beside it.
    EXPECT_TRUE(IsLitGrey(At(straight, 0.0f, 0.7f))) << ::testing::PrintToString(At(straight, 0.0f, 0.7f));
    EXPECT_TRUE(IsLitGrey(At(straight, 0.0f, -0.7f)));
    EXPECT_TRUE(IsBackground(At(straight, -0.7f, 0.0f)));
    EXPECT_TRUE(IsBackground(At(straight, 0.7f, 0.0f)));
    // Bent: the lower half stays, the upper half lies to the left, the right stays empty.
    EXPECT_TRUE(IsLitGrey(At(bent, 0.0f, -0.7f)));
    EXPECT_TRUE(IsBackground(At(bent, 0.0f, 0.7f))) << ::testing::PrintToString(At(bent, 0.0f, 0.7f));
    EXPECT_TRUE(IsLitGrey(At(bent, -0.7f, 0.0f))) << ::testing::PrintToString(At(bent, -0.7f, 0.0f));
    EXPECT_TRUE(IsBackground(At(bent, 0.7f, 0.0f)));
    EXPECT_TRUE(IsBackground(At(bent, 1.5f, 1.5f)));
}
}
