/*
 * Chooses the cubemaps and blend weight for a renderer and runs the queued probe renders. Update
 * queues the every-frame probes, rebuilds the cube rows from m_Probes, then runs the immediate
 * requests and one time-sliced request. The rows, m_CubeBoxes and m_CubeEntries under the same
 * index, are a snapshot that CalculateBlendData reads; m_ManagerIndex ties a probe to its row, so
 * a change to m_Probes has to be followed by a rebuild. ApplyRendererReflectionProbes passes the
 * chosen pair on to the device's builtin shader parameters. A single shared manager holds all of
 * this, made on first use by GetReflectionProbes.
 */
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbe.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
ReflectionProbeManager* s_Manager = nullptr;
int s_RenderingProbeFaces = 0;

const float kInfinity = std::numeric_limits<float>::infinity();

Vector4f DecodeValues(Object* texture, float multiplier)
{
    const Texture* t = texture != nullptr && texture->IsDerivedFrom(ClassID_Texture) ? static_cast<Texture*>(texture) : nullptr;
    // Without a texture the multiplier is dropped and 1 is used, so the intensity has no effect on
    // a missing map.
    if (t == nullptr)
        return ComputeHDRDecodeVector(0, false, 1.0f);
    const bool linear = GetActiveColorSpace() == 1;
    return ComputeHDRDecodeVector(t->GetUsageMode(), linear && t->GetStoredColorSpace() != 0, multiplier);
}

uint32_t TextureIDOf(Object* texture)
{
    const Texture* t = texture != nullptr && texture->IsDerivedFrom(ClassID_Texture) ? static_cast<Texture*>(texture) : nullptr;
    return t != nullptr ? t->GetTextureID().m_ID : 0u;
}

float Volume(const MinMaxAABB& box)
{
    const Vector3f size = box.GetMax() - box.GetMin();
    return size.x * size.y * size.z;
}

// The volume of the intersection (at least 0.00001), or -1 when apart.
float ComputeProbeOverlap(const AABB& renderer, const AABB& probe)
{
    MinMaxAABB overlap;
    if (!IntersectMinMaxAABB(MinMaxAABB(renderer), MinMaxAABB(probe), &overlap))
        return -1.0f;
    // A flat renderer can intersect a probe and still share no volume with it. The floor keeps the
    // result above 0, so the callers' overlap > 0 test does not drop that probe.
    return std::max(Volume(overlap), 0.00001f);
}

bool Inside(const AABB& inner, const AABB& outer)
{
    const Vector3f a0 = inner.GetMin(), a1 = inner.GetMax(), b0 = outer.GetMin(), b1 = outer.GetMax();
    return a0.x >= b0.x && a0.y >= b0.y && a0.z >= b0.z && a1.x <= b1.x && a1.y <= b1.y && a1.z <= b1.z;
}

float SquaredDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

struct Candidate
{
    int row; // a cube row, or an index into the probe list
    float overlap;
    int importance;
    Vector3f boxCentre;
};

// Higher importance first; then the larger overlap; then the nearer box.
void SortCandidates(std::vector<Candidate>& candidates, const Vector3f& centre)
{
    std::sort(candidates.begin(), candidates.end(), [&centre](const Candidate& a, const Candidate& b) {
        if (a.importance != b.importance)
            return a.importance > b.importance;
        const float d = a.overlap - b.overlap;
        if (d * d > 0.00001f)
            return a.overlap > b.overlap;
        return SquaredDistance(a.boxCentre, centre) < SquaredDistance(b.boxCentre, centre);
    });
}

