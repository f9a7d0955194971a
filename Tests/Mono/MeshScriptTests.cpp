#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace mesh_script_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/MeshChecks.cs; each returns
// its failed expectations, one per line.
class MeshScriptTest : public ::testing::Test
{
protected:
    std::string Run(const char* group)
    {
        if (!LaunchPlayerWithTestScripts())
            return "player did not launch";
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("MeshChecks", group, invocation);
        return report != nullptr ? ToText(report) : "no report:\n" + console.Text();
    }

    CapturedConsole console;
};

TEST_F(MeshScriptTest, PrimitiveCubeHasItsBuiltInGeometry)
{
    EXPECT_EQ("", Run("PrimitiveCube")) << console.Text();
}

TEST_F(MeshScriptTest, ChannelsRoundTripAndWrongSizesAreRefused)
{
    EXPECT_EQ("", Run("Channels")) << console.Text();
    for (const char* message :
         {"Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
          "Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
          "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
          "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
          "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles "
          "array."})
        EXPECT_TRUE(console.Contains(message)) << message << "\n" << console.Text();
}

TEST_F(MeshScriptTest, BadSubmeshIndicesAreRefusedWithTheirErrors)
{
    EXPECT_EQ("", Run("Submeshes")) << console.Text();
    for (const char* message : {"Failed getting triangles. Submesh topology is lines or points.",
                                "Failed getting triangles. Submesh index is out of bounds.",
                                "Failed getting indices. Submesh index is out of bounds.",
                                "Failed getting topology. Submesh index is out of bounds.",
                                "Failed setting triangles. Submesh index is out of bounds.",
                                "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                                "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, "
                                "VertexCount: 4",
                                "subMeshCount can't be set to negative value"})
        EXPECT_TRUE(console.Contains(message)) << message << "\n" << console.Text();
}

TEST_F(MeshScriptTest, AnUnreadableMeshLogsEachGatedCallAndReturnsEmptyArrays)
{
    EXPECT_EQ("", Run("Unreadable")) << console.Text();
    for (const char* message : {"Not allowed to access vertices on mesh 'Locked'", "Not allowed to access colors on mesh 'Locked'",
                                "Not allowed to access triangles on mesh 'Locked'",
                                "Not allowed to call GetIndices() on mesh 'Locked'", "Not allowed to access uv on mesh 'Locked'",
                                "Not allowed to call RecalculateNormals() on mesh 'Locked'"})
        EXPECT_EQ(1, console.Count(message)) << message << "\n" << console.Text();
    EXPECT_FALSE(console.Contains("MarkDynamic")) << console.Text();
}

TEST_F(MeshScriptTest, BoneWeightEqualityToleratesOnlyTinyWeightDifferences)
{
    EXPECT_EQ("", Run("BoneWeights")) << console.Text();
}
}
