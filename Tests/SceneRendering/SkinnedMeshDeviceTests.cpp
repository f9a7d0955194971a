// A skinned renderer on the OpenGL ES device that offers skinning through
// transform feedback: the frame's skinning runs there and its vertex buffer
// holds what the CPU path gives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"
#include "Tests/SceneRendering/DeviceBufferReadBack.h"

namespace skinned_mesh_device_tests
{
// Skins a three-vertex mesh with two bones and compares the nine floats read back from the
// renderer's vertex buffer with positions worked out by hand. The fixture puts its own
// PlayerSettings into the manager context, and that setting together with the device capability
// flag picks the path. A skin binding of zero after the update shows that the device did the work,
// a non-zero one that a CPU job still holds the buffer. Each test makes the renderer visible
// before the update and invisible before it ends.
class SkinnedMeshDeviceTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        GLESDeviceTest::SetUp();
        // The manager found here goes back in TearDown, so later tests don't meet this fixture's
        // settings.
        m_Previous = GetManagerPtrFromContext(kPlayerSettingsIndex);
        m_Settings = static_cast<PlayerSettings*>(
            Object::CreateByClassID(ClassID_PlayerSettings, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kPlayerSettingsIndex, m_Settings);
    }
    void TearDown() override
    {
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        if (m_Mesh != nullptr)
            DestroyObjectWithChecks(m_Mesh);
        // The old manager returns to the context before m_Settings is destroyed; the other way
        // round the context would for a moment point at a dead object.
        SetManagerInContext(kPlayerSettingsIndex, m_Previous);
        DestroySingleObject(m_Settings);
        // The capabilities outlive the test, and a flag left on would carry over into later ones.
        GetGraphicsCaps().hasGPUSkinning = false;
        GLESDeviceTest::TearDown();
    }

    // Creates an object with a Transform and, if one is named, a second component; a null
    // component ends the argument list right after "Transform". The object is kept in m_Objects,
    // which TearDown destroys.
    Transform& MakeObject(const char* name, const char* component = nullptr)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents(name, true, 0, "Transform", component, nullptr);
        m_Objects.push_back(go);
        return go->GetTransform();
    }

    // A triangle: vertices 0 and 1 follow bone 0, vertex 2 bone 1; the
    // second bone is moved by (3, 0, 0).
    SkinnedMeshRenderer& MakeMovedTriangle()
    {
        // m_Mesh holds a single mesh for TearDown to destroy, so a test calls this once.
        m_Mesh = Mesh::Create();
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 2, 0)};
        EXPECT_TRUE(m_Mesh->SetVertices(positions, 3));
        const uint32_t indices[3] = {0, 1, 2};
        EXPECT_TRUE(m_Mesh->SetIndicesFromInts(0, indices, 3, kMeshTopologyTriangles));
        BoneInfluence skin[3] = {};
        for (int v = 0; v < 3; ++v)
        {
            skin[v].weight[0] = 1.0f;
            skin[v].boneIndex[0] = v == 2 ? 1 : 0;
        }
        EXPECT_TRUE(m_Mesh->SetBoneWeights(skin, 3));
        Matrix4x4f bindPoses[2];
        m_Mesh->SetBindposes(bindPoses, 2);
        Transform& object = MakeObject("skinned", "SkinnedMeshRenderer");
        SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(
            object.GetGameObject().QueryComponentExactClassID(ClassID_SkinnedMeshRenderer));
        Transform& bone0 = MakeObject("bone0");
        Transform& bone1 = MakeObject("bone1");
        bone1.SetPosition(Vector3f(3, 0, 0));
        renderer.SetBones({PPtr<Transform>(&bone0), PPtr<Transform>(&bone1)});
        renderer.SetMesh(m_Mesh);
        renderer.SetQuality(1);
        return renderer;
    }

    // The triangle, visible, after one frame's skinning with the device allowed to skin.
    SkinnedMeshRenderer& SkinTriangleOnDevice()
    {
        // Both switches are set before the update because they decide who skins; with the setting
        // off the CPU does it, as the last test shows.
        GetGraphicsCaps().hasGPUSkinning = true;
        m_Settings->gpuSkinning = true;
        SkinnedMeshRenderer& renderer = MakeMovedTriangle();
        renderer.RendererBecameVisible();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        return renderer;
    }

    PlayerSettings* m_Settings = nullptr;
    GameManager* m_Previous = nullptr;
    Mesh* m_Mesh = nullptr;

private:
    std::vector<Orvix::GameObject*> m_Objects;
};

// Three floats per vertex: 0 and 1 stay where bone 0 at the origin leaves them, and 2 goes from
// (0, 2, 0) by (3, 0, 0) to (3, 2, 0).
const std::vector<float> kMovedTriangle = {0, 0, 0, 1, 0, 0, 3, 2, 0};

void ExpectFloats(const std::vector<float>& expected, const std::vector<float>& actual)
{
    // A size mismatch ends this helper before the loop can index past the shorter vector; the
    // calling test still goes on.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << "float " << i;
}

TEST_F(SkinnedMeshDeviceTest, TheFramesSkinningRunsOnTheDeviceWhenItAndThePlayerSettingAllowIt)
{
    SkinnedMeshRenderer& renderer = SkinTriangleOnDevice();
    // No CPU job was queued: the device wrote the buffer itself.
    EXPECT_EQ(0, renderer.GetSkinBinding());
    ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
    ExpectFloats(kMovedTriangle, ReadBackFloats(renderer.GetSkinnedVertexBuffer(), 9));
    renderer.RendererBecameInvisible();
}

TEST_F(SkinnedMeshDeviceTest, TheDeviceSkinsWithTheMeshsCurrentWeights)
{
    SkinnedMeshRenderer& renderer = SkinTriangleOnDevice();
    // Checking the first result shows that the buffer held the old skinning, so the second check
    // can pass only if the update wrote it again.
    ExpectFloats(kMovedTriangle, ReadBackFloats(renderer.GetSkinnedVertexBuffer(), 9));
    // Vertex 1 moves over to bone 1.
    BoneInfluence skin[3] = {};
    for (int v = 0; v < 3; ++v)
    {
        skin[v].weight[0] = 1.0f;
        skin[v].boneIndex[0] = v == 0 ? 0 : 1;
    }
    // Only the weights change while bones and positions stay, so vertex 1 goes from x = 1 to 1 + 3
    // = 4.
    ASSERT_TRUE(m_Mesh->SetBoneWeights(skin, 3));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    ExpectFloats({0, 0, 0, 4, 0, 0, 3, 2, 0}, ReadBackFloats(renderer.GetSkinnedVertexBuffer(), 9));
    renderer.RendererBecameInvisible();
}

TEST_F(SkinnedMeshDeviceTest, WithoutThePlayerSettingTheCPUSkinsIntoTheSameBuffer)
{
    GetGraphicsCaps().hasGPUSkinning = true;
    // The capability stays on, so the setting alone turns the device path off.
    m_Settings->gpuSkinning = false;
    SkinnedMeshRenderer& renderer = MakeMovedTriangle();
    renderer.RendererBecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    EXPECT_NE(0, renderer.GetSkinBinding());
    renderer.RendererBecameInvisible();
    // Releasing ends the job's write of the buffer.
    VertexInputBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexInputVertex);
    renderer.Render(0, bindings);
    EXPECT_EQ(0, renderer.GetSkinBinding());
    ExpectFloats(kMovedTriangle, ReadBackFloats(renderer.GetSkinnedVertexBuffer(), 9));
}
}
