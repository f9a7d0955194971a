#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class Mesh;

// One mesh (or one of its submeshes) placed by a matrix, as the combining
// steps take it. Meshes are not owned.
struct CombineInstanceRecord
{
    Mesh* mesh = nullptr;
    // Its channels replace the mesh's; must have the mesh's vertex count.
    Mesh* vertexStreamsMesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4f transform;                                      // the sign of its 3x3 determinant decides the winding
    Vector4f lightmapScaleOffset = Vector4f(1, 1, 0, 0);         // applied to UV1
    Vector4f realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0); // applied to UV2
    int vertexOffset = 0; // first vertex inside the combined mesh, with explicit offsets
};
typedef std::vector<CombineInstanceRecord> CombineInstanceRecords;

// 16-bit indices address this many vertices; a combination past it is refused.
const uint32_t kMaxCombinedVertexCount = 65536;

// A mesh with vertex data, a submesh index in range, and no vertex-streams
// mesh or one of the same vertex count.
bool IsValidCombineInstance(const CombineInstanceRecord& instance);

// Checks the target and the instances (logging what it skips), then
// rebuilds the target's vertices and indices from the valid ones and its
// bounds. False, with the target unchanged, when it refused.
[[nodiscard]] bool CombineMeshes(const CombineInstanceRecords& instances, Mesh& target, bool mergeSubMeshes, bool useMatrices);

// Clears the target, names it and fills it with the vertices of the valid
// instances in order. False (logged, target unchanged) when the total passes
// kMaxCombinedVertexCount.
bool CombineMeshVertices(const CombineInstanceRecords& instances, const char* name, Mesh& target, bool useTransforms);

// One submesh for all (merge) or one per instance, as 16-bit triangle lists
// (apart, a lines or points submesh keeps its topology; merged, it is left
// out with an error naming it);
// offsets are the records' vertexOffset or the running vertex count.
// extraIndexOptions (Mesh::SetIndices options) lets a caller that
// recomputes the bounds afterwards skip them here.
void CombineMeshIndices(const CombineInstanceRecords& instances, Mesh& target, bool mergeSubMeshes,
                        bool useVertexOffsets, int extraIndexOptions = 0);

// Writes one instance's triangle indices, rebased and reversed under a
// mirroring matrix; returns how many it wrote. `largestIndex`, when given,
// receives the largest index it read from the mesh (0 for none).
size_t AppendCombinedSubMeshIndices(const CombineInstanceRecord& instance, bool useVertexOffsets,
                                    uint32_t& runningVertexOffset, std::vector<uint32_t>& scratch, uint16_t* out,
                                    uint32_t* largestIndex = nullptr);
