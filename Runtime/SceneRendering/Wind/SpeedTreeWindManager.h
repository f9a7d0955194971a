#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWind.h"

class MaterialPropertyBlock;
class SpeedTreeWindAsset;

// A renderer's accumulated animation times, so a tree keeps its phase when
// it moves from one running wind to another.
struct SpeedTreeWindCache
{
    float lastTime;
    float times[10];
};

// Running tree winds: one per parameter set for the directional zones, and
// one per tree that a spherical zone reaches. Winds no tree asked for since
// the previous update are dropped by it.
class SpeedTreeWindManager
{
public:
    struct WindData
    {
        AABB bounds;
        SpeedTreeWind simulation;
        bool usedThisFrame;
    };

    SpeedTreeWindManager();
    ~SpeedTreeWindManager();

    // Once per frame: turns and advances the used winds, drops the others.
    void Update(float time);
    // The wind for a tree about to be drawn (null when none blows at it);
    // advances the cache's times by the wind's last step.
    WindData* UpdateTreeWind(SpeedTreeWindCache& cache, const AABB& bounds, SpeedTreeWindAsset& asset);

    Vector3f GetGlobalWind();
    float GetCurrentTime() const { return m_CurrentTime; }
    size_t GetSharedCount() const { return m_SharedWind.size(); }
    size_t GetInstanceCount() const { return m_InstanceWind.size(); }

private:
    typedef std::vector<std::pair<uint32_t, WindData*> > WindDataMap;

    WindData* FindOrCreateWindData(const AABB& bounds, SpeedTreeWindAsset& asset);
    WindData* CreateWindData(const AABB& bounds, const WindData* base, SpeedTreeWindAsset& asset, const Vector3f& wind);
    void UpdateMap(WindDataMap& map, const Vector3f& global, bool instances, float time);
    WindData* AllocateBlock();
    void FreeBlock(WindData* data);

    WindDataMap m_SharedWind;
    WindDataMap m_InstanceWind;
    std::vector<WindData*> m_FreeBlocks;
    Vector3f m_CachedGlobalWind;
    float m_CachedGlobalWindTime;
    bool m_HasCachedGlobalWind;
    float m_CurrentTime;
};

void CreateSpeedTreeWindManager();
void DestroySpeedTreeWindManager();
// Null before creation and after destruction.
SpeedTreeWindManager* GetSpeedTreeWindManager();
// The frame's wind step: the manager's update with the game time.
void UpdateSpeedTreeWind();

// "_ST_WindVector" … "_ST_WindFrondRipple" and "_WindEnabled", interned once.
void InitializeWindPropertyNames();
void SetupWindPropertyBlock(MaterialPropertyBlock& block, bool billboard);
void FillWindProperties(MaterialPropertyBlock& block, bool setUp, bool billboard,
                        const SpeedTreeWindManager::WindData* entry, const SpeedTreeWindCache& cache);
void CopyBillboardWindProperties(MaterialPropertyBlock& destination, const MaterialPropertyBlock& source);
