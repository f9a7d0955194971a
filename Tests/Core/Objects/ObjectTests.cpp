#include <gtest/gtest.h>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace object_tests
{
namespace
{
// Records what the deletion path lets it see, step by step.
class ProbeObject : public EditorExtension
{
public:
    struct Observations
    {
        bool cleanupSawItselfInMap = true;
        int instanceIDAtCleanup = 0;
        bool destructorSawItselfInMap = true;
        bool destructed = false;
    };

    ProbeObject(MemLabelIdentifier label, Observations* observations)
        : EditorExtension(label), m_Observations(observations) {}
    ~ProbeObject() override
    {
        m_Observations->destructed = true;
        m_Observations->destructorSawItselfInMap = Object::IDToPointer(m_IDAtCreation) != nullptr;
    }
    void MainThreadCleanup() override
    {
        m_Observations->instanceIDAtCleanup = GetInstanceID();
        m_Observations->cleanupSawItselfInMap = Object::IDToPointer(GetInstanceID()) != nullptr;
    }
    void Remember() { m_IDAtCreation = GetInstanceID(); }

private:
    Observations* m_Observations;
    int m_IDAtCreation = 0;
};

ProbeObject* NewProbe(ProbeObject::Observations* observations)
{
    void* memory = AllocateObjectMemory(sizeof(ProbeObject), kMemBaseObject);
    ProbeObject* probe = new (memory) ProbeObject(kMemBaseObject, observations);
    Object::AssignNewInstanceID(probe);
    probe->Remember();
    return probe;
}

EditorExtension* NewRuntimeObject()
{
    return static_cast<EditorExtension*>(Object::AssignNewInstanceID(NewObjectWithLabel<EditorExtension>(kMemBaseObject)));
}

class ObjectLifetime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesRegistered();
        SetPersistentManagerServices(&m_PersistentManager);
    }
    void TearDown() override { SetPersistentManagerServices(nullptr); }

    RecordingPersistentManagerServices m_PersistentManager;
};
}

