/*
 * Hands out file indices for paths and holds the process's one manager. A new path takes the next
 * index and gets a slot in the base class, so paths and slots grow together.
 * CreatePersistentManager must run before GetPersistentManager, which dereferences the pointer.
 */
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/AsyncReadManager.h"

PathNamePersistentManager::PathNamePersistentManager() {}

PathNamePersistentManager::~PathNamePersistentManager() {}

int PathNamePersistentManager::PathToFileIndex(const char* path, bool create)
{
    EngineString key = ToLower(path);
    std::map<EngineString, int>::const_iterator it = m_Lookup.find(key);
    if (it != m_Lookup.end())
        return it->second;
    if (!create)
        return -1;
    // The index is read before the push: with two paths known, the third gets 2. AddFileSlot must
    // follow, as the base class looks up its slots by this index.
    const int fileIndex = int(m_Paths.size());
    m_Lookup[key] = fileIndex;
    m_Paths.push_back(EngineString(path));
    AddFileSlot(fileIndex);
    return fileIndex;
}

int PathNamePersistentManager::ExternalToFileIndex(const ExternalReference& reference, bool create)
{
    // The path alone decides; the reference's GUID plays no part here.
    return PathToFileIndex(reference.pathName.c_str(), create);
}

EngineString PathNamePersistentManager::FileIndexToPath(int fileIndex)
{
    if (fileIndex < 0 || size_t(fileIndex) >= m_Paths.size())
        return EngineString();
    return m_Paths[fileIndex];
}

ExternalReference PathNamePersistentManager::FileIndexToExternal(int fileIndex)
{
    ExternalReference reference;
    reference.pathName = FileIndexToPath(fileIndex);
    return reference;
}

namespace
{
PathNamePersistentManager* s_PersistentManager = nullptr;
}

void CreatePersistentManager()
{
    if (s_PersistentManager != nullptr)
        return;
    // Files are read through the read manager.
    if (GetAsyncReadManager() == nullptr)
        CreateAsyncReadManager();
    s_PersistentManager = new PathNamePersistentManager();
    SetPersistentManagerServices(s_PersistentManager);
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

PersistentManager& GetPersistentManager()
{
    return *s_PersistentManager;
}

void DestroyPersistentManager()
{
    if (s_PersistentManager == nullptr)
        return;
    // The services let go of the manager before it is deleted. The read manager goes last, as the
    // manager's destructor still closes files.
    SetPersistentManagerServices(nullptr);
    delete s_PersistentManager;
    s_PersistentManager = nullptr;
    DestroyAsyncReadManager();
}
