#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
const char* const kDetailShaders[DetailRenderer::kModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

struct DetailPropertyNames
{
    int mainTex, cutoff, maxDistanceSqr, cameraPosition, waveAndDistance, wavingTint, cameraRight, cameraUp;
    DetailPropertyNames()
    {
        mainTex = FastPropertyName::Intern("_MainTex");
        cutoff = FastPropertyName::Intern("_Cutoff");
        maxDistanceSqr = FastPropertyName::Intern("_maxDistanceSqr");
        cameraPosition = FastPropertyName::Intern("_CameraPosition");
        waveAndDistance = FastPropertyName::Intern("_WaveAndDistance");
        wavingTint = FastPropertyName::Intern("_WavingTint");
        cameraRight = FastPropertyName::Intern("_CameraRight");
        cameraUp = FastPropertyName::Intern("_CameraUp");
    }
};

const DetailPropertyNames& DetailNames()
{
    static const DetailPropertyNames names;
    return names;
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length < 0.00001f ? Vector3f(0, 0, 0) : v / length;
}

// Outside when the box lies wholly behind one plane.
bool InFrustum(const AABB& box, const CameraPlane* planes)
{
    for (int i = 0; i < kFrustumPlaneCount; ++i)
    {
        const CameraPlane& p = planes[i];
        const float reach =
            std::fabs(p.a) * box.m_Extent.x + std::fabs(p.b) * box.m_Extent.y + std::fabs(p.c) * box.m_Extent.z;
        if (p.a * box.m_Center.x + p.b * box.m_Center.y + p.c * box.m_Center.z + p.d + reach < 0.0f)
            return false;
    }
    return true;
}
}

DetailRenderer::DetailRenderer(TerrainData* data, const Vector3f& position)
    : m_TerrainData(data), m_Size(0, 0, 0), m_Position(position)
{
    bool missing = false;
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        Shader* shader = FindTerrainShader(kDetailShaders[mode]);
        if (shader == nullptr)
        {
            shader = FindTerrainShader("Diffuse");
            missing = true;
        }
        m_Materials[mode] =
            Orvix::Material::CreateFromShader(shader != nullptr ? shader->GetInstanceID() : 0, kTerrainGeneratedHideFlags);
        if (m_Materials[mode] != nullptr)
            m_Materials[mode]->SetFloat(DetailNames().cutoff, 0.375f);
    }
    if (missing)
        ReportMissingTerrainShaders();
}

DetailRenderer::~DetailRenderer()
{
    for (Orvix::Material*& material : m_Materials)
        DestroyTerrainMaterial(material);
    ReloadAllPatches();
}

void DetailRenderer::DestroyPatch(CachedPatch& patch)
{
    if (patch.mesh != nullptr)
        DestroySingleObject(patch.mesh);
    patch.mesh = nullptr;
}

void DetailRenderer::SetLightmap(int which, int index, const Vector4f& scaleOffset)
{
    m_LightmapIndex[which & 1] = index;
    m_LightmapST[which & 1] = scaleOffset;
}

int DetailRenderer::GetVisiblePatchCount(int mode) const
{
    int visible = 0;
    for (const auto& entry : m_Patches[mode])
        visible += entry.second.visible ? 1 : 0;
    return visible;
}

DetailRenderer::CachedPatch& DetailRenderer::GetOrCreatePatch(int px, int py, int mode, float density)
{
    TerrainData* data = m_TerrainData;
    const int key = px + py * data->GetDetailDatabase().GetPatchCount();
    CachedPatch& patch = m_Patches[mode][key];
    if (!patch.built)
    {
        patch.mesh = data->GetDetailDatabase().BuildMesh(px, py, m_Size, mode, density);
        patch.empty = patch.mesh == nullptr;
        patch.px = px;
        patch.py = py;
        patch.built = true;
    }
    patch.lastUsed = m_DrawCounter;
    return patch;
}

void DetailRenderer::FollowPatchCount(int patchCount)
{
    if (patchCount == m_CachedPatchCount)
        return;
    ReloadAllPatches();
    m_CachedPatchCount = patchCount;
}

void DetailRenderer::RemoveDirtyPatches()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    FollowPatchCount(data->GetDetailDatabase().GetPatchCount());
    for (std::map<int, CachedPatch>& cache : m_Patches)
        for (auto it = cache.begin(); it != cache.end();)
        {
            if (data->GetDetailDatabase().IsPatchDirty(it->second.px, it->second.py))
            {
                DestroyPatch(it->second);
                it = cache.erase(it);
            }
            else
                ++it;
        }
}

void DetailRenderer::ReloadAllPatches()
{
    for (std::map<int, CachedPatch>& cache : m_Patches)
    {
        for (auto& entry : cache)
            DestroyPatch(entry.second);
        cache.clear();
    }
}

