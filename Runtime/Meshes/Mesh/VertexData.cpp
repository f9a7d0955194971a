/*
 * Keeps vertex channels interleaved in up to four streams inside one block, and converts them
 * between layouts and component formats. ComputeLayout derives offsets, strides and the total size
 * from masks and formats but leaves the block alone, so Resize, CopySubset and reading deal with
 * memory after it. Data moves between two differing layouts through CopyVertexChannels. Layout,
 * vertex count and block are separate state: a non-zero count can stand beside a null data
 * pointer. A flag marks a block that belongs to the caller and is not freed here.
 */
#include "Runtime/Meshes/Mesh/VertexData.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/Transfer/SwapEndian.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

// Indexed by VertexChannel::Value, so the order must follow that enum. With all eight channels a
// vertex takes 12 + 12 + 4 + 4 * 8 + 16 = 76 bytes.
const ChannelFormat kDefaultChannelFormats[VertexChannel::Count] = {
    {VertexComponentFormat::Float32, 3}, // Position
    {VertexComponentFormat::Float32, 3}, // Normal
    {VertexComponentFormat::UNorm8, 4},  // Color
    {VertexComponentFormat::Float32, 2}, // UV0
    {VertexComponentFormat::Float32, 2}, // UV1
    {VertexComponentFormat::Float32, 2}, // UV2
    {VertexComponentFormat::Float32, 2}, // UV3
    {VertexComponentFormat::Float32, 4}, // Tangent
};
// Bit i of entry s places channel i in stream s; here all eight share stream 0.
const uint32_t kDefaultStreamMasks[kVertexStreamCount] = {0xFF, 0, 0, 0};
// Skinning and blend shapes rewrite stream 0 only: position, normal, tangent.
const uint32_t kSkinnedStreamMasks[kVertexStreamCount] = {0x83, 0x7C, 0, 0};

namespace
{
// The multiple must not be zero. Rounding 120 up to 16 gives 135 / 16 = 8, so 128; 128 itself
// stays 128.
uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }

int ChannelSize(const ChannelInfo& info) { return GetVertexFormatSize(info.format) * info.dimension; }

uint8_t FloatToUNorm8(float value)
{
    if (value > 1.0f)
        return 255;
    // Adding 0.5 turns truncation into rounding to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    // Negative input is clamped to 0 first.
    return static_cast<uint8_t>(std::max(value, 0.0f) * 255.0f + 0.5f);
}

// Halves round away from zero: negative values are pushed down by just
// under one before truncation toward zero.
int8_t FloatToSNorm8(float value)
{
    const float v = std::max(value, -1.0f);
    // Above 1 the fixed 127.5 truncates to 127. An input of 0.5 gives 63.5 + 0.5 = 64; -1 gives
    // -126.5, which the negative branch moves to about -127.5, so the result is -127.
    float t = v > 1.0f ? 127.5f : v * 127.0f + 0.5f;
    if (t < 0.0f)
    {
        const uint32_t bits = 0xBF7FFFFF; // -0.99999994
        float nearlyMinusOne;
        memcpy(&nearlyMinusOne, &bits, sizeof(nearlyMinusOne));
        t += nearlyMinusOne;
    }
    return static_cast<int8_t>(static_cast<int>(t));
}

float ReadFloat(const uint8_t* p)
{
    float value;
    // Copied bytewise because a component need not be aligned: a three-component UNorm8 channel
    // can put the next float at offset 3.
    memcpy(&value, p, sizeof(value));
    return value;
}

void WriteFloat(uint8_t* p, float value) { memcpy(p, &value, sizeof(value)); }

// Converts one vertex's components; false when the pair has no conversion.
bool ConvertComponents(int sourceFormat, const uint8_t* source, int destFormat, uint8_t* dest, int count)
{
    typedef VertexComponentFormat F;
    // Equal formats also end in false here; CopyVertexChannels handles those with a byte copy
    // before it gets this far.
    for (int i = 0; i < count; ++i)
    {
        if (destFormat == F::Float32 && sourceFormat == F::Float16)
        {
            uint16_t half;
            memcpy(&half, source + i * 2, 2);
            WriteFloat(dest + i * 4, Orvix::HalfToFloat(half));
        }
        else if (destFormat == F::Float32 && sourceFormat == F::UNorm8)
            WriteFloat(dest + i * 4, source[i] / 255.0f);
        else if (destFormat == F::Float32 && sourceFormat == F::SNorm8)
            WriteFloat(dest + i * 4, static_cast<int8_t>(source[i]) * (1.0f / 127.0f));
        else if (destFormat == F::UNorm8 && sourceFormat == F::Float32)
            dest[i] = FloatToUNorm8(ReadFloat(source + i * 4));
        else if (destFormat == F::SNorm8 && sourceFormat == F::Float32)
            dest[i] = static_cast<uint8_t>(FloatToSNorm8(ReadFloat(source + i * 4)));
        else
            return false;
    }
    return true;
}

