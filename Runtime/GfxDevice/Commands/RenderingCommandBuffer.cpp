/*
 * Records rendering commands as a packed byte stream and later replays it against the graphics
 * device. The recording methods reserve a record and write plain values and instance IDs into it;
 * no engine object is looked up until execution. Execute walks the stream from the start and sends
 * each record to one handler, which must read the fields in the order the recorder wrote them and
 * report the same length, or the walk loses its place. Temporary textures made during a run stay
 * in the buffer's table, where later commands find them by name, until a release command or
 * ReleaseTemporaries gives them back. The per-camera lists at the end hold counted references to
 * buffers and run them event by event.
 */
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"

namespace
{
enum
{
    // Bytes allocated by the constructor, so m_Data points to a block before the first record is
    // written.
    kCommandBufferInitialCapacity = 256,
    // Smallest step by which the block grows; a record that needs more gets exactly what it needs.
    kCommandBufferGrowth = 8192,
    kBuiltinTargetLast = 13
};

// Record sizes after the 4-byte id.
enum
{
    // Two ints and two 16-bit values: 4 + 4 + 2 + 2 = 12. The sizes in this list are multiples of
    // 4, which keeps the next id aligned without padding.
    kDrawRendererBytes = 12,
    // Matrix 64, two IDs 8, submesh and pass 4, two counts 8: 84. The property descriptions and
    // values, if there are any, follow these bytes.
    kDrawMeshFixedBytes = 84,
    kSetRenderTargetBytes = 12,
    // Count 4, three arrays of eight ints 96, depth identifier 12: 112. The size is the same for
    // one colour target as for eight.
    kSetRenderTargetsBytes = 112,
    // Two identifiers 24, material ID 4, 16-bit pass 2: 30 bytes used, rounded up to 32.
    kBlitBytes = 32,
    kClearRenderTargetBytes = 28,
    kGetTemporaryRTBytes = 32,
    kReleaseTemporaryRTBytes = 4,
    kSetGlobalFloatBytes = 8,
    kSetGlobalVectorBytes = 20,
    kSetGlobalMatrixBytes = 68,
    kSetGlobalTextureBytes = 16
};

// Copies with memcpy, so `at` needs no alignment for T, and moves `at` past the value. It does no
// bounds check: the caller must already know that the bytes lie inside the stream.
template<class T>
T ReadCommandValue(const uint8_t*& at)
{
    T value;
    memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

// Reads the three ints in the order in which the struct lays them out, because the recorder copies
// the identifier as one 12-byte block.
RenderTargetIdentifier ReadCommandIdentifier(const uint8_t*& at)
{
    RenderTargetIdentifier id;
    id.instanceID = ReadCommandValue<int32_t>(at);
    id.type = ReadCommandValue<int32_t>(at);
    id.nameID = ReadCommandValue<int32_t>(at);
    return id;
}

// Asks the renderer services first and falls back to the general object table. ID 0 skips the
// fallback and gives null, which makes DrawRenderer skip the draw.
Object* FindCommandRenderer(int instanceID)
{
    if (Object* renderer = GetRendererServices().FindRendererByInstanceID(instanceID))
        return renderer;
    return instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
}

// ID 0 stands for no object and gives null without a lookup. Callers must handle null, since an
// object may have gone between recording and execution.
Object* DereferenceCommandObject(int instanceID)
{
    return instanceID != 0 ? DereferenceInstanceID(instanceID, kDereferenceMainThread) : nullptr;
}

// Depth bits to the depth format: 0 none, 1 up to 16 bits, 2 more.
int DepthFormatFromBits(int depthBits)
{
    return depthBits <= 0 ? 0 : depthBits <= 16 ? 1 : 2;
}
}

// The count starts at 1: the creator owns the first reference and gives it up with Release, not
// with delete, as the destructor is private.
RenderingCommandBuffer::RenderingCommandBuffer()
    : m_Data(nullptr), m_Capacity(0), m_Size(0), m_Temporaries(kMemGfxDevice), m_Name("Unnamed command buffer"), m_RefCount(1)
{
    m_Data = static_cast<uint8_t*>(ORVIX_MALLOC_ALIGNED(kMemGfxDevice, kCommandBufferInitialCapacity, 64));
    m_Capacity = kCommandBufferInitialCapacity;
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ORVIX_FREE(kMemGfxDevice, m_Data);
}

void RenderingCommandBuffer::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference. As the step is atomic, just one caller can see that value. The buffer must not be
    // used after a Release that may have been the last.
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

// Appends the id and room for the record, and returns the address just past the id. m_Size already
// includes the whole record on return, so the caller has to fill it. The pointer holds only until
// the next Reserve, which may move the block.
uint8_t* RenderingCommandBuffer::Reserve(int commandID, size_t recordBytes)
{
    // Rounds up to a multiple of 4, as Execute does before it reads an id. With m_Size 18 the id
    // goes to 20; with m_Size 20 it stays at 20.
    const size_t start = (m_Size + 3) & ~size_t(3);
    const size_t end = start + 4 + recordBytes;
    if (end > m_Capacity)
    {
        // For a capacity of 256 and an end of 300, need is 44 and the block grows to 256 + 8192 =
        // 8448. For an end of 10256, need is 10000, which is above the step, so it grows to 10256.
        // Either way the new record fits.
        const size_t need = end - m_Capacity;
        const size_t grown = m_Capacity + (need > kCommandBufferGrowth ? need : size_t(kCommandBufferGrowth));
        uint8_t* data = static_cast<uint8_t*>(ORVIX_MALLOC_ALIGNED(kMemGfxDevice, grown, 64));
        // Only the m_Size bytes in use are copied, and the old block is freed after the copy.
        memcpy(data, m_Data, m_Size);
        ORVIX_FREE(kMemGfxDevice, m_Data);
        m_Data = data;
        m_Capacity = grown;
    }
    // Zeroes the alignment gap, so the skipped bytes have a defined value.
    memset(m_Data + m_Size, 0, start - m_Size);
    const int32_t id = commandID;
    memcpy(m_Data + start, &id, 4);
    m_Size = end;
    return m_Data + start + 4;
}

// Counterpart of ReadCommandValue. T is mostly spelled out at the call so that the stored width is
// fixed by the record layout and not by the type of the argument.
template<class T>
void RenderingCommandBuffer::Write(uint8_t*& at, const T& value)
{
    memcpy(at, &value, sizeof(T));
    at += sizeof(T);
}

// Submesh and pass are stored in 16 bits and must fit into -32768..32767. A pass of -1, meaning
// all passes, survives because the handler reads it back as a signed 16-bit value.
void RenderingCommandBuffer::DrawRenderer(int rendererID, int materialID, int submesh, int pass)
{
    uint8_t* at = Reserve(kRenderCommandDrawRenderer, kDrawRendererBytes);
    Write<int32_t>(at, rendererID);
    Write<int32_t>(at, materialID);
    Write<int16_t>(at, static_cast<int16_t>(submesh));
    Write<int16_t>(at, static_cast<int16_t>(pass));
}

// Copies the property block into the stream, so the caller may change or destroy it once this
// returns. A null block counts as zero properties.
void RenderingCommandBuffer::DrawMesh(const Matrix4x4f& matrix, int meshID, int materialID, int submesh, int pass,
                                      const MaterialPropertyBlock* properties)
{
    const int propertyCount = properties != nullptr ? properties->GetPropertyCount() : 0;
    const int valueCount = properties != nullptr ? static_cast<int>(properties->GetValues().size()) : 0;
    // The arrays are written only if both counts are above zero, yet the counts are stored as they
    // are. The handler works out the same condition from the stored counts to find the record's
    // length, so the two tests must stay alike.
    const bool withBlock = propertyCount > 0 && valueCount > 0;
    const size_t extra = withBlock ? size_t(propertyCount) * sizeof(MaterialPropertyDesc) + size_t(valueCount) * 4 : 0;
    uint8_t* at = Reserve(kRenderCommandDrawMesh, kDrawMeshFixedBytes + extra);
    memcpy(at, matrix.GetPtr(), 64);
    at += 64;
    Write<int32_t>(at, meshID);
    Write<int32_t>(at, materialID);
    Write<int16_t>(at, static_cast<int16_t>(submesh));
    Write<int16_t>(at, static_cast<int16_t>(pass));
    Write<int32_t>(at, propertyCount);
    Write<int32_t>(at, valueCount);
    if (withBlock)
    {
        memcpy(at, properties->GetDescs().data(), size_t(propertyCount) * sizeof(MaterialPropertyDesc));
        at += size_t(propertyCount) * sizeof(MaterialPropertyDesc);
        memcpy(at, properties->GetValues().data(), size_t(valueCount) * 4);
    }
}

void RenderingCommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target)
{
    uint8_t* at = Reserve(kRenderCommandSetRenderTarget, kSetRenderTargetBytes);
    Write(at, target);
}

