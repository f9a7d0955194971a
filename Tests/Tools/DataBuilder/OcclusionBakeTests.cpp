// The builder's occlusion bake: a level's occlusion areas, portals and mesh
// renderers become its scene settings' occlusion data.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Runtime/SceneRendering/Culling/OcclusionArea.h"
#include "Runtime/SceneRendering/Settings/SceneSettings.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace occlusion_bake_tests
{
// Runs a small table of levels through the builder and compares either the error text or the baked
// counts with what each case expects. A case's objects and optional door are joined into one
// scene, built in its own project, and only a successful build is opened for reading.
// ReadSceneSettings gives the first scene settings object in a file, or null when there is none,
// and the case without areas relies on that null.
SceneSettings* ReadSceneSettings(data_builder_test_support::DataView& view, const char* file)
{
    for (const std::pair<int64_t, int>& entry : view.List(file))
        if (entry.second == ClassID_SceneSettings)
            return ObjectCast<SceneSettings>(view.Read(file, entry.first));
    return nullptr;
}

// The centre is pasted in as JSON text, so it must be a complete array such as "[0, 2, 5]".
std::string Area(const char* name, const char* centre)
{
    return std::string(R"({"name": ")") + name + R"(", "components": [{"class": "OcclusionArea", "fields": {"m_Size": [10, 4, 10], "m_Center": )" +
           centre + "}}]}";
}

// Two rooms with a door, a floor mesh in the first; a door that reaches
// only one room fails the build, naming it; a level without areas bakes nothing.
TEST(OcclusionBake, AreasPortalsAndRenderersBecomeTheLevelsOcclusionData)
{
    const std::string gltf = data_builder_test_support::GIRoomMeshText();
    ASSERT_FALSE(gltf.empty());
    const std::string floor = data_builder_test_support::GIFloorObjectSource();
    // With a depth of 10, RoomA spans z 0 to 10 and RoomB z 10 to 20. A door 0.2 deep at z 10
    // spans 9.9 to 10.1 and touches both; at z 5 it spans 4.9 to 5.1 and touches RoomA alone.
    const std::string rooms = Area("RoomA", "[0, 2, 5]") + ", " + Area("RoomB", "[0, 2, 15]");
    const struct
    {
        const char* what;
        std::string objects;
        const char* door; // the door's centre, or none
        bool builds;
        // A negative renderer count means that no scene settings object is expected at all; the
        // zeros of the failing case are not read.
        int renderers, portals;
    } cases[] = {
        {"two rooms and a door", rooms + ", " + floor, "[0, 1.5, 10]", true, 1, 1},
        {"a door into one room", rooms + ", " + floor, "[0, 1.5, 5]", false, 0, 0},
        {"no areas", floor, nullptr, true, -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        data_builder_test_support::SourceProject project;
        project.Write("ProjectSettings.json", data_builder_test_support::MinimalProjectSettings());
        project.Write("Meshes/Room.gltf", gltf);
        std::string objects = c.objects;
        // The leading comma continues the object list, so a case with a door needs at least one
        // object before it.
        if (c.door != nullptr)
            objects += std::string(R"(, {"name": "Door", "components": [{"class": "OcclusionPortal", "fields": {"m_Size": [2, 3, 0.2], "m_Center": )") +
                       c.door + "}}]}";
        project.Write("Scenes/Main.scene.json", "{\"gameObjects\": [" + objects + "]}");
        EngineString error;
        // A wrong build result ends the whole test, not just this case.
        ASSERT_EQ(c.builds, project.Build(error)) << error.c_str();
        if (!c.builds)
        {
            EXPECT_NE(std::string::npos, std::string(error.c_str()).find("\"Door\" overlaps 1 occlusion areas")) << error.c_str();
            continue;
        }
        data_builder_test_support::DataView view(project.Data());
        SceneSettings* settings = ReadSceneSettings(view, "mainData");
        if (c.renderers < 0)
        {
            EXPECT_EQ(nullptr, settings);
            continue;
        }
        ASSERT_NE(nullptr, settings);
        EXPECT_TRUE(settings->HasOcclusionData());
        EXPECT_EQ(c.renderers, settings->GetRendererCount());
        EXPECT_EQ(c.portals, settings->GetPortalCount());
    }
}
} // namespace occlusion_bake_tests
