#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Services/RendererServices.h"

class Mesh;

// Tightly packed copies of what the physics and particles read of one mesh
// (positions, the first two texture-coordinate channels, submeshes). The
// copy of the last mesh asked for is kept until that mesh's data changes,
// so repeated questions about one mesh cost nothing.
class MeshCollisionViewCache
{
public:
    MeshCollisionViewCache() : m_MeshID(0), m_Version(0), m_VertexCount(0) {}
    // Fills `out`; its pointers stay valid until the next Get for another
    // mesh or a change of this one.
    void Get(const Mesh& mesh, MeshCollisionView& out);
    void Clear();

private:
    int m_MeshID;
    uint64_t m_Version;
    uint32_t m_VertexCount; // the mesh's, also when its CPU vertices are gone
    std::vector<Vector3f> m_Vertices;
    std::vector<Vector2f> m_UV[2];
    std::vector<Vector3f> m_Normals;
    std::vector<ColorRGBA32> m_Colors;
    std::vector<MeshCollisionSubmesh> m_Submeshes;
};