// Goes through the multi-target record with one colour, because the short single-target record has
// no room for a depth identifier.
void RenderingCommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth)
{
    SetRenderTargets(&color, 1, depth);
}

bool RenderingCommandBuffer::SetRenderTargets(const RenderTargetIdentifier* colors, int colorCount,
                                              const RenderTargetIdentifier& depth)
{
    // Tested before Reserve, so a refused call leaves the stream as it was. It also keeps the
    // count within the eight slots of the record.
    if (colorCount < 1 || colorCount > 8)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return false;
    }
    uint8_t* at = Reserve(kRenderCommandSetRenderTargets, kSetRenderTargetsBytes);
    // The identifiers are split into three arrays: all instance IDs, then all types, then all
    // names. The handler reads them back in that grouping, not identifier by identifier.
    Write<int32_t>(at, colorCount);
    // Unused slots: instance 0, type 14, name -1.
    for (int i = 0; i < 8; ++i)
        Write<int32_t>(at, i < colorCount ? colors[i].instanceID : 0);
    for (int i = 0; i < 8; ++i)
        Write<int32_t>(at, i < colorCount ? colors[i].type : int32_t(RenderTargetIdentifier::kBuiltinTypeNone));
    for (int i = 0; i < 8; ++i)
        Write<int32_t>(at, i < colorCount ? colors[i].nameID : -1);
    Write(at, depth);
    return true;
}

void RenderingCommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                                  int materialID, int pass)
{
    uint8_t* at = Reserve(kRenderCommandBlit, kBlitBytes);
    Write(at, source);
    Write(at, destination);
    Write<int32_t>(at, materialID);
    Write<int16_t>(at, static_cast<int16_t>(pass));
}

// The texture is wrapped as an identifier with type 14 and name -1, so ResolveTarget finds nothing
// to look up and the handler uses the instance ID.
void RenderingCommandBuffer::BlitTexture(int textureID, const RenderTargetIdentifier& destination, int materialID, int pass)
{
    Blit(RenderTargetIdentifier::FromInstanceID(textureID), destination, materialID, pass);
}

// The order in the record differs from the parameter order: format and depth format come before
// the filter. The handler reads the record order, so a change here must be made there too. Depth
// bits are converted on recording; 24 bits, for example, are stored as 2.
void RenderingCommandBuffer::GetTemporaryRT(int nameID, int width, int height, int depthBits, int filter, int format,
                                            int readWrite, int antiAliasing)
{
    uint8_t* at = Reserve(kRenderCommandGetTemporaryRT, kGetTemporaryRTBytes);
    Write<int32_t>(at, nameID);
    Write<int32_t>(at, width);
    Write<int32_t>(at, height);
    Write<int32_t>(at, format);
    Write<int32_t>(at, DepthFormatFromBits(depthBits));
    Write<int32_t>(at, filter);
    Write<int32_t>(at, readWrite);
    Write<int32_t>(at, antiAliasing);
}

void RenderingCommandBuffer::ReleaseTemporaryRT(int nameID)
{
    uint8_t* at = Reserve(kRenderCommandReleaseTemporaryRT, kReleaseTemporaryRTBytes);
    Write<int32_t>(at, nameID);
}

void RenderingCommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const float color[4], float depth)
{
    uint8_t* at = Reserve(kRenderCommandClearRenderTarget, kClearRenderTargetBytes);
    memcpy(at, color, 16);
    at += 16;
    // Colour and depth together give 1 | 6 = 7, depth alone 6, and neither gives 0. Depth always
    // brings stencil along, which is cleared to the 0 written last.
    Write<int32_t>(at, (clearColor ? 1 : 0) | (clearDepth ? 6 : 0));
    Write<float>(at, depth);
    Write<int32_t>(at, 0);
}

void RenderingCommandBuffer::SetGlobalFloat(int nameID, float value)
{
    uint8_t* at = Reserve(kRenderCommandSetGlobalFloat, kSetGlobalFloatBytes);
    Write<int32_t>(at, nameID);
    Write<float>(at, value);
}

void RenderingCommandBuffer::SetGlobalVector(int nameID, const float value[4])
{
    uint8_t* at = Reserve(kRenderCommandSetGlobalVector, kSetGlobalVectorBytes);
    Write<int32_t>(at, nameID);
    memcpy(at, value, 16);
}

void RenderingCommandBuffer::SetGlobalMatrix(int nameID, const Matrix4x4f& value)
{
    uint8_t* at = Reserve(kRenderCommandSetGlobalMatrix, kSetGlobalMatrixBytes);
    Write<int32_t>(at, nameID);
    memcpy(at, value.GetPtr(), 64);
}

void RenderingCommandBuffer::SetGlobalTexture(int nameID, const RenderTargetIdentifier& texture)
{
    uint8_t* at = Reserve(kRenderCommandSetGlobalTexture, kSetGlobalTextureBytes);
    Write<int32_t>(at, nameID);
    Write(at, texture);
}

void RenderingCommandBuffer::ReportOnce(const char* message, bool warning)
{
    ReportMessageOnce(EngineString(message), warning ? kLogModeWarning : kLogModeError, 0);
}