// Returns the share of the first slot; the second slot gets the rest. The callers pass the
// candidates in sorted order, and an overlapB of 0 when there is no second probe.
float ComputeBlendWeight(float overlapA, int importanceA, const AABB& boxA, float overlapB, int importanceB,
                         const AABB& boxB, const AABB& renderer, int usage)
{
    const Vector3f e = renderer.GetExtent();
    // Extents are half sizes, hence the 8: an extent of (1, 1, 1) gives 2 * 2 * 2 = 8. The floor
    // avoids a division by zero for flat bounds.
    const float volume = std::max(0.00001f, 8.0f * e.x * e.y * e.z);
    // With a single probe, usage 2 lets the default reflection fill in for the part of the
    // renderer outside the box: an overlap of 2 in a volume of 8 gives 0.25 and leaves 0.75 to the
    // second slot. Other usages give the probe full weight.
    if (overlapB <= 0.0f)
        return usage == 2 ? std::min(std::max(overlapA / volume, 0.0f), 1.0f) : 1.0f;
    if (importanceA > importanceB)
        return overlapA / volume;
    if (importanceB > importanceA)
        return 1.0f - overlapB / volume;
    // At equal importance, a box nested in the other is weighted as if its probe were the more
    // important one. Touching edges count as inside, so two equal boxes are caught by this first
    // test.
    if (Inside(boxA, boxB))
        return overlapA / volume;
    if (Inside(boxB, boxA))
        return 1.0f - overlapB / volume;
    // Overlaps of 3 and 1 give 3 / 4 = 0.75. The divisor cannot be 0, as overlapB is positive
    // here.
    return overlapA / (overlapA + overlapB);
}

AABB Union(const AABB& a, const AABB& b)
{
    MinMaxAABB box(a);
    box.Encapsulate(b.GetMin());
    box.Encapsulate(b.GetMax());
    return AABB(box.GetCenter(), box.GetExtent());
}

// The anchor's registered cube probe, if any; else the bounds become a
// terrain anchor's terrain bounds or move to the anchor.
ReflectionProbe* FindAnchorProbe(Transform* anchor, AABB& bounds)
{
    if (anchor == nullptr)
        return nullptr;
    Orvix::GameObject* go = anchor->GetGameObjectPtr();
    ReflectionProbe* probe =
        go != nullptr ? static_cast<ReflectionProbe*>(go->QueryComponentExactClassID(ClassID_ReflectionProbe)) : nullptr;
    // A card probe, or one off the manager's list, is passed over; the anchor then only serves as
    // a place to search from.
    if (probe != nullptr && probe->GetType() == 0 && probe->m_ManagerIndex != -1)
        return probe;
    // A terrain anchor stands for the whole terrain (when the terrain module answers for it).
    const Object* terrain = go != nullptr ? go->QueryComponentExactClassID(ClassID_Terrain) : nullptr;
    if (terrain != nullptr && GetTerrainManagerModuleSlot().Get().GetTerrainBounds(terrain, bounds))
        return nullptr;
    // Only the centre moves. The search box keeps the renderer's size, so the blend weights still
    // relate to its own volume.
    bounds = AABB(anchor->GetPosition(), bounds.GetExtent());
    return nullptr;
}
}

void ReflectionProbeBlendData::Clear()
{
    memset(static_cast<void*>(this), 0, sizeof(*this));
}

ReflectionProbeManager::ReflectionProbeManager()
    : m_DefaultReflection(0), m_DefaultIntensity(1.0f), m_ProbeCameraObject(0)
{
    m_DefaultBlend.Clear();
}

ReflectionProbeManager::~ReflectionProbeManager()
{
    for (ProbeRenderData* data : m_Pool)
        DestroyProbeRenderData(data);
    if (Object* go = PPtr<Object>(m_ProbeCameraObject).Dereference())
        DestroyGameObjectHierarchy(*static_cast<Orvix::GameObject*>(go));
}

void ReflectionProbeManager::AddProbe(ReflectionProbe& probe)
{
    // A probe listed twice would get two rows, while m_ManagerIndex can name only one.
    if (std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end())
        return;
    m_Probes.push_back(&probe);
    RebuildProbeArrays();
}

