#pragma once
// The command stream between the device client (main thread) and the device
// worker: the ids, and one record per fixed payload. Writer and reader use the
// same records, so a payload cannot be written with one layout and read with
// another. The stream is a run of 32-bit cells; references and result
// addresses are pointers, two cells on this 64-bit host, kept at 4-byte
// alignment (records are packed to 4) and copied out with memcpy.
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum DeviceCommandId
{
    kGfxCmd_InvalidateState = 10001,
    kGfxCmd_SetMaxQueuedFrames = 10003,
    kGfxCmd_Clear = 10004,
    kGfxCmd_SetInvertCulling = 10005,
    kGfxCmd_SetForcedCullMode = 10006,
    kGfxCmd_SetInvertProjection = 10007,
    kGfxCmd_CreateBlendState = 10009,
    kGfxCmd_CreateDepthState = 10010,
    kGfxCmd_CreateStencilState = 10011,
    kGfxCmd_CreateRasterState = 10012,
    kGfxCmd_SetBlendState = 10013,
    kGfxCmd_SetDepthState = 10014,
    kGfxCmd_SetStencilState = 10015,
    kGfxCmd_SetRasterState = 10016,
    kGfxCmd_SetSRGBWrite = 10017,
    kGfxCmd_SetWorldMatrix = 10018,
    kGfxCmd_SetViewMatrix = 10019,
    kGfxCmd_SetProjectionMatrix = 10020,
    kGfxCmd_SetLODFade = 10021,
    kGfxCmd_SetLightmapScaleOffset = 10022,
    kGfxCmd_SetMirroredWinding = 10023,
    kGfxCmd_SetFixedFunctionLighting = 10024,
    kGfxCmd_SetMaterial = 10025,
    kGfxCmd_SetColor = 10026,
    kGfxCmd_SetViewport = 10027,
    kGfxCmd_SetScissorRect = 10028,
    kGfxCmd_DisableScissor = 10029,
    kGfxCmd_CreateTextureCombiners = 10030,
    kGfxCmd_DeleteTextureCombiners = 10031,
    kGfxCmd_SetTextureCombiners = 10032,
    kGfxCmd_SetTexture = 10033,
    kGfxCmd_SetTextureParams = 10034,
    kGfxCmd_SetShaderProperties = 10035,
    kGfxCmd_CreateGpuProgram = 10036,
    kGfxCmd_SetShaders = 10037,
    kGfxCmd_DestroyGpuProgramParameters = 10038,
    kGfxCmd_RegisterConstantBuffer = 10039,
    kGfxCmd_DisableLights = 10040,
    kGfxCmd_SetLight = 10041,
    kGfxCmd_SetAmbient = 10042,
    kGfxCmd_SetFog = 10043,
    kGfxCmd_DisableFog = 10044,
    kGfxCmd_WaitAllSkinningJobs = 10045,
    kGfxCmd_WaitSkinningJob = 10046,
    kGfxCmd_ScheduleSkinningJobs = 10047,
    kGfxCmd_BeginDynamicBatching = 10048,
    kGfxCmd_AddBatchStats = 10049,
    kGfxCmd_DynamicBatchMesh = 10050,
    kGfxCmd_DynamicBatchBillboards = 10051,
    kGfxCmd_DynamicBatchSprite = 10052,
    kGfxCmd_EndDynamicBatching = 10053,
    kGfxCmd_AddDrawCallStats = 10054,
    kGfxCmd_AddImmediateDrawStats = 10055,
    kGfxCmd_ReleaseSharedMeshData = 10056,
    kGfxCmd_ReleaseSharedTextureData = 10057,
    kGfxCmd_CreateGPUSkinPoseBuffer = 10058,
    kGfxCmd_DeleteGPUSkinPoseBuffer = 10059,
    kGfxCmd_UpdateSkinPoseBuffer = 10060,
    kGfxCmd_RunGpuSkinning = 10061,
    kGfxCmd_CreateRenderColorSurface = 10062,
    kGfxCmd_CreateRenderDepthSurface = 10063,
    kGfxCmd_DestroyRenderSurface = 10064,
    kGfxCmd_DiscardContents = 10065,
    kGfxCmd_SetRenderTargets = 10066,
    kGfxCmd_ResolveMultisampledColor = 10067,
    kGfxCmd_CopyDepthToTexture = 10068,
    kGfxCmd_SetSurfaceFlags = 10069,
    kGfxCmd_RegisterNativeTexture = 10070,
    kGfxCmd_UnregisterNativeTexture = 10071,
    kGfxCmd_UploadTexture2D = 10072,
    kGfxCmd_UploadTextureSubData2D = 10073,
    kGfxCmd_UploadTextureCube = 10074,
    kGfxCmd_UploadTexture3D = 10075,
    kGfxCmd_DeleteTexture = 10076,
    kGfxCmd_CreateSparseTexture = 10077,
    kGfxCmd_UploadSparseTextureTile = 10078,
    kGfxCmd_BeginFrame = 10079,
    kGfxCmd_EndFrame = 10080,
    kGfxCmd_PresentFrame = 10081,
    kGfxCmd_RecoverLostDevice = 10082,
    kGfxCmd_FinishRendering = 10083,
    kGfxCmd_PlaceCpuFence = 10084,
    kGfxCmd_ImmediateVertex = 10085,
    kGfxCmd_ImmediateNormal = 10086,
    kGfxCmd_ImmediateColor = 10087,
    kGfxCmd_ImmediateTexCoordAll = 10088,
    kGfxCmd_ImmediateTexCoord = 10089,
    kGfxCmd_ImmediateBegin = 10090,
    kGfxCmd_ImmediateEnd = 10091,
    kGfxCmd_CaptureScreenshot = 10092,
    kGfxCmd_ReadPixelsToImage = 10093,
    kGfxCmd_CopyTargetToSurface = 10094,
    kGfxCmd_SetFrameFlag = 10095,
    kGfxCmd_ResetFrameStats = 10096,
    kGfxCmd_BeginFrameStats = 10097,
    kGfxCmd_EndFrameStats = 10098,
    kGfxCmd_SaveStats = 10099,
    kGfxCmd_RestoreStats = 10100,
    kGfxCmd_SyncFrameStats = 10101,
    kGfxCmd_SetGlobalDepthBias = 10102,
    kGfxCmd_SetWireframe = 10104,
    kGfxCmd_Quit = 10105,
    kGfxCmd_CreateIndexBuffer = 10106,
    kGfxCmd_UpdateIndexBuffer = 10107,
    kGfxCmd_WriteIndexBuffer = 10108,
    kGfxCmd_DeleteIndexBuffer = 10109,
    kGfxCmd_CreateVertexBuffer = 10110,
    kGfxCmd_UpdateVertexBuffer = 10111,
    kGfxCmd_WriteVertexBuffer = 10112,
    kGfxCmd_DeleteVertexBuffer = 10113,
    kGfxCmd_GetVertexDeclaration = 10114,
    kGfxCmd_DrawBuffers = 10115,
    kGfxCmd_DynamicVBOChunk = 10116,
    kGfxCmd_DynamicVBODraw = 10117,
    kGfxCmd_CallDisplayList = 10118,
    kGfxCmd_EndDisplayList = 10119,
    kGfxCmd_AcquireOwnership = 10126,
    kGfxCmd_ReleaseOwnership = 10127,
    kGfxCmd_IssuePluginEvent = 10137,
    kGfxCmd_SetComputeBufferData = 10138,
    kGfxCmd_GetComputeBufferData = 10139,
    kGfxCmd_CopyComputeBufferCount = 10140,
    kGfxCmd_SetRandomWriteTargetTexture = 10141,
    kGfxCmd_SetRandomWriteTargetBuffer = 10142,
    kGfxCmd_ClearRandomWriteTargets = 10143,
    kGfxCmd_CreateComputeProgram = 10144,
    kGfxCmd_DestroyComputeProgram = 10145,
    kGfxCmd_CreateComputeConstantBuffers = 10146,
    kGfxCmd_DestroyComputeConstantBuffers = 10147,
    kGfxCmd_CreateComputeBuffer = 10148,
    kGfxCmd_DestroyComputeBuffer = 10149,
    kGfxCmd_UpdateComputeConstantBuffers = 10150,
    kGfxCmd_DispatchComputeProgramIndirect = 10151,
    kGfxCmd_UpdateComputeResources = 10152,
    kGfxCmd_DispatchComputeProgram = 10153,
    kGfxCmd_DrawWithoutVertices = 10154,
    kGfxCmd_DrawWithoutVerticesIndirect = 10155,
    kGfxCmd_SetStereoTarget = 10158,
    kGfxCmd_SetTextureName = 10159,
    kGfxCmd_SetRenderSurfaceName = 10160,
    kGfxCmd_SetIndexBufferName = 10161,
    kGfxCmd_SetVertexBufferName = 10162,
    kGfxCmd_SetGpuProgramName = 10163,
    kGfxCmd_SetActiveDisplay = 10164,

    kGfxCmdFirst = 10001,
    kGfxCmdLast = 10164
};

