#pragma once
#include <cstdint>
#include "Runtime/Serialization/Transfer/PackedBitVector.h"

class Mesh;

// Bit widths of one compression level (normalBits serves tangents too;
// uvBits is widened by the texture coordinates' range).
struct MeshCompressionSettings
{
    int vertexBits;
    int normalBits;
    int uvBits;
    int colorBits;
};

// Levels 0 (none, never used for packing) to 3; levels above 3 have no row
// and give level 0's.
MeshCompressionSettings GetMeshCompressionSettings(int level);

// A mesh's vertex, index and skin data quantised into packed bit vectors.
// Transient: built by the writer, decoded by the readers.
struct CompressedMesh
{
    PackedFloatVector m_Vertices;    // x, y, z per vertex
    PackedFloatVector m_UV;          // every present UV channel, channel after channel
    PackedFloatVector m_Normals;     // x, y per vertex
    PackedFloatVector m_Tangents;    // x, y per vertex
    PackedIntVector m_Weights;       // skin weights in 31sts
    PackedIntVector m_NormalSigns;   // 1 per vertex: z > 0
    PackedIntVector m_TangentSigns;  // 2 per vertex: z > 0, w > 0
    PackedFloatVector m_FloatColors; // r, g, b, a per vertex
    PackedIntVector m_BoneIndices;   // one per stored weight and per implied fourth weight
    PackedIntVector m_Triangles;     // the 16-bit indices
    uint32_t m_UVInfo = 0;           // 4 bits per UV channel: bit 2 present, bits 0-1 dimension - 1

    static const char* GetTypeString() { return "CompressedMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool IsEmpty() const;
    // Fills this (empty) record from the mesh's vertex data, indices and skin.
    void Compress(const Mesh& mesh, const MeshCompressionSettings& settings);
    // True when the item counts fit the vertex count.
    bool IsConsistent() const;
    // Rebuilds the mesh's index buffer, vertex data and skin. Logs "Corrupt
    // compressed mesh" and leaves the mesh unchanged when the record does not
    // hold together; false then.
    [[nodiscard]] bool Decompress(Mesh& mesh) const;
};
