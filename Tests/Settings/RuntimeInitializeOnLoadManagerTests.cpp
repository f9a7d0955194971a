/*
 * Runs the manager that calls static methods at load time against a fake runtime, which writes
 * down the calls it receives. The manager's tables refer to one another by index: an execution
 * list holds positions in the method table, a method names its class by position, and a class
 * names its assembly and namespace the same way. ExecuteMethods follows those links for the engine
 * list and then for the game list, asking the fake for the class and then for the call. The
 * fixture must install the fake and fill the tables before a test sets the lists. The last two
 * tests check the serialized bytes and the reading back of that state.
 */
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Tests/Settings/SettingsTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace runtime_initialize_on_load_manager_tests
{
namespace
{
// A managed runtime of a few classes: records every call as "Class.Method".
class FakeInvoker : public IRuntimeInitializeMethodInvoker
{
public:
    // Joins the three names with "|" so that FindClass can compare one string. Entries are only
    // ever appended, because a handle encodes the entry's position.
    void AddClass(const char* assembly, const char* ns, const char* name, std::set<std::string> methods)
    {
        classes.push_back({std::string(assembly) + "|" + ns + "|" + name, name, std::move(methods)});
    }
    ScriptingClassPtr FindClass(const char* assembly, const char* ns, const char* name) override
    {
        // Counted before the search, so failed lookups show up too.
        ++lookups;
        const std::string key = std::string(assembly) + "|" + ns + "|" + name;
        // The handle is the position plus one, so that the first class does not come out as null:
        // Boot gets 1 and Setup gets 2.
        for (size_t i = 0; i < classes.size(); ++i)
            if (classes[i].key == key)
                return reinterpret_cast<ScriptingClassPtr>(i + 1);
        return nullptr;
    }
    bool InvokeStaticMethod(ScriptingClassPtr klass, const char* methodName) override
    {
        // Undoes the plus one of FindClass. The handle must be one that FindClass returned and not
        // null, since 0 - 1 would wrap to a huge index.
        const Entry& e = classes[reinterpret_cast<size_t>(klass) - 1];
        // An unknown method returns before anything is recorded, so calls holds successful calls
        // only and onCall does not run.
        if (e.methods.count(methodName) == 0)
            return false;
        calls.push_back(e.name + "." + methodName);
        // Runs after the call is recorded, so the callback can look at calls.back() to learn who
        // is calling.
        if (onCall)
            onCall();
        return true;
    }

    // name is kept apart from key so that a recorded call reads "Setup.First", without assembly or
    // namespace.
    struct Entry
    {
        std::string key, name;
        std::set<std::string> methods;
    };
    std::vector<Entry> classes;
    std::vector<std::string> calls;
    int lookups = 0;
    std::function<void()> onCall;
};

// assembly and ns are positions in the manager's name tables and are stored unchecked, which lets
// a test plant bad ones. The new class is addressed by its position in m_ClassInfos.
void AddClass(RuntimeInitializeOnLoadManager& m, int assembly, int ns, const char* name, bool engineClass)
{
    RuntimeInitializeClassInfo info;
    info.m_AssemblyNameIndex = assembly;
    info.m_NamespaceIndex = ns;
    info.m_ClassName = name;
    info.m_IsOrvixClass = engineClass;
    m.m_ClassInfos.push_back(info);
}

// The position in m_ClassMethodInfos is what the execution lists refer to. The order number is
// mere data for these tests; the walk follows the lists.
void AddMethod(RuntimeInitializeOnLoadManager& m, int classIndex, const char* name, int order)
{
    RuntimeInitializeClassMethodInfo method;
    method.m_ClassIndex = classIndex;
    method.m_MethodName = name;
    method.m_OrderNumber = order;
    m.m_ClassMethodInfos.push_back(method);
}

// Engine class "Boot" (0) and game classes "Game.Setup" (1), "Game.Missing" (2).
// Methods: 0 Boot.Init, 1 Boot.Late, 2 Setup.First, 3 Setup.Second, 4 Missing.Run, 5 Setup.Absent.
void Fill(RuntimeInitializeOnLoadManager& m)
{
    m.m_AssemblyNames.push_back(EngineString("OrvixEngine.dll"));
    m.m_AssemblyNames.push_back(EngineString("Assembly-CSharp.dll"));
    m.m_NamespaceNames.push_back(EngineString(""));
    m.m_NamespaceNames.push_back(EngineString("Game"));
    AddClass(m, 0, 0, "Boot", true);
    AddClass(m, 1, 1, "Setup", false);
    AddClass(m, 1, 1, "Missing", false);
    AddMethod(m, 0, "Init", 100);
    AddMethod(m, 0, "Late", 200);
    AddMethod(m, 1, "First", -50);
    AddMethod(m, 1, "Second", -40);
    // The two failing cases differ: the fake is never told of class Missing, so FindClass returns
    // null, while Absent belongs to the known class Setup and fails later, in InvokeStaticMethod.
    AddMethod(m, 2, "Run", 0);
    AddMethod(m, 1, "Absent", 0);
}

// Gives each test a filled manager with both execution lists still empty, and a fake that knows
// Boot and Setup but not Missing.
class RuntimeInitializeOnLoadTest : public SettingsObjectTest
{
protected:
    void SetUp() override
    {
        // Class registration happens in the base, so it has to come before Create.
        SettingsObjectTest::SetUp();
        invoker.AddClass("OrvixEngine.dll", "", "Boot", {"Init", "Late"});
        invoker.AddClass("Assembly-CSharp.dll", "Game", "Setup", {"First", "Second"});
        // The slot receives the address of a fixture member, which is why TearDown empties it
        // before the fixture goes away.
        GetRuntimeInitializeMethodInvokerSlot().Install(&invoker);
        manager = Create<RuntimeInitializeOnLoadManager>(ClassID_RuntimeInitializeOnLoadManager);
        ASSERT_NE(nullptr, manager);
        Fill(*manager);
    }
    void TearDown() override
    {
        UninstallService(GetRuntimeInitializeMethodInvokerSlot());
        SettingsObjectTest::TearDown();
    }
    // Replaces the whole list, so a test states exactly what the walk will see.
    static void SetList(dynamic_array<int32_t>& list, std::initializer_list<int32_t> values)
    {
        list.clear();
        for (int32_t v : values)
            list.push_back(v);
    }

    FakeInvoker invoker;
    // Owned by the base fixture, whose TearDown destroys what Create made.
    RuntimeInitializeOnLoadManager* manager = nullptr;
};

typedef std::vector<std::string> Calls;
}

// With nothing to run, the manager does not even resolve the classes in its table, hence the check
// for zero lookups.
TEST_F(RuntimeInitializeOnLoadTest, BothListsEmptyCallNothing)
{
    CapturedMessages messages;
    manager->ExecuteMethods();
    EXPECT_TRUE(invoker.calls.empty());
    EXPECT_EQ(0, invoker.lookups);
    EXPECT_EQ(0u, messages.Count());
}

TEST_F(RuntimeInitializeOnLoadTest, EngineListRunsCompletelyBeforeTheGameListWhateverTheOrderNumbers)
{
    // Both lists run against their order numbers: 200 before 100 for Boot, then -40 before -50 for
    // Setup. Sorting by number, within a list or across both, would give a different sequence.
    SetList(manager->m_OrvixMethodExecutionOrders, {1, 0});
    SetList(manager->m_MethodExecutionOrders, {3, 2});
    manager->ExecuteMethods();
    EXPECT_EQ((Calls{"Boot.Late", "Boot.Init", "Setup.Second", "Setup.First"}), invoker.calls);
}

TEST_F(RuntimeInitializeOnLoadTest, UnknownClassesAreSkippedSilentlyAndRepeatedEntriesRunTwice)
{
    // Entry 4 is Missing.Run, whose class lookup returns null; it drops out and leaves 2, 2, 3.
    SetList(manager->m_MethodExecutionOrders, {2, 4, 2, 3});
    CapturedMessages messages;
    manager->ExecuteMethods();
    EXPECT_EQ((Calls{"Setup.First", "Setup.First", "Setup.Second"}), invoker.calls);
    EXPECT_EQ(0u, messages.Count()) << "a class missing from the build is not an error";
}

TEST_F(RuntimeInitializeOnLoadTest, IndicesOutOfRangeAreReportedAndSkipped)
{
    // Bad references in the records themselves.
    AddMethod(*manager, 7, "Init", 0);    // 6: class index past the table
    AddMethod(*manager, -1, "Init", 0);   // 7: negative class index
    // The class itself sits at a valid position, so method 8 passes the class check and fails one
    // step later, on the assembly name. Method 9 does the same for the namespace.
    AddClass(*manager, 5, 0, "Boot", false); // class 3: assembly index past the table
    AddMethod(*manager, 3, "Init", 0);    // 8
    AddClass(*manager, 0, -2, "Boot", false); // class 4: negative namespace index
    AddMethod(*manager, 4, "Init", 0);    // 9
    // One good entry stands between the bad ones here, and 2 stands between bad ones in the game
    // list, so stopping at the first error would lose a call.
    SetList(manager->m_OrvixMethodExecutionOrders, {-1, 0, 99});
    SetList(manager->m_MethodExecutionOrders, {6, 7, 8, 9, 2, 2147483647});
    CapturedMessages messages;
    manager->ExecuteMethods();
    EXPECT_EQ((Calls{"Boot.Init", "Setup.First"}), invoker.calls) << "the walk goes on after each bad entry";
    // One report per bad entry: -1, 99 and 2147483647 miss the method table, 6 and 7 the class
    // table, 8 the assembly names and 9 the namespaces. That makes 3 + 2 + 1 + 1 = 7.
    EXPECT_EQ(3u, messages.CountOf("method index"));
    EXPECT_EQ(2u, messages.CountOf("class index"));
    EXPECT_EQ(1u, messages.CountOf("assembly name index"));
    EXPECT_EQ(1u, messages.CountOf("namespace index"));
    EXPECT_EQ(7u, messages.CountOf("out of range"));
}

// Unlike an unknown class, a known class without the method does produce a message.
TEST_F(RuntimeInitializeOnLoadTest, AMissingMethodIsReportedAndTheWalkGoesOn)
{
    SetList(manager->m_MethodExecutionOrders, {5, 3});
    CapturedMessages messages;
    manager->ExecuteMethods();
    EXPECT_EQ((Calls{"Setup.Second"}), invoker.calls);
    EXPECT_TRUE(messages.Contains("class Setup has no method Absent"));
}

TEST_F(RuntimeInitializeOnLoadTest, WithoutARuntimeNothingIsCalled)
{
    // Empties the slot that SetUp filled. The manager must cope with having no invoker, and it
    // stays silent about it.
    UninstallService(GetRuntimeInitializeMethodInvokerSlot());
    SetList(manager->m_OrvixMethodExecutionOrders, {0, 1});
    CapturedMessages messages;
    manager->ExecuteMethods();
    EXPECT_TRUE(invoker.calls.empty());
    EXPECT_EQ(0u, messages.Count());
}

TEST_F(RuntimeInitializeOnLoadTest, CalledMethodsCannotDisturbTheWalk)
{
    SetList(manager->m_OrvixMethodExecutionOrders, {0, 1});
    SetList(manager->m_MethodExecutionOrders, {2});
    // Called from inside InvokeStaticMethod, so the changes happen in the middle of
    // ExecuteMethods.
    invoker.onCall = [this]() {
        // Grow the list being walked and the tables; the game's list is
        // copied when its turn comes, so only its own calls touch it.
        const bool inGameList = invoker.calls.back().compare(0, 6, "Setup.") == 0;
        // So many appends are likely to move the storage of the list and of the method table, so a
        // walk holding references into them would read freed memory. The appended 3 is
        // Setup.Second, which would appear among the calls if the walk noticed the growth.
        for (int i = 0; i < 64; ++i)
        {
            if (inGameList)
                manager->m_MethodExecutionOrders.push_back(3);
            else
                manager->m_OrvixMethodExecutionOrders.push_back(3);
            AddMethod(*manager, 0, "Init", 0);
        }
    };
    manager->ExecuteMethods();
    // Setup.Second is absent although Setup.First appended it 64 times, so entries added during a
    // list's own walk do not run.
    EXPECT_EQ((Calls{"Boot.Init", "Boot.Late", "Setup.First"}), invoker.calls);
}

TEST_F(RuntimeInitializeOnLoadTest, TheFirstLevelLoadReachesTheManagerInSlot17)
{
    SetList(manager->m_OrvixMethodExecutionOrders, {0});
    SetList(manager->m_MethodExecutionOrders, {3});
    // The context outlives this test, so its current entry is kept for putting back.
    GameManager* previous = GetManagerFromContext(kRuntimeInitializeOnLoadManagerIndex);
    SetManagerInContext(kRuntimeInitializeOnLoadManagerIndex, manager);
    RuntimeInitializeOnLoadManager* found = GetRuntimeInitializeOnLoadManager();
    // Has to be an assertion, because found is dereferenced next.
    ASSERT_EQ(manager, found);
    ExecuteInitializeOnLoad(*found);
    SetManagerInContext(kRuntimeInitializeOnLoadManagerIndex, previous);
    EXPECT_EQ((Calls{"Boot.Init", "Setup.Second"}), invoker.calls);
}

TEST_F(RuntimeInitializeOnLoadTest, SequentialLayout)
{
    // A fresh, nearly empty manager keeps the expected bytes short enough to write out by hand.
    RuntimeInitializeOnLoadManager* m = Create<RuntimeInitializeOnLoadManager>(ClassID_RuntimeInitializeOnLoadManager);
    m->m_AssemblyNames.push_back(EngineString("A.dll"));
    m->m_NamespaceNames.push_back(EngineString(""));
    AddClass(*m, 0, 0, "C", true);
    m->m_ClassInfos[0].m_NumOfMethods = 1;
    AddMethod(*m, 0, "M", 5);
    SetList(m->m_OrvixMethodExecutionOrders, {0});
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*m, bytes, 0));
    // A string is stored as its length followed by its characters, padded to four bytes, and an
    // array as its count followed by the elements. The zero words after a length hold the place of
    // the text copied in below. The bool takes one byte and three of padding, which equals the
    // word 1 on a little-endian host. In all there are 22 words, or 88 bytes.
    const int32_t words[] = {
        1, 5, 0, 0,          // m_AssemblyNames: "A.dll" padded to 8
        1, 0,                // m_NamespaceNames: ""
        1, 0, 0, 1, 0, 1, 0, 1, // m_ClassInfos: indices, "C", methods 1, index 0, bool + padding
        1, 0, 1, 0, 5,       // m_ClassMethodInfos: class 0, "M", order 5
        1, 0,                // engine order
        0};                  // game order
    ASSERT_EQ(sizeof(words), bytes.size());
    dynamic_array<uint8_t> expected;
    expected.assign(reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + sizeof(words));
    // Offsets are word positions times four: the texts begin at words 2, 10 and 17, giving bytes
    // 8, 40 and 68.
    memcpy(expected.data() + 8, "A.dll", 5);
    memcpy(expected.data() + 40, "C", 1);
    memcpy(expected.data() + 68, "M", 1);
    EXPECT_EQ(ToVector(expected), ToVector(bytes));
}

