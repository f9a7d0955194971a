// The data builder against the player's view of its files: each test reads
// the written data with a fresh persistent manager, as a new player process
// would, under the names the player uses ("mainData", "sharedassets0.assets").
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/GameObject/GameObjectUtility.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/FileSizeLimit.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace data_builder_tests
{
using Orvix::GameObject;
using data_builder_test_support::BuilderProgram;
using data_builder_test_support::ProgramResult;
using data_builder_test_support::RunProgram;

namespace
{
typedef std::vector<uint8_t> Bytes;

std::string MakeTempFolder()
{
    return MakeTestTempFolder("orvix_databuilder_");
}

// The engine's test board (Tests/Common/Assets), not the game's Assets/.
bool BuildBoardData(const char* dataFolder, EngineString& error)
{
    DataBuilderOptions options;
    options.assetsFolder = ORVIX_TEST_ASSETS;
    return BuildPlayerData(dataFolder, options, nullptr, error);
}

// The builder program's arguments on the engine's test board, then `rest`.
std::vector<std::string> OnTheBoard(std::vector<std::string> rest)
{
    rest.insert(rest.begin(), {"--assets", ORVIX_TEST_ASSETS});
    return rest;
}

Bytes ReadBytes(const std::string& path)
{
    if (!std::filesystem::is_regular_file(path))
        return Bytes();
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t BigEndian32(const Bytes& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           uint32_t(bytes[at + 3]);
}

void EnsureBuilderReady()
{
    InitializeDataBuilderEngine();
    if (GetPersistentManagerPtr() == nullptr)
        CreatePersistentManager();
}

// Every registered object whose class derives from `classID`.
size_t CountObjects(int classID)
{
    return size_t(Object::FindAllDerivedObjects(classID, nullptr, false));
}

// The global managers "mainData" stores, in stored order (manager-table order).
// The script mapper lists the board's error shader.
const int kStoredManagerClasses[] = {ClassID_PlayerSettings,   ClassID_InputManager,    ClassID_TagManager,
                                     ClassID_ScriptMapper,     ClassID_MonoManager,      ClassID_GraphicsSettings, ClassID_TimeManager,
                                     ClassID_BuildSettings,    ClassID_QualitySettings,  ClassID_ResourceManager,
                                     ClassID_NetworkManager,   ClassID_MasterServerInterface,
                                     ClassID_RuntimeInitializeOnLoadManager};

// The board scene of Assets/Scenes/Board.scene.json, in stored order: each
// game object is followed by its Transform and then its other components
// (colliders, the marker's body, the main camera's Camera); parents come
// before children.
struct BoardNode
{
    const char* name;
    int parent;        // index of an earlier node, -1 for a root
    float position[3]; // local position
    bool mainCamera;   // tagged "MainCamera", with a Camera
    int components[2]; // classes after the Transform, 0 for none
};
const BoardNode kBoardScene[] = {
    {"Board", -1, {0.0f, 0.0f, 0.0f}, false, {ClassID_BoxCollider, 0}},
    {"Cell 0", 0, {-1.0f, 0.0f, 0.0f}, false, {ClassID_BoxCollider, 0}},
    {"Cell 1", 0, {0.0f, 0.0f, 0.0f}, false, {ClassID_BoxCollider, 0}},
    {"Cell 2", 0, {1.0f, 0.0f, 0.0f}, false, {ClassID_BoxCollider, 0}},
    {"Marker", 3, {0.0f, 0.5f, 0.0f}, false, {ClassID_BoxCollider, ClassID_Rigidbody}},
    {"Scoreboard", -1, {0.0f, 3.0f, -2.0f}, false, {0, 0}},
    {"Main Camera", -1, {0.0f, 1.0f, -10.0f}, true, {ClassID_Camera, 0}},
};
const size_t kBoardNodeCount = sizeof(kBoardScene) / sizeof(kBoardScene[0]);
const char* const kDataFiles[] = {"mainData", "sharedassets0.assets", "resources.assets", "orvix default resources"};
const size_t kStoredManagerCount = sizeof(kStoredManagerClasses) / sizeof(kStoredManagerClasses[0]);

// The path ID of a stored manager: dense from 1 in stored order.
int64_t StoredManagerPathID(int classID)
{
    return int64_t(std::find(kStoredManagerClasses, kStoredManagerClasses + kStoredManagerCount, classID) -
                   kStoredManagerClasses) + 1;
}

// One build for the suite; every test reads it through its own fresh
// persistent manager, installed as the object model's for the test.
class DataBuilderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureBuilderReady();
        s_Root = MakeTempFolder();
        s_Data = s_Root + "/Data";
        EngineString error;
        s_Built = BuildBoardData(s_Data.c_str(), error);
        s_Error = error.c_str();
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_Root, ignored);
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_Built) << s_Error;
        m_View = new PathNamePersistentManager();
        m_View->SetPathRedirect(kDataBuilderMainDataName, (s_Data + "/mainData").c_str());
        m_View->SetPathRedirect(kDataBuilderSharedAssetsName, (s_Data + "/sharedassets0.assets").c_str());
        SetPersistentManagerServices(m_View);
    }
    void TearDown() override
    {
        if (m_View == nullptr)
            return;
        // Loaded scenes go the way the player destroys them; then the rest.
        dynamic_array<Object*> gameObjects(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(ClassID_GameObject, &gameObjects, false);
        for (Object* object : gameObjects)
        {
            GameObject* go = static_cast<GameObject*>(object);
            if (go->IsPersistent() && go->GetTransformComponent() != nullptr &&
                go->GetTransformComponent()->GetParent() == nullptr)
                DestroyObjectWithChecks(go);
        }
        for (int index = 0; index < kManagerCount; ++index)
            SetManagerInContext(index, nullptr);
        for (Object* object : m_Runtime)
            DestroySingleObject(object);
        dynamic_array<Object*> loaded(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(0, &loaded, false);
        for (Object* object : loaded)
            if (object->GetInstanceID() > 0)
                DestroySingleObject(object);
        SetPersistentManagerServices(GetPersistentManagerPtr());
        delete m_View;
        m_View = nullptr;
    }

    // (path ID, class ID) of every stored object of the file, in file order.
    std::vector<std::pair<int64_t, int> > ListFile(const char* name)
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int> classIDs(kMemTempAlloc);
        m_View->ListFileObjects(name, pathIDs, classIDs);
        std::vector<std::pair<int64_t, int> > out;
        for (size_t i = 0; i < pathIDs.size() && i < classIDs.size(); ++i)
            out.push_back(std::make_pair(pathIDs[i], classIDs[i]));
        return out;
    }

    static std::string s_Root;
    static std::string s_Data;
    static bool s_Built;
    static std::string s_Error;

    PathNamePersistentManager* m_View = nullptr;
    std::vector<Object*> m_Runtime; // made by a test, destroyed after it
};

