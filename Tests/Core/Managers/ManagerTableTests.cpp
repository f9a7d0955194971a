/*
 * Checks how the process-wide table of managers is filled, rebuilt and emptied, by index and by
 * class ID. The fixture demands an empty table before each test and deletes the live managers
 * after it, so tests can create managers freely without handing them back. Small wrappers turn a
 * fill's success flag and error text into one string for comparison. Managers reach a fill either
 * as an array of objects or by file name, the latter through a fake persistent manager that maps
 * file entries to objects already in memory.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace manager_table_tests
{
namespace
{
// The reason a table fill gives, "" when it succeeded (and only then).
EngineString Reason(bool succeeded, const EngineString& error)
{
    // The flag and the text must agree: a failure without a reason, or a success that leaves text
    // behind, fails here even if the caller's own comparison would pass.
    EXPECT_EQ(succeeded, error.empty()) << error;
    return error;
}
EngineString PreloadGlobalManagersError(const char* file)
{
    EngineString error;
    const bool succeeded = PreloadGlobalManagers(file, error);
    return Reason(succeeded, error);
}
EngineString PlayerLoadGlobalManagersError(const char* file)
{
    EngineString error;
    const bool succeeded = PlayerLoadGlobalManagers(file, error);
    return Reason(succeeded, error);
}
EngineString PreloadGlobalManagersFromObjectsError(Object* const* loaded, size_t count)
{
    EngineString error;
    const bool succeeded = PreloadGlobalManagersFromObjects(loaded, count, error);
    return Reason(succeeded, error);
}
EngineString PlayerLoadGlobalManagersFromObjectsError(Object* const* loaded, size_t count)
{
    EngineString error;
    const bool succeeded = PlayerLoadGlobalManagersFromObjects(loaded, count, error);
    return Reason(succeeded, error);
}

class ManagerTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Managers are created by class ID, so the classes have to be registered before a test
        // body runs.
        EnsureClassesRegistered();
        // The table outlives a single test. An entry left over from an earlier one stops this test
        // here, before its body could mistake the old manager for a new one.
        for (int i = 0; i < kManagerCount; ++i)
            ASSERT_EQ(nullptr, GetManagerFromContext(i)) << i;
    }

    void TearDown() override
    {
        // The search covers live objects rather than table entries, so it also finds duplicates
        // and managers that never got an entry. Pointers are gathered first and deleted
        // afterwards.
        dynamic_array<Object*> managers;
        Object::FindAllDerivedObjectPointers(ClassID_GameManager, &managers, false);
        for (size_t i = 0; i < managers.size(); ++i)
            DeleteObjectLocked(managers[i]);
        // The services pointer is shared by the whole process, and the file test points it at a
        // local object, so it is reset before another test starts.
        SetPersistentManagerServices(nullptr);
    }

    static GameManager* Create(int index)
    {
        // The table index is translated to a class ID first. Creating a manager does not enter it
        // in the table; a fill or a rebuild has to do that.
        return CreateManagerFromCode(GetManagerContext().m_ManagerClassIDs[index]);
    }

    // One manager of each global index, except the skipped ones.
    static std::vector<Object*> CreateGlobalManagers(std::vector<int> skip = {})
    {
        std::vector<Object*> managers;
        for (int i = 0; i < kGlobalManagerCount; ++i)
        {
            // A skipped index leaves no gap, so from there on a position in the vector is lower
            // than the table index. With 2 skipped, position 2 holds the manager of index 3.
            if (std::find(skip.begin(), skip.end(), i) == skip.end())
                managers.push_back(Create(i));
        }
        return managers;
    }

    static void ExpectGlobalTableComplete()
    {
        for (int i = 0; i < kGlobalManagerCount; ++i)
        {
            GameManager* manager = GetManagerFromContext(i);
            // A fatal assertion leaves only this helper, which is enough to protect the
            // dereferences below; the calling test carries on.
            ASSERT_NE(nullptr, manager) << i;
            EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[i], manager->GetClassID()) << i;
            EXPECT_STREQ(GetManagerClassName(i), manager->GetName()) << i;
        }
    }
};

// Serves one file of managers made up front.
class FilePersistentManager : public IPersistentManagerServices
{
public:
    // Ties an object's ID within the file to the instance ID of an object the test has already
    // created, so resolving an entry needs no real loading.
    struct Entry
    {
        int64_t pathID;
        int classID;
        int instanceID;
    };
    std::vector<Entry> entries;
    int lockDepth = 0;
    int maxLockDepth = 0;
    int reserveCalls = 0;

    // The depth is raised before it is compared, so the maximum records the deepest nesting: 1
    // means the lock was taken and never taken again while held.
    void Lock() override { maxLockDepth = std::max(maxLockDepth, ++lockDepth); }
    void Unlock() override { --lockDepth; }
    void ListFileObjects(const char* path, dynamic_array<int64_t>& pathIDs, dynamic_array<int>& classIDs) override
    {
        if (strcmp(path, "mainData") != 0)
            return;
        for (const Entry& e : entries)
        {
            pathIDs.push_back(e.pathID);
            classIDs.push_back(e.classID);
        }
    }
    int InstanceIDForLocalID(const char* path, int64_t pathID) override
    {
        for (const Entry& e : entries)
        {
            // The path is compared here as well, so an ID from another file resolves to 0, the
            // same answer as for an ID that is not listed.
            if (strcmp(path, "mainData") == 0 && e.pathID == pathID)
                return e.instanceID;
        }
        return 0;
    }
    void ReserveLowInstanceIDs() override
    {
        // Counts the call, then forwards to the base so that its own handling still takes place.
        ++reserveCalls;
        IPersistentManagerServices::ReserveLowInstanceIDs();
    }
};
}

TEST_F(ManagerTable, ClassIDsOfEveryIndex)
{
    // Position is the table index: index 2 is class 78, index 10 is class 141. The last five
    // entries belong to the level managers.
    const int expected[kManagerCount] = {129, 13, 78, 11, 94, 116, 30, 5, 98, 55, 141, 47,
                                         147, 149, 155, 126, 19, 300, 29, 104, 127, 157, 196};
    for (int i = 0; i < kManagerCount; ++i)
    {
        EXPECT_EQ(expected[i], GetManagerContext().m_ManagerClassIDs[i]) << i;
        EXPECT_STREQ(GetManagerClassName(i), Object::GetClassNameByID(expected[i]));
    }
    EXPECT_TRUE(IsPlayModeActive());
    // One step outside either end has to give null instead of reading beside the table.
    EXPECT_EQ(nullptr, GetManagerFromContext(-1));
    EXPECT_EQ(nullptr, GetManagerFromContext(kManagerCount));
}

TEST_F(ManagerTable, MissingTagManagerIsCreatedFromCode)
{
    std::vector<Object*> loaded = CreateGlobalManagers({kTagManagerIndex});
    CapturedConsole console;
    EngineString error = PlayerLoadGlobalManagersFromObjectsError(loaded.data(), loaded.size());
    EXPECT_EQ("", error);
    EXPECT_EQ("Loading manager failed, creating from code 78\n", console.Text());
    ExpectGlobalTableComplete();
    // The tag manager's index is 2, so positions 0 and 1 match their indices while position 2
    // belongs to index 3. Comparing pointers shows that the supplied managers were used and not
    // replaced by new ones.
    for (size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(loaded[i], GetManagerFromContext(i < kTagManagerIndex ? int(i) : int(i) + 1));
    EXPECT_TRUE(IsManagerInContext(kTagManagerIndex));

    // A successful load reserves the low run-time IDs.
    Object* later = Object::CreateByClassID(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault);
    // Run-time IDs are negative, so the reserved ones are those nearer to zero: an ID of -5000
    // would fail here.
    EXPECT_LE(later->GetInstanceID(), -10002);
    // A mesh is not a game manager, so the fixture's clean-up would not find it.
    DeleteObjectLocked(later);
}

TEST_F(ManagerTable, TwoTimeManagersAreReportedAndLeaveTheEntryEmpty)
{
    std::vector<Object*> loaded = CreateGlobalManagers();
    loaded.push_back(Create(kTimeManagerIndex));
    CapturedConsole console;
    // The array holds one manager per global index plus a second time manager. The load picks
    // neither of the two, yet still fills the other entries.
    EngineString error = PlayerLoadGlobalManagersFromObjectsError(loaded.data(), loaded.size());
    EXPECT_EQ("PlayerLoadGlobalManagers:  Too many instances of TimeManager\n", error);
    EXPECT_EQ(nullptr, GetManagerFromContext(kTimeManagerIndex));
    EXPECT_NE(nullptr, GetManagerFromContext(kTagManagerIndex));
    EXPECT_EQ("", console.Text()); // nothing was missing
}

TEST_F(ManagerTable, LevelDuplicatesAreNotReportedByTheGlobalLoad)
{
    std::vector<Object*> loaded = CreateGlobalManagers();
    // These level managers are not in the array given to the load, which finds them among the live
    // objects. Two candidates leave an entry null without an error, while a single one is entered.
    GameManager* firstScene = Create(kSceneSettingsIndex);
    Create(kSceneSettingsIndex);
    GameManager* renderSettings = Create(kRenderSettingsIndex);
    EXPECT_EQ("", PlayerLoadGlobalManagersFromObjectsError(loaded.data(), loaded.size()));
    EXPECT_EQ(nullptr, GetManagerFromContext(kSceneSettingsIndex));
    EXPECT_EQ(renderSettings, GetManagerFromContext(kRenderSettingsIndex));
    (void)firstScene;
}

TEST_F(ManagerTable, PreloadSetsSixEntriesAndStopsAtTheFirstMissing)
{
    std::vector<Object*> loaded = CreateGlobalManagers({kBuildSettingsIndex});
    // The preload order is 0, 1, 10, 6, 11, 17. Index 10 is third, hence i=2: the entries for 0
    // and 1 are already set, and 6 is never reached although its manager was supplied.
    EXPECT_EQ("Could..... not preload global game manager #10   i=2",
              PreloadGlobalManagersFromObjectsError(loaded.data(), loaded.size()));
    EXPECT_NE(nullptr, GetManagerFromContext(kPlayerSettingsIndex));
    EXPECT_NE(nullptr, GetManagerFromContext(kInputManagerIndex));
    EXPECT_EQ(nullptr, GetManagerFromContext(kBuildSettingsIndex));
    EXPECT_EQ(nullptr, GetManagerFromContext(kGraphicsSettingsIndex));

    // Appended last, the build settings are still found, so the order of the array does not
    // matter.
    loaded.push_back(Create(kBuildSettingsIndex));
    EXPECT_EQ("", PreloadGlobalManagersFromObjectsError(loaded.data(), loaded.size()));
    const int preloaded[] = {0, 1, 10, 6, 11, 17};
    for (int index : preloaded)
        EXPECT_NE(nullptr, GetManagerFromContext(index)) << index;
    // A tag manager was supplied too, but its index is not among the six.
    EXPECT_EQ(nullptr, GetManagerFromContext(kTagManagerIndex));
}

TEST_F(ManagerTable, ObjectsThatAreNotGlobalManagersAreIgnored)
{
    std::vector<Object*> loaded = CreateGlobalManagers({kPlayerSettingsIndex});
    Object* mesh = Object::CreateByClassID(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault);
    // The mesh comes first and a level manager last, so neither end of the array may be taken for
    // the missing manager of index 0.
    loaded.insert(loaded.begin(), mesh);
    loaded.push_back(Create(kRenderSettingsIndex));
    EXPECT_EQ("Could..... not preload global game manager #0   i=0",
              PreloadGlobalManagersFromObjectsError(loaded.data(), loaded.size()));
    DeleteObjectLocked(mesh);
}

TEST_F(ManagerTable, FileManagersComeThroughThePersistentManager)
{
    FilePersistentManager file;
    Object* playerSettings = Object::CreateByClassID(ClassID_PlayerSettings, 10002, kMemManager, kCreateObjectDefault);
    Object* inputManager = Object::CreateByClassID(ClassID_InputManager, 10004, kMemManager, kCreateObjectDefault);
    Object* gameObject = Object::CreateByClassID(ClassID_GameObject, 10006, kMemBaseObject, kCreateObjectDefault);
    // The instance IDs repeat those given at creation, which is how a file entry leads to the
    // existing object. The game object is listed to show that a class outside the table is passed
    // over.
    file.entries = {{1, ClassID_PlayerSettings, 10002}, {2, ClassID_InputManager, 10004}, {3, ClassID_GameObject, 10006}};
    SetPersistentManagerServices(&file);

    EXPECT_EQ("Could..... not preload global game manager #10   i=2", PreloadGlobalManagersError("mainData"));
    EXPECT_EQ(playerSettings, GetManagerFromContext(kPlayerSettingsIndex));
    EXPECT_EQ(inputManager, GetManagerFromContext(kInputManagerIndex));
    // The lock was taken without nesting, and it was released even though the preload failed.
    EXPECT_EQ(1, file.maxLockDepth);
    EXPECT_EQ(0, file.lockDepth);

    CapturedConsole console;
    EXPECT_EQ("", PlayerLoadGlobalManagersError("mainData"));
    EXPECT_FALSE(console.Contains("creating from code 129"));
    EXPECT_FALSE(console.Contains("creating from code 13\n"));
    EXPECT_TRUE(console.Contains("Loading manager failed, creating from code 78\n"));
    EXPECT_EQ(playerSettings, GetManagerFromContext(kPlayerSettingsIndex));
    // The failed preload before this did not reserve any IDs; the one call comes from the
    // successful load.
    EXPECT_EQ(1, file.reserveCalls);
    ExpectGlobalTableComplete();
    DeleteObjectLocked(gameObject);
}

TEST_F(ManagerTable, WithoutFilesEveryGlobalManagerIsCreatedFromCode)
{
    // A preload does not create what is missing and fails on its first entry, whereas the player
    // load below fills the gaps from code.
    EXPECT_EQ("Could..... not preload global game manager #0   i=0", PreloadGlobalManagersError("mainData"));
    CapturedConsole console;
    EXPECT_EQ("", PlayerLoadGlobalManagersError("mainData"));
    ExpectGlobalTableComplete();
    for (int i = 0; i < kGlobalManagerCount; ++i)
    {
        char line[64];
        // The newline ends the number. Without it, the line for class 5 would also be found in the
        // one for class 55.
        snprintf(line, sizeof(line), "creating from code %d\n", GetManagerContext().m_ManagerClassIDs[i]);
        EXPECT_TRUE(console.Contains(line)) << line;
    }
}

TEST_F(ManagerTable, RebuildCreatesMissingLevelManagersSilently)
{
    EXPECT_EQ("", PlayerLoadGlobalManagersFromObjectsError(nullptr, 0));
    GameManager* globals[kGlobalManagerCount];
    for (int i = 0; i < kGlobalManagerCount; ++i)
        globals[i] = GetManagerFromContext(i);

    // Capturing starts after the load, whose messages about created managers would otherwise be
    // taken for the rebuild's.
    CapturedConsole console;
    RebuildManagerTable();
    EXPECT_EQ("", console.Text());
    for (int i = 0; i < kManagerCount; ++i)
    {
        ASSERT_NE(nullptr, GetManagerFromContext(i)) << i;
        EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[i], GetManagerFromContext(i)->GetClassID());
        // Global managers must be the very objects from before the rebuild; the level entries are
        // filled with new ones.
        if (i < kGlobalManagerCount)
            EXPECT_EQ(globals[i], GetManagerFromContext(i));
        else
            EXPECT_TRUE(GetManagerFromContext(i)->IsDerivedFrom(ClassID_LevelGameManager));
    }
}

TEST_F(ManagerTable, RebuildReportsDuplicatesAndKeepsOne)
{
    GameManager* first = Create(kSceneSettingsIndex);
    GameManager* second = Create(kSceneSettingsIndex);
    CapturedConsole console;
    RebuildManagerTable();
    EXPECT_TRUE(console.Contains("Multiple managers are loaded of type: SceneSettings")) << console.Text();
    GameManager* kept = GetManagerFromContext(kSceneSettingsIndex);
    EXPECT_TRUE(kept == first || kept == second);
    // The numerically lower instance ID wins: of -12 and -14, the manager with -14 is kept. The
    // other one stays alive, so both can still be asked for their IDs.
    EXPECT_EQ(std::min(first->GetInstanceID(), second->GetInstanceID()), kept->GetInstanceID());
}

TEST_F(ManagerTable, DeletedManagerClearsItsEntry)
{
    // Nothing has been loaded, so this rebuild creates the global managers as well as the level
    // ones.
    RebuildManagerTable();
    GameManager* physics = GetManagerFromContext(kPhysicsManagerIndex);
    ASSERT_NE(nullptr, physics);
    // A manager stored at a second index is cleared there too.
    SetManagerInContext(kNavMeshSettingsIndex, physics);
    DestroySingleObject(physics);
    EXPECT_EQ(nullptr, GetManagerFromContext(kPhysicsManagerIndex));
    EXPECT_EQ(nullptr, GetManagerFromContext(kNavMeshSettingsIndex));
    EXPECT_FALSE(IsManagerInContext(kPhysicsManagerIndex));
    EXPECT_NE(nullptr, GetManagerFromContext(kTimeManagerIndex));
}

TEST_F(ManagerTable, LevelManagersAreCollectedAndDestroyed)
{
    RebuildManagerTable();
    dynamic_array<int> ids;
    // IDs are collected because they can still be looked up once the objects are gone, when a
    // pointer could not be used.
    CollectLevelManagerIDs(ids, true);
    ASSERT_EQ(5u, ids.size());
    // The IDs come in table order, starting at the scene settings.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetManagerFromContext(kSceneSettingsIndex + i)->GetInstanceID(), ids[i]);

    DestroyLevelManagers();
    for (int i = kSceneSettingsIndex; i < kManagerCount; ++i)
        EXPECT_EQ(nullptr, GetManagerFromContext(i)) << i;
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(nullptr, Object::IDToPointer(ids[i]));
    for (int i = 0; i < kGlobalManagerCount; ++i)
        EXPECT_NE(nullptr, GetManagerFromContext(i)) << i;
}
} // namespace manager_table_tests
