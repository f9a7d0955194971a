#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Tests/Loading/LoadOperations/LoadOperationsTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace load_level_operation_tests
{
using namespace loadtest;

namespace
{
enum HandOverKind
{
    kPlayerLevelWasLoaded = 0,
    kIntegrateAdditiveLevel = 1,
    kIntegrateMainData = 2
};

struct HandOverRecord
{
    int kind = -1;
    int levelIndex = 0;
    std::string levelPath;
    int mode = -1;
    std::vector<int> classes;     // of the queue's records, sorted
    std::vector<int> preloadList; // of the observed operation at that moment
    float progress = -1.0f;
    bool done = true;
    int sequence = 0;
};

// Records what the level operations hand over and, like the level
// integration, registers and awakes the queue's objects (unless told not to).
class RecordingLevelServices : public LevelLoadServices
{
public:
    bool PlayerLevelWasLoaded(int levelIndex, const char* levelPath, LoadedObjectQueue& queue) override
    {
        return Record(kPlayerLevelWasLoaded, levelIndex, levelPath, queue, -1);
    }
    bool IntegrateAdditiveLevel(const char* levelPath, LoadedObjectQueue& queue, int mode) override
    {
        return Record(kIntegrateAdditiveLevel, 0, levelPath, queue, mode);
    }
    bool IntegrateMainData(LoadedObjectQueue& queue) override
    {
        return Record(kIntegrateMainData, 0, "", queue, -1);
    }
    void CollectUnusedAssets(int flag) override
    {
        collectFlags.push_back(flag);
        collectSequence = preloadtest::NextSequence();
        if (collectObserved != nullptr)
            progressAtCollect = collectObserved->GetProgress();
        if (mustNotHaveRun != nullptr)
            laterOperationHadRun = mustNotHaveRun->runStarted.load();
    }
    void CollectDependencyPreloads(const PreloadDependencyArray& dependencies, dynamic_array<int>& preloadList,
                                   bool scriptsOnly, bool sort) override
    {
        ++dependencyCalls;
        for (const EngineString& name : dependencies)
            dependencyNames.push_back(name.c_str());
        listAtDependencyCall.assign(preloadList.begin(), preloadList.end());
        dependencyFlags[0] = scriptsOnly;
        dependencyFlags[1] = sort;
        for (int id : extraPreloads)
            preloadList.push_back(id);
    }

    bool takeObjects = true;
    LoadLevelOperation* observed = nullptr;
    std::vector<HandOverRecord> handOvers;

    std::vector<int> collectFlags;
    int collectSequence = 0;
    AsyncOperation* collectObserved = nullptr;
    float progressAtCollect = -1.0f;
    preloadtest::TestOperation* mustNotHaveRun = nullptr;
    bool laterOperationHadRun = false;

    std::atomic<int> dependencyCalls{0};
    std::vector<std::string> dependencyNames;
    std::vector<int> listAtDependencyCall;
    bool dependencyFlags[2] = {true, true};
    std::vector<int> extraPreloads;

private:
    bool Record(int kind, int levelIndex, const char* levelPath, LoadedObjectQueue& queue, int mode)
    {
        HandOverRecord record;
        record.kind = kind;
        record.levelIndex = levelIndex;
        record.levelPath = levelPath != nullptr ? levelPath : "";
        record.mode = mode;
        for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
            for (const LoadedObjectQueue::Record& r : queue.GetBucket(bucket))
                record.classes.push_back(r.classID);
        record.classes = Sorted(record.classes);
        if (observed != nullptr)
        {
            record.preloadList.assign(observed->GetPreloadList().begin(), observed->GetPreloadList().end());
            record.progress = observed->GetProgress();
            record.done = observed->IsDone();
        }
        record.sequence = preloadtest::NextSequence();
        handOvers.push_back(record);
        if (!takeObjects)
            return false;
        queue.RegisterAll();
        queue.AwakeAllByInstanceID();
        return true;
    }
};

// Global manager, level managers, then scene objects and assets.
const std::vector<int> kLevelClasses = {
    ClassID_QualitySettings, ClassID_RenderSettings, ClassID_LightmapSettings, ClassID_NavMeshSettings,
    ClassID_GameObject,      ClassID_TextAsset,      ClassID_Material,         ClassID_Texture2D,
    ClassID_Mesh,            ClassID_Sprite,         ClassID_AnimationClip,
};

class LoadLevelOperationTest : public LoadFilesTest
{
protected:
    void SetUp() override
    {
        LoadFilesTest::SetUp();
        GetLevelLoadServicesSlot().Install(&m_Services);
    }
    void TearDown() override
    {
        for (AsyncOperation* operation : m_Operations)
            operation->Release();
        LoadFilesTest::TearDown();
    }

    LoadLevelOperation* Load(const std::string& level, const std::string& preload, int index, int mode,
                             bool demandsCompletion = false)
    {
        LoadLevelOperation* operation =
            LoadLevelOperation::LoadLevel(level.c_str(), preload.c_str(), index, mode, demandsCompletion);
        m_Operations.push_back(operation);
        m_Services.observed = operation;
        return operation;
    }
    bool LoadAndWait(LoadLevelOperation* operation)
    {
        return TickUntil([&] { return operation->IsDone() && !GetPreloadManager().HasWork(); });
    }

    RecordingLevelServices m_Services;
    std::vector<AsyncOperation*> m_Operations;
};

std::vector<int> CountsOf(const std::vector<int>& classIDs)
{
    std::vector<int> counts;
    for (int classID : classIDs)
        counts.push_back(CountLoaded(classID));
    return counts;
}
}

TEST_F(LoadLevelOperationTest, EachModeSelectsItsObjectsAndHandsThemToItsIntegration)
{
    struct Case
    {
        int mode;
        int kind;
        std::vector<int> awake;
        bool renderSettingsLoaded;
        std::vector<int> collectFlags;
    };
    const std::vector<int> allManagers = Sorted({ClassID_RenderSettings, ClassID_LightmapSettings,
                                                 ClassID_NavMeshSettings, ClassID_GameObject, ClassID_TextAsset});
    const std::vector<int> additive =
        Sorted({ClassID_LightmapSettings, ClassID_NavMeshSettings, ClassID_GameObject, ClassID_TextAsset});
    const Case cases[] = {
        {LoadLevelOperation::kLoadSingleLevel, kPlayerLevelWasLoaded, allManagers, true, {1}},
        {LoadLevelOperation::kLoadAdditiveLevel, kIntegrateAdditiveLevel, additive, false, {}},
        {LoadLevelOperation::kLoadMainData, kIntegrateMainData, allManagers, true, {}},
    };
    // Integrated object by object rather than handed over.
    const std::vector<int> assetClasses = {ClassID_Material, ClassID_Texture2D, ClassID_Mesh, ClassID_Sprite,
                                           ClassID_AnimationClip};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // One file per load: each load reads its file afresh.
        const std::string level = Path(("level-mode" + std::to_string(c.mode)).c_str());
        WriteClasses(level, kLevelClasses);
        m_Services.handOvers.clear();
        m_Services.collectFlags.clear();
        const std::vector<int> assetsBefore = CountsOf(assetClasses);
        const int globalBefore = CountLoaded(ClassID_QualitySettings);
        const int renderBefore = CountLoaded(ClassID_RenderSettings);
        const int gameObjectsBefore = CountLoaded(ClassID_GameObject);

        LoadLevelOperation* operation = Load(level, "", 3, c.mode);
        ASSERT_TRUE(LoadAndWait(operation));

        ASSERT_EQ(1u, m_Services.handOvers.size());
        const HandOverRecord& handOver = m_Services.handOvers[0];
        EXPECT_EQ(c.kind, handOver.kind);
        if (c.kind == kPlayerLevelWasLoaded)
        {
            EXPECT_EQ(3, handOver.levelIndex);
        }
        if (c.kind != kIntegrateMainData)
        {
            EXPECT_EQ(level, handOver.levelPath);
        }
        if (c.kind == kIntegrateAdditiveLevel)
        {
            EXPECT_EQ(1, handOver.mode);
        }
        EXPECT_EQ(c.awake, handOver.classes);
        EXPECT_FLOAT_EQ(0.9f, handOver.progress);
        EXPECT_FALSE(handOver.done);
        EXPECT_EQ(1.0f, operation->GetProgress());

        std::vector<int> assetsLoaded = CountsOf(assetClasses);
        for (size_t i = 0; i < assetClasses.size(); ++i)
            EXPECT_EQ(assetsBefore[i] + 1, assetsLoaded[i]) << Object::GetClassNameByID(assetClasses[i]);
        EXPECT_EQ(globalBefore, CountLoaded(ClassID_QualitySettings)) << "global managers never come from a level";
        EXPECT_EQ(renderBefore + (c.renderSettingsLoaded ? 1 : 0), CountLoaded(ClassID_RenderSettings));
        EXPECT_EQ(gameObjectsBefore + 1, CountLoaded(ClassID_GameObject));

        EXPECT_EQ(c.collectFlags, m_Services.collectFlags);
        if (!c.collectFlags.empty())
        {
            EXPECT_GT(m_Services.collectSequence, handOver.sequence) << "the unload follows the level";
        }
        EXPECT_FALSE(GetPersistentManager().IsFileLoaded(level.c_str())) << "the level file is closed after the load";
        EXPECT_EQ(0u, GetPersistentManager().GetQueuedObjectCount());
    }
}