TEST_F(RuntimeInitializeOnLoadTest, RoundTripsSequentiallyAndThroughStoredTreesInBothByteOrders)
{
    SetList(manager->m_OrvixMethodExecutionOrders, {1, 0});
    SetList(manager->m_MethodExecutionOrders, {3, 5, 2});
    // Values other than zero, so that a field skipped on reading would show.
    manager->m_ClassInfos[1].m_NumOfMethods = 3;
    manager->m_ClassInfos[1].m_MethodIndex = 2;

    TypeTree tree;
    // Array elements are reached through the "Array.data" part of a path, and the type names are
    // part of the stored format.
    GenerateTypeTree(*manager, tree, 0);
    EXPECT_STREQ("RuntimeInitializeOnLoadManager", tree.Root().Type());
    EXPECT_STREQ("ClassInfo", tree.Root().FindByPath("m_ClassInfos.Array.data").Type());
    EXPECT_STREQ("ClassMethodInfo", tree.Root().FindByPath("m_ClassMethodInfos.Array.data").Type());
    EXPECT_STREQ("int", tree.Root().FindByPath("m_MethodExecutionOrders.Array.data").Type());
    EXPECT_STREQ("bool", tree.Root().FindByPath("m_ClassInfos.Array.data.m_IsOrvixClass").Type());

    for (bool bigEndian : {false, true})
    {
        // The same flags must serve writing and reading, and the stored tree is built for the
        // matching byte order.
        const uint32_t flags = bigEndian ? kSwapEndianess : 0u;
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*manager, bytes, flags));
        TypeTree stored;
        ASSERT_TRUE(StoredTreeOf(*manager, stored, bigEndian));

        // Both targets start unfilled, so whatever they hold afterwards came from the bytes.
        RuntimeInitializeOnLoadManager* sequential =
            Create<RuntimeInitializeOnLoadManager>(ClassID_RuntimeInitializeOnLoadManager);
        RuntimeInitializeOnLoadManager* guided =
            Create<RuntimeInitializeOnLoadManager>(ClassID_RuntimeInitializeOnLoadManager);
        CapturedMessages messages;
        ASSERT_TRUE(ReadObjectFromVector(*sequential, bytes, flags));
        EXPECT_LE(ReadObjectGuided(*guided, stored, bytes, flags), bytes.size()) << "a guided read never runs past the object";
        EXPECT_EQ(0u, messages.Count());
        for (RuntimeInitializeOnLoadManager* r : {sequential, guided})
        {
            ASSERT_EQ(2u, r->m_AssemblyNames.size());
            EXPECT_EQ("Assembly-CSharp.dll", r->m_AssemblyNames[1]);
            EXPECT_EQ("Game", r->m_NamespaceNames[1]);
            ASSERT_EQ(3u, r->m_ClassInfos.size());
            EXPECT_EQ("Missing", r->m_ClassInfos[2].m_ClassName);
            EXPECT_EQ(1, r->m_ClassInfos[2].m_NamespaceIndex);
            EXPECT_EQ(3, r->m_ClassInfos[1].m_NumOfMethods);
            EXPECT_EQ(2, r->m_ClassInfos[1].m_MethodIndex);
            EXPECT_TRUE(r->m_ClassInfos[0].m_IsOrvixClass);
            EXPECT_FALSE(r->m_ClassInfos[1].m_IsOrvixClass);
            ASSERT_EQ(6u, r->m_ClassMethodInfos.size());
            EXPECT_EQ("Absent", r->m_ClassMethodInfos[5].m_MethodName);
            // A negative number shows that the sign survives the byte swap.
            EXPECT_EQ(-40, r->m_ClassMethodInfos[3].m_OrderNumber);
            EXPECT_EQ(2, r->m_ClassMethodInfos[4].m_ClassIndex);
            ASSERT_EQ(2u, r->m_OrvixMethodExecutionOrders.size());
            EXPECT_EQ(1, r->m_OrvixMethodExecutionOrders[0]);
            ASSERT_EQ(3u, r->m_MethodExecutionOrders.size());
            EXPECT_EQ(5, r->m_MethodExecutionOrders[1]);
        }
        // The fake is shared by both passes; without clearing, the second would find eight calls
        // instead of four.
        invoker.calls.clear();
        // The state read back must also work: entry 5 is Setup.Absent, which is reported and
        // skipped, so 3, 5, 2 yields Second and First.
        guided->ExecuteMethods();
        EXPECT_EQ((Calls{"Boot.Late", "Boot.Init", "Setup.Second", "Setup.First"}), invoker.calls);
    }
}
} // namespace runtime_initialize_on_load_manager_tests