// Works on the texture the caller already looked up from the instance ID. A built-in type or a
// name replaces it; with neither, it is left untouched and the result is true, even if it is null.
// On false a warning has been reported, renderTexture is null and the caller should drop its
// command. The context text only serves the message.
bool RenderingCommandBuffer::ResolveTarget(int type, int nameID, Object*& renderTexture, const char* context)
{
    char message[512];
    // Built-in types win over a name. Type 14, which FromInstanceID and FromName use, lies outside
    // the range and goes on to the name test.
    if (type >= 1 && type <= kBuiltinTargetLast)
    {
        renderTexture = type == 1 ? GetTextureServices().GetActiveRenderTexture()
                                  : GetCameraServices().GetBuiltinRenderTarget(type);
        // The active target and the camera's target may be the back buffer.
        if (renderTexture != nullptr || type <= 2)
            return true;
        snprintf(message, sizeof(message), "CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                 type, m_Name.c_str(), context);
        ReportOnce(message, true);
        return false;
    }
    if (nameID == -1)
        return true;
    for (size_t i = 0; i < m_Temporaries.size(); ++i)
    {
        if (m_Temporaries[i].nameID != nameID)
            continue;
        // An entry whose texture could not be acquired is stored with null and is treated like a
        // missing name: the loop ends and the warning follows.
        if (m_Temporaries[i].texture != nullptr)
        {
            renderTexture = m_Temporaries[i].texture;
            return true;
        }
        break;
    }
    renderTexture = nullptr;
    snprintf(message, sizeof(message), "CommandBuffer: temporary render texture %s not found while executing %s (%s)",
             FastPropertyName::NameOf(nameID), m_Name.c_str(), context);
    ReportOnce(message, true);
    return false;
}

// --- Execution ------------------------------------------------------------------------------
// One handler per command, in a table indexed by the command id. A handler
// reads its record (`at` is just past the id) and answers the record's bytes
// after the id; answering the stream's size stops the buffer.

struct RenderCommandExecution
{
    // State shared by the handlers during one Execute call. The struct sits outside the unnamed
    // namespace because the buffer's friend declaration names this global type, which gives the
    // handlers access to m_Size and m_Temporaries.
    RenderingCommandBuffer& buffer;
    Glintor::PropertySheet* properties;
    GfxDevice& device;
    ShaderServices& shaders;
    TextureServices& textures;
    RendererServices& renderers;
    // Set by handlers that bind other render targets; Execute restores the saved targets only if
    // it is true.
    bool targetsChanged;

    size_t DrawRenderer(const uint8_t* at, size_t offset);
    size_t DrawMesh(const uint8_t* at, size_t offset);
    size_t SetRenderTarget(const uint8_t* at, size_t offset);
    size_t SetRenderTargets(const uint8_t* at, size_t offset);
    size_t Blit(const uint8_t* at, size_t offset);
    size_t ClearRenderTarget(const uint8_t* at, size_t offset);
    size_t GetTemporaryRT(const uint8_t* at, size_t offset);
    size_t ReleaseTemporaryRT(const uint8_t* at, size_t offset);
    size_t SetGlobalFloat(const uint8_t* at, size_t offset);
    size_t SetGlobalVector(const uint8_t* at, size_t offset);
    size_t SetGlobalMatrix(const uint8_t* at, size_t offset);
    size_t SetGlobalTexture(const uint8_t* at, size_t offset);
};

namespace
{
struct RenderCommandEntry
{
    // Execute checks that this many bytes remain before it calls the handler, so handlers read
    // their fixed fields without checks of their own.
    int fixedBytes; // record bytes after the id (DrawMesh: its fixed part)
    size_t (RenderCommandExecution::*handler)(const uint8_t* at, size_t offset);
};

// In RenderCommandID order.
const RenderCommandEntry kRenderCommands[] = {
    {kDrawRendererBytes, &RenderCommandExecution::DrawRenderer},
    {kDrawMeshFixedBytes, &RenderCommandExecution::DrawMesh},
    {kSetRenderTargetBytes, &RenderCommandExecution::SetRenderTarget},
    {kSetRenderTargetsBytes, &RenderCommandExecution::SetRenderTargets},
    {kBlitBytes, &RenderCommandExecution::Blit},
    {kClearRenderTargetBytes, &RenderCommandExecution::ClearRenderTarget},
    {kGetTemporaryRTBytes, &RenderCommandExecution::GetTemporaryRT},
    {kReleaseTemporaryRTBytes, &RenderCommandExecution::ReleaseTemporaryRT},
    {kSetGlobalFloatBytes, &RenderCommandExecution::SetGlobalFloat},
    {kSetGlobalVectorBytes, &RenderCommandExecution::SetGlobalVector},
    {kSetGlobalMatrixBytes, &RenderCommandExecution::SetGlobalMatrix},
    {kSetGlobalTextureBytes, &RenderCommandExecution::SetGlobalTexture},
};
// Catches a new id without a row, as kRenderCommandNone is one past the last command. It checks
// the number of rows only; their order has to be kept by hand.
static_assert(sizeof(kRenderCommands) / sizeof(kRenderCommands[0]) == kRenderCommandNone,
              "one handler for every command id");
}

size_t RenderCommandExecution::DrawRenderer(const uint8_t* at, size_t)
{
    const int rendererID = ReadCommandValue<int32_t>(at);
    const int materialID = ReadCommandValue<int32_t>(at);
    const int submesh = ReadCommandValue<int16_t>(at);
    const int pass = ReadCommandValue<int16_t>(at);
    Object* material = DereferenceCommandObject(materialID);
    Object* renderer = FindCommandRenderer(rendererID);
    // A missing object skips the draw but still answers the record's size, so the commands after
    // it run.
    if (material == nullptr || renderer == nullptr)
        return kDrawRendererBytes;
    Matrix4x4f world;
    int transformType = 0;
    // If the renderer supplies no transform, the device keeps the world matrix it has.
    if (renderers.GetRendererTransform(*renderer, world, transformType))
        SetDeviceWorldMatrix(world, transformType);
    const int passCount = shaders.GetMaterialPassCount(*material);
    // A pass of -1 draws every pass in order. A pass for which SetMaterialPass gives no bindings
    // is skipped without a message.
    if (pass == -1)
    {
        for (int p = 0; p < passCount; ++p)
        {
            if (const VertexInputBindings* bindings = shaders.SetMaterialPass(*material, p, properties))
                renderers.DrawRendererSubmesh(*renderer, submesh, *bindings);
        }
    }
    else if (pass < 0 || pass >= passCount)
    {
        char message[512];
        snprintf(message, sizeof(message), "RenderingCommandBuffer: invalid pass index %i in DrawRenderer", pass);
        buffer.ReportOnce(message, false);
    }
    else if (const VertexInputBindings* bindings = shaders.SetMaterialPass(*material, pass, properties))
        renderers.DrawRendererSubmesh(*renderer, submesh, *bindings);
    return kDrawRendererBytes;
}

size_t RenderCommandExecution::DrawMesh(const uint8_t* at, size_t offset)
{
    Matrix4x4f matrix;
    memcpy(matrix.GetPtr(), at, 64);
    at += 64;
    const int meshID = ReadCommandValue<int32_t>(at);
    const int materialID = ReadCommandValue<int32_t>(at);
    const int submesh = ReadCommandValue<int16_t>(at);
    const int pass = ReadCommandValue<int16_t>(at);
    const int propertyCount = ReadCommandValue<int32_t>(at);
    const int valueCount = ReadCommandValue<int32_t>(at);
    const bool withBlock = propertyCount > 0 && valueCount > 0;
    // Rebuilds the length the recorder reserved. With 2 descriptions and 5 values it is 84 + 2 *
    // sizeof(MaterialPropertyDesc) + 20.
    const size_t recordBytes =
        kDrawMeshFixedBytes + (withBlock ? size_t(propertyCount) * sizeof(MaterialPropertyDesc) + size_t(valueCount) * 4 : 0);
    // Execute has checked the fixed 84 bytes only, so the variable part is checked here, before
    // its arrays are read. The extra 4 is the id at `offset`.
    if (offset + 4 + recordBytes > buffer.m_Size)
        return buffer.m_Size; // cut short: stop here
    Object* material = DereferenceCommandObject(materialID);
    Object* mesh = DereferenceCommandObject(meshID);
    if (material == nullptr || mesh == nullptr)
        return recordBytes;
    MaterialPropertyBlock block;
    if (withBlock)
    {
        // The arrays are read in place. Records start at multiples of 4 and the fixed part is 84
        // bytes, so the descriptions begin at a multiple of 4 within the 64-byte aligned block.
        const MaterialPropertyDesc* descs = reinterpret_cast<const MaterialPropertyDesc*>(at);
        const uint32_t* values = reinterpret_cast<const uint32_t*>(at + size_t(propertyCount) * sizeof(MaterialPropertyDesc));
        // If the block does not accept the data it is emptied, and the mesh is drawn with the
        // material's own properties.
        if (!block.Assign(descs, propertyCount, values, valueCount))
            block.Clear();
    }
    SetDeviceWorldMatrix(matrix, 1);
    const int passCount = shaders.GetMaterialPassCount(*material);
    // One loop serves both cases: -1 gives the range 0 to passCount - 1, a single pass p gives p
    // to p. For a material without passes, -1 yields 0 to -1 and nothing is drawn.
    const int firstPass = pass == -1 ? 0 : pass;
    const int lastPass = pass == -1 ? passCount - 1 : pass;
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        char message[512];
        snprintf(message, sizeof(message), "RenderingCommandBuffer: invalid pass index %i in DrawMesh", pass);
        buffer.ReportOnce(message, false);
        return recordBytes;
    }
    for (int p = firstPass; p <= lastPass; ++p)
    {
        const VertexInputBindings* bindings = shaders.SetMaterialPass(*material, p, properties);
        if (bindings == nullptr)
            continue;
        // Sent again for each pass, after SetMaterialPass has set that pass up and before the mesh
        // is drawn with it.
        device.SetShaderProperties(block);
        DrawMeshSubmesh(*bindings, *mesh, submesh, nullptr);
    }
    return recordBytes;
}

