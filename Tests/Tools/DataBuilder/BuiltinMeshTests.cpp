// The built-in meshes the builder generates, read back as the player reads
// the default resources: counts, bounds, outward normals, winding that agrees
// with the normals, UVs inside [0, 1], and closed shapes without holes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Scene/GameObject/Primitives.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace builtin_mesh_tests
{
using namespace data_builder_test_support;

namespace
{
const char kDefaultResources[] = "library/orvix default resources";

struct BuiltinMeshCase
{
    const char* row;
    int64_t localID;
    const char* name;
    int vertexCount;       // 0: not fixed by the shape
    uint32_t indexCount;   // 0: not fixed by the shape
    Vector3f min, max;
    bool closed;           // a solid: every edge shared by two triangles, normals leave the centre
    Vector3f facing;       // the one normal of a flat shape
};

const float kIcoExtent = 0.5f * 1.61803398875f / std::sqrt(1.0f + 1.61803398875f * 1.61803398875f);

const BuiltinMeshCase kCases[] = {
    {"Cube.fbx", 10202, "Cube", 24, 36, Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f), true, Vector3f()},
    {"Quad.fbx", 10210, "Quad", 4, 6, Vector3f(-0.5f, -0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f), false,
     Vector3f(0, 0, -1)},
    {"New-Plane.fbx", 10209, "Plane", 121, 600, Vector3f(-5, 0, -5), Vector3f(5, 0, 5), false, Vector3f(0, 1, 0)},
    {"Plane.fbx", 10204, "Plane", 121, 600, Vector3f(-5, 0, -5), Vector3f(5, 0, 5), false, Vector3f(0, 1, 0)},
    {"New-Sphere.fbx", 10207, "Sphere", 0, 0, Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f), true,
     Vector3f()},
    {"Sphere.fbx", 10200, "Sphere", 0, 0, Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f), true, Vector3f()},
    {"New-Capsule.fbx", 10208, "Capsule", 0, 0, Vector3f(-0.5f, -1, -0.5f), Vector3f(0.5f, 1, 0.5f), true, Vector3f()},
    {"Capsule.fbx", 10205, "Capsule", 0, 0, Vector3f(-0.5f, -1, -0.5f), Vector3f(0.5f, 1, 0.5f), true, Vector3f()},
    {"New-Cylinder.fbx", 10206, "Cylinder", 0, 0, Vector3f(-0.5f, -1, -0.5f), Vector3f(0.5f, 1, 0.5f), true,
     Vector3f()},
    {"Cylinder.fbx", 10203, "Cylinder", 0, 0, Vector3f(-0.5f, -1, -0.5f), Vector3f(0.5f, 1, 0.5f), true, Vector3f()},
    {"icosahedron.fbx", 10212, "icosahedron", 12, 60, Vector3f(-kIcoExtent, -kIcoExtent, -kIcoExtent),
     Vector3f(kIcoExtent, kIcoExtent, kIcoExtent), true, Vector3f()},
    {"icosphere.fbx", 10211, "icosphere", 42, 240, Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f), true,
     Vector3f()},
    {"pyramid.fbx", 10213, "pyramid", 5, 18, Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f), true,
     Vector3f()},
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

// A position rounded so that split vertices of one corner compare equal.
std::tuple<long, long, long> Key(const Vector3f& p)
{
    return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
}

class BuiltinMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Project.Write("ProjectSettings.json", MinimalProjectSettings());
        m_Project.Write("Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A"}]})");
        EngineString error;
        ASSERT_TRUE(m_Project.Build(error)) << error.c_str();
    }

    // Reads each case's mesh as the player does and runs `check` on it.
    void ForEachMesh(void (*check)(Mesh& mesh, const BuiltinMeshCase& c))
    {
        DataView view(m_Project.Data());
        for (const BuiltinMeshCase& c : kCases)
        {
            SCOPED_TRACE(c.row);
            Mesh* mesh = ObjectCast<Mesh>(view.Read(kDefaultResources, c.localID));
            ASSERT_NE(nullptr, mesh);
            check(*mesh, c);
        }
    }

    SourceProject m_Project;
};

TEST_F(BuiltinMeshTest, EveryMeshRowIsWrittenAtItsLocalID)
{
    DataView view(m_Project.Data());
    std::map<int64_t, int> stored;
    for (const std::pair<int64_t, int>& entry : view.List(kDefaultResources))
        stored[entry.first] = entry.second;
    for (const BuiltinMeshCase& c : kCases)
        EXPECT_EQ(ClassID_Mesh, stored[c.localID]) << c.row;
}

