#pragma once
// One object written as the only object of an asset file of its own, to be
// loaded back from it; the file, and the persistent manager when this made
// it, go with the helper.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Tests/Common/TestTempFolder.h"

class StoredAssetFile
{
public:
    // Writes `object` and detaches it from the file, which the loaded copy then owns.
    StoredAssetFile(const char* fileName, Object& object) : m_OwnManager(GetPersistentManagerPtr() == nullptr)
    {
        if (m_OwnManager)
            CreatePersistentManager();
        m_Folder = MakeTestTempFolder("orvix-asset-");
        m_Path = m_Folder + "/" + fileName;
        Object* objects[] = {&object};
        m_Written = !m_Folder.empty() &&
                    GetPersistentManager().WriteFile(m_Path.c_str(), objects, 1, SerializedFileWriterOptions());
        GetPersistentManager().DetachObject(object.GetInstanceID(), false);
    }
    ~StoredAssetFile()
    {
        GetPersistentManager().UnloadFile(m_Path.c_str(), false);
        if (m_OwnManager)
            DestroyPersistentManager();
        std::remove(m_Path.c_str());
        ::rmdir(m_Folder.c_str());
    }
    StoredAssetFile(const StoredAssetFile&) = delete;
    StoredAssetFile& operator=(const StoredAssetFile&) = delete;

    bool IsWritten() const { return m_Written; }
    // The instance ID of the stored object, which loads it only when dereferenced.
    int StoredInstanceID() const { return GetPersistentManager().InstanceIDForLocalID(m_Path.c_str(), 1); }
    Object* Load() const
    {
        return LoadObjectByInstanceID(GetPersistentManager().InstanceIDForLocalID(m_Path.c_str(), 1));
    }

private:
    bool m_OwnManager;
    bool m_Written = false;
    std::string m_Folder;
    std::string m_Path;
};
