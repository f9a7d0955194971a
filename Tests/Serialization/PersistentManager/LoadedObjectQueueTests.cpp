/*
 * Checks the order in which freshly loaded objects are awakened, and that objects destroyed in the
 * meantime are left out. Recorder objects pose as any class, so the queue sorts them into buckets
 * by class ID, and each awakening or consistency check adds an entry to one shared log. The tests
 * compare that log with the expected sequence. Recorders belong to the test that makes them, which
 * deletes those still alive at its end.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Tests/Serialization/SerializedFile/SerializedFileTestSupport.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace loaded_object_queue_tests
{
namespace
{
// An object that reports any class ID and logs its awakening.
class AwakeRecorder : public EditorExtension
{
public:
    explicit AwakeRecorder(MemLabelIdentifier label) : EditorExtension(label) {}
    int GetClassIDVirtual() const override { return classID; }
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override
    {
        lastMode = mode;
        // Awakenings log the ID and consistency checks log its negation, so one list shows the
        // order of both.
        AwakeLog().push_back(GetInstanceID());
        // Destroys another queued object, as a script's Awake may, and lets a
        // new object take its memory.
        if (victim != nullptr)
        {
            // The pointer is cleared right after the deletion, so a second awakening would not
            // delete the object twice.
            DeleteObject(victim);
            victim = nullptr;
            successor = MakeRuntimeObject<AwakeRecorder>();
        }
    }
    void CheckConsistency() override { AwakeLog().push_back(-GetInstanceID()); }
    static int nextClassID;
    // Taken from the static during construction, as MakeRuntimeObject is given no arguments to
    // pass a class ID through.
    int classID = nextClassID;
    int lastMode = -1;
    int executionOrder = 0;
    AwakeRecorder* victim = nullptr;
    AwakeRecorder* successor = nullptr;
};
int AwakeRecorder::nextClassID = 0;

AwakeRecorder* MakeRecorder(int classID, int executionOrder = 0)
{
    // Must be set before the object is made. The value stays in place afterwards, so a successor
    // made during an awakening gets the class of the last recorder.
    AwakeRecorder::nextClassID = classID;
    AwakeRecorder* recorder = MakeRuntimeObject<AwakeRecorder>();
    recorder->executionOrder = executionOrder;
    return recorder;
}

int RecorderExecutionOrder(Object& object)
{
    // The cast holds because the test that uses this queues nothing but recorders.
    return static_cast<AwakeRecorder&>(object).executionOrder;
}

class LoadedObjectQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureFileTestClassesRegistered();
        // The log outlives a single test, so entries of an earlier one have to go first.
        AwakeLog().clear();
    }
    // Removes the execution order service that one test installs, so the others run without it.
    void TearDown() override { UninstallService(GetScriptingServicesSlot()); }
};
}

TEST_F(LoadedObjectQueueTest, ClassesLandInTheirBuckets)
{
    struct Case
    {
        int classID;
        // Lower buckets awaken first: managers (0) come before assets such as textures (1), rigid
        // bodies (2) before 2D colliders (3), and behaviours (8) come last, when what they may
        // refer to is awake.
        int bucket;
    } cases[] = {{ClassID_BoxCollider2D, 3}, {ClassID_Animator, 6},        {ClassID_Canvas, 4},
                 {ClassID_Texture2D, 1},     {ClassID_MonoBehaviour, 8},   {ClassID_TerrainData, 7},
                 {ClassID_Rigidbody, 2},     {ClassID_Rigidbody2D, 2},     {ClassID_GameObject, 5},
                 {ClassID_Transform, 5},     {ClassID_PhysicsManager, 0},  {ClassID_TimeManager, 0},
                 {ClassID_Material, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.bucket, LoadedObjectQueue::BucketForClassID(c.classID)) << c.classID;
}

TEST_F(LoadedObjectQueueTest, ManagersAwakenBeforeGameObjectsAndBehavioursLast)
{
    AwakeRecorder* behaviour = MakeRecorder(ClassID_MonoBehaviour);
    AwakeRecorder* gameObject = MakeRecorder(ClassID_GameObject);
    AwakeRecorder* animator = MakeRecorder(ClassID_Animator);
    AwakeRecorder* manager = MakeRecorder(ClassID_PhysicsManager);
    AwakeRecorder* texture = MakeRecorder(ClassID_Texture2D);
    LoadedObjectQueue queue;
    // Added in a mixed order, so the expected sequence can come from the buckets alone: 0, 1, 5,
    // 6, 8.
    for (AwakeRecorder* r : {behaviour, gameObject, animator, manager, texture})
        queue.Add(*r);
    EXPECT_EQ(5u, queue.GetTotalCount());
    // With false no consistency checks run, so the log holds one entry for each object.
    queue.AwakeAll(kAwakeActivated, false);
    std::vector<int> expected = {manager->GetInstanceID(), texture->GetInstanceID(), gameObject->GetInstanceID(),
                                 animator->GetInstanceID(), behaviour->GetInstanceID()};
    EXPECT_EQ(expected, AwakeLog());
    EXPECT_EQ(kAwakeActivated, manager->lastMode);
    for (AwakeRecorder* r : {behaviour, gameObject, animator, manager, texture})
        DeleteObject(r);
}

TEST_F(LoadedObjectQueueTest, BehavioursAwakenByExecutionOrderThenLargerIDFirst)
{
    struct Orders : ScriptingServices
    {
        int GetScriptExecutionOrder(Object& script) override { return RecorderExecutionOrder(script); }
    };
    // Static because the slot refers to it until TearDown uninstalls it, after this function has
    // returned.
    static Orders s_Orders;
    GetScriptingServicesSlot().Install(&s_Orders);
    AwakeRecorder* late = MakeRecorder(ClassID_MonoBehaviour, 0);
    AwakeRecorder* early = MakeRecorder(ClassID_MonoBehaviour, -100);
    AwakeRecorder* lateToo = MakeRecorder(ClassID_MonoBehaviour, 0);
    LoadedObjectQueue queue;
    queue.Add(*late);
    queue.Add(*early);
    queue.Add(*lateToo);
    queue.AwakeAll(kAwakeIntegratedFromFile, true);
    // Consistency checks of the whole bucket come first.
    std::vector<int> expected = {-early->GetInstanceID(), -std::max(late->GetInstanceID(), lateToo->GetInstanceID()),
                                 -std::min(late->GetInstanceID(), lateToo->GetInstanceID()), early->GetInstanceID(),
                                 std::max(late->GetInstanceID(), lateToo->GetInstanceID()),
                                 std::min(late->GetInstanceID(), lateToo->GetInstanceID())};
    EXPECT_EQ(expected, AwakeLog());
    for (AwakeRecorder* r : {late, early, lateToo})
        DeleteObject(r);
}

TEST_F(LoadedObjectQueueTest, DestroyedObjectsAreSkippedAndBucketsSortByInstanceID)
{
    AwakeRecorder* first = MakeRecorder(ClassID_Texture2D);
    AwakeRecorder* gone = MakeRecorder(ClassID_Texture2D);
    AwakeRecorder* second = MakeRecorder(ClassID_Texture2D);
    LoadedObjectQueue queue;
    queue.Add(*second);
    queue.Add(*gone);
    queue.Add(*first);
    // Saved now, since the object cannot be asked for its ID once it is deleted.
    const int goneID = gone->GetInstanceID();
    DeleteObject(gone);
    queue.AwakeAll(kAwakeIntegratedFromFile, false);
    // AwakeAll keeps the order of adding for textures and does not sort them.
    EXPECT_EQ((std::vector<int>{second->GetInstanceID(), first->GetInstanceID()}), AwakeLog()); // order of adding
    EXPECT_EQ(std::find(AwakeLog().begin(), AwakeLog().end(), goneID), AwakeLog().end());

    AwakeLog().clear();
    LoadedObjectQueue sorted;
    sorted.Add(*second);
    sorted.Add(*first);
    // Awakening a single bucket does sort, by ascending instance ID, whatever the order of adding.
    sorted.AwakeBucket(1, kAwakeInstantiated);
    EXPECT_EQ((std::vector<int>{std::min(first->GetInstanceID(), second->GetInstanceID()),
                                std::max(first->GetInstanceID(), second->GetInstanceID())}),
              AwakeLog());
    sorted.ClearAll();
    EXPECT_EQ(0u, sorted.GetTotalCount());
    DeleteObject(first);
    DeleteObject(second);
}

// An object the awakening of another destroys is skipped: its record is not
// followed into freed memory, nor into an object made there since.
TEST_F(LoadedObjectQueueTest, AnObjectDestroyedWhileItsBatchWakesIsSkipped)
{
    for (bool byBucket : {false, true})
    {
        AwakeLog().clear();
        AwakeRecorder* victim = MakeRecorder(ClassID_Texture2D);
        AwakeRecorder* killer = MakeRecorder(ClassID_Texture2D); // the lower ID wakes first
        // Later objects get lower IDs. The test depends on that: if the victim woke first, it
        // would already be in the log and nothing would be skipped.
        ASSERT_LT(killer->GetInstanceID(), victim->GetInstanceID());
        killer->victim = victim;
        LoadedObjectQueue queue;
        // The victim is added first, so it is the sorting by ID that puts the killer in front, on
        // both paths.
        queue.Add(*victim);
        queue.Add(*killer);
        if (byBucket)
            queue.AwakeBucket(1, kAwakeIntegratedFromFile);
        else
            queue.AwakeAllByInstanceID();
        // Neither the victim nor the successor may be logged, even if the successor took over the
        // victim's address.
        EXPECT_EQ(std::vector<int>{killer->GetInstanceID()}, AwakeLog()) << byBucket;
        ASSERT_NE(nullptr, killer->successor);
        // The successor was made during the awakening and belongs to nobody else, so it is deleted
        // here. The victim is already gone.
        DeleteObject(killer->successor);
        DeleteObject(killer);
    }
}

TEST_F(LoadedObjectQueueTest, TicksConvertWithTheTimebase)
{
    // 3 * 125 / 3 = 125. Rounding the ratio 125 / 3 to 41 first would give 123.
    EXPECT_EQ(125u, TicksToNanoseconds(3, 125, 3));
    // A value beyond 32 bits must pass through a 1:1 timebase unchanged.
    EXPECT_EQ(uint64_t(1) << 40, TicksToNanoseconds(uint64_t(1) << 40, 1, 1));
}
} // namespace loaded_object_queue_tests
