/*
 * Lays the common strings end to end in one constant buffer and maps equal text to its address
 * there. FindCommonString tries an address-range test first and falls back to a hash table, built
 * on the first such lookup. TypeNamesEqual uses the same range test to decide between two common
 * pointers without reading their characters.
 */
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"

#include <cstring>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// Adjacent literals merge into one array. Each text brings its own "\0", so the terminator the
// language adds at the end is the spare byte.
const char kCommonStringBuffer[] =
#define ORVIX_COMMON_STRING(id, text) text "\0"
#include "Runtime/Core/Utilities/Strings/CommonStrings.def"
#undef ORVIX_COMMON_STRING
    ;
static_assert(sizeof(kCommonStringBuffer) == kCommonStringBufferSize + 1, "one spare terminator after the table");

namespace
{
const int kBucketCount = 19;

struct CommonStringEntry
{
    uint32_t hash;
    const char* text; // inside kCommonStringBuffer
};

// Built once on first use (thread-safe static), read-only afterwards.
class CommonStringIndexTable
{
public:
    CommonStringIndexTable()
    {
        for (int i = 0; i < kBucketCount; ++i)
            m_Buckets[i] = dynamic_array<CommonStringEntry>(kMemTypeTree);
        for (int i = 0; i < kCommonStringCount; ++i)
        {
            const char* text = kCommonStringBuffer + CommonStringOffset(i);
            uint32_t hash = CommonStringHash(text);
            m_Buckets[hash % kBucketCount].push_back(CommonStringEntry{hash, text});
        }
    }

    const char* Find(const char* s) const
    {
        uint32_t hash = CommonStringHash(s);
        const dynamic_array<CommonStringEntry>& bucket = m_Buckets[hash % kBucketCount];
        for (const CommonStringEntry& entry : bucket)
        {
            // Different hashes can share a bucket, so the stored hash rules out most entries
            // before strcmp confirms the text.
            if (entry.hash == hash && strcmp(entry.text, s) == 0)
                return entry.text;
        }
        return nullptr;
    }

private:
    dynamic_array<CommonStringEntry> m_Buckets[kBucketCount];
};

const CommonStringIndexTable& GetIndexTable()
{
    // Never destroyed: its arrays are engine memory, and static destructors
    // run after the engine's allocators ended (their frees would be dropped).
    static const CommonStringIndexTable* table = new CommonStringIndexTable();
    return *table;
}
}

uint32_t CommonStringHash(const char* s)
{
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p != 0; ++p)
    {
        h = (h << 4) + *p;
        uint32_t high = h & 0xF0000000u;
        if (high != 0)
        {
            // Folds the top four bits into bits 4 to 7 and then clears them, so the next shift
            // loses nothing. Short texts never get here: "ab" gives 0x61, then 0x610 + 0x62 =
            // 0x672, which is bucket 1650 % 19 = 16.
            h ^= high >> 24;
            h &= ~high;
        }
    }
    return h;
}

bool IsCommonStringPointer(const char* s)
{
    // Compare as integers: pointers into different objects are not ordered.
    uintptr_t p = reinterpret_cast<uintptr_t>(s);
    uintptr_t begin = reinterpret_cast<uintptr_t>(kCommonStringBuffer);
    return p >= begin && p < begin + kCommonStringBufferSize;
}

const char* FindCommonString(const char* s)
{
    if (s == nullptr)
        return nullptr;
    if (IsCommonStringPointer(s))
        return s;
    return GetIndexTable().Find(s);
}

bool TypeNamesEqual(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    if (IsCommonStringPointer(a) && IsCommonStringPointer(b))
        return a == b;
    // A common pointer can still meet equal text stored elsewhere, so differing addresses prove
    // nothing here.
    return strcmp(a, b) == 0;
}