// Whether the worker handles `id`; every other value is reported as unhandled.
bool IsHandledDeviceCommand(int id);

// Data blocks larger than this travel in chunks of this many bytes.
enum { kGfxStreamChunkSize = 4096 };

// --- Payload records ---------------------------------------------------------------------------
// Sizes are pinned: a change here changes the stream for both sides at once.
#pragma pack(push, 4)

// One pointer-sized reference, in two cells.
struct GfxCmdRef
{
    const void* object;
};
static_assert(sizeof(GfxCmdRef) == 8, "a reference is two cells");

struct GfxCmdInt
{
    int32_t value;
};
// A bool in a cell; commands 10023, 10034 and 10061 read only its first byte.
struct GfxCmdBool
{
    uint8_t value;
    uint8_t padding[3];
};
static_assert(sizeof(GfxCmdBool) == 4, "a bool is one cell");
struct GfxCmdFloat
{
    float value;
};
struct GfxCmdFloat2
{
    float a, b;
};
struct GfxCmdFloat3
{
    float x, y, z;
};
struct GfxCmdFloat4
{
    float v[4];
};
static_assert(sizeof(GfxCmdFloat4) == 16, "a colour is 16 bytes");
struct GfxCmdInt2
{
    int32_t a, b;
};
struct GfxCmdInt3
{
    int32_t a, b, c;
};