size_t RenderCommandExecution::SetRenderTarget(const uint8_t* at, size_t)
{
    const RenderTargetIdentifier target = ReadCommandIdentifier(at);
    Object* renderTexture = DereferenceCommandObject(target.instanceID);
    if (buffer.ResolveTarget(target.type, target.nameID, renderTexture, "SetRenderTarget"))
    {
        // A null texture that resolved is passed on as it is; it stands for the back buffer, not
        // for a failure.
        textures.SetActiveRenderTexture(renderTexture, 0, -1, 0);
        targetsChanged = true;
    }
    return kSetRenderTargetBytes;
}

size_t RenderCommandExecution::SetRenderTargets(const uint8_t* at, size_t)
{
    int count = ReadCommandValue<int32_t>(at);
    // Clamped again although the recorder checks it: the stream can also be written through
    // GetDataForWrite, and the count bounds the loop over the eight-element arrays.
    count = count < 1 ? 1 : count > 8 ? 8 : count;
    int32_t ids[8], types[8], names[8];
    for (int i = 0; i < 8; ++i)
        ids[i] = ReadCommandValue<int32_t>(at);
    for (int i = 0; i < 8; ++i)
        types[i] = ReadCommandValue<int32_t>(at);
    for (int i = 0; i < 8; ++i)
        names[i] = ReadCommandValue<int32_t>(at);
    const RenderTargetIdentifier depthTarget = ReadCommandIdentifier(at);
    RenderSurfaceBase* colors[8] = {};
    Object* firstTexture = nullptr;
    bool resolved = true;
    // Stops at the first colour target that does not resolve. In that case nothing is bound, so a
    // partly filled list never reaches the device.
    for (int i = 0; i < count && resolved; ++i)
    {
        Object* renderTexture = DereferenceCommandObject(ids[i]);
        resolved = buffer.ResolveTarget(types[i], names[i], renderTexture, "SetRenderTarget color buffer");
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* unusedDepth = nullptr;
        if (renderTexture != nullptr && !textures.GetRenderTextureSurfaces(*renderTexture, color, unusedDepth))
            renderTexture = nullptr;
        // A target without a texture or without a colour surface uses the back buffer's colour
        // surface in its slot.
        colors[i] = renderTexture != nullptr && color != nullptr ? color : device.GetBackBufferColorSurface();
        if (i == 0)
            firstTexture = renderTexture;
    }
    Object* depthTexture = DereferenceCommandObject(depthTarget.instanceID);
    if (resolved)
        resolved = buffer.ResolveTarget(depthTarget.type, depthTarget.nameID, depthTexture, "SetRenderTarget depth buffer");
    // The back buffer's depth surface is the default; it is replaced only when the depth texture
    // really has a depth surface.
    RenderSurfaceBase* depth = device.GetBackBufferDepthSurface();
    if (depthTexture != nullptr)
    {
        RenderSurfaceBase* unusedColor = nullptr;
        RenderSurfaceBase* depthSurface = nullptr;
        if (textures.GetRenderTextureSurfaces(*depthTexture, unusedColor, depthSurface) && depthSurface != nullptr)
            depth = depthSurface;
    }
    if (resolved)
    {
        // The texture of colour slot 0 is passed along as the one that represents the whole set.
        textures.SetActiveRenderTargets(count, colors, depth, firstTexture, 0, -1);
        targetsChanged = true;
    }
    return kSetRenderTargetsBytes;
}