TEST_F(LoadLevelOperationTest, ALevelLoadedTwiceMakesNewObjectsEachTime)
{
    const std::string level = Path("level-twice");
    WriteClasses(level, kLevelClasses);
    const int gameObjectsBefore = CountLoaded(ClassID_GameObject);
    for (int load = 1; load <= 2; ++load)
    {
        SCOPED_TRACE(load);
        m_Services.handOvers.clear();
        ASSERT_TRUE(LoadAndWait(Load(level, "", 0, LoadLevelOperation::kLoadMainData)));
        ASSERT_EQ(1u, m_Services.handOvers.size());
        EXPECT_EQ(Sorted({ClassID_RenderSettings, ClassID_LightmapSettings, ClassID_NavMeshSettings,
                          ClassID_GameObject, ClassID_TextAsset}),
                  m_Services.handOvers[0].classes);
        EXPECT_EQ(gameObjectsBefore + load, CountLoaded(ClassID_GameObject));
    }
}

TEST_F(LoadLevelOperationTest, WithoutSceneActivationTheLevelWaitsAtNinetyPercent)
{
    const std::string level = Path("level1");
    WriteClasses(level, kLevelClasses);
    const int materialsBefore = CountLoaded(ClassID_Material);

    LoadLevelOperation* operation = Load(level, "", 1, LoadLevelOperation::kLoadAdditiveLevel);
    operation->SetAllowSceneActivation(false);
    EXPECT_FALSE(operation->GetAllowSceneActivation());
    ASSERT_TRUE(TickUntil([&] {
        return operation->GetStatus() == PreloadManagerOperation::kStatusPerformed &&
               operation->GetIDQueue().IsEmpty();
    }));
    for (int frame = 0; frame < 20; ++frame)
        GetPreloadManager().Tick();

    EXPECT_TRUE(m_Services.handOvers.empty());
    EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(materialsBefore + 1, CountLoaded(ClassID_Material)) << "time-sliced integration still runs";

    operation->SetAllowSceneActivation(true);
    ASSERT_TRUE(LoadAndWait(operation));
    EXPECT_EQ(1u, m_Services.handOvers.size());
    EXPECT_EQ(1.0f, operation->GetProgress());
}

