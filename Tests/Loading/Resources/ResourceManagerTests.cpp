#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Tests/Loading/Resources/ResourcesTestSupport.h"
#include "Tests/Settings/SettingsTestSupport.h"

namespace resource_manager_tests
{
namespace
{
class ResourceManagerTest : public FakeStoredObjectsTest
{
protected:
    void SetUp() override
    {
        FakeStoredObjectsTest::SetUp();
        Object* object = Object::CreateByClassID(ClassID_ResourceManager, 0, kMemBaseObject, kCreateObjectDefault);
        m_Manager = ObjectCast<ResourceManager>(object);
        ASSERT_NE(nullptr, m_Manager) << "the class registry creates the real manager";
    }
    void TearDown() override
    {
        for (Object* o : m_Extra)
            DestroySingleObject(o);
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        FakeStoredObjectsTest::TearDown();
    }
    ResourceManager* NewManager()
    {
        ResourceManager* manager = ObjectCast<ResourceManager>(
            Object::CreateByClassID(ClassID_ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        if (manager != nullptr)
            m_Extra.push_back(manager);
        return manager;
    }
    // A stored asset of the class, under its own path ID in "sharedassets0.assets".
    int Asset(int classID)
    {
        return m_Stored.Store("sharedassets0.assets", ++m_NextPathID, classID);
    }
    void AddRow(int object, std::vector<int> dependencies)
    {
        ResourceManager_Dependency row;
        row.m_Object = PPtr<Object>(object);
        for (int d : dependencies)
            row.m_Dependencies.push_back(PPtr<Object>(d));
        m_Manager->GetDependentAssets().push_back(row);
        m_Manager->SortDependencies();
    }
    static std::vector<std::string> Keys(ResourceManager::range r)
    {
        std::vector<std::string> keys;
        for (ResourceManager::iterator it = r.first; it != r.second; ++it)
            keys.push_back(it->first.c_str());
        return keys;
    }

    ResourceManager* m_Manager = nullptr;
    std::vector<Object*> m_Extra;
    int64_t m_NextPathID = 0;
};

TEST_F(ResourceManagerTest, RegisteredClassAnswersAsTheResourceManager)
{
    EXPECT_EQ(ClassID_ResourceManager, m_Manager->GetClassID());
    EXPECT_TRUE(m_Manager->GetClassQueryFlag());
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID_ResourceManager, ClassID_GlobalGameManager));
    EXPECT_STREQ("ResourceManager", Object::GetClassNameByID(ClassID_ResourceManager));
    EXPECT_TRUE(m_Manager->GetContainer().empty());
    EXPECT_TRUE(m_Manager->GetDependentAssets().empty());
}

TEST_F(ResourceManagerTest, PathLookupLowerCasesThePath)
{
    const int button = Asset(ClassID_Texture2D);
    m_Manager->AddAsset("ui/button", button);
    m_Manager->AddAsset("UI/Upper", Asset(ClassID_Texture2D));
    m_Manager->AddAsset("ui/button2", Asset(ClassID_Texture2D));

    ResourceManager::range found = m_Manager->FindEntriesWithPath("UI/Button");
    ASSERT_EQ(std::vector<std::string>{"ui/button"}, Keys(found));
    EXPECT_EQ(button, found.first->second.GetInstanceID());

    Object* loaded = m_Manager->Load("UI/Button", ClassID_Texture2D);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(button, loaded->GetInstanceID());

    // A key stored with capitals is out of reach of the path lookup.
    EXPECT_TRUE(Keys(m_Manager->FindEntriesWithPath("UI/Upper")).empty());
    EXPECT_EQ(nullptr, m_Manager->Load("UI/Upper", ClassID_Object));
    // Paths are not normalised.
    EXPECT_TRUE(Keys(m_Manager->FindEntriesWithPath("ui/")).empty());
    EXPECT_TRUE(Keys(m_Manager->FindEntriesWithPath("ui\\button")).empty());
    EXPECT_TRUE(Keys(m_Manager->FindEntriesWithPath("")).empty());
}

TEST_F(ResourceManagerTest, LoadSkipsEntriesOfOtherClassesAndUnloadableOnes)
{
    m_Manager->AddAsset("icons/star", m_Stored.InstanceIDForLocalID("sharedassets0.assets", 999)); // not loadable
    m_Manager->AddAsset("icons/star", Asset(ClassID_Texture2D));
    const int sprite = Asset(ClassID_Sprite);
    m_Manager->AddAsset("icons/star", sprite);

    Object* found = m_Manager->Load("icons/star", ClassID_Sprite);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(sprite, found->GetInstanceID());
    EXPECT_EQ(ClassID_Texture2D, m_Manager->Load("icons/star", ClassID_Texture)->GetClassID());
    EXPECT_EQ(nullptr, m_Manager->Load("icons/star", ClassID_Mesh));
}

TEST_F(ResourceManagerTest, EqualKeysKeepInsertionOrderAndKeysSortAsUnsignedBytes)
{
    const int first = Asset(ClassID_Texture2D), second = Asset(ClassID_Texture2D);
    m_Manager->AddAsset("b", first);
    m_Manager->AddAsset("\xC3\xA9t\xC3\xA9", Asset(ClassID_Texture2D)); // high bytes sort after ASCII
    m_Manager->AddAsset("a/b", Asset(ClassID_Texture2D));
    m_Manager->AddAsset("a", Asset(ClassID_Texture2D));
    m_Manager->AddAsset("b", second);
    EXPECT_EQ((std::vector<std::string>{"a", "a/b", "b", "b", "\xC3\xA9t\xC3\xA9"}), Keys(m_Manager->GetAllEntries()));
    ResourceManager::range b = m_Manager->FindEntriesWithPath("B");
    ASSERT_EQ(2u, Keys(b).size());
    EXPECT_EQ(first, b.first->second.GetInstanceID());
    EXPECT_EQ(second, std::next(b.first)->second.GetInstanceID());
}

TEST_F(ResourceManagerTest, FolderTest)
{
    struct Case { const char* key; const char* path; bool inFolder; };
    const Case cases[] = {
        {"ui/a", "ui", true},       {"ui", "ui", true},         {"uia", "ui", false},
        {"ui/a", "ui/", true},      {"ui", "ui/", false},       {"ui/a/b", "ui", true},
        {"UI/A", "ui", true},       {"ui/a", "UI", true},       {"anything", "", true},
        {"u", "ui", false},         {"ui-x", "ui", false},      {"ui/a", "ui/a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inFolder, ResourceManager::IsKeyInFolder(EngineString(c.key), c.path)) << c.key << " in " << c.path;
}

TEST_F(ResourceManagerTest, LoadAllKeepsTheFolderInKeyOrder)
{
    const int uiA = Asset(ClassID_Texture2D), ui = Asset(ClassID_Texture2D), uia = Asset(ClassID_Texture2D);
    const int capital = Asset(ClassID_Texture2D), mesh = Asset(ClassID_Mesh);
    m_Manager->AddAsset("uia", uia);
    m_Manager->AddAsset("ui/a", uiA);
    m_Manager->AddAsset("ui", ui);
    m_Manager->AddAsset("ui/Cap", capital);
    m_Manager->AddAsset("ui/mesh", mesh);

    auto ids = [](const dynamic_array<Object*>& objects) {
        std::vector<int> out;
        for (Object* o : objects)
            out.push_back(o->GetInstanceID());
        return out;
    };
    dynamic_array<Object*> all(kMemTempAlloc);
    m_Manager->LoadAll("ui", ClassID_Texture2D, all);
    EXPECT_EQ((std::vector<int>{ui, capital, uiA}), ids(all)); // "ui/Cap" < "ui/a": capitals found too

    dynamic_array<Object*> slash(kMemTempAlloc);
    m_Manager->LoadAll("UI/", ClassID_Object, slash);
    EXPECT_EQ((std::vector<int>{capital, uiA, mesh}), ids(slash));

    dynamic_array<Object*> everything(kMemTempAlloc);
    m_Manager->LoadAll("", ClassID_Object, everything);
    EXPECT_EQ(5u, everything.size());
}

TEST_F(ResourceManagerTest, CollectDependenciesIsDepthFirstAndStopsOnCycles)
{
    const int a = Asset(ClassID_Material), b = Asset(ClassID_Shader), c = Asset(ClassID_Texture2D),
              d = Asset(ClassID_Texture2D);
    AddRow(a, {b, d});
    AddRow(b, {c, a});
    AddRow(c, {b});
    dynamic_array<int> list(kMemTempAlloc);
    m_Manager->CollectDependencies(a, list);
    EXPECT_EQ((std::vector<int>{a, b, c, d}), std::vector<int>(list.begin(), list.end()));
    EXPECT_TRUE(m_Stored.loaded.empty()); // collecting loads nothing

    dynamic_array<int> seeded(kMemTempAlloc);
    seeded.push_back(c);
    m_Manager->CollectDependencies(b, seeded);
    EXPECT_EQ((std::vector<int>{c, b, a, d}), std::vector<int>(seeded.begin(), seeded.end()));
}

// A chain as long as data can make it: both walks keep a stack of their own
// instead of the thread's.
TEST_F(ResourceManagerTest, ALongDependencyChainIsWalkedInOrderWithoutRecursion)
{
    const int kLength = 300000;
    const int kFirst = 1000000;
    auto& rows = m_Manager->GetDependentAssets();
    for (int i = 0; i < kLength; ++i)
    {
        ResourceManager_Dependency row;
        row.m_Object = PPtr<Object>(kFirst + 2 * i);
        row.m_Dependencies.push_back(PPtr<Object>(kFirst + 2 * (i + 1)));
        rows.push_back(row);
    }
    m_Manager->SortDependencies();
    dynamic_array<int> list(kMemTempAlloc);
    m_Manager->CollectDependencies(kFirst, list);
    ASSERT_EQ(static_cast<size_t>(kLength) + 1, list.size());
    int outOfOrder = 0;
    for (int i = 0; i <= kLength; ++i)
        outOfOrder += list[i] != kFirst + 2 * i;
    EXPECT_EQ(0, outOfOrder);
    m_Manager->LoadDependencies(kFirst);
    EXPECT_TRUE(m_Stored.loaded.empty()); // none of them is stored
}

TEST_F(ResourceManagerTest, LoadDependenciesLoadsEverythingReachableButNotTheObject)
{
    const int a = Asset(ClassID_Material), b = Asset(ClassID_Shader), c = Asset(ClassID_Texture2D);
    const int missing = m_Stored.InstanceIDForLocalID("sharedassets0.assets", 777);
    const int d = Asset(ClassID_Texture2D);
    AddRow(a, {b, missing});
    AddRow(b, {a, c});
    AddRow(missing, {d}); // an unloadable dependency is still descended into
    const int e = Asset(ClassID_Material);
    AddRow(e, {c});
    m_Manager->LoadDependencies(e);
    EXPECT_EQ((std::vector<int>{c}), m_Stored.loaded);
    EXPECT_EQ(nullptr, Object::IDToPointer(e)); // the object itself stays unloaded

    // The cycle a -> b -> a ends; a is loaded only as b's dependency.
    m_Manager->LoadDependencies(a);
    EXPECT_EQ((std::vector<int>{c, b, a, d}), m_Stored.loaded);
}

TEST_F(ResourceManagerTest, LoadingAnEntryLoadsItsDependencies)
{
    const int prefab = Asset(ClassID_Material), texture = Asset(ClassID_Texture2D);
    m_Manager->AddAsset("levels/prefab", prefab);
    AddRow(prefab, {texture});
    ASSERT_NE(nullptr, m_Manager->Load("Levels/Prefab", ClassID_Object));
    // Dependencies come first, so that the entry's scripts find what they
    // refer to already loaded.
    EXPECT_EQ((std::vector<int>{texture, prefab}), m_Stored.loaded);
}

// --- Stored form --------------------------------------------------------------------------

void Fill(ResourceManager& manager)
{
    manager.AddAsset("ui/button", 40);
    manager.AddAsset("a", 42);
    manager.AddAsset("ui/button", 44);
    ResourceManager_Dependency second;
    second.m_Object = PPtr<Object>(60);
    second.m_Dependencies.push_back(PPtr<Object>(62));
    ResourceManager_Dependency first;
    first.m_Object = PPtr<Object>(50);
    first.m_Dependencies.push_back(PPtr<Object>(52));
    first.m_Dependencies.push_back(PPtr<Object>(54));
    // Out of order on purpose: reading sorts, writing does not.
    manager.GetDependentAssets().push_back(second);
    manager.GetDependentAssets().push_back(first);
}

void ExpectRead(ResourceManager& manager)
{
    std::vector<std::pair<std::string, int> > entries;
    for (const auto& entry : manager.GetContainer())
        entries.push_back({entry.first.c_str(), entry.second.GetInstanceID()});
    EXPECT_EQ((std::vector<std::pair<std::string, int> >{{"a", 42}, {"ui/button", 40}, {"ui/button", 44}}), entries);
    ResourceManager::DependencyArray& rows = manager.GetDependentAssets();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(50, rows[0].m_Object.GetInstanceID());
    ASSERT_EQ(2u, rows[0].m_Dependencies.size());
    EXPECT_EQ(52, rows[0].m_Dependencies[0].GetInstanceID());
    EXPECT_EQ(54, rows[0].m_Dependencies[1].GetInstanceID());
    EXPECT_EQ(60, rows[1].m_Object.GetInstanceID());
    ASSERT_EQ(1u, rows[1].m_Dependencies.size());
    EXPECT_EQ(62, rows[1].m_Dependencies[0].GetInstanceID());
}

void PutS32(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
void PutPPtr(std::vector<uint8_t>& out, int32_t instanceID)
{
    PutS32(out, instanceID);
    PutS32(out, 0);
    PutS32(out, 0); // path ID, 64 bits
}
void PutKey(std::vector<uint8_t>& out, const char* key)
{
    PutS32(out, static_cast<int32_t>(strlen(key)));
    out.insert(out.end(), key, key + strlen(key));
    while (out.size() % 4 != 0)
        out.push_back(0);
}

TEST_F(ResourceManagerTest, SequentialStreamLayout)
{
    Fill(*m_Manager);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*m_Manager, bytes, 0));

    std::vector<uint8_t> expected;
    PutS32(expected, 3);
    PutKey(expected, "a");
    PutPPtr(expected, 42);
    PutKey(expected, "ui/button");
    PutPPtr(expected, 40);
    PutKey(expected, "ui/button");
    PutPPtr(expected, 44);
    PutS32(expected, 2); // rows in array order: writing does not sort
    PutPPtr(expected, 60);
    PutS32(expected, 1);
    PutPPtr(expected, 62);
    PutPPtr(expected, 50);
    PutS32(expected, 2);
    PutPPtr(expected, 52);
    PutPPtr(expected, 54);
    EXPECT_EQ(expected, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(ResourceManagerTest, RoundTripsThroughEveryReader)
{
    Fill(*m_Manager);
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(WriteObjectToVector(*m_Manager, bytes, flags));
        ResourceManager* loaded = NewManager();
        ASSERT_NE(nullptr, loaded);
        loaded->AddAsset("stale", 99); // reading empties the container first
        ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes, flags));
        SCOPED_TRACE(flags);
        ExpectRead(*loaded);
    }

    TypeTree stored;
    ASSERT_TRUE(StoredTreeOf(*m_Manager, stored, false));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*m_Manager, bytes, 0));
    ResourceManager* guided = NewManager();
    ASSERT_NE(nullptr, guided);
    EXPECT_EQ(bytes.size(), ReadObjectGuided(*guided, stored, bytes, 0));
    ExpectRead(*guided);
}

