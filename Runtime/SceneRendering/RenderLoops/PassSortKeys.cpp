/*
 * Replaces a field-by-field comparison of passes with a sort of 64-bit integers. FieldValue turns
 * each field into an unsigned number that sorts ascending, a Ranker per field shrinks those
 * numbers to dense ranks, and PackKeys joins the ranks into one key. Sort then adds the queue
 * index as the tie rule and picks a comparison or a radix sort by list length. PackKeys has to run
 * first, because it also leaves the key width that Sort builds on. When the ranks do not fit, it
 * gives up before writing any key.
 */
#include "Runtime/SceneRendering/RenderLoops/PassSortKeys.h"

#include <algorithm>
#include <cstring>
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"
#include "Runtime/SceneRendering/RenderLoops/VertexLitRenderLoop.h"

// State fields stand ahead of distance, so passes sharing shader and material stay neighbours and
// distance decides only among equal state. The count must match the fields listed: unnamed array
// entries are zero, which reads as kPassFieldLeading.
const PassOrder kForwardOpaquePassOrder = {
    {kPassFieldLeading, kPassFieldFirstPass, kPassFieldLightmaps, kPassFieldStaticBatchDown, kPassFieldShader,
     kPassFieldMaterial, kPassFieldPass, kPassFieldNearFirst, kPassFieldExtraDown},
    9,
    kForwardPassFirst};
// Distance follows the leading field directly, so the state fields only decide between passes at
// equal distance.
const PassOrder kForwardTransparentPassOrder = {
    {kPassFieldLeading, kPassFieldFarFirst, kPassFieldExtraUp, kPassFieldMaterialIndex, kPassFieldFirstPass,
     kPassFieldLightmaps, kPassFieldStaticBatchDown, kPassFieldShader, kPassFieldMaterial, kPassFieldPass},
    10,
    kForwardPassFirst};
// The vertex-lit orders compare no shaders, the static lightmap alone and
// static batches ascending.
const PassOrder kVertexLitOpaquePassOrder = {
    {kPassFieldLeading, kPassFieldFirstPass, kPassFieldStaticLightmap, kPassFieldStaticBatchUp, kPassFieldMaterial,
     kPassFieldPass, kPassFieldNearFirst, kPassFieldExtraDown},
    8,
    kVertexLitPassFirst};
const PassOrder kVertexLitTransparentPassOrder = {
    {kPassFieldLeading, kPassFieldFarFirst, kPassFieldExtraUp, kPassFieldMaterialIndex, kPassFieldFirstPass,
     kPassFieldStaticLightmap, kPassFieldStaticBatchUp, kPassFieldMaterial, kPassFieldPass},
    9,
    kVertexLitPassFirst};