TEST_F(LoadLevelOperationTest, TheAssetsThePreloadDataNamesAreLoadedBeforeTheLevel)
{
    const std::string assets = Path("sharedassets1.assets");
    const std::string preload = Path("level1.preload");
    const std::string level = Path("level1");

    // Assets first, so that the preload data's references are written as
    // references into that file.
    std::vector<Object*> assetObjects;
    for (int classID : {ClassID_Texture2D, ClassID_Material, ClassID_TextAsset, ClassID_Mesh})
        assetObjects.push_back(NewRuntimeObject(classID));
    PersistentManager& manager = GetPersistentManager();
    ASSERT_TRUE(manager.WriteFile(assets.c_str(), assetObjects.data(), assetObjects.size(), SerializedFileWriterOptions()));
    PreloadData* preloadData = ObjectCast<PreloadData>(NewRuntimeObject(ClassID_PreloadData));
    ASSERT_NE(nullptr, preloadData);
    preloadData->m_Assets.push_back(PPtr<Object>(assetObjects[0]));
    preloadData->m_Assets.push_back(PPtr<Object>(assetObjects[1]));
    preloadData->m_Dependencies.push_back(EngineString("bundle-one"));
    preloadData->m_Dependencies.push_back(EngineString("bundle-two"));
    WriteObjects(preload, {preloadData, NewRuntimeObject(ClassID_Sprite)});
    for (Object* object : assetObjects)
        manager.DetachObject(object->GetInstanceID(), false);
    for (Object* object : assetObjects)
        DeleteObject(object);
    WriteClasses(level, {ClassID_GameObject});

    const int texture = StoredID(assets, 1), material = StoredID(assets, 2), text = StoredID(assets, 3);
    m_Services.extraPreloads = {text};

    LoadLevelOperation* operation = Load(level, preload, 2, LoadLevelOperation::kLoadAdditiveLevel);
    ASSERT_TRUE(LoadAndWait(operation));

    ASSERT_EQ(1u, m_Services.handOvers.size());
    EXPECT_EQ((std::vector<int>{texture, material, text}), m_Services.handOvers[0].preloadList);
    EXPECT_EQ(std::vector<int>{ClassID_GameObject}, m_Services.handOvers[0].classes);
    EXPECT_EQ(1, m_Services.dependencyCalls.load());
    EXPECT_EQ((std::vector<std::string>{"bundle-one", "bundle-two"}), m_Services.dependencyNames);
    EXPECT_EQ((std::vector<int>{texture, material}), m_Services.listAtDependencyCall);
    EXPECT_FALSE(m_Services.dependencyFlags[0]) << "scripts only";
    EXPECT_FALSE(m_Services.dependencyFlags[1]) << "sort";

    EXPECT_TRUE(IsRegistered(assets, 1) && IsRegistered(assets, 2) && IsRegistered(assets, 3));
    EXPECT_FALSE(IsRegistered(assets, 4)) << "named by nothing";
    EXPECT_TRUE(IsRegistered(preload, 1) && IsRegistered(preload, 2)) << "the whole preload file is loaded";
    EXPECT_TRUE(operation->GetPreloadList().empty());
    EXPECT_FALSE(manager.IsFileLoaded(preload.c_str()));
}

