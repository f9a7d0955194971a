/*
 * Allocates shared mesh records under the vertex-data label and fixes the stored form of a bone
 * influence. Placement new builds each record in memory from that label, which Release passes
 * back, so the two must agree.
 */
#include "Runtime/Meshes/Mesh/SharedMeshData.h"

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

SharedMeshData* SharedMeshData::Create()
{
    return new (ORVIX_MALLOC(kMemVertexData, sizeof(SharedMeshData))) SharedMeshData();
}

SharedMeshData* SharedMeshData::CreateCopy(const SharedMeshData& source)
{
    return new (ORVIX_MALLOC(kMemVertexData, sizeof(SharedMeshData))) SharedMeshData(source);
}

// The base is default-constructed, so the copy takes over none of the source's base state.
SharedMeshData::SharedMeshData(const SharedMeshData& source)
    : ThreadSharedObject(), m_IndexBuffer(source.m_IndexBuffer), m_BindPose(source.m_BindPose), m_Skin(source.m_Skin),
      m_Skin2(source.m_Skin2), m_Skin1(source.m_Skin1)
{
    m_VertexData.CopySubset(source.m_VertexData, source.m_VertexData.GetChannelMask());
}

template<class TransferFunction>
void BoneInfluence::Transfer(TransferFunction& transfer)
{
    // Stored field names; weights go before indices, matching the struct's order.
    static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
    static const char* const kIndices[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(weight[i], kWeights[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(boneIndex[i], kIndices[i]);
}

INSTANTIATE_OBJECT_TRANSFER(BoneInfluence)
