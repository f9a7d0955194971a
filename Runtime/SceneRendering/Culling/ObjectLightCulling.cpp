/*
 * Finds the lights that reach each visible node and stores them, sorted by importance, in one flat
 * array with offsets. BuildObjectLightNodeInfo first copies what the tests need out of the
 * renderers, so the jobs work from plain data. ScheduleObjectLightCulling prepares the spot frusta
 * and splits the nodes into ranges; each job fills a result vector of its own, and the combine
 * step joins these in range order. The working data lives inside the output lists, so those must
 * stay in place until the fence is synced.
 */
#include "Runtime/SceneRendering/Culling/ObjectLightCulling.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Sphere.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// One job per this many node-light pairs, at most the job system's 16.
const int kPairsPerJob = 500;

// Boxes overlap when their centres are closer on each axis than the two half sizes together. The
// test is strict: half sizes 1 and 2 with centres 3 apart only touch and don't count.
bool BoxesOverlap(const AABB& a, const AABB& b)
{
    const Vector3f d = a.GetCenter() - b.GetCenter();
    const Vector3f e = a.GetExtent() + b.GetExtent();
    return std::fabs(d.x) < e.x && std::fabs(d.y) < e.y && std::fabs(d.z) < e.z;
}

// Clamping the centre to the box gives the box's nearest point, which is the centre itself when it
// lies inside. Unlike the box test, mere contact counts here.
bool BoxTouchesSphere(const AABB& box, const Vector3f& centre, float radius)
{
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    const Vector3f closest(std::min(std::max(centre.x, lo.x), hi.x), std::min(std::max(centre.y, lo.y), hi.y),
                           std::min(std::max(centre.z, lo.z), hi.z));
    return SqrMagnitude(closest - centre) <= radius * radius;
}

// The spot's clip space: perspective with the spot angle, aspect 1, near
// max(0.0001, 0.00001 x range), far range, looking down the light's +z.
Matrix4x4f ComputeSpotClip(const Light& light)
{
    Matrix4x4f projection, flip, view, clip;
    const float range = light.GetRange();
    projection.SetPerspective(light.GetSpotAngle(), 1.0f, std::max(0.0001f, 0.00001f * range), range);
    // The light looks down +z while the projection looks down -z, so z is mirrored between the
    // light's space and the projection.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(flip, light.GetWorldToLightMatrix(), view);
    MultiplyMatrices4x4(projection, view, clip);
    return clip;
}

// The boxes first; then the node's own box against the spot frustum brought
// into the node's space, which a rotated thin object's world box overstates.
bool SpotReaches(const ObjectLightJobData& data, int l, const VisibleRenderNode& node, const ObjectLightNodeInfo* info)
{
    // The cheap test on world boxes spares most distant pairs the plane work below.
    if (!BoxesOverlap(node.worldBounds, data.lights->lights[l].bounds))
        return false;
    if (info == nullptr || !info->hasTransform)
        return IsBoxInsidePlanes(node.worldBounds, &data.spotPlanes[l * kFrustumPlaneCount], kFrustumPlaneCount);
    Matrix4x4f localToClip;
    // Planes taken from the local-to-clip matrix lie in the node's own space, so the local box can
    // be tested as it is.
    MultiplyMatrices4x4(data.spotClip[l], info->worldMatrix, localToClip);
    CameraPlane planes[kFrustumPlaneCount];
    ComputeFrustumPlanes(localToClip, planes);
    return IsBoxInsidePlanes(info->localBounds, planes, kFrustumPlaneCount);
}

// Works in two steps like SpotReaches: the world box against the sphere, then, if the transform is
// known, the local box under its world matrix. A node without one is accepted on the first step
// alone.
bool PointReaches(const ActiveLight& light, const VisibleRenderNode& node, const ObjectLightNodeInfo* info)
{
    if (!BoxTouchesSphere(node.worldBounds, light.position, light.range))
        return false;
    return info == nullptr || !info->hasTransform ||
           IntersectSphereTransformedAABB(info->localBounds, info->worldMatrix, static_cast<uint32_t>(info->transformType),
                                          Sphere(light.position, light.range));
}

