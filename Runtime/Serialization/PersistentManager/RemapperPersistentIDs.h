#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"

// Gives every stored object the player refers to an instance ID (positive,
// even: 2, 4, ...) and remembers the (file index, path ID) behind it.
// Guarded by the persistent manager's loading lock.
//
// Every reference read from a file asks it, so both directions are hash
// maps: one per file from path ID to instance ID (a file's mappings are
// visited and dropped together), one from instance ID to identifier.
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
    // Room for `count` more mappings of a file in both directions, so that a
    // load handing out IDs to a whole file does not rebuild the maps on the way.
    void Reserve(int fileIndex, size_t count);
    void RemoveFile(int fileIndex);
    // Every remapped path ID of a file with its instance ID, in no particular order.
    template<class Visitor>
    void ForEachOfFile(int fileIndex, Visitor visit) const
    {
        FileMaps::const_iterator file = m_Files.find(fileIndex);
        if (file == m_Files.end())
            return;
        for (const auto& entry : file->second)
            visit(entry.first, entry.second);
    }

    int GetHighestInstanceID() const { return m_Highest; }
    void SetHighestInstanceID(int highest) { m_Highest = highest; }

    // Reserves the IDs base + 2 * p (p = 1 .. maxPathID) for a whole-file
    // load of `fileIndex`: the highest ID moves past them. Each reserved ID
    // is entered in the maps when its path ID is claimed, so every ID handed
    // out is registered and keeps its meaning after the block ends. False
    // when the range does not fit in a positive 32-bit ID (the caller then
    // hands out IDs one by one).
    [[nodiscard]] bool BeginPreallocatedBlock(int fileIndex, int64_t maxPathID);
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
    typedef std::unordered_map<int64_t, int, std::hash<int64_t>, std::equal_to<int64_t>,
                               stl_allocator<std::pair<const int64_t, int>, kMemSerialization> > PathMap;
    typedef std::unordered_map<int, PathMap, std::hash<int>, std::equal_to<int>,
                               stl_allocator<std::pair<const int, PathMap>, kMemSerialization> > FileMaps;
    typedef std::unordered_map<int, SerializedIdentifier, std::hash<int>, std::equal_to<int>,
                               stl_allocator<std::pair<const int, SerializedIdentifier>, kMemSerialization> > IDMap;

    void EraseIdentifier(const SerializedIdentifier& identifier);

    FileMaps m_Files;
    IDMap m_IDToIdentifier;
    int m_Highest;
    int m_BlockBase;
    int m_BlockEnd;
    int m_BlockFileIndex; // -1 when no block is active
};
