#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

struct RenderQueueEntry;

// The forward and vertex-lit loops sort their pass lists by one 64-bit key
// per pass, packed once from the entry and the pass word, so the sort
// compares integers and never reads the queue. Each field of an order is
// replaced by its dense rank among the values the list holds (the depth
// keeps all 32 bits of an order-preserving integer), in as few bits as
// those ranks need, the order's first field highest. Equal keys fall back
// to the queue index, as the comparators' last rule does.

// One pass as the sort moves it.
struct PassSortRecord
{
    uint64_t key;
    uint32_t queueIndex;
    uint32_t passWord; // the loop's own pass word, carried along
};
static_assert(sizeof(PassSortRecord) == 16, "a sort record is two 64-bit words");

// The fields of the orders, each compared as the comparators do.
enum PassOrderField : uint8_t
{
    kPassFieldLeading,          // sorting layer and order, then queue; ascending
    kPassFieldFirstPass,        // the object's first drawn pass first
    kPassFieldLightmaps,        // both lightmap indices, ascending
    kPassFieldStaticLightmap,   // the static lightmap index alone, ascending
    kPassFieldStaticBatchDown,  // static batch index, descending
    kPassFieldStaticBatchUp,    // static batch index, ascending
    kPassFieldShader,           // shader instance ID, ascending
    kPassFieldMaterial,         // material instance ID, ascending
    kPassFieldPass,             // pass index, ascending
    kPassFieldNearFirst,        // sort distance, descending
    kPassFieldFarFirst,         // sort distance, ascending
    kPassFieldExtraDown,        // extra sort value, descending
    kPassFieldExtraUp,          // extra sort value, ascending
    kPassFieldMaterialIndex,    // material slot, ascending
};

enum { kPassOrderMostFields = 12 };

// A loop's order: its fields from first to last, and where its pass word
// keeps the first-pass bit (the pass index is the low byte).
struct PassOrder
{
    PassOrderField fields[kPassOrderMostFields];
    int fieldCount;
    uint32_t firstPassBit;
};

extern const PassOrder kForwardOpaquePassOrder;
extern const PassOrder kForwardTransparentPassOrder;
extern const PassOrder kVertexLitOpaquePassOrder;
extern const PassOrder kVertexLitTransparentPassOrder;

// The working arrays of a sort, kept by the caller from frame to frame:
// after they have grown to the lists drawn, sorting allocates nothing.
class PassSortScratch
{
public:
    // Packs each record's key from queue[record.queueIndex] and its pass
    // word. False when the ranks need more than 64 bits: the keys are then
    // not set and the caller sorts with the comparator.
    bool PackKeys(const RenderQueueEntry* queue, PassSortRecord* records, size_t count, const PassOrder& order);
    // Packs, then sorts by key and queue index; false as PackKeys. The
    // sorted records' keys may hold the queue index in their low bits.
    bool Sort(const RenderQueueEntry* queue, PassSortRecord* records, size_t count, const PassOrder& order);
    // The records of the list being sorted.
    dynamic_array<PassSortRecord>& Records() { return m_Records; }

private:
    // The distinct values of one field and their ranks.
    struct Ranker
    {
        dynamic_array<uint64_t> values;  // distinct, in first-seen order
        dynamic_array<uint32_t> table;   // open addressing: value index + 1, 0 free
        dynamic_array<uint32_t> ranks;   // per distinct value
        dynamic_array<uint32_t> order;   // distinct value indices by value
        uint64_t lastValue = 0;
        uint32_t lastIndex = 0;
        bool hasLast = false;
        void Reset();
        // The value's index among the distinct values.
        uint32_t Add(uint64_t value)
        {
            // Neighbouring entries mostly share their fields.
            if (hasLast && value == lastValue)
                return lastIndex;
            return Insert(value);
        }
        uint32_t Insert(uint64_t value);
        // A value not yet held: grows the table when half full.
        uint32_t AddNew(uint64_t value);
        // Ranks the values; the bits the largest rank needs.
        int Rank();
    };

    // Each record's value of the field: its raw bits or its index in the ranker.
    template<PassOrderField Field>
    static void CollectField(const RenderQueueEntry* queue, const PassSortRecord* records, size_t count,
                             uint32_t firstPassBit, Ranker& ranker, uint32_t* out);
    // Sorts by the low `bits` of the keys, least significant digit first.
    void RadixSort(PassSortRecord* records, size_t count, int bits);

    Ranker m_Rankers[kPassOrderMostFields];
    int m_KeyBits = 0; // of the last keys packed
    dynamic_array<uint32_t> m_Histograms;
    dynamic_array<PassSortRecord> m_RadixTemp;
    dynamic_array<uint32_t> m_Slots; // per field and record: the raw bits or the value index
    dynamic_array<PassSortRecord> m_Records;
};

// The integer that orders floats as < does (-0 equal to 0; no NaN).
uint32_t OrderedFloatBits(float value);

// Sorts a loop's pass entries ({queueIndex, key}) in the order; false, and
// left as they were, when the keys do not fit.
template<class Entry>
bool SortPassEntries(const RenderQueueEntry* queue, Entry* passes, size_t count, const PassOrder& order,
                     PassSortScratch& scratch)
{
    dynamic_array<PassSortRecord>& records = scratch.Records();
    records.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        records[i] = PassSortRecord{0, passes[i].queueIndex, passes[i].key};
    if (!scratch.Sort(queue, records.data(), count, order))
        return false;
    for (size_t i = 0; i < count; ++i)
        passes[i] = Entry{records[i].queueIndex, records[i].passWord};
    return true;
}
