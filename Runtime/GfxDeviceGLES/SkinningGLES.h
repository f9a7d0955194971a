#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/IncludesGLES.h"

struct Matrix4x4f;
class DataBufferGLES;

// Skinning on the GPU through transform feedback (OpenGL ES 3.0): a generated
// vertex program blends each vertex by its weighted bone matrices and the
// results are captured into the destination vertex buffer, with
// rasterisation off.

// How the bone matrices reach the program; a bone is three rows of four floats.
class TFMethod
{
public:
    enum Kind { kUniforms = 0, kUniformBuffer = 1, kTexture = 2 };

    explicit TFMethod(Kind kind) : m_Kind(kind) {}
    virtual ~TFMethod() {}
    // CPU-side room for `floatCount` floats to fill before Upload.
    virtual float* Map(size_t floatCount) = 0;
    virtual void Upload() = 0;
    virtual void Bind(GLint location) = 0;
    virtual void Finish() = 0;
    virtual bool Fits(int boneCount) const = 0;
    Kind GetKind() const { return m_Kind; }

private:
    Kind m_Kind;
};

// The pose buffer of one skinned object: its bone capacity (a multiple of 8)
// and the method that holds its matrices.
class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    TransformFeedbackSkinPoseBuffer() : m_BoneCount(0), m_Method(nullptr) {}
    ~TransformFeedbackSkinPoseBuffer() override { delete m_Method; }
    int GetBoneCount() const override { return m_BoneCount; }
    TFMethod* GetMethod() const { return m_Method; }

private:
    friend void UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer&, const Matrix4x4f*, int);
    int m_BoneCount;
    TFMethod* m_Method;
};

// Loads the bones (4x4, column-major) into the pose buffer, choosing the
// first method that fits its capacity: uniforms, a uniform buffer, a texture.
void UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int boneCount);

// One skinning job. Channel mask bits: 0 position, 1 normal, 7 tangent. The
// bone-info stream holds the indices and weights of 1, 2 or 4 bones per
// vertex. Jobs wait in program order until a call with `runNow`.
void RunGpuSkinningGLES(const VertexStreamSource& source, VertexBuffer* boneInfo, TransformFeedbackSkinPoseBuffer& pose,
                        VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask, bool runNow);

// The device's skinning programs by key and its pending jobs. The device
// owns one, so a new device never meets the names of an old context.
class SkinningCacheGLES
{
public:
    struct Tables;

    SkinningCacheGLES();
    // Forgets what is left without GL calls; the device releases it first.
    ~SkinningCacheGLES();

    // Empties the cache and drops pending jobs. At device destruction the GL
    // objects are deleted; after a lost context only forgotten.
    void Release(bool deleteGLObjects);

    size_t GetProgramCount() const;
    size_t GetPendingJobCount() const;
    // A buffer or pose buffer being deleted: pending jobs that read or write
    // it are dropped, so the next run never reaches the freed object.
    void DropJobsUsing(const void* object);
    // For the skinning code.
    Tables& GetTables() { return *m_Tables; }

private:
    SkinningCacheGLES(const SkinningCacheGLES&) = delete;
    SkinningCacheGLES& operator=(const SkinningCacheGLES&) = delete;

    Tables* m_Tables; // owned
};

// The generated vertex program of a channel mask, bones per vertex, method
// kind and bone capacity.
EngineString GenerateSkinningVertexText(uint32_t channelMask, int bonesPerVertex, int methodKind, int boneCapacity);