// Must accept exactly the pairs that ConvertComponents handles, because CopyVertexChannels asks
// here once and then ignores that function's result for each vertex. Float16 can be a source but
// not a destination.
bool HasConversion(int sourceFormat, int destFormat)
{
    typedef VertexComponentFormat F;
    if (destFormat == F::Float32)
        return sourceFormat == F::Float16 || sourceFormat == F::UNorm8 || sourceFormat == F::SNorm8;
    return sourceFormat == F::Float32 && (destFormat == F::UNorm8 || destFormat == F::SNorm8);
}

// The channel record as stored: four bytes.
struct StoredChannelInfo
{
    ChannelInfo info;

    static const char* GetTypeString() { return "ChannelInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of these calls is the stored order. The offset is stored too, but
        // ApplyStoredChannels has it computed afresh for the channels it accepts.
        transfer.Transfer(info.stream, "stream");
        transfer.Transfer(info.offset, "offset");
        transfer.Transfer(info.format, "format");
        transfer.Transfer(info.dimension, "dimension");
    }
};
}

int GetVertexFormatSize(int format)
{
    static const int kSizes[] = {4, 2, 1, 1};
    // An unknown format has size 0, which ApplyStoredChannels relies on to reject stored records.
    return format >= 0 && format < 4 ? kSizes[format] : 0;
}

int ComputeChannelOffsets(uint32_t channelMask, const ChannelFormat* formats, int* offsets)
{
    int stride = 0;
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
    {
        // Absent channels report 0, which is also the offset of the first present one, so callers
        // must test the mask. With the default formats, mask 0x0D (Position, Color, UV0) gives
        // offsets 0, 12 and 16 and a stride of 24.
        if (offsets != nullptr)
            offsets[channel] = 0;
        if ((channelMask & (1u << channel)) == 0)
            continue;
        if (offsets != nullptr)
            offsets[channel] = stride;
        stride += GetVertexFormatSize(formats[channel].format) * formats[channel].dimension;
    }
    return stride;
}

int BuildMergedSingleStreamLayout(uint32_t firstMask, const ChannelFormat* firstFormats, uint32_t secondMask,
                                  const ChannelFormat* secondFormats, ChannelLayout& layout)
{
    int stride = 0;
    const uint32_t mask = firstMask | secondMask;
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
    {
        if ((mask & (1u << channel)) == 0)
            continue;
        // A channel in both masks takes its format from the first set.
        const ChannelFormat& format = (firstMask & (1u << channel)) ? firstFormats[channel] : secondFormats[channel];
        // Records outside the combined mask are left untouched, so a caller that reads them must
        // clear the layout beforehand.
        ChannelInfo& info = layout.channels[channel];
        info.stream = 0;
        // With dimensions up to 4 a channel takes at most 16 bytes, so eight of them reach 128 and
        // the offset fits its byte.
        info.offset = static_cast<uint8_t>(stride);
        info.format = format.format;
        info.dimension = format.dimension;
        stride += ChannelSize(info);
    }
    return stride;
}

int BuildSingleStreamLayout(uint32_t channelMask, const ChannelFormat* formats, ChannelLayout& layout)
{
    // With an empty second mask the second format table is never read.
    return BuildMergedSingleStreamLayout(channelMask, formats, 0, formats, layout);
}

