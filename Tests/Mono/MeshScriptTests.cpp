/*
 * Tests the scripting side of meshes by launching a player with the test scripts and comparing
 * text. Most cases go through Run, which launches the player, calls one group of managed checks
 * and returns their report, so an empty string is a pass and other text says what failed. The
 * console held by the fixture then shows the errors logged for refused calls. The last three cases
 * launch the player themselves and work on native meshes and scripting arrays directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/ScriptBindings/Meshes/RenderingBindingHelpers.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace mesh_script_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/MeshChecks.cs; each returns
// its failed expectations, one per line.
class MeshScriptTest : public ::testing::Test
{
protected:
    // `assets`: a test board other than the usual one.
    std::string Run(const char* group, const std::string& assets = std::string())
    {
        // An empty `assets` passes no arguments, which leaves the usual board; otherwise the path
        // follows `--assets`. A failed launch comes back as text, since gtest's ASSERT macros
        // can't be used in a function that returns a value; the caller's comparison with "" then
        // fails and prints it.
        if (!LaunchPlayerWithTestScripts(assets.empty() ? std::vector<std::string>()
                                                        : std::vector<std::string>{"--assets", assets}))
            return "player did not launch";
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("MeshChecks", group, invocation);
        // A null report and an empty one differ: null means the probe gave nothing back and must
        // fail, so it becomes text with the console added, while an empty report is a pass.
        return report != nullptr ? ToText(report) : "no report:\n" + console.Text();
    }

    // Gtest builds a new fixture for each test, so each has its own console, and it exists before
    // the player launches.
    CapturedConsole console;
};

TEST_F(MeshScriptTest, PrimitiveCubeHasItsBuiltInGeometry)
{
    EXPECT_EQ("", Run("PrimitiveCube")) << console.Text();
}

TEST_F(MeshScriptTest, AGltfTriangleFromAResourcesFolderLoadsInTheEnginesHandedness)
{
    // Tests/Common/GltfAssets: a glTF triangle in a Resources folder.
    EXPECT_EQ("", Run("GltfTriangle", std::string(ORVIX_TEST_ASSETS) + "/../GltfAssets")) << console.Text();
}

TEST_F(MeshScriptTest, ChannelsRoundTripAndWrongSizesAreRefused)
{
    EXPECT_EQ("", Run("Channels")) << console.Text();
    // The managed report doesn't show what was logged, so the exact text of each refusal is looked
    // for as well. Contains asks only that a message is there, not how often.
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
    // The message with counts depends on the managed check: it supplies three indices to a mesh of
    // four vertices, so a change to that mesh or array changes this text.
    for (const char* message : {"Failed getting triangles. Submesh topology is lines or points.",
                                "Failed getting triangles. Submesh index is out of bounds.",
                                "Failed getting indices. Submesh index is out of bounds.",
                                "Failed getting topology. Submesh index is out of bounds.",
                                "Failed setting triangles. Submesh index is out of bounds.",
                                "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                                "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, "
                                "VertexCount: 4",
                                "subMeshCount can't be set to negative value",
                                "subMeshCount can't be set above 1048576"})
        EXPECT_TRUE(console.Contains(message)) << message << "\n" << console.Text();
}

TEST_F(MeshScriptTest, AnUnreadableMeshLogsEachGatedCallAndReturnsEmptyArrays)
{
    EXPECT_EQ("", Run("Unreadable")) << console.Text();
    // Exactly one line is wanted for each gated call: 0 would mean that the call was let through
    // silently, 2 that one call logged twice.
    for (const char* message : {"Not allowed to access vertices on mesh 'Locked'", "Not allowed to access colors on mesh 'Locked'",
                                "Not allowed to access triangles on mesh 'Locked'",
                                "Not allowed to call GetIndices() on mesh 'Locked'", "Not allowed to access uv on mesh 'Locked'",
                                "Not allowed to call RecalculateNormals() on mesh 'Locked'"})
        EXPECT_EQ(1, console.Count(message)) << message << "\n" << console.Text();
    // The counts above can't show a surplus message, so the call that must stay silent is checked
    // by its absence.
    EXPECT_FALSE(console.Contains("MarkDynamic")) << console.Text();
}

TEST_F(MeshScriptTest, BoneWeightEqualityToleratesOnlyTinyWeightDifferences)
{
    EXPECT_EQ("", Run("BoneWeights")) << console.Text();
}

TEST_F(MeshScriptTest, BlendShapeNamesAndIndices)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    Mesh* mesh = CreateMeshFromCode(kAwakeInstantiated, kMemBaseObject);
    ASSERT_NE(nullptr, mesh);
    BlendShapeData shapes;
    // Smile is passed twice so that the managed group meets a repeated name as well as a distinct
    // one.
    for (const char* name : {"Smile", "Blink", "Smile"})
        shapes.AddChannel(name, 0);
    mesh->SetBlendShapeData(shapes);
    // The mesh came from native code, so its managed object is made by this conversion.
    EXPECT_EQ("", CallStringProbe("MeshChecks", "BlendShapes", ObjectToScriptingObject(mesh))) << console.Text();
    DestroySingleObject(mesh);
}

// A mesh made from code is a live, empty, readable mesh that gets its managed
// object only when one is asked for.
TEST_F(MeshScriptTest, CreateMeshFromCodeMakesNoManagedObjectUntilAsked)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    Mesh* mesh = CreateMeshFromCode(kAwakeInstantiated, kMemBaseObject);
    ASSERT_NE(nullptr, mesh);
    EXPECT_NE(0, mesh->GetInstanceID());
    // The ID must lead back to the same pointer, so the mesh is known to the object table and not
    // merely allocated.
    EXPECT_EQ(mesh, Object::IDToPointer(mesh->GetInstanceID()));
    EXPECT_EQ(0, mesh->GetVertexCount());
    EXPECT_TRUE(mesh->GetIsReadable());
    // This has to be read before the conversion below, which gives the mesh its managed object.
    EXPECT_EQ(nullptr, mesh->GetCachedScriptingObject());
    EXPECT_NE(nullptr, ObjectToScriptingObject(mesh));
    DestroySingleObject(mesh);
}

TEST_F(MeshScriptTest, IntVectorToScriptingArrayCopiesEveryValueAndGivesEmptyNotNull)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingClassPtr intClass = GetMonoManager().GetCommonClasses().systemInt32;
    ScriptingArrayPtr empty = IntVectorToScriptingArray(std::vector<uint32_t>(), intClass);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, GetScriptingArrayLength(empty));
    ScriptingArrayPtr values = IntVectorToScriptingArray(std::vector<uint32_t>{7, 0xFFFFFFFFu, 65535}, intClass);
    ASSERT_EQ(3u, GetScriptingArrayLength(values));
    // The element size is 4, that of an Int32, and the three values are read as one run from
    // element 0.
    const int32_t* data = static_cast<const int32_t*>(GetScriptingArrayElementPtr(values, 0, 4));
    EXPECT_EQ(7, data[0]);
    // The bits are copied unchanged, so 0xFFFFFFFF reads as -1 in a signed element. 65535 stays
    // positive, which shows that values aren't cut to a signed 16-bit number on the way.
    EXPECT_EQ(-1, data[1]);
    EXPECT_EQ(65535, data[2]);
}
}
