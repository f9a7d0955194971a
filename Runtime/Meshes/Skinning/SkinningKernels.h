#pragma once
#include <cstdint>
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"

class Matrix4x4f;
struct BlendShapeData;

// One renderer's skinning work for one frame. Allocated with its matrices
// (64-byte aligned, 64 bytes each) and blend weights behind it in one block
// (AllocateSkinMeshInfo). Two pointers more than the 32-bit layout: 8 bytes
// each here.
struct SkinMeshInfo
{
    void* deviceOutput;          // set by the device just before it runs the record; replaces outVertices
    int bonesPerVertex;          // 1, 2 or 4
    const void* influences;      // BoneInfluence / BoneInfluence2 / int32 per vertex; null without bones
    int boneCount;               // skin matrices; 0 = no bones
    const void* inVertices;      // stream 0 of the source
    void* outVertices;
    int inStride;
    int outStride;
    int normalOffset;
    int tangentOffset;
    bool skinNormals;            // the layout has a normal channel
    bool skinTangents;           // the layout has a tangent channel
    int vertexCount;
    Matrix4x4f* cachedPose;      // boneCount matrices; room for one when both counts are 0
    float* blendshapeWeights;    // blendshapeCount
    int blendshapeCount;
    const BlendShapeData* blendshapes;
    JobFence fence;              // the job that writes cachedPose, when one does
    bool memExport;              // skinned by the device, not on the CPU
    void* deviceInfluences;      // the device's influence buffer (device skinning only)
    SharedMeshData* sharedData;  // counted reference held while the record waits; may be null
};

SkinMeshInfo* AllocateSkinMeshInfo(int boneCount, int blendshapeCount);
// Waits for the fence, releases the shared-data reference, frees the block.
void FreeSkinMeshInfo(SkinMeshInfo* info);

// Writes the destination vertices of the record; the record stays.
void DeformSkinnedMesh(SkinMeshInfo& info);
// Job and device callback: takes the device output when set, deforms, frees the record.
void DeformSkinnedMeshJob(void* info);
// Copies the source to `destination` (inStride x vertexCount bytes) and adds the active channels.
void ApplyBlendShapes(const SkinMeshInfo& info, unsigned char* destination);

// The vector kernel for the record's case, chosen once by what the processor
// offers (AVX2, then SSE4.1); false when no vector kernel takes the layout.
[[nodiscard]] bool SkinVerticesVector(const SkinMeshInfo& info);
// The scalar reference: any layout, through the recorded strides and offsets.
void SkinVerticesScalar(const SkinMeshInfo& info);

// out[i] = base x a[i] x b[i] for i < count; out may be a.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count);

// Which vector kernels this process uses: "avx2", "sse4.1" or "none"; tests
// and the benchmark force one to compare it with the scalar reference.
enum SkinningKernelSet
{
    kSkinningKernelsNone,
    kSkinningKernelsSSE41,
    kSkinningKernelsAVX2
};
SkinningKernelSet GetBestSkinningKernelSet();
// False when the processor lacks the set (nothing runs then).
[[nodiscard]] bool SkinVerticesWithKernelSet(const SkinMeshInfo& info, SkinningKernelSet set);

struct BoneInfluence;
// The influence stream for `bonesPerVertex` (1, 2 or 4) over `vertexCount`
// vertices, from the mesh's `skinCount` stored influences, into `out`
// (vertexCount elements of the stream's size, 16-byte aligned). Two-bone
// weights are renormalised to sum 1 (both 0 when they sum to 0); vertices the
// stored stream does not reach get weights 0 (bone 0 with one bone). False
// for another bone count.
[[nodiscard]] bool BuildSkinInfluences(const BoneInfluence* skin, int skinCount, int vertexCount, int bonesPerVertex, void* out);
// Bytes of one element of the stream for `bonesPerVertex`; 0 for other counts.
int GetSkinInfluenceSize(int bonesPerVertex);