std::string DataBuilderTest::s_Root;
std::string DataBuilderTest::s_Data;
bool DataBuilderTest::s_Built = false;
std::string DataBuilderTest::s_Error;

TEST_F(DataBuilderTest, BothFilesAreInThePlayersFormat)
{
    // Format 14, little-endian, for this player's target and engine version,
    // without type trees: only such files open for the player.
    for (const char* name : kDataFiles)
    {
        const Bytes bytes = ReadBytes(s_Data + "/" + name);
        ASSERT_GT(bytes.size(), 40u) << name;
        EXPECT_EQ(uint32_t(bytes.size()), BigEndian32(bytes, 4)) << name;
        EXPECT_EQ(14u, BigEndian32(bytes, 8)) << name;
        EXPECT_EQ(0, bytes[16]) << name;
        const std::string version(reinterpret_cast<const char*>(&bytes[20]));
        EXPECT_EQ(kExpectedEngineVersion, version) << name;
        const size_t platform = 20 + version.size() + 1;
        EXPECT_EQ(9, int(bytes[platform]) | int(bytes[platform + 1]) << 8) << name;
        EXPECT_EQ(0, bytes[platform + 4]) << name << ": no type trees";
    }
}

TEST_F(DataBuilderTest, MainDataHoldsTheGlobalManagersThenTheLevelInOrder)
{
    std::vector<int> expected(kStoredManagerClasses, kStoredManagerClasses + kStoredManagerCount);
    for (size_t i = 0; i < kBoardNodeCount; ++i)
    {
        expected.push_back(ClassID_GameObject);
        expected.push_back(ClassID_Transform);
        for (int component : kBoardScene[i].components)
            if (component != 0)
                expected.push_back(component);
    }
    const std::vector<std::pair<int64_t, int> > stored = ListFile("mainData");
    ASSERT_EQ(expected.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
    {
        EXPECT_EQ(int64_t(i + 1), stored[i].first) << "path IDs are dense from 1";
        EXPECT_EQ(expected[i], stored[i].second) << "object " << i;
    }
}

TEST_F(DataBuilderTest, SharedAssetsHoldOnlyThePreloadDataAtPathIDOne)
{
    const std::vector<std::pair<int64_t, int> > stored = ListFile("sharedassets0.assets");
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(1, stored[0].first);
    EXPECT_EQ(ClassID_PreloadData, stored[0].second);
    PreloadData* preload = ObjectCast<PreloadData>(m_View->ReadFileObject("sharedassets0.assets", 1));
    ASSERT_NE(nullptr, preload);
    // Only the built-in error shader, which mainData's script mapper lists.
    ASSERT_EQ(1u, preload->m_Assets.size());
    SerializedIdentifier identifier;
    ASSERT_TRUE(m_View->IdentifierOf(preload->m_Assets[0].GetInstanceID(), identifier));
    EXPECT_STREQ("Library/orvix default resources", m_View->FileIndexToPath(identifier.fileIndex).c_str());
    EXPECT_EQ(17, identifier.pathID);
    EXPECT_TRUE(preload->m_Dependencies.empty());
}

TEST_F(DataBuilderTest, BuildSettingsNameTheFirstLevelAsMainData)
{
    BuildSettings* build =
        ObjectCast<BuildSettings>(m_View->ReadFileObject("mainData", StoredManagerPathID(ClassID_BuildSettings)));
    ASSERT_NE(nullptr, build);
    ASSERT_EQ(1, build->GetLevelCount());
    EXPECT_STREQ("Assets/Scenes/Board.scene", build->levels[0].c_str());
    EXPECT_STREQ("mainData", build->GetLevelFileName(0).c_str());
    EXPECT_STREQ("sharedassets0.assets", build->GetLevelSharedAssetsFileName(0).c_str());
    EXPECT_STREQ("Board", build->GetLevelDisplayName(0).c_str());
    // Built by this engine version: not mistaken for data of an old one.
    EXPECT_STREQ(kExpectedEngineVersion, build->m_Version.c_str());
    BuildSettings fresh(kMemBaseObject);
    EXPECT_GT(build->GetNumericVersion(), fresh.GetNumericVersion());

    PlayerSettings* player = ObjectCast<PlayerSettings>(m_View->ReadFileObject("mainData", 1));
    ASSERT_NE(nullptr, player);
    EXPECT_STREQ("Orvix", player->productName.c_str());
    EXPECT_STREQ("Orvix", player->companyName.c_str());
    EXPECT_STREQ("com.Company.ProductName", player->bundleIdentifier.c_str());
}

TEST_F(DataBuilderTest, TheOtherManagersReadBackAsTheyWereMadeFromCode)
{
    // Written and read back, each equals a manager freshly made from code:
    // nothing of its state was lost or shifted on the way.
    for (size_t i = 0; i < kStoredManagerCount; ++i)
    {
        const int classID = kStoredManagerClasses[i];
        // The board's sources set fields of these; the builder sets the others'.
        if (classID == ClassID_PlayerSettings || classID == ClassID_BuildSettings || classID == ClassID_MonoManager ||
            classID == ClassID_QualitySettings || classID == ClassID_ScriptMapper)
            continue;
        Object* loaded = m_View->ReadFileObject("mainData", int64_t(i + 1));
        ASSERT_NE(nullptr, loaded) << classID;
        EXPECT_EQ(classID, loaded->GetClassID());
        GameManager* fresh = CreateManagerFromCode(classID);
        ASSERT_NE(nullptr, fresh);
        m_Runtime.push_back(fresh);
        dynamic_array<uint8_t> loadedBytes(kMemTempAlloc), freshBytes(kMemTempAlloc);
        ASSERT_TRUE(WriteObjectToVector(*loaded, loadedBytes, kReadWriteFromSerializedFile));
        ASSERT_TRUE(WriteObjectToVector(*fresh, freshBytes, kReadWriteFromSerializedFile));
        EXPECT_EQ(Bytes(freshBytes.begin(), freshBytes.end()), Bytes(loadedBytes.begin(), loadedBytes.end()))
            << Object::GetClassNameByID(classID);
    }
    InputManager* input = ObjectCast<InputManager>(m_View->ReadFileObject("mainData", 2));
    ASSERT_NE(nullptr, input);
    EXPECT_FALSE(input->GetAxes().empty()) << "the default axes are stored";
    QualitySettings* quality = ObjectCast<QualitySettings>(
        m_View->ReadFileObject("mainData", StoredManagerPathID(ClassID_QualitySettings)));
    ASSERT_NE(nullptr, quality);
    EXPECT_EQ(6, quality->GetLevelCount()) << "the built-in levels are stored";
    EXPECT_EQ(0, quality->GetCurrentIndex()) << "the board's sources choose the first";
}

TEST_F(DataBuilderTest, TheScriptingManagerListsTheEngineAssemblies)
{
    MonoManager* scripting =
        ObjectCast<MonoManager>(m_View->ReadFileObject("mainData", StoredManagerPathID(ClassID_MonoManager)));
    ASSERT_NE(nullptr, scripting);
    ASSERT_EQ(2u, scripting->m_AssemblyNames.size());
    EXPECT_STREQ("OrvixEngine.dll", scripting->m_AssemblyNames[0].c_str());
    EXPECT_STREQ("", scripting->m_AssemblyNames[1].c_str());
    EXPECT_EQ(0u, scripting->GetScriptCount());
}

TEST_F(DataBuilderTest, ThePlayersManagerStartUpFindsItsManagersInMainData)
{
    CapturedConsole console;
    EngineString error;
    EXPECT_TRUE(PreloadGlobalManagers("mainData", error)) << error;
    EXPECT_TRUE(PlayerLoadGlobalManagers("mainData", error)) << error;
    // The stored managers come from the file; only the others are made from code.
    const ManagerContext& context = GetManagerContext();
    for (int index = 0; index < kGlobalManagerCount; ++index)
    {
        GameManager* manager = GetManagerFromContext(index);
        ASSERT_NE(nullptr, manager) << index;
        const int classID = context.m_ManagerClassIDs[index];
        const std::string line = "Loading manager failed, creating from code " + std::to_string(classID) + "\n";
        const int* stored = std::find(kStoredManagerClasses, kStoredManagerClasses + kStoredManagerCount, classID);
        if (stored == kStoredManagerClasses + kStoredManagerCount)
        {
            EXPECT_TRUE(console.Contains(line.c_str())) << GetManagerClassName(index);
            m_Runtime.push_back(manager);
            continue;
        }
        EXPECT_FALSE(console.Contains(line.c_str())) << GetManagerClassName(index);
        const int64_t pathID = int64_t(stored - kStoredManagerClasses) + 1;
        EXPECT_EQ(m_View->InstanceIDForLocalID("mainData", pathID), manager->GetInstanceID())
            << GetManagerClassName(index);
    }
}

TEST_F(DataBuilderTest, TheStoredNetworkManagerIdlesWhileDisconnected)
{
    NetworkManager* network = ObjectCast<NetworkManager>(
        m_View->ReadFileObject("mainData", StoredManagerPathID(ClassID_NetworkManager)));
    ASSERT_NE(nullptr, network);
    CapturedConsole console;
    for (int frame = 0; frame < 3; ++frame)
        network->NetworkUpdate();
    EXPECT_EQ(int(NetworkManager::kDisconnected), network->GetPeerType());
    EXPECT_EQ(0, network->GetBoundPort()) << "no socket is opened";
    EXPECT_TRUE(network->GetPlayers().empty());
    EXPECT_EQ(0u, network->GetBufferedRPCCount());
    MasterServerInterface* master = ObjectCast<MasterServerInterface>(
        m_View->ReadFileObject("mainData", StoredManagerPathID(ClassID_MasterServerInterface)));
    ASSERT_NE(nullptr, master);
    for (int frame = 0; frame < 3; ++frame)
        master->NetworkUpdate();
    EXPECT_FALSE(master->IsRegistered());
    EXPECT_TRUE(master->PollHostList().empty());
    EXPECT_TRUE(console.Text().empty()) << console.Text();
}

TEST_F(DataBuilderTest, TheLevelLoadsWithItsHierarchy)
{
    // What the level load selects from "mainData": everything but global managers.
    std::vector<int64_t> levelIDs;
    for (const std::pair<int64_t, int>& entry : ListFile("mainData"))
        if (!Object::IsDerivedFromClassID(entry.second, ClassID_GlobalGameManager))
            levelIDs.push_back(entry.first);
    dynamic_array<int> ids(kMemTempAlloc);
    ASSERT_TRUE(m_View->LoadFileObjects("mainData", levelIDs.data(), ids, int(levelIDs.size()), true, nullptr));
    m_View->IntegrateQueuedObjects();

    std::map<std::string, GameObject*> byName;
    for (int id : ids)
        if (GameObject* go = ObjectCast<GameObject>(Object::IDToPointer(id)))
            byName[go->GetName()] = go;
    const size_t nodeCount = kBoardNodeCount;
    const BoardNode* nodes = kBoardScene;
    ASSERT_EQ(nodeCount, byName.size()) << "names are unique";
    size_t roots = 0;
    for (size_t i = 0; i < nodeCount; ++i)
    {
        GameObject* go = byName[nodes[i].name];
        ASSERT_NE(nullptr, go) << nodes[i].name;
        EXPECT_TRUE(go->IsActive()) << nodes[i].name;
        Transform* transform = go->GetTransformComponent();
        ASSERT_NE(nullptr, transform) << nodes[i].name;
        EXPECT_EQ(go, transform->GetGameObjectPtr());
        const Vector3f& position = transform->GetLocalPosition();
        EXPECT_EQ(nodes[i].position[0], position.x) << nodes[i].name;
        EXPECT_EQ(nodes[i].position[1], position.y) << nodes[i].name;
        EXPECT_EQ(nodes[i].position[2], position.z) << nodes[i].name;
        if (nodes[i].parent < 0)
        {
            ++roots;
            EXPECT_EQ(nullptr, transform->GetParent()) << nodes[i].name;
            continue;
        }
        Transform* parent = transform->GetParent();
        ASSERT_NE(nullptr, parent) << nodes[i].name;
        EXPECT_STREQ(nodes[nodes[i].parent].name, parent->GetGameObjectPtr()->GetName());
        // Children keep their order.
        int sibling = 0;
        for (size_t j = 0; j < i; ++j)
            sibling += nodes[j].parent == nodes[i].parent ? 1 : 0;
        ASSERT_LT(size_t(sibling), parent->GetChildrenCount());
        EXPECT_EQ(transform, &parent->GetChild(sibling)) << nodes[i].name;
    }
    // A board with a few children, a separate root and the camera.
    EXPECT_EQ(3u, roots);
    ASSERT_NE(nullptr, byName["Board"]);
    EXPECT_GE(byName["Board"]->GetTransform().GetChildrenCount(), 3u);
    GameObject* camera = byName["Main Camera"];
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(int(kMainCameraTag), int(camera->GetTag()));
    EXPECT_NE(nullptr, camera->QueryComponentExactClassID(ClassID_Camera));
}

// --- Builds of their own -----------------------------------------------------------------

class DataBuilderRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureBuilderReady();
        m_Root = MakeTempFolder();
        ASSERT_FALSE(m_Root.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(m_Root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_Root, ignored);
    }
    std::string m_Root;
};