// Both layouts must describe the mask's channels, both blocks must hold the given number of
// vertices, and the blocks must not overlap, since the bytes move with memcpy.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexStream* sourceStreams,
                        const ChannelInfo* sourceChannels, const uint8_t* sourceData, const VertexStream* destStreams,
                        const ChannelInfo* destChannels, uint8_t* destData)
{
    // Once a channel's bit exceeds the mask, no higher channel can be set, so the loop ends early.
    for (int channel = 0; channel < VertexChannel::Count && (1u << channel) <= channelMask; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& from = sourceChannels[channel];
        const ChannelInfo& to = destChannels[channel];
        const VertexStream& fromStream = sourceStreams[from.stream];
        const VertexStream& toStream = destStreams[to.stream];
        const uint8_t* source = sourceData + fromStream.offset + from.offset;
        uint8_t* dest = destData + toStream.offset + to.offset;
        const int fromSize = ChannelSize(from);
        const int toSize = ChannelSize(to);
        if (from.format == to.format)
        {
            // A smaller destination drops trailing components, a larger one gets zeros: Float32
            // from 3 to 4 components copies 12 bytes and clears 4.
            const int copied = std::min(fromSize, toSize);
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                memcpy(dest, source, copied);
                memset(dest + copied, 0, toSize - copied);
                source += fromStream.stride;
                dest += toStream.stride;
            }
            continue;
        }
        // Checked before the vertex loop, so the error is logged once per channel rather than once
        // per vertex.
        if (!HasConversion(from.format, to.format))
        {
            ErrorString("Unsupported conversion of vertex formats");
            continue;
        }
        // Two Float16 components going to four Float32 components convert into 8 bytes, and the
        // remaining 8 are cleared.
        const int converted = std::min(from.dimension, to.dimension);
        const int destComponentSize = GetVertexFormatSize(to.format);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            ConvertComponents(from.format, source, to.format, dest, converted);
            memset(dest + converted * destComponentSize, 0, toSize - converted * destComponentSize);
            source += fromStream.stride;
            dest += toStream.stride;
        }
    }
}

VertexData::VertexData()
    : m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0), m_External(false)
{
    // Clearing whole structures also zeroes the padding after each stream's one-byte stride, which
    // the memcmp in Resize compares.
    memset(&m_Channels, 0, sizeof(m_Channels));
    memset(m_Streams, 0, sizeof(m_Streams));
}

VertexData::~VertexData() { FreeData(); }

// Drops the block but keeps layout, vertex count and data size, so callers that need those to
// change must do so themselves. An external block is just forgotten, and a second call does
// nothing.
void VertexData::FreeData()
{
    if (m_Data != nullptr && !m_External)
        ORVIX_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    m_External = false;
}

// Overwrites m_Data without freeing it: the caller must have released the old block or kept its
// pointer, as Resize does. The vertex bytes stay uninitialised; just the spare bytes are cleared.
void VertexData::AllocateBlock(uint32_t dataSize)
{
    m_Data = static_cast<uint8_t*>(ORVIX_MALLOC_ALIGNED(kMemVertexData, dataSize + kVertexDataSpareBytes,
                                                        kVertexDataAlignment));
    memset(m_Data + dataSize, 0, kVertexDataSpareBytes);
    m_External = false;
}

uint64_t VertexData::GetComputedDataSize() const
{
    // In 64 bits: a stored count whose size wraps 32 bits must not match a small block.
    uint64_t end = 0;
    // Streams are laid out in ascending order, so the end of the last one in use is the size of
    // the whole block. Without channels the result is 0.
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        if (m_Streams[s].channelMask != 0)
            end = m_Streams[s].offset + static_cast<uint64_t>(m_Streams[s].stride) * m_VertexCount;
    }
    return end;
}

