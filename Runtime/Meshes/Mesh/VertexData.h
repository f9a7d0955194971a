#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

// The eight vertex channels; bit i of every channel mask stands for channel i.
struct VertexChannel
{
    enum Value
    {
        Position = 0,
        Normal = 1,
        Color = 2,
        UV0 = 3,
        UV1 = 4,
        UV2 = 5,
        UV3 = 6,
        Tangent = 7,
        Count = 8
    };
};

// Component formats, one byte in every record that stores them.
struct VertexComponentFormat
{
    enum Value
    {
        Float32 = 0,
        Float16 = 1,
        UNorm8 = 2, // 0..255 stands for 0..1
        SNorm8 = 3  // -127..127 stands for -1..1
    };
};

enum
{
    kVertexStreamCount = 4,
    kAllVertexChannelsMask = 0xFF,
    kVertexDataSpareBytes = 16,   // allocated beyond the data size; never vertex data
    kVertexDataAlignment = 32,
    kVertexStreamAlignment = 16
};

// {format, dimension} of one channel.
struct ChannelFormat
{
    uint8_t format;
    uint8_t dimension;
};

struct VertexStream
{
    uint32_t channelMask;
    uint32_t offset; // of the stream's first vertex inside the data block
    uint8_t stride;
};

extern const ChannelFormat kDefaultChannelFormats[VertexChannel::Count];
extern const uint32_t kDefaultStreamMasks[kVertexStreamCount];
extern const uint32_t kSkinnedStreamMasks[kVertexStreamCount];

// Pointer and stride over one channel; {null, 1} for a channel without data.
struct VertexChannelIterator
{
    uint8_t* pointer;
    uint32_t stride;

    uint8_t* At(uint32_t vertex) const { return pointer + static_cast<size_t>(vertex) * stride; }
};

int GetVertexFormatSize(int format);
// Offsets of the mask's channels interleaved in one stream (optional out
// array of eight); returns the stride.
int ComputeChannelOffsets(uint32_t channelMask, const ChannelFormat* formats, int* offsets);
// Fills the records of the mask's channels as one stream 0; returns the stride.
int BuildSingleStreamLayout(uint32_t channelMask, const ChannelFormat* formats, ChannelLayout& layout);
int BuildMergedSingleStreamLayout(uint32_t firstMask, const ChannelFormat* firstFormats, uint32_t secondMask,
                                  const ChannelFormat* secondFormats, ChannelLayout& layout);
// Copies (and converts) the mask's channels of `vertexCount` vertices from
// one layout and block to another; a format pair without conversion logs
// "Unsupported conversion of vertex formats" and leaves that channel alone.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexStream* sourceStreams,
                        const ChannelInfo* sourceChannels, const uint8_t* sourceData, const VertexStream* destStreams,
                        const ChannelInfo* destChannels, uint8_t* destData);

// Vertex storage: up to eight channels interleaved in up to four streams,
// all in one owned block (32-byte aligned, 16 spare bytes after the data).
class VertexData
{
public:
    VertexData();
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // This becomes a copy of `source` holding only the channels of the mask.
    void CopySubset(const VertexData& source, uint32_t channelMask);

    void Resize(uint32_t vertexCount, uint32_t formatMask, uint32_t removeMask, const uint32_t* streamMasks,
                const ChannelFormat* formats);
    void ComputeLayout(uint32_t vertexCount, uint32_t formatMask, uint32_t removeMask, const uint32_t* streamMasks,
                       const ChannelFormat* formats);
    void CopyChannelsTo(uint32_t vertexCount, uint32_t channelMask, VertexData& destination) const;
    void InitChannelDefaults(uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);
    // Describes a caller's tightly packed array as the only channel; the
    // array is not owned.
    void InitExternalChannel(void* data, uint32_t vertexCount, int channel, ChannelFormat format);
    void GetChannelFormats(ChannelFormat* formats) const;
    void GetStreamMasks(uint32_t* masks) const;
    void SwapEndianness();
    void Swap(VertexData& other);
    void FreeData();

    VertexChannelIterator GetChannelIterator(int channel) const;

    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels.channels[channel]; }
    const ChannelLayout& GetChannelLayout() const { return m_Channels; }
    const VertexStream& GetStream(int stream) const { return m_Streams[stream]; }
    const VertexStream* GetStreams() const { return m_Streams; }
    uint8_t* GetDataPtr() const { return m_Data; }

    // The data size that the layout needs for the vertex count.
    uint64_t GetComputedDataSize() const;
    // The stored size that a read took in place of the computed one; checked
    // by the owner before the data is used.
    bool StoredSizeMatchesLayout() const { return m_DataSize == GetComputedDataSize(); }

    static const char* GetTypeString() { return "VertexData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void AllocateBlock(uint32_t dataSize);
    void ApplyStoredChannels(uint32_t storedCount);

    ChannelLayout m_Channels;
    VertexStream m_Streams[kVertexStreamCount];
    uint32_t m_VertexSize; // sum of the four strides
    uint8_t* m_Data;       // owned unless m_External
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
    bool m_External;
};