TEST_F(DataBuilderRunTest, BuildingAgainGivesTheSameBytesAndLeavesNothingBehind)
{
    const size_t objects = Object::GetLoadedObjectCount();
    const size_t gameObjects = CountObjects(ClassID_GameObject);
    // Missing parents are made too.
    const std::string first = m_Root + "/one/two/Data";
    const std::string second = m_Root + "/again";
    EngineString error;
    ASSERT_TRUE(BuildBoardData(first.c_str(), error)) << error.c_str();
    EXPECT_TRUE(error.empty());
    ASSERT_TRUE(BuildBoardData(second.c_str(), error)) << error.c_str();
    EXPECT_EQ(objects, Object::GetLoadedObjectCount());
    EXPECT_EQ(gameObjects, CountObjects(ClassID_GameObject));
    for (const char* name : kDataFiles)
    {
        const Bytes a = ReadBytes(first + "/" + name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, ReadBytes(second + "/" + name)) << name;
    }
}

struct BadFolderCase
{
    const char* label;
    // Prepares the case below the test's folder; answers the folder to build into.
    std::string (*prepare)(const std::string& root);
};

std::string FolderIsAFile(const std::string& root)
{
    std::ofstream(root + "/file") << "x";
    return root + "/file";
}
std::string FolderBelowAFile(const std::string& root)
{
    std::ofstream(root + "/file") << "x";
    return root + "/file/Data";
}
std::string EmptyFolderName(const std::string&)
{
    return std::string();
}
// "mainData" cannot be written.
std::string MainDataIsAFolder(const std::string& root)
{
    std::filesystem::create_directories(root + "/Data/mainData");
    return root + "/Data";
}
// "mainData" could be replaced, "sharedassets0.assets" could not: the earlier
// build stays as it was.
std::string SharedAssetsIsAFolder(const std::string& root)
{
    std::filesystem::create_directories(root + "/Data/sharedassets0.assets");
    std::ofstream(root + "/Data/mainData") << "an older build";
    return root + "/Data";
}

