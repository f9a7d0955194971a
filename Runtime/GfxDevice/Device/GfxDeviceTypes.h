#pragma once
#include <cstddef>
#include <cstdint>

// The records and enumerations that cross the graphics device interface.
// Every device, the batcher, immediate mode and the callers above share them.

// Renderer type a device reports.
enum GfxDeviceRenderer
{
    kGfxRendererNone = 0,       // a client without a real device
    kGfxRendererNull = 4,       // no device is made for it
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES30 = 11,
    kGfxRendererMetal = 16
};

// Rendering interface chosen by the platform before the device exists.
enum RenderingAPI
{
    kRenderingAPINone = 0,
    kRenderingAPIOpenGLES2 = 2,
    kRenderingAPIOpenGLES3 = 3,
    kRenderingAPIMetal = 4
};

enum CompareFunction
{
    kFuncDisabled = 0, // behaves as Always for depth and stencil and turns the depth test off
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

enum BlendMode
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendModeCount
};

// Values 5-20 are further operations that no device here supports.
enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpCount = 21
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap,
    kStencilOpCount
};

enum CullMode
{
    kCullUnknown = -1, // "no forced cull mode"
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2
};

// Colour write mask bits.
enum ColorWriteMask
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15
};

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip,
    kPrimitiveQuads,
    kPrimitiveLines,
    kPrimitiveLineStrip,
    kPrimitivePoints,
    kPrimitiveTypeCount
};

enum ShaderType // the program stage
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6
};

enum TextureDimension
{
    kTexDimUnknown = -1,
    kTexDimNone = 0,
    kTexDimAny = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimDeprecated = 5
};

enum ClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearDepthStencil = kGfxClearDepth | kGfxClearStencil,
    kGfxClearAll = kGfxClearColor | kGfxClearDepthStencil
};

enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTexCoord2,
    kShaderChannelTexCoord3,
    kShaderChannelTangent,
    kShaderChannelCount
};

// Vertex channel formats of a channel layout.
enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16,
    kChannelFormatByte,      // unsigned, normalised
    kChannelFormatSByte,
    kChannelFormatUInt32,
    kChannelFormatCount
};

enum GfxBufferUsage
{
    kGfxBufferUsageStatic = 0,
    kGfxBufferUsageDynamic = 1,
    kGfxBufferUsageStream = 2,
    kGfxBufferUsageTransformFeedback = 3
};

// Depth formats of render surfaces and the back buffer; a surface supports
// stencil when its code exceeds 1.
enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2
};

// Render-texture format codes.
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatA2R10G10B10 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGB64 = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatBGRA32 = 20,
    kRTFormatCount = 22
};

// Load and store actions of render surfaces.
enum RenderSurfaceAction
{
    kSurfaceActionKeep = 0,
    kSurfaceActionClear = 1,
    kSurfaceActionDontCare = 2 // contents not needed
};

// A device-independent texture handle; 0 is none.
struct TextureID
{
    uint32_t m_ID;

    TextureID() : m_ID(0) {}
    explicit TextureID(uint32_t id) : m_ID(id) {}
    bool IsValid() const { return m_ID != 0; }
    bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
    bool operator!=(const TextureID& o) const { return m_ID != o.m_ID; }
};

// Integer rectangle of viewports and scissors.
struct RectInt
{
    int x, y, width, height;

    RectInt() : x(0), y(0), width(0), height(0) {}
    RectInt(int inX, int inY, int inWidth, int inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}
    bool operator==(const RectInt& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const RectInt& o) const { return !(*this == o); }
};

// --- State descriptions ---------------------------------------------------------------
// Plain records, zero-filled before use: the devices intern them by comparing
// their bytes.

struct GfxBlendState // 12 bytes
{
    uint32_t renderTargetWriteMask; // low four bits: ColorWriteMask
    uint8_t srcBlend;               // BlendMode
    uint8_t dstBlend;
    uint8_t srcBlendAlpha;
    uint8_t dstBlendAlpha;
    uint8_t blendOp;                // BlendOp
    uint8_t blendOpAlpha;
    int8_t alphaTest;               // CompareFunction; 0 = no alpha test
    uint8_t flags;                  // passed through to the device
};
static_assert(sizeof(GfxBlendState) == 12, "the blend description is a 12-byte key");

struct GfxDepthState // 2 bytes
{
    uint8_t depthWrite; // bool
    int8_t depthFunc;   // CompareFunction
};
static_assert(sizeof(GfxDepthState) == 2, "the depth description is a 2-byte key");

