/*
 * Gives the recording Metal layer its vocabulary: fixed-width enumerations, plain records for
 * regions, viewports and colours, and declarations of the pixel-format, naming and error-reporting
 * helpers. Format code starts from a pixel format, obtains its block layout, and from that come
 * image sizes and buffer steps. The enumerations are unscoped and 32 bits wide, so their values
 * convert to integers without a cast, but going back needs one. Several have gaps in their
 * numbering, so a value is not always a dense table index.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Enumerations and small records of our recording Metal layer. Values follow
// the published Metal interface so that logged numbers read the same.

enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatR16Float = 25,
    MTLPixelFormatRG8Unorm = 30,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatBGR5A1Unorm = 43,
    MTLPixelFormatR32Float = 55,
    MTLPixelFormatRG16Float = 65,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatR32Uint = 53,
    MTLPixelFormatR32Sint = 54,
    MTLPixelFormatRGB10A2Unorm = 90,
    MTLPixelFormatRG32Uint = 103,
    MTLPixelFormatRG32Sint = 104,
    MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA32Uint = 123,
    MTLPixelFormatRGBA32Sint = 124,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatPVRTC_RGB_2BPP = 160,
    MTLPixelFormatPVRTC_RGB_4BPP = 162,
    MTLPixelFormatPVRTC_RGBA_2BPP = 164,
    MTLPixelFormatPVRTC_RGBA_4BPP = 166,
    MTLPixelFormatEAC_R11Unorm = 170,
    MTLPixelFormatEAC_R11Snorm = 172,
    MTLPixelFormatEAC_RG11Unorm = 174,
    MTLPixelFormatEAC_RG11Snorm = 176,
    MTLPixelFormatEAC_RGBA8 = 178,
    MTLPixelFormatETC2_RGB8 = 180,
    MTLPixelFormatETC2_RGB8A1 = 182,
    MTLPixelFormatASTC_4x4_LDR = 204,
    MTLPixelFormatASTC_5x5_LDR = 206,
    MTLPixelFormatASTC_6x6_LDR = 208,
    MTLPixelFormatASTC_8x8_LDR = 210,
    MTLPixelFormatASTC_10x10_LDR = 216,
    MTLPixelFormatASTC_12x12_LDR = 218,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
    MTLPixelFormatDepth32Float_Stencil8 = 260
};

// Block size and bytes of a format (1x1 blocks for plain formats); false
// for formats the layer does not know.
struct MTLPixelFormatInfo
{
    // For a plain format bytesPerBlock is the size of one pixel. For a block format, sizes count
    // whole blocks: a 10x10 image in 4x4 blocks of 16 bytes takes 3x3 blocks, 144 bytes.
    int blockWidth;
    int blockHeight;
    int bytesPerBlock;
    bool compressed;
};
// The description comes back through info, so test the result before dividing by its block size.
bool MTLGetPixelFormatInfo(MTLPixelFormat format, MTLPixelFormatInfo& info);
// Bytes of one image of the format (rounded up to whole blocks); 0 when unknown.
size_t MTLImageBytes(MTLPixelFormat format, int width, int height);
// One pixel of an uncompressed colour, depth or stencil format to and from
// RGBA floats (depth and stencil in the first component); false otherwise.
bool MTLDecodePixel(MTLPixelFormat format, const uint8_t* pixel, float rgba[4]);
// No length is passed, so pixel must have room for a whole pixel of the format: 16 bytes for
// MTLPixelFormatRGBA32Float.
bool MTLEncodePixel(MTLPixelFormat format, const float rgba[4], uint8_t* pixel);

enum MTLTextureType : uint32_t
{
    MTLTextureType1D = 0,
    MTLTextureType1DArray = 1,
    MTLTextureType2D = 2,
    MTLTextureType2DArray = 3,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureType3D = 7
};

// Zero is DontCare, so a zero-filled attachment description gives up the earlier contents; keeping
// them takes an explicit Load.
enum MTLLoadAction : uint32_t { MTLLoadActionDontCare = 0, MTLLoadActionLoad = 1, MTLLoadActionClear = 2 };
enum MTLStoreAction : uint32_t { MTLStoreActionDontCare = 0, MTLStoreActionStore = 1, MTLStoreActionMultisampleResolve = 2 };

// There is no triangle fan or line loop; such geometry has to be rewritten as lists or strips. A
// strip of n vertices gives n - 2 triangles, a list n / 3.
enum MTLPrimitiveType : uint32_t
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    MTLPrimitiveTypeTriangleStrip = 4
};
// The value is not the index size; 2 << value gives the bytes, 2 for UInt16 and 4 for UInt32.
enum MTLIndexType : uint32_t { MTLIndexTypeUInt16 = 0, MTLIndexTypeUInt32 = 1 };

// The values work as a bit set: 1 passes less, 2 equal, 4 greater. LessEqual is 1 | 2 = 3,
// NotEqual 1 | 4 = 5 and Always all three, 7.
enum MTLCompareFunction : uint32_t
{
    MTLCompareFunctionNever = 0,
    MTLCompareFunctionLess = 1,
    MTLCompareFunctionEqual = 2,
    MTLCompareFunctionLessEqual = 3,
    MTLCompareFunctionGreater = 4,
    MTLCompareFunctionNotEqual = 5,
    MTLCompareFunctionGreaterEqual = 6,
    MTLCompareFunctionAlways = 7
};
// Clamp and wrap differ at the ends of the range: incrementing an 8-bit 255 stays at 255 with
// clamp and becomes 0 with wrap.
enum MTLStencilOperation : uint32_t
{
    MTLStencilOperationKeep = 0,
    MTLStencilOperationZero = 1,
    MTLStencilOperationReplace = 2,
    MTLStencilOperationIncrementClamp = 3,
    MTLStencilOperationDecrementClamp = 4,
    MTLStencilOperationInvert = 5,
    MTLStencilOperationIncrementWrap = 6,
    MTLStencilOperationDecrementWrap = 7
};
// From 2 to 9 the factors come in pairs, the even value plain and the next odd one its one-minus
// form.
enum MTLBlendFactor : uint32_t
{
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne = 1,
    MTLBlendFactorSourceColor = 2,
    MTLBlendFactorOneMinusSourceColor = 3,
    MTLBlendFactorSourceAlpha = 4,
    MTLBlendFactorOneMinusSourceAlpha = 5,
    MTLBlendFactorDestinationColor = 6,
    MTLBlendFactorOneMinusDestinationColor = 7,
    MTLBlendFactorDestinationAlpha = 8,
    MTLBlendFactorOneMinusDestinationAlpha = 9,
    MTLBlendFactorSourceAlphaSaturated = 10
};
// Subtract is source minus destination and ReverseSubtract the opposite; Min and Max ignore the
// blend factors.
enum MTLBlendOperation : uint32_t
{
    MTLBlendOperationAdd = 0,
    MTLBlendOperationSubtract = 1,
    MTLBlendOperationReverseSubtract = 2,
    MTLBlendOperationMin = 3,
    MTLBlendOperationMax = 4
};
// Red is the highest bit and alpha the lowest, so a mask with red in bit 0 must be remapped bit by
// bit, not cast: red and green together are 8 | 4 = 12.
enum MTLColorWriteMask : uint32_t
{
    MTLColorWriteMaskNone = 0,
    MTLColorWriteMaskAlpha = 1,
    MTLColorWriteMaskBlue = 2,
    MTLColorWriteMaskGreen = 4,
    MTLColorWriteMaskRed = 8,
    MTLColorWriteMaskAll = 15
};
enum MTLCullMode : uint32_t { MTLCullModeNone = 0, MTLCullModeFront = 1, MTLCullModeBack = 2 };
// Zero is clockwise, the opposite of OpenGL's default front face.
enum MTLWinding : uint32_t { MTLWindingClockwise = 0, MTLWindingCounterClockwise = 1 };
enum MTLTriangleFillMode : uint32_t { MTLTriangleFillModeFill = 0, MTLTriangleFillModeLines = 1 };

enum MTLVertexFormat : uint32_t
{
    MTLVertexFormatInvalid = 0,
    MTLVertexFormatUChar2 = 1,
    MTLVertexFormatUChar3 = 2,
    MTLVertexFormatUChar4 = 3,
    MTLVertexFormatUChar4Normalized = 9,
    MTLVertexFormatHalf2 = 25,
    MTLVertexFormatHalf3 = 26,
    MTLVertexFormatHalf4 = 27,
    MTLVertexFormatFloat = 28,
    MTLVertexFormatFloat2 = 29,
    MTLVertexFormatFloat3 = 30,
    MTLVertexFormatFloat4 = 31
};
enum MTLVertexStepFunction : uint32_t { MTLVertexStepFunctionConstant = 0, MTLVertexStepFunctionPerVertex = 1 };

enum MTLSamplerMinMagFilter : uint32_t { MTLSamplerMinMagFilterNearest = 0, MTLSamplerMinMagFilterLinear = 1 };
enum MTLSamplerMipFilter : uint32_t
{
    MTLSamplerMipFilterNotMipmapped = 0,
    MTLSamplerMipFilterNearest = 1,
    MTLSamplerMipFilterLinear = 2
};
enum MTLSamplerAddressMode : uint32_t
{
    MTLSamplerAddressModeClampToEdge = 0,
    MTLSamplerAddressModeMirrorClampToEdge = 1,
    MTLSamplerAddressModeRepeat = 2,
    MTLSamplerAddressModeMirrorRepeat = 3
};

// The values rise along a buffer's life, with gaps, so progress can be tested by order as well as
// by equality.
enum MTLCommandBufferStatus : uint32_t
{
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusCompleted = 4
};

// The fields are signed, so a difference that drops below zero stays negative instead of wrapping
// to a huge size.
struct MTLOrigin { int x, y, z; };
struct MTLSize { int width, height, depth; };
struct MTLRegion { MTLOrigin origin; MTLSize size; };
struct MTLClearColor { double red, green, blue, alpha; };
struct MTLViewport { double originX, originY, width, height, znear, zfar; };
struct MTLScissorRect { int x, y, width, height; };

// Depth is 1 because a 2D region is one slice deep; a depth of 0 would describe an empty region.
inline MTLRegion MTLRegionMake2D(int x, int y, int width, int height)
{
    return MTLRegion{{x, y, 0}, {width, height, 1}};
}

// Names of the enumerators the log writes.
const char* MTLLoadActionName(MTLLoadAction action);
const char* MTLStoreActionName(MTLStoreAction action);
const char* MTLPrimitiveTypeName(MTLPrimitiveType type);

// Reports a misuse of the layer (what the platform's validation would catch).
void MTLReportError(const std::string& message);