TEST_F(LoadLevelOperationTest, APreloadDataAlreadyInMemoryIsUsedAsItIs)
{
    const std::string assets = Path("sharedassets1.assets");
    const std::string preload = Path("level1.preload");
    const std::string level = Path("level1");
    WriteClasses(assets, {ClassID_Mesh});
    PreloadData* preloadData = ObjectCast<PreloadData>(NewRuntimeObject(ClassID_PreloadData));
    ASSERT_NE(nullptr, preloadData);
    const int mesh = StoredID(assets, 1);
    preloadData->m_Assets.push_back(PPtr<Object>(mesh));
    WriteObjects(preload, {preloadData});
    WriteClasses(level, {ClassID_GameObject});

    Object* loaded = PPtr<Object>(StoredID(preload, 1)).Dereference();
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(ClassID_PreloadData, loaded->GetClassID());

    LoadLevelOperation* operation = Load(level, preload, 0, LoadLevelOperation::kLoadMainData);
    ASSERT_TRUE(LoadAndWait(operation));
    ASSERT_EQ(1u, m_Services.handOvers.size());
    EXPECT_EQ(std::vector<int>{mesh}, m_Services.handOvers[0].preloadList);
    EXPECT_TRUE(IsRegistered(assets, 1));
    EXPECT_EQ(loaded, Object::IDToPointer(StoredID(preload, 1)));
}

