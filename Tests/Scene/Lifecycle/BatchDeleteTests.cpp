/*
 * Tests the deletion of many objects in batches of at most 256. Destroyed objects leave the
 * instance map at once, while their destructors run on a separate thread if one is running, or on
 * the spot if not. An observer hook records the size of each batch in a shared list, and a gate
 * component can hold the deleting thread so that a test can look at the state in between. The
 * thread, the hook and the gate are global, so the fixture and the tests set and restore them
 * around each run.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <chrono>

#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Tests/Scene/Lifecycle/LifecycleTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace batch_delete_tests
{
using namespace Lifecycle;

namespace
{
// A component whose destructor holds the batch-delete thread until the test
// opens the gate, and records where and when it ran.
struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<bool> ran{false};
    // Starts as true, so the later check for false passes only if the destructor really made its
    // lookup.
    std::atomic<bool> watchedStillMapped{true};
    std::atomic<int> watchedID{0};
    // Neither this nor the name is atomic. Both are written before ran is set and read only after
    // ran has been seen as true, which makes the access from two threads ordered.
    std::thread::id thread;
    char threadName[16] = {};
};
Gate s_Gate;

class GateComponent : public Component
{
public:
    explicit GateComponent(MemLabelIdentifier label) : Component(label) {}
    int GetClassIDVirtual() const override { return kProbeClassID; }
    ~GateComponent() override
    {
        // Looked up before the wait, so it tells whether the root had already left the map when
        // the deleting thread reached this object.
        s_Gate.watchedStillMapped = Object::IDToPointer(s_Gate.watchedID) != nullptr;
        // Bounded: a broken hand-over must fail the test, not hang it.
        for (int i = 0; i < 20000 && !s_Gate.open; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s_Gate.thread = std::this_thread::get_id();
        pthread_getname_np(pthread_self(), s_Gate.threadName, sizeof(s_Gate.threadName));
        // Must stay the last write, because the waiting test reads the other fields as soon as it
        // sees this one.
        s_Gate.ran = true;
    }
};

// One list for the whole process, created on first use. The hook appends to it and SetUp empties
// it, so each test sees only its own batches.
std::vector<uint32_t>& Batches()
{
    static std::vector<uint32_t> batches;
    return batches;
}

void RecordBatch(uint32_t count)
{
    Batches().push_back(count);
}

// Gives up after 20000 waits of one millisecond and returns the flag as it then stands, so a
// failed hand-over shows up as false.
bool WaitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 20000 && !flag; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

class BatchDeleteTest : public LifecycleTest
{
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        Batches().clear();
        ReplaceHook(GetDeleteBatchObserverHook(), &RecordBatch);
    }
    // Also covers a test that stopped early at a failed assertion and never reached its own stop
    // call. The thread is ended before the base class cleans up.
    void TearDown() override
    {
        ReplaceHook(GetDeleteBatchObserverHook(), nullptr);
        StopBatchDeleteThread();
        LifecycleTest::TearDown();
    }

    // A root holding `rootExtra` and 148 descendants in a tree, each with a
    // Transform: 2 * 149 + rootExtra objects. Every instance ID goes to `ids`.
    GameObject* BuildHierarchy(std::vector<int>& ids)
    {
        GameObject* root = MakeGameObject("Root");
        std::vector<GameObject*> all = {root};
        for (int i = 1; i < 149; ++i)
        {
            char name[16];
            snprintf(name, sizeof(name), "N%d", i);
            // Node i hangs below node (i - 1) / 3, so each has up to three children: 1 to 3 go
            // under the root, 4 to 6 under node 1. The parent index is smaller than i, so the
            // parent already exists.
            all.push_back(MakeGameObject(name, &all[(i - 1) / 3]->GetTransform()));
        }
        for (GameObject* go : all)
        {
            ids.push_back(go->GetInstanceID());
            ids.push_back(go->GetTransform().GetInstanceID());
        }
        return root;
    }
};

TEST_F(BatchDeleteTest, HierarchyLeavesTheMapAtOnceAndIsDeletedOnTheThreadInBatches)
{
    StartBatchDeleteThread();
    StartBatchDeleteThread(); // a second start keeps the one thread
    ASSERT_TRUE(IsBatchDeleteThreadRunning());

    std::vector<int> ids;
    GameObject* root = BuildHierarchy(ids);
    GateComponent* gate = NewObjectWithLabel<GateComponent>(kMemBaseObject);
    // Built directly instead of through the class ID, so it still needs an instance ID to be found
    // in the map.
    Object::AssignNewInstanceID(gate);
    root->AddComponentInternal(gate);
    ids.push_back(gate->GetInstanceID());
    ids.push_back(Add(*root, "MeshFilter")->GetInstanceID());
    // 2 * 149 = 298 for game objects and Transforms, plus the gate and the MeshFilter, makes 300.
    // That is one full batch of 256 and a rest of 44.
    ASSERT_EQ(ids.size(), 300u);
    // The gate is global and must be closed before the destroy call, or the thread could run past
    // it.
    s_Gate.open = false;
    s_Gate.ran = false;
    s_Gate.watchedID = root->GetInstanceID();

    const size_t before = Object::GetLoadedObjectCount();
    DestroyObjectWithChecks(root);

    // Back on the main thread while the gate still holds the deleting thread.
    EXPECT_FALSE(s_Gate.ran);
    for (int id : ids)
        EXPECT_FALSE(Exists(id)) << id;
    EXPECT_EQ(Object::GetLoadedObjectCount(), before - 300);
    // Both sizes are known while the gate is still shut, so the observer reports a batch when it
    // is handed over and not when its deletion is done.
    EXPECT_EQ(Batches(), (std::vector<uint32_t>{256, 44}));

    s_Gate.open = true;
    ASSERT_TRUE(WaitFor(s_Gate.ran));
    EXPECT_NE(s_Gate.thread, std::this_thread::get_id());
    EXPECT_STREQ(s_Gate.threadName, "BatchDeleteObje"); // the OS keeps 15 bytes of the name
    EXPECT_FALSE(s_Gate.watchedStillMapped);

    StopBatchDeleteThread();
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
}

TEST_F(BatchDeleteTest, WithoutTheThreadBatchesAreDeletedOnTheSpot)
{
    ASSERT_FALSE(IsBatchDeleteThreadRunning());
    std::vector<int> ids;
    GameObject* root = BuildHierarchy(ids);
    ids.push_back(NewProbe<ProbeComponent>(*root, "p")->GetInstanceID());
    ids.push_back(Add(*root, "MeshFilter")->GetInstanceID());
    // Drops the events recorded while the hierarchy was being built, leaving only those of the
    // destruction.
    Events().clear();
    DestroyObjectWithChecks(root);
    for (int id : ids)
        EXPECT_FALSE(Exists(id)) << id;
    EXPECT_EQ(Batches(), (std::vector<uint32_t>{256, 44}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"deactivate:p:2", "willdestroy:p"}));
}

// Records each detach call, so a test can see which objects the deletion reported and with which
// flag.
class RecordingPersistentManager : public IPersistentManagerServices
{
public:
    void DetachObject(int instanceID, bool destroyed) override { detached.push_back(std::make_pair(instanceID, destroyed)); }
    std::vector<std::pair<int, bool> > detached;
};

TEST_F(BatchDeleteTest, DeletingByInstanceIDSkipsUnknownIDsAndDetachesPersistentObjects)
{
    RecordingPersistentManager persistentManager;
    // Points to a local object, so it has to be reset before the test returns.
    SetPersistentManagerServices(&persistentManager);
    StartBatchDeleteThread();

    std::vector<int> ids;
    for (int i = 0; i < 590; ++i)
        ids.push_back(Object::CreateByClassID(ClassID_Texture2D, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID());
    Object* stored = Object::IDToPointer(ids[5]);
    // The only persistent object among the 590, and so the only one for which a detach call is
    // expected.
    stored->SetPersistent(true);
    for (int i = 0; i < 10; ++i)
        ids.push_back(123456789 + i); // never loaded: nothing is loaded for them

    DeleteObjectsByInstanceID(ids.data(), ids.size());
    for (int id : ids)
        EXPECT_FALSE(Exists(id));
    // 256 + 256 + 88 = 600, the number of IDs passed in. The ten unknown IDs count towards the
    // batch sizes although no object stands behind them.
    EXPECT_EQ(Batches(), (std::vector<uint32_t>{256, 256, 88}));
    ASSERT_EQ(persistentManager.detached.size(), 1u);
    EXPECT_EQ(persistentManager.detached[0], std::make_pair(ids[5], true));

    StopBatchDeleteThread();
    SetPersistentManagerServices(nullptr);
}

// A destroy-event listener that destroys another hierarchy while a batch is
// being handed over: the nested batch is deleted on the spot and the open one
// still reaches the thread whole.
TEST_F(BatchDeleteTest, HierarchyDestroyedFromADestroyEventIsDeletedOnTheSpot)
{
    StartBatchDeleteThread();
    GameObject* first = MakeGameObject("First");
    NewProbe<ProbeComponent>(*first, "p");
    GameObject* second = MakeGameObject("Second");
    static int s_SecondID;
    // The listener captures nothing and reads the ID from this static. It is assigned separately
    // because a static initializer would run only once, leaving an old ID if the test were
    // repeated in the same process.
    s_SecondID = second->GetInstanceID();
    const int secondTransformID = second->GetTransform().GetInstanceID();
    const int firstID = first->GetInstanceID();
    GetEventManager().AddEvent(first, [](void*, Object*, int kind) {
        if (kind == kEventObjectDestroyed)
            DestroyObjectWithChecks(Object::IDToPointer(s_SecondID));
    }, nullptr);

    DestroyObjectWithChecks(first);
    EXPECT_FALSE(Exists(firstID));
    EXPECT_FALSE(Exists(s_SecondID));
    EXPECT_FALSE(Exists(secondTransformID));
    // The nested batch of the second object and its Transform is reported first, as it finishes
    // inside the outer call. The outer one follows with the first object, its Transform and the
    // probe.
    EXPECT_EQ(Batches(), (std::vector<uint32_t>{2, 3}));
    StopBatchDeleteThread();
}
}
} // namespace batch_delete_tests