size_t RenderCommandExecution::Blit(const uint8_t* at, size_t)
{
    const RenderTargetIdentifier source = ReadCommandIdentifier(at);
    const RenderTargetIdentifier destination = ReadCommandIdentifier(at);
    const int materialID = ReadCommandValue<int32_t>(at);
    const int pass = ReadCommandValue<int16_t>(at);
    Object* sourceTexture = DereferenceCommandObject(source.instanceID);
    // The source starts as null here and not as the looked-up texture, since it may be an ordinary
    // texture. Only a built-in or named source fills it; otherwise sourceTexture is used below.
    Object* sourceRenderTexture = nullptr;
    Object* destinationTexture = DereferenceCommandObject(destination.instanceID);
    if (!buffer.ResolveTarget(source.type, source.nameID, sourceRenderTexture, "Blit source") ||
        !buffer.ResolveTarget(destination.type, destination.nameID, destinationTexture, "Blit destination"))
        return kBlitBytes;
    Object* from = sourceRenderTexture != nullptr ? sourceRenderTexture : sourceTexture;
    Object* material = DereferenceCommandObject(materialID);
    // The recorded pass only has a meaning together with a material; without one, -1 is passed.
    textures.Blit(from, destinationTexture, material, material != nullptr ? pass : -1);
    targetsChanged = true;
    return kBlitBytes;
}

size_t RenderCommandExecution::ClearRenderTarget(const uint8_t* at, size_t)
{
    float color[4];
    memcpy(color, at, 16);
    at += 16;
    const uint32_t flags = ReadCommandValue<uint32_t>(at);
    const float depth = ReadCommandValue<float>(at);
    const int stencil = ReadCommandValue<int32_t>(at);
    // A viewport smaller than the target keeps what lies outside it.
    if (ViewportCoversActiveTarget(device))
        device.Clear(flags, color, depth, stencil);
    else
        ClearInsideViewport(device, flags, color, depth, stencil);
    return kClearRenderTargetBytes;
}