// Rewrites the layout in place without moving data, so the block no longer fits it until the
// caller reallocates or copies. Stream masks must not overlap, because a channel record names a
// single stream. With the default formats, kSkinnedStreamMasks and 3 vertices, stream 0 has stride
// 40 and 120 bytes, stream 1 starts at 128 with stride 36, and the total is 128 + 108 = 236.
void VertexData::ComputeLayout(uint32_t vertexCount, uint32_t formatMask, uint32_t removeMask,
                               const uint32_t* streamMasks, const ChannelFormat* formats)
{
    // The format mask is added last, so a channel in both masks stays.
    const uint32_t wanted = (m_CurrentChannels & ~removeMask) | formatMask;
    m_VertexCount = vertexCount;
    m_CurrentChannels = 0;
    m_VertexSize = 0;
    uint32_t total = 0;
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        VertexStream& stream = m_Streams[s];
        stream.channelMask = streamMasks[s] & wanted;
        stream.offset = 0;
        stream.stride = 0;
        if (stream.channelMask == 0)
            continue;
        // The mask is rebuilt from the streams: a wanted channel that no stream mask names is
        // dropped.
        m_CurrentChannels |= stream.channelMask;
        uint32_t stride = 0;
        for (int channel = 0; channel < VertexChannel::Count; ++channel)
        {
            if ((stream.channelMask & (1u << channel)) == 0)
                continue;
            ChannelInfo& info = m_Channels.channels[channel];
            info.stream = static_cast<uint8_t>(s);
            info.offset = static_cast<uint8_t>(stride);
            // Kept channels outside the format mask retain the format already in their record.
            if (formatMask & (1u << channel))
            {
                info.format = formats[channel].format;
                info.dimension = formats[channel].dimension;
            }
            stride += ChannelSize(info);
        }
        stream.stride = static_cast<uint8_t>(stride);
        stream.offset = RoundUp(total, kVertexStreamAlignment);
        total = stream.offset + stride * vertexCount;
        m_VertexSize += stride;
    }
    // Absent channels must have zeroed records: GetChannelIterator takes dimension 0 as missing,
    // and Resize compares whole layouts bytewise.
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
    {
        if ((m_CurrentChannels & (1u << channel)) == 0)
            memset(&m_Channels.channels[channel], 0, sizeof(ChannelInfo));
    }
    m_DataSize = total;
}

void VertexData::Resize(uint32_t vertexCount, uint32_t formatMask, uint32_t removeMask, const uint32_t* streamMasks,
                        const ChannelFormat* formats)
{
    // ComputeLayout overwrites these members, and the copy further down needs the old layout to
    // find the old data.
    const ChannelLayout oldChannels = m_Channels;
    VertexStream oldStreams[kVertexStreamCount];
    memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldCurrent = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    uint8_t* oldData = m_Data;
    const bool oldExternal = m_External;

    ComputeLayout(vertexCount, formatMask, removeMask, streamMasks, formats);
    // The block goes, but the new layout stays with a count of zero, so a later Resize can still
    // keep its channels.
    if (vertexCount == 0)
    {
        FreeData();
        return;
    }
    // A lone stream starts at offset 0, so going from 10 to 20 vertices leaves the layout equal
    // and the old vertices stay where they are when the block is reallocated. With several streams
    // a new count can shift the later offsets, and then the channels must be copied one by one.
    const bool sameLayout = memcmp(&oldChannels, &m_Channels, sizeof(ChannelLayout)) == 0 &&
                            memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0;
    if (oldData != nullptr && !oldExternal && sameLayout)
    {
        m_Data = static_cast<uint8_t*>(
            ReallocInternal(oldData, m_DataSize + kVertexDataSpareBytes, kVertexDataAlignment, kMemVertexData, 0, "", __LINE__));
        memset(m_Data + m_DataSize, 0, kVertexDataSpareBytes);
        return;
    }
    AllocateBlock(m_DataSize);
    if (oldData != nullptr)
    {
        // Just the channels present before and after are copied, for the smaller of the two
        // counts. Added channels and added vertices are not initialised here.
        CopyVertexChannels(std::min(oldCount, vertexCount), oldCurrent & m_CurrentChannels, oldStreams,
                           oldChannels.channels, oldData, m_Streams, m_Channels.channels, m_Data);
        // A caller's array has been copied into an owned block by now and is left to its owner.
        if (!oldExternal)
            ORVIX_FREE(kMemVertexData, oldData);
    }
}

void VertexData::CopySubset(const VertexData& source, uint32_t channelMask)
{
    // Freed before the source is read, so the source must be a different object.
    FreeData();
    m_Channels = source.m_Channels;
    memcpy(m_Streams, source.m_Streams, sizeof(m_Streams));
    m_CurrentChannels = source.m_CurrentChannels;
    m_VertexCount = 0;
    ChannelFormat formats[VertexChannel::Count];
    uint32_t streamMasks[kVertexStreamCount];
    source.GetChannelFormats(formats);
    source.GetStreamMasks(streamMasks);
    // An empty format mask keeps the formats copied from the source, while the inverted mask
    // removes all other channels.
    ComputeLayout(source.m_VertexCount, 0, ~channelMask, streamMasks, formats);
    // A source without a block still passes on its layout and vertex count.
    if (m_VertexCount == 0 || source.m_Data == nullptr)
        return;
    AllocateBlock(m_DataSize);
    if (m_DataSize == source.m_DataSize)
        memcpy(m_Data, source.m_Data, m_DataSize);
    else
        source.CopyChannelsTo(m_VertexCount, m_CurrentChannels, *this);
}

