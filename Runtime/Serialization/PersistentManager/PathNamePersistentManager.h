#pragma once
#include <deque>
#include <map>
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

// The player's persistent manager: a file index is the position of a path in
// the order paths were first seen. Paths that differ only in ASCII letter
// case share an index; the table keeps the first spelling. Indices are never
// reused while the manager lives.
class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager();
    ~PathNamePersistentManager() override;

    int ExternalToFileIndex(const ExternalReference& reference, bool create) override;
    int PathToFileIndex(const char* path, bool create) override;
    EngineString FileIndexToPath(int fileIndex) override;
    ExternalReference FileIndexToExternal(int fileIndex) override;

    size_t GetPathCount() const { return m_Paths.size(); }

private:
    std::deque<EngineString> m_Paths;
    std::map<EngineString, int> m_Lookup; // lower-cased path -> file index
};