TEST(ObjectRuntimeIDs, FirstObjectsTakeMinus12ThenMinus14AndReserveJumpsTo10002)
{
    // Needs a process where no object was made yet.
    EXPECT_EXIT(
        {
            int first = NewRuntimeObject()->GetInstanceID();
            int second = NewRuntimeObject()->GetInstanceID();
            Object::ReserveRuntimeInstanceIDs();
            int third = NewRuntimeObject()->GetInstanceID();
            Object::ReserveRuntimeInstanceIDs(); // already below: no change
            int fourth = NewRuntimeObject()->GetInstanceID();
            fprintf(stderr, "ids %d %d %d %d\n", first, second, third, fourth);
            exit(first == -12 && second == -14 && third == -10002 && fourth == -10004 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "ids -12 -14 -10002 -10004");
}

// The counter is process-wide: put it back whatever the test does.
class RuntimeCounterRestorer
{
public:
    RuntimeCounterRestorer() : m_Saved(Object::GetRuntimeInstanceIDCounter()) {}
    ~RuntimeCounterRestorer() { Object::SetRuntimeInstanceIDCounter(m_Saved); }

private:
    int m_Saved;
};

TEST_F(ObjectLifetime, TheLastRuntimeIDsAreGivenOnceThenCreationFailsWithAnError)
{
    RuntimeCounterRestorer restorer;
    Object::SetRuntimeInstanceIDCounter(INT_MIN + 4);
    EditorExtension* secondToLast = NewRuntimeObject();
    Object* last = Object::CreateByClassID(ClassID_EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(INT_MIN + 2, secondToLast->GetInstanceID());
    EXPECT_EQ(INT_MIN, last->GetInstanceID());
    EXPECT_EQ(last, Object::IDToPointer(INT_MIN));
    const size_t loaded = Object::GetLoadedObjectCount();

    // Every way of making a run-time object now fails, and keeps failing:
    // the counter never wraps into the positive IDs or back over live ones.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        CapturedConsole console;
        EditorExtension* unnamed = NewObjectWithLabel<EditorExtension>(kMemBaseObject);
        EXPECT_EQ(nullptr, Object::AssignNewInstanceID(unnamed));
        EXPECT_EQ(0, unnamed->GetInstanceID()) << "left unregistered";
        DeleteObjectWithoutCleanup(unnamed);
        EXPECT_EQ(nullptr, Object::CreateByClassID(ClassID_EditorExtension, 0, kMemBaseObject, kCreateObjectDefault));
        LockObjectRegistry();
        EXPECT_EQ(0, Object::AllocateRuntimeInstanceIDNoLock());
        EXPECT_EQ(nullptr, Object::CreateByClassID(ClassID_EditorExtension, 0, kMemBaseObject, kCreateObjectDefaultNoLock));
        UnlockObjectRegistry();
        EXPECT_EQ(4, console.Count("Out of run-time instance IDs: no more objects can be created."));
        EXPECT_EQ(INT_MIN, Object::GetRuntimeInstanceIDCounter());
        EXPECT_EQ(loaded, Object::GetLoadedObjectCount());
    }
    EXPECT_EQ(last, Object::IDToPointer(INT_MIN));

    // Objects with IDs of their own are still made.
    Object* fromFile = Object::CreateByClassID(ClassID_EditorExtension, 70002, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, fromFile);
    EXPECT_EQ(fromFile, Object::IDToPointer(70002));
    DeleteObjectLocked(fromFile);
    DeleteObjectLocked(secondToLast);
    DeleteObjectLocked(last);
}

TEST_F(ObjectLifetime, TheCounterTakesOnlyEvenRuntimeValues)
{
    RuntimeCounterRestorer restorer;
    const int before = Object::GetRuntimeInstanceIDCounter();
    for (int bad : {-9, -8, 0, 12, -10001})
    {
        CapturedConsole console;
        Object::SetRuntimeInstanceIDCounter(bad);
        EXPECT_TRUE(console.Contains("The run-time instance ID counter takes even values of -10 or less.")) << bad;
        EXPECT_EQ(before, Object::GetRuntimeInstanceIDCounter()) << bad;
    }
}

TEST_F(ObjectLifetime, AssignNewInstanceIDStoresClassIDAndRegisters)
{
    EditorExtension* object = NewRuntimeObject();
    EXPECT_LT(object->GetInstanceID(), 0);
    EXPECT_EQ(0, object->GetInstanceID() % 2);
    EXPECT_EQ(ClassID_EditorExtension, object->GetClassID());
    EXPECT_EQ(kMemBaseObject, object->GetMemoryLabel());
    EXPECT_EQ(object, Object::IDToPointer(object->GetInstanceID()));
    EXPECT_STREQ("EditorExtension", object->GetClassName());
    DeleteObjectLocked(object);
}

TEST_F(ObjectLifetime, FlagsWordFieldsAreIndependent)
{
    EditorExtension* object = NewRuntimeObject();
    object->SetHideFlags(0xFFFF);
    EXPECT_EQ(0x3F, object->GetHideFlags());
    object->SetPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ((uint32_t(ClassID_EditorExtension) << 21) | (1u << 20) | (0x3Fu << 14) | uint32_t(kMemBaseObject),
              object->GetFlagsWord());
    object->SetPersistent(false);
    object->SetHideFlags(5);
    EXPECT_EQ((uint32_t(ClassID_EditorExtension) << 21) | (5u << 14) | uint32_t(kMemBaseObject), object->GetFlagsWord());
    DeleteObjectLocked(object);
}

TEST_F(ObjectLifetime, DeletionRemovesTheIDBeforeCleanupAndMemoryRelease)
{
    ProbeObject::Observations seen;
    ProbeObject* probe = NewProbe(&seen);
    const int id = probe->GetInstanceID();
    ASSERT_EQ(probe, Object::IDToPointer(id));

    DeleteObjectLocked(probe);

    EXPECT_TRUE(seen.destructed);
    EXPECT_FALSE(seen.cleanupSawItselfInMap);
    EXPECT_EQ(id, seen.instanceIDAtCleanup); // the ID is cleared only after MainThreadCleanup
    EXPECT_FALSE(seen.destructorSawItselfInMap);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

// Holders of ID and pointer pairs skip their lookups while the count stands:
// it must move with every ID that leaves the map, and only then.
TEST_F(ObjectLifetime, TheEraseCountMovesWhenAnIDLeavesTheMap)
{
    const uint64_t start = Object::GetInstanceIDEraseCount();
    EditorExtension* object = NewRuntimeObject();
    EditorExtension* other = NewRuntimeObject();
    EXPECT_EQ(start, Object::GetInstanceIDEraseCount());
    DeleteObjectLocked(object);
    EXPECT_EQ(start + 1, Object::GetInstanceIDEraseCount());
    DeleteObjectLocked(other);
    EXPECT_EQ(start + 2, Object::GetInstanceIDEraseCount());
}

TEST_F(ObjectLifetime, NullDeletionsDoNothing)
{
    size_t before = Object::GetLoadedObjectCount();
    DeleteObject(nullptr);
    DeleteObjectLocked(nullptr);
    DestroySingleObject(nullptr);
    DeleteObjectWithoutCleanup(nullptr);
    EXPECT_EQ(before, Object::GetLoadedObjectCount());
    EXPECT_TRUE(m_PersistentManager.detached.empty());
}

TEST_F(ObjectLifetime, DestroyByInstanceIDDetachesWithoutRecordingThenDeletes)
{
    EditorExtension* object = NewRuntimeObject();
    const int id = object->GetInstanceID();
    DestroyObjectByInstanceID(id);
    ASSERT_EQ(1u, m_PersistentManager.detached.size());
    EXPECT_EQ(id, m_PersistentManager.detached[0].instanceID);
    EXPECT_FALSE(m_PersistentManager.detached[0].destroyed);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));

    DestroyObjectByInstanceID(123456); // unknown: detached, nothing deleted
    EXPECT_EQ(2u, m_PersistentManager.detached.size());
}

TEST_F(ObjectLifetime, DestroySingleObjectDetachesOnlyPersistentObjects)
{
    EditorExtension* transient = NewRuntimeObject();
    DestroySingleObject(transient);
    EXPECT_TRUE(m_PersistentManager.detached.empty());

    EditorExtension* persistent = NewRuntimeObject();
    persistent->SetPersistent(true);
    const int id = persistent->GetInstanceID();
    DestroySingleObject(persistent);
    ASSERT_EQ(1u, m_PersistentManager.detached.size());
    EXPECT_EQ(id, m_PersistentManager.detached[0].instanceID);
    EXPECT_TRUE(m_PersistentManager.detached[0].destroyed);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(ObjectLifetime, LookupsFallBackToThePersistentManager)
{
    EditorExtension* registered = NewRuntimeObject();
    const int id = registered->GetInstanceID();

    // Registered objects never reach the persistent manager.
    EXPECT_EQ(registered, Object::IDToPointerThreadSafe(id, false));
    EXPECT_EQ(registered, Object::IDToPointerThreadSafe(id, true));
    EXPECT_EQ(registered, DereferenceInstanceID(id, kDereferenceThreadSafe));
    EXPECT_EQ(registered, DereferenceInstanceID(id, kDereferenceMainThread));
    EXPECT_TRUE(m_PersistentManager.loadRequests.empty());
    EXPECT_TRUE(m_PersistentManager.placeholderRequests.empty());
    EXPECT_TRUE(m_PersistentManager.queueRequests.empty());

    // Absent IDs: main thread loads, other threads look in the loading queue,
    // the thread-safe dereference asks for a placeholder.
    EXPECT_EQ(nullptr, Object::IDToPointerThreadSafe(20002, false));
    EXPECT_EQ(nullptr, Object::IDToPointerThreadSafe(20004, true));
    EXPECT_EQ(nullptr, DereferenceInstanceID(20006, kDereferenceThreadSafe));
    EXPECT_EQ(std::vector<int>{20002}, m_PersistentManager.loadRequests);
    EXPECT_EQ(std::vector<int>{20004}, m_PersistentManager.queueRequests);
    EXPECT_EQ(std::vector<int>{20006}, m_PersistentManager.placeholderRequests);
    DeleteObjectLocked(registered);
}

TEST_F(ObjectLifetime, LoadByInstanceIDAsksOnlyForPositiveIDs)
{
    EXPECT_EQ(nullptr, LoadObjectByInstanceID(0));
    EXPECT_EQ(nullptr, LoadObjectByInstanceID(-12));
    EXPECT_TRUE(m_PersistentManager.loadRequests.empty());
    EditorExtension* loaded = NewRuntimeObject();
    m_PersistentManager.loadResult = loaded;
    EXPECT_EQ(loaded, LoadObjectByInstanceID(10002));
    EXPECT_EQ(std::vector<int>{10002}, m_PersistentManager.loadRequests);
    DeleteObjectLocked(loaded);
}

TEST_F(ObjectLifetime, ExistenceAndSerializedIdentifiers)
{
    EditorExtension* object = NewRuntimeObject();
    EXPECT_TRUE(DoesObjectWithInstanceIDExist(object->GetInstanceID()));
    m_PersistentManager.loadableID = 30002;
    EXPECT_TRUE(DoesObjectWithInstanceIDExist(30002));
    EXPECT_FALSE(DoesObjectWithInstanceIDExist(30004));

    LocalIdentifier local;
    InstanceIDToSerializedIdentifier(3005, local);
    EXPECT_EQ(3, local.localFileIndex);
    EXPECT_EQ(5, local.pathID);
    int id = 0;
    SerializedIdentifierToInstanceID(LocalIdentifier{4, 7}, id);
    EXPECT_EQ(4007, id);
    DeleteObjectLocked(object);
}

TEST(ObjectDefaultPersistentManager, AnswersForAProcessWithoutFiles)
{
    EXPECT_EQ(nullptr, LoadObjectByInstanceID(10002));
    EXPECT_EQ(nullptr, DereferenceInstanceID(10002, kDereferenceThreadSafe));
    EXPECT_FALSE(DoesObjectWithInstanceIDExist(10002));
    LocalIdentifier local{9, 9};
    InstanceIDToSerializedIdentifier(10002, local);
    EXPECT_EQ(0, local.localFileIndex);
    EXPECT_EQ(0, local.pathID);
}

TEST_F(ObjectLifetime, FindAllDerivedObjectsSortsAndCounts)
{
    NamedObject* named[3];
    for (int i = 0; i < 3; ++i)
        named[i] = static_cast<NamedObject*>(Object::CreateByClassID(ClassID_Material, 0, kMemBaseObject, kCreateObjectDefault));
    EditorExtension* plain = NewRuntimeObject();

    dynamic_array<int> ids;
    EXPECT_EQ(3, Object::FindAllDerivedObjects(ClassID_NamedObject, &ids, true));
    ASSERT_EQ(3u, ids.size());
    EXPECT_EQ(named[2]->GetInstanceID(), ids[0]); // later objects have lower IDs
    EXPECT_EQ(named[0]->GetInstanceID(), ids[2]);

    dynamic_array<Object*> pointers;
    EXPECT_EQ(3, Object::FindAllDerivedObjectPointers(ClassID_Material, &pointers, true));
    ASSERT_EQ(3u, pointers.size());
    EXPECT_EQ(named[2], pointers[0]);

    EXPECT_EQ(3, Object::FindAllDerivedObjects(ClassID_NamedObject, nullptr, false));
    EXPECT_EQ(int(Object::GetLoadedObjectCount()), Object::FindAllDerivedObjects(ClassID_Object, nullptr, false));

    int filter[] = {named[0]->GetInstanceID(), 777777, plain->GetInstanceID()};
    Object::FilterLoadedInstanceIDs(filter, 3);
    EXPECT_EQ(0, filter[0]);
    EXPECT_EQ(777777, filter[1]);
    EXPECT_EQ(0, filter[2]);

    for (int i = 0; i < 3; ++i)
        DeleteObjectLocked(named[i]);
    DeleteObjectLocked(plain);
}

TEST_F(ObjectLifetime, NamedObjectKeepsItsTextForAnEqualName)
{
    NamedObject* named = static_cast<NamedObject*>(Object::CreateByClassID(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_STREQ("", named->GetName());
    named->SetName("a name long enough to live on the heap");
    const char* storage = named->GetName();
    named->SetName("a name long enough to live on the heap");
    EXPECT_EQ(storage, named->GetName());
    named->SetName("other");
    EXPECT_STREQ("other", named->GetName());
    DeleteObjectLocked(named);
}

namespace
{
// A scripting runtime that keeps its wrappers as plain records.
struct FakeWrapper
{
    int instanceID;
    Object* cachedPtr;
};

class RecordingScripting : public ScriptingServices
{
public:
    std::vector<uint32_t> freedHandles;
    uint32_t nextHandle = 40;

    uint32_t GCHandleNew(ScriptingObjectPtr) override { return nextHandle++; }
    void GCHandleFree(uint32_t handle) override { freedHandles.push_back(handle); }
    void SetScriptingObjectInstanceID(ScriptingObjectPtr wrapper, int id) override { Wrapper(wrapper)->instanceID = id; }
    void SetScriptingObjectCachedPtr(ScriptingObjectPtr wrapper, Object* object) override { Wrapper(wrapper)->cachedPtr = object; }

private:
    static FakeWrapper* Wrapper(ScriptingObjectPtr p) { return reinterpret_cast<FakeWrapper*>(p); }
};
}

TEST_F(ObjectLifetime, DeletionReleasesTheManagedWrapper)
{
    RecordingScripting scripting;
    ASSERT_TRUE(GetScriptingServicesSlot().Install(&scripting));
    EditorExtension* object = NewRuntimeObject();
    FakeWrapper wrapper{object->GetInstanceID(), object};
    ScriptingObjectPtr managed = reinterpret_cast<ScriptingObjectPtr>(&wrapper);

    object->SetCachedScriptingObject(managed);
    EXPECT_EQ(managed, object->GetCachedScriptingObject());
    EXPECT_EQ(40u, object->GetGCHandle());

    DeleteObjectLocked(object);
    EXPECT_EQ(0, wrapper.instanceID);
    EXPECT_EQ(nullptr, wrapper.cachedPtr);
    EXPECT_EQ(std::vector<uint32_t>{40}, scripting.freedHandles);
    GetScriptingServicesSlot().Uninstall(&scripting);
}

TEST_F(ObjectLifetime, RebindingAWrapperFreesTheFirstHandle)
{
    RecordingScripting scripting;
    ASSERT_TRUE(GetScriptingServicesSlot().Install(&scripting));
    EditorExtension* object = NewRuntimeObject();
    FakeWrapper first{0, object}, second{0, object};
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObjectPtr>(&first));
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObjectPtr>(&second));
    EXPECT_EQ(std::vector<uint32_t>{40}, scripting.freedHandles);
    EXPECT_EQ(nullptr, first.cachedPtr);
    EXPECT_EQ(41u, object->GetGCHandle());
    object->SetCachedScriptingObject(nullptr);
    EXPECT_EQ(0u, object->GetGCHandle());
    EXPECT_EQ(nullptr, object->GetCachedScriptingObject());
    DeleteObjectLocked(object);
    GetScriptingServicesSlot().Uninstall(&scripting);
}

TEST_F(ObjectLifetime, DestroyImmediateDisallowedFlag)
{
    EXPECT_FALSE(GetDestroyImmediateDisallowed());
    SetDestroyImmediateDisallowed(true);
    EXPECT_TRUE(GetDestroyImmediateDisallowed());
    SetDestroyImmediateDisallowed(false);
    EXPECT_FALSE(GetDestroyImmediateDisallowed());
}

// A loading thread registers and deletes many objects, which rebuilds the
// bucket array several times (growth past 65,536 entries, then shrinking),
// while the main thread keeps resolving an object that stays registered.
// Every lookup must find it.
TEST_F(ObjectLifetime, MainThreadLookupsSurviveLoadingThreadRebuilds)
{
    EditorExtension* anchor = NewRuntimeObject();
    const int anchorID = anchor->GetInstanceID();
    std::atomic<bool> done(false);

    std::thread loader([&] {
        const int kBatch = 70000;
        std::vector<Object*> batch(kBatch);
        for (int round = 0; round < 3; ++round)
        {
            for (int i = 0; i < kBatch; ++i)
            {
                batch[i] = NewObjectWithLabel<EditorExtension>(kMemBaseObject);
                batch[i]->SetInstanceID(1000000 + 2 * i);
                batch[i]->SetClassIDFromVirtual();
                Object::RegisterInstanceIDLocked(batch[i]);
            }
            for (int i = 0; i < kBatch; ++i)
                DeleteObjectLocked(batch[i]);
        }
        done = true;
    });

    size_t lookups = 0, misses = 0;
    while (!done)
    {
        if (Object::IDToPointer(anchorID) != anchor)
            ++misses;
        ++lookups;
    }
    loader.join();
    EXPECT_EQ(0u, misses) << "of " << lookups << " lookups";
    EXPECT_EQ(anchor, Object::IDToPointer(anchorID));
    DeleteObjectLocked(anchor);
}
} // namespace object_tests
