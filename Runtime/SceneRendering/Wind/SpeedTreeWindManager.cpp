/*
 * Runs the wind simulations of trees and writes their results into material property blocks. Trees
 * with equal parameters share one simulation for the global wind, while a tree reached by
 * spherical zones gets one of its own, keyed by bounds and parameters. The frame callback calls
 * Update, which steps the simulations looked up since the previous update and recycles the others.
 * UpdateTreeWind then finds or creates a tree's simulation and advances its phases, and
 * FillWindProperties turns both into shader values. Returned WindData pointers stay owned by the
 * manager and may be recycled by a later Update.
 */
#include "Runtime/SceneRendering/Wind/SpeedTreeWindManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Player/FramePhases.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindAsset.h"
#include "Runtime/SceneRendering/Wind/WindZone.h"

namespace
{
SpeedTreeWindManager* s_Manager = nullptr;

const char* const kWindVectorNames[kWindShaderVectorCount] = {
    "_ST_WindVector",       "_ST_WindGlobal",      "_ST_WindBranch",      "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip",   "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences",
    "_ST_WindLeaf1Ripple",  "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch", "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble",  "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple"};

// The shader vectors a billboard keeps: wind vector, global sway, adherences.
const int kBillboardVectors[3] = {0, 1, 6};

// Where each of the ten accumulated times goes: vector and component.
const int kPhaseSlots[10][2] = {{1, 0}, {2, 0}, {2, 2}, {8, 0}, {9, 0}, {10, 2}, {11, 0}, {12, 0}, {13, 2}, {14, 0}};

int s_WindVectorIDs[kWindShaderVectorCount];
// The value -1 means that no property name has been interned yet, so s_WindVectorIDs must not be
// used either.
int s_WindEnabledID = -1;

void EnsureWindPropertyNames()
{
    if (s_WindEnabledID == -1)
        InitializeWindPropertyNames();
}

// A simulation heads for the wind vector: its direction and length, or
// strength 0 along its present target when there is barely any wind.
void TurnTo(SpeedTreeWind& wind, const Vector3f& w)
{
    // A wind of (3, 0, 4) gives strength 5 and direction (0.6, 0, 0.8). The threshold keeps the
    // division away from zero, and reusing the present target lets a tree calm down without
    // turning.
    const float s = Magnitude(w);
    if (s <= 0.000001f)
        wind.SetWindVector(wind.m_TargetDirection[0], wind.m_TargetDirection[1], wind.m_TargetDirection[2], 0.0f);
    else
        wind.SetWindVector(w.x / s, w.y / s, w.z / s, s);
}

// The map is a vector sorted by key. The result is the first entry whose key is not below the
// wanted one, so callers must test for the end and for equality; on a miss it is the insertion
// point that keeps the order.
std::vector<std::pair<uint32_t, SpeedTreeWindManager::WindData*> >::iterator Find(
    std::vector<std::pair<uint32_t, SpeedTreeWindManager::WindData*> >& map, uint32_t key)
{
    return std::lower_bound(map.begin(), map.end(), key,
                            [](const std::pair<uint32_t, SpeedTreeWindManager::WindData*>& entry, uint32_t k) {
                                return entry.first < k;
                            });
}

// Hashes the exact bits of centre and extent, three floats each, with the parameter hash. Any
// change of the bounds therefore leads to a new key, and trees with the same bounds and parameters
// share an instance.
uint32_t InstanceKey(const AABB& bounds, uint32_t key)
{
    uint32_t crc = CRC32Init();
    crc = CRC32Update(crc, &bounds.m_Center, 12);
    crc = CRC32Update(crc, &bounds.m_Extent, 12);
    crc = CRC32Update(crc, &key, 4);
    return CRC32Finish(crc);
}
} // namespace

SpeedTreeWindManager::SpeedTreeWindManager()
    : m_CachedGlobalWind(0, 0, 0), m_CachedGlobalWindTime(0.0f), m_HasCachedGlobalWind(false), m_CurrentTime(0.0f)
{
}