TEST_F(DataBuilderRunTest, ABadOutputFolderGivesAnErrorNotACrash)
{
    const BadFolderCase cases[] = {{"the folder is a file", FolderIsAFile},
                                   {"the folder is below a file", FolderBelowAFile},
                                   {"no folder is named", EmptyFolderName},
                                   {"mainData is a folder", MainDataIsAFolder},
                                   {"sharedassets0.assets is a folder", SharedAssetsIsAFolder}};
    for (const BadFolderCase& c : cases)
    {
        const std::string folder = c.prepare(m_Root);
        const Bytes before = folder.empty() ? Bytes() : ReadBytes(folder + "/mainData");
        const size_t objects = Object::GetLoadedObjectCount();
        EngineString error;
        CapturedConsole console;
        EXPECT_FALSE(BuildBoardData(folder.c_str(), error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        EXPECT_TRUE(console.Contains("Building the player data failed: ")) << c.label << ": " << console.Text();
        EXPECT_EQ(objects, Object::GetLoadedObjectCount()) << c.label;
        if (!folder.empty())
        {
            // Nothing of this build reached the folder: an earlier build stays whole.
            EXPECT_EQ(before, ReadBytes(folder + "/mainData")) << c.label;
            EXPECT_FALSE(std::filesystem::exists(folder + "/resources.assets")) << c.label;
        }
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(m_Root))
            EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".building-"))
                << c.label << ": the files written beside the folder are removed";
        std::error_code ignored;
        std::filesystem::remove_all(m_Root + "/file", ignored);
        std::filesystem::remove_all(m_Root + "/Data", ignored);
    }

    // The process is still good for a build.
    EngineString error;
    EXPECT_TRUE(BuildBoardData((m_Root + "/Data").c_str(), error)) << error.c_str();
}

