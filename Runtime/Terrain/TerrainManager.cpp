#include "Runtime/Terrain/TerrainManager.h"
#include <algorithm>
#include "Runtime/Terrain/TerrainData.h"

namespace
{
TerrainManager* s_TerrainManager = nullptr;
}

bool TerrainManager::GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition,
                                           const Vector3f& point, float& height) const
{
    const TerrainData* data = ObjectCast<TerrainData>(terrainData);
    if (data == nullptr)
        return false;
    const Heightmap& map = data->GetHeightmap();
    const Vector3f size = map.GetSize();
    if (!(size.x > 0.0f) || !(size.z > 0.0f))
        return false;
    const float u = (point.x - terrainPosition.x) / size.x;
    const float v = (point.z - terrainPosition.z) / size.z;
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    height = terrainPosition.y + map.GetInterpolatedHeight(u, v);
    return true;
}

void* TerrainManager::GetPhysicsHeightField(Object* terrainData, Vector3f& scale, Vector3f& size)
{
    TerrainData* data = ObjectCast<TerrainData>(terrainData);
    if (data == nullptr)
        return nullptr;
    Heightmap& map = data->GetHeightmap();
    scale = map.GetScale();
    size = map.GetSize();
    return map.GetPhysicsHeightField();
}

void TerrainManager::AddHeightFieldListener(Object* terrainData, HeightFieldListener listener, void* context)
{
    if (TerrainData* data = ObjectCast<TerrainData>(terrainData))
    {
        // Never twice: a listener is told once per rebuild.
        data->GetHeightmap().RemoveShapeListener(listener, context);
        data->GetHeightmap().AddShapeListener(listener, context);
    }
}

void TerrainManager::RemoveHeightFieldListener(Object* terrainData, HeightFieldListener listener, void* context)
{
    if (TerrainData* data = ObjectCast<TerrainData>(terrainData))
        data->GetHeightmap().RemoveShapeListener(listener, context);
}

namespace
{
const TreeDatabase* TreesOf(const Object* terrainData)
{
    const TerrainData* data = ObjectCast<TerrainData>(terrainData);
    return data != nullptr ? &data->GetTreeDatabase() : nullptr;
}
}

int TerrainManager::GetTreeCount(const Object* terrainData) const
{
    const TreeDatabase* trees = TreesOf(terrainData);
    return trees != nullptr ? static_cast<int>(trees->m_TreeInstances.size()) : 0;
}

bool TerrainManager::GetTree(const Object* terrainData, int index, TerrainTreePlacement& out) const
{
    const TreeDatabase* trees = TreesOf(terrainData);
    if (trees == nullptr || index < 0 || index >= static_cast<int>(trees->m_TreeInstances.size()))
        return false;
    const TreeInstance& tree = trees->m_TreeInstances[static_cast<size_t>(index)];
    out.position = tree.position;
    out.widthScale = tree.widthScale;
    out.heightScale = tree.heightScale;
    out.prototype = tree.index;
    return true;
}

int TerrainManager::GetTreePrototypeCount(const Object* terrainData) const
{
    const TreeDatabase* trees = TreesOf(terrainData);
    return trees != nullptr ? static_cast<int>(trees->m_TreePrototypes.size()) : 0;
}

Object* TerrainManager::GetTreePrototypePrefab(const Object* terrainData, int prototype) const
{
    const TreeDatabase* trees = TreesOf(terrainData);
    if (trees == nullptr || prototype < 0 || prototype >= static_cast<int>(trees->m_TreePrototypes.size()))
        return nullptr;
    return DereferenceInstanceID(trees->m_TreePrototypes[static_cast<size_t>(prototype)].prefab.GetInstanceID(),
                                 kDereferenceMainThread);
}

void TerrainManager::AddTerrain(Terrain* terrain)
{
    if (std::find(m_Terrains.begin(), m_Terrains.end(), terrain) == m_Terrains.end())
        m_Terrains.push_back(terrain);
}

void TerrainManager::RemoveTerrain(Terrain* terrain)
{
    m_Terrains.erase(std::remove(m_Terrains.begin(), m_Terrains.end(), terrain), m_Terrains.end());
}

TerrainManager* GetTerrainManager()
{
    return s_TerrainManager;
}

void StartTerrainModule(void*)
{
    if (s_TerrainManager == nullptr)
        s_TerrainManager = new TerrainManager();
    GetTerrainManagerModuleSlot().Install(s_TerrainManager);
}

void CleanupTerrainModule(void*)
{
    GetTerrainManagerModuleSlot().Uninstall(s_TerrainManager);
    delete s_TerrainManager;
    s_TerrainManager = nullptr;
}