// The count is not clamped, so it must fit both blocks, and the mask must name channels that both
// sides have.
void VertexData::CopyChannelsTo(uint32_t vertexCount, uint32_t channelMask, VertexData& destination) const
{
    if (m_Data == nullptr || destination.m_Data == nullptr)
        return;
    CopyVertexChannels(vertexCount, channelMask, m_Streams, m_Channels.channels, m_Data, destination.m_Streams,
                       destination.m_Channels.channels, destination.m_Data);
}

void VertexData::InitChannelDefaults(uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask)
{
    if (m_Data == nullptr)
        return;
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
    {
        if ((channelMask & m_CurrentChannels & (1u << channel)) == 0)
            continue;
        const VertexChannelIterator it = GetChannelIterator(channel);
        const int size = ChannelSize(m_Channels.channels[channel]);
        // Filling with 0xFF makes a UNorm8 color opaque white, 255 in each component; other
        // channels become zero.
        const int fill = channel == VertexChannel::Color ? 0xFF : 0;
        for (uint32_t v = firstVertex; v < firstVertex + vertexCount; ++v)
            memset(it.At(v), fill, size);
    }
}

// The array must stay alive while this object refers to it. Three Float32 components give a stride
// of 12, so 10 vertices cover 120 bytes. A later Resize to a non-zero count moves the data into an
// owned block.
void VertexData::InitExternalChannel(void* data, uint32_t vertexCount, int channel, ChannelFormat format)
{
    FreeData();
    memset(&m_Channels, 0, sizeof(m_Channels));
    memset(m_Streams, 0, sizeof(m_Streams));
    ChannelInfo& info = m_Channels.channels[channel];
    info.format = format.format;
    info.dimension = format.dimension;
    m_Streams[0].channelMask = 1u << channel;
    m_Streams[0].stride = static_cast<uint8_t>(ChannelSize(info));
    m_CurrentChannels = 1u << channel;
    m_VertexSize = m_Streams[0].stride;
    m_VertexCount = vertexCount;
    m_DataSize = vertexCount * m_VertexSize;
    m_Data = static_cast<uint8_t*>(data);
    m_External = true;
}

void VertexData::GetChannelFormats(ChannelFormat* formats) const
{
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
    {
        formats[channel].format = m_Channels.channels[channel].format;
        formats[channel].dimension = m_Channels.channels[channel].dimension;
    }
}

void VertexData::GetStreamMasks(uint32_t* masks) const
{
    for (int s = 0; s < kVertexStreamCount; ++s)
        masks[s] = m_Streams[s].channelMask;
}

// Reverses each component in place, so a second call restores the data, and an external array is
// changed as well.
void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
    {
        const ChannelInfo& info = m_Channels.channels[channel];
        const int componentSize = GetVertexFormatSize(info.format);
        // One-byte components have no byte order, so UNorm8 and SNorm8 channels are skipped.
        if (!HasChannel(channel) || componentSize < 2)
            continue;
        const VertexChannelIterator it = GetChannelIterator(channel);
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* p = it.At(v);
            for (int c = 0; c < info.dimension; ++c, p += componentSize)
                std::reverse(p, p + componentSize);
        }
    }
}

void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    // The pointer and m_External must change hands together, or the wrong object would free the
    // block.
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_External, other.m_External);
}

VertexChannelIterator VertexData::GetChannelIterator(int channel) const
{
    const ChannelInfo& info = m_Channels.channels[channel];
    if (m_Data == nullptr || info.dimension == 0)
        return VertexChannelIterator{nullptr, 1};
    const VertexStream& stream = m_Streams[info.stream];
    // In the 3-vertex skinned layout, UV0 lies in stream 1 behind the color: 128 + 4 = 132, with
    // stride 36, so vertex 2 is at 204.
    return VertexChannelIterator{m_Data + stream.offset + info.offset, stream.stride};
}

