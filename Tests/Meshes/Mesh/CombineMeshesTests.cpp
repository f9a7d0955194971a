/*
 * Combines small meshes built in code and compares the target's vertices, indices, submeshes,
 * bounds and console messages with values worked out by hand, or with a second mesh built step by
 * step. The fixture makes the target and the sources and destroys them after each test; a test
 * wraps sources and matrices in instance records and passes them to CombineMeshes, or to
 * CombineMeshVertices and CombineMeshIndices. Several tests combine into the same target again and
 * again, so each combination has to replace what the last one left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh/CombineMeshes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace combine_meshes_tests
{
// Meshes made from code and destroyed with the test.
class CombineMeshesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // The target comes from NewMesh like the sources, so TearDown destroys it with them and
        // needs no case of its own.
        m_Target = NewMesh("Target");
    }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyObjectWithChecks(mesh);
    }

    Mesh* NewMesh(const char* name)
    {
        Mesh* mesh = Mesh::Create();
        mesh->SetName(name);
        // The mesh is listed before the caller gets it, so it is destroyed even when the test
        // stops halfway.
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // A unit quad in the x-y plane with normals (0, 0, 1) and two triangles.
    Mesh* Quad(const char* name)
    {
        Mesh* mesh = NewMesh(name);
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
        const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        // Both triangles run counter-clockwise seen from +z. The tests below expect these six
        // numbers, shifted by the vertices that come before the quad.
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // nothing.
        EXPECT_TRUE(mesh->SetVertices(positions, 4));
        mesh->SetNormals(normals, 4);
        EXPECT_TRUE(mesh->SetIndicesFromInts(0, indices, 6, kMeshTopologyTriangles));
        return mesh;
    }

    // A mesh of these positions and one submesh of these indices.
    Mesh* Indexed(const char* name, const Vector3f* positions, uint32_t vertexCount, const uint32_t* indices,
                  uint32_t indexCount, MeshTopology topology)
    {
        Mesh* mesh = NewMesh(name);
        // The vertices go in before the indices, since the indices are checked against the vertex
        // count.
        EXPECT_TRUE(mesh->SetVertices(positions, vertexCount));
        EXPECT_TRUE(mesh->SetIndicesFromInts(0, indices, indexCount, topology));
        return mesh;
    }

    // Without a matrix the instance keeps its source positions. The submesh index and the other
    // fields stay at the record's defaults until a test sets them.
    static CombineInstanceRecord Instance(Mesh* mesh, const Matrix4x4f& transform = Matrix4x4f())
    {
        CombineInstanceRecord record;
        record.mesh = mesh;
        record.transform = transform;
        return record;
    }

    // A negative factor mirrors, which is how the tests get a matrix that turns the winding round.
    static Matrix4x4f Scale(float x, float y, float z)
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(x, y, z));
        return m;
    }

    Mesh& target() { return *m_Target; }

private:
    Mesh* m_Target = nullptr;
    std::vector<Mesh*> m_Meshes;
};

// A mirror would leave the triangles facing the wrong way, so the indices of a mirrored instance
// are written in reverse to make up for it.
TEST_F(CombineMeshesTest, MirroredSecondQuadIsOffsetAndReversed)
{
    Mesh* a = Quad("A");
    Mesh* b = Quad("B");
    ASSERT_TRUE(CombineMeshes({Instance(a), Instance(b, Scale(-1, 1, 1))}, target(), true, true));
    EXPECT_EQ(8, target().GetVertexCount());
    // The combination keeps the target's own name.
    EXPECT_STREQ("Target", target().GetName());
    ASSERT_EQ(1u, target().GetSubMeshCount());
    std::vector<uint32_t> indices;
    target().GetIndices(0, indices);
    // The second quad's indices, shifted by 4, are 4 5 6 4 6 7. Read from the end they are 7 6 4 6
    // 5 4, which keeps the same two triangles and turns each one round.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 7, 6, 4, 6, 5, 4}), indices);
    std::vector<Vector3f> positions(8);
    target().ExtractVertices(positions.data());
    // Vertex 5 is the second quad's vertex 1, (1, 0, 0), mirrored in x; vertex 2 belongs to the
    // first quad and stays where it was.
    EXPECT_EQ(Vector3f(-1, 0, 0), positions[5]);
    EXPECT_EQ(Vector3f(1, 1, 0), positions[2]);
}

TEST_F(CombineMeshesTest, WithoutMergingEachInstanceHasItsSubmeshAndSkippedOnesVanish)
{
    Mesh* a = Quad("A");
    Mesh* b = Quad("B");
    // The quad has a single submesh, so index 3 names one that does not exist.
    CombineInstanceRecord badSubmesh = Instance(b);
    badSubmesh.subMeshIndex = 3;
    CapturedConsole console;
    // The call still succeeds: unusable instances are reported and passed over, and the rest are
    // combined.
    ASSERT_TRUE(CombineMeshes({Instance(a), badSubmesh, Instance(nullptr), Instance(b)}, target(), false, false));
    EXPECT_TRUE(console.Contains("Submesh index 3 is invalid for mesh B."));
    EXPECT_TRUE(console.Contains("Combine mesh instance 2 is null."));
    // Two submeshes for four instances: a skipped one leaves no empty submesh in its place.
    ASSERT_EQ(2u, target().GetSubMeshCount());
    std::vector<uint32_t> indices;
    target().GetIndices(1, indices);
    // The last quad starts at vertex 4, so the skipped instances added no vertices either.
    EXPECT_EQ((std::vector<uint32_t>{4, 5, 6, 4, 6, 7}), indices);
}

// The same four instances are combined twice: apart, where each keeps its own topology, and
// merged, where only triangles can go into the single list.
TEST_F(CombineMeshesTest, LinesAndPointsKeepTheirOwnSubmeshApartAndAreNamedWhenMergedAway)
{
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    const uint32_t outline[8] = {0, 1, 1, 2, 2, 3, 3, 0};
    const uint32_t dots[3] = {3, 1, 2};
    Mesh* quad = Quad("Quad");
    Mesh* lines = Indexed("Outline", corners, 4, outline, 8, kMeshTopologyLines);
    // The line strip takes just the first four numbers of the outline, 0 1 1 2.
    Mesh* strip = Indexed("Trace", corners, 4, outline, 4, kMeshTopologyLineStrip);
    Mesh* points = Indexed("Dots", corners, 4, dots, 3, kMeshTopologyPoints);
    // A mirror reverses triangles only: lines and points have no winding.
    const std::vector<CombineInstanceRecord> instances = {Instance(quad), Instance(lines, Scale(-1, 1, 1)),
                                                          Instance(strip), Instance(points)};
    {
        CapturedConsole console;
        ASSERT_TRUE(CombineMeshes(instances, target(), false, true));
        EXPECT_EQ("", console.Text());
        // Four vertices from each of the four meshes.
        EXPECT_EQ(16, target().GetVertexCount());
        ASSERT_EQ(4u, target().GetSubMeshCount());
        struct Expected
        {
            int topology;
            std::vector<uint32_t> indices;
        };
        // The sources start at vertices 0, 4, 8 and 12. The outline keeps its order although its
        // matrix mirrors, and the dots 3 1 2 become 15 13 14.
        const Expected expected[4] = {
            {kMeshTopologyTriangles, {0, 1, 2, 0, 2, 3}},
            {kMeshTopologyLines, {4, 5, 5, 6, 6, 7, 7, 4}},
            {kMeshTopologyLineStrip, {8, 9, 9, 10}},
            {kMeshTopologyPoints, {15, 13, 14}},
        };
        for (size_t j = 0; j < 4; ++j)
        {
            std::vector<uint32_t> indices;
            target().GetIndices(j, indices);
            EXPECT_EQ(expected[j].topology, target().GetSubMesh(j).topology) << j;
            EXPECT_EQ(expected[j].indices, indices) << j;
        }
        // The dots leave out their own vertex 0, so the range runs from 13 to 15 and not from 12.
        EXPECT_EQ(13u, target().GetSubMesh(3).firstVertex);
        EXPECT_EQ(3u, target().GetSubMesh(3).vertexCount);
    }
    // A new capture, made after the first one has ended, so the count below holds only the
    // messages of the merged call.
    CapturedConsole console;
    ASSERT_TRUE(CombineMeshes(instances, target(), true, true));
    // One message for each instance left out: lines, line strip and points.
    EXPECT_EQ(3, console.Count("Combining into one submesh")) << console.Text();
    EXPECT_TRUE(console.Contains("Combining into one submesh of mesh Target: submesh 0 of mesh Outline (combine instance "
                                 "1) holds lines, which cannot join a triangle list; its 8 indices were left out (its "
                                 "vertices are kept). Combine without merging submeshes to keep them in a submesh of "
                                 "their own."))
        << console.Text();
    EXPECT_TRUE(console.Contains("submesh 0 of mesh Trace (combine instance 2) holds a line strip"));
    EXPECT_TRUE(console.Contains("submesh 0 of mesh Dots (combine instance 3) holds points"));
    EXPECT_FALSE(console.Contains("Failed getting triangles"));
    // Leaving out the indices does not take away the vertices, so the quad's indices are followed
    // by 12 vertices that nothing refers to.
    EXPECT_EQ(16, target().GetVertexCount());
    ASSERT_EQ(1u, target().GetSubMeshCount());
    std::vector<uint32_t> indices;
    target().GetIndices(0, indices);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3}), indices);
}

// A combined UV set has one dimension for the whole mesh, so the narrower source is padded, and a
// source that lacks the set has to be given something.
TEST_F(CombineMeshesTest, UvDimensionsRiseToTheLargestSourceAndPadWithZeros)
{
    Mesh* a = Quad("A");
    Mesh* b = Quad("B");
    const float uv3[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const float uv2[8] = {0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f};
    // The last two arguments are the floats for each vertex and the number of vertices.
    a->SetUVWithDimension(0, uv3, 3, 4);
    b->SetUVWithDimension(0, uv2, 2, 4);
    b->SetUVWithDimension(3, uv2, 2, 4);
    ASSERT_TRUE(CombineMeshes({Instance(a), Instance(b)}, target(), true, false));
    const VertexData& data = target().GetVertexData();
    EXPECT_EQ(3, data.GetChannel(VertexChannel::UV0).dimension);
    EXPECT_EQ(3, data.GetChannel(VertexChannel::UV3).dimension);
    std::vector<float> uv(8 * 3);
    target().ExtractUV(0, uv.data(), 3);
    // At three floats a vertex, entry 3 begins vertex 1 of the first quad, and entry 12 begins
    // vertex 4, the first of the second quad. That one supplied only two floats, so entry 14 is
    // the zero filled in.
    EXPECT_EQ(4.0f, uv[3]);
    EXPECT_EQ(0.5f, uv[12]);
    EXPECT_EQ(0.25f, uv[13]);
    EXPECT_EQ(0.0f, uv[14]);
    // The first source has no UV3: its UV0 stands in (the highest lower set).
    target().ExtractUV(3, uv.data(), 3);
    EXPECT_EQ(1.0f, uv[0]);
    EXPECT_EQ(3.0f, uv[2]);
}

// A uniform scale changes a normal's length only, while a stretch along one axis changes its
// direction as well, so the cases hold one of each and one with no scale.
TEST_F(CombineMeshesTest, NormalsRenormaliseOnlyUnderNonUniformScale)
{
    struct Case
    {
        Vector3f scale;
        Vector3f normal;   // source
        Vector3f expected; // combined
    };
    const float d = 1.0f / std::sqrt(2.0f);
    // (1, 2, 1) turns a diagonal normal by the inverse transpose and renormalises it.
    const float len = std::sqrt(1.0f + 0.25f);
    // For the scale (1, 2, 1) the inverse transpose is (1, 0.5, 1). It takes the diagonal (d, d,
    // 0) to a multiple of (1, 0.5, 0), whose length is the square root of 1.25, about 1.118, so
    // the unit normal is about (0.894, 0.447, 0).
    const Case cases[] = {
        {Vector3f(2, 2, 2), Vector3f(d, d, 0), Vector3f(d, d, 0)},
        {Vector3f(1, 2, 1), Vector3f(d, d, 0), Vector3f(1 / len, 0.5f / len, 0)},
        {Vector3f(1, 1, 1), Vector3f(d, d, 0), Vector3f(d, d, 0)},
    };
    for (const Case& c : cases)
    {
        Mesh* source = Quad("Source");
        const Vector3f normals[4] = {c.normal, c.normal, c.normal, c.normal};
        source->SetNormals(normals, 4);
        // The tangents lie along x, which none of the scales turns, so they must come back with
        // length 1 even under the factor 2. Their w of -1 is a sign, not a direction, and has to
        // pass through as it is.
        const Vector4f tangents[4] = {Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1),
                                      Vector4f(1, 0, 0, -1)};
        source->SetTangents(tangents, 4);
        ASSERT_TRUE(CombineMeshes({Instance(source, Scale(c.scale.x, c.scale.y, c.scale.z))}, target(), true, true));
        std::vector<Vector3f> out(4);
        target().ExtractNormals(out.data());
        EXPECT_NEAR(c.expected.x, out[0].x, 1e-6f) << c.scale.y;
        EXPECT_NEAR(c.expected.y, out[0].y, 1e-6f) << c.scale.y;
        std::vector<Vector4f> outTangents(4);
        target().ExtractTangents(outTangents.data());
        EXPECT_NEAR(1.0f, outTangents[0].x, 1e-6f);
        EXPECT_EQ(-1.0f, outTangents[0].w);
    }
}

// Scales just inside and just outside the tolerance for "no scale": normals
// keep the matrix's length only where ComputeScaleClass says no scale, and
// are divided by the scale (exactly unit) where it says uniform.
TEST_F(CombineMeshesTest, NormalsFollowTheScaleClassAtTheToleranceEdge)
{
    // The steps lie on both sides of 1 and on both sides of 1e-5 from it, close enough to show a
    // combiner whose own test for "no scale" differs slightly from ComputeScaleClass.
    const float scales[] = {1.0f - 3e-5f, 1.0f - 1.2e-5f, 1.0f - 0.97e-5f, 1.0f - 0.5e-5f, 1.0f,
                            1.0f + 0.5e-5f, 1.0f + 0.97e-5f, 1.0f + 1.2e-5f, 1.0f + 3e-5f};
    int unscaled = 0, uniform = 0;
    for (float s : scales)
    {
        Mesh* source = Quad("Source");
        const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        source->SetNormals(normals, 4);
        const Matrix4x4f m = Scale(s, s, s);
        // The class is asked from the same function with the same tolerance, so no case here has
        // to state on which side it falls; rounding of values this near the edge makes that hard
        // to tell by eye.
        const ScaleClass expected = ComputeScaleClass(m, 1e-5f);
        (expected == kNoScale ? unscaled : uniform)++;
        ASSERT_TRUE(CombineMeshes({Instance(source, m)}, target(), true, true));
        std::vector<Vector3f> out(4);
        target().ExtractNormals(out.data());
        // An exact comparison: without a scale class the normal is simply multiplied, so z is s
        // itself, such as 1.000005, while a uniform scale is divided out and leaves exactly 1.
        EXPECT_EQ(expected == kNoScale ? s : 1.0f, out[0].z) << "scale " << s;
    }
    // If the cases all fell into one class, the loop would pass without testing the other, so each
    // class must have come up at least twice.
    EXPECT_GT(unscaled, 1) << "the cases reach both sides of the edge";
    EXPECT_GT(uniform, 1);
}

// Positions, normals and UV0, the usual static batch, are written a vertex at
// a time; under rotation, uniform and non-uniform scale in one combination
// they are the single products of each instance's matrix, bit for bit.
TEST_F(CombineMeshesTest, TheUsualLayoutIsEachVertexsOwnProducts)
{
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(0.25f, 0), Vector2f(0.25f, 0.75f), Vector2f(0, 0.75f)};
    const float d = 1.0f / std::sqrt(3.0f);
    const Vector3f normals[4] = {Vector3f(d, d, d), Vector3f(0, 0, 1), Vector3f(-d, d, d), Vector3f(0, 1, 0)};
    // One matrix for each way of treating normals: rotation alone, rotation with the uniform scale
    // 2, and rotation with the stretch (1, 2, 1).
    Matrix4x4f turned, scaled, stretched;
    turned.SetTR(Vector3f(3, -1, 2), AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.7f));
    scaled.SetTRS(Vector3f(-2, 0, 5), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.3f), Vector3f(2, 2, 2));
    stretched.SetTRS(Vector3f(1, 1, 1), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.4f), Vector3f(1, 2, 1));
    const Matrix4x4f matrices[3] = {turned, scaled, stretched};
    CombineInstanceRecords instances;
    std::vector<Vector3f> sourcePositions;
    for (int i = 0; i < 3; ++i)
    {
        Mesh* mesh = Quad("Part");
        mesh->SetNormals(normals, 4);
        mesh->SetUV(0, uvs, 4);
        instances.push_back(Instance(mesh, matrices[i]));
        // The positions are read back from the source mesh, so the products below start from the
        // stored values.
        std::vector<Vector3f> positions(4);
        mesh->ExtractVertices(positions.data());
        sourcePositions.insert(sourcePositions.end(), positions.begin(), positions.end());
    }
    ASSERT_TRUE(CombineMeshes(instances, target(), true, true));
    ASSERT_EQ(12, target().GetVertexCount());
    std::vector<Vector3f> positions(12), outNormals(12);
    std::vector<Vector2f> outUVs(12);
    target().ExtractVertices(positions.data());
    target().ExtractNormals(outNormals.data());
    // The UVs are read as pairs of floats straight into the vectors, which relies on a Vector2f
    // being two floats with nothing between them.
    target().ExtractUV(0, &outUVs[0].x, 2);
    for (int i = 0; i < 3; ++i)
    {
        Matrix3x3f directions(matrices[i]);
        // The uniform scale is taken out by dividing by the length of the matrix's x axis and not
        // by 2: after the rotation the computed length may differ from 2 in the last bit, and the
        // normals are compared exactly.
        if (i == 1)
            for (float& value : directions.m_Data)
                value /= Magnitude(matrices[i].GetAxisX());
        for (int v = 0; v < 4; ++v)
        {
            // Each source has four vertices, so vertex 1 of instance 2 is number 9.
            const int at = 4 * i + v;
            const Vector3f p = matrices[i].MultiplyPoint3(sourcePositions[at]);
            EXPECT_EQ(p.x, positions[at].x) << at;
            EXPECT_EQ(p.y, positions[at].y) << at;
            EXPECT_EQ(p.z, positions[at].z) << at;
            EXPECT_EQ(uvs[v].x, outUVs[at].x) << at;
            EXPECT_EQ(uvs[v].y, outUVs[at].y) << at;
            // The stretched instance's normals are checked for unit length only; its positions and
            // UVs have been compared exactly just above, before this step leaves the loop.
            if (i == 2)
            {
                EXPECT_NEAR(1.0f, Magnitude(outNormals[at]), 1e-6f) << "renormalised";
                continue;
            }
            const Vector3f n = directions.MultiplyVector3(normals[v]);
            EXPECT_EQ(n.x, outNormals[at].x) << at;
            EXPECT_EQ(n.y, outNormals[at].y) << at;
            EXPECT_EQ(n.z, outNormals[at].z) << at;
        }
    }
}

// The two sources complement each other: the quad has normals and colours but no UV0, the triangle
// has UV0 but neither of the others, so each has to be filled in for what it lacks.
TEST_F(CombineMeshesTest, MissingChannelsTakeDefaultsAndLightmapCoordinatesAreGenerated)
{
    Mesh* withNormals = Quad("A");
    Mesh* bare = NewMesh("B");
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const uint32_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(bare->SetVertices(positions, 3));
    ASSERT_TRUE(bare->SetIndicesFromInts(0, indices, 3, kMeshTopologyTriangles));
    const Vector2f uv[3] = {Vector2f(1, 1), Vector2f(0, 1), Vector2f(1, 0)};
    bare->SetUV(0, uv, 3);
    const ColorRGBA32 red[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255),
                                ColorRGBA32(255, 0, 0, 255)};
    withNormals->SetColors32(red, 4);
    CombineInstanceRecord lightmapped = Instance(bare);
    // The first two numbers scale the coordinates and the last two move them.
    lightmapped.lightmapScaleOffset = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    // Only the vertices are combined here, and unlike CombineMeshes the call takes a name for the
    // target.
    ASSERT_TRUE(CombineMeshVertices({Instance(withNormals), lightmapped}, "Batch", target(), true));
    EXPECT_STREQ("Batch", target().GetName());
    ASSERT_EQ(7, target().GetVertexCount());
    std::vector<Vector3f> normals(7);
    target().ExtractNormals(normals.data());
    // Vertex 4 is the first of the triangle's, which has no normals, so it gets the default,
    // straight up.
    EXPECT_EQ(Vector3f(0, 1, 0), normals[4]);
    std::vector<ColorRGBA32> colors(7);
    target().ExtractColors32(colors.data());
    EXPECT_EQ(0, colors[0].g);
    // Green tells the two apart: red has 0 there, while the default for missing colours has 255.
    EXPECT_EQ(255, colors[4].g);
    std::vector<float> uv1(7 * 2);
    target().ExtractUV(1, uv1.data(), 2);
    // At two floats a vertex, entries 8 and 9 belong to vertex 4. It has no UV1, so its UV0 of (1,
    // 1) is scaled and moved: 0.5 + 0.1 = 0.6 and 0.25 + 0.2 = 0.45.
    EXPECT_FLOAT_EQ(0.5f * 1 + 0.1f, uv1[8]);
    EXPECT_FLOAT_EQ(0.25f * 1 + 0.2f, uv1[9]);
}

// Two kinds of refusal are kept apart: a bad instance is left out and the rest go on, while a bad
// target stops the whole call and keeps its old vertices.
TEST_F(CombineMeshesTest, RefusalsLeaveTheTargetAsItWas)
{
    Mesh* a = Quad("A");
    Mesh* locked = Quad("Locked");
    locked->SetIsReadable(false);
    CombineInstanceRecord wrongStreams = Instance(a);
    // The separate vertex streams must match the mesh's vertex count; one vertex against the
    // quad's four does not.
    wrongStreams.vertexStreamsMesh = NewMesh("Empty");
    const Vector3f one[1] = {Vector3f(0, 0, 0)};
    ASSERT_TRUE(wrongStreams.vertexStreamsMesh->SetVertices(one, 1));
    {
        CapturedConsole console;
        ASSERT_TRUE(CombineMeshes({Instance(a), Instance(locked), wrongStreams}, target(), true, true));
        EXPECT_TRUE(console.Contains("Cannot combine mesh that does not allow access: Locked"));
        EXPECT_TRUE(console.Contains("Cannot combine mesh: A"));
        // The four vertices are those of the one good instance.
        EXPECT_EQ(4, target().GetVertexCount());
    }
    {
        // A missing mesh and a submesh the mesh lacks are skipped, each named.
        CapturedConsole console;
        // This instance is wrong in two ways, an unreadable mesh and a missing submesh, which
        // shows which of the checks comes first.
        CombineInstanceRecord pastTheSubmeshes = Instance(locked);
        pastTheSubmeshes.subMeshIndex = 1;
        CombineInstanceRecord negative = Instance(a);
        negative.subMeshIndex = -1;
        ASSERT_TRUE(CombineMeshes({Instance(nullptr), pastTheSubmeshes, negative, Instance(a)}, target(), true, true));
        EXPECT_TRUE(console.Contains("Combine mesh instance 0 is null."));
        EXPECT_TRUE(console.Contains("Submesh index 1 is invalid for mesh Locked."));
        EXPECT_TRUE(console.Contains("Submesh index -1 is invalid for mesh A."));
        EXPECT_FALSE(console.Contains("does not allow access")) << "the submesh is checked first";
        EXPECT_EQ(4, target().GetVertexCount());
    }
    {
        CapturedConsole console;
        // The first instance would be fine alone, but the target among the sources refuses the
        // whole call, and the four vertices found afterwards are those of the block before.
        EXPECT_FALSE(CombineMeshes({Instance(a), Instance(&target())}, target(), true, true));
        EXPECT_TRUE(console.Contains("Cannot combine into a mesh that is also in the CombineInstances input: Target"));
        EXPECT_EQ(4, target().GetVertexCount());
    }
    {
        CapturedConsole console;
        target().SetIsReadable(false);
        // The null instance would give a message of its own if it were reached, so the absence of
        // that message shows the order of the checks.
        EXPECT_FALSE(CombineMeshes({Instance(nullptr)}, target(), true, true));
        EXPECT_TRUE(console.Contains("Cannot combine into mesh that does not allow access: Target"));
        // The target is checked before any instance.
        EXPECT_FALSE(console.Contains("is null"));
        // The target is made readable again for whatever follows.
        target().SetIsReadable(true);
    }
}

// 16-bit indices cannot reach past 65536 vertices: refused, not wrapped.
TEST_F(CombineMeshesTest, MoreVerticesThanSixteenBitIndicesReachAreRefused)
{
    Mesh* a = Quad("A");
    Mesh* big = NewMesh("Big");
    // 65,535 vertices are allowed for one mesh; the quad's four bring the sum to 65,539, past the
    // 65,536 that 16 bits can number.
    std::vector<Vector3f> positions(65535);
    ASSERT_TRUE(big->SetVertices(positions.data(), 65535));
    // Index 65534 fits while the mesh stands alone. Behind the quad it would be 65538, and cut to
    // 16 bits it would silently point at vertex 2.
    const uint32_t indices[3] = {0, 1, 65534};
    ASSERT_TRUE(big->SetIndicesFromInts(0, indices, 3, kMeshTopologyTriangles));
    CapturedConsole console;
    EXPECT_FALSE(CombineMeshes({Instance(a), Instance(big)}, target(), true, true));
    EXPECT_TRUE(console.Contains("65539 vertices are more than 16-bit indices can address"));
    // Nothing was written before the refusal: the target is as empty as SetUp made it.
    EXPECT_EQ(0, target().GetVertexCount());
}

// The bind poses of the sources are laid end to end, so a source's bone numbers have to move up by
// the poses already there.
TEST_F(CombineMeshesTest, SkinnedSourcesShiftBoneIndicesByTheBindPosesBefore)
{
    Mesh* a = Quad("A");
    Mesh* b = Quad("B");
    // The braces set all weights and indices to zero; the loop then puts full weight on bone 1.
    BoneInfluence influences[4] = {};
    for (BoneInfluence& influence : influences)
    {
        influence.weight[0] = 1.0f;
        influence.boneIndex[0] = 1;
    }
    Matrix4x4f poses[2];
    for (Mesh* mesh : {a, b})
    {
        ASSERT_TRUE(mesh->SetBoneWeights(influences, 4));
        mesh->SetBindposes(poses, 2);
    }
    ASSERT_TRUE(CombineMeshes({Instance(a), Instance(b)}, target(), true, true));
    const SharedMeshData& data = target().GetSharedMeshData();
    ASSERT_EQ(8u, data.m_Skin.size());
    // Both meshes have the same two poses, and they are kept twice rather than shared.
    EXPECT_EQ(4u, data.m_BindPose.size());
    EXPECT_EQ(1, data.m_Skin[0].boneIndex[0]);
    // Vertex 4 is the second quad's first: its bone 1 comes after two poses and so becomes 3.
    EXPECT_EQ(3, data.m_Skin[4].boneIndex[0]);
    // The name hashes stay in step with the poses, one for each, although no names were set.
    EXPECT_EQ(4u, target().GetBoneNameHashes().size());
}

// The combiner builds the bounds while it writes the vertices; they must be
// what recomputing them from the finished mesh gives, with a vertex no
// triangle uses kept out of the submesh boxes and in the mesh's.
TEST_F(CombineMeshesTest, BoundsEqualThoseRecomputedFromTheCombinedMesh)
{
    // A quad with a fifth vertex far out on z that no triangle uses.
    const Vector3f positions[5] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0),
                                   Vector3f(0, 0, 50)};
    // Vertex 4, the far one, is missing from the indices, so it counts for the mesh's box but not
    // for the submesh's.
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    Mesh* loose = Indexed("Loose", positions, 5, quad, 6, kMeshTopologyTriangles);
    // The same quad as a strip: its triangles are made when combining.
    const uint32_t stripIndices[4] = {0, 1, 3, 2};
    // As a strip, 0 1 3 2 is two triangles over the same four corners, and vertex 4 is again left
    // out.
    Mesh* strip = Indexed("Strip", positions, 5, stripIndices, 4, kMeshTopologyTriangleStrip);
    Mesh* plain = Quad("Plain");
    // A row of quads, all its vertices used, and with a far vertex no
    // triangle uses when `loose`.
    auto row = [this](const char* name, int quads, bool looseVertex) {
        std::vector<Vector3f> vertices;
        std::vector<uint32_t> triangles;
        // There is one more column than there are quads: 3 quads give 8 vertices, 31 give 64, and
        // 35 give 72 before the loose one.
        for (int q = 0; q <= quads; ++q)
        {
            vertices.push_back(Vector3f(static_cast<float>(q), 0, 0));
            vertices.push_back(Vector3f(static_cast<float>(q), 1, 0));
        }
        // Quad q uses vertices 2q to 2q + 3; for q = 1 the triangles are 2 4 3 and 3 4 5.
        for (uint32_t q = 0; q < static_cast<uint32_t>(quads); ++q)
            triangles.insert(triangles.end(), {2 * q, 2 * q + 2, 2 * q + 1, 2 * q + 1, 2 * q + 2, 2 * q + 3});
        // The loose vertex is added last, so the numbers of the others do not change.
        if (looseVertex)
            vertices.push_back(Vector3f(0, 0, 50));
        Mesh* mesh = NewMesh(name);
        EXPECT_TRUE(mesh->SetVertices(vertices.data(), static_cast<uint32_t>(vertices.size())));
        EXPECT_TRUE(mesh->SetIndicesFromInts(0, triangles.data(), static_cast<uint32_t>(triangles.size()),
                                             kMeshTopologyTriangles));
        return mesh;
    };
    Mesh* eight = row("Eight", 3, false);
    Mesh* wide = row("Wide", 35, true); // 73 vertices
    // 64 vertices, the most the quick check takes, whose last two no
    // triangle uses: the box of those used ends one short in x.
    std::vector<Vector3f> sixtyFourVertices;
    std::vector<uint32_t> sixtyFourTriangles;
    // 32 columns make 64 vertices, but the last quad drawn is q = 29, which ends at vertex 61.
    // Vertices 62 and 63 at x = 31 stay unused, so the box of the used ones ends at 30.
    for (uint32_t q = 0; q < 32; ++q)
    {
        sixtyFourVertices.push_back(Vector3f(static_cast<float>(q), 0, 0));
        sixtyFourVertices.push_back(Vector3f(static_cast<float>(q), 1, 0));
        if (q + 2 < 32)
            sixtyFourTriangles.insert(sixtyFourTriangles.end(), {2 * q, 2 * q + 2, 2 * q + 1, 2 * q + 1, 2 * q + 2, 2 * q + 3});
    }
    Mesh* sixtyFour = Indexed("SixtyFour", sixtyFourVertices.data(), 64, sixtyFourTriangles.data(),
                              static_cast<uint32_t>(sixtyFourTriangles.size()), kMeshTopologyTriangles);
    Matrix4x4f moved;
    moved.SetTR(Vector3f(-3, 2, 1), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));
    struct Case
    {
        const char* name;
        std::vector<CombineInstanceRecord> instances;
    };
    const Case cases[] = {
        {"loose", {Instance(plain), Instance(loose, moved)}},
        {"mirrored", {Instance(loose, Scale(-2, 1, 1)), Instance(plain, moved)}},
        {"strip", {Instance(strip, moved), Instance(loose)}},
        {"eight", {Instance(eight, moved), Instance(loose)}},
        {"wide", {Instance(wide, moved), Instance(plain)}},
        {"sixty-four", {Instance(sixtyFour, moved), Instance(loose)}},
        // Mirrored, its indices are read from the end, eight at a time.
        {"sixty-four mirrored", {Instance(sixtyFour, Scale(-1, 1, 1)), Instance(loose)}},
        {"sixty-four used", {Instance(row("Row", 31, false)), Instance(loose, moved)}},
    };
    for (const Case& c : cases)
    {
        for (bool merge : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (merge ? " merged" : " apart"));
            ASSERT_TRUE(CombineMeshes(c.instances, target(), merge, true));
            // The boxes are copied before RecalculateBounds overwrites them in the target.
            const AABB whole = target().GetLocalAABB();
            std::vector<AABB> submeshes;
            for (size_t i = 0; i < target().GetSubMeshCount(); ++i)
                submeshes.push_back(target().GetSubMesh(i).localAABB);
            // These two make sure that a case tests what it should: the far vertex is in the
            // mesh's box, for example at z = 50 cos 0.7 + 1, about 39, when moved, and it is not
            // in the first submesh's.
            EXPECT_GT(whole.GetMax().z, 30.0f);
            EXPECT_LT(submeshes[0].GetMax().z, 5.0f);
            target().RecalculateBounds();
            EXPECT_EQ(target().GetLocalAABB(), whole);
            ASSERT_EQ(submeshes.size(), target().GetSubMeshCount());
            for (size_t i = 0; i < submeshes.size(); ++i)
            {
                EXPECT_EQ(target().GetSubMesh(i).localAABB, submeshes[i]) << i;
                // The vertex range spans the submesh's indices.
                std::vector<uint32_t> triangles;
                target().GetSubMeshTriangles(i, triangles);
                // An empty list would give minmax_element no element to point at, so the test
                // stops here before reading through its result.
                ASSERT_FALSE(triangles.empty());
                const auto range = std::minmax_element(triangles.begin(), triangles.end());
                EXPECT_EQ(*range.first, target().GetSubMesh(i).firstVertex) << i;
                // The count covers the span from the lowest to the highest index, including
                // vertices in between that no triangle uses.
                EXPECT_EQ(*range.second - *range.first + 1, target().GetSubMesh(i).vertexCount) << i;
            }
        }
    }
}
}

namespace combine_meshes_tests
{
// What CombineMeshes makes must be what the separate steps make: the
// vertices, then the indices through SetIndices (which checks them and
// finds each submesh's range and bounds), then the mesh's bounds.
void ExpectSameMesh(const Mesh& expected, const Mesh& actual)
{
    // An ASSERT in this helper ends only the helper. The counts and sizes are checked first
    // because the memcmp below would read past the end of the shorter buffer.
    ASSERT_EQ(expected.GetVertexCount(), actual.GetVertexCount());
    const VertexData& a = expected.GetVertexData();
    const VertexData& b = actual.GetVertexData();
    ASSERT_EQ(a.GetDataSize(), b.GetDataSize());
    EXPECT_EQ(0, memcmp(&a.GetChannelLayout(), &b.GetChannelLayout(), sizeof(ChannelLayout)));
    // Empty meshes may have no data pointer at all, and memcmp must not be given null even for a
    // length of zero.
    if (a.GetDataSize() != 0)
    {
        // Comparing bytes is stricter than comparing floats: 0 and -0 count as different here.
        EXPECT_EQ(0, memcmp(a.GetDataPtr(), b.GetDataPtr(), a.GetDataSize()));
    }
    EXPECT_EQ(expected.GetSharedMeshData().m_IndexBuffer, actual.GetSharedMeshData().m_IndexBuffer);
    ASSERT_EQ(expected.GetSubMeshCount(), actual.GetSubMeshCount());
    for (size_t i = 0; i < expected.GetSubMeshCount(); ++i)
    {
        // The five integer fields are compared as one tuple, so a difference in one of them shows
        // the others beside it; the box is compared apart from them.
        const auto fields = [](const SubMesh& sub) {
            return std::make_tuple(sub.topology, sub.firstByte, sub.indexCount, sub.firstVertex, sub.vertexCount);
        };
        EXPECT_EQ(fields(expected.GetSubMesh(i)), fields(actual.GetSubMesh(i))) << i;
        EXPECT_EQ(expected.GetSubMesh(i).localAABB, actual.GetSubMesh(i).localAABB) << i;
    }
    EXPECT_EQ(expected.GetLocalAABB(), actual.GetLocalAABB());
}

// Each case is built twice from the same instances, once by the separate steps and once by
// CombineMeshes, and the two meshes must agree. The sources reach the less common paths: unused
// first vertices, strips, an empty submesh, indices out of range and the top of the 16-bit range.
TEST_F(CombineMeshesTest, TheIndicesRangesAndBoundsAreThoseOfTheSeparateSteps)
{
    const Vector3f corners[5] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0),
                                 Vector3f(2, 2, 2)};
    // Triangles that skip vertex 0, so a submesh's range starts past its first vertex.
    const uint32_t lateTriangles[6] = {1, 2, 3, 4, 3, 2};
    Mesh* late = Indexed("Late", corners, 5, lateTriangles, 6, kMeshTopologyTriangles);
    // A strip (its triangles are made 32-bit) that skips vertex 0 too, and a
    // second, empty submesh.
    const uint32_t stripIndices[4] = {4, 1, 3, 2};
    Mesh* strip = Indexed("Strip", corners, 5, stripIndices, 4, kMeshTopologyTriangleStrip);
    // The second submesh is added without indices, and the record below picks it.
    strip->SetSubMeshCount(2, false);
    CombineInstanceRecord emptySubmesh = Instance(strip);
    emptySubmesh.subMeshIndex = 1;
    // A triangle whose last index lies past the mesh's own vertices once
    // they are cut to three: it lands in the next instance's vertices, or
    // past the combined ones when it is the last.
    const uint32_t pastTriangle[3] = {0, 1, 3};
    // The mesh is made with four vertices so that index 3 is accepted; only then are the vertices
    // cut to three, which leaves the index pointing past them.
    Mesh* past = Indexed("Past", corners, 4, pastTriangle, 3, kMeshTopologyTriangles);
    ASSERT_TRUE(past->SetVertexCountAndChannels(3, past->GetChannelMask()));
    // 65532 vertices beside a quad reach the last 16-bit index; more than
    // eight triangle indices, either side of 0x8000.
    std::vector<Vector3f> many(65532);
    // The vertices are spread over a grid of 256 columns, so their places differ and a wrong range
    // gives a wrong box.
    for (size_t v = 0; v < many.size(); ++v)
        many[v] = Vector3f(static_cast<float>(v % 256), static_cast<float>(v / 256), 0);
    // Behind the quad's four vertices, 65531 becomes 65535, the highest 16-bit value, and 32767
    // becomes 32771, which crosses 0x8000. Code that took the indices for signed numbers would get
    // the smallest and largest wrong.
    const uint32_t bigTriangles[12] = {65531, 65530, 40000, 32768, 32767, 100, 7, 65529, 32769, 500, 501, 502};
    Mesh* big = Indexed("Big", many.data(), 65532, bigTriangles, 12, kMeshTopologyTriangles);
    Mesh* quad = Quad("Quad");
    Matrix4x4f moved;
    moved.SetTR(Vector3f(1, -2, 3), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.3f));
    struct Case
    {
        const char* name;
        std::vector<CombineInstanceRecord> instances;
    };
    const Case cases[] = {
        {"late", {Instance(quad), Instance(late, moved), Instance(late, Scale(1, -1, 1))}},
        {"strip and empty", {Instance(strip, moved), emptySubmesh, Instance(late)}},
        {"past into the next", {Instance(past), Instance(quad, moved)}},
        {"past the end", {Instance(quad), Instance(past, moved)}},
        {"top of 16 bits", {Instance(quad), Instance(big, moved)}},
        {"top of 16 bits mirrored", {Instance(quad, moved), Instance(big, Scale(-1, 1, 1))}},
    };
    Mesh* expected = NewMesh("Target");
    for (const Case& c : cases)
    {
        for (bool merge : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (merge ? " merged" : " apart"));
            const char* refused = "Failed setting triangles. Some indices are referencing out of bounds vertices.";
            int separateRefusals = 0;
            {
                // This capture ends with its block, so the messages of the separate steps are not
                // counted again for CombineMeshes below.
                CapturedConsole console;
                ASSERT_TRUE(CombineMeshVertices(c.instances, "Target", *expected, true));
                // The order matters: the indices are checked against the vertices written just
                // before, and the bounds need the finished mesh.
                CombineMeshIndices(c.instances, *expected, merge, false);
                expected->RecalculateBounds();
                separateRefusals = console.Count(refused);
            }
            // Behind the quad, the cut mesh's index 3 becomes 7 while there are only vertices 0 to
            // 6. When it comes first, 3 is the next quad's first vertex and is accepted.
            EXPECT_EQ(std::string(c.name) == "past the end" ? 1 : 0, separateRefusals);
            CapturedConsole console;
            ASSERT_TRUE(CombineMeshes(c.instances, target(), merge, true));
            EXPECT_EQ(separateRefusals, console.Count(refused));
            // The meshes are compared in the refused case too, so CombineMeshes must leave the
            // same mesh behind as the separate steps and not merely give the same message.
            ExpectSameMesh(*expected, target());
        }
    }
}
}