void ReflectionProbeManager::RemoveProbe(ReflectionProbe& probe)
{
    probe.m_ManagerIndex = -1;
    std::vector<ReflectionProbe*>::iterator it = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    // Filling the gap with the last probe avoids shifting the others but changes their order; the
    // rebuild at the end hands out new indices.
    if (it != m_Probes.end())
    {
        *it = m_Probes.back();
        m_Probes.pop_back();
    }
    // The queues hold raw pointers, so the requests naming this probe have to go before the probe
    // itself can be destroyed.
    const auto ofProbe = [&probe](const ProbeRenderRequest& r) { return r.probe == &probe; };
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(), ofProbe), m_Immediate.end());
    m_TimeSliced.erase(std::remove_if(m_TimeSliced.begin(), m_TimeSliced.end(), ofProbe), m_TimeSliced.end());
    // Removed while the update runs requests (from a render callback): the ones still to come are skipped.
    for (ProbeRenderRequest& r : m_Running)
        if (r.probe == &probe)
            r.probe = nullptr;
    // With its requests gone, no render is left to finish. If the flag stayed set, ScheduleRender
    // would turn the probe down after it is added again.
    probe.m_RenderScheduled = false;
    probe.DestroyRealtimeTexture();
    ReleaseRenderData(probe);
    RebuildProbeArrays();
}

void ReflectionProbeManager::SetDefaultReflection(int textureInstanceID, float intensity)
{
    m_DefaultReflection = textureInstanceID;
    m_DefaultIntensity = intensity;
    RebuildProbeArrays();
}

void ReflectionProbeManager::FillCubeRow(size_t row, ReflectionProbe& probe, Object* texture)
{
    if (texture == nullptr)
        texture = BuiltinTextures::GetBlackCubeTexture();
    CubeEntry& entry = m_CubeEntries[row];
    entry.textureID = TextureIDOf(texture);
    entry.hdr = DecodeValues(texture, probe.GetIntensity());
}

void ReflectionProbeManager::RebuildProbeArrays()
{
    m_CubeBoxes.clear();
    m_CubeEntries.clear();
    m_CubeBoxes.reserve(m_Probes.size());
    m_CubeEntries.reserve(m_Probes.size());

    Object* fallback = PPtr<Object>(m_DefaultReflection).Dereference();
    if (fallback == nullptr)
        fallback = BuiltinTextures::GetBlackCubeTexture();
    m_DefaultBlend.Clear();
    // These entries fill the slots that no probe takes. The infinite extent makes a box without
    // edges, and box projection stays 0 from Clear, so CalculateBlendData does not stretch it.
    for (ReflectionProbeData& entry : m_DefaultBlend.probes)
    {
        entry.box = AABB(Vector3f(0, 0, 0), Vector3f(kInfinity, kInfinity, kInfinity));
        entry.textureID = TextureIDOf(fallback);
        entry.hdr = DecodeValues(fallback, m_DefaultIntensity);
    }

    // Card probes only count their rows: no renderer selection reads them.
    int cards = 0;
    for (ReflectionProbe* probe : m_Probes)
    {
        if (probe->GetType() != 0)
        {
            // Cards and cubes are numbered apart, so a card and a cube can both have index 0. That
            // is why code that uses the index as a cube row checks the type first.
            probe->m_ManagerIndex = cards++;
            continue;
        }
        probe->m_ManagerIndex = static_cast<int>(m_CubeBoxes.size());
        m_CubeBoxes.push_back(probe->GetGlobalAABB());
        CubeEntry entry;
        entry.position = probe->GetTransformPtr() != nullptr ? probe->GetTransformPtr()->GetPosition() : Vector3f(0, 0, 0);
        entry.boxProjection = probe->GetBoxProjection() ? 1.0f : 0.0f;
        entry.importance = probe->GetImportance();
        m_CubeEntries.push_back(entry);
        // The entry has to be in the vector by now, since FillCubeRow writes the texture ID and
        // decode values in place.
        FillCubeRow(m_CubeEntries.size() - 1, *probe, probe->GetTexture());
    }
}