struct GfxCmdClear // 28 bytes
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
static_assert(sizeof(GfxCmdClear) == 28, "clear payload");

struct GfxCmdSetStateRef // state record and its float or int argument
{
    const void* record;
    uint32_t argument; // alpha reference (float bits) or stencil reference
};
static_assert(sizeof(GfxCmdSetStateRef) == 12, "state payload");

struct GfxCmdFixedFunctionLighting
{
    uint8_t lighting;
    uint8_t separateSpecular;
    uint8_t padding[2];
    int32_t colorMaterial;
};

struct GfxCmdMaterial // 68 bytes
{
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
    float shininess;
};
static_assert(sizeof(GfxCmdMaterial) == 68, "material record");

struct GfxCmdCreateCombiners
{
    const void* record;
    int32_t count;
    uint32_t flags; // the operation's flag word
};
static_assert(sizeof(GfxCmdCreateCombiners) == 16, "combiner creation");

struct GfxCmdSetTexture // 24 bytes
{
    int32_t shaderType;
    int32_t unit;
    int32_t samplerUnit;
    uint32_t texture;
    int32_t dimension;
    float bias;
};
static_assert(sizeof(GfxCmdSetTexture) == 24, "texture binding payload");

struct GfxCmdTextureParams // 28 bytes
{
    uint32_t texture;
    int32_t dimension;
    int32_t filter;
    int32_t wrap;
    int32_t anisoLevel;
    uint8_t hasMipMap; // byte 20; 21-23 zero
    uint8_t padding[3];
    int32_t colorSpace;
};
static_assert(sizeof(GfxCmdTextureParams) == 28, "texture parameters");

struct GfxCmdCreateGpuProgram
{
    const char* text;       // the caller's zero-terminated text
    void* output;           // the caller's CreateGpuProgramOutput
    void* result;           // GpuProgram** of the waiting caller
};
static_assert(sizeof(GfxCmdCreateGpuProgram) == 24, "program creation");

struct GfxCmdSetShaders // header; value blocks of each stage with a size follow
{
    const void* programs[kShaderTypeCount];
    const void* params[kShaderTypeCount];
    int32_t sizes[kShaderTypeCount];
};
static_assert(sizeof(GfxCmdSetShaders) == 6 * 8 + 6 * 8 + 6 * 4, "shader header");

struct GfxCmdSetLight
{
    int32_t index;
    GfxVertexLight light;
};
static_assert(sizeof(GfxVertexLight) == 64 && sizeof(GfxCmdSetLight) == 68, "light payload");

static_assert(sizeof(GfxFogParams) == 32, "fog parameters");
struct GfxCmdFog // 32 bytes: mode, colour, then density, start, end as the fog parameters keep them
{
    int32_t mode;
    float color[4];
    float start;
    float end;
    float density;
};
static_assert(sizeof(GfxCmdFog) == 32, "fog record");

struct GfxCmdSkinJob // one job record of 10047
{
    uint32_t jobIndex;
    void** destinationAddress;
    const void* buffer; // ThreadedVertexBuffer
    uint32_t writeOffset;
    uint32_t writeSize;
};
static_assert(sizeof(GfxCmdSkinJob) == 28, "skinning job record");

struct GfxCmdScheduleSkinning
{
    const void* function;
    int32_t count;
};

