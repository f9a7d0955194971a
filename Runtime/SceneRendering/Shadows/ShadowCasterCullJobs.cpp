/*
 * Works out which object boxes can throw a shadow that matters to a light, on worker jobs when a
 * scheduler exists and in place otherwise. A cull lives in one job record: ranges write their
 * survivors into their own part of a shared output array, then a combine step packs them together
 * and may apply the camera's occlusion answer. ScheduleShadowCasterCulling starts such a cull for
 * the lights that need one and keeps it in a reusable record. WaitForShadowCasters has to run
 * before a record's casters are read, and ReleaseShadowedLights ends what is still running before
 * records are filled again.
 */
#include "Runtime/SceneRendering/Shadows/Shadows.h"
#include "Runtime/SceneRendering/Shadows/ShadowsInternal.h"

#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/FrustumGeometry.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Managers/Interfaces/IUmbra.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/Shadows/ShadowCasterCulling.h"

// `out` gets a pointer into `receivers`, not a copy, so the caller keeps that vector alive and
// unchanged until the culls that read it are done. Without an occlusion answer the vector is
// emptied and the function returns before writing to `out`.
void SetupShadowCullOcclusion(const SceneCullingResults& scene, ShadowCullData& out, std::vector<AABB>& receivers)
{
    receivers.clear();
    if (scene.occlusionVisibility == nullptr)
        return;
    receivers.reserve(scene.nodes.size());
    for (const VisibleRenderNode& node : scene.nodes)
        receivers.push_back(node.worldBounds);
    out.occlusionVisibility = scene.occlusionVisibility;
    out.occlusionData = scene.occlusionData;
    out.receivers = receivers.data();
    out.receiverCount = static_cast<int>(receivers.size());
}

// One caster cull split into ranges; each range writes its survivors from
// its own start in the output, and the combine closes the gaps, then (a sun
// with the camera's occlusion answer) drops the casters whose shadow cannot
// reach a visible cell or receiver.
struct ShadowCasterCullJob
{
    // Borrowed, like `out`: both arrays must stay in place until the fence has been waited for.
    const AABB* boxes = nullptr;
    int count = 0;
    CameraPlane planes[kMaxShadowCasterPlanes];
    int planeCount = 0;
    // Spot and point lights: the boxes that meet the light's.
    bool useLightBox = false;
    AABB lightBox;
    // Suns: null without an occlusion answer.
    const OcclusionKit::Visibility* occlusionVisibility = nullptr;
    const OcclusionKit::Data* occlusionData = nullptr;
    const AABB* receivers = nullptr;
    int receiverCount = 0;
    Vector3f lightForward = Vector3f(0.0f, 0.0f, 1.0f);
    // Needs room for `count` indices, since every box may survive and a range starts writing at
    // its own offset.
    int* out = nullptr;
    JobRange ranges[kMaxJobRanges];
    // Slot r is written by the job of range r alone, so the jobs need no lock between them.
    int survivors[kMaxJobRanges];
    int rangeCount = 0;
    // Holds the result once the fence is done; before that the combine may still be changing it.
    int total = 0;
};