void DetailRenderer::Render(Camera& camera, float distance, int layer, float density, bool collect)
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    density = density < 0.0f ? 0.0f : std::min(1.0f, density);
    DetailDatabase& details = data->GetDetailDatabase();
    const TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr)
        m_WavePhase += time->GetDeltaTime() * details.m_WavingGrassStrength * 0.05f;
    ++m_DrawCounter;
    m_Size = data->GetHeightmap().GetSize();
    const int patches = details.GetPatchCount();
    FollowPatchCount(patches);
    if (patches == 0 || !(m_Size.x > 0.0f) || !(m_Size.z > 0.0f))
        return;
    details.UpdatePrototypesIfDirty();
    for (Orvix::Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(DetailNames().mainTex))
            material->SetTexture(DetailNames().mainTex, details.GetAtlas());

    const Vector3f c = camera.GetPosition() - m_Position;
    const float p = static_cast<float>(patches);
    const int cx = static_cast<int>(std::floor(p * c.x / m_Size.x + 0.5f));
    const int cz = static_cast<int>(std::floor(p * c.z / m_Size.z + 0.5f));
    const int rx = static_cast<int>(std::ceil(p * distance / m_Size.x)) + 1;
    const int rz = static_cast<int>(std::ceil(p * distance / m_Size.z)) + 1;
    const int xMin = std::min(std::max(cx - rx, 0), patches - 1), xMax = std::min(std::max(cx + rx, 0), patches - 1);
    const int zMin = std::min(std::max(cz - rz, 0), patches - 1), zMax = std::min(std::max(cz + rz, 0), patches - 1);
    CameraPlane planes[kFrustumPlaneCount];
    ComputeFrustumPlanes(camera.GetWorldToClipMatrix(), planes);
    Shader* billboardShader =
        m_Materials[0] != nullptr ? ObjectCast<Shader>(PPtr<Object>(m_Materials[0]->GetShaderInstanceID())) : nullptr;
    const bool billboards = billboardShader != nullptr && billboardShader->IsSupported();
    const float distanceSqr = distance * distance;

    for (std::map<int, CachedPatch>& cache : m_Patches)
        for (auto& entry : cache)
            entry.second.visible = false;
    for (int z = collect ? zMin : 0; z <= (collect ? zMax : patches - 1); ++z)
        for (int x = collect ? xMin : 0; x <= (collect ? xMax : patches - 1); ++x)
        {
            if (details.IsPatchEmpty(x, z))
                continue;
            const bool inRange = x <= xMax && z <= zMax;
            for (int mode = billboards ? 0 : 1; mode < kModeCount; ++mode)
            {
                CachedPatch& patch = GetOrCreatePatch(x, z, mode, density);
                if (!inRange || patch.empty || patch.mesh == nullptr)
                    continue;
                const AABB& local = patch.mesh->GetLocalAABB();
                AABB world = local;
                world.m_Center += m_Position;
                patch.visible = SqrDistancePointAABB(c, local) <= distanceSqr && InFrustum(world, planes);
            }
        }

    const Transform& eye = camera.GetGameObject().GetTransform();
    Vector3f up = eye.InverseTransformDirection(Vector3f(0, 1, 0));
    up.z = 0.0f;
    up = NormalizeOrZero(eye.TransformDirection(up));
    const Vector3f back = eye.TransformDirection(Vector3f(0, 0, -1));
    const Vector3f right = NormalizeOrZero(Cross(back, up));
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const ColorRGBAf tint = details.m_WavingGrassTint;
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        MaterialPropertyBlock block;
        block.AddFloat(DetailNames().maxDistanceSqr, distanceSqr);
        AddTerrainVector(block, DetailNames().cameraPosition,
                  Vector4f(c.x, c.y, c.z, distanceSqr > 0.0f ? 1.0f / distanceSqr : 0.0f));
        AddTerrainVector(block, DetailNames().waveAndDistance,
                  Vector4f(m_WavePhase, details.m_WavingGrassSpeed * 0.4f,
                           mode == 1 ? 0.0f : details.m_WavingGrassAmount * 6.0f, distanceSqr));
        const float tintValues[4] = {tint.r, tint.g, tint.b, tint.a};
        block.AddColor(DetailNames().wavingTint, tintValues);
        AddTerrainVector(block, DetailNames().cameraRight, Vector4f(right.x, right.y, right.z, 0.0f));
        AddTerrainVector(block, DetailNames().cameraUp, Vector4f(up.x, up.y, up.z, 0.0f));
        const PPtr<Orvix::Material> material(m_Materials[mode] != nullptr ? m_Materials[mode]->GetInstanceID() : 0);
        for (auto& entry : m_Patches[mode])
        {
            if (!entry.second.visible)
                continue;
            Mesh* mesh = entry.second.mesh;
            MeshIntermediateRenderer* renderer = CreateMeshIntermediateRenderer(
                matrix, mesh, mesh->GetLocalAABB(), material, layer, 0, true, 0, &camera);
            if (renderer == nullptr)
                continue;
            renderer->SetPropertyBlock(block);
            for (int which = 0; which < 2; ++which)
            {
                renderer->SetLightmapIndex(m_LightmapIndex[which] == 0xFFFF ? -1 : m_LightmapIndex[which], which);
                renderer->SetLightmapST(m_LightmapST[which], which);
            }
        }
    }

    if (collect)
        for (std::map<int, CachedPatch>& cache : m_Patches)
            for (auto it = cache.begin(); it != cache.end();)
            {
                if (it->second.lastUsed < m_DrawCounter)
                {
                    DestroyPatch(it->second);
                    it = cache.erase(it);
                }
                else
                    ++it;
            }
}
