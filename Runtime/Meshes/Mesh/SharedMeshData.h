#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ThreadSharedObject.h"
#include "Runtime/Meshes/Mesh/VertexData.h"

// The influences of one vertex: four weights, then four bone indices. 32 bytes.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    static const char* GetTypeString() { return "BoneInfluence"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BoneInfluence) == 32, "a stored bone influence is 32 bytes");

// Two influences of one vertex, renormalised from the first two of a
// BoneInfluence. 16 bytes.
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};
static_assert(sizeof(BoneInfluence2) == 16, "a two-bone influence is 16 bytes");

// A mesh's vertex, index and skin data. The render thread and jobs read it
// through their own reference; the mesh copies it before every change when
// anyone else holds it (copy-on-write).
class SharedMeshData : public ThreadSharedObject
{
public:
    // Records live under the vertex-data label, where the device releases them.
    static SharedMeshData* Create();
    // A full copy: the vertex data over all its channels, indices, bind poses, skin and its caches.
    static SharedMeshData* CreateCopy(const SharedMeshData& source);
    void Release() { ThreadSharedObject::Release(kMemVertexData); }

    VertexData m_VertexData;
    std::vector<uint8_t> m_IndexBuffer;   // 16-bit indices, native byte order, submeshes packed in order
    std::vector<Matrix4x4f> m_BindPose;   // one per bone
    std::vector<BoneInfluence> m_Skin;    // empty or one per vertex
    // The skin for two bones and for one, built from m_Skin on first request
    // (Mesh::GetSkinForBoneCount). They follow m_Skin of this record only, so
    // jobs holding the record may read them while the mesh edits a copy.
    std::vector<BoneInfluence2> m_Skin2;
    std::vector<int32_t> m_Skin1;

private:
    SharedMeshData() {}
    explicit SharedMeshData(const SharedMeshData& source);
    ~SharedMeshData() override {}
};
