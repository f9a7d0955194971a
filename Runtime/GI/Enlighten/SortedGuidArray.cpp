/*
 * Runs one SpookyHash step per GUID, each seeded by the last, so order counts and callers sort
 * first; other record bytes are stepped over unread.
 */
#include "Runtime/GI/Enlighten/SortedGuidArray.h"

#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"

Hash128 HashGuidSequence(const Hash128* firstGuid, size_t count, size_t stride)
{
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(firstGuid);
    for (size_t i = 0; i < count; ++i, bytes += stride)
        ComputeSpookyHash128(bytes, sizeof(Hash128), &h1, &h2);
    Hash128 result;
    result.hashData.u64[0] = h1;
    result.hashData.u64[1] = h2;
    return result;
}