TEST_F(LoadLevelOperationTest, AMissingOrForeignPreloadObjectAddsNothing)
{
    const std::string foreign = Path("foreign.preload");
    WriteClasses(foreign, {ClassID_Texture2D, ClassID_Material}); // local ID 1 is no PreloadData

    struct Case
    {
        const char* name;
        std::string preloadPath;
    };
    const Case cases[] = {{"no such file", Path("missing.preload")}, {"object 1 is a texture", foreign}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string level = Path(("level-" + std::to_string(&c - cases)).c_str());
        WriteClasses(level, {ClassID_GameObject, ClassID_TextAsset});
        m_Services.handOvers.clear();
        LoadLevelOperation* operation = Load(level, c.preloadPath, 0, LoadLevelOperation::kLoadAdditiveLevel);
        ASSERT_TRUE(LoadAndWait(operation));
        ASSERT_EQ(1u, m_Services.handOvers.size());
        EXPECT_TRUE(m_Services.handOvers[0].preloadList.empty());
        EXPECT_EQ(Sorted({ClassID_GameObject, ClassID_TextAsset}), m_Services.handOvers[0].classes);
        EXPECT_EQ(0, m_Services.dependencyCalls.load());
        EXPECT_EQ(1.0f, operation->GetProgress());
    }
    // The foreign file's objects were still loaded with the preload file.
    EXPECT_TRUE(IsRegistered(foreign, 1) && IsRegistered(foreign, 2));
}

TEST_F(LoadLevelOperationTest, AMissingPreloadFileIsReportedOnceAndTheLevelStillLoads)
{
    const std::string level = Path("level1");
    const std::string missing = Path("missing.preload");
    WriteClasses(level, {ClassID_GameObject, ClassID_TextAsset});
    preloadtest::CapturedLog log;
    LoadLevelOperation* operation = Load(level, missing, 0, LoadLevelOperation::kLoadAdditiveLevel);
    ASSERT_TRUE(LoadAndWait(operation));
    const std::string expected = "The objects of '" + missing + "' cannot be loaded: the file does not exist.";
    EXPECT_EQ(1, log.Count(expected.c_str())) << log.Text();
    EXPECT_EQ(1, log.Count(missing.c_str())) << log.Text();
    ASSERT_EQ(1u, m_Services.handOvers.size());
    EXPECT_EQ(Sorted({ClassID_GameObject, ClassID_TextAsset}), m_Services.handOvers[0].classes);
    EXPECT_EQ(1.0f, operation->GetProgress());
}

TEST_F(LoadLevelOperationTest, ALevelPathNamingNoFileHandsOverAnEmptyQueue)
{
    LoadLevelOperation* operation = Load(Path("no-such-level"), "", 0, LoadLevelOperation::kLoadMainData);
    ASSERT_TRUE(LoadAndWait(operation));
    ASSERT_EQ(1u, m_Services.handOvers.size());
    EXPECT_EQ(kIntegrateMainData, m_Services.handOvers[0].kind);
    EXPECT_TRUE(m_Services.handOvers[0].classes.empty());
    EXPECT_EQ(1.0f, operation->GetProgress());
}

