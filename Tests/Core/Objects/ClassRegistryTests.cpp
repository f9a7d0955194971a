/*
 * Exercises the process-wide table of class records behind Object's static functions: lookup by ID
 * and by name, base-class queries, creation by class ID and the per-class callbacks. The fixture
 * makes sure the classes are registered, after which tests query the table or create objects and
 * delete them again. Changes to the table or the callbacks last beyond a test, so tests that
 * register something use a free ID, expect to be ignored, or run in a child process.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/StandInClasses.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace class_registry_tests
{
namespace
{
class ClassRegistry : public ::testing::Test
{
protected:
    // Runs before each fixture test while the table persists, so repeated calls in one process
    // have to be harmless.
    void SetUp() override { EnsureClassesRegistered(); }
};

struct ClassCase
{
    int classID;
    const char* name;
    int superClassID;
    bool isAbstract;
    bool secondFlag;
};
}

TEST_F(ClassRegistry, CountsOfClassesAbstractAndSecondFlag)
{
    int registered = 0, abstractCount = 0, secondFlagCount = 0;
    // IDs are sparse, so gaps return null and are skipped. The round trip from name to ID also
    // proves that names are unique: if two records shared a name, the lookup would give the wrong
    // ID for one of them.
    for (int id = 0; id < kClassIDCount; ++id)
    {
        const ClassRecord* record = Object::GetClassRecord(id);
        if (record == nullptr)
            continue;
        ++registered;
        // The flags are bools, so adding them counts 1 for each class that has the flag set.
        abstractCount += record->isAbstract;
        secondFlagCount += record->secondFlag;
        EXPECT_EQ(id, record->classID);
        EXPECT_EQ(id, Object::GetClassIDByName(record->name)) << record->name;
    }
    // These totals are exact, so adding or removing a registered class means updating them.
    EXPECT_EQ(173, registered);
    EXPECT_EQ(22, abstractCount);
    EXPECT_EQ(41, secondFlagCount);
}

TEST_F(ClassRegistry, RecordsOfSampleClasses)
{
    // Object names itself as its base, so a walk up the chain must stop at 0 and not wait for a
    // missing base. A base may also have the higher ID: 229 derives from 230, so registration
    // cannot count on bases having smaller numbers.
    const ClassCase cases[] = {
        {0, "Object", 0, true, false},
        {1, "GameObject", 18, false, false},
        {2, "Component", 18, false, false},
        {9, "GameManager", 0, true, false},
        {18, "EditorExtension", 0, false, false},
        {56, "Collider", 2, true, false},
        {65, "BoxCollider", 56, false, true},
        {78, "TagManager", 6, false, false},
        {130, "NamedObject", 18, true, false},
        {185, "ProceduralMaterial", 21, false, false},
        {224, "RectTransform", 4, false, true},
        {229, "AnchoredJoint2D", 230, true, false},
        {300, "RuntimeInitializeOnLoadManager", 6, false, false},
    };
    for (const ClassCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.name, Object::GetClassNameByID(c.classID));
        EXPECT_EQ(c.classID, Object::GetClassIDByName(c.name));
        EXPECT_EQ(c.superClassID, Object::GetSuperClassID(c.classID));
        // The two record checks below need a non-null record, so a missing class ends the test
        // here.
        ASSERT_NE(nullptr, Object::GetClassRecord(c.classID));
        EXPECT_EQ(c.isAbstract, Object::GetClassRecord(c.classID)->isAbstract);
        EXPECT_EQ(c.secondFlag, Object::GetClassSecondFlag(c.classID));
    }
}

TEST_F(ClassRegistry, NamesAreExactAndCaseSensitive)
{
    EXPECT_EQ(1, Object::GetClassIDByName("GameObject"));
    EXPECT_EQ(-1, Object::GetClassIDByName("gameobject"));
    EXPECT_EQ(-1, Object::GetClassIDByName("GameObjec"));
    EXPECT_EQ(-1, Object::GetClassIDByName(""));
    // An ID without a class gives an empty string, not null, both for a gap inside the table (7)
    // and for a number far past its end (5000).
    EXPECT_STREQ("", Object::GetClassNameByID(7));
    EXPECT_STREQ("", Object::GetClassNameByID(5000));
    EXPECT_EQ(nullptr, Object::GetClassRecord(7));
}

TEST_F(ClassRegistry, DerivedClassTable)
{
    EXPECT_TRUE(Object::IsDerivedFromClassID(224, 4));
    // RectTransform's direct base is 4, so reaching 2 takes a second step up: the query covers the
    // whole chain, not just the direct base.
    EXPECT_TRUE(Object::IsDerivedFromClassID(224, 2));
    EXPECT_FALSE(Object::IsDerivedFromClassID(4, 224));
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID_TagManager, ClassID_GameManager));
    // TagManager reaches GameManager through GlobalGameManager, so LevelGameManager is not among
    // its bases.
    EXPECT_FALSE(Object::IsDerivedFromClassID(ClassID_TagManager, ClassID_LevelGameManager));
    EXPECT_FALSE(Object::IsDerivedFromClassID(ClassID_Material, ClassID_Component));
    for (int id = 0; id < kClassIDCount; ++id)
    {
        if (Object::GetClassRecord(id) == nullptr)
        {
            // A gap is not even derived from Object, although 0 is the root of the registered
            // classes.
            EXPECT_FALSE(Object::IsDerivedFromClassID(id, ClassID_Object)) << id;
            continue;
        }
        EXPECT_TRUE(Object::IsDerivedFromClassID(id, id)) << id;
        EXPECT_TRUE(Object::IsDerivedFromClassID(id, ClassID_Object)) << id;
    }
    // Outside 0-300 the test answers false rather than reading past the table.
    EXPECT_FALSE(Object::IsDerivedFromClassID(301, 0));
    EXPECT_FALSE(Object::IsDerivedFromClassID(-1, 0));
}

TEST_F(ClassRegistry, ListDerivedClassIDs)
{
    dynamic_array<int> colliders;
    // The last argument leaves out abstract classes. Collider (56) is itself abstract, so it is
    // missing here and heads the second list, which also shows that a class counts as derived from
    // itself. Both lists are expected in ascending ID order.
    Object::ListDerivedClassIDs(ClassID_Collider, colliders, true);
    EXPECT_EQ((std::vector<int>{64, 65, 135, 136, 143, 146, 154}), std::vector<int>(colliders.begin(), colliders.end()));

    dynamic_array<int> withAbstract;
    Object::ListDerivedClassIDs(ClassID_Collider, withAbstract, false);
    EXPECT_EQ((std::vector<int>{56, 64, 65, 135, 136, 143, 146, 154}), std::vector<int>(withAbstract.begin(), withAbstract.end()));

    dynamic_array<int> none;
    Object::ListDerivedClassIDs(7, none, false);
    EXPECT_TRUE(none.empty());
}

TEST_F(ClassRegistry, CreationByClassID)
{
    // Creation gives null for two reasons: the first three classes are abstract, and 7 has no
    // record at all.
    EXPECT_EQ(nullptr, Object::CreateByClassID(ClassID_NamedObject, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr, Object::CreateByClassID(ClassID_Object, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr, Object::CreateByClassID(ClassID_Collider, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr, Object::CreateByClassID(7, 0, kMemBaseObject, kCreateObjectDefault));

    // Instance ID 0 asks for a generated one. Generated IDs are negative, and in the default mode
    // the object can be found by its ID at once.
    Object* tagManager = Object::CreateByClassID(ClassID_TagManager, 0, kMemManager, kCreateObjectDefault);
    ASSERT_NE(nullptr, tagManager);
    EXPECT_EQ(ClassID_TagManager, tagManager->GetClassID());
    EXPECT_EQ(ClassID_TagManager, tagManager->GetClassIDVirtual());
    EXPECT_EQ(kMemManager, tagManager->GetMemoryLabel());
    EXPECT_TRUE(tagManager->IsDerivedFrom(ClassID_GlobalGameManager));
    EXPECT_STREQ("TagManager", tagManager->GetName());
    EXPECT_TRUE(tagManager->GetClassQueryFlag());
    EXPECT_LT(tagManager->GetInstanceID(), 0);
    EXPECT_EQ(tagManager, Object::IDToPointer(tagManager->GetInstanceID()));
    DeleteObjectLocked(tagManager);

    Object* texture = Object::CreateByClassID(ClassID_Texture2D, 0, kMemBaseObject, kCreateObjectDefault);
    Object* procedural = Object::CreateByClassID(ClassID_ProceduralTexture, 0, kMemBaseObject, kCreateObjectDefault);
    Object* camera = Object::CreateByClassID(ClassID_Camera, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_TRUE(texture->GetClassQueryFlag());
    EXPECT_FALSE(procedural->GetClassQueryFlag());
    EXPECT_FALSE(camera->GetClassQueryFlag());
    EXPECT_TRUE(camera->IsDerivedFrom(ClassID_Behaviour));
    DeleteObjectLocked(texture);
    DeleteObjectLocked(procedural);
    DeleteObjectLocked(camera);
}

TEST_F(ClassRegistry, CreationWithGivenInstanceIDAndModes)
{
    // A non-zero ID is used as given and registered straight away.
    Object* registered = Object::CreateByClassID(ClassID_Mesh, 50002, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(50002, registered->GetInstanceID());
    EXPECT_EQ(registered, Object::IDToPointer(50002));

    // In this mode the object carries its ID but is not yet in the registry, so IDToPointer(50004)
    // gives null until RegisterInstanceIDLocked is called.
    Object* unregistered = Object::CreateByClassID(ClassID_Mesh, 50004, kMemBaseObject, kCreateObjectFromNonMainThread);
    EXPECT_EQ(50004, unregistered->GetInstanceID());
    EXPECT_EQ(ClassID_Mesh, unregistered->GetClassID());
    EXPECT_EQ(nullptr, Object::IDToPointer(50004));
    Object::RegisterInstanceIDLocked(unregistered);
    EXPECT_EQ(unregistered, Object::IDToPointer(50004));

    // The NoLock mode is used while the caller already holds the registry lock; the object still
    // gets a generated ID and is registered.
    LockObjectRegistry();
    Object* underLock = Object::CreateByClassID(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    UnlockObjectRegistry();
    EXPECT_LT(underLock->GetInstanceID(), 0);
    EXPECT_EQ(underLock, Object::IDToPointer(underLock->GetInstanceID()));

    DeleteObjectLocked(registered);
    DeleteObjectLocked(unregistered);
    DeleteObjectLocked(underLock);
}

TEST_F(ClassRegistry, StandInsReportTheClassTheyStandFor)
{
    EXPECT_FALSE(IsStandInClass(ClassID_Object));
    EXPECT_FALSE(IsStandInClass(ClassID_NamedObject));
    EXPECT_FALSE(IsStandInClass(ClassID_GlobalGameManager));
    EXPECT_TRUE(IsStandInClass(ClassID_GameObject));
    EXPECT_TRUE(IsStandInClass(ClassID_TimeManager));
    EXPECT_FALSE(IsStandInClass(7));

    Object* renderSettings = Object::CreateByClassID(ClassID_RenderSettings, 0, kMemManager, kCreateObjectDefault);
    EXPECT_TRUE(renderSettings->IsDerivedFrom(ClassID_LevelGameManager));
    // The downcast is valid only if the object created for RenderSettings really has
    // LevelGameManager as a C++ base.
    EXPECT_TRUE(static_cast<LevelGameManager*>(renderSettings)->IsCollectedByLevelLoad());
    DeleteObjectLocked(renderSettings);
}

TEST_F(ClassRegistry, SecondCallbackRegistrationIsReportedAndWins)
{
    // Static because member functions of a local struct cannot use the test's automatic variables.
    // It keeps its contents if the test is repeated in one process, hence the clear.
    static std::vector<int> calls;
    calls.clear();
    struct Callbacks
    {
        static void First() { calls.push_back(1); }
        static void Second() { calls.push_back(2); }
    };
    CapturedConsole console;
    // ID 7 has no class record, so these callbacks displace none of a real class.
    Object::RegisterClassCallback(7, nullptr, Callbacks::First, nullptr, nullptr);
    EXPECT_FALSE(console.Contains("already registered"));
    Object::RegisterClassCallback(7, nullptr, Callbacks::Second, nullptr, nullptr);
    EXPECT_TRUE(console.Contains("ClassID: 7 is already registered. ClassID's have to be unique"));
    Object::CallInitializeClassCallbacks();
    EXPECT_EQ(std::vector<int>{2}, calls);
    // Since the latest registration wins, an all-null one leaves nothing to call for ID 7 in later
    // passes.
    Object::RegisterClassCallback(7, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ClassRegistry, ASecondRegisterClassIsIgnored)
{
    // Every value here differs from the existing Mesh record, so a partial overwrite would show in
    // the name, the name lookup or the abstract flag.
    Object::RegisterClass(ClassID_Mesh, ClassID_Object, "NotAMesh", 4, nullptr, true, true);
    EXPECT_STREQ("Mesh", Object::GetClassNameByID(ClassID_Mesh));
    EXPECT_EQ(-1, Object::GetClassIDByName("NotAMesh"));
    EXPECT_FALSE(Object::GetClassRecord(ClassID_Mesh)->isAbstract);
}

namespace
{
// Callbacks are plain function pointers without user data, so they log to a global. Each pushes
// its own number, which tells both the class and the pass.
std::vector<int> g_PassOrder;

void Init10() { g_PassOrder.push_back(10); }
void Init297() { g_PassOrder.push_back(297); }
void Post10() { g_PassOrder.push_back(-10); }
void Clean10() { g_PassOrder.push_back(1000); }
void Clean297() { g_PassOrder.push_back(2970); }

void RunClassPassesThenExit()
{
    // 297 is registered before 10, yet 10 is expected first, so the order comes from the ID and
    // not from registration. The initialize pass logs 10, 297; the post pass logs only -10,
    // because 297 has no post callback; cleanup logs 1000, 2970.
    Object::RegisterClassCallback(297, nullptr, Init297, nullptr, Clean297);
    Object::RegisterClassCallback(10, nullptr, Init10, Post10, Clean10);
    Object::CallInitializeClassCallbacks();
    Object::CallPostInitializeClassCallbacks();
    Object::CallCleanupClassCallbacks();
    Object::CallInitializeClassCallbacks(); // the table is forgotten: nothing runs
    const std::vector<int> expected = {10, 297, -10, 1000, 2970};
    // The log lives in the child process, so the exit code carries the result to the parent: 0 for
    // a match, 1 otherwise.
    exit(g_PassOrder == expected ? 0 : 1);
}
}

// The cleanup pass frees the callback table, so it runs in its own process.
TEST(ClassRegistryPasses, CallbacksRunInClassIDOrderAndCleanupForgetsThem)
{
    EXPECT_EXIT(RunClassPassesThenExit(), ::testing::ExitedWithCode(0), "");
}
} // namespace class_registry_tests
