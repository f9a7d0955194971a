// What the physics, cloth and particle shapes read of a mesh through the
// renderer services: packed positions, texture coordinates and submeshes,
// kept while the mesh is unchanged.
#include <gtest/gtest.h>

#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Meshes/Mesh/MeshObjectsFixture.h"

namespace mesh_collision_view_tests
{
// Adds one prepared mesh to the base fixture. Its UV sets, index lists and topologies all differ,
// so a view that mixes two of them up fails a test.
class MeshCollisionViewTest : public MeshObjectsTest
{
protected:
    // Four vertices; submesh 0 a triangle list, submesh 1 a strip; two UV sets.
    Mesh& MakeTwoSubmeshMesh()
    {
        Mesh& mesh = MakeMesh("Two");
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
        // EXPECT is used here because an ASSERT needs a function that returns void, and this one
        // returns the mesh.
        EXPECT_TRUE(mesh.SetVertices(positions, 4));
        const Vector2f uv0[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
        // Every x is 0.5, a value uv0 lacks. A view that handed out set 0 twice would read (1, 1)
        // at vertex 3 instead of (0.5, 0.75).
        const Vector2f uv1[4] = {Vector2f(0.5f, 0), Vector2f(0.5f, 0.25f), Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.75f)};
        mesh.SetUV(0, uv0, 4);
        mesh.SetUV(1, uv1, 4);
        mesh.SetSubMeshCount(2, false);
        // Out of ascending order on purpose: position 1 holds index 2, while the strip holds 1
        // there, so the two submeshes can be told apart.
        const uint32_t list[3] = {0, 2, 1};
        const uint32_t strip[4] = {0, 1, 2, 3};
        EXPECT_TRUE(mesh.SetIndicesFromInts(0, list, 3, kMeshTopologyTriangles));
        EXPECT_TRUE(mesh.SetIndicesFromInts(1, strip, 4, kMeshTopologyTriangleStrip));
        return mesh;
    }
};

TEST_F(MeshCollisionViewTest, TheViewHoldsPackedPositionsCoordinatesAndSubmeshes)
{
    Mesh& mesh = MakeTwoSubmeshMesh();
    MeshCollisionView view = {};
    // An ASSERT, since the checks below follow pointers that are filled in only when the call
    // succeeds.
    ASSERT_TRUE(GetRendererServices().GetMeshCollisionView(mesh, view));
    ASSERT_EQ(4u, view.vertexCount);
    ASSERT_NE(nullptr, view.vertices);
    // Reading the last vertex checks the packing as well as the values. If the positions were
    // still interleaved with the UVs, plain array indexing would land on other bytes by vertex 3.
    EXPECT_EQ(Vector3f(1, 1, 0), view.vertices[3]);
    ASSERT_NE(nullptr, view.uv0);
    ASSERT_NE(nullptr, view.uv1);
    EXPECT_EQ(Vector2f(1, 0), view.uv0[1]);
    EXPECT_EQ(Vector2f(0.5f, 0.75f), view.uv1[3]);
    EXPECT_EQ(nullptr, view.normals) << "the mesh has no normals";
    EXPECT_EQ(nullptr, view.colors) << "nor colours";
    EXPECT_TRUE(view.readable);
    EXPECT_FALSE(view.cookPerCollider);
    ASSERT_EQ(2u, view.submeshCount);
    EXPECT_EQ(int(kMeshTopologyTriangles), view.submeshes[0].topology);
    ASSERT_EQ(3u, view.submeshes[0].indexCount);
    EXPECT_EQ(2, view.submeshes[0].indices[1]);
    EXPECT_EQ(int(kMeshTopologyTriangleStrip), view.submeshes[1].topology);
    ASSERT_EQ(4u, view.submeshes[1].indexCount);
    EXPECT_EQ(3, view.submeshes[1].indices[3]);
}

TEST_F(MeshCollisionViewTest, TheViewHoldsTheMeshsNormalsAndColours)
{
    Mesh& mesh = MakeTwoSubmeshMesh();
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)};
    // The last colour has four different components, so swapped channels show up. The first three
    // would not reveal a wrong alpha, as theirs is always 255.
    const ColorRGBA32 colors[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255),
                                   ColorRGBA32(1, 2, 3, 4)};
    mesh.SetNormals(normals, 4);
    mesh.SetColors32(colors, 4);
    MeshCollisionView view = {};
    ASSERT_TRUE(GetRendererServices().GetMeshCollisionView(mesh, view));
    ASSERT_NE(nullptr, view.normals);
    ASSERT_NE(nullptr, view.colors);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(normals[i], view.normals[i]) << i;
        EXPECT_EQ(colors[i].r, view.colors[i].r) << i;
        EXPECT_EQ(colors[i].g, view.colors[i].g) << i;
        EXPECT_EQ(colors[i].b, view.colors[i].b) << i;
        EXPECT_EQ(colors[i].a, view.colors[i].a) << i;
    }
}

