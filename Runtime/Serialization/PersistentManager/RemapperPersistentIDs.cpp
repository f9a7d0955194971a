/*
 * Keeps two hash maps in step, so that a stored object's identifier leads to its instance ID and
 * back. SetMapping is where pairs enter both maps, and the removal methods take a pair out of
 * both. New IDs come from a counter that moves in steps of two, or from a block reserved
 * beforehand for one file. The maps have no lock of their own, so callers must serialize access.
 */
#include "Runtime/Serialization/PersistentManager/RemapperPersistentIDs.h"
#include <climits>

InstanceIDRemapper::InstanceIDRemapper() : m_Highest(0), m_BlockBase(0), m_BlockEnd(0), m_BlockFileIndex(-1) {}

bool InstanceIDRemapper::InstanceIDToIdentifier(int instanceID, SerializedIdentifier& out) const
{
    IDMap::const_iterator it = m_IDToIdentifier.find(instanceID);
    if (it == m_IDToIdentifier.end())
    {
        out.fileIndex = -1;
        out.pathID = 0;
        return false;
    }
    out = it->second;
    return true;
}

int InstanceIDRemapper::FindInstanceID(const SerializedIdentifier& identifier) const
{
    FileMaps::const_iterator file = m_Files.find(identifier.fileIndex);
    if (file == m_Files.end())
        return 0;
    PathMap::const_iterator it = file->second.find(identifier.pathID);
    return it != file->second.end() ? it->second : 0;
}

void InstanceIDRemapper::EraseIdentifier(const SerializedIdentifier& identifier)
{
    FileMaps::iterator file = m_Files.find(identifier.fileIndex);
    if (file != m_Files.end())
        file->second.erase(identifier.pathID);
}

int InstanceIDRemapper::IdentifierToInstanceID(const SerializedIdentifier& identifier)
{
    if (identifier.fileIndex == -1)
        return 0;
    int existing = FindInstanceID(identifier);
    if (existing != 0)
        return existing;
    // A path ID outside the block yields 0 here and falls through to the counter, which already
    // stands past the block.
    if (m_BlockFileIndex == identifier.fileIndex)
    {
        int reserved = ClaimPreallocated(identifier.pathID);
        if (reserved != 0)
            return reserved;
    }
    // Checked before the addition, which would otherwise overflow int.
    if (m_Highest > INT_MAX - 2)
        return 0; // the positive ID space is used up
    m_Highest += 2;
    SetMapping(m_Highest, identifier);
    return m_Highest;
}

// Either side's earlier partner loses its mapping; one lookup per side.
void InstanceIDRemapper::SetMapping(int instanceID, const SerializedIdentifier& identifier)
{
    // If 4 is mapped to (1, 7), entering 6 for (1, 7) erases 4 from the ID map; if 6 stood for (2,
    // 3), that path entry is erased below as well.
    std::pair<PathMap::iterator, bool> path = m_Files[identifier.fileIndex].try_emplace(identifier.pathID, instanceID);
    if (!path.second && path.first->second != instanceID)
    {
        m_IDToIdentifier.erase(path.first->second);
        path.first->second = instanceID;
    }
    std::pair<IDMap::iterator, bool> id = m_IDToIdentifier.try_emplace(instanceID, identifier);
    if (!id.second && !(id.first->second == identifier))
    {
        EraseIdentifier(id.first->second);
        id.first->second = identifier;
    }
}

void InstanceIDRemapper::RemoveInstanceID(int instanceID)
{
    IDMap::iterator it = m_IDToIdentifier.find(instanceID);
    if (it == m_IDToIdentifier.end())
        return;
    // Goes first because it reads the identifier through the iterator that the next line
    // invalidates.
    EraseIdentifier(it->second);
    m_IDToIdentifier.erase(it);
}

void InstanceIDRemapper::Reserve(int fileIndex, size_t count)
{
    if (count == 0 || fileIndex == -1)
        return;
    PathMap& paths = m_Files[fileIndex];
    // The reserve call takes a total, so the present size is added to the extra count.
    paths.reserve(paths.size() + count);
    m_IDToIdentifier.reserve(m_IDToIdentifier.size() + count);
}

void InstanceIDRemapper::RemoveFile(int fileIndex)
{
    FileMaps::iterator file = m_Files.find(fileIndex);
    if (file == m_Files.end())
        return;
    // The IDs are known only from this file's path map, so they are erased before the map is
    // dropped.
    for (const auto& entry : file->second)
        m_IDToIdentifier.erase(entry.second);
    m_Files.erase(file);
}

bool InstanceIDRemapper::BeginPreallocatedBlock(int fileIndex, int64_t maxPathID)
{
    if (maxPathID < 0)
        return false;
    // With highest ID 10 and maxPathID 3, base is 12 and end is 18: path IDs 1 to 3 get 14, 16 and
    // 18, and the counter continues from 18.
    const int64_t base = int64_t(m_Highest) + 2;
    const int64_t end = base + 2 * maxPathID;
    if (maxPathID > INT_MAX || end > INT_MAX - 2)
        return false;
    m_BlockBase = int(base);
    m_BlockEnd = int(end);
    m_BlockFileIndex = fileIndex;
    m_Highest = int(end);
    return true;
}

int InstanceIDRemapper::PreallocatedInstanceID(int64_t pathID) const
{
    if (m_BlockFileIndex == -1 || pathID < 1 || pathID > int64_t(m_BlockEnd - m_BlockBase) / 2)
        return 0;
    return m_BlockBase + int(2 * pathID);
}

int InstanceIDRemapper::ClaimPreallocated(int64_t pathID)
{
    const int instanceID = PreallocatedInstanceID(pathID);
    if (instanceID == 0)
        return 0;
    SerializedIdentifier identifier = {m_BlockFileIndex, pathID};
    int existing = FindInstanceID(identifier);
    // A path ID mapped before the block began keeps its earlier ID, and its reserved one stays
    // unused.
    if (existing != 0)
        return existing;
    SetMapping(instanceID, identifier);
    return instanceID;
}

// The highest ID is not lowered, so claimed IDs are not handed out again by the counter.
void InstanceIDRemapper::EndPreallocatedBlock()
{
    m_BlockBase = 0;
    m_BlockEnd = 0;
    m_BlockFileIndex = -1;
}