// Paths 0 and 1 light every node per object; the deferred paths only those
// they hand to the forward loop: a transparent material, or a shader
// without a pass for the path.
bool NeedsObjectLights(BaseRenderer& renderer, int renderPath)
{
    if (renderPath != kRenderPathPrePass && renderPath != kRenderPathDeferred)
        return true;
    const int slot = renderPath == kRenderPathPrePass ? 3 : 4;
    // One material that needs the forward loop is enough for the whole renderer. A renderer with
    // no materials falls through to false.
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        Orvix::Material* material = GetDrawnMaterial(renderer, i);
        if (material == nullptr || material->GetRenderQueue() > kQueueSplit)
            return true;
        const Glintor::RuntimeShader* shader = material->GetRuntimeShader();
        // An index outside the shader's sub-shaders counts as having no pass for the path.
        if (shader == nullptr || shader->m_PathSubShader[slot] < 0 ||
            shader->m_PathSubShader[slot] >= shader->GetSubShaderCount())
            return true;
    }
    return false;
}

// Directional lights keep their luminance, times 16 when they cast shadows. Others fall off with
// the distance to the box centre: factor 1 at the light, about 0.14 at half its range and 1/26 at
// full range. The render mode's bias is added last, so distance doesn't weaken it.
float Importance(const ActiveLight& light, const AABB& box)
{
    float importance = light.luminance;
    if (light.type == kLightTypeDirectional)
        importance *= light.light->GetShadows() != 0 ? 16.0f : 1.0f;
    else
    {
        const float d2 = SqrMagnitude(box.GetCenter() - light.position);
        importance *= 1.0f / (1.0f + 25.0f * d2 / (light.range * light.range));
    }
    return importance + GetLightImportanceBias(light.renderMode);
}

// Runs on several threads without locks: a job appends only to results[job] and writes only the
// offsets and flags of the nodes in its own range.
void ObjectLightCullingJob(void* userData, unsigned job)
{
    ObjectLightJobData& data = *static_cast<ObjectLightJobData*>(userData);
    const JobRange& range = data.ranges[job];
    const ActiveLights& active = *data.lights;
    std::vector<ObjectLight>& results = data.results[job];
    for (int i = range.start; i < range.start + range.count; ++i)
    {
        const VisibleRenderNode& node = data.nodes[i];
        const size_t first = results.size();
        // Offsets are made absolute by the combine step.
        data.out->objectLightOffsets[i] = static_cast<int>(first);
        const ObjectLightNodeInfo* info = data.info != nullptr ? &data.info[i] : nullptr;
        const bool skipBaked = info != nullptr && info->skipBaked;
        // The offset is already written above, so a skipped node still gets a valid, empty span.
        if (info != nullptr && !info->needsLights)
        {
            data.out->hasLights[i] = 0;
            continue;
        }
        const uint32_t layerBit = LayerToMask(node.layer);
        for (int l = 0; l < static_cast<int>(active.lights.size()); ++l)
        {
            const ActiveLight& light = active.lights[l];
            // Cheap rejections come before any geometry: baked lights for nodes that skip them,
            // then lights whose culling mask leaves out the node's layer.
            if ((skipBaked && light.lightmapKind == 1) || (light.cullingMask & layerBit) == 0)
                continue;
            // Only spot and point lights are tested against the node's bounds; a directional light
            // reaches every node that got this far.
            if (light.type == kLightTypeSpot && !SpotReaches(data, l, node, info))
                continue;
            if (light.type == kLightTypePoint && !PointReaches(light, node, info))
                continue;
            results.push_back(ObjectLight{l, Importance(light, node.worldBounds)});
        }
        // Sorts only the part this node appended; earlier nodes' spans stay as they are. Lights of
        // equal importance come in no fixed order.
        std::sort(results.begin() + first, results.end(),
                  [](const ObjectLight& a, const ObjectLight& b) { return a.importance > b.importance; });
        data.out->hasLights[i] = results.size() > first ? 1 : 0;
    }
}

// Runs once all jobs are done. Ranges must follow each other in node order without gaps, since a
// node's span ends where the next node's begins.
void ObjectLightCullingCombine(void* userData)
{
    ObjectLightJobData* data = static_cast<ObjectLightJobData*>(userData);
    ObjectLightLists& out = *data->out;
    size_t total = 0;
    for (int j = 0; j < data->rangeCount; ++j)
        total += data->results[j].size();
    out.objectLights.clear();
    out.objectLights.reserve(total);
    for (int j = 0; j < data->rangeCount; ++j)
    {
        const JobRange& range = data->ranges[j];
        // The number of lights joined so far. If job 0 found 5, a node of job 1 with local offset
        // 2 moves to 7.
        const int base = static_cast<int>(out.objectLights.size());
        for (int i = range.start; i < range.start + range.count; ++i)
            out.objectLightOffsets[i] += base;
        for (const ObjectLight& light : data->results[j])
            out.objectLights.push_back(light);
    }
    // The extra entry closes the last node's span.
    out.objectLightOffsets.back() = static_cast<int>(out.objectLights.size());
}
}

