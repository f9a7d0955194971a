/*
 * Answers the blob helpers' questions about the two readers out of line, so the header can merely
 * forward-declare them.
 */
#include "Runtime/Animation/Blobs/BlobTransfer.h"

#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace blobtransfer
{
bool ReaderHasFailed(SequentialReader& reader)
{
    return reader.GetCache().IsOutOfBounds();
}

bool ReaderHasFailed(TypeTreeReader& reader)
{
    return reader.GetCache().IsOutOfBounds();
}

uint32_t ReaderBytesLeft(SequentialReader& reader)
{
    return GetRemainingRangeBytes(reader.GetCache());
}

uint32_t ReaderBytesLeft(TypeTreeReader& reader)
{
    // Its cursor does not follow the fields: the whole object bounds them.
    const BlockReader& cache = reader.GetCache();
    // The comparison stops the unsigned subtraction from wrapping: start 8 and end 4 give 0, not
    // 4294967292.
    return cache.rangeEnd > cache.rangeStart ? cache.rangeEnd - cache.rangeStart : 0;
}

bool LastFieldWasStored(TypeTreeReader& reader)
{
    return reader.DidReadLastProperty();
}
}
