#pragma once
// Refines heights on the coarse navigation mesh from the height meshes and
// terrain heightmaps that navigation data assets carry. Read-only while the
// crowd's jobs run, so SetHeight may be called from several threads at once.
#include <map>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Navigation/NavMeshData.h"

class Object;

struct HeightDataEntry
{
    const std::vector<HeightMeshData>* heightMeshes; // owned by the asset
    const dynamic_array<HeightmapData>* heightmaps;  // owned by the asset
};

class HeightMeshQuery
{
public:
    HeightMeshQuery();
    virtual ~HeightMeshQuery();

    void SetTolerances(float vertical, float horizontal);
    // Keeps pointers into the asset's lists: the asset must outlive the entry.
    void AddHeightData(int key, const std::vector<HeightMeshData>* heightMeshes,
                       const dynamic_array<HeightmapData>* heightmaps);
    void RemoveHeightData(int key);
    bool HasData() const { return !m_Entries.empty(); }

    // Resolves every heightmap reference's terrain data once, on the main thread,
    // so that SetHeight from the crowd's jobs reads plain pointers instead of
    // taking the instance-ID map's lock per agent. Held until ReleaseHeightmaps;
    // nothing may be destroyed or unloaded in between.
    void ResolveHeightmaps();
    void ReleaseHeightmaps();

    // Replaces position.y by the best ground height below it; false and unchanged when there is none.
    bool SetHeight(Vector3f& position) const;

    // The highest surface point below q within the tolerance square; false (and q.y) when none.
    bool HeightMeshHeight(const Vector3f& q, float& height) const;
    bool HeightmapHeight(const Vector3f& q, float& height) const;
    // Highest point of the triangle inside the square of half-size e around q; false when it misses the square.
    static bool TriangleHeight(const Vector3f& q, float e, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                               float& height);

    float m_VerticalTolerance;
    float m_HorizontalTolerance;

private:
    void MeshHeight(const HeightMeshData& mesh, const Vector3f& q, float& best) const;

    struct ResolvedHeightmap
    {
        const Object* terrainData;
        Vector3f position;
    };

    std::map<int, HeightDataEntry> m_Entries;
    std::vector<ResolvedHeightmap> m_ResolvedHeightmaps;
    bool m_HeightmapsResolved;
};