// A move that fails at any point of the swap (while the earlier files are
// set aside, or while the new ones move in) leaves the earlier build as it
// was: its files back with their bytes, nothing of the new build, no file of
// it removed, and no folder left beside.
int g_RenameCalls = 0;
int g_FailingRename = 0;
int RenameFailingOnce(const char* from, const char* to)
{
    if (++g_RenameCalls == g_FailingRename)
    {
        errno = EIO;
        return -1;
    }
    return rename(from, to);
}

TEST_F(DataBuilderRunTest, AMoveThatFailsMidwayLeavesTheEarlierBuildAsItWas)
{
    const std::string data = m_Root + "/Data";
    const char* const earlier[] = {"mainData", "sharedassets0.assets", "resources.assets", "level7", "notes.txt"};
    // 1 and 3: setting the three replaced files aside; 4 and 6: moving in.
    for (int failing : {1, 3, 4, 6})
    {
        std::filesystem::create_directories(data);
        for (const char* name : earlier)
            std::ofstream(data + "/" + name) << "earlier " << name;
        DataBuilderOptions options;
        options.assetsFolder = ORVIX_TEST_ASSETS;
        options.renameFile = &RenameFailingOnce;
        g_RenameCalls = 0;
        g_FailingRename = failing;
        EngineString error;
        CapturedConsole console;
        EXPECT_FALSE(BuildPlayerData(data.c_str(), options, nullptr, error)) << failing;
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find("cannot be replaced")) << error.c_str();
        if (failing > 1)
        {
            EXPECT_GT(g_RenameCalls, failing) << "the set-aside files are moved back";
        }
        for (const char* name : earlier)
        {
            const std::string text = std::string("earlier ") + name;
            EXPECT_EQ(Bytes(text.begin(), text.end()), ReadBytes(data + "/" + name)) << failing << ": " << name;
        }
        EXPECT_FALSE(std::filesystem::exists(data + "/orvix default resources")) << failing;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(m_Root))
            EXPECT_EQ("Data", entry.path().filename().string()) << failing;
        std::filesystem::remove_all(data);
    }
    g_FailingRename = 0;
}

