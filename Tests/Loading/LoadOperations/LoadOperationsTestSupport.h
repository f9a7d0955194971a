#pragma once
// Shared by the load-operation suites: a fresh process-wide persistent
// manager per test, data files written with its own writer, and the
// process-wide preload manager torn down after each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Loading/LevelLoadServices.h"
#include "Runtime/Loading/LoadingClock.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Loading/Preload/PreloadTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace loadtest
{
// Registered objects of a class (and its subclasses).
inline int CountLoaded(int classID)
{
    return Object::FindAllDerivedObjects(classID, nullptr, false);
}

inline std::vector<int> Sorted(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

class LoadFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesRegistered();
        // The loads here run without the player: its level hand-overs, which
        // the Scene module installs, step aside until the test is over.
        m_PlayerLevelServices = GetLevelLoadServicesSlot().GetInstalled();
        UninstallService(GetLevelLoadServicesSlot());
        if (GetPersistentManagerPtr() != nullptr)
            DestroyPersistentManager();
        CreatePersistentManager();
        m_Directory = MakeTestTempFolder("orvix_loadops_");
        ASSERT_FALSE(m_Directory.empty());
    }

    void TearDown() override
    {
        DestroyPreloadManager();
        UninstallService(GetLevelLoadServicesSlot());
        if (m_PlayerLevelServices != nullptr)
            GetLevelLoadServicesSlot().Install(m_PlayerLevelServices);
        SetLoadingClock(nullptr);
        DestroyPersistentManager();
        // Stored objects (positive IDs) must not meet the next test's manager.
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(0, &all, false);
        for (Object* object : all)
            if (object->GetInstanceID() > 0)
                DeleteObject(object);
        EXPECT_EQ("", RemoveTestFolder(m_Directory)) << "could not remove " << m_Directory;
    }

    std::string Path(const char* name) const { return m_Directory + "/" + name; }

    static Object* NewRuntimeObject(int classID)
    {
        return Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    }

    // Writes the objects at `path` with path IDs 1, 2, ... in order, then
    // deletes them so that only the file holds them.
    void WriteObjects(const std::string& path, const std::vector<Object*>& objects)
    {
        PersistentManager& manager = GetPersistentManager();
        ASSERT_TRUE(manager.WriteFile(path.c_str(), objects.data(), objects.size(), SerializedFileWriterOptions()));
        for (Object* object : objects)
            manager.DetachObject(object->GetInstanceID(), false);
        for (Object* object : objects)
            DeleteObject(object);
    }

    // A file of stand-in (or real) objects of the classes, path IDs from 1.
    void WriteClasses(const std::string& path, const std::vector<int>& classIDs)
    {
        std::vector<Object*> objects;
        for (int classID : classIDs)
        {
            Object* object = NewRuntimeObject(classID);
            ASSERT_NE(nullptr, object) << "class " << classID;
            objects.push_back(object);
        }
        WriteObjects(path, objects);
    }

    static int StoredID(const std::string& path, int64_t pathID)
    {
        return GetPersistentManager().InstanceIDForLocalID(path.c_str(), pathID);
    }
    static bool IsRegistered(const std::string& path, int64_t pathID)
    {
        return Object::IDToPointer(StoredID(path, pathID)) != nullptr;
    }

    template<class Condition>
    static bool TickUntil(Condition condition)
    {
        return preloadtest::TickUntil(GetPreloadManager(), condition);
    }

    std::string m_Directory;
    LevelLoadServices* m_PlayerLevelServices = nullptr;
};
}