namespace
{
void CullCasterRangeJob(void* userData, unsigned rangeIndex)
{
    ShadowCasterCullJob& data = *static_cast<ShadowCasterCullJob*>(userData);
    const JobRange& range = data.ranges[rangeIndex];
    int* out = data.out + range.start;
    int kept = 0;
    if (data.useLightBox)
    {
        for (int i = 0; i < range.count; ++i)
            if (IntersectAABBAABB(data.boxes[range.start + i], data.lightBox))
                out[kept++] = i;
    }
    else
        kept = CullShadowCasterBoxes(data.boxes + range.start, range.count, data.planes, data.planeCount, out);
    // Both branches wrote indices counted from the range's start. Adding the start makes them
    // indices into the whole array: local 3 in a range that starts at 200 becomes 203.
    for (int i = 0; i < kept; ++i)
        out[i] += range.start;
    data.survivors[rangeIndex] = kept;
}

void CullCastersWithOcclusion(ShadowCasterCullJob& data)
{
    if (data.occlusionVisibility == nullptr || data.occlusionData == nullptr || data.total == 0)
        return;
    IUmbra& occlusion = GetUmbraModuleSlot().Get();
    OcclusionKit::ShadowBuffer* buffer = occlusion.CreateShadowCullingData();
    // The query wants the direction towards the light, while `lightForward` is the way the light
    // travels, hence the minus signs.
    const float towardsLight[3] = {-data.lightForward.x, -data.lightForward.y, -data.lightForward.z};
    // When the query fails the list stays as the plane cull left it, which costs extra draws but
    // loses no shadow. The buffer is destroyed on both paths.
    if (occlusion.QueryShadowCasters(buffer, data.occlusionVisibility, data.occlusionData, towardsLight, data.receivers,
                                     data.receiverCount))
        occlusion.CullShadowCasters(buffer, data.boxes, data.out, data.total);
    occlusion.DestroyShadowCullingData(buffer);
}

void CullCasterRangesCombine(void* userData)
{
    ShadowCasterCullJob& data = *static_cast<ShadowCasterCullJob*>(userData);
    // Packing comes first because the occlusion step takes one unbroken list of `total` indices,
    // not ranges with gaps.
    data.total = CompactJobRangeResults(data.out, data.ranges, data.survivors, data.rangeCount);
    CullCastersWithOcclusion(data);
}

// Starts the cull on the job system (`fence` waits for it), or runs it in
// place without one.
void ScheduleCasterCull(ShadowCasterCullJob& data, JobFence& fence)
{
    // Zeroed before the early return, so an empty cull reports no casters instead of an older
    // total.
    data.total = 0;
    if (data.count <= 0)
        return;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
    {
        data.rangeCount = 1;
        data.ranges[0] = JobRange{0, data.count, 1};
        CullCasterRangeJob(&data, 0);
        CullCasterRangesCombine(&data);
        return;
    }
    data.rangeCount = scheduler->CalculateJobCount(data.ranges, data.count, kMinimumShadowCastersPerJob);
    // The jobs hold the address of `data`, so it must not move or go away until `fence` has been
    // waited for.
    ScheduleJobForEach(fence, &CullCasterRangeJob, &data, data.rangeCount, &CullCasterRangesCombine);
}

// A sun's casters: inside the planes that bound what can shadow the
// camera's view, and with its occlusion answer able to shadow what it sees.
void SetupDirectionalCasterCull(const ShadowCullData& cull, const Vector3f& lightForward, ShadowCasterCullJob& data)
{
    // No plane is ignored here (mask 0), and `true` makes `lightForward` count as a direction and
    // not a position.
    data.planeCount =
        CalculateShadowCasterCullingPlanes(cull.frustumPlanes, cull.shadowClipToWorld, true, lightForward, 0, data.planes);
    data.lightForward = lightForward;
    data.occlusionVisibility = cull.occlusionVisibility;
    data.occlusionData = cull.occlusionData;
    data.receivers = cull.receivers;
    data.receiverCount = cull.receiverCount;
}

// Waits before returning because its callers keep `data` on their stack, where the jobs would
// otherwise outlive it.
int RunCasterCull(ShadowCasterCullJob& data, const AABB* boxes, int count, int* outIndices)
{
    data.boxes = boxes;
    data.count = count;
    data.out = outIndices;
    JobFence fence;
    ScheduleCasterCull(data, fence);
    SyncFence(fence);
    return data.total;
}
}

namespace ShadowsInternal
{
int CullLocalShadowCasters(const AABB& lightBounds, const AABB* boxes, int count, int* outIndices)
{
    ShadowCasterCullJob data;
    data.useLightBox = true;
    data.lightBox = lightBounds;
    return RunCasterCull(data, boxes, count, outIndices);
}
}

int CullDirectionalShadowCasters(const ShadowCullData& cull, const Vector3f& lightForward, const AABB* boxes, int count,
                                 int* outIndices)
{
    ShadowCasterCullJob data;
    SetupDirectionalCasterCull(cull, lightForward, data);
    return RunCasterCull(data, boxes, count, outIndices);
}