// A file of the new build that cannot be written whole (here a file-size
// limit, as a full disk would) fails the build naming the file and the
// system's reason; the earlier build stays as it was, and the half-written
// file goes with the folder it was written in.
TEST_F(DataBuilderRunTest, AFileThatCannotBeWrittenWholeNamesWhyAndLeavesTheEarlierBuild)
{
    const std::string data = m_Root + "/Data";
    EngineString error;
    ASSERT_TRUE(BuildBoardData(data.c_str(), error)) << error.c_str();
    std::map<std::string, Bytes> earlier;
    for (const char* name : kDataFiles)
        earlier[name] = ReadBytes(data + "/" + name);

    bool built = true;
    {
        CapturedConsole console;
        FileSizeLimit full(512);
        ASSERT_TRUE(full.IsActive());
        built = BuildBoardData(data.c_str(), error);
    }
    EXPECT_FALSE(built);
    const std::string text = error.c_str();
    EXPECT_NE(std::string::npos, text.find("\" could not be written: File too large")) << text;
    for (const char* name : kDataFiles)
        EXPECT_EQ(earlier[name], ReadBytes(data + "/" + name)) << name;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(m_Root))
        EXPECT_EQ("Data", entry.path().filename().string()) << "nothing of the failed build stays beside the data";
}