void BuildObjectLightNodeInfo(const VisibleRenderNode* nodes, int nodeCount, int renderPath,
                              dynamic_array<ObjectLightNodeInfo>& out)
{
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool forwardProbes = lightmaps != nullptr && lightmaps->HasLightProbes();
    const bool deferredProbes = lightmaps != nullptr && lightmaps->GetLightProbes() != nullptr;
    out.resize_initialized(nodeCount);
    for (int i = 0; i < nodeCount; ++i)
    {
        FetchRenderNodesAhead(nodes, i, nodeCount, kFetchNodeTransforms);
        ObjectLightNodeInfo& info = out[i];
        // Resets an entry that may hold an earlier cull's values. A node without a scene renderer
        // keeps the defaults: it needs lights, takes baked ones and is tested by its world box
        // alone.
        info = ObjectLightNodeInfo();
        BaseRenderer* renderer = nodes[i].renderer != nullptr ? nodes[i].renderer->GetSceneRenderer() : nullptr;
        if (renderer == nullptr)
            continue;
        const int lightmap = renderer->GetLightmapIndex(kLightmapStatic);
        // Negative indices and those from 0xFFFE up don't count as a lightmap.
        const bool lightmapped = lightmap >= 0 && lightmap < 0xFFFE;
        const bool probes = RendererUsesLightProbes(*renderer, forwardProbes, deferredProbes);
        // A lightmap rules out baked lights on every path, probes on all but the vertex-lit one.
        info.skipBaked = lightmapped || (probes && renderPath != kRenderPathVertexLit);
        info.needsLights = NeedsObjectLights(*renderer, renderPath);
        info.hasTransform = true;
        info.worldMatrix = renderer->GetWorldMatrix();
        info.transformType = renderer->GetTransformType();
        info.localBounds = renderer->GetLocalBounds();
    }
}

void ScheduleObjectLightCulling(JobFence& fence, const VisibleRenderNode* nodes, const ObjectLightNodeInfo* info,
                                int nodeCount, const ActiveLights& lights, ObjectLightLists& out)
{
    out.objectLights.clear();
    // One entry more than there are nodes, for the end of the last span.
    out.objectLightOffsets.resize_initialized(nodeCount + 1, 0);
    out.hasLights.resize_initialized(nodeCount, 0);
    const int lightCount = static_cast<int>(lights.lights.size());
    // Nothing is scheduled in this case, and the fence is left as it was passed in.
    if (nodeCount == 0 || lightCount == 0)
        return;
    ObjectLightJobData* data = &out.jobs;
    data->nodes = nodes;
    data->info = info;
    data->lights = &lights;
    data->out = &out;
    // Indexed by light, with unused slots for other types, so a job finds a spot's data directly
    // from its light index.
    data->spotClip.resize(lightCount);
    data->spotPlanes.resize(lightCount * kFrustumPlaneCount);
    for (int l = 0; l < lightCount; ++l)
        if (lights.lights[l].type == kLightTypeSpot)
        {
            data->spotClip[l] = ComputeSpotClip(*lights.lights[l].light);
            ComputeFrustumPlanes(data->spotClip[l], &data->spotPlanes[l * kFrustumPlaneCount]);
        }
    // The least number of nodes per job: 200 nodes and 50 lights give 10000 / 500 + 1 = 21.
    const int minimum = std::max(1, nodeCount * lightCount / kPairsPerJob + 1);
    JobScheduler* scheduler = GetJobScheduler();
    // Without a scheduler the work runs here as a single range, and the lists are complete on
    // return.
    if (scheduler == nullptr)
    {
        data->rangeCount = 1;
        data->ranges[0] = JobRange{0, nodeCount, 1};
        data->results[0].clear();
        ObjectLightCullingJob(data, 0);
        ObjectLightCullingCombine(data);
        return;
    }
    data->rangeCount = scheduler->CalculateJobCount(data->ranges, nodeCount, minimum);
    // Jobs append to these vectors, so the last cull's lights must go before any job starts;
    // clearing keeps the storage.
    for (int j = 0; j < data->rangeCount; ++j)
        data->results[j].clear();
    ScheduleJobForEach(fence, &ObjectLightCullingJob, data, data->rangeCount, &ObjectLightCullingCombine);
}