void ReflectionProbeManager::SetProbeEntryTexture(ReflectionProbe& probe, Object* texture)
{
    if (probe.GetType() == 0 && probe.m_ManagerIndex >= 0 && static_cast<size_t>(probe.m_ManagerIndex) < m_CubeEntries.size())
        FillCubeRow(static_cast<size_t>(probe.m_ManagerIndex), probe, texture);
}

void ReflectionProbeManager::CalculateBlendData(const AABB& rendererBounds, Transform* anchor, int usage,
                                                ReflectionProbeBlendData& out) const
{
    out.Clear();
    AABB bounds = rendererBounds;
    std::vector<Candidate> candidates;
    candidates.reserve(m_CubeBoxes.size());
    // This call can also change bounds: when the anchor yields no probe, the search below uses the
    // moved or terrain bounds.
    if (ReflectionProbe* probe = FindAnchorProbe(anchor, bounds))
    {
        const size_t row = static_cast<size_t>(probe->m_ManagerIndex);
        if (row < m_CubeBoxes.size())
        {
            candidates.push_back(Candidate{probe->m_ManagerIndex, 1.0f, m_CubeEntries[row].importance,
                                           m_CubeBoxes[row].GetCenter()});
            // Usage 3 forces a weight of 1 below, so the anchor's probe is shown alone; the second
            // slot gets the default entry.
            usage = 3;
        }
    }
    else
    {
        for (size_t row = 0; row < m_CubeBoxes.size(); ++row)
        {
            const float overlap = ComputeProbeOverlap(bounds, m_CubeBoxes[row]);
            if (overlap > 0.0f)
                candidates.push_back(Candidate{static_cast<int>(row), overlap, m_CubeEntries[row].importance,
                                               m_CubeBoxes[row].GetCenter()});
        }
        SortCandidates(candidates, bounds.GetCenter());
    }
    if (candidates.empty())
    {
        out = m_DefaultBlend;
        out.weight = 1.0f;
        return;
    }
    for (int i = 0; i < 2; ++i)
    {
        ReflectionProbeData& entry = out.probes[i];
        if (static_cast<size_t>(i) >= candidates.size())
        {
            entry = m_DefaultBlend.probes[i];
            continue;
        }
        const size_t row = static_cast<size_t>(candidates[i].row);
        const CubeEntry& cube = m_CubeEntries[row];
        entry.box = m_CubeBoxes[row];
        entry.textureID = cube.textureID;
        entry.hdr = cube.hdr;
        entry.probePosition = cube.position;
        entry.boxProjection = cube.boxProjection;
    }
    const bool second = candidates.size() > 1;
    const AABB emptyBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // The weight is worked out before the boxes are stretched below, because the nesting tests
    // need the probes' own boxes.
    out.weight = usage == 3 ? 1.0f
                            : ComputeBlendWeight(candidates[0].overlap, candidates[0].importance, out.probes[0].box,
                                                 second ? candidates[1].overlap : 0.0f,
                                                 second ? candidates[1].importance : -1,
                                                 second ? out.probes[1].box : emptyBox, bounds, usage);
    // Box projection expects the shaded point to lie inside the box, so the box grows to take in
    // the renderer: x from -5 to 5 with a renderer from 4 to 7 becomes -5 to 7.
    for (ReflectionProbeData& entry : out.probes)
        if (entry.boxProjection > 0.0f)
            entry.box = Union(entry.box, bounds);
}

