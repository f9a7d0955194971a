/*
 * Checks how load operations gather instance IDs, read the objects and hand them over to the
 * object registry. Most tests call RunOnLoadingThread and then IntegrateStep by hand on the test
 * thread, so the two phases can be inspected one at a time; the resource tests instead go through
 * LoadResourceOperation::Create, which may queue with the preload manager. Between the phases,
 * read objects are known only by the IDs in the operation's queue. The fixture writes one small
 * asset file for tests to load from, and replaceable clocks and texture services make time slices
 * and pending outputs controllable.
 */
#include <atomic>
#include <thread>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Tests/Loading/LoadOperations/LoadOperationsTestSupport.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace load_operation_tests
{
using namespace loadtest;

namespace
{
// Moves on by a fixed step each time it is read.
class SteppingClock : public LoadingClock
{
public:
    explicit SteppingClock(uint64_t stepNanoseconds) : m_Step(stepNanoseconds) {}
    // Adds before returning, so a step of 600000 makes the first reading 1000600000, and two
    // readings in a row differ by exactly one step.
    uint64_t GetNanoseconds() override { return m_Now += m_Step; }

private:
    uint64_t m_Step;
    uint64_t m_Now = 1000000000ull;
};

// Records what an operation asks of the texture services and lets a test hold back its completion
// through pendingOutputs. Only startedLoads is atomic, as the reading phase that raises it may run
// on another thread; the other fields must stay on one thread.
class ProceduralHooks : public TextureServices
{
public:
    bool HasProceduralTextureSystem() override { return true; }
    void NotifyProceduralTextureLoadStarted() override { ++startedLoads; }
    bool HasPendingProceduralTextureOutputs(const PreloadManagerOperation& operation) override
    {
        // Left null until the first query, so a test can also prove that no query was made.
        askedFor = &operation;
        return pendingOutputs;
    }
    void UploadPendingTextures() override { ++uploads; }

    std::atomic<int> startedLoads{0};
    bool pendingOutputs = false;
    const PreloadManagerOperation* askedFor = nullptr;
    int uploads = 0;
};

// Lets a test drive the progress record the way the persistent manager does.
class ProgressProbe : public LoadOperation
{
public:
    using LoadOperation::PrepareLoadProgress;
};

class LoadOperationTest : public LoadFilesTest
{
protected:
    void TearDown() override
    {
        // The list owns the creator's reference to each operation, so a test that adds one must
        // not release it as well. This runs before the base teardown destroys the preload and
        // persistent managers.
        for (LoadOperation* operation : m_Operations)
            operation->Release();
        if (m_Resources != nullptr)
        {
            // The context slot is cleared first, so it never points at a destroyed manager.
            SetManagerInContext(kResourceManagerIndex, nullptr);
            DestroySingleObject(m_Resources);
        }
        LoadFilesTest::TearDown();
    }

    // material 1, texture 2, text asset 3, mesh 4, shader 5
    void WriteAssets()
    {
        m_Assets = Path("sharedassets0.assets");
        // Path IDs follow this order from 1, so reordering the classes changes what Asset(n) means
        // throughout the tests.
        WriteClasses(m_Assets, {ClassID_Material, ClassID_Texture2D, ClassID_TextAsset, ClassID_Mesh, ClassID_Shader});
    }
    // Gives the instance ID that belongs to a path ID without loading the object.
    int Asset(int64_t pathID) const { return StoredID(m_Assets, pathID); }
    // True only once the object is registered; one that has been read but not integrated still
    // counts as absent.
    bool AssetLoaded(int64_t pathID) const { return IsRegistered(m_Assets, pathID); }

    // Builds an operation that is not queued with the preload manager, so the test itself must run
    // the reading phase and then the integration steps.
    LoadOperation* NewLoad(const std::vector<int>& ids)
    {
        LoadOperation* operation = new LoadOperation();
        for (int id : ids)
            operation->GetLoadList().push_back(id);
        m_Operations.push_back(operation);
        return operation;
    }

    // Returns null if the object cannot be created. Tests must stop in that case, because
    // AddDependencies uses m_Resources unchecked.
    ResourceManager* InstallResources()
    {
        m_Resources = ObjectCast<ResourceManager>(
            Object::CreateByClassID(ClassID_ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        if (m_Resources != nullptr)
            SetManagerInContext(kResourceManagerIndex, m_Resources);
        return m_Resources;
    }
    void AddDependencies(int object, std::vector<int> dependencies)
    {
        ResourceManager_Dependency row;
        row.m_Object = PPtr<Object>(object);
        for (int d : dependencies)
            row.m_Dependencies.push_back(PPtr<Object>(d));
        m_Resources->GetDependentAssets().push_back(row);
        // The new row was appended at the end, so the table is put back in order after each
        // insertion.
        m_Resources->SortDependencies();
    }

    // Steps until the integration reports done; the results in order.
    static std::vector<bool> IntegrateUntilDone(LoadOperation& operation, int slice, int maxSteps = 100)
    {
        std::vector<bool> results;
        // The limit turns a load that never finishes into a last result of false instead of a
        // hang.
        for (int i = 0; i < maxSteps; ++i)
        {
            results.push_back(operation.IntegrateStep(slice));
            if (results.back())
                break;
        }
        return results;
    }

    std::string m_Assets;
    std::vector<LoadOperation*> m_Operations;
    ResourceManager* m_Resources = nullptr;
};
}

// ---------------------------------------------------------------------------
// Resources.LoadAsync

TEST_F(LoadOperationTest, AResourcePathThatMatchesNothingCompletesAtOnceAndIsNeverQueued)
{
    WriteAssets();
    struct Case
    {
        const char* name;
        bool withResources;
        const char* path;
    };
    // The case without a container has to come first, because the resource manager is installed
    // once and then stays for the remaining cases.
    const Case cases[] = {
        {"no Resources container", false, "ui/icon"},
        {"unknown path", true, "ui/missing"},
        {"empty container, every entry", true, ""},
    };
    for (const Case& c : cases)
    {
        if (c.withResources && m_Resources == nullptr)
        {
            ASSERT_NE(nullptr, InstallResources());
        }
        LoadResourceOperation* operation = LoadResourceOperation::Create(c.path);
        ASSERT_NE(nullptr, operation) << c.name;
        EXPECT_TRUE(operation->IsDone()) << c.name;
        EXPECT_EQ(PreloadManagerOperation::kStatusComplete, operation->GetStatus()) << c.name;
        EXPECT_EQ(1.0f, operation->GetProgress()) << c.name;
        EXPECT_EQ(1, operation->GetRefCount()) << c.name << ": only the creator holds it";
        // A missing preload manager is accepted too, since an operation that is complete on
        // creation has nothing to queue.
        EXPECT_TRUE(GetPreloadManagerPtr() == nullptr || !GetPreloadManagerPtr()->HasWork()) << c.name;
        operation->Release();
    }
}

TEST_F(LoadOperationTest, AResourceLoadTakesEveryMatchingEntryWithItsDependenciesOnce)
{
    WriteAssets();
    ASSERT_NE(nullptr, InstallResources());
    const int material = Asset(1), texture = Asset(2), text = Asset(3), shader = Asset(5);
    m_Resources->AddAsset("ui/icon", material);
    m_Resources->AddAsset("ui/icon", text);
    m_Resources->AddAsset("ui/other", Asset(4));
    AddDependencies(material, {shader, texture});
    AddDependencies(shader, {texture, material}); // a cycle back to the entry

    // The request differs in case from the stored path and still has to match it.
    LoadResourceOperation* operation = LoadResourceOperation::Create("UI/Icon");
    ASSERT_NE(nullptr, operation);
    m_Operations.push_back(operation);
    // The path matches material and text. Material comes first, followed by its dependencies in
    // row order, shader then texture. The shader's row names texture and material again, but
    // neither is repeated, so text ends the list.
    EXPECT_EQ((std::vector<int>{material, shader, texture, text}),
              std::vector<int>(operation->GetLoadList().begin(), operation->GetLoadList().end()));
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(2, operation->GetRefCount()) << "the preload manager holds it";

    ASSERT_TRUE(TickUntil([&] { return operation->IsDone(); }));
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_TRUE(AssetLoaded(1) && AssetLoaded(2) && AssetLoaded(3) && AssetLoaded(5));
    EXPECT_FALSE(AssetLoaded(4)) << "another path's entry";
    EXPECT_TRUE(operation->GetLoadList().empty());
    // The manager has dropped its reference after completion, leaving the one that teardown
    // releases.
    EXPECT_EQ(1, operation->GetRefCount());
}

TEST_F(LoadOperationTest, AnEmptyResourcePathTakesEveryEntryInKeyOrder)
{
    WriteAssets();
    ASSERT_NE(nullptr, InstallResources());
    // Added as b, then a, but expected as a, then b, so insertion order would fail the test.
    m_Resources->AddAsset("b", Asset(4));
    m_Resources->AddAsset("a", Asset(2));
    LoadResourceOperation* operation = LoadResourceOperation::Create("");
    m_Operations.push_back(operation);
    EXPECT_EQ((std::vector<int>{Asset(2), Asset(4)}),
              std::vector<int>(operation->GetLoadList().begin(), operation->GetLoadList().end()));
    EXPECT_FALSE(operation->IsDone());
}

// ---------------------------------------------------------------------------
// Loading-thread part and main-thread integration

TEST_F(LoadOperationTest, TexturesMeshesAndClipsAreSentForIntegrationAsSoonAsTheyAreRead)
{
    // The load list can stay empty because the callback is fed by hand below.
    LoadOperation* operation = NewLoad({});
    struct Case
    {
        int classID;
        bool early;
    };
    const Case cases[] = {
        {ClassID_Texture2D, true}, {ClassID_Cubemap, true},   {ClassID_Mesh, true},      {ClassID_AnimationClip, true},
        {ClassID_Material, false}, {ClassID_Sprite, false},   {ClassID_TextAsset, false}, {ClassID_GameObject, false},
    };
    for (const Case& c : cases)
    {
        Object* object = NewRuntimeObject(c.classID);
        ASSERT_NE(nullptr, object) << c.classID;
        const size_t before = operation->GetIDQueue().GetBytesInUse();
        LoadOperation::OnObjectLoaded(object, operation);
        // A queued ID is one int32_t, so an early class adds exactly 4 bytes and the others add
        // none.
        EXPECT_EQ(before + (c.early ? 4u : 0u), operation->GetIDQueue().GetBytesInUse())
            << Object::GetClassNameByID(c.classID);
        int32_t id = 0;
        if (c.early && operation->GetIDQueue().Pop(id))
        {
            EXPECT_EQ(object->GetInstanceID(), id);
        }
        DeleteObject(object);
    }
}

TEST_F(LoadOperationTest, ProgressGrowsTowardsNinetyPercentAsObjectsAreRead)
{
    ProgressProbe* operation = new ProgressProbe();
    m_Operations.push_back(operation);
    Object* object = NewRuntimeObject(ClassID_TextAsset);
    ASSERT_NE(nullptr, object);
    LoadProgress progress;
    operation->PrepareLoadProgress(progress, 4.0f);
    EXPECT_FLOAT_EQ(0.9f, progress.maximum);
    // The callback receives the operation only through userData, so this pointer is what connects
    // a progress record to its operation.
    EXPECT_EQ(operation, progress.userData);
    ASSERT_NE(nullptr, progress.objectCallback);

    progress.Step();
    progress.Step();
    // Step changes only the record; the operation's own progress moves when the object callback
    // runs.
    EXPECT_EQ(0.0f, operation->GetProgress()) << "published when an object was read";
    progress.objectCallback(object, progress.userData);
    // Two of four steps are done: 2 / 4 * 0.9 = 0.45.
    EXPECT_FLOAT_EQ(0.45f, operation->GetProgress());
    progress.Step();
    progress.Step();
    progress.Step(); // past the total: stays at the maximum
    progress.objectCallback(object, progress.userData);
    // Five steps against a total of four would give 1.125 without the cap.
    EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
    DeleteObject(object);
}

TEST_F(LoadOperationTest, LoadedObjectsWaitUnregisteredUntilTheMainThreadIntegratesThem)
{
    WriteAssets();
    SteppingClock stepping(600000); // 0.6 ms per reading
    preloadtest::ScopedClock clock(&stepping);
    LoadOperation* operation = NewLoad({Asset(1), Asset(2), Asset(3)});

    operation->RunOnLoadingThread();
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_TRUE(operation->GetLoadList().empty());
    EXPECT_FALSE(AssetLoaded(1) || AssetLoaded(2) || AssetLoaded(3)) << "nothing is visible before integration";
    EXPECT_FALSE(operation->GetIDQueue().IsEmpty());

    // A 1 ms slice holds exactly one object: 0.6 ms counts as 0 whole ms.
    EXPECT_FALSE(operation->IntegrateStep(1));
    // The list starts with the material, yet the texture comes out first, because its class is
    // queued while it is being read and the other two are not.
    EXPECT_TRUE(AssetLoaded(2)) << "the texture was sent first";
    EXPECT_FALSE(AssetLoaded(1) || AssetLoaded(3));

    // Two objects remain at one per slice, so more than one further step is needed and only the
    // last may report completion.
    std::vector<bool> results = IntegrateUntilDone(*operation, 1);
    ASSERT_FALSE(results.empty());
    EXPECT_TRUE(results.back());
    ASSERT_GE(results.size(), 2u);
    for (size_t i = 0; i + 1 < results.size(); ++i)
        EXPECT_FALSE(results[i]) << "step " << i;
    EXPECT_TRUE(AssetLoaded(1) && AssetLoaded(2) && AssetLoaded(3));
    EXPECT_FALSE(AssetLoaded(4));
    EXPECT_EQ(0u, GetPersistentManager().GetQueuedObjectCount());
}

TEST_F(LoadOperationTest, TheStepThatEmptiesTheQueueReportsNotFinishedAndTheNextFinished)
{
    WriteAssets();
    // With time standing still the slice cannot run out, so a single step can take all three
    // objects.
    preloadtest::ManualClock frozen;
    preloadtest::ScopedClock clock(&frozen);
    LoadOperation* operation = NewLoad({Asset(1), Asset(3), Asset(5)});
    operation->RunOnLoadingThread();

    // Emptying the queue is not yet completion: only a step that finds the queue already empty
    // returns true, so callers need one more call.
    EXPECT_FALSE(operation->IntegrateStep(4));
    EXPECT_TRUE(operation->GetIDQueue().IsEmpty());
    EXPECT_TRUE(AssetLoaded(1) && AssetLoaded(3) && AssetLoaded(5));
    EXPECT_TRUE(operation->IntegrateStep(4));
}

TEST_F(LoadOperationTest, AZeroSliceIntegratesNothing)
{
    WriteAssets();
    preloadtest::ManualClock frozen;
    preloadtest::ScopedClock clock(&frozen);
    LoadOperation* operation = NewLoad({Asset(1)});
    operation->RunOnLoadingThread();
    const size_t queued = operation->GetIDQueue().GetBytesInUse();
    // Even when no time passes, a slice of zero leaves no room for a first object.
    EXPECT_FALSE(operation->IntegrateStep(0));
    EXPECT_EQ(queued, operation->GetIDQueue().GetBytesInUse());
    EXPECT_FALSE(AssetLoaded(1));
}

TEST_F(LoadOperationTest, ABusyIntegrationLockMakesTheStepReturnAtOnceAndRetryLater)
{
    WriteAssets();
    LoadOperation* operation = NewLoad({Asset(1), Asset(2)});
    operation->RunOnLoadingThread();
    const size_t queued = operation->GetIDQueue().GetBytesInUse();

    std::atomic<bool> locked{false}, release{false};
    // The lock needs an owner other than the thread that calls IntegrateStep, hence the second
    // thread.
    std::thread holder([&] {
        GetPersistentManager().GetIntegrationMutex().Lock();
        locked = true;
        while (!release.load())
            std::this_thread::yield();
        GetPersistentManager().GetIntegrationMutex().Unlock();
    });
    // Without this wait the step could run before the holder has the lock and would then integrate
    // normally.
    ASSERT_TRUE(preloadtest::WaitUntil([&] { return locked.load(); }));
    EXPECT_FALSE(operation->IntegrateStep(50));
    // The false result alone proves little, since a step that empties the queue returns false too.
    // The unchanged byte count shows that no ID was popped.
    EXPECT_EQ(queued, operation->GetIDQueue().GetBytesInUse()) << "nothing taken while the lock is busy";
    EXPECT_FALSE(AssetLoaded(1) || AssetLoaded(2));
    // Must be set before the join, because the holder spins until it sees this flag.
    release = true;
    holder.join();

    std::vector<bool> results = IntegrateUntilDone(*operation, 50);
    EXPECT_TRUE(results.back());
    EXPECT_TRUE(AssetLoaded(1) && AssetLoaded(2));
}

TEST_F(LoadOperationTest, AnEmptyLoadListEndsWithProgressOneAndNothingToIntegrate)
{
    LoadOperation* operation = NewLoad({});
    operation->RunOnLoadingThread();
    // Progress reaches one even though no object was read to move it.
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_TRUE(operation->GetIDQueue().IsEmpty());
    // Nothing was queued, so the very first step already finds the queue empty and finishes.
    EXPECT_TRUE(operation->IntegrateStep(10));
}

TEST_F(LoadOperationTest, PendingProceduralTextureOutputsHoldTheIntegration)
{
    ProceduralHooks hooks;
    // Declared after hooks so that it is destroyed first, and the slot does not outlive the object
    // it refers to.
    ScopedServiceOverride<TextureServices> install(GetTextureServicesSlot(), hooks);
    WriteAssets();
    LoadOperation* operation = NewLoad({Asset(2)});
    operation->RunOnLoadingThread();
    EXPECT_EQ(1, hooks.startedLoads.load());

    hooks.pendingOutputs = true;
    EXPECT_FALSE(operation->IntegrateStep(50)); // empties the queue
    // The queue is empty by now, so only the pending outputs can make this step return false.
    EXPECT_FALSE(operation->IntegrateStep(50)) << "outputs still pending";
    EXPECT_EQ(operation, hooks.askedFor);
    hooks.pendingOutputs = false;
    EXPECT_TRUE(operation->IntegrateStep(50));

    // Called by hand, since no preload manager drives this operation; the upload and the freeing
    // of the queue belong to this last phase.
    operation->FinishOnMainThread();
    EXPECT_EQ(1, hooks.uploads);
    EXPECT_EQ(0u, operation->GetIDQueue().GetTotalCapacity()) << "the queue's blocks are freed";
}

TEST_F(LoadOperationTest, WithoutAProceduralTextureSystemNoLoadIsCounted)
{
    struct Absent : ProceduralHooks
    {
        bool HasProceduralTextureSystem() override { return false; }
    } absent;
    // Set on purpose: a step that relied on this answer without checking for the system would
    // return false below.
    absent.pendingOutputs = true;
    ScopedServiceOverride<TextureServices> install(GetTextureServicesSlot(), absent);
    LoadOperation* operation = NewLoad({});
    operation->RunOnLoadingThread();
    EXPECT_EQ(0, absent.startedLoads.load());
    EXPECT_TRUE(operation->IntegrateStep(10)) << "an absent system has no pending outputs";
    // Still null, so the pending query was skipped altogether rather than asked and ignored.
    EXPECT_EQ(nullptr, absent.askedFor);
}
} // namespace load_operation_tests
