/*
 * Runs the before-awake level callbacks on a queue that holds one NavMeshSettings object, then
 * checks whether the object survived and how many surfaces the navigation manager holds. The
 * fixture installs its own settings object in the manager context, and an additive load records
 * its data there under the level name. LoadLevel creates the incoming object, fires the callbacks
 * and reports survival; the tests vary the mode and the asset.
 */
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Tests/Navigation/NavComponentTestSupport.h"

namespace additive_load_hook_tests
{
class AdditiveLoadHookTest : public NavComponentTest::NavComponentFixture
{
protected:
    void SetUp() override
    {
        NavComponentFixture::SetUp();
        // Starts from an empty manager, so the tests can compare surface counts with absolute
        // numbers.
        manager->Cleanup();
        scene = MakeSettings(nullptr);
        previous = GetManagerFromContext(kNavMeshSettingsIndex);
        SetManagerInContext(kNavMeshSettingsIndex, scene);
    }

    void TearDown() override
    {
        // The context slot gets its old pointer back before scene is destroyed; otherwise it would
        // point at a dead object.
        SetManagerInContext(kNavMeshSettingsIndex, previous);
        DestroySingleObject(scene);
        NavComponentFixture::TearDown();
    }

    NavMeshSettings* MakeSettings(NavMeshData* asset)
    {
        NavMeshSettings* settings = ObjectCast<NavMeshSettings>(
            Object::CreateByClassID(ClassID_NavMeshSettings, 0, kMemBaseObject, kCreateObjectDefault));
        if (settings != nullptr)
            settings->SetNavMeshData(PPtr<NavMeshData>(asset));
        return settings;
    }

    // Runs the before-awake hooks on a level holding one settings object; true when it survived.
    bool LoadLevel(const char* level, NavMeshData* asset, int mode)
    {
        NavMeshSettings* loaded = MakeSettings(asset);
        // The ID is taken before the callbacks run, because they may destroy the object and leave
        // the loaded pointer dangling. Survival is then judged by looking up the ID.
        const int id = loaded->GetInstanceID();
        LoadedObjectQueue queue;
        queue.Add(*loaded);
        RunLevelAwakeCallbacks(kEngineEventBeforeAwake, level, queue, mode);
        Object* left = Object::IDToPointer(id);
        if (left != nullptr)
            DestroySingleObject(left);
        return left != nullptr;
    }

    NavMeshSettings* scene = nullptr;
    GameManager* previous = nullptr;
};

TEST_F(AdditiveLoadHookTest, AdditiveLoadMergesTheDataOnceAndDestroysTheSettings)
{
    NavMeshData* levelC = LoadFloor(1, {}, false);
    EXPECT_FALSE(LoadLevel("levelC", levelC, 1));
    EXPECT_EQ(1, manager->GetSurfaceCount());
    EXPECT_EQ(1u, scene->GetLoadedSurfaces().count("levelC"));
    // The name is already recorded, so no second surface appears, yet the incoming settings object
    // is still destroyed.
    EXPECT_FALSE(LoadLevel("levelC", levelC, 1));
    EXPECT_EQ(1, manager->GetSurfaceCount());
    scene->MainThreadCleanup();
}

TEST_F(AdditiveLoadHookTest, SingleLoadLeavesTheSettingsAlone)
{
    NavMeshData* level = LoadFloor(1, {}, false);
    // Mode 0 keeps the object and loads nothing, where mode 1 consumes it.
    EXPECT_TRUE(LoadLevel("single", level, 0));
    EXPECT_EQ(0, manager->GetSurfaceCount());
}

TEST_F(AdditiveLoadHookTest, SettingsWithoutDataAreStillDestroyed)
{
    EXPECT_FALSE(LoadLevel("empty", nullptr, 1));
    EXPECT_EQ(0, manager->GetSurfaceCount());
}
}
