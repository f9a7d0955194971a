#pragma once
#include <cstdint>
#include <map>
#include "Runtime/Serialization/SerializedFileFormat.h"

// Gives every stored object the player refers to an instance ID (positive,
// even: 2, 4, ...) and remembers the (file index, path ID) behind it.
// Guarded by the persistent manager's loading lock.
class InstanceIDRemapper
{
public:
    InstanceIDRemapper();

    // False (and (-1, 0)) for an ID that names no stored object.
    bool InstanceIDToIdentifier(int instanceID, SerializedIdentifier& out) const;
    // The ID of the identifier, handing out the next one on first use; 0 for file index -1.
    int IdentifierToInstanceID(const SerializedIdentifier& identifier);
    // The ID of the identifier without creating one; 0 when it has none.
    int FindInstanceID(const SerializedIdentifier& identifier) const;
    // Enters a pair; an earlier mapping of either side is removed first.
    void SetMapping(int instanceID, const SerializedIdentifier& identifier);
    void RemoveInstanceID(int instanceID);
    void RemoveFile(int fileIndex);
    // Every remapped path ID of a file with its instance ID.
    template<class Visitor>
    void ForEachOfFile(int fileIndex, Visitor visit) const
    {
        SerializedIdentifier first = {fileIndex, INT64_MIN};
        for (IdentifierMap::const_iterator it = m_IdentifierToID.lower_bound(first);
             it != m_IdentifierToID.end() && it->first.fileIndex == fileIndex; ++it)
            visit(it->first.pathID, it->second);
    }

    int GetHighestInstanceID() const { return m_Highest; }
    void SetHighestInstanceID(int highest) { m_Highest = highest; }

    // Reserves the IDs base + 2 * p (p = 1 .. maxPathID) for a whole-file
    // load of `fileIndex`: the highest ID moves past them. Each reserved ID
    // is entered in the maps when its path ID is claimed, so every ID handed
    // out is registered and keeps its meaning after the block ends. False
    // when the range does not fit in a positive 32-bit ID (the caller then
    // hands out IDs one by one).
    bool BeginPreallocatedBlock(int fileIndex, int64_t maxPathID);
    // The reserved ID of a path ID of the active block (entered in the maps);
    // 0 when no block is active or the path ID lies outside it.
    int ClaimPreallocated(int64_t pathID);
    // base + 2 * pathID of the active block, not entered anywhere; 0 outside it.
    int PreallocatedInstanceID(int64_t pathID) const;
    void EndPreallocatedBlock();
    int GetBlockBase() const { return m_BlockBase; }
    int GetBlockEnd() const { return m_BlockEnd; }
    int GetBlockFileIndex() const { return m_BlockFileIndex; }
    size_t GetMappingCount() const { return m_IDToIdentifier.size(); }

private:
    typedef std::map<SerializedIdentifier, int> IdentifierMap;
    typedef std::map<int, SerializedIdentifier> IDMap;

    IdentifierMap m_IdentifierToID;
    IDMap m_IDToIdentifier;
    int m_Highest;
    int m_BlockBase;
    int m_BlockEnd;
    int m_BlockFileIndex; // -1 when no block is active
};