// Asking again about an unchanged mesh hands the same data; an edit, or a
// view of another mesh in between, gives the mesh's current data.
TEST_F(MeshCollisionViewTest, TheViewFollowsEditsAndSurvivesAViewOfAnotherMesh)
{
    Mesh& mesh = MakeTwoSubmeshMesh();
    Mesh& other = MakeMesh("Other");
    const Vector3f one[1] = {Vector3f(9, 9, 9)};
    ASSERT_TRUE(other.SetVertices(one, 1));
    RendererServices& services = GetRendererServices();
    // Two separate views are filled so that the pointers of both calls can be compared afterwards.
    MeshCollisionView first = {}, again = {};
    ASSERT_TRUE(services.GetMeshCollisionView(mesh, first));
    ASSERT_TRUE(services.GetMeshCollisionView(mesh, again));
    EXPECT_EQ(first.vertices, again.vertices) << "unchanged: not copied again";

    // Only z changes, and the count stays at four. Data kept on the strength of an equal vertex
    // count would still show z as 0 here.
    const Vector3f moved[4] = {Vector3f(0, 0, 5), Vector3f(1, 0, 5), Vector3f(0, 1, 5), Vector3f(1, 1, 5)};
    ASSERT_TRUE(mesh.SetVertices(moved, 4));
    MeshCollisionView edited = {};
    ASSERT_TRUE(services.GetMeshCollisionView(mesh, edited));
    EXPECT_EQ(Vector3f(1, 1, 5), edited.vertices[3]);

    MeshCollisionView view = {};
    ASSERT_TRUE(services.GetMeshCollisionView(other, view));
    ASSERT_EQ(1u, view.vertexCount);
    EXPECT_EQ(Vector3f(9, 9, 9), view.vertices[0]);
    // The previous view was of a mesh with two UV sets; none of that may show through for a mesh
    // that has none.
    EXPECT_EQ(nullptr, view.uv0);
    // The same view variable is filled again, so the count must go from 1 back to 4, and vertex 2
    // must have the edited z of 5, not the first z of 0.
    ASSERT_TRUE(services.GetMeshCollisionView(mesh, view));
    ASSERT_EQ(4u, view.vertexCount);
    EXPECT_EQ(Vector3f(0, 1, 5), view.vertices[2]);

    // This edit touches no vertex data. The first index goes from 0 to 3, so the kept data has to
    // notice index changes as well as vertex changes.
    const uint32_t list[3] = {3, 2, 1};
    ASSERT_TRUE(mesh.SetIndicesFromInts(0, list, 3, kMeshTopologyTriangles));
    ASSERT_TRUE(services.GetMeshCollisionView(mesh, view));
    EXPECT_EQ(3, view.submeshes[0].indices[0]) << "new indices are seen too";
}

TEST_F(MeshCollisionViewTest, AnEmptyMeshHasNoVerticesAndAnObjectThatIsNoMeshHasNoView)
{
    Mesh& empty = MakeMesh("Empty");
    MeshCollisionView view = {};
    // An empty mesh is still a mesh: the call succeeds with a count of 0 and null pointers.
    // Callers have to look at the count, not just at the result.
    ASSERT_TRUE(GetRendererServices().GetMeshCollisionView(empty, view));
    EXPECT_EQ(0u, view.vertexCount);
    EXPECT_EQ(nullptr, view.vertices);
    EXPECT_EQ(nullptr, view.uv0);

    Mesh& closed = MakeTwoSubmeshMesh();
    closed.SetIsReadable(false);
    // A mesh that is not readable also gets a view. The refusal is left to the caller, who finds
    // it in the readable flag.
    ASSERT_TRUE(GetRendererServices().GetMeshCollisionView(closed, view));
    EXPECT_FALSE(view.readable);

    Orvix::GameObject* go = CreateGameObjectWithComponents("NoMesh", true, 0, "Transform", nullptr);
    ASSERT_NE(nullptr, go);
    // False is kept for an object that is not a mesh at all, unlike the empty and the unreadable
    // mesh above.
    EXPECT_FALSE(GetRendererServices().GetMeshCollisionView(*go, view));
    DestroyGameObjectHierarchy(*go);
}

// What the cloth compares with the vertices it was built from: the count
// the mesh has now.
TEST_F(MeshCollisionViewTest, TheVertexCountIsTheMeshsCurrentOne)
{
    Mesh& mesh = MakeTwoSubmeshMesh();
    RendererServices& services = GetRendererServices();
    EXPECT_EQ(4u, services.GetMeshVertexCount(mesh));
    // The strip uses index 3, which a mesh of three vertices does not have, so the old contents
    // are cleared before the smaller vertex array is set.
    mesh.Clear(false);
    const Vector3f fewer[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(mesh.SetVertices(fewer, 3));
    EXPECT_EQ(3u, services.GetMeshVertexCount(mesh));

    Orvix::GameObject* go = CreateGameObjectWithComponents("NoMesh", true, 0, "Transform", nullptr);
    ASSERT_NE(nullptr, go);
    // The count has no separate way to report failure, so an object that is not a mesh counts as
    // having 0 vertices.
    EXPECT_EQ(0u, services.GetMeshVertexCount(*go));
    DestroyGameObjectHierarchy(*go);
}
}