struct GfxCmdBeginBatching
{
    VertexInputBindings bindings;
    uint32_t channelMask;
    uint32_t stride;
    const void* declaration; // ThreadedVertexDeclaration
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t topology;
};
static_assert(sizeof(GfxCmdBeginBatching) == 64, "batch begin");

struct GfxCmdBatchMesh
{
    Matrix4x4f matrix;
    const void* streams[4];
    uint32_t strides[4];
    ChannelLayout layout;
    uint32_t firstVertex;
    uint32_t vertexCount;
    const uint16_t* indices; // caller's memory
    uint32_t indexCount;
    int32_t flags;
};
static_assert(sizeof(GfxCmdBatchMesh) == 64 + 32 + 16 + 32 + 8 + 8 + 8, "batched mesh");

// Followed by the items (one reference each) and the templates (one cell
// each): the caller reuses both arrays before the worker replays them.
struct GfxCmdBatchBillboards
{
    int32_t itemCount;
    int32_t count;
    const void* writer;
};
static_assert(sizeof(GfxCmdBatchBillboards) == 16, "billboards");

struct GfxCmdBatchSprite
{
    Matrix4x4f matrix;
    const void* vertices; // caller's memory
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
    uint32_t color;
};
static_assert(sizeof(GfxCmdBatchSprite) == 92, "sprite");

struct GfxCmdPoseUpdate
{
    const void* buffer;
    int32_t boneCount;
};

struct GfxCmdGpuSkinning // 52 bytes
{
    const void* source;      // ThreadedVertexBuffer
    uint32_t sourceStride;
    const void* boneInfo;    // ThreadedVertexBuffer
    const void* pose;        // ThreadedGPUSkinPoseBuffer
    const void* destination; // ThreadedVertexBuffer
    int32_t vertexCount;
    int32_t bonesPerVertex;
    uint32_t channelMask;
    GfxCmdBool runNow;
};
static_assert(sizeof(GfxCmdGpuSkinning) == 52, "skinning record");

struct GfxCmdCreateColorSurface
{
    const void* record;
    uint32_t texture;
    int32_t width, height, samples, depth, dimension, format;
    uint32_t flags;
};
static_assert(sizeof(GfxCmdCreateColorSurface) == 40, "colour surface creation");

struct GfxCmdCreateDepthSurface
{
    const void* record;
    uint32_t texture;
    int32_t width, height, samples, dimension, depthFormat;
    uint32_t flags;
};
static_assert(sizeof(GfxCmdCreateDepthSurface) == 36, "depth surface creation");

struct GfxCmdSurfacePair
{
    const void* first;
    const void* second;
};

struct GfxCmdSurfaceFlags
{
    const void* record;
    uint32_t flags;
    uint32_t keepFlags;
};

// The render-target setup travels as the engine's own record: surface
// references (client records), count, mip, face, the further word, actions.
static_assert(sizeof(RenderTargetSetup) == 112, "render-target setup");

struct GfxCmdNativeTexture
{
    uint32_t texture;
    intptr_t nativeTexture;
    uint32_t zero;
};
static_assert(sizeof(GfxCmdNativeTexture) == 16, "native texture");

struct GfxCmdUpload2D
{
    uint32_t texture;
    int32_t dimension;
    uint32_t dataSize;
    int32_t width, height, format, mipCount;
    uint32_t uploadFlags;
    int32_t usage, colorSpace;
};
static_assert(sizeof(GfxCmdUpload2D) == 40, "2D upload");

struct GfxCmdUploadSubData
{
    uint32_t texture;
    uint32_t dataSize;
    int32_t mipLevel, x, y, width, height, format, colorSpace;
};
static_assert(sizeof(GfxCmdUploadSubData) == 36, "sub-image upload");

struct GfxCmdUploadCube
{
    uint32_t texture;
    uint32_t dataSize;
    uint32_t faceDataSize;
    int32_t size, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};
static_assert(sizeof(GfxCmdUploadCube) == 32, "cube upload");

struct GfxCmdUpload3D
{
    uint32_t texture;
    uint32_t dataSize;
    int32_t width, height, depth, format, mipCount;
    uint32_t uploadFlags;
};
static_assert(sizeof(GfxCmdUpload3D) == 32, "volume upload");

struct GfxCmdSparseTexture
{
    uint32_t texture;
    int32_t width, height, format, mipCount, colorSpace;
    void* result; // SparseTextureTileSize of the waiting caller
};
static_assert(sizeof(GfxCmdSparseTexture) == 32, "sparse texture");

struct GfxCmdSparseTile
{
    uint32_t texture;
    int32_t tileX, tileY, mip;
    uint32_t dataSize;
    int32_t rowPitch;
    uint32_t hasData; // 1: a data block of dataSize follows
};
static_assert(sizeof(GfxCmdSparseTile) == 28, "sparse tile");