// Negative floats grow in magnitude as their bits grow, so all their bits are inverted; the others
// get the top bit set to land above them. For example -2 gives 0x3FFFFFFF, -1 gives 0x407FFFFF, 0
// gives 0x80000000 and 1 gives 0xBF800000.
uint32_t OrderedFloatBits(float value)
{
    // -0 and 0 compare equal.
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

namespace
{
uint32_t OrderedInt32(int32_t value)
{
    // Flipping the sign bit moves negatives below positives: -1 becomes 0x7FFFFFFF and 0 becomes
    // 0x80000000.
    return static_cast<uint32_t>(value) ^ 0x80000000u;
}

uint32_t OrderedInt16(int16_t value)
{
    // The casts to 16 bits stop sign extension, which would otherwise spill into the sorting key
    // packed above the queue. Here -1 becomes 0x7FFF and 0 becomes 0x8000.
    return static_cast<uint16_t>(static_cast<uint16_t>(value) ^ 0x8000u);
}

// The depth fields keep their 32 bits: ranking every distance would cost a
// sort of its own.
bool IsRawField(PassOrderField field)
{
    return field == kPassFieldNearFirst || field == kPassFieldFarFirst;
}

// The field as an unsigned value whose ascending order is the field's order.
template<PassOrderField Field>
inline uint64_t FieldValue(const RenderQueueEntry& entry, uint32_t passWord, uint32_t firstPassBit)
{
    // The queue sits in the 16 bits below the sorting key and so decides only between equal
    // sorting keys: sorting key 1 with queue 0 gives 0x18000. Descending fields further down are
    // complemented or subtracted from their maximum.
    if constexpr (Field == kPassFieldLeading)
        return (static_cast<uint64_t>(entry.sortingKey) << 16) | OrderedInt16(entry.queue);
    else if constexpr (Field == kPassFieldFirstPass)
        return (passWord & firstPassBit) != 0 ? 0u : 1u;
    else if constexpr (Field == kPassFieldLightmaps)
        return entry.lightmapIndices;
    else if constexpr (Field == kPassFieldStaticLightmap)
        return entry.lightmapIndices & 0xFFFFu;
    else if constexpr (Field == kPassFieldStaticBatchDown)
        return ~OrderedInt32(entry.staticBatchIndex);
    else if constexpr (Field == kPassFieldStaticBatchUp)
        return OrderedInt32(entry.staticBatchIndex);
    else if constexpr (Field == kPassFieldShader)
        return OrderedInt32(entry.shaderInstanceID);
    else if constexpr (Field == kPassFieldMaterial)
        return OrderedInt32(entry.materialInstanceID);
    else if constexpr (Field == kPassFieldPass)
        return passWord & 0xFFu;
    else if constexpr (Field == kPassFieldNearFirst)
        return ~OrderedFloatBits(entry.sortDistance);
    else if constexpr (Field == kPassFieldFarFirst)
        return OrderedFloatBits(entry.sortDistance);
    else if constexpr (Field == kPassFieldExtraDown)
        return 0xFFFFu - entry.extraSortValue;
    else if constexpr (Field == kPassFieldExtraUp)
        return entry.extraSortValue;
    else
    {
        // A field added to the enum without a branch here stops the build once it is instantiated.
        // It needs a case in PackKeys as well.
        static_assert(Field == kPassFieldMaterialIndex, "every field has its value");
        return OrderedInt16(entry.materialIndex);
    }
}

int BitsFor(size_t distinct)
{
    // Finds the smallest width whose range holds that many values: 1 needs 0 bits, 2 needs 1, 3
    // needs 2 and 5 needs 3.
    int bits = 0;
    while (distinct > (size_t(1) << bits))
        ++bits;
    return bits;
}

uint32_t HashValue(uint64_t value, uint32_t mask)
{
    // The mask replaces a modulo, which works only while the table size is a power of two; AddNew
    // keeps it so by starting at 64 and doubling.
    return static_cast<uint32_t>((value * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}
}

void PassSortScratch::Ranker::Reset()
{
    // The table keeps its size but must be zeroed, since its slots point at the values just
    // dropped. The remembered last value goes as well, or Add could return an index into the empty
    // list.
    values.resize_uninitialized(0);
    hasLast = false;
    if (!table.empty())
        memset(table.data(), 0, table.size() * sizeof(uint32_t));
}

uint32_t PassSortScratch::Ranker::Insert(uint64_t value)
{
    lastValue = value;
    hasLast = true;
    if (!table.empty())
    {
        const uint32_t mask = static_cast<uint32_t>(table.size() - 1);
        // Linear probing: the first free slot on the path proves the value is new, as entries are
        // not removed one by one.
        for (uint32_t at = HashValue(value, mask);; at = (at + 1) & mask)
        {
            const uint32_t slot = table[at];
            if (slot == 0)
                break;
            if (values[slot - 1] == value)
                return lastIndex = slot - 1;
        }
    }
    // AddNew probes again from the start, because it may have rebuilt the table at another size.
    return lastIndex = AddNew(value);
}

uint32_t PassSortScratch::Ranker::AddNew(uint64_t value)
{
    // At most half full, so every probe ends at a free slot.
    if ((values.size() + 1) * 2 > table.size())
    {
        // The 33rd value in 64 slots triggers growth, as 33 * 2 exceeds 64, and the table goes to
        // 128.
        const size_t slots = table.empty() ? 64 : table.size() * 2;
        // The old slots need not survive, since the table is rebuilt from `values`. Value indices
        // do not change, so those already handed out stay valid.
        table.resize_uninitialized(slots);
        memset(table.data(), 0, slots * sizeof(uint32_t));
        const uint32_t mask = static_cast<uint32_t>(slots - 1);
        for (size_t i = 0; i < values.size(); ++i)
        {
            uint32_t at = HashValue(values[i], mask);
            while (table[at] != 0)
                at = (at + 1) & mask;
            table[at] = static_cast<uint32_t>(i + 1);
        }
    }
    const uint32_t mask = static_cast<uint32_t>(table.size() - 1);
    uint32_t at = HashValue(value, mask);
    while (table[at] != 0)
        at = (at + 1) & mask;
    values.push_back(value);
    table[at] = static_cast<uint32_t>(values.size());
    return static_cast<uint32_t>(values.size() - 1);
}

// Sorts indices rather than the values, because the collected slots refer to values by first-seen
// index. Values {9, 3, 7} give order {1, 2, 0} and ranks {2, 0, 1}.
int PassSortScratch::Ranker::Rank()
{
    const size_t count = values.size();
    ranks.resize_uninitialized(count);
    order.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<uint32_t>(i);
    const uint64_t* v = values.data();
    std::sort(order.begin(), order.end(), [v](uint32_t a, uint32_t b) { return v[a] < v[b]; });
    for (size_t k = 0; k < count; ++k)
        ranks[order[k]] = static_cast<uint32_t>(k);
    return BitsFor(count);
}

template<PassOrderField Field>
void PassSortScratch::CollectField(const RenderQueueEntry* queue, const PassSortRecord* records, size_t count,
                                   uint32_t firstPassBit, Ranker& ranker, uint32_t* out)
{
    for (size_t r = 0; r < count; ++r)
    {
        const uint64_t value = FieldValue<Field>(queue[records[r].queueIndex], records[r].passWord, firstPassBit);
        // Raw fields bypass the ranker and leave it empty; their values already fit 32 bits.
        out[r] = IsRawField(Field) ? static_cast<uint32_t>(value) : ranker.Add(value);
    }
}

bool PassSortScratch::PackKeys(const RenderQueueEntry* queue, PassSortRecord* records, size_t count,
                               const PassOrder& order)
{
    const int fields = order.fieldCount;
    // One column of `count` entries per field, so field f of record r lies at f * count + r.
    m_Slots.resize_uninitialized(count * static_cast<size_t>(fields));
    // Field by field: one dispatch per field, not per record.
    for (int f = 0; f < fields; ++f)
    {
        // Rankers belong to positions in the order, not to kinds of field, so fieldCount must not
        // exceed kPassOrderMostFields.
        Ranker& ranker = m_Rankers[f];
        ranker.Reset();
        uint32_t* out = m_Slots.data() + static_cast<size_t>(f) * count;
        const uint32_t firstBit = order.firstPassBit;
        // Turns the run-time field into a template argument, so the loop over the records carries
        // no branch on the field.
        switch (order.fields[f])
        {
#define ORVIX_COLLECT(field)                                                                                           \
    case field:                                                                                                        \
        CollectField<field>(queue, records, count, firstBit, ranker, out);                                             \
        break;
            ORVIX_COLLECT(kPassFieldLeading)
            ORVIX_COLLECT(kPassFieldFirstPass)
            ORVIX_COLLECT(kPassFieldLightmaps)
            ORVIX_COLLECT(kPassFieldStaticLightmap)
            ORVIX_COLLECT(kPassFieldStaticBatchDown)
            ORVIX_COLLECT(kPassFieldStaticBatchUp)
            ORVIX_COLLECT(kPassFieldShader)
            ORVIX_COLLECT(kPassFieldMaterial)
            ORVIX_COLLECT(kPassFieldPass)
            ORVIX_COLLECT(kPassFieldNearFirst)
            ORVIX_COLLECT(kPassFieldFarFirst)
            ORVIX_COLLECT(kPassFieldExtraDown)
            ORVIX_COLLECT(kPassFieldExtraUp)
            ORVIX_COLLECT(kPassFieldMaterialIndex)
#undef ORVIX_COLLECT
        }
    }
    int widths[kPassOrderMostFields];
    int total = 0;
    for (int f = 0; f < fields; ++f)
    {
        // Ranks are known only once the whole list has been collected, hence a second loop over
        // the fields.
        widths[f] = IsRawField(order.fields[f]) ? 32 : m_Rankers[f].Rank();
        total += widths[f];
    }
    // A depth field alone takes 32 bits, which leaves 32 for the ranks of all the others.
    if (total > 64)
        return false;
    m_KeyBits = total;
    // The first field highest; a field of one value takes no bits.
    int shifts[kPassOrderMostFields];
    int packedFields[kPassOrderMostFields];
    int packed = 0;
    int below = total;
    for (int f = 0; f < fields; ++f)
    {
        // Widths 2, 0, 32 and 3 total 37 and give shifts 35, none, 3 and 0.
        below -= widths[f];
        // Skipping is also needed for correctness: an empty first field in a full 64-bit key would
        // get a shift of 64, which is undefined.
        if (widths[f] == 0)
            continue;
        shifts[packed] = below;
        packedFields[packed++] = f;
    }
    for (size_t r = 0; r < count; ++r)
        records[r].key = 0;
    for (int k = 0; k < packed; ++k)
    {
        const int f = packedFields[k];
        const uint32_t* slot = m_Slots.data() + static_cast<size_t>(f) * count;
        const int shift = shifts[k];
        if (IsRawField(order.fields[f]))
        {
            for (size_t r = 0; r < count; ++r)
                records[r].key |= static_cast<uint64_t>(slot[r]) << shift;
            continue;
        }
        const uint32_t* ranks = m_Rankers[f].ranks.data();
        for (size_t r = 0; r < count; ++r)
            records[r].key |= static_cast<uint64_t>(ranks[slot[r]]) << shift;
    }
    return true;
}

namespace
{
enum { kRadixBits = 11, kRadixBuckets = 1 << kRadixBits };
// Below this many records a comparison sort beats the radix histograms.
const size_t kRadixLeastRecords = 256;
}

void PassSortScratch::RadixSort(PassSortRecord* records, size_t count, int bits)
{
    // Rounds up to whole digits: 33 bits take 3 passes, 34 take 4. Key bits above the last digit
    // are not looked at, so `bits` must cover every bit in use.
    const int digits = (bits + kRadixBits - 1) / kRadixBits;
    m_Histograms.resize_uninitialized(static_cast<size_t>(digits) * kRadixBuckets);
    uint32_t* histograms = m_Histograms.data();
    memset(histograms, 0, m_Histograms.size() * sizeof(uint32_t));
    // One read of the records counts all digits, since moving records between passes does not
    // change how often a digit occurs.
    for (size_t r = 0; r < count; ++r)
    {
        const uint64_t key = records[r].key;
        for (int d = 0; d < digits; ++d)
            ++histograms[d * kRadixBuckets + ((key >> (d * kRadixBits)) & (kRadixBuckets - 1))];
    }
    m_RadixTemp.resize_uninitialized(count);
    PassSortRecord* from = records;
    PassSortRecord* to = m_RadixTemp.data();
    for (int d = 0; d < digits; ++d)
    {
        uint32_t* histogram = histograms + d * kRadixBuckets;
        // A digit every key shares moves nothing.
        const uint64_t first = (from[0].key >> (d * kRadixBits)) & (kRadixBuckets - 1);
        if (histogram[first] == count)
            continue;
        // Turns counts into start positions: counts {2, 0, 3} become {0, 2, 2}.
        uint32_t offset = 0;
        for (int b = 0; b < kRadixBuckets; ++b)
        {
            const uint32_t n = histogram[b];
            histogram[b] = offset;
            offset += n;
        }
        // Reading forwards keeps records with the same digit in their present order, which
        // preserves the order made by the lower digits.
        for (size_t r = 0; r < count; ++r)
            to[histogram[(from[r].key >> (d * kRadixBits)) & (kRadixBuckets - 1)]++] = from[r];
        std::swap(from, to);
    }
    // After an odd number of moving passes the result lies in the temporary array and has to be
    // copied back.
    if (from != records)
        memcpy(records, from, count * sizeof(PassSortRecord));
}

bool PassSortScratch::Sort(const RenderQueueEntry* queue, PassSortRecord* records, size_t count, const PassOrder& order)
{
    if (!PackKeys(queue, records, count, order))
        return false;
    uint32_t lastQueueIndex = 0;
    for (size_t r = 0; r < count; ++r)
        lastQueueIndex = std::max(lastQueueIndex, records[r].queueIndex);
    // The width comes from the greatest queue index rather than the record count, as the list may
    // hold only some of the queue's entries.
    const int indexBits = BitsFor(size_t(lastQueueIndex) + 1);
    // With 58 key bits and a last queue index of 99, the index needs 7 more and the total of 65
    // does not fit, so the index is compared separately.
    if (m_KeyBits + indexBits > 64)
    {
        std::sort(records, records + count, [](const PassSortRecord& a, const PassSortRecord& b) {
            return a.key != b.key ? a.key < b.key : a.queueIndex < b.queueIndex;
        });
        return true;
    }
    // The queue index joins the key's low bits: every key is then unique.
    for (size_t r = 0; r < count; ++r)
        records[r].key = (records[r].key << indexBits) | records[r].queueIndex;
    // The low bits now hold the queue index, so comparing keys alone applies the tie rule in both
    // branches.
    if (count < kRadixLeastRecords)
        std::sort(records, records + count,
                  [](const PassSortRecord& a, const PassSortRecord& b) { return a.key < b.key; });
    else
        RadixSort(records, count, m_KeyBits + indexBits);
    return true;
}
