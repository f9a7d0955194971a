// Dependency loading against a real data file: scripts are told apart by
// the class their file stores, before anything is read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/FileSystems/AsyncReadManager.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Common/TestTempFolder.h"

namespace resource_dependency_file_tests
{
namespace
{
// Records the order in which objects are read on demand.
class RecordingPersistentManager : public PathNamePersistentManager
{
public:
    Object* LoadObjectOnDemand(int instanceID) override
    {
        Object* object = PathNamePersistentManager::LoadObjectOnDemand(instanceID);
        if (object != nullptr)
            loaded.push_back(instanceID);
        return object;
    }
    std::vector<int> loaded;
};

class ResourceDependencyFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesRegistered();
        if (GetAsyncReadManager() == nullptr)
            CreateAsyncReadManager();
        m_Persistent = new RecordingPersistentManager();
        SetPersistentManagerServices(m_Persistent);
        m_Directory = MakeTestTempFolder("orvix_resources_tests_");
        ASSERT_FALSE(m_Directory.empty());
        m_Manager = ObjectCast<ResourceManager>(
            Object::CreateByClassID(ClassID_ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, m_Manager);
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        SetPersistentManagerServices(nullptr);
        delete m_Persistent;
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(0, &all, false);
        for (Object* object : all)
            if (object->GetInstanceID() > 0)
                DeleteObject(object);
        for (Object* object : m_Runtime)
            DeleteObject(object);
        EXPECT_EQ("", RemoveTestFolder(m_Directory)) << "could not remove " << m_Directory;
    }

    RecordingPersistentManager* m_Persistent = nullptr;
    ResourceManager* m_Manager = nullptr;
    std::string m_Directory;
    std::vector<Object*> m_Runtime;
};

TEST_F(ResourceDependencyFileTest, ScriptsReachedThroughOtherAssetsLoadBeforeEverythingElse)
{
    // Path IDs 1..4: material, texture, script, script.
    const int classes[] = {ClassID_Material, ClassID_Texture2D, ClassID_MonoScript, ClassID_MonoScript};
    std::vector<Object*> objects;
    for (int classID : classes)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, object);
        objects.push_back(object);
        m_Runtime.push_back(object);
    }
    const std::string path = m_Directory + "/sharedassets0.assets";
    ASSERT_TRUE(m_Persistent->WriteFile(path.c_str(), objects.data(), objects.size(), SerializedFileWriterOptions()));
    for (Object* object : objects)
        m_Persistent->DetachObject(object->GetInstanceID(), false);

    int ids[5] = {0};
    for (int64_t pathID = 1; pathID <= 4; ++pathID)
        ids[pathID] = m_Persistent->InstanceIDForLocalID(path.c_str(), pathID);
    const int prefab = ids[1], texture = ids[2], scriptA = ids[3], scriptB = ids[4];
    ASSERT_EQ(ClassID_MonoScript, m_Persistent->StoredClassIDOf(scriptB));

    // prefab -> texture -> scriptB; prefab -> scriptA. In dependency order
    // the texture comes first, but the scripts load before it.
    ResourceManager_Dependency row;
    row.m_Object = PPtr<Object>(prefab);
    row.m_Dependencies.push_back(PPtr<Object>(texture));
    row.m_Dependencies.push_back(PPtr<Object>(scriptA));
    m_Manager->GetDependentAssets().push_back(row);
    ResourceManager_Dependency textureRow;
    textureRow.m_Object = PPtr<Object>(texture);
    textureRow.m_Dependencies.push_back(PPtr<Object>(scriptB));
    m_Manager->GetDependentAssets().push_back(textureRow);
    m_Manager->SortDependencies();

    m_Manager->LoadDependencies(prefab);
    EXPECT_EQ((std::vector<int>{scriptB, scriptA, texture}), m_Persistent->loaded);
    EXPECT_EQ(nullptr, Object::IDToPointer(prefab));
}
}
} // namespace resource_dependency_file_tests
