#pragma once
// Shared by the resource suites: a persistent manager stand-in that hands out
// IDs for (file, path ID) and creates objects of a chosen class on demand.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

class FakeStoredObjects : public IPersistentManagerServices
{
public:
    int InstanceIDForLocalID(const char* pathName, int64_t pathID) override
    {
        const std::pair<std::string, int64_t> key(pathName, pathID);
        auto found = m_IDs.find(key);
        if (found != m_IDs.end())
            return found->second;
        const int id = m_NextID;
        m_NextID += 2;
        m_IDs[key] = id;
        m_Paths[id] = key;
        return id;
    }
    Object* LoadObjectOnDemand(int instanceID) override
    {
        auto found = m_Classes.find(instanceID);
        if (found == m_Classes.end())
            return nullptr;
        Object* object = Object::CreateByClassID(found->second, instanceID, kMemBaseObject, kCreateObjectDefault);
        if (object != nullptr)
        {
            loaded.push_back(instanceID);
            m_Created.push_back(object);
        }
        return object;
    }
    bool CanLoadObject(int instanceID) override { return m_Classes.count(instanceID) != 0; }

    // Declares what the stored object of (file, path ID) is.
    int Store(const char* pathName, int64_t pathID, int classID)
    {
        const int id = InstanceIDForLocalID(pathName, pathID);
        m_Classes[id] = classID;
        return id;
    }
    std::string PathOf(int instanceID) const
    {
        auto found = m_Paths.find(instanceID);
        return found == m_Paths.end() ? std::string() : found->second.first;
    }
    void DeleteLoaded()
    {
        for (Object* object : m_Created)
            DeleteObject(object);
        m_Created.clear();
    }

    std::vector<int> loaded; // IDs read on demand, in order

private:
    int m_NextID = 1000002;
    std::map<std::pair<std::string, int64_t>, int> m_IDs;
    std::map<int, std::pair<std::string, int64_t> > m_Paths;
    std::map<int, int> m_Classes;
    std::vector<Object*> m_Created;
};

class FakeStoredObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesRegistered();
        SetPersistentManagerServices(&m_Stored);
    }
    void TearDown() override
    {
        SetPersistentManagerServices(nullptr);
        m_Stored.DeleteLoaded();
    }
    FakeStoredObjects m_Stored;
};
