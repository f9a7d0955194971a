/*
 * Builds default state records, keeps the table that ties vertex inputs to shader channels, and
 * provides the small conversions and comparisons that devices and their callers share. The Make
 * functions zero a whole record before setting fields, so that records with equal fields also have
 * equal bytes. Buffers link themselves into a circular list that needs no null checks.
 */
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

#include <cstring>

GfxBlendState MakeDefaultBlendState()
{
    GfxBlendState state;
    memset(&state, 0, sizeof(state));
    state.renderTargetWriteMask = kColorWriteAll;
    // One and Zero with Add give source x 1 + destination x 0, so the new colour simply replaces
    // the old one.
    state.srcBlend = kBlendOne;
    state.dstBlend = kBlendZero;
    state.srcBlendAlpha = kBlendOne;
    state.dstBlendAlpha = kBlendZero;
    state.blendOp = kBlendOpAdd;
    state.blendOpAlpha = kBlendOpAdd;
    state.alphaTest = kFuncDisabled;
    return state;
}

GfxDepthState MakeDefaultDepthState()
{
    GfxDepthState state;
    memset(&state, 0, sizeof(state));
    state.depthWrite = 1;
    // Equal depth passes as well, so a later pass over the same geometry still draws.
    state.depthFunc = kFuncLEqual;
    return state;
}

GfxStencilState MakeDefaultStencilState()
{
    GfxStencilState state;
    memset(&state, 0, sizeof(state));
    // All eight stencil bits take part. The operations stay at 0, which is kStencilOpKeep, and the
    // test itself stays disabled.
    state.readMask = 255;
    state.writeMask = 255;
    state.stencilFuncFront = kFuncAlways;
    state.stencilFuncBack = kFuncAlways;
    return state;
}

GfxRasterState MakeDefaultRasterState()
{
    GfxRasterState state;
    memset(&state, 0, sizeof(state));
    state.cullMode = kCullBack;
    return state;
}

int GetVertexChannelFormatSize(int format)
{
    switch (format)
    {
        case kChannelFormatFloat: return 4;
        case kChannelFormatFloat16: return 2;
        case kChannelFormatByte: return 1;
        case kChannelFormatSByte: return 1;
        case kChannelFormatUInt32: return 4;
        // An unknown format has size 0. For known ones, the caller multiplies by the channel's
        // dimension: four Float16 components take 8 bytes.
        default: return 0;
    }
}

void VertexInputBindings::Reset()
{
    inputMask = 0;
    channelMask = 0;
    // Filling by bytes works because each entry is one byte and kUnbound, 255, fits in it.
    memset(sourceChannels, kUnbound, sizeof(sourceChannels));
}

void VertexInputBindings::Bind(int channel, int input)
{
    // The channel limit of 32 keeps the shift below within the 32-bit mask, as a larger shift is
    // undefined. Values out of range are ignored without a report.
    if (input < 0 || input >= kInputCount || channel < 0 || channel >= 32)
        return;
    // Bind(3, 4) stores 3 at entry 4, sets bit 4 of inputMask (16) and bit 3 of channelMask (8).
    sourceChannels[input] = static_cast<uint8_t>(channel);
    inputMask |= 1u << input;
    channelMask |= 1u << channel;
}

void VertexInputBindings::Unbind(int input)
{
    if (input < 0 || input >= kInputCount)
        return;
    // With the input's bit cleared, GetSourceChannel answers -1 for it.
    inputMask &= ~(1u << input);
    sourceChannels[input] = kUnbound;
}

namespace
{
// Indexed by ShaderChannel in both directions, so the order must follow that enumeration. The
// first texture coordinate has no digit.
const char* const kShaderChannelNames[kShaderChannelCount] = {
    "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
}

const char* GetShaderChannelName(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kShaderChannelNames[channel] : "";
}

int ShaderChannelFromName(const char* name)
{
    if (name == nullptr)
        return kShaderChannelNone;
    char upper[32];
    size_t length = strlen(name);
    // A name needs room for its terminator, so 31 characters is the longest accepted; anything
    // longer could not match the table anyway.
    if (length >= sizeof(upper))
        return kShaderChannelNone;
    // Runs up to and including the terminator, which strcmp needs in the copy. "texcoord1" becomes
    // "TEXCOORD1" and gives channel 4.
    for (size_t i = 0; i <= length; ++i)
    {
        const char c = name[i];
        upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (strcmp(upper, kShaderChannelNames[channel]) == 0)
            return channel;
    }
    return kShaderChannelNone;
}

int CountBits(uint32_t value)
{
    return __builtin_popcount(value);
}

// A new buffer is linked to itself, a circular list of one, so it can be unlinked or destroyed
// without ever having joined a device's list.
GfxBuffer::GfxBuffer()
    : m_ListPrev(this), m_ListNext(this), m_BufferSize(0), m_Usage(kGfxBufferUsageStatic), m_UpdateMode(0)
{
}

GfxBuffer::~GfxBuffer()
{
    Unlink();
}

void GfxBuffer::Unlink()
{
    // The neighbours are joined to each other before this buffer's own links are reset, as those
    // links are how they are found. Once self-linked, a second call, such as the destructor's,
    // only writes to this buffer.
    m_ListPrev->m_ListNext = m_ListNext;
    m_ListNext->m_ListPrev = m_ListPrev;
    m_ListPrev = this;
    m_ListNext = this;
}

int GetPrimitiveCount(int count, int topology)
{
    int primitives = 0;
    switch (topology)
    {
        case kPrimitiveTriangles: primitives = count / 3; break;
        case kPrimitiveTriangleStrip: primitives = count - 2; break;
        // Each quad counts as two triangles. Dividing first drops an incomplete quad: 10 indices
        // give 2 quads, so 4 primitives.
        case kPrimitiveQuads: primitives = count / 4 * 2; break;
        case kPrimitiveLines: primitives = count / 2; break;
        case kPrimitiveLineStrip: primitives = count - 1; break;
        case kPrimitivePoints: primitives = count; break;
        default: primitives = 0; break;
    }
    // Strips with too few indices come out negative, such as 1 - 2 = -1 for a triangle strip, and
    // are reported as 0.
    return primitives > 0 ? primitives : 0;
}

void InitRenderSurface(RenderSurfaceBase& surface)
{
    // Value-initialisation clears all fields, so what a reused record held before is lost,
    // including its texture handle and back-buffer flag.
    surface = RenderSurfaceBase();
    surface.samples = 1;
    surface.depth = 1;
    surface.dimension = kTexDim2D;
}

RenderTargetSetup MakeRenderTargetSetup()
{
    RenderTargetSetup setup;
    memset(&setup, 0, sizeof(setup));
    return setup;
}

RenderTargetSetup MakeSurfacePairSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = color;
    setup.depth = depth;
    // A depth-only setup has no colour surface and a count of 0.
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.cubemapFace = -1;
    return setup;
}

bool SameRenderTargets(const RenderTargetSetup& a, const RenderTargetSetup& b)
{
    if (a.colorCount != b.colorCount || a.depth != b.depth || a.mipLevel != b.mipLevel || a.cubemapFace != b.cubemapFace)
        return false;
    // Compares all eight slots, not just the first colorCount. Unused slots must therefore hold
    // equal values, which starting from MakeRenderTargetSetup ensures by making them null.
    for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
    {
        if (a.color[i] != b.color[i])
            return false;
    }
    return true;
}