SpeedTreeWindManager::~SpeedTreeWindManager()
{
    // A block sits in exactly one of the three containers, so nothing is deleted twice.
    for (auto& entry : m_SharedWind)
        delete entry.second;
    for (auto& entry : m_InstanceWind)
        delete entry.second;
    for (WindData* block : m_FreeBlocks)
        delete block;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::AllocateBlock()
{
    if (m_FreeBlocks.empty())
        return new WindData();
    // A recycled block still holds its last user's contents; CreateWindData overwrites bounds,
    // simulation and mark.
    WindData* block = m_FreeBlocks.back();
    m_FreeBlocks.pop_back();
    return block;
}

void SpeedTreeWindManager::FreeBlock(WindData* data) { m_FreeBlocks.push_back(data); }

Vector3f SpeedTreeWindManager::GetGlobalWind()
{
    // The sum is kept for as long as m_CurrentTime stays the same. The separate flag is needed
    // because the initial cached time of 0 equals the initial current time, and the first call
    // would otherwise return an unsummed value.
    if (!m_HasCachedGlobalWind || m_CachedGlobalWindTime != m_CurrentTime)
    {
        m_CachedGlobalWind = SumWindZones(AABB(), kWindZoneDirectional);
        m_CachedGlobalWindTime = m_CurrentTime;
        m_HasCachedGlobalWind = true;
    }
    return m_CachedGlobalWind;
}

void SpeedTreeWindManager::UpdateMap(WindDataMap& map, const Vector3f& global, bool instances, float time)
{
    // Compacts in place: kept never passes i, and survivors keep their order, so the map stays
    // sorted for Find. With entries A, B, C and B unused, C moves to slot 1 and the size becomes
    // 2.
    size_t kept = 0;
    for (size_t i = 0; i < map.size(); ++i)
    {
        WindData* data = map[i].second;
        if (!data->usedThisFrame)
        {
            FreeBlock(data);
            continue;
        }
        const Vector3f w = instances ? global + SumWindZones(data->bounds, kWindZoneSpherical) : global;
        // The target is set before the step, so this step already heads for the new wind.
        TurnTo(data->simulation, w);
        data->simulation.Step(true, static_cast<double>(time));
        // A mark lasts for one update; a tree must be looked up again before the next one to keep
        // its simulation.
        data->usedThisFrame = false;
        map[kept++] = map[i];
    }
    map.resize(kept);
}

void SpeedTreeWindManager::Update(float time)
{
    const Vector3f g = GetGlobalWind();
    UpdateMap(m_SharedWind, g, false, time);
    UpdateMap(m_InstanceWind, g, true, time);
    // Once the time has moved on, the cached global wind is stale, and each SpeedTreeWindCache may
    // take one more round of phases.
    m_CurrentTime = time;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::CreateWindData(const AABB& bounds, const WindData* base,
                                                                     SpeedTreeWindAsset& asset, const Vector3f& wind)
{
    WindData* data = AllocateBlock();
    data->bounds = bounds;
    data->simulation = SpeedTreeWind();
    // Copying the base takes its running state along with the parameters, so a tree leaves the
    // shared wind from its present motion instead of from rest. Without a base, the new simulation
    // is stepped to the current time before it gets a target.
    if (base != nullptr)
        data->simulation = base->simulation;
    else
    {
        data->simulation.CopySerializedParams(asset.m_Wind);
        data->simulation.Step(true, static_cast<double>(m_CurrentTime));
    }
    TurnTo(data->simulation, wind);
    data->usedThisFrame = true;
    return data;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::FindOrCreateWindData(const AABB& bounds,
                                                                           SpeedTreeWindAsset& asset)
{
    const Vector3f g = GetGlobalWind();
    const uint32_t key = asset.GetParamsHash();

    WindData* shared = nullptr;
    WindDataMap::iterator it = Find(m_SharedWind, key);
    if (it != m_SharedWind.end() && it->first == key)
        shared = it->second;
    else if (!(g.x == 0.0f && g.y == 0.0f && g.z == 0.0f))
    {
        shared = CreateWindData(AABB(), nullptr, asset, g);
        // The iterator is still valid here, because CreateWindData does not touch either map.
        m_SharedWind.insert(it, std::make_pair(key, shared));
    }
    if (shared != nullptr)
    {
        // A shared wind that is calm and not changing counts as absent. It is not marked, so the
        // next Update can recycle it.
        if (shared->simulation.m_CurrentStrength > 0.0f || shared->simulation.IsTransitioning())
            shared->usedThisFrame = true;
        else
            shared = nullptr;
    }

    const Vector3f local = SumWindZones(bounds, kWindZoneSpherical);
    const uint32_t instanceKey = InstanceKey(bounds, key);
    WindData* inst = nullptr;
    WindDataMap::iterator at = Find(m_InstanceWind, instanceKey);
    // An existing instance is used even when the local wind has dropped to zero, so that it can
    // ease back to the global wind.
    if (at != m_InstanceWind.end() && at->first == instanceKey)
        inst = at->second;
    else
    {
        // Without local wind no instance is made; the result is the shared wind, or null when that
        // is absent too.
        if (local.x == 0.0f && local.y == 0.0f && local.z == 0.0f)
            return shared;
        inst = CreateWindData(bounds, shared, asset, local + g);
        m_InstanceWind.insert(at, std::make_pair(instanceKey, inst));
    }

    // An instance that has settled on the global wind alone gives way to the
    // shared wind. The target is a unit direction, so it is compared with
    // the global wind's direction, not with the vector itself.
    const float globalStrength = Magnitude(g);
    const Vector3f globalDirection = globalStrength > 0.000001f ? g / globalStrength : Vector3f(0, 0, 0);
    const Vector3f target(inst->simulation.m_TargetDirection[0], inst->simulation.m_TargetDirection[1],
                          inst->simulation.m_TargetDirection[2]);
    // The squared distance limit of 1e-10 is a distance of 1e-5. For a global wind of (3, 0, 4),
    // the target must be close to (0.6, 0, 0.8) and the strength close to 5. Returning before the
    // mark below lets the next Update recycle an instance kept from an earlier frame.
    if (!inst->simulation.IsTransitioning() && SqrMagnitude(target - globalDirection) <= 1e-10f &&
        std::fabs(inst->simulation.m_CurrentStrength - globalStrength) <= 0.000001f)
        return shared;
    inst->usedThisFrame = true;
    return inst;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::UpdateTreeWind(SpeedTreeWindCache& cache, const AABB& bounds,
                                                                     SpeedTreeWindAsset& asset)
{
    WindData* entry = FindOrCreateWindData(bounds, asset);
    if (entry == nullptr)
    {
        // With no wind the phases return to zero, so a later wind starts them afresh.
        std::memset(&cache, 0, sizeof(cache));
        return nullptr;
    }
    // A tree may be handled several times at the same time value; its phases advance on the first
    // call alone.
    if (cache.lastTime != m_CurrentTime)
    {
        cache.lastTime = m_CurrentTime;
        entry->simulation.AccumulatePhases(cache.times);
    }
    return entry;
}

void CreateSpeedTreeWindManager()
{
    if (s_Manager == nullptr)
        s_Manager = new SpeedTreeWindManager();
    InitializeWindPropertyNames();
    AddFramePhaseCallback(kFramePhaseWind, &UpdateSpeedTreeWind);
}

void DestroySpeedTreeWindManager()
{
    // The callback goes first, so no update is scheduled for a deleted manager. Deleting the
    // manager also ends every WindData it handed out.
    RemoveFramePhaseCallback(kFramePhaseWind, &UpdateSpeedTreeWind);
    delete s_Manager;
    s_Manager = nullptr;
}

SpeedTreeWindManager* GetSpeedTreeWindManager() { return s_Manager; }

void UpdateSpeedTreeWind()
{
    if (s_Manager == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    s_Manager->Update(time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f);
}

void InitializeWindPropertyNames()
{
    for (int i = 0; i < kWindShaderVectorCount; ++i)
        s_WindVectorIDs[i] = FastPropertyName::Intern(kWindVectorNames[i]);
    // Interned last, since EnsureWindPropertyNames takes this ID as proof that the vector IDs are
    // filled in.
    s_WindEnabledID = FastPropertyName::Intern("_WindEnabled");
}

void SetupWindPropertyBlock(MaterialPropertyBlock& block, bool billboard)
{
    EnsureWindPropertyNames();
    static const float kZero[4] = {0, 0, 0, 0};
    // Adds the properties with zero values so that the later Set calls find them in place. The
    // hash is left to the callers, which compute it after writing the final values.
    block.Clear();
    block.AddFloat(s_WindEnabledID, 0.0f);
    if (billboard)
    {
        for (int index : kBillboardVectors)
            block.AddVector(s_WindVectorIDs[index], kZero);
        return;
    }
    for (int i = 0; i < kWindShaderVectorCount; ++i)
        block.AddVector(s_WindVectorIDs[i], kZero);
}

void FillWindProperties(MaterialPropertyBlock& block, bool setUp, bool billboard,
                        const SpeedTreeWindManager::WindData* entry, const SpeedTreeWindCache& cache)
{
    // When setUp is true the block must already have the layout for the same billboard value.
    if (!setUp)
        SetupWindPropertyBlock(block, billboard);
    EnsureWindPropertyNames();
    static const float kZero[4] = {0, 0, 0, 0};
    const float* constants = entry != nullptr ? entry->simulation.GetShaderConstants() : nullptr;
    block.SetFloat(s_WindEnabledID, entry != nullptr ? 1.0f : 0.0f);
    if (billboard)
    {
        for (int index : kBillboardVectors)
            block.SetVector(s_WindVectorIDs[index], constants != nullptr ? constants + index * 4 : kZero);
        // Component x of vector 1 is the slot of phase 0. Billboards get no phases from the tree's
        // cache, so the simulation's value is cleared, after SetVector has written it.
        block.SetVectorComponent(s_WindVectorIDs[1], 0.0f, 4, 0);
    }
    else
    {
        for (int i = 0; i < kWindShaderVectorCount; ++i)
            block.SetVector(s_WindVectorIDs[i], constants != nullptr ? constants + i * 4 : kZero);
        // The tree's own phases replace single components of the vectors just written, so this
        // must follow the loop above. Phase 5, for example, goes to component 2 of vector 10.
        if (entry != nullptr)
            for (int k = 0; k < 10; ++k)
                block.SetVectorComponent(s_WindVectorIDs[kPhaseSlots[k][0]], cache.times[k], 4, kPhaseSlots[k][1]);
    }
    block.ComputeHash();
}

void CopyBillboardWindProperties(MaterialPropertyBlock& destination, const MaterialPropertyBlock& source)
{
    // This clears the destination, so source must be a different block. Vectors that source lacks
    // keep the zeros written here.
    SetupWindPropertyBlock(destination, true);
    const float* enabled = source.GetFloat(s_WindEnabledID);
    destination.SetFloat(s_WindEnabledID, enabled != nullptr ? *enabled : 0.0f);
    for (int index : kBillboardVectors)
        if (const float* value = source.GetVector(s_WindVectorIDs[index]))
            destination.SetVector(s_WindVectorIDs[index], value);
    // A full source block carries the tree's phase 0 in this component; clearing it gives the same
    // form as the billboard branch of FillWindProperties.
    destination.SetVectorComponent(s_WindVectorIDs[1], 0.0f, 4, 0);
    // Blocks are compared by hash when draws are batched, so it must match the values.
    destination.ComputeHash();
}