TEST_F(ResourceManagerTest, TypeTreeNamesTheStoredFields)
{
    TypeTree tree;
    GenerateTypeTree(*m_Manager, tree, 0);
    struct Field { const char* path; const char* type; };
    const Field fields[] = {
        {"m_Container", "map"},
        {"m_Container.Array.data", "pair"},
        {"m_Container.Array.data.first", "string"},
        {"m_Container.Array.data.second", "PPtr<Object>"},
        {"m_DependentAssets", "vector"},
        {"m_DependentAssets.Array.data", "ResourceManager_Dependency"},
        {"m_DependentAssets.Array.data.m_Object", "PPtr<Object>"},
        {"m_DependentAssets.Array.data.m_Dependencies", "vector"},
        {"m_DependentAssets.Array.data.m_Dependencies.Array.data", "PPtr<Object>"},
    };
    for (const Field& f : fields)
    {
        TypeTreeIterator node = tree.Root().FindByPath(f.path);
        ASSERT_FALSE(node.IsNull()) << f.path;
        EXPECT_STREQ(f.type, node.Type()) << f.path;
    }
    EXPECT_STREQ("m_Container", tree.Root().Children().Name());
    EXPECT_NE(0u, tree.Root().FindByPath("m_Container.Array.data.first").GetNode().m_MetaFlag & kMetaFlagAlignBytes);
}

TEST_F(ResourceManagerTest, RemapVisitsEveryReference)
{
    Fill(*m_Manager);
    // Maps each ID to ID + 1000 and records the visit order.
    struct Shift : GenerateIDFunctor
    {
        std::vector<int> seen;
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            return id + 1000;
        }
    } shift;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&shift);
    m_Manager->TransferRemapPPtrs(remap);
    EXPECT_EQ((std::vector<int>{42, 40, 44, 60, 62, 50, 52, 54}), shift.seen);
    EXPECT_EQ(1042, m_Manager->FindEntriesWithPath("a").first->second.GetInstanceID());
    EXPECT_EQ(1044, std::next(m_Manager->FindEntriesWithPath("ui/button").first)->second.GetInstanceID());
    EXPECT_EQ(1062, m_Manager->GetDependentAssets()[0].m_Dependencies[0].GetInstanceID());
}
}
} // namespace resource_manager_tests
