#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Object;
struct Matrix4x4f;
struct MeshCollisionView;
namespace physx
{
class PxOutputStream;
}

// Turns a mesh into cooked kit data. The mesh is read through the renderer
// service (RendererServices::GetMeshCollisionView).

// Positions and triangle-list indices (strips turned into lists, source
// triangle order kept). False, with the reason logged, for a mesh without
// vertices, one that is not readable, or a submesh without indices or
// that is not made of triangles.
[[nodiscard]] bool ExtractCollisionMeshData(Object& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices);
// Cooks the mesh into the stream, its vertices taken through `transform`
// when transformFlags is not 0 (bit 2, value 4, mirrors: the triangles flip).
[[nodiscard]] bool CookMesh(Object& mesh, bool convex, const Matrix4x4f& transform, int transformFlags, physx::PxOutputStream& stream);
// Primitives of the mesh's submeshes (strips count - 2); 0: unusable.
uint32_t CountMeshPrimitives(const MeshCollisionView& view);
// The vertex indices of the mesh's source triangle (numbered across
// submeshes as ExtractCollisionMeshData lists them).
[[nodiscard]] bool GetMeshTriangle(const MeshCollisionView& view, uint32_t triangle, uint32_t corners[3]);