void CheckShape(Mesh& mesh, const BuiltinMeshCase& c)
{
    EXPECT_STREQ(c.name, mesh.GetName());
    EXPECT_TRUE(mesh.GetIsReadable());
    const int count = mesh.GetVertexCount();
    if (c.vertexCount != 0)
    {
        EXPECT_EQ(c.vertexCount, count);
    }
    ASSERT_EQ(1u, mesh.GetSubMeshCount());
    EXPECT_EQ(kMeshTopologyTriangles, mesh.GetSubMesh(0).topology);
    if (c.indexCount != 0)
    {
        EXPECT_EQ(c.indexCount, mesh.GetTotalIndexCount());
    }
    const uint32_t wanted = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                            (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTangent);
    EXPECT_EQ(wanted, mesh.GetChannelMask() & wanted);

    ExpectNear(c.min, mesh.GetLocalAABB().GetMin(), "bounds min");
    ExpectNear(c.max, mesh.GetLocalAABB().GetMax(), "bounds max");
    ExpectNear(c.min, mesh.GetSubMesh(0).localAABB.GetMin(), "submesh bounds min");
    const Vector3f centre = (c.min + c.max) * 0.5f;

    std::vector<Vector3f> positions(count), normals(count);
    std::vector<float> uvs(count * 2);
    mesh.ExtractVertices(positions.data());
    mesh.ExtractNormals(normals.data());
    mesh.ExtractUV(0, uvs.data(), 2);
    for (int v = 0; v < count; ++v)
    {
        EXPECT_NEAR(1.0f, Magnitude(normals[v]), 1e-4f) << "vertex " << v;
        if (c.closed)
        {
            EXPECT_GT(Dot(normals[v], positions[v] - centre), 0.0f) << "vertex " << v << " faces inward";
        }
        else
        {
            ExpectNear(c.facing, normals[v], "facing");
        }
        EXPECT_TRUE(uvs[2 * v] >= 0.0f && uvs[2 * v] <= 1.0f) << "vertex " << v << " u " << uvs[2 * v];
        EXPECT_TRUE(uvs[2 * v + 1] >= 0.0f && uvs[2 * v + 1] <= 1.0f) << "vertex " << v << " v " << uvs[2 * v + 1];
    }

    std::vector<uint32_t> triangles;
    mesh.GetTriangles(triangles);
    ASSERT_EQ(0u, triangles.size() % 3);
    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long> >, int> edges;
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        const uint32_t corner[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        const Vector3f face = Cross(positions[corner[1]] - positions[corner[0]],
                                    positions[corner[2]] - positions[corner[0]]);
        ASSERT_GT(Magnitude(face), 1e-6f) << "triangle " << t / 3 << " has no area";
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GT(Dot(face, normals[corner[k]]), 0.0f) << "triangle " << t / 3 << " winds against its normals";
            ++edges[std::make_pair(Key(positions[corner[k]]), Key(positions[corner[(k + 1) % 3]]))];
        }
    }
    if (!c.closed)
        return;
    for (const auto& edge : edges)
    {
        EXPECT_EQ(1, edge.second) << "an edge used twice in one direction";
        EXPECT_EQ(1, edges.count(std::make_pair(edge.first.second, edge.first.first)))
            << "an edge without its neighbour: the surface has a hole";
    }
}

// Faces do not share vertices, so each keeps its own normal and UVs.
TEST_F(BuiltinMeshTest, CubeHasFourVerticesForEachFacing)
{
    DataView view(m_Project.Data());
    Mesh* mesh = ObjectCast<Mesh>(view.Read(kDefaultResources, 10202));
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(24, mesh->GetVertexCount());
    std::vector<Vector3f> normals(24);
    mesh->ExtractNormals(normals.data());
    std::map<std::tuple<long, long, long>, int> perFacing;
    for (const Vector3f& n : normals)
        ++perFacing[Key(n)];
    EXPECT_EQ(6u, perFacing.size());
    for (const auto& facing : perFacing)
        EXPECT_EQ(4, facing.second);
}

// Tangents are unit, lie in the surface and carry the side of the bitangent.
void CheckTangents(Mesh& mesh, const BuiltinMeshCase&)
{
    const int count = mesh.GetVertexCount();
    std::vector<Vector3f> normals(count);
    mesh.ExtractNormals(normals.data());
    const VertexChannelIterator tangents = mesh.GetChannelIterator(kShaderChannelTangent, kChannelFormatFloat, 4);
    ASSERT_NE(nullptr, tangents.pointer);
    for (int v = 0; v < count; ++v)
    {
        Vector4f t;
        memcpy(&t, tangents.At(v), sizeof(t));
        const Vector3f direction(t.x, t.y, t.z);
        EXPECT_NEAR(1.0f, Magnitude(direction), 1e-4f) << "vertex " << v;
        EXPECT_NEAR(0.0f, Dot(direction, normals[v]), 1e-4f) << "vertex " << v;
        EXPECT_EQ(1.0f, std::fabs(t.w)) << "vertex " << v;
    }
}
}

TEST_F(BuiltinMeshTest, ShapesAreWhole)
{
    ForEachMesh(CheckShape);
}

TEST_F(BuiltinMeshTest, TangentsLieInTheSurface)
{
    ForEachMesh(CheckTangents);
}
// The player's path: the built-in table over the written file gives
// CreatePrimitive its mesh.
TEST_F(BuiltinMeshTest, APrimitiveCubeGetsTheGeneratedMesh)
{
    {
        DataView view(m_Project.Data());
        InitializeBuiltinResources(); // instance IDs of the view's file
        Orvix::GameObject* cube = CreatePrimitive(kPrimitiveCube);
        ASSERT_NE(nullptr, cube);
        MeshFilter* filter = static_cast<MeshFilter*>(cube->QueryComponentExactClassID(ClassID_MeshFilter));
        Mesh* mesh = filter != nullptr ? filter->GetMeshPPtr().Dereference() : nullptr;
        EXPECT_NE(nullptr, mesh);
        if (mesh != nullptr)
        {
            EXPECT_EQ(24, mesh->GetVertexCount());
            ExpectNear(Vector3f(1, 1, 1), mesh->GetLocalAABB().GetExtent() * 2.0f, "bounds size");
            ExpectNear(Vector3f(0, 0, 0), mesh->GetLocalAABB().GetCenter(), "bounds centre");
        }
        DestroyObjectWithChecks(cube);
    }
    InitializeBuiltinResources(); // back to the process's own manager
}
}
