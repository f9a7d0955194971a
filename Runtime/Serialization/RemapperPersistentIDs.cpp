#include "Runtime/Serialization/RemapperPersistentIDs.h"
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
    IdentifierMap::const_iterator it = m_IdentifierToID.find(identifier);
    return it != m_IdentifierToID.end() ? it->second : 0;
}

int InstanceIDRemapper::IdentifierToInstanceID(const SerializedIdentifier& identifier)
{
    if (identifier.fileIndex == -1)
        return 0;
    int existing = FindInstanceID(identifier);
    if (existing != 0)
        return existing;
    if (m_BlockFileIndex == identifier.fileIndex)
    {
        int reserved = ClaimPreallocated(identifier.pathID);
        if (reserved != 0)
            return reserved;
    }
    if (m_Highest > INT_MAX - 2)
        return 0; // the positive ID space is used up
    m_Highest += 2;
    SetMapping(m_Highest, identifier);
    return m_Highest;
}

void InstanceIDRemapper::SetMapping(int instanceID, const SerializedIdentifier& identifier)
{
    RemoveInstanceID(instanceID);
    IdentifierMap::iterator old = m_IdentifierToID.find(identifier);
    if (old != m_IdentifierToID.end())
    {
        m_IDToIdentifier.erase(old->second);
        m_IdentifierToID.erase(old);
    }
    m_IdentifierToID[identifier] = instanceID;
    m_IDToIdentifier[instanceID] = identifier;
}

void InstanceIDRemapper::RemoveInstanceID(int instanceID)
{
    IDMap::iterator it = m_IDToIdentifier.find(instanceID);
    if (it == m_IDToIdentifier.end())
        return;
    m_IdentifierToID.erase(it->second);
    m_IDToIdentifier.erase(it);
}

void InstanceIDRemapper::RemoveFile(int fileIndex)
{
    SerializedIdentifier first = {fileIndex, INT64_MIN};
    IdentifierMap::iterator it = m_IdentifierToID.lower_bound(first);
    while (it != m_IdentifierToID.end() && it->first.fileIndex == fileIndex)
    {
        m_IDToIdentifier.erase(it->second);
        it = m_IdentifierToID.erase(it);
    }
}

bool InstanceIDRemapper::BeginPreallocatedBlock(int fileIndex, int64_t maxPathID)
{
    if (maxPathID < 0)
        return false;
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
    if (existing != 0)
        return existing;
    SetMapping(instanceID, identifier);
    return instanceID;
}

void InstanceIDRemapper::EndPreallocatedBlock()
{
    m_BlockBase = 0;
    m_BlockEnd = 0;
    m_BlockFileIndex = -1;
}
