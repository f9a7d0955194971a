#include "Runtime/Terrain/TerrainTreeRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/SceneRendering/IntermediateRenderer.h"
#include "Runtime/SceneRendering/SpeedTreeWindAsset.h"
#include "Runtime/SceneRendering/SpeedTreeWindManager.h"
#include "Runtime/SceneRendering/WindZone.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include "Runtime/Terrain/TreeDatabase.h"

// One mesh tree. It belongs to its terrain tree renderer, which hands it to
// the camera each frame it is near; the camera's list lets go of it without
// destroying it.
class LegacyTreeInstanceRenderer : public IntermediateRenderer
{
public:
    LegacyTreeInstanceRenderer(Mesh* mesh, const std::vector<Orvix::Material*>& materials, const Matrix4x4f& matrix,
                               const AABB& localBounds)
        : m_Mesh(mesh), m_Materials(&materials)
    {
        Initialize(matrix, localBounds, PPtr<Orvix::Material>(), 0, 1, true);
    }
    void Destroy() override {}
    int GetMaterialCount() const override { return static_cast<int>(m_Materials->size()); }
    PPtr<Orvix::Material> GetMaterial(int index) const override
    {
        const Orvix::Material* m = (*m_Materials)[static_cast<size_t>(index)];
        return PPtr<Orvix::Material>(m != nullptr ? m->GetInstanceID() : 0);
    }
    void Render(int subsetIndex, const VertexInputBindings& bindings) override
    {
        if (m_Mesh == nullptr)
            return;
        if (m_CustomProperties != nullptr)
            GetGfxDevice().SetShaderProperties(*m_CustomProperties);
        DrawMeshSubmesh(bindings, *m_Mesh, subsetIndex, nullptr);
    }
    uint32_t GetMeshHandle() const override { return m_Mesh != nullptr ? m_Mesh->GetMeshHandle() : 0; }
    // The frame's layer and shadows; matrix and bounds stay.
    void Place(int layer, bool shadows)
    {
        Initialize(GetWorldMatrix(), GetLocalBounds(), PPtr<Orvix::Material>(), layer, shadows ? 1 : 0, shadows);
    }

private:
    Mesh* m_Mesh;
    const std::vector<Orvix::Material*>* m_Materials; // the prototype's, owned by the tree database
};

namespace
{
struct TreePropertyNames
{
    int bendTree, instanceColor, instanceScale, squashPlaneNormal, squashAmount, wind;
    int lightDirections[4], lightColors[4];
    TreePropertyNames()
    {
        bendTree = FastPropertyName::Intern("_TerrainEngineBendTree");
        instanceColor = FastPropertyName::Intern("_TreeInstanceColor");
        instanceScale = FastPropertyName::Intern("_TreeInstanceScale");
        squashPlaneNormal = FastPropertyName::Intern("_SquashPlaneNormal");
        squashAmount = FastPropertyName::Intern("_SquashAmount");
        wind = FastPropertyName::Intern("_Wind");
        for (int i = 0; i < 4; ++i)
        {
            lightDirections[i] = FastPropertyName::Intern(("_TerrainTreeLightDirections" + std::to_string(i)).c_str());
            lightColors[i] = FastPropertyName::Intern(("_TerrainTreeLightColors" + std::to_string(i)).c_str());
        }
    }
};

const TreePropertyNames& TreeNames()
{
    static const TreePropertyNames names;
    return names;
}

// The tree's tilt in the wind: a bend away from the horizontal wind and a
// flutter from noise moving over time, both scaled by the bend factor.
Matrix4x4f ComputeBendMatrix(const Vector4f& wind, const Vector3f& base, float bend, float time)
{
    const float degrees = 3.14159265f / 180.0f;
    const float horizontal = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    Quaternionf bendRotation(0, 0, 0, 1);
    if (horizontal > 1e-5f)
    {
        const float half = 0.5f * 7.0f * bend * degrees * horizontal;
        const float s = std::sin(half) / horizontal;
        bendRotation = Quaternionf(wind.z * s, 0.0f, -wind.x * s, std::cos(half));
    }
    const float n1 = GradientNoise2D(base.x * 0.22f - 4.7f * time, base.x * 9.005f);
    const float n2 = GradientNoise2D(base.z * 0.22f - 4.3f * time, base.z * 9.005f);
    const Vector3f euler(0.7f * (n1 + 0.69f) / 1.483f * bend * wind.w * degrees, 0.0f,
                         0.5f * (n2 + 0.69f) / 1.483f * bend * wind.w * degrees);
    Matrix4x4f out;
    QuaternionToMatrix4x4(bendRotation * EulerToQuaternion(euler), out);
    return out;
}

Vector4f TintOf(const TreeInstance& tree)
{
    const ColorRGBA32 c = tree.color, l = tree.lightmapColor;
    return Vector4f(((c.r * (l.r + 1)) >> 8) / 255.0f, ((c.g * (l.g + 1)) >> 8) / 255.0f,
                    ((c.b * (l.b + 1)) >> 8) / 255.0f, ((c.a * (l.a + 1)) >> 8) / 255.0f);
}
}

