#include "Runtime/SceneRendering/RenderLoops/PassSortKeys.h"

#include <algorithm>
#include <cstring>
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"
#include "Runtime/SceneRendering/RenderLoops/VertexLitRenderLoop.h"

const PassOrder kForwardOpaquePassOrder = {
    {kPassFieldLeading, kPassFieldFirstPass, kPassFieldLightmaps, kPassFieldStaticBatchDown, kPassFieldShader,
     kPassFieldMaterial, kPassFieldPass, kPassFieldNearFirst, kPassFieldExtraDown},
    9,
    kForwardPassFirst};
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
    return static_cast<uint32_t>(value) ^ 0x80000000u;
}

uint32_t OrderedInt16(int16_t value)
{
    return static_cast<uint16_t>(static_cast<uint16_t>(value) ^ 0x8000u);
}

// The depth fields keep their 32 bits: ranking every distance would cost a
// sort of its own.
bool IsRawField(PassOrderField field)
{
    return field == kPassFieldNearFirst || field == kPassFieldFarFirst;
}

// The field as an unsigned value whose ascending order is the field's order.
uint64_t FieldValue(PassOrderField field, const RenderQueueEntry& entry, uint32_t passWord, uint32_t firstPassBit)
{
    switch (field)
    {
    case kPassFieldLeading:
        return (static_cast<uint64_t>(entry.sortingKey) << 16) | OrderedInt16(entry.queue);
    case kPassFieldFirstPass:
        return (passWord & firstPassBit) != 0 ? 0u : 1u;
    case kPassFieldLightmaps:
        return entry.lightmapIndices;
    case kPassFieldStaticLightmap:
        return entry.lightmapIndices & 0xFFFFu;
    case kPassFieldStaticBatchDown:
        return ~OrderedInt32(entry.staticBatchIndex);
    case kPassFieldStaticBatchUp:
        return OrderedInt32(entry.staticBatchIndex);
    case kPassFieldShader:
        return OrderedInt32(entry.shaderInstanceID);
    case kPassFieldMaterial:
        return OrderedInt32(entry.materialInstanceID);
    case kPassFieldPass:
        return passWord & 0xFFu;
    case kPassFieldNearFirst:
        return ~OrderedFloatBits(entry.sortDistance);
    case kPassFieldFarFirst:
        return OrderedFloatBits(entry.sortDistance);
    case kPassFieldExtraDown:
        return 0xFFFFu - entry.extraSortValue;
    case kPassFieldExtraUp:
        return entry.extraSortValue;
    case kPassFieldMaterialIndex:
        return OrderedInt16(entry.materialIndex);
    }
    return 0;
}

int BitsFor(size_t distinct)
{
    int bits = 0;
    while (distinct > (size_t(1) << bits))
        ++bits;
    return bits;
}

uint32_t HashValue(uint64_t value, uint32_t mask)
{
    return static_cast<uint32_t>((value * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}
}

void PassSortScratch::Ranker::Reset()
{
    values.resize_uninitialized(0);
    hasLast = false;
    if (!table.empty())
        memset(table.data(), 0, table.size() * sizeof(uint32_t));
}

uint32_t PassSortScratch::Ranker::Add(uint64_t value)
{
    // Neighbouring entries mostly share their fields.
    if (hasLast && value == lastValue)
        return lastIndex;
    // At most half full, so every probe ends at a free slot.
    if ((values.size() + 1) * 2 > table.size())
    {
        const size_t slots = table.empty() ? 64 : table.size() * 2;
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
    for (;; at = (at + 1) & mask)
    {
        const uint32_t slot = table[at];
        if (slot == 0)
        {
            values.push_back(value);
            table[at] = static_cast<uint32_t>(values.size());
            lastIndex = static_cast<uint32_t>(values.size() - 1);
            break;
        }
        if (values[slot - 1] == value)
        {
            lastIndex = slot - 1;
            break;
        }
    }
    lastValue = value;
    hasLast = true;
    return lastIndex;
}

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

bool PassSortScratch::PackKeys(const RenderQueueEntry* queue, PassSortRecord* records, size_t count,
                               const PassOrder& order)
{
    const int fields = order.fieldCount;
    for (int f = 0; f < fields; ++f)
        m_Rankers[f].Reset();
    m_Slots.resize_uninitialized(count * static_cast<size_t>(fields));
    uint32_t* slots = m_Slots.data();
    for (size_t r = 0; r < count; ++r)
    {
        const RenderQueueEntry& entry = queue[records[r].queueIndex];
        for (int f = 0; f < fields; ++f)
        {
            const PassOrderField field = order.fields[f];
            const uint64_t value = FieldValue(field, entry, records[r].passWord, order.firstPassBit);
            slots[r * fields + f] = IsRawField(field) ? static_cast<uint32_t>(value) : m_Rankers[f].Add(value);
        }
    }
    int widths[kPassOrderMostFields];
    int total = 0;
    for (int f = 0; f < fields; ++f)
    {
        widths[f] = IsRawField(order.fields[f]) ? 32 : m_Rankers[f].Rank();
        total += widths[f];
    }
    if (total > 64)
        return false;
    // The first field highest; a field of one value takes no bits.
    int shifts[kPassOrderMostFields];
    int packedFields[kPassOrderMostFields];
    int packed = 0;
    int below = total;
    for (int f = 0; f < fields; ++f)
    {
        below -= widths[f];
        if (widths[f] == 0)
            continue;
        shifts[packed] = below;
        packedFields[packed++] = f;
    }
    for (size_t r = 0; r < count; ++r)
    {
        uint64_t key = 0;
        const uint32_t* slot = slots + r * fields;
        for (int k = 0; k < packed; ++k)
        {
            const int f = packedFields[k];
            const uint32_t part = IsRawField(order.fields[f]) ? slot[f] : m_Rankers[f].ranks[slot[f]];
            key |= static_cast<uint64_t>(part) << shifts[k];
        }
        records[r].key = key;
    }
    return true;
}

bool PassSortScratch::Sort(const RenderQueueEntry* queue, PassSortRecord* records, size_t count, const PassOrder& order)
{
    if (!PackKeys(queue, records, count, order))
        return false;
    std::sort(records, records + count, [](const PassSortRecord& a, const PassSortRecord& b) {
        return a.key != b.key ? a.key < b.key : a.queueIndex < b.queueIndex;
    });
    return true;
}