// --- The program -------------------------------------------------------------------------

TEST_F(DataBuilderRunTest, TheProgramWritesTheDataOrExitsWithCode1)
{
    if (!std::filesystem::exists(BuilderProgram()))
        GTEST_SKIP() << "orvix-databuilder is not built next to the tests";

    // A relative folder is taken from where the program starts.
    const ProgramResult built = RunProgram(m_Root, OnTheBoard({"Data"}));
    EXPECT_EQ(0, built.exitCode) << built.output;
    const std::string inProcess = m_Root + "/InProcess";
    EngineString error;
    ASSERT_TRUE(BuildBoardData(inProcess.c_str(), error)) << error.c_str();
    for (const char* name : kDataFiles)
    {
        const Bytes expected = ReadBytes(inProcess + "/" + name);
        EXPECT_FALSE(expected.empty()) << name;
        EXPECT_EQ(expected, ReadBytes(m_Root + "/Data/" + name)) << name;
    }
    // It says what it wrote and how long that took.
    EXPECT_NE(std::string::npos, built.output.find("mainData")) << built.output;
    EXPECT_NE(std::string::npos, built.output.find("orvix-databuilder: wrote 4 files")) << built.output;
    EXPECT_NE(std::string::npos, built.output.find(" ms\n")) << built.output;

    std::ofstream(m_Root + "/file") << "x";
    const ProgramResult bad = RunProgram(m_Root, OnTheBoard({"file"}));
    EXPECT_EQ(1, bad.exitCode);
    // The reason once, on the tool's own line.
    EXPECT_EQ(0u, bad.output.find("orvix-databuilder: the folder \"")) << bad.output;
    EXPECT_EQ(std::string::npos, bad.output.find("Building the player data failed")) << bad.output;

    const ProgramResult usage = RunProgram(m_Root, {});
    EXPECT_EQ(1, usage.exitCode);
    EXPECT_NE(std::string::npos, usage.output.find("usage: orvix-databuilder [--assets <folder>] [--quiet] <dataFolder>"))
        << usage.output;
    const ProgramResult help = RunProgram(m_Root, {"--help"});
    EXPECT_EQ(0, help.exitCode);
    EXPECT_NE(std::string::npos, help.output.find("--assets <folder>")) << help.output;
    const ProgramResult quiet = RunProgram(m_Root, OnTheBoard({"--quiet", "Data"}));
    EXPECT_EQ(0, quiet.exitCode);
    EXPECT_EQ("", quiet.output);
}

