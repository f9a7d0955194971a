/*
 * Exercises the engine's larger transitions: repeated graphics initialisation, merging an additive
 * level's lightmaps, destroying a scene, waking main data, resource lookup by type and full
 * shutdown. The fixture installs TestLightmaps as the render settings services, so the lightmap
 * tests set counts, modes and indices by instance ID and read back what the engine changed.
 * Objects passed to Keep are destroyed in TearDown unless the tested code has already done so. The
 * shutdown test uses no fixture and runs in a child process, because it leaves no usable engine
 * behind.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Scene/Player/EngineInitialization.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Scene/PlayerLoop/PlayerTestSupport.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"

namespace engine_lifecycle_tests
{
using namespace PlayerTest;

namespace
{
// Lightmaps as a lightmapping module would keep them: a count and mode per
// settings object and two indices per renderer.
class TestLightmaps : public RenderSettingsServices
{
public:
    // Looking up an unknown ID inserts 0, so a settings object the test never set up counts as
    // having no lightmaps.
    int GetLightmapCount(Object& settings) override { return counts[settings.GetInstanceID()]; }
    int GetLightmapsMode(Object& settings) override { return modes[settings.GetInstanceID()]; }
    // Adds up the counts only and leaves renderer indices alone, so any index shift a test sees
    // was made by the engine through SetLightmapIndex.
    void AppendLightmaps(Object& current, Object& loaded) override
    {
        counts[current.GetInstanceID()] += counts[loaded.GetInstanceID()];
        ++appendCalls;
    }
    bool GetLightmapIndices(Object& renderer, int& index0, int& index1) override
    {
        auto it = indices.find(renderer.GetInstanceID());
        if (it == indices.end())
            return false;
        index0 = it->second.first;
        index1 = it->second.second;
        return true;
    }
    void SetLightmapIndex(Object& renderer, int which, int value) override
    {
        // A renderer without an entry gets the pair 0, 0 first, and then only the chosen half is
        // overwritten.
        std::pair<int, int>& pair = indices[renderer.GetInstanceID()];
        (which == 0 ? pair.first : pair.second) = value;
    }

    std::map<int, int> counts;
    std::map<int, int> modes;
    std::map<int, std::pair<int, int>> indices;
    int appendCalls = 0;
};

// Aborts on failure because a fatal gtest assertion can't be used in a function that returns a
// value, and callers use the result unchecked.
Object* NewObjectOfClass(int classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        abort();
    return object;
}

// The hooks are registered as plain function pointers, so their log has to be static. It lasts for
// the whole process, and a test must clear it before use.
struct AwakeHookRecord
{
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    static void Before(const char* path, LoadedObjectQueue& queue, int mode)
    {
        Calls().push_back(std::string("before:") + path + ":" + std::to_string(mode) + ":" +
                          std::to_string(queue.GetTotalCount()));
    }
    static void After(const char* path, LoadedObjectQueue&, int mode)
    {
        Calls().push_back(std::string("after:") + path + ":" + std::to_string(mode));
    }
};

class EngineLifecycleTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        GetRenderSettingsServicesSlot().Install(&lightmaps);
        previousLightmapSettings = GetManagerFromContext(kLightmapSettingsIndex);
    }
    void TearDown() override
    {
        // The slot may hold a settings object from extra, so it is restored before those objects
        // are destroyed and the context is not left pointing at a dead one.
        SetManagerInContext(kLightmapSettingsIndex, previousLightmapSettings);
        for (size_t i = 0; i < extra.size(); ++i)
        {
            // Merging destroys loaded settings objects, so a pointer in extra may be stale. The
            // saved ID tells whether the object still exists without touching the pointer.
            if (Object::IDToPointer(extraIDs[i]) != nullptr)
                DestroySingleObject(extra[i]);
        }
        GetRenderSettingsServicesSlot().Uninstall(&lightmaps);
        PlayerFixture::TearDown();
    }
    // Stores the ID while the object is certainly alive. Both vectors grow together, so index i
    // names the same object in each.
    Object* Keep(Object* object)
    {
        extra.push_back(object);
        extraIDs.push_back(object->GetInstanceID());
        return object;
    }

    TestLightmaps lightmaps;
    GameManager* previousLightmapSettings = nullptr;
    std::vector<Object*> extra;
    std::vector<int> extraIDs;
};

TEST_F(EngineLifecycleTest, TheVersionLineNamesTheEngineVersionAndA12DigitRevision)
{
    EXPECT_TRUE(std::regex_match(GetEngineVersionWithRevision(), std::regex("5\\.0\\.0f4 \\([0-9a-f]{12}\\)")))
        << GetEngineVersionWithRevision();
    // The engine is up: a second graphics initialisation prints and rebuilds nothing.
    ASSERT_TRUE(IsEngineGraphicsInitialized());
    int graphicsHookRuns = 0;
    // A lambda that captures can't become a plain callback pointer, so the hook reaches the local
    // counter through this static. The hook is removed before the counter goes out of scope.
    static int* s_Runs = nullptr;
    s_Runs = &graphicsHookRuns;
    EngineEventCallback hook = []() { ++*s_Runs; };
    AddEngineEventCallback(kEngineEventGraphicsInitialized, hook);
    CapturedConsole console;
    EXPECT_TRUE(InitializeEngineGraphics());
    RemoveEngineEventCallback(kEngineEventGraphicsInitialized, hook);
    EXPECT_EQ("", console.Text());
    EXPECT_EQ(0, graphicsHookRuns);
}

// Both indices of a renderer move by the count of the settings object in the manager slot: with 3
// lightmaps, 0 and 2 become 3 and 5. The values 0xFFFE and 0xFFFF must stay as they are, and a
// count of 0 moves nothing.
TEST_F(EngineLifecycleTest, LoadedRendererIndicesMoveByTheCurrentLightmapCount)
{
    Object* current = Keep(NewObjectOfClass(ClassID_LightmapSettings));
    SetManagerInContext(kLightmapSettingsIndex, static_cast<GameManager*>(current));
    Object* renderer = Keep(NewObjectOfClass(ClassID_MeshRenderer));
    Object* special = Keep(NewObjectOfClass(ClassID_MeshRenderer));
    lightmaps.indices[renderer->GetInstanceID()] = {0, 2};
    lightmaps.indices[special->GetInstanceID()] = {0xFFFE, 0xFFFF};
    LoadedObjectQueue queue;
    queue.Add(*renderer);
    queue.Add(*special);

    lightmaps.counts[current->GetInstanceID()] = 0;
    OffsetLoadedLightmapIndices(queue);
    EXPECT_EQ(std::make_pair(0, 2), lightmaps.indices[renderer->GetInstanceID()]);

    lightmaps.counts[current->GetInstanceID()] = 3;
    OffsetLoadedLightmapIndices(queue);
    EXPECT_EQ(std::make_pair(3, 5), lightmaps.indices[renderer->GetInstanceID()]);
    EXPECT_EQ(std::make_pair(0xFFFE, 0xFFFF), lightmaps.indices[special->GetInstanceID()]);
}

// The three blocks share the current settings object and the services, so state carries over: the
// second block starts from the untouched count of 3, and appendCalls keeps adding up.
TEST_F(EngineLifecycleTest, AnAdditiveLevelsLightmapSettingsAreMergedAndThenDestroyed)
{
    Object* current = Keep(NewObjectOfClass(ClassID_LightmapSettings));
    SetManagerInContext(kLightmapSettingsIndex, static_cast<GameManager*>(current));
    lightmaps.counts[current->GetInstanceID()] = 3;
    lightmaps.modes[current->GetInstanceID()] = 1;

    // Without lightmaps: nothing is offset, the settings still go.
    {
        Object* loaded = Keep(NewObjectOfClass(ClassID_LightmapSettings));
        Object* renderer = Keep(NewObjectOfClass(ClassID_MeshRenderer));
        lightmaps.indices[renderer->GetInstanceID()] = {1, 1};
        LoadedObjectQueue queue;
        queue.Add(*loaded);
        queue.Add(*renderer);
        // The ID is taken before the merge, since loaded points to a destroyed object afterwards.
        const int loadedID = loaded->GetInstanceID();
        EXPECT_EQ(loaded, FindLoadedLightmapSettings(queue));
        MergeLoadedLightmaps(queue);
        EXPECT_EQ(nullptr, Object::IDToPointer(loadedID));
        EXPECT_EQ(std::make_pair(1, 1), lightmaps.indices[renderer->GetInstanceID()]);
        EXPECT_EQ(0, lightmaps.appendCalls);
    }
    // With two lightmaps in another mode: a warning, offsets by the old count, appended.
    {
        Object* loaded = Keep(NewObjectOfClass(ClassID_LightmapSettings));
        Object* renderer = Keep(NewObjectOfClass(ClassID_MeshRenderer));
        lightmaps.counts[loaded->GetInstanceID()] = 2;
        lightmaps.modes[loaded->GetInstanceID()] = 2;
        lightmaps.indices[renderer->GetInstanceID()] = {0, 1};
        LoadedObjectQueue queue;
        queue.Add(*loaded);
        queue.Add(*renderer);
        const int loadedID = loaded->GetInstanceID();
        CapturedConsole console;
        MergeLoadedLightmaps(queue);
        EXPECT_TRUE(console.Contains("The loaded level has a different lightmaps mode than the current one. "
                                     "Current: 1. Loaded: 2. Will use: 1."))
            << console.Text();
        // The shift uses the count from before the append: 0 and 1 plus 3 give 3 and 4. Appending
        // first would raise the count to 5 and yield 5 and 6.
        EXPECT_EQ(std::make_pair(3, 4), lightmaps.indices[renderer->GetInstanceID()]);
        EXPECT_EQ(5, lightmaps.counts[current->GetInstanceID()]);
        EXPECT_EQ(nullptr, Object::IDToPointer(loadedID));
    }
    // A level without lightmap settings: no lightmap work at all.
    {
        LoadedObjectQueue queue;
        MergeLoadedLightmaps(queue);
        // The single append is the one from the block above; an empty queue must not add another.
        EXPECT_EQ(1, lightmaps.appendCalls);
    }
}

// Covers the three cases side by side: an unflagged root goes together with its child, objects
// with hide flag 4 stay, and a persistent object stays without that flag.
TEST_F(EngineLifecycleTest, DestroyingTheSceneSparesKeptHierarchiesAndPrefabsAndTimesItself)
{
    GameObject* root = NewGameObject("Root");
    GameObject* child = NewGameObject("Child");
    child->GetTransform().SetParent(&root->GetTransform(), kLocalPositionStays);
    GameObject* kept = NewGameObject("Kept");
    GameObject* keptChild = NewGameObject("KeptChild");
    keptChild->GetTransform().SetParent(&kept->GetTransform(), kLocalPositionStays);
    GameObject* prefab = NewGameObject("Prefab");
    prefab->SetPersistent(true);
    // What PlayerLevelWasLoaded does for objects that survive the load.
    kept->Object::SetHideFlags(4);
    // The qualified call runs Object's own SetHideFlags whatever GameObject declares, so parent
    // and child are each flagged separately.
    keptChild->Object::SetHideFlags(4);

    const int rootID = root->GetInstanceID();
    const int childID = child->GetInstanceID();
    static int s_WorldDestroyed = 0;
    // The static's initialiser runs once per process, so a repeated run of this test needs the
    // reset.
    s_WorldDestroyed = 0;
    EngineEventCallback hook = []() { ++s_WorldDestroyed; };
    AddEngineEventCallback(kEngineEventWorldDestroyed, hook);
    CapturedConsole console;
    DestroyCurrentScene();
    RemoveEngineEventCallback(kEngineEventWorldDestroyed, hook);
    // The tests after this one in the process need the level's managers.
    RebuildManagerTable();

    EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
    EXPECT_EQ(nullptr, Object::IDToPointer(childID));
    EXPECT_EQ(kept, Object::IDToPointer(kept->GetInstanceID()));
    EXPECT_EQ(keptChild, Object::IDToPointer(keptChild->GetInstanceID()));
    EXPECT_EQ(prefab, Object::IDToPointer(prefab->GetInstanceID()));
    EXPECT_EQ(1, s_WorldDestroyed);
    EXPECT_TRUE(std::regex_search(console.Text(), std::regex("UnloadTime: [0-9]+\\.[0-9]{6} ms\n"))) << console.Text();
    // Takes back the mark that spared the prefab, so it does not go on surviving scene
    // destruction.
    prefab->SetPersistent(false);
}

TEST_F(EngineLifecycleTest, MainDataWakesItsObjectsInOrderBetweenTheHooks)
{
    AwakeHookRecord::Calls().clear();
    ASSERT_TRUE(AddLevelAwakeCallback(kEngineEventBeforeAwake, &AwakeHookRecord::Before));
    ASSERT_TRUE(AddLevelAwakeCallback(kEngineEventAfterAwake, &AwakeHookRecord::After));
    GameObject* loaded = NewGameObject("Loaded");
    // A deferred start waits for the first start-up phase after the load;
    // the hand-over runs only its own phase.
    static bool s_StartupCallRan = false;
    static bool s_HandOverCallRan = false;
    s_StartupCallRan = false;
    s_HandOverCallRan = false;
    // Both calls get delay -10 and are due at once, so only the mode decides which one runs during
    // IntegrateMainData. This mode has no hand-over bit, while the second call has nothing else.
    const int deferredStartMode = kRunStartupFrame | kRunFixedFrameRate | kRunDynamicFrameRate;
    GetDelayedCallManager().ScheduleDelayedCall([](Object*, void*) { s_StartupCallRan = true; }, loaded, -10.0f,
                                                nullptr, 0.0f, nullptr, deferredStartMode);
    GetDelayedCallManager().ScheduleDelayedCall([](Object*, void*) { s_HandOverCallRan = true; }, loaded, -10.0f,
                                                nullptr, 0.0f, nullptr, kRunLevelHandOver);
    TestBehaviour* behaviour = AddBehaviour(*loaded, "loaded");
    LoadedObjectQueue queue;
    queue.Add(*loaded);
    queue.Add(*behaviour);
    Events().clear();
    IntegrateMainData(queue);
    // The hooks go before the next ASSERT, because its failure would return from the test and
    // leave them registered.
    RemoveLevelAwakeCallback(kEngineEventBeforeAwake, &AwakeHookRecord::Before);
    RemoveLevelAwakeCallback(kEngineEventAfterAwake, &AwakeHookRecord::After);

    ASSERT_EQ(2u, AwakeHookRecord::Calls().size());
    // The last number is the queue size: the game object and its behaviour are both still queued
    // when this hook runs.
    EXPECT_EQ("before:mainData:2:2", AwakeHookRecord::Calls()[0]);
    EXPECT_EQ("after:mainData:2", AwakeHookRecord::Calls()[1]);
    EXPECT_TRUE(s_HandOverCallRan);
    EXPECT_FALSE(s_StartupCallRan);
    // Running the start-up pass by hand shows that the deferred call was still waiting and had not
    // been dropped by the load.
    GetDelayedCallManager().Update(kRunStartupFrame);
    EXPECT_TRUE(s_StartupCallRan);
    // Every slot of the table is filled again after the level's managers were destroyed.
    for (int index : {kTimeManagerIndex, kBuildSettingsIndex, kPlayerSettingsIndex})
        EXPECT_NE(nullptr, GetManagerFromContext(index)) << index;
}

// The asset is stored once, under the game object's ID, and the requested type decides the answer:
// its Transform, the object itself, or null for a missing component. The mixed-case path must find
// the lower-case entry, and LoadAll finds it through its folder.
TEST_F(EngineLifecycleTest, AStoredGameObjectLoadedAsAComponentTypeAnswersWithItsComponent)
{
    ResourceManager* resources = GetResourceManagerPtr();
    ASSERT_NE(nullptr, resources);
    GameObject* prefab = NewGameObject("Prefab");
    resources->AddAsset("prefabs/button", prefab->GetInstanceID());

    EXPECT_EQ(&prefab->GetTransform(), resources->Load("Prefabs/Button", ClassID_Transform));
    EXPECT_EQ(prefab, resources->Load("prefabs/button", ClassID_GameObject));
    // A type the game object has no component of: nothing.
    EXPECT_EQ(nullptr, resources->Load("prefabs/button", ClassID_Camera));
    dynamic_array<Object*> all(kMemTempAlloc);
    resources->LoadAll("prefabs", ClassID_Transform, all);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(&prefab->GetTransform(), all[0]);
}

// The child's part of the shutdown test: its answer, 0 when all is torn down.
int DestroyAllObjectsInChild()
{
    // The return value names the failed step: 10 for a slot that was empty beforehand, 11 for
    // objects left over, and 12 plus the index for the first slot still filled, so slot 3 gives
    // 15.
    EnsureEngineStarted();
    GameObject* scene = MakeGameObject("Scene");
    GameObject* kept = MakeGameObject("Kept");
    kept->Object::SetHideFlags(4);
    (void)scene;
    Object* asset = NewObjectOfClass(ClassID_LightmapSettings);
    asset->Object::SetHideFlags(4);
    // A slot has to be filled before the shutdown, or finding the slots empty afterwards would
    // prove nothing.
    if (GetManagerFromContext(kPlayerSettingsIndex) == nullptr)
        return 10;
    DestroyAllObjects();
    if (Object::GetLoadedObjectCount() != 0)
        return 11;
    for (int index = 0; index < kManagerCount; ++index)
    {
        if (GetManagerFromContext(index) != nullptr)
            return 12 + index;
    }
    return 0;
}

// Shutdown tears the process's object model down: run it in a child.
TEST(EngineShutdown, DestroyAllObjectsLeavesNoObjectAndEmptiesEveryManagerSlot)
{
    const ChildResult child = RunInChild([]() {
        const int code = DestroyAllObjectsInChild();
        // The child ends without its exit handlers: the application folder
        // the engine's start made goes here.
        RemoveTestApplicationFolder();
        return code;
    });
    // Checked first because a child ended by a signal has no exit code of its own to compare.
    ASSERT_FALSE(child.signalled);
    EXPECT_EQ(0, child.exitCode);
}
}
} // namespace engine_lifecycle_tests
