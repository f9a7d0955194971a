#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

// One distinct channel layout with a small id. Declarations come from the
// device's own cache, keyed by the output layout: a per-layout copy would
// keep pointers of a device that was replaced.
class VertexLayout
{
public:
    VertexLayout(uint32_t id, const ChannelLayout& channels);

    uint32_t GetId() const { return m_Id; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const ChannelLayout& GetChannels() const { return m_Channels; }
    // Largest stream of a present channel plus 1 (1 without channels).
    int GetStreamCount() const;
    VertexDeclaration* GetVertexDeclaration(uint32_t requestedChannels, const VertexLayout* second);
    // The output layout a declaration is made from (exposed for its callers' checks).
    ChannelLayout BuildDeclarationLayout(uint32_t restrictedChannels, const VertexLayout* second) const;
    uint32_t RestrictRequestedChannels(uint32_t requestedChannels) const;

private:
    uint32_t m_Id;
    uint32_t m_ChannelMask;
    ChannelLayout m_Channels;
};

// Every distinct layout once; entries live until shutdown, so pointers to
// them stay valid. Main thread only.
class VertexLayoutCache
{
public:
    ~VertexLayoutCache();
    VertexLayout* GetLayout(const ChannelLayout& channels);
    VertexLayout* GetLayoutForChannels(uint32_t channelMask);

private:
    std::vector<VertexLayout*> m_Layouts; // sorted by the bytes of their channel layout
    uint32_t m_Counter = 0;
};

VertexLayoutCache& GetVertexLayoutCache();

// A shader that wants colours on a device that always feeds them gets the
// device's white colour stream when the vertices carry none.
bool NeedsDefaultColorStream(uint32_t requestedChannels, bool hasColor);
