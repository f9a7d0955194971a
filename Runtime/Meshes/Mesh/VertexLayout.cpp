/*
 * Turns channel layouts into shared VertexLayout objects and those into the device's vertex
 * declarations. The cache keeps one object per distinct layout in a byte-sorted vector, so equal
 * layouts give the same pointer. A declaration request is first narrowed by
 * RestrictRequestedChannels, then BuildDeclarationLayout puts the streams of an optional second
 * layout behind the first one's, and the result goes to the device.
 */
#include "Runtime/Meshes/Mesh/VertexLayout.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Meshes/Mesh/VertexData.h"

namespace
{
// Raw bytes are compared, absent channels included, so a layout has to be cleared before it is
// filled or equal layouts look different.
bool LayoutBytesLess(const ChannelLayout& a, const ChannelLayout& b) { return memcmp(&a, &b, sizeof(ChannelLayout)) < 0; }

const uint32_t kUVMask = 0x78; // UV0..UV3
}

VertexLayout::VertexLayout(uint32_t id, const ChannelLayout& channels) : m_Id(id), m_ChannelMask(0), m_Channels(channels)
{
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
    {
        if (channels.channels[channel].dimension != 0)
            m_ChannelMask |= 1u << channel;
    }
}

int VertexLayout::GetStreamCount() const
{
    // Gaps count as streams: with only streams 0 and 2 in use the result is 3, so a stream
    // numbered from it never collides.
    int largest = 0;
    for (int channel = 0; channel < VertexChannel::Count; ++channel)
    {
        if (m_Channels.channels[channel].dimension != 0)
            largest = std::max<int>(largest, m_Channels.channels[channel].stream);
    }
    return largest + 1;
}

// Normals and tangents are asked for only when present; texture sets the
// layout lacks are dropped up to the first one it has (later ones alias it).
uint32_t VertexLayout::RestrictRequestedChannels(uint32_t requested) const
{
    const uint32_t optional = (1u << VertexChannel::Normal) | (1u << VertexChannel::Tangent);
    uint32_t mask = requested & ~(optional & ~m_ChannelMask);
    for (int set = VertexChannel::UV0; set <= VertexChannel::UV3; ++set)
    {
        // With UV1 alone present, a request for UV0, UV1 and UV2 loses UV0 and stops here; UV2
        // stays and later takes UV1's data.
        if (m_ChannelMask & (1u << set))
            break;
        mask &= ~(1u << set);
    }
    return mask;
}

ChannelLayout VertexLayout::BuildDeclarationLayout(uint32_t mask, const VertexLayout* second) const
{
    ChannelLayout secondChannels;
    memset(&secondChannels, 0, sizeof(secondChannels));
    int streamCount = GetStreamCount();
    if (second != nullptr)
    {
        // If this layout uses streams 0 and 1, the second layout's stream 0 becomes stream 2.
        const int offset = streamCount;
        streamCount += second->GetStreamCount();
        secondChannels = second->m_Channels;
        for (ChannelInfo& info : secondChannels.channels)
        {
            if (info.dimension != 0)
                info.stream = static_cast<uint8_t>(info.stream + offset);
        }
    }
    ChannelLayout out;
    memset(&out, 0, sizeof(out));
    ChannelInfo lastUV = {0, 0, 0, 0};
    // The second condition ends the loop after the highest requested channel.
    for (int channel = 0; channel < VertexChannel::Count && (1u << channel) <= mask; ++channel)
    {
        // A channel that both layouts have is taken from the second.
        const ChannelInfo& own = secondChannels.channels[channel].dimension != 0 ? secondChannels.channels[channel]
                                                                                : m_Channels.channels[channel];
        const bool isUV = (kUVMask & (1u << channel)) != 0;
        // Remembered before the mask test, so a texture set nobody asked for can still stand in
        // for a later one that is missing.
        if (isUV && own.dimension != 0)
            lastUV = own;
        if ((mask & (1u << channel)) == 0)
            continue;
        if (own.dimension != 0)
            out.channels[channel] = own;
        else if (isUV)
            out.channels[channel] = lastUV;
    }
    // The colour stream takes the first number after both layouts' streams.
    if (NeedsDefaultColorStream(mask, out.channels[VertexChannel::Color].dimension != 0))
        out.channels[VertexChannel::Color] =
            ChannelInfo{static_cast<uint8_t>(streamCount), 0, VertexComponentFormat::UNorm8, 4};
    return out;
}

bool NeedsDefaultColorStream(uint32_t requestedChannels, bool hasColor)
{
    return (requestedChannels & (1u << VertexChannel::Color)) != 0 &&
           (GetGraphicsCaps().requiredChannelMask & (1 << kShaderChannelColor)) != 0 && !hasColor;
}

VertexDeclaration* VertexLayout::GetVertexDeclaration(uint32_t requested, const VertexLayout* second)
{
    return GetGfxDevice().GetVertexDeclaration(BuildDeclarationLayout(RestrictRequestedChannels(requested), second));
}

VertexLayoutCache::~VertexLayoutCache()
{
    for (VertexLayout* layout : m_Layouts)
        delete layout;
}

VertexLayout* VertexLayoutCache::GetLayout(const ChannelLayout& channels)
{
    // The search also yields the insert position that keeps the vector sorted.
    auto at = std::lower_bound(m_Layouts.begin(), m_Layouts.end(), channels,
                               [](const VertexLayout* a, const ChannelLayout& b) { return LayoutBytesLess(a->GetChannels(), b); });
    if (at != m_Layouts.end() && memcmp(&(*at)->GetChannels(), &channels, sizeof(ChannelLayout)) == 0)
        return *at;
    // Ids start at 1, as the counter is raised before use.
    VertexLayout* layout = new VertexLayout(++m_Counter, channels);
    m_Layouts.insert(at, layout);
    return layout;
}

VertexLayout* VertexLayoutCache::GetLayoutForChannels(uint32_t channelMask)
{
    ChannelLayout channels;
    // Cleared first because GetLayout compares every byte of the struct.
    memset(&channels, 0, sizeof(channels));
    BuildSingleStreamLayout(channelMask, kDefaultChannelFormats, channels);
    return GetLayout(channels);
}

// Made on first use and kept for the process: layouts hand out pointers
// that renderers keep.
VertexLayoutCache& GetVertexLayoutCache()
{
    static VertexLayoutCache cache;
    return cache;
}