void ReflectionProbeManager::GetClosestProbes(const AABB& rendererBounds, Transform* anchor, int usage,
                                              std::vector<std::pair<ReflectionProbe*, float>>& out) const
{
    if (usage == 0)
        return;
    out.clear();
    AABB bounds = rendererBounds;
    if (ReflectionProbe* probe = FindAnchorProbe(anchor, bounds))
    {
        out.push_back(std::make_pair(probe, 1.0f));
        return;
    }
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        const AABB box = m_Probes[i]->GetGlobalAABB();
        const float overlap = ComputeProbeOverlap(bounds, box);
        if (overlap > 0.0f)
            candidates.push_back(Candidate{static_cast<int>(i), overlap, m_Probes[i]->GetImportance(), box.GetCenter()});
    }
    SortCandidates(candidates, bounds.GetCenter());
    // Weights start at 0 and at most the first two are filled in below: overlaps of 6, 2 and 1 at
    // equal importance, with no nested boxes, give 0.75, 0.25 and 0.
    for (const Candidate& c : candidates)
        out.push_back(std::make_pair(m_Probes[static_cast<size_t>(c.row)], 0.0f));
    if (out.empty())
        return;
    if (usage == 3)
    {
        out[0].second = 1.0f;
        return;
    }
    const bool second = candidates.size() > 1;
    const AABB emptyBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    const float weight = ComputeBlendWeight(
        candidates[0].overlap, candidates[0].importance, out[0].first->GetGlobalAABB(),
        second ? candidates[1].overlap : 0.0f, second ? candidates[1].importance : -1,
        second ? out[1].first->GetGlobalAABB() : emptyBox, bounds, usage);
    out[0].second = weight;
    if (second)
        out[1].second = 1.0f - weight;
}

void ReflectionProbeManager::QueueImmediate(ReflectionProbe& probe)
{
    // A full render already waiting covers this request too; a second one would render the same
    // faces again.
    for (const ProbeRenderRequest& r : m_Immediate)
        if (r.probe == &probe && r.stage == 3)
            return;
    // 63 is binary 111111, one bit for each of the six cube faces.
    m_Immediate.push_back(ProbeRenderRequest{&probe, 63, 3});
    probe.m_RenderScheduled = true;
}

void ReflectionProbeManager::QueueTimeSliced(ReflectionProbe& probe, int timeSlicing)
{
    if (timeSlicing == kReflectionProbeIndividualFaces)
    {
        for (int face = 0; face < 6; ++face)
            m_TimeSliced.push_back(ProbeRenderRequest{&probe, 1 << face, 0});
    }
    else
        m_TimeSliced.push_back(ProbeRenderRequest{&probe, 63, 0});
    // The two later stages must queue behind the faces. With one request taken per update, a probe
    // rendered face by face needs 6 + 1 + 1 = 8 updates and one with all faces at once needs 3,
    // plus the wait for requests ahead of it.
    m_TimeSliced.push_back(ProbeRenderRequest{&probe, 63, 1});
    m_TimeSliced.push_back(ProbeRenderRequest{&probe, 63, 2});
    probe.m_RenderScheduled = true;
}

void ReflectionProbeManager::Update()
{
    // Looping over a copy keeps the loop valid if the list changes meanwhile. A probe with a
    // render still pending is turned down by ScheduleRender and queues nothing new.
    for (ReflectionProbe* probe : std::vector<ReflectionProbe*>(m_Probes))
        if (probe->GetRefreshMode() == kReflectionProbeRefreshEveryFrame && probe->GetMode() == kReflectionProbeRealtime)
            probe->ScheduleRender(probe->GetTimeSlicingMode(), 0);
    // Picks up moved transforms and settings whose setters do not tell the manager, such as
    // importance and box size.
    RebuildProbeArrays();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without the switch, or before there is a device, the requests wait.
    if ((quality != nullptr && !quality->GetCurrent().realtimeReflectionProbes) || !IsGfxDevicePresent())
        return;
    // m_Running is empty here, so the swap also empties m_Immediate. Immediate requests made while
    // these run land there and wait for the next update.
    m_Running.swap(m_Immediate);
    RunRequests();
    if (!m_TimeSliced.empty())
    {
        m_Running.push_back(m_TimeSliced.front());
        m_TimeSliced.pop_front();
        RunRequests();
    }
}

void ReflectionProbeManager::RunRequests()
{
    // A probe removed by a render callback meanwhile has its entries cleared here.
    for (size_t i = 0; i < m_Running.size(); ++i)
    {
        const ProbeRenderRequest request = m_Running[i];
        if (request.probe != nullptr)
            ExecuteRequest(request);
    }
    m_Running.clear();
}