TreeDrawBands ComputeTreeDrawBands(float treeDistance, float billboardDistance, float crossFadeLength,
                                   bool billboardsUsable)
{
    TreeDrawBands bands;
    if (billboardsUsable)
    {
        bands.treeDistance = treeDistance;
        bands.billboardDistance = std::min(billboardDistance, treeDistance);
        bands.crossFade = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - bands.billboardDistance);
    }
    else
    {
        bands.treeDistance = bands.billboardDistance = billboardDistance;
        bands.crossFade = 0.0f;
    }
    bands.nearLimit = bands.billboardDistance + bands.crossFade;
    return bands;
}

float ComputeTreeFade(float distance, const TreeDrawBands& bands)
{
    if (std::fabs(bands.crossFade) <= 1e-6f)
        return 1.0f;
    const float x = std::min(1.0f, std::max(0.0f, (bands.nearLimit - distance) / bands.crossFade));
    return 3.0f * x * x - 2.0f * x * x * x;
}

void SetTerrainTreeLights(const std::vector<Light*>& lights)
{
    Glintor::PropertySheet& globals = Glintor::GetGlobalShaderState().m_Sheet;
    const int n = std::min<int>(4, static_cast<int>(lights.size()));
    for (int i = 0; i < 4; ++i)
    {
        if (i >= n)
        {
            globals.SetVector(TreeNames().lightColors[i], Vector4f(0, 0, 0, 0));
            continue;
        }
        const Light& light = *lights[static_cast<size_t>(i)];
        const Vector3f forward = light.GetGameObject().GetTransform().GetRotation() * Vector3f(0, 0, 1);
        globals.SetVector(TreeNames().lightDirections[i], Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
        const ColorRGBAf& colour = light.GetFinalColor();
        globals.SetVector(TreeNames().lightColors[i], Vector4f(colour.r, colour.g, colour.b, colour.a));
    }
}

TerrainTreeRenderer::TerrainTreeRenderer(TreeDatabase& database, const Vector3f& terrainSize, const Vector3f& position)
    : m_Database(nullptr), m_TerrainSize(terrainSize), m_Position(position)
{
    for (const TreePrototypeRenderData& data : database.GetRenderData())
        if (data.kind != kTreePrototypeInvalid)
            m_Database = &database;
}

TerrainTreeRenderer::~TerrainTreeRenderer()
{
    ClearRenderers();
}

LegacyTreeInstanceRenderer* TerrainTreeRenderer::GetInstanceRenderer(int instance) const
{
    return instance >= 0 && static_cast<size_t>(instance) < m_Renderers.size() ? m_Renderers[static_cast<size_t>(instance)]
                                                                              : nullptr;
}

namespace
{
// The tree-wind parameters of a prototype: its prefab's Tree component's asset.
SpeedTreeWindAsset* WindAssetOf(const TreePrototypeRenderData& prototype)
{
    const GameObject* prefab = prototype.prefab;
    const Tree* tree = prefab != nullptr ? static_cast<const Tree*>(prefab->QueryComponentExactClassID(ClassID_Tree)) : nullptr;
    return tree != nullptr ? ObjectCast<SpeedTreeWindAsset>(static_cast<Object*>(tree->m_SpeedTreeWindAsset)) : nullptr;
}

// Appends the entries of one block to another.
void AppendProperties(MaterialPropertyBlock& block, const MaterialPropertyBlock& extra)
{
    for (int i = 0; i < extra.GetPropertyCount(); ++i)
    {
        const MaterialPropertyDesc& desc = extra.GetProperty(i);
        block.AddProperty(desc.name, extra.GetWords(desc), desc.rows, desc.cols, desc.arraySize);
    }
}
} // namespace

const MaterialPropertyBlock* TerrainTreeRenderer::GetInstanceProperties(int instance) const
{
    const LegacyTreeInstanceRenderer* renderer = GetInstanceRenderer(instance);
    return renderer != nullptr ? renderer->GetCustomProperties() : nullptr;
}

void TerrainTreeRenderer::Reload()
{
    m_NearTrees.clear();
    m_Dirty = true;
}

void TerrainTreeRenderer::ClearRenderers()
{
    for (LegacyTreeInstanceRenderer* renderer : m_Renderers)
        delete renderer;
    m_Renderers.clear();
}

void TerrainTreeRenderer::Rebuild()
{
    const std::vector<TreePrototypeRenderData>& prototypes = m_Database->GetRenderData();
    const std::vector<TreeInstance>& trees = m_Database->m_TreeInstances;
    m_Renderers.assign(trees.size(), nullptr);
    m_WindCaches.assign(trees.size(), SpeedTreeWindCache());
    for (size_t i = 0; i < trees.size(); ++i)
    {
        const TreeInstance& tree = trees[i];
        if (tree.index < 0 || static_cast<size_t>(tree.index) >= prototypes.size())
            continue;
        const TreePrototypeRenderData& prototype = prototypes[static_cast<size_t>(tree.index)];
        Mesh* mesh = prototype.mesh;
        if (prototype.kind != kTreePrototypeMesh || mesh == nullptr)
            continue;
        const Vector3f base(tree.position.x * m_TerrainSize.x + m_Position.x,
                            tree.position.y * m_TerrainSize.y + m_Position.y,
                            tree.position.z * m_TerrainSize.z + m_Position.z);
        Matrix4x4f matrix;
        matrix.SetTranslate(base);
        const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
        const AABB bounds(Scale(prototype.bounds.m_Center, scale), Scale(prototype.bounds.m_Extent, scale));
        m_Renderers[i] = new LegacyTreeInstanceRenderer(mesh, prototype.meshMaterials, matrix, bounds);
    }
}

void TerrainTreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance,
                                 float billboardDistance, float crossFadeLength, int layer)
{
    m_NearTrees.clear();
    if (m_Database == nullptr)
        return;
    if (m_Dirty)
    {
        ClearRenderers();
        Rebuild();
        m_Dirty = false;
    }
    // No tree billboards here: the mesh trees end at the billboard distance.
    const TreeDrawBands bands = ComputeTreeDrawBands(treeDistance, billboardDistance, crossFadeLength, false);
    const float nearLimitSq = bands.nearLimit * bands.nearLimit;
    const Vector3f eye = camera.GetPosition();
    const Vector3f forward = camera.GetGameObject().GetTransform().GetRotation() * Vector3f(0, 0, 1);
    std::vector<TreeInstance>& trees = m_Database->m_TreeInstances;
    const size_t count = std::min(trees.size(), m_Renderers.size());
    for (size_t i = 0; i < count; ++i)
    {
        TreeInstance& tree = trees[i];
        const float dx = tree.position.x * m_TerrainSize.x + m_Position.x - eye.x;
        const float dz = tree.position.z * m_TerrainSize.z + m_Position.z - eye.z;
        tree.cameraDistanceSq = dx * dx + dz * dz;
        if (m_Renderers[i] != nullptr && tree.cameraDistanceSq < nearLimitSq)
            m_NearTrees.push_back(static_cast<int>(i));
    }
    SetTerrainTreeLights(lights);

    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? static_cast<float>(timeManager->GetCurTime()) : 0.0f;
    const std::vector<TreePrototypeRenderData>& prototypes = m_Database->GetRenderData();
    std::vector<SpeedTreeWindAsset*> windAssets(prototypes.size(), nullptr);
    SpeedTreeWindManager* windManager = GetSpeedTreeWindManager();
    if (windManager != nullptr)
        for (size_t i = 0; i < prototypes.size(); ++i)
            windAssets[i] = WindAssetOf(prototypes[i]);
    MaterialPropertyBlock block;
    MaterialPropertyBlock treeWind;
    for (int index : m_NearTrees)
    {
        const TreeInstance& tree = trees[static_cast<size_t>(index)];
        const TreePrototypeRenderData& prototype = prototypes[static_cast<size_t>(tree.index)];
        const float fade = ComputeTreeFade(std::sqrt(tree.cameraDistanceSq), bands);
        const Vector3f base(tree.position.x * m_TerrainSize.x + m_Position.x,
                            tree.position.y * m_TerrainSize.y + m_Position.y,
                            tree.position.z * m_TerrainSize.z + m_Position.z);
        const Vector3f e = prototype.bounds.m_Extent;
        const AABB windBox(base, Vector3f(tree.widthScale * e.x, tree.heightScale * e.y, tree.widthScale * e.z));
        const Vector4f wind = ComputeTotalWindForce(windBox, time);
        block.Clear();
        block.AddMatrix(TreeNames().bendTree, ComputeBendMatrix(wind, base, fade * prototype.bendFactor, time));
        AddTerrainVector(block, TreeNames().instanceColor, TintOf(tree));
        AddTerrainVector(block, TreeNames().instanceScale, Vector4f(tree.widthScale, tree.heightScale, tree.widthScale, 1.0f));
        AddTerrainVector(block, TreeNames().squashPlaneNormal,
                  Vector4f(forward.x, forward.y, forward.z, prototype.treeWidth * tree.widthScale * 0.5f));
        block.AddFloat(TreeNames().squashAmount, ComputeTreeSquashAmount(fade));
        AddTerrainVector(block, TreeNames().wind, wind);
        if (SpeedTreeWindAsset* asset = windAssets[static_cast<size_t>(tree.index)])
        {
            SpeedTreeWindCache& cache = m_WindCaches[static_cast<size_t>(index)];
            const SpeedTreeWindManager::WindData* entry = windManager->UpdateTreeWind(cache, windBox, *asset);
            FillWindProperties(treeWind, false, false, entry, cache);
            AppendProperties(block, treeWind);
        }
        LegacyTreeInstanceRenderer& renderer = *m_Renderers[static_cast<size_t>(index)];
        renderer.SetPropertyBlock(block);
        // A tree in the cross-fade band neither casts nor receives shadows.
        renderer.Place(layer, fade >= 1.0f);
        AddToIntermediateRenderers(renderer, &camera);
    }
}