// The program's writes that fail end it with code 1 naming the file and why:
// under a file-size limit (whose signal it ignores, where it was killed
// before) and with a folder standing where the reference goes.
TEST_F(DataBuilderRunTest, TheProgramNamesWhyAFileCannotBeWrittenAndKeepsNoCutOne)
{
    if (!std::filesystem::exists(BuilderProgram()))
        GTEST_SKIP() << "orvix-databuilder is not built next to the tests";

    ProgramResult limited;
    {
        FileSizeLimit full(512);
        ASSERT_TRUE(full.IsActive());
        // The limit's signal as a shell leaves it: it ends a program that does not ignore it.
        void (*const ignoring)(int) = signal(SIGXFSZ, SIG_DFL);
        limited = RunProgram(m_Root, OnTheBoard({"Data"}));
        signal(SIGXFSZ, ignoring);
    }
    EXPECT_EQ(1, limited.exitCode) << limited.output;
    EXPECT_NE(std::string::npos, limited.output.find("\" could not be written: File too large")) << limited.output;

    std::filesystem::create_directories(m_Root + "/classes.md");
    const ProgramResult folder = RunProgram(m_Root, {"--reference", "classes.md"});
    EXPECT_EQ(1, folder.exitCode) << folder.output;
    EXPECT_NE(std::string::npos, folder.output.find("cannot write the reference to \"classes.md\": Is a directory"))
        << folder.output;
    ProgramResult cut;
    {
        FileSizeLimit full(512);
        ASSERT_TRUE(full.IsActive());
        cut = RunProgram(m_Root, {"--reference", "cut.md"});
    }
    EXPECT_EQ(1, cut.exitCode) << cut.output;
    EXPECT_NE(std::string::npos, cut.output.find("cannot write the reference to \"cut.md\": File too large")) << cut.output;
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/cut.md"));
}
}
} // namespace data_builder_tests
