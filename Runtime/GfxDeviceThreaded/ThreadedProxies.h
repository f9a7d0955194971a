#pragma once
// Client-side objects: what the main thread holds in place of device objects
// the worker creates later. The worker writes only the real-object fields;
// the main thread never reads them while the client serializes.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

class TextureCombiners;
struct TextureCombinerDesc;

class ThreadedVertexBuffer : public VertexBuffer
{
public:
    ThreadedVertexBuffer() : realBuffer(nullptr), staging(nullptr), stagingOffset(0), stagingSize(0) {}
    void SetParams(int usage, int mode, size_t size)
    {
        m_Usage = usage;
        m_UpdateMode = mode;
        m_BufferSize = size;
    }
    void UnlinkFromDevice() { Unlink(); }

    VertexBuffer* realBuffer; // null until created
    uint8_t* staging;         // begin-write block while serializing
    size_t stagingOffset;
    size_t stagingSize;
};

class ThreadedIndexBuffer : public IndexBuffer
{
public:
    ThreadedIndexBuffer() : realBuffer(nullptr), staging(nullptr), stagingOffset(0), stagingSize(0) {}
    void SetParams(int usage, int mode, size_t size)
    {
        m_Usage = usage;
        m_UpdateMode = mode;
        m_BufferSize = size;
    }
    void UnlinkFromDevice() { Unlink(); }

    IndexBuffer* realBuffer;
    uint8_t* staging;
    size_t stagingOffset;
    size_t stagingSize;
};

class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    ThreadedGPUSkinPoseBuffer() : boneCount(0), realBuffer(nullptr) {}
    int GetBoneCount() const override { return boneCount; }

    int boneCount;
    GPUSkinPoseBuffer* realBuffer;
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    ThreadedVertexDeclaration() : realDeclaration(nullptr), requested(false) {}

    VertexDeclaration* realDeclaration;
    bool requested; // the real declaration was asked for (false to true once)
};

// A render state record: the description first (the worker creates the real
// state from it), then the real state. Its address is the state object
// callers receive.
template <class Desc, class Real>
struct ClientStateRecord
{
    Desc description;
    const Real* realState;
};
typedef ClientStateRecord<GfxBlendState, DeviceBlendState> ClientBlendRecord;
typedef ClientStateRecord<GfxDepthState, DeviceDepthState> ClientDepthRecord;
typedef ClientStateRecord<GfxStencilState, DeviceStencilState> ClientStencilRecord;
typedef ClientStateRecord<GfxRasterState, DeviceRasterState> ClientRasterRecord;

// The handle the engine holds for a render surface: the shared surface fields
// in their order, then the client's own.
struct ClientSurfaceRecord : RenderSurfaceBase
{
    RenderSurfaceBase* realSurface; // null until created; for a back-buffer record, the real back buffer
    int useState;                   // 0 untouched, 1 cleared, 2 drawn, 3 left; kept while stats are timed
};

// The combiners the engine holds: the real object, and a copy of the
// descriptions (the worker frees both on delete).
struct ClientCombinerRecord
{
    TextureCombiners* realCombiners;
    TextureCombinerDesc* descriptions;
    int count;
};

inline VertexBuffer* RealVertexBuffer(const VertexBuffer* buffer)
{
    return buffer != nullptr ? static_cast<const ThreadedVertexBuffer*>(buffer)->realBuffer : nullptr;
}
inline IndexBuffer* RealIndexBuffer(const IndexBuffer* buffer)
{
    return buffer != nullptr ? static_cast<const ThreadedIndexBuffer*>(buffer)->realBuffer : nullptr;
}
inline VertexDeclaration* RealDeclaration(const VertexDeclaration* declaration)
{
    return declaration != nullptr ? static_cast<const ThreadedVertexDeclaration*>(declaration)->realDeclaration : nullptr;
}
inline GPUSkinPoseBuffer* RealPoseBuffer(const GPUSkinPoseBuffer* buffer)
{
    return buffer != nullptr ? static_cast<const ThreadedGPUSkinPoseBuffer*>(buffer)->realBuffer : nullptr;
}
inline RenderSurfaceBase* RealSurface(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const ClientSurfaceRecord*>(surface)->realSurface : nullptr;
}