size_t RenderCommandExecution::GetTemporaryRT(const uint8_t* at, size_t)
{
    const int nameID = ReadCommandValue<int32_t>(at);
    const int width = ReadCommandValue<int32_t>(at);
    const int height = ReadCommandValue<int32_t>(at);
    const int format = ReadCommandValue<int32_t>(at);
    const int depthFormat = ReadCommandValue<int32_t>(at);
    const int filter = ReadCommandValue<int32_t>(at);
    const int readWrite = ReadCommandValue<int32_t>(at);
    const int antiAliasing = ReadCommandValue<int32_t>(at);
    // The texture is acquired when the command runs, not when it is recorded, so each execution of
    // the buffer acquires its own.
    Object* texture = textures.AcquireTemporaryRenderTexture(width, height, depthFormat, format, 0, readWrite, antiAliasing);
    if (texture != nullptr)
        textures.SetTextureFilterMode(*texture, filter);
    // Makes the texture available to shaders under its name; the table entry below makes it
    // available to later commands as a target or source.
    shaders.SetPropertyTexture(properties, nameID, texture);
    RenderingCommandBuffer::TemporaryTexture entry = {nameID, texture};
    buffer.m_Temporaries.push_back(entry);
    return kGetTemporaryRTBytes;
}

size_t RenderCommandExecution::ReleaseTemporaryRT(const uint8_t* at, size_t)
{
    const int nameID = ReadCommandValue<int32_t>(at);
    dynamic_array<RenderingCommandBuffer::TemporaryTexture>& temporaries = buffer.m_Temporaries;
    for (size_t i = 0; i < temporaries.size(); ++i)
    {
        if (temporaries[i].nameID != nameID)
            continue;
        textures.ReleaseTemporaryRenderTexture(temporaries[i].texture);
        // The last entry fills the gap, so removal moves no other entries but does not keep the
        // table's order. Releasing a name that is not in the table does nothing.
        temporaries[i] = temporaries.back();
        temporaries.pop_back();
        break;
    }
    return kReleaseTemporaryRTBytes;
}

size_t RenderCommandExecution::SetGlobalFloat(const uint8_t* at, size_t)
{
    const int nameID = ReadCommandValue<int32_t>(at);
    shaders.SetPropertyFloat(properties, nameID, ReadCommandValue<float>(at));
    return kSetGlobalFloatBytes;
}

size_t RenderCommandExecution::SetGlobalVector(const uint8_t* at, size_t)
{
    const int nameID = ReadCommandValue<int32_t>(at);
    float value[4];
    memcpy(value, at, 16);
    shaders.SetPropertyVector(properties, nameID, value);
    return kSetGlobalVectorBytes;
}

size_t RenderCommandExecution::SetGlobalMatrix(const uint8_t* at, size_t)
{
    const int nameID = ReadCommandValue<int32_t>(at);
    float value[16];
    memcpy(value, at, 64);
    shaders.SetPropertyMatrix(properties, nameID, value);
    return kSetGlobalMatrixBytes;
}

size_t RenderCommandExecution::SetGlobalTexture(const uint8_t* at, size_t)
{
    const int nameID = ReadCommandValue<int32_t>(at);
    const RenderTargetIdentifier target = ReadCommandIdentifier(at);
    Object* texture = DereferenceCommandObject(target.instanceID);
    // If the target does not resolve, the property keeps its previous value.
    if (buffer.ResolveTarget(target.type, target.nameID, texture, "SetGlobalTexture"))
        shaders.SetPropertyTexture(properties, nameID, texture);
    return kSetGlobalTextureBytes;
}

