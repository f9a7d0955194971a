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
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

// The ids, from the table.
enum DeviceCommandId
{
#define GFX_COMMAND(name, id, payload, flags, ...) kGfxCmd_##name = id,
#define GFX_COMMAND_DECODED(name, id, payload, flags) kGfxCmd_##name = id,
#include "Runtime/GfxDeviceThreaded/DeviceCommands.def"
#undef GFX_COMMAND
#undef GFX_COMMAND_DECODED

    kGfxCmdFirst = 10001,
    kGfxCmdLast = 10164
};

// A table row's flags.
enum
{
    kGfxCmdReleases = 1, // the reader gives the ring's space back after it
    kGfxCmdEndsRun = 2   // it changes the stream read, the playback depth or the quit flag
};

// Whether the worker handles `id` (it has a row); every other value is reported as unhandled.
bool IsHandledDeviceCommand(int id);

// The payload record and flags of each row, for the typed writes.
template <int Id>
struct GfxCommandTraits;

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

// The payload of a command with none.
struct GfxCmdNone
{
};

#define GFX_COMMAND(name, id, payloadType, commandFlags, ...)                                                             \
    template <>                                                                                                            \
    struct GfxCommandTraits<id>                                                                                            \
    {                                                                                                                      \
        typedef payloadType Payload;                                                                                       \
        enum { flags = commandFlags };                                                                                     \
    };
#define GFX_COMMAND_DECODED(name, id, payloadType, commandFlags) GFX_COMMAND(name, id, payloadType, commandFlags)
#include "Runtime/GfxDeviceThreaded/DeviceCommands.def"
#undef GFX_COMMAND
#undef GFX_COMMAND_DECODED

// Whether the reader gives space back after `id`. Asked after every command
// of a threaded run: inline, not a call.
inline bool ReleasesReadsAfter(int id)
{
    switch (id)
    {
#define GFX_COMMAND(name, id, payload, flags, ...)                                                                        \
    case id: return ((flags) & kGfxCmdReleases) != 0;
#define GFX_COMMAND_DECODED(name, id, payload, flags) GFX_COMMAND(name, id, payload, flags)
#include "Runtime/GfxDeviceThreaded/DeviceCommands.def"
#undef GFX_COMMAND
#undef GFX_COMMAND_DECODED
        default: return false;
    }
}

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