struct GfxStencilState // 12 bytes
{
    uint8_t stencilEnable; // bool
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t padding;       // keeps the face records aligned; always 0
    uint8_t stencilFuncFront; // CompareFunction
    uint8_t stencilPassOpFront; // StencilOp
    uint8_t stencilFailOpFront;
    uint8_t stencilZFailOpFront;
    uint8_t stencilFuncBack;
    uint8_t stencilPassOpBack;
    uint8_t stencilFailOpBack;
    uint8_t stencilZFailOpBack;
};
static_assert(sizeof(GfxStencilState) == 12, "the stencil description is a 12-byte key");

struct GfxRasterState // 12 bytes
{
    int32_t cullMode;             // CullMode
    int32_t depthBias;            // constant units
    float slopeScaledDepthBias;
};
static_assert(sizeof(GfxRasterState) == 12, "the raster description is a 12-byte key");

// Zero-filled descriptions with the device defaults (write everything, no
// blending, depth test less-equal with writes, stencil off, cull back).
GfxBlendState MakeDefaultBlendState();
GfxDepthState MakeDefaultDepthState();
GfxStencilState MakeDefaultStencilState();
GfxRasterState MakeDefaultRasterState();

// Device state objects: a device hands out one per distinct description
// and callers compare them by identity. Devices derive their own records.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// Fog parameters of the fixed-function state.
struct GfxFogParams
{
    int32_t mode;     // 0 off, 1 linear, other positive values the exponential forms; -1 unknown
    float color[4];
    float start;
    float end;
    float density;
};

// A fixed-function light, in this field order.
struct GfxVertexLight
{
    float position[4];      // a directional light keeps its direction here
    float spotDirection[4];
    float color[4];
    float range;
    float quadAtten;        // attenuation factor
    float spotAngle;        // degrees; <= 0 for no spot
    int32_t type;           // 1 directional
};

enum GfxLightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2
};

// --- Vertex input ------------------------------------------------------------------------

// One vertex channel of a layout: stream, byte offset, VertexChannelFormat,
// dimension (0 = channel absent). 4 bytes.
struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;

    bool IsValid() const { return dimension != 0; }
    bool operator==(const ChannelInfo& o) const
    {
        return stream == o.stream && offset == o.offset && format == o.format && dimension == o.dimension;
    }
};
static_assert(sizeof(ChannelInfo) == 4, "a channel record is four bytes");

// Eight channels in shader-channel order; compared byte by byte. 32 bytes.
struct ChannelLayout
{
    ChannelInfo channels[kShaderChannelCount];
};
static_assert(sizeof(ChannelLayout) == 32, "a channel layout is 32 bytes");

// Bytes per component of each VertexChannelFormat.
int GetVertexChannelFormatSize(int format);

// Which vertex input each shader channel feeds for one pass. A new record
// binds nothing (both masks 0, every source 255).
struct VertexInputBindings
{
    enum { kInputCount = 28, kUnbound = 255 };

    uint32_t inputMask;   // bit t: vertex input t is bound
    uint32_t channelMask; // bit c: shader channel c is used
    uint8_t sourceChannels[kInputCount]; // source ShaderChannel per vertex input

    VertexInputBindings() { Reset(); }
    void Reset();
    void Bind(int channel, int input);
    void Unbind(int input);
    bool IsInputBound(int input) const { return input >= 0 && input < kInputCount && (inputMask & (1u << input)) != 0; }
    int GetSourceChannel(int input) const { return IsInputBound(input) ? sourceChannels[input] : -1; }
};
static_assert(sizeof(VertexInputBindings) == 36, "the channel assignment is 36 bytes");

// The vertex-input numbering programs use.
enum VertexInput
{
    kVertexInputVertex = 0,
    kVertexInputColor = 1,
    kVertexInputNormal = 2,
    kVertexInputTexCoord0 = 4,
    kVertexInputTexCoord1 = 5,
    kVertexInputTexCoord2 = 6,
    kVertexInputTexCoord3 = 7
};

// The semantic name of a shader channel in program text ("VERTEX", "NORMAL",
// ...), and back: letters a-z are upper-cased before comparing; -1 when no
// name matches.
const char* GetShaderChannelName(int channel);
int ShaderChannelFromName(const char* name);

// Number of set bits.
int CountBits(uint32_t value);

// --- Buffers and draw records -----------------------------------------------------------

class GfxDevice;

// A device buffer. The device links every buffer it makes into its list and
// unlinks it on delete. Indices are 16-bit unsigned.
class GfxBuffer
{
public:
    virtual ~GfxBuffer();

