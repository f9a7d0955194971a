/*
 * Gathers a level's mesh renderers as world-space triangles, bakes them into one realtime GI
 * system and writes the result back onto the live renderers and light probes. The largest surface
 * sets the texel size, so collecting comes before baking. The probe set comes last because it is
 * baked against the finished system's points. Names are hashes of the level path plus a suffix, so
 * the same path with the same objects in the same order gives the same names again.
 */
#include "Tools/DataBuilder/Baking/GISources.h"

#include <algorithm>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
Hash128 HashOfText(const std::string& text)
{
    // SpookyHash takes its seeds in these two words and returns the hash in them, so both start at
    // zero to keep a text's hash repeatable.
    uint64_t first = 0, second = 0;
    ComputeSpookyHash128(text.data(), text.size(), &first, &second);
    Hash128 hash;
    hash.hashData.u64[0] = first;
    hash.hashData.u64[1] = second;
    return hash;
}
}

std::vector<GIBakeSurface> CollectGISurfaces(const std::vector<Object*>& objects, const std::string& levelPath)
{
    std::vector<GIBakeSurface> surfaces;
    for (Object* object : objects)
    {
        const MeshRenderer* renderer = ObjectCast<MeshRenderer>(object);
        if (renderer == nullptr || !renderer->GetEnabled() || renderer->GetGameObjectPtr() == nullptr)
            continue;
        const Orvix::GameObject& go = renderer->GetGameObject();
        const MeshFilter* filter = ObjectCast<MeshFilter>(go.QueryComponentByType(ClassID_MeshFilter));
        const Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetMeshPPtr()) : nullptr;
        if (mesh == nullptr || mesh->GetVertexCount() <= 0)
            continue;
        GIBakeSurface surface;
        surface.name = go.GetName();
        surface.rendererInstanceID = renderer->GetInstanceID();
        // The number counts surfaces kept so far, not places in `objects`: if objects 0 and 2
        // qualify they become /renderer/0 and /renderer/1. Adding or dropping an earlier renderer
        // therefore renames the later ones.
        surface.instanceHash = HashOfText(levelPath + "/renderer/" + std::to_string(surfaces.size()));
        std::vector<Vector3f> local(static_cast<size_t>(mesh->GetVertexCount()));
        mesh->ExtractVertices(local.data());
        const Matrix4x4f toWorld = go.GetTransform().GetLocalToWorldMatrix();
        for (const Vector3f& v : local)
            surface.vertices.push_back(toWorld.MultiplyPoint3(v));
        std::vector<uint32_t> triangles;
        mesh->GetTriangles(triangles);
        for (uint32_t index : triangles)
            surface.indices.push_back(static_cast<int>(index));
        surfaces.push_back(surface);
    }
    return surfaces;
}

bool BakeLevelGI(const std::vector<Object*>& objects, const std::string& levelPath, LightProbes* probes,
                 GIBakeResult& out, std::string& problem)
{
    out = GIBakeResult();
    const std::vector<GIBakeSurface> surfaces = CollectGISurfaces(objects, levelPath);
    if (surfaces.empty())
        return true;
    // Longest axis-aligned side of any single surface, not of the whole level. Reading vertices[0]
    // relies on CollectGISurfaces skipping meshes without vertices.
    float extent = 0.0f;
    for (const GIBakeSurface& surface : surfaces)
    {
        Vector3f lo = surface.vertices[0], hi = surface.vertices[0];
        for (const Vector3f& v : surface.vertices)
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        for (int k = 0; k < 3; ++k)
            extent = std::max(extent, hi[k] - lo[k]);
    }
    // With the limit of 64, an extent of 126 gives 126 / 63 = 2 units a texel, while 40 gives
    // about 0.63 and is raised to 1. Dividing by one less than the limit keeps a texel spare.
    const float texelSize = std::max(1.0f, extent / static_cast<float>(kGIBakeMaxTexelsPerSide - 1));
    if (!BakeGISystem(surfaces, texelSize, HashOfText(levelPath + "/system"), HashOfText(levelPath + "/input"), out,
                      problem))
        return false;
    // The one system fills realtime lightmap 0 from its corner.
    for (const EnlightenRendererInformation& info : out.mapping.m_Renderers)
    {
        MeshRenderer* renderer = ObjectCast<MeshRenderer>(Object::IDToPointer(info.renderer.GetInstanceID()));
        if (renderer == nullptr)
            continue;
        renderer->SetLightmapIndex(0, kLightmapDynamic);
        renderer->SetLightmapST(GIBakeAtlasST(out, info), kLightmapDynamic);
    }
    // Without probes the bake is already complete: the system's files are in `out` and the
    // renderers are set.
    if (probes == nullptr || probes->GetProbeCount() == 0)
        return true;
    GIBakeFile probeSet;
    const Hash128 setGuid = HashOfText(levelPath + "/probes");
    if (!BakeGIProbeSet(surfaces, out, probes->GetPositions(), setGuid, HashOfText(levelPath + "/probes/input"),
                        probeSet, problem))
        return false;
    out.files.push_back(probeSet);
    ProbeSetIndex set;
    set.m_Hash = setGuid;
    // One set covers the whole probe list, so it starts at 0 and spans the full count.
    set.m_Offset = 0;
    set.m_Size = probes->GetProbeCount();
    // A refusal here comes after the renderers and out.files have changed, so false does not mean
    // that nothing was touched.
    if (!probes->SetProbeSets({set}))
    {
        problem = "the light probes cannot take their probe set";
        return false;
    }
    return true;
}

std::string GIBakeFilePath(const GIBakeFile& file)
{
    return std::string("Lightmaps/") + GetGIFileName(file.guid, file.kind.c_str(), file.tagged).c_str();
}
