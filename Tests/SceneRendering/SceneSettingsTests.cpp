#include <gtest/gtest.h>

#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/SceneRendering/Settings/SceneSettings.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"
#include "Tests/SceneRendering/StoredSceneSettings.h"

namespace scene_settings_tests
{
using namespace SceneTransferTest;

const char kLoadError[] =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

TEST(SceneSettings, ForeignOcclusionDataIsReportedAndLeavesFrustumCulling)
{
    EnsureClassesAndMessagesReady();
    for (bool guided : {false, true})
    {
        SCOPED_TRACE(guided ? "type tree" : "sequential");
        StoredSceneSettings foreign; // another baker's non-empty occlusion block
        foreign.data = {0x55, 0x4d, 0x42, 0x52, 1, 2, 3};
        // Two default PPtrs that refer to no object: the renderer count asserted below is of list
        // entries, not of resolved renderers.
        foreign.renderers.resize(2);
        SceneSettings* settings = static_cast<SceneSettings*>(
            Object::CreateByClassID(ClassID_SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, settings);
        const dynamic_array<uint8_t> bytes = WriteSequential(foreign, 0);
        // Made anew in each round and before the read, so the count of 1 covers this read alone.
        CapturedConsole console;
        if (guided)
        {
            TypeTree tree;
            GenerateValueTree(foreign, tree);
            ReadObjectGuided(*settings, tree, bytes, 0);
        }
        else
            ASSERT_TRUE(ReadObjectFromVector(*settings, bytes, 0));
        EXPECT_EQ(1, console.Count(kLoadError));
        EXPECT_FALSE(settings->HasOcclusionData());
        EXPECT_EQ(2, settings->GetRendererCount()) << "the lists after the block still load";
        DestroySingleObject(settings);
    }
}

TEST(SceneSettings, WithoutOcclusionDataTheBlockIsWrittenEmpty)
{
    EnsureClassesAndMessagesReady();
    SceneSettings* settings = static_cast<SceneSettings*>(
        Object::CreateByClassID(ClassID_SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*settings, bytes, 0));
    // Three empty arrays: three zero counts.
    ASSERT_EQ(12u, bytes.size());
    for (uint8_t b : bytes)
        EXPECT_EQ(0, b);
    CapturedConsole console;
    // A block of zero length is not foreign data, so reading it back must log no error.
    ASSERT_TRUE(ReadObjectFromVector(*settings, bytes, 0));
    EXPECT_EQ(0, console.Count(kLoadError));
    DestroySingleObject(settings);
}

// Scene settings stored without their occlusion block: only the two lists.
struct ListsOnlySceneSettings
{
    std::vector<PPtr<SceneSettingsRendererTag> > renderers;
    std::vector<PPtr<SceneSettingsPortalTag> > portals;
    static const char* GetTypeString() { return "SceneSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The tree generated from this Transfer has no node for the occlusion block, which is how
        // the guided read can tell a missing block from an empty one.
        transfer.Transfer(renderers, "m_PVSObjectsArray");
        transfer.Transfer(portals, "m_PVSPortalsArray");
    }
};

TEST(SceneSettings, AGuidedReadWithoutTheBlockKeepsTheLoadedData)
{
    EnsureClassesAndMessagesReady();
    OcclusionKit::Description level;
    level.cells.push_back(OcclusionKit::Box{{-5, 0, 0}, {5, 4, 10}});
    level.objects.push_back(OcclusionKit::ObjectDesc{OcclusionKit::Box{{-1, 0, 4}, {1, 2, 6}}, 0});
    StoredSceneSettings stored;
    // Data written by OcclusionKit itself is accepted on load, unlike the foreign bytes in the
    // first test.
    stored.data = OcclusionKit::Write(level);
    stored.renderers.resize(1);
    SceneSettings* settings = static_cast<SceneSettings*>(
        Object::CreateByClassID(ClassID_SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadObjectFromVector(*settings, WriteSequential(stored, 0), 0));
    ASSERT_TRUE(settings->HasOcclusionData());

    ListsOnlySceneSettings lists;
    // Three entries against the one loaded before, so a count of 3 shows that the lists were read
    // while the block was kept.
    lists.renderers.resize(3);
    TypeTree tree;
    GenerateValueTree(lists, tree);
    ReadObjectGuided(*settings, tree, WriteSequential(lists, 0), 0);
    EXPECT_TRUE(settings->HasOcclusionData());
    EXPECT_EQ(3, settings->GetRendererCount());

    // A stored empty block does replace it.
    stored.data.clear();
    // This tree still has the block's node, now with no bytes in it, so the read clears the data.
    TypeTree full;
    GenerateValueTree(stored, full);
    ReadObjectGuided(*settings, full, WriteSequential(stored, 0), 0);
    EXPECT_FALSE(settings->HasOcclusionData());
    DestroySingleObject(settings);
}
}
