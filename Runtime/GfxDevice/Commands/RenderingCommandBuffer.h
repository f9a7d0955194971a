#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class MaterialPropertyBlock;
class Object;
namespace Glintor { class PropertySheet; }

// Rendering command buffers: lists of rendering commands that scripts fill
// once and the engine executes as often as wanted, at once or at fixed
// points of a camera's rendering. Commands name engine objects by instance
// ID, so a buffer survives objects being destroyed and made again.

// A render target: an object by instance ID, a built-in target of the
// camera (types 1-13), or a temporary render texture by property name.
struct RenderTargetIdentifier
{
    enum { kBuiltinTypeNone = 14 };
    int32_t instanceID; // texture or render texture; 0 for none
    int32_t type;       // 1-13 built-in; others identify by ID or name
    int32_t nameID;     // property name; -1 for none

    static RenderTargetIdentifier FromInstanceID(int instanceID)
    {
        RenderTargetIdentifier id = {instanceID, kBuiltinTypeNone, -1};
        return id;
    }
    static RenderTargetIdentifier FromBuiltin(int type)
    {
        RenderTargetIdentifier id = {0, type, -1};
        return id;
    }
    static RenderTargetIdentifier FromName(int nameID)
    {
        RenderTargetIdentifier id = {0, kBuiltinTypeNone, nameID};
        return id;
    }
};
static_assert(sizeof(RenderTargetIdentifier) == 12, "an identifier is three ints");

enum RenderCommandID
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandSetRenderTarget = 2,
    kRenderCommandSetRenderTargets = 3,
    kRenderCommandBlit = 4,
    kRenderCommandClearRenderTarget = 5,
    kRenderCommandGetTemporaryRT = 6,
    kRenderCommandReleaseTemporaryRT = 7,
    kRenderCommandSetGlobalFloat = 8,
    kRenderCommandSetGlobalVector = 9,
    kRenderCommandSetGlobalMatrix = 10,
    kRenderCommandSetGlobalTexture = 11,
    kRenderCommandNone = 12 // the "previous command" before the first
};

class RenderingCommandBuffer
{
public:
    RenderingCommandBuffer();

    // One reference for the managed object, one per camera-event entry and
    // per array element handed to scripts; the last release destroys it.
    void AddRef() { m_RefCount.fetch_add(1); }
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    const EngineString& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    size_t GetSizeInBytes() const { return m_Size; }
    // The recorded stream (ids and records, each at a multiple of 4 bytes).
    const uint8_t* GetData() const { return m_Data; }
    uint8_t* GetDataForWrite() { return m_Data; }
    // Empties the stream; the temporary-texture table is not touched.
    void Clear() { m_Size = 0; }

    // --- Recording ------------------------------------------------------------------------
    void DrawRenderer(int rendererID, int materialID, int submesh, int pass);
    void DrawMesh(const Matrix4x4f& matrix, int meshID, int materialID, int submesh, int pass,
                  const MaterialPropertyBlock* properties);
    void SetRenderTarget(const RenderTargetIdentifier& target);
    void SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);
    // 1 to 8 colour targets; otherwise reports
    // "Invalid color buffer count for SetRenderTarget" and records nothing.
    bool SetRenderTargets(const RenderTargetIdentifier* colors, int colorCount, const RenderTargetIdentifier& depth);
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination, int materialID, int pass);
    void BlitTexture(int textureID, const RenderTargetIdentifier& destination, int materialID, int pass);
    void GetTemporaryRT(int nameID, int width, int height, int depthBits, int filter, int format, int readWrite,
                        int antiAliasing);
    void ReleaseTemporaryRT(int nameID);
    // Colour: flag 1; depth: flags 6 (depth and stencil); stencil value 0.
    void ClearRenderTarget(bool clearDepth, bool clearColor, const float color[4], float depth);
    void SetGlobalFloat(int nameID, float value);
    void SetGlobalVector(int nameID, const float value[4]);
    void SetGlobalMatrix(int nameID, const Matrix4x4f& value);
    void SetGlobalTexture(int nameID, const RenderTargetIdentifier& texture);

    // --- Execution ----------------------------------------------------------------------------
    // Runs the commands with the properties (normally the global shader
    // properties). Targets, matrices and the executing flag are as before afterwards.
    void Execute(Glintor::PropertySheet* properties);
    // Gives every texture left in the table back to the temporary manager.
    void ReleaseTemporaries();
    int GetTemporaryCount() const { return static_cast<int>(m_Temporaries.size()); }

private:
    // Runs one command each (RenderingCommandBuffer.cpp).
    friend struct RenderCommandExecution;

    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;
    ~RenderingCommandBuffer();

    struct TemporaryTexture
    {
        int32_t nameID;
        Object* texture;
    };

    uint8_t* Reserve(int commandID, size_t recordBytes);
    template<class T> void Write(uint8_t*& at, const T& value);
    [[nodiscard]] bool ResolveTarget(int type, int nameID, Object*& renderTexture, const char* context);
    void ReportOnce(const char* message, bool warning);

    uint8_t* m_Data;     // 64-byte aligned
    size_t m_Capacity;
    size_t m_Size;
    dynamic_array<TemporaryTexture> m_Temporaries;
    EngineString m_Name;
    std::atomic<int> m_RefCount;
};

// The command buffers a camera runs at its 21 events, in order; an entry
// holds one reference.
class CameraCommandBuffers
{
public:
    enum { kCameraEventCount = 21 };

    CameraCommandBuffers();
    ~CameraCommandBuffers();

    void Add(int cameraEvent, RenderingCommandBuffer* buffer);
    // Removes every entry of the buffer, keeping the order of the rest.
    void Remove(int cameraEvent, RenderingCommandBuffer* buffer);
    void RemoveAll(int cameraEvent);
    void RemoveAll();
    int GetCount() const;
    int GetCount(int cameraEvent) const;
    RenderingCommandBuffer* Get(int cameraEvent, int index) const;
    // Executes every buffer of the event in order.
    void Execute(int cameraEvent, Glintor::PropertySheet* properties) const;
    // After the camera rendered: the temporary textures of every buffer go back.
    void ReleaseTemporaries() const;

private:
    CameraCommandBuffers(const CameraCommandBuffers&) = delete;
    CameraCommandBuffers& operator=(const CameraCommandBuffers&) = delete;
    bool IsValidEvent(int cameraEvent) const { return cameraEvent >= 0 && cameraEvent < kCameraEventCount; }

    dynamic_array<RenderingCommandBuffer*> m_Events[kCameraEventCount];
};
