/*
 * Hashes paths into a table keyed by hash and streams that table as an array of pairs. One
 * template handles both directions: a transfer that is not reading copies the map into a temporary
 * array first, and a read rebuilds the map from that array afterwards.
 */
#include "Runtime/Animation/Avatars/PathTable.h"

#include <cstring>
#include <vector>
#include "Runtime/Animation/Blobs/BlobTransfer.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
struct StoredPath
{
    uint32_t first = 0;
    EngineString second;

    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
}

uint32_t AvatarPathHash(const char* path)
{
    // CRC-32 of no bytes is 0 too, so the early return changes no hash; it keeps null away from
    // strlen.
    if (path == nullptr || path[0] == '\0')
        return 0;
    return ComputeCRC32(path, std::strlen(path));
}

uint32_t AddPathToTable(PathTable& table, const char* path)
{
    const uint32_t hash = AvatarPathHash(path);
    // insert never overwrites: a different path with the same hash still gets that hash back, but
    // its text is dropped.
    table.insert(std::make_pair(hash, EngineString(path != nullptr ? path : "")));
    return hash;
}

template<class TransferFunction>
void TransferPathTable(TransferFunction& transfer, PathTable& table)
{
    std::vector<StoredPath> paths;
    if (!transfer.IsReading())
    {
        for (const std::pair<const uint32_t, EngineString>& entry : table)
        {
            StoredPath path;
            path.first = entry.first;
            path.second = entry.second;
            paths.push_back(path);
        }
    }
    transfer.TransferWithTypeString(paths, "m_TOS", CommonString(map), kNoTransferMetaFlags);
    if (!transfer.IsReading() || !blobtransfer::LastFieldWasStored(transfer))
        return;
    // A guided read of data without the table leaves the table as it is.
    table.clear();
    // With 7:"a" then 7:"b" stored, "a" stays.
    for (const StoredPath& path : paths)
        table.insert(std::make_pair(path.first, path.second));
}

// The template's body is visible only here, so another transfer class needs its own line to link.
template void TransferPathTable<SequentialWriter>(SequentialWriter&, PathTable&);
template void TransferPathTable<SequentialReader>(SequentialReader&, PathTable&);
template void TransferPathTable<PPtrRemapTransfer>(PPtrRemapTransfer&, PathTable&);
template void TransferPathTable<TypeTreeGenerator>(TypeTreeGenerator&, PathTable&);
template void TransferPathTable<TypeTreeReader>(TypeTreeReader&, PathTable&);