// Older files store six channel records (no UV2, UV3) or none at all.
void VertexData::ApplyStoredChannels(uint32_t storedCount)
{
    if (storedCount == 6)
    {
        // The sixth stored record is the tangent, but slot 5 now means UV2. It must be moved to
        // slot 7 before slots 5 and 6 are cleared.
        m_Channels.channels[VertexChannel::Tangent] = m_Channels.channels[5];
        memset(&m_Channels.channels[VertexChannel::UV2], 0, 2 * sizeof(ChannelInfo));
        if (m_Channels.channels[VertexChannel::Color].format == VertexComponentFormat::UNorm8)
            m_Channels.channels[VertexChannel::Color].dimension = 4;
    }
    else if (storedCount == 0)
    {
        memset(&m_Channels, 0, sizeof(m_Channels));
        // Without records just the mask describes the channels. Bits 0 to 4 keep their meaning and
        // bit 5, the tangent, moves to bit 7: 0x23 becomes 0x83.
        m_CurrentChannels = (m_CurrentChannels & 0x1F) | ((m_CurrentChannels & 0x20) ? 0x80 : 0);
    }
    else if (storedCount != 8)
    {
        ErrorString("Unknown shader channel count");
        m_CurrentChannels = 0;
    }

    // Stream numbers and formats come from the file: a record naming no
    // real stream or format places nothing.
    uint32_t streamMasks[kVertexStreamCount] = {0, 0, 0, 0};
    uint32_t present = 0;
    ChannelFormat formats[VertexChannel::Count];
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
    {
        const ChannelInfo& info = m_Channels.channels[channel];
        formats[channel].format = info.format;
        formats[channel].dimension = info.dimension;
        if (info.dimension == 0 || info.dimension > 4 || info.stream >= kVertexStreamCount || GetVertexFormatSize(info.format) == 0)
            continue;
        streamMasks[info.stream] |= 1u << channel;
        present |= 1u << channel;
    }
    if (present != 0)
    {
        // The records decide which channels exist, so the stored mask is cleared first. Offsets
        // and strides are computed anew rather than taken from the file.
        m_CurrentChannels = 0;
        ComputeLayout(m_VertexCount, present, ~present, streamMasks, formats);
    }
    else
    {
        // No record is usable, so the mask selects channels in the default formats, all in stream
        // 0; bits above the eight channels are dropped.
        const uint32_t stored = m_CurrentChannels & kAllVertexChannelsMask;
        m_CurrentChannels = 0;
        memset(&m_Channels, 0, sizeof(m_Channels));
        ComputeLayout(m_VertexCount, stored, ~stored, kDefaultStreamMasks, kDefaultChannelFormats);
    }
}

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    // Mask and vertex count must come before the records, because ApplyStoredChannels computes the
    // layout from both when reading.
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");

    std::vector<StoredChannelInfo> channels(VertexChannel::Count);
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
        channels[channel].info = m_Channels.channels[channel];
    transfer.Transfer(channels, "m_Channels");
    if (transfer.IsReading() && (channels.size() == 0 || channels.size() == 6 || channels.size() == VertexChannel::Count))
    {
        memset(&m_Channels, 0, sizeof(m_Channels));
        const size_t kept = std::min<size_t>(channels.size(), VertexChannel::Count);
        for (size_t channel = 0; channel < kept; ++channel)
            m_Channels.channels[channel] = channels[channel].info;
    }
    if (transfer.IsReading())
        ApplyStoredChannels(static_cast<uint32_t>(channels.size()));

    // Without a block the stored size is 0, even if the layout computes a larger one.
    uint32_t dataSize = m_Data != nullptr ? m_DataSize : 0;
    transfer.TransferTypeless(&dataSize, "m_DataSize");
    if (transfer.IsReading())
    {
        FreeData();
        // Replaces the size that ComputeLayout has just set, so that StoredSizeMatchesLayout can
        // compare the stored size with the layout. A size of 0 leaves the data pointer null.
        m_DataSize = dataSize;
        if (dataSize != 0)
            AllocateBlock(dataSize);
    }
    transfer.TransferTypelessData(dataSize, m_Data);
}

INSTANTIATE_OBJECT_TRANSFER(VertexData)