    size_t GetBufferSize() const { return m_BufferSize; }
    int GetUsage() const { return m_Usage; }
    int GetUpdateMode() const { return m_UpdateMode; }

    // The device's circular list of buffers.
    GfxBuffer* m_ListPrev;
    GfxBuffer* m_ListNext;

protected:
    GfxBuffer();
    void Unlink();
    friend class GfxDevice;

    size_t m_BufferSize; // bytes of the last update
    int m_Usage;         // GfxBufferUsage
    int m_UpdateMode;    // as given with the last update
};

class VertexBuffer : public GfxBuffer
{
public:
    // Replaces the storage with fresh storage of the same size (nothing here).
    virtual void Orphan() {}
};

class IndexBuffer : public GfxBuffer
{
public:
    virtual void Orphan() {}
};

// A vertex buffer and its stride.
struct VertexStreamSource
{
    VertexBuffer* buffer;
    uint32_t stride;
};

class VertexDeclaration;

// What a mesh gives the device to draw it: its index buffer (none when the
// mesh cannot be drawn), up to four vertex streams and their declaration.
struct MeshDrawBuffers
{
    enum { kMaxStreams = 4 };
    IndexBuffer* indexBuffer;
    VertexStreamSource streams[kMaxStreams];
    int streamCount;
    VertexDeclaration* declaration;
};

// One draw of DrawBuffers; six 32-bit fields.
struct DrawBuffersRange
{
    int32_t topology;        // GfxPrimitiveType
    uint32_t firstIndexByte; // byte offset into the index buffer
    uint32_t indexCount;
    uint32_t baseVertex;
    uint32_t firstVertex;
    uint32_t vertexCount;
};
static_assert(sizeof(DrawBuffersRange) == 24, "a draw range is six 32-bit fields");

// Primitives a topology draws from `count` indices (or vertices): / 3, - 2,
// / 4 x 2, / 2, - 1, or the count; 0 when too few.
int GetPrimitiveCount(int count, int topology);

// A device's vertex format for one channel layout.
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() {}
};

// A GPU skin pose buffer (transform-feedback skinning).
class GPUSkinPoseBuffer
{
public:
    virtual ~GPUSkinPoseBuffer() {}
    virtual int GetBoneCount() const = 0;
};

// --- Render surfaces and targets ------------------------------------------------------------

// Creation flags of render surfaces.
enum SurfaceCreateFlags
{
    kSurfaceCreateMipmap = 1 << 1,        // 0x02
    kSurfaceCreateSRGB = 1 << 2,
    kSurfaceCreateShadowmap = 1 << 3,
    kSurfaceCreateNeverUsed = 1 << 6,     // 0x40: a placeholder without storage
    kSurfaceCreateAutoGenMips = 1 << 7    // 0x80, with 0x02: generate mipmaps after rendering
};

// A device render surface (colour or depth buffer of a render texture or of
// the back buffer), owned by the device; the engine holds pointers to it.
// Devices derive their own records from it.
struct RenderSurfaceBase
{
    TextureID textureID;  // 0 for a surface without a texture
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t depth;        // volume depth
    int32_t dimension;    // TextureDimension
    int32_t format;       // RenderTextureFormat or DepthBufferFormat
    uint32_t flags;       // SurfaceCreateFlags
    uint8_t loadAction;   // RenderSurfaceAction; DiscardContents sets "don't care"
    uint8_t storeAction;
    bool colorSurface;
    bool backBuffer;      // never destroyed by DestroyRenderSurface
};
void InitRenderSurface(RenderSurfaceBase& surface);

// The render-target setup: twelve words the engine hands to SetRenderTargets,
// followed by the load and store action bytes of each surface.
struct RenderTargetSetup
{
    enum { kMaxColorSurfaces = 8 };

    RenderSurfaceBase* color[kMaxColorSurfaces];
    RenderSurfaceBase* depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t cubemapFace; // 0-5; other values are clamped
    uint32_t flags;      // the further word; not read by the devices here
    uint8_t colorLoadAction[kMaxColorSurfaces];
    uint8_t colorStoreAction[kMaxColorSurfaces];
    uint8_t depthLoadAction;
    uint8_t depthStoreAction;
    uint8_t padding[2];
};
// A zero-filled setup (no surfaces, count 0, face 0).
RenderTargetSetup MakeRenderTargetSetup();
// One colour surface (or none) and a depth surface, mip 0, all faces.
RenderTargetSetup MakeSurfacePairSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Whether the surfaces, count, mip level and face of two setups are equal
// (actions and the further word take no part).
bool SameRenderTargets(const RenderTargetSetup& a, const RenderTargetSetup& b);
