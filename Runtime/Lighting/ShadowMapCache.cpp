/*
 * Stores shadow maps in a vector sorted by the light's instance ID, so that Find and Insert share
 * one binary search. Insert copies the cascade values and keeps the map's pointer, and Clear hands
 * the maps back to the temporary pool.
 */
#include "Runtime/Lighting/ShadowMapCache.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Lighting/Light.h"

namespace
{
int KeyOf(const Light* light)
{
    return light != nullptr ? light->GetInstanceID() : 0;
}

// The first entry whose key is not below `key`.
template <typename Entries>
auto LowerBound(Entries& entries, int key)
{
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const std::pair<int, CachedShadowMap>& entry, int k) { return entry.first < k; });
}
}

ShadowMapCache* ShadowMapCache::Create()
{
    return new ShadowMapCache();
}

void ShadowMapCache::Destroy(ShadowMapCache* cache)
{
    // Frees the entries but releases no map: maps go back to the pool only through Clear, so call
    // that first.
    delete cache;
}

void ShadowMapCache::Clear(ShadowMapCache& cache)
{
    for (auto& entry : cache.m_Entries)
    {
        if (entry.second.shadowMap != nullptr)
            GetTextureServices().ReleaseTemporaryRenderTexture(entry.second.shadowMap);
    }
    cache.m_Entries.clear();
}

CachedShadowMap* ShadowMapCache::Find(ShadowMapCache& cache, const Light* light)
{
    const int key = KeyOf(light);
    auto it = LowerBound(cache.m_Entries, key);
    // The search may stop at the end or at a larger key: with keys 4 and 9, looking for 7 stops at
    // 9 and gives null.
    return it != cache.m_Entries.end() && it->first == key ? &it->second : nullptr;
}

void ShadowMapCache::Insert(ShadowMapCache& cache, const ShadowCascadeValues& values, const Light* light,
                            Object* shadowMap, const Matrix4x4f matrices[4])
{
    const int key = KeyOf(light);
    auto at = LowerBound(cache.m_Entries, key);
    if (at != cache.m_Entries.end() && at->first == key)
        return;
    CachedShadowMap entry;
    entry.shadowMap = shadowMap;
    for (int i = 0; i < 4; ++i)
        entry.worldToShadow[i] = matrices[i];
    // Sizes are taken from the entry's arrays, so both structs have to keep the same lengths, 5
    // and 16 floats.
    std::memcpy(entry.splitDistances, values.splitDistances, sizeof(entry.splitDistances));
    std::memcpy(entry.splitSpheres, values.splitSpheres, sizeof(entry.splitSpheres));
    entry.cascadeCount = values.cascadeCount;
    entry.screenSpace = values.screenSpace;
    cache.m_Entries.emplace(at, key, entry);
}