// Replays the whole stream and then puts back the state that the handlers changed. It does not
// consume the stream, so the buffer can be executed again. Temporary textures still in the table
// are left there for ReleaseTemporaries.
void RenderingCommandBuffer::Execute(Glintor::PropertySheet* properties)
{
    if (m_Size == 0)
        return;
    // Aggregate initialisation: the values must follow the order of the struct's fields.
    RenderCommandExecution run = {*this, properties, GetGfxDevice(), GetShaderServices(), GetTextureServices(),
                                  GetRendererServices(), false};

    // Taken before the first command, as the draw handlers overwrite the device's world matrix.
    SavedDeviceMatrices savedMatrices;
    // Texture, surfaces and cube face are all read before the loop, because a target command
    // replaces them together.
    Object* savedRenderTexture = run.textures.GetActiveRenderTexture();
    const int savedColorCount = run.device.GetActiveRenderTargetCount();
    RenderSurfaceBase* savedColors[RenderTargetSetup::kMaxColorSurfaces] = {};
    for (int i = 0; i < savedColorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        savedColors[i] = run.device.GetActiveRenderColorSurface(i);
    RenderSurfaceBase* savedDepth = run.device.GetActiveRenderDepthSurface();
    const int savedFace = run.device.GetActiveCubemapFace();
    // Passes drawn by the buffer set their own stencil, whatever loop runs it.
    const bool savedStencilFromPass = GetPassStencilFromPass();
    SetPassStencilFromPass(true);

    int previous = kRenderCommandNone;
    size_t offset = 0;
    // A DrawRenderer at offset 0 takes 4 + 12 bytes, so the next id is read at 16. The loop is
    // left by its condition or by break, not by return, so the restoring code below it is reached.
    while (offset < m_Size)
    {
        offset = (offset + 3) & ~size_t(3);
        // Fewer than 4 bytes left cannot hold an id.
        if (offset + 4 > m_Size)
            break;
        const uint8_t* at = m_Data + offset;
        const int command = ReadCommandValue<int32_t>(at);
        size_t recordBytes;
        if (command < 0 || command >= kRenderCommandNone)
        {
            char message[512];
            snprintf(message, sizeof(message), "Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s",
                     command, previous, m_Name.c_str());
            ReportOnce(message, false);
            // The length of an unknown record cannot be known, so there is no way to find the next
            // one. Adding m_Size moves the offset past the end, which ends the loop; DrawMesh uses
            // the same answer for a cut-off record.
            recordBytes = m_Size; // stop executing this buffer
        }
        else
        {
            const RenderCommandEntry& entry = kRenderCommands[command];
            // A record cut short by the end of the stream ends the buffer.
            if (offset + 4 + size_t(entry.fixedBytes) > m_Size)
                break;
            recordBytes = (run.*entry.handler)(at, offset);
        }
        offset += 4 + recordBytes;
        previous = command;
    }

    if (run.targetsChanged)
        run.textures.SetActiveRenderTargets(savedColorCount, savedColors, savedDepth, savedRenderTexture, 0, savedFace);
    SetPassStencilFromPass(savedStencilFromPass);
}

// Works on textures left from earlier runs, whatever the stream holds now. Clearing the table
// makes a second call harmless, since it finds nothing to give back.
void RenderingCommandBuffer::ReleaseTemporaries()
{
    TextureServices& textures = GetTextureServices();
    for (size_t i = 0; i < m_Temporaries.size(); ++i)
        textures.ReleaseTemporaryRenderTexture(m_Temporaries[i].texture);
    m_Temporaries.clear();
}

// --- Camera lists ------------------------------------------------------------------------------

CameraCommandBuffers::CameraCommandBuffers()
{
}

// Drops the references the entries hold; buffers that are referenced elsewhere live on.
CameraCommandBuffers::~CameraCommandBuffers()
{
    RemoveAll();
}

// Takes a reference for the entry. The same buffer may be added more than once, also to one event;
// it then runs once per entry and holds one reference for each. An invalid event or a null buffer
// is ignored.
void CameraCommandBuffers::Add(int cameraEvent, RenderingCommandBuffer* buffer)
{
    if (!IsValidEvent(cameraEvent) || buffer == nullptr)
        return;
    buffer->AddRef();
    m_Events[cameraEvent].push_back(buffer);
}

void CameraCommandBuffers::Remove(int cameraEvent, RenderingCommandBuffer* buffer)
{
    if (!IsValidEvent(cameraEvent))
        return;
    dynamic_array<RenderingCommandBuffer*>& list = m_Events[cameraEvent];
    // The index advances only if nothing was erased, because erasing moves the next entry into the
    // current place. With entries A, B, B, C, removing B visits index 1 twice in a row before
    // going on to C.
    for (size_t i = 0; i < list.size();)
    {
        if (list[i] == buffer)
        {
            list.erase(list.begin() + i);
            // Released once per erased entry, matching Add. This may destroy the buffer; the rest
            // of the loop only compares its address.
            buffer->Release();
        }
        else
            ++i;
    }
}

void CameraCommandBuffers::RemoveAll(int cameraEvent)
{
    if (!IsValidEvent(cameraEvent))
        return;
    dynamic_array<RenderingCommandBuffer*>& list = m_Events[cameraEvent];
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Release();
    list.clear();
}

void CameraCommandBuffers::RemoveAll()
{
    for (int e = 0; e < kCameraEventCount; ++e)
        RemoveAll(e);
}

// Counts entries, not distinct buffers: one added to three events counts as three.
int CameraCommandBuffers::GetCount() const
{
    int count = 0;
    for (int e = 0; e < kCameraEventCount; ++e)
        count += static_cast<int>(m_Events[e].size());
    return count;
}

int CameraCommandBuffers::GetCount(int cameraEvent) const
{
    return IsValidEvent(cameraEvent) ? static_cast<int>(m_Events[cameraEvent].size()) : 0;
}

// Returns the pointer without adding a reference; a caller that keeps it must call AddRef itself.
// A bad event or index gives null.
RenderingCommandBuffer* CameraCommandBuffers::Get(int cameraEvent, int index) const
{
    if (!IsValidEvent(cameraEvent) || index < 0 || static_cast<size_t>(index) >= m_Events[cameraEvent].size())
        return nullptr;
    return m_Events[cameraEvent][index];
}

void CameraCommandBuffers::Execute(int cameraEvent, Glintor::PropertySheet* properties) const
{
    if (!IsValidEvent(cameraEvent))
        return;
    // Each buffer restores targets and matrices when it ends, so the next one in the list starts
    // from the state the event began with.
    const dynamic_array<RenderingCommandBuffer*>& list = m_Events[cameraEvent];
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Execute(properties);
}

// A buffer listed several times is visited several times; after the first visit its table is
// empty, so no texture is given back twice.
void CameraCommandBuffers::ReleaseTemporaries() const
{
    for (int e = 0; e < kCameraEventCount; ++e)
    {
        for (size_t i = 0; i < m_Events[e].size(); ++i)
            m_Events[e][i]->ReleaseTemporaries();
    }
}