// The record a present may carry; the engine's callers pass none.
struct GfxPresentRecordData
{
    uint32_t words[9];
};
static_assert(sizeof(GfxPresentRecordData) == 36, "present record");

struct GfxCmdPresent
{
    uint8_t signalRequest; // bit 0
    uint8_t hasRecord;     // bit 0
    uint8_t padding[2];
    int32_t frameCounter;
};

struct GfxCmdImmediateTexCoord
{
    int32_t unit;
    float x, y, z;
};

struct GfxCmdImmediateBegin
{
    int32_t topology;
    int32_t hasLayout; // 1: the 36-byte bindings follow
};

struct GfxCmdScreenshot
{
    int32_t x, y, width, height;
    uint8_t* destination;
    bool* result;
};
static_assert(sizeof(GfxCmdScreenshot) == 32, "screenshot");

struct GfxCmdReadPixels
{
    void* image;
    int32_t x, y, width, height, destX, destY;
    bool* result;
};
static_assert(sizeof(GfxCmdReadPixels) == 40, "read pixels");

struct GfxCmdCopyTarget
{
    const void* color;
    const void* depth;
    int32_t x, y, width, height;
};
static_assert(sizeof(GfxCmdCopyTarget) == 32, "copy target");

struct GfxCmdUpdateBuffer // 10107, 10111
{
    const void* buffer;
    int32_t usage;
    int32_t mode;
    uint32_t size;
    uint32_t flags;
    int32_t hasData;
};
static_assert(sizeof(GfxCmdUpdateBuffer) == 28, "buffer update");

struct GfxCmdWriteBuffer // 10108, 10112
{
    const void* buffer;
    uint32_t offset;
    uint32_t size;
};
static_assert(sizeof(GfxCmdWriteBuffer) == 16, "buffer write");

struct GfxCmdVertexDeclaration
{
    const void* declaration;
    ChannelLayout layout;
};
static_assert(sizeof(GfxCmdVertexDeclaration) == 40, "declaration");

struct GfxCmdDrawBuffersHeader
{
    const void* indexBuffer; // ThreadedIndexBuffer or none
    int32_t streamCount;
    int32_t rangeCount;
    const void* declaration; // ThreadedVertexDeclaration
    VertexInputBindings bindings;
};
static_assert(sizeof(GfxCmdDrawBuffersHeader) == 60, "draw header");

struct GfxCmdDrawStream
{
    const void* buffer; // ThreadedVertexBuffer
    uint32_t stride;
};
static_assert(sizeof(GfxCmdDrawStream) == 12, "draw stream");

struct GfxCmdDynamicChunk
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t topology;
};

struct GfxCmdDynamicDraw
{
    VertexInputBindings bindings;
    const void* declaration;
};
static_assert(sizeof(GfxCmdDynamicDraw) == 44, "dynamic draw");

struct GfxCmdComputeData
{
    uint32_t id;
    uint32_t size;
};

struct GfxCmdComputeRead
{
    uint32_t id;
    uint32_t size;
    void* destination;
};

struct GfxCmdRandomWriteTexture
{
    int32_t index;
    const void* surface;
};

struct GfxCmdComputeProgram
{
    void* handle; // client cell holding the program
    uint32_t codeSize;
};

struct GfxCmdCreateComputeBuffer
{
    uint32_t id;
    uint32_t count;
    uint32_t stride;
    uint32_t type;
};

struct GfxCmdComputeResources
{
    int32_t textureCount;
    const void* textures; // caller's memory
    const void* samplers;
    int32_t bufferCount;
    const void* buffers;
};

struct GfxCmdDispatch
{
    intptr_t program;
    int32_t x, y, z;
};
static_assert(sizeof(GfxCmdDispatch) == 20, "dispatch");

#pragma pack(pop)

inline GfxCmdFog FogRecordFrom(const GfxFogParams& fog)
{
    GfxCmdFog record = {fog.mode, {fog.color[0], fog.color[1], fog.color[2], fog.color[3]}, fog.start, fog.end, fog.density};
    return record;
}

inline GfxFogParams FogParamsFrom(const GfxCmdFog& record)
{
    GfxFogParams fog;
    fog.mode = record.mode;
    memcpy(fog.color, record.color, sizeof(fog.color));
    fog.start = record.start;
    fog.end = record.end;
    fog.density = record.density;
    return fog;
}

// Pads a byte count to whole cells.
inline uint32_t GfxCmdCellAlign(uint32_t size)
{
    return (size + 3u) & ~3u;
}
