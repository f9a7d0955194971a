/*
 * Packs the positions, two UV sets, normals, colours and submesh ranges of one mesh into plain
 * arrays and hands out a view that points into them. Get rebuilds the arrays when the mesh's
 * instance ID or data version differs from that of the last copy, then fills the view from them on
 * each call. Indices are not copied: the view's index pointers lead into the mesh's own shared
 * data. Clear empties the arrays and resets the key, so views handed out earlier must not be used
 * after it.
 */
#include "Runtime/Meshes/Mesh/MeshCollisionViewCache.h"

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"

void MeshCollisionViewCache::Clear()
{
    m_MeshID = 0;
    m_Version = 0;
    m_VertexCount = 0;
    m_Vertices.clear();
    m_UV[0].clear();
    m_UV[1].clear();
    m_Normals.clear();
    m_Colors.clear();
    m_Submeshes.clear();
}

void MeshCollisionViewCache::Get(const Mesh& mesh, MeshCollisionView& out)
{
    // The version is enough to notice edits, because UnshareMeshData gives the mesh a new one
    // before its data changes.
    if (mesh.GetInstanceID() != m_MeshID || mesh.GetDataVersion() != m_Version)
    {
        m_MeshID = mesh.GetInstanceID();
        m_Version = mesh.GetDataVersion();
        const VertexData& data = mesh.GetVertexData();
        const size_t count = data.GetDataPtr() != nullptr && data.HasChannel(VertexChannel::Position)
                                 ? static_cast<size_t>(mesh.GetVertexCount())
                                 : 0;
        // A mesh that gave its CPU data up after upload still has its counts:
        // colliders can use the cooked meshes it keeps.
        m_VertexCount = data.GetDataPtr() != nullptr ? static_cast<uint32_t>(count) : static_cast<uint32_t>(mesh.GetVertexCount());
        m_Vertices.resize(count);
        if (count != 0)
            mesh.ExtractVertices(m_Vertices.data());
        for (int set = 0; set < 2; ++set)
        {
            // A missing channel leaves its array empty, which becomes a null pointer in the view
            // below.
            m_UV[set].resize(count != 0 && data.HasChannel(VertexChannel::UV0 + set) ? count : 0);
            if (!m_UV[set].empty())
                mesh.ExtractUV(set, &m_UV[set][0].x, 2);
        }
        m_Normals.resize(count != 0 && data.HasChannel(VertexChannel::Normal) ? count : 0);
        if (!m_Normals.empty())
            mesh.ExtractNormals(m_Normals.data());
        m_Colors.resize(count != 0 && data.HasChannel(VertexChannel::Color) ? count : 0);
        if (!m_Colors.empty())
            mesh.ExtractColors32(m_Colors.data());
        // A submesh never reaches past the index data it has.
        const size_t indexBytes = mesh.GetSharedMeshData().m_IndexBuffer.size();
        m_Submeshes.clear();
        for (size_t i = 0; i < mesh.GetSubMeshCount(); ++i)
        {
            const SubMesh& submesh = mesh.GetSubMesh(i);
            const uint16_t* indices = mesh.GetSubMeshIndexPointer(i);
            uint32_t indexCount = 0;
            if (indices != nullptr)
            {
                // Example: with 12 index bytes, firstByte 8 and indexCount 6, only (12 - 8) / 2 =
                // 2 indices are left, so the count becomes 2.
                const size_t available = (indexBytes - submesh.firstByte) / sizeof(uint16_t);
                indexCount = submesh.indexCount < available ? submesh.indexCount : static_cast<uint32_t>(available);
            }
            else if (indexBytes == 0)
            {
                indexCount = submesh.indexCount; // freed after upload: the count without the indices
            }
            m_Submeshes.push_back(MeshCollisionSubmesh{submesh.topology, indexCount != 0 ? indices : nullptr, indexCount});
        }
    }
    out = MeshCollisionView();
    out.vertices = m_Vertices.empty() ? nullptr : m_Vertices.data();
    out.vertexCount = m_VertexCount;
    out.submeshes = m_Submeshes.empty() ? nullptr : m_Submeshes.data();
    out.submeshCount = static_cast<uint32_t>(m_Submeshes.size());
    out.uv0 = m_UV[0].empty() ? nullptr : m_UV[0].data();
    out.uv1 = m_UV[1].empty() ? nullptr : m_UV[1].data();
    out.normals = m_Normals.empty() ? nullptr : m_Normals.data();
    out.colors = m_Colors.empty() ? nullptr : m_Colors.data();
    // These two flags are read on each call, outside the version check: SetIsReadable, for one,
    // changes no data version, so a cached value could be out of date.
    out.readable = mesh.GetIsReadable();
    out.cookPerCollider = mesh.IsCollisionMeshStale();
}