TEST_F(LoadLevelOperationTest, ALevelNothingIntegratesIsReleasedWithAWarning)
{
    const std::string level = Path("level1");
    WriteClasses(level, {ClassID_GameObject, ClassID_LightmapSettings, ClassID_Material});
    m_Services.takeObjects = false;
    const int gameObjectsBefore = CountLoaded(ClassID_GameObject);
    const int settingsBefore = CountLoaded(ClassID_LightmapSettings);

    preloadtest::CapturedLog log;
    LoadLevelOperation* operation = Load(level, "", 0, LoadLevelOperation::kLoadAdditiveLevel);
    ASSERT_TRUE(LoadAndWait(operation));
    ASSERT_EQ(1u, m_Services.handOvers.size());
    EXPECT_EQ(2u, m_Services.handOvers[0].classes.size());
    EXPECT_EQ(1, log.Count("was loaded but nothing integrated it"));
    EXPECT_EQ(gameObjectsBefore, CountLoaded(ClassID_GameObject));
    EXPECT_EQ(settingsBefore, CountLoaded(ClassID_LightmapSettings));
    EXPECT_TRUE(operation->GetAwakeQueue().GetTotalCount() == 0);
}

TEST_F(LoadLevelOperationTest, ALevelThatDemandsCompletionFinishesWithinOneFrame)
{
    const std::string level = Path("mainData");
    WriteClasses(level, {ClassID_GameObject, ClassID_Texture2D});
    LoadLevelOperation* operation = Load(level, "", 0, LoadLevelOperation::kLoadMainData, true);
    EXPECT_TRUE(operation->DemandsImmediateCompletion());
    GetPreloadManager().Tick();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1u, m_Services.handOvers.size());
}

// ---------------------------------------------------------------------------
// Unused-asset unloading

TEST_F(LoadLevelOperationTest, UnloadingClosesUnusedFilesThenCollectsWithItsFlagBeforeTheThreadMovesOn)
{
    const std::string assets = Path("sharedassets0.assets");
    WriteClasses(assets, {ClassID_TextAsset});
    ASSERT_NE(nullptr, PPtr<Object>(StoredID(assets, 1)).Dereference());
    ASSERT_TRUE(GetPersistentManager().IsFileLoaded(assets.c_str()));

    preloadtest::CapturedLog log;
    UnloadUnusedAssetsOperation* unload = UnloadUnusedAssetsOperation::Create(7);
    m_Operations.push_back(unload);
    EXPECT_EQ(7, unload->GetFlag());
    EXPECT_FALSE(unload->AllowsLoadingAhead());
    preloadtest::TestOperation* later = new preloadtest::TestOperation();
    m_Operations.push_back(later);
    GetPreloadManager().Enqueue(later);
    m_Services.collectObserved = unload;
    m_Services.mustNotHaveRun = later;

    GetPreloadManager().Tick(); // starts the loading thread
    ASSERT_TRUE(preloadtest::WaitUntil(
        [&] { return unload->GetStatus() != PreloadManagerOperation::kStatusQueued; }));
    // Time for a thread that wrongly loads ahead to take the next operation.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!unload->IsDone()) // the first frame may have finished it already
    {
        EXPECT_EQ(0.0f, unload->GetProgress());
        EXPECT_FALSE(later->runStarted.load());
    }

    ASSERT_TRUE(TickUntil([&] { return unload->IsDone(); }));
    EXPECT_EQ(std::vector<int>{7}, m_Services.collectFlags);
    EXPECT_EQ(0.0f, m_Services.progressAtCollect);
    EXPECT_FALSE(m_Services.laterOperationHadRun);
    EXPECT_EQ(1.0f, unload->GetProgress());
    EXPECT_FALSE(GetPersistentManager().IsFileLoaded(assets.c_str()));
    EXPECT_EQ(1, log.Count("Unloading 1 Unused Serialized files (Serialized files now loaded: 0)\n"));

    ASSERT_TRUE(TickUntil([&] { return later->IsDone(); }));
}
} // namespace load_level_operation_tests
