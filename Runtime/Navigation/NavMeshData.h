#pragma once
#include <cstdint>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// One baked tile in the navigation-mesh tile format, as opaque bytes. An
// empty block is skipped by the loader.
struct NavMeshTileData
{
    dynamic_array<uint8_t> m_MeshData;

    NavMeshTileData() : m_MeshData(kMemAI) {}
    static const char* GetTypeString() { return "NavMeshTileData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A terrain whose height map refines agent heights.
struct HeightmapData
{
    Vector3f position; // the terrain's world position
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HeightMeshBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t i;
    int32_t n;

    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(HeightMeshBVNode) == 32, "height-mesh node is 32 bytes in the stream");

// A baked height mesh of one tile: triangles and the tree over them.
struct HeightMeshData
{
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int32_t> m_Indices; // three per triangle
    dynamic_array<HeightMeshBVNode> m_Nodes;
    AABB m_Bounds;

    HeightMeshData() : m_Vertices(kMemAI), m_Indices(kMemAI), m_Nodes(kMemAI) {}
    static const char* GetTypeString() { return "HeightMeshData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// An off-mesh link generated at bake time. 32 bytes.
struct AutoOffMeshLinkData
{
    Vector3f m_Start;
    Vector3f m_End;
    float m_Radius;
    uint16_t m_LinkType;
    uint8_t m_Area;          // 0-31
    uint8_t m_LinkDirection; // bit 0 set = traversable both ways

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(AutoOffMeshLinkData) == 32, "baked off-mesh link is 32 bytes");

// Class 238: the baked navigation data of a scene. Passive: it never changes
// after loading; the navigation adds its tiles without copying them, so the
// bytes live as long as the asset.
class NavMeshData : public NamedObject
{
public:
    explicit NavMeshData(MemLabelIdentifier label);
    ~NavMeshData() override;

    ORVIX_DECLARE_CLASS_ID(NavMeshData)
    DECLARE_OBJECT_SERIALIZE()

    const NavMeshParams& GetNavMeshParams() const { return m_NavMeshParams; }
    void SetNavMeshParams(const NavMeshParams& params) { m_NavMeshParams = params; }
    std::vector<NavMeshTileData>& GetNavMeshTiles() { return m_NavMeshTiles; }
    const std::vector<NavMeshTileData>& GetNavMeshTiles() const { return m_NavMeshTiles; }
    dynamic_array<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }
    std::vector<HeightMeshData>& GetHeightMeshes() { return m_HeightMeshes; }
    dynamic_array<AutoOffMeshLinkData>& GetOffMeshLinks() { return m_OffMeshLinks; }

    // The off-mesh link parameters a baked link gives the mesh.
    static OffMeshLinkParams MakeOffMeshLinkParams(const AutoOffMeshLinkData& link);

private:
    NavMeshParams m_NavMeshParams;
    std::vector<NavMeshTileData> m_NavMeshTiles;
    dynamic_array<HeightmapData> m_Heightmaps;
    std::vector<HeightMeshData> m_HeightMeshes;
    dynamic_array<AutoOffMeshLinkData> m_OffMeshLinks;
};

void RegisterClass_NavMeshData();