// The plane count is clamped to the job's fixed array: of 12 planes the first 10 are used, and a
// negative count becomes 0. Fewer planes can only keep more boxes.
int CullShadowCasterBoxesInJobs(const AABB* boxes, int count, const CameraPlane* planes, int planeCount,
                                int* outIndices)
{
    ShadowCasterCullJob data;
    data.planeCount = std::min(std::max(planeCount, 0), static_cast<int>(kMaxShadowCasterPlanes));
    std::copy(planes, planes + data.planeCount, data.planes);
    return RunCasterCull(data, boxes, count, outIndices);
}

ShadowedLight::ShadowedLight() : job(new ShadowCasterCullJob()), lists(new ShadowsInternal::ShadowMapLists()) {}

// The jobs write into this record's arrays, so they have to end before the members are destroyed.
ShadowedLight::~ShadowedLight()
{
    SyncFence(fence);
}

bool NeedsShadowCasters(const ActiveLight& light)
{
    return light.light != nullptr && light.light->GetShadows() != 0 && light.castsShadowsInView &&
           (light.type == kLightTypeDirectional || light.type == kLightTypeSpot || light.type == kLightTypePoint) &&
           ShadowsEnabledForLight(light.type);
}

void ScheduleShadowCasterCulling(const ShadowCullData& cull, ActiveLights& lights,
                                 std::vector<std::unique_ptr<ShadowedLight>>& out)
{
    // Jobs of the previous cull may still be writing to the records that are about to be refilled,
    // so they are finished first.
    ReleaseShadowedLights(lights, out);
    RendererScene* scene = GetRendererScenePtr();
    const int count = scene != nullptr ? scene->GetNodeCount() : 0;
    // Trees count only when both arrays are given, so the copy below handles zero elements when
    // the bounds are null.
    const int trees = cull.treeBounds != nullptr && cull.treeNodes != nullptr ? std::max(cull.treeCount, 0) : 0;
    const int total = count + trees;
    size_t used = 0;
    for (size_t i = 0; i < lights.lights.size() && total > 0; ++i)
    {
        ActiveLight& light = lights.lights[i];
        if (!NeedsShadowCasters(light))
            continue;
        // An earlier cull's record is taken again with the arrays it grew.
        if (used == out.size())
            out.emplace_back(new ShadowedLight());
        // The vector holds pointers to records, so its growth moves no record, and the addresses
        // given to jobs and lights stay good.
        ShadowedLight& record = *out[used++];
        record.activeLightIndex = static_cast<int>(i);
        record.sceneCount = count;
        record.boxes.resize(total);
        for (int n = 0; n < count; ++n)
            record.boxes[n] = scene->GetBounds(n);
        // Tree boxes follow the scene's: with 500 scene nodes, caster index 503 means tree 3.
        // `sceneCount` keeps the border for the reader.
        std::copy(cull.treeBounds, cull.treeBounds + trees, record.boxes.begin() + count);
        record.casters.resize(total);
        ShadowCasterCullJob& job = *record.job;
        // A reused record may have served a light of another type, so settings such as
        // `useLightBox` are reset before the new ones go in.
        job = ShadowCasterCullJob();
        if (light.type == kLightTypeDirectional)
            SetupDirectionalCasterCull(cull, ShadowsInternal::GetLightAxes(*light.light).forward, job);
        else
        {
            job.useLightBox = true;
            job.lightBox = light.bounds;
        }
        // Taken after the resizes, which may have moved the storage.
        job.boxes = record.boxes.data();
        job.count = total;
        job.out = record.casters.data();
        ScheduleCasterCull(job, record.fence);
        light.shadowedLight = &record;
    }
}

void ReleaseShadowedLights(ActiveLights& lights, std::vector<std::unique_ptr<ShadowedLight>>& records)
{
    // Lights lose their pointer first, so none refers to a record that the next cull may give to
    // another light.
    for (ActiveLight& light : lights.lights)
        light.shadowedLight = nullptr;
    // The jobs read the scene: they finish now. The records stay for the next cull.
    for (std::unique_ptr<ShadowedLight>& record : records)
    {
        SyncFence(record->fence);
        record->activeLightIndex = -1;
    }
}

// Returns how many leading entries of the record's casters are valid; the array itself is sized
// for the worst case, and what follows them is leftover.
int WaitForShadowCasters(ShadowedLight& record)
{
    SyncFence(record.fence);
    return record.job->total;
}