bool IsRenderingReflectionProbe()
{
    return s_RenderingProbeFaces > 0;
}

ReflectionProbeManager& GetReflectionProbes()
{
    if (s_Manager == nullptr)
        CreateReflectionProbeManager();
    return *s_Manager;
}

ReflectionProbeManager* GetReflectionProbesPtr()
{
    return s_Manager;
}

void CreateReflectionProbeManager()
{
    if (s_Manager == nullptr)
        s_Manager = new ReflectionProbeManager();
}

void DestroyReflectionProbeManager()
{
    delete s_Manager;
    // Cleared so that GetReflectionProbesPtr reports no manager and a later GetReflectionProbes
    // builds a new one.
    s_Manager = nullptr;
}

bool GetRendererReflectionProbes(const BaseRenderer& renderer, const AABB& worldBounds, ReflectionProbeBlendData& data)
{
    // On false, data is left unwritten, so the caller must not apply it.
    if (s_Manager == nullptr)
        return false;
    const int usage = renderer.GetReflectionProbeUsage();
    if (usage <= 0)
        s_Manager->GetDefaultBlendData(data);
    else
        s_Manager->CalculateBlendData(worldBounds, renderer.GetProbeAnchor().Dereference(), usage, data);
    return true;
}

bool RendererReflectionBlendsMayDiffer()
{
    return s_Manager != nullptr && s_Manager->HasCubesToBlend();
}

void ApplyRendererReflectionProbes(const BaseRenderer& renderer, const AABB& worldBounds)
{
    ReflectionProbeBlendData data;
    if (IsGfxDevicePresent() && GetRendererReflectionProbes(renderer, worldBounds, data))
        ApplyReflectionProbeBlendData(data);
}

void ApplyReflectionProbeBlendData(const ReflectionProbeBlendData& data)
{
    if (!IsGfxDevicePresent())
        return;
    const int textures[2] = {kShaderTexSpecCube0, kShaderTexSpecCube1};
    const int vectors[2][4] = {
        {kShaderVecSpecCube0HDR, kShaderVecSpecCube0BoxMin, kShaderVecSpecCube0BoxMax, kShaderVecSpecCube0ProbePosition},
        {kShaderVecSpecCube1HDR, kShaderVecSpecCube1BoxMin, kShaderVecSpecCube1BoxMax, kShaderVecSpecCube1ProbePosition}};
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 0; i < 2; ++i)
    {
        const ReflectionProbeData& probe = data.probes[i];
        // Texture ID 0 leaves the slot's cubemap as it was, while the four vectors below are set
        // either way.
        if (probe.textureID != 0)
        {
            params.textures[textures[i]].texture = TextureID(probe.textureID);
            params.textures[textures[i]].dimension = kTexDimCUBE;
            params.textures[textures[i]].hdrDecode = probe.hdr;
        }
        const Vector3f lo = probe.box.GetMin(), hi = probe.box.GetMax();
        // The w components carry extra values: the box minimum holds the slot's weight, 0.75 and
        // 0.25 for a data.weight of 0.75, and the probe position holds the box projection switch.
        const Vector4f values[4] = {probe.hdr, Vector4f(lo.x, lo.y, lo.z, i == 0 ? data.weight : 1.0f - data.weight),
                                    Vector4f(hi.x, hi.y, hi.z, 0.0f),
                                    Vector4f(probe.probePosition.x, probe.probePosition.y, probe.probePosition.z,
                                             probe.boxProjection)};
        for (int v = 0; v < 4; ++v)
            params.SetVector(vectors[i][v], values[v]);
    }
}

RenderingReflectionProbeScope::RenderingReflectionProbeScope()
{
    // A count and not a flag, so nested scopes keep IsRenderingReflectionProbe true until the
    // outermost one ends.
    ++s_RenderingProbeFaces;
}

RenderingReflectionProbeScope::~RenderingReflectionProbeScope()
{
    --s_RenderingProbeFaces;
}
